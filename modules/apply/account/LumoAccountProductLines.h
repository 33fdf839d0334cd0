#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>

class QWidget;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// The product lines of the account kinds: one row per product with its type, user count, trial
// period and float count (and, for an activity, its trial days and first feature). The grid
// shows a package as "组合" and the trial dates as the date part in the short date format.
namespace LumoAccountProductLines {

enum TProductColumn {
    colNum,
    colId,
    colProductName,
    colProductType,
    colProductId,
    colUserCount,
    colTrialStartDate,
    colTrialEndDate,
    colProductCode,
    colParentCode,
    colIsGroup,
    colFloatCount,
    // Activity lines only.
    colLicenseValidDays,
    colFeatureName,
    colFeatureCode,
    colFeatureValue
};

// A table named AName with the product fields (and the activity fields when AActivity is set).
platform::TMemTableEh* NewProductTable(QObject* AOwner, const char* AName, bool AActivity = false);
// A read-only grid named AName over the table.
TLumoDBGrid* NewProductGrid(QWidget* AParent, const char* AName, platform::TMemTableEh* ATable);
void AppendProductRow(platform::TMemTableEh& ATable, const TLumoProductInfo& AProduct);
// Empties the table and appends one row per product, numbered 1..n.
void FillProductRows(platform::TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts);
// The number of top-level entries (a package counts once, its members not at all).
int TopLevelCount(const QList<TLumoProductInfo>& AProducts);

} // namespace LumoAccountProductLines
