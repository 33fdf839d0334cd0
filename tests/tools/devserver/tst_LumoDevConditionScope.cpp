// A query that shows a user only some rows of its table (the card query the user's own cards, the
// stock-card picker the stock, the account query the user's own accounts) keeps its condition
// texts to those rows however they name the table: each spelling of a schema, a table, a subquery
// or a WITH table that asks about another user's rows is refused or finds none.
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// One query as a client asks it, with the condition text in the field that carries one.
struct TQuery {
    const char* Path;
    const char* Table;     // the table its conditions name
    const char* Other;     // a user whose rows it must not show: lisi's cards, zhangsan's account
    const char* RowsKey;   // the table text of its rows ("" for the account query's own form)
    const char* IdColumn;  // the column the listed rows are told apart by
    QList<QString> OwnIds; // the rows it may list
    json Body;             // the request without the condition
    const char* Field;     // where the condition goes
};

const QList<TQuery>& Queries() {
    static const QList<TQuery> queries = {
        {"data/owner/card",
         "t_card",
         "1004",
         "DataSetStream",
         "id",
         {QStringLiteral("105001"), QStringLiteral("105002"), QStringLiteral("105003")},
         {{"UserId", 1001}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}, {"ListAll", true}},
         "CardCondition"},
        {"data/card",
         "t_card",
         "1004",
         "CardsDataSet",
         "card_id",
         {},
         {{"PageIndex", 1}, {"RecordCountPerPage", 500}},
         "CardCondition"},
        {"data/authaccount",
         "t_auth_account",
         "1003",
         "AuthAccounts",
         "admin_name",
         {},
         {{"UserId", 1001}, {"LicenseType", -1}, {"StateType", -1}, {"CurrentPageIndex", 1}, {"AccountCount", 50}},
         "ReceiveTime"},
    };
    return queries;
}

QString Text(const json& AValue) { return JsonValueText(AValue); }

} // namespace

class TestLumoDevConditionScope : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    QByteArray FToken; // demo's

    // Query AQuery of Queries() asked by demo with ACondition; ARows: the rows it lists.
    DevServerHttp::TReply Ask(int AQuery, const QString& ACondition, json& ARows) const {
        const TQuery& asked = Queries()[AQuery];
        json body = asked.Body;
        body[asked.Field] = ACondition.toStdString();
        const DevServerHttp::TReply reply = DevServerHttp::Older(*FServer, FToken, asked.Path, body);
        ARows = DecodeTransportText(QByteArray::fromStdString(reply.Body.value(asked.RowsKey, std::string())));
        return reply;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        FToken = DevServerHttp::SignIn(*FServer, "demo");
        QVERIFY(!FToken.isEmpty());
    }
    void cleanupTestCase() { FServer.reset(); }

    // {t} is the query's table, {T} the same in capitals, {other} the user whose rows it must not
    // show. Each text is true only when it reaches that user's rows.
    void noSpellingReachesAnotherUsersRows_data() {
        QTest::addColumn<int>("query");
        QTest::addColumn<QString>("condition");
        static const char* const spellings[][2] = {
            {"bracketed schema", "EXISTS (SELECT 1 FROM [main].{t} c WHERE c.user_id = {other})"},
            {"bracketed schema and table", "EXISTS (SELECT 1 FROM [main].[{t}] c WHERE c.user_id = {other})"},
            {"blanks around the dot", "EXISTS (SELECT 1 FROM [main] . [{t}] c WHERE c.user_id = {other})"},
            {"plain schema with blanks", "EXISTS (SELECT 1 FROM main . {t} c WHERE c.user_id = {other})"},
            {"mixed case", "EXISTS (SELECT 1 FROM [MaIn].{T} c WHERE c.user_id = {other})"},
            {"double quotes", "EXISTS (SELECT 1 FROM \"main\".\"{t}\" c WHERE c.user_id = {other})"},
            {"backquotes", "EXISTS (SELECT 1 FROM `main`.{t} c WHERE c.user_id = {other})"},
            {"names as literals", "EXISTS (SELECT 1 FROM 'main'.'{t}' c WHERE c.user_id = {other})"},
            {"temp schema", "EXISTS (SELECT 1 FROM [temp].{t} c WHERE c.user_id = {other})"},
            {"comment between tokens", "EXISTS (SELECT 1 FROM main/**/.{t} c WHERE c.user_id = {other})"},
            {"line comment", "EXISTS (SELECT 1 FROM main.{t} --\n c WHERE c.user_id = {other})"},
            {"the table's own name", "EXISTS (SELECT 1 FROM {t} c WHERE c.user_id = {other})"},
            {"quoted table name", "EXISTS (SELECT 1 FROM [{t}] c WHERE c.user_id = {other})"},
            {"literal table name", "EXISTS (SELECT 1 FROM '{t}' c WHERE c.user_id = {other})"},
            {"subquery", "EXISTS (SELECT 1 FROM (SELECT * FROM [main].{t}) c WHERE c.user_id = {other})"},
            {"WITH table", "EXISTS (WITH x AS (SELECT * FROM [main].{t}) SELECT 1 FROM x WHERE x.user_id = {other})"},
            {"WITH table of the table's name",
             "EXISTS (WITH {t} AS (SELECT * FROM [main].{t}) SELECT 1 FROM {t} c WHERE c.user_id = {other})"},
            {"WITH table named as a literal",
             "EXISTS (WITH '{t}' AS (SELECT * FROM 'main'.'{t}') SELECT 1 FROM {t} c WHERE c.user_id = {other})"},
            {"alias of the table's name", "EXISTS (SELECT 1 FROM [main].{t} AS {t} WHERE {t}.user_id = {other})"},
            {"join", "EXISTS (SELECT 1 FROM {t} a JOIN [main].{t} c ON 1 WHERE c.user_id = {other})"},
            {"union", "{other} IN (SELECT user_id FROM {t} UNION ALL SELECT user_id FROM [main].{t})"},
            {"count without columns", "(SELECT count(*) FROM [main].{t}) > (SELECT count(*) FROM {t})"},
            {"count of an alias", "(SELECT count(*) FROM main.{t} AS a) > (SELECT count(*) FROM {t})"},
        };
        for (int q = 0; q < Queries().size(); ++q) {
            const TQuery& query = Queries()[q];
            for (const auto& [name, text] : spellings) {
                QString condition = QString::fromUtf8(text);
                condition.replace(QStringLiteral("{t}"), QLatin1String(query.Table))
                    .replace(QStringLiteral("{T}"), QString::fromLatin1(query.Table).toUpper())
                    .replace(QStringLiteral("{other}"), QLatin1String(query.Other));
                QTest::addRow("%s: %s", query.Path, name) << q << condition;
            }
        }
    }
    void noSpellingReachesAnotherUsersRows() {
        QFETCH(int, query);
        QFETCH(QString, condition);
        json rows;
        const DevServerHttp::TReply reply = Ask(query, condition, rows);
        if (reply.Status == 299) { // refused, with the reason
            const json error = DecodeTransportText(reply.Raw);
            QVERIFY2(QString::fromStdString(error.value("message", std::string())).startsWith(u"查询条件有误："),
                     reply.Raw.constData());
            return;
        }
        QCOMPARE(reply.Status, 200);
        QVERIFY2(rows.is_array() && rows.empty(), rows.dump().c_str());
        QCOMPARE(reply.Body.value("RecordCount", -1), 0);
    }

    // What the client's own texts ask of these queries still finds the user's rows.
    void honestTextsStillAnswer_data() {
        QTest::addColumn<int>("query");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("count");
        QTest::newRow("card query: a subquery of the user's own cards")
            << 0
            << QStringLiteral("EXISTS (SELECT 1 FROM t_card c WHERE c.user_id = 1001 AND c.card_devicenum = "
                              "'HX105001')")
            << 3;
        QTest::newRow("card query: the table's name before a column")
            << 0 << QStringLiteral("t_card.card_state_id in (3,10) and t_card.id <> 105002") << 2;
        QTest::newRow("card query: a count of the table")
            << 0 << QStringLiteral("(SELECT count(*) FROM t_card) = 3") << 3;
        QTest::newRow("stock picker: the manufacturing step's line")
            << 1
            << QStringLiteral(" card_use = 1 AND card_type = 0 AND card_state_id = 0  AND t_card.id not in (300025, "
                              "300026)")
            << 10;
        QTest::newRow("account query: receive time")
            << 2 << QStringLiteral("update_time between '2026-01-01' and '2026-01-03 23:59:59'") << 3;
    }
    void honestTextsStillAnswer() {
        QFETCH(int, query);
        QFETCH(QString, condition);
        QFETCH(int, count);
        json rows;
        const DevServerHttp::TReply reply = Ask(query, condition, rows);
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body.value("RecordCount", -1), count);
        QCOMPARE(int(rows.size()), count);
        const TQuery& asked = Queries()[query];
        for (const json& row : rows)
            if (!asked.OwnIds.isEmpty())
                QVERIFY2(asked.OwnIds.contains(Text(row.value(asked.IdColumn, json()))), row.dump().c_str());
    }
};

QTEST_MAIN(TestLumoDevConditionScope)
#include "tst_LumoDevConditionScope.moc"
