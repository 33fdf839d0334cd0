#include "modules/apply/account/AccountHandOverFram.h"
#include "shell/frames/LumoConnect.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/WorkFlowFram.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/customer/AccountSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

const QString MemoHint = QStringLiteral("请输入少于200字的内容");

enum TAccountColumn {
    colSelected,
    colNum,
    colChannelCustomerId,
    colCustomerName,
    colAdminName,
    colAdminGlobalId,
    colProductCount,
    colAuthType,
    colCustomerId,
    colRemark
};

TLumoApplyKind AccountHandOverKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atAccountHandOver;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@交接客户账号");
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    kind.ApprovalSuccessText = QStringLiteral("审批成功");
    return kind;
}

TMemo* NewMemo(QWidget* parent, const char* name) {
    auto* memo = new TMemo(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setMaximumHeight(80);
    SetEditorReadOnly(memo, false);
    return memo;
}

void DisableMemo(TMemo* AMemo) {
    AMemo->setEnabled(false);
    SetFieldColor(AMemo, clInfoBk);
}

} // namespace

TAccountHandOverFrame::TAccountHandOverFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoApplyFrame(owner, context, AccountHandOverKind()) {
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    FbedtDepManager = NewButtonedEdit(this, "bedtDepManager");
    FbtnReceiver = NewButtonedEdit(this, "btnReceiver");
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepManager);
    AddHeaderField(QStringLiteral("接收人："), FbtnReceiver);

    FpnlOpetateGridTool = new QWidget(this);
    FpnlOpetateGridTool->setObjectName(QStringLiteral("pnlOpetateGridTool"));
    auto* tools = new QHBoxLayout(FpnlOpetateGridTool);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(NewToolButton(FpnlOpetateGridTool, "btnAdd", acAdd()));
    tools->addWidget(NewToolButton(FpnlOpetateGridTool, "btnDel", acDel()));
    tools->addStretch(1);
    BodyLayout()->addWidget(FpnlOpetateGridTool);

    FmtAccountHandOver =
        LumoApplyLines::NewLineTable(this, "mtAccountHandOver",
                                     {{"selected", platform::ftBoolean, ""},
                                      {"num", platform::ftInteger, "序号"},
                                      {"channel_customer_id", platform::ftString, "渠道客户编号"},
                                      {"customer_name", platform::ftString, "客户名称"},
                                      {"admin_name", platform::ftString, "管理员"},
                                      {"admin_global_id", platform::ftString, "管理员编号"},
                                      {"product_count", platform::ftInteger, "产品数"},
                                      {"auth_type", platform::ftInteger, "授权类型"},
                                      {"customer_id", platform::ftString, "客户编号"},
                                      {"remark", platform::ftString, "备注"}});
    auto* display = new TLumoDisplayModel(FmtAccountHandOver, this);
    display->SetColumnText(colAuthType, [this](const QModelIndex& i) {
        if (FmtAccountHandOver->IsNull(i.row(), i.column()))
            return QString();
        return LicenseTypeNames()[int(FmtAccountHandOver->AsInteger(i.row(), i.column()))];
    });
    // A domestic enterprise account offers no products: its cell shows neither value nor button.
    display->SetColumnText(colProductCount, [this](const QModelIndex& i) {
        return ProductCellActive(i.row()) ? QString::number(FmtAccountHandOver->AsInteger(i.row(), i.column()))
                                          : QString();
    });
    display->SetColumnColor(colProductCount, [](const QModelIndex&) { return QColor(Qt::blue); });
    display->SetEditableColumns({colRemark});
    FdgAccountHandOver = new TLumoDBGrid(this);
    FdgAccountHandOver->setObjectName(QStringLiteral("dgAccountHandOver"));
    FdgAccountHandOver->setModel(display);
    for (int hidden : {colAdminGlobalId, colCustomerId})
        FdgAccountHandOver->setColumnHidden(hidden, true);
    BodyLayout()->addWidget(FdgAccountHandOver, 1);

    FpnlMemApplyReason = new QWidget(this);
    FpnlMemApplyReason->setObjectName(QStringLiteral("pnlMemApplyReason"));
    auto* reasonLayout = new QVBoxLayout(FpnlMemApplyReason);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    FmemApplyReason = NewMemo(FpnlMemApplyReason, "memApplyReason");
    reasonLayout->addWidget(NewLabel(FpnlMemApplyReason, QStringLiteral("申请理由：")));
    reasonLayout->addWidget(FmemApplyReason);
    BodyLayout()->addWidget(FpnlMemApplyReason);
    FpnlLblApplyRemark = new QWidget(this);
    FpnlLblApplyRemark->setObjectName(QStringLiteral("pnlLblApplyRemark"));
    auto* labelLayout = new QVBoxLayout(FpnlLblApplyRemark);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(NewLabel(FpnlLblApplyRemark, QStringLiteral("审批意见：")));
    BodyLayout()->addWidget(FpnlLblApplyRemark);
    FmemApplyRemark = NewMemo(this, "memApplyRemark");
    BodyLayout()->addWidget(FmemApplyRemark);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(this, "btnStore", acStore()));
    buttons->addWidget(NewToolButton(this, "btnSubmit", acSubmit()));
    BodyLayout()->addLayout(buttons);

    LumoConnect(acAdd(), &QAction::triggered, this, &TAccountHandOverFrame::AddAccounts);
    LumoConnect(acDel(), &QAction::triggered, this, &TAccountHandOverFrame::DeleteCheckedAccounts);
    LumoConnect(FbedtDepManager->RightButton(), &QAction::triggered, this, &TAccountHandOverFrame::PickDepManager);
    LumoConnect(FbtnReceiver->RightButton(), &QAction::triggered, this, &TAccountHandOverFrame::PickReceiver);
    auto* editors = new TLumoGridEditorDelegate(FdgAccountHandOver);
    editors->SetColumnEditor(colProductCount, TLumoCellEditor::Button([this](int row) {
                                 dgAccountHandOverDblClick(
                                     FdgAccountHandOver->model()->index(row, colProductCount));
                             }));
    // A remark typed into a row belongs to its account at once, so rebuilding the rows after
    // adding accounts, deleting others or filing the form keeps it.
    LumoConnect(FmtAccountHandOver, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (from.column() > colRemark || to.column() < colRemark)
                    return;
                for (int row = from.row(); row <= to.row() && row < FSelectedAccounts.size(); ++row)
                    FSelectedAccounts[row].Remark = FmtAccountHandOver->AsString(row, colRemark);
            });
    // At the receiver's step agree takes the accounts into use; the diagram is always of 17.
    disconnect(acAgree(), &QAction::triggered, this, nullptr);
    LumoConnect(acAgree(), &QAction::triggered, this, &TAccountHandOverFrame::acAgreeExecute);
    disconnect(acWorkFlow(), &QAction::triggered, this, nullptr);
    LumoConnect(acWorkFlow(), &QAction::triggered, this, &TAccountHandOverFrame::acWorkFlowExecute);
    for (QAction* action : {acUse(), acRefresh()})
        action->setVisible(false);
}

void TAccountHandOverFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    if (auto* context = ContextAs<TAccountHandOverFrameContext>(); context && context->IsBatchHand()) {
        FIsBatchHand = true;
        FBatchHandAccounts = context->BatchHandAccounts();
        FApplyMode = amNew;
        FApplyId.clear();
        FApprovalNum = 0;
        FApplyEditMode = aemNew;
    }
}

void TAccountHandOverFrame::DoDestroy() {
    FDataManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TAccountHandOverFrame::InitKindUI() {
    LumoApplyLines::BindCheckColumn(FdgAccountHandOver, FmtAccountHandOver);
    LumoConnect(FdgAccountHandOver, &TLumoDBGrid::TitleBtnClick, this,
            [this](int) { LumoApplyLines::Renumber(*FmtAccountHandOver); });
    FmemApplyReason->SetTextHint(MemoHint);
    FmemApplyRemark->SetTextHint(MemoHint);
}

void TAccountHandOverFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
    SetTag(edtDepartment(), 0);
    FpnlMemApplyReason->setVisible(false);
    FpnlLblApplyRemark->setVisible(false);
    FdgAccountHandOver->setEnabled(true);
    if (!FIsBatchHand)
        return;
    FmtAccountHandOver->EmptyTable();
    for (const TLumoAuthAccount& batch : FBatchHandAccounts) {
        TLumoAccountInfo account;
        account.AccountId = batch.ChannelCustomerId;
        account.AccountName = batch.CustomerName;
        account.AdminAccount = batch.AdminName;
        account.AdminAccountId = batch.AdminGlobalId;
        account.ProductCount = batch.ProductCount;
        account.AdminType = batch.LicenseType;
        account.CustomerId = batch.CustomerId;
        FSelectedAccounts << account;
    }
    RebuildRows();
}

void TAccountHandOverFrame::InitEditUI() {
    if (!LoadApply())
        return;
    if (FApplyEditMode == aemNew) {
        FillSequence();
        acCopy()->setVisible(false);
    } else {
        acCopy()->setVisible(true);
    }
    FpnlLblApplyRemark->setVisible(false);
    FpnlMemApplyReason->setVisible(false);
    SetActionsVisible({acWorkFlow(), acRevoke(), acAgree(), acReject(), acUse()}, false);
    FmemApplyRemark->setPlainText(FAccountHandOverContext.Reason);
}

void TAccountHandOverFrame::LockHeaderEditors() {
    for (QLineEdit* edit : {edtFormNum(), edtTopic(), edtApplyTime(), edtDepartment()})
        SetEditorReadOnly(edit, true);
    SetActionsVisible({acSubmit(), acStore(), acAdd(), acDel(), acSelectAll()}, false);
    FpnlOpetateGridTool->setVisible(false);
    FdgAccountHandOver->setColumnHidden(colSelected, true);
    FdgAccountHandOver->SetShowChecked(false);
    FmtAccountHandOver->SetReadOnly(true);
    FmemApplyReason->setPlainText(FAccountHandOverContext.Reason);
    FmemApplyRemark->setPlainText(FAccountHandOverContext.Suggestion);
}

void TAccountHandOverFrame::InitApprovalUI() {
    if (!LoadApply())
        return;
    LockHeaderEditors();
    FmemApplyReason->setEnabled(false);
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    ApplyApprovalDecision();
}

void TAccountHandOverFrame::InitViewUI() {
    if (!LoadApply())
        return;
    LockHeaderEditors();
    SetActionsVisible({acAgree(), acReject(), acUse()}, false);
    DisableMemo(FmemApplyReason);
    DisableMemo(FmemApplyRemark);
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver})
        edit->SetButtonedReadOnly(true);
    ApplyViewDecision();
}

void TAccountHandOverFrame::ApplyApprovalDecision() {
    TLumoApplyFrame::ApplyApprovalDecision();
    acUse()->setVisible(false);
}

bool TAccountHandOverFrame::LoadApply() {
    if (!FFormApplyManager->GetAccountHandOver(FApplyId, FAccountHandOverContext, FApplyStateContext))
        return false;
    const TLumoAccountHandOverContext& form = FAccountHandOverContext;
    edtFormNum()->setText(form.FormNumber);
    edtTopic()->setText(form.Topic);
    edtApplyTime()->setText(form.ApplyTime.ToWireText());
    FedtApplicant->setText(form.ApplicantName);
    SetTag(FedtApplicant, form.ApplicantId);
    FbedtDepManager->setText(form.DepManagerName);
    SetTag(FbedtDepManager, form.DepManagerId);
    FbtnReceiver->setText(form.RecieverName);
    SetTag(FbtnReceiver, form.RecieverId);
    edtDepartment()->setText(form.DepartmentName);
    SetTag(edtDepartment(), form.DepartmentID);
    FSelectedAccounts = form.AccountList;
    RebuildRows();
    return true;
}

bool TAccountHandOverFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoAccountHandOverContext reloaded;
    return FFormApplyManager->GetAccountHandOver(FApplyId, reloaded, AStateContext);
}

void TAccountHandOverFrame::AppendAccountRow(const TLumoAccountInfo& AAccount) {
    platform::TMemTableEh& table = *FmtAccountHandOver;
    const int row = table.AppendRow();
    table.SetBoolean(row, colSelected, false);
    table.SetText(row, colChannelCustomerId, AAccount.AccountId);
    table.SetText(row, colCustomerName, AAccount.AccountName);
    table.SetText(row, colAdminName, AAccount.AdminAccount);
    table.SetText(row, colAdminGlobalId, AAccount.AdminAccountId);
    table.SetInteger(row, colProductCount, AAccount.ProductCount);
    table.SetInteger(row, colAuthType, AAccount.AdminType);
    table.SetText(row, colCustomerId, AAccount.CustomerId);
    table.SetText(row, colRemark, AAccount.Remark);
}

void TAccountHandOverFrame::RebuildRows() {
    FmtAccountHandOver->BeginUpdate();
    FmtAccountHandOver->EmptyTable();
    for (const TLumoAccountInfo& account : FSelectedAccounts)
        AppendAccountRow(account);
    FmtAccountHandOver->EndUpdate();
    LumoApplyLines::Renumber(*FmtAccountHandOver);
}

void TAccountHandOverFrame::AddAccounts() {
    const QList<TLumoAccountInfo> chosen = FSelectedAccounts;
    QList<TLumoAccountInfo> answered;
    if (TAccountSelectFrame::Execute(TLumoSessionManager::Instance()->UserId(), QString(), chosen, answered))
        FSelectedAccounts = answered;
    else
        FSelectedAccounts = chosen;
    RebuildRows();
}

void TAccountHandOverFrame::DeleteCheckedAccounts() {
    if (!LumoApplyLines::DeleteCheckedRows(*FmtAccountHandOver))
        return;
    // The rows are the list now: remarks typed into them are kept.
    const platform::TMemTableEh& table = *FmtAccountHandOver;
    FSelectedAccounts.clear();
    for (int row = 0; row < table.RecordCount(); ++row) {
        TLumoAccountInfo account;
        account.AccountId = table.AsString(row, colChannelCustomerId);
        account.AccountName = table.AsString(row, colCustomerName);
        account.AdminAccount = table.AsString(row, colAdminName);
        account.AdminAccountId = table.AsString(row, colAdminGlobalId);
        account.ProductCount = int(table.AsInteger(row, colProductCount));
        account.AdminType = int(table.AsInteger(row, colAuthType));
        account.CustomerId = table.AsString(row, colCustomerId);
        account.Remark = table.AsString(row, colRemark);
        FSelectedAccounts << account;
    }
    LumoApplyLines::Renumber(*FmtAccountHandOver);
}

bool TAccountHandOverFrame::ProductCellActive(int ARow) const {
    return FmtAccountHandOver->AsInteger(ARow, colAuthType) != ltLocalCustomer;
}

void TAccountHandOverFrame::ShowAccountProducts(int ARow) {
    if (ARow < 0 || ARow >= FmtAccountHandOver->RecordCount() || !ProductCellActive(ARow))
        return;
    const auto licenseType = TLumoLicenseType(FmtAccountHandOver->AsInteger(ARow, colAuthType));
    QList<TLumoProductInfo> products;
    FDataManager->GetAccountProducts(FmtAccountHandOver->AsString(ARow, colCustomerId), licenseType, products);
    TProductDataViewFrame::Execute(products, pttDate, licenseType == ltGlobalCustomer);
}

void TAccountHandOverFrame::dgAccountHandOverDblClick(const QModelIndex& AIndex) {
    if (AIndex.column() == colProductCount)
        ShowAccountProducts(AIndex.row());
}

void TAccountHandOverFrame::PickDepManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({urDepartmentManager}, users))
        return;
    FbedtDepManager->setText(users.first().UserName);
    SetTag(FbedtDepManager, users.first().UserId);
}

void TAccountHandOverFrame::PickReceiver() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({}, users))
        return;
    FbtnReceiver->setText(users.first().UserName);
    SetTag(FbtnReceiver, users.first().UserId);
}

bool TAccountHandOverFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    bool headerMissing = false;
    for (const QLineEdit* edit : {edtFormNum(), edtTopic(), edtApplyTime(), edtDepartment()})
        headerMissing = headerMissing || edit->text().trimmed().isEmpty();
    if (headerMissing)
        AMessage = QStringLiteral("数据校验错误，请重新登录");
    else if (FmtAccountHandOver->RecordCount() == 0)
        AMessage = QStringLiteral("账户数据不能为空");
    else if (FbedtDepManager->text().trimmed().isEmpty())
        AMessage = QStringLiteral("请选择部门经理");
    else if (Tag(FbedtDepManager) == TLumoSessionManager::Instance()->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FbtnReceiver->text().trimmed().isEmpty())
        AMessage = QStringLiteral("请选择接收人");
    return AMessage.isEmpty();
}

void TAccountHandOverFrame::GatherApply() {
    TLumoAccountHandOverContext& form = FAccountHandOverContext;
    form.WorkFlowType = wfAccountHandOver;
    form.FormNumber = edtFormNum()->text();
    form.ApplicantId = Tag(FedtApplicant);
    form.ApplicantName = FedtApplicant->text();
    form.DepManagerId = Tag(FbedtDepManager);
    form.DepManagerName = FbedtDepManager->text();
    form.Topic = edtTopic()->text();
    TDateTime applyTime;
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    form.CreateTime = applyTime;
    form.ApplyTime = applyTime;
    form.Reason = FmemApplyRemark->toPlainText();
    form.DepartmentID = Tag(edtDepartment());
    form.DepartmentName = edtDepartment()->text();
    form.AccountList = FSelectedAccounts;
    form.RecieverId = Tag(FbtnReceiver);
    form.RecieverName = FbtnReceiver->text();
}

bool TAccountHandOverFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    FAccountHandOverContext.FormActionType = AAction;
    FAccountHandOverContext.ApplyStateId = AAction == fatSubmit ? 1 : 0;
    return FFormApplyManager->AccountHandOver(FAccountHandOverContext, AApplyId);
}

QString TAccountHandOverFrame::FormNumber() const { return FAccountHandOverContext.FormNumber; }

QString TAccountHandOverFrame::ApprovalRemark() const { return FmemApplyRemark->toPlainText(); }

void TAccountHandOverFrame::acAgreeExecute() {
    PostApproval(FApplyStateContext.NextApproverRoleType == urHander ? atUse : atAgree);
}

void TAccountHandOverFrame::acWorkFlowExecute() {
    FAccountHandOverContext.WorkFlowType = wfAccountHandOver;
    TWorkFlowFrame::Execute(atAccountHandOver, FApplyId, wfAccountHandOver);
}

void TAccountHandOverFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    DisableMemo(FmemApplyRemark);
}

void TAccountHandOverFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    FdgAccountHandOver->setColumnHidden(colSelected, true);
    FdgAccountHandOver->SetShowChecked(false);
    FmtAccountHandOver->SetReadOnly(true);
    DisableMemo(FmemApplyRemark);
}
