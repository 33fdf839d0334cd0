#pragma once

#include <QMutex>
#include <QString>

#include <chrono>
#include <deque>

// What the single sign-on server vouched for: each successful check of a sign-on token hands out
// its user code for one domain sign-in ("api/v1/user/loginex", "user/loginbyuserdomain") within a
// short bound, as the client signs in right after its check. A domain account name that no check
// answered, or one whose sign-in already used the check, signs nobody in.
class TLumoDevSignOnVouches {
public:
    // The client's check and its sign-in come one after the other; a minute covers a slow start.
    static constexpr std::chrono::milliseconds kDefaultBound = std::chrono::minutes(1);
    // At most this many vouches wait; a newer one pushes out the oldest.
    static constexpr std::size_t kMostWaiting = 256;

    // The check answered AUserCode.
    void Vouch(const QString& AUserCode);
    // Whether a check answered AUserCode (compared without regard to case) within the bound and
    // no sign-in used it yet; a true answer uses it.
    bool Take(const QString& AUserCode);
    // How long a vouch holds.
    void SetBound(std::chrono::milliseconds ABound);

private:
    using TClock = std::chrono::steady_clock;
    struct TVouch {
        QString UserCode;
        TClock::time_point At;
    };

    // Forgets the vouches past the bound (under the lock).
    void ForgetOld(TClock::time_point ANow);

    QMutex FLock;
    std::deque<TVouch> FVouches; // oldest first
    std::chrono::milliseconds FBound = kDefaultBound;
};
