/*
 * Files and loads lost-card applications through the current API, leaving the field copying to
 * LumoApplyFormCopy and the sending to Post. Filing gives two answers, the submitted flag by
 * reference and the server's result as return value.
 */
#include "core/transport/apply/LumoFormApplyManagerNew.h"

#include "core/transport/apply/LumoApplyFormCopy.h"
#include "core/transport/apply/LumoApplyIdentity.h"

using namespace LumoDataIntfs;

namespace LumoFormApplyManagerNew {

TLumoFormApplyNewManager::TLumoFormApplyNewManager(const QString& AServerAddress, int AServerPort,
                                                   const QString& ABaseURL)
    : TLumoFormApplyOperations(AServerAddress, AServerPort, ABaseURL) {}

bool TLumoFormApplyNewManager::LostCardApply(const TLumoLostCardApplyContext& AContext, bool& bLostCardApplySubmitted) {
    // Set before the request, so the flag reads false if Post throws.
    bLostCardApplySubmitted = false;
    TLumoLostCardApplyRequest request;
    TLumoLostCardApplyResponse response;
    LumoApplyFormCopy::SendLostCardApply(AContext, request);
    // Runs after the context is copied, so the applicant written here is the one that is sent.
    LumoApplyIdentity::SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/lostcard"), request, response);
    bLostCardApplySubmitted = response.LostCardApplySubmitted();
    return response.Result();
}

bool TLumoFormApplyNewManager::GetLostCardApply(const QString& ACardApplyId, TLumoLostCardApplyContext& AContext,
                                                TLumoApplyStateContext& AStateContext) {
    // Both records return to their defaults first; a throw from Post leaves no data of a
    // previously loaded form.
    AContext = {};
    AStateContext = {};
    TLumoGetLostCardApplyRequest request;
    TLumoGetLostCardApplyResponse response;
    request.SetApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getlostcard"), request, response);
    return LumoApplyFormCopy::FillAlways(response, AContext, AStateContext, LumoApplyFormCopy::LoadLostCardApply, true);
}

} // namespace LumoFormApplyManagerNew
