#include "tools/devserver/LumoDevSession.h"

#include <QMutexLocker>
#include <QUuid>

QByteArray TLumoDevSessions::Open(const QString& AUserName) {
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    TSession session{AUserName, {}};
    session.LastUse.start();
    QMutexLocker lock(&FLock);
    FSessions.insert(token, session);
    return token;
}

std::optional<QString> TLumoDevSessions::User(const QByteArray& AToken) {
    QMutexLocker lock(&FLock);
    const auto found = FSessions.find(AToken);
    if (AToken.isEmpty() || found == FSessions.end())
        return std::nullopt;
    if (std::chrono::milliseconds(found->LastUse.elapsed()) > FIdleBound) {
        FSessions.erase(found);
        return std::nullopt;
    }
    found->LastUse.restart();
    return found->UserName;
}

void TLumoDevSessions::Close(const QByteArray& AToken) {
    QMutexLocker lock(&FLock);
    FSessions.remove(AToken);
}

void TLumoDevSessions::SetIdleBound(std::chrono::milliseconds ABound) {
    QMutexLocker lock(&FLock);
    FIdleBound = ABound;
}
