#include "tools/devserver/LumoDevRecords.h"

namespace LumoDevRecords {

namespace {

// AObject's values under the keys of ATemplate, in its order, then AObject's other keys; a key
// that is missing, or null where the template holds no null, takes the template's value.
json Filled(const json& AObject, const json& ATemplate) {
    const json& object = AObject.is_object() ? AObject : json::object();
    json filled = json::object();
    for (const auto& [key, empty] : ATemplate.items()) {
        const auto found = object.find(key);
        filled[key] = found == object.end() || (found->is_null() && !empty.is_null()) ? empty : *found;
    }
    for (const auto& [key, value] : object.items())
        if (!filled.contains(key))
            filled[key] = value;
    return filled;
}

const json& ProductKeys() {
    static const json keys = {{"ID", 0},
                              {"ProductId", 0},
                              {"ProductType", 0},
                              {"ProductName", ""},
                              {"UserCount", 0},
                              {"TrialStartDate", nullptr},
                              {"TrialEndDate", nullptr},
                              {"ParentCode", ""},
                              {"ProductCode", ""},
                              {"IsGroup", false},
                              {"FloatCount", 0},
                              {"TrialType", 0},
                              {"TrialDay", 0},
                              {"FeatureList", json::array()}};
    return keys;
}

} // namespace

json Product(const json& AProduct) {
    static const json featureKeys = {{"FeatureName", ""}, {"FeatureCode", ""}, {"FeatureValue", ""}};
    json product = Filled(AProduct, ProductKeys());
    json features = json::array();
    if (product["FeatureList"].is_array())
        for (const json& feature : product["FeatureList"])
            features.push_back(Filled(feature, featureKeys));
    product["FeatureList"] = features;
    return product;
}

json Products(const json& AProducts) {
    json products = json::array();
    if (AProducts.is_array())
        for (const json& product : AProducts)
            products.push_back(Product(product));
    return products;
}

json Member(const json& AMember) {
    static const json keys = {
        {"MemberID", ""},  {"MemberName", ""},        {"MemberEmail", ""},         {"MemberPhoneNo", ""},
        {"MemberType", 0}, {"IsCloudAccount", false}, {"CloudAccountGlobalID", ""}};
    return Filled(AMember, keys);
}

json Enterprise(const json& AEnterprise) {
    static const json keys = {{"EnterpriseGlobalId", ""},
                              {"EnterpriseName", ""},
                              {"EnterpriseSecretPhoneNum", ""},
                              {"EnterpriseEmail", ""},
                              {"EnterprisePhoneNo", ""}};
    return Filled(AEnterprise, keys);
}

json Customer(const json& ACustomer) {
    static const json keys = {
        {"CustomerID", ""},        {"CustomerName", ""}, {"ChannelCustomerID", ""}, {"CustomerType", ""},
        {"ChannelCode", ""},       {"BranchName", ""},   {"CustomerRegionId", 0},   {"Enterprise", json::object()},
        {"Member", json::object()}};
    json customer = Filled(ACustomer, keys);
    customer["Enterprise"] = Enterprise(customer["Enterprise"]);
    customer["Member"] = Member(customer["Member"]);
    return customer;
}

} // namespace LumoDevRecords
