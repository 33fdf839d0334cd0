#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>

// The signed-in sessions of the development server: each access token it handed out names the
// user it was handed to, until that user signs out or leaves it unused for longer than the idle
// bound. Every operation but the sign-ins asks here who is asking; nothing a request body claims
// about its user counts.
//
// The sessions are kept in the order of their last use, so the ones past the bound are always at
// the front: each sign-in and each look-up forgets those first, a token never used again
// included, at a cost of the sessions it forgets and nothing more.
class TLumoDevSessions {
public:
    // A working day: a person who leaves the client open over lunch finds it still signed in.
    static constexpr std::chrono::milliseconds kDefaultIdleBound = std::chrono::hours(8);

    // A new token for AUserName.
    QByteArray Open(const QString& AUserName);
    // The user of a live token (and the token's idle time starts again); none for an unknown,
    // ended or idle token, which is forgotten.
    std::optional<QString> User(const QByteArray& AToken);
    // Signing out: the token is dead from now on.
    void Close(const QByteArray& AToken);
    // How long a token may lie unused.
    void SetIdleBound(std::chrono::milliseconds ABound);
    // How many sessions are held, idle ones not yet forgotten included.
    std::size_t Count();

private:
    using TClock = std::chrono::steady_clock;
    struct TSession {
        QByteArray Token;
        QString UserName;
        TClock::time_point LastUse;
    };
    using TOrder = std::list<TSession>;

    // Forgets the sessions unused for longer than the bound (under the lock).
    void ForgetIdle(TClock::time_point ANow);

    QMutex FLock;
    TOrder FOrder; // least recently used first
    QHash<QByteArray, TOrder::iterator> FSessions;
    std::chrono::milliseconds FIdleBound = kDefaultIdleBound;
};
