#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The administration road of the development server: the roles, the department tree, region
// grants and the signed-in user's assistants (changes are kept while the server runs). The mails
// are views of the application road's forms (LumoDevMailDesk.cpp).
namespace LumoDevMailAdminDesk {

// A reply for the older API's administration paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevMailAdminDesk
