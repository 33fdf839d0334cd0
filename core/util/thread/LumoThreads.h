#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// Scheduling priority of a worker thread, in the order of the platform's thread class.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Base of the system's worker threads. The thread names itself after its class for debuggers and
// never lets an exception escape: whatever leaves SafeExecute() is written to the event log under
// the tag "S" and the thread ends quietly (an exception escaping a std::thread would end the
// whole process).
//
// Life cycle: construct, then Start(). The most derived class must call Finish() in its own
// destructor, before any of its members go away: Finish() asks the thread to end, waits for it
// and runs DoFinalize() once. When an object owned by a std::shared_ptr is started, the running
// thread keeps it alive, so the last owner may let go while the thread still runs (the object
// then goes away on its own thread when the work ends).
class TLumoSafeExecuteThread : public std::enable_shared_from_this<TLumoSafeExecuteThread> {
public:
    TLumoSafeExecuteThread() = default;
    virtual ~TLumoSafeExecuteThread();
    TLumoSafeExecuteThread(const TLumoSafeExecuteThread&) = delete;
    TLumoSafeExecuteThread& operator=(const TLumoSafeExecuteThread&) = delete;

    // Starts the thread; a second call does nothing.
    void Start();
    // Asks the work to end; subclasses that wait on something wake it up here (call the base).
    virtual void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // True once the thread's work has returned (or thrown).
    bool Finished() const { return FFinished.load(); }
    // Waits for the thread to end; does nothing when it was never started, on the thread itself
    // (a thread cannot wait for itself) and after an earlier wait.
    void WaitFor();
    bool IsCurrentThread() const;

    // The class name the thread is named after; subclasses return their own.
    virtual QString ClassName() const { return QStringLiteral("TLumoSafeExecuteThread"); }
    // "TLumoTimerThread" -> "TimerThread"; any other name loses its first letter.
    static QString ThreadNameOf(const QString& className);

    TThreadPriority Priority() const { return FPriority.load(); }
    // Applies at once when the thread runs (raising above normal needs privileges and is
    // silently refused without them), otherwise when it starts.
    void SetPriority(TThreadPriority value);

protected:
    // The thread's work.
    virtual void SafeExecute() = 0;
    // Runs once, after the thread has ended, from Finish(); its exceptions are swallowed.
    virtual void DoFinalize() {}
    void Finish();

private:
    void Execute();
    void ApplyPriority();

    std::thread FThread;
    std::mutex FJoinLock;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<TThreadPriority> FPriority{tpNormal};
    std::atomic<int> FNativeId{0};
    bool FFinalized = false;
};

// Writes an exception that reached the top of a worker (or a timer handler) to the event log
// under `tag`. Never throws.
void TraceThreadException(const QString& tag, std::exception_ptr error);
