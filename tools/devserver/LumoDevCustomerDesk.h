#pragma once

#include "tools/devserver/LumoDevStore.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// The customer road of the development server: the customer picker's search, the new customer,
// its administrator member and its enterprise, the enterprises' asset numbers and the accounts'
// products, all read from and written to the store (LumoDevCustomerStore), so that what one form
// creates the next search finds.
namespace LumoDevCustomerDesk {

// A reply for the current API's customer paths (sent with the verb AMethod); none for others.
std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& AMethod, const QByteArray& APath,
                                         const nlohmann::ordered_json& ABody);
// A reply for the older API's customer paths (the same customers, members and enterprises), the
// licence accounts of a user, the asset numbers and the accounts' products; none for others.
std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath,
                                       const nlohmann::ordered_json& ABody);

} // namespace LumoDevCustomerDesk
