#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>
#include <QString>

class QComboBox;

// What the statistics and inventory frames share besides their grid.
namespace LumoStatisticsUtils {

// The standard message dialog (OK) captioned with the application title, the message as plain text.
void ShowMessage(const QString& AMessage);

// Whether the signed-in user sees every region (administrators, manufacturing and product
// managers) rather than only those of their region rights.
bool SeesAllRegions();
// A region as the lists show it: "%s-%s" of code and name, or the name alone without a code.
QString RegionText(const TLumoCountryInfo& ACountry);
// Fills ACombo (emptied first, nothing chosen) with the regions of ACountries the signed-in user
// may see, in list order; each item's data is the region's index in ACountries. A region is
// granted when its id, as decimal text, is one of the comma-separated region rights.
void FillRegionCombo(QComboBox* ACombo, const QList<TLumoCountryInfo>& ACountries);

// Runs AWork, then AAfter, whether AWork returns or raises (the raise goes on after AAfter).
template <class TWork, class TAfter> void RunThen(TWork&& AWork, TAfter&& AAfter) {
    try {
        AWork();
    } catch (...) {
        AAfter();
        throw;
    }
    AAfter();
}

} // namespace LumoStatisticsUtils
