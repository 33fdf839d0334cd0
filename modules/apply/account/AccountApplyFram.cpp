/*
 * Lets a user apply for an overseas licence: a licence type, a customer with its administrator
 * account, and a product list. The customer and the products are held in working members beside
 * the form context; loading copies the context into them and the widgets, and gathering copies
 * them back before filing. The licence type steers both pickers and the float count column, so it
 * is locked once a customer is chosen. Enabling of the edits and the add action is recomputed in
 * one place after such changes.
 */
#include "modules/apply/account/AccountApplyFram.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/account/LumoAccountProductLines.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace LumoAccountProductLines;

namespace {

// The overseas licence types, in the order of the list; an item's index + 2 is its ordinal.
constexpr int FirstLicenseType = ltGlobalPersonal;

// The topic pattern has three text places, so whatever formats it has to supply three values in
// the matching order.
TLumoApplyKind AccountApplyKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atAccountApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@申请国外云账号及产品");
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    kind.RejectSuccessText = QStringLiteral("执行审批成功");
    return kind;
}

} // namespace

TAccountApplyFrame::TAccountApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoAccountFormFrame(owner, context, AccountApplyKind(), true) {
    FcbAuthorizeType = NewCombo(this, "cbAuthorizeType");
    FbtndtCustomer = NewButtonedEdit(this, "btndtCustomer");
    FbtndtManagerAccount = NewButtonedEdit(this, "btndtManagerAccount");
    AddHeaderField(QStringLiteral("授权类型："), FcbAuthorizeType);
    AddHeaderField(QStringLiteral("客户名称："), FbtndtCustomer);
    AddHeaderField(QStringLiteral("管理员账号："), FbtndtManagerAccount);

    // Widgets are added to the body in the order they appear: the tool bar, the grid, then the
    // memo panels.
    auto* bar = new QHBoxLayout;
    bar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    bar->addStretch(1);
    BodyLayout()->addLayout(bar);
    FmtAccountApply = NewProductTable(this, "mtAccountApply");
    FdgAccountApply = NewProductGrid(this, "dgAccountApply", FmtAccountApply);
    BodyLayout()->addWidget(FdgAccountApply, 1);
    AddMemoPanels();

    LumoConnect(acAdd(), &QAction::triggered, this, &TAccountApplyFrame::AddProducts);
    LumoConnect(FbtndtCustomer->RightButton(), &QAction::triggered, this, &TAccountApplyFrame::PickCustomer);
    LumoConnect(FbtndtManagerAccount->RightButton(), &QAction::triggered, this,
                &TAccountApplyFrame::PickManagerAccount);
}

// The cast works because the three listed types have consecutive ordinals; index 1 gives 1 + 2 =
// 3. LoadApply does the reverse, so both must change together.
TLumoLicenseType TAccountApplyFrame::SelectedLicenseType() const {
    const int index = FcbAuthorizeType->currentIndex();
    return index < 0 ? TLumoLicenseType(0) : TLumoLicenseType(index + FirstLicenseType);
}

void TAccountApplyFrame::InitKindUI() {
    TComboBoxHelper::Bind(FcbAuthorizeType, 0);
    // The items must stay in ordinal order, because SelectedLicenseType works from the index and
    // does not read the item data. The default set below, index 1, is ltGlobalCustomer.
    for (TLumoLicenseType type : {ltGlobalPersonal, ltGlobalCustomer, ltGlobalSoftkey})
        FcbAuthorizeType->addItem(LicenseTypeNames()[type], int(type));
    FcbAuthorizeType->setCurrentIndex(1);
}

void TAccountApplyFrame::InitUI() {
    TLumoAccountFormFrame::InitUI();
    // The change signal is not connected yet, so the column visibility and the enabling are set by
    // this direct call for whatever type is now selected. The connection below is made on each
    // run, so a second InitUI would make the handler run twice per change.
    cbAuthorizeTypeChange();
    // Connected after the set-up so that loading a form does not count as a change.
    LumoConnect(FcbAuthorizeType, &QComboBox::currentIndexChanged, this, &TAccountApplyFrame::cbAuthorizeTypeChange);
}

void TAccountApplyFrame::InitEditUI() {
    TLumoAccountFormFrame::InitEditUI();
    // An edited form that lacks the customer or the administrator keeps its type open, since
    // nothing has been fully chosen under it yet.
    if (!FbtndtCustomer->text().isEmpty() && !FbtndtManagerAccount->text().isEmpty())
        LockCombo(FcbAuthorizeType);
    LumoApplyLines::Renumber(*FmtAccountApply);
}

void TAccountApplyFrame::InitApprovalUI() {
    TLumoAccountFormFrame::InitApprovalUI();
    LockCombo(FcbAuthorizeType);
    LumoApplyLines::Renumber(*FmtAccountApply);
}

void TAccountApplyFrame::InitViewUI() {
    TLumoAccountFormFrame::InitViewUI();
    LockCombo(FcbAuthorizeType);
    LumoApplyLines::Renumber(*FmtAccountApply);
}

bool TAccountApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetAccountApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    LoadHeader(FApplyContext);
    FCustomerContext = FApplyContext.CustomerInfo;
    FbtndtCustomer->setText(FCustomerContext.CustomerName);
    FbtndtManagerAccount->setText(AdminText(FCustomerContext.Member));
    // A stored type of 0 means none and clears the selection, while 3 selects index 1. With no
    // selection, acMainUpdate keeps the customer edits disabled and ValidateApply reports the type
    // as missing.
    FcbAuthorizeType->setCurrentIndex(FApplyContext.LicenseType == 0 ? -1
                                                                     : FApplyContext.LicenseType - FirstLicenseType);
    FProductInfos = FApplyContext.Products;
    FillProductRows(*FmtAccountApply, FProductInfos);
    return true;
}

// The form is read into a throwaway context, so only the state reaches the caller and the user's
// entries in FApplyContext are not overwritten.
bool TAccountApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoAccountApplyContext reloaded;
    return FFormApplyManager->GetAccountApply(FApplyId, reloaded, AStateContext);
}

void TAccountApplyFrame::GatherApply() {
    GatherHeader();
    FApplyContext.LicenseType = SelectedLicenseType();
    FApplyContext.CustomerInfo = FCustomerContext;
    FApplyContext.Products = FProductInfos;
}

bool TAccountApplyFrame::ValidateApply(QString& AMessage) {
    if (!ValidateHeader(AMessage))
        return false;
    // Only the first gap is reported, in the order type, customer or administrator, products. The
    // result is read from AMessage itself, so it must still be empty when no gap is found.
    if (FcbAuthorizeType->currentIndex() < 0)
        AMessage = IncompleteFormText(QStringLiteral("授权类型"));
    else if (FbtndtCustomer->text().isEmpty() || FbtndtManagerAccount->text().isEmpty())
        AMessage = IncompleteFormText(QStringLiteral("客户名称或管理员账号"));
    else if (FmtAccountApply->RecordCount() == 0)
        AMessage = IncompleteFormText(QStringLiteral("产品数据"));
    return AMessage.isEmpty();
}

// Sends FApplyContext as it stands, so GatherApply has to run first or the latest entries are left
// out.
bool TAccountApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    PrepareFiling(AAction);
    return FFormApplyManager->AccountApply(FApplyContext, AApplyId);
}

// The lock on the two edits lasts only while acMainUpdate agrees: it enables them again in new or
// edit mode with a type selected, unless FSubmited is set.
void TAccountApplyFrame::LockSubmittedForm() {
    TLumoAccountFormFrame::LockSubmittedForm();
    LockCombo(FcbAuthorizeType);
    for (TLumoButtonedEdit* edit : {FbtndtCustomer, FbtndtManagerAccount}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
}

void TAccountApplyFrame::acMainUpdate() {
    const bool editing = (FApplyMode == amNew || FApplyMode == amEdit) && !FSubmited &&
                         FcbAuthorizeType->currentIndex() >= 0;
    for (TLumoButtonedEdit* edit : {FbtndtCustomer, FbtndtManagerAccount}) {
        edit->setEnabled(editing);
        edit->SetButtonedReadOnly(!editing);
    }
    // Reads the current state of the submit action, so that must be up to date before this runs.
    // Products also need a customer to be chosen first.
    acAdd()->setEnabled(acSubmit()->isEnabled() && !FbtndtCustomer->text().isEmpty());
}

void TAccountApplyFrame::cbAuthorizeTypeChange() {
    // Only ltGlobalCustomer shows the float counts; with no type selected the column is hidden
    // too.
    FdgAccountApply->setColumnHidden(colFloatCount, SelectedLicenseType() != ltGlobalCustomer);
    acMainUpdate();
}

// Serves both edits, because the picker fills one customer record that holds the administrator as
// well; the action type tells it which of the two was asked for. If it returns false, the texts,
// the lock and the form context stay as they were.
void TAccountApplyFrame::ChooseCustomer(TVeskSelectActionType AActionType) {
    if (!TCustomerSelectFrame::ExecuteEx(SelectedLicenseType(), FCustomerContext, AActionType))
        return;
    FApplyContext.CustomerInfo = FCustomerContext;
    FbtndtCustomer->setText(FCustomerContext.CustomerName);
    // From now on the licence type cannot change.
    LockCombo(FcbAuthorizeType);
    FbtndtManagerAccount->setText(AdminText(FCustomerContext.Member));
    acMainUpdate();
}

void TAccountApplyFrame::PickCustomer() { ChooseCustomer(satCustomer); }

void TAccountApplyFrame::PickManagerAccount() { ChooseCustomer(satAdmin); }

void TAccountApplyFrame::AddProducts() {
    // Read once, so that the start and the end a year later are counted from the same moment.
    const platform::TDateTime now = Now();
    QList<TLumoProductInfo> picked;
    if (!TProductSelectFrame::Execute(FProductInfos, picked, now, OneYearAfter(now), SelectedLicenseType()))
        return;
    // The picker is given the current list, and its result replaces that list instead of being
    // appended, so products absent from the result are dropped.
    FProductInfos = picked;
    FillProductRows(*FmtAccountApply, FProductInfos);
}
