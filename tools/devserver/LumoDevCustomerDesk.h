#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The customer road of the development server: customers with and without an administrator or
// enterprise, whose creation and completion are answered with new ids.
namespace LumoDevCustomerDesk {

// A reply for the current API's customer paths; none for others.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevCustomerDesk
