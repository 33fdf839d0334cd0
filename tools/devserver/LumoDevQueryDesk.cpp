#include "tools/devserver/LumoDevQueryDesk.h"

#include <string>

namespace LumoDevQueryDesk {

namespace {
using json = nlohmann::ordered_json;

int Int(const json& ABody, const char* AKey, int ADefault = 0) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_number_integer() ? found->get<int>() : ADefault;
}

std::string Text(const json& ABody, const char* AKey) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json DeletedRecord(int ACardId, int AIndex) {
    const std::string n = std::to_string(AIndex);
    json products = json::array();
    for (int p = 0; p <= AIndex; ++p)
        products.push_back({{"ID", p + 1},
                            {"ProductId", 3000 + p},
                            {"ProductType", p % 3},
                            {"ProductName", "已删产品 " + n + "-" + std::to_string(p)},
                            {"UserCount", 1},
                            {"TrialStartDate", "2025-01-01 00:00:00"},
                            {"TrialEndDate", "2025-12-31 00:00:00"},
                            {"ParentCode", ""},
                            {"ProductCode", "P" + std::to_string(3000 + p)},
                            {"IsGroup", false}});
    return {{"GUID", "{DEL-" + std::to_string(ACardId) + "-" + n + "}"},
            {"CardID", ACardId},
            {"CardType", AIndex % 2},
            {"CardUse", 7},
            {"CardState", 12},
            {"CountryName", "华东"},
            {"InitTime", "2024-0" + std::to_string(3 + AIndex) + "-01 10:00:00"},
            {"SellTime", ""},
            {"CardStatus", AIndex == 0},
            {"DeleteOperationTime", "2025-0" + std::to_string(6 + AIndex) + "-15 16:20:00"},
            {"ProductCount", int(products.size())},
            {"Products", products}};
}

} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/batchchangecardinfo")) // the batch change of cards found in an imported list
        return TScriptedReply::Transport({{"Result", true},
                                          {"UpdateCardsCountrySuccess", ABody.value("BatchChangeCountry", false)},
                                          {"UpdateCardsStateSuccess", ABody.value("BatchChangeState", false)}});
    if (APath.endsWith("/data/deletedcards")) {
        // A counter ending in 0 has no records; the others were deleted twice.
        const int card = Int(ABody, "CardId");
        json records = json::array();
        if (card % 10 != 0)
            records = json::array({DeletedRecord(card, 0), DeletedRecord(card, 1)});
        return TScriptedReply::Transport({{"Result", true}, {"CardList", records}});
    }
    return std::nullopt;
}

std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody) {
    if (APath == "/api/v1/apply/querycardapplyinfo")
        return TScriptedReply::Transport({{"CardApplyFormCode", "KA-2026-" + Text(ABody, "CardDeviceNum")},
                                          {"CardApplyRemark", "样例备注：用于客户现场演示"}});
    return std::nullopt;
}

} // namespace LumoDevQueryDesk
