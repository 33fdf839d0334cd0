/*
 * Shapes stored JSON objects into reply entities that carry a full set of keys. Each entity
 * function holds a template of keys with their empty values and passes it with the object to
 * Filled; those with nested parts then run these through their own functions. User and SignedIn
 * also derive values after filling, and LoadedForm picks its template by the kind of form. The
 * templates are function-local statics, built on first use and only read afterwards.
 */
#include "tools/devserver/LumoDevRecords.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"

#include <QStringList>

#include <array>
#include <iterator>

namespace LumoDevRecords {

namespace {

// AObject's values under the keys of ATemplate, in its order, then AObject's other keys; a key
// that is missing, or null where the template holds no null, takes the template's value.
json Filled(const json& AObject, const json& ATemplate) {
    // Anything but an object counts as an empty one, so a null input yields the whole template.
    // The conditional makes a copy, which the reference keeps alive to the end of the function.
    const json& object = AObject.is_object() ? AObject : json::object();
    json filled = json::object();
    for (const auto& [key, empty] : ATemplate.items()) {
        const auto found = object.find(key);
        // With the template value "", a stored null becomes ""; with the template value null, as
        // for a date-time, it stays null. A value of another type is passed on as it is, not
        // converted.
        filled[key] = found == object.end() || (found->is_null() && !empty.is_null()) ? empty : *found;
    }
    // Keys unknown to the template are kept, so a misspelt key in a stored object still shows up
    // in the reply, at its end.
    for (const auto& [key, value] : object.items())
        if (!filled.contains(key))
            filled[key] = value;
    return filled;
}

// ATemplate with AMore's keys after its own.
json Joined(json ATemplate, const json& AMore) {
    // A key found in both keeps its place and takes AMore's value. ATemplate is taken by value, so
    // the shared static templates passed in stay unchanged.
    ATemplate.update(AMore);
    return ATemplate;
}

// The two trial dates are the only null values here, so they alone can be null in a filled
// product.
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
    // A FeatureList that is not a list is replaced by an empty one. Filling first guarantees that
    // the key exists before it is read.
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

// The empty objects in the template only make sure that both keys exist; Enterprise and Member
// then turn them into records with all their keys. A customer stored without a member therefore
// still shows one, with empty texts.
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

// ReturnTime is the one key that may stay null; a null Remark, for instance, reads "".
json Card(const json& ACard) {
    static const json keys = {{"CardID", 0},           {"DeviceNum", ""},   {"DeviceType", 0}, {"SerialNumber", 0},
                              {"ReturnTime", nullptr}, {"ProductCount", 0}, {"Remark", ""},    {"CountryName", ""},
                              {"DeviceUse", 0},        {"CardState", 0},    {"UserId", 0},     {"UserName", ""}};
    return Filled(ACard, keys);
}

// StartDate and EndDate may stay null. The two limits are texts, so their empty value is "" and
// not 0.
json Activity(const json& AActivity) {
    static const json keys = {{"Name", ""},        {"StartDate", nullptr}, {"EndDate", nullptr},
                              {"TestAccount", ""}, {"ApplyLimit", ""},     {"PersonParticipateLimit", ""},
                              {"ApplyCode", ""},   {"ApplyCodeId", ""},    {"ApplyEmail", ""},
                              {"TrialType", 0},    {"LicenseType", 0}};
    return Filled(AActivity, keys);
}

// ProductCount is passed on as stored and is not counted from ProductList, so the two agree only
// if the stored account has them so.
json Account(const json& AAccount) {
    static const json keys = {
        {"AccountId", ""}, {"AccountName", ""}, {"AdminAccount", ""},          {"AdminAccountId", ""},
        {"AdminType", 0},  {"ProductCount", 0}, {"ProductList", json::array()}};
    json account = Filled(AAccount, keys);
    account["ProductList"] = Products(account["ProductList"]);
    return account;
}

// UserRoleName and IsUserBranch are worked out from UserRoleTypes, and values stored under these
// two keys are overwritten.
json User(const json& AUser) {
    static const json keys = {
        {"UserId", 0},           {"UserName", ""},          {"DomainName", ""},          {"Email", ""},
        {"Department", ""},      {"UserDepartmentIDs", ""}, {"UserDepartmentNames", ""}, {"UserRoleName", ""},
        {"IsUserBranch", false}, {"UserRoleTypes", 0},      {"UserRights", 0},           {"UserAllDepartmentName", ""}};
    json user = Filled(AUser, keys);
    // Roles given as anything but an integer, a text for example, count as no roles.
    const long long roles = user["UserRoleTypes"].is_number_integer() ? user["UserRoleTypes"].get<long long>() : 0;
    QStringList names;
    // Bit n of the mask stands for the role with the enum value n: a mask of 5 (binary 101) names
    // roles 0 and 2, joined by a comma. Bits past the last enum value are ignored.
    for (int role = 0; role < LumoEnumCount<TLumoUserRoleType>; ++role)
        if ((roles >> role) & 1)
            names << UserRoleTypeNames()[TLumoUserRoleType(role)];
    user["UserRoleName"] = names.join(QLatin1Char(',')).toStdString();
    // A user with no roles at all counts as working at a branch, because the urTrunkUser bit is
    // clear.
    user["IsUserBranch"] = ((roles >> urTrunkUser) & 1) == 0;
    return user;
}

json SignedIn(const json& AUser) {
    static const json keys = {{"AccessToken", ""},
                              {"UserId", 0},
                              {"DomainName", ""},
                              {"UserName", ""},
                              {"Email", ""},
                              {"Department", ""},
                              {"UserRoleTypes", 0},
                              {"UserDepartmentIDs", ""},
                              {"UserDepartmentNames", ""},
                              {"UserRights", 0},
                              {"UserRegionRights", ""},
                              {"UserDepartmentId", 0},
                              {"UserThumbnailPhoto", ""},
                              {"UserType", 0},
                              {"PhoneNum", ""},
                              {"UserAllDepartmentName", ""}};
    json user = Filled(AUser, keys);
    // Filled has already turned a missing or null value into "", so this one test covers all three
    // cases. Department is filled by then too, so the result is "" at worst.
    if (user["UserDepartmentNames"] == json(""))
        user["UserDepartmentNames"] = user["Department"];
    return user;
}

// Starts from small shared groups of keys, joins them into one template for each kind of form, and
// fills AForm from the template at index AApplyType. Nested customers and activities are then
// completed in place.
json LoadedForm(int AApplyType, const json& AForm) {
    static const json state = {
        {"Result", false}, {"ApplyState", 0}, {"NextApproverIds", ""}, {"NextApproverRoleType", 0}, {"ApproverNum", 0}};
    // What the card, account and hand-over forms are filed with alike, and the forms about cards
    // of a holder (product, return, hand-over, loss).
    static const json filed = {{"FormActionType", 0},  {"WorkFlowType", 0},    {"FormNumber", ""},
                               {"Topic", ""},          {"ApplyTime", nullptr}, {"CreateTime", nullptr},
                               {"ApplicantId", 0},     {"ApplicantName", ""},  {"DepManagerId", 0},
                               {"DepManagerName", ""}, {"DepartmentId", 0},    {"DepartmentName", ""},
                               {"ApplyStateId", 0},    {"Reason", ""},         {"Suggestion", ""}};
    static const json creator = Joined(filed, {{"CreatorId", 0}, {"CreatorName", ""}});
    // Not built on the filed group: these forms carry the name under Department instead of
    // DepartmentName, and have no creator, state id or suggestion.
    static const json holder = {{"WorkFlowType", 0},   {"FormNumber", ""}, {"Topic", ""},      {"ApplyTime", nullptr},
                                {"ApplicantName", ""}, {"ApplicantId", 0}, {"Department", ""}, {"Reason", ""}};
    // The loss form starts from holder instead, since its list goes under LostCardApplyCardList
    // and it must not gain an empty CardList.
    static const json cards = Joined(holder, {{"CardList", json::array()}});
    static const json approvers = {
        {"CEOId", 0}, {"SalesServiceManagerId", 0}, {"CEOName", ""}, {"SalesServiceManagerName", ""}};
    static const json manager = {{"DepartmentManager", ""}, {"DepartmentManagerId", 0}};
    static const json accounts = Joined(creator, {{"ProductList", json::array()}, {"LicenseType", 0}});
    // The position in this array is the kind's numeric value, so the entries must stand in the
    // order of TLumoApplyType.
    static const json kinds[] = {
        // atCardApply
        Joined(Joined(creator, approvers), {{"CardApplyType", 0},
                                            {"ReturnTime", nullptr},
                                            {"CardUse", 0},
                                            {"ProcessErrorCode", 0},
                                            {"CardList", json::array()},
                                            {"CardUseValidFlag", false},
                                            {"Customer", json::object()},
                                            {"CostAttributionCode", ""},
                                            {"CostAttributionName", ""},
                                            {"CardFlag", 0}}),
        // atProductApply
        Joined(Joined(cards, manager), Joined(approvers, {{"CardUse", 0}, {"CardUseValidFlag", false}})),
        // atReturnApply
        cards,
        // atHandleApply
        Joined(Joined(cards, manager), {{"HandlerName", ""}, {"HandlerId", 0}, {"HandlerPhoneNum", ""}}),
        // atLostApply
        Joined(Joined(holder, approvers),
               {{"BySystem", false}, {"CashierId", 0}, {"CashierName", ""}, {"LostCardApplyCardList", json::array()}}),
        // atAccountApply
        Joined(accounts, {{"Customer", json::object()}}),
        // atAccountHandOver
        Joined(filed, {{"RecieverId", 0}, {"RecieverName", ""}, {"AccountList", json::array()}}),
        // atCustomerAssetApply
        Joined(accounts, {{"AssetList", json::array()}, {"Customer", json::object()}}),
        // atActivityApply
        Joined(accounts, {{"Activity", json::object()}})};
    // Stops the build when a kind is added to the enum without its keys here. It compares the
    // number of entries only, not their order.
    static_assert(std::size(kinds) == LumoEnumCount<TLumoApplyType>, "the keys of every kind of form");
    // Each kind's keys after the state every form carries, joined once rather than per form.
    static const std::array<json, std::size(kinds)> loaded = [] {
        std::array<json, std::size(kinds)> joined;
        for (std::size_t i = 0; i < joined.size(); ++i)
            joined[i] = Joined(state, kinds[i]);
        return joined;
    }();
    // A kind outside the array, negative or too large, gets only the state keys; whatever else the
    // form holds still passes through Filled.
    const json& keys = AApplyType >= 0 && AApplyType < int(loaded.size()) ? loaded[std::size_t(AApplyType)] : state;
    json form = Filled(AForm, keys);
    // Goes by the key and not the kind: a form whose template has no customer gains none, while
    // one that was stored with a customer gets it completed.
    if (form.contains("Customer"))
        form["Customer"] = Customer(form["Customer"]);
    if (form.contains("Activity"))
        form["Activity"] = Activity(form["Activity"]);
    return form;
}

} // namespace LumoDevRecords
