#pragma once

#include "core/transport/apply/LumoApplyLineCopy.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

// Shared records of the application-manager tests and the JSON in which they travel.
namespace ApplyFixtures {

using json = nlohmann::ordered_json;
using namespace LumoFormApplyManagerNew;

// The signed-in user of every test; contexts name someone else to show who is sent.
inline constexpr int kSessionUserId = 77;
inline const QString kSessionUserName = QStringLiteral("会话用户");
void SignIn();
void SignOut();

std::unique_ptr<TLumoFormApplyNewManager> Manager(const TLoopbackHttpServer& AServer);
// Decoded body of the last request, with its keys in a fixed order for comparison.
nlohmann::json LastBody(const TLoopbackHttpServer& AServer);

// The JSON patch from AExpected to AActual (empty when they are equal, key order aside).
QByteArray DiffJson(const nlohmann::json& AActual, const nlohmann::json& AExpected);

platform::TDateTime At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0);
// A text that needs escaping on the way.
extern const QString kAwkwardText;

// Product with every field set, and the JSON of a product carrying the fields A and the extras.
TLumoProductInfo Product();
json ProductJson(unsigned AExtra);
json FullProductJson();

// Card lines: one with a product and a return date carrying a time of day, one bare.
TLumoCardProductsContext LineWithProduct();
TLumoCardProductsContext BareLine();

TLumoCustomerInfo Customer();
json CustomerJson();
TLumoActivityInfo Activity();
json ActivityJson();
TLumoLostCardApplyCardInfo LostCard();
json LostCardJson();
TLumoCustomerAssetInfo Asset();
TLumoAccountInfo Account();
json AccountJson();
TLumoCardInfo Card();

// A value as a test compares it: every field of a record, lists in order.
json Dump(const TLumoProductInfo& v);
json Dump(const TLumoCardProductsContext& v);
json Dump(const TLumoCardApplyContext& v);
json Dump(const TLumoProductOperaterApplyContext& v);
json Dump(const TLumoReturnCardApplyContext& v);
json Dump(const TLumoHandCardApplyContext& v);
json Dump(const TLumoLostCardApplyContext& v);
json Dump(const TLumoAccountApplyContext& v);
json Dump(const TLumoCustomerAssetApplyContext& v);
json Dump(const TLumoActivityApplyContext& v);
json Dump(const TLumoAccountHandOverContext& v);
json Dump(const TLumoCardApplyCardsContext& v);
json Dump(const TLumoApplyStateContext& v);

} // namespace ApplyFixtures
