#include "tools/devserver/LumoDevCustomerDesk.h"

#include "tools/loopback/TransportText.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <atomic>
#include <string>

namespace LumoDevCustomerDesk {

namespace {
using json = nlohmann::ordered_json;

QString Str(const json& ABody, const char* AKey) { return JsonValueText(ABody.value(AKey, json())); }
int Int(const json& ABody, const char* AKey, int ADefault) {
    bool ok = false;
    const int value = Str(ABody, AKey).toInt(&ok);
    return ok ? value : ADefault;
}
std::string Std(const QString& AText) { return AText.toStdString(); }

// "column = n" of a condition text, or -1.
int Equals(const QString& ACondition, const char* AColumn) {
    const QRegularExpression rx(QStringLiteral("%1 = (\\d+)").arg(QLatin1String(AColumn)));
    const auto match = rx.match(ACondition);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text between the first "'%" and the last "%'", quotes undoubled.
QString LikeText(const QString& ACondition) {
    const int from = ACondition.indexOf(QStringLiteral("'%"));
    const int to = ACondition.lastIndexOf(QStringLiteral("%'"));
    if (from < 0 || to <= from)
        return {};
    return ACondition.mid(from + 2, to - from - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// The ids a number-list condition admits ("id in (1,3)", "id between 5 and 7"); empty: all.
bool InRange(const QString& ACondition, int AId) {
    if (ACondition.trimmed().isEmpty())
        return true;
    static const QRegularExpression between(QStringLiteral("between (\\d+) and (\\d+)"));
    for (auto it = between.globalMatch(ACondition); it.hasNext();) {
        const auto m = it.next();
        if (AId >= m.captured(1).toInt() && AId <= m.captured(2).toInt())
            return true;
    }
    static const QRegularExpression list(QStringLiteral("in \\(([\\d,]+)\\)"));
    for (auto it = list.globalMatch(ACondition); it.hasNext();)
        if (it.next().captured(1).split(QLatin1Char(',')).contains(QString::number(AId)))
            return true;
    return false;
}

// Twelve stock cards of each use (0..10) and type; a card's id is its device counter.
json StockCards(const json& ABody) {
    const QString card = Str(ABody, "CardCondition");
    const int use = Equals(card, "card_use");
    const int type = Equals(card, "card_type");
    const QString region = LikeText(Str(ABody, "CountryCondition"));
    const QString range = Str(ABody, "CardRangeCondition");
    json rows = json::array();
    int id = 300000;
    for (int u = 0; u <= 10; ++u)
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 12; ++i) {
                ++id;
                const char* country = i % 3 == 2 ? "华南" : "华东";
                if ((use >= 0 && u != use) || (type >= 0 && t != type) || !InRange(range, id) ||
                    (!region.isEmpty() && QString::fromUtf8(country) != region))
                    continue;
                rows.push_back({{"card_id", id},
                                {"card_devicenum", "SK" + std::to_string(id)},
                                {"card_type", t},
                                {"card_use", u},
                                {"card_state_id", 1},
                                {"country_name", country}});
            }
    return rows;
}

json Page(const json& ARows, const json& ABody, const char* APageKey, const char* ACountKey) {
    const int page = Int(ABody, APageKey, 1);
    const int perPage = Int(ABody, ACountKey, 20);
    if (page < 1 || perPage < 1)
        return ARows; // -1: every row on one page
    json rows = json::array();
    const int first = (page - 1) * perPage;
    for (int i = first; i < std::min(int(ARows.size()), first + perPage); ++i)
        rows.push_back(ARows[std::size_t(i)]);
    return rows;
}

json Accounts(const QString& AName) {
    static const char* const names[] = {"星河科技", "星河设计院", "远山建筑", "远山咨询", "蓝海软件", "蓝海教育"};
    json rows = json::array();
    for (int i = 0; i < 6; ++i) {
        if (!AName.isEmpty() && !QString::fromUtf8(names[i]).contains(AName))
            continue;
        const std::string n = std::to_string(i + 1);
        rows.push_back({{"channel_customer_id", "CH-00" + n},
                        {"customer_id", "CU-00" + n},
                        {"customer_name", names[i]},
                        {"admin_name", "admin" + n + "@example.com"},
                        {"admin_global_id", "AG-00" + n},
                        {"auth_type", 2 + i % 5},
                        {"product_count", 1 + i},
                        {"user_name", "demo"},
                        {"department", "渠道管理部"},
                        {"receive_time", "2026-01-0" + n + " 09:00:00"},
                        {"state_id", 1}});
    }
    return rows;
}

// 星河 has an administrator member, 远山 an enterprise, 蓝海 neither.
json Customers() {
    return json::array({{{"CustomerID", "CU-001"},
                         {"CustomerName", "星河科技"},
                         {"ChannelCustomerID", "CH-001"},
                         {"CustomerType", "company"},
                         {"ChannelCode", "HD01"},
                         {"BranchName", "华东分公司"},
                         {"CustomerRegionId", 1001},
                         {"Member",
                          {{"MemberID", "MB-001"},
                           {"MemberName", "星河管理员"},
                           {"MemberEmail", "admin@xinghe.example.com"},
                           {"MemberPhoneNo", "13900000001"}}}},
                        {{"CustomerID", "CU-003"},
                         {"CustomerName", "远山建筑"},
                         {"ChannelCustomerID", "CH-003"},
                         {"CustomerType", "company"},
                         {"ChannelCode", "HN01"},
                         {"BranchName", "华南分公司"},
                         {"CustomerRegionId", 1},
                         {"Enterprise",
                          {{"EnterpriseGlobalId", "EG-003"},
                           {"EnterpriseName", "远山建筑集团"},
                           {"EnterpriseEmail", "it@yuanshan.example.com"},
                           {"EnterprisePhoneNo", "02000000003"}}}},
                        {{"CustomerID", "CU-005"},
                         {"CustomerName", "蓝海软件"},
                         {"ChannelCustomerID", "CH-005"},
                         {"CustomerType", "personal"},
                         {"CustomerRegionId", 2001}}});
}

json MatchingCustomers(const json& ABody) {
    const QString text = Str(ABody, "CustomerName");
    const bool byAdmin = ABody.value("SearchAdmin", false);
    json found = json::array();
    for (const json& c : Customers()) {
        const json member = c.value("Member", json::object());
        const json enterprise = c.value("Enterprise", json::object());
        const QString admin = Str(member, "MemberEmail") + QLatin1Char(' ') + Str(enterprise, "EnterpriseEmail");
        if ((byAdmin ? admin : Str(c, "CustomerName")).contains(text, Qt::CaseInsensitive))
            found.push_back(c);
    }
    return found;
}

std::string NewId(const char* APrefix) {
    static std::atomic<int> next{100};
    return APrefix + std::to_string(++next);
}
} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/card")) {
        const json rows = StockCards(ABody);
        return TScriptedReply::Transport(
            {{"CardsDataSet",
              Std(QString::fromLatin1(EncodeTransportText(Page(rows, ABody, "PageIndex", "RecordCountPerPage"))))},
             {"RecordCount", rows.size()}});
    }
    if (APath.endsWith("/data/authaccount")) {
        const json rows = Accounts(Str(ABody, "CustomerName"));
        return TScriptedReply::Transport(
            {{"AuthAccounts",
              Std(QString::fromLatin1(EncodeTransportText(Page(rows, ABody, "CurrentPageIndex", "AccountCount"))))},
             {"RecordCount", rows.size()}});
    }
    return std::nullopt;
}

std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody) {
    if (APath == "//api/v1/data/customer/customerinfo")
        return TScriptedReply::Transport({{"Result", true}, {"CustomerList", MatchingCustomers(ABody)}});
    if (APath == "/api/v1/data/customer/create")
        return TScriptedReply::Transport({{"Customer",
                                           {{"CustomerID", NewId("CU-")},
                                            {"CustomerName", ABody.value("CustomerName", json(""))},
                                            {"CustomerType", ABody.value("CustomerType", json(""))},
                                            {"CustomerRegionId", Int(ABody, "RegionAttr", 0) == 1 ? 2001 : 1001}}}});
    if (APath == "/api/v1/data/customer/member/create")
        return TScriptedReply::Transport({{"Member",
                                           {{"MemberID", NewId("MB-")},
                                            {"MemberName", ABody.value("MemberEmail", json(""))},
                                            {"MemberEmail", ABody.value("MemberEmail", json(""))},
                                            {"IsCloudAccount", false}}}});
    if (APath == "/api/v1/data/customer/enterprise/bind")
        return TScriptedReply::Transport(
            {{"Enterprise",
              {{"EnterpriseGlobalId", NewId("EG-")},
               {"EnterpriseName", ABody.value("CustomerName", json(""))},
               {"EnterpriseSecretPhoneNum", ABody.value("EnterpriseSecretPhoneNum", json(""))}}}});
    return std::nullopt;
}

} // namespace LumoDevCustomerDesk
