/*
 * Speaks to the "user/..." endpoints of the older API. Each method fills a request object, passes
 * it with an empty response object to the inherited Post, and then reads the response. Login,
 * LoginByUserDomain and LoginBySessionId hand their reply to UpdateSession, which writes it into
 * the shared TLumoSessionManager, and Logout resets the user there. The manager declares no data
 * of its own: the signed-in state lives in the session manager, and the single instance sits
 * behind a mutex.
 */
#include "core/transport/useradmin/LumoUserManager.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/text/LumoDataUtils.h"
#include "core/transport/useradmin/LumoUserIntfs.h"

#include <memory>
#include <mutex>

using namespace LumoDataIntfs;

namespace LumoUserManager {

namespace {

// Taken by both Instance() and ReleaseInstance(), so two threads making the first call cannot
// build two managers.
std::mutex GInstanceLock;
std::unique_ptr<TLumoUserManager> GInstance;

// Decides whether UpdateSession also copies the phone number and the user type. Login asks for
// both; the sign-ins by domain and by session id pass lcCommon, which leaves those two session
// values untouched.
enum TLoginCopy { lcCommon, lcWithPhoneAndType };

// The signed-in user of an older sign-in reply into the session.
void UpdateSession(TLumoUserLoginType ALoginType, const TLumoLoginResponse& AReply, TLoginCopy ACopy) {
    // LoginBySessionId passes its own response type as AReply, so that type has to stay
    // convertible to TLumoLoginResponse.
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetUserLoginType(ALoginType);
    session->SetAccessToken(AReply.AccessToken());
    session->SetUserId(AReply.UserId());
    session->SetUserName(AReply.UserName());
    session->SetDomainName(AReply.DomainName());
    session->SetEmail(AReply.Email());
    session->SetDepartment(AReply.Department());
    session->SetUserRoleTypes(AReply.UserRoleTypes());
    session->SetUserDepartmentIDs(AReply.UserDepartmentIDs());
    session->SetUserDepartmentNames(AReply.UserDepartmentNames());
    session->SetUserModelRights(AReply.UserRights());
    session->SetUserRegionRights(AReply.UserRegionRights());
    session->SetUserThumbnailPhoto(AReply.UserThumbnailPhoto());
    session->SetUserAllDepartmentName(AReply.UserAllDepartmentName());
    if (ACopy == lcWithPhoneAndType) {
        session->SetPhoneNum(AReply.PhoneNum());
        session->SetUserType(AReply.UserType());
    }
}

} // namespace

TLumoUserManager::TLumoUserManager() : TLumoBaseClient() {}

TLumoUserManager* TLumoUserManager::Instance() {
    std::lock_guard<std::mutex> guard(GInstanceLock);
    // The constructor is private, so std::make_unique could not reach it; a plain new inside a
    // member can.
    if (!GInstance)
        GInstance.reset(new TLumoUserManager());
    return GInstance.get();
}

// The lock covers creating and freeing, not the use of the pointer. A pointer fetched earlier
// dangles after this call, so callers must be done with it and ask Instance() again.
void TLumoUserManager::ReleaseInstance() {
    std::lock_guard<std::mutex> guard(GInstanceLock);
    GInstance.reset();
}

bool TLumoUserManager::SearchUserInformation(TLumoSearchUserInfoMethod ASearchType, const QString& AMatch,
                                             QList<TLumoUserInfo>& AUserlInfo) {
    // Emptied before the request, so a thrown exception or a false Result cannot leave the rows of
    // an earlier search in the caller's list.
    AUserlInfo.clear();
    TLumoSearchUserInformationRequest request;
    TLumoSearchUserInformationResponse response;
    request.SetSearchType(ASearchType);
    request.SetSearchContex(AMatch);
    Post(QStringLiteral("user/userinfo"), request, response);
    if (!response.Result())
        return false;
    for (const TLumoUser& user : response.UserInformationList()) {
        TLumoUserInfo info;
        info.UserId = user.UserId();
        info.UserName = user.UserName();
        info.DomainName = user.DomainName();
        info.Email = user.Email();
        info.Department = user.Department();
        // The reply carries the roles as a number whose bits form the set. It has to be converted
        // before IsUserBranch is worked out, because that test reads the set: a user without
        // urTrunkUser counts as a branch user.
        info.UserRoleTypes = TLumoUserRoleTypeSet::FromBits(static_cast<quint32>(user.UserRoleTypes()));
        // Derived from the roles: the reply's own flag is not trusted.
        info.IsUserBranch = !info.UserRoleTypes.Contains(urTrunkUser);
        info.UserDepartmentIDs = user.UserDepartmentIDs();
        info.UserDepartmentNames = user.UserDepartmentNames();
        info.UserRights = user.UserRights();
        info.UserAllDepartmentName = user.UserAllDepartmentName();
        AUserlInfo.append(info);
    }
    return true;
}

bool TLumoUserManager::GetUserDataSetByRole(TLumoUserRoleTypeSet ARoleTypes, const QString& ACondition,
                                            platform::TMemTableEh& ADataSet, int APageIndex, int ARecordCountPerPage,
                                            int& ARecordCount) {
    TLumoGetUserDataSetByRoleRequest request;
    TLumoGetUserDataSetByRoleResponse response;
    request.SetRoleTypes(ARoleTypes);
    request.SetPageIndex(APageIndex);
    request.SetCondition(ACondition);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    Post(QStringLiteral("user/dataset"), request, response);
    // The rows are passed on as an rvalue, so the response's data set counts as spent after this
    // line. The record count is a separate field of the reply, not a count of the rows loaded
    // here.
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.UserDataSet()));
    ARecordCount = response.RecordCount();
    // There is no false result: a failure can reach the caller only as an exception.
    return true;
}

bool TLumoUserManager::ChangeUserPassword(int AUserId, const QString& AUserPassword) {
    TLumoChangeUserPasswordRequest request;
    TLumoChangeUserPasswordResponse response;
    request.SetUserId(AUserId);
    request.SetUserPassword(AUserPassword);
    Post(QStringLiteral("user/changeuserpassword"), request, response);
    // The server's answer goes straight to the caller. The session is not touched, even when
    // AUserId is the signed-in user.
    return response.Result();
}

void TLumoUserManager::Login(const QString& AUserName, const QString& APassWord) {
    TLumoLoginRequest request;
    TLumoLoginResponse response;
    request.SetUserName(AUserName);
    request.SetPassWord(APassWord);
    Post(QStringLiteral("user/login"), request, response);
    // Runs only once Post has returned, so an exception from the request leaves the previous
    // session values in place.
    UpdateSession(ultUserPass, response, lcWithPhoneAndType);
}

void TLumoUserManager::LoginByUserDomain(const QString& AUserDomainName) {
    TLumoLoginByUserDomainRequest request;
    TLumoLoginResponse response;
    request.SetUserDomainName(AUserDomainName);
    Post(QStringLiteral("user/loginbyuserdomain"), request, response);
    UpdateSession(ultAuto, response, lcCommon);
}

void TLumoUserManager::LoginBySessionId(const QString& ASessionId) {
    TLumoLoginBySessionIdRequest request;
    TLumoLoginBySessionIdResponse response;
    request.SetSessionId(ASessionId);
    Post(QStringLiteral("user/loginbysession"), request, response);
    UpdateSession(ultSessionID, response, lcCommon);
    // Collects the reply's fields about the application being handled, which UpdateSession does
    // not copy. The user id is stored in both places from the same reply, so the two agree.
    TLumoSessionInfo info;
    info.UserId = response.UserId();
    info.ApplyType = response.ApplyType();
    info.ApplyId = response.ApplyId();
    info.ApplyMode = response.ApplyMode();
    info.WorkflowType = response.WorkFlowType();
    info.ApprovalNum = response.ApprovalNum();
    info.ApplyChildType = response.ApplyChildType();
    TLumoSessionManager::Instance()->SetSessionInfo(info);
}

bool TLumoUserManager::LoginByUserToken(const QString& AUserToken, QString& AUserDomainName) {
    AUserDomainName.clear();
    TLumoLoginByUserTokenRequest request;
    TLumoLoginByPlatFormTokenResponse response;
    request.SetUserToken(AUserToken);
    Post(QStringLiteral("user/loginbyusertoken"), request, response);
    // Filled whatever LoginResult says, so callers should look at the return value before using
    // the name. Unlike the other sign-ins, this one writes nothing to the session.
    AUserDomainName = response.UserDomainName();
    return response.LoginResult();
}

void TLumoUserManager::Logout() {
    // The catch covers building the request as well as posting it. Only exceptions derived from
    // std::exception are swallowed; another type would leave the method before the reset below.
    try {
        TLumoLogoutRequest request;
        TLumoLogoutResponse response;
        Post(QStringLiteral("user/logout"), request, response);
    } catch (const std::exception&) {
        // Signing out locally must not depend on the server being reachable.
    }
    TLumoSessionManager::Instance()->ResetUserInfo();
}

TLumoUserConfigRec TLumoUserManager::LoadUserConfig() {
    TLumoLoadUserConfigRequest request;
    TLumoLoadUserConfigResponse response;
    Post(QStringLiteral("user/loadconfig"), request, response);
    // Copied into a plain value, so the caller depends on neither the response type nor its
    // lifetime.
    TLumoUserConfigRec config;
    config.NotApprovalCount = response.NotApprovalCount();
    return config;
}

void TLumoUserManager::SaveUserConfig() {
    TLumoSaveUserConfigRequest request;
    TLumoSaveUserConfigResponse response;
    Post(QStringLiteral("user/saveconfig"), request, response);
}

} // namespace LumoUserManager
