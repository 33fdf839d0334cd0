#include "tools/devserver/LumoDevRights.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevForms.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QStringList>

namespace LumoDevRights {

namespace {

using namespace LumoDevFields;
long long Number(const json& AObject, const char* AKey) { return Str(AObject, AKey).toLongLong(); }

const json* Find(const json& AUsers, int AUserId) {
    for (const json& user : AUsers)
        if (Id(user) == AUserId)
            return &user;
    return nullptr;
}

// Whether no card of AIds is another's (a stock card or another user's); an unknown id names
// nobody's row and changes nothing.
bool HoldsCards(TLumoDevStore& AStore, const QList<long long>& AIds, int AUserId) {
    QMutexLocker lock(&AStore.Lock());
    for (long long id : AIds)
        if (AStore.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id = ? AND user_id IS NOT ?"),
                          json::array({id, AUserId})) != 0)
            return false;
    return true;
}

QString AssistRefusal(const json& ABody, const json& AUser) {
    for (const json& item : ABody.value("UserAssists", json::array())) {
        if (Number(item, "UserId") != Id(AUser) && !MayAdminister(AUser, kAssistsRight))
            return QStringLiteral("无权设置其他用户的辅助功能");
        if (Number(ABody, "ActionType") == 1 && Number(item, "AssistUserId") == Number(item, "UserId"))
            return QStringLiteral("不能把自己设为自己的辅助人员");
    }
    return {};
}

// The users' rows the card operations change: any card for the roles the card query lets edit a
// card's state and region (administrator, manufacturing, product manager, CRM operator), the user's
// own cards for everyone else.
QString CardChangeRefusal(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody, const json& AUser) {
    for (const int role : {urAdmin, urManufacturingManager, urProductManager, urCRMOperater})
        if (HoldsRole(AUser, role))
            return {};
    QList<long long> ids;
    if (APath.endsWith("/data/batchchangecardinfo")) {
        for (const QString& id : Str(ABody, "CardIds").split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.trimmed().toLongLong();
    } else
        ids << Number(ABody, "CardId");
    return HoldsCards(AStore, ids, Id(AUser)) ? QString() : QStringLiteral("只能修改自己名下的加密锁");
}

} // namespace

int Id(const json& AUser) { return int(Number(AUser, "UserId")); }

bool IsAdmin(const json& AUser) { return HoldsRole(AUser, urAdmin); }

bool HoldsRole(const json& AUser, int ARole) {
    return ARole >= 0 && ARole < 63 && ((Number(AUser, "UserRoleTypes") >> ARole) & 1) != 0;
}

bool MayAdminister(const json& AUser, int ABit) {
    return IsAdmin(AUser) || (ABit >= 0 && ABit < 32 && ((Number(AUser, "UserRights") >> ABit) & 1) != 0);
}

QString OlderRefusal(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody, const json& AUser) {
    if (APath.endsWith("/data/operateuserRole"))
        return MayAdminister(AUser, kRoleRight) ? QString() : QStringLiteral("无权设置人员角色");
    if (APath.endsWith("/data/operateusercountry"))
        return MayAdminister(AUser, kRegionRight) ? QString() : QStringLiteral("无权设置加密锁权限");
    if (APath.endsWith("/data/userassists"))
        return AssistRefusal(ABody, AUser);
    const bool otherUser = ABody.contains("UserId") && Number(ABody, "UserId") != 0 &&
                           Number(ABody, "UserId") != Id(AUser);
    if (APath.endsWith("/user/changeuserpassword"))
        return otherUser && !IsAdmin(AUser) ? QStringLiteral("无权修改其他用户的密码") : QString();
    // Every other operation answers or changes the signed-in user's own rows.
    if (otherUser)
        return QStringLiteral("无权查看或修改其他用户的数据");
    if (APath.endsWith("/data/changecardstate") || APath.endsWith("/data/changecardcountry") ||
        APath.endsWith("/data/batchchangecardinfo"))
        return CardChangeRefusal(AStore, APath, ABody, AUser);
    return {};
}

QString FilingRefusal(int AApplyType, const json& ABody, const json& AUser, const json& AUsers) {
    const int self = Id(AUser);
    const int creator = int(Number(ABody, "CreatorId"));
    const int applicant = int(Number(ABody, "ApplicantId"));
    // A creator files for the applicant he names; without one the applicant files himself.
    if (creator != 0 && creator != self)
        return QStringLiteral("创建人必须是当前登录用户");
    if (creator == 0 && applicant != 0 && applicant != self)
        return QStringLiteral("申请人必须是当前登录用户");
    if (applicant != 0 && !Find(AUsers, applicant))
        return QStringLiteral("申请人不存在");
    const int owner = creator != 0 ? creator : (applicant != 0 ? applicant : self);
    // The approvers a submitted form names for the steps of its chain, each with the role of its
    // step; a draft's are asked when it is submitted, and an id the chain has no step for is none.
    const bool submitted = Number(ABody, "FormActionType") == fatSubmit;
    for (int role : submitted ? LumoDevChain::NamedSteps(AApplyType, ABody) : QList<int>()) {
        const int id = LumoDevChain::NamedApprover(AApplyType, ABody, role);
        if (id == 0)
            continue; // the chain's refusal says which is missing (LumoDevChain::Incomplete)
        const json* user = Find(AUsers, id);
        if (!user || !HoldsRole(*user, role))
            return QStringLiteral("所选%1不具有%1角色").arg(UserRoleTypeNames()[role]);
        if (id == owner || id == applicant)
            return QStringLiteral("不能审批自己的申请");
    }
    // A hand-over goes to another user, who takes it into use.
    for (const char* key : {"HandlerId", "RecieverId"}) {
        // None named yet: the frame asks for one before it submits.
        const int id = int(Number(ABody, key));
        if (id == 0 || (AApplyType != atHandleApply && AApplyType != atAccountHandOver))
            continue;
        if (!Find(AUsers, id))
            return QStringLiteral("接收人不存在");
        if (id == owner)
            return QStringLiteral("不能交接给自己");
    }
    return {};
}

namespace {

QList<int> Assists(TLumoDevStore& AStore, const char* AWhere, int AUserId, int AFunction, const char* AColumn) {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QList<int> ids;
    // The dates come as the client writes them; an empty one leaves its end of the range open.
    for (const json& row :
         AStore.Rows(QStringLiteral("SELECT %1 AS id FROM t_user_assist WHERE %2 = ? AND function_type = ? "
                                    "AND coalesce(nullif(replace(trial_start_date, '/', '-'), ''), '') <= ? "
                                    "AND coalesce(nullif(replace(trial_end_date, '/', '-'), ''), '9999') >= ?")
                         .arg(QLatin1String(AColumn), QLatin1String(AWhere)),
                     json::array({AUserId, AFunction, now.toStdString(), now.toStdString()})))
        if (const int id = int(Number(row, "id")); id != 0 && !ids.contains(id))
            ids << id;
    return ids;
}

} // namespace

QList<int> AssistedUsers(TLumoDevStore& AStore, int AAssistId, int AFunction) {
    return Assists(AStore, "assist_user_id", AAssistId, AFunction, "user_id");
}

QList<int> AssistantsOf(TLumoDevStore& AStore, int AUserId, int AFunction) {
    return Assists(AStore, "user_id", AUserId, AFunction, "assist_user_id");
}

} // namespace LumoDevRights
