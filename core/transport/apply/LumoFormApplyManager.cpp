/*
 * Sends four requests through the older API's client: an approval step, a withdrawal, a
 * form-details query and a mail mark. Each method fills a local request, hands it to Post together
 * with an empty response, and reads its answer from that response afterwards. Nothing here
 * catches, so an exception from Post goes straight to the caller and the lines after the call
 * don't run. The refusal texts come from the newer manager's header, so both managers word a
 * failure alike.
 */
#include "core/transport/apply/LumoFormApplyManager.h"

#include "core/transport/apply/LumoApplyIdentity.h"
#include "core/transport/apply/LumoApplyLineCopy.h"
#include "core/transport/apply/LumoApplyWorkFlowIntfs.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/text/LumoDataUtils.h"

using namespace LumoDataIntfs;
using LumoFormApplyManagerNew::LumoApplyTexts::ApprovalFailed;
using LumoFormApplyManagerNew::LumoApplyTexts::FailureText;
using LumoFormApplyManagerNew::LumoApplyTexts::RevokeFailed;
using LumoFormApplyManagerNew::LumoApplyTexts::RevokeSucceeded;

namespace LumoFormApplyManager {

TLumoFormApplyManager::TLumoFormApplyManager(const QString& AServerAddress, const QString& ABaseURL)
    : TLumoFormApplyOperations(AServerAddress, ABaseURL) {}

bool TLumoFormApplyManager::PostWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId,
                                               TLumoWorkFlowType AWorkFlowType, int AApproverNum,
                                               const QString& ARemark, TLumoActionType AAction,
                                               QString& AErrorMessage) {
    // Cleared before the request, so a throw from Post leaves the caller with an empty message and
    // not one from an earlier call.
    AErrorMessage.clear();
    TLumoPostWorkFlowStatusRequest request;
    TLumoPostWorkFlowStatusResponse response;
    request.SetApplyType(AApplyType);
    request.SetApplyId(AApplyId);
    request.SetUserId(LumoApplyIdentity::SessionUserId());
    request.SetWorkFlowType(AWorkFlowType);
    request.SetRemark(ARemark);
    request.SetAction(AAction);
    request.SetApproverNum(AApproverNum);
    Post(QStringLiteral("api/v1/apply/workflow"), request, response);
    // On success the server's own message is passed on and may be empty; on a refusal an empty one
    // is replaced by ApprovalFailed.
    AErrorMessage = response.Result() ? response.ErrorMessage() : FailureText(response.ErrorMessage(), ApprovalFailed);
    return response.Result();
}

bool TLumoFormApplyManager::RevokeApplyForm(TLumoApplyType AApplyType, const QString& AApplyId,
                                            TLumoWorkFlowType AWorkFlowType, int ACanRevokeRoleApproverNum,
                                            QString& AErrorMessage) {
    AErrorMessage.clear();
    TLumoRevokeApplyFormRequest request;
    TLumoRevokeApplyFormResponse response;
    // This request declares ApplyType as int, where the workflow request takes the enum itself,
    // hence the cast.
    request.SetApplyType(static_cast<int>(AApplyType));
    request.SetApplyId(AApplyId);
    request.SetWorkFlowType(AWorkFlowType);
    request.SetCanRevokeRoleApproverNum(ACanRevokeRoleApproverNum);
    Post(QStringLiteral("api/v1/apply/revokeapplyform"), request, response);
    AErrorMessage = response.Result() ? RevokeSucceeded : FailureText(response.ErrorMessage(), RevokeFailed);
    return response.Result();
}

bool TLumoFormApplyManager::GetApplyFormDetails(const QList<TLumoApplyFormInfo>& AApplyFormInfos,
                                                platform::TMemTableEh& ADataSet) {
    TLumoGetApplyFormDetailsRequest request;
    TLumoGetApplyFormDetailsResponse response;
    LumoApplyLineCopy::SendApplyForms(AApplyFormInfos, request.FormApplyList());
    Post(QStringLiteral("api/v1/apply/getapplyformdetails"), request, response);
    // The response is local and isn't read again, so its text can be given up here. The method
    // answers true whenever this step completes; a failure shows only as an exception.
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.ApplyformDataSet()));
    return true;
}

bool TLumoFormApplyManager::SetMailReadedState(int AMailID) {
    TLumoSetMailReadedStateRequest request;
    TLumoSetMailReadedStateResponse response;
    request.SetMailID(AMailID);
    Post(QStringLiteral("apply/readed"), request, response);
    return response.Result();
}

} // namespace LumoFormApplyManager
