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

} // namespace LumoDevRecords
