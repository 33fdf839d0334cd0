#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The product road of the development server: a catalogue of single products and packages served
// in pages and filtered by type, id, name and package kind; the members of each package; product
// completion for the import; and consumption products with features. The import template is not
// served, so its download shows the failure message.
namespace LumoDevProductDesk {

// A reply for the older API's product paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's product query and products with features; none for other paths.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevProductDesk
