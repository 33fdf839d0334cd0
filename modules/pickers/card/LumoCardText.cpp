/*
 * Builds the display texts for a device counter and a region, keeping no state between calls.
 */
#include "modules/pickers/card/LumoCardText.h"

#include "core/vocabulary/LumoUtils.h"

namespace LumoCardText {

QString DeviceCounterText(const QString& ADeviceNum) {
    TLumoDeviceNumRec rec;
    ParseDeviceNum(ADeviceNum, rec);
    return QString::number(rec.Counter);
}

QString RegionText(const TLumoCountryInfo& ACountry) {
    if (ACountry.CountryCode.isEmpty())
        return ACountry.CountryName;
    // Both values are filled in one pass, so a percent sign inside the code is not taken as a
    // placeholder.
    return QStringLiteral("%1-%2").arg(ACountry.CountryCode, ACountry.CountryName);
}

} // namespace LumoCardText
