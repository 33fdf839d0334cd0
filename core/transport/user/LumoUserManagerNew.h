#pragma once

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "core/transport/user/LumoUserIntfsNew.h"

// Signs the user in against the current server API, by password, by the host's session id or by
// a domain account confirmed through single sign-on, and copies each successful reply into the
// session. Success is the absence of an exception; a failed call leaves the session as it was.
// A status-200 reply without a session (not transport text, values of the wrong kinds, no usable
// token or no user id) is a failed sign-in (ELumoException), never an empty user.
namespace LumoUserManagerNew {

class TLumoUserManager : public TLumoBaseNewClient {
public:
    // The process-wide manager, on the current API server of LumoServerEndpoints, base path "/";
    // rebuilt when that server's address changes.
    static TLumoUserManager* Instance();
    static void ReleaseInstance();

    // A manager of its own on another server (tests, tools); the system uses Instance().
    explicit TLumoUserManager(const QString& AServerAddress = {}, int AServerPort = 0, const QString& ABaseURL = {});

    // "api/v1/user/login"; user name and password are sent as given (not trimmed).
    void Login(const QString& AUserName, const QString& APassword);
    // "api/v1/user/loginbysession"; also stores the linked form as the session's SessionInfo.
    void LoginBySessionId(const QString& ASessionId);
    // "api/v1/user/loginex", for a domain account confirmed by single sign-on.
    void LoginEx(const QString& ADomainUserName);
    // "api/v1/user/verify" with an empty request; fills the session like LoginEx.
    void VerifyUser();
    // Sends nothing: clears the signed-in user of the session.
    void Logout(const QString& AToken);

    // Copies the reply's user into the session (the reply's UserDepartmentId is not kept).
    void UpdateSessionInfo(TLumoUserLoginType ALoginType, const LumoDataIntfsNew::TLumoLoginUserResponse& AResponse);

private:
    // The base's sign-in post, with what a session needs: a token of printable ASCII (no blanks
    // around it, at most 4096 characters) sent as a JSON text, and a user id other than 0.
    void PostSignIn(const QString& APath, const TLumoBaseRequest& ARequest,
                    LumoDataIntfsNew::TLumoLoginUserResponse& AResponse);
};

} // namespace LumoUserManagerNew
