#pragma once

#include "core/util/thread/LumoThreads.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TLumoThreadTimer;

// The worker of a TLumoThreadTimer: waits one interval, runs the timer's handler, waits what is
// left of the next interval (measured from the start of the handler), and so on. A tick that
// comes while the handler still runs is not caught up later: a slow handler simply runs again at
// once. Suspension is cooperative: a suspended worker finishes a running handler, then waits
// until it is resumed (or stopped) and counts a full interval from there.
class TLumoTimerThread final : public TLumoSafeExecuteThread {
public:
    // Copies interval and priority of the timer and starts at once.
    static std::shared_ptr<TLumoTimerThread> Create(TLumoThreadTimer* ATimer);
    ~TLumoTimerThread() override;

    QString ClassName() const override { return QStringLiteral("TLumoTimerThread"); }

    // Also wakes the worker, so that a waiting or suspended worker ends at once.
    void Terminate() override;
    // Safe while the worker runs; a wait in progress is measured against the new interval.
    void SetInterval(quint32 AInterval);
    quint32 Interval() const;
    void Suspend();
    void Resume();
    bool Suspended() const;
    // True while the handler runs.
    bool Synchronizing() const { return FSynchronizing.load(); }

protected:
    void SafeExecute() override;

private:
    explicit TLumoTimerThread(TLumoThreadTimer* ATimer);

    enum TWaitResult { wrTimeout, wrSignaled };
    using TClock = std::chrono::steady_clock;
    TWaitResult WaitUntilTick(TClock::time_point& AStart);

    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FEvent = false; // auto-reset: consumed by the wait that sees it
    bool FSuspended = false;
    bool FHasBeenSuspended = false;
    quint32 FInterval;
    TLumoThreadTimer* FTimer;
    std::atomic<bool> FSynchronizing{false};
};

// A timer whose handler runs on a worker thread of its own (TLumoTimerThread), so periodic work
// does not wait for the UI thread's event loop. The handler must guard what it shares with other
// threads itself. Property changes are meant for the thread that owns the timer; each change
// re-evaluates the timer: without KeepAlive it stops the current worker and, when the timer is
// active (enabled, with a handler and a non-zero interval), starts a fresh one whose first tick
// comes a full interval later; with KeepAlive it keeps one worker, suspending and resuming it.
// Destroying the timer waits for every worker it started: a running handler finishes first.
class TLumoThreadTimer {
public:
    using TNotifyEvent = std::function<void(TLumoThreadTimer* Sender)>;

    TLumoThreadTimer();
    ~TLumoThreadTimer();
    TLumoThreadTimer(const TLumoThreadTimer&) = delete;
    TLumoThreadTimer& operator=(const TLumoThreadTimer&) = delete;

    bool Enabled() const;
    void SetEnabled(bool AValue);
    // Milliseconds, 1000 by default; 0 keeps the timer idle.
    quint32 Interval() const;
    void SetInterval(quint32 AValue);
    bool KeepAlive() const;
    void SetKeepAlive(bool AValue);
    TThreadPriority Priority() const;
    // Applies to the running worker directly, without re-evaluation.
    void SetPriority(TThreadPriority AValue);
    TNotifyEvent OnTimer() const;
    // Handlers cannot be compared, so every assignment but empty over empty counts as a change.
    void SetOnTimer(TNotifyEvent AValue);

    // Whether a worker is running for the timer now (also a suspended one).
    bool HasWorker() const;

private:
    friend class TLumoTimerThread;

    bool IsActive() const;
    void UpdateTimer();
    void StopThread();
    void ReapFinishedThreads();
    // The handler step, on the worker thread. Exceptions of the handler never leave it.
    void DoTimer();

    mutable std::mutex FStateLock;
    mutable std::mutex FHandlerLock;
    bool FEnabled = false;
    quint32 FInterval = 1000;
    bool FKeepAlive = false;
    TThreadPriority FPriority = tpNormal;
    TNotifyEvent FOnTimer;
    bool FDestroying = false;
    std::shared_ptr<TLumoTimerThread> FThread;
    // Stopped workers that may still be inside a handler; waited for before the timer goes away.
    std::vector<std::shared_ptr<TLumoTimerThread>> FStoppedThreads;
};
