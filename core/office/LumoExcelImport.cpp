#include "core/office/LumoExcelImport.h"

#include "core/office/LumoExcelLayouts.h"
#include "core/office/LumoXlsxSheetWriter.h"

#include <QCoreApplication>

using platform::XlsxCellKind;
using platform::XlsxSheet;

QStringList TLumoExcelImport::ReadDeviceNumTexts(const QString& AFileName) {
    // The heading rule is part of the file format, not a caption: never translated.
    static const QString heading = QStringLiteral("锁号");
    const XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(AFileName);
    QStringList texts;
    for (const platform::XlsxCell& cell : sheet.Cells()) {
        if (cell.Col != 0 || cell.Text.isEmpty() || cell.Text.contains(heading))
            continue;
        texts.append(cell.Text);
    }
    return texts;
}

const QStringList& TLumoExcelImport::ProductTemplateHeadings() {
    static const QStringList headings = [] {
        QStringList out;
        for (const auto& column : LumoExcelProductLayout())
            out.append(column.Heading);
        return out;
    }();
    return headings;
}

bool TLumoExcelImport::HasProductTemplateHeadings(const XlsxSheet& ASheet) {
    const QStringList& headings = ProductTemplateHeadings();
    for (int col = 0; col < headings.size(); ++col)
        if (ASheet.Text(0, col).compare(headings[col], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool TLumoExcelImport::CellAsDateTime(const XlsxSheet& ASheet, int ARow, int ACol, platform::TDateTime& AValue) {
    const platform::XlsxCell* cell = ASheet.Cell(ARow, ACol);
    if (!cell)
        return false;
    if (cell->Kind == XlsxCellKind::Number) {
        AValue = cell->Number;
        return true;
    }
    if (cell->Kind != XlsxCellKind::String)
        return false;
    QString text = cell->Text.trimmed();
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    return platform::TDateTime::TryParseWireText(text, AValue);
}

void TLumoExcelImport::WriteErrorDeviceNums(const QString& AFileName, const QStringList& ADeviceNums) {
    TLumoXlsxSheetWriter sheet(AFileName, true);
    sheet.SetColumnWidth(0, 14);
    sheet.WriteText(0, 0, QCoreApplication::translate("TLumoExcelImport", "错误锁号"));
    for (int i = 0; i < ADeviceNums.size(); ++i)
        sheet.WriteText(i + 1, 0, ADeviceNums[i]);
    sheet.Commit();
}
