#pragma once

#include "tools/devserver/LumoDevForms.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The mailbox and administration road of the development server: the four boxes of sample mails,
// each naming a form the server holds in that form's state (a mail awaiting approval names a form
// waiting for the reader where one is; read marks and draft deletion are kept), and the roles, the department tree, region grants and
// the signed-in user's assistants (changes are kept while the server runs).
namespace LumoDevMailAdminDesk {

// A reply for the older API's administration paths; none for others.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const nlohmann::ordered_json& ABody);
// A reply for the current API's mail paths; none for others.
// AForms are the forms the application road holds, AUserId the reader.
std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const nlohmann::ordered_json& ABody,
                                         const QList<TLumoDevFormSummary>& AForms, int AUserId);

} // namespace LumoDevMailAdminDesk
