#include "tools/devserver/LumoDevStatementClock.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How often the watchdog looks at the running statements.
constexpr auto kTick = std::chrono::milliseconds(10);

thread_local TLumoDevStatementClock* tRunning = nullptr;

} // namespace

// One thread for the process, started with the first clock; it lives as long as the process.
class TLumoDevWatchdog {
public:
    static TLumoDevWatchdog& Instance() {
        // Never destroyed: a statement may still run on another thread while the process ends.
        static auto* dog = new TLumoDevWatchdog;
        return *dog;
    }
    void Add(TLumoDevStatementClock* AClock) {
        std::lock_guard guard(FLock);
        FClocks.insert(AClock);
        FChanged.notify_one();
    }
    // Once it returns, the watchdog no longer touches AClock or its connection.
    void Remove(TLumoDevStatementClock* AClock) {
        std::lock_guard guard(FLock);
        FClocks.erase(AClock);
    }

private:
    TLumoDevWatchdog() {
        std::thread([this] { Watch(); }).detach();
    }
    void Watch() {
        std::unique_lock guard(FLock);
        while (true) {
            if (FClocks.empty())
                FChanged.wait(guard, [this] { return !FClocks.empty(); });
            FChanged.wait_for(guard, kTick);
            const std::int64_t now = NowNs();
            for (TLumoDevStatementClock* clock : FClocks)
                if (!clock->FFired && clock->Used(now) > clock->FLimitNs) {
                    clock->FFired = true;
                    sqlite3_interrupt(clock->FDb);
                }
        }
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    std::set<TLumoDevStatementClock*> FClocks;
};

TLumoDevStatementClock::TLumoDevStatementClock(sqlite3* ADb, int ALimitMs)
    : FDb(ADb), FLimitNs(std::int64_t(ALimitMs) * 1000000) {
    TLumoDevWatchdog::Instance().Add(this);
}

TLumoDevStatementClock::~TLumoDevStatementClock() { TLumoDevWatchdog::Instance().Remove(this); }

std::int64_t TLumoDevStatementClock::Used(std::int64_t ANowNs) const {
    const std::int64_t started = FStartedNs;
    return FUsedNs + (started != 0 ? ANowNs - started : 0);
}

bool TLumoDevStatementClock::Passed() {
    if (!FFired && Used(NowNs()) > FLimitNs)
        FFired = true;
    return FFired;
}

TLumoDevStatementClock* TLumoDevStatementClock::Running() { return tRunning; }

int TLumoDevStatementClock::Step(sqlite3_stmt* AStatement) {
    const std::int64_t started = NowNs();
    FStartedNs = started;
    TLumoDevStatementClock* const outer = tRunning;
    tRunning = this;
    const int result = sqlite3_step(AStatement);
    tRunning = outer;
    FStartedNs = 0;
    FUsedNs += NowNs() - started;
    return result;
}
