// The card application in approval and view: the step's actions, the distribution of stock cards
// to the lines at the manufacturing step and its consent, the owner's withdrawal and copy.
#include "modules/apply/card/CardApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "modules/apply/card/CardApplyColumns.h"
#include "modules/apply/card/CardApplyRules.h"
#include "modules/pickers/card/CardDataViewFram.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using namespace CardApplyColumns;
using namespace LumoModuleWidgets;
using LumoDataIntfsNew::TLumoCardApplyDistributedCard;
using LumoDataIntfsNew::TLumoDistributedCard;
using LumoPromptUtils::ShowInfo;

// Compares only the role the current step waits for. Whether the signed-in user may act on that
// step is decided separately by MayActOnStep.
bool TCardApplyFrame::IsStepRole(TLumoUserRoleType ARole) const {
    return FApplyStateContext.NextApproverRoleType == ARole;
}

// Shared by approval and view mode, and run as the last step of both. It leaves FcbCardFlag alone,
// so the combo box that ApplyApprovalDecision opens for the manufacturing step stays open.
void TCardApplyFrame::LockEditorsForReview() {
    for (QLineEdit* edit : {edtFormNum(), edtTopic(), edtApplyTime(), edtDepartment()})
        SetEditorReadOnly(edit, true);
    for (TLumoButtonedEdit* edit : {FbtnApplicant, FbedtDepManager, FbtndtCustomer, FbedtManager})
        edit->SetButtonedReadOnly(true);
    SetComboReadOnly(FcbCardUse, true);
    FedtCreator->setEnabled(false);
    FbedtDepManager->setEnabled(false);
    FedtReturnTime->setEnabled(false);
    SetFieldColor(FedtReturnTime, clInfoBk);
    // The grid stays enabled so that its rows remain usable, while the table's read-only flag
    // below guards the data.
    FdgCardApply->setEnabled(true);
    FdgCardApply->SetShowChecked(false);
    FdgCardApply->setColumnHidden(colSelected, true);
    FmtCardApply->SetReadOnly(true);
    SetActionsVisible({acAdd(), acDel(), FacBatchProduct, acSelectAll(), acSubmit(), acStore()}, false);
    // Each form type hides or disables what it has no use for: the branch form loses its
    // department manager, product count and return time, the personal form only the product count,
    // and the product form keeps its columns but disables customer and manager.
    switch (FCardApplyType) {
    case catOrgCardApply:
        FbedtDepManager->setVisible(false);
        FlblDepManager->setVisible(false);
        FdgCardApply->setColumnHidden(colProductCount, true);
        FdgCardApply->setColumnHidden(colReturnTime, true);
        break;
    case catPersonCardApply:
        FdgCardApply->setColumnHidden(colProductCount, true);
        break;
    case catPersonCardproductApply:
        FbtndtCustomer->setEnabled(false);
        FbedtManager->setEnabled(false);
        break;
    }
}

void TCardApplyFrame::InitApprovalUI() {
    // Without a loaded record there is nothing to decide on, so the remaining setup is skipped.
    if (!LoadStoredApply())
        return;
    FpnlLblApplyReason->setVisible(true);
    FpnlMemApplyReason->setVisible(true);
    // A finished application accepts no more remarks, so caption and memo disappear together.
    if (FApplyStateContext.ApplyState == asApprovalCompleted || FApplyStateContext.ApplyState == asApprovalReject) {
        FpnlLblApplyRemark->setVisible(false);
        FpnlMemApplyRemark->setVisible(false);
    }
    // Starts the approver's remark empty.
    FmemApplyRemark->clear();
    // One item per row, in row order; loaded items keep their place.
    FDistributedCards.CardApplyCard.resize(FmtCardApply->RecordCount());
    // Set here as well as in OpenDistributedCards, so the distribution names its application even
    // if no row is opened.
    FDistributedCards.CardApplyId = ApplyId();
    ApplyApprovalDecision();
    SetActionsVisible({acRevoke(), acCopy()}, false);
    LockEditorsForReview();
}

void TCardApplyFrame::ApplyApprovalDecision() {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    const TLumoApplyStateContext& state = FApplyStateContext;
    // Weighs the step's approver number, role and ids against the signed-in user. If the user may
    // not act, all editing and approval actions are hidden and the function returns before any
    // step-specific control is opened.
    if (!CardApplyRules::MayActOnStep(ApprovalNum(), state.ApproverNum, state.NextApproverRoleType,
                                      state.NextApproverIds, session->UserId(), session->UserRoleTypes())) {
        SetActionsVisible({acUse(), acAgree(), acReject(), acAdd(), acDel(), FacBatchProduct, acSubmit(), acStore()},
                          false);
        return;
    }
    // Which buttons a step offers depends on form type, workflow and role together; the rule sits
    // in CardApplyRules and is only carried out here.
    const CardApplyRules::TStepActions actions =
        CardApplyRules::StepActions(FCardApplyType, FCardApplyContext.WorkFlowType, state.NextApproverRoleType);
    acAgree()->setVisible(actions.Agree);
    acReject()->setVisible(actions.Reject);
    acUse()->setVisible(actions.Use);
    if (actions.HideRemark) {
        FpnlLblApplyRemark->setVisible(false);
        FpnlMemApplyRemark->setVisible(false);
    }
    // The card flag is chosen at the manufacturing step, and Agree insists on a choice there. The
    // palette is reset before colouring, so an earlier read-only look doesn't linger.
    if (IsStepRole(urManufacturingManager)) {
        SetComboReadOnly(FcbCardFlag, false);
        FcbCardFlag->setPalette(QPalette());
        SetFieldColor(FcbCardFlag, clMoneyGreen);
    }
}

void TCardApplyFrame::InitViewUI() {
    if (!LoadStoredApply())
        return;
    for (QWidget* panel : {FpnlLblApplyRemark, FpnlMemApplyRemark})
        panel->setVisible(false);
    FpnlLblApplyReason->setVisible(true);
    FpnlMemApplyReason->setVisible(true);
    SetActionsVisible({acSubmit(), acStore(), acAgree(), acReject(), acUse()}, false);
    // Comes after the approval actions were hidden, as it may show withdrawal and copying again
    // for the owner.
    ApplyViewDecision();
    LockEditorsForReview();
}

void TCardApplyFrame::ApplyViewDecision() {
    // Withdrawal as for every kind, with the creator as owner; the creator may copy the form
    // whatever its state (a branch form's creator is its applicant).
    TLumoApplyFrame::ApplyViewDecision();
    const int userId = TLumoSessionManager::Instance()->UserId();
    const int owner = FCardApplyType == catOrgCardApply ? FCardApplyContext.ApplicantId : FCardApplyContext.CreatorId;
    acCopy()->setVisible(owner == userId);
    acCopy()->setEnabled(owner == userId);
}

// True only while the user can still agree to the manufacturing step; once acAgree is hidden or
// disabled, rows can only be viewed. ARow is checked against the upper bounds alone, so callers
// must rule out negative rows first, as both callers here do.
bool TCardApplyFrame::DistributesTo(int ARow) const {
    return ApplyMode() == amApproval && acAgree()->isVisible() && acAgree()->isEnabled() &&
           IsStepRole(urManufacturingManager) && ARow < FDistributedCards.CardApplyCard.size() &&
           ARow < FCardApplyContext.CardList.size();
}

bool TCardApplyFrame::OffersDistributedCards(int ARow) const {
    // A form still being written has no distribution to show, whatever its rows hold.
    if (ARow < 0 || ARow >= FmtCardApply->RecordCount() || ApplyMode() == amNew || ApplyMode() == amEdit)
        return false;
    if (DistributesTo(ARow))
        return true;
    // Stored cards are found by detail id, not by row position, and a row whose item has no cards
    // offers nothing.
    const QString detailId = FmtCardApply->AsString(ARow, colDetailId);
    for (const auto& item : FDistributedCards.CardApplyCard)
        if (item.CardApplyCardDetailId == detailId && !item.DistributedCards.isEmpty())
            return true;
    return false;
}

// Has two paths for one click: at the open manufacturing step it lets the user pick cards for the
// row, otherwise it shows the cards already distributed to it.
void TCardApplyFrame::OpenDistributedCards(int ARow) {
    if (ARow < 0 || ARow >= FmtCardApply->RecordCount())
        return;
    const QString detailId = FmtCardApply->AsString(ARow, colDetailId);
    if (!DistributesTo(ARow)) {
        for (const auto& item : FDistributedCards.CardApplyCard)
            if (item.CardApplyCardDetailId == detailId && !item.DistributedCards.isEmpty())
                TCardDataViewFrame::Execute(item.DistributedCards);
        return;
    }
    // Collects the cards taken by the other rows so that one card isn't handed out twice. With
    // three rows and ARow = 1, the ids of rows 0 and 2 are gathered; the row's own cards go to the
    // picker separately as its present choice.
    QList<int> otherIds;
    for (int row = 0; row < FDistributedCards.CardApplyCard.size(); ++row)
        if (row != ARow)
            for (const TLumoCardInfo& card : FDistributedCards.CardApplyCard.at(row).DistributedCards)
                otherIds << card.CardId;
    const auto& line = FCardApplyContext.CardList.at(ARow);
    FDistributedCards.CardApplyId = ApplyId();
    FDistributedCards.WorkFlowType = FCardApplyContext.WorkFlowType;
    auto& item = FDistributedCards.CardApplyCard[ARow];
    QList<TLumoCardInfo> picked;
    // Cancelling returns before anything is cleared, so the row keeps its earlier cards and count.
    if (!TCardSelectFrame::Execute(CardApplyRules::DistributionCondition(line.CardUse, line.CardType, otherIds),
                                   line.CardUse, line.CardType, item.DistributedCards, picked))
        return;
    // Old cards and count are dropped first, so confirming with nothing picked really empties the
    // row and leaves its count at 0.
    item.DistributedCards.clear();
    FmtCardApply->SetInteger(ARow, colDeviceNum, 0);
    if (!picked.isEmpty()) {
        item.CardApplyCardDetailId = detailId;
        item.DistributedCards = picked;
        // Keeps the count equal to the number of cards held, because Agree compares this column
        // with the requested amount and doesn't look at the list itself.
        FmtCardApply->SetInteger(ARow, colDeviceNum, picked.size());
    }
}

void TCardApplyFrame::Agree() {
    // Only the manufacturing step has conditions; agreement at any other step is posted at once.
    if (IsStepRole(urManufacturingManager)) {
        // Every row must match exactly. A row asking for 3 cards with 2 assigned stops the
        // approval, and so would 4 assigned.
        for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
            if (FmtCardApply->AsInteger(row, colCardCount) != FmtCardApply->AsInteger(row, colDeviceNum)) {
                ShowInfo(QStringLiteral("已分配的锁数量和申请的数量不一致"));
                return;
            }
        // Qt reports index -1 when nothing is selected. Both combo boxes must have a choice,
        // because NewExtendData reads their data without checking and an unselected one would be
        // sent as 0.
        if (FcbCostAttribution->currentIndex() < 0) {
            ShowInfo(QStringLiteral("请选择费用归属"));
            return;
        }
        if (FcbCardFlag->currentIndex() < 0) {
            ShowInfo(QStringLiteral("请选择锁标识"));
            return;
        }
    }
    PostApproval(atAgree);
}

// Builds the extra data for agreeing at the manufacturing step and returns null for every other
// action or step. The caller owns the returned object.
std::unique_ptr<TLumoWireObject> TCardApplyFrame::NewExtendData(TLumoActionType AAction) {
    if (AAction != atAgree || !IsStepRole(urManufacturingManager))
        return nullptr;
    auto data = std::make_unique<TLumoCardApplyDistributedCard>();
    data->SetCardFlag(TLumoDeviceFlag(FcbCardFlag->currentData().toInt()));
    // The receiving field is text, so the numeric code is sent in decimal form.
    data->SetCostAttributionCode(QString::number(FcbCostAttribution->currentData().toInt()));
    // Produces one line per item in row order, even for an item without cards, whose card list is
    // then empty.
    for (const auto& item : FDistributedCards.CardApplyCard) {
        TLumoDistributedCard& line = data->DistributedCardList().Add();
        line.SetCardApplyCardDetailId(item.CardApplyCardDetailId);
        for (const TLumoCardInfo& card : item.DistributedCards) {
            // Add() creates the entry inside the message and returns a reference to it, so the
            // setters fill the entry in place.
            TLumoCard& sent = line.DistributedCardsInfo().Add();
            sent.SetDeviceNum(card.DeviceNum);
            sent.SetDeviceType(card.DeviceType);
            sent.SetDeviceUse(card.DeviceUse);
            sent.SetReturnTime(card.ReturnTime);
            sent.SetCountryName(card.CountryName);
            sent.SetCardID(card.CardId);
            sent.SetCardState(card.CardState);
        }
    }
    return data;
}

void TCardApplyFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    // The base lock is extended to withdrawal, the remark and the two manufacturing choices, so
    // nothing entered for the step can change after it was decided.
    acRevoke()->setEnabled(false);
    SetEditorReadOnly(FmemApplyRemark, true);
    for (QComboBox* combo : {FcbCardFlag, FcbCostAttribution})
        SetComboReadOnly(combo, true);
    FedtCostAttribution->setEnabled(false);
    SetEditorReadOnly(FedtCostAttribution, true);
}

void TCardApplyFrame::Revoke() {
    QString message;
    FFormApplyManager->RevokeApplyForm(atCardApply, ApplyId(), ApplyWorkFlowType(), message);
    // Shows the text the call filled in, then disables the action so this frame can't send the
    // withdrawal again.
    ShowInfo(message);
    acRevoke()->setEnabled(false);
}

TOrgCardApplyFrame::TOrgCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TCardApplyFrame(owner, context, catOrgCardApply) {}

void TOrgCardApplyFrame::DoCreate() {
    // A branch form from the menu is always a new one.
    FForceNew = true;
    TCardApplyFrame::DoCreate();
    // Set again after the base creation, so the type is the branch form's whatever happened there;
    // the two classes below do likewise with their own types.
    FCardApplyType = catOrgCardApply;
}

TPersonCardApplyFrame::TPersonCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TCardApplyFrame(owner, context, catPersonCardApply) {}

void TPersonCardApplyFrame::DoCreate() {
    TCardApplyFrame::DoCreate();
    FCardApplyType = catPersonCardApply;
}

TPersonCardProductsApplyFrame::TPersonCardProductsApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TCardApplyFrame(owner, context, catPersonCardproductApply) {}

void TPersonCardProductsApplyFrame::DoCreate() {
    TCardApplyFrame::DoCreate();
    FCardApplyType = catPersonCardproductApply;
}
