#include "core/session/LumoSessionManager.h"

#include "core/session/LumoStoredSecret.h"
#include "platform/settings/Registry.h"

#include <memory>
#include <mutex>

namespace {

using platform::registry::RootKey;

const QString kKey = QString::fromLatin1(platform::registry::kLumoKey);
const QString kUser = QStringLiteral("User");
const QString kPassword = QStringLiteral("Password");
const QString kLogin = QStringLiteral("Login");
const QString kToken = QStringLiteral("Token");
const QString kCreateTime = QStringLiteral("CreateTime");

std::mutex gInstanceLock;
std::unique_ptr<TLumoSessionManager> gInstance;

void WriteString(const QString& AName, const QString& AValue) {
    if (!platform::registry::WriteString(RootKey::CurrentUser, kKey, AName, AValue)) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(AName));
    }
}

void WriteDWord(const QString& AName, quint32 AValue) {
    if (!platform::registry::WriteDWord(RootKey::CurrentUser, kKey, AName, AValue)) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(AName));
    }
}

QString CurrentAccountName() {
    const QString windows = qEnvironmentVariable("USERNAME");
    return windows.isEmpty() ? qEnvironmentVariable("USER") : windows;
}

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
    AUserName = platform::registry::ReadString(RootKey::CurrentUser, kKey, kUser).value_or(CurrentAccountName());
    APassword = LumoStoredSecret::ReadPassword(
        platform::registry::ReadString(RootKey::CurrentUser, kKey, kPassword).value_or(QString()));
    AAutoLogin = platform::registry::ReadDWord(RootKey::CurrentUser, kKey, kLogin).value_or(0) != 0;
    return !AUserName.isEmpty() && !APassword.isEmpty();
}

void TLumoSessionManager::SaveLastUserInfo(const QString& AUserName, const QString& APassword, bool AAutoLogin) {
    if (AAutoLogin) {
        WriteString(kPassword, LumoStoredSecret::Protect(APassword));
        WriteDWord(kLogin, 1);
    } else {
        WriteString(kPassword, QString());
        WriteDWord(kLogin, 0);
    }
    WriteString(kUser, AUserName);
}

void TLumoSessionManager::SaveUserToken(const QString& AToken) { WriteString(kToken, LumoStoredSecret::Protect(AToken)); }

void TLumoSessionManager::SaveUserCreateTime(quint32 ATickCount) { WriteDWord(kCreateTime, ATickCount); }

bool TLumoSessionManager::LoadUserTokenAndCreateTime(quint32& ATickCount, QString& AToken) {
    ATickCount = platform::registry::ReadDWord(RootKey::CurrentUser, kKey, kCreateTime).value_or(0);
    AToken = LumoStoredSecret::ReadToken(
        platform::registry::ReadString(RootKey::CurrentUser, kKey, kToken).value_or(QString()));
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
