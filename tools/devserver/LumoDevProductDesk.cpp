/*
 * Serves product data from a small catalogue built in memory. OlderApi matches the end of a path
 * and lists the members of a package, while CurrentApi compares whole paths and either completes
 * the products a request names or returns three feature products that are not in the catalogue.
 * Both shape their entries through Product and give an empty optional for other paths.
 */
#include "tools/devserver/LumoDevProductDesk.h"

#include "tools/loopback/TransportText.h"

#include <QString>

#include <algorithm>
#include <string>

namespace LumoDevProductDesk {

namespace {
using json = nlohmann::ordered_json;

struct TSample {
    int Id;
    int ProductId;
    int Type; // 1 程序, 2 定额, 3 规则, 4 云服务, 5 组合
    std::string Name;
    std::string Code;
};

// Thirty single products and four packages; package k holds the singles k*3+1 .. k*3+4, so
// neighbouring packages share a member.
const std::vector<TSample>& Catalogue() {
    // Built once, on the first call, and shared by reference afterwards. The order matters:
    // singles take indices 0 to 29 and packages 30 to 33, which Members relies on.
    static const std::vector<TSample> samples = [] {
        static const char* kinds[] = {"计价", "算量", "钢筋", "安装", "云计价"};
        std::vector<TSample> list;
        for (int i = 1; i <= 30; ++i) {
            // Types cycle through 1 to 4 and names through five kinds, so i = 7 gives type 3, the
            // name 算量软件7, ProductId 107 and code P107.
            const int type = 1 + (i - 1) % 4;
            list.push_back({i, 100 + i, type, std::string(kinds[(i - 1) % 5]) + "软件" + std::to_string(i),
                            "P" + std::to_string(100 + i)});
        }
        for (int k = 0; k < 4; ++k)
            list.push_back({100 + k, 900 + k, 5, "组合套餐" + std::to_string(k + 1), "G" + std::to_string(900 + k)});
        return list;
    }();
    return samples;
}

// A missing key or a value that is not an integer, such as the string "5", gives ADefault.
int IntegerField(const json& ABody, const char* AKey, int ADefault = 0) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_number_integer() ? found->get<int>() : ADefault;
}

json Product(const TSample& ASample, const std::string& AParentCode) {
    return {{"ID", ASample.Id},
            {"ProductId", ASample.ProductId},
            {"ProductType", ASample.Type},
            {"ProductName", ASample.Name},
            {"UserCount", 1},
            {"TrialStartDate", nullptr},
            {"TrialEndDate", nullptr},
            {"ParentCode", AParentCode},
            {"ProductCode", ASample.Code},
            {"IsGroup", ASample.Type == 5},
            {"FloatCount", 0},
            {"TrialType", 1},
            {"TrialDay", 0},
            {"FeatureList", json::array()}};
}

// An unknown code gives an empty array. G901 is k = 1, so indices 3 to 6 are taken: P104 to P107,
// each with G901 as its ParentCode.
json Members(const std::string& APackageCode) {
    json members = json::array();
    const auto& samples = Catalogue();
    for (std::size_t k = 0; k < 4; ++k) {
        if (samples[30 + k].Code != APackageCode)
            continue;
        for (std::size_t i = k * 3; i < k * 3 + 4; ++i)
            members.push_back(Product(samples[i], APackageCode));
    }
    return members;
}

} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/productpackagedetail"))
        return TScriptedReply::Transport(
            {{"ProductPackageInfo", Members(ABody.value("ProductCode", std::string()))}, {"Result", true}});
    return std::nullopt;
}

std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody) {
    if (APath == "/api/v1/data/product/query") {
        // Imported products of the catalogue are completed; unknown ones are left out.
        json products = json::array();
        // The answer follows the request's order, and a product named twice appears twice. Type
        // and ProductId must both match; a missing one reads as 0, which no sample has.
        for (const json& typed : ABody.value("ProductList", json::array()))
            for (const TSample& sample : Catalogue())
                if (sample.Type == IntegerField(typed, "ProductType") &&
                    sample.ProductId == IntegerField(typed, "ProductId")) {
                    // Starts from the catalogue's values, then lets the request override these six
                    // fields, even with null. Name, code and IDs stay the catalogue's, and an
                    // absent UserCount stays 1.
                    json product = Product(sample, "");
                    for (const char* key :
                         {"UserCount", "FloatCount", "TrialStartDate", "TrialEndDate", "TrialDay", "TrialType"})
                        if (typed.contains(key))
                            product[key] = typed[key];
                    products.push_back(product);
                }
        return TScriptedReply::Transport({{"ProductList", products}});
    }
    if (APath == "/api/v1/data/product/feature") {
        json products = json::array();
        const char* names[][2] = {{"短信服务包", "短信条数"}, {"云存储包", "存储容量(GB)"}, {"在线课程包", "课时数"}};
        for (int i = 0; i < 3; ++i) {
            // Replaces the empty FeatureList from Product with a single feature: i = 1 gives
            // ProductId 701, code F701 and feature code FC701.
            json product = Product({200 + i, 700 + i, 4, names[i][0], "F" + std::to_string(700 + i)}, "");
            product["FeatureList"] = json::array({{{"FeatureName", names[i][1]},
                                                   {"FeatureCode", "FC" + std::to_string(700 + i)},
                                                   {"FeatureValue", ""}}});
            products.push_back(product);
        }
        return TScriptedReply::Transport({{"ProductList", products}});
    }
    return std::nullopt;
}

} // namespace LumoDevProductDesk
