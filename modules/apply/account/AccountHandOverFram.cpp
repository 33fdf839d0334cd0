/*
 * Fills in, shows and files the application that hands customer accounts over to a receiver.
 * FSelectedAccounts is the list that gets filed and the grid's table is its view: RebuildRows
 * writes the list into the table, while typed remarks and row deletions are carried back from the
 * table. FAccountHandOverContext holds the form itself; LoadApply copies it into the editors and
 * GatherApply reads them back, which has to happen before FileApply sends it. The edit, approval
 * and view set-ups begin by loading the stored application and stop there if that fails.
 */
#include "modules/apply/account/AccountHandOverFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/CardApplyTexts.h"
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
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace LumoApplyLines;
using CardApplyTexts::NewMemo;
using platform::TDateTime;

namespace {

// These values index the table's fields and the grid's columns, so their order must match the
// column list built in the constructor. colRemark is 9, for example, and the remark is the tenth
// entry there. A column added in one place has to be added in the other.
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

// A free function, because the result is passed to the base constructor before any member of this
// frame exists.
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

void DisableMemo(TMemo* AMemo) {
    AMemo->setEnabled(false);
    SetFieldColor(AMemo, clInfoBk);
}

} // namespace

// The button builds an index for the product column of its own row, so the column test in
// dgAccountHandOverDblClick passes and ShowAccountProducts runs. Offered is asked for each row, so
// the button follows the row's licence type.
TLumoCellEditor TAccountHandOverFrame::ProductCountEditor() {
    TLumoCellEditor editor = TLumoCellEditor::Button(
        [this](int row) { dgAccountHandOverDblClick(LinesGrid()->model()->index(row, colProductCount)); });
    editor.Offered = [this](int row) { return ProductCellActive(row); };
    return editor;
}

// The lambdas handed to FColumns capture the frame while it is still being built, so they may only
// be stored at this point. Those that read Lines() depend on CreateLines, which runs later in the
// body.
TAccountHandOverFrame::TAccountHandOverFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoLinesApplyFrame(owner, context, AccountHandOverKind()),
      FColumns(
          {{SelectedColumn()},
           {NumColumn()},
           {{.Field = "channel_customer_id", .Type = platform::ftString, .Title = "渠道客户编号"},
            &TLumoAccountInfo::AccountId},
           {{.Field = "customer_name", .Type = platform::ftString, .Title = "客户名称"},
            &TLumoAccountInfo::AccountName},
           {{.Field = "admin_name", .Type = platform::ftString, .Title = "管理员"}, &TLumoAccountInfo::AdminAccount},
           {{.Field = "admin_global_id", .Type = platform::ftString, .Title = "管理员编号", .Hidden = true},
            &TLumoAccountInfo::AdminAccountId},
           // A domestic enterprise account offers no products: its cell shows neither value nor button.
           {{.Field = "product_count",
             .Type = platform::ftInteger,
             .Title = "产品数",
             .Text =
                 [this](const platform::TMemTableEh& table, int row, int field) {
                     // Only the displayed text is blank. The count itself stays in the field and
                     // goes back into the record when DeleteCheckedAccounts reads the rows.
                     return ProductCellActive(row) ? QString::number(table.AsInteger(row, field)) : QString();
                 },
             .Color = [](const platform::TMemTableEh&, int) { return QColor(Qt::blue); },
             .Editor = ProductCountEditor()},
            &TLumoAccountInfo::ProductCount},
           {{.Field = "auth_type",
             .Type = platform::ftInteger,
             .Title = "授权类型",
             .Text =
                 [](const platform::TMemTableEh& table, int row, int field) {
                     // The null test comes first, so a row without a type shows blank text and is
                     // not looked up by number.
                     return table.IsNull(row, field) ? QString() : LicenseTypeNames()[int(table.AsInteger(row, field))];
                 }},
            &TLumoAccountInfo::AdminType},
           {{.Field = "customer_id", .Type = platform::ftString, .Title = "客户编号", .Hidden = true},
            &TLumoAccountInfo::CustomerId},
           {{.Field = "remark", .Type = platform::ftString, .Title = "备注", .Editable = true},
            &TLumoAccountInfo::Remark}}) {
    FbedtDepManager = NewButtonedEdit(this, "bedtDepManager");
    FbtnReceiver = NewButtonedEdit(this, "btnReceiver");
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepManager);
    AddHeaderField(QStringLiteral("接收人："), FbtnReceiver);

    // The two row buttons have a widget of their own so that LockHeaderEditors can hide the whole
    // bar in one call.
    FpnlOpetateGridTool = new QWidget(this);
    FpnlOpetateGridTool->setObjectName(QStringLiteral("pnlOpetateGridTool"));
    QHBoxLayout* tools = NewLinesBar(FpnlOpetateGridTool, {{"btnAdd", acAdd()}, {"btnDel", acDel()}});
    tools->setContentsMargins(0, 0, 0, 0);
    FpnlOpetateGridTool->setLayout(tools);
    BodyLayout()->addWidget(FpnlOpetateGridTool);
    // The grid takes its columns from the same FColumns that fills the rows and reads them back,
    // so one list defines all three.
    CreateLines("mtAccountHandOver", "dgAccountHandOver", FColumns.Columns());

    // The reason memo sits in a panel apart from the opinion label and memo because the modes
    // combine them differently. New and edited forms hide this panel and the label, and the
    // applicant's reason is then typed into memApplyRemark. Approval and view put the reason here
    // and the approver's opinion in memApplyRemark.
    FpnlMemApplyReason = new QWidget(this);
    FpnlMemApplyReason->setObjectName(QStringLiteral("pnlMemApplyReason"));
    auto* reasonLayout = new QVBoxLayout(FpnlMemApplyReason);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    FReasonMemo = NewMemo(FpnlMemApplyReason, "memApplyReason");
    reasonLayout->addWidget(NewLabel(FpnlMemApplyReason, QStringLiteral("申请理由：")));
    reasonLayout->addWidget(FReasonMemo);
    BodyLayout()->addWidget(FpnlMemApplyReason);
    FpnlLblApplyRemark = new QWidget(this);
    FpnlLblApplyRemark->setObjectName(QStringLiteral("pnlLblApplyRemark"));
    auto* labelLayout = new QVBoxLayout(FpnlLblApplyRemark);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(NewLabel(FpnlLblApplyRemark, QStringLiteral("审批意见：")));
    BodyLayout()->addWidget(FpnlLblApplyRemark);
    FRemarkMemo = NewMemo(this, "memApplyRemark");
    BodyLayout()->addWidget(FRemarkMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(this, "btnStore", acStore()));
    buttons->addWidget(NewToolButton(this, "btnSubmit", acSubmit()));
    BodyLayout()->addLayout(buttons);

    LumoConnect(acAdd(), &QAction::triggered, this, &TAccountHandOverFrame::AddAccounts);
    LumoConnect(acDel(), &QAction::triggered, this, &TAccountHandOverFrame::DeleteCheckedAccounts);
    LumoConnect(FbedtDepManager->RightButton(), &QAction::triggered, this, &TAccountHandOverFrame::PickDepManager);
    LumoConnect(FbtnReceiver->RightButton(), &QAction::triggered, this, &TAccountHandOverFrame::PickReceiver);
    // A remark typed into a row belongs to its account at once, so rebuilding the rows after
    // adding accounts, deleting others or filing the form keeps it.
    LumoConnect(Lines(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // A change signal covers a block of cells, and a block that does not include
                    // the remark column has nothing to copy.
                    if (from.column() > colRemark || to.column() < colRemark)
                        return;
                    // The loop ends at whichever comes first, the changed block or the account
                    // list. A signal for rows 0 to 4 with three accounts copies rows 0 to 2.
                    for (int row = from.row(); row <= to.row() && row < FSelectedAccounts.size(); ++row)
                        FSelectedAccounts[row].Remark = Lines()->AsString(row, colRemark);
                });
    // At the receiver's step agree takes the accounts into use; the diagram is always of 17.
    disconnect(acAgree(), &QAction::triggered, this, nullptr);
    LumoConnect(acAgree(), &QAction::triggered, this, &TAccountHandOverFrame::acAgreeExecute);
    // Qt runs every slot connected to a signal, so an earlier connection from this action to the
    // frame would open its own diagram as well if it were left in place.
    disconnect(acWorkFlow(), &QAction::triggered, this, nullptr);
    LumoConnect(acWorkFlow(), &QAction::triggered, this, &TAccountHandOverFrame::acWorkFlowExecute);
    for (QAction* action : {acUse(), acRefresh()})
        action->setVisible(false);
}

// The batch settings come after the base call so that they replace whatever mode, id and approval
// number it set. A batch therefore opens as a blank new form even if its context names a stored
// application.
void TAccountHandOverFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    // Exists from here until DoDestroy. ShowAccountProducts uses it without a null test, so it
    // must not be called outside that span.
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

// Undoes DoCreate in reverse order: the query manager goes first, then the base.
void TAccountHandOverFrame::DoDestroy() {
    FDataManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TAccountHandOverFrame::InitKindUI() {
    TLumoLinesApplyFrame::InitKindUI();
    // The number column shows a position and not a property of the account, so it is written
    // afresh after a click on a title.
    LumoConnect(LinesGrid(), &TLumoDBGrid::TitleBtnClick, this, [this](int) { Renumber(*Lines()); });
}

void TAccountHandOverFrame::InitNewUI() {
    TLumoLinesApplyFrame::InitNewUI();
    // The tag is what GatherApply files as DepartmentID, so the form carries 0 until an id is set.
    SetTag(edtDepartment(), 0);
    FpnlMemApplyReason->setVisible(false);
    FpnlLblApplyRemark->setVisible(false);
    LinesGrid()->setEnabled(true);
    if (!FIsBatchHand)
        return;
    Lines()->EmptyTable();
    // The field names differ between the two types. The licence type goes into AdminType, which
    // feeds the auth_type column and so decides whether products are offered, and CustomerId is
    // carried along because the product query needs it. The accounts are appended to the list, and
    // the remark is left unset.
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
    if (!LoadStoredApply())
        return;
    // With aemNew the stored application serves as the starting point of a new one. FillSequence
    // runs after the load, so what it writes replaces the loaded values.
    if (FApplyEditMode == aemNew) {
        FillSequence();
        acCopy()->setVisible(false);
    } else {
        acCopy()->setVisible(true);
    }
    FpnlLblApplyRemark->setVisible(false);
    FpnlMemApplyReason->setVisible(false);
    SetActionsVisible({acWorkFlow(), acRevoke(), acAgree(), acReject(), acUse()}, false);
    // The reason panel is hidden in this mode, so the reason goes into the memo GatherApply reads
    // it from.
    FRemarkMemo->setPlainText(FAccountHandOverContext.Reason);
}

// Shared by approval and view. It copies texts out of FAccountHandOverContext, so it may run only
// after a successful load. Reason and opinion get separate memos here, unlike in edit mode.
void TAccountHandOverFrame::LockHeaderEditors() {
    for (QLineEdit* edit : {edtFormNum(), edtTopic(), edtApplyTime(), edtDepartment()})
        SetEditorReadOnly(edit, true);
    SetActionsVisible({acSubmit(), acStore(), acAdd(), acDel(), acSelectAll()}, false);
    FpnlOpetateGridTool->setVisible(false);
    // With adding and deleting hidden, a row's check mark would have no use.
    FLines.HideCheckColumn();
    Lines()->SetReadOnly(true);
    FReasonMemo->setPlainText(FAccountHandOverContext.Reason);
    FRemarkMemo->setPlainText(FAccountHandOverContext.Suggestion);
}

void TAccountHandOverFrame::InitApprovalUI() {
    if (!LoadStoredApply())
        return;
    LockHeaderEditors();
    // Only the reason is disabled. The other memo stays open because the approver writes the
    // opinion there.
    FReasonMemo->setEnabled(false);
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    // Comes last so that its choice of actions is made on top of the locking above.
    ApplyApprovalDecision();
}

void TAccountHandOverFrame::InitViewUI() {
    if (!LoadStoredApply())
        return;
    LockHeaderEditors();
    SetActionsVisible({acAgree(), acReject(), acUse()}, false);
    // Nobody writes in view mode, so both memos are disabled, while approval disables only the
    // reason.
    DisableMemo(FReasonMemo);
    DisableMemo(FRemarkMemo);
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver})
        edit->SetButtonedReadOnly(true);
    ApplyViewDecision();
}

void TAccountHandOverFrame::ApplyApprovalDecision() {
    TLumoApplyFrame::ApplyApprovalDecision();
    // The use action is hidden again after the base has chosen its actions, because acAgreeExecute
    // already posts the use step.
    acUse()->setVisible(false);
}

bool TAccountHandOverFrame::LoadApply() {
    // The failure return comes before the first editor is touched, so a failed fetch leaves the
    // header and the account rows as they were.
    if (!FFormApplyManager->GetAccountHandOver(FApplyId, FAccountHandOverContext, FApplyStateContext))
        return false;
    const TLumoAccountHandOverContext& form = FAccountHandOverContext;
    edtFormNum()->setText(form.FormNumber);
    edtTopic()->setText(form.Topic);
    edtApplyTime()->setText(form.ApplyTime.ToWireText());
    FedtApplicant->setText(form.ApplicantName);
    // Ids travel in the tags beside the names shown. GatherApply files both, so a text set without
    // its tag would pair a new name with an old id.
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

// The form is fetched into a local and dropped, so refreshing the state changes neither the
// editors nor FAccountHandOverContext.
bool TAccountHandOverFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoAccountHandOverContext reloaded;
    return FFormApplyManager->GetAccountHandOver(FApplyId, reloaded, AStateContext);
}

// Number and check mark belong to no account record, so Fill has no value for the number and it
// has to be written after every fill.
void TAccountHandOverFrame::RebuildRows() {
    FColumns.Fill(*Lines(), FSelectedAccounts);
    Renumber(*Lines());
}

// The picker is given the accounts already chosen and its answer replaces the list as a whole, so
// an account absent from the answer is dropped. The answer arrives in a separate list, which keeps
// the current choice intact when the picker is cancelled.
void TAccountHandOverFrame::AddAccounts() {
    const QList<TLumoAccountInfo> chosen = FSelectedAccounts;
    QList<TLumoAccountInfo> answered;
    if (TAccountSelectFrame::Execute(TLumoSessionManager::Instance()->UserId(), QString(), chosen, answered))
        FSelectedAccounts = answered;
    else
        FSelectedAccounts = chosen;
    RebuildRows();
}

// The list is rebuilt from the columns, so an account keeps only what a column holds. The hidden
// columns for the administrator's id and the customer id carry those two through; a new account
// field needs a column as well, or a deletion loses it.
void TAccountHandOverFrame::DeleteCheckedAccounts() {
    if (!DeleteCheckedRows(*Lines()))
        return;
    // The rows are the list now: remarks typed into them are kept.
    FSelectedAccounts = FColumns.Records(*Lines());
    Renumber(*Lines());
}

// This one test governs the cell's text, its button and the product window, so the three agree.
// Every licence type other than ltLocalCustomer counts as active.
bool TAccountHandOverFrame::ProductCellActive(int ARow) const {
    return Lines()->AsInteger(ARow, colAuthType) != ltLocalCustomer;
}

void TAccountHandOverFrame::ShowAccountProducts(int ARow) {
    // The bounds are tested before ProductCellActive, which reads the row.
    if (ARow < 0 || ARow >= Lines()->RecordCount() || !ProductCellActive(ARow))
        return;
    const auto licenseType = TLumoLicenseType(Lines()->AsInteger(ARow, colAuthType));
    QList<TLumoProductInfo> products;
    FDataManager->GetAccountProducts(Lines()->AsString(ARow, colCustomerId), licenseType, products);
    TProductDataViewFrame::Execute(products, pttDate, licenseType == ltGlobalCustomer);
}

void TAccountHandOverFrame::dgAccountHandOverDblClick(const QModelIndex& AIndex) {
    if (AIndex.column() == colProductCount)
        ShowAccountProducts(AIndex.row());
}

// The role list asks for department managers; PickReceiver passes an empty one and so names no
// role.
void TAccountHandOverFrame::PickDepManager() { PickUser(FbedtDepManager, {urDepartmentManager}); }

void TAccountHandOverFrame::PickReceiver() { PickUser(FbtnReceiver, {}); }

// The first failing test sets the message, and an empty message at the end means the form is
// valid. The manager is compared with the signed-in user by id, so a shared name does not matter.
bool TAccountHandOverFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    bool headerMissing = false;
    for (const QLineEdit* edit : {edtFormNum(), edtTopic(), edtApplyTime(), edtDepartment()})
        headerMissing = headerMissing || edit->text().trimmed().isEmpty();
    if (headerMissing)
        AMessage = QStringLiteral("数据校验错误，请重新登录");
    else if (Lines()->RecordCount() == 0)
        AMessage = QStringLiteral("账户数据不能为空");
    else if (FbedtDepManager->text().trimmed().isEmpty())
        AMessage = QStringLiteral("请选择部门经理");
    else if (Tag(FbedtDepManager) == TLumoSessionManager::Instance()->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FbtnReceiver->text().trimmed().isEmpty())
        AMessage = QStringLiteral("请选择接收人");
    return AMessage.isEmpty();
}

// Overwrites the fields the applicant controls and leaves the rest, such as Suggestion, as loaded.
void TAccountHandOverFrame::GatherApply() {
    TLumoAccountHandOverContext& form = FAccountHandOverContext;
    form.WorkFlowType = wfAccountHandOver;
    form.FormNumber = edtFormNum()->text();
    form.ApplicantId = Tag(FedtApplicant);
    form.ApplicantName = FedtApplicant->text();
    form.DepManagerId = Tag(FbedtDepManager);
    form.DepManagerName = FbedtDepManager->text();
    form.Topic = edtTopic()->text();
    // Read once so that creation and application time are the same value.
    const TDateTime applyTime = HeaderApplyTime();
    form.CreateTime = applyTime;
    form.ApplyTime = applyTime;
    // While a form can be filed this memo holds the applicant's reason. FReasonMemo is filled only
    // for approval and view.
    form.Reason = FRemarkMemo->toPlainText();
    form.DepartmentID = Tag(edtDepartment());
    form.DepartmentName = edtDepartment()->text();
    form.AccountList = FSelectedAccounts;
    form.RecieverId = Tag(FbtnReceiver);
    form.RecieverName = FbtnReceiver->text();
}

bool TAccountHandOverFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    FAccountHandOverContext.FormActionType = AAction;
    // Submitting files state 1 and any other action, such as storing, files state 0.
    FAccountHandOverContext.ApplyStateId = AAction == fatSubmit ? 1 : 0;
    return FFormApplyManager->AccountHandOver(FAccountHandOverContext, AApplyId);
}

// Gives the number as last loaded or gathered, not the text now in the editor.
QString TAccountHandOverFrame::FormNumber() const { return FAccountHandOverContext.FormNumber; }

void TAccountHandOverFrame::acAgreeExecute() {
    // One button has two outcomes: atUse when the next approver's role is urHander, otherwise
    // atAgree. The decision rests on FApplyStateContext, so the state must have been loaded.
    PostApproval(FApplyStateContext.NextApproverRoleType == urHander ? atUse : atAgree);
}

void TAccountHandOverFrame::acWorkFlowExecute() {
    // ApplyWorkFlowType reads this field, so it is set here too and agrees with the diagram being
    // opened.
    FAccountHandOverContext.WorkFlowType = wfAccountHandOver;
    TWorkFlowFrame::Execute(atAccountHandOver, FApplyId, wfAccountHandOver);
}

void TAccountHandOverFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    // The opinion goes with the decision, so it is closed to typing along with the actions.
    DisableMemo(FRemarkMemo);
}

void TAccountHandOverFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    for (TLumoButtonedEdit* edit : {FbedtDepManager, FbtnReceiver}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    FLines.HideCheckColumn();
    // Remarks typed into rows are copied into FSelectedAccounts at once, so the table is locked
    // together with the pickers once the form has been submitted.
    Lines()->SetReadOnly(true);
    DisableMemo(FRemarkMemo);
}
