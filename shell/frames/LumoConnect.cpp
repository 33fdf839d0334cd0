/*
 * Passes exceptions caught at the boundary to one replaceable handler, by default the event log,
 * and holds back steps until the handlers on a thread are done. Each scope raises a per-thread
 * depth; steps asked for meanwhile wait in a list shared by all threads under a lock, and the end
 * of the outermost scope posts its own thread's steps to the event loop.
 */
#include "shell/frames/LumoConnect.h"

#include "core/analytics/LumoAppAnalytics.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/rtl/Exception.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <utility>
#include <vector>

namespace {

void LogOnly(const std::exception& e) { TraceEvent(e, QStringLiteral("APP")); }

std::atomic<TLumoBoundaryHandler> gHandler{&LogOnly};

struct TAfterHandlersStep {
    QThread* Thread;
    QPointer<QObject> Context;
    std::function<void()> Step;
};
// A plain counter per thread: a thread-local with a destructor would keep the plug-in module
// from being unloaded.
thread_local int tHandlerDepth = 0;
QMutex gAfterHandlersLock;
std::vector<TAfterHandlersStep> gAfterHandlers;
std::atomic<int> gAfterHandlersCount{0};

void PostStep(TAfterHandlersStep AStep) {
    if (!AStep.Context)
        return;
    // Queued to the context's thread; Qt drops the call if the context is deleted before it is
    // delivered.
    QMetaObject::invokeMethod(
        AStep.Context.data(), [step = std::move(AStep.Step)] { LumoGuarded(step); }, Qt::QueuedConnection);
}

} // namespace

TLumoBoundaryHandler SetLumoBoundaryHandler(TLumoBoundaryHandler handler) {
    // nullptr becomes LogOnly, so the stored pointer is never null and the call through it needs
    // no check.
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
    // With two nested scopes the inner end leaves depth 1 and returns. Reading the count without
    // the lock is enough, because a step this thread queued stays counted until this thread takes
    // it out.
    if (--tHandlerDepth > 0 || gAfterHandlersCount.load(std::memory_order_relaxed) == 0)
        return;
    // Posted rather than run here: the handler's caller (a signal's emission, an event's
    // delivery) is still on the stack.
    std::vector<TAfterHandlersStep> steps;
    {
        QMutexLocker lock(&gAfterHandlersLock);
        QThread* thread = QThread::currentThread();
        for (auto it = gAfterHandlers.begin(); it != gAfterHandlers.end();) {
            // Another thread's steps stay, in order, until that thread's own outermost scope ends.
            if (it->Thread == thread) {
                steps.push_back(std::move(*it));
                it = gAfterHandlers.erase(it);
            } else {
                ++it;
            }
        }
        gAfterHandlersCount.store(int(gAfterHandlers.size()), std::memory_order_relaxed);
    }
    for (TAfterHandlersStep& step : steps)
        PostStep(std::move(step));
}

bool LumoHandlersRunning() noexcept { return tHandlerDepth > 0; }

void LumoAfterHandlers(QObject* AContext, std::function<void()> AStep) {
    if (!AStep)
        return;
    TAfterHandlersStep step{QThread::currentThread(), AContext, std::move(AStep)};
    if (tHandlerDepth == 0) {
        PostStep(std::move(step));
        return;
    }
    QMutexLocker lock(&gAfterHandlersLock);
    gAfterHandlers.push_back(std::move(step));
    gAfterHandlersCount.store(int(gAfterHandlers.size()), std::memory_order_relaxed);
}

void LumoBeforeActionHandler(QObject* AAction) { TLumoAppAnalytics::WatchAction(AAction); }
