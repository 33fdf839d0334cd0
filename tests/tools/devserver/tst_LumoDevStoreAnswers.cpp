// The development server answers the batch change, the region list, the region rights of a
// sign-in, the statistics, the deleted cards and the card remark from its store: what a request
// changes shows in the next answer, a refused change leaves every card as it was, and a batch
// change leaves a card a pending form holds as it is.
#include "core/vocabulary/LumoTypes.h"
#include "platform/http/HttpClient.h"
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QDate>
#include <QMutexLocker>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// A reply as the tests below read it: the HTTP status and the decoded body. It is separate from
// DevServerHttp::TReply, which the cases using an explicit token work with.
struct TReply {
    int Status = 0;
    json Body;
};

// The rows of the table text AKey of a reply.
json Rows(const TReply& AReply, const char* AKey) {
    // The table is encoded a second time inside the reply, so its text is decoded here on its own.
    // A missing key gives an empty string, and whatever does not decode to an array becomes an
    // empty one, so a caller's size check fails instead of its indexing.
    const json rows = DecodeTransportText(QByteArray::fromStdString(AReply.Body.value(AKey, std::string())));
    return rows.is_array() ? rows : json::array();
}

// The card ids of each group of a statistics or inventory reply.
QList<QList<long long>> Groups(const TReply& AReply, const char* AKey) {
    // Position carries the meaning: the tests address a group by its index, so a group without
    // cards stays in the list as an empty one. A card without a CardId shows up as -1 rather than
    // vanishing from the count.
    QList<QList<long long>> groups;
    for (const json& group : AReply.Body.value(AKey, json::array())) {
        QList<long long> ids;
        for (const json& card : group.value("CardDatas", json::array()))
            ids << card.value("CardId", -1LL);
        groups << ids;
    }
    return groups;
}

QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

// Each case talks over HTTP to a server of its own and, where the answer alone is no proof, looks
// into the store through Card. FToken is the state the requests share: SignIn replaces it, and
// every later Older or Current call goes out as that user until the next SignIn. The DevServerHttp
// helpers take their token as an argument and leave FToken alone.
class TestLumoDevStoreAnswers : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    // Token of the user signed in last; empty while a sign-in is under way or after one that was
    // refused.
    QByteArray FToken;

    // The body is taken by value because the token is written into it. The token travels twice, in
    // the body and in the header whose name the caller gives, since the two APIs use different
    // header names.
    TReply Send(quint16 APort, const QString& APath, json ABody, const QByteArray& ATokenHeader) const {
        ABody["Token"] = FToken.toStdString();
        platform::THttpRequest request;
        request.Method = "POST";
        request.Url = QStringLiteral("http://127.0.0.1:%1/%2").arg(APort).arg(APath);
        request.Headers = {{"Content-Type", "text/html;charset=utf-8"}, {ATokenHeader, FToken}};
        request.Body = EncodeTransportText(ABody);
        const platform::THttpResponse response = platform::THttpClient::Send(request);
        TReply reply{response.Status, {}};
        reply.Body = DecodeTransportText(response.Body);
        // The reply is first read as transport text; only when that gives no object is the raw
        // body parsed as plain JSON. Callers thus need not know which of the two forms an answer
        // came in.
        if (!reply.Body.is_object())
            reply.Body = ParseJson(response.Body);
        return reply;
    }
    // The older API has its own port and a path prefix, so callers pass only the part after it,
    // such as "data/cardinventory".
    TReply Older(const char* APath, const json& ABody) const {
        return Send(FServer->OlderApiPort(), QStringLiteral("Server/LumoWebServer.dll/") + QLatin1String(APath), ABody,
                    "Access-Token");
    }
    // The current API takes the path as it stands, "api/v1/..." included, and reads the token from
    // another header than the older one.
    TReply Current(const char* APath, const json& ABody) const {
        return Send(FServer->CurrentApiPort(), QLatin1String(APath), ABody, "Authorization-basic");
    }
    // Signs AUser in; the reply's user record.
    json SignIn(const char* AUser) {
        // Cleared first, so that the sign-in does not carry the token of the user before and a
        // refused one cannot leave that token in use.
        FToken.clear();
        const TReply reply = Current("api/v1/user/login", {{"UserName", AUser}, {"PassWord", "demo123"}});
        FToken = QByteArray::fromStdString(reply.Body.value("AccessToken", std::string()));
        return reply.Body;
    }
    // State and region of a card as the store holds them.
    QPair<int, int> Card(int AId) const {
        // The store is also used by the running server, so its lock is held for the whole read.
        QMutexLocker lock(&FServer->Store().Lock());
        const json rows = FServer->Store().Rows(
            QStringLiteral("SELECT card_state_id, country_id FROM t_card WHERE id = ?"), json::array({AId}));
        // An unknown card gives (-1, -1), which equals none of the pairs the tests expect, so a
        // wrong id fails the comparison instead of reading past the rows.
        return rows.empty() ? QPair<int, int>(-1, -1)
                            : QPair<int, int>(rows[0]["card_state_id"].get<int>(), rows[0]["country_id"].get<int>());
    }

private slots:
    // QtTest runs this before every test function and every data row, so each starts from the data
    // file's state and no row sees the changes of another. The ports are read back from the server
    // when a request is sent.
    void init() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        QVERIFY(!SignIn("admin").empty());
        // This is the check that proves the sign-in: a refusal also has a body that is not empty,
        // but no token in it.
        QVERIFY(!FToken.isEmpty());
    }
    void cleanup() { FServer.reset(); }

    // Both cards start in use in region 1. The country and the state are sent in every row; the
    // two flags decide which of them is to be applied, and "result" says whether the server takes
    // the change.
    void batchChangeLandsOnEveryCardOrNone_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("region");
        QTest::addColumn<bool>("state");
        QTest::addColumn<int>("country");
        QTest::addColumn<bool>("result");
        // Country 0 goes along with the region flag off and must not get in the way of the state
        // change.
        QTest::newRow("state") << "105001,105002" << false << true << 0 << true;
        QTest::newRow("region") << "105001,105002" << true << false << 2 << true;
        // Naming a card twice is no error; it ends up as if named once.
        QTest::newRow("both, a card twice") << "105001,105002,105001" << true << true << 2 << true;
        // The good card comes first, so a server that wrote card by card and stopped at the
        // unknown one would leave 105001 changed and fail the row.
        QTest::newRow("an unknown card") << "105001,999999" << true << true << 2 << false;
        // HX105002 is the card's device number, not its id, and the list takes ids only.
        QTest::newRow("not a card id") << "105001,HX105002" << true << true << 2 << false;
        // The state alone would be valid here, but the bad region has to hold it back too.
        QTest::newRow("an unknown region") << "105001,105002" << true << true << 9 << false;
        QTest::newRow("nothing to change") << "105001,105002" << false << false << 2 << false;
        QTest::newRow("no card") << "" << true << true << 2 << false;
    }
    void batchChangeLandsOnEveryCardOrNone() {
        QFETCH(QString, ids);
        QFETCH(bool, region);
        QFETCH(bool, state);
        QFETCH(int, country);
        QFETCH(bool, result);
        // The start must differ from the target on both counts, or a change that never happened
        // would pass for one that did.
        QCOMPARE(Card(105001), qMakePair(int(dstUse), 1));
        const TReply reply = Older("data/batchchangecardinfo", {{"CardIds", ids.toStdString()},
                                                                {"CountryId", country},
                                                                {"CardState", int(dstStopUse)},
                                                                {"UserId", 1011},
                                                                {"BatchChangeCountry", region},
                                                                {"BatchChangeState", state}});
        // These refusals come as status 200 with Result false, unlike the 299 with a message that
        // a held card brings.
        QCOMPARE(reply.Status, 200);
        // The default is the opposite of what is expected, so a reply without the field fails. The
        // two checks below do the same.
        QCOMPARE(reply.Body.value("Result", !result), result);
        // Each success flag is true only if the whole change was taken and that part was asked
        // for: the row "region" expects true here and false for the state.
        QCOMPARE(reply.Body.value("UpdateCardsCountrySuccess", !(result && region)), result && region);
        QCOMPARE(reply.Body.value("UpdateCardsStateSuccess", !(result && state)), result && state);
        // Worked through: "state" gives (dstStopUse, 1), "region" gives (dstUse, 2), "both, a card
        // twice" gives (dstStopUse, 2), and each refused row gives the starting pair (dstUse, 1).
        const QPair<int, int> expected(result && state ? int(dstStopUse) : int(dstUse), result && region ? 2 : 1);
        QCOMPARE(Card(105001), expected);
        QCOMPARE(Card(105002), expected);
        // 105003 is in none of the lists, so a change that reached beyond the named cards would
        // show here.
        QCOMPARE(Card(105003).second, 1);
    }

    // A batch change naming a card a pending return holds changes none of the listed cards, and its
    // refusal names each held card with its form. The device check lists a held card under
    // 锁状态问题, so the client sends its id on with the cards found.
    void aBatchChangeNamingAHeldCardChangesNone_data() {
        // The cards the return form holds. The message expected has one part for each of them,
        // joined by a full-width semicolon.
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QString>("message");
        QTest::newRow("one of two held") << QList<int>{105001} << QStringLiteral("锁 HX105001 已在申请单 TS-HELD-1 中");
        QTest::newRow("both held") << QList<int>{105001, 105002}
                                   << QStringLiteral("锁 HX105001 已在申请单 TS-HELD-1 中；锁 HX105002 已在申请单 "
                                                     "TS-HELD-1 中");
    }
    void aBatchChangeNamingAHeldCardChangesNone() {
        QFETCH(QList<int>, held);
        QFETCH(QString, message);
        const QByteArray demo = DevServerHttp::SignIn(*FServer, "demo");
        // The pending return has to be in place before the device check, as it is what makes the
        // check refuse the cards.
        QVERIFY(!DevServerHttp::FileReturn(*FServer, demo, QStringLiteral("TS-HELD-1"), 1001, held).isEmpty());
        // The limit admits each state from 0 to dstAuth, one to a line ended by CRLF, so a refusal
        // below stems from the hold and not from the limit.
        std::string every;
        for (int state = 0; state <= dstAuth; ++state)
            every += std::to_string(state) + "\r\n";
        const DevServerHttp::TReply check = DevServerHttp::Older(*FServer, demo, "data/devicecheck",
                                                                 {{"UserId", 1001},
                                                                  {"DeviceNums", "HX105001\r\nHX105002\r\n"},
                                                                  {"LimitStateSet", every},
                                                                  {"UseRecoverTable", false}});
        // The client's list: the cards found, then every refusal but an unknown number.
        QStringList ids;
        // With only 105001 held, the check finds 105002 here and the loop below adds 105001 from
        // its refusal. With both held this list is empty and both ids come from refusals.
        for (const json& card : check.Body.value("CardList", json::array()))
            ids << QString::number(card.value("CardID", 0));
        for (const json& refusal : check.Body.value("DataCheckResults", json::array())) {
            QCOMPARE(refusal.value("ErrorMessage", std::string()), std::string("锁状态问题"));
            // The Tag of such a refusal is the card's id as text, which is what CardIds needs.
            ids << QString::fromStdString(refusal.value("Tag", std::string()));
        }
        // Both ids must have come through, or the batch change would be tried on fewer cards than
        // the case is about.
        QCOMPARE(ids.size(), 2);
        const DevServerHttp::TReply reply = DevServerHttp::Older(*FServer, demo, "data/batchchangecardinfo",
                                                                 {{"CardIds", ids.join(QLatin1Char(',')).toStdString()},
                                                                  {"CountryId", 2},
                                                                  {"CardState", int(dstStopUse)},
                                                                  {"UserId", 1001},
                                                                  {"BatchChangeCountry", true},
                                                                  {"BatchChangeState", true}});
        QCOMPARE(reply.Status, 299);
        QCOMPARE(QString::fromStdString(reply.Body.value("message", std::string())), message);
        // When only 105001 is held, 105002 is free and still must not change: the refusal covers
        // the whole list.
        for (int id : {105001, 105002})
            QCOMPARE(Card(id), qMakePair(int(dstUse), 1));
    }

    // A card a pending form holds keeps its state and region when either is changed on its own:
    // the refusal names the form.
    void aHeldCardKeepsItsStateAndRegion_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("state") << QByteArray("data/changecardstate");
        QTest::newRow("region") << QByteArray("data/changecardcountry");
    }
    void aHeldCardKeepsItsStateAndRegion() {
        QFETCH(QByteArray, path);
        const QByteArray demo = DevServerHttp::SignIn(*FServer, "demo");
        QVERIFY(!DevServerHttp::FileReturn(*FServer, demo, QStringLiteral("TS-HELD-1"), 1001, {105001}).isEmpty());
        // One body serves both paths: it carries a new state and a new region, so whichever the
        // path applies would differ from the pair checked below.
        const json body = {
            {"CardId", 105001}, {"CardState", int(dstProblemDevice)}, {"CountryId", 2}, {"UserId", 1011}};
        const TReply reply = Older(path.constData(), body);
        QCOMPARE(reply.Status, 299);
        QCOMPARE(QString::fromStdString(reply.Body.value("message", std::string())),
                 QStringLiteral("锁 HX105001 已在申请单 TS-HELD-1 中"));
        QCOMPARE(Card(105001), qMakePair(int(dstUse), 1));
        // The same request for a card no form holds succeeds, which shows that the refusal above
        // came from the hold and not from the body or the user's rights.
        QCOMPARE(Older(path.constData(),
                       {{"CardId", 105002}, {"CardState", int(dstProblemDevice)}, {"CountryId", 2}, {"UserId", 1011}})
                     .Body.value("Result", false),
                 true);
    }

    // The grant picker asks one record of page 1 and gets every region.
    void theRegionListIsWholeWhateverThePage_data() {
        // With one record a page, a server that did page would send a single row for pages 1 and
        // 2, so the two rows expected below tell the difference.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::newRow("one record of page 1") << 1 << 1;
        QTest::newRow("page 2") << 2 << 1;
        QTest::newRow("no paging") << 0 << 0;
    }
    void theRegionListIsWholeWhateverThePage() {
        QFETCH(int, page);
        QFETCH(int, perPage);
        const TReply reply = Older("data/getuserCountryDataSet", {{"IsCountry", true},
                                                                  {"PageIndex", page},
                                                                  {"UserCondition", ""},
                                                                  {"CountryCondition", ""},
                                                                  {"RecordCountPerPage", perPage}});
        QCOMPARE(reply.Status, 200);
        const json rows = Rows(reply, "UserSearchDataSet");
        // Checked before rows[1] is read: QCOMPARE leaves the function on failure, and indexing a
        // const JSON array past its end is undefined.
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(reply.Body.value("RecordCount", 0), 2);
        QCOMPARE(rows[1].value("country_name", std::string()), std::string("华南"));
    }

    void aSignInHandsOutTheRegionsTheStoreHolds() {
        // The default "?" tells a missing field from an empty one, which matters for norights: its
        // field must be there and hold nothing.
        QCOMPARE(SignIn("qianyi").value("UserRegionRights", std::string("?")), std::string("1"));
        QCOMPARE(SignIn("norights").value("UserRegionRights", std::string("?")), std::string());
        // The sign-ins above left norights' token in FToken; the rights are to be changed as
        // admin, so admin signs in again, here and before the deletion.
        SignIn("admin");
        // The innermost braces form one object and the pair around them an array of one; with a
        // pair less the list would be sent as a bare object.
        const auto operate = [this](int AOperation, int ACountry) {
            return Older("data/operateusercountry",
                         {{"OperationType", AOperation},
                          {"userCountryList", {{{"UserId", 1012}, {"CountryId", ACountry}}}}})
                .Body.value("Result", false);
        };
        // User 1012 is qianyi, whose rights go from "1" to "1,2" by the addition and to "2" by the
        // deletion. Each step is read from a new sign-in, since the rights are handed out there.
        QVERIFY(operate(operationAdd, 2));
        QCOMPARE(SignIn("qianyi").value("UserRegionRights", std::string()), std::string("1,2"));
        SignIn("admin");
        QVERIFY(operate(operationDelete, 1));
        QCOMPARE(SignIn("qianyi").value("UserRegionRights", std::string()), std::string("2"));
    }

    // The inventory lists the region's cards by the state they are in; a batch change moves them
    // between groups and regions, and the month's statistics count the move both ways.
    void theSheetsFollowTheCards() {
        const auto inventory = [this](int ACountry) {
            return Groups(Older("data/cardinventory", {{"CountryID", ACountry}}), "CardInventoryData");
        };
        const QList<QList<long long>> before = inventory(2);
        // The group count is checked before any group is addressed by index. Group 0 lists 105001
        // while it is in use, group 4 once it is stopped.
        QCOMPARE(before.size(), 6);
        QCOMPARE(before[0].size(), 88); // every third stock card is in 华南
        QVERIFY(!before[0].contains(105001) && before[4].isEmpty());
        QVERIFY(inventory(1)[0].contains(105001));
        QVERIFY(inventory(1)[4].contains(106001)); // zhangsan's stopped card
        QVERIFY(Older("data/batchchangecardinfo", {{"CardIds", "105001"},
                                                   {"CountryId", 2},
                                                   {"CardState", int(dstStopUse)},
                                                   {"UserId", 1011},
                                                   {"BatchChangeCountry", true},
                                                   {"BatchChangeState", true}})
                    .Body.value("Result", false));
        // Compared as a whole list: group 4 of region 2 was empty before, so the moved card must
        // be the only one in it.
        QCOMPARE(inventory(2)[4], QList<long long>{105001});
        QVERIFY(!inventory(1)[0].contains(105001));
        // The month is sent as a full date and time; any moment within it will do, as the 15th is
        // used for the past months below.
        const auto statistics = [this](int ACountry, const QString& AMonth) {
            return Groups(Older("data/cardStatistics", {{"CountryID", ACountry}, {"Month", AMonth.toStdString()}}),
                          "CardStatisticsData");
        };
        const QList<QList<long long>> south = statistics(2, Now());
        // The groups read below are 0, the balance at the end of the month asked for; 1, the
        // balance at the end of the month before; 2, the cards that came in; 4, the cards moved
        // into the region; and 5, those moved out of it.
        QCOMPARE(south.size(), 8);
        // The balances count a card by where it was at the month's end: the move is this month's.
        QVERIFY(south[0].contains(105001));
        QVERIFY(!south[1].contains(105001));
        QCOMPARE(south[4], QList<long long>{105001});
        QVERIFY(south[5].isEmpty());
        // The same move seen from region 1, where it counts as a card gone.
        QCOMPARE(statistics(1, Now())[5], QList<long long>{105001});
        // The stock cards came in in November 2025: in that month's count and balance, not in October's.
        const QList<QList<long long>> november = statistics(2, QStringLiteral("2025-11-15 00:00:00"));
        // 88 is the number the inventory gave for region 2 before the move, so this month's move
        // of 105001 has not found its way into a past month.
        QCOMPARE(november[2].size(), 88);
        QCOMPARE(november[0].size(), 88);
        QVERIFY(november[1].isEmpty());
        QVERIFY(november[4].isEmpty());
        QVERIFY(statistics(2, QStringLiteral("2025-10-15 00:00:00"))[0].isEmpty());
        // A month that cannot be read is refused rather than answered with empty groups.
        QCOMPARE(Older("data/cardStatistics", {{"CountryID", 2}, {"Month", "no month"}}).Status, 299);
    }

    // The card applications past the manufacturing step's consent: the sample forms of each card
    // kind walked beyond it, approved today, and none before.
    void cardApplicationsWithinTheApprovalDates_data() {
        // An empty date leaves that side of the range open.
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("listed");
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QTest::newRow("no dates") << QString() << QString() << true;
        // Begin and end are the same day, so forms approved at some time during that day are
        // listed only if the end reaches to the day's close.
        QTest::newRow("today, the end day counted in") << today << today << true;
        QTest::newRow("up to yesterday") << QString() << QDate::currentDate().addDays(-1).toString(Qt::ISODate)
                                         << false;
        QTest::newRow("from tomorrow") << QDate::currentDate().addDays(1).toString(Qt::ISODate) << QString() << false;
    }
    void cardApplicationsWithinTheApprovalDates() {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, listed);
        // Page -1 with 0 records a page asks for the whole list; RecordAmount then has to equal
        // the number of rows sent.
        const TReply all =
            Current("api/v1/apply/cardapplystatistics", {{"ProducerApprovalBeginTime", begin.toStdString()},
                                                         {"ProducerApprovalEndTime", end.toStdString()},
                                                         {"PageIndex", -1},
                                                         {"RecordCountPerPage", 0}});
        QCOMPARE(all.Status, 200);
        const json rows = all.Body.value("dataList", json::array());
        QCOMPARE(all.Body.value("RecordAmount", -1), int(rows.size()));
        QCOMPARE(!rows.empty(), listed);
        QStringList codes;
        // The defaults are values the checks reject, so a row lacking one of these fields fails.
        // With no rows, as for "from tomorrow", the loop checks nothing and the comparison above
        // decides.
        for (const json& row : rows) {
            codes << QString::fromStdString(row.value("ApplyCode", std::string()));
            QVERIFY(row.value("CardCount", 0) > 0);
            QVERIFY(!row.value("ApplicantName", std::string()).empty());
            QVERIFY(!row.value("ProducerApprovalTime", std::string()).empty());
        }
        if (listed) {
            // The branch form waiting for 领用 and the completed ones; never one still before the step.
            QVERIFY2(codes.contains(QStringLiteral("FZ-20260106-A")), qPrintable(codes.join(QLatin1Char(' '))));
            QVERIFY2(!codes.contains(QStringLiteral("FZ-20260106-2")), qPrintable(codes.join(QLatin1Char(' '))));
            const TReply page =
                Current("api/v1/apply/cardapplystatistics", {{"ProducerApprovalBeginTime", begin.toStdString()},
                                                             {"ProducerApprovalEndTime", end.toStdString()},
                                                             {"PageIndex", 1},
                                                             {"RecordCountPerPage", 1}});
            // Here paging does apply: one row comes back, while RecordAmount still gives the total
            // over all pages.
            QCOMPARE(int(page.Body.value("dataList", json::array()).size()), 1);
            QCOMPARE(page.Body.value("RecordAmount", -1), int(rows.size()));
        }
    }
    void aMalformedApprovalDateIsNamed() {
        // The text has the shape of a date but month 13 and day 45, so a check of the pattern
        // alone would let it through. The message must quote the value.
        const TReply reply = Current("api/v1/apply/cardapplystatistics",
                                     {{"ProducerApprovalBeginTime", "2026-13-45"}, {"PageIndex", 1}});
        QCOMPARE(reply.Status, 299);
        QVERIFY(
            QString::fromStdString(reply.Body.value("message", std::string())).contains(QStringLiteral("2026-13-45")));
    }

    void deletedRecordsComeFromTheStore_data() {
        QTest::addColumn<int>("card");
        // One entry for each deletion record, in the order of the reply, giving its number of
        // products: {1, 2} means two deletions, {0} one deletion without products, and an empty
        // list none.
        QTest::addColumn<QList<int>>("products");
        QTest::newRow("deleted twice") << 100201 << QList<int>{1, 2};
        QTest::newRow("deleted once, no products") << 100305 << QList<int>{0};
        QTest::newRow("never deleted") << 105001 << QList<int>{};
    }
    void deletedRecordsComeFromTheStore() {
        QFETCH(int, card);
        QFETCH(QList<int>, products);
        const TReply reply = Older("data/deletedcards", {{"CardId", card}});
        // A card never deleted is no error either: Result is true and the list is empty.
        QCOMPARE(reply.Body.value("Result", false), true);
        QList<int> counts;
        for (const json& record : reply.Body.value("CardList", json::array())) {
            QCOMPARE(record.value("CardID", 0), card);
            // The defaults differ, -1 against an empty array's 0, so a record that lacks the count
            // cannot pass as one without products.
            QCOMPARE(record.value("ProductCount", -1), int(record.value("Products", json::array()).size()));
            QVERIFY(record.value("CardStatus", json()).is_boolean());
            counts << record.value("ProductCount", -1);
        }
        QCOMPARE(counts, products);
    }

    // The form query's export rows of the account kinds name the customer, licence type and
    // administrator the store holds (the store's name of CU-001 is 星河科技, whatever a form sent),
    // or those the form sent for a customer the store does not hold (the overseas sample's CU-008).
    void accountFormsExportWhatTheStoreHolds_data() {
        // The kind is sent as ApplyFormType together with the form's id. The expected row holds
        // customer, licence type and administrator in that order; the trial activity has no
        // customer, so its first entry is empty.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("overseas account") << int(atAccountApply) << "GW-20260106-A"
                                          << QStringList{"星河建设", "国外企业云账号授权", "admin@xinghe.example"};
        QTest::newRow("account hand-over") << int(atAccountHandOver) << "ZH-20260106-A"
                                           << QStringList{"远山物业", "国外企业云账号授权", "admin7-a@example.com"};
        QTest::newRow("domestic account") << int(atCustomerAssetApply) << "GN-20260106-A"
                                          << QStringList{"星河科技", "国内企业云账号授权", "星河建设"};
        QTest::newRow("trial activity") << int(atActivityApply) << "HD-20260106-A"
                                        << QStringList{"", "国内试用活动", "trial@example.com"};
    }
    void accountFormsExportWhatTheStoreHolds() {
        QFETCH(int, kind);
        QFETCH(QString, form);
        QFETCH(QStringList, row);
        // The request names the form by its id, "HC-" and the code, while the exported row carries
        // the bare code: HC-GW-20260106-A is asked for and GW-20260106-A comes back.
        const TReply reply =
            Current("api/v1/apply/getapplyformdetails",
                    {{"FormApplyList", {{{"ApplyFormIds", ("HC-" + form).toStdString()}, {"ApplyFormType", kind}}}}});
        const json rows = reply.Body.value("dataList", json::array());
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(QString::fromStdString(rows[0].value("Code", std::string())), form);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would otherwise split it into several macro arguments.
        QCOMPARE((QStringList{QString::fromStdString(rows[0].value("CustomerName", std::string())),
                              QString::fromStdString(rows[0].value("LicenseType", std::string())),
                              QString::fromStdString(rows[0].value("AdminName", std::string()))}),
                 row);
    }

    void theRemarkOfACardComesFromTheStore() {
        // The card is looked up by its device number here, not by the id that the older API's
        // requests use.
        const TReply known = Current("api/v1/apply/querycardapplyinfo", {{"CardDeviceNum", "HX105001"}});
        QCOMPARE(known.Body.value("CardApplyRemark", std::string()), std::string("样例：demo的第1把锁"));
        // With "?" as the default the field has to be present and empty: the card has a remark but
        // no form code.
        QCOMPARE(known.Body.value("CardApplyFormCode", std::string("?")), std::string());
        const TReply unknown = Current("api/v1/apply/querycardapplyinfo", {{"CardDeviceNum", "HX999999"}});
        // An unknown device number gets both fields, each empty, so a client can read them without
        // testing for their presence.
        QCOMPARE(unknown.Body.value("CardApplyRemark", std::string("?")), std::string());
        QCOMPARE(unknown.Body.value("CardApplyFormCode", std::string("?")), std::string());
    }
};

QTEST_MAIN(TestLumoDevStoreAnswers)
#include "tst_LumoDevStoreAnswers.moc"
