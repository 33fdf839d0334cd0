/*
 * Checks the start view's layout, scrolling, hit testing and active page through the real widget.
 * A helper builds a shown view from a width and a list of button counts, and the tests read
 * positions back from its pages and buttons. Changes made between BeginLayout and EndLayout are
 * laid out together when the bracket closes, so positions are read only after that. Expected
 * values are worked out from margins and gaps of 16 pixels and a button size of 60, so a change to
 * those defaults alters the numbers here.
 */
#include "shell/mainwindow/UIControls.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {
// A start view of the given client width with pages of the given button counts.
std::unique_ptr<TUIDesigner> View(int width, const QList<int>& buttonsPerPage, int height = 600) {
    auto view = std::make_unique<TUIDesigner>();
    view->resize(width, height);
    view->show(); // the viewport takes its size when the view is shown
    view->BeginLayout();
    for (int count : buttonsPerPage) {
        TUIPage* page = view->Pages().Add();
        // The page is already counted, so captions run from 分组1, while the buttons below start at
        // 模块0.
        page->Header().SetCaption(QStringLiteral("分组%1").arg(view->Pages().Count()));
        for (int i = 0; i < count; ++i)
            page->Buttons().Add()->SetCaption(QStringLiteral("模块%1").arg(i));
    }
    view->EndLayout();
    return view;
}

// Buttons in the same row share a top, so the number of different values is the number of rows.
QList<int> Tops(const TUIPage* page) {
    QList<int> tops;
    for (int i = 0; i < page->Buttons().Count(); ++i)
        tops << page->Buttons().Item(i)->Top();
    return tops;
}
} // namespace

class TestUIControls : public QObject {
    Q_OBJECT

private slots:
    void fillingInsideOneBracketLaysOutOnce() {
        auto view = View(400, {});
        // Read after the view is built, because showing and filling it may already have caused
        // layouts.
        const int before = view->LayoutCount();
        view->BeginLayout();
        for (int i = 0; i < 5; ++i)
            view->Pages().Add()->Buttons().Add();
        view->EndLayout();
        QCOMPARE(view->LayoutCount(), before + 1);
        // No page was made active by hand: the first one becomes active by itself.
        QCOMPARE(view->ActivePage(), view->Pages().Item(0));
    }

    void rowsFollowTheClientWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("buttonWidth");
        // Page client width = width - 16 - 16 (view margins) - 16 - 16 (page margins).
        QTest::newRow("narrower than a button: one per row") << 100 << 3 << 3 << 60;
        // 308 - 64 leaves 244, which is three buttons of 60 and four gaps of 16. A fourth button
        // would need 76 more.
        QTest::newRow("exactly three fill a row") << 308 << 3 << 1 << 60;
        QTest::newRow("a fourth starts a row") << 308 << 4 << 2 << 60;
        // 12 pixels more than the exact fit are divided among three buttons, 4 each, which makes
        // them 64 wide.
        QTest::newRow("spare width is shared") << 320 << 3 << 1 << 64;
    }
    void rowsFollowTheClientWidth() {
        QFETCH(int, width);
        QFETCH(int, buttons);
        QFETCH(int, rows);
        QFETCH(int, buttonWidth);
        auto view = View(width, {buttons});
        const TUIPage* page = view->Pages().Item(0);
        QCOMPARE(page->ClientWidth(), width - 64);
        const QList<int> tops = Tops(page);
        QCOMPARE(QSet<int>(tops.begin(), tops.end()).size(), rows);
        QCOMPARE(page->Buttons().Item(0)->Width(), buttonWidth);
        // One gap above the first row, then a row and a gap each time: two rows give 16 + 2 x 76 =
        // 168.
        QCOMPARE(page->Height(), 16 + rows * (60 + 16));
    }

    void pagesStackAndTheContentScrollsWithinBounds() {
        auto view = View(400, {8, 8, 8}, 200);
        view->show();
        const TUIPage* first = view->Pages().Item(0);
        const TUIPage* second = view->Pages().Item(1);
        QCOMPARE(second->Header().Top(), first->Top() + first->Height());
        // MaxPosition is the extent of the content, not the furthest scroll position. That is why
        // the viewport's height is taken off in the checks below.
        QVERIFY(view->MaxPosition().y() > 200);
        // Far more steps than three pages need, so the position must stop at the end and not run
        // past it.
        for (int i = 0; i < 500; ++i)
            view->ScrollLine(true);
        QCOMPARE(view->Position().y(), view->MaxPosition().y() - view->viewport()->height());
        // Header positions are those on screen: 8 at rest, less the distance scrolled.
        QCOMPARE(first->Header().Top(), 8 - view->Position().y());
        for (int i = 0; i < 500; ++i)
            view->ScrollLine(false);
        QCOMPARE(view->Position().y(), 0);
        // The scroll bar has to reach the same end position as scrolling by lines.
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(view->Position().y(), view->MaxPosition().y() - view->viewport()->height());
    }

    // Only the direction of the turn counts, not its size: a delta of -30, -120 or -240 moves by
    // one system step. Turning up at the top leaves the position at 0.
    void wheelScrollsTheSystemLineCount_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("lines");
        QTest::newRow("one notch down") << -120 << 1;
        QTest::newRow("two notches at once") << -240 << 1;
        QTest::newRow("touch pad") << -30 << 1;
        QTest::newRow("up at the top") << 120 << 0;
    }
    void wheelScrollsTheSystemLineCount() {
        QFETCH(int, delta);
        QFETCH(int, lines);
        auto view = View(400, {8, 8, 8}, 200);
        const QPointF at(50, 50);
        // The delta is given as an angle, with the pixel delta left empty, and the event goes
        // straight to the viewport, where the view takes its wheel input.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        // Accepted even when nothing moves, as in the row that turns up at the top.
        QVERIFY(wheel.isAccepted());
        // With a system setting of 3 lines, one step is 3 x 12 = 36 pixels.
        QCOMPARE(view->Position().y(), lines * QApplication::wheelScrollLines() * 12);
    }

    void tabsShowAndHitTestOnlyTheActivePage() {
        auto view = View(500, {2, 3});
        view->SetLayoutStyle(lsTabs);
        view->show();
        TUIPage* first = view->Pages().Item(0);
        TUIPage* second = view->Pages().Item(1);
        // In the tab style the pages lie on top of each other, which is what makes the clicks
        // below a real test.
        QCOMPARE(first->Top(), second->Top());
        QCOMPARE(view->MaxPosition().y(), 8);
        TUIPage* clicked = nullptr;
        view->OnPageClick = [&](TUIDesigner*, TUIPage* page) { clicked = page; };
        // Clicking a header does two things: it activates the page and it reports the click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second->Header().BoundsRect().center());
        QCOMPARE(view->ActivePage(), second);
        QCOMPARE(clicked, second);
        // The first page's buttons lie under the second's, but only the active page answers.
        TUIButton* pressed = nullptr;
        view->OnButtonClick = [&](TUIDesigner*, TUIButton* button) { pressed = button; };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first->Buttons().Item(0)->BoundsRect().center());
        QCOMPARE(pressed, second->Buttons().Item(0));
    }

    void hitTestBoundsExcludeRightAndBottomEdges() {
        auto view = View(400, {1});
        const TUIButton* button = view->Pages().Item(0)->Buttons().Item(0);
        view->UpdateHitTest(button->BoundsRect().topLeft());
        QCOMPARE(view->State(), usButton);
        QCOMPARE(view->HotButton(), button);
        // The left edge plus the width is the first pixel outside the button, so the hot button
        // must be cleared again.
        view->UpdateHitTest(QPoint(button->Left() + button->Width(), button->Top()));
        QCOMPARE(view->State(), usNone);
        QCOMPARE(view->HotButton(), nullptr);
    }

    // With pages A, B and C: deleting the active C passes the activity to B, the page before it.
    // Deleting the active A, which has none before it, passes it to B, now the first. Deleting the
    // last page leaves no active page.
    void removingTheActivePage() {
        auto view = View(400, {1, 1, 1});
        view->SetActivePage(view->Pages().Item(2));
        view->Pages().Delete(2);
        QCOMPARE(view->ActivePage(), view->Pages().Item(1));
        view->SetActivePage(view->Pages().Item(0));
        view->Pages().Delete(0);
        QCOMPARE(view->ActivePage(), view->Pages().Item(0));
        view->Pages().Delete(0);
        QCOMPARE(view->ActivePage(), nullptr);
        QCOMPARE(view->Pages().Count(), 0);
    }

    void picturesScaleDownKeepingProportions_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected"); // relative to the button
        // Halved to fit the width of 60, so 120 x 60 becomes 60 x 30 and stays at the top edge.
        QTest::newRow("larger") << QSize(120, 60) << QRect(0, 0, 60, 30);
        // A small picture is not enlarged: (60 - 32) / 2 puts 14 pixels on its left.
        QTest::newRow("smaller: centred at the top") << QSize(32, 32) << QRect(14, 0, 32, 32);
        QTest::newRow("none: the button's size") << QSize(0, 0) << QRect(0, 0, 60, 60);
    }
    void picturesScaleDownKeepingProportions() {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        auto view = View(308, {1}); // buttons of exactly 60 x 60
        TUIButton* button = view->Pages().Item(0)->Buttons().Item(0);
        QPixmap pixmap(picture);
        // A new pixmap has undefined content until it is filled, and an empty one has nothing to
        // fill.
        if (!picture.isEmpty())
            pixmap.fill(Qt::red);
        button->SetPicture(picture.isEmpty() ? QPixmap() : pixmap);
        QCOMPARE(button->PictureRect(), expected.translated(button->Left(), button->Top()));
    }

    void textListUsesTheWidestCaption() {
        auto view = View(600, {2});
        view->Pages().Item(0)->Buttons().Item(1)->SetCaption(QStringLiteral("一个很长很长很长很长的模块名称"));
        view->SetLayoutStyle(lsText);
        const int widest = QFontMetrics(view->ButtonSetting().Font())
                               .horizontalAdvance(QStringLiteral("一个很长很长很长很长的模块名称"));
        // The widest caption gets 12 pixels of room, and short captions still get a width of 60.
        QCOMPARE(view->CalcOptimalButtonWidth(), std::max(widest + 12, 60));
        // Checked on the button with the short caption: the row height comes from the font, not
        // from the text.
        QCOMPARE(view->Pages().Item(0)->Buttons().Item(0)->Height(),
                 QFontMetrics(view->ButtonSetting().Font()).height() + 8);
    }

    void headerSizeChangeWaitsForTheNextLayout() {
        auto view = View(400, {1});
        const int height = view->Pages().Item(0)->Header().Height();
        // Setting the height alone must not move anything. The old value stands until the resize
        // below brings on a layout.
        view->PageSetting().SetPageHeaderHeight(height + 30);
        QCOMPARE(view->Pages().Item(0)->Header().Height(), height);
        view->resize(420, 600);
        QCOMPARE(view->Pages().Item(0)->Header().Height(), height + 30);
    }
};

QTEST_MAIN(TestUIControls)
#include "tst_UIControls.moc"
