#include "core/office/LumoExcelOperation.h"

#include "core/office/LumoExcelLayouts.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "core/vocabulary/LumoConsts.h"
#include "platform/memtable/MemTableEh.h"

#include <QCoreApplication>

#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

using platform::TDateTime;
using platform::TMemTableEh;

namespace {

// A card return time that was never set is shown and used as 2019-12-31 23:59:59.
constexpr double kDefaultReturnTime = 43830.99999;
// Day numbers below this count as unset.
constexpr double kUnsetDate = 0.1;

QString Tr(const char* text) { return QCoreApplication::translate("TLumoExcelOperation", text); }

void WriteHeadings(TLumoXlsxSheetWriter& sheet, const std::vector<TLumoExcelColumn>& layout) {
    for (int col = 0; col < int(layout.size()); ++col) {
        sheet.SetColumnWidth(col, layout[size_t(col)].Width);
        sheet.WriteText(0, col, layout[size_t(col)].Heading);
    }
}

std::string_view View(const QByteArray& AText) { return std::string_view(AText.constData(), size_t(AText.size())); }

// The names of a column's values, each encoded once: a name column holds a handful of values
// over a hundred thousand rows.
class TNameTexts {
public:
    explicit TNameTexts(TLumoNameLookup ANames) : FNames(ANames) {}

    std::string_view Utf8(qint64 AValue) {
        if (!FNames)
            return {};
        if (AValue < 0 || AValue >= qint64(std::size(FCache))) {
            FOther = FNames(AValue).toUtf8();
            return View(FOther);
        }
        std::optional<QByteArray>& name = FCache[AValue];
        if (!name)
            name = FNames(AValue).toUtf8();
        return View(*name);
    }

private:
    TLumoNameLookup FNames;
    std::optional<QByteArray> FCache[64];
    QByteArray FOther;
};

void WriteCell(TLumoXlsxSheetWriter& sheet, int row, int col, const TLumoExcelColumn& column, const TMemTableEh& table,
               int record, int field, int field2, TNameTexts& names) {
    using R = TLumoExcelCellRule;
    switch (column.Rule) {
    case R::Text: {
        std::string_view text;
        if (table.TextUtf8(record, field, text))
            sheet.WriteTextUtf8(row, col, text);
        else
            sheet.WriteText(row, col, table.AsString(record, field));
        return;
    }
    case R::Integer:
        sheet.WriteInteger(row, col, table.AsInteger(record, field));
        return;
    case R::Name:
        sheet.WriteTextUtf8(row, col, names.Utf8(table.AsInteger(record, field)));
        return;
    case R::DateTimeOrEmpty:
        if (table.IsNull(record, field))
            sheet.WriteEmpty(row, col);
        else
            sheet.WriteDateTime(row, col, table.AsDateTime(record, field));
        return;
    case R::DateTimeIfSet: {
        const TDateTime value = table.AsDateTime(record, field);
        if (table.IsNull(record, field) || value.Value() < kUnsetDate)
            sheet.WriteEmpty(row, col);
        else
            sheet.WriteDateTime(row, col, value);
        return;
    }
    case R::DateTimeOrDefault:
        sheet.WriteDateTime(
            row, col, table.IsNull(record, field) ? TDateTime(kDefaultReturnTime) : table.AsDateTime(record, field));
        return;
    case R::Date:
        sheet.WriteDate(row, col, table.AsDateTime(record, field).DateOnly());
        return;
    case R::ReplenishFlag: {
        static const QByteArray yes = Tr("可补锁").toUtf8(), no = Tr("不可补锁").toUtf8();
        const bool set = !table.IsNull(record, field) && (table.AsInteger(record, field) & 1) != 0;
        sheet.WriteTextUtf8(row, col, View(set ? yes : no));
        return;
    }
    case R::ReturnFlag: {
        // As the card grid shows it: a stored 0 is a card that was not returned.
        static const QByteArray returned = Tr("已退锁").toUtf8();
        if (!table.IsNull(record, field) && table.AsInteger(record, field) != 0)
            sheet.WriteTextUtf8(row, col, View(returned));
        else
            sheet.WriteEmpty(row, col);
        return;
    }
    case R::Joined:
        sheet.WriteText(row, col, table.AsString(record, field) + table.AsString(record, field2));
        return;
    }
}

void WriteTable(TLumoXlsxSheetWriter& sheet, const TMemTableEh& table, const std::vector<TLumoExcelColumn>& layout) {
    WriteHeadings(sheet, layout);
    const int records = table.RecordCount();
    if (records == 0 || layout.empty())
        return;
    // Fields are looked up once; a field the table lacks raises here, before a row is written.
    std::vector<int> fields, fields2;
    std::vector<TNameTexts> names;
    for (const auto& column : layout) {
        fields.push_back(table.FieldByName(QString::fromLatin1(column.Field)));
        fields2.push_back(column.Field2 ? table.FieldByName(QString::fromLatin1(column.Field2)) : -1);
        names.emplace_back(column.Rule == TLumoExcelCellRule::Name ? column.Names : nullptr);
    }
    for (int record = 0; record < records; ++record)
        for (int col = 0; col < int(layout.size()); ++col)
            WriteCell(sheet, record + 1, col, layout[size_t(col)], table, record, fields[size_t(col)],
                      fields2[size_t(col)], names[size_t(col)]);
}

} // namespace

TLumoExcelOperation::TLumoExcelOperation(const QString& AFileName, bool AConstantMemory)
    : FXLSExcel(std::make_unique<TLumoXlsxSheetWriter>(AFileName, AConstantMemory)) {}

TLumoExcelOperation::~TLumoExcelOperation() = default;

void TLumoExcelOperation::Execute(const TMemTableEh& ADataSet, const QString& AFileName, TLumoExportType AExportType) {
    // No table layout merges, so rows stream straight to disk.
    TLumoExcelOperation operation(AFileName, true);
    operation.WriteDataSet(ADataSet, AExportType);
    operation.FXLSExcel->Commit();
}

void TLumoExcelOperation::Execute(TLumoStatisticsType AType, const QList<TLumoCardDataFormInfo>& ACardDatas,
                                  const QString& AFileName) {
    // Merged ranges need the whole sheet in memory.
    TLumoExcelOperation operation(AFileName, false);
    operation.WriteStatistics(AType, ACardDatas);
    operation.FXLSExcel->Commit();
}

void TLumoExcelOperation::Execute(const TMemTableEh& ADataSet, const QString& AFileName, TLumoProductTrialType, bool) {
    TLumoExcelOperation operation(AFileName, true);
    operation.WriteProducts(ADataSet);
    operation.FXLSExcel->Commit();
}

void TLumoExcelOperation::WriteDataSet(const TMemTableEh& ADataSet, TLumoExportType AExportType) {
    WriteTable(*FXLSExcel, ADataSet, LumoExcelDataSetLayout(AExportType));
}

void TLumoExcelOperation::WriteProducts(const TMemTableEh& ADataSet) {
    WriteTable(*FXLSExcel, ADataSet, LumoExcelProductLayout());
}
