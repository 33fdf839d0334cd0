/*
 * Checks the query for deleted cards: a typed number becomes a counter, is sent, and the answer
 * fills a list with one row per deletion. The server answers with two deletions of the same card,
 * which differ in product and re-issue flag. Unlike a page query frame, this one sends nothing
 * when it opens, so requests counted in a test come from its own actions. Products are not shown
 * in a window but handed to a hook, which collects them for comparison.
 */
#include "modules/query/DeletedCardQueryFram.h"

#include "QueryFrameServer.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoPrompt.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

const QByteArray DeletedPath = TQueryFrameServer::OlderPath("data/deletedcards");

// Card number, state and dates are fixed, so two records differ just in the arguments. Here the
// status is a plain bool, not a bit mask.
json Record(const char* guid, const char* product, bool atonable) {
    return {{"GUID", guid},
            {"CardID", 1234567},
            {"CardType", int(gdtNet)},
            {"CardUse", int(gduTrial)},
            {"CardState", int(dstUse)},
            {"CountryName", "华东"},
            {"InitTime", "2025-01-02"},
            {"SellTime", ""},
            {"CardStatus", atonable},
            {"DeleteOperationTime", "2026-06-01 12:00:00"},
            {"ProductCount", 1},
            {"Products", json::array({{{"ProductId", 5}, {"ProductName", product}}})}};
}

} // namespace

class TestDeletedCardQueryFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TQueryFrameServer> FServer;
    TDeletedCardQueryFrame* FFrame = nullptr;
    // Product lists in the order in which the frame asked to show them; emptied before each test.
    QList<QList<TLumoProductInfo>> FShown;

private slots:
    void initTestCase() {
        FServer = std::make_unique<TQueryFrameServer>();
        // The hook is shared by the process and its lambda holds this object, so cleanupTestCase
        // replaces it with an empty one.
        LumoQueryFrameUtils::SetProductDataView([this](const QList<TLumoProductInfo>& p) { FShown.append(p); });
    }
    void init() {
        FServer->ClearRequests();
        // Set again for each test because the failure test replaces it with an error 500.
        FServer->AnswerTransport(
            DeletedPath,
            {{"Result", true}, {"CardList", json::array({Record("g1", "甲", true), Record("g2", "乙", false)})}});
        FShown.clear();
        FFrame = CreateFrame<TDeletedCardQueryFrame>(FServer->Host());
        FFrame->UpdateUI();
    }
    void cleanup() { delete FFrame; }
    void cleanupTestCase() {
        LumoQueryFrameUtils::SetProductDataView({});
        FServer.reset();
    }

    void nothingQueriedOnOpenAndEmptyNumberRefused() {
        QCOMPARE(FServer->RequestCount(), 0);
        TLumoPromptScript prompts;
        FFrame->acQuery()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请输入正确的锁号格式！")});
        // The count covers all paths: the refusal happens before anything is sent.
        QCOMPARE(FServer->RequestCount(), 0);
    }

    void counterSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("counter");
        QTest::newRow("letters and counter") << "AB1234567" << 1234567;
        // The dash is not simply dropped: the digits alone would read 1234567890, while the
        // counter sent is 1334567890.
        QTest::newRow("dashed") << "123-4567890" << 1334567890;
        // A trailing letter does not stop the query; it goes out with counter 0, whereas an empty
        // box is refused.
        QTest::newRow("not accepted: the partial counter") << "AB12x" << 0;
    }
    void counterSent() {
        QFETCH(QString, typed);
        FFrame->edtCardNum()->setText(typed);
        FFrame->acQuery()->trigger();
        QTEST(FServer->LastBody(DeletedPath)["CardId"].get<int>(), "counter");
    }

    void twoDeletionsTwoRowsEachWithItsProducts() {
        FFrame->edtCardNum()->setText(QStringLiteral("1234567"));
        FFrame->acQuery()->trigger();
        const platform::TMemTableEh& t = *FFrame->mtCards();
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(t.AsString(0, QStringLiteral("id")), QStringLiteral("1234567"));
        QCOMPARE(t.AsString(0, QStringLiteral("card_state")), DeviceStateTypeNames()[dstUse]);
        QCOMPARE(t.AsString(0, QStringLiteral("card_statuses")), QStringLiteral("可补锁"));
        QCOMPARE(t.AsString(1, QStringLiteral("card_statuses")), QStringLiteral("不可补锁"));
        QCOMPARE(t.AsInteger(1, QStringLiteral("product_count")), 1);
        // Asked for in reverse order, so the products must follow the row given and not the order
        // of the calls.
        FFrame->ShowProducts(1);
        FFrame->ShowProducts(0);
        QCOMPARE(FShown.size(), 2);
        QCOMPARE(FShown[0].first().ProductName, QStringLiteral("乙"));
        QCOMPARE(FShown[1].first().ProductName, QStringLiteral("甲"));

        FFrame->acClear()->trigger();
        QVERIFY(FFrame->edtCardNum()->text().isEmpty());
        QCOMPARE(FFrame->mtCards()->RecordCount(), 2); // Clear leaves the list
    }

    void serverFailureShownAndListEmptied() {
        FFrame->edtCardNum()->setText(QStringLiteral("1234567"));
        // A successful query comes first so that there are two rows to lose; the failure must then
        // empty the list instead of leaving old records under a new query.
        FFrame->acQuery()->trigger();
        QCOMPARE(FFrame->mtCards()->RecordCount(), 2);
        FServer->Answer(DeletedPath, 500);
        TLumoPromptScript prompts;
        FFrame->acQuery()->trigger();
        // Here the failure arrives as a prompt of the frame itself, so no exception capture is
        // needed.
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("Connect Failed")});
        QCOMPARE(FFrame->mtCards()->RecordCount(), 0);
    }
};

QTEST_MAIN(TestDeletedCardQueryFram)
#include "tst_DeletedCardQueryFram.moc"
