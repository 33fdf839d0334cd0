/*
 * Drives the user rights list and its region picker through their actions and checks what reaches
 * a test server. The list queries as soon as it is opened, so a test sets up any special answers
 * before calling Open() and then reads the recorded requests. The add path runs through a modal
 * picker, which a callback operates while the add action is waiting for it. Grants and removals
 * share one endpoint, and the posted body shows which users, regions and operation were sent.
 * Server answers and the request log are set again before each test, because the server itself is
 * shared by them.
 */
#include "modules/admin/LumoAdminUtils.h"
#include "modules/admin/UserCountrySelectFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/admin/AdminServer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// Tests address these rows by position: row 0 is user 11 with region 1, row 1 is user 12 with
// region 2. The second row has an empty country_code on purpose, so that both forms of the region
// text appear in the grid.
json Grants() {
    return json::array({{{"user_id", 11},
                         {"country_id", 1},
                         {"user_name", "用户11"},
                         {"country_name", "北京"},
                         {"country_code", "BJ"},
                         {"department", "研发部"}},
                        {{"user_id", 12},
                         {"country_id", 2},
                         {"user_name", "用户12"},
                         {"country_name", "海外"},
                         {"country_code", ""},
                         {"department", "研发部"}}});
}

} // namespace

// Qt Test runs initTestCase once, then init before each test function and each of its data rows.
// Anything a test changes on the server therefore lasts until init sets it again; an answer that
// init does not set stays in force for the tests after it.
class TestUserRightsManagerFram : public QObject {
    Q_OBJECT
    TAdminFixture FFixture;
    // Borrowed from FFixture, which owns the server; null until initTestCase has run.
    TAdminServer* FServer = nullptr;

    // The caller owns the frame, which is destroyed at the end of the test. The first grants query
    // is already recorded when this returns.
    std::unique_ptr<TUserRightsManagerFrame> Open() const { return FFixture.Open<TUserRightsManagerFrame>(); }
    // Runs the add action with the picker answered by AAnswer.
    void Add(TUserRightsManagerFrame* frame, const std::function<void(TUserCountrySelectFram*)>& AAnswer) {
        // A failed QVERIFY or QCOMPARE returns only from the function it stands in, so a failure
        // inside the callback ends the callback and the code after Add() still runs.
        AnswerModal(
            [&](TBaseFrame* modal) {
                auto* picker = qobject_cast<TUserCountrySelectFram*>(modal);
                QVERIFY(picker);
                AAnswer(picker);
            },
            [&] { frame->acAdd()->trigger(); });
    }

private slots:
    void initTestCase() {
        FFixture.Start();
        FServer = FFixture.Server.get();
    }
    void cleanupTestCase() { FFixture.Stop(); }
    void init() {
        // The second region has a quote in its name and no code. It covers the quoting of the
        // search condition as well as the text shown when there is no code to put in front.
        FServer->SetCountries(json::array({{{"CountryID", 1}, {"CountryName", "北京"}, {"CountryCode", "BJ"}},
                                           {{"CountryID", 2}, {"CountryName", "O'海外"}, {"CountryCode", ""}},
                                           {{"CountryID", 3}, {"CountryName", "上海"}, {"CountryCode", "SH"}}}));
        // The second argument is the total the server reports, separate from the rows it delivers.
        // Tests that need a further page raise it to 60 and keep the same two rows.
        FServer->SetGrants(Grants(), 2);
        FServer->SetUsers(AdminUserRows({11, 12}), 2);
        // The picker's tree starts from department 1. Department 20 below it holds one person,
        // whose Id 11 is the user id that ends up in a grant.
        FServer->SetSons(1, json::array({{{"Name", "研发部"}, {"Id", 20}}}));
        FServer->SetSons(20, json::array({{{"Name", "张三,zhangsan"}, {"Id", 11}}}));
        // Counts and first() in a test refer to requests made since this point, so it has to stay
        // after the previous test and before the frame is opened.
        FServer->ClearRequests();
    }

    void conditionsAndRegionTexts() {
        auto frame = Open();
        QCOMPARE(frame->cbbCountry()->count(), 3);
        // Code and name are joined with a hyphen; with an empty code the name stands alone,
        // without a leading hyphen.
        QCOMPARE(frame->cbbCountry()->itemText(0), QStringLiteral("BJ-北京"));
        QCOMPARE(frame->cbbCountry()->itemText(1), QStringLiteral("O'海外"));
        // An empty user text lists every grant; no region, no region condition.
        const TRecordedRequest first = FServer->To("data/getuserCountryDataSet").first();
        QCOMPARE(first.Field("UserCondition"), LumoAdminUtils::MemberCondition(QString()));
        // The line above takes its expected value from a helper. This one pins the SQL text
        // itself: an empty search text leaves '%%', which matches any name.
        QVERIFY(first.Field("UserCondition").contains(QStringLiteral("like '%%'")));
        QCOMPARE(first.Field("CountryCondition"), QString());
        // The same endpoint serves the picker's region list, which is asked for with "true"; this
        // field tells the two kinds of request apart.
        QCOMPARE(first.Field("IsCountry"), QStringLiteral("false"));
        QCOMPARE(frame->mtUserRights()->RecordCount(), 2);
        const int region = frame->mtUserRights()->FieldByName(QStringLiteral("country_name"));
        // The row itself holds the bare name 北京, so the code in front is added for display.
        QCOMPARE(frame->dgUserRights()->model()->index(0, region).data().toString(), QStringLiteral("BJ-北京"));
        QCOMPARE(frame->dgUserRights()->model()->index(1, region).data().toString(), QStringLiteral("海外"));

        frame->cbbCountry()->setCurrentIndex(1);
        frame->acSearch()->trigger();
        // The name ends up inside a quoted SQL literal. The quote in O'海外 must be doubled to
        // O''海外, or the literal would end right after the O.
        QCOMPARE(FServer->To("data/getuserCountryDataSet").last().Field("CountryCondition"),
                 QStringLiteral("t_country.country_name like '%O''海外%'"));
        frame->acClear()->trigger();
        // Index -1 is the combo box's "nothing selected", which is not the same as the first
        // region.
        QCOMPARE(frame->cbbCountry()->currentIndex(), -1);
    }

    void filterChangeThenPageChangeQueriesPage1() {
        // Two rows are delivered but 60 are reported, so the pager has a next page to go to.
        FServer->SetGrants(Grants(), 60);
        auto frame = Open();
        frame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(FServer->To("data/getuserCountryDataSet").last().Field("PageIndex"), QStringLiteral("2"));
        frame->edtSearch()->setText(QStringLiteral("张"));
        // The list is on page 2 with a new search text. A page number only means something within
        // one filter's result, so this step asks for page 1 of the new result and does not move on
        // from page 2.
        frame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(FServer->To("data/getuserCountryDataSet").last().Field("PageIndex"), QStringLiteral("1"));
        QCOMPARE(frame->PageFrame()->CurrentPage(), 1);
    }

    void cancelledPickerStillRefreshes() {
        auto frame = Open();
        // Taken after opening, so that mid() below cuts off the list's own first query.
        const int queries = int(FServer->To("data/getuserCountryDataSet").size());
        Add(frame.get(), [](TUserCountrySelectFram* picker) { picker->acCancel()->trigger(); });
        QVERIFY(FServer->To("data/operateusercountry").isEmpty());
        // The picker's region list, then page 1 of the grants.
        const QList<TRecordedRequest> after = FServer->To("data/getuserCountryDataSet").mid(queries);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.first().Field("IsCountry"), QStringLiteral("true"));
        QCOMPARE(after.last().Field("PageIndex"), QStringLiteral("1"));
    }

    void pickerRefusalsAndGrants() {
        auto frame = Open();
        // Must exist before the picker is opened, since the refusals are raised while Add() is
        // still running.
        TLumoPromptScript prompts;
        Add(frame.get(), [](TUserCountrySelectFram* picker) {
            QCOMPARE(picker->mtCountry()->RecordCount(), 3);
            QTreeWidgetItem* root = picker->tvDepartment()->topLevelItem(0);
            // A department with children is not a person.
            picker->tvDepartment()->setCurrentItem(root);
            // The first of three confirms. A refused confirm leaves the picker open, which is why
            // the callback can go on and correct the choice.
            picker->acConfim()->trigger();
            // Search mode: a second user replaces the first.
            picker->btndtSearch()->setText(QStringLiteral("用户"));
            picker->EnterSearch();
            const QModelIndex nameOf0 = picker->dgLeft()->model()->index(0, 2);
            const QModelIndex nameOf1 = picker->dgLeft()->model()->index(1, 2);
            // The signal is emitted directly, so the tick follows from the click handler and not
            // from a mouse event.
            emit picker->dgLeft()->clicked(nameOf0);
            emit picker->dgLeft()->clicked(nameOf1);
            const int selected = picker->mtLeft()->FieldByName(QStringLiteral("selected"));
            QVERIFY(!picker->mtLeft()->AsBoolean(0, selected));
            QVERIFY(picker->mtLeft()->AsBoolean(1, selected));
            QCOMPARE(picker->ChosenUsers().size(), 1);
            // Row 1 of the search result is user 12.
            QCOMPARE(picker->ChosenUsers().first().UserId, 12);
            // No region ticked.
            picker->acConfim()->trigger();
            const int ticked = picker->mtCountry()->FieldByName(QStringLiteral("selected"));
            // Rows 0 and 2 are regions 1 and 3. With the one chosen user 12 the confirm yields two
            // grants, 12 with 1 and 12 with 3.
            picker->mtCountry()->SetBoolean(0, ticked, true);
            picker->mtCountry()->SetBoolean(2, ticked, true);
            picker->acConfim()->trigger();
        });
        // Exactly two messages: one for the missing person, one for the missing region, and none
        // for the third confirm.
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("请选择人员!"), QStringLiteral("请选择地区权限!")}));
        const json body = FServer->LastBody("data/operateusercountry");
        QCOMPARE(body["OperationType"].get<int>(), int(operationAdd));
        QCOMPARE(int(body["userCountryList"].size()), 2);
        // The list holds one entry per pair of user and region, so the user id is repeated and
        // entry 1 carries region 3.
        QCOMPARE(body["userCountryList"][0]["UserId"].get<int>(), 12);
        QCOMPARE(body["userCountryList"][1]["CountryId"].get<int>(), 3);
    }

    void unTickingTheChosenUserClearsTheChoice() {
        auto frame = Open();
        TLumoPromptScript prompts;
        Add(frame.get(), [](TUserCountrySelectFram* picker) {
            picker->btndtSearch()->setText(QStringLiteral("用户"));
            picker->EnterSearch();
            const QModelIndex name = picker->dgLeft()->model()->index(0, 2);
            emit picker->dgLeft()->clicked(name);
            // The second click on the same row takes the tick away again and must also empty the
            // choice.
            emit picker->dgLeft()->clicked(name);
            QVERIFY(picker->ChosenUsers().isEmpty());
            // Field 0 is the tick. With a region ticked, the missing user is the only reason left
            // for a refusal.
            picker->mtCountry()->SetBoolean(0, 0, true);
            picker->acConfim()->trigger();
            // The refused confirm did not close the picker, so it is cancelled to let Add()
            // return.
            picker->acCancel()->trigger();
        });
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请选择人员!")});
    }

    // A user ticked in the search is no longer on screen after the search is left or another page
    // is shown: nothing is granted to them.
    void grantsGoOnlyToTheUserShown_data() {
        QTest::addColumn<bool>("leaveSearch");
        QTest::newRow("search left, empty department selected") << true;
        QTest::newRow("another search page shown") << false;
    }
    void grantsGoOnlyToTheUserShown() {
        QFETCH(bool, leaveSearch);
        // Adds a second department, 30, with no sons. The next init sets the sons of department 1
        // back, which takes it out of the tree again.
        FServer->SetSons(1, json::array({{{"Name", "研发部"}, {"Id", 20}}, {{"Name", "空部门"}, {"Id", 30}}}));
        FServer->SetSons(30, json::array());
        // A total of 60 gives the search result a next page.
        FServer->SetUsers(AdminUserRows({11, 12}), 60);
        auto frame = Open();
        TLumoPromptScript prompts;
        Add(frame.get(), [&](TUserCountrySelectFram* picker) {
            picker->btndtSearch()->setText(QStringLiteral("用户"));
            // Uses the button in the search box, where other tests call EnterSearch() directly, so
            // the button's connection is covered too.
            picker->btndtSearch()->RightButton()->trigger();
            QVERIFY(picker->SearchMode());
            ClickCell(picker->dgLeft(), 1, picker->mtLeft()->FieldByName(QStringLiteral("user_name")));
            QCOMPARE(picker->ChosenUsers().size(), 1);
            if (leaveSearch) {
                picker->btndtExitSearch()->RightButton()->trigger();
                QTreeWidgetItem* empty = picker->tvDepartment()->topLevelItem(0)->child(1);
                QVERIFY(empty);
                // Making the node current and clicking it are separate steps: the confirm goes by
                // the current node, while ClickNode asks the server for its sons. An empty
                // department has no children after that, yet must not pass for a person.
                picker->tvDepartment()->setCurrentItem(empty);
                picker->ClickNode(empty);
                QVERIFY(picker->ChosenUsers().isEmpty());
            } else {
                picker->PageFrame()->acNextPage()->trigger();
            }
            // A region is ticked so that the message below can only be about the person.
            ClickCell(picker->dgCountry(), 0, picker->mtCountry()->FieldByName(QStringLiteral("country_name")));
            picker->acConfim()->trigger();
            picker->acCancel()->trigger();
        });
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请选择人员!")});
        QVERIFY(FServer->To("data/operateusercountry").isEmpty());
    }

    void treeUserGetsGrants() {
        auto frame = Open();
        Add(frame.get(), [](TUserCountrySelectFram* picker) {
            QTreeWidgetItem* dept = picker->tvDepartment()->topLevelItem(0)->child(0);
            // Asks the server for the sons of department 20, so it has to come before
            // dept->child(0) is used.
            picker->ClickNode(dept);
            picker->tvDepartment()->setCurrentItem(dept->child(0));
            picker->mtCountry()->SetBoolean(1, 0, true);
            picker->acConfim()->trigger();
        });
        // User 11 is the Id of the tree node, region 2 is row 1 of the region table.
        const json grant = FServer->LastBody("data/operateusercountry")["userCountryList"][0];
        QCOMPARE(grant["UserId"].get<int>(), 11);
        QCOMPARE(grant["CountryId"].get<int>(), 2);
    }

    // A refused or failed grant or removal shows its message and leaves the list as it was.
    void refusedOrFailedChangesLeaveTheList_data() { AddRefusalRows(); }
    void refusedOrFailedChangesLeaveTheList() {
        auto frame = Open();
        // True for the rows that delete. The callback is the granting step; a deletion opens no
        // picker and so causes no region list query.
        const bool deleting =
            RunRefusedChange(*FServer, "data/operateusercountry", frame->mtUserRights(), frame->btnDelete(), [&] {
                Add(frame.get(), [](TUserCountrySelectFram* picker) {
                    QTreeWidgetItem* dept = picker->tvDepartment()->topLevelItem(0)->child(0);
                    picker->ClickNode(dept);
                    picker->tvDepartment()->setCurrentItem(dept->child(0));
                    ClickCell(picker->dgCountry(), 1, picker->mtCountry()->FieldByName(QStringLiteral("country_name")));
                    picker->acConfim()->trigger();
                });
            });
        // The first page at opening (and the picker's region list when granting); no reload after.
        QCOMPARE(FServer->To("data/getuserCountryDataSet").size(), deleting ? 1 : 2);
    }

    void deleteTickedGrants() {
        auto frame = Open();
        platform::TMemTableEh* grants = frame->mtUserRights();
        grants->SetBoolean(1, 0, true);
        // Set after opening, so only the reload that follows the deletion sees the shorter list.
        FServer->SetGrants(json::array({Grants()[0]}), 1);
        TLumoPromptScript prompts({IDYES});
        const int queries = int(FServer->To("data/getuserCountryDataSet").size());
        frame->acDelete()->trigger();
        const json body = FServer->LastBody("data/operateusercountry");
        QCOMPARE(body["OperationType"].get<int>(), int(operationDelete));
        QCOMPARE(int(body["userCountryList"].size()), 1);
        // Only the ticked row is sent, and its two ids together name the grant to remove.
        QCOMPARE(body["userCountryList"][0]["UserId"].get<int>(), 12);
        QCOMPARE(body["userCountryList"][0]["CountryId"].get<int>(), 2);
        QCOMPARE(int(FServer->To("data/getuserCountryDataSet").size()), queries + 1);
        QCOMPARE(grants->RecordCount(), 1);
    }
};

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestUserRightsManagerFram)
#include "tst_UserRightsManagerFram.moc"
