// libFuzzer target: arbitrary bytes (UTF-16, little-endian, lone surrogates and controls
// included) as a text of the error workbook. Written as its first and its last cell, the text
// reads back exactly as it was, in both places.

#include "core/office/LumoExcelImport.h"
#include "platform/xlsx/XlsxReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Far below what a cell holds: the texts of interest are short, and a cell's bound has a
    // refusal of its own.
    constexpr std::size_t kMaxUnits = 4000;
    QString text;
    for (std::size_t i = 0; i + 1 < size && std::size_t(text.size()) < kMaxUnits; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    if (text.isEmpty())
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.xlsx"));
    TLumoExcelImport::WriteErrorDeviceNums(path, {text, QStringLiteral("HX1"), text});
    const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(path);
    if (sheet.Text(1, 0) != text || sheet.Text(3, 0) != text)
        std::abort();
    return 0;
}
