#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/client/LumoBaseClient.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

// What the older API keeps per user between sessions.
struct TLumoUserConfigRec {
    int NotApprovalCount = 0;
};

// The older API's user client: user look-up, users by role, password change, and the older
// sign-in family (which the client no longer uses: sign-in goes through LumoUserManagerNew).
// Its name is that of the sign-in manager, hence the namespace of its unit.
namespace LumoUserManager {

class TLumoUserManager : public TLumoBaseClient {
public:
    // The process-wide instance, created on first use; callers never free it.
    static TLumoUserManager* Instance();
    // Frees the instance (shut-down, and tests that want a manager for another server address);
    // the next Instance() builds a fresh one.
    static void ReleaseInstance();

    // Users matching AMatch in one way; the list stays empty unless the server says Result.
    bool SearchUserInformation(TLumoSearchUserInfoMethod ASearchType, const QString& AMatch,
                               QList<TLumoUserInfo>& AUserlInfo);
    // One page of the users holding any role of ARoleTypes and matching ACondition (a condition
    // text built with LumoQueryUtils); rows are appended to ADataSet.
    bool GetUserDataSetByRole(TLumoUserRoleTypeSet ARoleTypes, const QString& ACondition,
                              platform::TMemTableEh& ADataSet, int APageIndex, int ARecordCountPerPage,
                              int& ARecordCount);
    bool ChangeUserPassword(int AUserId, const QString& AUserPassword);

    // The older sign-in family; each fills the session after a complete reply.
    void Login(const QString& AUserName, const QString& APassWord);
    void LoginByUserDomain(const QString& AUserDomainName);
    void LoginBySessionId(const QString& ASessionId);
    bool LoginByUserToken(const QString& AUserToken, QString& AUserDomainName);
    // Tells the server (any failure of that call is ignored), then clears the session's user.
    void Logout();
    TLumoUserConfigRec LoadUserConfig();
    void SaveUserConfig();

private:
    TLumoUserManager();
};

} // namespace LumoUserManager
