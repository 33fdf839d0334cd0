/*
 * Keeps a list ordered by last use and a hash from token to list node in step under one mutex, so
 * finding, renewing or ending a session needs no walk through the others.
 */
#include "tools/devserver/LumoDevSession.h"

#include <QMutexLocker>
#include <QUuid>

QByteArray TLumoDevSessions::Open(const QString& AUserName) {
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const TClock::time_point now = TClock::now();
    QMutexLocker lock(&FLock);
    ForgetIdle(now);
    FOrder.push_back({token, AUserName, now});
    FSessions.insert(token, std::prev(FOrder.end()));
    return token;
}

std::optional<QString> TLumoDevSessions::User(const QByteArray& AToken) {
    const TClock::time_point now = TClock::now();
    QMutexLocker lock(&FLock);
    ForgetIdle(now);
    const auto found = FSessions.constFind(AToken);
    if (AToken.isEmpty() || found == FSessions.constEnd())
        return std::nullopt;
    const TOrder::iterator session = *found;
    session->LastUse = now;
    // Splicing relinks the node without invalidating the iterator held in the hash. Left in place,
    // a renewed session at the front would stop ForgetIdle before idle ones behind it.
    FOrder.splice(FOrder.end(), FOrder, session);
    return session->UserName;
}

void TLumoDevSessions::Close(const QByteArray& AToken) {
    QMutexLocker lock(&FLock);
    if (const auto found = FSessions.constFind(AToken); found != FSessions.constEnd()) {
        // The node goes first, while the hash entry still holds its iterator.
        FOrder.erase(*found);
        FSessions.erase(found);
    }
}

void TLumoDevSessions::SetIdleBound(std::chrono::milliseconds ABound) {
    QMutexLocker lock(&FLock);
    FIdleBound = ABound;
}

std::size_t TLumoDevSessions::Count() {
    QMutexLocker lock(&FLock);
    return FOrder.size();
}

void TLumoDevSessions::ForgetIdle(TClock::time_point ANow) {
    while (!FOrder.empty() && ANow - FOrder.front().LastUse > FIdleBound) {
        // The hash entry goes first because its key is read from the node.
        FSessions.remove(FOrder.front().Token);
        FOrder.pop_front();
    }
}
