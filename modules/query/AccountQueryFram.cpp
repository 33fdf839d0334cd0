/*
 * Shows accounts page by page, exports them and gathers the ones in use for a batch hand-over.
 * BuildFilter turns the controls into one filter record, which QueryPage sends for a single page
 * and FetchAll for the whole result. The page lands in FmtAccounts, which the grid shows; the
 * whole result lands in FmtAllAccounts, which Export writes to a file and GatherHandAccounts
 * copies into FAuthAccounts. DoCreate must run before InitUI, because InitUI ends with the first
 * query and that needs both the manager and the pager.
 */
#include "modules/query/AccountQueryFram.h"

#include "core/office/LumoExcelOperation.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoDialogUtils.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

namespace {

// The state the hand-over always asks for: accounts in use.
constexpr int StateInUse = 1;
// Hand asks an extra question only above this count: 200 records pass without it, 201 do not.
constexpr int LargeListRows = 200;

// Column numbers of AccountFields. Both lists must keep the same order, since cells are read by
// these numbers: accountColReceiveTime is 3 and has to match the fourth field, "receive_time". A
// field added in the middle of one list alone would shift every later column.
enum {
    accountColAdminName,
    accountColUserName,
    accountColDepartment,
    accountColReceiveTime,
    accountColCustomerName,
    accountColAuthType,
    accountColStateId,
    accountColProductCount,
    accountColChannelCustomerId,
    accountColAdminGlobalId,
    accountColCustomerId
};

// Shared by the page table and the full table, so a column number means the same in both. The
// types matter to the readers: GatherHandAccounts reads "receive_time" as a date and the ids of
// type and state as integers.
const TFieldList AccountFields = {{QStringLiteral("admin_name"), platform::ftString},
                                  {QStringLiteral("user_name"), platform::ftString},
                                  {QStringLiteral("department"), platform::ftString},
                                  {QStringLiteral("receive_time"), platform::ftDateTime},
                                  {QStringLiteral("customer_name"), platform::ftString},
                                  {QStringLiteral("auth_type"), platform::ftInteger},
                                  {QStringLiteral("state_id"), platform::ftInteger},
                                  {QStringLiteral("product_count"), platform::ftInteger},
                                  {QStringLiteral("channel_customer_id"), platform::ftString},
                                  {QStringLiteral("admin_global_id"), platform::ftString},
                                  {QStringLiteral("customer_id"), platform::ftString}};

platform::TMemTableEh* NewAccountTable(QObject* owner, const char* name) {
    auto* table = new platform::TMemTableEh(owner);
    table->setObjectName(QString::fromLatin1(name));
    AddFields(*table, AccountFields);
    return table;
}

} // namespace

// Builds the actions first, because the tool buttons are made from them, then the filter row, the
// tables, the grid and the place for the pager. No data is fetched here; the manager and the pager
// do not exist until DoCreate.
TAccountQueryFrame::TAccountQueryFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacExport = NewAction(FacMain, "acExport", QStringLiteral("导出"));
    FacHand = NewAction(FacMain, "acHand", QStringLiteral("批量交接"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FedtAccount = NewEdit(this, "edtAccount", QStringLiteral("管理员账号"));
    FedtReceiver = NewEdit(this, "edtReceiver", QStringLiteral("领用人"));
    FedtDepartment = NewEdit(this, "edtDepartment", QStringLiteral("所在部门"));
    FedtCustomerName = NewEdit(this, "edtCustomerName", QStringLiteral("客户名称"));
    FedtReceivedTime = new TLumoRangeEdit(this);
    FedtReceivedTime->setObjectName(QStringLiteral("edtReceivedTime"));
    FedtReceivedTime->setPlaceholderText(QStringLiteral("领用时间"));
    FcbAuthType = NewCombo(this, "cbAuthType");
    FcbAuthType->setPlaceholderText(QStringLiteral("授权类型"));
    FcbStatus = NewCombo(this, "cbStatus");
    FcbStatus->setPlaceholderText(QStringLiteral("状态"));
    filter->addWidget(FedtAccount, 0, 0);
    filter->addWidget(FedtReceiver, 0, 1);
    filter->addWidget(FedtDepartment, 0, 2);
    filter->addWidget(FedtCustomerName, 0, 3);
    filter->addWidget(FedtReceivedTime, 1, 0);
    filter->addWidget(FcbAuthType, 1, 1);
    filter->addWidget(FcbStatus, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    buttons->addWidget(NewToolButton(this, "btnClear", FacClear));
    buttons->addWidget(NewToolButton(this, "btnExport", FacExport));
    FbtnHand = NewToolButton(this, "btnHand", FacHand);
    buttons->addWidget(FbtnHand);
    filter->addLayout(buttons, 1, 3);
    layout->addLayout(filter);

    FmtAccounts = NewAccountTable(this, "mtAccounts");
    // Eight labels for columns 0 to 7, in field order. Columns 8 to 10 get none because the grid
    // hides them.
    const QStringList labels = {QStringLiteral("管理员账号"), QStringLiteral("领用人"),   QStringLiteral("所在部门"),
                                QStringLiteral("领用时间"),   QStringLiteral("客户名称"), QStringLiteral("授权类型"),
                                QStringLiteral("状态"),       QStringLiteral("产品数")};
    for (int i = 0; i < labels.size(); ++i)
        FmtAccounts->SetDisplayLabel(i, labels.at(i));
    FmtAccounts->SetReadOnly(true);
    FmtAllAccounts = NewAccountTable(this, "mtAllAccounts");

    // The table keeps numeric ids for state and type, and this model turns them into names for the
    // grid only. The callbacks read FmtAccounts at the time of display, so they follow each new
    // page without being set again. The IsEmpty test keeps them from reading a row when the table
    // holds none.
    auto* display = new TLumoDisplayModel(FmtAccounts, this);
    display->SetColumnText(accountColStateId, [this](const QModelIndex& i) {
        if (FmtAccounts->IsEmpty())
            return QString();
        return DeviceStatusNames()[int(FmtAccounts->AsInteger(i.row(), accountColStateId))]; // null counts as 0
    });
    // Unlike the state, a null type gives an empty text, as reading it as 0 would show the name of
    // type 0.
    display->SetColumnText(accountColAuthType, [this](const QModelIndex& i) {
        if (FmtAccounts->IsEmpty() || FmtAccounts->IsNull(i.row(), accountColAuthType))
            return QString();
        return LicenseTypeNames()[int(FmtAccounts->AsInteger(i.row(), accountColAuthType))];
    });
    FdgAccounts = new TLumoDBGrid(this);
    FdgAccounts->setObjectName(QStringLiteral("dgAccounts"));
    FdgAccounts->setModel(display);
    // Hides columns 8, 9 and 10, the three ids. They stay in the table layout because the
    // hand-over needs them from FmtAllAccounts.
    for (int column = accountColChannelCustomerId; column <= accountColCustomerId; ++column)
        FdgAccounts->setColumnHidden(column, true);
    FdgAccounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FdgAccounts, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    LumoConnect(FacSearch, &QAction::triggered, this, &TAccountQueryFrame::Search);
    LumoConnect(FacClear, &QAction::triggered, this, &TAccountQueryFrame::Clear);
    LumoConnect(FacExport, &QAction::triggered, this, &TAccountQueryFrame::Export);
    LumoConnect(FacHand, &QAction::triggered, this, &TAccountQueryFrame::Hand);
    LumoConnect(FedtReceivedTime, &TLumoRangeEdit::clicked, FedtReceivedTime, &TLumoRangeEdit::PopupRange);
}

TAccountQueryFrame::~TAccountQueryFrame() = default;

void TAccountQueryFrame::DoCreate() {
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    FPageFrame = LumoQueryFrameUtils::CreatePager(FpnlPageControl, [this](int page) { QueryPage(page); });
}

// The pager goes first, because its callback runs QueryPage, which uses the manager. Setting the
// pointer to null keeps PageFrame from handing out a deleted object.
void TAccountQueryFrame::DoDestroy() {
    delete FPageFrame;
    FPageFrame = nullptr;
    FDataQueryManager.reset();
}

void TAccountQueryFrame::InitUI() {
    FbtnHand->setVisible(LumoQueryFrameUtils::HoldsBatchHandRoles());
    TComboBoxHelper::Bind(FcbAuthType);
    TComboBoxHelper::Bind(FcbStatus);
    // One item per state name, in order, makes the combo index equal to the state id. BuildFilter
    // and Hand rely on that and use the index directly, so these items must not be sorted or
    // preceded by another one.
    for (int i = 0; i < DeviceStatusNames().Size(); ++i)
        FcbStatus->addItem(DeviceStatusNames()[i], i);
    // Only types 2 to 6 are offered, so index and type differ: index 0 carries type 2 and index 4
    // carries type 6. The type is therefore stored as item data.
    for (int type = 2; type <= 6; ++type)
        FcbAuthType->addItem(LicenseTypeNames()[type], type);
    // Index -1 means that nothing is chosen. It is set before the first query, so that query does
    // not filter by type or state.
    FcbAuthType->setCurrentIndex(-1);
    FcbStatus->setCurrentIndex(-1);
    QueryPage(1);
}

// Reads the controls afresh on each call and changes nothing, so page queries, the export and the
// hand-over share one set of rules. Texts are passed as typed, without trimming.
TLumoAuthAccount TAccountQueryFrame::BuildFilter() const {
    TLumoAuthAccount filter;
    filter.AdminName = FedtAccount->text();
    filter.UserName = FedtReceiver->text();
    filter.Department = FedtDepartment->text();
    filter.CustomerName = FedtCustomerName->text();
    // The range edit only ever shows a range the popup chose, so its text stands for the range.
    if (!FedtReceivedTime->text().isEmpty())
        filter.ReceiveTime = LumoQueryFrameUtils::DateRangeCondition(
            QStringLiteral("update_time"), FedtReceivedTime->BeginDate(), FedtReceivedTime->EndDate());
    // The type comes from the item data, since the third item has index 2 but type 4. No choice
    // gives -1.
    filter.LicenseType = FcbAuthType->currentIndex() < 0 ? -1 : FcbAuthType->currentData().toInt();
    // Here the index itself is the state id, and -1 again stands for no choice.
    filter.StateType = FcbStatus->currentIndex();
    return filter;
}

// Runs for the first page, for a search and for each page the pager asks for. The filter is built
// at that moment, so edits made in the controls since the last search also count when the user
// turns the page. The old rows are cleared first, and the total from the reply goes to the pager
// together with the page number.
void TAccountQueryFrame::QueryPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame);
    LumoQueryUtils::ClearMemTable(*FmtAccounts);
    int total = 0;
    FDataQueryManager->GetAuthAccounts(TLumoSessionManager::Instance()->UserId(), BuildFilter(), APageIndex,
                                       FPageFrame->RecordCountPerPage(), false, total, *FmtAccounts);
    LumoQueryFrameUtils::ShowPage(FPageFrame, APageIndex, total, FdgAccounts, accountColAdminName);
}

// Starts again at page 1, because a narrower filter may leave fewer pages than the one now shown.
void TAccountQueryFrame::Search() {
    LumoQueryFrameUtils::RunDisabled(FacSearch, [this] { QueryPage(1); });
}

// Resets the controls only. The grid keeps its rows until the next query.
void TAccountQueryFrame::Clear() {
    for (QLineEdit* edit : {FedtAccount, FedtReceiver, FedtDepartment, FedtCustomerName})
        edit->clear();
    FedtReceivedTime->ResetRange();
    FcbAuthType->setCurrentIndex(-1);
    FcbStatus->setCurrentIndex(-1);
}

// Fills FmtAllAccounts, replacing what an earlier export or hand-over left there. Page number and
// page size are both -1 in place of a real page, and the grid's own table is not touched, so the
// user's page stays as it is. The total is required by the call but not used.
void TAccountQueryFrame::FetchAll(const TLumoAuthAccount& AFilter, bool ADetectOwner) {
    LumoQueryUtils::ClearMemTable(*FmtAllAccounts);
    int total = 0;
    FDataQueryManager->GetAuthAccounts(TLumoSessionManager::Instance()->UserId(), AFilter, -1, -1, ADetectOwner, total,
                                       *FmtAllAccounts);
}

// Both questions come before any fetching, so a refusal at either one costs no query and leaves
// FmtAllAccounts as it was.
void TAccountQueryFrame::Export() {
    if (LumoDialogUtils::ShowConfirmBox(QStringLiteral("当前记录略多，处理速度可能较慢，是否继续?"),
                                        MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    QString fileName;
    if (!LumoQueryFrameUtils::AskExportFile(this, fileName))
        return;
    // The work captures the local fileName by reference, so it has to run before Export returns.
    // The last argument is a callable rather than a number because the row count is known only
    // after the fetch.
    LumoQueryFrameUtils::RunExport(
        FacExport,
        [&] {
            FetchAll(BuildFilter(), false);
            TLumoExcelOperation::Execute(*FmtAllAccounts, fileName, etAccountQueryExport);
        },
        [this] { return FmtAllAccounts->RecordCount(); });
}

// Checks what can be refused cheaply before fetching. A chosen state other than 1 ends here, since
// the result could hold no account to hand over; with no state chosen (-1) the method goes on, and
// GatherHandAccounts narrows the filter itself.
void TAccountQueryFrame::Hand() {
    const int state = FcbStatus->currentIndex();
    if (state >= 0 && state != StateInUse) {
        LumoPromptUtils::ShowInfo(QStringLiteral("只有“在用”状态的账号才能交接，当前搜索结果不存在“在用”状态的账号！"));
        return;
    }
    const int total = FPageFrame->RecordCount();
    if (total > LargeListRows &&
        LumoDialogUtils::ShowConfirmBox(QStringLiteral("当前记录高达 %1 条，处理速度可能较慢，是否继续？").arg(total),
                                        MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if (LumoDialogUtils::ShowConfirmBox(
            QStringLiteral("只有“在用”状态的账号才能交接，系统将忽略其他状态的账号交接。是否继续？"),
            MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // The progress display has to be closed on both ways out, so an exception from the gathering
    // is caught, EndProgress called and the exception passed on to RunDisabled.
    LumoQueryFrameUtils::RunDisabled(FacHand, [this] {
        GetFormService()->BeginProgress(QStringLiteral("正在批量交接"));
        try {
            GatherHandAccounts();
        } catch (...) {
            GetFormService()->EndProgress();
            throw;
        }
        GetFormService()->EndProgress();
    });
    LumoQueryFrameUtils::OpenBatchAccountHandOver(FAuthAccounts);
}

// Rebuilds FAuthAccounts from nothing, so accounts of an earlier hand-over cannot slip in. The
// user's other filters stay in force, but the state is always set to StateInUse: with no state
// chosen, -1 becomes 1.
void TAccountQueryFrame::GatherHandAccounts() {
    FAuthAccounts.clear();
    TLumoAuthAccount filter = BuildFilter();
    filter.StateType = StateInUse;
    // The export passes false here; only the hand-over asks for owner detection.
    FetchAll(filter, true);
    const platform::TMemTableEh& t = *FmtAllAccounts;
    for (int row = 0; row < t.RecordCount(); ++row) {
        TLumoAuthAccount account;
        account.AdminName = t.AsString(row, accountColAdminName);
        account.UserName = t.AsString(row, accountColUserName);
        account.Department = t.AsString(row, accountColDepartment);
        // A null time becomes an empty string instead of being converted as if it were a date.
        account.ReceiveTime =
            t.IsNull(row, accountColReceiveTime) ? QString() : t.AsDateTime(row, accountColReceiveTime).ToWireText();
        account.CustomerName = t.AsString(row, accountColCustomerName);
        account.LicenseType = int(t.AsInteger(row, accountColAuthType));
        account.StateType = int(t.AsInteger(row, accountColStateId));
        account.ProductCount = int(t.AsInteger(row, accountColProductCount));
        account.ChannelCustomerId = t.AsString(row, accountColChannelCustomerId);
        account.AdminGlobalId = t.AsString(row, accountColAdminGlobalId);
        account.CustomerId = t.AsString(row, accountColCustomerId);
        FAuthAccounts.append(account);
    }
}
