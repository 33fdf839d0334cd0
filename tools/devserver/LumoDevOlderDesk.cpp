/*
 * Recognises a request by the end of its path and answers it with fixed sample data. The request
 * body is not looked at, so a product search returns the same three products whatever it asks for.
 * An unmatched path gives an empty optional.
 */
#include "tools/devserver/LumoDevOlderDesk.h"

#include <string>

namespace LumoDevOlderDesk {

namespace {

using json = nlohmann::ordered_json;

json Product(int AIndex, const std::string& AName) {
    // One index drives all three identifiers: 2 gives ID 203, ProductId 4003 and ProductCode
    // Q4003.
    return {{"ID", 201 + AIndex},
            {"ProductId", 4001 + AIndex},
            {"ProductType", 1},
            {"ProductName", AName},
            {"UserCount", 1},
            {"TrialStartDate", "2026-01-01 00:00:00"},
            {"TrialEndDate", "2026-12-31 00:00:00"},
            {"ParentCode", ""},
            {"ProductCode", "Q" + std::to_string(4001 + AIndex)},
            {"IsGroup", false}};
}

json Products() { return json::array({Product(0, "计价软件"), Product(1, "算量软件"), Product(2, "钢筋软件")}); }

} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/product/search"))
        return TScriptedReply::Transport({{"ProductInformation", Products()}});
    if (APath.endsWith("/data/fillproductinfos"))
        return TScriptedReply::Transport({{"ProductInfos", Products()}});
    // An explicit object, because a default-constructed json would be null rather than {}.
    if (APath.endsWith("/data/createactivity"))
        return TScriptedReply::Transport(json::object());
    if (APath.endsWith("/data/isabesetassistbyb"))
        return TScriptedReply::Transport({{"Result", false}});
    if (APath.endsWith("/data/net"))
        return TScriptedReply::Transport({{"Result", true}});
    return std::nullopt;
}

} // namespace LumoDevOlderDesk
