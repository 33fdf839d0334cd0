#pragma once

#include "tools/devserver/LumoDevStore.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <optional>

#include <nlohmann/json.hpp>

// The query road of the development server, read from the store (the form query reads the
// application road's forms, LumoDevMailDesk.cpp): the deleted-card records of a card with the
// products each record carried (t_card_deleted), and the application remark behind a card: the
// card application whose distribution gave it, with that line's remark or the form's reason, or
// the remark the card was stored with.
namespace LumoDevQueryDesk {

// A reply for the older API's query paths; none for others.
std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath,
                                       const nlohmann::ordered_json& ABody);
// A reply for the current API's card remark; none for other paths.
std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& APath,
                                         const nlohmann::ordered_json& ABody);

} // namespace LumoDevQueryDesk
