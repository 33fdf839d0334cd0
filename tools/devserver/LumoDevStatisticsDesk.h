#pragma once

#include "tools/devserver/LumoDevStore.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <optional>

#include <nlohmann/json.hpp>

// The statistics road of the development server, read from the store: the card inventory of a
// region (its cards by the state group they are in now), the card statistics of a region and
// month (the balance at the month's end and at the previous month's, each card counted by where
// it was and what state it had then, the cards that came into and went out of the count, the
// cards moved into and out of the region, the cards returns made reusable and the cards
// returned), and the card applications the
// manufacturing step approved, one row per application, card use and type, within the approval
// dates asked for.
namespace LumoDevStatisticsDesk {

// A reply for the older API's statistics paths; none for others.
std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath,
                                       const nlohmann::ordered_json& ABody);
// A reply for the current API's card-apply statistics; none for other paths.
std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& APath,
                                         const nlohmann::ordered_json& ABody);

} // namespace LumoDevStatisticsDesk
