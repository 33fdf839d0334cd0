#include "tools/devserver/LumoDevStatisticsDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QDate>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace LumoDevStatisticsDesk {

namespace {
using json = nlohmann::ordered_json;

using namespace LumoDevFields;

std::string Day(const QDate& ADate) { return ADate.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString(); }

// The date a request names: "yyyy-mm-dd", with or without a time of day. Null when it names none.
// Only its first characters are read, however long the text.
QDate DateOf(QStringView AText) { return QDate::fromString(AText.trimmed().left(10), QStringLiteral("yyyy-MM-dd")); }

// The card of a row that starts with its id, use and type, as a statistics reply lists it.
json Card(const TLumoDevStore::TStatement& ARow) {
    return {{"CardId", ARow.Integer(0)}, {"CardUse", ARow.Integer(1)}, {"CardType", ARow.Integer(2)}};
}

// The cards a statement selects (id, use, type), as one group of a statistics reply.
json Group(TLumoDevStore& AStore, const QString& ASql, const json& AParams) {
    json cards = json::array();
    TLumoDevStore::TStatement rows(AStore, ASql, AParams);
    while (rows.Next())
        cards.push_back(Card(rows));
    return {{"CardDatas", cards}};
}

// The cards of the region in a state of AStates now.
json CardsInStates(TLumoDevStore& AStore, int ACountryId, const QList<int>& AStates) {
    QStringList states;
    for (int state : AStates)
        states << QString::number(state);
    return Group(AStore,
                 QStringLiteral("SELECT id, card_use, card_type FROM t_card WHERE country_id = ? AND card_state_id IN "
                                "(%1) ORDER BY id")
                     .arg(states.join(QLatin1Char(','))),
                 json::array({ACountryId}));
}

// A card's region and state at the moment the SQL expression AMoment names: what its first change
// at or after that moment changed, or, when it has not changed since, what it holds now. A card
// without a region answers -1.
QString RegionAt(const QString& AMoment) {
    return QStringLiteral("coalesce((SELECT coalesce(m.from_country_id, -1) FROM t_card_region_move m WHERE "
                          "m.card_id = c.id AND m.moved_at >= %1 ORDER BY m.moved_at, m.rowid LIMIT 1), "
                          "c.country_id, -1)")
        .arg(AMoment);
}
QString StateAt(const QString& AMoment) {
    return QStringLiteral("coalesce((SELECT s.from_state FROM t_card_state_move s WHERE s.card_id = c.id AND "
                          "s.changed_at >= %1 ORDER BY s.changed_at, s.rowid LIMIT 1), c.card_state_id)")
        .arg(AMoment);
}

// Cards out of the count for good: returned, sent back, lost, revoked.
bool Gone(long long AState) {
    return AState == dstReturnCard || AState == dstSendBack || AState == dstLost || AState == dstRevoke;
}

// The time a form ended: its last decision's.
const char* const kEnded = "(SELECT max(json_extract(s.value, '$.ProcessTime')) FROM json_each(f.steps) s)";

// The cards of the returns that ended approved within the month (?2 to ?3) while the card was in
// the region ?1; only those the approver made reusable when AReusable.
json Returned(TLumoDevStore& AStore, const json& AParams, bool AReusable) {
    const QString sql =
        QStringLiteral("SELECT DISTINCT c.id, c.card_use, c.card_type FROM t_form f JOIN t_form_return_state r ON "
                       "r.apply_id = f.apply_id %1 JOIN t_card c ON c.id = r.card_id WHERE f.apply_type = %2 AND "
                       "f.state = %3 AND %4 >= ?2 AND %4 < ?3 AND %5 = ?1 ORDER BY c.id")
            .arg(AReusable ? QStringLiteral("AND r.card_state = %1").arg(int(dstCanAgainUse)) : QString())
            .arg(int(atReturnApply))
            .arg(int(asApprovalCompleted))
            .arg(QLatin1String(kEnded), RegionAt(QString::fromLatin1(kEnded)));
    return Group(AStore, sql, AParams);
}

// A region's month, each card counted by where it was and what state it had at the month's end:
// the balances are the cards that had come in, were in the region and out of none of the Gone
// states then (本月结存) and at the end of the month before (上月结存). A card of the closing
// balance that was not in the opening one came in (入库) unless it was counted in another region
// then (转入); one of the opening balance not in the closing one went out (出库) unless it is
// counted in another region now (转出). So opening + in - out + moved in - moved out = closing
// for every month, and a month that has ended never changes. 可再用 and 退锁 list the month's
// completed returns beside the balance.
json Statistics(TLumoDevStore& AStore, int ACountryId, const QDate& AMonth) {
    const QDate first(AMonth.year(), AMonth.month(), 1);
    const json params = json::array({ACountryId, Day(first), Day(first.addMonths(1))});
    enum { kClosing, kOpening, kIn, kOut, kMovedIn, kMovedOut };
    json groups[6];
    for (json& group : groups)
        group = json::array();
    // Only a card in the region now or moved since the month began can have been in it then.
    TLumoDevStore::TStatement cards(
        AStore,
        QStringLiteral("SELECT c.id, c.card_use, c.card_type, c.init_time < ?2, %1, %2, %3, %4 FROM t_card c WHERE "
                       "c.init_time < ?3 AND (c.country_id = ?1 OR c.id IN (SELECT card_id FROM t_card_region_move "
                       "WHERE moved_at >= ?2)) ORDER BY c.id")
            .arg(RegionAt(QStringLiteral("?2")), StateAt(QStringLiteral("?2")), RegionAt(QStringLiteral("?3")),
                 StateAt(QStringLiteral("?3"))),
        params);
    while (cards.Next()) {
        // The region a card was counted in at the month's begin and end, -1 for none.
        const long long opening = cards.Integer(3) != 0 && !Gone(cards.Integer(5)) ? cards.Integer(4) : -1;
        const long long closing = Gone(cards.Integer(7)) ? -1 : cards.Integer(6);
        const bool wasHere = opening == ACountryId;
        const bool isHere = closing == ACountryId;
        if (isHere)
            groups[kClosing].push_back(Card(cards));
        if (wasHere)
            groups[kOpening].push_back(Card(cards));
        if (isHere && !wasHere)
            groups[opening == -1 ? kIn : kMovedIn].push_back(Card(cards));
        if (wasHere && !isHere)
            groups[closing == -1 ? kOut : kMovedOut].push_back(Card(cards));
    }
    json statistics = json::array();
    for (json& group : groups)
        statistics.push_back({{"CardDatas", std::move(group)}});
    statistics.push_back(Returned(AStore, params, true));
    statistics.push_back(Returned(AStore, params, false));
    return statistics;
}

json Inventory(TLumoDevStore& AStore, int ACountryId) {
    // The sheet's state groups in their order: in use or in stock, pre-sale, reusable, waiting to be
    // recovered, stopped, locked.
    return json::array(
        {CardsInStates(AStore, ACountryId, {dstInit, dstInStorage, dstUse}),
         CardsInStates(AStore, ACountryId, {dstPreSale}), CardsInStates(AStore, ACountryId, {dstCanAgainUse}),
         CardsInStates(AStore, ACountryId, {dstWaitingForRecovery}), CardsInStates(AStore, ACountryId, {dstStopUse}),
         CardsInStates(AStore, ACountryId, {dstLocked})});
}

// Card applications past the manufacturing step's consent (and neither rejected nor withdrawn
// since), one row per application, card use and type, with the cards applied for.
json CardApplications(TLumoDevStore& AStore, const QString& ABegin, const QString& AEnd) {
    const QString sql =
        QStringLiteral(
            "SELECT f.form_number AS ApplyCode, coalesce(json_extract(f.body, '$.ApplyTime'), '') AS ApplySubmitTime, "
            "coalesce(u.user_name, '') AS ApplicantName, coalesce(u.domain_name, '') AS ApplicantDomainName, "
            "coalesce(u.department, '') AS ApplicantDepartment, p.time AS ProducerApprovalTime, "
            "f.child_type AS CardApplyType, coalesce(json_extract(l.value, '$.CardUse'), 0) AS CardUse, "
            "coalesce(json_extract(l.value, '$.CardType'), 0) AS CardType, "
            "coalesce(sum(json_extract(l.value, '$.CardCount')), 0) AS CardCount "
            "FROM t_form f, json_each(f.body, '$.CardList') l "
            "JOIN (SELECT g.apply_id, max(json_extract(s.value, '$.ProcessTime')) AS time FROM t_form g, "
            "json_each(g.steps) s WHERE g.apply_type = %1 AND json_extract(s.value, '$.RoleType') = %2 AND "
            "json_extract(s.value, '$.ActionResult') = 1 AND json_extract(s.value, '$.ActionName') <> '' "
            "GROUP BY g.apply_id) p ON p.apply_id = f.apply_id "
            "LEFT JOIN t_user u ON u.user_id = json_extract(f.body, '$.ApplicantId') "
            "WHERE f.state NOT IN (%3, %4) AND (?1 = '' OR date(p.time) >= ?1) AND (?2 = '' OR date(p.time) <= ?2) "
            "GROUP BY f.apply_id, CardUse, CardType ORDER BY p.time, f.serial, CardUse, CardType")
            .arg(int(atCardApply))
            .arg(int(urManufacturingManager))
            .arg(int(asApprovalReject))
            .arg(int(asRevoke));
    return AStore.Rows(sql, json::array({ABegin.toStdString(), AEnd.toStdString()}));
}

} // namespace

std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    const bool statistics = APath.endsWith("/data/cardStatistics");
    if (!statistics && !APath.endsWith("/data/cardinventory"))
        return std::nullopt;
    const int country = Int(ABody, "CountryID");
    if (!statistics) {
        QMutexLocker lock(&AStore.Lock());
        return TScriptedReply::Transport({{"CardInventoryData", Inventory(AStore, country)}});
    }
    const QString text = Str(ABody, "Month");
    const QDate month = DateOf(text);
    if (!month.isValid())
        return LumoDevReply::Error(LumoDevReply::TApi::Older, "POST", QStringLiteral("1100"),
                                   QStringLiteral("统计月份有误：%1").arg(LumoDevReply::Quoted(text)));
    QMutexLocker lock(&AStore.Lock());
    return TScriptedReply::Transport({{"CardStatisticsData", Statistics(AStore, country, month)}});
}

std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    if (APath != "/api/v1/apply/cardapplystatistics")
        return std::nullopt;
    // The approval dates as the client sends them: a calendar day each, or empty for no bound; the
    // end day is counted in.
    QStringList range;
    for (const char* key : {"ProducerApprovalBeginTime", "ProducerApprovalEndTime"}) {
        const QString text = Str(ABody, key).trimmed();
        const QDate day = DateOf(text);
        if (!text.isEmpty() && !day.isValid())
            return LumoDevReply::Error(LumoDevReply::TApi::Current, "POST", QStringLiteral("1100"),
                                       QStringLiteral("审批日期有误：%1").arg(LumoDevReply::Quoted(text)));
        range << (text.isEmpty() ? QString() : day.toString(QStringLiteral("yyyy-MM-dd")));
    }
    json rows;
    {
        QMutexLocker lock(&AStore.Lock());
        rows = CardApplications(AStore, range[0], range[1]);
    }
    const int total = int(rows.size());
    const int page = Int(ABody, "PageIndex", 1);
    const int perPage = Int(ABody, "RecordCountPerPage", 20);
    // Page -1 (or no page size): every row at once, as the export asks.
    if (page >= 1 && perPage >= 1) {
        const long long first = std::min<long long>(total, (long long)(page - 1) * perPage);
        const long long last = std::min<long long>(total, first + perPage);
        rows = json(rows.begin() + first, rows.begin() + last);
    }
    return TScriptedReply::Transport({{"dataList", rows}, {"RecordAmount", total}});
}

} // namespace LumoDevStatisticsDesk
