/*
 * Moves application forms between the contexts that hold them and the objects that travel. A Send
 * function fills a request from a context, a Load function fills a context from a reply, and card
 * lines go through LumoApplyLineCopy in both directions. FillWhenFound and FillAlways tie loading
 * together: each takes a reply, runs one Load function on the context and LoadApplyState on the
 * approval state, and answers the reply's "Result". They differ in what happens when that is
 * false: the first copies nothing, the second copies anyway.
 */
#pragma once

#include "core/transport/apply/LumoApplyLineCopy.h"
#include "core/transport/apply/LumoApplyLoadingIntfs.h"
#include "core/transport/apply/LumoFormApplyContexts.h"

// Copies of a whole application context into its filing request, and of a loading reply into the
// context and the approval state. Both application managers use them.
namespace LumoApplyFormCopy {

using namespace LumoFormApplyManagerNew;

// None of these copies reports success; whether a form was found is read from the reply's "Result"
// in the Fill templates below. The Load functions take the reply first and the context second,
// which is the shape ALoad needs, so they can be passed there by name.
void SendProductOperaterApply(const TLumoProductOperaterApplyContext& AContext,
                              LumoDataIntfs::TLumoProductOperaterApplyRequest& ARequest);
void LoadProductOperaterApply(const LumoDataIntfs::TLumoGetProductOperaterApplyResponse& AResponse,
                              TLumoProductOperaterApplyContext& AContext);
void SendReturnCardApply(const TLumoReturnCardApplyContext& AContext,
                         LumoDataIntfs::TLumoReturnCardApplyRequest& ARequest);
void LoadReturnCardApply(const LumoDataIntfs::TLumoGetReturnCardApplyResponse& AResponse,
                         TLumoReturnCardApplyContext& AContext);
void SendHandCardApply(const TLumoHandCardApplyContext& AContext, LumoDataIntfs::TLumoHandCardApplyRequest& ARequest);
void LoadHandCardApply(const LumoDataIntfs::TLumoGetHandCardApplyResponse& AResponse,
                       TLumoHandCardApplyContext& AContext);
void SendLostCardApply(const TLumoLostCardApplyContext& AContext, LumoDataIntfs::TLumoLostCardApplyRequest& ARequest);
void LoadLostCardApply(const LumoDataIntfs::TLumoGetLostCardApplyResponse& AResponse,
                       TLumoLostCardApplyContext& AContext);
void SendAccountApply(const TLumoAccountApplyContext& AContext, LumoDataIntfs::TLumoAccountApplyRequest& ARequest);
void LoadAccountApply(const LumoDataIntfs::TLumoGetAccountApplyResponse& AResponse, TLumoAccountApplyContext& AContext);
// The request type is TLumoLocalAccountApplyRequest, although the reply of the matching Load
// function is named after the customer asset. Searching for one name will not find both
// directions.
void SendCustomerAssetApply(const TLumoCustomerAssetApplyContext& AContext,
                            LumoDataIntfs::TLumoLocalAccountApplyRequest& ARequest);
void LoadCustomerAssetApply(const LumoDataIntfs::TLumoGetCustomerAssetApplyResponse& AResponse,
                            TLumoCustomerAssetApplyContext& AContext);
void SendActivityApply(const TLumoActivityApplyContext& AContext, LumoDataIntfs::TLumoActivityApplyRequest& ARequest);
void LoadActivityApply(const LumoDataIntfs::TLumoGetActivityApplyResponse& AResponse,
                       TLumoActivityApplyContext& AContext);
void SendAccountHandOver(const TLumoAccountHandOverContext& AContext,
                         LumoDataIntfs::TLumoAccountHandOverRequest& ARequest);
void LoadAccountHandOver(const LumoDataIntfs::TLumoGetAccountHandOverResponse& AResponse,
                         TLumoAccountHandOverContext& AContext);

// The approval state. With ACleanIds, "NextApproverIds" loses every blank, "[" and "]" on the way.
void LoadApplyState(const LumoDataIntfs::TLumoGetApplyResponseBase& AResponse, TLumoApplyStateContext& AState,
                    bool ACleanIds = true);
// The argument is taken by const reference and the result is a new string, so the reply keeps its
// ids as they arrived.
QString CleanApproverIds(const QString& AIds);

// The card application's context differs between the two managers (the older one lacks the
// cost attribution and the card flag), so its copies take either.
template <class TContext> void SendCardApply(const TContext& AContext, LumoDataIntfs::TLumoCardApplyRequest& ARequest) {
    // The context also holds values that come only from the server, such as NextApproverIds,
    // NextApproverRoleType, ProcessErrorCode and Suggestion. LoadCardApply fills them, but they
    // are not sent back here.
    ARequest.SetFormActionType(AContext.FormActionType);
    ARequest.SetWorkFlowType(AContext.WorkFlowType);
    ARequest.SetFormNumber(AContext.FormNumber);
    ARequest.SetCardApplyType(AContext.CardApplyType);
    ARequest.SetCreatorId(AContext.CreatorId);
    ARequest.SetCreatorName(AContext.CreatorName);
    ARequest.SetApplicantId(AContext.ApplicantId);
    ARequest.SetApplicantName(AContext.ApplicantName);
    ARequest.SetDepManagerId(AContext.DepManagerId);
    ARequest.SetDepManagerName(AContext.DepManagerName);
    ARequest.SetTopic(AContext.Topic);
    ARequest.SetCreateTime(AContext.CreateTime);
    ARequest.SetApplyTime(AContext.ApplyTime);
    ARequest.SetReturnTime(AContext.ReturnTime);
    ARequest.SetReason(AContext.Reason);
    ARequest.SetDepartmentId(AContext.DepartmentID);
    ARequest.SetDepartmentName(AContext.DepartmentName);
    ARequest.SetApplyStateId(AContext.ApplyStateId);
    ARequest.SetCardUse(AContext.CardUse);
    // The lines are appended to the request's list, which is not emptied first. Filling the same
    // request twice with two lines would leave four, so pass a fresh request.
    LumoApplyLineCopy::SendCardApplyLines(AContext.CardList, ARequest.CardList());
    ARequest.SetCardUseValidFlag(AContext.CardUseValidFlag);
    ARequest.Customer().LoadFromCustomerRecord(AContext.CustomerInfo);
    ARequest.SetCEOId(AContext.CEOId);
    ARequest.SetSalesServiceManagerId(AContext.SalesServiceManagerId);
    ARequest.SetCEOName(AContext.CEOName);
    ARequest.SetSalesServiceManagerName(AContext.SalesServiceManagerName);
    // The test depends on TContext, so for a context without this member the branch is discarded
    // at compile time and the call inside is never compiled. Only the code is sent; the
    // attribution's name and the card flag are loaded but do not travel back.
    if constexpr (requires { AContext.CostAttributionCode; }) {
        ARequest.SetCostAttributionCode(AContext.CostAttributionCode);
    }
}

// Being a template, this cannot be passed to a Fill template by its bare name, because TLoad could
// not be deduced. Name the context type, as in LoadCardApply<TContext>, or wrap the call in a
// lambda.
template <class TContext>
void LoadCardApply(const LumoDataIntfs::TLumoGetCardApplyResponse& AResponse, TContext& AContext) {
    AContext.FormActionType = AResponse.FormActionType();
    AContext.WorkFlowType = AResponse.WorkFlowType();
    AContext.FormNumber = AResponse.FormNumber();
    AContext.CardApplyType = AResponse.CardApplyType();
    AContext.CreatorId = AResponse.CreatorId();
    AContext.CreatorName = AResponse.CreatorName();
    AContext.ApplicantId = AResponse.ApplicantId();
    AContext.ApplicantName = AResponse.ApplicantName();
    AContext.DepManagerId = AResponse.DepManagerId();
    AContext.DepManagerName = AResponse.DepManagerName();
    AContext.Topic = AResponse.Topic();
    AContext.CreateTime = AResponse.CreateTime();
    AContext.ApplyTime = AResponse.ApplyTime();
    AContext.ReturnTime = AResponse.ReturnTime();
    AContext.Reason = AResponse.Reason();
    AContext.DepartmentID = AResponse.DepartmentId();
    AContext.DepartmentName = AResponse.DepartmentName();
    // Taken from the ApplyState enumeration in the reply's base class, not from the reply's own
    // ApplyStateId key.
    AContext.ApplyStateId = static_cast<int>(AResponse.ApplyState());
    // Copied exactly as received, brackets and blanks included. Only the approval state's copy can
    // be cleaned, through LoadApplyState, so the two texts may differ.
    AContext.NextApproverIds = AResponse.NextApproverIds();
    AContext.NextApproverRoleType = AResponse.NextApproverRoleType();
    AContext.CardUse = AResponse.CardUse();
    AContext.ProcessErrorCode = AResponse.ProcessErrorCode();
    AContext.Suggestion = AResponse.Suggestion();
    // Assignment replaces the old list, so unlike sending, loading twice into one context does not
    // double the lines.
    AContext.CardList = LumoApplyLineCopy::LoadCardApplyLines(AResponse.CardList());
    AContext.CardUseValidFlag = AResponse.CardUseValidFlag();
    AContext.CustomerInfo = AResponse.Customer().GenCustomerRecord();
    AContext.CEOId = AResponse.CEOId();
    AContext.SalesServiceManagerId = AResponse.SalesServiceManagerId();
    AContext.CEOName = AResponse.CEOName();
    AContext.SalesServiceManagerName = AResponse.SalesServiceManagerName();
    // Only CostAttributionCode is tested, yet the branch also writes CostAttributionName and
    // CardFlag. A context that has the first must have the other two, or this will not compile.
    if constexpr (requires { AContext.CostAttributionCode; }) {
        AContext.CostAttributionCode = AResponse.CostAttributionCode();
        AContext.CostAttributionName = AResponse.CostAttributionName();
        AContext.CardFlag = AResponse.CardFlag();
    }
}

// A loaded reply into the records. A form the server did not hand out ("Result" false) leaves
// both records empty and answers False, so that a frame never shows an empty form as if it had
// loaded.
template <class TResponse, class TContext, class TLoad>
bool FillWhenFound(const TResponse& AResponse, TContext& AContext, TLumoApplyStateContext& AState, TLoad ALoad,
                   bool ACleanIds) {
    // Neither record is cleared here; both are simply left untouched. They come out empty only if
    // the caller passed them in empty.
    if (!AResponse.Result()) {
        return false;
    }
    ALoad(AResponse, AContext);
    LoadApplyState(AResponse, AState, ACleanIds);
    return true;
}

// The state first, then the context, whatever "Result" says; "Result" is answered.
template <class TResponse, class TContext, class TLoad>
bool FillAlways(const TResponse& AResponse, TContext& AContext, TLumoApplyStateContext& AState, TLoad ALoad,
                bool ACleanIds) {
    // With "Result" false, the reply's values still overwrite both records, so the caller has to
    // check the answer before treating them as a loaded form.
    LoadApplyState(AResponse, AState, ACleanIds);
    ALoad(AResponse, AContext);
    return AResponse.Result();
}

} // namespace LumoApplyFormCopy
