#include "core/office/LumoExcelImport.h"

#include "core/office/LumoExcelLayouts.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "core/vocabulary/LumoUtils.h"

#include <QCoreApplication>
#include <QHash>

using platform::XlsxCellKind;
using platform::XlsxSheet;

namespace {

// Calls AVisit(cell, verdict) for each cell of column A, where verdict is what AJudge said of
// the cell's text; a shared text is judged once, on the first cell that shows it.
template <class V, class J, class F> void ForEachColumnACell(const XlsxSheet& ASheet, J&& AJudge, F&& AVisit) {
    QHash<int, V> judged;
    for (const platform::XlsxCell& cell : ASheet.Cells()) {
        if (cell.Col != 0)
            continue;
        if (cell.SharedIndex < 0) {
            if (!AVisit(cell, AJudge(cell.Text)))
                return;
            continue;
        }
        auto it = judged.constFind(cell.SharedIndex);
        if (it == judged.cend())
            it = judged.insert(cell.SharedIndex, AJudge(cell.Text));
        if (!AVisit(cell, *it))
            return;
    }
}

// An empty cell and the heading are no device numbers. The heading rule is part of the file
// format, not a caption: never translated.
bool IsDeviceNumText(const QString& AText) { return !AText.isEmpty() && !AText.contains(QStringLiteral("锁号")); }

int DigitCount(const QString& AText) {
    int digits = 0;
    for (const QChar c : AText)
        digits += c >= QLatin1Char('0') && c <= QLatin1Char('9') ? 1 : 0;
    return digits;
}

} // namespace

QStringList TLumoExcelImport::ReadDeviceNumTexts(const QString& AFileName) {
    const XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(AFileName);
    QStringList texts;
    ForEachColumnACell<bool>(sheet, IsDeviceNumText, [&](const platform::XlsxCell& cell, bool AKeep) {
        if (AKeep)
            texts.append(cell.Text);
        return true;
    });
    return texts;
}

TLumoExcelImport::TDeviceNumList TLumoExcelImport::ReadDeviceNums(const QString& AFileName, int AMaxDigits) {
    enum TKind { kSkip, kTooManyDigits, kCounter, kRefused };
    struct TVerdict {
        TKind Kind = kSkip;
        QString Counter;
    };
    const auto judge = [AMaxDigits](const QString& AText) -> TVerdict {
        if (!IsDeviceNumText(AText))
            return {};
        if (DigitCount(AText) > AMaxDigits)
            return {kTooManyDigits, {}};
        // A text that is no card number is refused as it stands, never sent as some other counter.
        TLumoDeviceNumRec rec;
        if (!ParseDeviceNum(AText, rec))
            return {kRefused, {}};
        return {kCounter, QString::number(rec.Counter)};
    };
    const XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(AFileName);
    TDeviceNumList list;
    ForEachColumnACell<TVerdict>(sheet, judge, [&](const platform::XlsxCell& cell, const TVerdict& verdict) {
        switch (verdict.Kind) {
        case kSkip:
            break;
        case kTooManyDigits:
            list = TDeviceNumList{};
            list.TooManyDigits = true;
            return false;
        case kCounter:
            list.Counters.append(verdict.Counter);
            break;
        case kRefused:
            list.Refused.append(cell.Text);
            break;
        }
        return true;
    });
    return list;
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

bool TLumoExcelImport::CellAsDateTime(const XlsxSheet& ASheet, int ARow, int ACol, platform::TDateTime& AValue,
                                      QString* ARefusal) {
    const platform::XlsxCell* cell = ASheet.Cell(ARow, ACol);
    if (!cell)
        return false;
    platform::TDateTime value;
    if (cell->Kind == XlsxCellKind::Number) {
        // A sheet counts its days as if 1900 had a 29 February (serial 60), as the first
        // spreadsheet programs did: serial 1 is 1900-01-01, 61 is 1900-03-01. The day numbers here
        // count from 1899-12-30 without that day, so the serials before it are one day short.
        const double serial = cell->Number;
        if (serial >= 60 && serial < 61) {
            if (ARefusal)
                *ARefusal = QStringLiteral("第%1行%2列的日期1900-02-29不存在")
                                .arg(ARow + 1)
                                .arg(platform::XlsxColumnName(ACol));
            return false;
        }
        value = serial >= 1 && serial < 60 ? serial + 1 : serial;
    } else if (cell->Kind == XlsxCellKind::String) {
        QString text = cell->Text.trimmed();
        text.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (!platform::TDateTime::TryParseWireText(text, value))
            return false;
    } else {
        return false;
    }
    // 1900-01-01 is day 2 (serial 1); a value that rounds to the millisecond into 10000-01-01 is past the end.
    static const double first = platform::TDateTime::FromDate(1900, 1, 1).Value();
    static const double end = platform::TDateTime::FromDate(9999, 12, 31).Value() + 1.0 - 0.5 / 86400000.0;
    if (!(value.Value() >= first && value.Value() < end)) {
        if (ARefusal)
            *ARefusal = QStringLiteral("第%1行%2列的日期不在1900-01-01至9999-12-31之间")
                            .arg(ARow + 1)
                            .arg(platform::XlsxColumnName(ACol));
        return false;
    }
    AValue = value;
    return true;
}

void TLumoExcelImport::WriteErrorDeviceNums(const QString& AFileName, const QStringList& ADeviceNums) {
    TLumoXlsxSheetWriter sheet(AFileName, true);
    sheet.SetColumnWidth(0, 14);
    sheet.WriteText(0, 0, QCoreApplication::translate("TLumoExcelImport", "错误锁号"));
    for (int i = 0; i < ADeviceNums.size(); ++i)
        sheet.WriteText(i + 1, 0, ADeviceNums[i]);
    sheet.Commit();
}
