#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QString>

// Texts the card pickers show for a card's values.
namespace LumoCardText {

// The counter part of a device number as decimal text ("0" for a number that does not parse).
QString DeviceCounterText(const QString& ADeviceNum);
// A region as "code-name", or the name alone when it has no code.
QString RegionText(const TLumoCountryInfo& ACountry);

} // namespace LumoCardText
