#include "shell/frames/LumoConnect.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/rtl/Exception.h"

#include <QString>

#include <atomic>

namespace {

void LogOnly(const std::exception& e) { TraceEvent(e, QStringLiteral("APP")); }

std::atomic<TLumoBoundaryHandler> gHandler{&LogOnly};

} // namespace

TLumoBoundaryHandler SetLumoBoundaryHandler(TLumoBoundaryHandler handler) {
    return gHandler.exchange(handler ? handler : &LogOnly);
}

void HandleLumoBoundaryException(const std::exception& e) noexcept {
    try {
        gHandler.load()(e);
    } catch (...) {
        // Showing the failure failed too; there is nobody left to tell.
    }
}

void HandleLumoUnknownBoundaryException() noexcept {
    try {
        HandleLumoBoundaryException(platform::Exception(QStringLiteral("未知错误")));
    } catch (...) {
    }
}
