/*
 * Builds and fills the product tables and grids shown on the account forms. NewProductTable
 * creates the fields, NewProductGrid puts a read-only display over them, and FillProductRows
 * replaces the rows from a product list by way of AppendProductRow. All of them address cells
 * through TProductColumn, so the enum, the field list and the label list must keep the same order.
 * The activity form's table has four more fields at the end, and the row code recognises it by its
 * field count.
 */
#include "modules/apply/account/LumoAccountProductLines.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoModuleWidgets.h"

using platform::TMemTableEh;

namespace LumoAccountProductLines {

// The new table belongs to AOwner, which deletes it as its QObject parent.
TMemTableEh* NewProductTable(QObject* AOwner, const char* AName, bool AActivity) {
    auto* table = new TMemTableEh(AOwner);
    table->setObjectName(QString::fromLatin1(AName));
    // Position matters here: each entry must stand at the index its TProductColumn constant has,
    // since rows are written by that number and not by field name.
    LumoModuleWidgets::TFieldList fields = {{QStringLiteral("num"), platform::ftInteger},
                                            {QStringLiteral("id"), platform::ftInteger},
                                            {QStringLiteral("product_name"), platform::ftString},
                                            {QStringLiteral("product_type"), platform::ftInteger},
                                            {QStringLiteral("product_id"), platform::ftInteger},
                                            {QStringLiteral("user_count"), platform::ftInteger},
                                            {QStringLiteral("trial_start_date"), platform::ftDateTime},
                                            {QStringLiteral("trial_end_date"), platform::ftDateTime},
                                            {QStringLiteral("product_code"), platform::ftString},
                                            {QStringLiteral("parent_code"), platform::ftString},
                                            {QStringLiteral("is_group"), platform::ftBoolean},
                                            {QStringLiteral("float_count"), platform::ftInteger}};
    // Runs parallel to the fields; the loop below assigns label i to field i, so a label left out
    // would shift all that follow.
    QStringList labels = {QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("产品名称"),
                          QStringLiteral("产品类型"), QStringLiteral("产品ID"),   QStringLiteral("用户数"),
                          QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("产品助记符"),
                          QStringLiteral("父编码"),   QStringLiteral("组合"),     QStringLiteral("浮动配置人数")};
    if (AActivity) {
        // Appended after the twelve common fields, so columns 0 to 11 mean the same in both kinds
        // of table.
        fields << qMakePair(QStringLiteral("license_valid_days"), platform::ftInteger)
               << qMakePair(QStringLiteral("product_feature_name"), platform::ftString)
               << qMakePair(QStringLiteral("product_feature_code"), platform::ftString)
               << qMakePair(QStringLiteral("product_feature_value"), platform::ftString);
        labels << QStringLiteral("授权天数") << QStringLiteral("特征名称") << QStringLiteral("特征编码")
               << QStringLiteral("特征值");
    }
    LumoModuleWidgets::AddFields(*table, fields);
    for (int i = 0; i < labels.size(); ++i)
        table->SetDisplayLabel(i, labels.at(i));
    return table;
}

// The display lambdas keep the bare ATable pointer, so the table must live as long as the grid's
// model, which AParent owns.
TLumoDBGrid* NewProductGrid(QWidget* AParent, const char* AName, TMemTableEh* ATable) {
    auto* display = new TLumoDisplayModel(ATable, AParent);
    display->SetColumnText(colProductType, [ATable](const QModelIndex& i) {
        // A package is recognised by its flag before the type is looked at; for other rows the
        // stored type is used directly as index into the type names and must lie in their range.
        if (ATable->AsBoolean(i.row(), colIsGroup))
            return ProductTypeNames()[ptGroup];
        return ProductTypeNames()[int(ATable->AsInteger(i.row(), i.column()))];
    });
    auto dateOnly = [ATable](const QModelIndex& i) {
        // An unset date shows as an empty cell, not as a zero date.
        if (ATable->IsNull(i.row(), i.column()))
            return QString();
        return LumoDateText(ATable->AsDateTime(i.row(), i.column()).Date());
    };
    display->SetColumnText(colTrialStartDate, dateOnly);
    display->SetColumnText(colTrialEndDate, dateOnly);
    display->SetEditableColumns({});
    auto* grid = new TLumoDBGrid(AParent);
    grid->setObjectName(QString::fromLatin1(AName));
    grid->setModel(display);
    grid->SetReadOnly(true);
    // Hidden from view only; the values stay in the table for code that reads them, such as the
    // package flag used by the type column.
    for (int hidden : {colId, colProductCode, colParentCode, colIsGroup})
        grid->setColumnHidden(hidden, true);
    return grid;
}

// Leaves colNum unset. FillProductRows numbers the rows afterwards, and a caller that appends on
// its own has to do the same.
void AppendProductRow(TMemTableEh& ATable, const TLumoProductInfo& AProduct) {
    const int row = ATable.AppendRow();
    ATable.SetInteger(row, colId, AProduct.ID);
    ATable.SetText(row, colProductName, AProduct.ProductName);
    ATable.SetInteger(row, colProductType, AProduct.ProductType);
    ATable.SetInteger(row, colProductId, AProduct.ProductId);
    ATable.SetInteger(row, colUserCount, AProduct.UserCount);
    ATable.SetDateTime(row, colTrialStartDate, AProduct.TrialStartDate);
    ATable.SetDateTime(row, colTrialEndDate, AProduct.TrialEndDate);
    ATable.SetText(row, colProductCode, AProduct.ProductCode);
    ATable.SetText(row, colParentCode, AProduct.ParentCode);
    ATable.SetBoolean(row, colIsGroup, AProduct.IsGroup);
    ATable.SetInteger(row, colFloatCount, AProduct.FloatCount);
    // Tells the two table forms apart: colFeatureValue is 15, so a common table with 12 fields
    // skips this block and an activity table with 16 enters it.
    if (ATable.FieldCount() > colFeatureValue) {
        ATable.SetInteger(row, colLicenseValidDays, AProduct.TrialDay);
        // Only the first feature fits in the row; with an empty list the three feature cells stay
        // unset.
        if (!AProduct.FeatureList.isEmpty()) {
            const TLumoProductFeatureInfo& feature = AProduct.FeatureList.first();
            ATable.SetText(row, colFeatureName, feature.FeatureName);
            ATable.SetText(row, colFeatureCode, feature.FeatureCode);
            ATable.SetText(row, colFeatureValue, feature.FeatureValue);
        }
    }
}

void FillProductRows(TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts) {
    // Groups emptying and refilling into one update; every BeginUpdate needs its EndUpdate, so
    // don't return from between them.
    ATable.BeginUpdate();
    ATable.EmptyTable();
    for (const TLumoProductInfo& product : AProducts)
        AppendProductRow(ATable, product);
    ATable.EndUpdate();
    // Numbers the rows once all are in place, since appending doesn't.
    LumoApplyLines::Renumber(ATable);
}

int TopLevelCount(const QList<TLumoProductInfo>& AProducts) {
    int count = 0;
    // A member names its package in ParentCode, so an empty code marks a top-level entry. A
    // package with two members plus one single product gives 2, not 4.
    for (const TLumoProductInfo& product : AProducts)
        if (product.ParentCode.isEmpty())
            ++count;
    return count;
}

} // namespace LumoAccountProductLines
