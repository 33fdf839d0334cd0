#pragma once

#include <QtGlobal>

#include <atomic>

// Bytes that several connections may hold at once: a body's, taken before it is read and given
// back once its answer is out; an answer's, taken as it is made and given back once it is sent.
class TByteBudget {
public:
    explicit TByteBudget(qint64 limit) : FLimit(limit) {}

    // Takes `bytes` when they fit beside what is held; false (nothing taken) when not.
    bool Take(qint64 bytes) {
        qint64 held = FHeld.load();
        do {
            if (bytes > FLimit - held)
                return false;
        } while (!FHeld.compare_exchange_weak(held, held + bytes));
        return true;
    }
    // Takes `bytes` beside `own`, what the caller holds already: when they fit, and also past the
    // limit when the caller alone holds anything, so that one long answer is never refused for
    // its length alone. False (nothing taken) when not.
    bool TakeBeside(qint64 bytes, qint64 own) {
        qint64 held = FHeld.load();
        do {
            if (bytes > FLimit - held && held != own)
                return false;
        } while (!FHeld.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void Give(qint64 bytes) { FHeld -= bytes; }
    qint64 Held() const { return FHeld.load(); }

private:
    const qint64 FLimit;
    std::atomic<qint64> FHeld{0};
};

// What one request took of a budget, given back when the request is over.
class TBudgetShare {
public:
    TBudgetShare() = default;
    ~TBudgetShare() { Release(); }
    TBudgetShare(const TBudgetShare&) = delete;
    TBudgetShare& operator=(const TBudgetShare&) = delete;

    bool Take(TByteBudget& budget, qint64 bytes) {
        Release();
        if (bytes <= 0 || !budget.Take(bytes))
            return bytes <= 0;
        FBudget = &budget;
        FBytes = bytes;
        return true;
    }
    // Takes `bytes` more of `budget` beside what is held (of the same budget): when they fit, or
    // when this share alone holds anything of it (TByteBudget::TakeBeside); false (nothing more
    // taken) when not.
    bool Grow(TByteBudget& budget, qint64 bytes) {
        if (bytes <= 0)
            return true;
        if ((FBudget && FBudget != &budget) || !budget.TakeBeside(bytes, FBytes))
            return false;
        FBudget = &budget;
        FBytes += bytes;
        return true;
    }
    qint64 Bytes() const { return FBytes; }
    void Release() {
        if (FBudget)
            FBudget->Give(FBytes);
        FBudget = nullptr;
        FBytes = 0;
    }

private:
    TByteBudget* FBudget = nullptr;
    qint64 FBytes = 0;
};
