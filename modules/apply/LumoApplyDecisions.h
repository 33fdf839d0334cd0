#pragma once

#include "core/transport/apply/LumoFormApplyContexts.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QString>

// The decisions of the application frames' life cycle as pure functions of the form's state, the
// step the frame was opened for and the signed-in user, so every kind decides the same way and
// the rules read as tables.
namespace LumoApplyDecisions {

using LumoFormApplyManagerNew::TLumoApplyStateContext;

// Which approval and withdrawal actions a loaded form offers.
struct TLumoApplyActions {
    bool Agree = false;
    bool Reject = false;
    bool Use = false;
    bool Revoke = false;
    bool Copy = false;
    bool CopyEnabled = false;

    friend bool operator==(const TLumoApplyActions&, const TLumoApplyActions&) = default;
};

// True when AUserId (as decimal text) is one of the comma-separated ids.
bool IsNextApprover(const QString& ANextApproverIds, int AUserId);

// The user may act on the step: the form is submitted or in approval, the frame was opened for the
// form's current step, and the user holds the step's role or is named as its approver.
bool MayActOnStep(const TLumoApplyStateContext& AState, int AApprovalNum, int AUserId, TLumoUserRoleTypeSet AUserRoles);

// Approval mode: Agree and Reject for a user who may act on the step, Use beside them only at the
// applicant's own step; never Revoke or Copy.
TLumoApplyActions ApprovalActions(const TLumoApplyStateContext& AState, int AApprovalNum, int AUserId,
                                  TLumoUserRoleTypeSet AUserRoles);

// View mode. ARevokeLimitKnown: the server answered the withdrawal limit (ACanRevokeRoleApproverNum)
// with True; it is asked only for the owner. The owner withdraws while 0 < ApproverNum <= limit
// (Copy shown but disabled until the withdrawal); otherwise the owner may copy a rejected or
// withdrawn form.
TLumoApplyActions ViewActions(const TLumoApplyStateContext& AState, bool AIsOwner, bool ARevokeLimitKnown,
                              int ACanRevokeRoleApproverNum);

// After a withdrawal: Copy is enabled when it succeeded, or when it failed but the form, loaded
// again, turns out rejected meanwhile.
bool CopyEnabledAfterRevoke(bool ARevoked, bool AReloaded, TLumoApplyState AReloadedState);

// A temp-stored form may be copied only within 10 seconds (1/8640 of a day) after this frame
// stored it successfully; ALastStore 0 means it did not.
inline constexpr double CopyWindowDays = 1.0 / 8640.0;
bool MayCopy(TLumoApplyState AState, platform::TDateTime ALastStore, platform::TDateTime ANow);

// The close question is asked only for an unsubmitted new or edited form.
bool AsksBeforeClose(TLumoApplyMode AMode, bool ASubmitted);

// The frame identity of a stored form: "%s-%d-%d" of id, mode ordinal and approval number; an
// empty text for a new form (the frame then keeps the base identity shared by all new forms).
QString StoredFormHashCode(TLumoApplyMode AMode, const QString& AApplyId, int AApprovalNum);

} // namespace LumoApplyDecisions
