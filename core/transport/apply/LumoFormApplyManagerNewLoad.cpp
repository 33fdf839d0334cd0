/*
 * Loads stored application forms for TLumoFormApplyNewManager: an id goes out in one POST and the
 * reply is copied into records the caller owns. The form loaders share one path: reset both
 * records, put the id into a request, call Post, then pass the reply and the loader function for
 * that kind of form to one of two fill helpers. The helper decides whether a reply with Result
 * false may still fill the records. GetCardApplyApproval stands apart: it has no state record and
 * fills its context itself.
 */
#include "core/transport/apply/LumoFormApplyManagerNew.h"

#include "core/transport/apply/LumoApplyFormCopy.h"

using namespace LumoDataIntfs;
using namespace LumoApplyFormCopy;

namespace LumoFormApplyManagerNew {

namespace {

// A form the server did not hand out leaves both records empty and answers False, so that a
// frame never shows an empty form as if it had loaded.
template <class TResponse, class TContext, class TLoad>
bool FillWhenFound(const TResponse& AResponse, TContext& AContext, TLumoApplyStateContext& AState, TLoad ALoad) {
    // Returning here leaves both records as the caller prepared them. The helper clears nothing
    // itself, so a loader has to reset them before it calls Post.
    if (!AResponse.Result()) {
        return false;
    }
    ALoad(AResponse, AContext);
    LoadApplyState(AResponse, AState);
    return true;
}

// The state first, then the context, whatever "Result" says; "Result" is answered.
template <class TResponse, class TContext, class TLoad>
bool FillAlways(const TResponse& AResponse, TContext& AContext, TLumoApplyStateContext& AState, TLoad ALoad) {
    // Nothing is tested before the copy, so a reply with Result false that still carries form data
    // gives False together with filled records. A caller has to go by the returned value, not by
    // whether the records are empty.
    LoadApplyState(AResponse, AState);
    ALoad(AResponse, AContext);
    return AResponse.Result();
}

} // namespace

bool TLumoFormApplyNewManager::GetCardApply(const QString& ACardApplyId, TLumoCardApplyContext& AContext,
                                            TLumoApplyStateContext& AStateContext) {
    // The reset comes before Post: should Post leave by an exception, the lines below are skipped
    // and the records hold defaults, not the form from an earlier call.
    AContext = {};
    AStateContext = {};
    TLumoGetCardApplyRequest request;
    TLumoGetCardApplyResponse response;
    request.SetCardApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getcard"), request, response);
    // LoadCardApply is a template, so its context type is spelled out; the helper deduces TLoad
    // from the argument and could not pick an instance from the bare name.
    return FillWhenFound(response, AContext, AStateContext, LoadCardApply<TLumoCardApplyContext>);
}

bool TLumoFormApplyNewManager::GetProductOperaterApply(const QString& ACardApplyId,
                                                       TLumoProductOperaterApplyContext& AContext,
                                                       TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetProductOperaterApplyRequest request;
    TLumoGetProductOperaterApplyResponse response;
    request.SetApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getproduct"), request, response);
    // For this kind the records follow the reply even when False is returned, unlike GetCardApply,
    // where False means both are still at their defaults.
    return FillAlways(response, AContext, AStateContext, LoadProductOperaterApply);
}

bool TLumoFormApplyNewManager::GetReturnCardApply(const QString& ACardApplyId, TLumoReturnCardApplyContext& AContext,
                                                  TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetReturnCardApplyRequest request;
    TLumoGetReturnCardApplyResponse response;
    // The id goes in through SetApplyID here, not SetCardApplyID as in GetCardApply. The setter
    // belongs to the request type, so the two are not interchangeable although the parameter has
    // the same name.
    request.SetApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getreturncard"), request, response);
    return FillAlways(response, AContext, AStateContext, LoadReturnCardApply);
}

bool TLumoFormApplyNewManager::GetHandCardApply(const QString& ACardApplyId, TLumoHandCardApplyContext& AContext,
                                                TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetHandCardApplyRequest request;
    TLumoGetHandCardApplyResponse response;
    request.SetApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/gethandcard"), request, response);
    return FillAlways(response, AContext, AStateContext, LoadHandCardApply);
}

bool TLumoFormApplyNewManager::GetLostCardApply(const QString& ACardApplyId, TLumoLostCardApplyContext& AContext,
                                                TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetLostCardApplyRequest request;
    TLumoGetLostCardApplyResponse response;
    request.SetApplyID(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getlostcard"), request, response);
    return FillAlways(response, AContext, AStateContext, LoadLostCardApply);
}

bool TLumoFormApplyNewManager::GetAccountApply(const QString& AAcountApplyId, TLumoAccountApplyContext& AContext,
                                               TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetAccountApplyRequest request;
    TLumoGetAccountApplyResponse response;
    request.SetAccountApplyID(AAcountApplyId);
    Post(QStringLiteral("api/v1/apply/getaccount"), request, response);
    // False leaves both records at the defaults set above, so an account form is never half taken
    // over from a refused reply.
    return FillWhenFound(response, AContext, AStateContext, LoadAccountApply);
}

bool TLumoFormApplyNewManager::GetAccountHandOver(const QString& AApplyId,
                                                  TLumoAccountHandOverContext& AAccountHandOverContext,
                                                  TLumoApplyStateContext& AApplyStateContext) {
    AAccountHandOverContext = {};
    AApplyStateContext = {};
    TLumoGetAccountHandOverRequest request;
    TLumoGetAccountHandOverResponse response;
    request.SetAccountHandOverID(AApplyId);
    Post(QStringLiteral("api/v1/apply/getaccounthandover"), request, response);
    return FillAlways(response, AAccountHandOverContext, AApplyStateContext, LoadAccountHandOver);
}

bool TLumoFormApplyNewManager::GetCustomerAssetApply(const QString& ACustomerAssetApplyId,
                                                     TLumoCustomerAssetApplyContext& AContext,
                                                     TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetCustomerAssetApplyRequest request;
    TLumoGetCustomerAssetApplyResponse response;
    request.SetCustomerAssetApplyID(ACustomerAssetApplyId);
    Post(QStringLiteral("api/v1/apply/getcustomerasset"), request, response);
    return FillWhenFound(response, AContext, AStateContext, LoadCustomerAssetApply);
}

bool TLumoFormApplyNewManager::GetActivityApply(const QString& AActivityApplyId, TLumoActivityApplyContext& AContext,
                                                TLumoApplyStateContext& AStateContext) {
    AContext = {};
    AStateContext = {};
    TLumoGetActivityApplyRequest request;
    TLumoGetActivityApplyResponse response;
    request.SetActivityApplyID(AActivityApplyId);
    Post(QStringLiteral("api/v1/apply/getactivity"), request, response);
    return FillWhenFound(response, AContext, AStateContext, LoadActivityApply);
}

bool TLumoFormApplyNewManager::GetCardApplyApproval(const QString& ACardApplyId, TLumoCardApplyCardsContext& AContext) {
    // The id must not be a reference to AContext.CardApplyId: this reset would empty it before it
    // is put into the request.
    AContext = {};
    TLumoGetCardApplyApprovalRequest request;
    TLumoGetCardApplyApprovalResponse response;
    request.SetCardApplyId(ACardApplyId);
    Post(QStringLiteral("api/v1/apply/getcardapproval"), request, response);
    if (response.Result()) {
        // The id is taken from the argument, not from the reply. WorkFlowType is not set here and
        // keeps its default, so a caller that needs it has to fill it in.
        AContext.CardApplyId = ACardApplyId;
        AContext.CardApplyCard = LumoApplyLineCopy::LoadDistributedCards(response.DistributedCardList());
    }
    return response.Result();
}

} // namespace LumoFormApplyManagerNew
