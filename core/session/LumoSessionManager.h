#pragma once

#include "core/vocabulary/LumoTypes.h"

#include <QString>

// How the signed-in user signed in.
enum TLumoUserLoginType : int { ultNone, ultUserPass, ultSessionID, ultAuto };

// The process-wide record of who is signed in and how. It also keeps the last user's sign-in
// data in the per-user registry key between runs; the remembered password and the token are
// only ever stored in the protected form of the per-user data protection. A registry value that
// cannot be written raises EOSError (core/util/OrvidSysUtils.h).
//
// Fields are read and written without locks; every writer runs on the UI thread. Only the
// creation of the instance is guarded.
class TLumoSessionManager {
public:
    static TLumoSessionManager* Instance();
    // Frees the instance (shut-down, and tests that want what a new start sees); the next
    // Instance() builds a fresh one.
    static void ReleaseInstance();

    const QString& AccessToken() const { return FAccessToken; }
    void SetAccessToken(const QString& value) { FAccessToken = value; }
    int UserId() const { return FUserId; }
    void SetUserId(int value) { FUserId = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& DomainName() const { return FDomainName; }
    void SetDomainName(const QString& value) { FDomainName = value; }
    const QString& Email() const { return FEmail; }
    void SetEmail(const QString& value) { FEmail = value; }
    const QString& Department() const { return FDepartment; }
    void SetDepartment(const QString& value) { FDepartment = value; }
    const QString& PhoneNum() const { return FPhoneNum; }
    void SetPhoneNum(const QString& value) { FPhoneNum = value; }
    TLumoUserRoleTypeSet UserRoleTypes() const { return FUserRoleTypes; }
    void SetUserRoleTypes(TLumoUserRoleTypeSet value) { FUserRoleTypes = value; }
    // From the wire integer: bit n stands for the role of ordinal n; higher bits are dropped.
    void SetUserRoleTypes(int AValue);
    const QString& UserDepartmentIDs() const { return FUserDepartmentIDs; }
    void SetUserDepartmentIDs(const QString& value) { FUserDepartmentIDs = value; }
    const QString& UserDepartmentNames() const { return FUserDepartmentNames; }
    void SetUserDepartmentNames(const QString& value) { FUserDepartmentNames = value; }
    const QString& UserAllDepartmentName() const { return FUserAllDepartmentName; }
    void SetUserAllDepartmentName(const QString& value) { FUserAllDepartmentName = value; }
    // Bit n set: the user may open the frames registered with right bit n.
    int UserModelRights() const { return FUserModelRights; }
    void SetUserModelRights(int value) { FUserModelRights = value; }
    const QString& UserRegionRights() const { return FUserRegionRights; }
    void SetUserRegionRights(const QString& value) { FUserRegionRights = value; }
    const QString& UserThumbnailPhoto() const { return FUserThumbnailPhoto; }
    void SetUserThumbnailPhoto(const QString& value) { FUserThumbnailPhoto = value; }
    TLumoUserType UserType() const { return FUserType; }
    void SetUserType(TLumoUserType value) { FUserType = value; }
    TLumoUserLoginType UserLoginType() const { return FUserLoginType; }
    void SetUserLoginType(TLumoUserLoginType value) { FUserLoginType = value; }
    const TLumoSessionInfo& SessionInfo() const { return FSessionInfo; }
    void SetSessionInfo(const TLumoSessionInfo& value) { FSessionInfo = value; }
    const QString& SessionId() const { return FSessionId; }
    void SetSessionId(const QString& value) { FSessionId = value; }
    const QString& PlatFormToken() const { return FPlatFormToken; }
    void SetPlatFormToken(const QString& value) { FPlatFormToken = value; }
    const QString& LastServer() const { return FLastServer; }
    void SetLastServer(const QString& value) { FLastServer = value; }
    // True when the user is not a trunk user.
    bool IsUserBranch() const { return !FUserRoleTypes.Contains(urTrunkUser); }

    // The last user's sign-in data. The user name falls back to the account name of the current
    // user; a password that cannot be read back counts as none. True when both are non-empty.
    bool LoadLastUserInfo(QString& AUserName, QString& APassword, bool& AAutoLogin) const;
    // With AAutoLogin the password is stored protected and "Login" is 1; without, the stored
    // password is emptied and "Login" is 0. "User" is written in both cases. The values are
    // written as one unit; a protection key that cannot be used raises ELumoException (with a
    // text for the user) before anything is written.
    void SaveLastUserInfo(const QString& AUserName, const QString& APassword, bool AAutoLogin);
    // What a sign-in by password leaves: SaveLastUserInfo, "Token" and "CreateTime" as one unit,
    // so that two programs signing in at once never leave one user's name with the other's
    // password or token. A protection key that cannot be used raises ELumoException; with
    // AAutoLogin nothing is written then, without it the user name, the emptied password and
    // Login 0 are written all the same (they need no key) and only token and time stay as they were.
    void SaveLastSignIn(const QString& AUserName, const QString& APassword, bool AAutoLogin, const QString& AToken,
                        quint32 ATickCount);
    // The token is stored protected; a key that cannot be used raises as above, and the stored
    // token stays as it was.
    void SaveUserToken(const QString& AToken);
    void SaveUserCreateTime(quint32 ATickCount);
    // "Token" and "CreateTime" of a sign-in as one unit, so that another program's sign-in never
    // leaves its time beside this token; a key that cannot be used raises before either is written.
    void SaveUserTokenAndCreateTime(const QString& AToken, quint32 ATickCount);
    // Reads "CreateTime" and "Token" and copies the token into AccessToken; true when both are set.
    bool LoadUserTokenAndCreateTime(quint32& ATickCount, QString& AToken);
    // Clears SessionId, UserId, UserRoleTypes, UserModelRights and UserName; not signed in.
    void ResetUserInfo();

private:
    TLumoSessionManager() = default;

    QString FAccessToken;
    int FUserId = 0;
    QString FUserName;
    QString FDomainName;
    QString FEmail;
    QString FDepartment;
    QString FPhoneNum;
    TLumoUserRoleTypeSet FUserRoleTypes;
    QString FUserDepartmentIDs;
    QString FUserDepartmentNames;
    QString FUserAllDepartmentName;
    int FUserModelRights = 0;
    QString FUserRegionRights;
    QString FUserThumbnailPhoto;
    TLumoUserType FUserType = utDomainUser;
    TLumoUserLoginType FUserLoginType = ultNone;
    TLumoSessionInfo FSessionInfo;
    QString FSessionId;
    QString FPlatFormToken;
    QString FLastServer;
};
