#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QString>

#include <nlohmann/json.hpp>

// The products on each card (t_card_product), in the order the card lists them, and what a
// completed product form does to them. A card's product_count is the number of its top-level
// products (those of no package) and follows every change made here. The caller holds the store's
// lock.
namespace LumoDevProductMoves {

using json = nlohmann::ordered_json;

// Creates the table unless it is there (a kept file) and gives every card as many sample products
// as it counts.
void Seed(TLumoDevStore& AStore);
// Gives card ACardId, made after the seed, as many sample products as it counts.
void GiveSampleProducts(TLumoDevStore& AStore, long long ACardId);

// The products on card ACardId as product entities ("ID", "ProductId", … "TrialDay"); empty for a
// card without products or an unknown one.
json CardProducts(TLumoDevStore& AStore, long long ACardId);

// The card's products become those of the form's card line ALine: products it lists and the card
// lacks are added, products the card has and the line no longer lists are removed, and those on
// both take the line's user count and trial dates. A line without products that still counts some
// was filed without knowing them and changes no product. The line's return time becomes the
// card's. False when the card is unknown.
bool TakeLine(TLumoDevStore& AStore, long long ACardId, const json& ALine);

// A completed product form (AFormId, filed as ABody): each card line changes the products of its
// card, if the form holds that card; then the form lets its cards go.
void Complete(TLumoDevStore& AStore, const QString& AFormId, const json& ABody);

} // namespace LumoDevProductMoves
