/*
 * Files, approves and loads application forms by turning each call into one typed request, one
 * POST through the TClient base and one typed reply. When filing, a copy helper moves the context
 * into the request, then the signed-in user is added as creator, applicant or both; when loading,
 * a fill helper moves the reply into records that were reset first. The class keeps no state of
 * its own between calls here, so what a call does depends on its arguments, the session and the
 * server. The two instantiations at the end fix which client, card record and approver-id
 * treatment are available.
 */
#include "core/transport/apply/LumoFormApplyOperations.h"

#include "core/transport/apply/LumoApplyFormCopy.h"
#include "core/transport/apply/LumoApplyIdentity.h"
#include "core/transport/apply/LumoApplyWorkFlowIntfs.h"
#include "core/transport/apply/LumoFormApplyManager.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"

using namespace LumoDataIntfs;
using namespace LumoFormApplyManagerNew;
using namespace LumoApplyFormCopy;
using namespace LumoApplyIdentity;

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::CardApply(
    const TCardApplyContext& AContext, QString& ACardApplyId) {
    // Cleared before Post, so that a call ending in an exception cannot leave the id of an earlier
    // form behind.
    ACardApplyId.clear();
    TLumoCardApplyRequest request;
    TLumoCardApplyResponse response;
    LumoApplyFormCopy::SendCardApply(AContext, request);
    // The creator is added after the form has been copied, so if both steps write the same request
    // field the session's value stands. For kinds other than catOrgCardApply only the creator is
    // set from the session, and the applicant stays as SendCardApply left it.
    SendCreator(request);
    // A branch form's applicant is its creator; the personal kinds may name another applicant.
    if (AContext.CardApplyType == catOrgCardApply) {
        SendApplicant(request);
    }
    // Post is inherited from the template parameter TClient, so it needs "this->": without it the
    // compiler does not look into the dependent base class for the name.
    this->Post(QStringLiteral("api/v1/apply/card"), request, response);
    // The id is taken over before Result is looked at. If a reply had Result false and an id "A7",
    // the caller would get False and "A7", so the returned value decides, not a filled id.
    ACardApplyId = response.CardApplyId();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::ProductOperaterApply(
    const TLumoProductOperaterApplyContext& AContext) {
    TLumoProductOperaterApplyRequest request;
    TLumoProductOperaterApplyResponse response;
    LumoApplyFormCopy::SendProductOperaterApply(AContext, request);
    // Only the applicant is added for this kind; no creator is sent by this method. The reply's id
    // is not handed out either, so the caller learns nothing but Result.
    SendApplicant(request);
    this->Post(QStringLiteral("api/v1/apply/product"), request, response);
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::ReturnCardApply(
    const TLumoReturnCardApplyContext& AContext) {
    TLumoReturnCardApplyRequest request;
    TLumoReturnCardApplyResponse response;
    LumoApplyFormCopy::SendReturnCardApply(AContext, request);
    // As with the product form, the session user is set as applicant after the copy, so it is the
    // last value written before Post.
    SendApplicant(request);
    this->Post(QStringLiteral("api/v1/apply/returncard"), request, response);
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::HandCardApply(
    const TLumoHandCardApplyContext& AContext) {
    TLumoHandCardApplyRequest request;
    TLumoHandCardApplyResponse response;
    LumoApplyFormCopy::SendHandCardApply(AContext, request);
    SendApplicant(request);
    this->Post(QStringLiteral("api/v1/apply/handcard"), request, response);
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::AccountApply(
    const TLumoAccountApplyContext& AContext, QString& AAccountApplyId) {
    AAccountApplyId.clear();
    TLumoAccountApplyRequest request;
    TLumoAccountApplyResponse response;
    LumoApplyFormCopy::SendAccountApply(AContext, request);
    // An account form gets the session user as creator only. Adding SendApplicant here would
    // replace an applicant that the context may have named.
    SendCreator(request);
    this->Post(QStringLiteral("api/v1/apply/account"), request, response);
    AAccountApplyId = response.AccountApplyId();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::CustomerAssetApply(
    const TLumoCustomerAssetApplyContext& AContext, QString& ACustomerAssetApplyId) {
    ACustomerAssetApplyId.clear();
    // The request and reply types are named after a local account, but they belong to the
    // customer-asset form: the context, the path and the returned id are all those of the customer
    // asset.
    TLumoLocalAccountApplyRequest request;
    TLumoLocalAccountApplyResponse response;
    LumoApplyFormCopy::SendCustomerAssetApply(AContext, request);
    SendCreator(request);
    this->Post(QStringLiteral("api/v1/apply/customerasset"), request, response);
    ACustomerAssetApplyId = response.CustomerAssetApplyId();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::ActivityApply(
    const TLumoActivityApplyContext& AContext, QString& AActivityApplyId) {
    AActivityApplyId.clear();
    TLumoActivityApplyRequest request;
    TLumoActivityApplyResponse response;
    LumoApplyFormCopy::SendActivityApply(AContext, request);
    // Creator only, as for account and customer-asset forms; an applicant, if the form has one,
    // has to come from the context through SendActivityApply.
    SendCreator(request);
    this->Post(QStringLiteral("api/v1/apply/activity"), request, response);
    AActivityApplyId = response.ActivityApplyId();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::AccountHandOver(
    const TLumoAccountHandOverContext& AContext, QString& AAccountHandOverId) {
    AAccountHandOverId.clear();
    TLumoAccountHandOverRequest request;
    TLumoAccountHandOverResponse response;
    LumoApplyFormCopy::SendAccountHandOver(AContext, request);
    // A hand-over is the one kind here that sends the applicant without a creator and still
    // returns an id. The id is again copied whatever Result says.
    SendApplicant(request);
    this->Post(QStringLiteral("api/v1/apply/accounthandover"), request, response);
    AAccountHandOverId = response.AccountHandOverId();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::ReceiveAccountHandOver(
    const QString& AApplyId) {
    TLumoReceiveAccountHandOverRequest request;
    TLumoReceiveAccountHandOverResponse response;
    // This method puts only the hand-over id into the request. It adds neither creator nor
    // applicant, because it acts on a form that has been filed already and not on a new one.
    request.SetAccountHandOverId(AApplyId);
    this->Post(QStringLiteral("api/v1/apply/receiveaccounthandover"), request, response);
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::CardApplyApproval(
    const TLumoCardApplyCardsContext& AContext, TLumoApplyType AApplyType, bool& ACardDistributedByOthers,
    bool& ACardApplyConductedByOthers, bool& ACardApplyRevoked) {
    // All three flags start as false, so after an exception from Post none of them claims a reason
    // that the server did not give.
    ACardDistributedByOthers = false;
    ACardApplyConductedByOthers = false;
    ACardApplyRevoked = false;
    TLumaCardApplyApprovalRequest request;
    TLumaCardApplyApprovalResponse response;
    // The workflow type is read from the context, but GetCardApplyApproval does not fill it. A
    // context loaded there and passed on to this method needs its WorkFlowType set by the caller
    // in between.
    request.SetWorkFlowType(AContext.WorkFlowType);
    request.SetCardApplyId(AContext.CardApplyId);
    request.SetApplyType(AApplyType);
    // The helper gets the request's own list as its target, so the cards have to be in place
    // before Post sends the request.
    LumoApplyLineCopy::SendDistributedCards(AContext.CardApplyCard, request.DistributedCardList());
    // The path ends in "cardapproveral", while the matching load uses "getcardapproval". The text
    // is part of the interface with the server, so changing the spelling on this side alone would
    // address another path.
    this->Post(QStringLiteral("api/v1/apply/cardapproveral"), request, response);
    // The flags are copied without testing Result, so they can explain a refusal: a reply with
    // Result false and CardApplyRevoked true gives False with ACardApplyRevoked true. A caller
    // should look at them after False and not treat every False alike.
    ACardDistributedByOthers = response.CardDistributedByOthers();
    ACardApplyConductedByOthers = response.CardApplyConductedByOthers();
    ACardApplyRevoked = response.CardApplyRevoked();
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::SetReturnCardApplyCardState(
    const QString& AApply, const QList<TLumoCardInfo>& ACardInfos) {
    TLumoSetReturnCardApplyCardStateRequest request;
    TLumoSetReturnCardApplyCardStateResponse response;
    request.SetApplyID(AApply);
    // The cards go into the list of the request, next to the id of the return form they belong to.
    // Nothing in ACardInfos is changed, and an outcome per card is not reported: the single Result
    // stands for the whole call.
    LumoApplyLineCopy::SendCards(ACardInfos, request.CardList());
    this->Post(QStringLiteral("api/v1/apply/cardstate"), request, response);
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetCardApply(
    const QString& ACardApplyId, TCardApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    // Both records are reset before the request is built, so an exception from Post leaves
    // defaults. For the same reason the id passed in must not be a reference to a field of either
    // record, which would be emptied here before it is sent.
    AContext = {};
    AStateContext = {};
    TLumoGetCardApplyRequest request;
    TLumoGetCardApplyResponse response;
    request.SetCardApplyID(ACardApplyId);
    this->Post(QStringLiteral("api/v1/apply/getcard"), request, response);
    // The loader is instantiated with TCardApplyContext because the card record differs between
    // the two managers, while the other form records are shared. ACleanApproverIds is passed on so
    // that the helper treats the approver ids of the state record as that manager expects.
    return FillWhenFound(response, AContext, AStateContext, LoadCardApply<TCardApplyContext>, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetProductOperaterApply(
    const QString& ACardApplyId, TLumoProductOperaterApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetProductOperaterApplyRequest request;
    TLumoGetProductOperaterApplyResponse response;
    request.SetApplyID(ACardApplyId);
    this->Post(QStringLiteral("api/v1/apply/getproduct"), request, response);
    // Product forms are filled even when Result is false, so False does not mean that AContext and
    // AStateContext are empty.
    return FillAlways(response, AContext, AStateContext, LoadProductOperaterApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetReturnCardApply(
    const QString& ACardApplyId, TLumoReturnCardApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetReturnCardApplyRequest request;
    TLumoGetReturnCardApplyResponse response;
    request.SetApplyID(ACardApplyId);
    this->Post(QStringLiteral("api/v1/apply/getreturncard"), request, response);
    // The same filling rule as for product forms applies here; only the request, the reply and the
    // loader differ.
    return FillAlways(response, AContext, AStateContext, LoadReturnCardApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetHandCardApply(
    const QString& ACardApplyId, TLumoHandCardApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetHandCardApplyRequest request;
    TLumoGetHandCardApplyResponse response;
    request.SetApplyID(ACardApplyId);
    this->Post(QStringLiteral("api/v1/apply/gethandcard"), request, response);
    return FillAlways(response, AContext, AStateContext, LoadHandCardApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetAccountApply(
    const QString& AAcountApplyId, TLumoAccountApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetAccountApplyRequest request;
    TLumoGetAccountApplyResponse response;
    request.SetAccountApplyID(AAcountApplyId);
    this->Post(QStringLiteral("api/v1/apply/getaccount"), request, response);
    // Account forms follow the card rule: with Result false the records keep the defaults set
    // above.
    return FillWhenFound(response, AContext, AStateContext, LoadAccountApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetAccountHandOver(
    const QString& AApplyId, TLumoAccountHandOverContext& AAccountHandOverContext,
    TLumoApplyStateContext& AApplyStateContext) {
    AAccountHandOverContext = {};
    AApplyStateContext = {};
    TLumoGetAccountHandOverRequest request;
    TLumoGetAccountHandOverResponse response;
    request.SetAccountHandOverID(AApplyId);
    this->Post(QStringLiteral("api/v1/apply/getaccounthandover"), request, response);
    // The hand-over is filled regardless of Result, although the account form itself is not.
    // Exchanging the two helpers would change what a caller finds in the records after False.
    return FillAlways(response, AAccountHandOverContext, AApplyStateContext, LoadAccountHandOver, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetCustomerAssetApply(
    const QString& ACustomerAssetApplyId, TLumoCustomerAssetApplyContext& AContext,
    TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetCustomerAssetApplyRequest request;
    TLumoGetCustomerAssetApplyResponse response;
    request.SetCustomerAssetApplyID(ACustomerAssetApplyId);
    this->Post(QStringLiteral("api/v1/apply/getcustomerasset"), request, response);
    return FillWhenFound(response, AContext, AStateContext, LoadCustomerAssetApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetActivityApply(
    const QString& AActivityApplyId, TLumoActivityApplyContext& AContext, TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetActivityApplyRequest request;
    TLumoGetActivityApplyResponse response;
    request.SetActivityApplyID(AActivityApplyId);
    this->Post(QStringLiteral("api/v1/apply/getactivity"), request, response);
    // Like card, account and customer-asset forms, an activity is taken over only when the server
    // found it, so False always comes with empty records.
    return FillWhenFound(response, AContext, AStateContext, LoadActivityApply, ACleanApproverIds);
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetCardApplyApproval(
    const QString& ACardApplyId, TLumoCardApplyCardsContext& AContext) {
    AContext = {};
    TLumoGetCardApplyApprovalRequest request;
    TLumoGetCardApplyApprovalResponse response;
    request.SetCardApplyId(ACardApplyId);
    this->Post(QStringLiteral("api/v1/apply/getcardapproval"), request, response);
    // With Result false the context stays wholly at its defaults, including CardApplyId, so a
    // caller cannot read from it which application was asked for. With Result true the id is the
    // one passed in, not one from the reply.
    if (response.Result()) {
        AContext.CardApplyId = ACardApplyId;
        AContext.CardApplyCard = LumoApplyLineCopy::LoadDistributedCards(response.DistributedCardList());
    }
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetApplyIdByFormNumber(
    TLumoApplyType AApplyType, const QString& AFormNumber, QString& AApplyId) {
    AApplyId.clear();
    TLumoGetApplyIdByFormNumberRequest request;
    TLumoGetApplyIdBYFormNumberResponse response;
    request.SetFormNumber(AFormNumber);
    // The form type is sent along with the number, and the reply holds a single id, so the caller
    // has to know which kind of form it is looking for.
    request.SetApplyType(AApplyType);
    this->Post(QStringLiteral("api/v1/apply/getapplyidbyformnumber"), request, response);
    // Unlike the filing methods, this one tests Result before it takes the id over. False
    // therefore always leaves AApplyId empty, even if the reply carried one.
    if (response.Result()) {
        AApplyId = response.ApplyId();
    }
    return response.Result();
}

template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
bool TLumoFormApplyOperations<TClient, TCardApplyContext, ACleanApproverIds>::GetRevokeRoleApproverNum(
    TLumoWorkFlowType AWorkFlowType, int& ACanRevokeRoleApproverNum) {
    ACanRevokeRoleApproverNum = 0;
    TLumoGetRevokeRoleApproverNumRequest request;
    TLumoGetRevokeRoleApproverNumResponse response;
    request.SetWorkFlowType(AWorkFlowType);
    this->Post(QStringLiteral("api/v1/apply/getrevokeroleapprovalnum"), request, response);
    // Copied before Result is returned: a reply with Result false and the number 2 gives False and
    // 2. The 0 set at the start remains only when Post ends in an exception or the reply itself
    // gives 0.
    ACanRevokeRoleApproverNum = response.CanRevokeRoleApproverNum();
    return response.Result();
}

// The member bodies are in this source file and not in the header, so other sources can link only
// against the combinations instantiated here; another client or card record needs a line of its
// own. The lines stay below the member definitions, because an explicit instantiation covers the
// members defined up to that point. Both managers have a TLumoCardApplyContext, hence the full
// namespace on each line.
template class TLumoFormApplyOperations<TLumoBaseNewClient, LumoFormApplyManagerNew::TLumoCardApplyContext, true>;
// This combination uses the other card record and passes false, so approver ids are not cleaned.
// The remaining form records are still those of LumoFormApplyManagerNew, so changing one of them
// affects both instantiations.
template class TLumoFormApplyOperations<TLumoBaseClient, LumoFormApplyManager::TLumoCardApplyContext, false>;
