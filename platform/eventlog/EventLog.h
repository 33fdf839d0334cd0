#pragma once

#include <QString>

#include <functional>

// The system's event log: one information event per line. On Linux the line goes to syslog
// under the ident "Lumo"; on Windows to the application event log under the source "Lumo".
// Tests replace the destination with a sink of their own.
namespace platform::eventlog {

using Sink = std::function<void(const QString& line)>;

// Writes one line as an information event. Safe to call from any thread.
void Write(const QString& line);

// Sends every later line to `sink` instead of the system log and returns the sink that was in
// place before (empty for the system log). An empty sink restores the system log.
Sink SetSink(Sink sink);

} // namespace platform::eventlog
