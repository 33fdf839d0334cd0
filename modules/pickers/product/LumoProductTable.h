#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

// The in-memory tables in which the product frames show a product list: the chosen-products
// table (picker, product view, clipboard paste) and the export table of the product list sheet.
// Fields are addressed by name, so each frame's grid decides which of them it shows.
namespace LumoProductTable {

inline const QString fSelected = QStringLiteral("selected");
inline const QString fId = QStringLiteral("id");
inline const QString fProductId = QStringLiteral("product_id");
inline const QString fProductType = QStringLiteral("product_type");
inline const QString fProductName = QStringLiteral("product_name");
inline const QString fUserCount = QStringLiteral("user_count");
inline const QString fTrialStartDate = QStringLiteral("trial_start_date");
inline const QString fTrialEndDate = QStringLiteral("trial_end_date");
inline const QString fTrialDay = QStringLiteral("trial_day");
inline const QString fParentCode = QStringLiteral("parent_code");
inline const QString fProductCode = QStringLiteral("product_code");
inline const QString fIsGroup = QStringLiteral("is_group");
inline const QString fFloatCount = QStringLiteral("float_count");
inline const QString fTrialType = QStringLiteral("trial_type");
inline const QString fProductPackageType = QStringLiteral("product_package_type");

// The trial end date of a product that has none: 2019-12-31 23:59:59.
inline constexpr double UnsetEndDate = 43830.99999;

// "selected", "id", "product_id", "product_type", "product_name", "user_count",
// "trial_start_date", "trial_end_date", "trial_day", "parent_code", "product_code", "is_group",
// "float_count", with the grids' column titles.
void AddChosenFields(platform::TMemTableEh& ATable);
// Appends one row holding every field of the product.
int AppendChosenRow(platform::TMemTableEh& ATable, const TLumoProductInfo& AProduct, bool ASelected = false);
// Empties the table and fills it with the list in order (views see one reset).
void FillChosen(platform::TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts);
// Whether the row is a member of a package (its "parent_code" is not empty).
bool IsMemberRow(const platform::TMemTableEh& ATable, int ARow);

// The product list sheet's table: "product_id", "product_type", "product_name", "user_count",
// "trial_start_date", "trial_end_date", "float_count", "trial_day", "trial_type".
void AddExportFields(platform::TMemTableEh& ATable);
// Every entry that is not the package of another entry, with "trial_type" := ATrialType.
void FillExport(platform::TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts,
                TLumoProductTrialType ATrialType);

} // namespace LumoProductTable
