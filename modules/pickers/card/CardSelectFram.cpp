/*
 * Lets the user collect cards by searching a paged stock list on the left and moving ticked cards
 * to a list on the right. Execute passes the filter and the cards already chosen in through a
 * context, and Confirm writes the result back to it. Left ticks live in FLeftSelectCardInfos,
 * keyed by card id, so they survive paging; FRightCardInfos mirrors the right table and must be
 * brought in line whenever that table changes. FMarkingRows silences the tick handler while code
 * rather than the user writes to the left table. The combos must be filled before the first
 * SearchPage, which builds its conditions from them.
 */
#include "modules/pickers/card/CardSelectFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/pickers/card/LumoCardText.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace LumoModuleWidgets;

namespace {

// Column order of both tables; the check column comes first, where the grid's title box sits.
enum { colSelected, colCardId, colDeviceNum, colType, colUse, colState, colCountry };

// These names serve twice: as fields of both tables and, for use, type and country, as column
// names in the conditions sent with the query. Renaming one changes the query too.
const QString fCardId = QStringLiteral("card_id");
const QString fDeviceNum = QStringLiteral("card_devicenum");
const QString fCardType = QStringLiteral("card_type");
const QString fCardUse = QStringLiteral("card_use");
const QString fStateId = QStringLiteral("card_state_id");
const QString fCountry = QStringLiteral("country_name");
constexpr int MiddlePanelWidth = 90;

// Gives the number stored with the chosen item, or -1 when nothing is chosen, which
// BuildSearchConditions takes as no condition.
int ChosenObject(const QComboBox* combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

// Cards are the same when their CardId is the same; the other fields are not compared.
bool HasCard(const QList<TLumoCardInfo>& ACards, int ACardId) {
    return std::any_of(ACards.cbegin(), ACards.cend(),
                       [ACardId](const TLumoCardInfo& c) { return c.CardId == ACardId; });
}

// Both tables share this layout so that RowToCardInfo can read a row of either. Fields and labels
// must follow the column enum, since cells are addressed by number.
platform::TMemTableEh* NewCardTable(QObject* owner, const char* name) {
    auto* table = new platform::TMemTableEh(owner);
    table->setObjectName(QString::fromLatin1(name));
    AddFields(*table, {{QStringLiteral("selected"), platform::ftBoolean},
                       {fCardId, platform::ftInteger},
                       {fDeviceNum, platform::ftString},
                       {fCardType, platform::ftInteger},
                       {fCardUse, platform::ftInteger},
                       {fStateId, platform::ftInteger},
                       {fCountry, platform::ftString}});
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("锁号"),
                                QStringLiteral("类型"),
                                QStringLiteral("用途"),
                                QStringLiteral("状态"),
                                QStringLiteral("区域")};
    for (int i = 0; i < labels.size(); ++i)
        table->SetDisplayLabel(i, labels.at(i));
    return table;
}

// The table keeps raw values and the display model turns them into text, so that RowToCardInfo
// reads back the plain device number and the enum numbers. The text functions hold the bare table
// pointer and use the view's row number in it: the table must live as long as the grid can paint,
// and the display model must keep the table's row order.
TLumoDBGrid* NewCardGrid(QWidget* parent, const char* name, platform::TMemTableEh* table) {
    auto* display = new TLumoDisplayModel(table, parent);
    display->SetColumnText(colDeviceNum, [table](const QModelIndex& i) {
        return LumoCardText::DeviceCounterText(table->AsString(i.row(), colDeviceNum));
    });
    display->SetColumnText(
        colType, [table](const QModelIndex& i) { return DeviceTypeNames()[int(table->AsInteger(i.row(), colType))]; });
    display->SetColumnText(
        colUse, [table](const QModelIndex& i) { return DeviceUseNames()[int(table->AsInteger(i.row(), colUse))]; });
    auto* grid = new TLumoDBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(display);
    // Id and state are hidden from the user but still needed in the row: RowToCardInfo takes them
    // from there.
    grid->setColumnHidden(colCardId, true);
    grid->setColumnHidden(colState, true);
    grid->SetShowChecked(true);
    grid->SetChecked(false);
    OfferTicksOnly(grid);
    return grid;
}

QWidget* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// Rebuilds a card from its row. Just these six fields make the trip through a table, so a further
// field needed in the result must get a column here, in NewCardTable and in FillRightGrid.
TLumoCardInfo RowToCardInfo(const platform::TMemTableEh& ATable, int ARow) {
    TLumoCardInfo card;
    card.DeviceType = TLumoDeviceType(ATable.AsInteger(ARow, colType));
    card.DeviceUse = TLumoDeviceUse(ATable.AsInteger(ARow, colUse));
    card.CountryName = ATable.AsString(ARow, colCountry);
    card.DeviceNum = ATable.AsString(ARow, colDeviceNum);
    card.CardId = int(ATable.AsInteger(ARow, colCardId));
    card.CardState = TLumoDeviceStateType(ATable.AsInteger(ARow, colState));
    return card;
}

} // namespace

// Used to notice that the filter has changed; the query itself gets the three parts separately.
QString TCardSelectFrame::TSearchConditions::Whole() const {
    using LumoQueryUtils::AndCondition;
    return AndCondition(AndCondition(Card, Country), CardRange);
}

bool TCardSelectFrame::Execute(const QString& ACardConditon, TLumoDeviceUse ACardUse, TLumoDeviceType ACardType,
                               const QList<TLumoCardInfo>& AExitsCardInfos, QList<TLumoCardInfo>& ACardInfos) {
    auto context = std::make_unique<TCardSelectContext>();
    context->SetCardCondition(ACardConditon);
    context->SetCardUse(ACardUse);
    context->SetCardType(ACardType);
    context->SetExitsCardInfos(AExitsCardInfos);
    // The caller's list is left as it was unless the picker ends with OK. The context is still
    // alive here, holding what Confirm stored in it.
    if (GetFormService()->ShowModalFrame<TCardSelectFrame>(QStringLiteral("选择加密锁"), context.get()) != mrOk)
        return false;
    ACardInfos = context->SelectCardInfos();
    return true;
}

bool TCardSelectFrame::Execute(const QString& ACardConditon, TLumoDeviceUse ACardUse, TLumoDeviceType ACardType,
                               QList<TLumoCardInfo>& ACardInfos) {
    // Starts with an empty right list.
    return Execute(ACardConditon, ACardUse, ACardType, {}, ACardInfos);
}

TCardSelectFrame::TCardSelectFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSerch = NewAction(FacMain, "acSerch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加 >>"));
    FacRemove = NewAction(FacMain, "acRemove", QStringLiteral("<< 移除"));
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QHBoxLayout;
    FedtDeviceNum = NewEdit(this, "edtDeviceNum", QStringLiteral("锁号，如 1-5,8"));
    FcbCardUse = NewCombo(this, "cbCardUse");
    FcbCardType = NewCombo(this, "cbCardType");
    FcbCounty = NewCombo(this, "cbCounty");
    FcbCounty->setPlaceholderText(QStringLiteral("区域"));
    filter->addWidget(FedtDeviceNum, 2);
    filter->addWidget(FcbCardUse, 1);
    filter->addWidget(FcbCardType, 1);
    filter->addWidget(FcbCounty, 1);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSerch));
    filter->addWidget(NewToolButton(this, "btnClear", FacClear));
    layout->addLayout(filter);

    // Left and right halves are placed by PlacePanels whenever the client panel changes size.
    FpnlClient = NewPanel(this, "pnlClient");
    FpnlClient->setMinimumSize(600, 300);
    // The client panel has no layout of its own, so its resize events are what drives PlacePanels.
    FpnlClient->installEventFilter(this);
    FpnlLeft = NewPanel(FpnlClient, "pnlLeft");
    FpnlMidl = NewPanel(FpnlClient, "pnlMidl");
    FpnlRight = NewPanel(FpnlClient, "pnlRight");
    FpnlMidl->setFixedWidth(MiddlePanelWidth);
    layout->addWidget(FpnlClient, 1);

    FmtCards = NewCardTable(this, "mtCards");
    FdgCards = NewCardGrid(FpnlLeft, "dgCards", FmtCards);
    FlblAvailableHint = NewLabel(FpnlLeft, QString());
    FlblAvailableHint->setObjectName(QStringLiteral("lblAvailableHint"));
    FpnlCardsBottom = NewPanel(FpnlLeft, "pnlCardsBottom");
    // The layout starts empty and waits for the page control, which DoCreate adds through
    // layout(); without it that call would go through a null pointer.
    auto* bottomLayout = new QHBoxLayout(FpnlCardsBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto* leftLayout = new QVBoxLayout(FpnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(FlblAvailableHint);
    leftLayout->addWidget(FdgCards, 1);
    leftLayout->addWidget(FpnlCardsBottom);

    auto* midLayout = new QVBoxLayout(FpnlMidl);
    midLayout->addStretch(1);
    midLayout->addWidget(NewToolButton(FpnlMidl, "btnAdd", FacAdd));
    midLayout->addWidget(NewToolButton(FpnlMidl, "btnRemove", FacRemove));
    midLayout->addStretch(1);

    FmtCardSelect = NewCardTable(this, "mtCardSelect");
    FdgSelectCards = NewCardGrid(FpnlRight, "dgSelectCards", FmtCardSelect);
    FlblCardSelectHint = NewLabel(FpnlRight, QString());
    FlblCardSelectHint->setObjectName(QStringLiteral("lblCardSelectHint"));
    auto* rightLayout = new QVBoxLayout(FpnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(FlblCardSelectHint);
    rightLayout->addWidget(FdgSelectCards, 1);

    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacSerch, &QAction::triggered, this, &TCardSelectFrame::Search);
    LumoConnect(FacClear, &QAction::triggered, this, &TCardSelectFrame::Clear);
    LumoConnect(FacAdd, &QAction::triggered, this, &TCardSelectFrame::Add);
    LumoConnect(FacRemove, &QAction::triggered, this, &TCardSelectFrame::Remove);
    LumoConnect(FacConfirm, &QAction::triggered, this, &TCardSelectFrame::Confirm);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });

    // The check column toggles itself; a click on any other cell toggles the row's check.
    LumoConnect(FdgCards, &QAbstractItemView::clicked, this, &TCardSelectFrame::LeftCellClicked);
    LumoConnect(FdgSelectCards, &QAbstractItemView::clicked, this, &TCardSelectFrame::RightCellClicked);
    // Follows each tick the user sets or clears on the left, whether by the box or by a click
    // elsewhere in the row, into FLeftSelectCardInfos. The check column is column 0, so a change
    // that starts further right is not a tick.
    LumoConnect(FmtCards, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    if (FMarkingRows || topLeft.column() > colSelected)
                        return;
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        LeftRowCheckChanged(row, FmtCards->AsBoolean(row, colSelected));
                });
    // The title box ticks or clears the rows of the loaded page; ticks kept from other pages stay.
    // SetAllRows silences the tick handler, so the list is brought up to date row by row
    // afterwards.
    LumoConnect(FdgCards, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column != colSelected)
            return;
        SetAllRows(FmtCards, FdgCards->Checked());
        for (int row = 0; row < FmtCards->RecordCount(); ++row)
            LeftRowCheckChanged(row, FdgCards->Checked());
    });
    // Right ticks have no list of their own: Remove reads them straight from the table.
    LumoConnect(FdgSelectCards, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column != colSelected)
            return;
        SetAllRows(FmtCardSelect, FdgSelectCards->Checked());
        UpdateHints();
    });
    // The title boxes depend on whether a table has rows, so acMainUpdate has to run after each
    // kind of change in the row count.
    for (platform::TMemTableEh* table : {FmtCards, FmtCardSelect}) {
        LumoConnect(table, &QAbstractItemModel::modelReset, this, &TCardSelectFrame::acMainUpdate);
        LumoConnect(table, &QAbstractItemModel::rowsInserted, this, &TCardSelectFrame::acMainUpdate);
        LumoConnect(table, &QAbstractItemModel::rowsRemoved, this, &TCardSelectFrame::acMainUpdate);
    }
}

// A set-up that fails is never destroyed as a frame: it frees its manager itself.
void TCardSelectFrame::DoCreate() try {
    FDataQuery = new TLumoDataQueryManager();
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlCardsBottom);
    FpnlCardsBottom->layout()->addWidget(FPageFrame);
    // A page click goes through SearchPage as well, so it also picks up a filter edited since the
    // last search.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { SearchPage(page); });
    FContext = ContextAs<TCardSelectContext>();
    for (QComboBox* combo : {FcbCardUse, FcbCardType, FcbCounty})
        TComboBoxHelper::Bind(combo);
    // Cards the caller already holds start on the right; InitUI puts them in the table.
    if (FContext)
        FRightCardInfos = FContext->ExitsCardInfos();
    acMainUpdate();
} catch (...) {
    // This handler belongs to an ordinary method, so reaching its end would count as a normal
    // return; the rethrow is what reports the failed set-up.
    delete FDataQuery;
    FDataQuery = nullptr;
    throw;
}

void TCardSelectFrame::DoDestroy() {
    // Clearing the pointers makes a second call harmless, as deleting null does nothing.
    delete FDataQuery;
    FDataQuery = nullptr;
    delete FPageFrame;
    FPageFrame = nullptr;
}

void TCardSelectFrame::InitUI() {
    FillRightGrid();
    for (int i = 0; i < DeviceUseNames().Size(); ++i)
        FcbCardUse->addItem(DeviceUseNames()[i], i);
    for (int i = 0; i < DeviceTypeNames().Size(); ++i)
        FcbCardType->addItem(DeviceTypeNames()[i], i);
    // findData gives -1 for a value without an item, which leaves the combo blank and its
    // condition out. The disabled combos still take part in the search.
    FcbCardUse->setCurrentIndex(FContext ? FcbCardUse->findData(int(FContext->CardUse())) : -1);
    FcbCardType->setCurrentIndex(FContext ? FcbCardType->findData(int(FContext->CardType())) : -1);
    // Use and type are the card line's; only the device numbers and the region are the user's.
    for (QComboBox* combo : {FcbCardUse, FcbCardType}) {
        combo->setEnabled(false);
        SetFieldColor(combo, clInfoBk);
    }
    FDataQuery->GetCountyInfo(FCountyList);
    // Each item stores its position in FCountyList, so that list must not be reordered or refilled
    // without refilling the combo.
    for (int i = 0; i < FCountyList.size(); ++i)
        FcbCounty->addItem(LumoCardText::RegionText(FCountyList.at(i)), i);
    // No region is chosen at first, so the first search is not narrowed by one.
    FcbCounty->setCurrentIndex(-1);
    SearchPage(1);
}

// Turns the filter fields and the caller's condition into three parts, each left empty when it has
// nothing to restrict. With use 1, type 2 and the caller's "card_state_id = 3", Card becomes
// "(card_use = 1 and card_type = 2) and (card_state_id = 3)".
TCardSelectFrame::TSearchConditions TCardSelectFrame::BuildSearchConditions() const {
    TSearchConditions c;
    const QString deviceNums = FedtDeviceNum->text().trimmed();
    if (!deviceNums.isEmpty())
        c.CardRange = LumoQueryUtils::BuildNumberListCondition(deviceNums, QStringLiteral("id"));

    QStringList own;
    if (const int use = ChosenObject(FcbCardUse); use >= 0)
        own << QStringLiteral("%1 = %2").arg(fCardUse).arg(use);
    if (const int type = ChosenObject(FcbCardType); type >= 0)
        own << QStringLiteral("%1 = %2").arg(fCardType).arg(type);
    const QString ownCondition = own.join(QStringLiteral(" and "));
    const QString caller = FContext ? FContext->CardCondition() : QString();
    if (!ownCondition.isEmpty() && !caller.isEmpty())
        c.Card = QStringLiteral("(%1) and (%2)").arg(ownCondition, caller);
    else
        c.Card = ownCondition.isEmpty() ? caller : ownCondition;

    // The stored position is checked against the list before use; a blank combo gives -1 and adds
    // no condition.
    if (const int county = ChosenObject(FcbCounty); county >= 0 && county < FCountyList.size())
        c.Country = LumoQueryUtils::LikeCondition(fCountry, FCountyList.at(county).CountryName);
    return c;
}

// Loads one page of the left table under the current filter. The FOld fields hold the filter of
// the listed result. If the fields now say something else, the new filter is kept and loading
// starts at page 1: with page 3 shown and the region changed, a click on page 4 loads page 1 of
// the new result. With an unchanged filter the requested page is loaded.
void TCardSelectFrame::SearchPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldCardCondition, FOldCountryCondition, FOldCardRangeCondition,
                              FOldSearchCondition);
    auto keep = [this](const TSearchConditions& c) {
        FOldCardCondition = c.Card;
        FOldCountryCondition = c.Country;
        FOldCardRangeCondition = c.CardRange;
        FOldSearchCondition = c.Whole();
    };
    // The first search has no kept filter to compare with, so it adopts the current one.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        keep(BuildSearchConditions());
    int page = APageIndex;
    const TSearchConditions current = BuildSearchConditions();
    // A difference in letter case alone does not count as a new filter.
    if (current.Whole().compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        keep(current);
        page = 1;
    }
    LumoQueryUtils::ClearMemTable(*FmtCards);
    // Filling the table may report changed cells, and the tick handler would take unticked new
    // rows for cards the user has cleared. The flag must also be reset when the query throws, or
    // later ticks would be ignored; hence the catch.
    FMarkingRows = true;
    try {
        FDataQuery->QueryCardStocks(FOldCardCondition, FOldCountryCondition, FOldCardRangeCondition, page,
                                    FPageFrame->RecordCountPerPage(), *FmtCards, FRecordCount);
    } catch (...) {
        FMarkingRows = false;
        throw;
    }
    FMarkingRows = false;
    // New rows know nothing of earlier ticks, so these are restored from the list. Example: card 7
    // ticked on page 1 is ticked again when the user returns from page 2.
    MarkLeftRows();
    FPageFrame->SetRecordCount(FRecordCount);
    FPageFrame->SetCurrentPage(page);
    FPageFrame->UpdateUI();
    if (FmtCards->RecordCount() > 0)
        FdgCards->setCurrentIndex(FdgCards->model()->index(0, colDeviceNum));
    UpdateHints();
}

// Writes the check cell of each row, clearing as well as setting. The flag is a plain switch, not
// a counter: it is off on return, so a caller that still needs silence must set it again.
void TCardSelectFrame::MarkLeftRows() {
    FMarkingRows = true;
    for (int row = 0; row < FmtCards->RecordCount(); ++row)
        FmtCards->SetBoolean(row, colSelected, HasCard(FLeftSelectCardInfos, int(FmtCards->AsInteger(row, colCardId))));
    FMarkingRows = false;
}

void TCardSelectFrame::Search() {
    const QString deviceNums = FedtDeviceNum->text().trimmed();
    // An empty field is fine and means no restriction. Text that yields no condition is turned
    // away here, because the search would otherwise run without the number range.
    if (!deviceNums.isEmpty() && LumoQueryUtils::BuildNumberListCondition(deviceNums, QStringLiteral("id")).isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("无效的输入！"));
        return;
    }
    SearchPage(1);
}

// Empties just the two fields open to the user. The listed cards and the ticks stay until the next
// search or page click.
void TCardSelectFrame::Clear() {
    FedtDeviceNum->clear();
    FcbCounty->setCurrentIndex(-1);
}

void TCardSelectFrame::LeftCellClicked(const QModelIndex& AIndex) {
    // The check cell is left out because it toggles itself; a second toggle here would undo the
    // first. The tick list is not touched here: the change in the table leads to
    // LeftRowCheckChanged.
    if (AIndex.isValid() && AIndex.column() != colSelected)
        FmtCards->SetBoolean(AIndex.row(), colSelected, !FmtCards->AsBoolean(AIndex.row(), colSelected));
}

void TCardSelectFrame::RightCellClicked(const QModelIndex& AIndex) {
    if (AIndex.isValid() && AIndex.column() != colSelected)
        FmtCardSelect->SetBoolean(AIndex.row(), colSelected, !FmtCardSelect->AsBoolean(AIndex.row(), colSelected));
}

// Keeps the tick list free of duplicates, so a repeated tick for the same card, as when the title
// box covers a row already ticked, changes nothing.
void TCardSelectFrame::LeftRowCheckChanged(int ARow, bool AChecked) {
    const TLumoCardInfo card = RowToCardInfo(*FmtCards, ARow);
    if (!AChecked)
        FLeftSelectCardInfos.removeIf([&card](const TLumoCardInfo& c) { return c.CardId == card.CardId; });
    else if (!HasCard(FLeftSelectCardInfos, card.CardId))
        FLeftSelectCardInfos.append(card);
    UpdateHints();
}

// Runs silently, so a caller working on the left table must update the tick list itself.
void TCardSelectFrame::SetAllRows(platform::TMemTableEh* ATable, bool AChecked) {
    FMarkingRows = true;
    for (int row = 0; row < ATable->RecordCount(); ++row)
        ATable->SetBoolean(row, colSelected, AChecked);
    FMarkingRows = false;
}

// Appends ticked cards from all visited pages, skipping those already on the right: with 3 and 5
// there and 5 and 9 ticked, the right side becomes 3, 5, 9. The left ticks stay, so pressing again
// adds nothing.
void TCardSelectFrame::Add() {
    for (const TLumoCardInfo& card : std::as_const(FLeftSelectCardInfos))
        if (!HasCard(FRightCardInfos, card.CardId))
            FRightCardInfos.append(card);
    FillRightGrid();
    UpdateHints();
}

void TCardSelectFrame::Remove() {
    FmtCardSelect->BeginUpdate();
    // Runs from the last row up because a deletion moves the rows below it. Going down with rows 1
    // and 2 ticked, deleting row 1 would turn row 2 into row 1 and skip it.
    for (int row = FmtCardSelect->RecordCount() - 1; row >= 0; --row)
        if (FmtCardSelect->AsBoolean(row, colSelected))
            FmtCardSelect->DeleteRow(row);
    FmtCardSelect->EndUpdate();
    // The list is rebuilt from the remaining rows, before the hint counts it. Left ticks are not
    // cleared, so Add brings back a removed card that is still ticked there.
    FRightCardInfos = RightGridCards();
    UpdateHints();
}

// Returns what stands on the right; cards merely ticked on the left are not included. An empty
// right side also ends with OK, so callers must expect True with an empty list.
void TCardSelectFrame::Confirm() {
    FRightCardInfos = RightGridCards();
    if (FContext)
        FContext->SetSelectCardInfos(FRightCardInfos);
    GetFormService()->LeaveModalFrame(this, mrOk);
}

// Rebuilds the whole right table from FRightCardInfos, so rows ticked for removal lose their tick.
void TCardSelectFrame::FillRightGrid() {
    FmtCardSelect->BeginUpdate();
    FmtCardSelect->EmptyTable();
    for (const TLumoCardInfo& card : std::as_const(FRightCardInfos)) {
        const int row = FmtCardSelect->AppendRow();
        FmtCardSelect->SetBoolean(row, colSelected, false);
        FmtCardSelect->SetInteger(row, colCardId, card.CardId);
        FmtCardSelect->SetText(row, colDeviceNum, card.DeviceNum);
        FmtCardSelect->SetInteger(row, colType, card.DeviceType);
        FmtCardSelect->SetInteger(row, colUse, card.DeviceUse);
        FmtCardSelect->SetInteger(row, colState, card.CardState);
        FmtCardSelect->SetText(row, colCountry, card.CountryName);
    }
    FmtCardSelect->EndUpdate();
}

QList<TLumoCardInfo> TCardSelectFrame::RightGridCards() const {
    QList<TLumoCardInfo> cards;
    for (int row = 0; row < FmtCardSelect->RecordCount(); ++row)
        cards.append(RowToCardInfo(*FmtCardSelect, row));
    return cards;
}

// The left number is the record count of the last query, not the rows on the page, and moving
// cards does not lower it. The right number comes from the list, so update the list before
// calling.
void TCardSelectFrame::UpdateHints() {
    FlblAvailableHint->setText(QStringLiteral("可分配 %1 把加密锁").arg(FRecordCount));
    FlblCardSelectHint->setText(QStringLiteral("已分配 %1 把加密锁").arg(FRightCardInfos.size()));
}

void TCardSelectFrame::acMainUpdate() {
    FdgCards->SetShowChecked(FmtCards->RecordCount() > 0);
    FdgSelectCards->SetShowChecked(FmtCardSelect->RecordCount() > 0);
}

bool TCardSelectFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FpnlClient && event->type() == QEvent::Resize)
        PlacePanels();
    // The resize is only observed: the base class still decides whether the event goes on to the
    // panel.
    return TBaseFrame::eventFilter(watched, event);
}

// Splits the width in halves and takes the middle panel out of the right one. At width 800 the
// left panel gets 0 to 400, the middle one 90 from there, and the right one starts at 490 with
// 310. Below 180 the right width would turn negative, so it is held at 0.
void TCardSelectFrame::PlacePanels() {
    const int width = FpnlClient->width();
    const int height = FpnlClient->height();
    const int half = width / 2;
    FpnlLeft->setGeometry(0, 0, half, height);
    FpnlMidl->setGeometry(half, 0, FpnlMidl->width(), height);
    FpnlRight->setGeometry(half + FpnlMidl->width(), 0, std::max(0, half - FpnlMidl->width()), height);
}
