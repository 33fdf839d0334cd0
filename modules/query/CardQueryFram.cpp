/*
 * Turns the filter controls of the card list into one page query, shows the rows in a grid and
 * carries edits made in that grid to the server. A query starts from the search action, the pager
 * or the first set-up; each ends in QueryPage, which reads the controls into a filter, has
 * BuildConditions turn it into texts and fills the table behind the grid. The previous search text
 * is kept between queries and decides whether the requested page still makes sense. Export takes
 * the same route with its own table, so the visible page stays as it is. The constructor builds
 * only controls and tables; DoCreate must follow before a query or an edit can run, since it makes
 * the managers they call.
 */
#include "modules/query/CardQueryFram.h"

#include "core/model/LumoConverter.h"
#include "core/office/LumoExcelOperation.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/query/CardQueryGrid.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoDialogUtils.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace LumoModuleWidgets;
using namespace CardQueryGrid;

namespace {

const QString QueryProgress = QStringLiteral("正在查询");
// One function shared by all frames of this class. Setting it replaces the previous one and
// affects only frames whose DoCreate runs afterwards.
TCardQueryFrame::TFrameExtension GFrameExtension;

// The text shown for a region: code "01" and name "X" give "01-X", an empty code gives just "X".
// Both values go in through a single arg call, so a percent sign inside the code is not taken for
// a placeholder. This is display text only; filters and rows use the bare CountryName.
QString RegionText(const TLumoCountryInfo& ACountry) {
    return ACountry.CountryCode.isEmpty() ? ACountry.CountryName
                                          : QStringLiteral("%1-%2").arg(ACountry.CountryCode, ACountry.CountryName);
}

// The text goes to ResetRange, as it does in Clear, which repeats the same captions. A caption
// changed in the constructor has to be changed there too.
TLumoRangeEdit* NewRangeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new TLumoRangeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->ResetRange(text);
    LumoConnect(edit, &TLumoRangeEdit::clicked, edit, &TLumoRangeEdit::PopupRange);
    return edit;
}

// Keeps "nothing chosen" apart from the value 0, which is a real entry in the lists: index -1
// gives no value, while the first card state gives 0 and does become a condition.
std::optional<int> Chosen(const QComboBox* ACombo) {
    return ACombo->currentIndex() < 0 ? std::nullopt : std::optional<int>(ACombo->currentData().toInt());
}

// An edit without a range gives no value, so its column is left out of the conditions altogether.
std::optional<TCardQueryFilter::TRange> RangeOf(const TLumoRangeEdit* AEdit) {
    if (!AEdit->HasRange())
        return std::nullopt;
    return TCardQueryFilter::TRange{AEdit->BeginDate(), AEdit->EndDate()};
}

} // namespace

TCardQueryFrame::TCardQueryFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacExport = NewAction(FacMain, "acExport", QStringLiteral("导出"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FedtDeviceNum = NewEdit(this, "edtDeviceNum", QStringLiteral("锁号，如 1-5,8"));
    FcbCardState = NewCombo(this, "cbCardState");
    FcbCardState->setPlaceholderText(QStringLiteral("锁状态"));
    FcbCardUse = NewCombo(this, "cbCardUse");
    FcbCardUse->setPlaceholderText(QStringLiteral("锁用途"));
    FcbCardType = NewCombo(this, "cbCardType");
    FcbCardType->setPlaceholderText(QStringLiteral("锁类型"));
    FcbCountry = NewCombo(this, "cbCountry");
    FcbCountry->setPlaceholderText(QStringLiteral("归属地区"));
    FcbAtonable = NewCombo(this, "cbAtonable");
    FcbAtonable->setPlaceholderText(QStringLiteral("可补"));
    FedtUser = NewEdit(this, "edtUser", QStringLiteral("领用人"));
    FedtDepartment = NewEdit(this, "edtDepartment", QStringLiteral("所在部门"));
    FedtInitTime = NewRangeEdit(this, "edtInitTime", QStringLiteral("初始化时间"));
    FedtUseTime = NewRangeEdit(this, "edtUseTime", QStringLiteral("领用时间"));
    FedtEstimateTime = NewRangeEdit(this, "edtEstimateTime", QStringLiteral("预计归还时间"));
    FedtSellTime = NewRangeEdit(this, "edtSellTime", QStringLiteral("销售时间"));
    const QList<QWidget*> row0 = {FedtDeviceNum, FcbCardState, FcbCardUse, FcbCardType, FcbCountry, FcbAtonable};
    const QList<QWidget*> row1 = {FedtUser, FedtDepartment, FedtInitTime, FedtUseTime, FedtEstimateTime, FedtSellTime};
    // Both rows are indexed by the length of row0, so the two lists must stay equally long. The
    // buttons below sit in columns 6 and 7 because the six filter controls take 0 to 5; a seventh
    // control would collide with them.
    for (int i = 0; i < row0.size(); ++i) {
        filter->addWidget(row0.at(i), 0, i);
        filter->addWidget(row1.at(i), 1, i);
    }
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch), 0, 6);
    filter->addWidget(NewToolButton(this, "btnClear", FacClear), 1, 6);
    filter->addWidget(NewToolButton(this, "btnExport", FacExport), 0, 7);
    layout->addLayout(filter);

    auto* batch = new QHBoxLayout;
    FcbBatchChangeCardCountry = NewCombo(this, "cbBatchChangeCardCountry");
    FcbBatchChangeCardCountry->setPlaceholderText(QStringLiteral("修改归属地区"));
    FcbBatchChangeCardState = NewCombo(this, "cbBatchChangeCardState");
    FcbBatchChangeCardState->setPlaceholderText(QStringLiteral("修改锁状态"));
    FbtnBatchChangeCardInfo = new QToolButton(this);
    FbtnBatchChangeCardInfo->setObjectName(QStringLiteral("btnBatchChangeCardInfo"));
    FbtnBatchChangeCardInfo->setText(QStringLiteral("批量修改"));
    FbtnHand = new QToolButton(this);
    FbtnHand->setObjectName(QStringLiteral("btnHand"));
    FbtnHand->setText(QStringLiteral("批量交接"));
    batch->addWidget(FcbBatchChangeCardCountry);
    batch->addWidget(FcbBatchChangeCardState);
    batch->addWidget(FbtnBatchChangeCardInfo);
    batch->addWidget(FbtnHand);
    batch->addStretch(1);
    layout->addLayout(batch);

    // Two tables made by the same helper: FmtCards holds the page on screen, FmtAllCards the rows
    // of an export. Keeping them apart lets an export fetch everything without disturbing the
    // grid.
    FmtCards = NewCardTable(this, "mtCards");
    FmtAllCards = NewCardTable(this, "mtAllCards");
    // FillLists writes this table and the region table below by column number, id in 0 and text in
    // 1, so the order of the fields matters.
    FmtCardState = new platform::TMemTableEh(this);
    FmtCardState->setObjectName(QStringLiteral("mtCardState"));
    AddFields(*FmtCardState, {{QStringLiteral("card_state_id"), platform::ftInteger},
                              {QStringLiteral("card_state"), platform::ftString}});
    FmtCardCountry = new platform::TMemTableEh(this);
    FmtCardCountry->setObjectName(QStringLiteral("mtCardCountry"));
    AddFields(*FmtCardCountry, {{QStringLiteral("country_id"), platform::ftInteger},
                                {QStringLiteral("country_name"), platform::ftString}});
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    layout->addWidget(FdgCards, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    LumoConnect(FacSearch, &QAction::triggered, this, &TCardQueryFrame::Search);
    LumoConnect(FacClear, &QAction::triggered, this, &TCardQueryFrame::Clear);
    LumoConnect(FacExport, &QAction::triggered, this, &TCardQueryFrame::Export);
    // The row of the clicked index is used directly as the row number in FmtCards.
    LumoConnect(FdgCards, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == colApplyRemark && FdgCards->IsMouseInDataCell())
            ShowApplyRemark(index.row());
    });
}

// Defined here, where the manager headers are included: the unique_ptr members point to types the
// header only forward-declares, and destroying them needs the complete types.
TCardQueryFrame::~TCardQueryFrame() = default;

// The order matters. FillLists asks the query manager for the regions, so the managers come first;
// BuildGrid passes on FCanEditCards, so the roles are read before it; the extension runs last and
// finds a finished frame.
void TCardQueryFrame::DoCreate() {
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    FFormApplyManager = std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>();
    FPageFrame = LumoQueryFrameUtils::CreatePager(FpnlPageControl, [this](int page) { QueryPage(page); });
    for (QComboBox* combo : {FcbCardState, FcbCardUse, FcbCardType, FcbCountry, FcbAtonable, FcbBatchChangeCardCountry,
                             FcbBatchChangeCardState})
        TComboBoxHelper::Bind(combo);
    FillLists();
    FCanEditCards = LumoQueryFrameUtils::HoldsCardEditRoles();
    BuildGrid();
    if (GFrameExtension)
        GFrameExtension(*this);
}

void TCardQueryFrame::SetFrameExtension(TFrameExtension AExtension) { GFrameExtension = std::move(AExtension); }

// The hooks capture this frame and read FCountyList when they are called, so they must not be
// called after the frame is gone. Region numbers passed through them are positions in that list,
// not CountryID values.
void TCardQueryFrame::BuildGrid() {
    TCardGridHooks hooks;
    hooks.CountryText = [this](int index) {
        return index >= 0 && index < FCountyList.size() ? RegionText(FCountyList.at(index)) : QString();
    };
    hooks.CountryTexts = [this] {
        QStringList texts;
        for (const TLumoCountryInfo& country : FCountyList)
            texts << RegionText(country);
        return texts;
    };
    // Rows store the bare CountryName, so the lookup compares with that and not with the text from
    // RegionText. The first exact match wins; -1 means the name is not in the list.
    hooks.CountryIndexOf = [this](const QString& name) {
        for (int i = 0; i < FCountyList.size(); ++i)
            if (FCountyList.at(i).CountryName == name)
                return i;
        return -1;
    };
    hooks.ChangeState = [this](int row, int state) { ChangeRowCardState(row, state); };
    hooks.ChangeCountry = [this](int row, int index) { ChangeRowCardCountry(row, index); };
    SetUpCardGrid(*FdgCards, *FmtCards, FCanEditCards, hooks);
}

// The pager goes first because its callback leads to QueryPage, which uses the query manager
// released last.
void TCardQueryFrame::DoDestroy() {
    delete FPageFrame;
    FPageFrame = nullptr;
    FFormApplyManager.reset();
    FDataQueryManager.reset();
}

// The item data is what the filter later reads. For state, use and type it is the position in the
// name list, which is compared with the card's column as a number; for regions it is a position in
// FCountyList.
void TCardQueryFrame::FillLists() {
    for (int i = 0; i < DeviceStateTypeNames().Size(); ++i) {
        FcbCardState->addItem(DeviceStateTypeNames()[i], i);
        FcbBatchChangeCardState->addItem(DeviceStateTypeNames()[i], i);
        const int row = FmtCardState->AppendRow();
        FmtCardState->SetInteger(row, 0, i);
        FmtCardState->SetText(row, 1, DeviceStateTypeNames()[i]);
    }
    for (int i = 0; i < DeviceUseNames().Size(); ++i)
        FcbCardUse->addItem(DeviceUseNames()[i], i);
    for (int i = 0; i < DeviceTypeNames().Size(); ++i)
        FcbCardType->addItem(DeviceTypeNames()[i], i);
    // The data values 0 and 1 are turned into false and true by CurrentFilter, so they must match
    // the test there.
    FcbAtonable->addItem(QStringLiteral("不可补锁"), 0);
    FcbAtonable->addItem(QStringLiteral("可补锁"), 1);
    FDataQueryManager->GetCountyInfo(FCountyList);
    for (int i = 0; i < FCountyList.size(); ++i) {
        const QString text = RegionText(FCountyList.at(i));
        FcbCountry->addItem(text, i);
        FcbBatchChangeCardCountry->addItem(text, i);
        const int row = FmtCardCountry->AppendRow();
        FmtCardCountry->SetInteger(row, 0, FCountyList.at(i).CountryID);
        // This table holds the text with the code in front, unlike the region column of the card
        // rows, which holds the name alone.
        FmtCardCountry->SetText(row, 1, text);
    }
    // Filling a combo box can make Qt select its first entry. Index -1 stands for "no condition";
    // without this reset the first query could be narrowed to the first entry of a list.
    for (QComboBox* combo : {FcbCardState, FcbCardUse, FcbCardType, FcbCountry, FcbAtonable, FcbBatchChangeCardCountry,
                             FcbBatchChangeCardState})
        combo->setCurrentIndex(-1);
}

// Runs after DoCreate, which sets FCanEditCards. The hand-over button depends on a role check of
// its own, so a user may see it without the batch change controls, or the reverse.
void TCardQueryFrame::InitUI() {
    FbtnHand->setVisible(LumoQueryFrameUtils::HoldsBatchHandRoles());
    for (QWidget* control :
         std::initializer_list<QWidget*>{FcbBatchChangeCardCountry, FcbBatchChangeCardState, FbtnBatchChangeCardInfo})
        control->setVisible(FCanEditCards);
    QueryPage(1);
}

// A snapshot of the controls as they stand now. Texts are taken over untrimmed, since
// BuildConditions trims them; choices and ranges left open stay without a value and add no
// condition.
TCardQueryFilter TCardQueryFrame::CurrentFilter() const {
    TCardQueryFilter f;
    f.DeviceNums = FedtDeviceNum->text();
    f.CardState = Chosen(FcbCardState);
    f.CardUse = Chosen(FcbCardUse);
    f.CardType = Chosen(FcbCardType);
    f.InitTime = RangeOf(FedtInitTime);
    f.UseTime = RangeOf(FedtUseTime);
    f.EstimateTime = RangeOf(FedtEstimateTime);
    f.SellTime = RangeOf(FedtSellTime);
    if (const auto atonable = Chosen(FcbAtonable))
        f.Atonable = *atonable == 1;
    // Translates the list position into the region's name, because the condition is built on
    // country_name. A position beyond the list is treated as no choice.
    if (const auto country = Chosen(FcbCountry); country && *country < FCountyList.size())
        f.CountryName = FCountyList.at(*country).CountryName;
    f.UserName = FedtUser->text();
    f.Department = FedtDepartment->text();
    return f;
}

// The Search text is deliberately not stored with the others: QueryPage still has to compare the
// previous one with the new one.
void TCardQueryFrame::StoreConditions(const TCardQueryConditions& AConditions) {
    FOldCardCondition = AConditions.Card;
    FOldUserCondition = AConditions.User;
    FOldCountryCondition = AConditions.Country;
    FOldCardRangeCondition = AConditions.CardRange;
}

// Fetches one page for the filter in the controls, which are read again on a page change too. Page
// numbers start at 1.
void TCardQueryFrame::QueryPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldSearchCondition, FOldCardCondition, FOldUserCondition,
                              FOldCountryCondition, FOldCardRangeCondition);
    // A state or region still chosen in the grid's list is asked about and sent before the rows
    // it belongs to are replaced.
    LumoGridEditors::CommitOpenEditors(FdgCards);
    const TCardQueryConditions c = BuildConditions(CurrentFilter());
    StoreConditions(c);
    // On the first query there is no earlier text to compare with, so the new one is adopted and
    // the requested page stands.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        FOldSearchCondition = c.Search;
    int page = APageIndex;
    // A page number only has meaning for the filter it was counted under. If the user is on page
    // 3, edits the department and then asks for page 4, the texts differ and page 1 of the new
    // result is fetched instead. A difference in letter case alone does not count as a new filter.
    if (c.Search.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOldSearchCondition = c.Search;
        page = 1;
    }
    int total = 0;
    {
        // The old rows are dropped and the page's put in their place as one change: the grid fits
        // and lays itself out once, for the rows it shows, or, when the query fails, for no rows at all.
        platform::TUpdateGuard update(*FmtCards);
        LumoQueryUtils::ClearMemTable(*FmtCards);
        // The window cannot paint while the call holds the thread: the busy indicator shows for
        // the whole of it, whether the search, a page change or the first set-up asked.
        GetFormService()->BeginProgress(QueryProgress);
        // The indicator has to be closed on both ways out. On failure the exception travels on to
        // the caller, the update guard is released while the stack unwinds, and ShowPage below is
        // not reached.
        try {
            FDataQueryManager->QueryCardsByOwnerUserId(false, TLumoSessionManager::Instance()->UserId(), c.Card,
                                                       c.Country, c.User, c.CardRange, true, page,
                                                       FPageFrame->RecordCountPerPage(), *FmtCards, total);
        } catch (...) {
            GetFormService()->EndProgress();
            throw;
        }
        GetFormService()->EndProgress();
    }
    // Placed after the block so that the update guard has already been released. It gets the page
    // actually fetched, which may be 1 rather than APageIndex.
    LumoQueryFrameUtils::ShowPage(FPageFrame, page, total, FdgCards, colDeviceNum);
}

void TCardQueryFrame::Search() {
    // Only an empty box means no number: one holding blanks is an input that names no card.
    const QString text = FedtDeviceNum->text();
    if (!text.isEmpty() && LumoQueryUtils::BuildNumberListCondition(text.trimmed(), QStringLiteral("id")).isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("无效的输入！"));
        return;
    }
    LumoQueryFrameUtils::RunDisabled(FacSearch, [this] { QueryPage(1); });
}

// Resets only the filter controls and starts no query, so the old rows stay until the next one.
// The two batch change lists are not part of the filter and keep their choice.
void TCardQueryFrame::Clear() {
    for (QLineEdit* edit : {FedtDeviceNum, FedtUser, FedtDepartment})
        edit->clear();
    for (QComboBox* combo : {FcbCardState, FcbCardUse, FcbCardType, FcbCountry, FcbAtonable})
        combo->setCurrentIndex(-1);
    FedtInitTime->ResetRange(QStringLiteral("初始化时间"));
    FedtUseTime->ResetRange(QStringLiteral("领用时间"));
    FedtEstimateTime->ResetRange(QStringLiteral("预计归还时间"));
    FedtSellTime->ResetRange(QStringLiteral("销售时间"));
}

// Exports what the controls say now, which may differ from the rows on screen if the filter was
// edited after the last query. Declining the question or the file choice leaves everything
// untouched.
void TCardQueryFrame::Export() {
    if (LumoDialogUtils::ShowConfirmBox(QStringLiteral("当前记录略多，处理速度可能较慢，是否继续?"),
                                        MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    QString fileName;
    if (!LumoQueryFrameUtils::AskExportFile(this, fileName))
        return;
    // The work captures the local fileName by reference, so it must finish before this method
    // returns.
    LumoQueryFrameUtils::RunExport(
        FacExport,
        [&] {
            LumoQueryUtils::ClearMemTable(*FmtAllCards);
            const TCardQueryConditions c = BuildConditions(CurrentFilter());
            int total = 0;
            // Asks for page -1 with the largest int as page size, where QueryPage passes a real
            // page and the pager's size. The rows go to FmtAllCards and remain there until the
            // next export clears them.
            FDataQueryManager->QueryCardsByOwnerUserId(false, TLumoSessionManager::Instance()->UserId(), c.Card,
                                                       c.Country, c.User, c.CardRange, true, -1,
                                                       std::numeric_limits<int>::max(), *FmtAllCards, total);
            TLumoExcelOperation::Execute(*FmtAllCards, fileName, etCardQueryExport);
        },
        [this] { return FmtAllCards->RecordCount(); });
}

// ACardState is a position in DeviceStateTypeNames, the same number that is cast to the enum and
// stored in the row. A row or state out of range is ignored silently, before the user is asked.
void TCardQueryFrame::ChangeRowCardState(int ARow, int ACardState) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount() || ACardState < 0 || ACardState >= DeviceStateTypeNames().Size())
        return;
    if (LumoDialogUtils::ShowConfirmBox(QStringLiteral("请确认是否要修改锁状态"), MB_YESNO) != IDYES)
        return;
    const bool ok = FDataQueryManager->ChangeCardState(int(FmtCards->AsInteger(ARow, colId)),
                                                       TLumoDeviceStateType(ACardState),
                                                       TLumoSessionManager::Instance()->UserId());
    LumoPromptUtils::ShowInfo(ok ? QStringLiteral("修改成功") : QStringLiteral("修改失败"));
    // A refused change leaves the row showing what the server still holds.
    if (ok)
        SetRowCardState(ARow, ACardState);
}

// ACountryIndex is a position in FCountyList. One entry supplies both values needed: its CountryID
// goes to the server, its CountryName goes into the row once the server has accepted.
void TCardQueryFrame::ChangeRowCardCountry(int ARow, int ACountryIndex) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount() || ACountryIndex < 0 || ACountryIndex >= FCountyList.size())
        return;
    if (LumoDialogUtils::ShowConfirmBox(QStringLiteral("请确认是否要修改锁归属地区"), MB_YESNO) != IDYES)
        return;
    const bool ok = FDataQueryManager->ChangeCardCountry(int(FmtCards->AsInteger(ARow, colId)),
                                                         FCountyList.at(ACountryIndex).CountryID,
                                                         TLumoSessionManager::Instance()->UserId());
    LumoPromptUtils::ShowInfo(ok ? QStringLiteral("修改成功") : QStringLiteral("修改失败"));
    if (ok)
        SetRowCountry(ARow, ACountryIndex);
}

// Changes the local table only; the caller must already have the server's agreement.
void TCardQueryFrame::SetRowCardState(int ARow, int ACardState) {
    FmtCards->SetInteger(ARow, colCardStateId, ACardState);
}

// Stores the name without its code, the form that CountryIndexOf in BuildGrid searches for.
void TCardQueryFrame::SetRowCountry(int ARow, int ACountryIndex) {
    FmtCards->SetText(ARow, colCountryName, FCountyList.at(ACountryIndex).CountryName);
}

// Looks the application up by the card's device number, where the state and region changes use the
// id column. The two strings start empty and are filled by the call.
void TCardQueryFrame::ShowApplyRemark(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    QString code;
    QString remark;
    FFormApplyManager->QueryCardApplyInfo(FmtCards->AsString(ARow, colDeviceNum), code, remark);
    // Code and remark are inserted by one arg call, so a remark containing "%1" or "%2" appears as
    // written instead of being replaced.
    RunMessageBox(QStringLiteral("表单编号：%1\n备注信息：%2").arg(code, remark), QStringLiteral("备注信息"), {IDOK},
                  QMessageBox::NoIcon);
}
