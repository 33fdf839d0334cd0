/*
 * Builds the card table and dresses a grid for it: raw values stay in the table, and the grid
 * draws text computed from them on request. NewCardTable fixes the column order that the col
 * constants address, then SetUpCardGrid puts a display model between table and grid and sends the
 * coded and date columns through CellText. In an editable grid a combo box delegate serves the
 * state and region columns; it reads the card's value from the table and passes a new choice to
 * the caller's hooks. Model and delegate refer to the table, so it has to outlive their use.
 */
#include "modules/query/CardQueryGrid.h"

#include "core/model/LumoConverter.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridDelegate.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QComboBox>

namespace CardQueryGrid {

namespace {

// Narrows editing to two columns: the editable flag is taken off whatever the base model reports,
// then given back for state and region, and there only when FEditable is set.
class TCardDisplayModel : public TLumoDisplayModel {
public:
    TCardDisplayModel(QAbstractItemModel* source, bool editable, QObject* parent)
        : TLumoDisplayModel(source, parent), FEditable(editable) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = TLumoDisplayModel::flags(index) & ~Qt::ItemIsEditable;
        if (FEditable && (index.column() == colCardStateId || index.column() == colCountryName))
            f |= Qt::ItemIsEditable;
        return f;
    }

private:
    bool FEditable;
};

// The drop-down of the state and region columns; a choice goes to the frame's hook, which asks,
// sends and stores, instead of being written into the table here. Their cells are drawn as the
// grid draws the others.
class TCardChoiceDelegate : public TLumoGridDelegate {
public:
    TCardChoiceDelegate(platform::TMemTableEh& cards, TCardGridHooks hooks, TLumoDBGrid* grid)
        : TLumoGridDelegate(grid), FCards(cards), FHooks(std::move(hooks)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(index.column() == colCardStateId ? QStringLiteral("card_state")
                                                              : QStringLiteral("country_name"));
        // List positions carry meaning: a position in the state list is passed on as the state
        // ordinal, and one in the region list as the index ChangeCountry receives. CountryTexts
        // and CountryIndexOf must therefore follow the same order.
        combo->addItems(index.column() == colCardStateId ? DeviceStateTypeNames().ToStringList()
                                                         : FHooks.CountryTexts());
        return combo;
    }

    // The list opens on the card's own value, found by its key: the region list reads "code-name"
    // where the card holds the bare name.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const int own = OwnIndex(index);
        combo->setCurrentIndex(own);
        // The opening index is kept on the combo itself, because setModelData is handed the same
        // editor and has to compare with the value this editor started from.
        combo->setProperty(OwnIndexProperty, own);
    }

    // Only a value other than the one the list opened on is a choice.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const int chosen = combo->currentIndex();
        // For a card in state 2 the list opens on 2: leaving it there does nothing, while picking
        // 4 calls ChangeState with the row and 4. A card without a listed value opens on -1, so an
        // entry picked there counts as a change, and a list still at -1 is ignored.
        if (chosen < 0 || chosen == combo->property(OwnIndexProperty).toInt())
            return;
        // The view calls this while it saves the cell: a failed change goes to the application's
        // handler here, so the view finishes its save and the grid keeps taking edits.
        LumoGuarded([&] {
            if (index.column() == colCardStateId)
                FHooks.ChangeState(index.row(), chosen);
            else
                FHooks.ChangeCountry(index.row(), chosen);
        });
    }

private:
    static constexpr const char* OwnIndexProperty = "lumoOwnIndex";

    // Returns -1, which leaves the combo with no entry selected, for a row outside the table, a
    // null or out-of-range state, or a region that is not listed or has no lookup hook.
    int OwnIndex(const QModelIndex& AIndex) const {
        const int row = AIndex.row();
        if (row < 0 || row >= FCards.RecordCount())
            return -1;
        if (AIndex.column() == colCardStateId) {
            // The range test runs on the 64-bit value before the cast to int: 4294967297 would
            // otherwise shrink to 1 and pass for a valid state.
            const qint64 state = FCards.AsInteger(row, colCardStateId);
            return FCards.IsNull(row, colCardStateId) || state < 0 || state >= DeviceStateTypeNames().Size()
                       ? -1
                       : int(state);
        }
        return FHooks.CountryIndexOf ? FHooks.CountryIndexOf(FCards.AsString(row, colCountryName)) : -1;
    }

    platform::TMemTableEh& FCards;
    TCardGridHooks FHooks;
};

QString DateTimeText(const platform::TMemTableEh& t, int row, int column) {
    return t.IsNull(row, column) ? QString() : t.AsDateTime(row, column).ToWireText();
}

} // namespace

// The field list, the label list and the col constants in the header must keep one order, since
// they are matched by position alone. For example country_name is the seventh field,
// colCountryName is 6 and labels[6] is its title. A column added in one place has to be added at
// the same position in the other two.
platform::TMemTableEh* NewCardTable(QObject* AOwner, const char* AName) {
    auto* table = new platform::TMemTableEh(AOwner);
    table->setObjectName(QString::fromLatin1(AName));
    LumoModuleWidgets::AddFields(*table, {{QStringLiteral("selected"), platform::ftBoolean},
                                          {QStringLiteral("id"), platform::ftInteger},
                                          {QStringLiteral("card_devicenum"), platform::ftString},
                                          {QStringLiteral("card_state_id"), platform::ftInteger},
                                          {QStringLiteral("card_use"), platform::ftInteger},
                                          {QStringLiteral("card_type"), platform::ftInteger},
                                          {QStringLiteral("country_name"), platform::ftString},
                                          {QStringLiteral("user_name"), platform::ftString},
                                          {QStringLiteral("department"), platform::ftString},
                                          {QStringLiteral("init_time"), platform::ftDateTime},
                                          {QStringLiteral("complete_time"), platform::ftDateTime},
                                          {QStringLiteral("estimate_return_time"), platform::ftDateTime},
                                          {QStringLiteral("sell_date"), platform::ftDateTime},
                                          {QStringLiteral("product_count"), platform::ftInteger},
                                          {QStringLiteral("card_statuses"), platform::ftInteger},
                                          {QStringLiteral("return_card_flag"), platform::ftInteger},
                                          {QStringLiteral("apply_remark"), platform::ftString}});
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("锁号"),
                                QStringLiteral("锁状态"),
                                QStringLiteral("锁用途"),
                                QStringLiteral("锁类型"),
                                QStringLiteral("归属地区"),
                                QStringLiteral("领用人"),
                                QStringLiteral("所在部门"),
                                QStringLiteral("初始化时间"),
                                QStringLiteral("领用时间"),
                                QStringLiteral("预计归还时间"),
                                QStringLiteral("销售时间"),
                                QStringLiteral("产品数"),
                                QStringLiteral("可补"),
                                QStringLiteral("退锁标记"),
                                QStringLiteral("申请备注")};
    for (int i = 0; i < labels.size(); ++i)
        table->SetDisplayLabel(i, labels.at(i));
    return table;
}

// The hasRows test covers only an empty table; with rows present, row must be a real record
// number. The columns that have a case here are also listed in SetUpCardGrid, and a new case
// reaches the grid only when it is added there too.
QString CellText(const platform::TMemTableEh& t, int row, int column) {
    const bool hasRows = !t.IsEmpty();
    switch (column) {
    case colDeviceNum: {
        if (!hasRows)
            return {};
        // The cell shows the parsed Counter as a decimal number instead of the stored string.
        TLumoDeviceNumRec rec;
        ParseDeviceNum(t.AsString(row, column), rec);
        return QString::number(rec.Counter);
    }
    case colCardStateId:
        return hasRows ? DeviceStateTypeNames()[int(t.AsInteger(row, column))] : QString();
    case colCardUse:
        return hasRows ? DeviceUseNames()[int(t.AsInteger(row, column))] : QString();
    case colCardType:
        return hasRows ? DeviceTypeNames()[int(t.AsInteger(row, column))] : QString();
    case colCardStatuses: {
        if (!hasRows)
            return {};
        // The field packs statuses as a set in its low 16 bits, and only gdsAtonable matters here.
        // Null counts as not containing it.
        const bool atonable =
            !t.IsNull(row, column) &&
            TLumoDeviceStatusSetConverter::FromWord(quint16(t.AsInteger(row, column))).Contains(gdsAtonable);
        return atonable ? QStringLiteral("可补锁") : QStringLiteral("不可补锁");
    }
    case colEstimateReturnTime:
        // A missing return time on a card that has a user name shows the UnsetReturnTime date;
        // without a user name the cell stays blank.
        if (t.IsNull(row, column) && !t.AsString(row, colUserName).isEmpty())
            return platform::TDateTime(UnsetReturnTime).ToWireText();
        return DateTimeText(t, row, column);
    case colReturnCardFlag:
        return !t.IsNull(row, column) && t.AsInteger(row, column) != 0 ? QStringLiteral("已退锁") : QString();
    case colSellDate:
        // A sell date stored as 0 rather than null would print as a real date, so values under 0.1
        // are blank as well.
        return t.AsDateTime(row, column) < 0.1 ? QString() : DateTimeText(t, row, column);
    case colApplyRemark:
        return QStringLiteral("备注");
    case colInitTime:
    case colCompleteTime:
        return DateTimeText(t, row, column);
    default:
        return t.AsString(row, column);
    }
}

// ACards needs the column layout of NewCardTable. The grid row is used directly as the record
// number, in the display texts and in the delegate, so a sorting or filtering model placed in
// between would make them read the wrong card.
void SetUpCardGrid(TLumoDBGrid& AGrid, platform::TMemTableEh& ACards, bool AEditable, const TCardGridHooks& AHooks) {
    auto* display = new TCardDisplayModel(&ACards, AEditable, &AGrid);
    for (int column : {colDeviceNum, colCardStateId, colCardUse, colCardType, colCardStatuses, colEstimateReturnTime,
                       colReturnCardFlag, colSellDate, colApplyRemark, colInitTime, colCompleteTime})
        display->SetColumnText(column,
                               [&ACards](const QModelIndex& i) { return CellText(ACards, i.row(), i.column()); });
    AGrid.setModel(display);
    AGrid.SetShowChecked(true);
    AGrid.SetChecked(false);
    ACards.SetDisplayLabel(colSelected, QString());
    AGrid.setColumnHidden(colSelected, true);
    AGrid.setColumnHidden(colId, true);
    AGrid.setSelectionBehavior(QAbstractItemView::SelectRows);
    if (AEditable) {
        auto* delegate = new TCardChoiceDelegate(ACards, AHooks, &AGrid);
        AGrid.setItemDelegateForColumn(colCardStateId, delegate);
        AGrid.setItemDelegateForColumn(colCountryName, delegate);
        // Triggers only start an edit; the model's flags still decide which cell accepts it, so a
        // double click in another column opens no editor.
        AGrid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    } else {
        AGrid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

} // namespace CardQueryGrid
