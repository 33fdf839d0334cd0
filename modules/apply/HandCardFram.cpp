#include "modules/apply/HandCardFram.h"
#include "shell/frames/LumoConnect.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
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

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using LumoFormApplyManagerNew::TLumoCardProductsContext;
using platform::TDateTime;

namespace {

const QString NoManager = QStringLiteral("(无)");
const QString MemoHint = QStringLiteral("请输入少于200字的内容");
constexpr double UnsetReturnTime = 43830.99999; // 2019-12-31 23:59:59
constexpr int RemarkMaxLength = 25;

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

QString Incomplete(const QString& AField) { return QStringLiteral("表单[%1]不完整").arg(AField); }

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

TLumoWorkFlowType THandCardFrame::HandCardWorkFlowType(TLumoFormActionType AAction, bool AIsBatchHand,
                                                      bool AIsBranchCardManager) {
    if (AAction == fatSubmit && AIsBranchCardManager)
        return AIsBatchHand ? wfHandCard4Apply : wfHandCard3Apply;
    return AIsBatchHand ? wfHandCard2Apply : wfHandCard1Apply;
}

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

THandCardFrame::THandCardFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoApplyFrame(owner, context, HandCardKind()) {
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    FbedtDepartmentManager = NewButtonedEdit(this, "bedtDepartmentManager");
    FbedtHandler = NewButtonedEdit(this, "bedtHandler");
    FedtHandlerPhoneNum = NewEdit(this, "edtHandlerPhoneNum");
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepartmentManager);
    AddHeaderField(QStringLiteral("接收人："), FbedtHandler);
    AddHeaderField(QStringLiteral("接收人手机号："), FedtHandlerPhoneNum);

    auto* cardsBar = new QHBoxLayout;
    cardsBar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    cardsBar->addWidget(NewToolButton(this, "btnDel", acDel()));
    cardsBar->addStretch(1);
    BodyLayout()->addLayout(cardsBar);

    FmtCards = LumoApplyLines::NewLineTable(this, "mtCards",
                                            {{"selected", platform::ftBoolean, ""},
                                             {"num", platform::ftInteger, "序号"},
                                             {"card_id", platform::ftInteger, "编号"},
                                             {"card_devicenum", platform::ftString, "锁号"},
                                             {"card_type", platform::ftInteger, "锁类型"},
                                             {"card_use", platform::ftInteger, "锁用途"},
                                             {"card_state", platform::ftInteger, "状态"},
                                             {"estimate_return_time", platform::ftDateTime, "预计归还时间"},
                                             {"product_count", platform::ftInteger, "产品数"},
                                             {"remark", platform::ftString, "备注"}});
    auto* display = new TLumoDisplayModel(FmtCards, this);
    auto intOf = [this](const QModelIndex& i) { return int(FmtCards->AsInteger(i.row(), i.column())); };
    display->SetColumnText(colCardType, [intOf](const QModelIndex& i) {
        const int type = intOf(i);
        return DeviceTypeNames()[type >= 0 && type < DeviceTypeNames().Size() ? type : 0];
    });
    display->SetColumnText(colCardUse, [intOf](const QModelIndex& i) { return DeviceUseNames()[intOf(i)]; });
    display->SetColumnText(colCardState, [intOf](const QModelIndex& i) { return DeviceStateTypeNames()[intOf(i)]; });
    display->SetColumnText(colReturnTime, [this](const QModelIndex& i) {
        const TDateTime value = FmtCards->AsDateTime(i.row(), i.column());
        return (value.Value() > 0.1 ? value : TDateTime(UnsetReturnTime)).Format(QStringLiteral("yyyy-mm-dd"));
    });
    display->SetColumnColor(colProductCount, [](const QModelIndex&) { return QColor(Qt::blue); });
    display->SetEditableColumns({colRemark});
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(display);
    for (int hidden : {colCardId, colCardState})
        FdgCards->setColumnHidden(hidden, true);
    BodyLayout()->addWidget(FdgCards, 1);

    FmmoReasonContent = new TMemo(this);
    FmmoReasonContent->setObjectName(QStringLiteral("mmoReasonContent"));
    FmmoReasonContent->setMaximumHeight(80);
    SetEditorReadOnly(FmmoReasonContent, false);
    BodyLayout()->addWidget(NewLabel(this, QStringLiteral("申请理由：")));
    BodyLayout()->addWidget(FmmoReasonContent);
    FpnlRemark = new QWidget(this);
    FpnlRemark->setObjectName(QStringLiteral("pnlRemark"));
    auto* remarkLayout = new QVBoxLayout(FpnlRemark);
    remarkLayout->setContentsMargins(0, 0, 0, 0);
    FmemReasonRemark = new TMemo(FpnlRemark);
    FmemReasonRemark->setObjectName(QStringLiteral("memReasonRemark"));
    FmemReasonRemark->setMaximumHeight(80);
    SetEditorReadOnly(FmemReasonRemark, false);
    remarkLayout->addWidget(NewLabel(FpnlRemark, QStringLiteral("审批意见：")));
    remarkLayout->addWidget(FmemReasonRemark);
    BodyLayout()->addWidget(FpnlRemark);

    LumoConnect(acAdd(), &QAction::triggered, this, &THandCardFrame::AddCards);
    LumoConnect(acDel(), &QAction::triggered, this, &THandCardFrame::DeleteCheckedCards);
    LumoConnect(FbedtDepartmentManager->RightButton(), &QAction::triggered, this, &THandCardFrame::PickDepartmentManager);
    LumoConnect(FbedtHandler->RightButton(), &QAction::triggered, this, &THandCardFrame::PickHandler);
    auto* editors = new TLumoGridEditorDelegate(FdgCards);
    editors->SetColumnEditor(colProductCount,
                             TLumoCellEditor::Button([this](int row) { ShowCardProducts(row); }));
    LumoConnect(FmtCards, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (from.column() > colRemark || to.column() < colRemark)
            return;
        for (int row = from.row(); row <= to.row(); ++row) {
            const QString remark = FmtCards->AsString(row, colRemark);
            if (remark.length() > RemarkMaxLength) {
                LumoPromptUtils::ShowInfo(QStringLiteral("备注内容长度不能超过%1个字").arg(RemarkMaxLength));
                FmtCards->SetText(row, colRemark, remark.left(RemarkMaxLength));
            }
        }
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtCards, signal, this, &THandCardFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::modelReset, this, &THandCardFrame::acMainUpdate);
}

void THandCardFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    if (auto* context = ContextAs<THandCardFrameContext>()) {
        FIsBatchHand = context->IsBatchHand();
        FBatchHandCards = context->BatchHandCards();
    }
    FIsBranchCardManager = TLumoSessionManager::Instance()->UserRoleTypes().Contains(urBranchCardManager);
    acMainUpdate();
}

void THandCardFrame::InitKindUI() {
    FmemReasonRemark->SetTextHint(MemoHint);
    FmmoReasonContent->SetTextHint(MemoHint);
    LumoApplyLines::BindCheckColumn(FdgCards, FmtCards);
}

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

void THandCardFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
    FpnlRemark->setVisible(false);
    SetDepartmentManagerForUser();
    for (const TLumoCardInfo& card : FBatchHandCards)
        AppendCardRow(card);
    RenumberRows();
}

void THandCardFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FmmoReasonContent, false);
    FpnlRemark->setVisible(false);
    SetDepartmentManagerForUser();
}

void THandCardFrame::LockEditors() {
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtHandler}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    FmtCards->SetReadOnly(true);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
    SetEditorReadOnly(FedtHandlerPhoneNum, true);
    SetEditorReadOnly(FmmoReasonContent, true);
}

void THandCardFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    FmemReasonRemark->clear();
    LockEditors();
}

void THandCardFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    FpnlRemark->setVisible(false);
}

bool THandCardFrame::LoadApply() {
    if (!FFormApplyManager->GetHandCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    edtFormNum()->setText(FApplyContext.FormNum);
    edtTopic()->setText(FApplyContext.Topic);
    edtApplyTime()->setText(FApplyContext.ApplyTime.ToWireText());
    FedtApplicant->setText(FApplyContext.Applicant);
    SetTag(FedtApplicant, FApplyContext.ApplicantId);
    edtDepartment()->setText(FApplyContext.Department);
    FbedtDepartmentManager->setText(FApplyContext.DepartmentManager);
    SetTag(FbedtDepartmentManager, FApplyContext.DepartmentManagerId);
    FbedtHandler->setText(FApplyContext.HandlerName);
    SetTag(FbedtHandler, FApplyContext.HandlerId);
    FedtHandlerPhoneNum->setText(FApplyContext.handlerPhoneNum);
    FmmoReasonContent->setPlainText(FApplyContext.Reason);
    FIsBatchHand = FApplyContext.WorkFlowType == wfHandCard2Apply || FApplyContext.WorkFlowType == wfHandCard4Apply;
    FmtCards->BeginUpdate();
    FmtCards->EmptyTable();
    for (const TLumoCardProductsContext& line : FApplyContext.CardList) {
        const int row = FmtCards->AppendRow();
        FmtCards->SetText(row, colDeviceNum, line.DeviceNum);
        FmtCards->SetInteger(row, colCardType, line.CardType);
        FmtCards->SetDateTime(row, colReturnTime, line.ReturnTime);
        FmtCards->SetInteger(row, colProductCount, line.ProductCount);
        FmtCards->SetText(row, colRemark, line.Remark);
        FmtCards->SetInteger(row, colCardUse, line.CardUse);
        FmtCards->SetInteger(row, colCardState, line.CardState);
        FmtCards->SetInteger(row, colCardId, line.CardId);
        FmtCards->SetBoolean(row, colSelected, false);
    }
    FmtCards->EndUpdate();
    RenumberRows();
    return true;
}

bool THandCardFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoHandCardApplyContext reloaded;
    return FFormApplyManager->GetHandCardApply(FApplyId, reloaded, AStateContext);
}

void THandCardFrame::AppendCardRow(const TLumoCardInfo& ACard) {
    const int row = FmtCards->AppendRow();
    FmtCards->SetText(row, colDeviceNum, ACard.DeviceNum);
    FmtCards->SetInteger(row, colCardType, ACard.DeviceType);
    FmtCards->SetInteger(row, colCardUse, ACard.DeviceUse);
    if (ACard.ReturnTime.Value() != 0.0)
        FmtCards->SetDateTime(row, colReturnTime, ACard.ReturnTime);
    FmtCards->SetInteger(row, colProductCount, ACard.ProductCount);
    FmtCards->SetText(row, colRemark, ACard.Remark);
    FmtCards->SetInteger(row, colCardId, ACard.CardId);
    FmtCards->SetInteger(row, colCardState, ACard.CardState);
    FmtCards->SetBoolean(row, colSelected, false);
}

void THandCardFrame::RenumberRows() {
    LumoApplyLines::Renumber(*FmtCards);
    FCachedDeviceId.clear();
    for (int row = 0; row < FmtCards->RecordCount(); ++row)
        FCachedDeviceId << QString::number(FmtCards->AsInteger(row, colCardId));
}

void THandCardFrame::AddCards() {
    QList<TLumoCardInfo> cards;
    if (!TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), HandOverCardCondition(),
                                          cards, false, false, gduGeneric))
        return;
    for (const TLumoCardInfo& card : cards) {
        // A card already in the grid is skipped silently.
        if (FCachedDeviceId.contains(QString::number(card.CardId)))
            continue;
        TLumoCardInfo row = card;
        row.Remark.clear();
        AppendCardRow(row);
        FCachedDeviceId << QString::number(card.CardId);
    }
    RenumberRows();
}

void THandCardFrame::ShowCardProducts(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    TLumoDataQueryManager manager;
    QList<TLumoProductInfo> products;
    if (manager.GetProductList(pmCardId, QString::number(FmtCards->AsInteger(ARow, colCardId)), products))
        TProductDataViewFrame::Execute(products, pttDate, false);
}

void THandCardFrame::DeleteCheckedCards() {
    if (LumoApplyLines::DeleteCheckedRows(*FmtCards))
        RenumberRows();
}

void THandCardFrame::PickDepartmentManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({urDepartmentManager}, users))
        return;
    FbedtDepartmentManager->setText(users.first().UserName);
    SetTag(FbedtDepartmentManager, users.first().UserId);
}

void THandCardFrame::PickHandler() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({}, users))
        return;
    FbedtHandler->setText(users.first().UserName);
    SetTag(FbedtHandler, users.first().UserId);
    FedtHandlerPhoneNum->setText(users.first().UserPhone);
}

bool THandCardFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    if (FbedtDepartmentManager->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("部门经理"));
    else if (Tag(FbedtDepartmentManager) == TLumoSessionManager::Instance()->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FmmoReasonContent->toPlainText().length() > 500)
        AMessage = QStringLiteral("备注最大限制为500字以内，请减少备注内容！");
    else if (FbedtHandler->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("接收人"));
    else if (FmtCards->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    else if (FedtHandlerPhoneNum->text().isEmpty())
        AMessage = Incomplete(QStringLiteral("接收人手机号"));
    else if (!IsMobileNumber(FedtHandlerPhoneNum->text()))
        AMessage = QStringLiteral("手机格式不正确，请检查");
    return AMessage.isEmpty();
}

void THandCardFrame::GatherApply() {
    FApplyContext.FormNum = edtFormNum()->text();
    FApplyContext.Topic = edtTopic()->text();
    TDateTime applyTime;
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    FApplyContext.ApplyTime = applyTime;
    FApplyContext.Applicant = FedtApplicant->text();
    FApplyContext.ApplicantId = Tag(FedtApplicant);
    FApplyContext.Department = edtDepartment()->text();
    FApplyContext.DepartmentManager = FbedtDepartmentManager->text();
    FApplyContext.DepartmentManagerId = Tag(FbedtDepartmentManager);
    FApplyContext.HandlerName = FbedtHandler->text();
    FApplyContext.HandlerId = Tag(FbedtHandler);
    FApplyContext.Reason = FmmoReasonContent->toPlainText();
    FApplyContext.handlerPhoneNum = FedtHandlerPhoneNum->text();
    FApplyContext.CardList.clear();
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        TLumoCardProductsContext line;
        line.DeviceNum = FmtCards->AsString(row, colDeviceNum);
        line.CardType = TLumoDeviceType(FmtCards->AsInteger(row, colCardType));
        line.CardUse = TLumoDeviceUse(FmtCards->AsInteger(row, colCardUse));
        line.CardId = int(FmtCards->AsInteger(row, colCardId));
        line.ReturnTime = FmtCards->AsDateTime(row, colReturnTime);
        line.Remark = FmtCards->AsString(row, colRemark);
        line.CardState = TLumoDeviceStateType(FmtCards->AsInteger(row, colCardState));
        line.ProductCount = int(FmtCards->AsInteger(row, colProductCount));
        FApplyContext.CardList.append(line);
    }
}

bool THandCardFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    FApplyContext.WorkFlowType = HandCardWorkFlowType(AAction, FIsBatchHand, FIsBranchCardManager);
    // A manager for the one call, as every filing of this kind does.
    return std::make_unique<TLumoFormApplyNewManager>()->HandCardApply(FApplyContext);
}

void THandCardFrame::CopyKindParams(TBaseApplyFrameContext& AContext) const {
    if (auto* context = dynamic_cast<THandCardFrameContext*>(&AContext))
        context->SetIsBatchHand(FIsBatchHand);
}

QString THandCardFrame::ApprovalRemark() const { return FmemReasonRemark->toPlainText(); }

void THandCardFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    SetEditorReadOnly(FmemReasonRemark, true);
}

void THandCardFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    LockEditors();
    FedtHandlerPhoneNum->setEnabled(false);
}

void THandCardFrame::acMainUpdate() {
    const bool rows = FmtCards->RecordCount() > 0;
    FdgCards->SetShowChecked(rows && !FSubmited && (FApplyMode == amNew || FApplyMode == amEdit));
    acDel()->setEnabled(rows && !FSubmited);
}
