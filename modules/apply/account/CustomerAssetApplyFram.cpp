/*
 * Builds and runs the form that applies for products either for an enterprise customer's asset
 * numbers or for one personal account, with the licence type deciding which of two panels is in
 * use. For an enterprise, FAssetInfos holds the data and FmtAccountAssetApply only shows it:
 * changes to the list go through RebuildAssetRows, while ticks and remarks entered in the grid
 * come back through AssetCellChanged. Rows and assets are matched by a generated ID kept in a
 * hidden column. The personal branch keeps one product list and refills its table from it.
 * GatherApply copies both branches into FApplyContext, which FileApply then sends.
 */
#include "modules/apply/account/CustomerAssetApplyFram.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/LumoProductUtils.h"
#include "modules/apply/account/LumoAccountProductLines.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

// Positions in the mtAccountAssetApply table, used alike for the table, the display model and the
// grid. The order must match the field list given to NewLineTable in the constructor, so a new
// column has to be added in both places.
enum TAssetColumn {
    assetColSelected,
    assetColNum,
    assetColAssetName,
    assetColProductCount,
    assetColRemark,
    assetColItemId
};

const QString NoAssetTicked = QStringLiteral("请先选择要操作的资产编号!");

TLumoApplyKind CustomerAssetApplyKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atCustomerAssetApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@申请国内云账号及产品");
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    kind.RejectSuccessText = QStringLiteral("执行审批成功");
    return kind;
}

} // namespace

// Both licence panels are built whatever the type, so later code can touch either table without
// checking that it exists; ShowLicensePanels decides which one is seen.
TCustomerAssetApplyFrame::TCustomerAssetApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoAccountFormFrame(owner, context, CustomerAssetApplyKind(), false) {
    FcbLicenseType = NewCombo(this, "cbLicenseType");
    FbtndtCustomer = NewButtonedEdit(this, "btndtCustomer");
    FbtndtEnterpriseAccount = NewButtonedEdit(this, "btndtEnterpriseAccount");
    AddHeaderField(QStringLiteral("授权类型："), FcbLicenseType);
    AddHeaderField(QStringLiteral("客户名称："), FbtndtCustomer);
    AddHeaderField(QStringLiteral("企业账号："), FbtndtEnterpriseAccount);
    FacDelete = NewAction(acMain(), "acDelete", QStringLiteral("删除"));
    FacBatchProduct = NewAction(acMain(), "acBatchProduct", QStringLiteral("批量添加产品"));
    FacAddProduct = NewAction(acMain(), "acAddProduct", QStringLiteral("添加产品"));
    acAdd()->setText(QStringLiteral("新增资产编号"));

    FpnlCustomerClient = CardApplyTexts::NewPanel(this, "pnlCustomerClient");
    auto* assetBar = new QHBoxLayout;
    assetBar->addWidget(NewToolButton(FpnlCustomerClient, "btnAdd", acAdd()));
    assetBar->addWidget(NewToolButton(FpnlCustomerClient, "btnDelete", FacDelete));
    assetBar->addWidget(NewToolButton(FpnlCustomerClient, "btnBatchProduct", FacBatchProduct));
    assetBar->addStretch(1);
    // The result of the cast is used unchecked, so the panel that NewPanel returns must have a
    // QVBoxLayout as its layout.
    qobject_cast<QVBoxLayout*>(FpnlCustomerClient->layout())->addLayout(assetBar);
    FmtAccountAssetApply = LumoApplyLines::NewLineTable(this, "mtAccountAssetApply",
                                                        {{"selected", platform::ftBoolean, ""},
                                                         {"num", platform::ftInteger, "序号"},
                                                         {"asset_name", platform::ftString, "资产编号"},
                                                         {"product_count", platform::ftInteger, "产品数"},
                                                         {"remark", platform::ftString, "备注"},
                                                         {"item_id", platform::ftString, ""}});
    auto* display = new TLumoDisplayModel(FmtAccountAssetApply, this);
    display->SetColumnColor(assetColProductCount, [](const QModelIndex&) { return QColor(Qt::blue); });
    // Only the remark is typed in place. The product count changes through its button editor and
    // the ticks through BindCheckColumn.
    display->SetEditableColumns({assetColRemark});
    FdgAccountAssetApply = new TLumoDBGrid(this);
    FdgAccountAssetApply->setObjectName(QStringLiteral("dgAccountAssetApply"));
    FdgAccountAssetApply->setModel(display);
    FdgAccountAssetApply->setColumnHidden(assetColItemId, true);
    FpnlCustomerClient->layout()->addWidget(FdgAccountAssetApply);
    BodyLayout()->addWidget(FpnlCustomerClient, 1);

    FpnlPersonalClient = CardApplyTexts::NewPanel(this, "pnlPersonalClient");
    auto* productBar = new QHBoxLayout;
    productBar->addWidget(NewToolButton(FpnlPersonalClient, "btnAddProduct", FacAddProduct));
    productBar->addStretch(1);
    qobject_cast<QVBoxLayout*>(FpnlPersonalClient->layout())->addLayout(productBar);
    FmtLocalPersonalProduct = LumoAccountProductLines::NewProductTable(this, "mtLocalPersonalProduct");
    FdglocalPersonalApply =
        LumoAccountProductLines::NewProductGrid(FpnlPersonalClient, "dglocalPersonalApply", FmtLocalPersonalProduct);
    FpnlPersonalClient->layout()->addWidget(FdglocalPersonalApply);
    BodyLayout()->addWidget(FpnlPersonalClient, 1);
    AddMemoPanels();

    LumoConnect(acAdd(), &QAction::triggered, this, &TCustomerAssetApplyFrame::AddAssetNumber);
    LumoConnect(FacDelete, &QAction::triggered, this, &TCustomerAssetApplyFrame::DeleteAssets);
    LumoConnect(FacBatchProduct, &QAction::triggered, this, &TCustomerAssetApplyFrame::BatchProducts);
    LumoConnect(FacAddProduct, &QAction::triggered, this, &TCustomerAssetApplyFrame::AddPersonalProducts);
    LumoConnect(FbtndtCustomer->RightButton(), &QAction::triggered, this, &TCustomerAssetApplyFrame::PickCustomer);
    LumoConnect(FbtndtEnterpriseAccount->RightButton(), &QAction::triggered, this,
                &TCustomerAssetApplyFrame::PickEnterpriseAccount);
    // This connection carries the user's ticks and remarks from the table back to FAssetInfos.
    // Without it the next rebuild would overwrite them with the old values.
    LumoConnect(FmtAccountAssetApply, &QAbstractItemModel::dataChanged, this,
                &TCustomerAssetApplyFrame::AssetCellChanged);
    auto* editors = new TLumoGridEditorDelegate(FdgAccountAssetApply);
    // The product count cell acts as a button that passes its row to EditAssetProducts.
    editors->SetColumnEditor(assetColProductCount,
                             TLumoCellEditor::Button([this](int row) { EditAssetProducts(row); }));
    // These two signals have the same signature, so one list can hold both; modelReset has a
    // different one and is connected separately. All three refresh the actions, because the batch
    // button and the title tick depend on whether there are rows.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtAccountAssetApply, signal, this, &TCustomerAssetApplyFrame::acMainUpdate);
    LumoConnect(FmtAccountAssetApply, &QAbstractItemModel::modelReset, this, &TCustomerAssetApplyFrame::acMainUpdate);
}

void TCustomerAssetApplyFrame::DoCreate() {
    TLumoAccountFormFrame::DoCreate();
    // Matches the combo's first item, so a new form has a valid type even though no index change
    // has reached cbLicenseTypeChange yet.
    FLicenseType = ltLocalCustomer;
}

void TCustomerAssetApplyFrame::InitKindUI() {
    TComboBoxHelper::Bind(FcbLicenseType, 0);
    // The order matters: LoadApply works out the combo index as the type minus ltLocalCustomer, so
    // ltLocalCustomer must stay at index 0 and ltLocalPersonal at index 1. The type itself is kept
    // as item data for cbLicenseTypeChange.
    for (TLumoLicenseType type : {ltLocalCustomer, ltLocalPersonal})
        FcbLicenseType->addItem(LicenseTypeNames()[type], int(type));
    LumoApplyLines::BindCheckColumn(FdgAccountAssetApply, FmtAccountAssetApply);
    LumoConnect(FdgAccountAssetApply, &TLumoDBGrid::TitleBtnClick, this, &TCustomerAssetApplyFrame::TitleClick);
}

void TCustomerAssetApplyFrame::InitUI() {
    TLumoAccountFormFrame::InitUI();
    // Connected after the base InitUI, so combo changes made during that call do not run
    // cbLicenseTypeChange and overwrite FLicenseType.
    LumoConnect(FcbLicenseType, &QComboBox::currentIndexChanged, this, &TCustomerAssetApplyFrame::cbLicenseTypeChange);
    acMainUpdate();
}

void TCustomerAssetApplyFrame::InitNewUI() {
    FcbLicenseType->setCurrentIndex(0);
    // Index 0 is ltLocalCustomer, so only the asset panel belongs on a new form.
    FpnlPersonalClient->setVisible(false);
    TLumoAccountFormFrame::InitNewUI();
    // The grid takes ticks and remarks only once the enterprise has asset numbers.
    FmtAccountAssetApply->SetReadOnly(true);
}

void TCustomerAssetApplyFrame::InitEditUI() {
    TLumoAccountFormFrame::InitEditUI();
    // With both fields filled, the customer and the rows belong to the current type. Switching it
    // would leave them under the wrong panel, so the combo is locked just as ChooseCustomer does
    // after a pick.
    if (!FbtndtCustomer->text().isEmpty() && !FbtndtEnterpriseAccount->text().isEmpty())
        LockCombo(FcbLicenseType);
}

// Shared by the approval and view modes. The product count button is left in place, since in these
// modes EditAssetProducts opens the product viewer instead of the picker.
void TCustomerAssetApplyFrame::LockForApprovalOrView() {
    LockCombo(FcbLicenseType);
    SetActionsVisible({acAdd(), FacAddProduct, FacBatchProduct, FacDelete}, false);
    FdgAccountAssetApply->setColumnHidden(assetColSelected, true);
    FdgAccountAssetApply->SetShowChecked(false);
    FmtAccountAssetApply->SetReadOnly(true);
}

void TCustomerAssetApplyFrame::InitApprovalUI() {
    TLumoAccountFormFrame::InitApprovalUI();
    LockForApprovalOrView();
}

void TCustomerAssetApplyFrame::InitViewUI() {
    TLumoAccountFormFrame::InitViewUI();
    LockForApprovalOrView();
}

bool TCustomerAssetApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetCustomerAssetApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    LoadHeader(FApplyContext);
    FCustomerContext = FApplyContext.CustomerInfo;
    FbtndtCustomer->setText(FCustomerContext.CustomerName);
    // Turns the stored type into a combo index: ltLocalCustomer gives 0 and ltLocalPersonal gives
    // 1, while a stored 0, meaning no type, gives -1 and clears the combo.
    FcbLicenseType->setCurrentIndex(FApplyContext.LicenseType == 0 ? -1 : FApplyContext.LicenseType - ltLocalCustomer);
    // Set from the stored value after the combo, so it holds whether or not the index change ran
    // cbLicenseTypeChange. ShowLicensePanels and the branch below both rely on it.
    FLicenseType = TLumoLicenseType(FApplyContext.LicenseType);
    ShowLicensePanels();
    if (FLicenseType == ltLocalCustomer) {
        FbtndtEnterpriseAccount->setText(FCustomerContext.EnterpriseInfo.EnterpriseName);
        FAssetInfos = FApplyContext.Assets;
        // Every asset that enters the frame gets a row key of its own.
        for (TLumoCustomerAssetInfo& asset : FAssetInfos)
            asset.ID = NewGuidString();
        RebuildAssetRows();
    } else {
        const TLumoMemberInfo& member = FCustomerContext.Member;
        // A member is shown by e-mail address, or by phone number when there is no address.
        FbtndtEnterpriseAccount->setText(member.MemberEmail.isEmpty() ? member.MemberPhoneNo : member.MemberEmail);
        FLocalPersonProductInfos = FApplyContext.Products;
        LumoAccountProductLines::FillProductRows(*FmtLocalPersonalProduct, FLocalPersonProductInfos);
    }
    return true;
}

bool TCustomerAssetApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    // The application is read into a throwaway context, so that only the state is refreshed and
    // whatever the form holds in FApplyContext stays untouched.
    TLumoCustomerAssetApplyContext reloaded;
    return FFormApplyManager->GetCustomerAssetApply(FApplyId, reloaded, AStateContext);
}

void TCustomerAssetApplyFrame::GatherApply() {
    // Row n is paired with asset n here, not by ID. That holds because RebuildAssetRows appends
    // one row per asset in list order; the second bound stops the loop if the list is shorter than
    // the table.
    for (int row = 0; row < FmtAccountAssetApply->RecordCount() && row < FAssetInfos.size(); ++row)
        FAssetInfos[row].Remark = FmtAccountAssetApply->AsString(row, assetColRemark);
    GatherHeader();
    FApplyContext.LicenseType = FLicenseType;
    FApplyContext.CustomerInfo = FCustomerContext;
    FApplyContext.Assets = FAssetInfos;
    FApplyContext.Products = FLocalPersonProductInfos;
}

bool TCustomerAssetApplyFrame::ValidateApply(QString& AMessage) {
    if (!ValidateHeader(AMessage))
        return false;
    // Customer and account are checked before the rows, and only the first problem is reported.
    // Which table must have rows depends on the type: an enterprise application with no asset
    // numbers fails even if the personal table is filled.
    if (FbtndtCustomer->text().isEmpty() || FbtndtEnterpriseAccount->text().isEmpty())
        AMessage = IncompleteFormText(QStringLiteral("客户名称或企业账号"));
    else if (FLicenseType == ltLocalCustomer ? FmtAccountAssetApply->RecordCount() == 0
                                             : FmtLocalPersonalProduct->RecordCount() == 0)
        AMessage = IncompleteFormText(QStringLiteral("资产数据"));
    return AMessage.isEmpty();
}

bool TCustomerAssetApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    // CustomerAssetApply takes no action argument, so AAction has to be handed to PrepareFiling
    // before the context is sent.
    PrepareFiling(AAction);
    return FFormApplyManager->CustomerAssetApply(FApplyContext, AApplyId);
}

void TCustomerAssetApplyFrame::LockSubmittedForm() {
    TLumoAccountFormFrame::LockSubmittedForm();
    SetActionsEnabled({FacBatchProduct, FacAddProduct, FacDelete}, false);
    for (TLumoButtonedEdit* edit : {FbtndtCustomer, FbtndtEnterpriseAccount}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
}

// Works everything out anew from the mode, the submitted flag, the submit action, the customer
// text and the row count, so it can be called after any change. For a customer with no asset
// numbers yet, adding a number is enabled but batch adding is not, because that needs rows.
void TCustomerAssetApplyFrame::acMainUpdate() {
    const bool rows = FmtAccountAssetApply->RecordCount() > 0;
    FdgAccountAssetApply->SetShowChecked(rows && FApplyMode != amApproval && FApplyMode != amView);
    const bool editing = FApplyMode != amApproval && FApplyMode != amView && !FSubmited;
    for (TLumoButtonedEdit* edit : {FbtndtCustomer, FbtndtEnterpriseAccount}) {
        edit->setEnabled(editing);
        edit->SetButtonedReadOnly(!editing);
    }
    const bool canAdd = acSubmit()->isEnabled() && !FbtndtCustomer->text().isEmpty();
    SetActionsEnabled({acAdd(), FacDelete, FacAddProduct}, canAdd);
    FacBatchProduct->setEnabled(canAdd && rows);
}

// With type 0 neither comparison holds and both panels are hidden.
void TCustomerAssetApplyFrame::ShowLicensePanels() {
    FpnlPersonalClient->setVisible(FLicenseType == ltLocalPersonal);
    FpnlCustomerClient->setVisible(FLicenseType == ltLocalCustomer);
}

void TCustomerAssetApplyFrame::cbLicenseTypeChange() {
    // With no item selected currentData is invalid, which becomes type 0.
    const QVariant type = FcbLicenseType->currentData();
    FLicenseType = type.isValid() ? TLumoLicenseType(type.toInt()) : TLumoLicenseType(0);
    ShowLicensePanels();
}

// Lifts the read-only state that InitNewUI sets, once there are asset numbers to tick or remark
// on.
void TCustomerAssetApplyFrame::OpenAssetGrid() {
    FdgAccountAssetApply->setEnabled(true);
    FmtAccountAssetApply->SetReadOnly(false);
}

// Serves both picker buttons, which differ only in the action type. When the picker returns false,
// the method ends before any field, list or row is changed.
void TCustomerAssetApplyFrame::ChooseCustomer(TVeskSelectActionType AActionType) {
    if (!TCustomerSelectFrame::ExecuteEx(FLicenseType, FCustomerContext, AActionType))
        return;
    FApplyContext.CustomerInfo = FCustomerContext;
    FbtndtCustomer->setText(FCustomerContext.CustomerName);
    // The picker ran for this licence type, so the type may no longer change under the chosen
    // customer.
    LockCombo(FcbLicenseType);
    ShowLicensePanels();
    QString accountText;
    if (FLicenseType == ltLocalCustomer) {
        accountText = FCustomerContext.EnterpriseInfo.EnterpriseName;
        QStringList numbers;
        FDataManager->QueryAssetNumber(FCustomerContext.EnterpriseInfo.EnterpriseGlobalId, numbers);
        // A new pick starts the list afresh from the enterprise's own numbers, so products,
        // remarks and ticks entered for earlier assets are dropped.
        FAssetInfos.clear();
        for (const QString& number : numbers) {
            TLumoCustomerAssetInfo asset;
            // The ID exists only to link a row to its asset; AssetIndexOfRow finds nothing for an
            // asset that enters the list without one.
            asset.ID = NewGuidString();
            asset.AssetNumber = number;
            FAssetInfos << asset;
        }
        RebuildAssetRows();
        // With no numbers the grid of a new form stays read-only until AddAssetNumber opens it.
        if (!numbers.isEmpty())
            OpenAssetGrid();
    } else {
        FacAddProduct->setEnabled(true);
        accountText = AdminText(FCustomerContext.Member);
    }
    FbtndtEnterpriseAccount->setText(accountText);
    acMainUpdate();
}

void TCustomerAssetApplyFrame::PickCustomer() { ChooseCustomer(satCustomer); }

void TCustomerAssetApplyFrame::PickEnterpriseAccount() { ChooseCustomer(satAdmin); }

void TCustomerAssetApplyFrame::RebuildAssetRows() {
    // The cells are being filled from FAssetInfos, so the flag keeps AssetCellChanged from reading
    // half-filled rows back into it.
    FRebuilding = true;
    FmtAccountAssetApply->BeginUpdate();
    FmtAccountAssetApply->EmptyTable();
    // Counted again from zero, so the total is right after any change to the list: three assets of
    // which two are selected end at 2.
    FAssetSelectedCount = 0;
    for (const TLumoCustomerAssetInfo& asset : FAssetInfos) {
        const int row = FmtAccountAssetApply->AppendRow();
        FmtAccountAssetApply->SetBoolean(row, assetColSelected, asset.Selected);
        FmtAccountAssetApply->SetText(row, assetColAssetName, asset.AssetNumber);
        FmtAccountAssetApply->SetInteger(row, assetColProductCount, asset.ProductCount);
        FmtAccountAssetApply->SetText(row, assetColRemark, asset.Remark);
        FmtAccountAssetApply->SetText(row, assetColItemId, asset.ID);
        if (asset.Selected)
            ++FAssetSelectedCount;
    }
    FmtAccountAssetApply->EndUpdate();
    // The loop leaves the num column unset. It is filled here while FRebuilding is still on, so
    // these writes are not taken for user edits either.
    LumoApplyLines::Renumber(*FmtAccountAssetApply);
    FRebuilding = false;
    acMainUpdate();
}

// Looks the asset up by the hidden ID rather than by position or asset number. Returns -1 when no
// asset has the row's ID, and callers must check for that before indexing.
int TCustomerAssetApplyFrame::AssetIndexOfRow(int ARow) const {
    const QString id = FmtAccountAssetApply->AsString(ARow, assetColItemId);
    for (int i = 0; i < FAssetInfos.size(); ++i)
        if (FAssetInfos.at(i).ID == id)
            return i;
    return -1;
}

// One signal can cover a block of rows and columns, so each column is tested against the range. A
// change from column 0 to 5 updates both tick and remark, while one in column 4 alone updates only
// the remark.
void TCustomerAssetApplyFrame::AssetCellChanged(const QModelIndex& AFrom, const QModelIndex& ATo) {
    if (FRebuilding)
        return;
    for (int row = AFrom.row(); row <= ATo.row(); ++row) {
        const int index = AssetIndexOfRow(row);
        if (index < 0)
            continue;
        TLumoCustomerAssetInfo& asset = FAssetInfos[index];
        if (AFrom.column() <= assetColSelected && assetColSelected <= ATo.column()) {
            const bool ticked = FmtAccountAssetApply->AsBoolean(row, assetColSelected);
            // The count moves only when the tick really differs from the stored one. With 2
            // selected, ticking another row gives 3, and a repeated signal for that row leaves it
            // at 3.
            if (ticked != asset.Selected)
                FAssetSelectedCount += ticked ? 1 : -1;
            asset.Selected = ticked;
        }
        // A remark typed into the grid stays with its asset when the rows are rebuilt.
        if (AFrom.column() <= assetColRemark && assetColRemark <= ATo.column())
            asset.Remark = FmtAccountAssetApply->AsString(row, assetColRemark);
    }
}

void TCustomerAssetApplyFrame::TitleClick(int AColumn) {
    if (AColumn != assetColSelected || FmtAccountAssetApply->RecordCount() == 0)
        return;
    // The title's check state is applied to every asset in the list, and the rebuild then redraws
    // the ticks and recounts them: with five assets the count becomes 5 or 0.
    for (TLumoCustomerAssetInfo& asset : FAssetInfos)
        asset.Selected = FdgAccountAssetApply->Checked();
    RebuildAssetRows();
}

void TCustomerAssetApplyFrame::AddAssetNumber() {
    // A new form's grid is read-only until now, so it is opened before the first number arrives.
    OpenAssetGrid();
    QStringList numbers;
    FDataManager->CreateAssetNumber(1, numbers);
    // New numbers are appended, so existing assets keep their products, ticks and remarks. If no
    // number comes back, the same rows are simply redrawn.
    for (const QString& number : numbers) {
        TLumoCustomerAssetInfo asset;
        asset.ID = NewGuidString();
        asset.AssetNumber = number;
        FAssetInfos << asset;
    }
    RebuildAssetRows();
}

void TCustomerAssetApplyFrame::DeleteAssets() {
    if (FAssetSelectedCount <= 0) {
        LumoPromptUtils::ShowInfo(NoAssetTicked);
        return;
    }
    if (LumoPromptUtils::ShowConfirm(LumoApplyLines::DeleteQuestion) != IDYES)
        return;
    // Removal goes by the Selected flag in the list, not by the grid's rows. The rebuild then
    // renumbers the remaining assets and brings the selected count back to 0.
    FAssetInfos.removeIf([](const TLumoCustomerAssetInfo& asset) { return asset.Selected; });
    RebuildAssetRows();
}

void TCustomerAssetApplyFrame::BatchProducts() {
    if (FAssetSelectedCount <= 0) {
        LumoPromptUtils::ShowInfo(NoAssetTicked);
        return;
    }
    // Read once, so the start and the end one year later are based on the same moment.
    const TDateTime now = Now();
    QList<TLumoProductInfo> picked;
    // The picker starts empty because the ticked assets may hold different products. What is
    // picked is merged into each of them, whereas EditAssetProducts replaces an asset's whole
    // list.
    if (TProductSelectFrame::Execute({}, picked, now, OneYearAfter(now), FLicenseType)) {
        for (TLumoCustomerAssetInfo& asset : FAssetInfos) {
            if (!asset.Selected)
                continue;
            TLumoProductUtils::MergeProductInfos(asset.Products, picked);
            asset.ProductCount = LumoAccountProductLines::TopLevelCount(asset.Products);
        }
    }
    RebuildAssetRows();
}

void TCustomerAssetApplyFrame::EditAssetProducts(int ARow) {
    if (ARow < 0 || ARow >= FmtAccountAssetApply->RecordCount())
        return;
    const int index = AssetIndexOfRow(ARow);
    if (index < 0)
        return;
    // The reference points into FAssetInfos and is used again after the picker closes, so nothing
    // that runs while it is open may add or remove assets.
    TLumoCustomerAssetInfo& asset = FAssetInfos[index];
    // In approval or view mode, or once submitted, the products are shown without being written
    // back.
    if (FApplyMode == amApproval || FApplyMode == amView || FSubmited) {
        TProductDataViewFrame::Execute(asset.Products, pttDate, true);
        return;
    }
    const TDateTime now = Now();
    QList<TLumoProductInfo> picked;
    if (!TProductSelectFrame::Execute(asset.Products, picked, now, OneYearAfter(now), FLicenseType))
        return;
    // The picker was opened with the asset's current products, so its result is the complete new
    // list and replaces the old one.
    asset.Products = picked;
    asset.ProductCount = LumoAccountProductLines::TopLevelCount(picked);
    // Updating this one cell is enough, with no rebuild. AssetCellChanged acts only on the tick
    // and remark columns, so it ignores this change.
    FmtAccountAssetApply->SetInteger(ARow, assetColProductCount, asset.ProductCount);
}

void TCustomerAssetApplyFrame::AddPersonalProducts() {
    const TDateTime now = Now();
    QList<TLumoProductInfo> picked;
    if (!TProductSelectFrame::Execute(FLocalPersonProductInfos, picked, now, OneYearAfter(now), FLicenseType))
        return;
    // As with a single asset, the accepted list replaces the previous one, and the table is
    // refilled to match. A cancelled pick returns earlier and leaves both unchanged.
    FLocalPersonProductInfos = picked;
    LumoAccountProductLines::FillProductRows(*FmtLocalPersonalProduct, FLocalPersonProductInfos);
}
