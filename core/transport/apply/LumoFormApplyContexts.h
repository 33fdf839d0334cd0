#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

// The parameter records that the application frames hand to TLumoFormApplyNewManager and get back
// from it: one context per kind of application, the card lines they share, the approval state of a
// loaded form and the count of forms awaiting approval. The older manager declares records of the
// same names with other members, so each unit keeps its records in a namespace of its own name.
namespace LumoFormApplyManagerNew {

// One card line of a card, product, return-card or hand-card application.
struct TLumoCardProductsContext {
    int CardId = 0;                // server id of an existing card
    int SequenceNum = 0;           // position of the line in a card application
    QString CardApplyCardDetailId; // server id of a line of a card application
    QString DeviceNum;
    TLumoDeviceType CardType = gdtLocal;
    TLumoDeviceUse CardUse = gduGeneric;
    TLumoDeviceStateType CardState = dstInit;
    int CardCount = 0; // number of cards asked for on this line
    QString Remark;
    platform::TDateTime ReturnTime; // a day; sent as that day at 00:00:00, 0 when unset
    QList<TLumoProductInfo> Products;
    int ProductCount = 0;
};

// New cards for a branch, for personal sales use or for personal non-sales use, as both server
// APIs know them.
struct TLumoCardApplyBaseContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNumber;
    TLumoCardApplyType CardApplyType = catOrgCardApply;
    int CreatorId = 0;
    QString CreatorName;
    int ApplicantId = 0;
    QString ApplicantName;
    int DepManagerId = 0;
    QString DepManagerName;
    QString Topic;
    platform::TDateTime CreateTime;
    platform::TDateTime ApplyTime;
    platform::TDateTime ReturnTime;
    QString Reason;
    QString AuthorizedPerson; // kept by the frame only; never sent nor loaded
    int DepartmentID = 0;
    QString DepartmentName;
    int ApplyStateId = 0;
    QString NextApproverIds; // loaded as the server lists them
    TLumoUserRoleType NextApproverRoleType = urApplior;
    TLumoDeviceUse CardUse = gduGeneric;
    int ProcessErrorCode = 0;
    QString Suggestion;
    QList<TLumoCardProductsContext> CardList;
    bool CardUseValidFlag = false;
    TLumoCustomerInfo CustomerInfo;
    int CEOId = 0;
    int SalesServiceManagerId = 0;
    QString CEOName;
    QString SalesServiceManagerName;
};

// The card application of the current API: with the cost attribution and the card flag.
struct TLumoCardApplyContext : TLumoCardApplyBaseContext {
    QString CostAttributionCode;
    QString CostAttributionName;
    TLumoDeviceFlag CardFlag = gdfUnCustom;
};

// Adding or removing products on issued cards.
struct TLumoProductOperaterApplyContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNumber;
    QString Topic;
    platform::TDateTime ApplyTime;
    QString Applicant;
    int ApplicantId = 0;
    QString Department;
    QString DepartmentManager;
    int DepartmentManagerId = 0;
    QString Reason;
    TLumoDeviceUse CardUse = gduGeneric;
    QList<TLumoCardProductsContext> CardList;
    bool CardUseValidFlag = false;
    int CEOId = 0;
    int SalesServiceManagerId = 0;
    QString CEOName;
    QString SalesServiceManagerName;
};

// Returning cards, normal or big customer.
struct TLumoReturnCardApplyContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNum;
    QString Topic;
    platform::TDateTime ApplyTime;
    QString Applicant;
    int ApplicantId = 0;
    QString Department;
    QString Reason;
    TLumoReturnCardType ReturnCardType = NomarlReturnCard;
    QList<TLumoCardProductsContext> CardList;
};

// Handing cards to another holder (the handler receives them).
struct TLumoHandCardApplyContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNum;
    QString Topic;
    platform::TDateTime ApplyTime;
    QString Applicant;
    int ApplicantId = 0;
    QString Department;
    QString DepartmentManager;
    int DepartmentManagerId = 0;
    QString HandlerName;
    int HandlerId = 0;
    QString Reason;
    QString handlerPhoneNum;
    QList<TLumoCardProductsContext> CardList;
};

// Reporting lost cards.
struct TLumoLostCardApplyContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNumber;
    QString Topic;
    QString Applicant;
    int ApplicantId = 0;
    platform::TDateTime ApplyTime;
    QString Department;
    bool BySystem = false;
    int CashierId = 0;
    QString CashierName;
    QString Reason;
    int CEOId = 0;
    int SalesServiceManagerId = 0;
    QString CEOName;
    QString SalesServiceManagerName;
    QList<TLumoLostCardApplyCardInfo> CardList;
};

// What the account, customer-asset and activity applications have in common.
struct TLumoAccountFormContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNum;
    QString Topic;
    platform::TDateTime ApplyTime;
    platform::TDateTime CreateTime;
    QString ApplicantName;
    int ApplicantId = 0;
    int CreatorId = 0;
    QString CreatorName;
    QString DepartmentName;
    int DepartmentId = 0;
    QString DepartmentManager;
    int DepartmentManagerId = 0;
    QString Reason;
    QString Suggestion;
    int ApplyStateId = 0;
    int ProcessErrorCode = 0;
    int LicenseType = 0; // an ordinal of TLumoLicenseType
};

// An overseas cloud account with products.
struct TLumoAccountApplyContext : TLumoAccountFormContext {
    QList<TLumoProductInfo> Products;
    TLumoCustomerInfo CustomerInfo;
};

// Domestic cloud accounts of a customer asset.
struct TLumoCustomerAssetApplyContext : TLumoAccountFormContext {
    QList<TLumoCustomerAssetInfo> Assets;
    TLumoCustomerInfo CustomerInfo;
    QList<TLumoProductInfo> Products;
};

// A trial-licence activity.
struct TLumoActivityApplyContext : TLumoAccountFormContext {
    QList<TLumoProductInfo> Products;
    TLumoActivityInfo ActivityInfo;
};

// Handing customer accounts to another member of staff (the receiver).
struct TLumoAccountHandOverContext {
    TLumoFormActionType FormActionType = fatSubmit;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QString FormNumber;
    int ApplicantId = 0;
    QString ApplicantName;
    int DepManagerId = 0;
    QString DepManagerName;
    QString Topic;
    platform::TDateTime CreateTime;
    platform::TDateTime ApplyTime;
    QString Reason;
    int DepartmentID = 0;
    QString DepartmentName;
    int ApplyStateId = 0;
    QString NextApproverIds; // loaded as the server lists them
    TLumoUserRoleType NextApproverRoleType = urApplior;
    int ProcessErrorCode = 0;
    QString Suggestion;
    int RecieverId = 0;
    QString RecieverName;
    QList<TLumoAccountInfo> AccountList;
};

// The cards given to one line of a card application.
struct TLumoCardApplyCardsItemContext {
    QString CardApplyCardDetailId;
    QList<TLumoCardInfo> DistributedCards;
};

// The cards distributed to the lines of a card application at its approval.
struct TLumoCardApplyCardsContext {
    QString CardApplyId;
    TLumoWorkFlowType WorkFlowType = wfBranchCardApply;
    QList<TLumoCardApplyCardsItemContext> CardApplyCard;
};

// The approval state of a loaded form, from which the frames decide which approval actions to offer.
struct TLumoApplyStateContext {
    TLumoApplyState ApplyState = aptTempStore;
    QString NextApproverIds; // user ids joined by bare commas
    TLumoUserRoleType NextApproverRoleType = urApplior;
    int ApproverNum = 0; // number of the current approval step
};

// The number of forms waiting for a user's approval.
struct TLumoUserUnApprovalInfo {
    int NotApprovalCount = 0;
};

} // namespace LumoFormApplyManagerNew
