#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/xlsx/XlsxReader.h"

#include <QString>
#include <QStringList>

// The import side of the .xlsx files: only the first sheet of a workbook is read (through
// platform::XlsxReader, which refuses what is not a workbook with platform::XlsxError).
class TLumoExcelImport {
public:
    // Column A of a device-number list, as text, from the sheet's first used row to its last: an
    // empty cell and a cell whose text contains "锁号" (the heading) are skipped. Numbers stored
    // as numbers read as their digits. Raises platform::XlsxError for a file that cannot be read
    // as a workbook.
    static QStringList ReadDeviceNumTexts(const QString& AFileName);

    // The same list sorted out for an import, each distinct text looked at once however many
    // cells show it: the decimal counters of the texts that parse as device numbers, the texts
    // that do not (as they stand), in sheet order. A text with more than AMaxDigits decimal
    // digits (counted anywhere in it) ends the read with TooManyDigits set and nothing else.
    struct TDeviceNumList {
        QStringList Counters;
        QStringList Refused;
        bool TooManyDigits = false;
    };
    static TDeviceNumList ReadDeviceNums(const QString& AFileName, int AMaxDigits);

    // The headings of the product import template, columns A to G.
    static const QStringList& ProductTemplateHeadings();
    // Whether row 0, columns A to G, holds those headings (compared without regard to case).
    static bool HasProductTemplateHeadings(const platform::XlsxSheet& ASheet);

    // A cell read as a date-time: a number is the sheet's date serial, read as a spreadsheet
    // program shows it (1 is 1900-01-01; 60, the 29 February 1900 those programs count, is no
    // date and refused); a text may be written
    // "yyyy-mm-dd[ hh:nn[:ss]]" or with "/" between the date's parts. False for anything else,
    // an empty cell included, and for a date outside those a sheet holds (1900-01-01 ..
    // 9999-12-31): then ARefusal, when given, names the cell's row and column.
    static bool CellAsDateTime(const platform::XlsxSheet& ASheet, int ARow, int ACol, platform::TDateTime& AValue,
                               QString* ARefusal = nullptr);

    // The error sheet of a batch change: "错误锁号" in A1 and the numbers, as given, from A2 on.
    // Replaces a file of that name once the new one is complete; raises ELumoException.
    static void WriteErrorDeviceNums(const QString& AFileName, const QStringList& ADeviceNums);
};
