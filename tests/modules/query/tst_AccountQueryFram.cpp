/*
 * Drives the account query frame against a local server and checks the request bodies it sends,
 * how the answers show in the grid and pager, and what the hand-over and export actions do with
 * them. The server, the session user and the hand-over hook are set once for the class. init()
 * then clears the recorded requests, sets the default answer and opens a fresh frame, which
 * queries its first page without being asked. A test that changes the answer need not put it back,
 * because init() sets it again.
 */
#include "modules/query/AccountQueryFram.h"
#include "tests/support/BoundaryCapture.h"

#include "QueryFrameServer.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

const QByteArray AccountPath = TQueryFrameServer::OlderPath("data/authaccount");
constexpr int kUser = 31;

// Row 0 has a null state_id and the other rows have 1, so two rows cover both the missing state
// and an account in use. The index in admin_name tells the rows apart: Accounts(2) gives admin0
// and admin1.
json Accounts(int count) {
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"admin_name", "admin" + std::to_string(i)},
                        {"user_name", "张三"},
                        {"department", "研发部"},
                        {"receive_time", "2026-02-03 04:05:06"},
                        {"customer_name", "客户"},
                        {"auth_type", 3},
                        {"state_id", i == 0 ? json(nullptr) : json(1)},
                        {"product_count", 2},
                        {"channel_customer_id", "c1"},
                        {"admin_global_id", "g1"},
                        {"customer_id", "k1"}});
    return rows;
}

} // namespace

class TestAccountQueryFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TQueryFrameServer> FServer;
    TAccountQueryFrame* FFrame = nullptr;
    // One entry per call of the hand-over hook: the outer size counts the hand-overs, the inner
    // list holds the accounts passed in that call.
    QList<QList<TLumoAuthAccount>> FHandOvers;

    json LastQuery() const { return FServer->LastBody(AccountPath); }
    // The answer holds two rows whatever the total says. The total drives the pager and the
    // large-list question, while the rows are what is shown, handed over or exported.
    void Answer(int total) {
        FServer->AnswerTransport(AccountPath, {{"AuthAccounts", TableText(Accounts(2))}, {"RecordCount", total}});
    }

private slots:
    // The user id has to be set before a frame opens, since the frame's query carries it. While
    // the hook is set, a hand-over ends in FHandOvers and opens no form.
    void initTestCase() {
        FServer = std::make_unique<TQueryFrameServer>();
        TLumoSessionManager::Instance()->SetUserId(kUser);
        TLumoSessionManager::Instance()->SetUserRoleTypes(TLumoUserRoleTypeSet{urBranchUser});
        LumoQueryFrameUtils::SetBatchAccountHandOver(
            [this](const QList<TLumoAuthAccount>& a) { FHandOvers.append(a); });
    }
    // The answer must be in place before the frame is created, because opening it already sends
    // the first query. Clearing the requests first makes that query the one LastQuery() returns.
    void init() {
        FServer->ClearRequests();
        Answer(45);
        FHandOvers.clear();
        FFrame = CreateFrame<TAccountQueryFrame>(FServer->Host());
        FFrame->UpdateUI();
    }
    void cleanup() { delete FFrame; }
    // The hook captures this test object, so it is emptied before the object goes away.
    void cleanupTestCase() {
        LumoQueryFrameUtils::SetBatchAccountHandOver({});
        FServer.reset();
    }

    // Reads the query sent while init() opened the frame. With nothing chosen, the licence and
    // state filters go out as -1 and the time filter as empty text.
    void firstPageAndDisplay() {
        const json body = LastQuery();
        QCOMPARE(body["UserId"].get<int>(), kUser);
        QCOMPARE(body["DetectOwner"].get<bool>(), false);
        QCOMPARE(body["CurrentPageIndex"].get<int>(), 1);
        QCOMPARE(body["LicenseType"].get<int>(), -1);
        QCOMPARE(body["StateType"].get<int>(), -1);
        QCOMPARE(JsonValueText(body["ReceiveTime"]), QString());
        const QAbstractItemModel* view = FFrame->dgAccounts()->model();
        QCOMPARE(view->index(0, 6).data().toString(), QStringLiteral("锁定")); // null counts as 0
        QCOMPARE(view->index(1, 6).data().toString(), QStringLiteral("在用"));
        QCOMPARE(view->index(0, 5).data().toString(), QStringLiteral("国外企业云账号授权"));
        QCOMPARE(FFrame->cbAuthType()->count(), 5);
        QVERIFY(!FFrame->btnHand()->isHidden());
    }

    void filterRecordSent() {
        FFrame->edtAccount()->setText(QStringLiteral("adm'in"));
        FFrame->edtReceiver()->setText(QStringLiteral("李四"));
        FFrame->cbAuthType()->setCurrentIndex(3); // 国内企业云账号授权
        FFrame->cbStatus()->setCurrentIndex(2);
        FFrame->edtReceivedTime()->SetRange(platform::TDateTime::FromDate(2026, 1, 1),
                                            platform::TDateTime::FromDate(2026, 1, 31));
        FFrame->acSearch()->trigger();
        json body = LastQuery();
        QCOMPARE(JsonValueText(body["AdminName"]), QStringLiteral("adm'in")); // its own field, as typed
        QCOMPARE(JsonValueText(body["UserName"]), QStringLiteral("李四"));
        // The combo index is not the value sent: index 3 goes out as licence type 5. For the
        // status the two agree, index 2 being sent as 2.
        QCOMPARE(body["LicenseType"].get<int>(), 5);
        QCOMPARE(body["StateType"].get<int>(), 2);
        // The range travels as a ready condition on update_time. The end day is extended to
        // 23:59:59 so that accounts received during January 31 still match.
        QCOMPARE(JsonValueText(body["ReceiveTime"]),
                 QStringLiteral("update_time between '2026-01-01' and '2026-01-31 23:59:59'"));
        QVERIFY(FFrame->acSearch()->isEnabled());

        FFrame->acClear()->trigger();
        FFrame->acSearch()->trigger();
        body = LastQuery();
        QCOMPARE(JsonValueText(body["ReceiveTime"]), QString());
        QCOMPARE(JsonValueText(body["AdminName"]), QString());
        QCOMPARE(body["StateType"].get<int>(), -1);
    }

    // Paging goes on from the current page even when a filter was edited in between: two steps
    // from page 1 give page 3. Only a search starts again at page 1.
    void pageChangeKeepsPage() {
        FFrame->PageFrame()->acNextPage()->trigger();
        FFrame->edtDepartment()->setText(QStringLiteral("财务"));
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastQuery()["CurrentPageIndex"].get<int>(), 3);
        FFrame->acSearch()->trigger();
        QCOMPARE(LastQuery()["CurrentPageIndex"].get<int>(), 1);
    }

    void lockedOrDisabledRefusesHandOver_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("锁定") << 0;
        QTest::newRow("禁用") << 2;
    }
    void lockedOrDisabledRefusesHandOver() {
        QFETCH(int, state);
        FFrame->cbStatus()->setCurrentIndex(state);
        // Cleared after the status is chosen, so a count of 0 shows that the refusal comes before
        // any request.
        FServer->ClearRequests();
        TLumoPromptScript prompts;
        FFrame->acHand()->trigger();
        QCOMPARE(prompts.Messages(),
                 QStringList{QStringLiteral("只有“在用”状态的账号才能交接，当前搜索结果不存在“在用”状态的账号！")});
        QCOMPARE(FServer->RequestCount(), 0);
        QVERIFY(FHandOvers.isEmpty());
    }

    // The limit sits between the two rows: 200 accounts bring only the usual question, 201 bring
    // the large-list question before it.
    void handOverConfirmations_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("questions");
        QTest::newRow("200 rows") << 200 << 1;
        QTest::newRow("201 rows") << 201 << 2;
    }
    void handOverConfirmations() {
        QFETCH(int, total);
        QFETCH(int, questions);
        Answer(total);
        // Ends with no status chosen, so the StateType of 1 checked below is set by the hand-over
        // and not taken from the combo.
        FFrame->cbStatus()->setCurrentIndex(0);
        FFrame->cbStatus()->setCurrentIndex(-1);
        FFrame->acSearch()->trigger();
        FServer->ClearRequests();
        TLumoPromptScript prompts({IDYES, IDYES});
        FFrame->acHand()->trigger();
        QCOMPARE(prompts.Count(), questions);
        if (questions == 2)
            QCOMPARE(prompts.Messages().first(), QStringLiteral("当前记录高达 201 条，处理速度可能较慢，是否继续？"));
        const json body = LastQuery();
        QCOMPARE(body["StateType"].get<int>(), 1); // always accounts in use
        QCOMPARE(body["DetectOwner"].get<bool>(), true);
        // A count and page of -1 ask for all accounts instead of one page.
        QCOMPARE(body["AccountCount"].get<int>(), -1);
        QCOMPARE(body["CurrentPageIndex"].get<int>(), -1);
        QCOMPARE(FHandOvers.size(), 1);
        QCOMPARE(FHandOvers[0].size(), 2);
        QCOMPARE(FHandOvers[0][1].AdminName, QStringLiteral("admin1"));
        QCOMPARE(FHandOvers[0][1].LicenseType, 3);
        QCOMPARE(FHandOvers[0][1].StateType, 1);
        QCOMPARE(FHandOvers[0][1].CustomerId, QStringLiteral("k1"));
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QVERIFY(FFrame->acHand()->isEnabled());
    }

    // A page the server fails leaves the total of the last answer, so the hand-over still asks
    // about a large list.
    void handOverAfterAFailedPageStillAsksAboutALargeList() {
        // The pager text checked below shows 23 pages for 450 accounts, which means 20 to a page:
        // 450 / 20 = 22.5, rounded up.
        Answer(450);
        FFrame->acSearch()->trigger();
        FFrame->PageFrame()->acNextPage()->trigger();
        FServer->Answer(AccountPath, 500);
        QVERIFY_RAISED_AT_BOUNDARY(FFrame->PageFrame()->acNextPage()->trigger());
        QCOMPARE(FFrame->PageFrame()->lbPage2()->text(), QStringLiteral("页，共 23 页 450 条"));
        // The server answers normally again, so the question can only come from the total the
        // frame kept. IDNO stops at that first question, which is why one message is expected.
        Answer(450);
        TLumoPromptScript prompts({IDNO});
        FFrame->acHand()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("当前记录高达 450 条，处理速度可能较慢，是否继续？")});
    }

    void handOverOpensABatchForm() {
        LumoQueryFrameUtils::SetBatchAccountHandOver({});
        const int before = int(FServer->Service()->DetailRequests().size());
        TLumoPromptScript prompts({IDYES});
        FFrame->acHand()->trigger();
        // The hook is restored before the checks, because a failed check returns from the test at
        // once and would leave later tests without it.
        LumoQueryFrameUtils::SetBatchAccountHandOver(
            [this](const QList<TLumoAuthAccount>& a) { FHandOvers.append(a); });
        QCOMPARE(int(FServer->Service()->DetailRequests().size()), before + 1);
        const auto& request = FServer->Service()->DetailRequests().last();
        QCOMPARE(request.Title, GetApplyTypeName(atAccountHandOver, 0));
        auto* context = request.Frame->ContextAs<TAccountHandOverFrameContext>();
        QVERIFY(context);
        QVERIFY(context->IsBatchHand());
        QVERIFY(context->FreeOnRelease());
        QCOMPARE(context->ApplyMode(), amNew);
        QCOMPARE(context->ApplyId(), QString());
        QCOMPARE(context->BatchHandAccounts().size(), 2);
        QCOMPARE(context->BatchHandAccounts().at(0).AdminName, QStringLiteral("admin0"));
    }

    // The total of 45 is below the large-list limit, so one answer per script is enough. Declining
    // sends nothing. A failed request hands nothing over, and it must still close the progress
    // display and enable the action again.
    void handOverDeclinedOrFailed() {
        TLumoPromptScript declined({IDNO});
        FServer->ClearRequests();
        FFrame->acHand()->trigger();
        QCOMPARE(FServer->RequestCount(), 0);
        FServer->Answer(AccountPath, 500);
        TLumoPromptScript agreed({IDYES});
        QVERIFY_RAISED_AT_BOUNDARY(FFrame->acHand()->trigger());
        QVERIFY(FHandOvers.isEmpty());
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QVERIFY(FFrame->acHand()->isEnabled());
    }

    void exportAllAccounts() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("accounts.xlsx"));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(file);
        FFrame->acExport()->trigger();
        // Export asks for all accounts as the hand-over does, but leaves DetectOwner false.
        QCOMPARE(LastQuery()["AccountCount"].get<int>(), -1);
        QCOMPARE(LastQuery()["DetectOwner"].get<bool>(), false);
        QVERIFY(QFileInfo::exists(file));
        // The count in the message is that of the rows received, 2, and not the total of 45.
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 2 条记录！"));
        QVERIFY(FFrame->acExport()->isEnabled());
    }
};

QTEST_MAIN(TestAccountQueryFram)
#include "tst_AccountQueryFram.moc"
