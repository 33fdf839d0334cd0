#include "tools/devserver/LumoDevCustomerDesk.h"

#include "tools/loopback/TransportText.h"

#include <QString>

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
