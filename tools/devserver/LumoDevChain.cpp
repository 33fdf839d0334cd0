#include "tools/devserver/LumoDevForms.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>

namespace LumoDevChain {

namespace {

using namespace LumoDevFields;

TLumoDevStep Pending(int ANum, const QString& ARoleName, int ARole, const QList<int>& AUserIds) {
    TLumoDevStep step;
    step.Num = ANum;
    step.NodeFlag = ssProcessing;
    step.RoleName = ARoleName;
    step.RoleType = ARole;
    step.UserIds = AUserIds;
    return step;
}

// Each kind's chains: the child kind a chain is filed under, whether it passes the department
// manager the form names, the role of the approval manager it names (-1: none), and the role its
// filer must hold (-1: anyone). The internal trial cards' chains and a loss the system handles name
// no approval manager; a branch's cards and a branch card manager's hand-overs no department
// manager, which is why only a branch card manager files those hand-overs.
struct TWorkFlow {
    int ApplyType;
    int ChildType;
    int WorkFlowType;
    bool DepartmentManager;
    int ManagerRole;
    int FilerRole;
};

constexpr TWorkFlow kWorkFlows[] = {
    {atCardApply, catOrgCardApply, wfBranchCardApply, false, -1, -1},
    {atCardApply, catPersonCardApply, wfPersonCardApply, true, -1, -1},
    {atCardApply, catPersonCardproductApply, wfPersonCardProduct1Apply, true, -1, -1},
    {atCardApply, catPersonCardproductApply, wfPersonCardProduct2Apply, true, urCEO, -1},
    {atCardApply, catPersonCardproductApply, wfPersonCardProduct3Apply, true, urSalesServiceManager, -1},
    {atProductApply, 0, wfOperateProduct1Apply, true, -1, -1},
    {atProductApply, 0, wfOperateProduct2Apply, true, urCEO, -1},
    {atProductApply, 0, wfOperateProduct3Apply, true, -1, -1},
    {atProductApply, 0, wfOperateProduct4Apply, true, urSalesServiceManager, -1},
    {atReturnApply, NomarlReturnCard, wfReturnCardApply, false, -1, -1},
    {atReturnApply, BigCustomerReturnCard, wfBigReturnCardApply, false, -1, -1},
    {atHandleApply, 0, wfHandCard1Apply, true, -1, -1},
    {atHandleApply, 0, wfHandCard2Apply, true, -1, -1},
    {atHandleApply, 0, wfHandCard3Apply, false, -1, urBranchCardManager},
    {atHandleApply, 0, wfHandCard4Apply, false, -1, urBranchCardManager},
    {atLostApply, 0, wfLostCard1Apply, false, -1, -1},
    {atLostApply, 0, wfLostCard2Apply, false, urCEO, -1},
    {atLostApply, 0, wfLostCard3Apply, false, -1, -1},
    {atLostApply, 0, wfLostCard4Apply, false, urSalesServiceManager, -1},
    {atLostApply, 0, wfLostCard5Apply, false, -1, -1},
    {atLostApply, 0, wfLostCard6Apply, false, urSalesServiceManager, -1},
    {atAccountApply, 0, wfAccountApply, true, -1, -1},
    {atAccountHandOver, 0, wfAccountHandOver, true, -1, -1},
    {atCustomerAssetApply, 0, wfCustomerAssetApply, true, -1, -1},
    {atActivityApply, 0, wfActivityApply, true, -1, -1},
};

// The chain ABody's workflow type names among its kind's, null when it is none of them.
const TWorkFlow* Find(int AApplyType, const json& ABody) {
    const QString workFlow = Str(ABody, "WorkFlowType");
    bool number = false;
    const int type = workFlow.toInt(&number);
    if (!number)
        return nullptr;
    const int child = ChildType(AApplyType, ABody);
    for (const TWorkFlow& flow : kWorkFlows)
        if (flow.ApplyType == AApplyType && flow.ChildType == child && flow.WorkFlowType == type)
            return &flow;
    return nullptr;
}

// The roles of the chain's steps whose approver the form names, in chain order.
QList<int> NamedSteps(const TWorkFlow& AFlow) {
    QList<int> roles;
    if (AFlow.DepartmentManager)
        roles.append(urDepartmentManager);
    if (AFlow.ManagerRole >= 0)
        roles.append(AFlow.ManagerRole);
    return roles;
}

// The kind's own steps after the approvers the form names.
void AppendKindSteps(int AApplyType, const json& ABody, const json& AUsers, QList<TLumoDevStep>& ASteps) {
    auto add = [&](const QString& ARoleName, int ARole, const QList<int>& AUserIds) {
        ASteps.append(Pending(int(ASteps.size()) + 1, ARoleName, ARole, AUserIds));
    };
    // A role's step waits for the holders of the role other than the form's own filer and
    // applicant: nobody approves his own form.
    auto holders = [&](int ARole) {
        QList<int> ids = RoleHolders(AUsers, ARole);
        ids.removeAll(Owner(ABody));
        ids.removeAll(Int(ABody, "ApplicantId"));
        return ids;
    };
    const int workFlow = Int(ABody, "WorkFlowType");
    switch (AApplyType) {
    case atCardApply:
        // The personal non-sales cards pass the product manager before manufacturing distributes
        // stock cards; the creator takes them into use.
        if (workFlow == wfPersonCardProduct1Apply || workFlow == wfPersonCardProduct2Apply ||
            workFlow == wfPersonCardProduct3Apply)
            add(QStringLiteral("产品经理"), urProductManager, holders(urProductManager));
        add(QStringLiteral("制造部经理"), urManufacturingManager, holders(urManufacturingManager));
        add(QStringLiteral("申请人领用"), urApplior, {Int(ABody, "CreatorId")});
        break;
    case atHandleApply:
        add(QStringLiteral("接收人"), urApplior, {Int(ABody, "HandlerId")});
        break;
    case atAccountHandOver:
        add(QStringLiteral("接收人"), urHander, {Int(ABody, "RecieverId")});
        break;
    case atAccountApply:
        add(QStringLiteral("CRM操作员"), urCRMOperater, holders(urCRMOperater));
        break;
    default: // product, return-card, lost-card, customer-asset and activity applications
        add(QStringLiteral("产品经理"), urProductManager, holders(urProductManager));
        break;
    }
}

} // namespace

int ChildType(int AApplyType, const json& ABody) {
    return AApplyType == atCardApply     ? Int(ABody, "CardApplyType")
           : AApplyType == atReturnApply ? Int(ABody, "ReturnCardType")
                                         : 0;
}

QList<int> NamedSteps(int AApplyType, const json& ABody) {
    const TWorkFlow* flow = Find(AApplyType, ABody);
    return flow ? NamedSteps(*flow) : QList<int>();
}

int NamedApprover(int AApplyType, const json& ABody, int ARole) {
    switch (ARole) {
    case urDepartmentManager: // the product and hand-card records name him under a key of their own
        return Int(ABody, AApplyType == atProductApply || AApplyType == atHandleApply ? "DepartmentManagerId"
                                                                                      : "DepManagerId");
    case urCEO:
        return Int(ABody, "CEOId");
    case urSalesServiceManager:
        return Int(ABody, "SalesServiceManagerId");
    default:
        return 0;
    }
}

int FilerRole(int AApplyType, const json& ABody) {
    const TWorkFlow* flow = Find(AApplyType, ABody);
    return flow ? flow->FilerRole : -1;
}

QString Incomplete(int AApplyType, const json& ABody) {
    const TWorkFlow* flow = Find(AApplyType, ABody);
    if (!flow)
        return QStringLiteral("工作流类型不正确");
    if (Int(ABody, "FormActionType") != fatSubmit)
        return {}; // a draft may name its approvers later
    for (int role : NamedSteps(*flow))
        if (NamedApprover(AApplyType, ABody, role) == 0) {
            // The words of the kind's own frame for the approver it asks for.
            const QString name = UserRoleTypeNames()[role];
            if (AApplyType == atCardApply)
                return name + QStringLiteral("不能为空");
            if (AApplyType == atAccountHandOver)
                return QStringLiteral("请选择") + name;
            return QStringLiteral("表单[%1]不完整").arg(name);
        }
    return {};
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

    // The approvers' steps are the workflow type's: a manager picked on the form and then hidden
    // (内部试用锁, 系统处理) is still in the body, but the chain has no step for him. A submitted
    // form names every approver its chain has (Incomplete).
    for (int role : NamedSteps(AApplyType, ABody))
        if (const int approver = NamedApprover(AApplyType, ABody, role); approver != 0)
            steps.append(Pending(int(steps.size()) + 1, UserRoleTypeNames()[role], role, {approver}));
    AppendKindSteps(AApplyType, ABody, AUsers, steps);
    TLumoDevStep end;
    end.Num = int(steps.size()) + 1;
    end.NodeFlag = ssEnd;
    steps.append(end);
    return steps;
}

} // namespace LumoDevChain
