#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The mailbox and administration road of the development server: the four boxes of sample mails
// (read marks and draft deletion are kept), and the roles, the department tree, region grants and
// the signed-in user's assistants (changes are kept while the server runs).
namespace LumoDevMailAdminDesk {

// A reply for the older API's administration paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's mail paths; none for others.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);

} // namespace LumoDevMailAdminDesk
