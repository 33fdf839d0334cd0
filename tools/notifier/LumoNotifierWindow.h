#pragma once

#include "shell/mainwindow/LumoNamedEvent.h"

#include <QTimer>
#include <QWidget>

class QLabel;

// The small progress window: the caption as title, the message, a running bar. It closes
// itself when the named event is signalled, when it was signalled since the window started, or
// when the event is gone (its creator has ended), or when the program named by "PnOwnerPid" ends.
class TLumoNotifierWindow : public QWidget {
    Q_OBJECT

public:
    TLumoNotifierWindow(const QString& eventName, const QString& caption, const QString& message);

    QString MessageText() const;
    // Looks at the event once; true when the window should close.
    bool EventSaysClose() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Poll();

    TLumoNamedEvent FEvent;
    quint64 FStartGeneration;
    qint64 FOwnerPid = 0; // the program that started this one, when it says so
    QLabel* FMessage;
    QTimer FTimer;
};
