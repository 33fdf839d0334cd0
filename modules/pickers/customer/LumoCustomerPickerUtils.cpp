/*
 * Decides which id makes a customer usable for a licence type and shows the pickers' messages
 * under the application's display name.
 */
#include "modules/pickers/customer/LumoCustomerPickerUtils.h"

#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QGuiApplication>

namespace LumoCustomerPickerUtils {

bool IsCardLicence(TLumoLicenseType ALicenseType) { return ALicenseType == ltLocal || ALicenseType == ltNet; }

// The card check comes first, so types 0 and 1 never look at the enterprise or member, whose ids
// may be empty there.
bool HasLicenceKey(const TLumoCustomerInfo& ACustomer, TLumoLicenseType ALicenseType) {
    if (IsCardLicence(ALicenseType))
        return !ACustomer.CustomerID.isEmpty();
    if (ALicenseType == ltLocalCustomer)
        return !ACustomer.EnterpriseInfo.EnterpriseGlobalId.isEmpty();
    return !ACustomer.Member.MemberID.isEmpty();
}

void ShowMessage(const QString& AText) { RunMessageBox(AText, QGuiApplication::applicationDisplayName(), MB_OK); }

} // namespace LumoCustomerPickerUtils
