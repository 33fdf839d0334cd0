/*
 * Searches application forms, shows them page by page, opens a form on double click and exports
 * the details behind all matches. Each query goes through BuildQueryContext, which combines the
 * controls, the time range kept from the popup and the kind found by SelectedKind. The chosen kind
 * also steers the controls: cbApplyTypeChange and acMainUpdate decide whether the receiver can be
 * picked and whether Export is enabled. DoCreate must come before InitUI, because it makes the
 * managers and the kind list that the first query uses.
 */
#include "modules/query/ApplyFormQueryFram.h"

#include "core/office/LumoExcelOperation.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace LumoModuleWidgets;

namespace {

// Set as the real text of the receiver edit, not as a placeholder, so BuildQueryContext has to
// compare against it to tell a hint from a chosen name.
const QString ReceiverHint = QStringLiteral("接收人");
const QString SubmitTimeText = QStringLiteral("申请时间");

// A kind in the combo is a pair of apply type and child type, since several entries share one type
// and differ only in the child type.
struct TKindItem {
    const char16_t* Text;
    TLumoApplyType ApplyType;
    int ChildType;
};

// The position in this table is the key to a kind: InitUI stores it as item data and DoCreate
// fills FApplyTypeList in the same order. Index 2, for instance, leads to atCardApply with child
// type 2, and index 6 to atReturnApply with child type 1.
const TKindItem KindItems[] = {
    {u"分支加密锁申请", atCardApply, 0},
    {u"个人销售类加密锁申请", atCardApply, 1},
    {u"个人非销售类加密锁申请", atCardApply, 2},
    {u"增删产品申请", atProductApply, 0},
    {u"交接锁申请", atHandleApply, 0},
    {u"退锁申请", atReturnApply, 0},
    {u"大客户退锁", atReturnApply, 1},
    {u"丢锁申请", atLostApply, 0},
    {u"申请国外云账号及产品", atAccountApply, 0},
    {u"交接客户账号", atAccountHandOver, 0},
    {u"申请国内云账号及产品", atCustomerAssetApply, 0},
    {u"申请试用授权活动", atActivityApply, 0},
};

struct TStateItem {
    const char16_t* Text;
    int ApplyState;
};

// Listed in the order the user sees, which is not numeric: the first entry has state 3, the second
// state 2. A combo index must therefore not be used as a state.
const TStateItem StateItems[] = {{u"已结案_同意", 3}, {u"审批中", 2}, {u"已结案_拒绝", 4}, {u"已结案_撤回", 5}};

// Tells the two kinds that have a receiver to filter by. It takes an int, so an enum value
// converts to it without a cast.
bool IsHandOverKind(int AApplyType) { return AApplyType == atHandleApply || AApplyType == atAccountHandOver; }

// The detail rows of the export, as the form-details reply fills them.
const TFieldList ExportFields = {{QStringLiteral("code"), platform::ftString},
                                 {QStringLiteral("user_name"), platform::ftString},
                                 {QStringLiteral("department_name"), platform::ftString},
                                 {QStringLiteral("card_use"), platform::ftString},
                                 {QStringLiteral("card_devicenum"), platform::ftString},
                                 {QStringLiteral("card_type"), platform::ftString},
                                 {QStringLiteral("estimate_return_time"), platform::ftString},
                                 {QStringLiteral("apply_type"), platform::ftString},
                                 {QStringLiteral("apply_state"), platform::ftString},
                                 {QStringLiteral("customer_name"), platform::ftString},
                                 {QStringLiteral("license_type"), platform::ftString},
                                 {QStringLiteral("admin_name"), platform::ftString}};

// Used for both the page table and the full table. The order must match the enum below, which
// gives the column numbers: formColState is 5, the sixth field.
const TFieldList FormFields = {{QStringLiteral("id"), platform::ftString},
                               {QStringLiteral("code"), platform::ftString},
                               {QStringLiteral("topic"), platform::ftString},
                               {QStringLiteral("apply_type"), platform::ftInteger},
                               {QStringLiteral("apply_child_type"), platform::ftInteger},
                               {QStringLiteral("apply_state_id"), platform::ftInteger},
                               {QStringLiteral("applior_name"), platform::ftString},
                               {QStringLiteral("department"), platform::ftString},
                               {QStringLiteral("apply_submit_time"), platform::ftDateTime}};

enum {
    formColId,
    formColCode,
    formColTopic,
    formColApplyType,
    formColChildType,
    formColState,
    formColApplior,
    formColDepartment,
    formColSubmitTime
};

platform::TMemTableEh* NewTable(QObject* owner, const char* name, const TFieldList& fields) {
    auto* table = new platform::TMemTableEh(owner);
    table->setObjectName(QString::fromLatin1(name));
    AddFields(*table, fields);
    return table;
}

} // namespace

TApplyFormQueryFrame::TApplyFormQueryFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacExport = NewAction(FacMain, "acExport", QStringLiteral("导出"));
    FacSelectReceiver = NewAction(FacMain, "acSelectReceiver", QStringLiteral("选择接收人"));
    FactedtApplySubmitTime = NewAction(FacMain, "actedtApplySubmitTime", SubmitTimeText);

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FcbApplyType = NewCombo(this, "cbApplyType");
    FcbApplyType->setPlaceholderText(QStringLiteral("表单类型"));
    FcbApplyState = NewCombo(this, "cbApplyState");
    FcbApplyState->setPlaceholderText(QStringLiteral("审批状态"));
    FedtSearch = NewEdit(this, "edtSearch", QStringLiteral("表单编号/主题/申请人"));
    FbtnReceiver = NewButtonedEdit(this, "btnReceiver");
    FbtnReceiver->setReadOnly(true);
    FedtApplySubmitTime = new TLumoRangeEdit(this);
    FedtApplySubmitTime->setObjectName(QStringLiteral("edtApplySubmitTime"));
    FedtApplySubmitTime->ResetRange(SubmitTimeText);
    filter->addWidget(FcbApplyType, 0, 0);
    filter->addWidget(FcbApplyState, 0, 1);
    filter->addWidget(FedtApplySubmitTime, 0, 2);
    filter->addWidget(FbtnReceiver, 0, 3);
    filter->addWidget(FedtSearch, 0, 4);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch), 0, 5);
    filter->addWidget(NewToolButton(this, "btnClear", FacClear), 0, 6);
    filter->addWidget(NewToolButton(this, "btnExport", FacExport), 0, 7);
    layout->addLayout(filter);

    FmtApplyData = NewTable(this, "mtApplyData", FormFields);
    // The loop uses the position as the column number, so the two hidden columns, id and child
    // type, need an empty entry here. Leaving them out would move every later label to the wrong
    // column.
    const QStringList labels = {QString(),
                                QStringLiteral("表单编号"),
                                QStringLiteral("主题"),
                                QStringLiteral("表单类型"),
                                QString(),
                                QStringLiteral("审批状态"),
                                QStringLiteral("申请人"),
                                QStringLiteral("所在部门"),
                                QStringLiteral("申请时间")};
    for (int i = 0; i < labels.size(); ++i)
        FmtApplyData->SetDisplayLabel(i, labels.at(i));
    FmtApplyData->SetReadOnly(true);
    FmtAllApplyData = NewTable(this, "mtAllApplyData", FormFields);
    FmtExportCard = NewTable(this, "mtExportCard", ExportFields);

    auto* display = new TLumoDisplayModel(FmtApplyData, this);
    display->SetColumnText(formColState, [this](const QModelIndex& i) {
        return FmtApplyData->IsEmpty() ? QString() : ApplyStateDisplayText(FmtApplyData->Value(i.row(), formColState));
    });
    // The name depends on the type and the child type together, which is why the child type is
    // kept as a hidden column.
    display->SetColumnText(formColApplyType, [this](const QModelIndex& i) {
        if (FmtApplyData->IsEmpty())
            return QString();
        return GetApplyTypeName(TLumoApplyType(FmtApplyData->AsInteger(i.row(), formColApplyType)),
                                int(FmtApplyData->AsInteger(i.row(), formColChildType)));
    });
    FdgApplyData = new TLumoDBGrid(this);
    FdgApplyData->setObjectName(QStringLiteral("dgApplyData"));
    FdgApplyData->setModel(display);
    FdgApplyData->setColumnHidden(formColId, true);
    FdgApplyData->setColumnHidden(formColChildType, true);
    FdgApplyData->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FdgApplyData, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    LumoConnect(FacSearch, &QAction::triggered, this, [this] { QueryPage(1, true); });
    LumoConnect(FacClear, &QAction::triggered, this, &TApplyFormQueryFrame::Clear);
    LumoConnect(FacExport, &QAction::triggered, this, &TApplyFormQueryFrame::Export);
    LumoConnect(FacSelectReceiver, &QAction::triggered, this, &TApplyFormQueryFrame::SelectReceiver);
    // The button inside the edit and any other trigger of FacSelectReceiver take the same path to
    // SelectReceiver.
    LumoConnect(FbtnReceiver->RightButton(), &QAction::triggered, FacSelectReceiver, &QAction::trigger);
    // Clicking the edit triggers the action, and the action opens the popup, so triggering the
    // action by itself has the same effect as a click.
    LumoConnect(FactedtApplySubmitTime, &QAction::triggered, FedtApplySubmitTime, &TLumoRangeEdit::PopupRange);
    LumoConnect(FedtApplySubmitTime, &TLumoRangeEdit::clicked, FactedtApplySubmitTime, &QAction::trigger);
    // The range is copied when the user chooses it. BuildQueryContext later reads these two
    // fields, not the dates in the edit.
    LumoConnect(FedtApplySubmitTime, &TLumoRangeEdit::rangeChosen, this, [this] {
        FApplySubmitStardTime = FedtApplySubmitTime->BeginDate();
        FApplySubmitEndTime = FedtApplySubmitTime->EndDate();
    });
    LumoConnect(FcbApplyType, &QComboBox::currentIndexChanged, this, &TApplyFormQueryFrame::cbApplyTypeChange);
    // The grid can report a double click that is not on a data cell; the test keeps such a click
    // from opening the current row.
    LumoConnect(FdgApplyData, &QAbstractItemView::doubleClicked, this, [this] {
        if (FdgApplyData->IsMouseInDataCell())
            OpenCurrentRow();
    });
}

TApplyFormQueryFrame::~TApplyFormQueryFrame() = default;

// One context per row of KindItems, in the same order, because SelectedKind uses the stored table
// position as an index into this list. The pager is not made here but in InitUI.
void TApplyFormQueryFrame::DoCreate() {
    FDataQueryManager = std::make_unique<TLumoDataQueryManagerNew>();
    FFormApplyManager = std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>();
    for (const TKindItem& item : KindItems)
        FApplyTypeList.push_back(std::make_unique<TLumoApplyTypeContext>(item.ApplyType, item.ChildType));
}

// The pager goes first, because its callback runs QueryPage, which needs the manager and the kind
// list. With the list empty, SelectedKind returns null whatever the combo shows.
void TApplyFormQueryFrame::DoDestroy() {
    delete FPageFrame;
    FPageFrame = nullptr;
    FApplyTypeList.clear();
    FFormApplyManager.reset();
    FDataQueryManager.reset();
}

// Fills the combos, clears both choices, and only then makes the pager and runs the first query,
// which needs the pager for its page size.
void TApplyFormQueryFrame::InitUI() {
    FacExport->setEnabled(false);
    for (int i = 0; i < int(std::size(KindItems)); ++i)
        FcbApplyType->addItem(QString::fromUtf16(KindItems[i].Text), i);
    for (const TStateItem& item : StateItems)
        FcbApplyState->addItem(QString::fromUtf16(item.Text), item.ApplyState);
    FcbApplyType->setCurrentIndex(-1);
    FcbApplyState->setCurrentIndex(-1);
    FPageFrame = LumoQueryFrameUtils::CreatePager(FpnlPageControl, [this](int page) { QueryPage(page, true); });
    TComboBoxHelper::Bind(FcbApplyState);
    TComboBoxHelper::Bind(FcbApplyType);
    // Called directly, since a combo that is already at -1 sends no change signal. It puts the
    // hint into the receiver edit and keeps Export disabled until a kind is chosen.
    acMainUpdate();
    // The table is still empty at this point, so there is nothing to clear first.
    QueryPage(1, false);
}

// Returns the kind chosen in the combo, or null when there is none. The object belongs to
// FApplyTypeList, so the pointer must not be deleted or kept beyond DoDestroy. The size test also
// covers the time when the list is empty.
const TLumoApplyTypeContext* TApplyFormQueryFrame::SelectedKind() const {
    const int index = FcbApplyType->currentIndex();
    if (index < 0 || index >= int(FApplyTypeList.size()))
        return nullptr;
    // The combo index only finds the item; the item data gives the place in the list.
    return FApplyTypeList[size_t(FcbApplyType->itemData(index).toInt())].get();
}

// Turns the controls into the query record and is used by both the paged query and the export, so
// both see the same filter. State and type are -1 when nothing is chosen, while the child type
// falls back to 0, which is also a real child type and means something only together with the
// type.
TLumoApplyFormQueryContextEx TApplyFormQueryFrame::BuildQueryContext() const {
    TLumoApplyFormQueryContextEx context;
    context.ApplyState = -1;
    // The state is found by its text, ignoring case, instead of by its index. "审批中" matches the
    // second entry and gives 2; no choice gives an empty text, which the loop passes over, so -1
    // stays.
    const QString stateText = FcbApplyState->currentIndex() < 0 ? QString() : FcbApplyState->currentText();
    for (const TStateItem& item : StateItems)
        if (!stateText.isEmpty() && stateText.compare(QString::fromUtf16(item.Text), Qt::CaseInsensitive) == 0)
            context.ApplyState = item.ApplyState;
    // Clear resets the edit but not the two stored times, so it is the edit that decides whether
    // they count. The begin is sent with its own time of day, while an end on 2024-03-05 at any
    // hour becomes "2024-03-05 23:59:59".
    if (FedtApplySubmitTime->HasRange()) {
        context.applySubmitBeginTime = FApplySubmitStardTime.Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
        // The popup hands over calendar days; the end day counts whole.
        context.applySubmitEndTime =
            FApplySubmitEndTime.DateOnly().Format(QStringLiteral("yyyy-mm-dd")) + QStringLiteral(" 23:59:59");
    }
    context.SearchContent = FedtSearch->text();
    const TLumoApplyTypeContext* kind = SelectedKind();
    context.ApplyType = kind ? int(kind->ApplyType()) : -1;
    context.ApplyChildType = kind ? kind->ChileType() : 0;
    // The receiver counts only for a hand-over kind and only if the text is a real name. For other
    // kinds, and while the hint is showing, the field is left unset.
    const QString receiver = FbtnReceiver->text();
    if (kind && IsHandOverKind(kind->ApplyType()) && !receiver.isEmpty() && receiver != ReceiverHint)
        context.Receiver = receiver;
    return context;
}

// AClearFirst is true for searches and page changes and false for the first query. The filter is
// read from the controls on each call, so turning the page also picks up edits made since the last
// search.
void TApplyFormQueryFrame::QueryPage(int APageIndex, bool AClearFirst) {
    TPageQueryScope pageScope(FPageFrame);
    if (AClearFirst)
        LumoQueryUtils::ClearMemTable(*FmtApplyData);
    int total = 0;
    FDataQueryManager->SearchApplyData(BuildQueryContext(), APageIndex, FPageFrame->RecordCountPerPage(), *FmtApplyData,
                                       total);
    LumoQueryFrameUtils::ShowPage(FPageFrame, APageIndex, total, FdgApplyData, formColCode);
}

// Brings back the state without a receiver: hint as text, tag 0, edit disabled. Calling it twice
// does no harm, which matters because a change to no kind reaches it from both cbApplyTypeChange
// and acMainUpdate.
void TApplyFormQueryFrame::ResetReceiver() {
    FbtnReceiver->setText(ReceiverHint);
    SetTag(FbtnReceiver, 0);
    FbtnReceiver->setEnabled(false);
}

// Moving between the two hand-over kinds keeps a receiver already chosen. A move to any other kind
// drops it, so it cannot return unnoticed when a hand-over kind is chosen again.
void TApplyFormQueryFrame::cbApplyTypeChange() {
    const TLumoApplyTypeContext* kind = SelectedKind();
    if (kind && IsHandOverKind(kind->ApplyType()))
        FbtnReceiver->setEnabled(true);
    else
        ResetReceiver();
    acMainUpdate();
}

// Export needs a chosen kind, whereas a search works without one.
void TApplyFormQueryFrame::acMainUpdate() {
    const bool kindChosen = SelectedKind() != nullptr;
    FacExport->setEnabled(kindChosen);
    if (!kindChosen)
        ResetReceiver();
}

void TApplyFormQueryFrame::SelectReceiver() {
    QList<TLumoUserInfo> users;
    // On false the receiver stays as it was. On true the code relies on at least one user being in
    // the list, as it takes the first and ignores the rest.
    if (!TUserSelectFrame::Execute(TLumoUserRoleTypeSet(), users))
        return;
    FbtnReceiver->setText(users.first().UserName);
    // The id is kept as the tag, but the query sends the name shown in the edit.
    SetTag(FbtnReceiver, users.first().UserId);
}

// Resets the controls without a query, so the grid keeps its rows. Setting the kind to -1 also
// disables Export through the change signal. The receiver is reset explicitly, so this does not
// depend on the signal, which is not sent if the kind was already -1.
void TApplyFormQueryFrame::Clear() {
    FedtSearch->clear();
    FcbApplyType->setCurrentIndex(-1);
    FcbApplyState->setCurrentIndex(-1);
    ResetReceiver();
    FedtApplySubmitTime->ResetRange(SubmitTimeText);
    FcbApplyType->update();
    FcbApplyState->update();
}

// Opens a form for viewing. The range is checked before the cast, so a number outside the known
// types returns false instead of becoming an invalid enum value.
bool TApplyFormQueryFrame::OpenApplyForm(int AApplyType, int AApplyChildType, const QString& AApplyId) {
    if (AApplyType < atCardApply || AApplyType > atActivityApply)
        return false;
    const TLumoApplyType type = TLumoApplyType(AApplyType);
    // Only card and return forms keep their child type. A handover form stored with child type 1,
    // for example, is opened with 0.
    const int childType = (type == atCardApply || type == atReturnApply) ? AApplyChildType : 0;
    // The leading :: is needed, since the plain name would find this class's own method and not
    // the global function.
    return ::OpenApplyForm(type, childType, AApplyId, amView, 0, aemRemain);
}

// The current row is -1 when nothing is selected, and an index at or past the record count has no
// row behind it; both cases do nothing.
void TApplyFormQueryFrame::OpenCurrentRow() {
    const int row = FdgApplyData->currentIndex().row();
    if (row < 0 || row >= FmtApplyData->RecordCount())
        return;
    OpenApplyForm(int(FmtApplyData->AsInteger(row, formColApplyType)),
                  int(FmtApplyData->AsInteger(row, formColChildType)), FmtApplyData->AsString(row, formColId));
}

// Groups form ids by type into comma-separated lists, as the details query takes them. Rows (0,
// "a"), (4, "c"), (0, "b") give "a,b" in entry 0 and "c" in entry 4. Types without forms stay in
// the result with an empty list.
QList<TLumoApplyFormInfo> TApplyFormQueryFrame::BuildApplyFormInfos(const platform::TMemTableEh& AAllApplyData) {
    QList<TLumoApplyFormInfo> infos;
    // The type later serves as the index into this list. That holds only while the enum starts at
    // 0 and has no gaps.
    for (int kind = atCardApply; kind <= atActivityApply; ++kind) {
        TLumoApplyFormInfo info;
        info.ApplyFormType = TLumoApplyType(kind);
        infos.append(info);
    }
    const int typeField = AAllApplyData.FieldByName(QStringLiteral("apply_type"));
    const int idField = AAllApplyData.FieldByName(QStringLiteral("id"));
    for (int row = 0; row < AAllApplyData.RecordCount(); ++row) {
        // Kept at 64 bits until the range test, so a huge value cannot be cut down to one that
        // looks valid.
        const qint64 kind = AAllApplyData.AsInteger(row, typeField);
        // A kind outside the nine has no list to join.
        if (kind < 0 || kind >= infos.size())
            continue;
        infos[int(kind)].ApplyFormIds += AAllApplyData.AsString(row, idField) + QLatin1Char(',');
    }
    // Each id was added with a comma behind it, so "a,b," loses its last character here; empty
    // lists have none to lose.
    for (TLumoApplyFormInfo& info : infos)
        if (!info.ApplyFormIds.isEmpty())
            info.ApplyFormIds.chop(1);
    return infos;
}

// Works in two stages: it fetches the matching forms, then the details of those forms by id, and
// writes only the details to the file. Nothing is fetched until the user has confirmed and picked
// a file name.
void TApplyFormQueryFrame::Export() {
    if (!FacExport->isEnabled())
        return;
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("表单涉及的锁/账号略多，处理速度可能较慢，是否继续？"),
                                     MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    QString fileName;
    if (!LumoQueryFrameUtils::AskExportFile(this, fileName))
        return;
    // The work captures fileName by reference, so it has to run before Export returns. The count
    // is taken from the detail table, as one form need not mean one exported row.
    LumoQueryFrameUtils::RunExport(
        nullptr,
        [&] {
            // Both tables live as long as the frame, so rows of an earlier export have to go
            // before new ones arrive.
            LumoQueryUtils::ClearMemTable(*FmtAllApplyData);
            LumoQueryUtils::ClearMemTable(*FmtExportCard);
            int total = 0;
            // In place of a real page this passes page -1 with the largest int as page size, so
            // the pager's page size does not limit the export.
            FDataQueryManager->SearchApplyData(BuildQueryContext(), -1, std::numeric_limits<int>::max(),
                                               *FmtAllApplyData, total);
            FFormApplyManager->GetApplyFormDetails(BuildApplyFormInfos(*FmtAllApplyData), *FmtExportCard);
            TLumoExcelOperation::Execute(*FmtExportCard, fileName, etFormApplyExport);
        },
        [this] { return FmtExportCard->RecordCount(); });
}
