#include "core/transport/apply/LumoFormApplyManagerNew.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoApplyFormCopy.h"

using namespace LumoDataIntfs;

namespace LumoFormApplyManagerNew {

namespace {

// The signed-in user, who files every form in their own name.
struct TSessionUser {
    int Id;
    QString Name;
};

TSessionUser SessionUser() {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    return {session->UserId(), session->UserName()};
}

template <class TRequest>
void SendCreator(TRequest& ARequest) {
    const TSessionUser user = SessionUser();
    ARequest.SetCreatorId(user.Id);
    ARequest.SetCreatorName(user.Name);
}

template <class TRequest>
void SendApplicant(TRequest& ARequest) {
    const TSessionUser user = SessionUser();
    ARequest.SetApplicantId(user.Id);
    ARequest.SetApplicantName(user.Name);
}

} // namespace

TLumoFormApplyNewManager::TLumoFormApplyNewManager(const QString& AServerAddress, int AServerPort,
                                                   const QString& ABaseURL)
    : TLumoBaseNewClient(AServerAddress, AServerPort, ABaseURL) {}

bool TLumoFormApplyNewManager::CardApply(const TLumoCardApplyContext& AContext, QString& ACardApplyId) {
    ACardApplyId.clear();
    TLumoCardApplyRequest request;
    TLumoCardApplyResponse response;
    LumoApplyFormCopy::SendCardApply(AContext, request);
    SendCreator(request);
    // A branch form's applicant is its creator; the personal kinds may name another applicant.
    if (AContext.CardApplyType == catOrgCardApply) {
        SendApplicant(request);
    }
    Post(QStringLiteral("api/v1/apply/card"), request, response);
    ACardApplyId = response.CardApplyId();
    return response.Result();
}

bool TLumoFormApplyNewManager::ProductOperaterApply(const TLumoProductOperaterApplyContext& AContext) {
    TLumoProductOperaterApplyRequest request;
    TLumoProductOperaterApplyResponse response;
    LumoApplyFormCopy::SendProductOperaterApply(AContext, request);
    SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/product"), request, response);
    return response.Result();
}

bool TLumoFormApplyNewManager::ReturnCardApply(const TLumoReturnCardApplyContext& AContext) {
    TLumoReturnCardApplyRequest request;
    TLumoReturnCardApplyResponse response;
    LumoApplyFormCopy::SendReturnCardApply(AContext, request);
    SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/returncard"), request, response);
    return response.Result();
}

bool TLumoFormApplyNewManager::HandCardApply(const TLumoHandCardApplyContext& AContext) {
    TLumoHandCardApplyRequest request;
    TLumoHandCardApplyResponse response;
    LumoApplyFormCopy::SendHandCardApply(AContext, request);
    SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/handcard"), request, response);
    return response.Result();
}

bool TLumoFormApplyNewManager::LostCardApply(const TLumoLostCardApplyContext& AContext,
                                             bool& bLostCardApplySubmitted) {
    bLostCardApplySubmitted = false;
    TLumoLostCardApplyRequest request;
    TLumoLostCardApplyResponse response;
    LumoApplyFormCopy::SendLostCardApply(AContext, request);
    SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/lostcard"), request, response);
    bLostCardApplySubmitted = response.LostCardApplySubmitted();
    return response.Result();
}

bool TLumoFormApplyNewManager::AccountApply(const TLumoAccountApplyContext& AContext, QString& AAccountApplyId) {
    AAccountApplyId.clear();
    TLumoAccountApplyRequest request;
    TLumoAccountApplyResponse response;
    LumoApplyFormCopy::SendAccountApply(AContext, request);
    SendCreator(request);
    Post(QStringLiteral("api/v1/apply/account"), request, response);
    AAccountApplyId = response.AccountApplyId();
    return response.Result();
}

bool TLumoFormApplyNewManager::CustomerAssetApply(const TLumoCustomerAssetApplyContext& AContext,
                                                  QString& ACustomerAssetApplyId) {
    ACustomerAssetApplyId.clear();
    TLumoLocalAccountApplyRequest request;
    TLumoLocalAccountApplyResponse response;
    LumoApplyFormCopy::SendCustomerAssetApply(AContext, request);
    SendCreator(request);
    Post(QStringLiteral("api/v1/apply/customerasset"), request, response);
    ACustomerAssetApplyId = response.CustomerAssetApplyId();
    return response.Result();
}

bool TLumoFormApplyNewManager::ActivityApply(const TLumoActivityApplyContext& AContext, QString& AActivityApplyId) {
    AActivityApplyId.clear();
    TLumoActivityApplyRequest request;
    TLumoActivityApplyResponse response;
    LumoApplyFormCopy::SendActivityApply(AContext, request);
    SendCreator(request);
    Post(QStringLiteral("api/v1/apply/activity"), request, response);
    AActivityApplyId = response.ActivityApplyId();
    return response.Result();
}

bool TLumoFormApplyNewManager::AccountHandOver(const TLumoAccountHandOverContext& AContext,
                                               QString& AAccountHandOverId) {
    AAccountHandOverId.clear();
    TLumoAccountHandOverRequest request;
    TLumoAccountHandOverResponse response;
    LumoApplyFormCopy::SendAccountHandOver(AContext, request);
    SendApplicant(request);
    Post(QStringLiteral("api/v1/apply/accounthandover"), request, response);
    AAccountHandOverId = response.AccountHandOverId();
    return response.Result();
}

bool TLumoFormApplyNewManager::ReceiveAccountHandOver(const QString& AApplyId) {
    TLumoReceiveAccountHandOverRequest request;
    TLumoReceiveAccountHandOverResponse response;
    request.SetAccountHandOverId(AApplyId);
    Post(QStringLiteral("api/v1/apply/receiveaccounthandover"), request, response);
    return response.Result();
}

bool TLumoFormApplyNewManager::CardApplyApproval(const TLumoCardApplyCardsContext& AContext, TLumoApplyType AApplyType,
                                                 bool& ACardDistributedByOthers, bool& ACardApplyConductedByOthers,
                                                 bool& ACardApplyRevoked) {
    ACardDistributedByOthers = false;
    ACardApplyConductedByOthers = false;
    ACardApplyRevoked = false;
    TLumaCardApplyApprovalRequest request;
    TLumaCardApplyApprovalResponse response;
    request.SetWorkFlowType(AContext.WorkFlowType);
    request.SetCardApplyId(AContext.CardApplyId);
    request.SetApplyType(AApplyType);
    LumoApplyLineCopy::SendDistributedCards(AContext.CardApplyCard, request.DistributedCardList());
    Post(QStringLiteral("api/v1/apply/cardapproveral"), request, response);
    ACardDistributedByOthers = response.CardDistributedByOthers();
    ACardApplyConductedByOthers = response.CardApplyConductedByOthers();
    ACardApplyRevoked = response.CardApplyRevoked();
    return response.Result();
}

bool TLumoFormApplyNewManager::SetReturnCardApplyCardState(const QString& AApply,
                                                           const QList<TLumoCardInfo>& ACardInfos) {
    TLumoSetReturnCardApplyCardStateRequest request;
    TLumoSetReturnCardApplyCardStateResponse response;
    request.SetApplyID(AApply);
    LumoApplyLineCopy::SendCards(ACardInfos, request.CardList());
    Post(QStringLiteral("api/v1/apply/cardstate"), request, response);
    return response.Result();
}

} // namespace LumoFormApplyManagerNew
