#include "tools/devserver/LumoDevForms.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>

namespace LumoDevChain {

namespace {

QString Str(const json& AObject, const char* AKey) { return JsonValueText(AObject.value(AKey, json())); }
int Int(const json& AObject, const char* AKey) { return Str(AObject, AKey).toInt(); }

TLumoDevStep Pending(int ANum, const QString& ARoleName, int ARole, const QList<int>& AUserIds) {
    TLumoDevStep step;
    step.Num = ANum;
    step.NodeFlag = ssProcessing;
    step.RoleName = ARoleName;
    step.RoleType = ARole;
    step.UserIds = AUserIds;
    return step;
}

// The kind's own steps after the approvers the form names.
void AppendKindSteps(int AApplyType, const json& ABody, const json& AUsers, QList<TLumoDevStep>& ASteps) {
    auto add = [&](const QString& ARoleName, int ARole, const QList<int>& AUserIds) {
        ASteps.append(Pending(int(ASteps.size()) + 1, ARoleName, ARole, AUserIds));
    };
    const int workFlow = Int(ABody, "WorkFlowType");
    switch (AApplyType) {
    case atCardApply:
        // The personal non-sales cards pass the product manager before manufacturing distributes
        // stock cards; the creator takes them into use.
        if (workFlow == wfPersonCardProduct1Apply || workFlow == wfPersonCardProduct2Apply ||
            workFlow == wfPersonCardProduct3Apply)
            add(QStringLiteral("产品经理"), urProductManager, RoleHolders(AUsers, urProductManager));
        add(QStringLiteral("制造部经理"), urManufacturingManager, RoleHolders(AUsers, urManufacturingManager));
        add(QStringLiteral("申请人领用"), urApplior, {Int(ABody, "CreatorId")});
        break;
    case atHandleApply:
        add(QStringLiteral("接收人"), urApplior, {Int(ABody, "HandlerId")});
        break;
    case atAccountHandOver:
        add(QStringLiteral("接收人"), urHander, {Int(ABody, "RecieverId")});
        break;
    case atAccountApply:
        add(QStringLiteral("CRM操作员"), urCRMOperater, RoleHolders(AUsers, urCRMOperater));
        break;
    default: // product, return-card, lost-card, customer-asset and activity applications
        add(QStringLiteral("产品经理"), urProductManager, RoleHolders(AUsers, urProductManager));
        break;
    }
}

} // namespace

int ManagerRole(int AApplyType, int AWorkFlowType) {
    switch (AApplyType) {
    case atCardApply: // personal non-sales: 外部体验锁 of a head-office or of a branch user
        return AWorkFlowType == wfPersonCardProduct2Apply   ? int(urCEO)
               : AWorkFlowType == wfPersonCardProduct3Apply ? int(urSalesServiceManager)
                                                            : -1;
    case atProductApply: // the experience cards' chains; the internal trial cards' have none
        return AWorkFlowType == wfOperateProduct2Apply   ? int(urCEO)
               : AWorkFlowType == wfOperateProduct4Apply ? int(urSalesServiceManager)
                                                         : -1;
    case atLostApply: // the chains of a loss not handled by the system
        return AWorkFlowType == wfLostCard2Apply                                        ? int(urCEO)
               : AWorkFlowType == wfLostCard4Apply || AWorkFlowType == wfLostCard6Apply ? int(urSalesServiceManager)
                                                                                        : -1;
    default:
        return -1;
    }
}

QList<int> RoleHolders(const json& AUsers, int ARole) {
    QList<int> ids;
    for (const json& user : AUsers)
        if ((Int(user, "UserRoleTypes") >> ARole) & 1)
            ids.append(Int(user, "UserId"));
    return ids;
}

int Owner(const json& ABody) {
    const int creator = Int(ABody, "CreatorId");
    return creator != 0 ? creator : Int(ABody, "ApplicantId");
}

QList<TLumoDevStep> NewChain(int AApplyType, const json& ABody, const json& AUser, const json& AUsers) {
    QList<TLumoDevStep> steps;
    TLumoDevStep first;
    first.Num = 1;
    first.NodeFlag = ssBegin;
    first.RoleName = QStringLiteral("申请人");
    first.RoleType = urApplior;
    first.ActingUserId = Int(AUser, "UserId");
    first.UserIds = {first.ActingUserId};
    first.UserName = Str(AUser, "UserName");
    first.ActionName = QStringLiteral("提交");
    first.ActionResult = 1;
    first.ProcessTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    steps.append(first);

    const int workFlow = Int(ABody, "WorkFlowType");
    // A branch card manager's hand-overs and a branch's card application skip the department manager.
    const bool skipsManager = workFlow == wfHandCard3Apply || workFlow == wfHandCard4Apply ||
                              (AApplyType == atCardApply && workFlow == wfBranchCardApply);
    const int manager = ABody.contains("DepManagerId") ? Int(ABody, "DepManagerId") : Int(ABody, "DepartmentManagerId");
    if (!skipsManager && manager != 0)
        steps.append(Pending(int(steps.size()) + 1, QStringLiteral("部门经理"), urDepartmentManager, {manager}));
    // The approval manager's step is the workflow type's: a manager picked on the form and then
    // hidden (内部试用锁, 系统处理) is still in the body, but the chain has no step for him.
    if (const int role = ManagerRole(AApplyType, workFlow); role >= 0) {
        const char* key = role == urCEO ? "CEOId" : "SalesServiceManagerId";
        const QList<int> approvers = Int(ABody, key) != 0 ? QList<int>{Int(ABody, key)} : RoleHolders(AUsers, role);
        steps.append(Pending(int(steps.size()) + 1, UserRoleTypeNames()[role], role, approvers));
    }
    AppendKindSteps(AApplyType, ABody, AUsers, steps);
    TLumoDevStep end;
    end.Num = int(steps.size()) + 1;
    end.NodeFlag = ssEnd;
    steps.append(end);
    return steps;
}

} // namespace LumoDevChain
