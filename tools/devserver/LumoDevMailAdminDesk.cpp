/*
 * Answers the older API's administration paths from data held in memory. OlderApi is the way in:
 * it takes the lock of the one TState, fills in the sample grants on the first call and picks a
 * reply by the end of the path. Roles, departments and regions are fixed tables, while grants and
 * assistants change in TState and are gone when the process ends. ChangeGrants and HandleAssists
 * work on that state under the lock OlderApi already holds.
 */
#include "tools/devserver/LumoDevMailAdminDesk.h"

#include <QMutex>

#include <algorithm>
#include <string>

namespace LumoDevMailAdminDesk {

namespace {
using json = nlohmann::ordered_json;

// A number sent as text, such as "5", is no integer here and gives ADefault, as a missing key
// does.
int Int(const json& ABody, const char* AKey, int ADefault = 0) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_number_integer() ? found->get<int>() : ADefault;
}

std::string Text(const json& ABody, const char* AKey) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the running server remembers.
struct TState {
    // Guards every field below; OlderApi holds it for the whole of a call.
    QMutex Lock;
    json Grants = json::array();
    json Assists = json::array();
    // Only counts up, so the id of a deleted assistant is not given out again.
    int NextAssistId = 1;
    bool Seeded = false;
};

TState& State() {
    static TState state;
    return state;
}

json NameId(const char* AName, int AId) { return {{"Name", AName}, {"Id", AId}}; }

// Departments and persons are numbered apart: 1 is both the top department and the first person,
// so AId alone does not tell which of the two an entry is. A person's name carries the login after
// a comma. Department 22 has no case and falls to the empty list.
json Sons(int ADepartId) {
    switch (ADepartId) {
    case 1:
        return json::array({NameId("渠道管理部", 20), NameId("研发中心", 21), NameId("空部门", 22)});
    case 20:
        return json::array({NameId("张三,zhangsan", 1), NameId("李四,lisi", 2)});
    case 21:
        return json::array({NameId("前端组", 30), NameId("王五,wangwu", 3)});
    case 30:
        return json::array({NameId("赵六,zhaoliu", 4)});
    default:
        return json::array();
    }
}

json Regions() {
    return json::array({{{"country_id", 1}, {"country_name", "北京"}, {"country_code", "BJ"}},
                        {{"country_id", 2}, {"country_name", "上海"}, {"country_code", "SH"}},
                        {{"country_id", 3}, {"country_name", "海外"}, {"country_code", ""}}});
}

void Seed(TState& AState) {
    // A flag and not a look at Grants: once every grant has been removed, the samples must not
    // come back.
    if (AState.Seeded)
        return;
    AState.Seeded = true;
    AState.Grants = json::array({{{"user_id", 1},
                                  {"country_id", 1},
                                  {"user_name", "张三"},
                                  {"domain_name", "zhangsan"},
                                  {"country_name", "北京"},
                                  {"country_code", "BJ"},
                                  {"department", "渠道管理部"}},
                                 {{"user_id", 2},
                                  {"country_id", 3},
                                  {"user_name", "李四"},
                                  {"domain_name", "lisi"},
                                  {"country_name", "海外"},
                                  {"country_code", ""},
                                  {"department", "渠道管理部"}}});
}

// Must not take the lock again, as a QMutex is not recursive. OperationType 0 adds, and so does a
// missing one; any other number removes.
TScriptedReply ChangeGrants(const json& ABody) {
    TState& state = State();
    const bool add = Int(ABody, "OperationType") == 0;
    for (const json& item : ABody.value("userCountryList", json::array())) {
        const int user = Int(item, "UserId");
        const int country = Int(item, "CountryId");
        // The pair of user and region is taken out first in both cases, so adding a grant twice
        // leaves one row, at the end and with the names sent last.
        json kept = json::array();
        for (const json& grant : state.Grants)
            if (grant.value("user_id", 0) != user || grant.value("country_id", 0) != country)
                kept.push_back(grant);
        state.Grants = kept;
        if (add) {
            json region;
            for (const json& r : Regions())
                if (r["country_id"] == country)
                    region = r;
            state.Grants.push_back({{"user_id", user},
                                    {"country_id", country},
                                    {"user_name", Text(item, "UserName")},
                                    {"domain_name", Text(item, "UserDomainName")},
                                    {"country_name", region.value("country_name", "")},
                                    {"country_code", region.value("country_code", "")},
                                    {"department", Text(item, "UserDepartment")}});
        }
    }
    return TScriptedReply::Transport({{"Result", true}});
}

TScriptedReply HandleAssists(const json& ABody) {
    TState& state = State();
    const int action = Int(ABody, "ActionType");
    const json given = ABody.value("UserAssists", json::array());
    // The first entry names the user whose assistants the reply lists, also when the action is
    // neither 1 nor 2 and nothing changes.
    const int owner = given.empty() ? 0 : Int(given[0], "UserId");
    if (action == 1) {
        for (json assist : given) {
            assist["Id"] = state.NextAssistId++;
            state.Assists.push_back(assist);
        }
    } else if (action == 2) {
        json kept = json::array();
        for (const json& assist : state.Assists) {
            bool gone = false;
            // The defaults differ (-1 against -2) so that two entries without an id never count as
            // the same.
            for (const json& item : given)
                gone = gone || Int(item, "Id", -1) == Int(assist, "Id", -2);
            if (!gone)
                kept.push_back(assist);
        }
        state.Assists = kept;
    }
    json mine = json::array();
    for (const json& assist : state.Assists)
        if (Int(assist, "UserId") == owner)
            mine.push_back(assist);
    return TScriptedReply::Transport({{"UserAssists", mine}});
}

} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    TState& state = State();
    QMutexLocker lock(&state.Lock);
    Seed(state);
    if (APath.endsWith("/data/role"))
        return TScriptedReply::Transport(
            {{"RoleInfomation", json::array({NameId("部门经理", 1), NameId("分支锁管理员", 2), NameId("财务", 5)})}});
    if (APath.endsWith("/data/department"))
        return TScriptedReply::Transport({{"SonInfomation", Sons(Int(ABody, "DepartID"))}});
    if (APath.endsWith("/data/operateuserRole"))
        return TScriptedReply::Transport({{"Result", true}});
    if (APath.endsWith("/data/getuserCountryDataSet")) {
        // One path serves two lists: the regions to choose from, or the grants made. The rows
        // travel as encoded text inside the reply, with their count beside it.
        const json rows = ABody.value("IsCountry", false) ? Regions() : state.Grants;
        return TScriptedReply::Transport(
            {{"UserSearchDataSet", EncodeTransportText(rows).toStdString()}, {"RecordCount", rows.size()}});
    }
    if (APath.endsWith("/data/operateusercountry"))
        return ChangeGrants(ABody);
    if (APath.endsWith("/data/userassists"))
        return HandleAssists(ABody);
    return std::nullopt;
}

} // namespace LumoDevMailAdminDesk
