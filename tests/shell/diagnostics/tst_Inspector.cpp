/*
 * Checks the window inspector, which lists the chain of widgets under a screen point, and the
 * property view, which lists the properties or signals of one object. The inspector tests show a
 * real window, wait until it is exposed and pass the centre of a widget to RefreshAt(); row 0 is
 * then the innermost widget and later rows are its ancestors. The property view is given its
 * object directly and needs no visible window. Both must mask passwords, so the sample form holds
 * known secrets that the tests search for. The unit name tests compare the class to file mapping
 * with the source tree found through LUMO_SOURCE_DIR.
 */
#include "shell/controls/PageControlFram.h"
#include "shell/diagnostics/InspectorFram.h"
#include "shell/diagnostics/InspectorFrm.h"
#include "shell/diagnostics/LumoUnitNames.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

// Gives the inspectors one case of each kind: a unit named by class info, a property that points
// to another object, one that points back to the form itself, and a password held in a plain
// string property.
class TSampleForm : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LumoUnit", "SampleFrm.cpp")
    Q_PROPERTY(QObject* buddy READ buddy)
    Q_PROPERTY(QObject* self READ self)
    Q_PROPERTY(QString adminPassword READ adminPassword)
public:
    TSampleForm() {
        setObjectName("SampleForm");
        setWindowTitle("Sample");
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Edit->setObjectName("edtPassword");
        // The echo mode is what marks this edit as secret. Its text is a fixed string, so a leak
        // into any cell or copied text can be searched for.
        Edit->setEchoMode(QLineEdit::Password);
        Edit->setText("secret-value");
        Label = new QLabel("Hello", this);
        Label->setObjectName("lblHello");
        layout->addWidget(Edit);
        layout->addWidget(Label);
        resize(300, 200);
    }
    QObject* buddy() const { return Label; }
    // Makes a cycle: a view that expanded this property without a check could nest forever.
    QObject* self() { return this; }
    QString adminPassword() const { return "hunter2"; }
    QLineEdit* Edit;
    QLabel* Label;
};

namespace {

// Searches one level only, the children of `parent` or else the top level, for an exact match in
// column 0. Returns null when there is none, so a missing property ends the tests that use the
// result directly.
QTreeWidgetItem* Row(QTreeWidget* list, const QString& name, QTreeWidgetItem* parent = nullptr) {
    const int n = parent ? parent->childCount() : list->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : list->topLevelItem(i);
        if (item->text(0) == name)
            return item;
    }
    return nullptr;
}

// The iterator visits nested items as well as top level ones, and every column is compared, so a
// secret is found wherever it lands.
bool AnyTextContains(QTreeWidget* list, const QString& text) {
    QTreeWidgetItemIterator it(list);
    for (; *it; ++it)
        for (int c = 0; c < list->columnCount(); ++c)
            if ((*it)->text(c).contains(text))
                return true;
    return false;
}

// In screen coordinates, as RefreshAt() looks for the widget under a point of the screen.
QPoint CentreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

} // namespace

class TestInspector : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { TInspectorForm::FreeInstance(); }

    void listRebuildsOnlyForAnotherWidget() {
        TSampleForm form;
        form.move(100, 100);
        form.show();
        // The lookup goes by screen position, so the window has to be on the screen before the
        // first refresh.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ShowWindowInspector();
        TInspectorForm* inspector = TInspectorForm::Instance();
        QVERIFY(inspector);
        // The form starts at x = 100 and is 300 wide, so moving the inspector to x = 700 keeps it
        // from covering the points that are looked up.
        inspector->move(700, 100);

        inspector->RefreshAt(CentreOf(form.Edit));
        const int rebuilt = inspector->RebuildCount();
        QTreeWidget* list = inspector->lvInfoList();
        // The edit and the form that holds it: the chain ends at the top level window.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("QLineEdit"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("edtPassword"));
        QCOMPARE(list->topLevelItem(0)->text(4), QString::fromLatin1(kInspectorMask));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("TSampleForm"));
        // The unit comes from the "LumoUnit" class info of the form.
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("SampleFrm.cpp"));
        QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("Sample"));
        QCOMPARE(list->currentItem(), list->topLevelItem(1)); // the first "Form" row
        QCOMPARE(inspector->RowControl(0), form.Edit);
        QVERIFY(!inspector->Text().contains("secret"));
        const QString position = inspector->edtInfo()->text();
        QVERIFY(position.startsWith(QStringLiteral("位置：")));

        // Two pixels right and one down is still inside the edit: the position text must follow
        // the mouse while the list stays as built, which keeps the user's selection and scroll
        // position.
        inspector->RefreshAt(CentreOf(form.Edit) + QPoint(2, 1));
        QCOMPARE(inspector->RebuildCount(), rebuilt);
        QVERIFY(inspector->edtInfo()->text() != position);

        inspector->RefreshAt(CentreOf(form.Label));
        // Another widget under the point causes exactly one rebuild.
        QCOMPARE(inspector->RebuildCount(), rebuilt + 1);
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("Hello"));
    }

    void copyFromTheListTakesEveryRow() {
        TSampleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ShowWindowInspector();
        TInspectorForm* inspector = TInspectorForm::Instance();
        inspector->RefreshAt(CentreOf(form.Edit));
        QTreeWidget* list = inspector->lvInfoList();
        list->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), inspector->Text());
        // The line break proves that more than one row was copied.
        QVERIFY(QApplication::clipboard()->text().contains('\n'));
    }

    void autoRefreshSwitchesTheTimer() {
        ShowWindowInspector();
        TInspectorForm* inspector = TInspectorForm::Instance();
        inspector->cbAutoRefresh()->setChecked(true);
        // The check box alone drives the timer, so its state and the timer's must agree after each
        // switch.
        QVERIFY(inspector->tmRefresh()->isActive());
        inspector->cbAutoRefresh()->setChecked(false);
        QVERIFY(!inspector->tmRefresh()->isActive());
    }

    void propertyViewMasksPasswords() {
        TSampleForm form;
        TInspectorFrame frame;
        frame.SetObject(form.Edit);
        QTreeWidget* list = frame.List();
        // QLineEdit publishes its content through two properties, and displayText would at least
        // give away the length, so both are masked.
        QCOMPARE(Row(list, "text")->text(1), QString::fromLatin1(kInspectorMask));
        QCOMPARE(Row(list, "displayText")->text(1), QString::fromLatin1(kInspectorMask));
        QCOMPARE(Row(list, "echoMode")->text(1), QStringLiteral("Password"));
        QCOMPARE(Row(list, "text")->text(2), QStringLiteral("QString"));
        // A line edit shows the I-beam cursor by default; cursors are listed by name, not by
        // number.
        QCOMPARE(Row(list, "cursor")->text(1), QStringLiteral("crIBeam"));
        QCOMPARE(Row(list, "enabled")->text(1), QStringLiteral("True"));
        QVERIFY(Row(list, "objectName")->font(0).bold());
        QVERIFY(!AnyTextContains(list, "secret"));
        list->setCurrentItem(Row(list, "text"));
        QCOMPARE(frame.StatPanel()->text(), QStringLiteral(" Type: QString"));

        frame.SetObject(&form);
        // The form has no echo mode, so nothing but the property's name marks this value as
        // secret.
        QCOMPARE(Row(list, "adminPassword")->text(1), QString::fromLatin1(kInspectorMask));
        QVERIFY(!AnyTextContains(list, "hunter2"));
    }

    void objectRowsExpandAndCollapse() {
        TSampleForm form;
        TInspectorFrame frame;
        frame.SetObject(&form);
        QTreeWidget* list = frame.List();
        QTreeWidgetItem* self = Row(list, "self");
        // The property leads back to the object already on view, so it gets no expander and the
        // cycle cannot be opened.
        QCOMPARE(self->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QTreeWidgetItem* buddy = Row(list, "buddy");
        QCOMPARE(buddy->text(1), QStringLiteral("(QLabel)"));
        // The children are built only on expansion, so the indicator has to be forced; otherwise a
        // row that is still empty could not be opened.
        QCOMPARE(buddy->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        buddy->setExpanded(true);
        QTreeWidgetItem* text = Row(list, "text", buddy);
        QVERIFY(text);
        QCOMPARE(text->text(1), QStringLiteral("Hello"));
        // Column 3 holds the nesting level, 1 for a property of an expanded object.
        QCOMPARE(text->text(3), QStringLiteral("1"));
        buddy->setExpanded(false);
        // Collapsing deletes the child items, so `text` must not be used from here on. `buddy`
        // itself stays valid and fills again on the next expansion.
        QCOMPARE(buddy->childCount(), 0);
        buddy->setExpanded(true);
        QVERIFY(Row(list, "text", buddy));
    }

    void eventsTabListsSignals() {
        TSampleForm form;
        TInspectorFrame frame;
        frame.SetObject(form.Edit);
        // Tab 1 refills the same list with signals in place of properties and keeps the inspected
        // object.
        frame.TabControl()->setCurrentIndex(1);
        QVERIFY(Row(frame.List(), "textChanged(QString)"));
        QVERIFY(!Row(frame.List(), "text"));
        QCOMPARE(frame.Object(), form.Edit);
    }

    void cursorNames_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("name");
        QTest::newRow("arrow") << int(Qt::ArrowCursor) << "crArrow";
        QTest::newRow("hand") << int(Qt::PointingHandCursor) << "crHandPoint";
        QTest::newRow("wait") << int(Qt::WaitCursor) << "crHourGlass";
        QTest::newRow("blank") << int(Qt::BlankCursor) << "crNone";
        // A shape without a name in the table falls back to its number, 17 for Qt::OpenHandCursor.
        QTest::newRow("outside the table") << int(Qt::OpenHandCursor) << "cursor 17";
    }
    void cursorNames() {
        QFETCH(int, shape);
        QFETCH(QString, name);
        QCOMPARE(TInspectorFrame::CursorName(shape), name);
    }

    void unitOfAFrameOfTheSystem() {
        // Declared before the window, so it is destroyed after the window and the frame in it.
        TLumoLocalFormService service;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        TPageControlFrame* pager = CreateFrame<TPageControlFrame>(&window);
        layout->addWidget(pager);
        window.resize(600, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShowWindowInspector();
        TInspectorForm* inspector = TInspectorForm::Instance();
        inspector->RefreshAt(CentreOf(pager->edtPageIndex()));
        // Searched by class name, so the test does not depend on how many containers lie between
        // the edit and the frame.
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < inspector->lvInfoList()->topLevelItemCount(); ++i)
            if (inspector->lvInfoList()->topLevelItem(i)->text(1) == QLatin1String("TPageControlFrame"))
                row = inspector->lvInfoList()->topLevelItem(i);
        QVERIFY(row);
        QCOMPARE(row->text(3), QStringLiteral("PageControlFram.cpp"));
        QCOMPARE(inspector->lvInfoList()->topLevelItem(0)->text(3), QStringLiteral("qlineedit.h")); // a Qt line edit
    }

    void unitOfEveryControlClass_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("unit");
        QTest::newRow("grid") << "TLumoDBGrid"
                              << "LumoDBGridEh.cpp";
        QTest::newRow("hint edit") << "THintEdit"
                                   << "HintEdit.cpp";
        QTest::newRow("start view designer") << "TUIDesigner"
                                             << "UIControls.cpp";
        QTest::newRow("overlay panel") << "TWin8Panel"
                                       << "LumoModalPanel.cpp";
        QTest::newRow("tool button") << "TLumoAdvToolButton"
                                     << "LumoAdvToolButton.cpp";
        QTest::newRow("shape button") << "TPngShapeButton"
                                      << "PngShapeButton.cpp";
        QTest::newRow("shadow") << "TLumoShadowBox"
                                << "LumoShadowBox.cpp";
        QTest::newRow("edit button") << "TEditButton"
                                     << "LumoAdvEditBtn.cpp";
        QTest::newRow("smooth button") << "TAdvSmoothButton"
                                       << "LumoAdvSmoothButton.cpp";
        QTest::newRow("Qt edit") << "QLineEdit"
                                 << "qlineedit.h";
        QTest::newRow("Qt date edit") << "QDateEdit"
                                      << "qdatetimeedit.h";
        QTest::newRow("Qt tree") << "QTreeWidget"
                                 << "qtreewidget.h";
        QTest::newRow("Qt combo box list") << "QComboBoxPrivateContainer"
                                           << "qcombobox_p.h";
        // A name that starts with neither T nor Q gives an empty unit, not a guess.
        QTest::newRow("no class of either") << "lowercase"
                                            << "";
    }

    // Each class names the file that declares it, and that file is one of the sources.
    void unitOfEveryControlClass() {
        QFETCH(QString, className);
        QFETCH(QString, unit);
        QCOMPARE(LumoUnitFileName(className), unit);
        // Only the T classes have their source in this tree; for Qt classes and unknown names the
        // mapping alone is checked.
        if (!className.startsWith(QLatin1Char('T')))
            return;
        const QString root = qEnvironmentVariable("LUMO_SOURCE_DIR");
        QDirIterator it(root + QStringLiteral("/shell"), {unit}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(it.hasNext(), qPrintable(unit));
        // Drops the four characters of ".cpp": "HintEdit.cpp" becomes "HintEdit" and then
        // "HintEdit.h" in the same folder.
        QFile header(it.next().chopped(4) + QStringLiteral(".h"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        // The space after the name keeps a longer class name with the same start from matching.
        QVERIFY(QString::fromUtf8(header.readAll()).contains(QStringLiteral("class %1 ").arg(className)));
    }

    // A control's row gets image 1, its name, unit, text and the control; an inner window of a
    // Qt control (a scroll area's viewport) image 0 and its class only.
    void innerPartsOfAControlAreNoControls() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setObjectName("sbxMain");
        layout->addWidget(area);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShowWindowInspector();
        TInspectorForm* inspector = TInspectorForm::Instance();
        // The viewport covers the middle of the scroll area, so it becomes row 0 and the area
        // itself row 1.
        inspector->RefreshAt(CentreOf(area->viewport()));
        QTreeWidget* list = inspector->lvInfoList();
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("QWidget"));
        QCOMPARE(inspector->RowImageIndex(0), 0);
        for (int cell = 2; cell <= 4; ++cell)
            QCOMPARE(list->topLevelItem(0)->text(cell), QString());
        // No control is attached to an inner part, so code that uses RowControl() has to expect
        // null.
        QCOMPARE(inspector->RowControl(0), nullptr);
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("sbxMain"));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("qscrollarea.h"));
        QCOMPARE(inspector->RowImageIndex(1), 1);
        QCOMPARE(inspector->RowControl(1), area);
        // Row 2 is the top level window, which counts as a control even without an object name.
        QCOMPARE(inspector->RowImageIndex(2), 1);
    }

    // Every frame and form class declared in the sources: the unit column names its header's unit.
    void everyFrameAndFormNamesItsUnit() {
        const QString root = qEnvironmentVariable("LUMO_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "LUMO_SOURCE_DIR");
        // Matches a class at the start of a line whose name begins with T and ends in Frame or
        // Form. Since [^;{]* cannot cross a semicolon or brace, "class TInspectorForm : public
        // QWidget" gives TInspectorForm, while the forward declaration "class TInspectorForm;"
        // gives nothing.
        const QRegularExpression declaration(QStringLiteral("^class (T\\w+(?:Frame|Form))\\b[^;{]*:\\s*public"),
                                             QRegularExpression::MultilineOption);
        int seen = 0;
        for (const QString folder : {QStringLiteral("shell"), QStringLiteral("modules")}) {
            QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                // The expected unit follows from the header alone: InspectorFrm.h gives
                // InspectorFrm.cpp.
                const QString unit = QFileInfo(path).completeBaseName() + QStringLiteral(".cpp");
                auto matches = declaration.globalMatch(text);
                while (matches.hasNext()) {
                    const QString className = matches.next().captured(1);
                    // The class name is added to both sides only so that a failure message tells
                    // which class is wrong.
                    QCOMPARE(LumoUnitFileName(className) + QLatin1Char(' ') + className,
                             unit + QLatin1Char(' ') + className);
                    ++seen;
                }
            }
        }
        // Guards against an empty pass: with a wrong folder or a pattern that no longer matches,
        // the loop would compare nothing. The message gives the number found.
        QVERIFY2(seen > 40, qPrintable(QString::number(seen)));
    }

    // With no add-in to take the request, SendToIde() has to report failure by returning false.
    void nothingToSendWithoutTheAddIn() { QVERIFY(!TInspectorForm::SendToIde("SampleFrm.cpp", 13)); }
};

QTEST_MAIN(TestInspector)
#include "tst_Inspector.moc"
