#include "core/util/thread/LumoThreadTimer.h"

#include <utility>

// ---------------------------------------------------------------------------------------------
// TLumoTimerThread

TLumoTimerThread::TLumoTimerThread(TLumoThreadTimer* ATimer) : FInterval(ATimer->FInterval), FTimer(ATimer) {
    SetPriority(ATimer->FPriority);
}

std::shared_ptr<TLumoTimerThread> TLumoTimerThread::Create(TLumoThreadTimer* ATimer) {
    std::shared_ptr<TLumoTimerThread> thread(new TLumoTimerThread(ATimer));
    thread->Start();
    return thread;
}

TLumoTimerThread::~TLumoTimerThread() { Finish(); }

void TLumoTimerThread::Terminate() {
    TLumoSafeExecuteThread::Terminate();
    std::lock_guard<std::mutex> guard(FLock);
    FEvent = true;
    FSuspended = false;
    FWake.notify_all();
}

void TLumoTimerThread::SetInterval(quint32 AInterval) {
    std::lock_guard<std::mutex> guard(FLock);
    FInterval = AInterval;
    FWake.notify_all();
}

quint32 TLumoTimerThread::Interval() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FInterval;
}

void TLumoTimerThread::Suspend() {
    std::lock_guard<std::mutex> guard(FLock);
    FHasBeenSuspended = true;
    FSuspended = true;
}

void TLumoTimerThread::Resume() {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FSuspended)
        return;
    FSuspended = false;
    FWake.notify_all();
}

bool TLumoTimerThread::Suspended() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FSuspended;
}

// Waits until AStart + interval. The interval is read afresh on every wake-up, so a change made
// meanwhile counts at once. A suspension holds the wait; the resumed wait counts a full interval
// from the moment of resumption (AStart is moved there).
TLumoTimerThread::TWaitResult TLumoTimerThread::WaitUntilTick(TClock::time_point& AStart) {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        if (FEvent) {
            FEvent = false;
            return wrSignaled;
        }
        if (FSuspended) {
            FWake.wait(lock);
            if (!FSuspended)
                AStart = TClock::now();
            continue;
        }
        const TClock::time_point due = AStart + std::chrono::milliseconds(FInterval);
        if (TClock::now() >= due)
            return wrTimeout;
        FWake.wait_until(lock, due);
    }
}

void TLumoTimerThread::SafeExecute() {
    TClock::time_point start = TClock::now();
    while (WaitUntilTick(start) == wrTimeout) {
        if (Terminated())
            return;
        {
            std::lock_guard<std::mutex> guard(FLock);
            FHasBeenSuspended = false;
        }
        start = TClock::now();
        if (!Terminated()) {
            struct TClearOnExit {
                std::atomic<bool>& Flag;
                ~TClearOnExit() { Flag.store(false); }
            } clear{FSynchronizing};
            FSynchronizing.store(true);
            FTimer->DoTimer();
        }
        if (Terminated())
            return;
        std::lock_guard<std::mutex> guard(FLock);
        // Suspended while the handler ran: the next tick is a full interval after resumption.
        if (FHasBeenSuspended)
            start = TClock::now();
    }
}

// ---------------------------------------------------------------------------------------------
// TLumoThreadTimer

TLumoThreadTimer::TLumoThreadTimer() = default;

TLumoThreadTimer::~TLumoThreadTimer() {
    std::vector<std::shared_ptr<TLumoTimerThread>> threads;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        FDestroying = true;
        StopThread();
        threads.swap(FStoppedThreads);
    }
    // Outside the lock: a handler that is still running may touch the timer's properties
    // (which do nothing now) before it returns.
    for (auto& thread : threads)
        thread->WaitFor();
}

bool TLumoThreadTimer::Enabled() const {
    std::lock_guard<std::mutex> guard(FStateLock);
    return FEnabled;
}

void TLumoThreadTimer::SetEnabled(bool AValue) {
    std::lock_guard<std::mutex> guard(FStateLock);
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    UpdateTimer();
}

quint32 TLumoThreadTimer::Interval() const {
    std::lock_guard<std::mutex> guard(FStateLock);
    return FInterval;
}

void TLumoThreadTimer::SetInterval(quint32 AValue) {
    std::lock_guard<std::mutex> guard(FStateLock);
    if (FInterval == AValue)
        return;
    FInterval = AValue;
    UpdateTimer();
}

bool TLumoThreadTimer::KeepAlive() const {
    std::lock_guard<std::mutex> guard(FStateLock);
    return FKeepAlive;
}

void TLumoThreadTimer::SetKeepAlive(bool AValue) {
    std::lock_guard<std::mutex> guard(FStateLock);
    if (FKeepAlive == AValue)
        return;
    StopThread();
    FKeepAlive = AValue;
    UpdateTimer();
}

TThreadPriority TLumoThreadTimer::Priority() const {
    std::lock_guard<std::mutex> guard(FStateLock);
    return FPriority;
}

void TLumoThreadTimer::SetPriority(TThreadPriority AValue) {
    std::lock_guard<std::mutex> guard(FStateLock);
    if (FPriority == AValue)
        return;
    FPriority = AValue;
    if (FThread)
        FThread->SetPriority(AValue);
}

TLumoThreadTimer::TNotifyEvent TLumoThreadTimer::OnTimer() const {
    std::lock_guard<std::mutex> guard(FHandlerLock);
    return FOnTimer;
}

void TLumoThreadTimer::SetOnTimer(TNotifyEvent AValue) {
    std::lock_guard<std::mutex> guard(FStateLock);
    {
        std::lock_guard<std::mutex> handlerGuard(FHandlerLock);
        if (!FOnTimer && !AValue)
            return;
        FOnTimer = std::move(AValue);
    }
    UpdateTimer();
}

bool TLumoThreadTimer::HasWorker() const {
    std::lock_guard<std::mutex> guard(FStateLock);
    return FThread != nullptr;
}

bool TLumoThreadTimer::IsActive() const {
    std::lock_guard<std::mutex> handlerGuard(FHandlerLock);
    return FEnabled && FOnTimer && FInterval != 0;
}

// Called with FStateLock held.
void TLumoThreadTimer::UpdateTimer() {
    if (FDestroying)
        return;
    ReapFinishedThreads();
    const bool active = IsActive();
    if (!FKeepAlive)
        StopThread();
    if (active) {
        if (FThread) {
            FThread->SetInterval(FInterval);
            FThread->Resume();
        } else {
            FThread = TLumoTimerThread::Create(this);
        }
    } else if (FThread) {
        if (!FThread->Suspended())
            FThread->Suspend();
        FThread->SetInterval(FInterval);
    }
}

// Called with FStateLock held. The worker is not waited for here (a handler may take long, and
// this may be the worker itself); the timer keeps it until it has ended or the timer goes away.
void TLumoThreadTimer::StopThread() {
    if (!FThread)
        return;
    try {
        FThread->Terminate();
        std::this_thread::yield();
    } catch (...) {
    }
    FStoppedThreads.push_back(std::move(FThread));
    FThread.reset();
}

// Called with FStateLock held.
void TLumoThreadTimer::ReapFinishedThreads() {
    for (auto it = FStoppedThreads.begin(); it != FStoppedThreads.end();) {
        if ((*it)->Finished()) {
            (*it)->WaitFor();
            it = FStoppedThreads.erase(it);
        } else {
            ++it;
        }
    }
}

void TLumoThreadTimer::DoTimer() {
    const TNotifyEvent handler = OnTimer();
    if (!handler)
        return;
    try {
        handler(this);
    } catch (...) {
        // Never on to the UI: the handler runs on the worker, and the loop goes on.
        TraceThreadException(QStringLiteral("S"), std::current_exception());
    }
}
