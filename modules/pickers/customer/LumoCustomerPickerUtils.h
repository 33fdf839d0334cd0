#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"

#include <QString>

// What the customer picker and the new-customer windows share: the key a customer needs for a
// licence type and their message box.
namespace LumoCustomerPickerUtils {

// Card licences (types 0 and 1) need the customer id, licence type 5 the enterprise's global id,
// every other type the administrator member's id.
bool HasLicenceKey(const TLumoCustomerInfo& ACustomer, TLumoLicenseType ALicenseType);
bool IsCardLicence(TLumoLicenseType ALicenseType);

// What the user is told when the server made no customer (refused, or answered without an id).
inline const QString CreateCustomerFailed = QStringLiteral("创建客户失败！");

// The component library's standard message dialog: the text as plain text, one OK button.
void ShowMessage(const QString& AText);

} // namespace LumoCustomerPickerUtils
