/*
 * Builds and drives the card application form for its three sub-kinds: org, person, and person
 * with products. The constructor lays out the header and the line table, and the Init methods then
 * adapt them to the sub-kind and to a new or edited form. LoadApply reads a stored form into
 * FCardApplyContext and FillFromForm shows it; on the way out ValidateApply checks the screen
 * values, GatherApply copies them into that same context and FileApply sends it. Lines live in
 * FmtCardApply and their products in FSelectedProducts, joined by the key in colItemId, so code
 * that adds, deletes or refills rows has to keep the two in step. acMainUpdate works out again
 * which controls are enabled whenever the rows or the chosen use change.
 */
#include "modules/apply/card/CardApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/LumoProductUtils.h"
#include "modules/apply/card/CardApplyColumns.h"
#include "modules/apply/card/CardApplyRules.h"
#include "modules/apply/card/CardLinesModel.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFilterCombo.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace CardApplyColumns;
using CardApplyTexts::ManagerCaption;
using CardApplyTexts::MemoHint;
using namespace LumoModuleWidgets;
using LumoFormApplyManagerNew::TLumoCardProductsContext;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

// The fixed return date of a branch form (a function: the date unit has statics of its own).
TDateTime BranchReturnTime() { return TDateTime::FromDate(2185, 6, 6); }

// The sub-kind comes from the frame's context when that is a TCardApplyFrameContext. The cast
// gives null for a null context or one of another class, and ADefault is used then.
TLumoCardApplyType SubKindOf(TBaseFrameContext* AContext, TLumoCardApplyType ADefault) {
    if (auto* context = dynamic_cast<TCardApplyFrameContext*>(AContext))
        return context->CardApplyType();
    return ADefault;
}

// Settings that the common apply frame works by. The topic pattern is the one that varies with the
// sub-kind; the others are the same for all card forms.
TLumoApplyKind CardKind(TLumoCardApplyType ACardApplyType) {
    TLumoApplyKind kind;
    kind.ApplyType = atCardApply;
    kind.TopicPattern = CardApplyRules::TopicPattern(ACardApplyType);
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;  // the filing call returns the id
    kind.ApprovalSuccessText.clear(); // the text the approval call returns
    return kind;
}

// Goes from the form's date-time to the date editor's type; the time of day is lost, so a value
// that passes through the editor comes back as a bare date.
QDate ToDate(TDateTime AValue) { return AValue.Date(); }
TDateTime FromDate(const QDate& ADate) { return TDateTime::FromDate(ADate.year(), ADate.month(), ADate.day()); }

// Wraps one control in a named panel without margins, so that caption and memo can be shown or
// hidden separately. The new panel becomes the parent of AContent and so owns it.
QWidget* NewPanel(QWidget* AParent, const char* AName, QWidget* AContent) {
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    AContent->setParent(panel);
    layout->addWidget(AContent);
    return panel;
}

// The product count of a line: its entries outside any package.
int CountTopLevelProducts(const QList<TLumoProductInfo>& AProducts) {
    int count = 0;
    // A package has an empty ParentCode itself and its parts carry one. A package with three parts
    // plus one single product makes five entries and counts as 2.
    for (const TLumoProductInfo& product : AProducts)
        count += product.ParentCode.isEmpty() ? 1 : 0;
    return count;
}

} // namespace

// A QComboBox has no read-only state of its own, so it is disabled instead and the field colour
// shows the difference.
void TCardApplyFrame::SetComboReadOnly(QComboBox* ACombo, bool AReadOnly) {
    ACombo->setEnabled(!AReadOnly);
    SetFieldColor(ACombo, AReadOnly ? clInfoBk : clMoneyGreen);
}

// SubKindOf is called twice because the base class is constructed before FCardApplyType, so the
// member cannot be read yet when the base needs the sub-kind.
TCardApplyFrame::TCardApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoCardApplyType ADefaultType)
    : TLumoApplyFrame(owner, context, CardKind(SubKindOf(context, ADefaultType))),
      FCardApplyType(SubKindOf(context, ADefaultType)) {
    // Has to exist before BuildLines, which puts it on a tool button and connects it.
    FacBatchProduct = NewAction(acMain(), "acBatchProduct", QStringLiteral("批量添加产品"));
    BuildHeader();
    BuildLines();
}

// Creates the header editors, adds them in display order and connects them. No values are filled
// in here; that is left to InitKindUI, InitNewUI and FillFromForm.
void TCardApplyFrame::BuildHeader() {
    FbtnApplicant = NewButtonedEdit(this, "btnApplicant");
    FedtCreator = NewEdit(this, "edtCreator");
    FbedtDepManager = NewButtonedEdit(this, "bedtDepManager");
    FbedtManager = NewButtonedEdit(this, "bedtManager");
    FbtndtCustomer = NewButtonedEdit(this, "btndtCustomer");
    FcbCardUse = NewCombo(this, "cbCardUse");
    FedtReturnTime = new QDateEdit(this);
    FedtReturnTime->setObjectName(QStringLiteral("edtReturnTime"));
    FedtReturnTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FedtReturnTime->setMaximumDate(QDate(9999, 12, 31));
    FcbCostAttribution = NewCombo(this, "cbCostAttribution");
    FedtCostAttribution = NewEdit(this, "edtCostAttribution");
    FcbCardFlag = NewCombo(this, "cbCardFlag");
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(FbtnApplicant), FedtCreator, static_cast<QLineEdit*>(FbedtDepManager),
          static_cast<QLineEdit*>(FbedtManager), static_cast<QLineEdit*>(FbtndtCustomer)})
        edit->setReadOnly(true); // names come from the pickers only

    AddHeaderField(QStringLiteral("申请人："), FbtnApplicant);
    AddHeaderField(QStringLiteral("创建人："), FedtCreator);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepManager);
    // The caption is the layout item just before the field added last, hence count() - 2. It has
    // to be fetched straight after its AddHeaderField call, since the next field added moves the
    // position on.
    FlblDepManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    // Added without a caption text because the wording depends on the manager's role;
    // LoadManagerField and PickApplicant set it through FlblManager.
    AddHeaderField(QString(), FbedtManager);
    FlblManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    FlblManager->setObjectName(QStringLiteral("lblManager"));
    AddHeaderField(QStringLiteral("客户："), FbtndtCustomer);
    FlblCustomer = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    AddHeaderField(QStringLiteral("锁用途："), FcbCardUse);
    FlblCardUse = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    AddHeaderField(QStringLiteral("归还时间："), FedtReturnTime);
    FlblReturnTime = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    AddHeaderField(QStringLiteral("费用归属："), FcbCostAttribution);
    AddHeaderField(QStringLiteral("费用归属筛选："), FedtCostAttribution);
    AddHeaderField(QStringLiteral("锁标识："), FcbCardFlag);

    LumoConnect(FbtnApplicant->RightButton(), &QAction::triggered, this, &TCardApplyFrame::PickApplicant);
    LumoConnect(FbedtDepManager->RightButton(), &QAction::triggered, this, &TCardApplyFrame::PickDepManager);
    LumoConnect(FbedtManager->RightButton(), &QAction::triggered, this, &TCardApplyFrame::PickManager);
    LumoConnect(FbtndtCustomer->RightButton(), &QAction::triggered, this, &TCardApplyFrame::PickCustomer);
    // The activated signal comes only from a choice by the user. Code that calls setCurrentIndex
    // does not run CardUseChanged and has to set the return date itself, as InitNewUI does.
    LumoConnect(FcbCardUse, &QComboBox::activated, this, &TCardApplyFrame::CardUseChanged);
    // Unlike activated, dateChanged also fires when code sets a different date, so SetReturnDate
    // reaches the lines through ReturnTimeChanged.
    LumoConnect(FedtReturnTime, &QDateEdit::dateChanged, this, &TCardApplyFrame::ReturnTimeChanged);
    // The textEdited signal is not sent for setText, so the calls that copy the chosen name into
    // this box do not filter the list again.
    LumoConnect(FedtCostAttribution, &QLineEdit::textEdited, this, &TCardApplyFrame::CostAttributionTyped);
    TLumoFilterCombo::Bind(FcbCostAttribution, FedtCostAttribution);
    // Keeps the filter text equal to the chosen item, so that typing goes on from the name now
    // selected.
    LumoConnect(FcbCostAttribution, &QComboBox::activated, this,
                [this] { FedtCostAttribution->setText(FcbCostAttribution->currentText()); });
}

// Builds the tool bar, the line table with its grid, the two memos and the actions' connections.
// It reads FCardApplyType for the list of uses, so the member has to be set before the constructor
// body calls it.
void TCardApplyFrame::BuildLines() {
    auto* bar = new QHBoxLayout;
    bar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    bar->addWidget(NewToolButton(this, "btnDel", acDel()));
    bar->addWidget(NewToolButton(this, "btnBatchProduct", FacBatchProduct));
    bar->addStretch(1);
    BodyLayout()->addLayout(bar);

    // The position in this list is the field's TColumn value: card_devicenum is the ninth entry
    // and colDeviceNum is 8. A field added or moved here without the same change in the enum makes
    // the accesses after it hit the wrong column.
    FmtCardApply = LumoApplyLines::NewLineTable(this, "mtCardApply",
                                                {{"selected", platform::ftBoolean, ""},
                                                 {"num", platform::ftInteger, "序号"},
                                                 {"item_id", platform::ftString, ""},
                                                 {"card_type_id", platform::ftInteger, "锁类型"},
                                                 {"card_use_id", platform::ftInteger, "锁用途"},
                                                 {"card_count", platform::ftInteger, "申请数量"},
                                                 {"estimate_return_time", platform::ftDateTime, "预计归还时间"},
                                                 {"product_count", platform::ftInteger, "产品数"},
                                                 {"card_devicenum", platform::ftInteger, "已分配锁数"},
                                                 {"card_apply_card_detail_id", platform::ftString, ""},
                                                 {"remark", platform::ftString, "备注"}});
    FdgCardApply = new TLumoDBGrid(this);
    FdgCardApply->setObjectName(QStringLiteral("dgCardApply"));
    FdgCardApply->setModel(new TCardLinesModel(FmtCardApply, this));
    // Both are keys and not for display: colItemId leads to the line's products in
    // FSelectedProducts, colDetailId to the cards distributed to the line.
    for (int hidden : {colItemId, colDetailId})
        FdgCardApply->setColumnHidden(hidden, true);
    // Type and use are picked by name from what the sub-kind files; the table keeps the ordinals.
    auto* editors = new TLumoGridEditorDelegate(FdgCardApply);
    // Each pair is the name to show and the ordinal to store. The loop relies on the type names
    // being numbered from 0 without gaps.
    QList<std::pair<QString, int>> types;
    for (int type = 0; type < DeviceTypeNames().Size(); ++type)
        types.append({DeviceTypeNames()[TLumoDeviceType(type)], type});
    editors->SetColumnEditor(colCardType, TLumoCellEditor::PickList(types));
    // Offers only the uses that CardApplyRules allows on a line of this sub-kind, so a line cannot
    // be given another one through the picker.
    QList<std::pair<QString, int>> uses;
    for (TLumoDeviceUse use : CardApplyRules::LineCardUses(FCardApplyType))
        uses.append({DeviceUseNames()[use], int(use)});
    editors->SetColumnEditor(colCardUse, TLumoCellEditor::PickList(uses));
    editors->SetColumnEditor(colReturnTime, TLumoCellEditor::Date());
    editors->SetColumnEditor(colProductCount, TLumoCellEditor::Button([this](int row) { EditLineProducts(row); }));
    TLumoCellEditor distributed = TLumoCellEditor::Button([this](int row) { OpenDistributedCards(row); });
    // A new or edited form has no cards to show yet, nor a step that hands any out.
    distributed.Offered = [this](int row) { return OffersDistributedCards(row); };
    // Shades the cell where there is nothing to open: in a new or edited form, at the three
    // manager steps of an approval, and when viewing a line whose count is 0. DeviceNumColor tests
    // the same cases the other way round, so a change to one belongs in both.
    distributed.Background = [this](const QModelIndex& index) {
        const TLumoUserRoleType step = FApplyStateContext.NextApproverRoleType;
        const bool managerStep = step == urDepartmentManager || step == urSalesServiceManager || step == urCEO;
        if (ApplyMode() == amNew || ApplyMode() == amEdit || (ApplyMode() == amApproval && managerStep) ||
            (ApplyMode() == amView && FmtCardApply->AsInteger(index.row(), colDeviceNum) == 0))
            return clInfoBk;
        return QColor();
    };
    editors->SetColumnEditor(colDeviceNum, distributed);
    BodyLayout()->addWidget(FdgCardApply, 1);

    // Caption and memo get a panel each because they are not always shown together. While a form
    // is being written, the reason caption stands above the remark memo and the reason memo stays
    // hidden.
    FlblApplyReason = NewLabel(this, QStringLiteral("申请理由："));
    FlblApplyReason->setObjectName(QStringLiteral("lblApplyReason"));
    FpnlLblApplyReason = NewPanel(this, "pnlLblApplyReason", FlblApplyReason);
    FmemApplyReason = new TMemo(this);
    FmemApplyReason->setObjectName(QStringLiteral("memApplyReason"));
    FmemApplyReason->setMaximumHeight(80);
    FpnlMemApplyReason = NewPanel(this, "pnlMemApplyReason", FmemApplyReason);
    FpnlLblApplyRemark = NewPanel(this, "pnlLblApplyRemark", NewLabel(this, QStringLiteral("审批意见：")));
    FmemApplyRemark = new TMemo(this);
    FmemApplyRemark->setObjectName(QStringLiteral("memApplyRemark"));
    FmemApplyRemark->setMaximumHeight(80);
    // The remark memo starts out editable since it serves both the writer and the approver;
    // LockSubmittedForm closes it.
    SetEditorReadOnly(FmemApplyRemark, false);
    FpnlMemApplyRemark = NewPanel(this, "pnlMemApplyRemark", FmemApplyRemark);
    for (QWidget* panel : {FpnlLblApplyReason, FpnlMemApplyReason, FpnlLblApplyRemark, FpnlMemApplyRemark})
        BodyLayout()->addWidget(panel);

    LumoConnect(acAdd(), &QAction::triggered, this, &TCardApplyFrame::AddLine);
    LumoConnect(acDel(), &QAction::triggered, this, &TCardApplyFrame::DeleteCheckedLines);
    LumoConnect(FacBatchProduct, &QAction::triggered, this, &TCardApplyFrame::BatchProducts);
    // Deleting and batch adding need at least one row, so acMainUpdate runs again whenever rows
    // come or go. The reset signal below covers a table that is replaced as a whole.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtCardApply, signal, this, &TCardApplyFrame::acMainUpdate);
    LumoConnect(FmtCardApply, &QAbstractItemModel::modelReset, this, &TCardApplyFrame::acMainUpdate);
    // The consent checks the distribution first; the common step then sends it.
    disconnect(acAgree(), &QAction::triggered, this, nullptr);
    // Must follow the disconnect, which removes every connection from this signal to the frame and
    // would take this one away too.
    LumoConnect(acAgree(), &QAction::triggered, this, &TCardApplyFrame::Agree);
}

// The data manager made here is needed by LoadCostAttributions. The branch flag starts with the
// signed-in user, who is the default applicant; PickApplicant and InitEditUI replace it once
// another applicant is known. With FForceNew set, the form opens as new whatever mode it was
// given.
void TCardApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FDataManager = std::make_unique<TLumoDataQueryManagerNew>();
    FIsAppliantBranch = TLumoSessionManager::Instance()->IsUserBranch();
    FCostAttributionInited = false;
    if (FForceNew)
        FApplyMode = amNew;
}

// Releases the data manager before the base class tears down, the reverse of the order in
// DoCreate.
void TCardApplyFrame::DoDestroy() {
    FDataManager.reset();
    TLumoApplyFrame::DoDestroy();
}

// Counts ticked rows, not the number of cards applied for: two ticked lines with a card count of 5
// each give 2.
int TCardApplyFrame::CardSelectedCount() const {
    int count = 0;
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        count += FmtCardApply->AsBoolean(row, colSelected) ? 1 : 0;
    return count;
}

// The edit's text is the source of the application time, in the wire format that FillFromForm
// writes. Return dates and the product pickers' start date are worked out from it.
TDateTime TCardApplyFrame::ApplyTime() const {
    TDateTime value;
    TDateTime::TryParseWireText(edtApplyTime()->text(), value);
    return value;
}

// Gives a usable value even without a choice, so a caller that cares must look at AChosen. With
// nothing selected it returns the first item's use and false; with an empty list, as in the
// sub-kinds that add no items, it returns gduGeneric and false.
TLumoDeviceUse TCardApplyFrame::ChosenCardUse(bool* AChosen) const {
    const bool chosen = FcbCardUse->currentIndex() >= 0;
    if (AChosen)
        *AChosen = chosen;
    const int index = chosen ? FcbCardUse->currentIndex() : 0;
    return FcbCardUse->count() > 0 ? TLumoDeviceUse(FcbCardUse->itemData(index).toInt()) : gduGeneric;
}

// A form in approval or view keeps the workflow it was filed under. For a new or edited one it is
// worked out from the sub-kind, the chosen use and whether the applicant belongs to a branch, so
// it can change until filing.
TLumoWorkFlowType TCardApplyFrame::GetCardWorkFlowType() const {
    if (ApplyMode() == amApproval || ApplyMode() == amView)
        return FCardApplyContext.WorkFlowType;
    return CardApplyRules::CardWorkFlowType(FCardApplyType, ChosenCardUse(), FIsAppliantBranch);
}

// Sets what depends on the sub-kind alone, before any form data is shown. Cost attribution, card
// flag and grid start out closed; LoadCostAttributions, AddLine and InitEditUI open the parts that
// are needed.
void TCardApplyFrame::InitKindUI() {
    for (QComboBox* combo : {FcbCardUse, FcbCostAttribution, FcbCardFlag})
        TComboBoxHelper::Bind(combo);
    FcbCardFlag->addItem(QStringLiteral("非定制锁"), int(gdfUnCustom));
    // The flag's ordinal is both the item data and the number in the caption, so the values from
    // gdfCustom1 to gdfCustom5 have to stay consecutive.
    for (int flag = gdfCustom1; flag <= gdfCustom5; ++flag)
        FcbCardFlag->addItem(QStringLiteral("定制锁%1").arg(flag), flag);
    LumoApplyLines::BindCheckColumn(FdgCardApply, FmtCardApply);
    // The grid stays disabled while there is nothing in it to edit; AddLine enables it with the
    // first line and InitEditUI for a stored form.
    FdgCardApply->setEnabled(false);
    SetComboReadOnly(FcbCostAttribution, true);
    SetEditorReadOnly(FedtCostAttribution, true);
    FedtCostAttribution->setEnabled(false);
    FcbCardFlag->setCurrentIndex(0);
    SetComboReadOnly(FcbCardFlag, true);
    FmemApplyReason->SetTextHint(MemoHint);
    FmemApplyRemark->SetTextHint(MemoHint);
    switch (FCardApplyType) {
    case catOrgCardApply:
        for (QWidget* hidden : {static_cast<QWidget*>(FcbCardUse), static_cast<QWidget*>(FlblCardUse),
                                static_cast<QWidget*>(FedtReturnTime), static_cast<QWidget*>(FlblReturnTime),
                                static_cast<QWidget*>(FbtndtCustomer), static_cast<QWidget*>(FlblCustomer),
                                static_cast<QWidget*>(FbedtManager), static_cast<QWidget*>(FlblManager)})
            hidden->setVisible(false);
        // The date editor is hidden here but still supplies the value: AddLine copies its date
        // into each new line and GatherApply into the form. That is how org lines get the fixed
        // return date without anyone entering one.
        FedtReturnTime->setDate(ToDate(BranchReturnTime()));
        SetHeaderFieldVisible(FedtCreator, false);
        FacBatchProduct->setVisible(false);
        FdgCardApply->setColumnHidden(colProductCount, true);
        FbtnApplicant->SetButtonedReadOnly(true);
        break;
    // Has no header use, customer or manager either, but unlike the org form it keeps the return
    // date visible, as the applicant can change it.
    case catPersonCardApply:
        for (QWidget* hidden : {static_cast<QWidget*>(FcbCardUse), static_cast<QWidget*>(FlblCardUse),
                                static_cast<QWidget*>(FbtndtCustomer), static_cast<QWidget*>(FlblCustomer),
                                static_cast<QWidget*>(FbedtManager), static_cast<QWidget*>(FlblManager)})
            hidden->setVisible(false);
        FacBatchProduct->setVisible(false);
        FdgCardApply->setColumnHidden(colProductCount, true);
        break;
    case catPersonCardproductApply:
        // The order matters: InitNewUI selects index 0 for a new form, which makes
        // gduInsideAuthorized the default.
        FcbCardUse->addItem(DeviceUseNames()[gduInsideAuthorized], int(gduInsideAuthorized));
        FcbCardUse->addItem(DeviceUseNames()[gduPresent], int(gduPresent));
        // Adding the first item to an empty combo box selects it. Clearing the selection leaves
        // the use unchosen until InitNewUI or FillFromForm sets one.
        FcbCardUse->setCurrentIndex(-1);
        FManager.RoleForSessionUser();
        // Gives LoadManagerField a workflow to start from in a new form, where no stored context
        // replaces it.
        FCardApplyContext.WorkFlowType = wfPersonCardProduct1Apply;
        // In this sub-kind the use belongs to the whole form: CardUseChanged writes the header's
        // choice into all rows, so a column for it would only repeat the header.
        FdgCardApply->setColumnHidden(colCardUse, true);
        break;
    }
}

// LoadManagerField reads FCardApplyContext.WorkFlowType and FIsAppliantBranch, so it is called
// after the base step, and acMainUpdate comes last to set the enabled state from the result.
void TCardApplyFrame::InitUI() {
    TLumoApplyFrame::InitUI();
    if (FCardApplyType == catOrgCardApply)
        FlblApplyReason->setText(QStringLiteral("现有库存和期望到货时间："));
    if (FCardApplyType == catPersonCardproductApply)
        LoadManagerField();
    acMainUpdate();
}

// Blue marks a count that can lead to cards: any approval step other than the three managers', or
// a viewed line with a count above 0. An invalid QColor means no colour of its own. See the
// background rule in BuildLines, which shades the remaining cases.
QColor TCardApplyFrame::DeviceNumColor(int ARow) const {
    const TLumoUserRoleType step = FApplyStateContext.NextApproverRoleType;
    if (ApplyMode() == amApproval)
        return step == urDepartmentManager || step == urSalesServiceManager || step == urCEO ? QColor()
                                                                                             : QColor(Qt::blue);
    if (ApplyMode() == amView)
        return FmtCardApply->AsInteger(ARow, colDeviceNum) != 0 ? QColor(Qt::blue) : QColor();
    return {};
}

// Starts a new form with the signed-in user as both applicant and creator, and with a return date
// counted from the application time.
void TCardApplyFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    // The visible text is only the name. The user's id goes into the tag, and GatherApply files
    // the id from there, so text and tag have to be set together.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(FbtnApplicant), FedtCreator}) {
        edit->setText(session->UserName());
        SetTag(edit, session->UserId());
    }
    FedtCreator->setEnabled(false);
    SetTag(edtDepartment(), 0);
    // Opens the cost attribution list and selects its first entry.
    LoadCostAttributions();
    // The reason is typed into the remark memo while the form is being written, so the reason
    // caption is shown with it and the other two panels are hidden.
    FpnlLblApplyReason->setVisible(true);
    FpnlMemApplyReason->setVisible(false);
    FpnlLblApplyRemark->setVisible(false);
    switch (FCardApplyType) {
    case catOrgCardApply:
        FbedtDepManager->setVisible(false);
        FlblDepManager->setVisible(false);
        // Org lines all carry the same fixed date, so the column would tell the user nothing.
        FdgCardApply->setColumnHidden(colReturnTime, true);
        break;
    case catPersonCardApply:
        // TDateTime's Value counts days, so whole days are added to the application time. Setting
        // the date also passes it on to the lines through ReturnTimeChanged.
        SetReturnDate(TDateTime(ApplyTime().Value() + 1095));
        break;
    case catPersonCardproductApply:
        // Set here because selecting index 0 below does not send activated, so CardUseChanged will
        // not work out the date.
        SetReturnDate(TDateTime(ApplyTime().Value() + 365));
        FcbCardUse->setCurrentIndex(0);
        break;
    }
}

// Opens a stored form for editing, or as the base of a new one when the edit mode is aemNew. If
// loading fails, the rest is skipped and the frame stays as it was set up before.
void TCardApplyFrame::InitEditUI() {
    FdgCardApply->setEnabled(true);
    if (!LoadStoredApply())
        return;
    if (ApplyEditMode() == aemNew) {
        FillSequence();
        // Empties only the context's list. The rows in FmtCardApply are separate data and stay,
        // and GatherApply builds the list anew from them.
        FCardApplyContext.CardList.clear();
        acCopy()->setVisible(false);
    } else {
        acCopy()->setVisible(true);
    }
    // The stored reason goes into the remark memo because that is the box shown while editing and
    // the one GatherApply reads the reason from.
    FmemApplyRemark->setPlainText(FCardApplyContext.Reason);
    FpnlLblApplyReason->setVisible(true);
    FpnlMemApplyReason->setVisible(false);
    FpnlLblApplyRemark->setVisible(false);
    // Approval, workflow and revoke steps have no place while the form is being edited.
    SetActionsVisible({acUse(), acAgree(), acReject(), acWorkFlow(), acRevoke()}, false);
    if (FCardApplyType == catOrgCardApply) {
        FbedtDepManager->setVisible(false);
        FlblDepManager->setVisible(false);
        FdgCardApply->setColumnHidden(colReturnTime, true);
        FbtnApplicant->SetButtonedReadOnly(true);
    } else {
        FedtCreator->setEnabled(false);
    }
    // The applicant of a stored form need not be the signed-in user whose flag DoCreate took.
    // GetCardWorkFlowType would pick the workflow by the wrong person without this lookup.
    if (FCardApplyType == catPersonCardproductApply)
        FIsAppliantBranch = GetApplicantIsBranch(FCardApplyContext.ApplicantId);
}

// Asks the user manager by id. A failed search and an empty result both throw, so a caller never
// gets a guessed answer that would choose a workflow.
bool TCardApplyFrame::GetApplicantIsBranch(int AUserId) const {
    QList<TLumoUserInfo> users;
    if (!LumoUserManager::TLumoUserManager::Instance()->SearchUserInformation(guiID, QString::number(AUserId), users) ||
        users.isEmpty())
        throw ELumoException(QStringLiteral("获取用户信息失败"));
    return users.first().IsUserBranch;
}

// Chooses which manager the form needs. wfPersonCardProduct2Apply gives the CEO;
// wfPersonCardProduct1Apply gives the CEO for an applicant outside a branch and the sales service
// manager for one inside; any other workflow gives the sales service manager. The caption is set
// from the role kept in FManager, so it has to come after the load.
void TCardApplyFrame::LoadManagerField() {
    const TLumoWorkFlowType type = FCardApplyContext.WorkFlowType;
    FManager.LoadFrom(FCardApplyContext,
                      type == wfPersonCardProduct2Apply || (type == wfPersonCardProduct1Apply && !FIsAppliantBranch)
                          ? urCEO
                          : urSalesServiceManager);
    FManager.ShowIn(FbedtManager, type != wfPersonCardProduct1Apply);
    FlblManager->setText(ManagerCaption(FManager.Role));
}

// Fetches the full list once and keeps it in FCostAttributionInfos, which CostAttributionTyped
// filters on later input. The item data is the code as a number.
void TCardApplyFrame::LoadCostAttributions() {
    FDataManager->GetCostAttributionList(FCostAttributionInfos);
    FcbCostAttribution->clear();
    for (const TLumoCostAttributionInfo& info : FCostAttributionInfos)
        FcbCostAttribution->addItem(info.Name, info.Code.toInt());
    SetComboReadOnly(FcbCostAttribution, false);
    FedtCostAttribution->setEnabled(true);
    SetEditorReadOnly(FedtCostAttribution, false);
    // Selects the first entry, or none when the list is empty; ValidateApply then reports the
    // attribution as not chosen.
    FcbCostAttribution->setCurrentIndex(FcbCostAttribution->count() > 0 ? 0 : -1);
    FedtCostAttribution->setText(FcbCostAttribution->currentText());
    // Set last, so that CostAttributionTyped ignores typing until there is a list to filter.
    FCostAttributionInited = true;
}

// Rebuilds the combo from the entries that match the typed text. It filters the full list and not
// the combo's items, so deleting a character brings entries back.
void TCardApplyFrame::CostAttributionTyped(const QString& AText) {
    if (!FCostAttributionInited)
        return;
    int exact = -1;
    const QList<TLumoCostAttributionInfo> matches =
        CardApplyRules::FilterCostAttributions(FCostAttributionInfos, AText, exact);
    FcbCostAttribution->clear();
    for (const TLumoCostAttributionInfo& info : matches)
        FcbCostAttribution->addItem(info.Name, info.Code.toInt());
    // The index counts within the matches just added. It is -1 when no entry matches exactly,
    // which leaves the attribution unchosen until the user picks one from the list opened below.
    FcbCostAttribution->setCurrentIndex(exact);
    if (exact < 0 && FcbCostAttribution->isVisible())
        FcbCostAttribution->showPopup();
}

// Looks for the code among the items now in the combo, compared as a plain number written out: an
// entry with code "0012" is held as 12 and matches "12", the form in which GatherApply files it.
// Without a match nothing is selected and the filter text is left alone.
void TCardApplyFrame::SelectCostAttribution(const QString& ACode) {
    for (int i = 0; i < FcbCostAttribution->count(); ++i)
        if (QString::number(FcbCostAttribution->itemData(i).toInt()) == ACode.trimmed()) {
            FcbCostAttribution->setCurrentIndex(i);
            FedtCostAttribution->setText(FcbCostAttribution->itemText(i));
            return;
        }
    FcbCostAttribution->setCurrentIndex(-1);
}

// Reads the stored form, then the distributed cards where they are wanted, then shows both. A
// false return from either fetch stops before FillFromForm, so the screen is not filled from half
// the data.
bool TCardApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetCardApply(ApplyId(), FCardApplyContext, FApplyStateContext))
        return false;
    // Valid only after GetCardApply, which fills FApplyStateContext.
    const TLumoUserRoleType step = FApplyStateContext.NextApproverRoleType;
    // Viewing always needs the distribution; in an approval it depends on the sub-kind and on
    // whose step it is.
    const bool distribution = ApplyMode() == amView ||
                              (ApplyMode() == amApproval && CardApplyRules::LoadsDistribution(FCardApplyType, step));
    if (distribution && !FFormApplyManager->GetCardApplyApproval(ApplyId(), FDistributedCards))
        return false;
    // Must come before FillFromForm, which checks whether the combo is enabled to decide between
    // selecting the code and merely showing the stored name.
    if (ApplyMode() == amEdit || (ApplyMode() == amApproval && step == urManufacturingManager))
        LoadCostAttributions();
    FillFromForm();
    return true;
}

// Reads the form into a local context that is thrown away, so only the state is refreshed and the
// values held in FCardApplyContext stay as they are.
bool TCardApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoCardApplyContext reloaded;
    return FFormApplyManager->GetCardApply(ApplyId(), reloaded, AStateContext);
}

// Copies FCardApplyContext to the screen, ids into tags beside the names, so that GatherApply can
// read both back.
void TCardApplyFrame::FillFromForm() {
    const TLumoCardApplyContext& form = FCardApplyContext;
    edtFormNum()->setText(form.FormNumber);
    edtTopic()->setText(form.Topic);
    edtApplyTime()->setText(form.ApplyTime.ToWireText());
    edtDepartment()->setText(form.DepartmentName);
    SetTag(edtDepartment(), form.DepartmentID);
    FbtnApplicant->setText(form.ApplicantName);
    SetTag(FbtnApplicant, form.ApplicantId);
    FedtCreator->setText(form.CreatorName);
    SetTag(FedtCreator, form.CreatorId);
    // With the signals held back, showing the header date does not run ReturnTimeChanged, which
    // would write that one date over lines and products. Each line gets its own stored date in
    // FillCardRows.
    FedtReturnTime->blockSignals(true);
    FedtReturnTime->setDate(ToDate(form.ReturnTime));
    FedtReturnTime->blockSignals(false);
    FbtndtCustomer->setText(form.CustomerInfo.CustomerName);
    FmemApplyReason->setPlainText(form.Reason);
    SetEditorReadOnly(FmemApplyReason, true);
    FbedtDepManager->setText(form.DepManagerName);
    SetTag(FbedtDepManager, form.DepManagerId);
    // Index -1 shows a form without a valid use as unchosen. findData also gives -1 when the combo
    // has no such item, as in the sub-kinds that leave it empty.
    FcbCardUse->setCurrentIndex(form.CardUseValidFlag ? FcbCardUse->findData(int(form.CardUse)) : -1);
    // An enabled combo holds the loaded list, so the stored code can be selected in it. Otherwise
    // there is nothing to select from and the stored name is shown as text.
    if (FcbCostAttribution->isEnabled())
        SelectCostAttribution(form.CostAttributionCode);
    else
        FedtCostAttribution->setText(form.CostAttributionName);
    FcbCardFlag->setCurrentIndex(FcbCardFlag->findData(int(form.CardFlag)));
    FillCardRows();
}

// Rebuilds table and product lists together from FCardApplyContext.CardList, so earlier rows and
// their keys are gone afterwards.
void TCardApplyFrame::FillCardRows() {
    const TLumoUserRoleType step = FApplyStateContext.NextApproverRoleType;
    // Distributed cards are counted only when viewing and at the two approval steps named here;
    // elsewhere the column shows 0.
    const bool showDistributed = ApplyMode() == amView ||
                                 (ApplyMode() == amApproval && (step == urApplior || step == urProductManager));
    FSelectedProducts.clear();
    // Groups the changes until EndUpdate, so the table is filled as one step rather than cell by
    // cell.
    FmtCardApply->BeginUpdate();
    FmtCardApply->EmptyTable();
    for (const TLumoCardProductsContext& line : FCardApplyContext.CardList) {
        const int row = FmtCardApply->AppendRow();
        FmtCardApply->SetBoolean(row, colSelected, false);
        FmtCardApply->SetDateTime(row, colReturnTime, line.ReturnTime);
        FmtCardApply->SetInteger(row, colCardUse, line.CardUse);
        FmtCardApply->SetInteger(row, colCardType, line.CardType);
        FmtCardApply->SetInteger(row, colCardCount, line.CardCount);
        FmtCardApply->SetText(row, colDetailId, line.CardApplyCardDetailId);
        FmtCardApply->SetInteger(row, colProductCount, line.ProductCount);
        FmtCardApply->SetText(row, colRemark, line.Remark);
        // The key is made fresh on each fill and links row and products only within this frame; it
        // is not taken from the stored form.
        const QString key = NewGuidString();
        FmtCardApply->SetText(row, colItemId, key);
        FSelectedProducts.append({key, line.Products});
        // Adds up the cards of all distribution records with the line's detail id: two matching
        // records with 3 and 2 cards give 5. A line with an empty id matches nothing, so records
        // that also lack one are not credited to it.
        int distributed = 0;
        if (showDistributed)
            for (const auto& item : FDistributedCards.CardApplyCard)
                if (!line.CardApplyCardDetailId.isEmpty() && item.CardApplyCardDetailId == line.CardApplyCardDetailId)
                    distributed += int(item.DistributedCards.size());
        FmtCardApply->SetInteger(row, colDeviceNum, distributed);
    }
    FmtCardApply->EndUpdate();
    RenumberRows();
}

void TCardApplyFrame::RenumberRows() { LumoApplyLines::Renumber(*FmtCardApply); }

// Finds a row's products by its key and not by its position, so deleting other rows does not mix
// them up. A key without an entry gets an empty one. The result refers into FSelectedProducts and
// holds only until that list is next added to, cleared or reduced, so fetch it again for each row.
QList<TLumoProductInfo>& TCardApplyFrame::RowProducts(int ARow) {
    const QString key = FmtCardApply->AsString(ARow, colItemId);
    for (TSelectProducts& entry : FSelectedProducts)
        if (entry.ID == key)
            return entry.Products;
    FSelectedProducts.append({key, {}});
    return FSelectedProducts.last().Products;
}

// Goes through the editor rather than the table: a changed date sends dateChanged, and
// ReturnTimeChanged then updates lines and products.
void TCardApplyFrame::SetReturnDate(TDateTime AValue) { FedtReturnTime->setDate(ToDate(AValue)); }

// A new use brings its own return period, counted from the application time, and applies to every
// line of the form. acMainUpdate follows because the customer and manager fields depend on the
// use.
void TCardApplyFrame::CardUseChanged() {
    const TLumoDeviceUse use = ChosenCardUse();
    SetReturnDate(TDateTime(ApplyTime().Value() + CardApplyRules::ReturnDays(FCardApplyType, use)));
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        FmtCardApply->SetInteger(row, colCardUse, use);
    acMainUpdate();
}

// The header date overrules the lines: dates set on single rows are replaced, and the trial end of
// every picked product moves along so that it stays equal to its line's return date.
void TCardApplyFrame::ReturnTimeChanged() {
    const TDateTime date = FromDate(FedtReturnTime->date());
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        FmtCardApply->SetDateTime(row, colReturnTime, date);
    for (TSelectProducts& entry : FSelectedProducts)
        for (TLumoProductInfo& product : entry.Products)
            product.TrialEndDate = date;
}

void TCardApplyFrame::PickApplicant() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({}, users))
        return;
    FbtnApplicant->setText(users.first().UserName);
    SetTag(FbtnApplicant, users.first().UserId);
    // The applicant's full record is looked up by id, as department names, branch flag and topic
    // parts are taken from it.
    QList<TLumoUserInfo> found;
    if (!LumoUserManager::TLumoUserManager::Instance()->SearchUserInformation(
            guiID, QString::number(users.first().UserId), found) ||
        found.isEmpty())
        return;
    const TLumoUserInfo& user = found.first();
    edtDepartment()->setText(user.UserDepartmentNames);
    FIsAppliantBranch = user.IsUserBranch;
    // The branch flag is an input to the workflow, so role, caption and enabled state are brought
    // up to date with it.
    if (FCardApplyType == catPersonCardproductApply) {
        // The new applicant's workflow names the approving manager.
        FManager.ChangeApplicant(FIsAppliantBranch);
        FlblManager->setText(ManagerCaption(FManager.Role));
        acMainUpdate();
    }
    // The topic names the applicant, so it is formed again from the sub-kind's pattern; an org
    // form keeps the topic it has.
    if (FCardApplyType != catOrgCardApply)
        edtTopic()->setText(CardApplyRules::FormatTopic(CardApplyRules::TopicPattern(FCardApplyType),
                                                        {user.UserAllDepartmentName, user.UserName, user.DomainName}));
}

// The selection is limited to users with the department manager role. Name and id are set
// together, since ValidateApply and GatherApply read both.
void TCardApplyFrame::PickDepManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({urDepartmentManager}, users))
        return;
    FbedtDepManager->setText(users.first().UserName);
    SetTag(FbedtDepManager, users.first().UserId);
}

void TCardApplyFrame::PickManager() { FManager.Pick(FbedtManager); }

// Stores the whole customer record in FCardApplyContext at once. GatherApply does not collect the
// customer, so a change to the text alone would not be filed.
void TCardApplyFrame::PickCustomer() {
    TLumoCustomerInfo customer;
    if (!TCustomerSelectFrame::Execute(ltLocal, customer))
        return;
    FbtndtCustomer->setText(customer.CustomerName);
    FCardApplyContext.CustomerInfo = customer;
}

// Appends a line with one local card, no products and the header's return date.
void TCardApplyFrame::AddLine() {
    FdgCardApply->setEnabled(true);
    bool useChosen = false;
    const TLumoDeviceUse use = ChosenCardUse(&useChosen);
    // Here the line takes the header's use, so one has to be chosen first. The check comes before
    // AppendRow, so a refusal leaves no half-filled row.
    if (FCardApplyType == catPersonCardproductApply && !useChosen) {
        ShowInfo(QStringLiteral("请选择锁用途"));
        return;
    }
    const int row = FmtCardApply->AppendRow();
    // The other sub-kinds start with gduGeneric.
    FmtCardApply->SetInteger(row, colCardUse, FCardApplyType == catPersonCardproductApply ? use : gduGeneric);
    FmtCardApply->SetDateTime(row, colReturnTime, FromDate(FedtReturnTime->date()));
    FmtCardApply->SetBoolean(row, colSelected, false);
    FmtCardApply->SetInteger(row, colCardType, gdtLocal);
    FmtCardApply->SetInteger(row, colCardCount, 1);
    FmtCardApply->SetInteger(row, colProductCount, 0);
    FmtCardApply->SetInteger(row, colDeviceNum, 0);
    FmtCardApply->SetText(row, colRemark, QString());
    // Row and product entry share the new key; with it the line's products are found even after
    // other rows are deleted.
    const QString key = NewGuidString();
    FmtCardApply->SetText(row, colItemId, key);
    RenumberRows();
    FSelectedProducts.append({key, {}});
}

// Removes the ticked rows and their product lists.
void TCardApplyFrame::DeleteCheckedLines() {
    QStringList keys;
    // The keys are collected first because they can no longer be read once the rows are gone.
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        if (FmtCardApply->AsBoolean(row, colSelected))
            keys << FmtCardApply->AsString(row, colItemId);
    // A false result ends here with the product lists untouched, so remaining rows do not lose
    // theirs.
    if (!LumoApplyLines::DeleteCheckedRows(*FmtCardApply))
        return;
    FSelectedProducts.removeIf([&keys](const TSelectProducts& entry) { return keys.contains(entry.ID); });
}

// Opens a line's products, for editing while the form is being written and for viewing otherwise.
// Sub-kinds without products and row numbers outside the table are ignored.
void TCardApplyFrame::EditLineProducts(int ARow) {
    if (FCardApplyType != catPersonCardproductApply || ARow < 0 || ARow >= FmtCardApply->RecordCount())
        return;
    QList<TLumoProductInfo>& products = RowProducts(ARow);
    if (ApplyMode() == amApproval || ApplyMode() == amView || Submited()) {
        TProductDataViewFrame::Execute(products, pttDate, false);
        return;
    }
    // The picker fills a separate list, so cancelling leaves the line's products as they were. On
    // confirmation the result replaces them, as the picker was started with the current ones.
    QList<TLumoProductInfo> picked;
    if (!TProductSelectFrame::Execute(products, picked, ApplyTime().DateOnly(),
                                      FmtCardApply->AsDateTime(ARow, colReturnTime),
                                      TLumoLicenseType(FmtCardApply->AsInteger(ARow, colCardType))))
        return;
    products = picked;
    FmtCardApply->SetInteger(ARow, colProductCount, CountTopLevelProducts(products));
}

// Picks products once and adds them to all ticked lines.
void TCardApplyFrame::BatchProducts() {
    QList<int> rows;
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        if (FmtCardApply->AsBoolean(row, colSelected))
            rows << row;
    if (rows.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要操作的加密锁!"));
        return;
    }
    // The first ticked line sets the measure for the others. One picker call takes a single card
    // type and a single return date, so lines that differ in either cannot share its result.
    const qint64 type = FmtCardApply->AsInteger(rows.first(), colCardType);
    const TDateTime returnTime = FmtCardApply->AsDateTime(rows.first(), colReturnTime);
    for (int row : rows)
        if (FmtCardApply->AsInteger(row, colCardType) != type ||
            FmtCardApply->AsDateTime(row, colReturnTime).Value() != returnTime.Value()) {
            ShowInfo(QStringLiteral("请选择类型相同、归还时间相同的加密锁！"));
            return;
        }
    // The picker gets the span from application date to return date, which must not run backwards.
    // Equal values pass.
    if (ApplyTime().Value() > returnTime.Value()) {
        ShowInfo(QStringLiteral("加密锁归还日期不得早于%1").arg(edtApplyTime()->text()));
        return;
    }
    QList<TLumoProductInfo> picked;
    // Starts from an empty selection, since the ticked lines may each have different products
    // already.
    if (!TProductSelectFrame::Execute({}, picked, ApplyTime().DateOnly(), returnTime, TLumoLicenseType(type)))
        return;
    for (int row : rows) {
        // Fetched anew in each pass because RowProducts may add an entry, which can move the
        // list's contents. The pick is merged with the line's own products, and the count is then
        // taken from the merged list.
        QList<TLumoProductInfo>& products = RowProducts(row);
        TLumoProductUtils::MergeProductInfos(products, picked);
        FmtCardApply->SetInteger(row, colProductCount, CountTopLevelProducts(products));
    }
}

// Collects the screen values into a plain structure and leaves the judgement to CardApplyRules. An
// empty message means the form passes; otherwise AMessage holds the text to show.
bool TCardApplyFrame::ValidateApply(QString& AMessage) {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    CardApplyRules::TCardApplyValues values;
    values.CardApplyType = FCardApplyType;
    values.FormNumber = edtFormNum()->text();
    values.Topic = edtTopic()->text();
    values.ApplyTimeText = edtApplyTime()->text();
    values.Department = edtDepartment()->text();
    values.CostAttributionChosen = FcbCostAttribution->currentIndex() >= 0;
    // Passes the value and the flag, as the value alone would look chosen even when it is only the
    // fallback.
    values.CardUse = ChosenCardUse(&values.CardUseChosen);
    values.CustomerName = FbtndtCustomer->text();
    values.ReturnTime = FromDate(FedtReturnTime->date());
    values.DepManagerName = FbedtDepManager->text();
    values.DepManagerId = Tag(FbedtDepManager);
    values.ManagerEnabled = FbedtManager->isEnabled();
    values.ManagerName = FbedtManager->text();
    values.UserId = session->UserId();
    // The message names the manager the caption names: the applicant's, not the signed-in user's.
    values.ManagerIsSalesService = FManager.Role == urSalesServiceManager;
    // Lines are read from the table and not from FCardApplyContext.CardList, which still holds the
    // state of the last load or gathering.
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row)
        values.Lines.append({TLumoDeviceUse(FmtCardApply->AsInteger(row, colCardUse)),
                             TLumoDeviceType(FmtCardApply->AsInteger(row, colCardType)),
                             FmtCardApply->AsInteger(row, colCardCount), FmtCardApply->AsDateTime(row, colReturnTime)});
    AMessage = CardApplyRules::Validate(values);
    return AMessage.isEmpty();
}

// Writes the screen into FCardApplyContext in place. Values without an editor of their own, such
// as the customer record from PickCustomer, stay as they are there.
void TCardApplyFrame::GatherApply() {
    TLumoCardApplyContext& form = FCardApplyContext;
    form.CardApplyType = FCardApplyType;
    form.ApplicantName = FbtnApplicant->text();
    form.ApplicantId = Tag(FbtnApplicant);
    form.CreatorId = Tag(FedtCreator);
    form.CreatorName = FedtCreator->text();
    form.DepManagerId = Tag(FbedtDepManager);
    form.DepManagerName = FbedtDepManager->text();
    form.FormNumber = edtFormNum()->text();
    form.Topic = edtTopic()->text();
    form.ApplyTime = ApplyTime();
    form.ReturnTime = FromDate(FedtReturnTime->date());
    form.DepartmentName = edtDepartment()->text();
    form.DepartmentID = Tag(edtDepartment());
    FManager.StoreInto(form);
    // While a form is being written its reason sits in the remark memo; the reason memo is only
    // for showing a stored one.
    form.Reason = FmemApplyRemark->toPlainText();
    form.CardUse = ChosenCardUse(&form.CardUseValidFlag);
    // Without a selection, flag and cost attribution keep the values the context already had, such
    // as those of the loaded form.
    if (FcbCardFlag->currentIndex() >= 0)
        form.CardFlag = TLumoDeviceFlag(FcbCardFlag->currentData().toInt());
    if (FcbCostAttribution->currentIndex() >= 0)
        form.CostAttributionCode = QString::number(FcbCostAttribution->currentData().toInt());
    // Rebuilt from the rows, so deleted lines vanish and a second gathering does not double the
    // list.
    form.CardList.clear();
    for (int row = 0; row < FmtCardApply->RecordCount(); ++row) {
        TLumoCardProductsContext line;
        line.SequenceNum = int(FmtCardApply->AsInteger(row, colNum));
        line.CardType = TLumoDeviceType(FmtCardApply->AsInteger(row, colCardType));
        line.CardUse = TLumoDeviceUse(FmtCardApply->AsInteger(row, colCardUse));
        line.CardCount = int(FmtCardApply->AsInteger(row, colCardCount));
        line.ReturnTime = FmtCardApply->AsDateTime(row, colReturnTime);
        line.Remark = FmtCardApply->AsString(row, colRemark);
        // Taken through the row's key, so the products stay with their line.
        line.Products = RowProducts(row);
        line.ProductCount = int(FmtCardApply->AsInteger(row, colProductCount));
        form.CardList.append(line);
    }
}

// Sends what GatherApply left in the context, so that has to run first. The workflow is settled
// only now because use and applicant can change up to this point.
bool TCardApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    FCardApplyContext.FormActionType = AAction;
    FCardApplyContext.WorkFlowType = GetCardWorkFlowType();
    FCardApplyContext.ApplyStateId = AAction == fatSubmit ? 1 : 0;
    return FFormApplyManager->CardApply(FCardApplyContext, AApplyId);
}

// Hands the sub-kind to the context of another frame, where SubKindOf reads it. A context of a
// different class is left unchanged.
void TCardApplyFrame::CopyKindParams(TBaseApplyFrameContext& AContext) const {
    if (auto* context = dynamic_cast<TCardApplyFrameContext*>(&AContext))
        context->SetCardApplyType(FCardApplyType);
}

// The same memo holds the reason while a form is written and the opinion while it is approved, so
// its meaning depends on the mode.
QString TCardApplyFrame::ApprovalRemark() const { return FmemApplyRemark->toPlainText(); }

// Closes the editors specific to this form after the base class has closed the common ones.
void TCardApplyFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    SetActionsEnabled({FacBatchProduct, acSelectAll()}, false);
    // Both are needed per field: the button must not open a picker any more, and the field itself
    // is disabled.
    for (TLumoButtonedEdit* edit : {FbtnApplicant, FbedtDepManager, FbtndtCustomer, FbedtManager}) {
        edit->SetButtonedReadOnly(true);
        edit->setEnabled(false);
    }
    for (QComboBox* combo : {FcbCardUse, FcbCostAttribution})
        SetComboReadOnly(combo, true);
    FedtReturnTime->setEnabled(false);
    SetFieldColor(FedtReturnTime, clInfoBk);
    FedtCostAttribution->setEnabled(false);
    SetEditorReadOnly(FedtCostAttribution, true);
    SetEditorReadOnly(FmemApplyRemark, true);
    FdgCardApply->SetShowChecked(false);
    // Ticks serve only deleting and batch adding, which are no longer possible.
    FdgCardApply->setColumnHidden(colSelected, true);
    FmtCardApply->SetReadOnly(true);
}

// Sets enabled states from the rows, the mode and the chosen use. It is called after each of these
// changes, so it has to give the same result however often it runs.
void TCardApplyFrame::acMainUpdate() {
    const bool rows = FmtCardApply->RecordCount() > 0;
    const bool editing = (ApplyMode() == amNew || ApplyMode() == amEdit) && !Submited();
    FdgCardApply->SetShowChecked(rows && editing);
    // After submission LockSubmittedForm has disabled the batch action; without this check a later
    // row change would enable it again.
    if (!Submited())
        SetActionsEnabled({acDel(), FacBatchProduct}, rows);
    bool useChosen = false;
    const TLumoDeviceUse use = ChosenCardUse(&useChosen);
    // A form with products needs its use chosen before a customer can be picked; in the other
    // sub-kinds being in editing is enough.
    const bool customer = editing && (useChosen || FCardApplyType != catPersonCardproductApply);
    FbtndtCustomer->SetButtonedReadOnly(!customer);
    FbtndtCustomer->setEnabled(customer);
    if (FCardApplyType == catPersonCardproductApply && editing) {
        // Only a present needs the extra manager. The flag is tested as well as the value, since
        // ChosenCardUse returns a fallback use when nothing is selected.
        const bool present = useChosen && use == gduPresent;
        FManager.EnableIn(FbedtManager, present);
    }
}
