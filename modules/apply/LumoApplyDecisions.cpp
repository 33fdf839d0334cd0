/*
 * Decides, without touching a widget or the server, what an application form offers and when a
 * copy, a close question or a stored identity applies. Each function works from its arguments and
 * keeps nothing between calls, so a caller loads the form's state first and sets its actions from
 * the answer. The approval rules build on each other: the id test feeds the step test, which feeds
 * the action set.
 */
#include "modules/apply/LumoApplyDecisions.h"

namespace LumoApplyDecisions {

bool IsNextApprover(const QString& ANextApproverIds, int AUserId) {
    const QString id = QString::number(AUserId);
    const QStringList ids = ANextApproverIds.split(QLatin1Char(','));
    // Whole entries are compared, so user 12 is not found in "112,120"; a blank before an id, as
    // in "7, 12", makes it miss.
    return ids.contains(id);
}

bool MayActOnStep(const TLumoApplyStateContext& AState, int AApprovalNum, int AUserId,
                  TLumoUserRoleTypeSet AUserRoles) {
    const bool stateOpen = AState.ApplyState == asSubmit || AState.ApplyState == asInApproval;
    const bool atStep = AApprovalNum == AState.ApproverNum;
    const bool approver = AUserRoles.Contains(AState.NextApproverRoleType) ||
                          IsNextApprover(AState.NextApproverIds, AUserId);
    return stateOpen && atStep && approver;
}

TLumoApplyActions ApprovalActions(const TLumoApplyStateContext& AState, int AApprovalNum, int AUserId,
                                  TLumoUserRoleTypeSet AUserRoles) {
    TLumoApplyActions actions;
    if (MayActOnStep(AState, AApprovalNum, AUserId, AUserRoles)) {
        actions.Agree = true;
        actions.Reject = true;
        actions.Use = AState.NextApproverRoleType == urApplior;
    }
    return actions;
}

TLumoApplyActions ViewActions(const TLumoApplyStateContext& AState, bool AIsOwner, bool ARevokeLimitKnown,
                              int ACanRevokeRoleApproverNum) {
    TLumoApplyActions actions;
    // With a limit of 2, steps 1 and 2 can be withdrawn, while steps 0 and 3 fall through to the
    // copy rule.
    if (AIsOwner && ARevokeLimitKnown && AState.ApproverNum > 0 && AState.ApproverNum <= ACanRevokeRoleApproverNum) {
        actions.Revoke = true;
        actions.Copy = true;
        actions.CopyEnabled = false;
        return actions;
    }
    actions.Copy = AIsOwner && (AState.ApplyState == asApprovalReject || AState.ApplyState == asRevoke);
    actions.CopyEnabled = actions.Copy;
    return actions;
}

bool CopyEnabledAfterRevoke(bool ARevoked, bool AReloaded, TLumoApplyState AReloadedState) {
    return ARevoked || (AReloaded && AReloadedState == asApprovalReject);
}

bool MayCopy(TLumoApplyState AState, platform::TDateTime ALastStore, platform::TDateTime ANow) {
    if (AState != aptTempStore)
        return true;
    if (ALastStore.Value() <= 0.0)
        return false;
    const double elapsed = ANow.Value() - ALastStore.Value();
    // A clock set back gives a negative time, which is refused. Five seconds are 5/86400, about
    // 0.000058, inside the window of about 0.000116.
    return elapsed >= 0.0 && elapsed <= CopyWindowDays;
}

bool AsksBeforeClose(TLumoApplyMode AMode, bool ASubmitted) {
    return !ASubmitted && (AMode == amNew || AMode == amEdit);
}

QString StoredFormHashCode(TLumoApplyMode AMode, const QString& AApplyId, int AApprovalNum) {
    if (AMode == amNew)
        return {};
    return QStringLiteral("%1-%2-%3").arg(AApplyId).arg(int(AMode)).arg(AApprovalNum);
}

} // namespace LumoApplyDecisions
