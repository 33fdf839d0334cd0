/*
 * Checks the per-class object counter and the two diagnostics windows that hot keys open. The
 * counter starts once for the whole run and one test stops and restarts it, so the tests compare
 * counts of classes declared here rather than totals. Objects are created and released in small
 * batches; the count is read either straight from the monitor or through the form's model, which
 * changes only on a refresh. The forms are single instances shared by the tests, so tests that
 * need a first opening free them beforehand. Key tests send their keys to a focused line edit in
 * an active window.
 */
#include "shell/controls/LumoImageList.h"
#include "shell/diagnostics/ClassMonFrm.h"
#include "shell/diagnostics/ClassMonitor.h"
#include "shell/diagnostics/InspectorFrm.h"
#include "shell/diagnostics/LumoDiagnosticsHotKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

// Payload makes this class larger than a bare QObject, so a monitor that reported the size of the
// base class would fail the size checks.
class TCountedThing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    char Payload[40] = {};
};

// Adds nothing but its own meta object, which is what the monitor must count it under instead of
// QObject.
class TOtherThing : public QObject {
    Q_OBJECT
};

namespace {

// The vector owns the objects, so pop_back() and clear() destroy them at once and the monitor's
// count drops with them.
std::vector<std::unique_ptr<TCountedThing>> MakeThings(int n) {
    std::vector<std::unique_ptr<TCountedThing>> things;
    for (int i = 0; i < n; ++i)
        things.push_back(std::make_unique<TCountedThing>());
    return things;
}

// Returns -1 for a class that has no row. An index holds only until the next refresh or sort, so
// tests look the row up again each time.
int RowOf(const TClassMonModel& model, const QString& name) {
    for (int i = 0; i < model.Rows().size(); ++i)
        if (model.Rows().at(i).name == name)
            return i;
    return -1;
}

} // namespace

// A window with a line edit that takes the keys the hot keys watch.
struct TKeyWindow : QWidget {
    TKeyWindow() : Edit(new QLineEdit(this)) {
        // A layout built with the widget as parent installs itself, so layout() on the next line
        // is not null.
        new QVBoxLayout(this);
        layout()->addWidget(Edit);
    }
    // Key clicks need an active window for the line edit to hold focus. Returns false when
    // activation times out, so callers wrap it in QVERIFY.
    bool Activate() {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
    QLineEdit* Edit;
};

class TestClassMonitor : public QObject {
    Q_OBJECT
private slots:
    // Runs before the tests, because objects made while the monitor is off are never counted.
    void initTestCase() { QVERIFY(ClassMonitorInstall()); }
    // Both forms are destroyed while the monitor is still running; it is removed last.
    void cleanupTestCase() {
        TClassMonForm::FreeInstance();
        TInspectorForm::FreeInstance();
        ClassMonitorRemove();
    }

    void countsFollowCreationAndRelease() {
        const QMetaObject* cls = &TCountedThing::staticMetaObject;
        QCOMPARE(ClassInstanceCount(cls), 0);
        auto things = MakeThings(3);
        QCOMPARE(ClassInstanceCount(cls), 3);
        things.pop_back();
        QCOMPARE(ClassInstanceCount(cls), 2);
        things.clear();
        QCOMPARE(ClassInstanceCount(cls), 0);
        bool listed = false;
        // Returning true keeps the walk going, so the whole table is searched.
        EnumClassInstances([&](const QMetaObject* c, int) {
            listed = listed || c == cls;
            return true;
        });
        QVERIFY(!listed); // a class whose last object went is gone from the table
        // The size is still known after the last object has gone, although the class has left the
        // table.
        QCOMPARE(ClassInstanceSize(cls), int(sizeof(TCountedThing)));
    }

    void objectsCountUnderTheirFinalClass() {
        TOtherThing other;
        // Together with `other` this keeps at least two classes in the table, so a walk that
        // ignored the callback's result would go past the first one.
        QObject plain;
        QCOMPARE(ClassInstanceCount(&TOtherThing::staticMetaObject), 1);
        int visited = 0;
        // On the first call visited becomes 1 and 1 < 1 is false, so the walk has to end there.
        EnumClassInstances([&](const QMetaObject*, int) { return ++visited < 1; });
        QCOMPARE(visited, 1); // the callback stops the walk
    }

    void objectsFromBeforeTheStartAreNotCounted() {
        ClassMonitorRemove();
        QVERIFY(!ClassMonitorActive());
        // Made while the monitor is off: of the three objects alive after the restart, only the
        // one in `late` counts.
        auto early = MakeThings(2);
        QVERIFY(ClassMonitorInstall());
        auto late = MakeThings(1);
        QCOMPARE(ClassInstanceCount(&TCountedThing::staticMetaObject), 1);
        early.clear(); // releasing uncounted objects changes nothing
        QCOMPARE(ClassInstanceCount(&TCountedThing::staticMetaObject), 1);
    }

    void windowShowsChangesSinceTheLastRefresh() {
        TClassMonForm::Execute();
        TClassMonForm* form = TClassMonForm::Instance();
        QVERIFY(form && form->isVisible());
        auto things = MakeThings(2);
        form->Refresh();
        // The reference is kept over the later refreshes, so the form has to update this model
        // rather than replace it.
        const TClassMonModel& model = *form->Model();
        int row = RowOf(model, "TCountedThing");
        QVERIFY(row >= 0);
        QCOMPARE(model.Rows().at(row).refcnt, 2);
        QCOMPARE(model.Rows().at(row).change, 2); // first seen: the whole count
        QCOMPARE(model.Rows().at(row).size, 2 * int(sizeof(TCountedThing)));

        form->Refresh();
        row = RowOf(model, "TCountedThing");
        QCOMPARE(model.Rows().at(row).change, 0);
        // A change of 0 is shown as an empty cell, not as "0".
        QCOMPARE(model.data(model.index(row, 3), Qt::DisplayRole).toString(), QString());

        auto more = MakeThings(3);
        things.pop_back();
        form->Refresh();
        row = RowOf(model, "TCountedThing");
        QCOMPARE(model.Rows().at(row).refcnt, 4);
        // 2 objects + 3 new - 1 released = 4, and 4 less the 2 of the last refresh gives a change
        // of 2. A rise is painted green.
        QCOMPARE(model.Rows().at(row).change, 2);
        QCOMPARE(model.data(model.index(row, 3), Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
        // Column 0 is the row's position counted from 1, not data of the class.
        QCOMPARE(model.data(model.index(row, 0), Qt::DisplayRole).toString(), QString::number(row + 1));

        qint64 total = 0;
        for (const TRefClassInfo& info : model.Rows())
            total += info.refcnt;
        QCOMPARE(qint64(form->RefCount()), total);
        QCOMPARE(form->lblSummary()->text(), QStringLiteral("种类：%1 总数量：%2 总大小：%3")
                                                 .arg(model.Rows().size())
                                                 .arg(form->RefCount())
                                                 .arg(form->RefSize()));
        more.clear();
        things.clear();
        form->Refresh();
        // A class without objects loses its row instead of staying with a count of 0.
        QCOMPARE(RowOf(model, "TCountedThing"), -1);
    }

    void rowsAreSortedByName() {
        TClassMonForm::Execute();
        const TClassMonModel& model = *TClassMonForm::Instance()->Model();
        for (int i = 1; i < model.Rows().size(); ++i)
            QVERIFY(model.Rows().at(i - 1).name.compare(model.Rows().at(i).name, Qt::CaseInsensitive) <= 0);
    }

    void columnClicks() {
        TClassMonForm::Execute();
        TClassMonForm* form = TClassMonForm::Instance();
        form->Refresh();
        // Column 0 holds only row numbers, so a click there sorts by column 1, the class name.
        form->ColumnClick(0);
        QCOMPARE(form->SortedColumn(), 1);
        QVERIFY(!form->SortDescending());
        form->ColumnClick(2);
        QCOMPARE(form->SortedColumn(), 2);
        QVERIFY(!form->SortDescending());
        // Read again after the next click, so it must refer to the model's own rows, which are
        // sorted in place.
        const auto& rows = form->Model()->Rows();
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows.at(i - 1).refcnt <= rows.at(i).refcnt);
        // A second click on the same column turns the order round; a click on another column
        // starts ascending again.
        form->ColumnClick(2);
        QVERIFY(form->SortDescending());
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows.at(i - 1).refcnt >= rows.at(i).refcnt);
        form->ColumnClick(4);
        QCOMPARE(form->SortedColumn(), 4);
        QVERIFY(!form->SortDescending());
        try {
            // The columns run from 0 to 4, so 5 is the first invalid one. QFAIL leaves the test if
            // Sort() does not throw.
            form->Model()->Sort(5, false);
            QFAIL("no exception");
        } catch (const EClassMonitorError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid param: SortedColumn."));
        }
    }

    void copyTextHasOneLinePerRow() {
        TClassMonModel model;
        model.SetRows({{"QObject", 3, 3, 48}, {"QTimer", 1, 0, 16}});
        // Fields are separated by tabs, each line starts with its row number, a zero change leaves
        // its field empty and no line break follows the last row.
        QCOMPARE(model.Text(), QStringLiteral("1\tQObject\t3\t3\t48\n2\tQTimer\t1\t\t16"));
    }

    void keysInTheListActOnTheWindow() {
        TClassMonForm::Execute();
        TClassMonForm* form = TClassMonForm::Instance();
        QTableView* list = form->findChild<QTableView*>("lvMemList");
        QVERIFY(list);
        list->setFocus();
        list->setCurrentIndex(form->Model()->index(0, 1));
        // Cleared first, so that text left from an earlier copy cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier); // all rows, not the current cell
        QCOMPARE(QApplication::clipboard()->text(), form->Model()->Text());

        auto things = MakeThings(2);
        QTest::keyClick(list, Qt::Key_F2);
        QCOMPARE(form->Model()->Rows().at(RowOf(*form->Model(), "TCountedThing")).refcnt, 2);
    }

    void hotKeysOpenTheWindows() {
        TClassMonForm::FreeInstance();
        TInspectorForm::FreeInstance();
        InstallDiagnosticsHotKeys();
        // Installing twice must count as once: the single removal below has to silence the keys
        // completely.
        InstallDiagnosticsHotKeys();
        TKeyWindow window;
        QVERIFY(window.Activate());
        QLineEdit* edit = window.Edit;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F2);
        QVERIFY(!TClassMonForm::Instance());
        QTest::keyClick(edit, Qt::Key_F2, Qt::ControlModifier);
        QVERIFY(TClassMonForm::Instance() && TClassMonForm::Instance()->isVisible());
        QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
        QVERIFY(!TInspectorForm::Instance());
        QTest::keyClick(edit, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier); // Ctrl held is enough
        QVERIFY(TInspectorForm::Instance() && TInspectorForm::Instance()->isVisible());
        RemoveDiagnosticsHotKeys();
        // Hidden first, so a hot key that was still installed would show itself by bringing the
        // window back.
        TInspectorForm::Instance()->hide();
        QTest::keyClick(edit, Qt::Key_F3, Qt::ControlModifier);
        QVERIFY(!TInspectorForm::Instance()->isVisible());
    }

    void hotKeysOpenInsideTheScreen_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("class monitor") << int(Qt::Key_F2);
        QTest::newRow("window inspector") << int(Qt::Key_F3);
    }
    void hotKeysOpenInsideTheScreen() {
        QFETCH(int, key);
        TClassMonForm::FreeInstance();
        TInspectorForm::FreeInstance();
        InstallDiagnosticsHotKeys();
        TKeyWindow window;
        QVERIFY(window.Activate());
        QLineEdit* edit = window.Edit;
        // Asks for the instance on every call, because the form does not exist until the key has
        // been pressed.
        auto opened = [&]() -> QWidget* {
            if (key == Qt::Key_F2)
                return TClassMonForm::Instance();
            return TInspectorForm::Instance();
        };
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(opened() && opened()->isVisible());
        // frameGeometry() includes the title bar and borders, so these have to fit in the
        // available area too.
        QVERIFY2(screen.contains(opened()->frameGeometry()), "first opening");
        // Dragged off the screen, closed, and asked for again: it comes back inside.
        opened()->hide();
        // Puts the top left corner beyond the right and bottom edges, so no part of the window is
        // left on the screen.
        opened()->move(screen.right() + 200, screen.bottom() + 100);
        QVERIFY(window.Activate());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(opened()->isVisible());
        QVERIFY2(screen.contains(opened()->frameGeometry()), "opened again");
        RemoveDiagnosticsHotKeys();
    }

    void windowIconComesFromTheImageList() {
        TClassMonForm::Execute();
        auto* images = TClassMonForm::Instance()->findChild<TLumoImageList*>("illMemList");
        QVERIFY(images);
        QCOMPARE(images->Count(), 2);
        QVERIFY(!TClassMonForm::Instance()->windowIcon().isNull());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestClassMonitor)
#include "tst_ClassMonitor.moc"
