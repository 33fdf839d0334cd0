#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <optional>

#include <nlohmann/json.hpp>

// The statistics road of the development server: card statistics by month and card inventory of
// a region (sample cards spread over every state group, card use and type, some types with more
// than fifteen cards), and a paged list of card applications for the card-apply statistics.
namespace LumoDevStatisticsDesk {

// A reply for the older API's statistics paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's card-apply statistics; none for other paths.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevStatisticsDesk
