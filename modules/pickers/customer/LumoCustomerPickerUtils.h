#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"

#include <QString>

#include <functional>
#include <memory>

class TLumoDataQueryManagerNew;

// What the customer picker and the new-customer windows share: the key a customer needs for a
// licence type, their message box and where their current-API query managers come from.
namespace LumoCustomerPickerUtils {

// Card licences (types 0 and 1) need the customer id, licence type 5 the enterprise's global id,
// every other type the administrator member's id.
bool HasLicenceKey(const TLumoCustomerInfo& ACustomer, TLumoLicenseType ALicenseType);
bool IsCardLicence(TLumoLicenseType ALicenseType);

// What the user is told when the server made no customer (refused, or answered without an id).
inline const QString CreateCustomerFailed = QStringLiteral("创建客户失败！");

// The component library's standard message dialog: the text as plain text, one OK button.
void ShowMessage(const QString& AText);

// A new query manager of the current API; the default connects to the server setting. The
// setter returns the previous factory (tools and tests point the windows elsewhere).
using TManagerFactory = std::function<std::unique_ptr<TLumoDataQueryManagerNew>()>;
TManagerFactory SetDataQueryManagerFactory(TManagerFactory AFactory);
std::unique_ptr<TLumoDataQueryManagerNew> NewDataQueryManager();

} // namespace LumoCustomerPickerUtils
