#include "tools/devserver/LumoDevStatisticsDesk.h"

#include <algorithm>
#include <string>

namespace LumoDevStatisticsDesk {

namespace {
using json = nlohmann::ordered_json;

int Int(const json& ABody, const char* AKey, int ADefault = 0) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_number_integer() ? found->get<int>() : ADefault;
}

// Groups of sample cards: in group g, use u (wire ordinals 0 sales, 5 enterprise, 7 internal trial,
// 2 other), type t, a count that varies with the region and the seed, a few above fifteen.
json SampleGroups(int AGroups, int ACountryID, int ASeed) {
    static const int uses[] = {0, 5, 7, 2};
    json groups = json::array();
    int id = 100000 + ACountryID * 10000;
    for (int g = 0; g < AGroups; ++g) {
        json cards = json::array();
        for (int u = 0; u < 4; ++u)
            for (int t = 0; t < 2; ++t) {
                const int count = (g * 7 + u * 5 + t * 11 + ACountryID * 3 + ASeed) % 19;
                for (int i = 0; i < count; ++i)
                    cards.push_back({{"CardId", ++id}, {"CardUse", uses[u]}, {"CardType", t}});
            }
        groups.push_back({{"CardDatas", cards}});
    }
    return groups;
}

json ApplyRow(int AIndex) {
    const std::string n = std::to_string(AIndex);
    return {{"ApplyCode", "KA-2026-" + n},
            {"ApplySubmitTime",
             "2026-0" + std::to_string(1 + AIndex % 9) + "-1" + std::to_string(AIndex % 10) + " 10:00:00"},
            {"ApplicantName", AIndex % 2 ? "张三" : "李四"},
            {"ApplicantDomainName", AIndex % 2 ? "zhangsan" : "lisi"},
            {"ApplicantDepartment", "渠道管理部"},
            {"ProducerApprovalTime",
             "2026-0" + std::to_string(1 + AIndex % 9) + "-2" + std::to_string(AIndex % 9) + " 15:30:00"},
            {"CardApplyType", AIndex % 3},
            {"CardUse", AIndex % 5},
            {"CardType", AIndex % 2},
            {"CardCount", 1 + AIndex % 7}};
}

constexpr int kApplyRows = 57;
} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/cardStatistics")) {
        // The month's text "yyyy-mm-dd hh:nn:ss" varies the sample by its month digits.
        const json month = ABody.value("Month", json());
        const int seed = month.is_string() && month.get<std::string>().size() >= 7
                             ? std::stoi(month.get<std::string>().substr(5, 2))
                             : 0;
        return TScriptedReply::Transport({{"CardStatisticsData", SampleGroups(8, Int(ABody, "CountryID"), seed)}});
    }
    if (APath.endsWith("/data/cardinventory"))
        return TScriptedReply::Transport({{"CardInventoryData", SampleGroups(6, Int(ABody, "CountryID"), 0)}});
    return std::nullopt;
}

std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody) {
    if (APath != "/api/v1/apply/cardapplystatistics")
        return std::nullopt;
    // A range of approval dates halves the sample, so a filter visibly changes the list.
    const bool ranged = !ABody.value("ProducerApprovalBeginTime", std::string()).empty();
    const int total = ranged ? kApplyRows / 2 : kApplyRows;
    const int page = Int(ABody, "PageIndex", 1);
    const int perPage = std::max(0, Int(ABody, "RecordCountPerPage", 20));
    // Page -1: every row at once (the export).
    const int first = page == -1 ? 0 : std::max(0, page - 1) * perPage;
    const int last = page == -1 ? total : std::min(total, first + perPage);
    json rows = json::array();
    for (int i = first; i < last; ++i)
        rows.push_back(ApplyRow(i));
    return TScriptedReply::Transport({{"dataList", rows}, {"RecordAmount", total}});
}

} // namespace LumoDevStatisticsDesk
