/*
 * Drives the card query frame as a user would and checks both what it sends and what it shows. A
 * local server, shared by the whole run, supplies two cards and a region list and records the
 * request bodies. Before a test row, init clears those records and opens a fresh frame, which
 * sends its first page query itself, so a card request count of 1 means that nothing further was
 * sent. Tests then type, click, trigger actions or call the frame directly, while a prompt script
 * created beforehand answers its questions and keeps their texts. Expected SQL conditions are
 * compared as exact text, blanks included.
 */
#include "modules/query/CardQueryFram.h"

#include "QueryFrameServer.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/query/CardQueryGrid.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/support/BoundaryCapture.h"
#include "tests/support/PageQueryFailure.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using json = nlohmann::ordered_json;
using namespace CardQueryGrid;

namespace {

const QByteArray CardPath = TQueryFrameServer::OlderPath("data/owner/card");
const QByteArray StatePath = TQueryFrameServer::OlderPath("data/changecardstate");
const QByteArray CountryPath = TQueryFrameServer::OlderPath("data/changecardcountry");
const QByteArray RemarkPath = TQueryFrameServer::ApiPath("querycardapplyinfo");
// Put into the session once in initTestCase; page queries and state changes must carry it as
// UserId.
constexpr int kUser = 77;

// Two cards chosen as opposites, since tests address them by row. Row 0 has a holder, no sell
// date, statuses 1 and the return flag set; row 1 has an empty holder, a sell date, statuses 2 and
// no return flag. Changing a value here shifts the expectations of the display, editing and export
// tests.
json Cards() {
    return json::array({{{"id", 12},
                         {"card_devicenum", "HX12"},
                         {"card_state_id", int(dstUse)},
                         {"card_use", int(gduTrial)},
                         {"card_type", int(gdtNet)},
                         {"country_name", "华东"},
                         {"user_name", "张三"},
                         {"estimate_return_time", nullptr},
                         {"sell_date", nullptr},
                         {"card_statuses", 1},
                         {"return_card_flag", 1}},
                        {{"id", 13},
                         {"card_devicenum", "HX13"},
                         {"card_state_id", int(dstInit)},
                         {"card_use", int(gduGeneric)},
                         {"card_type", int(gdtLocal)},
                         {"country_name", "海外"},
                         {"user_name", ""},
                         {"estimate_return_time", nullptr},
                         {"sell_date", "2026-05-01 08:00:00"},
                         {"card_statuses", 2},
                         {"return_card_flag", 0}}});
}

// Month and day pairs, both in 2026. The second date is the last day included: the conditions
// built from it run to 23:59:59 of that day.
TCardQueryFilter::TRange Range(int m1, int d1, int m2, int d2) {
    return {platform::TDateTime::FromDate(2026, m1, d1), platform::TDateTime::FromDate(2026, m2, d2)};
}

} // namespace

// Lets a filter travel as a test data column through QVariant. It has to stand at global scope,
// ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(TCardQueryFilter)

class TestCardQueryFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TQueryFrameServer> FServer;
    // Owned by the test: Open assigns it and cleanup deletes it. A test that wants another frame
    // must delete this one before calling Open again.
    TCardQueryFrame* FFrame = nullptr;

    // Body of the newest card request. Right after init that is the query sent by opening the
    // frame, so a test must act first if it wants to see its own query.
    json LastQuery() const { return FServer->LastBody(CardPath); }
    // The frame on screen, a click and a double-click on the card state of the row; answers the
    // cell's open list (null when none opened).
    QComboBox* OpenStateList(int ARow) { return OpenCellList(ARow, colCardStateId); }
    QComboBox* OpenCellList(int ARow, int AColumn) {
        QWidget* window = FFrame->window();
        // The clicks below go to the middle of the cell's rectangle, so the window has to be large
        // enough for that point to lie inside the viewport.
        window->resize(1400, 900);
        window->show();
        window->activateWindow();
        // Mouse and focus handling need an active window. Without one the helper returns null,
        // which callers check before they use the list.
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        QTableView* grid = FFrame->dgCards();
        const QModelIndex cell = grid->model()->index(ARow, AColumn);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // An open editor counts as the index widget of its cell. The cast also gives null when the
        // cell has no editor or one that is not a combo box.
        return qobject_cast<QComboBox*>(grid->indexWidget(cell));
    }
    // Roles go into the session before the frame is created, so that its rights are worked out for
    // them. UpdateUI then fills the lists and sends the first page query.
    void Open(TLumoUserRoleTypeSet ARoles) {
        TLumoSessionManager::Instance()->SetUserRoleTypes(ARoles);
        FFrame = CreateFrame<TCardQueryFrame>(FServer->Host());
        FFrame->UpdateUI();
    }

private slots:
    // Region list, card page and remark answers are set once here and stay for the run. The server
    // claims 45 records but delivers two rows, which gives the pager a second page to go to. One
    // region has a code and the other an empty one, so both forms of the list text occur.
    void initTestCase() {
        FServer = std::make_unique<TQueryFrameServer>();
        TLumoSessionManager::Instance()->SetUserId(kUser);
        FServer->AnswerTransport(
            TQueryFrameServer::OlderPath("data/countyinfo"),
            {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}, {"CountryCode", "HD"}},
                                          {{"CountryID", 9}, {"CountryName", "海外"}, {"CountryCode", ""}}})}});
        FServer->AnswerTransport(CardPath, {{"DataSetStream", TableText(Cards())}, {"RecordCount", 45}});
        FServer->AnswerTransport(RemarkPath, {{"CardApplyFormCode", "SQ-1"}, {"CardApplyRemark", "急用"}});
    }
    // Clearing comes before Open so that the opening query is counted. The two change answers are
    // set again here because tests replace the state answer with a refusal or an error, which
    // would otherwise leak into the next test.
    void init() {
        FServer->ClearRequests();
        FServer->AnswerTransport(StatePath, {{"Result", true}});
        FServer->AnswerTransport(CountryPath, {{"Result", true}});
        Open({urAdmin});
    }
    void cleanup() { delete FFrame; }
    void cleanupTestCase() { FServer.reset(); }

    // The first text column is the complete condition, the other four are the parts sent
    // separately. Parts join with " and " in the order card, region, holder, numbers; an unset
    // part is an empty string and adds no joiner.
    void conditions_data() {
        QTest::addColumn<TCardQueryFilter>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("range");
        TCardQueryFilter f;
        // Holder and department are always matched, on '%%' when empty.
        const QString anyone = "user_name like '%%' and department like '%%'";
        QTest::newRow("empty") << f << anyone << QString() << anyone << QString() << QString();
        // Outer blanks are trimmed, a quote is doubled and a backslash is doubled, so the name
        // O'Br\ien becomes O''Br\\ien between the percent signs and cannot end the SQL string
        // early.
        f.UserName = QStringLiteral(" O'Br\\ien ");
        f.Department = QStringLiteral("研'发");
        QTest::newRow("holder and department are literals")
            << f << "user_name like '%O''Br\\\\ien%' and department like '%研''发%'" << QString()
            << "user_name like '%O''Br\\\\ien%' and department like '%研''发%'" << QString() << QString();
        // Starts from an empty filter again, otherwise the holder and department of the previous
        // row would carry over into this one.
        f = {};
        f.CardUse = 3;
        f.CardType = 1;
        f.SellTime = Range(1, 1, 1, 31);
        // False is a condition of its own and not the same as unset: it asks for bit 0 clear and
        // also accepts rows whose statuses are NULL. Left unset, as in the first row, it adds
        // nothing.
        f.Atonable = false;
        f.CardState = 4;
        const QString card = "card_use = 3 and card_type = 1 and sell_date between '2026-01-01' and '2026-01-31 "
                             "23:59:59' and ((card_statuses & 000001) = 0 OR card_statuses is NULL)";
        // The state closes the card part, but in the complete condition it moves behind holder and
        // department. The two texts therefore differ in order and not just in length.
        QTest::newRow("use, type, range, not re-issuable, state last")
            << f << card + " and " + anyone + " and card_state_id = 4" << card + " and card_state_id = 4" << anyone
            << QString() << QString();
        f = {};
        // Single numbers are gathered into the in-list ahead of the spans, whatever the typed
        // order: 5-7,3 gives 3 first and then between 5 and 7. The doubled blank after "or" and
        // the one before the bracket belong to the expected text.
        f.DeviceNums = QStringLiteral(" 5-7,3 ");
        f.CountryName = QStringLiteral("华东");
        f.InitTime = Range(2, 1, 2, 2);
        f.Atonable = true;
        const QString initCard =
            "init_time between '2026-02-01' and '2026-02-02 23:59:59' and (card_statuses & 000001) = 1";
        const QString range = "(id in (3) or  id between 5 and 7 )";
        QTest::newRow("numbers, region and init time")
            << f << initCard + " and country_name like '%华东%' and " + anyone + " and " + range << initCard << anyone
            << "country_name like '%华东%'" << range;
    }
    // BuildConditions works from the filter alone, so the rows need no typing and no request.
    // QTEST compares each part with the data column named in its second argument.
    void conditions() {
        QFETCH(TCardQueryFilter, filter);
        const TCardQueryConditions c = TCardQueryFrame::BuildConditions(filter);
        QTEST(c.Search, "search");
        QTEST(c.Card, "card");
        QTEST(c.User, "user");
        QTEST(c.Country, "country");
        QTEST(c.CardRange, "range");
    }

    // Nothing is triggered here: the body checked is that of the query sent by Open. Pages count
    // from 1, and the table holds the two delivered rows, not the 45 reported.
    void firstPageForTheSignedInUser() {
        const json body = LastQuery();
        QCOMPARE(body["UserId"].get<int>(), kUser);
        QCOMPARE(body["ListAll"].get<bool>(), true);
        QCOMPARE(body["UseRecoverTable"].get<bool>(), false);
        QCOMPARE(body["CurrentPage"].get<int>(), 1);
        QCOMPARE(FFrame->mtCards()->RecordCount(), 2);
        // A region with a code is listed as code, dash and name; one with an empty code is listed
        // by name alone, without a leading dash.
        QCOMPARE(FFrame->cbCountry()->itemText(0), QStringLiteral("HD-华东"));
        QCOMPARE(FFrame->cbCountry()->itemText(1), QStringLiteral("海外"));
        QCOMPARE(FFrame->cbCardState()->count(), 21);
        QCOMPARE(FFrame->mtCardState()->RecordCount(), 21);
        // Row 1 of the region table, column 0, is the id that a region change sends for the second
        // list entry.
        QCOMPARE(FFrame->mtCardCountry()->AsInteger(1, 0), 9);
    }

    // Rows and columns refer to Cards(). Each pair of rows sets a value against its opposite, so a
    // text that ignored the data would fail one of the two.
    void displayTexts_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("counter of the number") << 0 << int(colDeviceNum) << "12";
        // The card's return time is null in both rows. With a holder the grid shows this fixed
        // time, without one it shows nothing.
        QTest::newRow("return time of a held card") << 0 << int(colEstimateReturnTime) << "2019-12-31 23:59:59";
        QTest::newRow("no return time without holder") << 1 << int(colEstimateReturnTime) << "";
        QTest::newRow("re-issuable") << 0 << int(colCardStatuses) << "可补锁";
        // Only bit 0 decides: statuses 2 is not zero, yet 2 & 1 is 0, so the card counts as not
        // re-issuable.
        QTest::newRow("bit 0 clear") << 1 << int(colCardStatuses) << "不可补锁";
        QTest::newRow("returned") << 0 << int(colReturnCardFlag) << "已退锁";
        QTest::newRow("not returned") << 1 << int(colReturnCardFlag) << "";
        QTest::newRow("unset sell date") << 0 << int(colSellDate) << "";
        QTest::newRow("sell date") << 1 << int(colSellDate) << "2026-05-01 08:00:00";
        // The card data has no remark field; the cell shows the same fixed word for a card without
        // a holder too.
        QTest::newRow("remark") << 1 << int(colApplyRemark) << "备注";
    }
    // Reads through the grid's model, because the texts are made there; the page table itself
    // keeps the raw values.
    void displayTexts() {
        QFETCH(int, row);
        QFETCH(int, column);
        QTEST(FFrame->dgCards()->model()->index(row, column).data().toString(), "text");
    }

    // What is typed into the number box and sent with 查询: a box of blanks names no card.
    void typedNumbersAndHolder_data() {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("range"); // empty: refused, nothing sent
        // Blanks differ from an untouched box: an empty box simply adds no number condition and
        // the query goes out, as the range test below relies on.
        QTest::newRow("only blanks") << "   " << QString();
        QTest::newRow("letters") << "abc" << QString();
        QTest::newRow("a number among blanks") << " 12 "
                                               << "(id in (12))";
    }
    // Types with key events and clicks the button, so the path from the box through the button to
    // the request is covered, whereas the next test sets the text and triggers the action.
    void typedNumbersAndHolder() {
        QFETCH(QString, numbers);
        QFETCH(QString, range);
        TLumoPromptScript prompts;
        QTest::keyClicks(FFrame->edtDeviceNum(), numbers);
        QTest::mouseClick(FFrame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        if (range.isEmpty()) {
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("无效的输入！")});
            // The one request is the page loaded when the frame opened; the refused search added
            // none.
            QCOMPARE(FServer->Count(CardPath), 1);
            return;
        }
        QVERIFY(prompts.Messages().isEmpty());
        QCOMPARE(JsonValueText(LastQuery()["CardRangeCondition"]), range);
        QCOMPARE(JsonValueText(LastQuery()["UserCondition"]),
                 QStringLiteral("user_name like '%%' and department like '%%'"));
    }

    // A refusal must not block the frame: with the text corrected, the same action sends the query
    // and is still enabled afterwards.
    void invalidNumbersAreRefused() {
        TLumoPromptScript prompts;
        FFrame->edtDeviceNum()->setText(QStringLiteral("abc"));
        FFrame->acSearch()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("无效的输入！")});
        QCOMPARE(FServer->Count(CardPath), 1);
        FFrame->edtDeviceNum()->setText(QStringLiteral("12"));
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastQuery()["CardRangeCondition"]), QStringLiteral("(id in (12))"));
        QVERIFY(FFrame->acSearch()->isEnabled());
    }

    // Going to the next page reads the filter again. With the filter unchanged it goes from 1 to
    // 2; once the holder has been edited, the same action sends page 1 with the new condition,
    // since page 3 of the old result would mean nothing for the new one.
    void changedFilterReturnsToFirstPage() {
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastQuery()["CurrentPage"].get<int>(), 2);
        FFrame->edtUser()->setText(QStringLiteral("张"));
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastQuery()["CurrentPage"].get<int>(), 1);
        QCOMPARE(JsonValueText(LastQuery()["UserCondition"]),
                 QStringLiteral("user_name like '%张%' and department like '%%'"));
        // The list position equals the numeric state value, so the enum value serves as index here
        // and comes back as card_state_id in the condition.
        FFrame->cbCardState()->setCurrentIndex(int(dstUse));
        FFrame->acSearch()->trigger();
        QVERIFY(JsonValueText(LastQuery()["CardCondition"])
                    .endsWith(QStringLiteral("card_state_id = %1").arg(int(dstUse))));
    }

    // The chosen last day is searched up to its final second. Clearing drops the range and brings
    // back the caption in the box, but sends no query; the next search has to be started by the
    // user.
    void rangeEditAndClear() {
        FFrame->edtSellTime()->SetRange(platform::TDateTime::FromDate(2026, 3, 1),
                                        platform::TDateTime::FromDate(2026, 3, 2));
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastQuery()["CardCondition"]),
                 QStringLiteral("sell_date between '2026-03-01' and '2026-03-02 23:59:59'"));
        const int before = FServer->Count(CardPath);
        FFrame->acClear()->trigger();
        QCOMPARE(FServer->Count(CardPath), before);
        QCOMPARE(FFrame->edtSellTime()->text(), QStringLiteral("销售时间"));
        QVERIFY(!FFrame->edtSellTime()->HasRange());
    }

    // Row 0 starts in state dstUse. An empty message means that no result prompt is expected. The
    // row answered No has a server that would agree, so the unchanged state can only come from the
    // answer.
    void stateChange_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("serverResult");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stateAfter");
        QTest::newRow("agreed") << IDYES << true << 1 << "修改成功" << int(dstStopUse);
        QTest::newRow("refused by the server") << IDYES << false << 1 << "修改失败" << int(dstUse);
        QTest::newRow("answered No") << IDNO << true << 0 << "" << int(dstUse);
    }
    // ChangeRowCardState asks first, sends after Yes, then reports the result. The table takes the
    // new state only if the server's Result is true, which is why two of the three rows end in
    // dstUse.
    void stateChange() {
        QFETCH(int, answer);
        QFETCH(bool, serverResult);
        QFETCH(QString, message);
        FServer->AnswerTransport(StatePath, {{"Result", serverResult}});
        TLumoPromptScript prompts({answer});
        FFrame->ChangeRowCardState(0, dstStopUse);
        QCOMPARE(prompts.Messages().first(), QStringLiteral("请确认是否要修改锁状态"));
        QTEST(FServer->Count(StatePath), "requests");
        // After a No there is no request, so there is no body to look at.
        if (!message.isEmpty()) {
            QCOMPARE(prompts.Messages().last(), message);
            const json body = FServer->LastBody(StatePath);
            QCOMPARE(body["CardId"].get<int>(), 12);
            QCOMPARE(body["CardState"].get<int>(), int(dstStopUse));
            QCOMPARE(body["UserId"].get<int>(), kUser);
        }
        QTEST(int(FFrame->mtCards()->AsInteger(0, colCardStateId)), "stateAfter");
    }

    // Commits through the delegate directly, without key presses or an active window. This checks
    // that the delegate leads to the same question and request as a change made by a user.
    void stateChosenInTheGridEditor() {
        QAbstractItemView* grid = FFrame->dgCards();
        const QModelIndex cell = grid->model()->index(1, colCardStateId);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // The delegate's list is found by its object name, so renaming it in the grid breaks this
        // test.
        auto* editor = grid->findChild<QComboBox*>(QStringLiteral("card_state"));
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), DeviceStateTypeNames()[dstInit]);
        editor->setCurrentIndex(int(dstPreSale));
        // Created before the commit, because setModelData itself raises the confirmation.
        TLumoPromptScript prompts({IDYES});
        grid->itemDelegateForColumn(colCardStateId)->setModelData(editor, grid->model(), cell);
        QCOMPARE(FServer->LastBody(StatePath)["CardId"].get<int>(), 13);
        QCOMPARE(FServer->LastBody(StatePath)["CardState"].get<int>(), int(dstPreSale));
        QCOMPARE(cell.data().toString(), DeviceStateTypeNames()[dstPreSale]);
    }

    // A person double-clicks the state cell, picks a state and presses Enter; the server fails
    // the change. The failure goes to the application's handler and the grid keeps taking edits.
    void failedStateChangeLeavesTheGridEditable() {
        QTableView* grid = FFrame->dgCards();
        const QModelIndex cell = grid->model()->index(1, colCardStateId);
        // Opens the list anew, picks a state and presses Enter. True means the editor is gone from
        // the cell; closing is waited for because the view removes an editor through the event
        // loop. False means that no list opened or that it stayed open.
        auto chooseState = [&](int AState) {
            QComboBox* editor = OpenStateList(1);
            if (!editor)
                return false;
            editor->setCurrentIndex(AState);
            QTest::keyClick(editor, Qt::Key_Return);
            return QTest::qWaitFor([&] { return !grid->indexWidget(cell); });
        };
        FServer->Answer(StatePath, 500);
        {
            // Capture and script last for the failing change only. They end with the block, so the
            // second change runs with a script of its own and without the capture.
            TBoundaryCapture boundary;
            TLumoPromptScript prompts({IDYES});
            QVERIFY(chooseState(int(dstPreSale)));
            QCOMPARE(TBoundaryCapture::Messages().size(), qsizetype(1));
        }
        // The failed change was sent once and not repeated, and the cell still shows the old
        // state. The later count of 2 includes this request.
        QCOMPARE(FServer->Count(StatePath), 1);
        QCOMPARE(cell.data().toString(), DeviceStateTypeNames()[dstInit]);
        FServer->AnswerTransport(StatePath, {{"Result", true}});
        TLumoPromptScript prompts({IDYES});
        QVERIFY(chooseState(int(dstStopUse)));
        QCOMPARE(FServer->Count(StatePath), 2);
        QCOMPARE(FServer->LastBody(StatePath)["CardState"].get<int>(), int(dstStopUse));
        QCOMPARE(cell.data().toString(), DeviceStateTypeNames()[dstStopUse]);
    }

    // A person picks another state in the cell's list and, without pressing Enter, goes to the
    // next page or clicks 查询: the choice is asked about and sent before the page is replaced.
    void stateChosenThenAnotherPage_data() {
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("page");
        QTest::newRow("next page") << false << 2;
        QTest::newRow("查询") << true << 1;
    }
    void stateChosenThenAnotherPage() {
        QFETCH(bool, search);
        QComboBox* editor = OpenStateList(1);
        QVERIFY(editor);
        // Moves the list by one entry without committing. Ending at dstInit + 1 also shows that
        // the list opened on the card's own state.
        QTest::keyClick(editor, Qt::Key_Down);
        const int chosen = editor->currentIndex();
        QCOMPARE(chosen, int(dstInit) + 1);
        TLumoPromptScript prompts({IDYES});
        if (search)
            QTest::mouseClick(FFrame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        else
            FFrame->PageFrame()->acNextPage()->trigger();
        // value(0) yields an empty text if nothing was asked, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(prompts.Messages().value(0), QStringLiteral("请确认是否要修改锁状态"));
        QCOMPARE(FServer->Count(StatePath), 1);
        // The change must name card 13, whose list was open, although leaving the page is what
        // triggered it.
        QCOMPARE(FServer->LastBody(StatePath)["CardId"].get<int>(), 13);
        QCOMPARE(FServer->LastBody(StatePath)["CardState"].get<int>(), chosen);
        QTEST(LastQuery()["CurrentPage"].get<int>(), "page");
    }

    // A person opens a card's state or region list and leaves it without choosing: the list showed
    // the card's own value, nothing is asked and nothing is sent.
    void listLeftWithoutAChoiceSendsNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("leave");
        const QString region = QStringLiteral("HD-华东");
        const QString state = DeviceStateTypeNames()[dstUse];
        // Four ways of leaving times two columns give eight rows. The word for the search button
        // is read byte by byte as Latin-1 here and again in the comparison below, so both sides
        // match. Converting only one of them differently would send that row into the last branch,
        // the next page.
        for (const char* leave : {"Enter", "another cell", "查询", "next page"}) {
            QTest::addRow("region, %s", leave) << int(colCountryName) << region << QString::fromLatin1(leave);
            QTest::addRow("state, %s", leave) << int(colCardStateId) << state << QString::fromLatin1(leave);
        }
    }
    void listLeftWithoutAChoiceSendsNothing() {
        QFETCH(int, column);
        QFETCH(QString, leave);
        QComboBox* editor = OpenCellList(0, column);
        QVERIFY(editor);
        QTEST(editor->currentText(), "shown");
        // A Yes stands ready on purpose: if the frame asked by mistake, the change would be
        // confirmed and show up in the counts below.
        TLumoPromptScript prompts({IDYES});
        QTableView* grid = FFrame->dgCards();
        if (leave == QLatin1String("Enter")) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (leave == QLatin1String("another cell")) {
            const QRect other = grid->visualRect(grid->model()->index(1, colUserName));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
        } else if (leave == QLatin1String("查询")) {
            QTest::mouseClick(FFrame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        } else {
            FFrame->PageFrame()->acNextPage()->trigger();
        }
        // The index is requested again on each check because a search or page change refills the
        // table while the editor is closing.
        QVERIFY(QTest::qWaitFor([&] { return !grid->indexWidget(grid->model()->index(0, column)); }));
        QCOMPARE(prompts.Messages(), QStringList{});
        QCOMPARE(FServer->Count(CountryPath), 0);
        QCOMPARE(FServer->Count(StatePath), 0);
    }

    // Another region chosen in the list is asked about and sent once, with that region's id.
    void regionChosenInTheListIsSentOnce() {
        QComboBox* editor = OpenCellList(0, colCountryName);
        QVERIFY(editor);
        // The card holds just the name 华东 while the list shows it with its code, so the list has
        // to find the card's entry in spite of the prefix.
        QCOMPARE(editor->currentText(), QStringLiteral("HD-华东"));
        TLumoPromptScript prompts({IDYES});
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->currentText(), QStringLiteral("海外"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTableView* grid = FFrame->dgCards();
        QVERIFY(QTest::qWaitFor([&] { return !grid->indexWidget(grid->model()->index(0, colCountryName)); }));
        QCOMPARE(prompts.Messages(),
                 (QStringList{QStringLiteral("请确认是否要修改锁归属地区"), QStringLiteral("修改成功")}));
        QCOMPARE(FServer->Count(CountryPath), 1);
        QCOMPARE(FServer->LastBody(CountryPath)["CardId"].get<int>(), 12);
        // The second list entry has id 9. The table then receives the region's name, not its id.
        QCOMPARE(FServer->LastBody(CountryPath)["CountryId"].get<int>(), 9);
        QCOMPARE(FFrame->mtCards()->AsString(0, colCountryName), QStringLiteral("海外"));
        // The page is left afterwards: the choice is not sent again.
        QTest::mouseClick(FFrame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        QCOMPARE(FServer->Count(CountryPath), 1);
    }

    // The second argument is a position in the region list, not an id: position 1 leads to the
    // region with id 9.
    void regionChangeSendsRegionId() {
        TLumoPromptScript prompts({IDYES});
        FFrame->ChangeRowCardCountry(0, 1);
        QCOMPARE(prompts.Messages(),
                 (QStringList{QStringLiteral("请确认是否要修改锁归属地区"), QStringLiteral("修改成功")}));
        QCOMPARE(FServer->LastBody(CountryPath)["CountryId"].get<int>(), 9);
        QCOMPARE(FFrame->mtCards()->AsString(0, colCountryName), QStringLiteral("海外"));
    }

    // Compares an administrator with an applicant. The first frame is deleted before Open replaces
    // the pointer; cleanup then deletes the second one.
    void rightsOfOtherUsers() {
        QVERIFY(FFrame->CanEditCards());
        QVERIFY(FFrame->dgCards()->model()->flags(FFrame->dgCards()->model()->index(0, colCardStateId)) &
                Qt::ItemIsEditable);
        // isHidden is used because the window is not shown in this test: isVisible would be false
        // for the administrator as well, while isHidden tells whether the button itself was
        // hidden.
        QVERIFY(!FFrame->btnBatchChangeCardInfo()->isHidden());
        delete FFrame;
        Open({urApplior});
        QVERIFY(!FFrame->CanEditCards());
        for (int column : {int(colCardStateId), int(colCountryName)})
            QVERIFY(!(FFrame->dgCards()->model()->flags(FFrame->dgCards()->model()->index(0, column)) &
                      Qt::ItemIsEditable));
        QVERIFY(FFrame->btnBatchChangeCardInfo()->isHidden());
        QVERIFY(FFrame->cbBatchChangeCardState()->isHidden());
        QVERIFY(FFrame->btnHand()->isHidden());
    }

    // The request names the card by its full device number HX13, not by the 13 shown in the grid.
    // Form code and remark from the answer are joined into one message on two lines.
    void remarkOfACard() {
        TLumoPromptScript prompts;
        FFrame->ShowApplyRemark(1);
        QCOMPARE(JsonValueText(FServer->LastBody(RemarkPath)["CardDeviceNum"]), QStringLiteral("HX13"));
        QCOMPARE(prompts.Prompts().last().Caption, QStringLiteral("备注信息"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("表单编号：SQ-1\n备注信息：急用"));
    }

    // Exporting queries again with page -1 and the largest 32-bit int as page size, so it does not
    // depend on the page on screen. The script supplies the Yes and the file name. The final
    // message counts the 2 rows received, not the 45 reported.
    void exportAllCards() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cards.xlsx"));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(file);
        FFrame->acExport()->trigger();
        const json body = LastQuery();
        QCOMPARE(body["CurrentPage"].get<int>(), -1);
        QCOMPARE(body["RecordCountPerPage"].get<int>(), 2147483647);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(prompts.Messages().first(), QStringLiteral("当前记录略多，处理速度可能较慢，是否继续?"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 2 条记录！"));
        // Progress has to be closed again and the action enabled, otherwise the frame would stay
        // blocked after an export.
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QVERIFY(FFrame->acExport()->isEnabled());
        // One row as the card layout writes it: the card's values under the titles, names for codes.
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(file);
        // Row 0 holds the titles, so a last row of 2 means two cards, and row 2 is card 13.
        QCOMPARE(sheet.LastRow(), 2);
        QStringList titles, second;
        for (int column = 0; column <= 4; ++column) {
            titles << sheet.Text(0, column);
            second << sheet.Text(2, column);
        }
        QCOMPARE(titles, (QStringList{"锁号", "锁状态", "锁用途", "锁类型", "归属地区"}));
        QCOMPARE(second, (QStringList{"13", DeviceStateTypeNames()[dstInit], DeviceUseNames()[gduGeneric],
                                      DeviceTypeNames()[gdtLocal], "海外"}));
        QCOMPARE(sheet.Text(1, 6), QStringLiteral("张三"));
    }

    // A page the server fails reaches the handler once and leaves the page table empty; the pager
    // shows the page and total it showed before.
    void failedPageKeepsThePager_data() { TPageQueryFailureServer::AddRows(); }
    void failedPageKeepsThePager() {
        QFETCH(int, failure);
        // This test has its own server, so failures do not touch the shared one. The session is
        // pointed at it before the frame is created, because opening the frame already sends
        // queries.
        TPageQueryFailureServer local;
        local.Server().AnswerTransport(TQueryFrameServer::OlderPath("data/countyinfo"),
                                       {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}}})}});
        local.Server().AnswerTransport(CardPath, {{"DataSetStream", TableText(Cards())}, {"RecordCount", 45}});
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        const QString fixture = session->LastServer();
        session->SetLastServer(local.Server().Url(QStringLiteral("/Server/LumoWebServer.dll/")));
        // Restores the shared server's address even when a check returns early. Declared before
        // the frame, it runs after the frame is destroyed and before the local server goes away.
        const auto back = qScopeGuard([session, fixture] { session->SetLastServer(fixture); });
        std::unique_ptr<TCardQueryFrame> frame(CreateFrame<TCardQueryFrame>(FServer->Host()));
        frame->UpdateUI();
        CheckFailedPageKeepsThePager(
            frame.get(), frame->PageFrame(), [&] { return frame->mtCards()->RecordCount(); }, local, failure, CardPath);
        // The frame was created on the shared server's host, so its progress is counted there even
        // though its requests went to the local one.
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
    }
};

QTEST_MAIN(TestCardQueryFram)
#include "tst_CardQueryFram.moc"
