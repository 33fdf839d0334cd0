/*
 * Opens paged frames against a scripted server, makes a page query fail and checks that the pager
 * stays as the last answer left it. Opener functions of type TOpen script the answers and hand
 * back a TPagedFrame: the frame, its context, its pager and a row counter. OpenAt has to point the
 * session, the endpoints and the user manager at the test's server before an opener runs. One test
 * fails a page query in three ways for nine frames; the other fails a search with a new filter and
 * looks at the next request. Both share one host widget and one form service, made in
 * initTestCase.
 */
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/admin/UserCountrySelectFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "modules/admin/UserRoleSelectFram.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "modules/query/AccountQueryFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/admin/AdminServer.h"
#include "tests/support/PageQueryFailure.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using json = nlohmann::ordered_json;

namespace {

// OpenAt also gives this prefix to the session as the last server's address, so the paths scripted
// with Older() and the paths the frames ask for have the same beginning.
const QByteArray OlderBase = "/Server/LumoWebServer.dll/";
QByteArray Older(const char* APath) { return OlderBase + APath; }

// Data sets travel as encoded text inside the JSON answer. Lists such as CountryList below are
// plain JSON arrays and must not go through here.
json Table(const json& ARows) { return EncodeTransportText(ARows).toStdString(); }

// Three rows stand for one page of a larger result: the pager is to count 45 records, whatever
// number of rows the page carries.
json Users() { return {{"UserDataSet", Table(AdminUserRows({11, 12, 13}))}, {"RecordCount", 45}}; }

json Countries() {
    return {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "北京"}, {"CountryCode", "BJ"}}})}};
}

json Departments() { return {{"SonInfomation", json::array({{{"Name", "研发部"}, {"Id", 20}}})}}; }

// A frame on its page 1 of 45 records, as the user has opened it.
struct TPagedFrame {
    // Declared before Frame on purpose: members are destroyed in reverse order, so the context
    // outlives the frame that was given a plain pointer to it.
    std::unique_ptr<TBaseFrameContext> Context;
    std::unique_ptr<TBaseFrame> Frame;
    // Belongs to Frame and dangles once Frame is reset.
    TPageControlFrame* Pager = nullptr;
    // Counts the rows in the frame's page table through a plain pointer, so it may be called only
    // while Frame is alive.
    std::function<int()> Rows;
};

// Scripts the server for the frame and opens it on the host.
using TOpen = std::function<TPagedFrame(TPageQueryFailureServer&, QWidget*)>;

// Opened on the host as its caller shows it; APaged owns it from then on.
template <class TFrame> TFrame* Opened(TPagedFrame& APaged, QWidget* AHost, TBaseFrameContext* AContext = nullptr) {
    TFrame* frame = CreateFrame<TFrame>(AHost, AContext);
    // Ownership is taken before UpdateUI, so a frame whose opening raises is still deleted with
    // APaged. The host must outlive APaged, or parent and pointer would both delete the frame.
    APaged.Frame.reset(frame);
    frame->UpdateUI();
    return frame;
}

// The department pickers' search, as the user starts it: text typed into the search box, then
// Enter.
template <class TFrame, class TContext> TPagedFrame OpenSearch(TPageQueryFailureServer& AServer, QWidget* AHost) {
    // The answers have to be in place before the frame opens, as opening it and pressing Enter may
    // both send queries. The users come as a page of 45 records, the countries as a single
    // complete one.
    AServer.Serve(Older("data/department"), Departments());
    AServer.Serve(Older("data/getuserCountryDataSet"),
                  {{"UserSearchDataSet",
                    Table(json::array({{{"country_id", 1}, {"country_name", "北京"}, {"country_code", "BJ"}}}))},
                   {"RecordCount", 1}});
    AServer.Serve(Older("user/dataset"), Users());
    TPagedFrame paged;
    // The context is stored in paged first, because the frame receives only a plain pointer to it.
    paged.Context = std::make_unique<TContext>();
    auto* frame = Opened<TFrame>(paged, AHost, paged.Context.get());
    QTest::keyClicks(frame->btndtSearch(), QStringLiteral("user"));
    QTest::keyClick(frame->btndtSearch(), Qt::Key_Return);
    paged.Pager = frame->PageFrame();
    // The lambda keeps the table's pointer rather than the frame's, so the count follows the same
    // table through later page changes.
    platform::TMemTableEh* rows = frame->mtLeft();
    paged.Rows = [rows] { return rows->RecordCount(); };
    return paged;
}

// A frame opened on the host with its context (none for a frame of the main window); ARows is
// its page table.
template <class TFrame>
TPagedFrame OpenPicker(QWidget* AHost, std::unique_ptr<TBaseFrameContext> AContext,
                       platform::TMemTableEh* (TFrame::*ARows)() const) {
    TPagedFrame paged;
    paged.Context = std::move(AContext);
    // With no context, get() yields null, which is also what Opened passes by default. The context
    // has moved into paged before this, so it stays alive after the function returns.
    auto* frame = Opened<TFrame>(paged, AHost, paged.Context.get());
    paged.Pager = frame->PageFrame();
    // The getter is called once, here, and the lambda holds the table it returned; counting relies
    // on the frame keeping that same table object for its whole life.
    paged.Rows = [rows = (frame->*ARows)()] { return rows->RecordCount(); };
    return paged;
}

// TFrame is deduced from the getter passed as the last argument, so the frame type is not spelled
// out.
TPagedFrame OpenUserPicker(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(Older("user/dataset"), Users());
    return OpenPicker(AHost, std::make_unique<TUserSelectFrameContext>(), &TUserSelectFrame::mtUser);
}

// The path answers a page of 45 records holding ARow, in the table AKey.
void ServePageOf45(TPageQueryFailureServer& AServer, const char* APath, const char* AKey, const json& ARow) {
    // The braces around ARow give a one-row array, while the count says 45: enough for a pager
    // with several pages without building their rows.
    AServer.Serve(Older(APath), {{AKey, Table(json::array({ARow}))}, {"RecordCount", 45}});
}

// The context gets its user before OpenPicker, which runs UpdateUI at once; setting it later would
// come after the frame's first load. The id is the one initTestCase gives the session.
TPagedFrame OpenCardOwnerPicker(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(Older("data/countyinfo"), Countries());
    ServePageOf45(AServer, "data/owner/card", "DataSetStream",
                  {{"id", 1}, {"card_devicenum", "HX1"}, {"card_state_id", 3}, {"card_type", 1}, {"card_use", 2}});
    auto context = std::make_unique<TCardSelectByOwnerContext>();
    context->SetUserId(31);
    return OpenPicker(AHost, std::move(context), &TCardSelectByOwnerFrame::mtCards);
}

TPagedFrame OpenCardPicker(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(Older("data/countyinfo"), Countries());
    ServePageOf45(AServer, "data/card", "CardsDataSet",
                  {{"card_id", 1}, {"card_devicenum", "AB1"}, {"card_type", 1}, {"card_use", 3}, {"card_state_id", 2}});
    return OpenPicker(AHost, std::make_unique<TCardSelectContext>(), &TCardSelectFrame::mtCards);
}

// The trial type and its 30 days go into the context before the frame opens, for the same reason
// as the user id in OpenCardOwnerPicker.
TPagedFrame OpenProductPicker(TPageQueryFailureServer& AServer, QWidget* AHost) {
    ServePageOf45(AServer, "data/product", "ProductDataSet",
                  {{"id", 1},
                   {"product_id", 101},
                   {"product_type", 1},
                   {"product_name", "产品101"},
                   {"product_code", "C101"},
                   {"product_package_type", 1}});
    auto context = std::make_unique<TProductSelectContext>();
    context->SetCommonTrialType(pttDay);
    context->SetCommonTrialDay(30);
    return OpenPicker(AHost, std::move(context), &TProductSelectFrame::mtProduct);
}

// The same path also serves OpenSearch, but there with a RecordCount of 1. Here the grants are the
// paged data, so the count is 45.
TPagedFrame OpenRegionGrants(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(Older("data/countyinfo"), Countries());
    AServer.Serve(Older("data/getuserCountryDataSet"),
                  {{"UserSearchDataSet", Table(json::array({{{"user_id", 11},
                                                             {"country_id", 1},
                                                             {"user_name", "用户11"},
                                                             {"country_name", "北京"},
                                                             {"country_code", "BJ"},
                                                             {"department", "研发部"}}}))},
                   {"RecordCount", 45}});
    return OpenPicker(AHost, nullptr, &TUserRightsManagerFrame::mtUserRights);
}

// Uses the path and row of OpenCardOwnerPicker, but opens the query frame without a context, so
// both frames are tested against the same answer.
TPagedFrame OpenCardQuery(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(Older("data/countyinfo"), Countries());
    ServePageOf45(AServer, "data/owner/card", "DataSetStream",
                  {{"id", 1}, {"card_devicenum", "HX1"}, {"card_state_id", 3}, {"card_type", 1}, {"card_use", 2}});
    return OpenPicker(AHost, nullptr, &TCardQueryFrame::mtCards);
}

// This path does not lie under OlderBase, so it is used as it stands and not passed through
// Older().
const QByteArray MailSearchPath = "/api/v1/mail/search";

TPagedFrame OpenInBox(TPageQueryFailureServer& AServer, QWidget* AHost) {
    AServer.Serve(MailSearchPath, {{"dataList", json::array({{{"Id", "1"},
                                                              {"Topic", "topic 1"},
                                                              {"Code", "C-1"},
                                                              {"ApplyType", 3},
                                                              {"ApplyState", 2},
                                                              {"CreateTime", "2026-12-01 10:00:00"}}})},
                                   {"RecordCount", 45},
                                   {"NotApprovalCount", 0}});
    // The address is set on the class, not on a frame, and each test has a server of its own. It
    // must therefore be set again before every opening, or the frame would ask the port of an
    // earlier server.
    TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), AServer.Port());
    // The frame type is named here because deduction from the getter would give TMailBoxFrame, the
    // class the getter is taken from, instead of the in-box.
    return OpenPicker<TMailInBoxFrame>(AHost, nullptr, &TMailBoxFrame::mtMail);
}

// The filter edit a frame's search reads and what the user types into it; the field of the
// request body that carries the frame's page, and the one that carries the part of its condition
// the typed filter gives.
struct TTypedFilter {
    // The object name under which findChild looks for the line edit; a wrong name gives null and
    // stops the test before anything is typed.
    const char* Edit;
    QString Typed;
    const char* PageField;
    const char* ConditionField;
    // Looked for as a part of the field, so the request may put other conditions around it, but
    // its own blanks and quotes must match exactly.
    QString Condition;
};

} // namespace

// QtTest keeps test data as meta types, so both types need this before addColumn and QFETCH can
// use them. The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(TOpen)
Q_DECLARE_METATYPE(TTypedFilter)

// Every frame with a pager sets it only from a server's answer: a page query that the server
// fails leaves the pager as it was, its buttons go on from there, and the same click then works.
class TestPagedFramesKeepThePager : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> FHost;
    // Built on a plain pointer to FHost; being declared after it, it is also destroyed before it.
    std::unique_ptr<TLumoLocalFormService> FService;

    // The frame on the host, with both APIs and the user manager, which keeps its address from
    // its first use, at the server.
    TPagedFrame OpenAt(TPageQueryFailureServer& AServer, const TOpen& AOpen) {
        // Each test's server has its own port, so the addresses are set anew for every row. The
        // user manager is released after that and before the frame opens, so its next first use
        // picks up the new address.
        TLumoSessionManager::Instance()->SetLastServer(AServer.Server().Url(QString::fromLatin1(OlderBase)));
        LumoServerEndpoints::SetTestPorts(AServer.Port(), 0);
        LumoUserManager::TLumoUserManager::ReleaseInstance();
        return AOpen(AServer, FHost.get());
    }

private slots:
    void initTestCase() {
        // The host comes first because the form service is built on it; one pair serves all rows,
        // so a frame must be gone before the next row starts.
        FHost = std::make_unique<QWidget>();
        FHost->resize(1200, 800);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        TLumoSessionManager::Instance()->SetUserId(31);
    }
    void cleanupTestCase() {
        // The service is dropped before the widget it points to.
        FService.reset();
        FHost.reset();
        LumoServerEndpoints::SetTestPorts(0, 0);
    }

    // Nine frames times three failures make 27 rows, named like "card picker, 500". The path
    // column names the page query that is to fail, not the other queries the frame sends while it
    // opens.
    void failedPageKeepsThePager_data() {
        QTest::addColumn<TOpen>("open");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("failure");
        const QList<std::tuple<const char*, TOpen, QByteArray>> frames{
            {"account query",
             [](TPageQueryFailureServer& server, QWidget* host) {
                 // Three accounts are sent against a count of 45, so the pager has further pages
                 // to go to.
                 json rows = json::array();
                 for (int i = 0; i < 3; ++i)
                     rows.push_back({{"admin_name", "admin" + std::to_string(i)}, {"state_id", 1}, {"auth_type", 3}});
                 server.Serve(Older("data/authaccount"), {{"AuthAccounts", Table(rows)}, {"RecordCount", 45}});
                 TPagedFrame paged;
                 auto* frame = Opened<TAccountQueryFrame>(paged, host);
                 paged.Pager = frame->PageFrame();
                 paged.Rows = [rows = frame->mtAccounts()] { return rows->RecordCount(); };
                 return paged;
             },
             Older("data/authaccount")},
            {"role members",
             [](TPageQueryFailureServer& server, QWidget* host) {
                 // The role and its members come from separate paths. The failure is set for the
                 // members' path, so the role list itself is not what fails.
                 server.Serve(Older("data/role"),
                              {{"RoleInfomation", json::array({{{"Name", "部门经理"}, {"Id", 3}}})}});
                 server.Serve(Older("user/dataset"), Users());
                 TPagedFrame paged;
                 auto* frame = Opened<TUserRoleManagerFrame>(paged, host);
                 paged.Pager = frame->PageFrame();
                 paged.Rows = [rows = frame->mtUserRole()] { return rows->RecordCount(); };
                 return paged;
             },
             Older("user/dataset")},
            {"region grants", &OpenRegionGrants, Older("data/getuserCountryDataSet")},
            {"role-member picker search", &OpenSearch<TUserRoleSelectFrame, TUserRoleSelectContext>,
             Older("user/dataset")},
            {"region-grant picker search", &OpenSearch<TUserCountrySelectFram, TUserCountrySelectContext>,
             Older("user/dataset")},
            {"user picker", &OpenUserPicker, Older("user/dataset")},
            {"card-owner picker", &OpenCardOwnerPicker, Older("data/owner/card")},
            {"card picker", &OpenCardPicker, Older("data/card")},
            {"product picker", &OpenProductPicker, Older("data/product")},
        };
        // The three cases differ in where things go wrong: an answer carrying an error object, an
        // HTTP error status, and no connection at all.
        const QList<std::pair<const char*, int>> failures{{"299 error object", TPageQueryFailureServer::fErrorObject},
                                                          {"500", TPageQueryFailureServer::fHttpError},
                                                          {"refused connection", TPageQueryFailureServer::fRefused}};
        for (const auto& [name, open, path] : frames)
            for (const auto& [how, failure] : failures)
                QTest::addRow("%s, %s", name, how) << open << path << failure;
    }
    void failedPageKeepsThePager() {
        QFETCH(TOpen, open);
        QFETCH(QByteArray, path);
        QFETCH(int, failure);
        // Declared before paged, so the server still listens while the frame is being destroyed,
        // even when a check returns early.
        TPageQueryFailureServer local;
        TPagedFrame paged = OpenAt(local, open);
        QVERIFY(paged.Frame && paged.Pager);
        CheckFailedPageAnswersAgain(paged.Frame.get(), paged.Pager, paged.Rows, local, failure, path);
        // A depth of 0 shows that a failing query has also closed whatever progress it had opened.
        QCOMPARE(FService->ProgressDepth(), 0);
        // Destroys the frame while the server and the context are still there. paged.Pager and
        // paged.Rows must not be used after this.
        paged.Frame.reset();
    }

    // On page 2 of the first filter the user types another one and searches; the server fails.
    // The pager still shows page 2 of 3 of the first filter, and the condition it pages stays the
    // first filter's too: once the server answers, the next page starts the typed filter at its
    // page 1 instead of asking for its page 3.
    void failedSearchKeepsTheConditionOfThePager_data() {
        // The rows differ in the names of the request fields: some frames send their page as
        // PageIndex, others as CurrentPage, and the typed filter goes into a different condition
        // field from frame to frame.
        QTest::addColumn<TOpen>("open");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<TTypedFilter>("filter");
        const QString holder = QStringLiteral("zhang");
        QTest::newRow("card-owner picker") << TOpen(&OpenCardOwnerPicker) << Older("data/owner/card")
                                           << TTypedFilter{"edtUser", holder, "CurrentPage", "UserCondition",
                                                           QStringLiteral("user_name like '%zhang%'")};
        // The expected text comes from the query builder itself, for the range 5-7 on the column
        // id, so this row checks that the frame sends the builder's result and not how that result
        // is written.
        QTest::newRow("card picker") << TOpen(&OpenCardPicker) << Older("data/card")
                                     << TTypedFilter{"edtDeviceNum", QStringLiteral("5-7"), "PageIndex",
                                                     "CardRangeCondition",
                                                     LumoQueryUtils::BuildNumberListCondition("5-7", "id")};
        QTest::newRow("product picker") << TOpen(&OpenProductPicker) << Older("data/product")
                                        << TTypedFilter{"edtProductName", QStringLiteral("lock"), "CurrentPage",
                                                        "Condition", QStringLiteral(" product_name LIKE '%lock%'")};
        // The two blanks after "like" belong to the expected text. The comparison is literal, so
        // with a single blank the row would fail.
        QTest::newRow("user picker") << TOpen(&OpenUserPicker) << Older("user/dataset")
                                     << TTypedFilter{"edtUser", holder, "PageIndex", "Condition",
                                                     QStringLiteral("user_name like  '%zhang%'")};
        QTest::newRow("card query") << TOpen(&OpenCardQuery) << Older("data/owner/card")
                                    << TTypedFilter{"edtUser", holder, "CurrentPage", "UserCondition",
                                                    QStringLiteral("user_name like '%zhang%'")};
        // Only the quoted pattern is expected here, so the row leaves open what the frame writes
        // before it.
        QTest::newRow("region grants") << TOpen(&OpenRegionGrants) << Older("data/getuserCountryDataSet")
                                       << TTypedFilter{"edtSearch", holder, "PageIndex", "UserCondition",
                                                       QStringLiteral("'%zhang%'")};
        // The mail search sends the typed text as it is: "lock" goes out without quotes, percent
        // signs or a column name.
        QTest::newRow("mailbox") << TOpen(&OpenInBox) << MailSearchPath
                                 << TTypedFilter{"edtTopic", QStringLiteral("lock"), "CurrentPage", "MailTopic",
                                                 QStringLiteral("lock")};
    }
    void failedSearchKeepsTheConditionOfThePager() {
        QFETCH(TOpen, open);
        QFETCH(QByteArray, path);
        QFETCH(TTypedFilter, filter);
        TPageQueryFailureServer local;
        TPagedFrame paged = OpenAt(local, open);
        QVERIFY(paged.Frame && paged.Pager);
        // The three widgets are found by object name, and null ones end the test before the first
        // click.
        QAbstractButton* next = ShownPagerButton(paged.Frame.get(), paged.Pager, "btnNextPage");
        auto* search = paged.Frame->findChild<QAbstractButton*>(QStringLiteral("btnSearch"));
        auto* edit = paged.Frame->findChild<QLineEdit*>(QString::fromLatin1(filter.Edit));
        QVERIFY(next && search && edit);
        // The filter is still empty here, so this click makes page 2 of the unfiltered result the
        // state that the failure must leave alone.
        QTest::mouseClick(next, Qt::LeftButton);
        const QStringList pageTwo = PagerShows(paged.Pager);
        // With 45 records the pager tells of 3 pages. The whole list is kept and compared again
        // after the failure, so a change in any of its texts is noticed.
        QCOMPARE(pageTwo, (QStringList{"2", QStringLiteral("页，共 3 页 45 条"), "1111"}));

        QTest::keyClicks(edit, filter.Typed);
        // Set after page 2 has been answered and before the search, so the search is the first
        // query on this path to meet the failure.
        local.Fail(TPageQueryFailureServer::fHttpError, path);
        // The failing search is expected to raise, and the macro takes that in. A search that
        // swallowed its error would not pass.
        QVERIFY_RAISED_AT_BOUNDARY(QTest::mouseClick(search, Qt::LeftButton));
        QCOMPARE(PagerShows(paged.Pager), pageTwo);

        local.Recover();
        // Drops the requests of the opening, of page 2 and of the failed search, so what is
        // counted below comes from the next click alone.
        local.Server().ClearRequests();
        QTest::mouseClick(next, Qt::LeftButton);
        QList<TRecordedRequest> asked;
        // The click may also ask other paths, so just the requests for the page query are kept.
        for (const TRecordedRequest& request : local.Server().Requests())
            if (request.Path == path)
                asked << request;
        // Exactly one: none would mean the button had gone dead, two that the click also repeated
        // the failed search.
        QCOMPARE(asked.size(), qsizetype(1));
        QCOMPARE(asked.first().Field(filter.PageField), QStringLiteral("1"));
        // The page number alone would not do: page 1 of the old condition would pass the check
        // above, so the typed filter has to be in the same request.
        QVERIFY2(asked.first().Field(filter.ConditionField).contains(filter.Condition),
                 qPrintable(asked.first().Field(filter.ConditionField)));
        // Now that an answer has come, the pager has to move from page 2 to page 1 of the new
        // filter.
        QCOMPARE(PagerShows(paged.Pager).first(), QStringLiteral("1"));
        QCOMPARE(FService->ProgressDepth(), 0);
        paged.Frame.reset();
    }
};

QTEST_MAIN(TestPagedFramesKeepThePager)
#include "tst_PagedFramesKeepThePager.moc"
