/*
 * Drives a database-style grid and a combo box helper as a user would and compares states, table
 * contents and rendered pixels. Helper functions fill in-memory tables, drag title borders and
 * click titles, going to the frozen view where it lies over the grid. That frozen view is a second
 * table view showing the check column, so several tests compare its position, scrolling and
 * painting with the grid's own. A table must stay alive while its grid uses it, since the grid
 * gets only a pointer. Layout and painting tests wait for the window to be exposed before they
 * measure.
 */
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using platform::TMemTableEh;

namespace {
// A small table of cards: number, holder, selected.
std::unique_ptr<TMemTableEh> Cards(int rows) {
    // The order of the fields is relied on throughout: 0 is the check column, 1 the card number
    // and 2 the holder.
    auto table = std::make_unique<TMemTableEh>();
    table->AddField("selected", platform::ftBoolean);
    table->AddField("CardNo", platform::ftString, 20);
    table->AddField("Holder", platform::ftString, 20);
    const QStringList holders{"Alice", "Bob", "Carol", "bobby"};
    for (int i = 0; i < rows; ++i) {
        const int row = table->AppendRow();
        table->SetBoolean(row, 0, false);
        // The number is padded to four digits and the holders repeat every four rows: row 7 gets
        // C0007 and, as 7 % 4 is 3, bobby; row 5 gets Bob.
        table->SetText(row, 1, QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')));
        table->SetText(row, 2, holders[i % holders.size()]);
    }
    return table;
}

// A grid showing a table of that many cards.
struct TShownGrid {
    explicit TShownGrid(int rows) : Table(Cards(rows)) {
        Grid.setModel(Table.get());
        Grid.resize(400, 300);
        Grid.show();
    }
    // Must stay declared before Grid: it is then filled before the grid asks for it and destroyed
    // only after the grid is gone.
    std::unique_ptr<TMemTableEh> Table;
    TLumoDBGrid Grid;
};

// A table of applications: form number, applicant, department, submit time, state, remark.
std::unique_ptr<TMemTableEh> Applications(int rows, int extraColumns = 0) {
    // Three fixed fields take columns 0 to 2 and the extra ones follow from 3, so nine extra
    // columns make twelve. All rows hold the same time, so the width needed by column 2 does not
    // depend on the row.
    auto table = std::make_unique<TMemTableEh>();
    table->AddField("FormNum", platform::ftString, 20);
    table->AddField("Applicant", platform::ftString, 20);
    table->AddField("SubmitTime", platform::ftDateTime);
    for (int c = 0; c < extraColumns; ++c)
        table->AddField(QStringLiteral("Extra%1").arg(c), platform::ftString, 20);
    for (int i = 0; i < rows; ++i) {
        const int row = table->AppendRow();
        table->SetText(row, 0, QStringLiteral("F%1").arg(i));
        table->SetText(row, 1, QStringLiteral("王小明"));
        table->SetDateTime(row, 2,
                           platform::TDateTime::FromQDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 11, 12))));
        for (int c = 0; c < extraColumns; ++c)
            table->SetText(row, 3 + c, QStringLiteral("值%1").arg(c));
    }
    return table;
}

// Drags the right border of a column title by dx pixels, as a user does.
void DragTitleBorder(TLumoDBGrid& grid, int column, int dx) {
    QHeaderView* title = grid.horizontalHeader();
    QWidget* port = title->viewport();
    // The last pixel of the section is within the range where a header starts a resize: a section
    // at 0 that is 50 wide is gripped at x 49.
    const QPoint from(title->sectionViewportPosition(column) + title->sectionSize(column) - 1, title->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(port, &press);
    // A move names no button of its own but lists the left one as held down; without that the
    // header would not take it as a drag.
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(port, &release);
}

// Equal to the viewport's width when the columns just fill the grid, larger when the grid has to
// scroll.
int TotalWidth(const TLumoDBGrid& grid) {
    int total = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        total += grid.columnWidth(c);
    return total;
}

QImage Render(QWidget* w) { return w->grab().toImage(); }

// Clicks the title of the column where the user sees it (frozen columns lie over the grid's own title).
void ClickTitle(TLumoDBGrid& grid, int column) {
    // Before the check column is shown there may be no frozen view, so the pointer is tested
    // first. Columns from FrozenCols() on are clicked in the grid's own title.
    const bool frozen = grid.FrozenView() && grid.FrozenView()->isVisible() && column < grid.FrozenCols();
    QHeaderView* title = frozen ? grid.FrozenView()->horizontalHeader() : grid.horizontalHeader();
    const int x = title->sectionViewportPosition(column) + title->sectionSize(column) / 2;
    const QPoint inGrid = title->viewport()->mapTo(&grid, QPoint(x, title->height() / 2));
    // childAt returns the topmost child at the point, so the click lands on the widget that really
    // lies there, and the test notices when something else covers the title.
    QWidget* target = grid.childAt(inGrid);
    // QVERIFY returns only from this helper; by default the calling test goes on, already marked
    // as failed.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, inGrid));
}
} // namespace

class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void looksAsTheSystemDoes() {
        TShownGrid shown(3);
        TLumoDBGrid& grid = shown.Grid;
        QCOMPARE(grid.rowHeight(0), 23);
        QCOMPARE(grid.rowHeight(2), 23);
        QCOMPARE(grid.horizontalHeader()->height(), 23);
        QCOMPARE(grid.EmptyDataText(), QStringLiteral("（没有数据）"));
        // A new grid starts undetermined, neither checked nor unchecked, even though no box is
        // shown yet.
        QCOMPARE(grid.CheckState(), int(TLumoDBGrid::csUndetermined));
        QVERIFY(!grid.ShowChecked());
        QVERIFY(grid.horizontalHeader()->sectionSize(0) >= 50);
    }

    void emptyTableShowsTheEmptyText() {
        TShownGrid shown(0);
        TLumoDBGrid& grid = shown.Grid;
        const QImage withText = Render(grid.viewport());
        grid.SetEmptyDataText(QString());
        // Nothing but the text differs between the two pictures, so a difference proves that the
        // text was drawn.
        const QImage without = Render(grid.viewport());
        QVERIFY(withText != without);
        // With rows the text is not drawn.
        auto rows = Cards(2);
        grid.setModel(rows.get());
        const QImage rowsWithout = Render(grid.viewport());
        grid.SetEmptyDataText(QStringLiteral("（没有数据）"));
        // The text is set again but two rows are present, so the picture must match the one taken
        // without a text.
        QCOMPARE(Render(grid.viewport()), rowsWithout);
    }

    void ctrlSTogglesTheSearchPanel_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("ctrl+s") << int(Qt::ControlModifier);
        QTest::newRow("ctrl+shift+s") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void ctrlSTogglesTheSearchPanel() {
        QFETCH(int, modifiers);
        TLumoDBGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(!grid.SearchPanelVisible());
        QTest::keyClick(&grid, Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        QVERIFY(grid.SearchPanelVisible());
        // The key goes to the grid itself again, so this checks the grid's own handling and not
        // that of the search field.
        QTest::keyClick(&grid, Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!grid.SearchPanelVisible());
        // S without Ctrl must leave the panel closed, as it is an ordinary character.
        QTest::keyClick(&grid, Qt::Key_S);
        QVERIFY(!grid.SearchPanelVisible());
    }

    void searchFindsRowsInTurn() {
        TLumoDBGrid grid;
        auto table = Cards(8); // Bob at rows 1 and 5, bobby at 3 and 7
        grid.setModel(table.get());
        grid.show();
        // The search ignores case, and each later call goes on after the current row. From row 1,
        // "bob" reaches row 3, because part of a text is enough and bobby contains it.
        QVERIFY(grid.FindNext("BOB"));
        QCOMPARE(grid.currentIndex().row(), 1);
        QVERIFY(grid.FindNext("bob"));
        QCOMPARE(grid.currentIndex().row(), 3);
        // The card number matches here and the holder matched before, so the search looks into
        // more than one column.
        QVERIFY(grid.FindNext("C0007"));
        QCOMPARE(grid.currentIndex().row(), 7);
        QVERIFY(grid.FindNext("bob"));
        QCOMPARE(grid.currentIndex().row(), 1); // wrapped
        // A search without a result returns false and leaves the current row where it was.
        QVERIFY(!grid.FindNext("nobody"));
        QCOMPARE(grid.currentIndex().row(), 1);
        grid.SetSearchPanelVisible(true);
        QTest::keyClicks(grid.SearchEdit(), "carol");
        QCOMPARE(grid.currentIndex().row(), 2);
        // Return goes to the next match: the holders repeat every four rows, so after Carol in row
        // 2 comes row 6.
        QTest::keyClick(grid.SearchEdit(), Qt::Key_Return);
        QCOMPARE(grid.currentIndex().row(), 6);
    }

    void titleCheckBoxChangesBeforeHandlers_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("after");
        QTest::newRow("undetermined") << int(TLumoDBGrid::csUndetermined) << int(TLumoDBGrid::csChecked);
        QTest::newRow("unchecked") << int(TLumoDBGrid::csUnchecked) << int(TLumoDBGrid::csChecked);
        QTest::newRow("checked") << int(TLumoDBGrid::csChecked) << int(TLumoDBGrid::csUnchecked);
    }
    void titleCheckBoxChangesBeforeHandlers() {
        QFETCH(int, start);
        QFETCH(int, after);
        TShownGrid shown(4);
        TLumoDBGrid& grid = shown.Grid;
        TMemTableEh* table = shown.Table.get();
        grid.SetShowChecked(true);
        grid.SetCheckState(start);
        // The application frames' select-all: copy the box to every row.
        connect(&grid, &TLumoDBGrid::TitleBtnClick, &grid, [&](int column) {
            if (column == 0)
                for (int row = 0; row < table->RecordCount(); ++row)
                    table->SetBoolean(row, 0, grid.Checked());
        });
        const QImage before = Render(grid.horizontalHeader()->viewport());
        ClickTitle(grid, 0);
        QCOMPARE(grid.CheckState(), after);
        for (int row = 0; row < table->RecordCount(); ++row)
            QCOMPARE(table->AsBoolean(row, 0), after == TLumoDBGrid::csChecked);
        // The title has to be repainted too, not just hold a new state.
        QVERIFY(Render(grid.horizontalHeader()->viewport()) != before);
    }

    void otherTitlesLeaveTheBox() {
        TShownGrid shown(2);
        TLumoDBGrid& grid = shown.Grid;
        grid.SetShowChecked(true);
        QSignalSpy clicks(&grid, &TLumoDBGrid::TitleBtnClick);
        ClickTitle(grid, 2);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().first().toInt(), 2);
        // Only a click on the check column's title moves the box; the signal still comes with the
        // number of the clicked column.
        QCOMPARE(grid.CheckState(), int(TLumoDBGrid::csUndetermined));
        QCOMPARE(grid.FrozenCols(), 1);
        // Undetermined counts as not checked, so a handler that copies Checked() would write
        // false.
        QVERIFY(!grid.Checked());
        grid.SetChecked(true);
        QCOMPARE(grid.CheckState(), int(TLumoDBGrid::csChecked));
    }

    void checkColumnStaysWhenScrollingSideways() {
        TShownGrid shown(50);
        TLumoDBGrid& grid = shown.Grid;
        grid.resize(160, 200); // three columns of at least 50 px do not fit
        grid.SetShowChecked(true);
        QTableView* frozen = grid.FrozenView();
        // The frozen view shows column 0 and hides the others, and it must be exactly as wide as
        // that column, or it would cover part of the next one or leave a strip of its own column
        // open.
        QVERIFY(frozen);
        QVERIFY(frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(1));
        QCOMPARE(frozen->width(), grid.columnWidth(0));
        const int left = frozen->x();
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        // Makes sure the grid really scrolled; otherwise the unchanged position below would prove
        // nothing.
        QVERIFY(grid.horizontalScrollBar()->value() > 0);
        QCOMPARE(frozen->x(), left);
        ClickTitle(grid, 0);
        QCOMPARE(grid.CheckState(), int(TLumoDBGrid::csChecked));
        grid.verticalScrollBar()->setValue(20);
        QCOMPARE(frozen->verticalScrollBar()->value(), 20);
        // The same scroll value could still show different rows if the two views had other row
        // heights, so the row at the top is compared as well.
        QCOMPARE(frozen->rowAt(0), grid.rowAt(0));
        shown.Table->EmptyTable();
        QVERIFY(!frozen->isVisible()); // the empty text is not covered
    }

    // The box of a check cell sits in the middle of its cell, and a click anywhere in the cell,
    // its middle included, ticks the row; a second click unticks it.
    void checkBoxSitsInTheMiddleOfItsCell_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("the check column's own width") << 0;
        QTest::newRow("a wide check column") << 120;
    }
    void checkBoxSitsInTheMiddleOfItsCell() {
        QFETCH(int, width);
        TShownGrid shown(3);
        TLumoDBGrid& grid = shown.Grid;
        grid.SetShowChecked(true);
        // Zero keeps the column's own width. Otherwise the border is dragged by the missing part:
        // from 50 to 120 that is 70 pixels.
        if (width > 0)
            DragTitleBorder(grid, 0, width - grid.columnWidth(0));
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView* frozen = grid.FrozenView();
        // The frozen view may follow the new width a little later, so this waits until both views
        // agree before measuring.
        QTRY_VERIFY(frozen && frozen->isVisible() && frozen->columnWidth(0) == grid.columnWidth(0));
        QVERIFY(width == 0 || grid.columnWidth(0) >= width - 2);
        const QRect cell = frozen->visualRect(grid.model()->index(1, 0));
        const QImage image = frozen->viewport()->grab(cell).toImage();
        // The corner of the cell is taken as background, and the pixels that differ from it are
        // joined into one bounding rectangle. A box over x 54 to 66 has its centre at 60, the
        // middle of a cell 120 wide.
        const QRgb background = image.pixel(0, 0);
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    drawn |= QRect(x, y, 1, 1);
        QVERIFY(!drawn.isEmpty());
        const QPoint middle(image.width() / 2, image.height() / 2);
        // Two pixels of tolerance cover the rounding of odd and even sizes.
        QVERIFY2(qAbs(drawn.center().x() - middle.x()) <= 2 && qAbs(drawn.center().y() - middle.y()) <= 2,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4 in a cell of %5x%6")
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(image.width())
                                .arg(image.height())));
        // Besides the centre, points 3 pixels from the left and right edges are tried. Two clicks
        // at each point tick and untick the row, so the next point starts from an unticked row
        // again.
        for (const QPoint click : {cell.center(), cell.topLeft() + QPoint(3, cell.height() / 2),
                                   cell.topRight() + QPoint(-3, cell.height() / 2)}) {
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, click);
            QVERIFY(shown.Table->AsBoolean(1, 0));
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, click);
            QVERIFY(!shown.Table->AsBoolean(1, 0));
        }
        // The rows above and below must not have changed along with the clicked one.
        QVERIFY(!shown.Table->AsBoolean(0, 0) && !shown.Table->AsBoolean(2, 0));
    }

    // Below the last row the grid shows its empty background, under the check column too.
    void checkColumnDrawsNothingBelowTheLastRow_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("doubleClicked");
        QTest::newRow("one row") << 1 << 0 << false;
        QTest::newRow("three rows") << 3 << 0 << false;
        QTest::newRow("five rows, four deleted") << 5 << 4 << false;
        QTest::newRow("one row, its check box clicked twice quickly") << 1 << 0 << true;
    }
    void checkColumnDrawsNothingBelowTheLastRow() {
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(bool, doubleClicked);
        TShownGrid shown(rows);
        TLumoDBGrid& grid = shown.Grid;
        grid.SetShowChecked(true);
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // RecordCount() shrinks with each deletion, so this takes rows away from the end; five
        // rows with four deleted leave only the first.
        for (int i = 0; i < deleted; ++i)
            shown.Table->DeleteRow(shown.Table->RecordCount() - 1);
        rows -= deleted;
        if (doubleClicked) {
            QTableView* frozen = grid.FrozenView();
            const QPoint check = frozen->visualRect(grid.model()->index(rows - 1, 0)).center();
            // The double-click follows a plain click on the same cell, as quick clicking by hand
            // would send it.
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, check);
            QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, check);
        }
        // Lets the event loop run once, so that updates queued by the deletions or clicks are done
        // before the geometry is read.
        QTest::qWait(1);
        QVERIFY(grid.FrozenView() && grid.FrozenView()->isVisible());
        const QModelIndex last = grid.model()->index(rows - 1, 1);
        const int lastBottom = grid.visualRect(last).bottom();
        // This rectangle is in grid coordinates while lastBottom counts from the top of the
        // viewport, so the scan below adds port.top().
        const QRect port = grid.viewport()->geometry();
        QVERIFY2(lastBottom + 4 < port.height(), "no empty area below the rows");
        // What the screen shows, the frozen view over the grid included.
        QTest::qWait(20);
        // The screen is grabbed and not the widget, since rendering a single view would not show
        // what another view paints over it.
        const QImage image = grid.screen()->grabWindow(grid.winId()).toImage();
        // Window coordinates are used as image coordinates below, which holds only when both sizes
        // are equal.
        QCOMPARE(image.size(), grid.size());
        const QRgb background = grid.viewport()->palette().color(QPalette::Base).rgb();
        // Starts two pixels below the last cell to skip a grid line: for one row 23 pixels high
        // the cell ends at 21, the line is at 22 and the empty area begins at 23.
        for (int y = port.top() + lastBottom + 2; y <= port.bottom(); ++y)
            for (int x = port.left(); x <= port.right(); ++x)
                if (image.pixel(x, y) != background)
                    QFAIL(qPrintable(QStringLiteral("drawn at (%1, %2) below the last row").arg(x).arg(y)));
    }

    // A grid with the check column commits a typed value without Qt's warning about an editor
    // handed to a view it does not belong to.
    void typedValueCommitsWithoutForeignEditorWarnings() {
        // A message handler is a plain function pointer, so the lambda can capture nothing; static
        // variables are reachable without a capture. The list is cleared because it would outlive
        // a single run.
        static QStringList warnings;
        warnings.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains(QLatin1String("does not belong to this view")))
                warnings << text;
            // All messages are passed on, so the test framework still sees them while the handler
            // is in place.
            previous(type, context, text);
        });
        {
            // The inner block destroys the grid before the old handler returns, so warnings given
            // during its destruction are collected too.
            TShownGrid shown(2);
            TLumoDBGrid& grid = shown.Grid;
            grid.SetShowChecked(true);
            grid.window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&grid));
            const QModelIndex cell = grid.model()->index(0, 2);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
            QTest::keyClick(&grid, Qt::Key_F2);
            // For an open editor indexWidget returns the editor, so a null pointer here means that
            // F2 opened none.
            QWidget* editor = grid.indexWidget(cell);
            QVERIFY(editor);
            // Selects the old text, Alice, so that typing replaces it instead of adding to it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "Dave");
            const QModelIndex other = grid.model()->index(1, 1);
            // A click on another cell takes the focus from the editor, and this is what commits
            // the value.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(other).center());
            QCOMPARE(shown.Table->AsString(0, 2), QStringLiteral("Dave"));
            // A double-click on a check cell toggles it and opens no editor.
            const QRect check = grid.FrozenView()->visualRect(grid.model()->index(1, 0));
            QTest::mouseDClick(grid.FrozenView()->viewport(), Qt::LeftButton, {}, check.center());
            QVERIFY(!grid.FrozenView()->indexWidget(grid.model()->index(1, 0)));
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, QStringList{});
    }

    void dataCells() {
        TShownGrid shown(0);
        TLumoDBGrid& grid = shown.Grid;
        QVERIFY(!grid.IsDataCellAt(QPoint(20, 5)));
        auto table = Cards(3);
        grid.setModel(table.get());
        QVERIFY(grid.IsDataCellAt(QPoint(20, 5)));
        // Rows are 23 pixels high, so y 51 falls into the third row, which covers 46 to 68. In the
        // next check y 74 is past it and must not count as a data cell.
        QVERIFY(grid.IsDataCellAt(QPoint(20, 23 * 2 + 5)));
        QVERIFY(!grid.IsDataCellAt(QPoint(20, 23 * 3 + 5)));
    }

    void readOnlyGridStopsEditing() {
        TLumoDBGrid grid;
        grid.SetReadOnly(true);
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        grid.SetReadOnly(false);
        // Leaving read-only mode must bring the edit triggers back, double-click among them.
        QVERIFY(grid.editTriggers() & QAbstractItemView::DoubleClicked);
    }

    void comboHint() {
        QComboBox combo;
        combo.addItems({"分支", "个人"});
        combo.setPlaceholderText(QStringLiteral("请选择类型"));
        // An item is chosen first, so the placeholder is not displayed and the first picture
        // differs from the one taken after clearing.
        combo.setCurrentIndex(1);
        TComboBoxHelper* helper = TComboBoxHelper::Bind(&combo, 0);
        QCOMPARE(combo.toolTip(), QStringLiteral("请选择类型"));
        // Bound with height 0, so the items get the default of 15; the placeholder has also become
        // the tool tip.
        QCOMPARE(combo.itemDelegate()->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)).height(), 15);
        combo.resize(150, 24);
        combo.show();
        const QImage chosen = Render(&combo);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), combo.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&combo, &menuEvent);
        QMenu* menu = helper->PopupMenu();
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("取消选择内容"));
        // Triggering the action directly has the same effect as choosing it in the menu: index -1,
        // which stands for no selection and gives an empty text.
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.currentText(), QString());
        QVERIFY(Render(&combo) != chosen); // the hint shows again
    }

    void comboItemHeights_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("height");
        QTest::newRow("given") << 22 << 22;
        QTest::newRow("zero means 15") << 0 << 15;
    }
    void comboItemHeights() {
        QFETCH(int, given);
        QFETCH(int, height);
        QComboBox combo;
        combo.addItem("x");
        TComboBoxHelper::Bind(&combo, given);
        QCOMPARE(combo.itemDelegate()->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)).height(), height);
    }

    void comboDropDownFitsTheLongestItem() {
        QComboBox combo;
        combo.resize(60, 24);
        // The helper is bound while the combo is still empty, so it must follow items that are
        // added later.
        TComboBoxHelper* helper = TComboBoxHelper::Bind(&combo, 0);
        combo.addItem("短");
        // Zero means that no item needs more room than the combo's own 60 pixels.
        QCOMPARE(helper->DropDownWidth(), 0);
        const QString longest = QStringLiteral("一个非常非常长的选项文字");
        combo.addItem(longest);
        // The width is that of the longest text in the list's font plus 12. Twelve characters of
        // 12 pixels would give 144 + 12 = 156.
        const int expected = combo.view()->fontMetrics().horizontalAdvance(longest) + 12;
        QCOMPARE(helper->DropDownWidth(), expected);
        QCOMPARE(combo.view()->minimumWidth(), expected);
    }

    void columnsFitTheGridAndTheUserCanWidenOne() {
        auto table = Applications(5);
        TLumoDBGrid grid;
        grid.setModel(table.get());
        grid.resize(700, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Before the user touches a border the columns fill the viewport exactly and there is
        // nothing to scroll.
        QCOMPARE(TotalWidth(grid), grid.viewport()->width());
        QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
        const int before = grid.columnWidth(1);
        DragTitleBorder(grid, 1, 90);
        // Up to 10 of the 90 dragged pixels may be lost to the header's own handling of the grip.
        QVERIFY2(grid.columnWidth(1) >= before + 80, qPrintable(QString::number(grid.columnWidth(1))));
        const int dragged = grid.columnWidth(1);
        // The user's width survives a new size of the grid and new data.
        grid.resize(800, 300);
        // Emptying the table and adding a row makes the grid lay out for new data, which must not
        // replace the width set by hand.
        table->EmptyTable();
        table->AppendRow();
        QCOMPARE(grid.columnWidth(1), dragged);
        for (int c = 0; c < 3; ++c)
            QVERIFY(grid.columnWidth(c) >= 50);
    }

    void narrowGridScrollsInsteadOfSqueezing() {
        // Twelve columns of at least 50 pixels need 600, more than the 420 of the grid, so fitting
        // them all would break the minimum.
        auto table = Applications(3, 9);
        TLumoDBGrid grid;
        grid.setModel(table.get());
        grid.resize(420, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int dateTimeWidth = grid.fontMetrics().horizontalAdvance(QStringLiteral("2026-12-16 10:11:12"));
        // The date column must be wider than its full text of 19 characters, so that the time is
        // not cut off.
        QVERIFY2(grid.columnWidth(2) > dateTimeWidth, qPrintable(QString::number(grid.columnWidth(2))));
        for (int c = 0; c < table->FieldCount(); ++c)
            QVERIFY(grid.columnWidth(c) >= 50);
        QVERIFY(TotalWidth(grid) > grid.viewport()->width());
        QVERIFY(grid.horizontalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestGrid)
#include "tst_LumoDBGridEh.moc"
