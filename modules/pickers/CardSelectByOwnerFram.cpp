/*
 * Lets a user tick cards in a paged, filtered list and returns them through a context object that
 * outlives the frame. Execute fills the context and runs the frame modally; DoCreate adds the
 * pager and the query manager that InitUI needs for the first query. Searches and page changes
 * meet in SearchPage, which turns the filter fields into conditions, loads one page and ticks the
 * rows chosen earlier. A tick reaches the context at once through RowCheckChanged, so OK just
 * closes the frame. FMarkingRows is raised while code writes the table, so that these writes are
 * not taken for the user's ticks.
 */
#include "modules/pickers/CardSelectByOwnerFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

// These two names serve both as table fields and, for the id, as the column in the number
// condition sent to the server.
const QString fSelected = QStringLiteral("selected");
const QString fId = QStringLiteral("id");

// Returns the number stored with the chosen entry, or -1 when nothing is chosen. The index is
// tested first because the missing data of an empty choice would convert to 0, which is also the
// number of the first entry.
int ChosenObject(const QComboBox* combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

// Shortens a device number to its counter for display; the table keeps the full text, which
// RowToCardInfo later copies into the result.
QString DeviceCounterText(const QString& ADeviceNum) {
    TLumoDeviceNumRec rec;
    ParseDeviceNum(ADeviceNum, rec);
    return QString::number(rec.Counter);
}

} // namespace

// Joins the four parts into one text that SearchPage uses to tell whether the filters have
// changed. The query itself receives the parts separately.
QString TCardSelectByOwnerFrame::TSearchConditions::Whole() const {
    using LumoQueryUtils::AndCondition;
    return AndCondition(AndCondition(AndCondition(Card, Country), User), CardRange);
}

// The context starts with an empty selection, so cards already in ASelectCardInfos are not ticked
// beforehand. On any result but OK the caller's list stays as it was; on OK it is replaced,
// possibly by an empty list. ACardUse matters just when ADisableCardUseFilter is set.
bool TCardSelectByOwnerFrame::Execute(bool AUseRecoverTable, int AUserId, const QString& ACardCondition,
                                      QList<TLumoCardInfo>& ASelectCardInfos, bool ASelectOnlyOne,
                                      bool ADisableCardUseFilter, TLumoDeviceUse ACardUse) {
    // Owned here and lent to the frame, because the selection is read after the modal call has
    // returned.
    auto context = std::make_unique<TCardSelectByOwnerContext>();
    context->SetUseRecoverTable(AUseRecoverTable);
    context->SetUserId(AUserId);
    context->SetCardCondition(ACardCondition);
    context->SetSelectOnlyOne(ASelectOnlyOne);
    context->SetDisableCardUseFilter(ADisableCardUseFilter);
    context->SetCardUse(ACardUse);
    const int result =
        GetFormService()->ShowModalFrame<TCardSelectByOwnerFrame>(QStringLiteral("选择加密锁"), context.get());
    if (result != mrOk)
        return false;
    ASelectCardInfos = context->SelectCardInfos();
    return true;
}

// Builds the widgets and connects the signals. FContext is still null at this point, so the
// handlers look it up when they run instead of capturing its settings here.
TCardSelectByOwnerFrame::TCardSelectByOwnerFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FedtDeviceNum = NewEdit(this, "edtDeviceNum", QStringLiteral("锁号"));
    FedtUser = NewEdit(this, "edtUser", QStringLiteral("持有人"));
    FcbCardState = NewCombo(this, "cbCardState");
    FcbCardUse = NewCombo(this, "cbCardUse");
    FcbCardType = NewCombo(this, "cbCardType");
    FcbCounty = NewCombo(this, "cbCounty");
    // Each filter list names itself in grey while nothing is chosen.
    FcbCardState->setPlaceholderText(QStringLiteral("锁状态"));
    FcbCardUse->setPlaceholderText(QStringLiteral("锁用途"));
    FcbCardType->setPlaceholderText(QStringLiteral("锁类型"));
    FcbCounty->setPlaceholderText(QStringLiteral("归属地区"));
    // The values follow the member order of TRange, and the array index is the TRangeEdit value.
    // Column goes into the SQL condition as written; Tag 0 means that no range is set.
    FRanges[reSubmit] = {NewEdit(this, "edtSubmitTime"), "apply_submit_time", QStringLiteral("提交时间"), 0, {}, {}};
    FRanges[reUse] = {NewEdit(this, "edtUseTime"), "complete_time", QStringLiteral("领用时间"), 0, {}, {}};
    FRanges[reEstimate] = {
        NewEdit(this, "edtEstimateTime"), "estimate_return_time", QStringLiteral("预计归还时间"), 0, {}, {}};
    filter->addWidget(FedtDeviceNum, 0, 0);
    filter->addWidget(FcbCardState, 0, 1);
    filter->addWidget(FcbCardUse, 0, 2);
    filter->addWidget(FcbCardType, 0, 3);
    filter->addWidget(FcbCounty, 0, 4);
    filter->addWidget(FedtUser, 1, 0);
    // The edits are read-only because their text is produced by SetDateRange; a click is caught by
    // the event filter, which opens the date popup instead. They take columns 1 to 3 of the second
    // filter row.
    for (int i = 0; i < 3; ++i) {
        FRanges[i].Edit->setReadOnly(true);
        FRanges[i].Edit->setPlaceholderText(FRanges[i].Placeholder);
        FRanges[i].Edit->installEventFilter(this);
        filter->addWidget(FRanges[i].Edit, 1, 1 + i);
    }
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch), 0, 5);
    filter->addWidget(NewToolButton(this, "btnClear", FacClear), 1, 5);
    layout->addLayout(filter);

    FmtCards = new platform::TMemTableEh(this);
    FmtCards->setObjectName(QStringLiteral("mtCards"));
    // The order counts: labels, display texts, hidden columns and MarkSelectedRows address these
    // fields by position, from 0 for the tick to 13 for the holder's name. A field inserted in the
    // middle shifts all of those numbers.
    AddFields(*FmtCards, {{fSelected, platform::ftBoolean},
                          {fId, platform::ftInteger},
                          {QStringLiteral("card_devicenum"), platform::ftString},
                          {QStringLiteral("card_state_id"), platform::ftInteger},
                          {QStringLiteral("card_type"), platform::ftInteger},
                          {QStringLiteral("card_use"), platform::ftInteger},
                          {QStringLiteral("country_name"), platform::ftString},
                          {QStringLiteral("estimate_return_time"), platform::ftDateTime},
                          {QStringLiteral("apply_submit_time"), platform::ftDateTime},
                          {QStringLiteral("complete_time"), platform::ftDateTime},
                          {QStringLiteral("product_count"), platform::ftInteger},
                          {QStringLiteral("recover_data"), platform::ftInteger},
                          {QStringLiteral("user_id"), platform::ftInteger},
                          {QStringLiteral("user_name"), platform::ftString}});
    // One label for each field above, in the same order; the tick column's empty label is set
    // again in DoCreate, once the selection mode is known.
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("锁号"),
                                QStringLiteral("状态"),
                                QStringLiteral("类型"),
                                QStringLiteral("用途"),
                                QStringLiteral("区域"),
                                QStringLiteral("预计归还时间"),
                                QStringLiteral("提交时间"),
                                QStringLiteral("领用时间"),
                                QStringLiteral("产品数"),
                                QStringLiteral("回收"),
                                QStringLiteral("持有人编号"),
                                QStringLiteral("持有人")};
    for (int i = 0; i < labels.size(); ++i)
        FmtCards->SetDisplayLabel(i, labels.at(i));

    // The grid looks at the table through this model, which changes texts but not positions, so
    // row and column numbers mean the same in both.
    auto* display = new TLumoDisplayModel(FmtCards, this);
    auto intOf = [this](const QModelIndex& i) { return int(FmtCards->AsInteger(i.row(), i.column())); };
    display->SetColumnText(2,
                           [this](const QModelIndex& i) { return DeviceCounterText(FmtCards->AsString(i.row(), 2)); });
    display->SetColumnText(3, [intOf](const QModelIndex& i) { return DeviceStateTypeNames()[intOf(i)]; });
    // A type outside the list of names is shown with the name at 0, so an unknown number from the
    // server cannot index past the list.
    display->SetColumnText(4, [intOf](const QModelIndex& i) {
        const int type = intOf(i);
        return DeviceTypeNames()[type >= 0 && type < DeviceTypeNames().Size() ? type : 0];
    });
    display->SetColumnText(5, [intOf](const QModelIndex& i) { return DeviceUseNames()[intOf(i)]; });
    // Values below 0.1 count as no return time and are shown as the UnsetReturnTime date.
    // RowToCardInfo applies the same limit, so the list and the returned card agree.
    display->SetColumnText(7, [this](const QModelIndex& i) {
        const TDateTime value = FmtCards->AsDateTime(i.row(), i.column());
        return value.Value() < 0.1 ? TDateTime(UnsetReturnTime).Format(QStringLiteral("yyyy-mm-dd"))
                                   : value.ToWireText();
    });
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(display);
    OfferTicksOnly(FdgCards);
    // Hides the id, the recover flag and the holder's id. They must stay in the table, since
    // RowToCardInfo reads them and ticks are matched by id.
    for (int hidden : {1, 11, 12})
        FdgCards->setColumnHidden(hidden, true);
    layout->addWidget(FdgCards, 1);

    FpnlPageControl = AddPagerPanel(this, layout);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacSearch, &QAction::triggered, this, &TCardSelectByOwnerFrame::Search);
    LumoConnect(FacClear, &QAction::triggered, this, &TCardSelectByOwnerFrame::Clear);
    // Nothing is collected here: the context already holds the selection, kept up to date with
    // each tick.
    LumoConnect(FacConfirm, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrOk); });
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // Records the user's ticks. Changes made by the code itself, and changes that start right of
    // the tick column, are skipped; a change that covers several rows is handled row by row.
    LumoConnect(FmtCards, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    if (FMarkingRows || topLeft.column() > 0)
                        return;
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        RowCheckChanged(row, FmtCards->AsBoolean(row, 0));
                });
    // A click on the tick column's title applies the title's check state to the page. With single
    // selection it is ignored, as ticking all rows would contradict that mode.
    LumoConnect(FdgCards, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column == 0 && !(FContext && FContext->SelectOnlyOne()))
            SelectAllRows(FdgCards->Checked());
    });
    LumoConnect(FmtCards, &QAbstractItemModel::modelReset, this, &TCardSelectByOwnerFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::rowsInserted, this, &TCardSelectByOwnerFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::rowsRemoved, this, &TCardSelectByOwnerFrame::acMainUpdate);
}

// A set-up that fails is never destroyed as a frame: it frees its manager itself.
void TCardSelectByOwnerFrame::DoCreate() try {
    // The other methods test this pointer before use; without a context the picker queries user 0
    // with no caller condition and keeps no selection.
    FContext = ContextAs<TCardSelectByOwnerContext>();
    FDataQueryManager = new TLumoDataQueryManager();
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    // Page changes take the same path as a search, so edited filters are noticed there too.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { SearchPage(page); });
    const bool onlyOne = FContext && FContext->SelectOnlyOne();
    FmtCards->SetDisplayLabel(0, onlyOne ? QStringLiteral("选中") : QString());
    FdgCards->SetChecked(false);
    for (QComboBox* combo : {FcbCardState, FcbCardUse, FcbCardType, FcbCounty})
        TComboBoxHelper::Bind(combo);
} catch (...) {
    delete FDataQueryManager;
    FDataQueryManager = nullptr;
    throw;
}

// Frees what DoCreate made. The context is left alone because Execute owns it.
void TCardSelectByOwnerFrame::DoDestroy() {
    delete FDataQueryManager;
    FDataQueryManager = nullptr;
    delete FPageFrame;
    FPageFrame = nullptr;
}

// Relies on the query manager and the pager, so DoCreate must have run before.
void TCardSelectByOwnerFrame::InitUI() {
    // The first page applies the caller's condition alone: the filters are filled afterwards.
    SearchPage(1);
    // Each entry carries its position as data, and that number is what BuildSearchConditions
    // compares with card_state_id. The use and type lists work the same way.
    for (int i = 0; i < DeviceStateTypeNames().Size(); ++i)
        FcbCardState->addItem(DeviceStateTypeNames()[i], i);
    // With index -1 the placeholder shows and ChosenObject returns -1, so the list adds no
    // condition.
    FcbCardState->setCurrentIndex(-1);
    for (int i = 0; i < DeviceUseNames().Size(); ++i)
        FcbCardUse->addItem(DeviceUseNames()[i], i);
    // A use fixed by the caller is displayed but locked. BuildSearchConditions then leaves it out,
    // so any restriction on the use has to come from the caller's own condition.
    if (FContext && FContext->DisableCardUseFilter()) {
        FcbCardUse->setCurrentIndex(FcbCardUse->findData(int(FContext->CardUse())));
        FcbCardUse->setEnabled(false);
        SetFieldColor(FcbCardUse, clInfoBk);
    } else {
        FcbCardUse->setCurrentIndex(-1);
        FcbCardUse->setEnabled(true);
        SetFieldColor(FcbCardUse, clMoneyGreen);
    }
    for (int i = 0; i < DeviceTypeNames().Size(); ++i)
        FcbCardType->addItem(DeviceTypeNames()[i], i);
    FcbCardType->setCurrentIndex(-1);
    FDataQueryManager->GetCountyInfo(FCountyList);
    // The data here is the position in FCountyList, not the country code. The list must therefore
    // keep its order for as long as the entries exist, because the condition looks the name up by
    // that position.
    for (int i = 0; i < FCountyList.size(); ++i)
        FcbCounty->addItem(QStringLiteral("%1-%2").arg(FCountyList.at(i).CountryCode, FCountyList.at(i).CountryName),
                           i);
    FcbCounty->setCurrentIndex(-1);
}

// Reads the filter widgets into four separate conditions, each left empty when its fields are not
// used. State, use, type and date ranges are joined with the caller's condition in Card.
TCardSelectByOwnerFrame::TSearchConditions TCardSelectByOwnerFrame::BuildSearchConditions() const {
    TSearchConditions c;
    const QString deviceNums = FedtDeviceNum->text().trimmed();
    // The numbers typed are matched against the id column. Text from which no condition can be
    // built leaves CardRange empty; Search checks for that case before it queries.
    if (!deviceNums.isEmpty())
        c.CardRange = LumoQueryUtils::BuildNumberListCondition(deviceNums, fId);

    QStringList parts;
    if (const int state = ChosenObject(FcbCardState); state >= 0)
        parts << QStringLiteral("%1 = %2").arg(QStringLiteral("card_state_id")).arg(state);
    if (!(FContext && FContext->DisableCardUseFilter()))
        if (const int use = ChosenObject(FcbCardUse); use >= 0)
            parts << QStringLiteral("%1 = %2").arg(QStringLiteral("card_use")).arg(use);
    if (const int type = ChosenObject(FcbCardType); type >= 0)
        parts << QStringLiteral("%1 = %2").arg(QStringLiteral("card_type")).arg(type);
    for (const TRange& range : FRanges) {
        // The end day is extended to 23:59:59, so a range from 3 to 5 March still finds a card
        // stamped at 14:00 on the 5th. Without it the range would stop at the start of that day.
        if (range.Tag == 1)
            parts << QStringLiteral("%1 between '%2' and '%3'")
                         .arg(QString::fromLatin1(range.Column), LumoQueryUtils::FormatQueryDate(range.Begin),
                              LumoQueryUtils::FormatQueryDate(range.End) + QStringLiteral(" 23:59:59"));
    }
    const QString caller = FContext ? FContext->CardCondition() : QString();
    const QString own = parts.join(QStringLiteral(" and "));
    // Empty sides are left out so that no stray "and" appears: caller "a = 1" with state 2 gives
    // "a = 1 and card_state_id = 2", while either one alone is used unchanged.
    if (own.isEmpty())
        c.Card = caller;
    else
        c.Card = caller.isEmpty() ? own : caller + QStringLiteral(" and ") + own;

    // The region is matched by name with a LIKE condition; the upper bound keeps a stale position
    // from reading past the list.
    if (const int county = ChosenObject(FcbCounty); county >= 0 && county < FCountyList.size())
        c.Country = LumoQueryUtils::LikeCondition(QStringLiteral("country_name"), FCountyList.at(county).CountryName);
    const QString holder = FedtUser->text().trimmed();
    if (!holder.isEmpty())
        c.User = LumoQueryUtils::LikeCondition(QStringLiteral("user_name"), holder);
    return c;
}

// Loads one page for the remembered condition. The requested page counts just while the filters
// are unchanged; otherwise the new filters are adopted and the first page is loaded.
void TCardSelectByOwnerFrame::SearchPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOld, FOldSearchCondition);
    LumoQueryUtils::ClearMemTable(*FmtCards);
    // With nothing remembered and the pager on page 1, the present filters become the remembered
    // ones, so the comparison below finds no difference and the requested page stands.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1) {
        FOld = BuildSearchConditions();
        FOldSearchCondition = FOld.Whole();
    }
    int page = APageIndex;
    const TSearchConditions current = BuildSearchConditions();
    // A page number belongs to the result it was counted in. If the user edits a filter on page 3
    // and then asks for page 4, the condition differs and page 1 of the new result is loaded. Case
    // is ignored, so retyping a name in capitals keeps both the old condition and the page.
    if (current.Whole().compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOld = current;
        FOldSearchCondition = current.Whole();
        page = 1;
    }
    int total = 0;
    // Filling the table can report changes in the tick column; the flag keeps them from altering
    // the selection.
    FMarkingRows = true;
    try {
        FDataQueryManager->QueryCardsByOwnerUserId(
            FContext && FContext->UseRecoverTable(), FContext ? FContext->UserId() : 0, FOld.Card, FOld.Country,
            FOld.User, FOld.CardRange, false, page, FPageFrame->RecordCountPerPage(), *FmtCards, total);
    } catch (...) {
        // Lowered on failure as well, or the user's later ticks would be ignored.
        FMarkingRows = false;
        throw;
    }
    FMarkingRows = false;
    // The pager is updated after the query has succeeded, with the page really loaded, which may
    // be 1 instead of the one asked for.
    FPageFrame->SetCurrentPage(page);
    FPageFrame->SetRecordCount(total);
    FPageFrame->UpdateUI();
    // Column 2 is the first visible column after the tick. An empty page has no row to select.
    if (FmtCards->RecordCount() > 0)
        FdgCards->setCurrentIndex(FdgCards->model()->index(0, 2));
    // Must follow the load, as the ticks come from the context and not from the query.
    MarkSelectedRows();
}

// Restores the ticks of a freshly loaded page by comparing card ids with the selection, which is
// how a choice survives paging and new searches. Rows without a match are unticked explicitly.
void TCardSelectByOwnerFrame::MarkSelectedRows() {
    if (!FContext)
        return;
    FMarkingRows = true;
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        const int id = int(FmtCards->AsInteger(row, 1));
        bool selected = false;
        for (const TLumoCardInfo& card : FContext->SelectCardInfos())
            selected = selected || card.CardId == id;
        FmtCards->SetBoolean(row, 0, selected);
    }
    FMarkingRows = false;
}

// Number text that yields no condition is refused with a message, since searching on would
// silently drop that filter. The list shown stays as it is.
void TCardSelectByOwnerFrame::Search() {
    const QString deviceNums = FedtDeviceNum->text().trimmed();
    if (!deviceNums.isEmpty() && LumoQueryUtils::BuildNumberListCondition(deviceNums, fId).isEmpty()) {
        RunMessageBox(QStringLiteral("无效的输入！"), QString(), MB_OK);
        return;
    }
    SearchPage(1);
}

// Resets the filters without querying: the rows remain until the next search or page change, and
// the selection is not touched. A use fixed by the caller stays in place.
void TCardSelectByOwnerFrame::Clear() {
    FedtDeviceNum->clear();
    FedtUser->clear();
    FcbCardState->setCurrentIndex(-1);
    FcbCardType->setCurrentIndex(-1);
    FcbCounty->setCurrentIndex(-1);
    if (!(FContext && FContext->DisableCardUseFilter()))
        FcbCardUse->setCurrentIndex(-1);
    for (TRange& range : FRanges) {
        // Tag alone switches the range off; the old Begin and End remain but are no longer read.
        range.Tag = 0;
        range.Edit->setToolTip(QString());
        range.Edit->clear();
        range.Edit->setPlaceholderText(range.Placeholder);
    }
}

// Stores the range and shows it as "[begin]~[end]". No query starts here; the condition picks the
// range up at the next search or page change.
void TCardSelectByOwnerFrame::SetDateRange(TRangeEdit AEdit, TDateTime ABegin, TDateTime AEnd) {
    TRange& range = FRanges[AEdit];
    range.Begin = ABegin;
    range.End = AEnd;
    range.Tag = 1;
    const QString text =
        QStringLiteral("[%1]~[%2]").arg(LumoQueryUtils::FormatQueryDate(ABegin), LumoQueryUtils::FormatQueryDate(AEnd));
    range.Edit->setText(text);
    range.Edit->setToolTip(text);
}

QLineEdit* TCardSelectByOwnerFrame::RangeEdit(TRangeEdit AEdit) const { return FRanges[AEdit].Edit; }

// A mouse press on one of the three range edits opens the date popup and is consumed, so the edit
// does not see it. Other events go to the base class.
bool TCardSelectByOwnerFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched == FRanges[i].Edit) {
                // Called from Qt's event dispatch: nothing raised here may unwind through it.
                LumoGuarded([this, i] {
                    // The index is captured by value because it identifies the range when the
                    // popup reports its dates.
                    DateRangeFrame()->Popup(FRanges[i].Edit, [this, i](QObject*, TDateTime begin, TDateTime end) {
                        SetDateRange(TRangeEdit(i), begin, end);
                    });
                });
                return true;
            }
        }
    }
    return TBaseFrame::eventFilter(watched, event);
}

// Copies one row into the record handed to the caller. Fields are read by name, so this does not
// depend on the column order.
TLumoCardInfo TCardSelectByOwnerFrame::RowToCardInfo(int ARow) const {
    TLumoCardInfo card;
    card.CardId = int(FmtCards->AsInteger(ARow, QStringLiteral("id")));
    card.DeviceNum = FmtCards->AsString(ARow, QStringLiteral("card_devicenum"));
    card.DeviceType = TLumoDeviceType(FmtCards->AsInteger(ARow, QStringLiteral("card_type")));
    const TDateTime returnTime =
        FmtCards->AsDateTime(ARow, FmtCards->FieldByName(QStringLiteral("estimate_return_time")));
    // The caller gets the UnsetReturnTime date instead of a near-zero value when no return time is
    // set.
    card.ReturnTime = returnTime.Value() < 0.1 ? TDateTime(UnsetReturnTime) : returnTime;
    card.DeviceUse = TLumoDeviceUse(FmtCards->AsInteger(ARow, QStringLiteral("card_use")));
    card.ProductCount = int(FmtCards->AsInteger(ARow, QStringLiteral("product_count")));
    card.CardState = TLumoDeviceStateType(FmtCards->AsInteger(ARow, QStringLiteral("card_state_id")));
    card.UseRecoverTable = FmtCards->AsInteger(ARow, QStringLiteral("recover_data")) == 1;
    card.UserId = int(FmtCards->AsInteger(ARow, QStringLiteral("user_id")));
    card.UserName = FmtCards->AsString(ARow, QStringLiteral("user_name"));
    return card;
}

// Applies one tick to the selection in the context, with the card id as the key. Cards chosen on
// other pages are kept, except in single selection, where a new tick replaces whatever was chosen.
void TCardSelectByOwnerFrame::RowCheckChanged(int ARow, bool AChecked) {
    if (!FContext)
        return;
    QList<TLumoCardInfo>& selected = FContext->SelectCardInfos();
    const TLumoCardInfo card = RowToCardInfo(ARow);
    auto sameId = [&card](const TLumoCardInfo& c) { return c.CardId == card.CardId; };
    if (!AChecked) {
        selected.removeIf(sameId);
        return;
    }
    if (FContext->SelectOnlyOne()) {
        // If card 5 was picked on page 1 and card 9 is ticked on page 2, the list becomes just 9,
        // and card 5 appears unticked when page 1 is loaded again.
        selected = {card};
        // Unticking the other rows would otherwise come back here as user changes.
        FMarkingRows = true;
        for (int row = 0; row < FmtCards->RecordCount(); ++row)
            if (row != ARow && FmtCards->AsBoolean(row, 0))
                FmtCards->SetBoolean(row, 0, false);
        FMarkingRows = false;
        return;
    }
    // Ticking the whole page also reports rows that were already chosen; the test keeps each card
    // in the list once.
    if (std::none_of(selected.cbegin(), selected.cend(), sameId))
        selected.append(card);
}

// Works on the loaded page alone. The ticks are written first with the flag raised, then each row
// is recorded directly, so a row is not handled twice.
void TCardSelectByOwnerFrame::SelectAllRows(bool AChecked) {
    FMarkingRows = true;
    for (int row = 0; row < FmtCards->RecordCount(); ++row)
        FmtCards->SetBoolean(row, 0, AChecked);
    FMarkingRows = false;
    for (int row = 0; row < FmtCards->RecordCount(); ++row)
        RowCheckChanged(row, AChecked);
}

// Runs when rows are loaded, added or removed; ticking a row does not change its outcome.
void TCardSelectByOwnerFrame::acMainUpdate() {
    // The title check box only while there are rows to check.
    const bool onlyOne = FContext && FContext->SelectOnlyOne();
    FdgCards->SetShowChecked(!onlyOne && FmtCards->RecordCount() > 0);
}
