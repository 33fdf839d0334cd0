#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

// The decisions of the card application that depend on values alone: the workflow type of a
// sub-kind, the approval actions of a step, the stock-card condition of a line, the validation
// of a gathered form and the cost-attribution filter. Kept apart from the frame so that they are
// tested as tables.
namespace CardApplyRules {

// The form's topic: the pattern's "%s" in order, each value inserted as it stands (a "%1" or
// "%s" inside a name is not expanded again).
QString FormatTopic(const QString& APattern, const QStringList& AValues);
QString TopicPattern(TLumoCardApplyType ACardApplyType);
QString MenuItemName(TLumoCardApplyType ACardApplyType);

// The card uses a line of the sub-kind may ask for, in the order the list offers them: the
// non-sales sub-kind's two uses of its header, every other use for the other sub-kinds.
QList<TLumoDeviceUse> LineCardUses(TLumoCardApplyType ACardApplyType);

// The workflow type a new or edited form files under.
TLumoWorkFlowType CardWorkFlowType(TLumoCardApplyType ACardApplyType, TLumoDeviceUse ACardUse, bool AIsAppliantBranch);

// Days from the apply time to the latest return date: 365 for the non-sales sub-kind's
// "外部体验锁" and "内部试用锁", else 1095.
int ReturnDays(TLumoCardApplyType ACardApplyType, TLumoDeviceUse ACardUse);

// Whether the signed-in user may act on the form's current step (the card application does not
// look at the form's state).
bool MayActOnStep(int AApprovalNum, int AApproverNum, TLumoUserRoleType ANextApproverRoleType,
                  const QString& ANextApproverIds, int AUserId, TLumoUserRoleTypeSet AUserRoles);

struct TStepActions {
    bool Agree = false;
    bool Reject = false;
    bool Use = false;
    bool HideRemark = false; // the approval remark panels
    bool operator==(const TStepActions&) const = default;
};
// The actions of a step the user may act on, by sub-kind, workflow type and the step's role.
TStepActions StepActions(TLumoCardApplyType ACardApplyType, TLumoWorkFlowType AWorkFlowType,
                         TLumoUserRoleType AStepRole);
// Steps at which the distributed cards are loaded with the form.
bool LoadsDistribution(TLumoCardApplyType ACardApplyType, TLumoUserRoleType AStepRole);

// The stock cards a line may receive: free cards of the line's use and type, without the cards
// already given to other lines. Only integers enter the text.
QString DistributionCondition(TLumoDeviceUse ACardUse, TLumoDeviceType ACardType, const QList<int>& AOtherCardIds);

// The cost attributions whose name contains the typed text without regard to case (all of them
// for blank text), in list order; AExactIndex is the index in the result of the first one named
// exactly so (the result stops there), or -1.
QList<TLumoCostAttributionInfo> FilterCostAttributions(const QList<TLumoCostAttributionInfo>& AInfos,
                                                       const QString& ATyped, int& AExactIndex);

// One line of the form as the validation sees it.
struct TCardLine {
    TLumoDeviceUse CardUse = gduGeneric;
    TLumoDeviceType CardType = gdtLocal;
    qint64 CardCount = 0;
    platform::TDateTime ReturnTime;
};

// The form as the validation sees it.
struct TCardApplyValues {
    TLumoCardApplyType CardApplyType = catOrgCardApply;
    QString FormNumber;
    QString Topic;
    QString ApplyTimeText;
    QString Department;
    bool CostAttributionChosen = false;
    bool CardUseChosen = false;
    TLumoDeviceUse CardUse = gduGeneric;
    QString CustomerName;
    platform::TDateTime ReturnTime; // the header's return date
    QString DepManagerName;
    int DepManagerId = 0;
    bool ManagerEnabled = false;
    QString ManagerName;
    int UserId = 0;
    // The approval manager asked for is the sales-service manager (else the CEO).
    bool ManagerIsSalesService = false;
    QList<TCardLine> Lines;
};
// The message of the first rule the form breaks; empty when it passes.
QString Validate(const TCardApplyValues& AValues);

} // namespace CardApplyRules
