#include "core/transport/user/LumoUserManagerNew.h"

#include "core/transport/client/LumoServerEndpoints.h"

#include <memory>
#include <mutex>

namespace LumoUserManagerNew {

using namespace LumoDataIntfsNew;

namespace {

std::mutex gInstanceLock;
std::unique_ptr<TLumoUserManager> gInstance;

} // namespace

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
