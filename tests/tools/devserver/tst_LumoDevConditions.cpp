// The development server evaluates the condition texts the client's builders make: each one
// narrows the rows exactly, and a text that tries to write, attach, read another table or does
// not parse gets the error reply and changes nothing.
#include "core/transport/query/LumoQueryUtils.h"
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

struct TReply {
    int Status = 0;
    json Body;
};

// The rows of the table text AKey of a reply.
json Rows(const TReply& AReply, const char* AKey) {
    const json rows = DecodeTransportText(QByteArray::fromStdString(AReply.Body.value(AKey, std::string())));
    return rows.is_array() ? rows : json::array();
}

QList<long long> Column(const json& ARows, const char* AColumn) {
    QList<long long> values;
    for (const json& row : ARows)
        values << row.value(AColumn, json(-1)).get<long long>();
    return values;
}

QString Like(const char* AColumn, const QString& AText) {
    return LumoQueryUtils::LikeCondition(QLatin1String(AColumn), AText);
}

} // namespace

class TestLumoDevConditions : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;

    QByteArray FToken; // demo's, on FServer

    // The server on AStoreFile (a temporary one when empty), with demo signed in.
    void Start(const QString& AStoreFile = {}) {
        FServer.reset();
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0},
                                                   AStoreFile);
        FToken = DevServerHttp::SignIn(*FServer, "demo");
    }

    // An older-API request of demo's.
    TReply Post(const char* APath, const json& ABody) const {
        const DevServerHttp::TReply reply = DevServerHttp::Older(*FServer, FToken, APath, ABody);
        // The older API answers its error object (status 299) as transport text too.
        return {reply.Status, reply.Status == 200 ? reply.Body : DecodeTransportText(reply.Raw)};
    }

    // The ids of demo's cards (105001..105003) under the card query's conditions.
    QList<long long> OwnerCards(const QString& ACard, const QString& ARange = {}, const QString& AUser = {}) const {
        const TReply reply = Post("data/owner/card", {{"UserId", 1001},
                                                      {"CardCondition", ACard.toStdString()},
                                                      {"CountryCondition", ""},
                                                      {"UserCondition", AUser.toStdString()},
                                                      {"CardRangeCondition", ARange.toStdString()},
                                                      {"CurrentPage", 1},
                                                      {"RecordCountPerPage", 50},
                                                      {"ListAll", true}});
        return reply.Status == 200 ? Column(Rows(reply, "DataSetStream"), "id") : QList<long long>{-1};
    }

private slots:
    void init() {
        Start();
        QVERIFY(!FToken.isEmpty());
    }
    void cleanup() { FServer.reset(); }

    void ownerCardsNarrowExactly_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<long long>>("ids");
        using L = QList<long long>;
        const auto numbers = [](const char* AText) {
            return LumoQueryUtils::BuildNumberListCondition(QString::fromUtf8(AText), QStringLiteral("id"));
        };
        QTest::newRow("nothing") << QString() << QString() << QString() << L{105001, 105002, 105003};
        QTest::newRow("one number") << QString() << numbers("105002") << QString() << L{105002};
        QTest::newRow("range and number")
            << QString() << numbers("105001，105003-105009") << QString() << L{105001, 105003};
        QTest::newRow("reversed range") << QString() << numbers("105003-105001") << QString() << L{};
        QTest::newRow("card type") << QStringLiteral("card_type = 1") << QString() << QString() << L{105002};
        QTest::newRow("state list") << QStringLiteral("card_state_id in (3,10)") << QString() << QString()
                                    << L{105001, 105002, 105003};
        QTest::newRow("state") << QStringLiteral("card_state_id = 10") << QString() << QString() << L{105003};
        QTest::newRow("bit set") << QStringLiteral("(card_statuses & 000001) = 1") << QString() << QString()
                                 << L{105001};
        QTest::newRow("bit clear or null") << QStringLiteral("((card_statuses & 000001) = 0 OR card_statuses is NULL)")
                                           << QString() << QString() << L{105002, 105003};
        QTest::newRow("no return time") << QStringLiteral("estimate_return_time is NULL") << QString() << QString()
                                        << L{105002};
        QTest::newRow("init dates") << QStringLiteral("init_time between '2025-12-02' and '2025-12-03 23:59:59'")
                                    << QString() << QString() << L{105002, 105003};
        QTest::newRow("holder and department")
            << QString() << QString()
            << LumoQueryUtils::AndCondition(Like("user_name", QStringLiteral("dem")), Like("department", {}))
            << L{105001, 105002, 105003};
        QTest::newRow("holder with a quote")
            << QString() << QString() << Like("user_name", QStringLiteral("de'mo")) << L{};
        QTest::newRow("holder with a backslash")
            << QString() << QString() << Like("user_name", QStringLiteral("de\\mo")) << L{};
        QTest::newRow("department") << QString() << QString() << Like("department", QStringLiteral("渠道"))
                                    << L{105001, 105002, 105003};
        QTest::newRow("other department")
            << QString() << QString() << Like("department", QStringLiteral("财务")) << L{};
    }
    void ownerCardsNarrowExactly() {
        QFETCH(QString, card);
        QFETCH(QString, range);
        QFETCH(QString, user);
        QFETCH(QList<long long>, ids);
        QCOMPARE(OwnerCards(card, range, user), ids);
    }

    void stockCardsNarrowExactly_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("count");
        QTest::addColumn<long long>("first");
        QTest::newRow("every stock card") << QString() << QString() << QString() << 264 << 300001LL;
        // The manufacturing step's condition for a line of use 1, type 0, beside a card already taken.
        QTest::newRow("line condition") << QStringLiteral(" card_use = 1 AND card_type = 0 AND card_state_id = 0  "
                                                          "AND t_card.id not in (300025, 300026)")
                                        << QString() << QString() << 10 << 300027LL;
        QTest::newRow("region") << QStringLiteral("card_use = 0") << Like("country_name", QStringLiteral("华南"))
                                << QString() << 8 << 300003LL;
        QTest::newRow("numbers") << QString() << QString()
                                 << LumoQueryUtils::BuildNumberListCondition(QStringLiteral("300010-300012;300100"),
                                                                             QStringLiteral("id"))
                                 << 4 << 300010LL;
        QTest::newRow("holder cards are not stock")
            << QString() << QString() << QStringLiteral("id = 105001") << 0 << 0LL;
    }
    void stockCardsNarrowExactly() {
        QFETCH(QString, card);
        QFETCH(QString, country);
        QFETCH(QString, range);
        QFETCH(int, count);
        QFETCH(long long, first);
        const TReply reply = Post("data/card", {{"CardCondition", card.toStdString()},
                                                {"CountryCondition", country.toStdString()},
                                                {"CardRangeCondition", range.toStdString()},
                                                {"PageIndex", 1},
                                                {"RecordCountPerPage", 500}});
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body.value("RecordCount", -1), count);
        const json rows = Rows(reply, "CardsDataSet");
        QCOMPARE(int(rows.size()), count);
        if (count > 0)
            QCOMPARE(rows[0].value("card_id", 0LL), first);
    }

    void stockCardsArePaged() {
        const TReply reply =
            Post("data/card", {{"CardCondition", "card_use = 2"}, {"PageIndex", 2}, {"RecordCountPerPage", 10}});
        QCOMPARE(reply.Body.value("RecordCount", -1), 24);
        QCOMPARE(Column(Rows(reply, "CardsDataSet"), "card_id").first(), 300059LL);
    }

    void productsUsersAndRightsNarrowExactly_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("column");
        QTest::addColumn<QList<long long>>("ids");
        using L = QList<long long>;
        const auto body = [](const json& AJson) { return QString::fromStdString(AJson.dump()); };
        QTest::newRow("product type and name")
            << QByteArray("data/product")
            << body({{"Condition",
                      (QStringLiteral(" 1=1  and  product_type = 2  and ") + QStringLiteral(" product_name LIKE '%") +
                       LumoQueryUtils::EscapeLiteral("算量") + QStringLiteral("%'"))
                          .toStdString()},
                     {"PackageType", 1},
                     {"CurrentPage", 1},
                     {"RecordCountPerPage", 50}})
            << QByteArray("ProductDataSet") << QByteArray("id") << L{2, 22};
        QTest::newRow("product id") << QByteArray("data/product")
                                    << body({{"Condition", " 1=1  and  lumo_pid = 105 "},
                                             {"CurrentPage", 1},
                                             {"RecordCountPerPage", 50}})
                                    << QByteArray("ProductDataSet") << QByteArray("id") << L{5};
        QTest::newRow("packages")
            << QByteArray("data/product")
            << body({{"Condition", ""}, {"PackageType", 2}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}})
            << QByteArray("ProductDataSet") << QByteArray("id") << L{100, 101, 102, 103};
        const QString picker = QStringLiteral(
            "domain_name like '%%' and  user_name like  '%%' and phone_num like '%%' and  UPPER(department) LIKE "
            "BINARY CONCAT('%',UPPER('产品'),'%') ");
        QTest::newRow("users of a department")
            << QByteArray("user/dataset") << body({{"Condition", picker.toStdString()}, {"RoleTypes", 0}})
            << QByteArray("UserDataSet") << QByteArray("user_id") << L{1007, 1013};
        QTest::newRow("users of a role") << QByteArray("user/dataset")
                                         << body({{"Condition", ""}, {"RoleTypes", 1 << 4}})
                                         << QByteArray("UserDataSet") << QByteArray("user_id") << L{1005};
        QTest::newRow("region rights of a region")
            << QByteArray("data/getuserCountryDataSet")
            << body({{"IsCountry", false},
                     {"UserCondition", ""},
                     {"CountryCondition", "t_country.country_name like '%华南%'"},
                     {"PageIndex", 1},
                     {"RecordCountPerPage", 20}})
            << QByteArray("UserSearchDataSet") << QByteArray("user_id") << L{1001, 1004};
        QTest::newRow("region rights of a member")
            << QByteArray("data/getuserCountryDataSet")
            << body({{"IsCountry", false},
                     {"UserCondition", "(domain_name like '%zhang%'  or UPPER(department) LIKE BINARY "
                                       "CONCAT('%',UPPER('zhang'),'%') or user_name like  '%zhang%')"},
                     {"CountryCondition", ""},
                     {"PageIndex", 1},
                     {"RecordCountPerPage", 20}})
            << QByteArray("UserSearchDataSet") << QByteArray("user_id") << L{1003};
    }
    void productsUsersAndRightsNarrowExactly() {
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, column);
        QFETCH(QList<long long>, ids);
        const TReply reply = Post(path.constData(), json::parse(body.toStdString()));
        QCOMPARE(reply.Status, 200);
        QCOMPARE(Column(Rows(reply, key.constData()), column.constData()), ids);
    }

    // The account query's typed filters travel as they were typed, each in its own field: they
    // match a part of the column without regard to the case of its letters, and "%", "_" and
    // quotes stand for themselves.
    void accountFiltersMatchWithoutCase_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("account") << QByteArray("AdminName") << QStringLiteral("admin1@example.com") << 1;
        QTest::newRow("account in capitals") << QByteArray("AdminName") << QStringLiteral("ADMIN1@EXAMPLE.COM") << 1;
        QTest::newRow("account in mixed case") << QByteArray("AdminName") << QStringLiteral("Admin1@Example.Com") << 1;
        QTest::newRow("part of every account") << QByteArray("AdminName") << QStringLiteral("@EXAMPLE") << 6;
        QTest::newRow("receiver") << QByteArray("UserName") << QStringLiteral("demo") << 6;
        QTest::newRow("receiver in capitals") << QByteArray("UserName") << QStringLiteral("DEMO") << 6;
        QTest::newRow("receiver in mixed case") << QByteArray("UserName") << QStringLiteral("DeMo") << 6;
        QTest::newRow("department") << QByteArray("Department") << QStringLiteral("渠道") << 6;
        QTest::newRow("customer") << QByteArray("CustomerName") << QStringLiteral("星河") << 2;
        QTest::newRow("a percent sign is itself") << QByteArray("AdminName") << QStringLiteral("%") << 0;
        QTest::newRow("an underscore is itself") << QByteArray("AdminName") << QStringLiteral("ADMIN_") << 0;
        QTest::newRow("a quote is itself") << QByteArray("UserName") << QStringLiteral("de'mo") << 0;
        QTest::newRow("a backslash is itself") << QByteArray("UserName") << QStringLiteral("DE\\MO") << 0;
    }
    void accountFiltersMatchWithoutCase() {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QFETCH(int, count);
        const TReply reply = Post("data/authaccount", {{"UserId", 1001},
                                                       {field.constData(), text.toStdString()},
                                                       {"LicenseType", -1},
                                                       {"StateType", -1},
                                                       {"CurrentPageIndex", 1},
                                                       {"AccountCount", 20}});
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body.value("RecordCount", -1), count);
        const json rows = DecodeTransportText(QByteArray::fromStdString(reply.Body.value("AuthAccounts", "")));
        QCOMPARE(int(rows.size()), count);
    }

    // With a store file the data outlives the server; without one every start is the sample again.
    void aKeptStoreOutlivesARestart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        const auto state = [this] {
            const TReply reply = Post("data/owner/card", {{"UserId", 1001},
                                                          {"CardRangeCondition", "(id in (105001))"},
                                                          {"CurrentPage", 1},
                                                          {"RecordCountPerPage", 5},
                                                          {"ListAll", true}});
            return Column(Rows(reply, "DataSetStream"), "card_state_id").value(0, -1);
        };
        for (int start = 0; start < 2; ++start) {
            Start(file);
            QCOMPARE(state(), start == 0 ? 3LL : 5LL);
            QCOMPARE(Post("data/changecardstate", {{"CardId", 105001}, {"CardState", 5}, {"UserId", 1001}})
                         .Body.value("Result", false),
                     true);
        }
        Start();
        QCOMPARE(state(), 3LL);
    }

    void refusedConditionsChangeNothing_data() {
        QTest::addColumn<QString>("condition");
        QTest::newRow("write") << QStringLiteral("1=1; DELETE FROM t_card");
        QTest::newRow("closing the group") << QStringLiteral("1=1) OR (1=1");
        QTest::newRow("comment") << QStringLiteral("1=1 --");
        QTest::newRow("attach") << QStringLiteral("1=1; ATTACH DATABASE '/tmp/x.db' AS x");
        QTest::newRow("other table") << QStringLiteral("id in (select user_id from t_user_password)");
        QTest::newRow("password") << QStringLiteral("exists (select 1 from t_user_password where password like 'd%')");
        QTest::newRow("schema") << QStringLiteral("id in (select rootpage from sqlite_master)");
        QTest::newRow("pragma function") << QStringLiteral("id in (select * from pragma_table_info('t_card'))");
        QTest::newRow("unknown function") << QStringLiteral("load_extension('x') = 1");
        QTest::newRow("parameter") << QStringLiteral("user_id = ? or 1=1");
        QTest::newRow("named parameter") << QStringLiteral("user_id = :owner or 1=1");
        QTest::newRow("malformed") << QStringLiteral("card_type = = 1");
        QTest::newRow("unknown column") << QStringLiteral("password = 'demo123'");
        QTest::newRow("unclosed literal") << QStringLiteral("user_name like '%demo");
        QTest::newRow("too long") << QStringLiteral("id > 0 or ").repeated(10000) + QStringLiteral("id > 0");
        QTest::newRow("endless") << QStringLiteral(
            "id in (with recursive r(n) as (select 1 union all select n + 1 from r) select n from r)");
        // The texts see only demo's three cards: twenty of them joined take too long still.
        QStringList joined;
        for (int i = 1; i <= 20; ++i)
            joined << QStringLiteral("t_card a%1").arg(i);
        QTest::newRow("too slow") << QStringLiteral("id in (select a1.id from %1 where a1.card_devicenum like '%x%')")
                                         .arg(joined.join(QStringLiteral(", ")));
    }
    void refusedConditionsChangeNothing() {
        QFETCH(QString, condition);
        const TReply reply = Post("data/owner/card", {{"UserId", 1001},
                                                      {"CardCondition", condition.toStdString()},
                                                      {"CurrentPage", 1},
                                                      {"RecordCountPerPage", 50}});
        QCOMPARE(reply.Status, 299);
        const QString message = QString::fromStdString(reply.Body.value("message", std::string()));
        QVERIFY2(message.startsWith(QStringLiteral("查询条件有误：")), qPrintable(message));
        QVERIFY2(message.contains(condition.left(40)), qPrintable(message));
        QCOMPARE(OwnerCards({}), (QList<long long>{105001, 105002, 105003}));
        const TReply stock = Post("data/card", {{"PageIndex", 1}, {"RecordCountPerPage", 1}});
        QCOMPARE(stock.Body.value("RecordCount", -1), 264);
    }

    // A refused text of any length is named by its beginning, in a message of a few hundred
    // characters: a condition too long to be one, one that does not parse, one the database
    // refuses with a reason that quotes it, and a statistics month or approval date that is none.
    void aRefusedTextIsNamedByItsBeginning_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        const QString condition = QStringLiteral("查询条件有误：");
        QTest::newRow("a condition of 2 MB")
            << "data/owner/card"
            << "CardCondition" << QStringLiteral("id > 0 or ").repeated(200000) + QStringLiteral("id > 0") << condition;
        QTest::newRow("an unbalanced condition")
            << "data/owner/card"
            << "CardCondition" << u'(' + QStringLiteral("id > 0 or ").repeated(5000) << condition;
        QTest::newRow("an unknown column of 50000 letters")
            << "data/owner/card"
            << "CardCondition" << QStringLiteral("no_such_%1 = 1").arg(QString(50000, u'a')) << condition;
        QTest::newRow("a statistics month of 2 MB")
            << "data/cardStatistics"
            << "Month" << QStringLiteral("no month ").repeated(230000) << QStringLiteral("统计月份有误：");
        QTest::newRow("an approval date of 2 MB")
            << "api/v1/apply/cardapplystatistics"
            << "ProducerApprovalBeginTime" << QStringLiteral("no date ").repeated(260000)
            << QStringLiteral("审批日期有误：");
    }
    void aRefusedTextIsNamedByItsBeginning() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        const QByteArray where = path.toLatin1();
        json body = {{key.toStdString(), text.toStdString()},
                     {"CountryID", 1},
                     {"UserId", 1001},
                     {"CurrentPage", 1},
                     {"RecordCountPerPage", 50},
                     {"PageIndex", 1}};
        TReply reply;
        if (path.startsWith(QLatin1String("api/"))) {
            const DevServerHttp::TReply current = DevServerHttp::Current(*FServer, FToken, where.constData(), body);
            reply = {current.Status, current.Body};
        } else
            reply = Post(where.constData(), body);
        QCOMPARE(reply.Status, 299);
        const QString message = QString::fromStdString(reply.Body.value("message", std::string()));
        QVERIFY2(message.startsWith(prefix + text.left(100)), qPrintable(message.left(300)));
        QVERIFY2(message.size() < 1000, qPrintable(QString::number(message.size())));
        QCOMPARE(OwnerCards({}), (QList<long long>{105001, 105002, 105003}));
    }
};

QTEST_MAIN(TestLumoDevConditions)
#include "tst_LumoDevConditions.moc"
