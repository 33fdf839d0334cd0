#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

// The signed-in sessions of the development server: each access token it handed out names the
// user it was handed to, until that user signs out or leaves it unused for longer than the idle
// bound. Every operation but the sign-ins asks here who is asking; nothing a request body claims
// about its user counts.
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

private:
    struct TSession {
        QString UserName;
        QElapsedTimer LastUse;
    };

    QMutex FLock;
    QHash<QByteArray, TSession> FSessions;
    std::chrono::milliseconds FIdleBound = kDefaultIdleBound;
};
