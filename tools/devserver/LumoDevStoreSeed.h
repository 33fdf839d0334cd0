#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <nlohmann/json.hpp>

// The tables of the development server's store and their sample rows: the data file's users with
// their passwords (as digests), roles and region rights, the regions, three holder cards of every
// user and zhangsan's stopped and internal trial cards, the stock cards of every use and type, the
// deleted-card records, the cards' moves between regions and changes of state, the product catalogue,
// the products on the cards (LumoDevProductMoves), and the customers with their licence accounts
// (LumoDevCustomerStore). A card's id is its device counter (105001 for HX105001) in every table
// and reply.
namespace LumoDevStoreSeed {

using json = nlohmann::ordered_json;

// Creates the tables and fills them from AData unless the store already holds them (a kept file,
// which is brought up to date, or refused and left as it was).
void Fill(TLumoDevStore& AStore, const json& AData);

// The users as the data file gives them, with the roles and region rights the store holds now and
// without passwords.
json Users(TLumoDevStore& AStore);

// The ids of the single products and packages of the catalogue: packages are 100 and up.
constexpr int kFirstPackageId = 100;

} // namespace LumoDevStoreSeed
