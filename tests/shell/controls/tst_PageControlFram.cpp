/*
 * Drives the paging bar through its own actions, page edit and size box, then checks the page it
 * stands on, the texts it shows and the page calls it fires. Make gives a test a new pager with a
 * known record count and page size, and its handler writes the calls down in FCalls. Tests that
 * set a page or a count directly call UpdateUI before they read the labels and button states. The
 * tests of failing queries put their work inside a TPageQueryScope and throw out of it, to see
 * that the bar keeps its old state.
 */
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/support/BoundaryCapture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {
struct TPageCall {
    int Page;
    TPageActionType Type;
    // QCOMPARE on two lists of calls compares element by element through this, so the number and
    // order of calls count as well as their contents.
    bool operator==(const TPageCall& o) const { return Page == o.Page && Type == o.Type; }
};
} // namespace
// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(TPageCall)

class TestPager : public QObject {
    Q_OBJECT

private:
    // Declared before FPager, so it is destroyed after it: members go in reverse order, and the
    // service outlives the last pager.
    std::unique_ptr<TLumoLocalFormService> FService;
    std::unique_ptr<TPageControlFrame> FPager;
    QList<TPageCall> FCalls;

    // Replaces the pager of the test before, so no state carries over. An index of -1 leaves the
    // size box without a choice, which counts as 20 per page: 95 records then make 5 pages. Index
    // 0 is 10 per page, 1 is 20 and 2 is 50.
    void Make(int records, int sizeIndex = -1) {
        FPager.reset(CreateFrame<TPageControlFrame>());
        FPager->cbCountPerPage()->setCurrentIndex(sizeIndex);
        FPager->SetRecordCount(records);
        FPager->SetOnPageEvent([this](QObject* sender, int page, TPageActionType type) {
            // A failed QCOMPARE returns from the lambda only, so the call is not recorded and the
            // test goes on, already marked as failed.
            QCOMPARE(sender, FPager.get());
            FCalls << TPageCall{page, type};
        });
        FPager->UpdateUI();
        // Drops any call the set-up itself caused, so a test sees just those of its own actions.
        FCalls.clear();
    }
    // Enabled states as four digits in the order first, previous, next, last. Page 1 of 3 gives
    // "0011", page 2 "1111" and page 3 "1100".
    QString Navigation() const {
        QString s;
        for (QAction* a : {FPager->acFirst(), FPager->acPrevious(), FPager->acNextPage(), FPager->acLastPage()})
            s += a->isEnabled() ? '1' : '0';
        return s;
    }

private slots:
    void initTestCase() { FService = std::make_unique<TLumoLocalFormService>(); }
    void init() { FCalls.clear(); }

    void pageArithmetic_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("sizeIndex");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QString>("navigation");
        // With no records the page count is 0, yet the current page is still shown as 1 and every
        // button is off.
        QTest::newRow("no records") << 0 << -1 << 1 << 0 << "0000";
        // 41 records by 20 leave one over after two full pages, so the count rounds up to 3.
        QTest::newRow("41 by 20, page 1") << 41 << 1 << 1 << 3 << "0011";
        QTest::newRow("41 by 20, page 3") << 41 << 1 << 3 << 3 << "1100";
        QTest::newRow("41 by 20, page 2") << 41 << 1 << 2 << 3 << "1111";
        QTest::newRow("no size chosen means 20") << 40 << -1 << 1 << 2 << "0011";
        // 30 by 10 divides evenly and must stay 3: rounding up may not add an empty fourth page.
        QTest::newRow("exact pages of 10") << 30 << 0 << 1 << 3 << "0011";
        QTest::newRow("one page") << 5 << 3 << 1 << 1 << "0000";
    }
    void pageArithmetic() {
        QFETCH(int, records);
        QFETCH(int, sizeIndex);
        QFETCH(int, current);
        QFETCH(int, pageCount);
        QFETCH(QString, navigation);
        Make(records, sizeIndex);
        FPager->SetCurrentPage(current);
        FPager->UpdateUI();
        QCOMPARE(FPager->PageCount(), pageCount);
        QCOMPARE(Navigation(), navigation);
        QCOMPARE(FPager->edtPageIndex()->text(), QString::number(current));
        QCOMPARE(FPager->lbPage2()->text(), QStringLiteral("页，共 %1 页 %2 条").arg(pageCount).arg(records));
        // The page size in this text is read back from the pager, so a wrong size would be caught
        // by the pageCount column rather than here.
        QCOMPARE(FPager->toolTip(), QStringLiteral("共 %1 条记录，每页 %2 条；共 %3 页，当前第 %4 页")
                                        .arg(records)
                                        .arg(FPager->RecordCountPerPage())
                                        .arg(pageCount)
                                        .arg(current));
    }

    void navigationFiresEvents() {
        Make(95); // 5 pages of 20
        FPager->acLastPage()->trigger();
        FPager->acPrevious()->trigger();
        FPager->acFirst()->trigger();
        FPager->acNextPage()->trigger();
        // Each page follows from where the call before left the pager: last is 5, one back is 4,
        // first is 1, one on is 2. Make's handler only records, so the pager itself must take over
        // the new page once the handler has returned.
        QCOMPARE(FCalls, (QList<TPageCall>{{5, ptLast}, {4, ptPrevious}, {1, ptFirst}, {2, ptNext}}));
        QCOMPARE(FPager->CurrentPage(), 2);
        QCOMPARE(FPager->edtPageIndex()->text(), QStringLiteral("2"));
        // No progress may be left open on the form service after the four page turns.
        QCOMPARE(FService->ProgressDepth(), 0);
    }

    void jump_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("warnings");
        // 0 stands for no call expected, which works because pages count from 1.
        QTest::addColumn<int>("firedPage");
        QTest::newRow("valid page") << "4" << QStringList() << 4;
        QTest::newRow("letters") << "abc" << QStringList{"无效的输入"} << 0;
        QTest::newRow("empty") << "" << QStringList{"无效的输入"} << 0;
        QTest::newRow("zero") << "0" << QStringList{"无效的输入"} << 0;
        QTest::newRow("negative") << "-3" << QStringList{"无效的输入"} << 0;
        // One past the 5 pages of 95 records. A number that is too high has its own message,
        // unlike text that is no positive number.
        QTest::newRow("beyond the last page") << "6" << QStringList{"超过最大的页数，请重新输入！"} << 0;
        // The page already shown is valid input, but asks for nothing: no warning and no query.
        QTest::newRow("current page") << "2" << QStringList() << 0;
    }
    void jump() {
        QFETCH(QString, typed);
        QFETCH(QStringList, warnings);
        QFETCH(int, firedPage);
        Make(95);
        FPager->SetCurrentPage(2);
        // Must exist before Return is pressed, so that the warnings the jump raises are collected
        // here.
        TLumoPromptScript prompts;
        FPager->edtPageIndex()->setText(typed);
        QTest::keyClick(FPager->edtPageIndex(), Qt::Key_Return);
        QCOMPARE(prompts.Messages(), warnings);
        for (const TLumoPrompt& p : prompts.Prompts())
            QCOMPARE(p.Caption, QStringLiteral("警告"));
        // After a warning the rejected text stays in the edit, selected, so the next typing
        // replaces it. For the empty row both sides are empty.
        if (!warnings.isEmpty())
            QCOMPARE(FPager->edtPageIndex()->selectedText(), typed);
        if (firedPage) {
            QCOMPARE(FCalls, (QList<TPageCall>{{firedPage, ptJump}}));
            QCOMPARE(FPager->CurrentPage(), firedPage);
        } else {
            QVERIFY(FCalls.isEmpty());
            QCOMPARE(FPager->CurrentPage(), 2);
        }
    }

    void choosingAPageSizeGoesToTheFirstPage() {
        Make(95);
        FPager->SetCurrentPage(3);
        FPager->cbCountPerPage()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it. Both steps together must give a single call.
        emit FPager->cbCountPerPage()->activated(2);
        QCOMPARE(FCalls, (QList<TPageCall>{{1, ptFirst}}));
        QCOMPARE(FPager->RecordCountPerPage(), 50);
        QCOMPARE(FPager->PageCount(), 2);
    }

    void choosingAPageSizeByKeyReQueriesPageOne_data() {
        QTest::addColumn<int>("startPage");
        // Already being on page 1 must not suppress the query, since a new size changes which rows
        // that page holds.
        QTest::newRow("on page 1") << 1;
        QTest::newRow("on page 3") << 3;
    }
    void choosingAPageSizeByKeyReQueriesPageOne() {
        QFETCH(int, startPage);
        Make(95, 1);
        FPager->SetCurrentPage(startPage);
        FPager->show();
        FPager->cbCountPerPage()->setFocus();
        // One step down from index 1 goes from 20 to 50 per page, and 95 records then fill 2
        // pages.
        QTest::keyClick(FPager->cbCountPerPage(), Qt::Key_Down);
        QCOMPARE(FPager->cbCountPerPage()->currentText(), QStringLiteral("50"));
        QCOMPARE(FCalls, (QList<TPageCall>{{1, ptFirst}}));
        QCOMPARE(FPager->CurrentPage(), 1);
        QCOMPARE(FPager->edtPageIndex()->text(), QStringLiteral("1"));
        QCOMPARE(FPager->lbPage2()->text(), QStringLiteral("页，共 2 页 95 条"));
    }

    void withoutHandlerNothingMoves() {
        Make(95);
        // An empty function takes the place of Make's handler. The buttons are enabled on page 1
        // of 5, but with nobody to fetch the rows the pager must not claim another page.
        FPager->SetOnPageEvent({});
        FPager->acNextPage()->trigger();
        FPager->acLastPage()->trigger();
        QCOMPARE(FPager->CurrentPage(), 1);
    }

    // A host's page query that fails leaves the pager as it was, whether or not the query had
    // emptied the grid; only an answer changes it.
    void failedQueryLeavesThePagerAsItWas_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("emptiesTheGrid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("currentPage");
        QTest::newRow("fails after emptying the grid") << true << true << QStringLiteral("页，共 3 页 41 条") << 2;
        QTest::newRow("fails before touching the grid") << true << false << QStringLiteral("页，共 3 页 41 条") << 2;
        QTest::newRow("succeeds") << false << true << QStringLiteral("页，共 1 页 7 条") << 1;
    }
    void failedQueryLeavesThePagerAsItWas() {
        QFETCH(bool, fails);
        QFETCH(bool, emptiesTheGrid);
        QFETCH(QString, shown);
        QFETCH(int, currentPage);
        Make(41, 1);
        FPager->SetCurrentPage(2);
        FPager->UpdateUI();
        QStandardItemModel rows(20, 1);
        const auto query = [&] {
            // Covers the whole query, so it ends at the closing brace after an answer and during
            // unwinding after a throw. In the failing rows nothing else touches the pager before
            // the checks.
            TPageQueryScope scope(FPager.get());
            if (emptiesTheGrid)
                rows.setRowCount(0);
            if (fails)
                throw std::runtime_error("Connect Failed");
            rows.setRowCount(7);
            // The 7 records of the answer fit on one page, so page 2 has to be given up along with
            // the old count.
            FPager->SetCurrentPage(1);
            FPager->SetRecordCount(7);
            FPager->UpdateUI();
        };
        bool failed = false;
        try {
            query();
        } catch (const std::runtime_error&) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        QCOMPARE(FPager->lbPage2()->text(), shown);
        QCOMPARE(FPager->CurrentPage(), currentPage);
        QCOMPARE(FPager->edtPageIndex()->text(), QString::number(currentPage));
        // Page 2 of 3 can go all four ways, while a single page can go nowhere.
        QCOMPARE(Navigation(), fails ? QStringLiteral("1111") : QStringLiteral("0000"));
    }

    // A click on a page button whose query fails leaves the bar on the page it showed, and the
    // next click goes on from there.
    void failedPageKeepsThePager_data() {
        QTest::addColumn<QString>("button");
        // The page the handler must be asked for from page 2 of 3, so next and last both give 3,
        // previous and first both 1.
        QTest::addColumn<int>("asked");
        QTest::newRow("next") << QStringLiteral("acNextPage") << 3;
        QTest::newRow("previous") << QStringLiteral("acPrevious") << 1;
        QTest::newRow("last") << QStringLiteral("acLastPage") << 3;
        QTest::newRow("first") << QStringLiteral("acFirst") << 1;
    }
    void failedPageKeepsThePager() {
        QFETCH(QString, button);
        QFETCH(int, asked);
        Make(41, 1);
        FPager->SetCurrentPage(2);
        FPager->UpdateUI();
        QStandardItemModel rows(20, 1);
        // The handler holds this by reference, so clearing it later lets the second click succeed
        // through the same handler.
        bool fail = true;
        QList<int> asks;
        FPager->SetOnPageEvent([&](QObject*, int page, TPageActionType) {
            asks << page;
            TPageQueryScope scope(FPager.get());
            rows.setRowCount(0);
            if (fail)
                throw std::runtime_error("Connect Failed");
            rows.setRowCount(20);
            FPager->SetCurrentPage(page);
            FPager->UpdateUI();
        });
        auto* action = FPager->findChild<QAction*>(button);
        QVERIFY(action);
        QVERIFY_RAISED_AT_BOUNDARY(action->trigger());
        // The grid's rows stay gone after the failure: it is the pager alone that keeps its state.
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(FPager->lbPage2()->text(), QStringLiteral("页，共 3 页 41 条"));
        QCOMPARE(FPager->edtPageIndex()->text(), QStringLiteral("2"));
        QCOMPARE(FPager->CurrentPage(), 2);
        QCOMPARE(Navigation(), QStringLiteral("1111"));
        fail = false;
        FPager->acNextPage()->trigger();
        // The second click must ask for 3 in every row, which is one on from page 2. Had the
        // failed click on previous moved the pager to 1, it would ask for 2.
        QCOMPARE(asks, (QList<int>{asked, 3}));
        QCOMPARE(FPager->edtPageIndex()->text(), QStringLiteral("3"));
    }

    // Children are found by object name at run time, as failedPageKeepsThePager does with its
    // buttons, so a renamed one would still compile and only fail here.
    void componentsAreNamed() {
        Make(0);
        for (const char* name : {"acMain", "acFirst", "acPrevious", "acNextPage", "acLastPage", "acJump", "btnFirst",
                                 "btnPreviousPage", "btnNextPage", "btnLastPage", "edtPageIndex", "cbCountPerPage",
                                 "lbPage1", "lbPage2", "lblPage3", "lblPage4", "pnlClient", "ilMain"})
            QVERIFY2(FPager->findChild<QObject*>(name), name);
    }

    // However narrow its host, the bar shows every text whole: the page size moves to a second
    // row when one row does not fit, and back when it does.
    void narrowBarShowsEveryTextWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("wide") << 700 << true;
        QTest::newRow("a picker's half") << 330 << false;
    }
    void narrowBarShowsEveryTextWhole() {
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        Make(235, 1);
        FPager->setParent(&host);
        // The pager is the test's: out of the host before the host goes, however the test ends.
        const std::unique_ptr<QWidget, void (*)(QWidget*)> unparent(FPager.get(),
                                                                    [](QWidget* pager) { pager->setParent(nullptr); });
        layout->addWidget(FPager.get());
        host.resize(width, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(FPager->lbPage2()->text(), QStringLiteral("页，共 12 页 235 条"));
        // What a person reads once the bar has settled: the first label cut or outside the bar.
        auto cutLabel = [this] {
            for (QLabel* label : FPager->findChildren<QLabel*>()) {
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                // A label may sit inside a panel, so its position is mapped to the pager before it
                // is compared with the pager's own rectangle.
                const QRect inBar(label->mapTo(FPager.get(), QPoint(0, 0)), label->size());
                if (label->contentsRect().width() < needed || !FPager->rect().contains(inBar))
                    return QStringLiteral("%1: %2 px for %3").arg(label->text()).arg(label->width()).arg(needed);
            }
            // Empty means that no label is cut. Otherwise the text names the label and both
            // widths, and the failed comparison prints it.
            return QString();
        };
        // Each row starts at its own width and then switches to the other, so the size box is seen
        // both moving down and moving back up.
        for (int pass = 0; pass < 2; ++pass) {
            // The layout follows a resize through the event loop, so these checks poll until it
            // has settled.
            QTRY_VERIFY(FPager->width() == host.width());
            QTRY_COMPARE(cutLabel(), QString());
            auto sizeOnPageRow = [this] {
                const int pageRow = FPager->lbPage2()->mapTo(FPager.get(), QPoint(0, 0)).y();
                const int sizeRow = FPager->cbCountPerPage()->mapTo(FPager.get(), QPoint(0, 0)).y();
                // Label and box may differ in height, so equal tops are not required: the box
                // shares the row if it starts above the label's lower edge. With the label at 4
                // and 16 high, a box at 0 shares the row and one at 24 does not.
                return sizeRow < pageRow + FPager->lbPage2()->height();
            };
            QTRY_COMPARE(sizeOnPageRow(), oneRow);
            // Asked again because the box may have changed rows since the check above.
            QCOMPARE(cutLabel(), QString());
            // The other width, then back.
            oneRow = !oneRow;
            host.resize(oneRow ? 700 : 330, 80);
        }
    }
};

QTEST_MAIN(TestPager)
#include "tst_PageControlFram.moc"
