/*
 * Fills the store with the cards and accounts that sample forms refer to, and rewrites form lines
 * to match what the store holds. NewCard and NewStockCard insert a card under a number the caller
 * chooses, CardLine reads such a card back into a line, and NewAccount copies an existing account
 * under new identifiers and returns the line that names the copy. Nothing is kept between calls:
 * the store is the shared state, so a card has to be inserted before CardLine can show it.
 */
#include "tools/devserver/LumoDevSampleCards.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevProductMoves.h"

namespace LumoDevSampleCards {

namespace {

using namespace LumoDevFields;

// Lines spell this key in two ways; "CardID" wins when both are present.
int LineCard(const json& ALine) { return Int(ALine, ALine.contains("CardID") ? "CardID" : "CardId"); }

// A date-time as the store keeps it: the text, or null for an unset one.
json DateTime(const json& ALine, const char* AKey) {
    // A text of blanks alone counts as unset, too.
    const QString text = Str(ALine, AKey).trimmed();
    return text.isEmpty() ? json(nullptr) : json(Std(text));
}

} // namespace

// For a product form the count comes from the line's "Products" list, capped at one: three listed
// products give 1, an empty or absent list gives 0. Other forms state their count in
// "ProductCount".
void NewCard(TLumoDevStore& AStore, int AId, const json& ALine, int AApplyType, const json& AOwner) {
    const bool product = AApplyType == atProductApply;
    const int products = product ? std::min<int>(1, int(ALine.value("Products", json::array()).size()))
                                 : Int(ALine, "ProductCount");
    // ?1 stands for both the row id and the card number, so eleven values fill the statement;
    // their order in the array must follow the numbers. A missing owner field falls back to 0 or
    // an empty text.
    AStore.Run(
        QStringLiteral(
            "INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, "
            "country_id, country_name, user_id, user_name, department, product_count, init_time, complete_time, "
            "estimate_return_time, apply_submit_time, apply_remark) VALUES (?1, ?1, ?2, ?3, ?4, ?5, 1, 1, '华东', ?6, "
            "?7, ?8, ?9, '2025-12-01 09:00:00', '2026-01-05 15:00:00', ?10, '2026-01-05 10:00:00', ?11)"),
        json::array({AId, "HX" + std::to_string(AId), Int(ALine, "CardType"), Int(ALine, "CardUse"),
                     Int(ALine, "CardState"), AOwner.value("UserId", 0), AOwner.value("UserName", ""),
                     AOwner.value("Department", ""), products,
                     product ? json("2027-06-30 00:00:00") : DateTime(ALine, "ReturnTime"),
                     "样例：" + AOwner.value("UserName", std::string()) + "的样例表单用锁"}));
    // This call gets only the card's number, so the row with its type and product count is
    // inserted first.
    LumoDevProductMoves::GiveSampleProducts(AStore, AId);
}

// No user columns are named here, so the row gets no owner from this statement; its state and
// product count are 0.
void NewStockCard(TLumoDevStore& AStore, int AId, const json& ALine) {
    AStore.Run(QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                              "country_id, country_name, product_count, init_time) "
                              "VALUES (?1, ?1, ?2, ?3, ?4, 0, 1, '华东', 0, '2025-11-20 08:00:00')"),
               json::array({AId, "HX" + std::to_string(AId), Int(ALine, "CardType"), Int(ALine, "CardUse")}));
}

// The line is taken by value, so the caller's own copy stays as it was and fields not set here
// pass through unchanged.
json CardLine(TLumoDevStore& AStore, json ALine, int AApplyType) {
    TLumoDevStore::TStatement card(AStore,
                                   QStringLiteral("SELECT card_devicenum, card_type, card_use, card_state_id, "
                                                  "product_count, estimate_return_time FROM t_card WHERE id = ?"),
                                   json::array({LineCard(ALine)}));
    if (!card.Next())
        return ALine;
    ALine["DeviceNum"] = Std(card.Text(0));
    ALine["CardType"] = card.Integer(1);
    ALine["CardUse"] = card.Integer(2);
    ALine["CardState"] = card.Integer(3);
    // A product form's line keeps its own count and return time, because they describe the card
    // after the form completes.
    if (AApplyType != atProductApply) {
        ALine["ProductCount"] = card.Integer(4);
        // The return time is refreshed only in lines that already have the key, so no line gains a
        // field its form does not use. An empty date becomes null.
        if (ALine.contains("ReturnTime"))
            ALine["ReturnTime"] = card.Text(5).isEmpty() ? json(nullptr) : json(Std(card.Text(5)));
    }
    return ALine;
}

// Makes the copy with two inserts, the account first, since the second finds its id by the new
// identifiers. In that second statement ?3 is the account type, used for both accounts, and the
// plain marks after it count on as 4 and 5, so five values fill it.
json NewAccount(TLumoDevStore& AStore, const json& ALine, const QString& ATag, const json& AOwner) {
    const std::string tag = Std(ATag.toLower());
    json line = ALine;
    line["AccountId"] = Std(Str(ALine, "AccountId")) + "-" + tag;
    line["AdminAccountId"] = Std(Str(ALine, "AdminAccountId")) + "-" + tag;
    const QString admin = Str(ALine, "AdminAccount");
    // The tag goes before the "@" so that the part after it is kept: "ab@cd" with tag "T7" becomes
    // "ab-t7@cd". Without an "@" it goes at the end.
    const qsizetype at = admin.indexOf(QLatin1Char('@'));
    line["AdminAccount"] = at < 0 ? Std(admin) + "-" + tag : Std(admin.left(at)) + "-" + tag + Std(admin.mid(at));
    // The row is selected from the account ALine names, with only identifiers, administrator and
    // owner replaced. If no account matches, nothing is inserted, though the changed line is still
    // returned.
    AStore.Run(QStringLiteral("INSERT INTO t_auth_account (channel_customer_id, customer_id, customer_name, "
                              "admin_name, admin_global_id, auth_type, product_count, user_id, user_name, department, "
                              "receive_time, update_time, state_id) "
                              "SELECT ?, customer_id, customer_name, ?, ?, auth_type, product_count, ?, ?, ?, "
                              "receive_time, update_time, state_id FROM t_auth_account "
                              "WHERE channel_customer_id = ? AND admin_global_id = ? AND auth_type = ?"),
               json::array({line["AccountId"], line["AdminAccount"], line["AdminAccountId"], AOwner.value("UserId", 0),
                            AOwner.value("UserName", ""), AOwner.value("Department", ""), Std(Str(ALine, "AccountId")),
                            Std(Str(ALine, "AdminAccountId")), Int(ALine, "AdminType")}));
    // The new account carries the products of the one it is made like.
    AStore.Run(QStringLiteral("INSERT INTO t_auth_account_product SELECT n.id, p.product FROM t_auth_account n, "
                              "t_auth_account o JOIN t_auth_account_product p ON p.account_id = o.id "
                              "WHERE n.channel_customer_id = ? AND n.admin_global_id = ? AND n.auth_type = ?3 "
                              "AND o.channel_customer_id = ? AND o.admin_global_id = ? AND o.auth_type = ?3"),
               json::array({line["AccountId"], line["AdminAccountId"], Int(ALine, "AdminType"),
                            Std(Str(ALine, "AccountId")), Std(Str(ALine, "AdminAccountId"))}));
    return line;
}

} // namespace LumoDevSampleCards
