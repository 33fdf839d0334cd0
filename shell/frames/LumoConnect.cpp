#include "shell/frames/LumoConnect.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/rtl/Exception.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <utility>
#include <vector>

namespace {

void LogOnly(const std::exception& e) { TraceEvent(e, QStringLiteral("APP")); }

std::atomic<TLumoBoundaryHandler> gHandler{&LogOnly};

struct TAfterHandlersStep {
    QPointer<QObject> Context;
    std::function<void()> Step;
};
thread_local int tHandlerDepth = 0;
thread_local std::vector<TAfterHandlersStep> tAfterHandlers;

void PostStep(TAfterHandlersStep AStep) {
    if (!AStep.Context)
        return;
    QMetaObject::invokeMethod(
        AStep.Context.data(), [step = std::move(AStep.Step)] { LumoGuarded(step); }, Qt::QueuedConnection);
}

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

TLumoHandlerScope::TLumoHandlerScope() noexcept { ++tHandlerDepth; }

TLumoHandlerScope::~TLumoHandlerScope() {
    if (--tHandlerDepth > 0 || tAfterHandlers.empty())
        return;
    // Posted rather than run here: the handler's caller (a signal's emission, an event's
    // delivery) is still on the stack.
    std::vector<TAfterHandlersStep> steps = std::exchange(tAfterHandlers, {});
    for (TAfterHandlersStep& step : steps)
        PostStep(std::move(step));
}

bool LumoHandlersRunning() noexcept { return tHandlerDepth > 0; }

void LumoAfterHandlers(QObject* AContext, std::function<void()> AStep) {
    if (!AStep)
        return;
    TAfterHandlersStep step{AContext, std::move(AStep)};
    if (tHandlerDepth == 0)
        PostStep(std::move(step));
    else
        tAfterHandlers.push_back(std::move(step));
}
