// libFuzzer target: arbitrary bytes as the worksheet part of an imported workbook, with a few
// shared strings. Every cell is then read as the import frames read it: as a date-time (numbers
// are day numbers, texts "yyyy-mm-dd[ hh:nn[:ss]]"), formatted back, and as a device number.

#include "core/office/LumoExcelImport.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/xlsx/XlsxSheetParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QStringList shared{QStringLiteral("锁号"), QStringLiteral("2020/02/29 10:11"),
                                    QStringLiteral("ABC0000123"), QStringLiteral("1e308")};
    platform::XlsxLimits limits;
    limits.MaxCells = 2000;
    platform::XlsxSheet sheet;
    try {
        platform::XlsxSheetBuilder::Fill(sheet, QStringLiteral("Sheet1"), xml,
                                         QStringLiteral("xl/worksheets/sheet1.xml"), shared, limits);
    } catch (const platform::Exception&) {
        return 0; // a refused part is a normal outcome
    }
    (void)TLumoExcelImport::HasProductTemplateHeadings(sheet);
    for (const platform::XlsxCell& cell : sheet.Cells()) {
        platform::TDateTime when;
        if (TLumoExcelImport::CellAsDateTime(sheet, cell.Row, cell.Col, when)) {
            (void)when.Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
            (void)when.ToWireText();
        }
        TLumoDeviceNumRec rec;
        (void)ParseDeviceNum(cell.Text, rec);
    }
    return 0;
}
