#pragma once

#include <QString>

// Receives the server failures that the transport is about to raise (status 299), so usage
// analytics can count them as exception hits. Analytics registers itself when it starts; before
// that, and in tests that register nothing, failures are raised without a report.
class ILumoExceptionHook {
public:
    virtual ~ILumoExceptionHook() = default;
    // AMessage: the failure's text; AFatal: True when the server sent no error object.
    virtual void LogException(const QString& AMessage, bool AFatal) = 0;
};

class TLumoExceptionHook {
public:
    // Registers the receiver (nullptr: none). The caller keeps ownership and unregisters it
    // before it is destroyed. Thread-safe.
    static void SetHook(ILumoExceptionHook* AHook);
    static ILumoExceptionHook* Hook();
    // Hands the failure to the registered receiver, if any.
    static void Report(const QString& AMessage, bool AFatal);
};
