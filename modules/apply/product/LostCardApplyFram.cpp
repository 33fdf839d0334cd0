#include "modules/apply/product/LostCardApplyFram.h"
#include "shell/frames/LumoConnect.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/product/CardKindLinesModel.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

const QString AlreadySubmitted = QStringLiteral("此锁号的丢锁申请已提交，请更换锁号或关闭当前表单");
constexpr qint64 AmountMaximum = 99999999;

TLumoApplyKind LostCardKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atLostApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@丢锁申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = false;
    kind.FetchIdAfterSubmit = true;
    return kind;
}

} // namespace

TLumoWorkFlowType TLostCardApplyFrame::LostCardWorkFlowType(bool ABySystem, bool AIsUserBranch) {
    if (AIsUserBranch)
        return ABySystem ? wfLostCard5Apply : wfLostCard6Apply;
    return ABySystem ? wfLostCard1Apply : wfLostCard2Apply;
}

QString TLostCardApplyFrame::CardCondition() {
    return QStringLiteral(" card_state_id in (%1, %2, %3, %4, %5, %6, %7) ")
        .arg(int(dstUse))
        .arg(int(dstSale))
        .arg(int(dstOther))
        .arg(int(dstWaitingForRecovery))
        .arg(int(dstTemporaryStorage))
        .arg(int(dstCanAgainUse))
        .arg(int(dstStopUse));
}

TLostCardApplyFrame::TLostCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoApplyFrame(owner, context, LostCardKind()) {
    FacBySystem = NewAction(acMain(), "acBySystem", QStringLiteral("系统处理"));
    FacBySystem->setCheckable(true);
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    FcbBySystem = new QCheckBox(FacBySystem->text(), this);
    FcbBySystem->setObjectName(QStringLiteral("cbBySystem"));
    FbedtManager = NewButtonedEdit(this, "bedtManager");
    acDel()->setObjectName(QStringLiteral("acDelete"));
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QString(), FbedtManager);
    FlblManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    FlblManager->setObjectName(QStringLiteral("lblManager"));
    AddHeaderField(QString(), FcbBySystem);

    auto* cardsBar = new QHBoxLayout;
    cardsBar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    cardsBar->addWidget(NewToolButton(this, "btnDelete", acDel()));
    cardsBar->addStretch(1);
    BodyLayout()->addLayout(cardsBar);

    FmtCards = LumoApplyLines::NewLineTable(this, "mtCards",
                                            {{"selected", platform::ftBoolean, ""},
                                             {"num", platform::ftInteger, "序号"},
                                             {"card_devicenum", platform::ftString, "锁号"},
                                             {"card_type", platform::ftInteger, "锁类型"},
                                             {"card_use", platform::ftInteger, "锁用途"},
                                             {"product_count", platform::ftInteger, "产品数"},
                                             {"product_amount", platform::ftInteger, "产品金额"},
                                             {"fine_amount", platform::ftInteger, "罚款金额"},
                                             {"lost_user_name", platform::ftString, "丢锁人"},
                                             {"remark", platform::ftString, "备注"},
                                             {"card_id", platform::ftInteger},
                                             {"card_state", platform::ftInteger},
                                             {"lost_user_id", platform::ftInteger}});
    FCardsView = new TCardKindLinesModel(FmtCards, this);
    FCardsView->SetCardTypeColumn(FmtCards, colCardType);
    FCardsView->SetColumnText(colCardUse, [this](const QModelIndex& i) {
        return FmtCards->RecordCount() > 0 ? DeviceUseNames()[int(FmtCards->AsInteger(i.row(), i.column()))] : QString();
    });
    FCardsView->SetEditableColumns({colProductAmount, colFineAmount, colRemark});
    FCardsView->SetCellCheck(colProductAmount, [this](int row, const QVariant& value) {
        return CheckAmountEdit(row, colProductAmount, value, 1, QStringLiteral("产品金额请填写 1-99999999 之间的整数"));
    });
    FCardsView->SetCellCheck(colFineAmount, [this](int row, const QVariant& value) {
        return CheckAmountEdit(row, colFineAmount, value, 0, QStringLiteral("罚款金额请填写 0-99999999 之间的整数"));
    });
    FCardsView->SetRemarkColumn(FmtCards, colRemark);
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(FCardsView);
    for (int hidden : {colCardId, colCardState, colLostUserId})
        FdgCards->setColumnHidden(hidden, true);
    BodyLayout()->addWidget(FdgCards, 1);

    FmmoReasonContent = NewMemo(this, "mmoReasonContent");
    BodyLayout()->addWidget(NewLabel(this, QStringLiteral("申请理由：")));
    BodyLayout()->addWidget(FmmoReasonContent);
    FpnlRemark = NewRemarkPanel(this, "pnlRemark", "memReasonRemark", FmemReasonRemark);
    BodyLayout()->addWidget(FpnlRemark);

    // Store, submit and reject answer in this kind's own way (the already-submitted answer, the
    // reject's own success text).
    for (QAction* action : {acStore(), acSubmit(), acReject()})
        disconnect(action, &QAction::triggered, this, nullptr);
    LumoConnect(acStore(), &QAction::triggered, this, &TLostCardApplyFrame::StoreLostCards);
    LumoConnect(acSubmit(), &QAction::triggered, this, &TLostCardApplyFrame::SubmitLostCards);
    LumoConnect(acReject(), &QAction::triggered, this, &TLostCardApplyFrame::RejectLostCards);
    LumoConnect(acAdd(), &QAction::triggered, this, &TLostCardApplyFrame::AddCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TLostCardApplyFrame::DeleteCheckedCards);
    LumoConnect(FbedtManager->RightButton(), &QAction::triggered, this, &TLostCardApplyFrame::PickManager);
    LumoConnect(FcbBySystem, &QCheckBox::toggled, FacBySystem, &QAction::setChecked);
    LumoConnect(FacBySystem, &QAction::toggled, FcbBySystem, &QCheckBox::setChecked);
    LumoConnect(FacBySystem, &QAction::toggled, this, &TLostCardApplyFrame::BySystemChanged);
    auto* editors = new TLumoGridEditorDelegate(FdgCards);
    editors->SetColumnEditor(
        colProductCount, TLumoCellEditor::Button([this](int row) { dgCardsColumns5EditButtonClick(row); }));
    editors->SetColumnEditor(colLostUserName, TLumoCellEditor::Button([this](int row) {
                                 if (!FLinesLocked)
                                     dgCardsColumns8EditButtonClick(row);
                             }));
}

TLostCardApplyFrame::~TLostCardApplyFrame() = default;

void TLostCardApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FCacheDeviceId.clear();
    if (TLumoSessionManager::Instance()->IsUserBranch()) {
        FManagerRole = urSalesServiceManager;
        FApplyContext.WorkFlowType = wfLostCard5Apply;
    } else {
        FManagerRole = urCEO;
        FApplyContext.WorkFlowType = wfLostCard1Apply;
    }
}

void TLostCardApplyFrame::InitKindUI() {
    FmemReasonRemark->SetTextHint(MemoHint);
    FmmoReasonContent->SetTextHint(MemoHint);
    FacBySystem->setChecked(true);
    BySystemChanged();
    LumoApplyLines::BindCheckColumn(FdgCards, FmtCards);
}

void TLostCardApplyFrame::InitUI() {
    TLumoApplyFrame::InitUI();
    ApplyManagerFromContext();
    acRefresh()->setVisible(false);
}

void TLostCardApplyFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
    FpnlRemark->setVisible(false);
}

void TLostCardApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FmmoReasonContent, false);
    FpnlRemark->setVisible(false);
    FApplyContext.WorkFlowType =
        LostCardWorkFlowType(FApplyContext.BySystem, TLumoSessionManager::Instance()->IsUserBranch());
}

void TLostCardApplyFrame::LockEditors() {
    FLinesLocked = true;
    FcbBySystem->setEnabled(false);
    FacBySystem->setEnabled(false);
    FbedtManager->setEnabled(false);
    FbedtManager->SetButtonedReadOnly(true);
    SetEditorReadOnly(FmmoReasonContent, true);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
    FCardsView->SetEditableColumns({});
}

void TLostCardApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), acStore(), acSubmit(), acRevoke(), acCopy(), acUse()}, false);
    FpnlRemark->setVisible(true);
}

void TLostCardApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), acAgree(), acReject(), acStore(), acSubmit()}, false);
    FpnlRemark->setVisible(false);
}

void TLostCardApplyFrame::ApplyManagerFromContext() {
    const TLumoWorkFlowType type = FApplyContext.WorkFlowType;
    if (type == wfLostCard1Apply || type == wfLostCard2Apply) {
        FManagerId = FApplyContext.CEOId;
        FManagerName = FApplyContext.CEOName;
        FManagerRole = urCEO;
    } else if (type == wfLostCard3Apply || type == wfLostCard4Apply || type == wfLostCard5Apply ||
               type == wfLostCard6Apply) {
        FManagerId = FApplyContext.SalesServiceManagerId;
        FManagerName = FApplyContext.SalesServiceManagerName;
        FManagerRole = urSalesServiceManager;
    }
    const bool none = type == wfLostCard1Apply || type == wfLostCard3Apply || type == wfLostCard5Apply;
    FbedtManager->setText(none ? NoManager : FManagerName);
    SetTag(FbedtManager, none ? 0 : FManagerId);
    FlblManager->setText(ManagerCaption(FManagerRole));
}

void TLostCardApplyFrame::BySystemChanged() {
    const bool bySystem = FacBySystem->isChecked();
    FbedtManager->setEnabled(!bySystem);
    FbedtManager->SetButtonedReadOnly(bySystem);
    FbedtManager->setText(bySystem ? NoManager : FManagerName);
    SetTag(FbedtManager, bySystem ? 0 : FManagerId);
}

bool TLostCardApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetLostCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    edtFormNum()->setText(FApplyContext.FormNumber);
    edtTopic()->setText(FApplyContext.Topic);
    edtApplyTime()->setText(FApplyContext.ApplyTime.ToWireText());
    FedtApplicant->setText(FApplyContext.Applicant);
    SetTag(FedtApplicant, FApplyContext.ApplicantId);
    edtDepartment()->setText(FApplyContext.Department);
    FmmoReasonContent->setPlainText(FApplyContext.Reason);
    FacBySystem->setChecked(FApplyContext.BySystem);
    FmtCards->BeginUpdate();
    FmtCards->EmptyTable();
    for (const TLumoLostCardApplyCardInfo& line : FApplyContext.CardList) {
        const int row = FmtCards->AppendRow();
        FmtCards->SetText(row, colDeviceNum, line.DeviceNum);
        FmtCards->SetInteger(row, colCardId, line.CardId);
        FmtCards->SetInteger(row, colCardUse, line.CardUse);
        FmtCards->SetInteger(row, colCardType, line.CardType);
        FmtCards->SetInteger(row, colCardState, line.CardState);
        FmtCards->SetInteger(row, colProductCount, line.ProductCount);
        FmtCards->SetInteger(row, colProductAmount, line.ProductAmount);
        FmtCards->SetInteger(row, colFineAmount, line.FineAmount);
        FmtCards->SetText(row, colLostUserName, line.LostUserName);
        FmtCards->SetInteger(row, colLostUserId, line.LostUserId);
        FmtCards->SetText(row, colRemark, line.Remark);
        FmtCards->SetBoolean(row, colSelected, false);
    }
    FmtCards->EndUpdate();
    RenumberCards();
    return true;
}

bool TLostCardApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoLostCardApplyContext reloaded;
    return FFormApplyManager->GetLostCardApply(FApplyId, reloaded, AStateContext);
}

void TLostCardApplyFrame::RenumberCards() {
    FCacheDeviceId = TCardKindLinesModel::RenumberCards(*FmtCards, colCardId);
}

void TLostCardApplyFrame::AddCards() {
    QList<TLumoCardInfo> cards;
    if (TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), CardCondition(), cards,
                                         false, false, gduGeneric)) {
        for (const TLumoCardInfo& card : cards) {
            if (FCacheDeviceId.contains(QString::number(card.CardId)))
                continue;
            const int row = FmtCards->AppendRow();
            FmtCards->SetText(row, colDeviceNum, card.DeviceNum);
            FmtCards->SetInteger(row, colCardType, card.DeviceType);
            FmtCards->SetInteger(row, colCardUse, card.DeviceUse);
            FmtCards->SetInteger(row, colProductCount, card.ProductCount);
            FmtCards->SetInteger(row, colCardId, card.CardId);
            FmtCards->SetInteger(row, colCardState, card.CardState);
            FmtCards->SetBoolean(row, colSelected, false);
            FmtCards->SetInteger(row, colProductAmount, 1);
            FmtCards->SetInteger(row, colFineAmount, 1);
            FmtCards->SetText(row, colLostUserName, card.UserName);
            FmtCards->SetInteger(row, colLostUserId, card.UserId);
            FCacheDeviceId << QString::number(card.CardId);
        }
    }
    RenumberCards();
}

void TLostCardApplyFrame::DeleteCheckedCards() {
    if (LumoApplyLines::DeleteCheckedRows(*FmtCards))
        RenumberCards();
}

void TLostCardApplyFrame::PickManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({FManagerRole}, users) || users.isEmpty())
        return;
    FbedtManager->setText(users.first().UserName);
    SetTag(FbedtManager, users.first().UserId);
    FManagerId = users.first().UserId;
    FManagerName = users.first().UserName;
}

void TLostCardApplyFrame::dgCardsColumns5EditButtonClick(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    TLumoDataQueryManager manager;
    QList<TLumoProductInfo> products;
    if (manager.GetProductList(pmCardId, QString::number(FmtCards->AsInteger(ARow, colCardId)), products))
        TProductDataViewFrame::Execute(products, pttDate, false);
}

void TLostCardApplyFrame::dgCardsColumns8EditButtonClick(int ARow) {
    if (FLinesLocked || ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({}, users) || users.isEmpty())
        return;
    FmtCards->SetText(ARow, colLostUserName, users.first().UserName);
    FmtCards->SetInteger(ARow, colLostUserId, users.first().UserId);
}

bool TLostCardApplyFrame::CheckAmountEdit(int ARow, int AColumn, const QVariant& AValue, int AMinimum,
                                          const QString& AMessage) {
    bool ok = false;
    const qint64 amount = AValue.toString().trimmed().toLongLong(&ok);
    if (ok && amount >= AMinimum && amount <= AmountMaximum)
        return true;
    ShowInfo(AMessage);
    FmtCards->SetInteger(ARow, AColumn, 0);
    return false;
}

bool TLostCardApplyFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    const QString manager = FbedtManager->text().trimmed();
    if (FmmoReasonContent->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    else if (!FacBySystem->isChecked() && (manager.isEmpty() || manager == NoManager))
        AMessage = Incomplete(ManagerFieldName(TLumoSessionManager::Instance()->IsUserBranch()));
    else if (FmtCards->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    for (int row = 0; AMessage.isEmpty() && row < FmtCards->RecordCount(); ++row) {
        if (FmtCards->IsNull(row, colLostUserId) || FmtCards->AsInteger(row, colLostUserId) == 0)
            AMessage = Incomplete(QStringLiteral("丢锁人"));
        else if (FmtCards->IsNull(row, colProductAmount))
            AMessage = Incomplete(QStringLiteral("产品金额"));
        else if (FmtCards->IsNull(row, colFineAmount))
            AMessage = Incomplete(QStringLiteral("罚款金额"));
    }
    // A refused amount edit leaves 0 in the row; only what the cell accepts is filed.
    for (int row = 0; AMessage.isEmpty() && row < FmtCards->RecordCount(); ++row) {
        const qint64 amount = FmtCards->AsInteger(row, colProductAmount);
        if (amount < 1 || amount > AmountMaximum)
            AMessage = QStringLiteral("产品金额请填写 1-99999999 之间的整数");
    }
    return AMessage.isEmpty();
}

void TLostCardApplyFrame::GatherApply() {
    FApplyContext.FormNumber = edtFormNum()->text();
    FApplyContext.Topic = edtTopic()->text();
    TDateTime applyTime;
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    FApplyContext.ApplyTime = applyTime;
    FApplyContext.Department = edtDepartment()->text();
    FApplyContext.BySystem = FacBySystem->isChecked();
    FApplyContext.Reason = FmmoReasonContent->toPlainText();
    FApplyContext.Applicant = FedtApplicant->text();
    FApplyContext.ApplicantId = Tag(FedtApplicant);
    if (FManagerRole == urCEO) {
        FApplyContext.CEOId = FManagerId;
        FApplyContext.CEOName = FManagerName;
    } else {
        FApplyContext.SalesServiceManagerId = FManagerId;
        FApplyContext.SalesServiceManagerName = FManagerName;
    }
    FApplyContext.WorkFlowType =
        LostCardWorkFlowType(FApplyContext.BySystem, TLumoSessionManager::Instance()->IsUserBranch());
    FApplyContext.CardList.clear();
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        TLumoLostCardApplyCardInfo line;
        line.DeviceNum = FmtCards->AsString(row, colDeviceNum);
        line.CardId = int(FmtCards->AsInteger(row, colCardId));
        line.CardUse = TLumoDeviceUse(FmtCards->AsInteger(row, colCardUse));
        line.CardType = TLumoDeviceType(FmtCards->AsInteger(row, colCardType));
        line.CardState = TLumoDeviceStateType(FmtCards->AsInteger(row, colCardState));
        line.ProductCount = int(FmtCards->AsInteger(row, colProductCount));
        line.ProductAmount = int(FmtCards->AsInteger(row, colProductAmount));
        line.FineAmount = int(FmtCards->AsInteger(row, colFineAmount));
        line.LostUserName = FmtCards->AsString(row, colLostUserName);
        line.LostUserId = int(FmtCards->AsInteger(row, colLostUserId));
        line.Remark = FmtCards->AsString(row, colRemark);
        FApplyContext.CardList.append(line);
    }
}

bool TLostCardApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    FAlreadySubmitted = false;
    return FFormApplyManager->LostCardApply(FApplyContext, FAlreadySubmitted);
}

void TLostCardApplyFrame::StoreLostCards() {
    GatherApply();
    QString ignored;
    const bool stored = FileApply(fatTempStore, ignored);
    if (stored && FAlreadySubmitted) {
        ShowInfo(AlreadySubmitted);
        return;
    }
    // Only a store that succeeded opens the copy window of a temp-stored form.
    if (stored)
        FacStorExecuteDateTime = Now();
    ShowInfo(stored ? QStringLiteral("暂存成功") : QStringLiteral("暂存失败"));
    FetchApplyId();
}

void TLostCardApplyFrame::SubmitLostCards() {
    QString message;
    if (!ValidateApply(message)) {
        ShowInfo(message);
        return;
    }
    GatherApply();
    const bool submitted = FileApply(fatSubmit, message);
    if (submitted && FAlreadySubmitted) {
        ShowInfo(AlreadySubmitted);
        SetActionsEnabled({acSubmit(), acStore(), acCopy(), acAdd(), acDel()}, false);
        return;
    }
    if (submitted) {
        ShowInfo(QStringLiteral("提交成功"));
        LockSubmittedForm();
        FSubmited = true;
    } else {
        ShowInfo(QStringLiteral("提交失败"));
    }
    FetchApplyId();
}

void TLostCardApplyFrame::RejectLostCards() {
    QString message;
    if (FFormApplyManager->PostWorkFlowStatus(atLostApply, FApplyId, ApplyWorkFlowType(), FApprovalNum,
                                              ApprovalRemark(), atReject, nullptr, message)) {
        ShowInfo(QStringLiteral("执行审批成功"));
        LockApprovalActions();
    } else {
        ShowInfo(message);
    }
}

QString TLostCardApplyFrame::ApprovalRemark() const { return FmemReasonRemark->toPlainText(); }

void TLostCardApplyFrame::LockApprovalActions() {
    SetActionsEnabled({acAgree(), acReject()}, false);
    SetEditorReadOnly(FmemReasonRemark, true);
}

void TLostCardApplyFrame::LockSubmittedForm() {
    SetActionsEnabled({acSubmit(), acStore(), acCopy(), acAdd(), acDel()}, false);
    LockEditors();
    SetFieldColor(FbedtManager, clInfoBk);
}
