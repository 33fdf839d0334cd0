#pragma once

#include "shell/mainwindow/LumoNamedEvent.h"

#include <QString>

#include <memory>

// Shows the busy indication in a separate program, "LumoNotifier" beside the module, while the
// UI thread is blocked by a server call. The program gets the event name and the main window's
// handle as its arguments and its texts in the environment variables "PnCaption" and
// "PnMessage"; it closes when the event is signalled.
class TLumoProgressNotifier {
public:
    // An empty file: the notifier program in the module's own folder.
    explicit TLumoProgressNotifier(const QString& notifierFile = {});
    ~TLumoProgressNotifier(); // signals the event, so a running notifier closes

    void Active(const QString& caption, const QString& message);
    void Abort();

    quintptr MainHandle() const { return FMainHandle; }
    void SetMainHandle(quintptr value) { FMainHandle = value; }
    bool IsActive() const { return FActive; }
    qint64 ProcessID() const { return FProcessID; }
    const QString& EventName() const { return FEventName; }
    QString NotifierFile() const;

    // The longest wait for a started notifier to report that its window is up.
    static int ReadyTimeoutMs();
    static void SetReadyTimeoutMs(int value);
    // The default program name: "LumoNotifier.exe" on Windows, "LumoNotifier" elsewhere.
    static QString DefaultProgramName();
    // Whether the started notifier still runs.
    bool ProcessExists() const;

private:
    void StartNotifier();

    QString FNotifierFile;
    bool FActive = false;
    std::unique_ptr<TLumoNamedEvent> FEvent;
    QString FEventName;
    QString FCaption;
    QString FMessage;
    quintptr FMainHandle = 0;
    qint64 FProcessID = 0;
};
