#include "core/session/LumoSessionManager.h"

#include "core/session/LumoStoredSecret.h"
#include "core/util/OrvidSysUtils.h"

#include <memory>
#include <mutex>

namespace {

const QString kKey = QString::fromLatin1(platform::registry::kLumoKey);
const QString kUser = QStringLiteral("User");
const QString kPassword = QStringLiteral("Password");
const QString kLogin = QStringLiteral("Login");
const QString kToken = QStringLiteral("Token");
const QString kCreateTime = QStringLiteral("CreateTime");

std::mutex gInstanceLock;
std::unique_ptr<TLumoSessionManager> gInstance;

} // namespace

TLumoSessionManager* TLumoSessionManager::Instance() {
    std::lock_guard guard(gInstanceLock);
    if (!gInstance) {
        gInstance.reset(new TLumoSessionManager());
    }
    return gInstance.get();
}

void TLumoSessionManager::ReleaseInstance() {
    std::lock_guard guard(gInstanceLock);
    gInstance.reset();
}

void TLumoSessionManager::SetUserRoleTypes(int AValue) {
    FUserRoleTypes = TLumoUserRoleTypeSet::FromBits(quint32(AValue));
}

bool TLumoSessionManager::LoadLastUserInfo(QString& AUserName, QString& APassword, bool& AAutoLogin) const {
    AUserName = ReadRegString(kKey, kUser, GetWindowsUserName());
    const QString stored = ReadRegString(kKey, kPassword, QString());
    APassword = LumoStoredSecret::ReadPassword(stored);
    if (APassword.isEmpty()) {
        LumoStoredSecret::ReportUnreadable(stored, kPassword);
    }
    AAutoLogin = ReadRegDWord(kKey, kLogin, 0) != 0;
    return !AUserName.isEmpty() && !APassword.isEmpty();
}

namespace {

// "Password", "Login" and "User" of one sign-in; the password is protected first, so a key that
// cannot be used raises before anything is written.
QList<platform::registry::TValue> LastUserValues(const QString& AUserName, const QString& APassword, bool AAutoLogin) {
    return {{kPassword, AAutoLogin ? LumoStoredSecret::ProtectForStore(APassword) : QString()},
            {kLogin, quint32(AAutoLogin ? 1 : 0)},
            {kUser, AUserName}};
}

} // namespace

void TLumoSessionManager::SaveLastUserInfo(const QString& AUserName, const QString& APassword, bool AAutoLogin) {
    WriteRegValues(kKey, LastUserValues(AUserName, APassword, AAutoLogin));
}

void TLumoSessionManager::SaveLastSignIn(const QString& AUserName, const QString& APassword, bool AAutoLogin,
                                         const QString& AToken, quint32 ATickCount) {
    if (!AAutoLogin) {
        // Forgetting the password needs no key: the user name, the emptied password and Login 0
        // are written whatever the key's state, so a password the user asked to forget never
        // stays behind a damaged key. Only the token, which needs the key, may be refused; its
        // time stays with it, so the stored token and time keep belonging to one sign-in.
        const QString token = LumoStoredSecret::Protect(AToken);
        QList<platform::registry::TValue> values = LastUserValues(AUserName, APassword, false);
        if (!token.isEmpty()) {
            values.append({kToken, token});
            values.append({kCreateTime, ATickCount});
        }
        WriteRegValues(kKey, values);
        if (token.isEmpty()) {
            LumoStoredSecret::RaiseTokenNotStored();
        }
        return;
    }
    // Remembering needs the key for the password: without it nothing is written, so the stored
    // name never stands beside another sign-in's password.
    QList<platform::registry::TValue> values = LastUserValues(AUserName, APassword, true);
    values.append({kToken, LumoStoredSecret::ProtectForStore(AToken)});
    values.append({kCreateTime, ATickCount});
    WriteRegValues(kKey, values);
}

void TLumoSessionManager::SaveUserToken(const QString& AToken) {
    WriteRegString(kKey, kToken, LumoStoredSecret::ProtectForStore(AToken));
}

void TLumoSessionManager::SaveUserCreateTime(quint32 ATickCount) { WriteRegDWord(kKey, kCreateTime, ATickCount); }

void TLumoSessionManager::SaveUserTokenAndCreateTime(const QString& AToken, quint32 ATickCount) {
    WriteRegValues(kKey, {{kToken, LumoStoredSecret::ProtectForStore(AToken)}, {kCreateTime, ATickCount}});
}

bool TLumoSessionManager::LoadUserTokenAndCreateTime(quint32& ATickCount, QString& AToken) {
    ATickCount = ReadRegDWord(kKey, kCreateTime, 0);
    AToken = LumoStoredSecret::ReadToken(ReadRegString(kKey, kToken, QString()));
    FAccessToken = AToken;
    return ATickCount != 0 && !AToken.isEmpty();
}

void TLumoSessionManager::ResetUserInfo() {
    FSessionId.clear();
    FUserId = 0;
    FUserRoleTypes = {};
    FUserModelRights = 0;
    FUserName.clear();
    FUserLoginType = ultNone;
}
