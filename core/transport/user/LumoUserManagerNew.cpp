#include "core/transport/user/LumoUserManagerNew.h"

#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/text/LumoJsonReader.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace LumoUserManagerNew {

using namespace LumoDataIntfsNew;

namespace {

std::mutex gInstanceLock;
std::unique_ptr<TLumoUserManager> gInstance;

// Far above any token a server hands out, and well within what servers take as one header line.
constexpr qsizetype kMaxTokenLength = 4096;

// The JSON kind of the first member named AKey of the object in AJson (the one the mapper reads);
// Invalid when there is none.
LumoJson::TType MemberType(QByteArrayView AJson, const char* AKey) {
    LumoJson::TCursor cursor(AJson.data(), AJson.data() + AJson.size());
    cursor.EnterObject();
    LumoJson::TSpan key;
    while (cursor.NextKey(key)) {
        if (LumoJson::SpanEquals(key, AKey, strlen(AKey))) {
            return cursor.Peek();
        }
        cursor.Skip();
    }
    return LumoJson::TType::Invalid;
}

// A token travels as the value of a request header on every later call: printable ASCII only
// (no CR, LF or NUL that would end the header), no blanks around it (they would be trimmed).
bool IsHeaderSafe(const QString& AToken) {
    for (const QChar c : AToken) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return !AToken.startsWith(' ') && !AToken.endsWith(' ');
}

// Why a read sign-in reply holds no session, empty when it holds one: a usable token (a JSON
// text, non-empty, header-safe, of bounded length) and a user id.
QString SessionProblem(QByteArrayView AJson, const TLumoLoginUserResponse& AResponse) {
    const QString& token = AResponse.AccessToken();
    if (MemberType(AJson, "AccessToken") != LumoJson::TType::String) {
        return QStringLiteral("AccessToken is missing or not a text");
    }
    if (token.isEmpty()) {
        return QStringLiteral("AccessToken is empty");
    }
    if (token.size() > kMaxTokenLength) {
        return QStringLiteral("AccessToken is %1 characters long").arg(token.size());
    }
    if (!IsHeaderSafe(token)) {
        return QStringLiteral("AccessToken holds characters a request header cannot carry");
    }
    if (AResponse.UserId() == 0) {
        return QStringLiteral("UserId is missing or 0");
    }
    return {};
}

} // namespace

void TLumoUserManager::PostSignIn(const QString& APath, const TLumoBaseRequest& ARequest,
                                  LumoDataIntfsNew::TLumoLoginUserResponse& AResponse) {
    TLumoBaseNewClient::PostSignIn(APath, ARequest, AResponse,
                                   [&AResponse](QByteArrayView AJson) { return SessionProblem(AJson, AResponse); });
}

TLumoUserManager* TLumoUserManager::Instance() {
    std::lock_guard guard(gInstanceLock);
    // Follows the current API server: a manager built for another address is replaced.
    if (!gInstance || gInstance->ServerHost() != LumoServerEndpoints::CurrentApiServer() ||
        gInstance->ServerPort() != LumoServerEndpoints::CurrentApiPort()) {
        gInstance = std::make_unique<TLumoUserManager>();
    }
    return gInstance.get();
}

void TLumoUserManager::ReleaseInstance() {
    std::lock_guard guard(gInstanceLock);
    gInstance.reset();
}

TLumoUserManager::TLumoUserManager(const QString& AServerAddress, int AServerPort, const QString& ABaseURL)
    : TLumoBaseNewClient(AServerAddress, AServerPort, ABaseURL) {}

void TLumoUserManager::Login(const QString& AUserName, const QString& APassword) {
    TLumoLoginRequest request;
    TLumoLoginResponse response;
    request.SetUserName(AUserName);
    request.SetPassWord(APassword);
    PostSignIn(QStringLiteral("api/v1/user/login"), request, response);
    UpdateSessionInfo(ultUserPass, response);
}

void TLumoUserManager::LoginBySessionId(const QString& ASessionId) {
    TLumoLoginBySessionIdRequest request;
    TLumoLoginBySessionIdResponse response;
    request.SetSessionId(ASessionId);
    PostSignIn(QStringLiteral("api/v1/user/loginbysession"), request, response);
    UpdateSessionInfo(ultSessionID, response);

    TLumoSessionInfo info;
    info.UserId = response.UserId();
    info.ApplyType = response.ApplyType();
    info.ApplyChildType = response.ApplyChildType();
    info.ApplyId = response.ApplyId();
    info.ApplyMode = response.ApplyMode();
    info.WorkflowType = response.WorkFlowType();
    info.ApprovalNum = response.ApprovalNum();
    TLumoSessionManager::Instance()->SetSessionInfo(info);
}

void TLumoUserManager::LoginEx(const QString& ADomainUserName) {
    TLumoLoginExRequest request;
    TLumoLoginResponse response;
    request.SetDomainName(ADomainUserName);
    PostSignIn(QStringLiteral("api/v1/user/loginex"), request, response);
    UpdateSessionInfo(ultAuto, response);
}

void TLumoUserManager::VerifyUser() {
    TLumoLoginExRequest request;
    TLumoLoginResponse response;
    Post(QStringLiteral("api/v1/user/verify"), request, response);
    UpdateSessionInfo(ultAuto, response);
}

void TLumoUserManager::Logout(const QString& /*AToken*/) { TLumoSessionManager::Instance()->ResetUserInfo(); }

void TLumoUserManager::UpdateSessionInfo(TLumoUserLoginType ALoginType, const TLumoLoginUserResponse& AResponse) {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetUserLoginType(ALoginType);
    session->SetAccessToken(AResponse.AccessToken());
    session->SetUserId(AResponse.UserId());
    session->SetUserName(AResponse.UserName());
    session->SetDomainName(AResponse.DomainName());
    session->SetEmail(AResponse.Email());
    session->SetDepartment(AResponse.Department());
    session->SetPhoneNum(AResponse.PhoneNum());
    session->SetUserRoleTypes(AResponse.UserRoleTypes());
    session->SetUserDepartmentIDs(AResponse.UserDepartmentIDs());
    session->SetUserDepartmentNames(AResponse.UserDepartmentNames());
    session->SetUserModelRights(AResponse.UserRights());
    session->SetUserRegionRights(AResponse.UserRegionRights());
    session->SetUserThumbnailPhoto(AResponse.UserThumbnailPhoto());
    session->SetUserType(AResponse.UserType());
    session->SetUserAllDepartmentName(AResponse.UserAllDepartmentName());
}

} // namespace LumoUserManagerNew
