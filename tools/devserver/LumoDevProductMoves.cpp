/*
 * Keeps the rows of t_card_product in step with the cards in t_card: it fills them with samples,
 * reads them back as product entities and replaces them from the card lines of a completed form.
 * Complete is the outer step: it opens a transaction, hands each line whose card the form holds to
 * TakeLine, then releases the cards and commits. TakeLine swaps a card's product list and ends
 * with CountProducts, which brings product_count back in line with the rows. TakeLine opens no
 * transaction of its own.
 */
#include "tools/devserver/LumoDevProductMoves.h"

#include "tools/devserver/LumoDevCardMoves.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/loopback/TransportText.h"

#include <QHash>
#include <QSet>

#include <tuple>

namespace LumoDevProductMoves {

namespace {

// The primary key lets a product code stand once on a card, and TakeLine relies on it to drop
// repeats. Both INSERTs fill the columns by position, so a column added or moved here must be
// matched in each of them.
const char* const kSchema = R"(
CREATE TABLE t_card_product (
  card_id INTEGER NOT NULL REFERENCES t_card(id), seq INTEGER NOT NULL, id INTEGER NOT NULL,
  product_id INTEGER NOT NULL, product_type INTEGER NOT NULL, product_name TEXT NOT NULL,
  user_count INTEGER NOT NULL, trial_start_date TEXT, trial_end_date TEXT, parent_code TEXT NOT NULL DEFAULT '',
  product_code TEXT NOT NULL, is_group INTEGER NOT NULL DEFAULT 0, float_count INTEGER NOT NULL DEFAULT 0,
  trial_type INTEGER NOT NULL DEFAULT 0, trial_day INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (card_id, product_code));
)";

// The n-th sample product of a card (n from 0): the same four programs in turn, each under its own
// code, running to the sample cards' return time.
const char* const kSampleProducts = R"(
INSERT INTO t_card_product
SELECT c.id, n.k, 101 + n.k, 3001 + n.k, 1,
       CASE n.k % 4 WHEN 0 THEN '计价软件' WHEN 1 THEN '算量软件' WHEN 2 THEN '钢筋软件' ELSE '安装软件' END,
       1, '2026-01-01 00:00:00', '2027-06-30 00:00:00', '', 'P' || (3001 + n.k), 0, 0, 1, 0
FROM t_card c
JOIN (WITH RECURSIVE k(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM k
                               WHERE k + 1 < (SELECT max(product_count) FROM t_card)) SELECT k FROM k) n
  ON n.k < c.product_count
)";

using namespace LumoDevFields;
// Goes through the text of the value; text that is no whole number gives 0.
long long Int(const json& AObject, const char* AKey) { return Str(AObject, AKey).toLongLong(); }

// A date-time as it travels: the text, or null for an unset one.
json DateTime(const json& AObject, const char* AKey) {
    const QString text = Str(AObject, AKey).trimmed();
    return text.isEmpty() ? json(nullptr) : json(text.toStdString());
}

// Counts only rows with an empty parent_code: a package with three members adds 1, not 4. The
// single bound value serves both uses of ?1.
void CountProducts(TLumoDevStore& AStore, long long ACardId) {
    AStore.Run(QStringLiteral("UPDATE t_card SET product_count = (SELECT count(*) FROM t_card_product "
                              "WHERE card_id = ?1 AND parent_code = '') WHERE id = ?1"),
               json::array({ACardId}));
}

} // namespace

void Seed(TLumoDevStore& AStore) {
    // The table's presence marks the seeding as done, so a kept file does not get its samples
    // twice.
    if (AStore.HasTable("t_card_product"))
        return;
    AStore.Exec(kSchema);
    // Without a WHERE the insert covers all cards. A card counting 5 gets the codes P3001 to
    // P3005, the fifth under the first one's name; a card counting 0 gets none, since no k is
    // below 0.
    AStore.Exec(kSampleProducts);
}

// The filter is appended to the seed's statement, so that text must end in its join condition,
// with no WHERE or semicolon. The card must not hold these sample codes yet, or the plain INSERT
// breaks the primary key.
void GiveSampleProducts(TLumoDevStore& AStore, long long ACardId) {
    AStore.Run(QString::fromUtf8(kSampleProducts) + QStringLiteral(" WHERE c.id = ?"), json::array({ACardId}));
}

json CardProducts(TLumoDevStore& AStore, long long ACardId) {
    json products = json::array();
    TLumoDevStore::TStatement rows(
        AStore,
        QStringLiteral("SELECT id, product_id, product_type, product_name, user_count, trial_start_date, "
                       "trial_end_date, parent_code, product_code, is_group, float_count, trial_type, trial_day "
                       "FROM t_card_product WHERE card_id = ? ORDER BY seq"),
        json::array({ACardId}));
    while (rows.Next()) {
        const json row = rows.Row();
        // The table holds no features, so Product adds FeatureList as an empty list; the
        // comparison turns the stored 0 or 1 into a boolean.
        products.push_back(LumoDevRecords::Product({{"ID", row["id"]},
                                                    {"ProductId", row["product_id"]},
                                                    {"ProductType", row["product_type"]},
                                                    {"ProductName", row["product_name"]},
                                                    {"UserCount", row["user_count"]},
                                                    {"TrialStartDate", row["trial_start_date"]},
                                                    {"TrialEndDate", row["trial_end_date"]},
                                                    {"ParentCode", row["parent_code"]},
                                                    {"ProductCode", row["product_code"]},
                                                    {"IsGroup", row["is_group"] != json(0)},
                                                    {"FloatCount", row["float_count"]},
                                                    {"TrialType", row["trial_type"]},
                                                    {"TrialDay", row["trial_day"]}}));
    }
    return products;
}

bool TakeLine(TLumoDevStore& AStore, long long ACardId, const json& ALine) {
    if (AStore.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id = ?"), json::array({ACardId})) == 0)
        return false;
    // The form may move the card's return time; every product's end date moved with it.
    if (const json returnTime = DateTime(ALine, "ReturnTime"); !returnTime.is_null())
        AStore.Run(QStringLiteral("UPDATE t_card SET estimate_return_time = ? WHERE id = ?"),
                   json::array({returnTime, ACardId}));
    const json products = ALine.value("Products", json::array());
    // The return time has already moved by now, even for a line that changes no product. An empty
    // list with a ProductCount of 0 does go on, and clears the card.
    if (!products.is_array() || (products.empty() && Int(ALine, "ProductCount") > 0))
        return true;

    // The line carries the product fields it shows; what it leaves out (float count, trial kind and
    // days) stays as the card had it for a product the card keeps.
    QHash<QString, std::tuple<long long, long long, long long>> kept;
    {
        // These values must be read before the DELETE below removes them; the braces end the
        // reading statement's life first.
        TLumoDevStore::TStatement rows(
            AStore,
            QStringLiteral(
                "SELECT product_code, float_count, trial_type, trial_day FROM t_card_product WHERE card_id = ?"),
            json::array({ACardId}));
        while (rows.Next())
            kept.insert(rows.Text(0), {rows.Integer(1), rows.Integer(2), rows.Integer(3)});
    }
    // Collected in a pass of its own because a member may come before its package in the list.
    QSet<QString> packages;
    for (const json& product : products)
        if (const QString parent = Str(product, "ParentCode"); !parent.isEmpty())
            packages.insert(parent);

    AStore.Run(QStringLiteral("DELETE FROM t_card_product WHERE card_id = ?"), json::array({ACardId}));
    // When a code is repeated in the line, the first entry wins. The repeat still uses up a seq,
    // which leaves a gap but keeps the order.
    TLumoDevStore::TStatement insert(AStore,
                                     QStringLiteral("INSERT INTO t_card_product VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                                                    "ON CONFLICT (card_id, product_code) DO NOTHING"));
    int seq = 0;
    for (const json& product : products) {
        const QString code = Str(product, "ProductCode");
        if (code.isEmpty()) // an entry is known by its code alone
            continue;
        // The stored values win even if the line sends its own: a kept product with a float count
        // of 5 stays at 5 when the line says 0. The line's values serve only for codes new to the
        // card.
        auto [floatCount, trialType, trialDay] =
            kept.value(code, {Int(product, "FloatCount"), Int(product, "TrialType"), Int(product, "TrialDay")});
        // An entry named as another's parent is a package even when its own IsGroup is missing or
        // false. Only a JSON true counts here, not the number 1.
        const bool group = product.value("IsGroup", json(false)) == json(true) || packages.contains(code);
        insert.Again(json::array({ACardId, seq++, Int(product, "ID"), Int(product, "ProductId"),
                                  Int(product, "ProductType"), Str(product, "ProductName").toStdString(),
                                  Int(product, "UserCount"), DateTime(product, "TrialStartDate"),
                                  DateTime(product, "TrialEndDate"), Str(product, "ParentCode").toStdString(),
                                  code.toStdString(), group ? 1 : 0, floatCount, trialType, trialDay}));
    }
    CountProducts(AStore, ACardId);
    return true;
}

void Complete(TLumoDevStore& AStore, const QString& AFormId, const json& ABody) {
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string form = AFormId.toStdString();
    for (const json& line : ABody.value("CardList", json::array())) {
        // Lines may spell the key either way; CardID is preferred when both are there.
        const long long card = Int(line, line.contains("CardID") ? "CardID" : "CardId");
        // Only the cards the form held since it was filed: the applicant's, kept from other forms.
        if (AStore.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id = ? AND reserved_by = ?"),
                          json::array({card, form})) > 0)
            TakeLine(AStore, card, line);
    }
    // Comes after the loop because the check above needs reserved_by to still name this form. The
    // release shares the transaction with the product changes.
    LumoDevCardMoves::Release(AStore, AFormId);
    transaction.Commit();
}

} // namespace LumoDevProductMoves
