#pragma once

#include "platform/eventlog/EventLog.h"

#include <QStringList>

#include <mutex>

// Collects the event-log lines written while it lives (from any thread) instead of sending them
// to the system log.
class TEventLogCapture {
public:
    TEventLogCapture() {
        FPrevious = platform::eventlog::SetSink([this](const QString& line) {
            std::lock_guard<std::mutex> guard(FLock);
            FLines << line;
        });
    }
    ~TEventLogCapture() { platform::eventlog::SetSink(FPrevious); }
    TEventLogCapture(const TEventLogCapture&) = delete;
    TEventLogCapture& operator=(const TEventLogCapture&) = delete;

    QStringList Lines() const {
        std::lock_guard<std::mutex> guard(FLock);
        return FLines;
    }

private:
    platform::eventlog::Sink FPrevious;
    mutable std::mutex FLock;
    QStringList FLines;
};
