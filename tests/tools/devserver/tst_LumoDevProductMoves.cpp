// What a product form's card line does to the products stored on its card: the sample products
// a card starts with, products added and removed as the line lists them, packages with their
// members, the count that follows, and the lines that must change nothing.
#include "tools/devserver/LumoDevCardMoves.h"
#include "tools/devserver/LumoDevProductMoves.h"
#include "tools/devserver/LumoDevStoreSeed.h"

#include <QtTest>

namespace {

using json = nlohmann::ordered_json;

// One user with the three sample cards 105001 .. 105003 (one, two and three products).
void FillStore(TLumoDevStore& AStore) {
    // Fill gets only the user rows from here, yet the tests below read cards and products too, so
    // those come from the seeding itself.
    LumoDevStoreSeed::Fill(AStore, {{"users", json::array({{{"UserId", 1001},
                                                            {"UserName", "demo"},
                                                            {"DomainName", "demo"},
                                                            {"Department", "渠道管理部"},
                                                            {"PassWord", "demo123"}}})}});
}

// A product of a line as the product form sends it: the shown fields, the others empty.
json Product(const char* ACode, const char* AParent = "", int AUserCount = 1,
             const char* AEnd = "2027-06-30 00:00:00") {
    // The number after the first letter serves as both ID and ProductId: "P3001" gives 3001 and
    // "G900" gives 900. An empty code gives 0, because toInt returns 0 when there are no digits.
    const int id = QByteArray(ACode).mid(1).toInt();
    return {{"ID", id},
            {"ProductId", id},
            {"ProductType", 1},
            {"ProductName", std::string("产品") + ACode},
            {"UserCount", AUserCount},
            {"TrialStartDate", "2026-12-01 00:00:00"},
            {"TrialEndDate", AEnd},
            {"ParentCode", AParent},
            {"ProductCode", ACode},
            {"IsGroup", false},
            {"FloatCount", 0},
            {"TrialType", 0},
            {"TrialDay", 0},
            {"FeatureList", json::array()}};
}

// ACount is passed separately from AProducts, so a test can send a count that differs from the
// length of the list, as packages, duplicates and unsent products need.
json Line(int ACardId, const json& AProducts, int ACount) {
    json line = {{"CardID", ACardId},
                 {"DeviceNum", "HX" + std::to_string(ACardId)},
                 {"ReturnTime", "2027-06-30 00:00:00"},
                 {"ProductCount", ACount}};
    // A null AProducts leaves the key out altogether, while an empty array is sent as an empty
    // list; the data rows below test the two cases apart.
    if (!AProducts.is_null())
        line["Products"] = AProducts;
    return line;
}

// The codes stay in the order CardProducts returns them, unsorted, so comparisons with this list
// check the order as well.
QStringList Codes(TLumoDevStore& AStore, int ACardId) {
    QStringList codes;
    for (const json& product : LumoDevProductMoves::CardProducts(AStore, ACardId))
        codes << QString::fromStdString(product.value("ProductCode", std::string()));
    return codes;
}

// Reads the count stored on the card instead of counting its products, so a stored count that no
// longer matches the list makes a test fail.
int Count(TLumoDevStore& AStore, int ACardId) {
    return int(AStore.Scalar(QStringLiteral("SELECT product_count FROM t_card WHERE id = ?"), json::array({ACardId})));
}

} // namespace

class TestLumoDevProductMoves : public QObject {
    Q_OBJECT

private slots:
    void sampleCardsCarryTheirCountedProducts() {
        TLumoDevStore store;
        FillStore(store);
        QCOMPARE(Codes(store, 105001), QStringList{QStringLiteral("P3001")});
        QCOMPARE(Codes(store, 105003),
                 (QStringList{QStringLiteral("P3001"), QStringLiteral("P3002"), QStringLiteral("P3003")}));
        // In the seeded rows ID and ProductId differ (102 and 3002), unlike in Product(), where
        // both are the same number.
        const json second = LumoDevProductMoves::CardProducts(store, 105002)[1];
        QCOMPARE(second.value("ID", 0), 102);
        QCOMPARE(second.value("ProductId", 0), 3002);
        QCOMPARE(second.value("ProductName", std::string()), std::string("算量软件"));
        QCOMPARE(second.value("TrialEndDate", std::string()), std::string("2027-06-30 00:00:00"));
        // The last digit of the card number is its expected count: 105002 - 105000 = 2.
        for (int card : {105001, 105002, 105003})
            QCOMPARE(Count(store, card), card - 105000);
        // A stock card holds no product until it is taken into use.
        QCOMPARE(Codes(store, 300001), QStringList());
        QCOMPARE(Count(store, 300001), 0);
    }

    // Card 105002 starts with P3001 and P3002.
    void aLineSetsTheCardsProducts_data() {
        QTest::addColumn<QString>("line"); // the line's products as JSON, "null" for none sent
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("count");
        const auto row = [](const char* AName, const json& AProducts, int ALineCount, const QStringList& ACodes,
                            int ACount) {
            // The products travel as JSON text and are parsed again in the test. A nullptr becomes
            // a JSON null, is dumped as "null", parses back to null, and so makes Line() leave
            // Products out.
            QTest::newRow(AName) << QString::fromStdString(AProducts.dump()) << ALineCount << ACodes << ACount;
        };
        using L = QStringList;
        row("add", json::array({Product("P3001"), Product("P3002"), Product("P105")}), 3, L{"P3001", "P3002", "P105"},
            3);
        row("remove", json::array({Product("P3002")}), 1, L{"P3002"}, 1);
        // The expected order is the line's own: P3001 was on the card before, yet it now comes
        // after the new P105.
        row("add and remove", json::array({Product("P105"), Product("P3001")}), 2, L{"P105", "P3001"}, 2);
        row("remove every product", json::array(), 0, L{}, 0);
        row("keep every product", json::array({Product("P3001"), Product("P3002")}), 2, L{"P3001", "P3002"}, 2);
        // Four products are stored but the count is 2: P3001 is one and the package G900 is one,
        // while its members P101 and P102 add nothing.
        row("a package with its members",
            json::array({Product("P3001"), Product("G900"), Product("P101", "G900"), Product("P102", "G900")}), 2,
            L{"P3001", "G900", "P101", "P102"}, 2);
        // The line claims 3, but P105 is kept once, so the card's count is 2: it follows the
        // products kept, not the number sent.
        row("a product listed twice", json::array({Product("P3001"), Product("P105"), Product("P105", "", 5)}), 3,
            L{"P3001", "P105"}, 2);
        row("a product without a code", json::array({Product("P3001"), Product("")}), 2, L{"P3001"}, 1);
        // Filed without the card's products (their look-up failed): nothing to go by.
        row("counted products not sent", nullptr, 2, L{"P3001", "P3002"}, 2);
        // Only the count separates this from "remove every product": an empty list with count 0
        // clears the card, an empty list with count 2 contradicts itself and leaves the card as it
        // was.
        row("counted products sent empty", json::array(), 2, L{"P3001", "P3002"}, 2);
    }
    void aLineSetsTheCardsProducts() {
        QFETCH(QString, line);
        QFETCH(int, lineCount);
        QFETCH(QStringList, codes);
        QFETCH(int, count);
        TLumoDevStore store;
        FillStore(store);
        // TakeLine must return true for every row, including those where the card keeps its
        // products unchanged; false is expected for an unknown card, tested further down.
        QVERIFY(LumoDevProductMoves::TakeLine(store, 105002, Line(105002, json::parse(line.toStdString()), lineCount)));
        QCOMPARE(Codes(store, 105002), codes);
        QCOMPARE(Count(store, 105002), count);
        // No other card changes.
        QCOMPARE(Codes(store, 105001), QStringList{QStringLiteral("P3001")});
        QCOMPARE(Count(store, 105003), 3);
    }

    void aPackageIsAGroupAndItsMembersNameIt() {
        TLumoDevStore store;
        FillStore(store);
        // Product() sends IsGroup as false for both entries, so the true expected for G900 cannot
        // be copied from the line.
        LumoDevProductMoves::TakeLine(store, 105001,
                                      Line(105001, json::array({Product("G900"), Product("P101", "G900")}), 1));
        const json products = LumoDevProductMoves::CardProducts(store, 105001);
        // Each fallback value is the opposite of what is expected, so an absent IsGroup field
        // fails the test instead of passing by default.
        QCOMPARE(products[0].value("IsGroup", false), true);
        QCOMPARE(products[1].value("IsGroup", true), false);
        QCOMPARE(products[1].value("ParentCode", std::string()), std::string("G900"));
    }

    void aKeptProductTakesTheLinesValues() {
        TLumoDevStore store;
        FillStore(store);
        // The end date and return time differ from the 2027-06-30 that Product() and Line() use by
        // default, so the checks below can tell a changed value from an untouched one.
        json line = Line(105002, json::array({Product("P3001", "", 3, "2027-03-31 00:00:00"), Product("P3002")}), 2);
        line["ReturnTime"] = "2027-03-31 00:00:00";
        LumoDevProductMoves::TakeLine(store, 105002, line);
        const json kept = LumoDevProductMoves::CardProducts(store, 105002)[0];
        QCOMPARE(kept.value("UserCount", 0), 3);
        QCOMPARE(kept.value("TrialStartDate", std::string()), std::string("2026-12-01 00:00:00"));
        QCOMPARE(kept.value("TrialEndDate", std::string()), std::string("2027-03-31 00:00:00"));
        // The line sends TrialType 0 and the fallback is 0 as well, so a 1 can come from neither
        // of them.
        QCOMPARE(kept.value("TrialType", 0), 1); // not on the line: the card's own
        QCOMPARE(store.Rows(QStringLiteral("SELECT estimate_return_time FROM t_card WHERE id = 105002"))[0].value(
                     "estimate_return_time", std::string()),
                 std::string("2027-03-31 00:00:00"));
    }

    void anUnknownCardChangesNothing() {
        TLumoDevStore store;
        FillStore(store);
        QVERIFY(!LumoDevProductMoves::TakeLine(store, 999999, Line(999999, json::array({Product("P105")}), 1)));
        // Besides the false result, no product rows may be left behind under a card number that
        // does not exist. The 0LL matches Scalar's 64-bit result, as QCOMPARE needs both sides of
        // one type.
        QCOMPARE(store.Scalar(QStringLiteral("SELECT count(*) FROM t_card_product WHERE card_id = 999999")), 0LL);
    }

    // A completed form changes the cards it holds only, and lets them go.
    void aCompletedFormChangesTheCardsItHolds() {
        TLumoDevStore store;
        FillStore(store);
        const QString form = QStringLiteral("HC-CP-1");
        // Hold must come before Complete, which acts on cards reserved for this form number. An
        // empty string is the answer expected when the card could be taken.
        QCOMPARE(LumoDevCardMoves::Hold(store, form, {105002}, 1001), QString());
        // Both lines name existing cards, but only 105002 is held, so P106 must not reach 105001
        // although the form lists it.
        const json body = {{"CardList", json::array({Line(105002, json::array({Product("P105")}), 1),
                                                     Line(105001, json::array({Product("P106")}), 1)})}};
        LumoDevProductMoves::Complete(store, form, body);
        QCOMPARE(Codes(store, 105002), QStringList{QStringLiteral("P105")});
        QCOMPARE(Codes(store, 105001), QStringList{QStringLiteral("P3001")});
        // Counts reservations over the whole card table, so one left on any card would show.
        QCOMPARE(store.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE reserved_by IS NOT NULL")), 0LL);
    }
};

// The guiless main runs the slots under a QCoreApplication, so no display is needed. The moc
// include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLumoDevProductMoves)
#include "tst_LumoDevProductMoves.moc"
