#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Sends the key presses of the window that contains the owner to a handler while the hook
// lives (the login frame signs in on Enter and cancels on Esc). Enter and Esc are consumed;
// other keys go on to the focused control as usual.
class TLumoFormKeyHook : public QObject {
    Q_OBJECT

public:
    using TKeyPress = std::function<void(QChar key)>;
    TLumoFormKeyHook(QWidget* owner, TKeyPress onKeyPress);
    ~TLumoFormKeyHook() override;

    bool KeyHooked() const { return FKeyHooked; }
    QWidget* ParentForm() const { return FParentForm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hook();
    void Unhook();

    QPointer<QWidget> FOwner;
    QPointer<QWidget> FParentForm;
    TKeyPress FOnKeyPress;
    bool FKeyHooked = false;
};
