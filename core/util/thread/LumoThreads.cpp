#include "core/util/thread/LumoThreads.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/rtl/Exception.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Nice values standing in for the platform's thread priorities.
int NiceOf(TThreadPriority priority) {
    switch (priority) {
    case tpIdle:
        return 19;
    case tpLowest:
        return 10;
    case tpLower:
        return 5;
    case tpNormal:
        return 0;
    case tpHigher:
        return -5;
    case tpHighest:
        return -10;
    case tpTimeCritical:
        return -20;
    }
    return 0;
}

} // namespace

TLumoSafeExecuteThread::~TLumoSafeExecuteThread() {
    // Normally Finish() has run in the most derived destructor already; this only covers a
    // thread that was never started or has ended.
    Finish();
}

void TLumoSafeExecuteThread::Start() {
    std::lock_guard<std::mutex> guard(FJoinLock);
    if (FThread.joinable() || FFinished.load())
        return;
    std::shared_ptr<TLumoSafeExecuteThread> keepAlive = weak_from_this().lock();
    FThread = std::thread([this, keepAlive]() { Execute(); });
}

void TLumoSafeExecuteThread::Terminate() { FTerminated.store(true); }

void TLumoSafeExecuteThread::WaitFor() {
    std::lock_guard<std::mutex> guard(FJoinLock);
    if (!FThread.joinable())
        return;
    if (FThread.get_id() == std::this_thread::get_id()) {
        // The last owner let go on this very thread: nobody is left to wait for it.
        FThread.detach();
        return;
    }
    FThread.join();
}

bool TLumoSafeExecuteThread::IsCurrentThread() const {
    return FNativeId.load() == static_cast<int>(::syscall(SYS_gettid));
}

QString TLumoSafeExecuteThread::ThreadNameOf(const QString& className) {
    if (className.startsWith(QLatin1String("TLumo")))
        return className.mid(5);
    return className.mid(1);
}

void TLumoSafeExecuteThread::SetPriority(TThreadPriority value) {
    FPriority.store(value);
    if (FNativeId.load() != 0 && !FFinished.load())
        ApplyPriority();
}

void TLumoSafeExecuteThread::ApplyPriority() {
    // Linux keeps a nice value per thread; a refused change (no privilege) leaves it as it is.
    const int id = FNativeId.load();
    if (id != 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), NiceOf(FPriority.load()));
}

void TLumoSafeExecuteThread::Finish() {
    Terminate();
    WaitFor();
    if (FFinalized)
        return;
    FFinalized = true;
    try {
        DoFinalize();
    } catch (...) {
    }
}

void TLumoSafeExecuteThread::Execute() {
    FNativeId.store(static_cast<int>(::syscall(SYS_gettid)));
    // Linux thread names hold at most 15 bytes.
    const QByteArray name = ThreadNameOf(ClassName()).toUtf8().left(15);
    ::pthread_setname_np(::pthread_self(), name.constData());
    if (Priority() != tpNormal)
        ApplyPriority();
    if (!Terminated()) {
        try {
            SafeExecute();
        } catch (...) {
            TraceThreadException(QStringLiteral("S"), std::current_exception());
        }
    }
    FFinished.store(true);
}

void TraceThreadException(const QString& tag, std::exception_ptr error) {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            TraceEvent(e, tag);
        } catch (...) {
            TraceEvent(platform::Exception(QStringLiteral("unknown exception")), tag);
        }
    } catch (...) {
    }
}
