#pragma once

#include <atomic>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// A wall-clock bound on one statement: the time spent inside its steps is counted (not the time
// the caller spends on each row between them), and once it passes the bound a watchdog thread
// interrupts the statement's connection, which ends even a single long step at its next
// instruction. A function that can spend long inside one instruction (LumoDevPatterns) is out of
// that reach: it asks the clock running on its thread whether to give up. While it exists the
// connection runs this one statement only.
class TLumoDevStatementClock {
public:
    TLumoDevStatementClock(sqlite3* ADb, int ALimitMs);
    ~TLumoDevStatementClock();
    TLumoDevStatementClock(const TLumoDevStatementClock&) = delete;
    TLumoDevStatementClock& operator=(const TLumoDevStatementClock&) = delete;

    // sqlite3_step under the clock.
    int Step(sqlite3_stmt* AStatement);
    // Whether the bound was passed (the statement was interrupted for it).
    bool Fired() const { return FFired; }
    // Whether the bound has passed by now; once it has, Fired() says so too.
    bool Passed();
    // The clock whose statement this thread is stepping, null outside Step().
    static TLumoDevStatementClock* Running();

private:
    friend class TLumoDevWatchdog;
    // Nanoseconds counted so far, at ANowNs.
    std::int64_t Used(std::int64_t ANowNs) const;

    sqlite3* FDb;
    std::int64_t FLimitNs;
    std::atomic<std::int64_t> FStartedNs{0}; // inside a step since then; 0 between steps
    std::atomic<std::int64_t> FUsedNs{0};
    std::atomic<bool> FFired{false};
};
