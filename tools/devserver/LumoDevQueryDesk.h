#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <optional>

#include <nlohmann/json.hpp>

// The query road of the development server (the form query reads the application road's forms,
// LumoDevMailDesk.cpp): the application remark behind a card, deleted-card records with
// their products, in-grid state and region changes of cards (refused for card 13, so the
// failure text can be tried) and the batch change of the cards of an imported list.
namespace LumoDevQueryDesk {

// A reply for the older API's query paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's card remark; none for other paths.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevQueryDesk
