#include "modules/pickers/customer/LumoCustomerPickerUtils.h"

#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QGuiApplication>

namespace LumoCustomerPickerUtils {

namespace {
TManagerFactory& Factory() {
    static TManagerFactory factory;
    return factory;
}
} // namespace

bool IsCardLicence(TLumoLicenseType ALicenseType) {
    return ALicenseType == ltLocal || ALicenseType == ltNet;
}

bool HasLicenceKey(const TLumoCustomerInfo& ACustomer, TLumoLicenseType ALicenseType) {
    if (IsCardLicence(ALicenseType))
        return !ACustomer.CustomerID.isEmpty();
    if (ALicenseType == ltLocalCustomer)
        return !ACustomer.EnterpriseInfo.EnterpriseGlobalId.isEmpty();
    return !ACustomer.Member.MemberID.isEmpty();
}

void ShowMessage(const QString& AText) {
    RunMessageBox(AText, QGuiApplication::applicationDisplayName(), MB_OK);
}

TManagerFactory SetDataQueryManagerFactory(TManagerFactory AFactory) {
    TManagerFactory previous = std::move(Factory());
    Factory() = std::move(AFactory);
    return previous;
}

std::unique_ptr<TLumoDataQueryManagerNew> NewDataQueryManager() {
    if (Factory())
        return Factory()();
    return std::make_unique<TLumoDataQueryManagerNew>();
}

} // namespace LumoCustomerPickerUtils
