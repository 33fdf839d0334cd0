/*
 * Copies application forms between the contexts the program works with and the wire objects: a
 * Send function fills a request from a context, and a Load function fills a context from a
 * response. Each pair first moves the header, through a shared helper where the forms have one in
 * common, and then the fields, lists and nested records of its own form. Lines, products, assets
 * and accounts are converted by the functions of LumoApplyLineCopy. Values are copied as they
 * stand, without checks, apart from one cast of the state and the optional cleaning of approver
 * ids. The functions keep no state between calls, so a new field has to be added by hand in each
 * direction that needs it.
 */
#include "core/transport/apply/LumoApplyFormCopy.h"

using namespace LumoDataIntfs;
using namespace LumoApplyLineCopy;

namespace LumoApplyFormCopy {

namespace {

// The header of the account, customer-asset and activity applications, both ways.
template <class TContext> void SendAccountHeader(const TContext& AContext, TLumoAccountFormRequestBase& ARequest) {
    // The template works for any context with these member names. Some names differ between the
    // two sides: FormNum goes to FormNumber, and DepartmentManager with its id goes to
    // DepManagerName and DepManagerId. ProductList also belongs to the request base but is left to
    // the callers, because each form converts its products in its own way.
    ARequest.SetFormActionType(AContext.FormActionType);
    ARequest.SetWorkFlowType(AContext.WorkFlowType);
    ARequest.SetFormNumber(AContext.FormNum);
    ARequest.SetTopic(AContext.Topic);
    ARequest.SetApplyTime(AContext.ApplyTime);
    ARequest.SetCreateTime(AContext.CreateTime);
    ARequest.SetApplicantName(AContext.ApplicantName);
    ARequest.SetApplicantId(AContext.ApplicantId);
    ARequest.SetCreatorId(AContext.CreatorId);
    ARequest.SetCreatorName(AContext.CreatorName);
    ARequest.SetDepartmentName(AContext.DepartmentName);
    ARequest.SetDepartmentId(AContext.DepartmentId);
    ARequest.SetDepManagerName(AContext.DepartmentManager);
    ARequest.SetDepManagerId(AContext.DepartmentManagerId);
    ARequest.SetReason(AContext.Reason);
    ARequest.SetApplyStateId(AContext.ApplyStateId);
    ARequest.SetLicenseType(AContext.LicenseType);
}

// Mirrors SendAccountHeader with two differences: FormActionType is not touched, so the context
// keeps the action it had, and Suggestion is read here although the sending header does not carry
// it. Products are again left to the caller.
template <class TContext> void LoadAccountHeader(const TLumoGetAccountFormResponseBase& AResponse, TContext& AContext) {
    AContext.WorkFlowType = AResponse.WorkFlowType();
    AContext.FormNum = AResponse.FormNumber();
    AContext.Topic = AResponse.Topic();
    AContext.ApplyTime = AResponse.ApplyTime();
    AContext.CreateTime = AResponse.CreateTime();
    AContext.ApplicantName = AResponse.ApplicantName();
    AContext.ApplicantId = AResponse.ApplicantId();
    AContext.CreatorId = AResponse.CreatorId();
    AContext.CreatorName = AResponse.CreatorName();
    AContext.DepartmentName = AResponse.DepartmentName();
    AContext.DepartmentId = AResponse.DepartmentId();
    AContext.DepartmentManager = AResponse.DepManagerName();
    AContext.DepartmentManagerId = AResponse.DepManagerId();
    AContext.Reason = AResponse.Reason();
    AContext.Suggestion = AResponse.Suggestion();
    // The response gives the state as its own type, while the context keeps a plain int; the
    // explicit cast stores its number, which SendAccountHeader later sends as ApplyStateId without
    // conversion.
    AContext.ApplyStateId = static_cast<int>(AResponse.ApplyState());
    AContext.LicenseType = AResponse.LicenseType();
}

// The header of the product, return-card and hand-card applications, both ways.
void SendCardFormHeader(TLumoFormActionType AAction, TLumoWorkFlowType AWorkFlow, const QString& AFormNumber,
                        const QString& ATopic, platform::TDateTime AApplyTime, const QString& AApplicant,
                        int AApplicantId, const QString& ADepartment, const QString& AReason,
                        const QList<TLumoCardProductsContext>& ALines, TLumoCardFormRequestBase& ARequest) {
    // The values come in one by one because the contexts do not agree on a name for the form
    // number: the product form calls it FormNumber, the return-card and hand-card forms FormNum.
    // Several neighbouring parameters have the same type, such as ADepartment and AReason, so
    // swapped arguments would compile without complaint and end up in the wrong fields.
    ARequest.SetFormActionType(AAction);
    ARequest.SetWorkFlowType(AWorkFlow);
    ARequest.SetFormNumber(AFormNumber);
    ARequest.SetTopic(ATopic);
    ARequest.SetApplyTime(AApplyTime);
    ARequest.SetApplicantName(AApplicant);
    ARequest.SetApplicantId(AApplicantId);
    ARequest.SetDepartment(ADepartment);
    ARequest.SetReason(AReason);
    // The lines are written straight into the request's own list, so there is no setter call for
    // CardList.
    SendCardFormLines(ALines, ARequest.CardList());
}

// The form number has a reference of its own for the same reason as in SendCardFormHeader. Callers
// pass a member of the very context that is also AContext, which is harmless here because the
// function writes it once and does not read it back. FormActionType stays as the context had it.
template <class TContext>
void LoadCardFormHeader(const TLumoGetCardFormResponseBase& AResponse, QString& AFormNumber, TContext& AContext) {
    AContext.WorkFlowType = AResponse.WorkFlowType();
    AFormNumber = AResponse.FormNumber();
    AContext.Topic = AResponse.Topic();
    AContext.ApplyTime = AResponse.ApplyTime();
    AContext.Applicant = AResponse.ApplicantName();
    AContext.ApplicantId = AResponse.ApplicantId();
    AContext.Department = AResponse.Department();
    AContext.Reason = AResponse.Reason();
    // The assignment replaces whatever lines the context held, so loading twice into one context
    // does not double them.
    AContext.CardList = LoadCardFormLines(AResponse.CardList());
}

} // namespace

// ARequest is passed to the helper as its base class, which fills the shared header and the lines;
// the fields that only this request has follow.
void SendProductOperaterApply(const TLumoProductOperaterApplyContext& AContext,
                              TLumoProductOperaterApplyRequest& ARequest) {
    SendCardFormHeader(AContext.FormActionType, AContext.WorkFlowType, AContext.FormNumber, AContext.Topic,
                       AContext.ApplyTime, AContext.Applicant, AContext.ApplicantId, AContext.Department,
                       AContext.Reason, AContext.CardList, ARequest);
    ARequest.SetDepartmentManager(AContext.DepartmentManager);
    ARequest.SetDepartmentManagerId(AContext.DepartmentManagerId);
    ARequest.SetCardUse(AContext.CardUse);
    ARequest.SetCardUseValidFlag(AContext.CardUseValidFlag);
    ARequest.SetCEOId(AContext.CEOId);
    ARequest.SetSalesServiceManagerId(AContext.SalesServiceManagerId);
    ARequest.SetCEOName(AContext.CEOName);
    ARequest.SetSalesServiceManagerName(AContext.SalesServiceManagerName);
}

// Passes FormNumber to the shared loader, where the return-card and hand-card forms pass FormNum.
// Each field sent by SendProductOperaterApply beyond the shared header has its counterpart here,
// so the two lists should be changed together.
void LoadProductOperaterApply(const TLumoGetProductOperaterApplyResponse& AResponse,
                              TLumoProductOperaterApplyContext& AContext) {
    LoadCardFormHeader(AResponse, AContext.FormNumber, AContext);
    AContext.DepartmentManager = AResponse.DepartmentManager();
    AContext.DepartmentManagerId = AResponse.DepartmentManagerId();
    AContext.CardUse = AResponse.CardUse();
    AContext.CardUseValidFlag = AResponse.CardUseValidFlag();
    AContext.CEOId = AResponse.CEOId();
    AContext.SalesServiceManagerId = AResponse.SalesServiceManagerId();
    AContext.CEOName = AResponse.CEOName();
    AContext.SalesServiceManagerName = AResponse.SalesServiceManagerName();
}

// The return type is set after the helper because TLumoCardFormRequestBase does not have that
// field.
void SendReturnCardApply(const TLumoReturnCardApplyContext& AContext, TLumoReturnCardApplyRequest& ARequest) {
    SendCardFormHeader(AContext.FormActionType, AContext.WorkFlowType, AContext.FormNum, AContext.Topic,
                       AContext.ApplyTime, AContext.Applicant, AContext.ApplicantId, AContext.Department,
                       AContext.Reason, AContext.CardList, ARequest);
    ARequest.SetReturnCardType(AContext.ReturnCardType);
}

// The shared header and the card lines are all that is read; the other members of the context keep
// their values.
void LoadReturnCardApply(const TLumoGetReturnCardApplyResponse& AResponse, TLumoReturnCardApplyContext& AContext) {
    LoadCardFormHeader(AResponse, AContext.FormNum, AContext);
}

// The manager and the handler are outside the shared header. The context spells handlerPhoneNum
// with a small first letter, while the wire field is HandlerPhoneNum, and C++ treats these as
// different names.
void SendHandCardApply(const TLumoHandCardApplyContext& AContext, TLumoHandCardApplyRequest& ARequest) {
    SendCardFormHeader(AContext.FormActionType, AContext.WorkFlowType, AContext.FormNum, AContext.Topic,
                       AContext.ApplyTime, AContext.Applicant, AContext.ApplicantId, AContext.Department,
                       AContext.Reason, AContext.CardList, ARequest);
    ARequest.SetDepartmentManager(AContext.DepartmentManager);
    ARequest.SetDepartmentManagerId(AContext.DepartmentManagerId);
    ARequest.SetHandlerName(AContext.HandlerName);
    ARequest.SetHandlerId(AContext.HandlerId);
    ARequest.SetHandlerPhoneNum(AContext.handlerPhoneNum);
}

// Restores the manager and handler fields that SendHandCardApply sends, after the shared header
// and lines have been read.
void LoadHandCardApply(const TLumoGetHandCardApplyResponse& AResponse, TLumoHandCardApplyContext& AContext) {
    LoadCardFormHeader(AResponse, AContext.FormNum, AContext);
    AContext.DepartmentManager = AResponse.DepartmentManager();
    AContext.DepartmentManagerId = AResponse.DepartmentManagerId();
    AContext.HandlerName = AResponse.HandlerName();
    AContext.HandlerId = AResponse.HandlerId();
    AContext.handlerPhoneNum = AResponse.HandlerPhoneNum();
}

// The whole header is copied here, since this request does not derive from
// TLumoCardFormRequestBase. The context's Applicant becomes ApplicantName on the wire, and the
// cards go through SendLostCards because their item type differs from the lines of the other card
// forms.
void SendLostCardApply(const TLumoLostCardApplyContext& AContext, TLumoLostCardApplyRequest& ARequest) {
    ARequest.SetFormActionType(AContext.FormActionType);
    ARequest.SetWorkFlowType(AContext.WorkFlowType);
    ARequest.SetFormNumber(AContext.FormNumber);
    ARequest.SetTopic(AContext.Topic);
    ARequest.SetApplicantName(AContext.Applicant);
    ARequest.SetApplicantId(AContext.ApplicantId);
    ARequest.SetApplyTime(AContext.ApplyTime);
    ARequest.SetDepartment(AContext.Department);
    ARequest.SetBySystem(AContext.BySystem);
    ARequest.SetCashierId(AContext.CashierId);
    ARequest.SetCashierName(AContext.CashierName);
    ARequest.SetReason(AContext.Reason);
    ARequest.SetCEOId(AContext.CEOId);
    ARequest.SetSalesServiceManagerId(AContext.SalesServiceManagerId);
    ARequest.SetCEOName(AContext.CEOName);
    ARequest.SetSalesServiceManagerName(AContext.SalesServiceManagerName);
    SendLostCards(AContext.CardList, ARequest.LostCardApplyCardList());
}

// Covers the same fields as SendLostCardApply except FormActionType, which is not read from the
// response. The card list of the context is replaced by the loaded one.
void LoadLostCardApply(const TLumoGetLostCardApplyResponse& AResponse, TLumoLostCardApplyContext& AContext) {
    AContext.WorkFlowType = AResponse.WorkFlowType();
    AContext.FormNumber = AResponse.FormNumber();
    AContext.Topic = AResponse.Topic();
    AContext.Applicant = AResponse.ApplicantName();
    AContext.ApplicantId = AResponse.ApplicantId();
    AContext.ApplyTime = AResponse.ApplyTime();
    AContext.Department = AResponse.Department();
    AContext.BySystem = AResponse.BySystem();
    AContext.CashierId = AResponse.CashierId();
    AContext.CashierName = AResponse.CashierName();
    AContext.Reason = AResponse.Reason();
    AContext.CEOId = AResponse.CEOId();
    AContext.SalesServiceManagerId = AResponse.SalesServiceManagerId();
    AContext.CEOName = AResponse.CEOName();
    AContext.SalesServiceManagerName = AResponse.SalesServiceManagerName();
    AContext.CardList = LoadLostCards(AResponse.LostCardApplyCardList());
}

// The header helper leaves out products and customer, so both are added here. The product
// conversion is steered by flags, and this call passes peFloatCount alone.
void SendAccountApply(const TLumoAccountApplyContext& AContext, TLumoAccountApplyRequest& ARequest) {
    SendAccountHeader(AContext, ARequest);
    SendProducts(AContext.Products, ARequest.ProductList(), peFloatCount);
    ARequest.Customer().LoadFromCustomerRecord(AContext.CustomerInfo);
}

// Products are read with peIsGroup and peFloatCount combined by a bitwise or, a different set from
// the one SendAccountApply passes, so the two calls cannot simply share one constant. The customer
// comes back as a record built by GenCustomerRecord, the counterpart of LoadFromCustomerRecord.
void LoadAccountApply(const TLumoGetAccountApplyResponse& AResponse, TLumoAccountApplyContext& AContext) {
    LoadAccountHeader(AResponse, AContext);
    AContext.Products = LoadProducts(AResponse.ProductList(), peIsGroup | peFloatCount);
    AContext.CustomerInfo = AResponse.Customer().GenCustomerRecord();
}

// The request type is the one named TLumoLocalAccountApplyRequest. Assets and products are two
// separate lists: assets go to AssetList, which this request adds, and products to the list of the
// shared base.
void SendCustomerAssetApply(const TLumoCustomerAssetApplyContext& AContext, TLumoLocalAccountApplyRequest& ARequest) {
    SendAccountHeader(AContext, ARequest);
    SendAssets(AContext.Assets, ARequest.AssetList());
    SendProducts(AContext.Products, ARequest.ProductList(), peIsGroup | peFloatCount);
    ARequest.Customer().LoadFromCustomerRecord(AContext.CustomerInfo);
}

// Uses the same product flags as SendCustomerAssetApply, so both directions ask for the same
// optional product fields; a change to the flags belongs in both calls.
void LoadCustomerAssetApply(const TLumoGetCustomerAssetApplyResponse& AResponse,
                            TLumoCustomerAssetApplyContext& AContext) {
    LoadAccountHeader(AResponse, AContext);
    AContext.Assets = LoadAssets(AResponse.AssetList());
    AContext.Products = LoadProducts(AResponse.ProductList(), peIsGroup | peFloatCount);
    AContext.CustomerInfo = AResponse.Customer().GenCustomerRecord();
}

// Products go through SendFullProducts, which takes no flags, unlike the SendProducts calls of the
// account and customer-asset forms. The activity itself is a nested object filled from the
// context's record.
void SendActivityApply(const TLumoActivityApplyContext& AContext, TLumoActivityApplyRequest& ARequest) {
    SendAccountHeader(AContext, ARequest);
    SendFullProducts(AContext.Products, ARequest.ProductList());
    ARequest.Activity().LoadFromActivityRecord(AContext.ActivityInfo);
}

// Pairs LoadFullProducts with the SendFullProducts of the other direction. Reading this form with
// LoadProducts instead would go through the conversion that depends on flags.
void LoadActivityApply(const TLumoGetActivityApplyResponse& AResponse, TLumoActivityApplyContext& AContext) {
    LoadAccountHeader(AResponse, AContext);
    AContext.Products = LoadFullProducts(AResponse.ProductList());
    AContext.ActivityInfo = AResponse.Activity().GenActivityRecord();
}

// No shared header helper fits, because the hand-over request derives directly from
// TLumoBaseRequest and its context uses other names, such as DepManagerName and DepartmentID. The
// receiver is copied as id and name, and the accounts go through SendAccounts.
void SendAccountHandOver(const TLumoAccountHandOverContext& AContext, TLumoAccountHandOverRequest& ARequest) {
    ARequest.SetFormActionType(AContext.FormActionType);
    ARequest.SetWorkFlowType(AContext.WorkFlowType);
    ARequest.SetFormNumber(AContext.FormNumber);
    ARequest.SetApplicantId(AContext.ApplicantId);
    ARequest.SetApplicantName(AContext.ApplicantName);
    ARequest.SetDepManagerId(AContext.DepManagerId);
    ARequest.SetDepManagerName(AContext.DepManagerName);
    ARequest.SetTopic(AContext.Topic);
    ARequest.SetCreateTime(AContext.CreateTime);
    ARequest.SetApplyTime(AContext.ApplyTime);
    ARequest.SetReason(AContext.Reason);
    ARequest.SetDepartmentId(AContext.DepartmentID);
    ARequest.SetDepartmentName(AContext.DepartmentName);
    ARequest.SetApplyStateId(AContext.ApplyStateId);
    ARequest.SetSuggestion(AContext.Suggestion);
    ARequest.SetRecieverId(AContext.RecieverId);
    ARequest.SetRecieverName(AContext.RecieverName);
    SendAccounts(AContext.AccountList, ARequest.AccountList());
}

// Unlike the other Load functions here, this one also restores FormActionType. It takes
// ApplyStateId without a cast, and reads the next approvers itself, which the request does not
// carry.
void LoadAccountHandOver(const TLumoGetAccountHandOverResponse& AResponse, TLumoAccountHandOverContext& AContext) {
    AContext.FormActionType = AResponse.FormActionType();
    AContext.WorkFlowType = AResponse.WorkFlowType();
    AContext.FormNumber = AResponse.FormNumber();
    AContext.ApplicantId = AResponse.ApplicantId();
    AContext.ApplicantName = AResponse.ApplicantName();
    AContext.DepManagerId = AResponse.DepManagerId();
    AContext.DepManagerName = AResponse.DepManagerName();
    AContext.Topic = AResponse.Topic();
    AContext.CreateTime = AResponse.CreateTime();
    AContext.ApplyTime = AResponse.ApplyTime();
    AContext.Reason = AResponse.Reason();
    AContext.DepartmentID = AResponse.DepartmentId();
    AContext.DepartmentName = AResponse.DepartmentName();
    AContext.ApplyStateId = AResponse.ApplyStateId();
    // The ids are stored exactly as received, with any brackets and spaces; CleanApproverIds is
    // not applied on this path.
    AContext.NextApproverIds = AResponse.NextApproverIds();
    AContext.NextApproverRoleType = AResponse.NextApproverRoleType();
    AContext.Suggestion = AResponse.Suggestion();
    AContext.RecieverId = AResponse.RecieverId();
    AContext.RecieverName = AResponse.RecieverName();
    AContext.AccountList = LoadAccounts(AResponse.AccountList());
}

// Turns a bracketed list into bare ids separated by commas: "[12, 34]" becomes "12,34", and "[]"
// or an empty text gives an empty text. Each of the three characters is removed wherever it
// stands, not only at the ends, so "1 2" would become "12". Commas and other white space, such as
// tabs, stay. The work is done on a copy, so the caller's text is unchanged.
QString CleanApproverIds(const QString& AIds) {
    QString ids = AIds;
    ids.remove(QLatin1Char(' '));
    ids.remove(QLatin1Char('['));
    ids.remove(QLatin1Char(']'));
    return ids;
}

// Reads the approval state separately from the form's content; none of the Load functions above
// calls it. ACleanIds lets the caller choose the form of the approver ids: with true "[5, 6]" is
// kept as "5,6", with false it is kept as received. Code that later splits or compares
// NextApproverIds has to know which of the two was chosen.
void LoadApplyState(const TLumoGetApplyResponseBase& AResponse, TLumoApplyStateContext& AState, bool ACleanIds) {
    AState.ApplyState = AResponse.ApplyState();
    AState.NextApproverIds = ACleanIds ? CleanApproverIds(AResponse.NextApproverIds()) : AResponse.NextApproverIds();
    AState.NextApproverRoleType = AResponse.NextApproverRoleType();
    AState.ApproverNum = AResponse.ApproverNum();
}

} // namespace LumoApplyFormCopy
