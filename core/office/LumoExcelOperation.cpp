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

void WriteHeadings(TLumoXlsxSheetWriter& sheet, const std::vector<TLumoExcelColumn>& layout) {
    for (int col = 0; col < int(layout.size()); ++col) {
        sheet.SetColumnWidth(col, layout[size_t(col)].Width);
        sheet.WriteText(0, col, layout[size_t(col)].Heading);
    }
}

using TTextId = TLumoXlsxSheetWriter::TTextId;

// The texts of the flag columns, prepared once a sheet.
struct TFlagTexts {
    explicit TFlagTexts(TLumoXlsxSheetWriter& sheet)
        : Replenishable(sheet.PrepareText(LumoExcelText("可补锁"))),
          NotReplenishable(sheet.PrepareText(LumoExcelText("不可补锁"))),
          Returned(sheet.PrepareText(LumoExcelText("已退锁"))) {}
    TTextId Replenishable, NotReplenishable, Returned;
};

// One column of the sheet with what its cells need, looked up before the first row: the table's
// cells and, for a name column, the names of its values, each prepared the first time it is
// written (a name column holds a handful of values over a hundred thousand rows).
struct TColumnPlan {
    TColumnPlan(const TMemTableEh& table, const TLumoExcelColumn& column)
        : Rule(column.Rule), Names(column.Rule == TLumoExcelCellRule::Name ? column.Names : nullptr),
          Cells(table.FieldCells(table.FieldByName(QString::fromLatin1(column.Field)))) {
        if (column.Field2)
            Cells2.emplace(table.FieldCells(table.FieldByName(QString::fromLatin1(column.Field2))));
    }

    void WriteName(TLumoXlsxSheetWriter& sheet, int row, int col, qint64 value) {
        if (!Names)
            return sheet.WriteEmpty(row, col);
        if (value < 0 || value >= qint64(std::size(NameTexts)))
            return sheet.WriteText(row, col, Names(value));
        std::optional<TTextId>& name = NameTexts[size_t(value)];
        if (!name)
            name = sheet.PrepareText(Names(value));
        sheet.WritePrepared(row, col, *name);
    }

    TLumoExcelCellRule Rule;
    TLumoNameLookup Names;
    TMemTableEh::TFieldCells Cells;
    std::optional<TMemTableEh::TFieldCells> Cells2; // for Joined
    std::optional<TTextId> NameTexts[64];
};

void WriteCell(TLumoXlsxSheetWriter& sheet, int row, int col, TColumnPlan& column, int record,
               const TFlagTexts& flags) {
    using R = TLumoExcelCellRule;
    const TMemTableEh::TFieldCells& cells = column.Cells;
    switch (column.Rule) {
    case R::Text: {
        std::string_view text;
        if (cells.TextUtf8(record, text))
            sheet.WriteTextUtf8(row, col, text);
        else
            sheet.WriteText(row, col, cells.AsString(record));
        return;
    }
    case R::Integer:
        sheet.WriteInteger(row, col, cells.AsInteger(record));
        return;
    case R::Name:
        column.WriteName(sheet, row, col, cells.AsInteger(record));
        return;
    case R::DateTimeOrEmpty:
        if (cells.IsNull(record))
            sheet.WriteEmpty(row, col);
        else
            sheet.WriteDateTime(row, col, cells.AsDateTime(record));
        return;
    case R::DateTimeIfSet: {
        const TDateTime value = cells.AsDateTime(record);
        if (cells.IsNull(record) || value.Value() < kUnsetDate)
            sheet.WriteEmpty(row, col);
        else
            sheet.WriteDateTime(row, col, value);
        return;
    }
    case R::DateTimeOrDefault:
        sheet.WriteDateTime(row, col, cells.IsNull(record) ? TDateTime(kDefaultReturnTime) : cells.AsDateTime(record));
        return;
    case R::Date:
        sheet.WriteDate(row, col, cells.AsDateTime(record).DateOnly());
        return;
    case R::ReplenishFlag: {
        const bool set = !cells.IsNull(record) && (cells.AsInteger(record) & 1) != 0;
        sheet.WritePrepared(row, col, set ? flags.Replenishable : flags.NotReplenishable);
        return;
    }
    case R::ReturnFlag:
        // As the card grid shows it: a stored 0 is a card that was not returned.
        if (!cells.IsNull(record) && cells.AsInteger(record) != 0)
            sheet.WritePrepared(row, col, flags.Returned);
        else
            sheet.WriteEmpty(row, col);
        return;
    case R::Joined:
        sheet.WriteText(row, col, cells.AsString(record) + column.Cells2->AsString(record));
        return;
    }
}

void WriteTable(TLumoXlsxSheetWriter& sheet, const TMemTableEh& table, const std::vector<TLumoExcelColumn>& layout) {
    WriteHeadings(sheet, layout);
    const int records = table.RecordCount();
    if (records == 0 || layout.empty())
        return;
    // Fields are looked up once; a field the table lacks raises here, before a row is written.
    std::vector<TColumnPlan> columns;
    columns.reserve(layout.size());
    for (const auto& column : layout)
        columns.emplace_back(table, column);
    const TFlagTexts flags(sheet);
    const int count = int(columns.size());
    for (int record = 0; record < records; ++record)
        for (int col = 0; col < count; ++col)
            WriteCell(sheet, record + 1, col, columns[size_t(col)], record, flags);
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
