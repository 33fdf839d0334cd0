// 统计表 counts each card of a region by where it was and what state it had at a month's end:
// after cards are moved, stopped, lost and returned through the operations a client calls, every
// month of both regions still balances (上月结存 + 入库 - 出库 + 转入 - 转出 = 本月结存, and each
// month opens with the one before's closing balance), and a month that has ended answers as it
// did, byte for byte. A store file kept before the states were kept is brought up to date in
// place and counts the changes made from then on.
#include "core/vocabulary/LumoTypes.h"
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"

#include <QDate>
#include <QMap>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;
using DevServerHttp::Current;
using DevServerHttp::Older;

constexpr int kDemo = 1001;
constexpr int kAdmin = 1011;

enum { kClosing, kOpening, kIn, kOut, kMovedIn, kMovedOut, kReusable, kReturned };

// The card ids of each group of a statistics reply.
QList<QList<long long>> Groups(const DevServerHttp::TReply& AReply) {
    QList<QList<long long>> groups;
    for (const json& group : AReply.Body.value("CardStatisticsData", json::array())) {
        QList<long long> ids;
        for (const json& card : group.value("CardDatas", json::array()))
            ids << card.value("CardId", -1LL);
        groups << ids;
    }
    return groups;
}

// One reply of 统计表: the bytes as they came and the groups they hold.
struct TSheet {
    QByteArray Raw;
    QList<QList<long long>> Groups;
};

// Region and first day of a month -> its sheet.
using TSheets = QMap<QPair<int, QDate>, TSheet>;

QDate ThisMonth() {
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), 1};
}

} // namespace

class TestLumoDevCardStatistics : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    QByteArray FAdmin;

    TSheet Sheet(TLumoDevServer& AServer, int ACountry, const QDate& AMonth) const {
        const DevServerHttp::TReply reply = Older(
            AServer, FAdmin, "data/cardStatistics",
            {{"CountryID", ACountry}, {"Month", AMonth.toString(QStringLiteral("yyyy-MM-15 10:00:00")).toStdString()}});
        return {reply.Status == 200 ? reply.Raw : QByteArray(), Groups(reply)};
    }
    // Every month the client may ask for, January 2018 to this one, of both regions.
    TSheets EveryMonth(TLumoDevServer& AServer) const {
        TSheets sheets;
        for (int country : {1, 2})
            for (QDate month(2018, 1, 1); month <= ThisMonth(); month = month.addMonths(1))
                sheets.insert({country, month}, Sheet(AServer, country, month));
        return sheets;
    }
    // Each month of ASheets balances and opens with the one before's closing balance.
    static void VerifyBalanced(const TSheets& ASheets) {
        for (auto sheet = ASheets.begin(); sheet != ASheets.end(); ++sheet) {
            const QString name = QStringLiteral("region %1, %2")
                                     .arg(sheet.key().first)
                                     .arg(sheet.key().second.toString(QStringLiteral("yyyy-MM")));
            const QList<QList<long long>>& g = sheet->Groups;
            QVERIFY2(g.size() == 8, qPrintable(name));
            QVERIFY2(g[kOpening].size() + g[kIn].size() - g[kOut].size() + g[kMovedIn].size() - g[kMovedOut].size() ==
                         g[kClosing].size(),
                     qPrintable(name));
            const auto before = ASheets.find({sheet.key().first, sheet.key().second.addMonths(-1)});
            if (before != ASheets.end())
                QVERIFY2(before->Groups[kClosing] == g[kOpening], qPrintable(name));
        }
    }
    DevServerHttp::TReply AsAdmin(const char* APath, const json& ABody) const {
        return Older(*FServer, FAdmin, APath, ABody);
    }

private slots:
    void init() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        FAdmin = DevServerHttp::SignIn(*FServer, "admin");
        QVERIFY(!FAdmin.isEmpty());
    }
    void cleanup() { FServer.reset(); }

    void everyMonthBalancesAndEndedMonthsStay() {
        const TSheets before = EveryMonth(*FServer);
        VerifyBalanced(before);
        if (QTest::currentTestFailed())
            return;

        // demo returns his experience card HX105003; sunqi agrees and sets it 退锁.
        const QByteArray demo = DevServerHttp::SignIn(*FServer, "demo");
        const QString form = DevServerHttp::FileReturn(*FServer, demo, QStringLiteral("TS-STAT-1"), kDemo, {105003});
        QVERIFY(!form.isEmpty());
        const QByteArray sunqi = DevServerHttp::SignIn(*FServer, "sunqi");
        const DevServerHttp::TReply agreed =
            Current(*FServer, sunqi, "api/v1/apply/workflow",
                    {{"ApplyId", form.toStdString()},
                     {"ApproverNum", 2},
                     {"Action", int(atAgree)},
                     {"Remark", "同意"},
                     {"ExtendData", {{"cardList", {{{"CardID", 105003}, {"CardState", int(dstReturnCard)}}}}}}});
        QVERIFY(agreed.Body.value("Result", false));
        // The batch change moves HX105001 and HX105002 to 华南 and stops them.
        QVERIFY(AsAdmin("data/batchchangecardinfo", {{"CardIds", "105001,105002"},
                                                     {"CountryId", 2},
                                                     {"CardState", int(dstStopUse)},
                                                     {"UserId", kAdmin},
                                                     {"BatchChangeCountry", true},
                                                     {"BatchChangeState", true}})
                    .Body.value("Result", false));
        // A stock card of 华南 is lost; HX105010 goes to 华南 and back; HX105011 is revoked and
        // taken into use again.
        const auto state = [this](int ACard, int AState) {
            return AsAdmin("data/changecardstate", {{"CardId", ACard}, {"CardState", AState}, {"UserId", kAdmin}})
                .Body.value("Result", false);
        };
        const auto region = [this](int ACard, int ACountry) {
            return AsAdmin("data/changecardcountry", {{"CardId", ACard}, {"CountryId", ACountry}, {"UserId", kAdmin}})
                .Body.value("Result", false);
        };
        QVERIFY(state(300003, dstLost));
        QVERIFY(region(105010, 2) && region(105010, 1));
        QVERIFY(state(105011, dstRevoke) && state(105011, dstUse));

        const TSheets after = EveryMonth(*FServer);
        VerifyBalanced(after);
        if (QTest::currentTestFailed())
            return;
        for (auto sheet = before.begin(); sheet != before.end(); ++sheet)
            if (sheet.key().second < ThisMonth())
                QVERIFY2(after[sheet.key()].Raw == sheet->Raw,
                         qPrintable(QStringLiteral("region %1, %2 changed")
                                        .arg(sheet.key().first)
                                        .arg(sheet.key().second.toString(QStringLiteral("yyyy-MM")))));

        const QList<QList<long long>> east = after[{1, ThisMonth()}].Groups;
        const QList<QList<long long>> south = after[{2, ThisMonth()}].Groups;
        const QList<long long> moved = {105001, 105002};
        QCOMPARE(south[kMovedIn], moved);
        QCOMPARE(east[kMovedOut], moved);
        QVERIFY(!south[kOpening].contains(105001) && south[kClosing].contains(105001));
        QVERIFY(east[kOpening].contains(105001) && !east[kClosing].contains(105001));
        QVERIFY(south[kOut].contains(300003) && !south[kClosing].contains(300003));
        QVERIFY(east[kOut].contains(105003) && east[kReturned].contains(105003) && !east[kReusable].contains(105003));
        for (const QList<QList<long long>>& groups : {east, south})
            for (int group : {kIn, kOut, kMovedIn, kMovedOut})
                QVERIFY(!groups[group].contains(105010) && !groups[group].contains(105011));
        QVERIFY(east[kClosing].contains(105010) && east[kClosing].contains(105011));
    }

    // A file kept by the server of the layout before (region moves kept, states not) opens; the
    // moves it kept still count, and the state changes made from then on count too.
    void aKeptFileOfTheLayoutBeforeIsUpgraded() {
        FServer.reset();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.db"));
        {
            TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
            QMutexLocker lock(&server.Store().Lock());
            server.Store().Exec("DROP TRIGGER t_card_region_moved; DROP TRIGGER t_card_state_changed; "
                                "DROP TABLE t_card_state_move; DROP INDEX t_card_region_move_card; "
                                "PRAGMA user_version = 4;");
            // As that server moved a card: the card and its move, written side by side.
            server.Store().Exec(
                "INSERT INTO t_card_region_move SELECT id, country_id, 2, datetime('now', 'localtime') "
                "FROM t_card WHERE id = 105001; UPDATE t_card SET country_id = 2, country_name = '华南' "
                "WHERE id = 105001;");
        }
        FServer =
            std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
        {
            QMutexLocker lock(&FServer->Store().Lock());
            QCOMPARE(FServer->Store().Scalar(QStringLiteral("PRAGMA user_version")), 5LL);
        }
        FAdmin = DevServerHttp::SignIn(*FServer, "admin");
        QVERIFY(AsAdmin("data/changecardstate", {{"CardId", 105002}, {"CardState", int(dstLost)}, {"UserId", kAdmin}})
                    .Body.value("Result", false));
        const QList<QList<long long>> east = Sheet(*FServer, 1, ThisMonth()).Groups;
        QCOMPARE(east[kMovedOut], QList<long long>{105001});
        QCOMPARE(east[kOut], QList<long long>{105002});
        QVERIFY(east[kOpening].contains(105002) && !east[kClosing].contains(105002));
        QCOMPARE(Sheet(*FServer, 2, ThisMonth()).Groups[kMovedIn], QList<long long>{105001});
        const QDate last = ThisMonth().addMonths(-1);
        QVERIFY(Sheet(*FServer, 1, last).Groups[kClosing].contains(105002));
        FServer.reset();
    }
};

QTEST_MAIN(TestLumoDevCardStatistics)
#include "tst_LumoDevCardStatistics.moc"
