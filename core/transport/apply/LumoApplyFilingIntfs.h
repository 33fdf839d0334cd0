/*
 * Declares the wire objects for filing application forms: card, product, return-card, hand-card,
 * lost-card, account, customer-asset, activity and hand-over forms, plus approval and card-state
 * operations. The field lists go to LUMO_WIRE_CLASS, which is told the class and its direct base;
 * the Send functions of LumoApplyFormCopy then use members such as SetTopic() and CardList(). Two
 * request bases hold the headers that several forms share, and derived requests add only their own
 * fields. Replies carry Result, some with the id of the form or further flags. No class here holds
 * logic of its own.
 */
#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the filing operations of application forms, with the list items that
// carry card lines, distributed cards and accounts.
namespace LumoDataIntfs {

// One card line of a card, product, return-card or hand-card application.
class TLumoCardProducts : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardProducts, TLumoBaseData,
        (int, CardID),
        (int, SequenceNum),
        (QString, CardApplyCardDetailId),
        (QString, DeviceNum),
        (TLumoDeviceType, CardType),
        (TLumoDeviceUse, CardUse),
        (TLumoDeviceStateType, CardState),
        (int, CardCount),
        (QString, Remark),
        (platform::TDateTime, ReturnTime),
        (int, ProductCount),
        (TLumoObjectList<TLumoProduct>, Products))
    // clang-format on
};

// The cards given to one line of a card application.
class TLumoDistributedCards : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDistributedCards, TLumoBaseData,
        (QString, CardApplyCardDetailId),
        (TLumoObjectList<TLumoCard>, DistributedCardsInfo))
    // clang-format on
};

// One customer account of an account hand-over.
class TLumoAccountProducts : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountProducts, TLumoBaseData,
        (QString, AccountId),
        (QString, AccountName),
        (QString, AdminAccount),
        (QString, AdminAccountId),
        (int, AdminType),
        (int, ProductCount),
        (QString, CustomerId),
        (QString, Remark))
    // clang-format on
};

// Carries its own complete header instead of deriving from TLumoCardFormRequestBase, although its
// CardList uses the same TLumoCardProducts lines. A field added to that base therefore does not
// reach this request and has to be added here as well. People and the department go as pairs of id
// and name, such as CreatorId with CreatorName, and nothing in this class keeps the two halves of
// a pair in step. The content nests two levels deep: each line in CardList has its own Products
// list.
class TLumoCardApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardApplyRequest, TLumoBaseRequest,
        (TLumoFormActionType, FormActionType),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, FormNumber),
        (TLumoCardApplyType, CardApplyType),
        (int, CreatorId),
        (QString, CreatorName),
        (int, ApplicantId),
        (QString, ApplicantName),
        (int, DepManagerId),
        (QString, DepManagerName),
        (QString, Topic),
        (platform::TDateTime, CreateTime),
        (platform::TDateTime, ApplyTime),
        (platform::TDateTime, ReturnTime),
        (QString, Reason),
        (int, DepartmentId),
        (QString, DepartmentName),
        (int, ApplyStateId),
        (TLumoDeviceUse, CardUse),
        (TLumoObjectList<TLumoCardProducts>, CardList),
        (bool, CardUseValidFlag),
        (TLumoCustomer, Customer),
        (int, CEOId),
        (int, SalesServiceManagerId),
        (QString, CEOName),
        (QString, SalesServiceManagerName),
        (QString, CostAttributionCode))
    // clang-format on
};

// Returns the form's id as text next to the outcome, so it derives from TLumoBaseResponse directly
// and declares Result itself rather than taking it from TLumoApplyResultResponse.
class TLumoCardApplyResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardApplyResponse, TLumoBaseResponse,
        (QString, CardApplyId),
        (bool, Result))
    // clang-format on
};

// The header shared by the product, return-card and hand-card applications.
class TLumoCardFormRequestBase : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardFormRequestBase, TLumoBaseRequest,
        (TLumoFormActionType, FormActionType),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, FormNumber),
        (QString, Topic),
        (platform::TDateTime, ApplyTime),
        (QString, ApplicantName),
        (int, ApplicantId),
        (QString, Department),
        (QString, Reason),
        (TLumoObjectList<TLumoCardProducts>, CardList))
    // clang-format on
};

// Adds the department manager, the card use and two further approver pairs to the shared card
// header. CardUse travels with a separate CardUseValidFlag, so whoever fills the request sets
// both; SendProductOperaterApply copies them one after the other.
class TLumoProductOperaterApplyRequest : public TLumoCardFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoProductOperaterApplyRequest, TLumoCardFormRequestBase,
        (QString, DepartmentManager),
        (int, DepartmentManagerId),
        (TLumoDeviceUse, CardUse),
        (bool, CardUseValidFlag),
        (int, CEOId),
        (int, SalesServiceManagerId),
        (QString, CEOName),
        (QString, SalesServiceManagerName))
    // clang-format on
};

// Needs one field beyond the shared header. SendReturnCardApply fills the base part through
// SendCardFormHeader first and then sets ReturnCardType.
class TLumoReturnCardApplyRequest : public TLumoCardFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoReturnCardApplyRequest, TLumoCardFormRequestBase,
        (TLumoReturnCardType, ReturnCardType))
    // clang-format on
};

// Adds the department manager and the handler to the shared header. The handler is three
// independent fields (name, id and phone number), so a change of handler must update all three.
class TLumoHandCardApplyRequest : public TLumoCardFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoHandCardApplyRequest, TLumoCardFormRequestBase,
        (QString, DepartmentManager),
        (int, DepartmentManagerId),
        (QString, HandlerName),
        (int, HandlerId),
        (QString, HandlerPhoneNum))
    // clang-format on
};

// The reply of the filing operations that answer only their outcome.
class TLumoApplyResultResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoApplyResultResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

// Has the inherited Result as its only field beyond the base response: the macro gets no field
// list here. The separate type gives the operation a reply class of its own, to which fields can
// be added without touching the other replies.
class TLumoProductOperaterApplyResponse : public TLumoApplyResultResponse {
    LUMO_WIRE_CLASS(TLumoProductOperaterApplyResponse, TLumoApplyResultResponse)
};

// Shares the shape of the other outcome-only replies; a field added to TLumoApplyResultResponse
// would appear here too.
class TLumoReturnCardApplyResponse : public TLumoApplyResultResponse {
    LUMO_WIRE_CLASS(TLumoReturnCardApplyResponse, TLumoApplyResultResponse)
};

// Takes Result from TLumoApplyResultResponse and adds nothing to it.
class TLumoHandCardApplyResponse : public TLumoApplyResultResponse {
    LUMO_WIRE_CLASS(TLumoHandCardApplyResponse, TLumoApplyResultResponse)
};

// Stands apart from TLumoCardFormRequestBase because its list holds TLumoLostCardApplyCard items,
// not TLumoCardProducts. SendCardFormHeader accepts only that base, so it cannot fill this
// request, and SendLostCardApply sets each header field itself. A new field here therefore needs
// its own line in that function. BySystem is sent as a plain flag next to the applicant, who is
// still named in the same request.
class TLumoLostCardApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLostCardApplyRequest, TLumoBaseRequest,
        (TLumoFormActionType, FormActionType),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, FormNumber),
        (QString, Topic),
        (QString, ApplicantName),
        (int, ApplicantId),
        (platform::TDateTime, ApplyTime),
        (QString, Department),
        (bool, BySystem),
        (int, CashierId),
        (QString, CashierName),
        (QString, Reason),
        (int, CEOId),
        (int, SalesServiceManagerId),
        (QString, CEOName),
        (QString, SalesServiceManagerName),
        (TLumoObjectList<TLumoLostCardApplyCard>, LostCardApplyCardList))
    // clang-format on
};

// Reports two outcomes separately: a caller that reads only Result does not learn the value of
// LostCardApplySubmitted.
class TLumoLostCardApplyResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLostCardApplyResponse, TLumoBaseResponse,
        (bool, Result),
        (bool, LostCardApplySubmitted))
    // clang-format on
};

// The header shared by the account, customer-asset and activity applications.
class TLumoAccountFormRequestBase : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountFormRequestBase, TLumoBaseRequest,
        (TLumoFormActionType, FormActionType),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, FormNumber),
        (QString, Topic),
        (platform::TDateTime, ApplyTime),
        (platform::TDateTime, CreateTime),
        (QString, ApplicantName),
        (int, ApplicantId),
        (int, CreatorId),
        (QString, CreatorName),
        (QString, DepartmentName),
        (int, DepartmentId),
        (QString, DepManagerName),
        (int, DepManagerId),
        (QString, Reason),
        (int, ApplyStateId),
        (TLumoObjectList<TLumoProduct>, ProductList),
        (int, LicenseType))
    // clang-format on
};

// Extends the shared account header with one nested customer object. ProductList and LicenseType
// come from the base, so they are not repeated here.
class TLumoAccountApplyRequest : public TLumoAccountFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountApplyRequest, TLumoAccountFormRequestBase,
        (TLumoCustomer, Customer),
        (platform::TDateTime, ReturnTime),
        (QString, Suggestion))
    // clang-format on
};

// Answers with the id of the form as text together with the outcome; the id field is named after
// this form, so code reading it cannot be shared with the customer-asset or activity replies.
class TLumoAccountApplyResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountApplyResponse, TLumoBaseResponse,
        (QString, AccountApplyId),
        (bool, Result))
    // clang-format on
};

// Serves the customer-asset application: SendCustomerAssetApply is the function that fills it, and
// its reply names the id CustomerAssetApplyId. AssetList is added here, while the products of the
// same form go into the ProductList inherited from the base.
class TLumoLocalAccountApplyRequest : public TLumoAccountFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLocalAccountApplyRequest, TLumoAccountFormRequestBase,
        (TLumoObjectList<TLumoCustomerAsset>, AssetList),
        (TLumoCustomer, Customer))
    // clang-format on
};

// Pairs with TLumoLocalAccountApplyRequest, though its id field is named for the customer asset.
class TLumoLocalAccountApplyResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLocalAccountApplyResponse, TLumoBaseResponse,
        (QString, CustomerAssetApplyId),
        (bool, Result))
    // clang-format on
};

// Puts a single nested activity object where the account form has a customer. The inherited
// ProductList is filled by SendFullProducts for this form, not by SendProducts.
class TLumoActivityApplyRequest : public TLumoAccountFormRequestBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoActivityApplyRequest, TLumoAccountFormRequestBase,
        (TLumoActivity, Activity))
    // clang-format on
};

// Gives the id as ActivityApplyId, with Result beside it.
class TLumoActivityApplyResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoActivityApplyResponse, TLumoBaseResponse,
        (QString, ActivityApplyId),
        (bool, Result))
    // clang-format on
};

// Repeats most of the account header instead of deriving from TLumoAccountFormRequestBase, and has
// no creator, product list or license type. What is handed over is AccountList, one
// TLumoAccountProducts per customer account, and the person taking over is RecieverId with
// RecieverName. SendAccountHandOver calls the setters by exactly that spelling, so a rename must
// be made in both places.
class TLumoAccountHandOverRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountHandOverRequest, TLumoBaseRequest,
        (TLumoFormActionType, FormActionType),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, FormNumber),
        (int, ApplicantId),
        (QString, ApplicantName),
        (int, DepManagerId),
        (QString, DepManagerName),
        (QString, Topic),
        (platform::TDateTime, CreateTime),
        (platform::TDateTime, ApplyTime),
        (QString, Reason),
        (int, DepartmentId),
        (QString, DepartmentName),
        (int, ApplyStateId),
        (QString, Suggestion),
        (int, RecieverId),
        (QString, RecieverName),
        (TLumoObjectList<TLumoAccountProducts>, AccountList))
    // clang-format on
};

// Supplies AccountHandOverId, the same field that TLumoReceiveAccountHandOverRequest carries to
// name a hand-over.
class TLumoAccountHandOverResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccountHandOverResponse, TLumoBaseResponse,
        (QString, AccountHandOverId),
        (bool, Result))
    // clang-format on
};

// Needs no header or account list, since the hand-over is named by its id alone.
class TLumoReceiveAccountHandOverRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoReceiveAccountHandOverRequest, TLumoBaseRequest,
        (QString, AccountHandOverId))
    // clang-format on
};

// Answers with the inherited Result only, and does not repeat the hand-over's id.
class TLumoReceiveAccountHandOverResponse : public TLumoApplyResultResponse {
    LUMO_WIRE_CLASS(TLumoReceiveAccountHandOverResponse, TLumoApplyResultResponse)
};

// Identifies the application by CardApplyId and brings the distributed cards along with the
// approval. Each TLumoDistributedCards entry names its line through CardApplyCardDetailId, the
// field that TLumoCardProducts has too, so cards are matched to lines by that id and not by their
// position in the list.
class TLumaCardApplyApprovalRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaCardApplyApprovalRequest, TLumoBaseRequest,
        (TLumoWorkFlowType, WorkFlowType),
        (QString, CardApplyId),
        (TLumoApplyType, ApplyType),
        (TLumoObjectList<TLumoDistributedCards>, DistributedCardList))
    // clang-format on
};

// Adds three flags to Result, which let the caller tell apart cards distributed by others, an
// application conducted by others and one that was revoked. They are independent booleans: the
// type does not rule out several being set at once, so code that shows one message has to choose
// an order.
class TLumaCardApplyApprovalResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaCardApplyApprovalResponse, TLumoBaseResponse,
        (bool, Result),
        (bool, CardDistributedByOthers),
        (bool, CardApplyConductedByOthers),
        (bool, CardApplyRevoked))
    // clang-format on
};

// Names the return-card application by ApplyID and lists the cards as TLumoCard objects, not as
// the TLumoCardProducts lines used when the form is filed.
class TLumoSetReturnCardApplyCardStateRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSetReturnCardApplyCardStateRequest, TLumoBaseRequest,
        (QString, ApplyID),
        (TLumoObjectList<TLumoCard>, CardList))
    // clang-format on
};

// Gives one Result for the whole request; there is no outcome per card.
class TLumoSetReturnCardApplyCardStateResponse : public TLumoApplyResultResponse {
    LUMO_WIRE_CLASS(TLumoSetReturnCardApplyCardStateResponse, TLumoApplyResultResponse)
};

} // namespace LumoDataIntfs
