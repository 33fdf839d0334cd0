#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The picker road of the development server: stock cards of every use and type in two regions
// (the card condition's use and type, the region and device-number ranges are applied), the
// licence accounts a user may hand over, and customers with and without an administrator or
// enterprise, whose creation and completion are answered with new ids.
namespace LumoDevCustomerDesk {

// A reply for the older API's stock-card and account paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's customer paths; none for others.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevCustomerDesk
