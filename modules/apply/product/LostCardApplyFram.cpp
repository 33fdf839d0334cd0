/*
 * Runs the form that reports cards as lost, from picking cards and entering amounts to checking,
 * filing and approval. The constructor builds the controls and columns, and the Init methods fit
 * them to a new, edited, approved or viewed form. LoadApply carries FApplyContext into the
 * controls and GatherApply carries them back; FileApply sends the context as it stands, so
 * gathering must come before it. The by-system tick and the user's branch together choose the
 * workflow type, and the tick also decides whether a manager must be named. LockEditors ends
 * editing for approval, viewing and submitted forms.
 */
#include "modules/apply/product/LostCardApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/CardLineColumns.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using namespace LumoApplyLines;
using platform::TDateTime;

namespace {

const QString AlreadySubmitted = QStringLiteral("此锁号的丢锁申请已提交，请更换锁号或关闭当前表单");
constexpr qint64 AmountMaximum = 99999999;
const QString ProductAmountRange = QStringLiteral("产品金额请填写 1-99999999 之间的整数");

TLumoApplyKind LostCardKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atLostApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@丢锁申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = false;
    // FileApply hands back an empty id, because the filing call answers with just a result and a
    // flag; the id has to be fetched separately.
    kind.FetchIdAfterSubmit = true;
    kind.RejectSuccessText = QStringLiteral("执行审批成功");
    return kind;
}

} // namespace

// Four types come from two answers: a branch user gets 5 by system and 6 through a manager,
// another user gets 1 and 2. GatherApply and InitEditUI both use this, so an edited form follows
// the same choice as a filed one.
TLumoWorkFlowType TLostCardApplyFrame::LostCardWorkFlowType(bool ABySystem, bool AIsUserBranch) {
    if (AIsUserBranch)
        return ABySystem ? wfLostCard5Apply : wfLostCard6Apply;
    return ABySystem ? wfLostCard1Apply : wfLostCard2Apply;
}

QString TLostCardApplyFrame::CardCondition() {
    // The states enter the text as integers, and the blanks at both ends let it be joined to other
    // query text.
    return QStringLiteral(" card_state_id in (%1, %2, %3, %4, %5, %6, %7) ")
        .arg(int(dstUse))
        .arg(int(dstSale))
        .arg(int(dstOther))
        .arg(int(dstWaitingForRecovery))
        .arg(int(dstTemporaryStorage))
        .arg(int(dstCanAgainUse))
        .arg(int(dstStopUse));
}

TLumoCellEditor TLostCardApplyFrame::LostUserEditor() {
    // The lambdas run later, on a click or when the cell is offered. This method is called while
    // FColumns is being initialised, before FLinesLocked has its value, so it must not read that
    // field directly.
    TLumoCellEditor editor = TLumoCellEditor::Button([this](int row) { dgCardsColumns8EditButtonClick(row); });
    // A locked form keeps its lost users: the button goes with the editing.
    editor.Offered = [this](int) { return !FLinesLocked; };
    return editor;
}

TLostCardApplyFrame::TLostCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoLinesApplyFrame(owner, context, LostCardKind()),
      FColumns({{SelectedColumn()},
                {NumColumn()},
                CardLineColumns::DeviceNum<TLumoLostCardApplyCardInfo>(),
                CardLineColumns::CardType<TLumoLostCardApplyCardInfo>(),
                CardLineColumns::CardUse<TLumoLostCardApplyCardInfo>(),
                CardLineColumns::ProductCount<TLumoLostCardApplyCardInfo>(
                    [this](int row) { dgCardsColumns5EditButtonClick(row); }, false),
                {{.Field = "product_amount",
                  .Type = platform::ftInteger,
                  .Title = "产品金额",
                  .Editable = true,
                  .Check = WholeNumberIn(1, AmountMaximum, ProductAmountRange)},
                 &TLumoLostCardApplyCardInfo::ProductAmount},
                {{.Field = "fine_amount",
                  .Type = platform::ftInteger,
                  .Title = "罚款金额",
                  .Editable = true,
                  .Check = WholeNumberIn(0, AmountMaximum, QStringLiteral("罚款金额请填写 0-99999999 之间的整数"))},
                 &TLumoLostCardApplyCardInfo::FineAmount},
                {{.Field = "lost_user_name", .Type = platform::ftString, .Title = "丢锁人", .Editor = LostUserEditor()},
                 &TLumoLostCardApplyCardInfo::LostUserName},
                CardLineColumns::Remark<TLumoLostCardApplyCardInfo>(),
                CardLineColumns::CardId<TLumoLostCardApplyCardInfo>(),
                {{.Field = "card_state", .Type = platform::ftInteger, .Hidden = true},
                 &TLumoLostCardApplyCardInfo::CardState},
                {{.Field = "lost_user_id", .Type = platform::ftInteger, .Hidden = true},
                 &TLumoLostCardApplyCardInfo::LostUserId}}) {
    FacBySystem = NewAction(acMain(), "acBySystem", QStringLiteral("系统处理"));
    FacBySystem->setCheckable(true);
    FcbBySystem = new QCheckBox(FacBySystem->text(), this);
    FcbBySystem->setObjectName(QStringLiteral("cbBySystem"));
    FbedtManager = NewButtonedEdit(this, "bedtManager");
    acDel()->setObjectName(QStringLiteral("acDelete"));
    AddHeaderField(QString(), FbedtManager);
    // The label is found by position: the editor just added is the last item and its label the one
    // before it, for example 8 and 9 of ten. This must stay between the two AddHeaderField calls,
    // as the next field would shift the positions.
    FlblManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    FlblManager->setObjectName(QStringLiteral("lblManager"));
    AddHeaderField(QString(), FcbBySystem);
    BodyLayout()->addLayout(NewLinesBar(this, {{"btnAdd", acAdd()}, {"btnDelete", acDel()}}));
    CreateLines("mtCards", "dgCards", FColumns.Columns());
    AddReasonMemos("mmoReasonContent", "pnlRemark", "memReasonRemark");

    LumoConnect(acAdd(), &QAction::triggered, this, &TLostCardApplyFrame::AddCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TLostCardApplyFrame::DeleteCheckedCards);
    LumoConnect(FbedtManager->RightButton(), &QAction::triggered, this, &TLostCardApplyFrame::PickManager);
    // The box and the action mirror each other. Qt emits toggled only when the state really
    // changes, so the pair settles after one round instead of calling each other endlessly.
    // BySystemChanged hangs on the action, and so also runs when code sets the tick.
    LumoConnect(FcbBySystem, &QCheckBox::toggled, FacBySystem, &QAction::setChecked);
    LumoConnect(FacBySystem, &QAction::toggled, FcbBySystem, &QCheckBox::setChecked);
    LumoConnect(FacBySystem, &QAction::toggled, this, &TLostCardApplyFrame::BySystemChanged);
}

TLostCardApplyFrame::~TLostCardApplyFrame() = default;

void TLostCardApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FCacheDeviceId.clear();
    // Both starting types are by-system ones, in keeping with the tick that InitKindUI sets.
    FApplyContext.WorkFlowType = FManager.RoleForSessionUser() ? wfLostCard5Apply : wfLostCard1Apply;
}

void TLostCardApplyFrame::InitKindUI() {
    TLumoLinesApplyFrame::InitKindUI();
    FacBySystem->setChecked(true);
    // Called directly as well, because setChecked emits nothing when the action is already ticked,
    // and the manager field must be set in that case too.
    BySystemChanged();
}

void TLostCardApplyFrame::InitUI() {
    TLumoApplyFrame::InitUI();
    ApplyManagerFromContext();
    acRefresh()->setVisible(false);
}

void TLostCardApplyFrame::InitNewUI() {
    TLumoLinesApplyFrame::InitNewUI();
    FpnlRemark->setVisible(false);
}

void TLostCardApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FReasonMemo, false);
    FpnlRemark->setVisible(false);
    // The type is worked out again from the context's by-system flag and the branch of the
    // signed-in user, replacing the one the context held.
    FApplyContext.WorkFlowType =
        LostCardWorkFlowType(FApplyContext.BySystem, TLumoSessionManager::Instance()->IsUserBranch());
}

// FLinesLocked stops the lost-user picker, which is separate from the grid's own editing. The box
// and the action are disabled one by one because their connections carry the tick alone. No method
// of this class sets the flag back to false.
void TLostCardApplyFrame::LockEditors() {
    FLinesLocked = true;
    FcbBySystem->setEnabled(false);
    FacBySystem->setEnabled(false);
    FbedtManager->setEnabled(false);
    FbedtManager->SetButtonedReadOnly(true);
    SetEditorReadOnly(FReasonMemo, true);
    FLines.HideCheckColumn();
    FLines.SetEditable(false);
}

void TLostCardApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    LockEditors();
    // Agree and reject are not in this list, so they stay as the base class left them; InitViewUI
    // hides them. The remark panel is shown in this mode and hidden in the other three.
    SetActionsVisible({acAdd(), acDel(), acStore(), acSubmit(), acRevoke(), acCopy(), acUse()}, false);
    FpnlRemark->setVisible(true);
}

void TLostCardApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), acAgree(), acReject(), acStore(), acSubmit()}, false);
    FpnlRemark->setVisible(false);
}

// Types 1 and 2 take the CEO as manager, types 3 to 6 the sales-service manager; another type
// loads nothing. Types 1, 3 and 5 are shown without a manager. For example, type 6 loads the
// sales-service manager and shows the name. The caption is set last because it reads the role from
// FManager.
void TLostCardApplyFrame::ApplyManagerFromContext() {
    const TLumoWorkFlowType type = FApplyContext.WorkFlowType;
    if (type == wfLostCard1Apply || type == wfLostCard2Apply)
        FManager.LoadFrom(FApplyContext, urCEO);
    else if (type == wfLostCard3Apply || type == wfLostCard4Apply || type == wfLostCard5Apply ||
             type == wfLostCard6Apply)
        FManager.LoadFrom(FApplyContext, urSalesServiceManager);
    const bool none = type == wfLostCard1Apply || type == wfLostCard3Apply || type == wfLostCard5Apply;
    FManager.ShowIn(FbedtManager, !none);
    FlblManager->setText(ManagerCaption(FManager.Role));
}

void TLostCardApplyFrame::BySystemChanged() { FManager.EnableIn(FbedtManager, !FacBySystem->isChecked()); }

// A failed fetch returns before any control is touched. Setting the tick may run BySystemChanged,
// which enables or disables the manager field. The rows are renumbered after the fill, so that
// FCacheDeviceId is built from the lines just loaded.
bool TLostCardApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetLostCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    ShowApplyHeader(FApplyContext.FormNumber, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FReasonMemo->setPlainText(FApplyContext.Reason);
    FacBySystem->setChecked(FApplyContext.BySystem);
    FColumns.Fill(*Lines(), FApplyContext.CardList);
    RenumberCards();
    return true;
}

bool TLostCardApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    // The fetch goes into a scratch context, so that refreshing the state does not overwrite what
    // FApplyContext holds.
    TLumoLostCardApplyContext reloaded;
    return FFormApplyManager->GetLostCardApply(FApplyId, reloaded, AStateContext);
}

void TLostCardApplyFrame::RenumberCards() { FCacheDeviceId = CardLineColumns::RenumberCards(*Lines()); }

// The picker is limited to the signed-in user's cards in the states of CardCondition, and leaving
// it without a choice changes nothing. Each added row starts with both amounts at 1, which their
// cell checks accept, and with the card's own user as the one who lost it.
void TLostCardApplyFrame::AddCards() {
    QList<TLumoCardInfo> cards;
    if (!TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), CardCondition(), cards,
                                          false, false, gduGeneric))
        return;
    CardLineColumns::AddCards(*Lines(), FCacheDeviceId, cards, [this](int row, const TLumoCardInfo& card) {
        Lines()->SetInteger(row, colProductAmount, 1);
        Lines()->SetInteger(row, colFineAmount, 1);
        Lines()->SetText(row, colLostUserName, card.UserName);
        Lines()->SetInteger(row, colLostUserId, card.UserId);
    });
}

void TLostCardApplyFrame::DeleteCheckedCards() { CardLineColumns::DeleteCheckedCards(*Lines(), FCacheDeviceId); }

void TLostCardApplyFrame::PickManager() { FManager.Pick(FbedtManager); }

void TLostCardApplyFrame::dgCardsColumns5EditButtonClick(int ARow) {
    CardLineColumns::ShowCardProducts(*Lines(), ARow);
}

// With three lines, rows 0 to 2 pass the guard. A cancelled or empty choice keeps the present
// user; of several chosen users the first is taken. Name and id are written together, because the
// grid shows the name while validation looks at the id.
void TLostCardApplyFrame::dgCardsColumns8EditButtonClick(int ARow) {
    if (FLinesLocked || ARow < 0 || ARow >= Lines()->RecordCount())
        return;
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({}, users) || users.isEmpty())
        return;
    Lines()->SetText(ARow, colLostUserName, users.first().UserName);
    Lines()->SetInteger(ARow, colLostUserId, users.first().UserId);
}

// The first broken rule gives the message, and an empty message means the form passes. A reason of
// 500 characters is accepted and one of 501 refused. The manager is looked at only without the
// by-system tick, and the placeholder NoManager counts as missing.
bool TLostCardApplyFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    const QString manager = FbedtManager->text().trimmed();
    if (FReasonMemo->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    else if (!FacBySystem->isChecked() && (manager.isEmpty() || manager == NoManager))
        AMessage = Incomplete(ManagerFieldName(TLumoSessionManager::Instance()->IsUserBranch()));
    else if (Lines()->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    // Missing values in all rows are reported before amounts out of range: if row 0 has amount 0
    // and row 1 has no lost user, the message is about the lost user. An id of 0 counts as no
    // user.
    for (int row = 0; AMessage.isEmpty() && row < Lines()->RecordCount(); ++row) {
        if (Lines()->IsNull(row, colLostUserId) || Lines()->AsInteger(row, colLostUserId) == 0)
            AMessage = Incomplete(QStringLiteral("丢锁人"));
        else if (Lines()->IsNull(row, colProductAmount))
            AMessage = Incomplete(QStringLiteral("产品金额"));
        else if (Lines()->IsNull(row, colFineAmount))
            AMessage = Incomplete(QStringLiteral("罚款金额"));
    }
    // A refused amount edit leaves 0 in the row; only what the cell accepts is filed.
    for (int row = 0; AMessage.isEmpty() && row < Lines()->RecordCount(); ++row) {
        const qint64 amount = Lines()->AsInteger(row, colProductAmount);
        if (amount < 1 || amount > AmountMaximum)
            AMessage = ProductAmountRange;
    }
    return AMessage.isEmpty();
}

// BySystem must be taken from the action before the workflow type is computed from it. An unticked
// form of a branch user thus files under type 6. The card list is rebuilt from the table, so rows
// deleted in the grid are not filed.
void TLostCardApplyFrame::GatherApply() {
    TakeApplyHeader(FApplyContext.FormNumber, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FApplyContext.BySystem = FacBySystem->isChecked();
    FApplyContext.Reason = FReasonMemo->toPlainText();
    FManager.StoreInto(FApplyContext);
    FApplyContext.WorkFlowType =
        LostCardWorkFlowType(FApplyContext.BySystem, TLumoSessionManager::Instance()->IsUserBranch());
    FApplyContext.CardList = FColumns.Records(*Lines());
}

bool TLostCardApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    // Cleared before each call, so that RepeatedFilingText does not report a repeat left over from
    // an earlier attempt.
    FAlreadySubmitted = false;
    return FFormApplyManager->LostCardApply(FApplyContext, FAlreadySubmitted);
}

// An empty text means that the last filing was not marked as a repeat.
QString TLostCardApplyFrame::RepeatedFilingText() const { return FAlreadySubmitted ? AlreadySubmitted : QString(); }

// The buttons stay visible but disabled, and the remark can still be read.
void TLostCardApplyFrame::LockApprovalActions() {
    SetActionsEnabled({acAgree(), acReject()}, false);
    SetEditorReadOnly(FRemarkMemo, true);
}

// Add and delete are disabled here, since LockEditors covers the fields and the grid but not these
// actions.
void TLostCardApplyFrame::LockSubmittedForm() {
    SetActionsEnabled({acSubmit(), acStore(), acCopy(), acAdd(), acDel()}, false);
    LockEditors();
    SetFieldColor(FbedtManager, clInfoBk);
}
