#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QString>

#include <nlohmann/json.hpp>

// The cards and accounts the sample forms name, made in the store as the forms are filed, so that
// each sample form holds what it lists, as a form filed through the API does, and no two pending
// sample forms name the same card or account. A line of a sample form shows its card as the store
// holds it. The caller holds the store's lock.
namespace LumoDevSampleCards {

using json = nlohmann::ordered_json;

// A new card of AOwner numbered AId (device number "HX<AId>") like the card of ALine (a line of a
// form of kind AApplyType): its type, use, state and return time, with as many sample products as
// the line counts. A product form's line lists what the card will hold once the form completes:
// the new card holds the first of them and keeps its own return time until then.
void NewCard(TLumoDevStore& AStore, int AId, const json& ALine, int AApplyType, const json& AOwner);
// A stock card numbered AId (入库, in nobody's hands) of the type and use ALine of a card application
// asks for, as the manufacturing step hands one out.
void NewStockCard(TLumoDevStore& AStore, int AId, const json& ALine);
// ALine as a form of kind AApplyType lists its card now: number, type, use and state, and, but for
// a product form's line (which lists what its card will hold), the product count and return time.
// A line naming no card the store holds is returned as it is.
json CardLine(TLumoDevStore& AStore, json ALine, int AApplyType);
// A new account of AOwner like the one ALine of a hand-over of accounts names, told apart by ATag
// in its channel customer id, administrator and global id; the line naming it.
json NewAccount(TLumoDevStore& AStore, const json& ALine, const QString& ATag, const json& AOwner);

} // namespace LumoDevSampleCards
