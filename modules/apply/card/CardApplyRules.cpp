/*
 * Decides the card application's business questions without touching a widget: names and topics,
 * permitted uses, workflow, actions at a step, the stock query, the cost attribution filter and
 * the final validation. The functions work on their arguments alone and keep no state, so the same
 * input gives the same answer. Most turn on the application type, where the non-sales kind is the
 * special case and the card use matters as well. Validate() builds on ReturnDays() for the latest
 * return date.
 */
#include "modules/apply/card/CardApplyRules.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyDecisions.h"

#include <QStringList>

#include <cmath>

using platform::TDateTime;

namespace CardApplyRules {

namespace {

// A date-time as the date edits and messages show it: a whole day as its date alone.
QString DateTimeText(TDateTime AValue) {
    // The value counts days with the time of day as the fraction, so a value equal to its floor
    // has no time part: 45000.0 prints as a date, 45000.5 as full wire text.
    if (AValue.Value() == std::floor(AValue.Value()))
        return AValue.Format(QStringLiteral("yyyy-mm-dd"));
    return AValue.ToWireText();
}

bool Blank(const QString& AText) { return AText.trimmed().isEmpty(); }

} // namespace

// Replaces each "%s" in turn with the next value. Inserted text is not scanned again, so a "%s"
// inside a value stays as it is. When the values run out, the remaining marks are copied
// unchanged: "%s@%s" with the single value "A" gives "A@%s".
QString FormatTopic(const QString& APattern, const QStringList& AValues) {
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < APattern.size(); ++i) {
        if (APattern.at(i) == QLatin1Char('%') && i + 1 < APattern.size() && APattern.at(i + 1) == QLatin1Char('s') &&
            next < AValues.size()) {
            result += AValues.at(next++);
            ++i;
        } else {
            result += APattern.at(i);
        }
    }
    return result;
}

// The same three texts are written out in RegisterCardApplyFrames(), so change them in both
// places.
QString MenuItemName(TLumoCardApplyType ACardApplyType) {
    switch (ACardApplyType) {
    case catPersonCardApply:
        return QStringLiteral("个人销售类加密锁申请");
    case catPersonCardproductApply:
        return QStringLiteral("个人非销售类加密锁申请");
    default:
        return QStringLiteral("分支加密锁申请");
    }
}

QString TopicPattern(TLumoCardApplyType ACardApplyType) {
    return QStringLiteral("%s@%s（%s）@") + MenuItemName(ACardApplyType);
}

// The two header uses belong to the non-sales kind; the other kinds offer the rest. The loop
// relies on the enum running without gaps from gduGeneric up to the size of the name table.
QList<TLumoDeviceUse> LineCardUses(TLumoCardApplyType ACardApplyType) {
    const QList<TLumoDeviceUse> header = {gduInsideAuthorized, gduPresent};
    if (ACardApplyType == catPersonCardproductApply)
        return header;
    QList<TLumoDeviceUse> uses;
    for (int use = gduGeneric; use < DeviceUseNames().Size(); ++use)
        if (!header.contains(TLumoDeviceUse(use)))
            uses << TLumoDeviceUse(use);
    return uses;
}

// The use and the branch flag count only for the non-sales kind, and the flag only when the use is
// gduPresent.
TLumoWorkFlowType CardWorkFlowType(TLumoCardApplyType ACardApplyType, TLumoDeviceUse ACardUse, bool AIsAppliantBranch) {
    switch (ACardApplyType) {
    case catOrgCardApply:
        return wfBranchCardApply;
    case catPersonCardApply:
        return wfPersonCardApply;
    default:
        if (ACardUse == gduPresent)
            return AIsAppliantBranch ? wfPersonCardProduct3Apply : wfPersonCardProduct2Apply;
        return wfPersonCardProduct1Apply;
    }
}

// Days from the application to the latest return: 365 for the two non-sales uses, otherwise 1095,
// which is three times 365.
int ReturnDays(TLumoCardApplyType ACardApplyType, TLumoDeviceUse ACardUse) {
    if (ACardApplyType == catPersonCardproductApply && (ACardUse == gduPresent || ACardUse == gduInsideAuthorized))
        return 365;
    return 1095;
}

// The step numbers must agree first. After that, either holding the step's role or being listed by
// id is enough.
bool MayActOnStep(int AApprovalNum, int AApproverNum, TLumoUserRoleType ANextApproverRoleType,
                  const QString& ANextApproverIds, int AUserId, TLumoUserRoleTypeSet AUserRoles) {
    if (AApprovalNum != AApproverNum)
        return false;
    return AUserRoles.Contains(ANextApproverRoleType) || LumoApplyDecisions::IsNextApprover(ANextApproverIds, AUserId);
}

// The first match wins. The flags are filled by position, so reordering the fields of TStepActions
// would silently change the buttons. A handler in wfPersonCardProduct1Apply matches no case and
// gets the general set at the end.
TStepActions StepActions(TLumoCardApplyType ACardApplyType, TLumoWorkFlowType AWorkFlowType,
                         TLumoUserRoleType AStepRole) {
    const TStepActions useOnly{false, false, true, true};
    const TStepActions agreeReject{true, true, false, false};
    const bool nonSales = ACardApplyType == catPersonCardproductApply;
    if (AStepRole == urApplior)
        return useOnly;
    if (AStepRole == urHander && nonSales &&
        (AWorkFlowType == wfPersonCardProduct2Apply || AWorkFlowType == wfPersonCardProduct3Apply))
        return useOnly;
    if (AStepRole == urManufacturingManager)
        return agreeReject;
    if (ACardApplyType == catPersonCardApply && AStepRole == urDepartmentManager)
        return agreeReject;
    if (nonSales) {
        QList<TLumoUserRoleType> roles;
        if (AWorkFlowType == wfPersonCardProduct1Apply)
            roles = {urDepartmentManager, urProductManager};
        else if (AWorkFlowType == wfPersonCardProduct2Apply)
            roles = {urDepartmentManager, urCEO, urProductManager};
        else if (AWorkFlowType == wfPersonCardProduct3Apply)
            roles = {urDepartmentManager, urSalesServiceManager, urProductManager};
        if (roles.contains(AStepRole))
            return agreeReject;
    }
    return {true, true, true, false};
}

bool LoadsDistribution(TLumoCardApplyType ACardApplyType, TLumoUserRoleType AStepRole) {
    return AStepRole == urApplior || (ACardApplyType == catPersonCardproductApply && AStepRole == urProductManager);
}

QString DistributionCondition(TLumoDeviceUse ACardUse, TLumoDeviceType ACardType, const QList<int>& AOtherCardIds) {
    QString condition = QStringLiteral(" card_use = %1 AND card_type = %2 AND card_state_id = 0 ")
                            .arg(int(ACardUse))
                            .arg(int(ACardType));
    // An empty list must add nothing, since "not in ()" is not valid SQL. Ids 3 and 7 add " AND
    // t_card.id not in (3, 7)".
    if (!AOtherCardIds.isEmpty()) {
        QStringList ids;
        for (int id : AOtherCardIds)
            ids << QString::number(id);
        condition += QStringLiteral(" AND t_card.id not in (") + ids.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    return condition;
}

// Keeps the names that contain the typed text, ignoring case; blank text keeps all. AExactIndex
// points into the result, not into AInfos, and is -1 without an exact match. An exact match ends
// the search: typing "a" against "AB", "A", "AC" returns "AB" and "A" with index 1.
QList<TLumoCostAttributionInfo> FilterCostAttributions(const QList<TLumoCostAttributionInfo>& AInfos,
                                                       const QString& ATyped, int& AExactIndex) {
    AExactIndex = -1;
    QList<TLumoCostAttributionInfo> result;
    const bool all = ATyped.trimmed().isEmpty();
    for (const TLumoCostAttributionInfo& info : AInfos) {
        if (!all && !info.Name.contains(ATyped, Qt::CaseInsensitive))
            continue;
        result << info;
        if (info.Name.compare(ATyped, Qt::CaseInsensitive) == 0) {
            AExactIndex = int(result.size()) - 1;
            break;
        }
    }
    return result;
}

// Returns the message of the first rule that fails, or an empty string when all pass, so the order
// of the checks decides what the user sees first.
QString Validate(const TCardApplyValues& AValues) {
    const bool personal = AValues.CardApplyType != catOrgCardApply;
    const bool nonSales = AValues.CardApplyType == catPersonCardproductApply;
    if (Blank(AValues.FormNumber) || Blank(AValues.Topic) || Blank(AValues.ApplyTimeText) || Blank(AValues.Department))
        return QStringLiteral("数据校验错误，请重新登录");
    if (AValues.Lines.isEmpty())
        return QStringLiteral("锁数据不能为空");
    if (!AValues.CostAttributionChosen)
        return QStringLiteral("请选择费用归属");
    if (nonSales && !AValues.CardUseChosen)
        return QStringLiteral("锁用途不能为空");
    if (nonSales && Blank(AValues.CustomerName))
        return QStringLiteral("客户名称不能为空");
    TDateTime applyTime;
    TDateTime::TryParseWireText(AValues.ApplyTimeText, applyTime);
    if (personal) {
        // The limit keeps the time of day, while the message shows its date only. Applying at
        // 45000.4 with 365 days gives 45365.4, so day 45365 passes and 45366 fails.
        const TDateTime limit(applyTime.Value() + ReturnDays(AValues.CardApplyType, AValues.CardUse));
        if (AValues.ReturnTime.Value() > limit.Value())
            return QStringLiteral("加密锁归还日期不得晚于%1").arg(DateTimeText(limit.DateOnly()));
        if (Blank(AValues.DepManagerName))
            return QStringLiteral("部门经理不能为空");
        if (AValues.DepManagerId == AValues.UserId)
            return QStringLiteral("部门经理不能为本人");
    }
    // The text "(无)" counts as no manager, just like a blank name.
    if (nonSales && AValues.ManagerEnabled &&
        (Blank(AValues.ManagerName) || AValues.ManagerName == QStringLiteral("(无)")))
        return QStringLiteral("%1不能为空")
            .arg(AValues.ManagerIsSalesService ? QStringLiteral("销服运作支持部经理") : QStringLiteral("分管领导"));
    // The time of day is dropped so that a line may be returned on the day of the application:
    // 45000 would otherwise be less than 45000.4.
    const double applyDay = applyTime.DateOnly().Value();
    for (qsizetype i = 0; i < AValues.Lines.size(); ++i) {
        const TCardLine& line = AValues.Lines.at(i);
        if (line.CardCount <= 0)
            return QStringLiteral("请输入合法的锁数量");
        // The form's return date has already passed the limit above, so this check holds the lines
        // to it too.
        if (personal && line.ReturnTime.Value() > AValues.ReturnTime.Value())
            return QStringLiteral("加密锁归还日期不得晚于%1").arg(DateTimeText(AValues.ReturnTime));
        if (line.ReturnTime.Value() < applyDay)
            return QStringLiteral("加密锁归还日期不得早于%1").arg(AValues.ApplyTimeText);
        // Comparing with the earlier lines alone covers each pair once. Non-sales lines may
        // repeat.
        if (!nonSales)
            for (qsizetype j = 0; j < i; ++j)
                if (AValues.Lines.at(j).CardUse == line.CardUse && AValues.Lines.at(j).CardType == line.CardType)
                    return QStringLiteral("不允许添加锁用途与锁类型完全相同的记录");
    }
    return {};
}

} // namespace CardApplyRules
