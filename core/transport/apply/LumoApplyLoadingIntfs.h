/*
 * Declares what is asked and answered when a stored form is opened: a request carries the form's
 * id, and the reply carries its contents. Replies for forms build on TLumoGetApplyResponseBase,
 * some through a second base that holds a header several kinds share, and LumoApplyFormCopy turns
 * them into contexts. The reply with the distributed cards stands apart and has no approval state.
 * Each LUMO_WIRE_CLASS names the class, its parent and its (type, name) pairs, and the copies read
 * them through accessors of the same name, such as Topic().
 */
#pragma once

#include "core/transport/apply/LumoApplyFilingIntfs.h"

// Requests and replies of the operations that load a stored application form. Every reply
// carries the form's approval state beside the kind's own keys.
namespace LumoDataIntfs {

// LoadApplyState accepts any reply derived from this class, which is how one function serves all
// kinds of form. Result tells whether the server handed out the form; FillWhenFound copies nothing
// when it is false. NextApproverIds may contain blanks and square brackets, which LoadApplyState
// removes unless told otherwise.
class TLumoGetApplyResponseBase : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyResponseBase, TLumoBaseResponse,
        (bool, Result),
        (TLumoApplyState, ApplyState),
        (QString, NextApproverIds),
        (TLumoUserRoleType, NextApproverRoleType),
        (int, ApproverNum))
    // clang-format on
};

// The id's name ends in "ID" here but in "Id" in TLumoGetCardApplyApprovalRequest. The name is
// part of what travels, so do not align the two spellings on one side only.
class TLumoGetCardApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardApplyRequest, TLumoBaseRequest,
        (QString, CardApplyID))
    // clang-format on
};

// Derives straight from the approval base and lists its whole header itself, so a field added to
// TLumoGetCardFormResponseBase does not reach it. It has both an inherited ApplyState and its own
// ApplyStateId; LoadCardApply uses the first. CostAttributionName and CardFlag are copied only
// into a context that has a CostAttributionCode.
class TLumoGetCardApplyResponse : public TLumoGetApplyResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardApplyResponse, TLumoGetApplyResponseBase,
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
        (int, ProcessErrorCode),
        (QString, Suggestion),
        (TLumoObjectList<TLumoCardProducts>, CardList),
        (bool, CardUseValidFlag),
        (TLumoCustomer, Customer),
        (int, CEOId),
        (int, SalesServiceManagerId),
        (QString, CEOName),
        (QString, SalesServiceManagerName),
        (QString, CostAttributionCode),
        (QString, CostAttributionName),
        (TLumoDeviceFlag, CardFlag))
    // clang-format on
};

// The id of the product, return-card, hand-card and lost-card forms travels as "ApplyID".
class TLumoGetApplyByIdRequestBase : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyByIdRequestBase, TLumoBaseRequest,
        (QString, ApplyID))
    // clang-format on
};

// Adds no field to the inherited ApplyID. This request and the three after it are separate types,
// so the compiler rejects one where another kind is expected.
class TLumoGetProductOperaterApplyRequest : public TLumoGetApplyByIdRequestBase {
    LUMO_WIRE_CLASS(TLumoGetProductOperaterApplyRequest, TLumoGetApplyByIdRequestBase)
};

class TLumoGetReturnCardApplyRequest : public TLumoGetApplyByIdRequestBase {
    LUMO_WIRE_CLASS(TLumoGetReturnCardApplyRequest, TLumoGetApplyByIdRequestBase)
};

class TLumoGetHandCardApplyRequest : public TLumoGetApplyByIdRequestBase {
    LUMO_WIRE_CLASS(TLumoGetHandCardApplyRequest, TLumoGetApplyByIdRequestBase)
};

class TLumoGetLostCardApplyRequest : public TLumoGetApplyByIdRequestBase {
    LUMO_WIRE_CLASS(TLumoGetLostCardApplyRequest, TLumoGetApplyByIdRequestBase)
};

// The header shared by the product, return-card and hand-card replies.
class TLumoGetCardFormResponseBase : public TLumoGetApplyResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardFormResponseBase, TLumoGetApplyResponseBase,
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

// Adds the people who take part in approval and the card use to the shared header. The department
// manager is called DepartmentManager here, but DepManagerName in the card, account and hand-over
// replies, so a copy cannot be carried over from one to the other unchanged.
class TLumoGetProductOperaterApplyResponse : public TLumoGetCardFormResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductOperaterApplyResponse, TLumoGetCardFormResponseBase,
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

// The shared header is all a return-card form has: it names the department as text, without an id,
// and has no department manager.
class TLumoGetReturnCardApplyResponse : public TLumoGetCardFormResponseBase {
    LUMO_WIRE_CLASS(TLumoGetReturnCardApplyResponse, TLumoGetCardFormResponseBase)
};

// Beyond the manager it names a handler with id and phone number. Unlike the product reply it has
// no card use and no CEO or sales service manager.
class TLumoGetHandCardApplyResponse : public TLumoGetCardFormResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetHandCardApplyResponse, TLumoGetCardFormResponseBase,
        (QString, DepartmentManager),
        (int, DepartmentManagerId),
        (QString, HandlerName),
        (int, HandlerId),
        (QString, HandlerPhoneNum))
    // clang-format on
};

// Repeats most of the card-form header instead of inheriting it, because its list holds
// TLumoLostCardApplyCard items, which carry amounts and the person who lost the card, rather than
// card lines with products. A change to the shared header has to be made here separately.
class TLumoGetLostCardApplyResponse : public TLumoGetApplyResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetLostCardApplyResponse, TLumoGetApplyResponseBase,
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

// The account, customer-asset and activity requests each name their id differently, so they cannot
// share TLumoGetApplyByIdRequestBase, whose key is ApplyID.
class TLumoGetAccountApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountApplyRequest, TLumoBaseRequest,
        (QString, AccountApplyID))
    // clang-format on
};

class TLumoGetCustomerAssetApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCustomerAssetApplyRequest, TLumoBaseRequest,
        (QString, CustomerAssetApplyID))
    // clang-format on
};

class TLumoGetActivityApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetActivityApplyRequest, TLumoBaseRequest,
        (QString, ActivityApplyID))
    // clang-format on
};

// The header shared by the account, customer-asset and activity replies.
class TLumoGetAccountFormResponseBase : public TLumoGetApplyResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountFormResponseBase, TLumoGetApplyResponseBase,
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
        (QString, Suggestion),
        (int, ApplyStateId),
        (TLumoObjectList<TLumoProduct>, ProductList),
        (int, LicenseType))
    // clang-format on
};

// Adds only the customer; the products come from the shared header's ProductList.
class TLumoGetAccountApplyResponse : public TLumoGetAccountFormResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountApplyResponse, TLumoGetAccountFormResponseBase,
        (TLumoCustomer, Customer))
    // clang-format on
};

// Has two places for products: the inherited ProductList for the form as a whole, and the list
// inside each entry of AssetList, which LoadAssets reads along with the asset.
class TLumoGetCustomerAssetApplyResponse : public TLumoGetAccountFormResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCustomerAssetApplyResponse, TLumoGetAccountFormResponseBase,
        (TLumoObjectList<TLumoCustomerAsset>, AssetList),
        (TLumoCustomer, Customer))
    // clang-format on
};

// Carries an activity where its two siblings carry a customer, so code written for all three
// replies must not count on Customer().
class TLumoGetActivityApplyResponse : public TLumoGetAccountFormResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetActivityApplyResponse, TLumoGetAccountFormResponseBase,
        (TLumoActivity, Activity))
    // clang-format on
};

class TLumoGetAccountHandOverRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountHandOverRequest, TLumoBaseRequest,
        (QString, AccountHandOverID))
    // clang-format on
};

// Close to the account-form header but not derived from it, since a hand-over has no creator,
// product list or license type. It has a receiver instead, and accounts of the type LoadAccounts
// reads. "Reciever" is the spelling of the key itself, so correcting it would rename what travels.
class TLumoGetAccountHandOverResponse : public TLumoGetApplyResponseBase {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountHandOverResponse, TLumoGetApplyResponseBase,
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

// Asks for the cards distributed to a card application, not for the form itself, which
// TLumoGetCardApplyRequest loads.
class TLumoGetCardApplyApprovalRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardApplyApprovalRequest, TLumoBaseRequest,
        (QString, CardApplyId))
    // clang-format on
};

// Derives from TLumoBaseResponse directly and declares its own Result. Without the approval base
// it cannot be passed to LoadApplyState, nor to FillWhenFound or FillAlways, which call it, so its
// Result has to be checked separately. DistributedCardList has the type that LoadDistributedCards
// takes.
class TLumoGetCardApplyApprovalResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardApplyApprovalResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoDistributedCards>, DistributedCardList),
        (bool, Result))
    // clang-format on
};

} // namespace LumoDataIntfs
