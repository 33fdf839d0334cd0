#include "tools/devserver/LumoDevStatisticsDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QDate>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace LumoDevStatisticsDesk {

namespace {
using json = nlohmann::ordered_json;

QString Str(const json& ABody, const char* AKey) { return JsonValueText(ABody.value(AKey, json())); }
int Int(const json& ABody, const char* AKey, int ADefault = 0) {
    bool ok = false;
    const int value = Str(ABody, AKey).toInt(&ok);
    return ok ? value : ADefault;
}

std::string Day(const QDate& ADate) { return ADate.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString(); }

// The date a request names: "yyyy-mm-dd", with or without a time of day. Null when it names none.
QDate DateOf(const QString& AText) {
    const QString text = AText.trimmed();
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// The cards a statement selects (id, use, type), as one group of a statistics reply.
json Group(TLumoDevStore& AStore, const QString& ASql, const json& AParams) {
    json cards = json::array();
    TLumoDevStore::TStatement rows(AStore, ASql, AParams);
    while (rows.Next())
        cards.push_back({{"CardId", rows.Integer(0)}, {"CardUse", rows.Integer(1)}, {"CardType", rows.Integer(2)}});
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

// The time a form ended: its last decision's.
const char* const kEnded = "(SELECT max(json_extract(s.value, '$.ProcessTime')) FROM json_each(f.steps) s)";

// The cards of the forms of kind AApplyType that ended approved within a period (parameters: the
// region, the period's begin and end), from the card list AJoin opens, each card AId.
QString OfForms(int AApplyType, const char* AJoin, const char* AId) {
    return QStringLiteral("SELECT DISTINCT c.id, c.card_use, c.card_type FROM t_form f %1 JOIN t_card c ON c.id = %2 "
                          "WHERE f.apply_type = %3 AND f.state = %4 AND c.country_id = ? AND %5 >= ? AND %5 < ? "
                          "ORDER BY c.id")
        .arg(QLatin1String(AJoin), QLatin1String(AId), QString::number(AApplyType),
             QString::number(int(asApprovalCompleted)), QLatin1String(kEnded));
}

// Cards that left the count for good: returned, sent back, lost, revoked.
const char* const kGone = "6, 7, 8, 14";

static_assert(dstCanAgainUse == 18, "the reusable cards' state in the statistics' SQL");

json Statistics(TLumoDevStore& AStore, int ACountryId, const QDate& AMonth) {
    const QDate first(AMonth.year(), AMonth.month(), 1);
    const std::string begin = Day(first);
    const std::string end = Day(first.addMonths(1));
    const std::string previousEnd = begin;
    const QString balance = QStringLiteral("SELECT id, card_use, card_type FROM t_card WHERE country_id = ? AND "
                                           "init_time < ? AND card_state_id NOT IN (%1) ORDER BY id")
                                .arg(QLatin1String(kGone));
    const QString moved = QStringLiteral(
        "SELECT DISTINCT c.id, c.card_use, c.card_type FROM t_card_region_move m JOIN t_card c ON c.id = m.card_id "
        "WHERE m.%1 = ? AND m.moved_at >= ? AND m.moved_at < ? ORDER BY c.id");
    const json period = json::array({ACountryId, begin, end});
    return json::array(
        {Group(AStore, balance, json::array({ACountryId, end})),
         Group(AStore, balance, json::array({ACountryId, previousEnd})),
         Group(AStore,
               QStringLiteral("SELECT id, card_use, card_type FROM t_card WHERE country_id = ? AND init_time >= ? AND "
                              "init_time < ? ORDER BY id"),
               period),
         Group(AStore,
               OfForms(atCardApply,
                       "JOIN t_form_distributed d ON d.apply_id = f.apply_id, json_each(d.lines) l, "
                       "json_each(l.value, '$.distributedCardList') k",
                       "CAST(json_extract(k.value, '$.CardID') AS INTEGER)"),
               period),
         Group(AStore, moved.arg(QStringLiteral("to_country_id")), period),
         Group(AStore, moved.arg(QStringLiteral("from_country_id")), period),
         Group(AStore,
               OfForms(atReturnApply, "JOIN t_form_return_state r ON r.apply_id = f.apply_id AND r.card_state = 18",
                       "r.card_id"),
               period),
         Group(AStore, OfForms(atReturnApply, "JOIN t_form_return_state r ON r.apply_id = f.apply_id", "r.card_id"),
               period)});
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
    const QDate month = DateOf(Str(ABody, "Month"));
    if (!month.isValid())
        return LumoDevReply::Error(LumoDevReply::TApi::Older, "POST", QStringLiteral("1100"),
                                   QStringLiteral("统计月份有误：%1").arg(Str(ABody, "Month")));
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
                                       QStringLiteral("审批日期有误：%1").arg(text));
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
