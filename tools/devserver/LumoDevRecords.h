#pragma once

#include <nlohmann/json.hpp>

// The entities the development server's replies carry, with every key the client's reply records
// read: a key a stored object lacks takes its empty value (0, false, "", an empty list), a text the
// store left null reads "", and only a date-time stays null when it is unset.
namespace LumoDevRecords {

using json = nlohmann::ordered_json;

// A product with its feature list, each feature with its three texts.
json Product(const json& AProduct);
// Each product of a list (anything but a list gives an empty one).
json Products(const json& AProducts);
// A customer with its enterprise and its member (empty ones where it has none).
json Customer(const json& ACustomer);
json Member(const json& AMember);
json Enterprise(const json& AEnterprise);
// A card as the device check and the manufacturing step's distribution carry it.
json Card(const json& ACard);
// An activity with its texts, dates and types.
json Activity(const json& AActivity);
// A licence account of a customer with its products.
json Account(const json& AAccount);
// A user as the user search lists him: his profile with the names of his roles and whether he
// works at a branch (no head-office role).
json User(const json& AUser);
// The reply of a sign-in: the user's profile and the access token; a department name he has no
// list of is his department.
json SignedIn(const json& AUser);
// A loaded form of kind AApplyType (LumoTypes' TLumoApplyType): its state and every key of its
// kind's record, with its customer, activity and lines as their own records; a form not found is
// all empty.
json LoadedForm(int AApplyType, const json& AForm);

} // namespace LumoDevRecords
