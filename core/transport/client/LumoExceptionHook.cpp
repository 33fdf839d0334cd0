/*
 * Holds one process-wide receiver in an atomic pointer; Report loads it once, so the null test and
 * the call use the same receiver.
 */
#include "core/transport/client/LumoExceptionHook.h"

#include <atomic>

namespace {
std::atomic<ILumoExceptionHook*> gHook{nullptr};
}

void TLumoExceptionHook::SetHook(ILumoExceptionHook* AHook) { gHook = AHook; }

ILumoExceptionHook* TLumoExceptionHook::Hook() { return gHook; }

void TLumoExceptionHook::Report(const QString& AMessage, bool AFatal) {
    if (ILumoExceptionHook* hook = gHook) {
        hook->LogException(AMessage, AFatal);
    }
}
