/*
 * Defines the columns of two memory tables and fills them from product lists: one for the chosen
 * products, with package data and a selection mark, and one for export. The matching Add function
 * has to run on a table before its Fill function, since the rows are written through field names
 * looked up in it. Each fill replaces the former content. The chosen table shows packages and
 * members alike, while the export leaves out a package whose members are in the list.
 */
#include "modules/pickers/product/LumoProductTable.h"

#include "modules/pickers/product/LumoProductList.h"
#include "shell/controls/LumoModuleWidgets.h"

using platform::TMemTableEh;

namespace LumoProductTable {

namespace {

// Finds each column by its field name, so the labels need not follow the order in which the fields
// were added.
void SetLabels(TMemTableEh& ATable, const QList<QPair<QString, QString>>& ALabels) {
    for (const auto& [field, label] : ALabels)
        ATable.SetDisplayLabel(ATable.FieldByName(field), label);
}

} // namespace

// Adds the fields before the labels, because SetLabels looks the fields up in the table. A field
// added here also needs its line in AppendChosenRow, or its cells stay unset.
void AddChosenFields(TMemTableEh& ATable) {
    LumoModuleWidgets::AddFields(ATable, {{fSelected, platform::ftBoolean},
                                          {fId, platform::ftInteger},
                                          {fProductId, platform::ftInteger},
                                          {fProductType, platform::ftInteger},
                                          {fProductName, platform::ftString},
                                          {fUserCount, platform::ftInteger},
                                          {fTrialStartDate, platform::ftDateTime},
                                          {fTrialEndDate, platform::ftDateTime},
                                          {fTrialDay, platform::ftInteger},
                                          {fParentCode, platform::ftString},
                                          {fProductCode, platform::ftString},
                                          {fIsGroup, platform::ftBoolean},
                                          {fFloatCount, platform::ftInteger}});
    SetLabels(ATable, {{fSelected, QString()},
                       {fId, QStringLiteral("编号")},
                       {fProductId, QStringLiteral("产品ID")},
                       {fProductType, QStringLiteral("产品类型")},
                       {fProductName, QStringLiteral("产品名称")},
                       {fUserCount, QStringLiteral("节点数")},
                       {fTrialStartDate, QStringLiteral("开始时间")},
                       {fTrialEndDate, QStringLiteral("结束时间")},
                       {fTrialDay, QStringLiteral("授权时间（天）")},
                       {fParentCode, QStringLiteral("所属组合")},
                       {fProductCode, QStringLiteral("产品编码")},
                       {fIsGroup, QStringLiteral("组合")},
                       {fFloatCount, QStringLiteral("浮动数")}});
}

// Appends one product at the end and returns its row number, so the caller can go on working with
// that row. The package codes are written along with the visible data, which lets IsMemberRow
// judge a row from the table alone.
int AppendChosenRow(TMemTableEh& ATable, const TLumoProductInfo& AProduct, bool ASelected) {
    const int row = ATable.AppendRow();
    // Looks the column up by name for each write, so the order of fields in AddChosenFields can
    // change without touching this function.
    auto field = [&ATable](const QString& name) { return ATable.FieldByName(name); };
    ATable.SetBoolean(row, field(fSelected), ASelected);
    ATable.SetInteger(row, field(fId), AProduct.ID);
    ATable.SetInteger(row, field(fProductId), AProduct.ProductId);
    ATable.SetInteger(row, field(fProductType), int(AProduct.ProductType));
    ATable.SetText(row, field(fProductName), AProduct.ProductName);
    ATable.SetInteger(row, field(fUserCount), AProduct.UserCount);
    ATable.SetDateTime(row, field(fTrialStartDate), AProduct.TrialStartDate);
    ATable.SetDateTime(row, field(fTrialEndDate), AProduct.TrialEndDate);
    ATable.SetInteger(row, field(fTrialDay), AProduct.TrialDay);
    ATable.SetText(row, field(fParentCode), AProduct.ParentCode);
    ATable.SetText(row, field(fProductCode), AProduct.ProductCode);
    ATable.SetBoolean(row, field(fIsGroup), AProduct.IsGroup);
    ATable.SetInteger(row, field(fFloatCount), AProduct.FloatCount);
    return row;
}

// Rebuilds the table in the order of the list; an empty list leaves it without rows. The selection
// mark of each row takes the declared default of ASelected, so marks set earlier in the table are
// not carried over.
void FillChosen(TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts) {
    ATable.BeginUpdate();
    try {
        ATable.EmptyTable();
        for (const TLumoProductInfo& product : AProducts)
            AppendChosenRow(ATable, product);
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, also when a row fails halfway; without this the
        // table would stay in its update state. The exception then goes on to the caller.
        ATable.EndUpdate();
        throw;
    }
    ATable.EndUpdate();
}

// Tells a package member from a top-level row by the same rule as the product list, a ParentCode
// that is not empty. It needs a table set up by AddChosenFields and a valid row number.
bool IsMemberRow(const TMemTableEh& ATable, int ARow) {
    return !ATable.AsString(ARow, ATable.FieldByName(fParentCode)).isEmpty();
}

// The export has neither package codes nor a group mark, so members appear in it as plain
// products. The trial type is a column only here, since it is given for the whole export and not
// read from a product.
void AddExportFields(TMemTableEh& ATable) {
    LumoModuleWidgets::AddFields(ATable, {{fProductId, platform::ftInteger},
                                          {fProductType, platform::ftInteger},
                                          {fProductName, platform::ftString},
                                          {fUserCount, platform::ftInteger},
                                          {fTrialStartDate, platform::ftDateTime},
                                          {fTrialEndDate, platform::ftDateTime},
                                          {fFloatCount, platform::ftInteger},
                                          {fTrialDay, platform::ftInteger},
                                          {fTrialType, platform::ftInteger}});
}

// Writes one row for each product that is not the package of a listed entry, all with the same
// trial type.
void FillExport(TMemTableEh& ATable, const QList<TLumoProductInfo>& AProducts, TLumoProductTrialType ATrialType) {
    ATable.BeginUpdate();
    ATable.EmptyTable();
    for (const TLumoProductInfo& product : AProducts) {
        // The members stand for their package. For P with members a and b plus a single X, the
        // rows are a, b and X. A package without members in the list is written itself, so it does
        // not vanish from the export. Each product is checked against the whole list, so the work
        // grows with the square of its length.
        if (LumoProductList::IsPackageOfAnother(AProducts, product))
            continue;
        const int row = ATable.AppendRow();
        // Columns are found by name, as the export table has its fields in another order than the
        // chosen table.
        ATable.SetInteger(row, ATable.FieldByName(fProductId), product.ProductId);
        ATable.SetInteger(row, ATable.FieldByName(fProductType), int(product.ProductType));
        ATable.SetText(row, ATable.FieldByName(fProductName), product.ProductName);
        ATable.SetInteger(row, ATable.FieldByName(fUserCount), product.UserCount);
        ATable.SetDateTime(row, ATable.FieldByName(fTrialStartDate), product.TrialStartDate);
        ATable.SetDateTime(row, ATable.FieldByName(fTrialEndDate), product.TrialEndDate);
        ATable.SetInteger(row, ATable.FieldByName(fFloatCount), product.FloatCount);
        ATable.SetInteger(row, ATable.FieldByName(fTrialDay), product.TrialDay);
        ATable.SetInteger(row, ATable.FieldByName(fTrialType), int(ATrialType));
    }
    ATable.EndUpdate();
}

} // namespace LumoProductTable
