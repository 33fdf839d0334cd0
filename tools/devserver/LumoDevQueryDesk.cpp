/*
 * Answers two look-ups from the store: the deleted records of a card, and the form code and remark
 * behind a card's number. OlderApi and CurrentApi match the path, take the store's lock and pass
 * the wanted value to DeletedRecords or Remark, which do not lock themselves. Both interfaces
 * share Remark, so they give the same answer for a card number.
 */
#include "tools/devserver/LumoDevQueryDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

namespace LumoDevQueryDesk {

namespace {
using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// Every deleted record of the card, oldest first, each with the products it carried.
json DeletedRecords(TLumoDevStore& AStore, long long ACardId) {
    // The guid settles the order of records deleted at the same time, so the list comes out the
    // same on each call.
    json records = AStore.Rows(
        QStringLiteral(
            "SELECT guid AS GUID, card_id AS CardID, card_type AS CardType, card_use AS CardUse, "
            "card_state AS CardState, country_name AS CountryName, init_time AS InitTime, "
            "sell_time AS SellTime, card_status AS CardStatus, delete_operation_time AS "
            "DeleteOperationTime FROM t_card_deleted WHERE card_id = ? ORDER BY delete_operation_time, guid"),
        json::array({ACardId}));
    for (json& record : records) {
        record["CardStatus"] = record["CardStatus"] != json(0);
        json products = AStore.Rows(
            QStringLiteral("SELECT id AS ID, product_id AS ProductId, product_type AS ProductType, product_name AS "
                           "ProductName, user_count AS UserCount, trial_start_date AS TrialStartDate, "
                           "trial_end_date AS TrialEndDate, parent_code AS ParentCode, product_code AS ProductCode "
                           "FROM t_card_deleted_product WHERE guid = ? ORDER BY seq"),
            json::array({record["GUID"]}));
        // The query reads no package flag, so it is set to false for each product here; Products
        // then fills the other keys the query leaves out.
        for (json& product : products)
            product["IsGroup"] = false;
        // Counts every product row of the record, members of packages included.
        record["ProductCount"] = int(products.size());
        record["Products"] = LumoDevRecords::Products(products);
    }
    return records;
}

// The form code and remark behind the card numbered ADeviceNum; both empty for an unknown card.
json Remark(TLumoDevStore& AStore, const QString& ADeviceNum) {
    const json cards = AStore.Rows(QStringLiteral("SELECT id, coalesce(apply_remark, '') AS remark FROM t_card "
                                                  "WHERE card_devicenum = ?"),
                                   json::array({ADeviceNum.trimmed().toStdString()}));
    if (cards.empty())
        return {{"CardApplyFormCode", ""}, {"CardApplyRemark", ""}};
    // The last completed card application that handed the card out: its line's remark, or the
    // form's reason when the line has none.
    const json forms = AStore.Rows(
        QStringLiteral(
            "SELECT f.form_number AS code, coalesce(nullif((SELECT json_extract(b.value, '$.Remark') FROM "
            "json_each(f.body, '$.CardList') b WHERE json_extract(b.value, '$.CardApplyCardDetailId') = "
            "json_extract(l.value, '$.CardApplyCardDetailId')), ''), json_extract(f.body, '$.Reason'), '') AS remark "
            "FROM t_form f JOIN t_form_distributed d ON d.apply_id = f.apply_id, json_each(d.lines) l, "
            "json_each(l.value, '$.distributedCardList') k WHERE f.apply_type = ? AND f.state = ? AND "
            "CAST(json_extract(k.value, '$.CardID') AS INTEGER) = ? ORDER BY f.serial DESC LIMIT 1"),
        json::array({int(atCardApply), int(asApprovalCompleted), cards[0]["id"]}));
    if (!forms.empty())
        return {{"CardApplyFormCode", forms[0]["code"]}, {"CardApplyRemark", forms[0]["remark"]}};
    // No completed application names this card, so the remark stored with it is given without a
    // form code.
    return {{"CardApplyFormCode", ""}, {"CardApplyRemark", cards[0]["remark"]}};
}

} // namespace

std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/api/v1/apply/querycardapplyinfo")) { // the older client's look-up of the same
        QMutexLocker lock(&AStore.Lock());
        return TScriptedReply::Transport(Remark(AStore, Str(ABody, "CardDeviceNum")));
    }
    if (!APath.endsWith("/data/deletedcards"))
        return std::nullopt;
    // A CardId that is missing or no number is looked up as 0. Result is true even when no record
    // is found; the list is then empty.
    const long long card = Str(ABody, "CardId").toLongLong();
    QMutexLocker lock(&AStore.Lock());
    return TScriptedReply::Transport({{"Result", true}, {"CardList", DeletedRecords(AStore, card)}});
}

// Needs the whole path to match, where OlderApi accepts anything before the ending.
std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    if (APath != "/api/v1/apply/querycardapplyinfo")
        return std::nullopt;
    QMutexLocker lock(&AStore.Lock());
    return TScriptedReply::Transport(Remark(AStore, Str(ABody, "CardDeviceNum")));
}

} // namespace LumoDevQueryDesk
