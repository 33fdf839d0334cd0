#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The older API's remaining operations on the development server: the product search and the
// products of a package type, the activity made from a form, the assistant check (nobody assists
// anybody) and the network-speed report, each answered with sample data.
namespace LumoDevOlderDesk {

// A reply for those paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevOlderDesk
