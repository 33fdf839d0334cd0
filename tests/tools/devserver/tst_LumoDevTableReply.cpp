// The card query's reply is the store's rows byte for byte as the JSON library writes them, inside
// the inner and the outer Base64: every card (page -1) and one page, with quotes, backslashes,
// control characters, Chinese text, numbers and nulls, over more rows than one piece of the
// reply's text holds; and the reply's encoder gives what the library's Base64 gives however its
// text comes in pieces, also past the blocks a long reply's inner text is kept in.
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/devserver/LumoDevTableReply.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

const char* const kCardColumns =
    "id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, country_id, country_name, "
    "user_id, user_name, department, product_count, init_time, complete_time, sell_date, estimate_return_time, "
    "apply_submit_time, apply_remark, return_card_flag, recover_data";

// The texts the added cards carry, one after another.
const std::string kTexts[] = {"say \"hi\"",
                              "back\\slash\\\\",
                              std::string("nul\0in", 6),
                              "\x01\x02\x1f",
                              "line\nbreak\r\n",
                              "tab\there",
                              "\b\f",
                              "del\x7f",
                              "华东渠道部",
                              "钥匙 🔑 </script>/",
                              "",
                              "\"\\\"\\"};

// The numbers the added cards carry where a column takes any: whole, negative, the largest, and
// values the store keeps as floating point.
const json kNumbers[] = {0, -7, 9223372036854775807LL, 2.5, 0.1, -1e-7, nullptr};

constexpr int kAddedCards = 2500; // about a megabyte of rows' text

// What the server's table reply for AText is: {"KEY":"<Base64 of AText>","RecordCount":N}, Base64.
QByteArray Expected(const char* AKey, const QByteArray& AText, long long ARecordCount) {
    return (QByteArray("{\"") + AKey + "\":\"" + AText.toBase64() +
            "\",\"RecordCount\":" + QByteArray::number(ARecordCount) + '}')
        .toBase64();
}

} // namespace

class TestLumoDevTableReply : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    QByteArray FToken; // demo's

    // demo's cards in the store, as the JSON library gives them.
    json StoredCards() {
        TLumoDevStore& store = FServer->Store();
        QMutexLocker lock(&store.Lock());
        return store.Rows(
            QStringLiteral("SELECT %1 FROM t_card WHERE user_id = 1001 ORDER BY id").arg(QLatin1String(kCardColumns)));
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        FToken = DevServerHttp::SignIn(*FServer, "demo");
        QVERIFY(!FToken.isEmpty());
        TLumoDevStore& store = FServer->Store();
        QMutexLocker lock(&store.Lock());
        TLumoDevStore::TTransaction transaction(store);
        const std::size_t texts = std::size(kTexts);
        const std::size_t numbers = std::size(kNumbers);
        for (int i = 0; i < kAddedCards; ++i) {
            const auto text = [&](int AShift) { return kTexts[std::size_t(i + AShift) % texts]; };
            const auto number = [&](int AShift) { return kNumbers[std::size_t(i + AShift) % numbers]; };
            store.Run(
                QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, "
                               "card_state_id, card_statuses, country_id, country_name, user_id, user_name, "
                               "department, product_count, init_time, apply_remark, return_card_flag) "
                               "VALUES (?, ?, ?, ?, ?, 3, ?, 1, ?, 1001, ?, ?, 1, ?, ?, ?)"),
                json::array({700000 + i, 700000 + i, "TR" + std::to_string(i) + text(0), i % 2, i % 11, number(0),
                             text(1), text(2), text(3), i % 3 == 0 ? json() : json(text(4)), text(5), number(3)}));
        }
        transaction.Commit();
    }
    void cleanupTestCase() { FServer.reset(); }

    void encodesAsTheLibrary_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("piece"); // the text comes in pieces of this many bytes
        QTest::addColumn<QByteArray>("key");
        for (int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 64, 65, 66})
            for (int piece : {1, 2, 4})
                QTest::addRow("%d bytes in pieces of %d", length, piece) << length << piece << QByteArray("Rows");
        QTest::newRow("key of one byte") << 10 << 3 << QByteArray("K");
        QTest::newRow("key of two bytes") << 10 << 3 << QByteArray("KY");
        for (int piece : {1, 7, 4096, 65536, 65537, 200000})
            QTest::addRow("200000 bytes in pieces of %d", piece) << 200000 << piece << QByteArray("DataSetStream");
        // Pieces long enough to be encoded on the reply's own thread, the last one shorter.
        for (int piece : {131072, 200000, 300001})
            QTest::addRow("1000000 bytes in pieces of %d", piece) << 1000000 << piece << QByteArray("DataSetStream");
        // Text whose inner Base64 fills more than one of the blocks a long reply keeps it in.
        QTest::newRow("13000000 bytes in pieces of 262147") << 13000000 << 262147 << QByteArray("DataSetStream");
    }
    void encodesAsTheLibrary() {
        QFETCH(int, length);
        QFETCH(int, piece);
        QFETCH(QByteArray, key);
        QByteArray text(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            text[i] = char((i * 131 + i / 7) & 0xff); // every byte value, in no plain order
        TLumoDevTableReply reply(key.constData());
        for (qsizetype at = 0; at < text.size(); at += piece) {
            QByteArray part = text.mid(at, piece);
            reply.Append(part);
            QVERIFY(part.isEmpty());
        }
        QCOMPARE(reply.Finish(length * 3LL), Expected(key.constData(), text, length * 3LL));
    }

    void cardQueryIsTheStoreRows_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::newRow("every card") << -1 << 0;
        QTest::newRow("every card, page 0") << 0 << 20;
        QTest::newRow("first page") << 1 << 25;
        QTest::newRow("a page within") << 9 << 37;
        QTest::newRow("the last page, short") << 68 << 37;
        QTest::newRow("past the last page") << 500 << 37;
    }
    void cardQueryIsTheStoreRows() {
        QFETCH(int, page);
        QFETCH(int, perPage);
        const json cards = StoredCards();
        QCOMPARE(int(cards.size()), kAddedCards + 3); // demo's three sample cards beside the added ones
        json rows = json::array();
        const bool every = page < 1 || perPage < 1;
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (every || (i >= std::size_t(page - 1) * perPage && i < std::size_t(page) * perPage))
                rows.push_back(cards[i]);
        const DevServerHttp::TReply reply = DevServerHttp::Older(
            *FServer, FToken, "data/owner/card",
            {{"UserId", 1001}, {"ListAll", true}, {"CurrentPage", page}, {"RecordCountPerPage", perPage}});
        QCOMPARE(reply.Status, 200);
        // Read as the client reads it: the rows and the count of every card.
        QCOMPARE(reply.Body.value("RecordCount", -1), int(cards.size()));
        const json sent = DecodeTransportText(QByteArray::fromStdString(reply.Body.value("DataSetStream", "")));
        QCOMPARE(QByteArray::fromStdString(sent.dump()), QByteArray::fromStdString(rows.dump()));
        // And byte for byte as the JSON library writes them.
        QCOMPARE(reply.Raw, Expected("DataSetStream", QByteArray::fromStdString(rows.dump()), qsizetype(cards.size())));
    }
};

QTEST_GUILESS_MAIN(TestLumoDevTableReply)
#include "tst_LumoDevTableReply.moc"
