/*
 * Runs a line grid built from declared columns and checks both directions between a record and its
 * table row: an appended record shows in the cells, and edits in the cells come back in the record
 * read from the row. Before each test init() builds the columns, the window, the grid and one
 * sample row, and cleanup() drops them, so no edit leaks into the next test. Input goes through
 * the grid's own editors by key and mouse, which is why the window must be shown first.
 */
#include "modules/apply/LumoLineGrid.h"
#include "modules/apply/LumoLineRecords.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoPrompt.h"

#include "LineGridInput.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace LumoApplyLines;
using platform::TDateTime;

namespace {

// The table stores the shade as its ordinal in an integer field; the text is looked up only for
// display.
enum TShade { shRed, shGreen, shBlue };

// A line record with plain members and one behind a getter and setter, as wire records have.
class TLine {
public:
    QString Name;
    int Count = 0;
    TDateTime Day;
    TShade Shade = shRed;
    int Products = 0;

    QString Code() const { return FCode; }
    void SetCode(const QString& value) { FCode = value; }

private:
    QString FCode;
};

// These are positions in the column list declared in init(), so both must keep the same order. The
// hidden code column counts too, which makes eight fields.
enum TColumn { colSelected, colNum, colName, colCount, colDay, colShade, colProducts, colCode };

// Shared by ShadeText() and the pick list, so the shown text and the stored ordinal agree. The
// order matters as well: one Down key must lead from 绿 to 蓝.
const QList<std::pair<QString, int>> Shades = {
    {QStringLiteral("红"), shRed}, {QStringLiteral("绿"), shGreen}, {QStringLiteral("蓝"), shBlue}};

QString ShadeText(const platform::TMemTableEh& ATable, int ARow, int AField) {
    for (const auto& [name, ordinal] : Shades)
        if (ordinal == ATable.AsInteger(ARow, AField))
            return name;
    // An ordinal outside the list gives an empty text.
    return QString();
}

TDateTime Day(int AYear, int AMonth, int ADay) { return TDateTime::FromDate(AYear, AMonth, ADay); }

} // namespace

class TestLumoLineColumns : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> FWindow;
    // Must be built before the grid, which takes its column list from here. The tests also use it
    // to turn rows into records and back.
    std::unique_ptr<TLumoLineColumns<TLine>> FColumns;
    TLumoLineGrid FGrid;
    // Rows reported by the button column's callback, in click order.
    QList<int> FClicked;

    // Each member differs from its default in TLine, so a value lost on the way to the table or
    // back shows up as a failure.
    TLine Sample() const {
        TLine line;
        line.Name = QStringLiteral("甲");
        line.Count = 3;
        line.Day = Day(2026, 5, 1);
        line.Shade = shGreen;
        line.Products = 4;
        line.SetCode(QStringLiteral("C-1"));
        return line;
    }
    // Reads the text the grid displays, not the stored value: shade 1 comes back as 绿.
    QString Shown(int ARow, int AColumn) const {
        return FGrid.Grid->model()->index(ARow, AColumn).data(Qt::DisplayRole).toString();
    }

private slots:
    void init() {
        FClicked.clear();
        // Each entry pairs a field description with the member it is bound to, or with a getter
        // and setter for the private code. The check and number columns have no member, so records
        // neither fill nor read them.
        FColumns = std::make_unique<TLumoLineColumns<TLine>>(TLumoLineColumns<TLine>{
            {SelectedColumn()},
            {NumColumn()},
            {{.Field = "name", .Type = platform::ftString, .Title = "名称", .Editable = true}, &TLine::Name},
            {{.Field = "count",
              .Type = platform::ftInteger,
              .Title = "数量",
              .Editable = true,
              .Check = WholeNumberIn(1, 99, QStringLiteral("数量请填写 1-99 之间的整数"))},
             &TLine::Count},
            {{.Field = "day",
              .Type = platform::ftDateTime,
              .Title = "日期",
              .Text = [](const platform::TMemTableEh& table, int row,
                         int field) { return table.AsDateTime(row, field).Format(QStringLiteral("yyyy-mm-dd")); },
              .Editable = true,
              .Editor = TLumoCellEditor::Date()},
             &TLine::Day},
            {{.Field = "shade",
              .Type = platform::ftInteger,
              .Title = "颜色",
              .Text = ShadeText,
              .Editable = true,
              .Editor = TLumoCellEditor::PickList(Shades)},
             &TLine::Shade},
            {{.Field = "products",
              .Type = platform::ftInteger,
              .Title = "产品数",
              .Editor = TLumoCellEditor::Button([this](int row) { FClicked << row; })},
             &TLine::Products},
            {{.Field = "code", .Type = platform::ftString, .Hidden = true}, {&TLine::Code, &TLine::SetCode}}});
        FWindow = std::make_unique<QWidget>();
        FGrid = TLumoLineGrid(FWindow.get(), "mtLines", "dgLines", FColumns->Columns());
        (new QVBoxLayout(FWindow.get()))->addWidget(FGrid.Grid);
        FColumns->Append(*FGrid.Table, Sample());
        // Key and mouse input needs a visible window. If this check fails, Qt Test skips the test
        // function itself.
        QVERIFY(LineGridInput::ShowFrame(FGrid.Grid));
    }
    // Deleting the window also deletes the grid inside it, so FGrid must not be used again until
    // init() assigns a new one. The columns go last and so outlive the grid.
    void cleanup() {
        FWindow.reset();
        FColumns.reset();
    }

    // The declared table, titles, texts and hidden columns; a record comes back as it went in.
    void declaredColumnsShowTheRecord() {
        platform::TMemTableEh& table = *FGrid.Table;
        QCOMPARE(table.FieldCount(), 8);
        QCOMPARE(table.FieldType(colDay), platform::ftDateTime);
        QCOMPARE(table.DisplayLabel(colCount), QStringLiteral("数量"));
        // The code column declares no title, so its label falls back to the field name.
        QCOMPARE(table.DisplayLabel(colCode), QStringLiteral("code"));
        QVERIFY(!table.AsBoolean(0, colSelected));
        QCOMPARE(Shown(0, colDay), QStringLiteral("2026-05-01"));
        QCOMPARE(Shown(0, colShade), QStringLiteral("绿"));
        // The text function changes only the display; the field still holds the ordinal.
        QCOMPARE(table.AsInteger(0, colShade), shGreen);
        QCOMPARE(table.AsString(0, colCode), QStringLiteral("C-1"));
        // Hiding affects the view alone, as the value was just read from the table.
        QVERIFY(FGrid.Grid->isColumnHidden(colCode));
        QVERIFY(!FGrid.Grid->isColumnHidden(colShade));
        const TLine back = FColumns->Record(table, 0);
        QCOMPARE(back.Name, QStringLiteral("甲"));
        QCOMPARE(back.Count, 3);
        QCOMPARE(back.Day.Value(), Day(2026, 5, 1).Value());
        QCOMPARE(back.Shade, shGreen);
        QCOMPARE(back.Products, 4);
        QCOMPARE(back.Code(), QStringLiteral("C-1"));
        // Columns without a member (the check and the number) are the grid's alone.
        table.SetInteger(0, colNum, 9);
        // Fill replaces the rows instead of adding to them: one row before, two records given, two
        // rows after.
        FColumns->Fill(table, {back, back});
        QCOMPARE(table.RecordCount(), 2);
        QVERIFY(table.IsNull(1, colNum));
    }

    // Each editor kind, typed or picked in the grid, reaches the record.
    void editedCellsReachTheRecord() {
        QTableView* grid = FGrid.Grid;
        QVERIFY(LineGridInput::EnterIntoCell(grid, 0, colName, QStringLiteral("乙")));
        QVERIFY(LineGridInput::EnterIntoCell(grid, 0, colCount, QStringLiteral("7")));
        auto* date = qobject_cast<QDateTimeEdit*>(LineGridInput::OpenEditor(grid, 0, colDay));
        QVERIFY(date);
        // Selecting everything first makes the typed date replace the old one as a whole.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, "2026-06-15");
        QTest::keyClick(date, Qt::Key_Return);
        // The editor closes through the event loop, so this polls, and the next editor opens only
        // once this one is gone.
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        auto* combo = qobject_cast<QComboBox*>(LineGridInput::OpenEditor(grid, 0, colShade));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentText(), QStringLiteral("绿"));
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("蓝"));
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        QCOMPARE(Shown(0, colShade), QStringLiteral("蓝"));
        QCOMPARE(FGrid.Table->AsInteger(0, colShade), shBlue);
        // A button cell opens its picker for the row and takes no typing.
        QVERIFY(!LineGridInput::OpenEditor(grid, 0, colProducts));
        // With no editor open, Return goes to the grid itself and must run the button's callback
        // once, for row 0.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(FClicked, QList<int>{0});
        const TLine edited = FColumns->Record(*FGrid.Table, 0);
        QCOMPARE(edited.Name, QStringLiteral("乙"));
        QCOMPARE(edited.Count, 7);
        QCOMPARE(edited.Day.Date(), QDate(2026, 6, 15));
        QCOMPARE(edited.Shade, shBlue);
        // The product count and the code were not edited and must survive the trip unchanged.
        QCOMPARE(edited.Products, 4);
        QCOMPARE(edited.Code(), QStringLiteral("C-1"));
    }

    // A pick list opens on the cell's own item; left without another choice it stores nothing.
    void pickListLeftWithoutAChoiceStoresNothing_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("a click on another cell") << false;
    }
    void pickListLeftWithoutAChoiceStoresNothing() {
        QFETCH(bool, byEnter);
        QTableView* grid = FGrid.Grid;
        // Attached before the editor opens, so a write at any point of opening or leaving it is
        // counted.
        QSignalSpy stored(FGrid.Table, &QAbstractItemModel::dataChanged);
        auto* combo = qobject_cast<QComboBox*>(LineGridInput::OpenEditor(grid, 0, colShade));
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("绿"));
        if (byEnter)
            QTest::keyClick(combo, Qt::Key_Return);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, colName)).center());
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        // The value alone would not reveal 绿 being written over 绿, so the change signals are
        // counted as well.
        QCOMPARE(stored.count(), 0);
        QCOMPARE(FGrid.Table->AsInteger(0, colShade), shGreen);
    }

    // Both bounds, 1 and 99, are accepted. Refused input does not bring back the sample's 3 but
    // leaves 0, so for a typed 0 only the message tells refusal from acceptance.
    void numberOutsideItsRangeLeavesZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("lowest") << "1" << 1 << false;
        QTest::newRow("highest") << "99" << 99 << false;
        QTest::newRow("below") << "0" << 0 << true;
        QTest::newRow("above") << "100" << 0 << true;
        QTest::newRow("no number") << "x" << 0 << true;
    }
    void numberOutsideItsRangeLeavesZero() {
        QFETCH(QString, typed);
        // Created before the typing so that it can record the message the check raises.
        TLumoPromptScript prompts;
        QVERIFY(LineGridInput::EnterIntoCell(FGrid.Grid, 0, colCount, typed));
        // QTEST fetches the named column by the type of its first argument, so the cast to int
        // must match the column's type.
        QTEST(int(FGrid.Table->AsInteger(0, colCount)), "stored");
        QFETCH(bool, refused);
        // Comparing whole lists also proves that a refusal prompts exactly once and accepted input
        // not at all.
        QCOMPARE(prompts.Messages(),
                 refused ? QStringList{QStringLiteral("数量请填写 1-99 之间的整数")} : QStringList{});
    }

    // Read-only lines open no editor; the check column hides with its box.
    void readOnlyLinesTakeNoEdits() {
        FGrid.SetEditable(false);
        QVERIFY(!LineGridInput::OpenEditor(FGrid.Grid, 0, colName));
        FGrid.HideCheckColumn();
        QVERIFY(FGrid.Grid->isColumnHidden(colSelected));
        FGrid.SetEditable(true);
        // Column positions do not shift when the check column is hidden, so colName still points
        // at the name.
        QVERIFY(LineGridInput::EnterIntoCell(FGrid.Grid, 0, colName, QStringLiteral("丙")));
        QCOMPARE(FGrid.Table->AsString(0, colName), QStringLiteral("丙"));
    }

    // A record of another kind fills the fields of its names that the table has.
    void bindingPassesOverMissingFields() {
        struct TPicked {
            QString Name;
            int Count = 0;
            int Other = 0;
        };
        // The table has no "other" field, so that entry must be skipped without disturbing the
        // rest.
        const TLumoLineBinding<TPicked> binding = {
            {"name", &TPicked::Name}, {"count", &TPicked::Count}, {"other", &TPicked::Other}};
        binding.ToRow(*FGrid.Table, 0, TPicked{QStringLiteral("丁"), 5, 8});
        QCOMPARE(FGrid.Table->AsString(0, colName), QStringLiteral("丁"));
        QCOMPARE(FGrid.Table->AsInteger(0, colCount), 5);
        // The binding does not name the products field, so the sample's 4 stays.
        QCOMPARE(FGrid.Table->AsInteger(0, colProducts), 4);
    }
};

// Widgets need a full application object, unlike the tests that run with the guiless main.
QTEST_MAIN(TestLumoLineColumns)
#include "tst_LumoLineColumns.moc"
