/*
 * Implements the form by which a user hands cards over to a receiver, for filling in, approving
 * and viewing. Card rows come from a batch context, the card picker or a loaded application, and
 * FCachedDeviceId follows them as the list of card ids used against duplicates. LoadApply moves a
 * stored application from FApplyContext into the editors, and GatherApply moves the editors back
 * before FileApply sends that context. Two flags, batch and branch card manager, choose the
 * workflow type.
 */
#include "modules/apply/HandCardFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/CardLineColumns.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using namespace LumoApplyLines;
using LumoFormApplyManagerNew::TLumoCardProductsContext;
using platform::TDateTime;

namespace {

// These are positions in the FColumns list of the constructor and must keep its order. FillCardRow
// writes through colReturnTime and colRemark, so a column inserted in only one of the two places
// would send values to the wrong field.
enum TCardColumn {
    colSelected,
    colNum,
    colCardId,
    colDeviceNum,
    colCardType,
    colCardUse,
    colCardState,
    colReturnTime,
    colProductCount,
    colRemark
};

// Fixed settings handed to the base class. FetchIdAfterSubmit goes with FileApply, which leaves
// the application id empty.
TLumoApplyKind HandCardKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atHandleApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@交接锁申请");
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = false;
    kind.FetchIdAfterSubmit = true;
    kind.ApprovalSuccessText = QStringLiteral("执行审批成功");
    return kind;
}

} // namespace

// The branch card manager's flows apply on submit alone. A batch submitted by such a manager gives
// wfHandCard4Apply, while any other action on the same form gives wfHandCard2Apply. Types 2 and 4
// are the batch ones for either user, and LoadApply depends on that to restore the flag.
TLumoWorkFlowType THandCardFrame::HandCardWorkFlowType(TLumoFormActionType AAction, bool AIsBatchHand,
                                                       bool AIsBranchCardManager) {
    if (AAction == fatSubmit && AIsBranchCardManager)
        return AIsBatchHand ? wfHandCard4Apply : wfHandCard3Apply;
    return AIsBatchHand ? wfHandCard2Apply : wfHandCard1Apply;
}

// Limits the card picker to these eight states. The numbers come from the enum, so the condition
// follows a change in its values.
QString THandCardFrame::HandOverCardCondition() {
    return QStringLiteral("card_state_id in (%1,%2,%3,%4,%5,%6,%7,%8)")
        .arg(int(dstUse))
        .arg(int(dstPreSale))
        .arg(int(dstOther))
        .arg(int(dstSale))
        .arg(int(dstWaitingForRecovery))
        .arg(int(dstTemporaryStorage))
        .arg(int(dstCanAgainUse))
        .arg(int(dstStopUse));
}

// The column list is built before the constructor body because CreateLines takes the grid's
// columns from it. Each entry pairs a table field with the record member that Fill and Records
// carry over.
THandCardFrame::THandCardFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoLinesApplyFrame(owner, context, HandCardKind()),
      FColumns({{SelectedColumn()},
                {NumColumn()},
                CardLineColumns::CardId<TLumoCardProductsContext>("编号"),
                CardLineColumns::DeviceNum<TLumoCardProductsContext>(),
                CardLineColumns::CardType<TLumoCardProductsContext>(),
                CardLineColumns::CardUse<TLumoCardProductsContext>(),
                {{.Field = "card_state",
                  .Type = platform::ftInteger,
                  .Title = "状态",
                  .Text = [](const platform::TMemTableEh& table, int row,
                             int field) { return DeviceStateTypeNames()[int(table.AsInteger(row, field))]; },
                  .Hidden = true},
                 &TLumoCardProductsContext::CardState},
                {{.Field = "estimate_return_time",
                  .Type = platform::ftDateTime,
                  .Title = "预计归还时间",
                  .Text =
                      [](const platform::TMemTableEh& table, int row, int field) {
                          // Only the display falls back to the unset date; the cell keeps its
                          // value. A stored 0.0 is shown as 2019-12-31, and a real date appears
                          // without its time of day.
                          const TDateTime value = table.AsDateTime(row, field);
                          return (value.Value() > 0.1 ? value : TDateTime(UnsetReturnTime))
                              .Format(QStringLiteral("yyyy-mm-dd"));
                      }},
                 &TLumoCardProductsContext::ReturnTime},
                CardLineColumns::ProductCount<TLumoCardProductsContext>([this](int row) { ShowCardProducts(row); }),
                // Only what the user types is checked: a batch card brings its own remark along.
                CardLineColumns::Remark<TLumoCardProductsContext>()}) {
    FbedtDepartmentManager = NewButtonedEdit(this, "bedtDepartmentManager");
    FbedtHandler = NewButtonedEdit(this, "bedtHandler");
    FedtHandlerPhoneNum = NewEdit(this, "edtHandlerPhoneNum");
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepartmentManager);
    AddHeaderField(QStringLiteral("接收人："), FbedtHandler);
    AddHeaderField(QStringLiteral("接收人手机号："), FedtHandlerPhoneNum);
    BodyLayout()->addLayout(NewLinesBar(this, {{"btnAdd", acAdd()}, {"btnDel", acDel()}}));
    CreateLines("mtCards", "dgCards", FColumns.Columns());
    AddReasonMemos("mmoReasonContent", "pnlRemark", "memReasonRemark");

    LumoConnect(acAdd(), &QAction::triggered, this, &THandCardFrame::AddCards);
    LumoConnect(acDel(), &QAction::triggered, this, &THandCardFrame::DeleteCheckedCards);
    LumoConnect(FbedtDepartmentManager->RightButton(), &QAction::triggered, this,
                &THandCardFrame::PickDepartmentManager);
    LumoConnect(FbedtHandler->RightButton(), &QAction::triggered, this, &THandCardFrame::PickHandler);
    // The line actions are refreshed by the row count, so code that adds or deletes rows need not
    // do it.
    OnLineCountChanged([this] { UpdateLineActions(); });
}

// The batch cards are copied out of the context for InitNewUI to place in the grid. A frame opened
// with another kind of context, or none, keeps its present batch values.
void THandCardFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    if (auto* context = ContextAs<THandCardFrameContext>()) {
        FIsBatchHand = context->IsBatchHand();
        FBatchHandCards = context->BatchHandCards();
    }
    FIsBranchCardManager = TLumoSessionManager::Instance()->UserRoleTypes().Contains(urBranchCardManager);
    UpdateLineActions();
}

// Needs FIsBranchCardManager, which DoCreate sets. A branch card manager has no department manager
// above them on this form, so the field is fixed to the NoManager text with id 0. That text also
// lets the form pass the empty-field check in ValidateApply.
void THandCardFrame::SetDepartmentManagerForUser() {
    if (FIsBranchCardManager) {
        FbedtDepartmentManager->setText(NoManager);
        SetTag(FbedtDepartmentManager, 0);
        FbedtDepartmentManager->SetButtonedReadOnly(true);
        FbedtDepartmentManager->setEnabled(false);
    } else {
        FbedtDepartmentManager->SetButtonedReadOnly(false);
        FbedtDepartmentManager->setEnabled(true);
    }
}

// The batch cards go in without a duplicate check, as AppendCardRow does not consult the id list.
// The closing RenumberRows both numbers them and fills FCachedDeviceId, so that AddCards then
// skips them.
void THandCardFrame::InitNewUI() {
    TLumoLinesApplyFrame::InitNewUI();
    FpnlRemark->setVisible(false);
    SetDepartmentManagerForUser();
    for (const TLumoCardInfo& card : FBatchHandCards)
        AppendCardRow(card);
    RenumberRows();
}

void THandCardFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FReasonMemo, false);
    FpnlRemark->setVisible(false);
    SetDepartmentManagerForUser();
}

// Shared by the approval and view modes and by a submitted form. FRemarkMemo is left alone,
// because an approver still has to type in it.
void THandCardFrame::LockEditors() {
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtHandler}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    Lines()->SetReadOnly(true);
    FLines.HideCheckColumn();
    SetEditorReadOnly(FedtHandlerPhoneNum, true);
    SetEditorReadOnly(FReasonMemo, true);
}

// The approval memo starts empty and stays outside LockEditors; LockApprovalActions closes it
// later.
void THandCardFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    FRemarkMemo->clear();
    LockEditors();
}

void THandCardFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    FpnlRemark->setVisible(false);
}

// On failure nothing in the editors changes. The ids of the manager and the receiver travel as
// tags on their edits, where GatherApply reads them back.
bool THandCardFrame::LoadApply() {
    if (!FFormApplyManager->GetHandCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    ShowApplyHeader(FApplyContext.FormNum, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FbedtDepartmentManager->setText(FApplyContext.DepartmentManager);
    SetTag(FbedtDepartmentManager, FApplyContext.DepartmentManagerId);
    FbedtHandler->setText(FApplyContext.HandlerName);
    SetTag(FbedtHandler, FApplyContext.HandlerId);
    FedtHandlerPhoneNum->setText(FApplyContext.handlerPhoneNum);
    FReasonMemo->setPlainText(FApplyContext.Reason);
    // The batch flag is not read as a field of its own but derived from the stored workflow type:
    // 2 and 4 mean batch, so filing the application again keeps the choice.
    FIsBatchHand = FApplyContext.WorkFlowType == wfHandCard2Apply || FApplyContext.WorkFlowType == wfHandCard4Apply;
    FColumns.Fill(*Lines(), FApplyContext.CardList);
    // Filling the grid does not touch the id list, so it has to be rebuilt here before AddCards
    // can recognise the loaded cards.
    RenumberRows();
    return true;
}

// The application itself is read into a throwaway context, so a refresh of the state does not
// overwrite FApplyContext.
bool THandCardFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoHandCardApplyContext reloaded;
    return FFormApplyManager->GetHandCardApply(FApplyId, reloaded, AStateContext);
}

// Unlike a card from the picker, a batch card keeps its own remark here.
void THandCardFrame::AppendCardRow(const TLumoCardInfo& ACard) {
    FillCardRow(CardLineColumns::AppendCard(*Lines(), ACard), ACard, ACard.Remark);
}

// A return time of 0.0 is not written, and the column's text function then supplies the date to
// show for an unset cell.
void THandCardFrame::FillCardRow(int ARow, const TLumoCardInfo& ACard, const QString& ARemark) {
    if (ACard.ReturnTime.Value() != 0.0)
        Lines()->SetDateTime(ARow, colReturnTime, ACard.ReturnTime);
    Lines()->SetText(ARow, colRemark, ARemark);
}

void THandCardFrame::RenumberRows() { FCachedDeviceId = CardLineColumns::RenumberCards(*Lines()); }

// Cancelling the picker leaves the grid and FCachedDeviceId unchanged.
void THandCardFrame::AddCards() {
    QList<TLumoCardInfo> cards;
    if (!TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), HandOverCardCondition(),
                                          cards, false, false, gduGeneric))
        return;
    // A card already in the grid is skipped silently; a picked card starts without a remark.
    CardLineColumns::AddCards(*Lines(), FCachedDeviceId, cards,
                              [this](int row, const TLumoCardInfo& card) { FillCardRow(row, card, QString()); });
}

void THandCardFrame::ShowCardProducts(int ARow) { CardLineColumns::ShowCardProducts(*Lines(), ARow); }

void THandCardFrame::DeleteCheckedCards() { CardLineColumns::DeleteCheckedCards(*Lines(), FCachedDeviceId); }

void THandCardFrame::PickDepartmentManager() { PickUser(FbedtDepartmentManager, {urDepartmentManager}); }

// The phone number is replaced only after a successful pick, and the user can still edit it
// afterwards.
void THandCardFrame::PickHandler() {
    TLumoUserInfo user;
    if (PickUser(FbedtHandler, {}, &user))
        FedtHandlerPhoneNum->setText(user.UserPhone);
}

// The first failing check decides the message, so the user sees one problem at a time; an empty
// message means valid. A reason of 500 characters passes and 501 fails. The phone is tested for
// being empty before its format, which gives a blank field the message about a missing entry.
bool THandCardFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    if (FbedtDepartmentManager->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("部门经理"));
    else if (Tag(FbedtDepartmentManager) == TLumoSessionManager::Instance()->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FReasonMemo->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    else if (FbedtHandler->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("接收人"));
    else if (Lines()->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    else if (FedtHandlerPhoneNum->text().isEmpty())
        AMessage = Incomplete(QStringLiteral("接收人手机号"));
    else if (!IsMobileNumber(FedtHandlerPhoneNum->text()))
        AMessage = QStringLiteral("手机格式不正确，请检查");
    return AMessage.isEmpty();
}

// Copies what is on screen into FApplyContext, including the tags as user ids. CardList is
// replaced by the current rows, so deleted cards drop out. FileApply sends this context and adds
// only the action and workflow type, so gathering has to come first.
void THandCardFrame::GatherApply() {
    TakeApplyHeader(FApplyContext.FormNum, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FApplyContext.DepartmentManager = FbedtDepartmentManager->text();
    FApplyContext.DepartmentManagerId = Tag(FbedtDepartmentManager);
    FApplyContext.HandlerName = FbedtHandler->text();
    FApplyContext.HandlerId = Tag(FbedtHandler);
    FApplyContext.Reason = FReasonMemo->toPlainText();
    FApplyContext.handlerPhoneNum = FedtHandlerPhoneNum->text();
    FApplyContext.CardList = FColumns.Records(*Lines());
}

// The workflow type is worked out anew for each filing, since storing and submitting the same form
// can differ. AApplyId is only cleared here, and the result tells whether the call succeeded.
bool THandCardFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    FApplyContext.WorkFlowType = HandCardWorkFlowType(AAction, FIsBatchHand, FIsBranchCardManager);
    // A manager for the one call, as every filing of this kind does.
    return std::make_unique<TLumoFormApplyNewManager>()->HandCardApply(FApplyContext);
}

// Passes on the batch flag alone, not the batch cards. A context of another type is left as it is.
void THandCardFrame::CopyKindParams(TBaseApplyFrameContext& AContext) const {
    if (auto* context = dynamic_cast<THandCardFrameContext*>(&AContext))
        context->SetIsBatchHand(FIsBatchHand);
}

void THandCardFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    SetEditorReadOnly(FRemarkMemo, true);
}

// The phone edit is disabled on top of the read-only state that LockEditors gives it.
void THandCardFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    LockEditors();
    FedtHandlerPhoneNum->setEnabled(false);
}
