/*
 * Lets the user find a customer, pick it from a grid, or complete a new one, and hands the result
 * back through a context object. ExecuteEx owns the context and reads it only after the modal
 * frame has ended with mrOk. A search fills FCustomerInfos, FillRows copies that list into the
 * memory table, and confirming goes back from the current row to the full record by customer id.
 * Adding depends on which was used last, the edit or the grid, as kept in FIsMouseLastInEdit and
 * FSelectedCustomerId. Both ways out store the customer in the context before leaving with mrOk.
 */
#include "modules/pickers/customer/CustomerSelectFram.h"

#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/customer/AddCustomerFrm.h"
#include "modules/pickers/customer/CustomerAddFram.h"
#include "modules/pickers/customer/LumoCustomerPickerUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;
using LumoCustomerPickerUtils::HasLicenceKey;
using LumoCustomerPickerUtils::ShowMessage;

namespace {

// Column numbers of the memory table, used for writing, reading and hiding columns. Their order
// must match both the AddFields list and the labels list in the constructor; the region, for
// example, is column 6 in all three. A new column has to go into the same place in each.
enum {
    customerColCustomerId,
    customerColCustomerName,
    customerColChannelCustomerId,
    customerColCustomerType,
    customerColChannelCode,
    customerColBranchName,
    customerColRegionId,
    customerColAdminName,
    customerColAdminEmail,
    customerColAdminPhone,
    customerColAdminGlobalId
};

// Two ids map to each region: 1 and 1001 to the first name, 2 and 2001 to the second. Another id,
// such as 3, gives an empty text and so a blank cell.
QString RegionName(qint64 ARegionId) {
    if (ARegionId == 1 || ARegionId == 1001)
        return QStringLiteral("国内");
    if (ARegionId == 2 || ARegionId == 2001)
        return QStringLiteral("国外");
    return {};
}

} // namespace

bool TCustomerSelectFrame::Execute(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomer) {
    return ExecuteEx(ALicenseType, ACustomer, satCustomer);
}

// The context lives here, outside the frame, so the chosen customer can still be read once the
// modal call has returned. ACustomer is assigned only on success, so a cancelled picker leaves the
// caller's record as it was.
bool TCustomerSelectFrame::ExecuteEx(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomer,
                                     TVeskSelectActionType AActionType) {
    auto context = std::make_unique<TCustomerSelectFrameContext>();
    context->SetLicenseType(ALicenseType);
    context->SetActionType(AActionType);
    const int result =
        GetFormService()->ShowModalFrame<TCustomerSelectFrame>(QStringLiteral("选择客户"), context.get());
    if (result != mrOk || context->CustomerInfo().CustomerName.isEmpty())
        return false;
    ACustomer = context->CustomerInfo();
    return true;
}

TCustomerSelectFrame::TCustomerSelectFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("搜索"));
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("新增"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QHBoxLayout;
    FedtCustomerName = NewEdit(this, "edtCustomerName");
    // The filter lets eventFilter see when the edit gains focus, which is how the frame knows that
    // the typed text was used after the grid.
    FedtCustomerName->installEventFilter(this);
    filter->addWidget(FedtCustomerName, 1);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    filter->addWidget(NewToolButton(this, "btnAdd", FacAdd));
    filter->addWidget(NewToolButton(this, "btnClear", FacClear));
    layout->addLayout(filter);

    FmtCustomer = new platform::TMemTableEh(this);
    FmtCustomer->setObjectName(QStringLiteral("mtCustomer"));
    AddFields(*FmtCustomer, {{QStringLiteral("customer_id"), platform::ftString},
                             {QStringLiteral("customer_name"), platform::ftString},
                             {QStringLiteral("channel_customer_id"), platform::ftString},
                             {QStringLiteral("customer_type"), platform::ftString},
                             {QStringLiteral("channel_code"), platform::ftString},
                             {QStringLiteral("branch_name"), platform::ftString},
                             {QStringLiteral("customer_region_id"), platform::ftInteger},
                             {QStringLiteral("admin_name"), platform::ftString},
                             {QStringLiteral("admin_email"), platform::ftString},
                             {QStringLiteral("admin_phone"), platform::ftString},
                             {QStringLiteral("admin_global_id"), platform::ftString}});
    // Labels are set by position, so this list has to keep the order of the fields added above.
    const QStringList labels = {
        QStringLiteral("客户编号"),   QStringLiteral("客户名称"),  QStringLiteral("渠道客户编号"),
        QStringLiteral("客户类型"),   QStringLiteral("渠道编码"),  QStringLiteral("分公司"),
        QStringLiteral("区域"),       QStringLiteral("管理员"),    QStringLiteral("管理员邮箱"),
        QStringLiteral("管理员电话"), QStringLiteral("管理员编号")};
    for (int i = 0; i < labels.size(); ++i)
        FmtCustomer->SetDisplayLabel(i, labels.at(i));
    FmtCustomer->SetReadOnly(true);
    auto* display = new TLumoDisplayModel(FmtCustomer, this);
    // The table keeps the numeric region id; only the displayed text is replaced by the name. The
    // lambda reads the table with the view's row number, which relies on the display model and the
    // table having the same row order.
    display->SetColumnText(customerColRegionId, [this](const QModelIndex& i) {
        return RegionName(FmtCustomer->AsInteger(i.row(), customerColRegionId));
    });
    FdgCustomer = new TLumoDBGrid(this);
    FdgCustomer->setObjectName(QStringLiteral("dgCustomer"));
    FdgCustomer->setModel(display);
    FdgCustomer->SetReadOnly(true);
    // These columns are hidden rather than left out, so the enum positions stay valid for the
    // other columns.
    for (int hidden : {customerColChannelCode, customerColAdminGlobalId})
        FdgCustomer->setColumnHidden(hidden, true);
    layout->addWidget(FdgCustomer, 1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacSearch, &QAction::triggered, this, &TCustomerSelectFrame::acSearchExecute);
    LumoConnect(FacAdd, &QAction::triggered, this, &TCustomerSelectFrame::acAddExecute);
    LumoConnect(FacClear, &QAction::triggered, this, &TCustomerSelectFrame::acClearExecute);
    LumoConnect(FacConfirm, &QAction::triggered, this, &TCustomerSelectFrame::acConfirmExecute);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // A click only remembers the row's customer for a later add, while a double-click confirms at
    // once.
    LumoConnect(FdgCustomer, &QAbstractItemView::clicked, this, &TCustomerSelectFrame::dgCustomerCellClick);
    LumoConnect(FdgCustomer, &QAbstractItemView::doubleClicked, this, &TCustomerSelectFrame::dgCustomerDblClick);
}

// Defined here, where TLumoDataQueryManagerNew is a complete type; the header only declares it
// forward, and the unique_ptr member needs the full type to delete it.
TCustomerSelectFrame::~TCustomerSelectFrame() = default;

// Sets up what the handlers rely on: the query manager that a search dereferences without a check,
// and the context that carries the licence type and search mode.
void TCustomerSelectFrame::DoCreate() {
    FDataQueryManager = std::make_unique<TLumoDataQueryManagerNew>();
    FContext = ContextAs<TCustomerSelectFrameContext>();
}

void TCustomerSelectFrame::DoDestroy() { FDataQueryManager.reset(); }

// The prompt depends on the search mode, which comes from the context. It therefore has to be set
// after DoCreate has stored FContext; before that, ActionType falls back to satCustomer.
void TCustomerSelectFrame::InitUI() {
    FedtCustomerName->setPlaceholderText(ActionType() == satAdmin ? QStringLiteral("请输入客户管理员账户")
                                                                  : QStringLiteral("请输入客户名称"));
}

// Without a context the frame behaves as for ltLocal, the same default that the context class
// itself uses.
TLumoLicenseType TCustomerSelectFrame::LicenseType() const { return FContext ? FContext->LicenseType() : ltLocal; }

TVeskSelectActionType TCustomerSelectFrame::ActionType() const {
    return FContext ? FContext->ActionType() : satCustomer;
}

// Focus in the edit makes the typed text the source for a later add and forgets the row clicked
// before. The event still goes on to the base class, so the edit handles its focus as usual.
bool TCustomerSelectFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FedtCustomerName && event->type() == QEvent::FocusIn) {
        FIsMouseLastInEdit = true;
        FSelectedCustomerId.clear();
    }
    return TBaseFrame::eventFilter(watched, event);
}

void TCustomerSelectFrame::dgCustomerCellClick(const QModelIndex& AIndex) {
    if (!AIndex.isValid())
        return;
    // The id is remembered rather than the row number, so acAddExecute can look the customer up in
    // FCustomerInfos.
    FSelectedCustomerId = FmtCustomer->AsString(AIndex.row(), customerColCustomerId);
    FIsMouseLastInEdit = false;
}

void TCustomerSelectFrame::dgCustomerDblClick(const QModelIndex& AIndex) {
    // The view reports a double-click only over a cell, never over a title or an empty grid.
    if (AIndex.isValid())
        acConfirmExecute();
}

// Returns a pointer into FCustomerInfos, or nullptr when no entry has the id. The pointer holds
// only until the list is changed, so callers copy the record at once and don't keep it across a
// search.
const TLumoCustomerInfo* TCustomerSelectFrame::FindCustomer(const QString& ACustomerId) const {
    for (const TLumoCustomerInfo& customer : FCustomerInfos)
        if (customer.CustomerID == ACustomerId)
            return &customer;
    return nullptr;
}

// Text of blanks only is refused before anything is cleared, so the earlier result stays on
// screen. The trimmed text serves for this check alone; the query gets the text as typed.
void TCustomerSelectFrame::acSearchExecute() {
    const QString text = FedtCustomerName->text();
    if (text.trimmed().isEmpty()) {
        ShowMessage(ActionType() == satAdmin ? QStringLiteral("请输入客户管理员账户，然后点击‘搜索’进行查询！")
                                             : QStringLiteral("请先输入客户名称，然后点击‘搜索’进行查询！"));
        return;
    }
    // The old rows go first, so a search that finds nothing leaves an empty grid and not the
    // previous result.
    LumoQueryUtils::ClearMemTable(*FmtCustomer);
    FDataQueryManager->QueryCustomerInfoByName(text, LicenseType(), ActionType() == satAdmin, FCustomerInfos);
    if (FCustomerInfos.isEmpty()) {
        ShowMessage(QStringLiteral("搜索客户不存在，请点击‘新增’进行创建！"));
        return;
    }
    FillRows();
}

// Appends one row per found customer and expects an emptied table and a list with at least one
// entry; acSearchExecute sees to both.
void TCustomerSelectFrame::FillRows() {
    // Licence type 5 keeps its administrator in the enterprise, every other type in the member.
    const bool enterprise = LicenseType() == ltLocalCustomer;
    FmtCustomer->BeginUpdate();
    for (const TLumoCustomerInfo& c : std::as_const(FCustomerInfos)) {
        const int row = FmtCustomer->AppendRow();
        FmtCustomer->SetText(row, customerColCustomerId, c.CustomerID);
        FmtCustomer->SetText(row, customerColCustomerName, c.CustomerName);
        FmtCustomer->SetText(row, customerColChannelCustomerId, c.ChannelCustomerID);
        FmtCustomer->SetText(row, customerColCustomerType, c.CustomerType);
        FmtCustomer->SetText(row, customerColChannelCode, c.ChannelCode);
        FmtCustomer->SetText(row, customerColBranchName, c.BranchName);
        FmtCustomer->SetInteger(row, customerColRegionId, c.CustomerRegionId);
        const TLumoEnterpriseInfo& e = c.EnterpriseInfo;
        const TLumoMemberInfo& m = c.Member;
        FmtCustomer->SetText(row, customerColAdminName, enterprise ? e.EnterpriseName : m.MemberName);
        FmtCustomer->SetText(row, customerColAdminEmail, enterprise ? e.EnterpriseEmail : m.MemberEmail);
        FmtCustomer->SetText(row, customerColAdminPhone, enterprise ? e.EnterprisePhoneNo : m.MemberPhoneNo);
        FmtCustomer->SetText(row, customerColAdminGlobalId, enterprise ? e.EnterpriseGlobalId : m.MemberID);
    }
    FmtCustomer->EndUpdate();
    // Makes the first row current, so confirming works straight after a search. This emits no
    // clicked signal, so FSelectedCustomerId and FIsMouseLastInEdit stay as they were, and an add
    // does not take this row as chosen by the user.
    FdgCustomer->setCurrentIndex(FdgCustomer->model()->index(0, customerColCustomerName));
}

// Works on the grid's current row, not on the remembered clicked id, so a row reached by keyboard
// can be confirmed too.
void TCustomerSelectFrame::acConfirmExecute() {
    const QModelIndex current = FdgCustomer->currentIndex();
    if (FmtCustomer->RecordCount() == 0 || !current.isValid()) {
        ShowMessage(QStringLiteral("请先选择一个客户！"));
        return;
    }
    const TLumoCustomerInfo* customer = FindCustomer(FmtCustomer->AsString(current.row(), customerColCustomerId));
    if (!customer || !FContext)
        return;
    // Storing the record before the key check has no effect on the caller if the check fails: the
    // picker stays open, ExecuteEx reads the context only after mrOk, and each path to mrOk stores
    // its own record first.
    FContext->SetCustomerInfo(*customer);
    if (!HasLicenceKey(*customer, LicenseType())) {
        ShowMessage(QStringLiteral("所选客户下没有此类授权类型的管理员，请点击‘新增’进行创建！"));
        return;
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}

// Starts from one of three records. After the edit it is a new customer, with the typed name when
// searching by name; after a click on a row it is a copy of that customer, to be completed; after
// a clear, or before either was used, it is empty.
void TCustomerSelectFrame::acAddExecute() {
    TLumoCustomerInfo record;
    if (FIsMouseLastInEdit) {
        // In administrator mode the edit holds an account, not a customer name, so it is not
        // carried over.
        if (ActionType() == satCustomer)
            record.CustomerName = FedtCustomerName->text();
    } else if (!FSelectedCustomerId.isEmpty()) {
        if (const TLumoCustomerInfo* customer = FindCustomer(FSelectedCustomerId))
            record = *customer;
        // A customer that already has its key needs no completion. For a card licence the key is
        // the customer id itself, so a clicked customer found in the list always stops here; for
        // licence type 5 one without an enterprise id goes on.
        if (HasLicenceKey(record, LicenseType())) {
            ShowMessage(LumoCustomerPickerUtils::IsCardLicence(LicenseType())
                            ? QStringLiteral("锁授权不需要管理员账号！")
                            : QStringLiteral("已存在管理员账号！"));
            return;
        }
    }
    // Both windows work on the local record, so cancelling them changes neither FCustomerInfos nor
    // the context.
    const bool created = LumoCustomerPickerUtils::IsCardLicence(LicenseType())
                             ? TAddCustomerForm::Execute(LicenseType(), record)
                             : TCustomerAddFrame::Execute(LicenseType(), record);
    // Without a created customer and its id the picker stays open, and the user can search or add
    // again.
    if (!created || !FContext || record.CustomerID.isEmpty())
        return;
    FContext->SetCustomerInfo(record);
    GetFormService()->LeaveModalFrame(this, mrOk);
}

// Resets both add sources, so the next add starts from an empty record. FCustomerInfos keeps its
// entries, but with no rows in the table acConfirmExecute refuses to confirm.
void TCustomerSelectFrame::acClearExecute() {
    FedtCustomerName->clear();
    FSelectedCustomerId.clear();
    FIsMouseLastInEdit = false;
    LumoQueryUtils::ClearMemTable(*FmtCustomer);
}
