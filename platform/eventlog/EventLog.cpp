/*
 * Passes each line to the installed sink or, without one, to the system log. Write and SetSink
 * share one sink behind one lock, which is held only to copy or swap it, not during the write.
 */
#include "platform/eventlog/EventLog.h"

#include <QByteArray>

#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <syslog.h>
#endif

namespace platform::eventlog {

namespace {

constexpr const char* kIdent = "Lumo";

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

void WriteSystemLog(const QString& line) {
#ifdef _WIN32
    static HANDLE source = RegisterEventSourceA(nullptr, kIdent);
    if (!source) {
        return;
    }
    const std::wstring text = line.toStdWString();
    LPCWSTR strings[] = {text.c_str()};
    ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
#else
    static std::once_flag opened;
    // openlog keeps the pointer, not a copy, so the ident must outlive every later syslog call; a
    // string literal does.
    std::call_once(opened, [] { openlog(kIdent, LOG_PID, LOG_USER); });
    // The line is data, never a format.
    syslog(LOG_INFO, "%s", line.toUtf8().constData());
#endif
}

} // namespace

void Write(const QString& line) {
    Sink sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock());
        // The copy keeps the sink alive if another thread swaps it meanwhile, so the old sink may
        // still get a line just after SetSink returns.
        sink = CurrentSink();
    }
    // Called outside the lock so that a sink may itself write or swap sinks.
    if (sink) {
        sink(line);
    } else {
        WriteSystemLog(line);
    }
}

Sink SetSink(Sink sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace platform::eventlog
