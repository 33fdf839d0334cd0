/*
 * Checks a tool button and an application-wide style patch by their visible effects: pixels,
 * clicks, keys and keyboard focus. A local struct builds a two-tab window, where a double-click on
 * a list row brings the form and its tool bar forward, and counts the runs of two actions. The
 * tests send input and compare counts, signal order and the focus widget. Those that rely on focus
 * first wait for an active window, since focusWidget() reports only focus inside one. The style
 * test takes its patch off at the end, because the application style is shared with the tests
 * after it.
 */
#include "shell/controls/patches/LumoAdvToolButton.h"
#include "shell/controls/patches/LumoShadowDrawPatch.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A list page and a form page in tabs, as the main window opens a form: a double-click on a row of
// the list shows the form's tab, whose tool bar holds the form's buttons.
struct TTabbedForm {
    // Declared first, so destroyed last. addTab makes it the parent of both pages, and its
    // destructor deletes List, Form and the widgets inside them.
    QTabWidget Tabs;
    QStandardItemModel Rows{3, 2};
    QTableView* List = new QTableView;
    QWidget* Form = new QWidget;
    // Takes Form as its parent, so it must stay declared after Form; members are initialised in
    // declaration order, and the buttons below need Bar in the same way.
    QWidget* Bar = new QWidget(Form);
    QAction Agree{QStringLiteral("同意")};
    QAction WorkFlow{QStringLiteral("工作流")};
    TLumoAdvToolButton* AgreeButton = new TLumoAdvToolButton(Bar);
    TLumoAdvToolButton* WorkFlowButton = new TLumoAdvToolButton(Bar);
    int AgreeRuns = 0;
    int WorkFlowRuns = 0;

    TTabbedForm() {
        List->setModel(&Rows);
        // By default a double-click opens a cell editor, which would take the focus that the tests
        // expect on the form's first button.
        List->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto* bar = new QHBoxLayout(Bar);
        AgreeButton->SetAction(&Agree);
        WorkFlowButton->SetAction(&WorkFlow);
        bar->addWidget(AgreeButton);
        bar->addWidget(WorkFlowButton);
        auto* form = new QVBoxLayout(Form);
        form->addWidget(Bar);
        form->addWidget(new QLineEdit(Form), 1);
        Tabs.addTab(List, QStringLiteral("表单查询"));
        Tabs.addTab(Form, QStringLiteral("表单"));
        Tabs.setCurrentIndex(0);
        // The slots capture this, so the struct must stay where it was built while the window
        // lives.
        QObject::connect(List, &QAbstractItemView::doubleClicked, &Tabs, [this] { Tabs.setCurrentIndex(1); });
        QObject::connect(&Agree, &QAction::triggered, &Tabs, [this] { ++AgreeRuns; });
        QObject::connect(&WorkFlow, &QAction::triggered, &Tabs, [this] { ++WorkFlowRuns; });
        Tabs.resize(500, 300);
    }
    // Shown, the list takes the keyboard, and a double-click on a row opens the form.
    bool OpenFormFromRow() {
        Tabs.show();
        Tabs.activateWindow();
        // Without an active window the focus checks mean nothing, so the caller gets false and
        // fails early.
        if (!QTest::qWaitForWindowActive(&Tabs))
            return false;
        List->setFocus();
        const QRect cell = List->visualRect(Rows.index(1, 0));
        // QAbstractItemView reports a double-click only on the index that was pressed before it,
        // so a plain click on the same cell comes first. Cell rectangles are in viewport
        // coordinates, hence the viewport as target.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, cell.center());
        return Tabs.currentIndex() == 1;
    }
};

} // namespace

class TestLumoPatches : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs the slot of the same name without _data once for each row given here. Grey
    // inputs move up by 20 and stop at 255: 100 gives 120, while 240 would give 260 and is capped.
    // The three primaries give different greys, so swapped channels would be noticed. Alpha passes
    // through unchanged.
    void disabledGrey_data() {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("grey");
        QTest::newRow("white stays white") << qRgb(255, 255, 255) << qRgb(255, 255, 255);
        QTest::newRow("black becomes 20") << qRgb(0, 0, 0) << qRgb(20, 20, 20);
        QTest::newRow("light grey caps at 255") << qRgb(240, 240, 240) << qRgb(255, 255, 255);
        QTest::newRow("red") << qRgb(255, 0, 0) << qRgb(90, 90, 90);
        QTest::newRow("green") << qRgb(0, 255, 0) << qRgb(157, 157, 157);
        QTest::newRow("blue") << qRgb(0, 0, 255) << qRgb(46, 46, 46);
        QTest::newRow("transparency kept") << qRgba(0, 0, 0, 0) << qRgba(20, 20, 20, 0);
        QTest::newRow("half transparent") << qRgba(100, 100, 100, 128) << qRgba(120, 120, 120, 128);
    }
    void disabledGrey() {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, grey);
        QCOMPARE(LumoDisabledPixel(pixel), grey);
        // Format_ARGB32 stores colours not multiplied by alpha, so even a fully transparent pixel
        // keeps its exact red, green and blue for the comparison.
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, pixel);
        QCOMPARE(LumoDisabledImage(image).pixel(0, 0), grey);
    }

    void disabledIconsOfTheApplicationTurnGrey() {
        InstallShadowDrawPatch();
        InstallShadowDrawPatch(); // once only
        auto* style = qobject_cast<TLumoShadowDrawStyle*>(QApplication::style());
        QVERIFY(style);
        // A second layer would show up as a patch style whose base is again a patch style, and one
        // removal would then leave the other in place.
        QVERIFY(!qobject_cast<TLumoShadowDrawStyle*>(style->baseStyle()));
        QPixmap black(4, 4);
        black.fill(Qt::black);
        const QIcon icon(black);
        // The icon holds only a normal pixmap, so QIcon asks the application style to make the
        // disabled one. Black turning into 20 shows that the patch did it, and the normal pixmap
        // must stay black.
        QCOMPARE(icon.pixmap(QSize(4, 4), QIcon::Disabled).toImage().pixel(1, 1), qRgb(20, 20, 20));
        QCOMPARE(icon.pixmap(QSize(4, 4), QIcon::Normal).toImage().pixel(1, 1), qRgb(0, 0, 0));
        RemoveShadowDrawPatch();
        QVERIFY(!qobject_cast<TLumoShadowDrawStyle*>(QApplication::style()));
    }

    void styleSchemeTakesTheRoundingAwayUnlessTagIs10_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("rounded");
        QTest::newRow("tag 10 keeps its look") << 10 << true;
        QTest::newRow("tag 0") << 0 << false;
        QTest::newRow("tag 11") << 11 << false;
    }
    void styleSchemeTakesTheRoundingAwayUnlessTagIs10() {
        QFETCH(int, tag);
        QFETCH(bool, rounded);
        TLumoAdvToolButton button;
        // The tag goes in before the scheme, so it is already known when the scheme arrives. With
        // 10 the button stays rounded and does not take the scheme's colour; with 0 or 11 it loses
        // the rounding and takes the colour.
        button.SetTag(tag);
        TLumoToolButtonStyle scheme;
        scheme.Color = QColor(1, 2, 3);
        button.SetComponentStyle(scheme);
        QCOMPARE(button.Rounded(), rounded);
        QCOMPARE(button.ComponentStyle().Color == scheme.Color, !rounded);
        button.resize(40, 20);
        QVERIFY(!button.grab().isNull()); // paints in either look
    }

    void clickFinishesTheEditingFirst() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* panel = new QWidget(&window);
        auto* button = new TLumoAdvToolButton(panel);
        button->setText(QStringLiteral("保存"));
        button->resize(60, 24);
        panel->setMinimumSize(80, 30);
        layout->addWidget(edit);
        layout->addWidget(panel);
        QStringList order;
        connect(edit, &QLineEdit::editingFinished, this, [&] { order << "edit finished"; });
        connect(button, &QToolButton::clicked, this, [&] { order << "click"; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTest::keyClicks(edit, "abc");
        // The edit must lose the focus before clicked is emitted, so that a handler of the click
        // already sees the finished value.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(order, (QStringList{"edit finished", "click"}));
        // The focus ends on the button's parent, not on the button itself.
        QCOMPARE(QApplication::focusWidget(), panel);

        // A press that leaves the button before release is no click and moves nothing.
        edit->setFocus();
        order.clear();
        QTest::mousePress(button, Qt::LeftButton);
        // The point (500, 500) lies far outside the 60 by 24 button. The edit keeps the focus, so
        // editingFinished is not emitted either and the list stays empty.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(500, 500));
        QCOMPARE(order, QStringList{});
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    // The form's tab takes the keyboard focus from the list to its first button: one click on any
    // button of the tool bar runs its action once, the focused one included.
    void firstClickAfterOpeningAFormRunsOnce_data() {
        QTest::addColumn<bool>("focusedButton");
        QTest::newRow("同意, the button the focus went to") << true;
        QTest::newRow("工作流") << false;
    }
    void firstClickAfterOpeningAFormRunsOnce() {
        QFETCH(bool, focusedButton);
        TTabbedForm shown;
        QVERIFY(shown.OpenFormFromRow());
        // This is the starting condition of both rows: opening the tab alone has put the focus on
        // the first button, before any click on the tool bar.
        QCOMPARE(QApplication::focusWidget(), shown.AgreeButton);
        QTest::mouseClick(focusedButton ? shown.AgreeButton : shown.WorkFlowButton, Qt::LeftButton);
        QCOMPARE(shown.AgreeRuns, focusedButton ? 1 : 0);
        QCOMPARE(shown.WorkFlowRuns, focusedButton ? 0 : 1);
        QCOMPARE(QApplication::focusWidget(), shown.Bar);
        // A second click starts with the focus already on the bar and must count once more:
        // WorkFlowRuns goes from 0 to 1 in the first row and from 1 to 2 in the second.
        QTest::mouseClick(shown.WorkFlowButton, Qt::LeftButton);
        QCOMPARE(shown.WorkFlowRuns, focusedButton ? 1 : 2);
    }

    // The space bar on the focused button clicks it once, after the focus went to its parent.
    void spaceOnTheFocusedButtonRunsOnce() {
        TTabbedForm shown;
        QVERIFY(shown.OpenFormFromRow());
        QCOMPARE(QApplication::focusWidget(), shown.AgreeButton);
        // keyClick sends a press and a release, and the pair must add up to a single run although
        // the focus leaves the button on the way.
        QTest::keyClick(shown.AgreeButton, Qt::Key_Space);
        QCOMPARE(shown.AgreeRuns, 1);
        QCOMPARE(QApplication::focusWidget(), shown.Bar);
    }

    // The focus change that ends an editing may disable the action and enable it again (the
    // form's enabled states follow the committed value): the click still runs once.
    void clickRunsOnceWhenTheCommitTogglesTheAction() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* panel = new QWidget(&window);
        QAction action(QStringLiteral("提交"));
        auto* button = new TLumoAdvToolButton(panel);
        button->SetAction(&action);
        panel->setMinimumSize(80, 30);
        layout->addWidget(edit);
        layout->addWidget(panel);
        int runs = 0;
        connect(&action, &QAction::triggered, this, [&runs] { ++runs; });
        // Both changes happen inside the focus change, so the button passes through a disabled
        // state in the middle of its own click and is enabled again before the click goes on.
        connect(edit, &QLineEdit::editingFinished, this, [&action] {
            action.setEnabled(false);
            action.setEnabled(true);
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTest::keyClicks(edit, "12");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);

        // An action the commit leaves disabled is not run.
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
        connect(edit, &QLineEdit::editingFinished, this, [&action] { action.setEnabled(false); });
        edit->setFocus();
        QTest::keyClicks(edit, "3");
        QTest::mouseClick(button, Qt::LeftButton);
        // The count stays at 1: the edit's focus loss disables the action before the click can
        // trigger it.
        QCOMPARE(runs, 1);
    }

    // A button that runs an action is shown, hidden and enabled with it; a hidden action is
    // never offered as a greyed button.
    void buttonFollowsItsAction() {
        QWidget window;
        // The window is also the action's parent, but the action is declared later and so
        // destroyed first; it leaves its parent then and is not deleted twice.
        QAction action(QStringLiteral("删除"), &window);
        auto* button = new TLumoAdvToolButton(&window);
        button->SetAction(&action);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(button->isVisible() && button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("删除"));
        action.setEnabled(false);
        QVERIFY(button->isVisible() && !button->isEnabled());
        // The action is still disabled here, so this covers the case where both states are off:
        // hidden wins over greyed.
        action.setVisible(false);
        QVERIFY(!button->isVisible());
        action.setVisible(true);
        action.setEnabled(true);
        QVERIFY(button->isVisible() && button->isEnabled());
        int runs = 0;
        connect(&action, &QAction::triggered, this, [&runs] { ++runs; });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestLumoPatches)
#include "tst_LumoPatches.moc"
