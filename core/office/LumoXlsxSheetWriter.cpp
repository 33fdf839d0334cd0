#include "core/office/LumoXlsxSheetWriter.h"

#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/xlsx/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The user is told which file could not be written and, in short Chinese, why; the library's or
// the system's own words go to the event log.
[[noreturn]] void WriteFailed(const QString& fileName, const QString& reason, const QString& detail = {}) {
    if (!detail.isEmpty())
        WriteEventLog(QStringLiteral("XLSX: cannot write %1: %2").arg(fileName, detail));
    throw ELumoException(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), reason));
}

const QString kIncomplete = QStringLiteral("写入的文件不完整，可能是磁盘空间不足");
// The file is whole but a cell reads back otherwise than it was written: the disk is not the cause.
const QString kReadsOtherwise = QStringLiteral("写入的内容读回时与原内容不一致");

bool IsHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// A character that XML text cannot carry as it stands: NUL would end the C string the library
// takes, the other controls are not XML characters, a CR would be read back as a LF, and a
// surrogate without its other half has no UTF-8 form at all.
bool NeedsEscape(const QString& AText, qsizetype i) {
    const char16_t u = AText[i].unicode();
    if (QChar::isHighSurrogate(u))
        return i + 1 == AText.size() || !AText[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(u))
        return i == 0 || !AText[i - 1].isHighSurrogate();
    return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
}

// "_xHHHH" at i with what is written next beginning with "_": a "_" of the text or the escape of
// a character (NeedsEscape). A reader would take the seven characters for an escape, so such a
// "_" is itself written as "_x005F_".
bool IsEscapeAt(const QString& AText, qsizetype i) {
    if (i + 6 >= AText.size() || AText[i] != QLatin1Char('_') || AText[i + 1] != QLatin1Char('x') ||
        (AText[i + 6] != QLatin1Char('_') && !NeedsEscape(AText, i + 6)))
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!IsHexDigit(AText[k]))
            return false;
    return true;
}

// The cell text as the library must be given it to read back as written: such characters as
// "_xHHHH_", and a "_" that begins such a sequence in the text itself as "_x005F_", as
// spreadsheet programs write them. Most texts need nothing and are given back as they are.
QString CellTextForLibrary(const QString& AText) {
    qsizetype i = 0;
    while (i < AText.size() && !NeedsEscape(AText, i) && !IsEscapeAt(AText, i))
        ++i;
    if (i == AText.size())
        return AText;
    QString out = AText.left(i);
    out.reserve(AText.size() + 16);
    for (; i < AText.size(); ++i) {
        if (NeedsEscape(AText, i) || IsEscapeAt(AText, i))
            out += QStringLiteral("_x%1_").arg(QString::number(AText[i].unicode(), 16).toUpper(), 4, QLatin1Char('0'));
        else
            out += AText[i];
    }
    return out;
}

// The UTF-16 length of a text whose UTF-8 can go to the library as it stands and reads back as it
// is: well formed, with nothing CellTextForLibrary would change (controls, U+FFFE, U+FFFF, a "_"
// that may begin an escape) and no byte-order mark; -1 for the few others, which take the way
// through QString. Spreadsheet programs count a cell's UTF-16 units.
qsizetype UnitsAsItStands(std::string_view AText) {
    const auto* p = reinterpret_cast<const unsigned char*>(AText.data());
    const auto* const e = p + AText.size();
    qsizetype units = 0;
    while (p < e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n') || c == '_')
                return -1;
            ++p;
            ++units;
            continue;
        }
        // The well-formed sequences: the lead byte fixes the length and the second byte's range.
        std::size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c == 0xE0)
            n = 2, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            n = 2;
        else if (c == 0xED)
            n = 2, hi = 0x9F;
        else if (c == 0xF0)
            n = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            n = 3;
        else if (c == 0xF4)
            n = 3, hi = 0x8F;
        else
            return -1;
        if (std::size_t(e - p) <= n || p[1] < lo || p[1] > hi)
            return -1;
        for (std::size_t k = 2; k <= n; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF)
                return -1;
        if (c == 0xEF && ((p[1] == 0xBF && p[2] >= 0xBE) || (p[1] == 0xBB && p[2] == 0xBF)))
            return -1;
        p += n + 1;
        units += n == 3 ? 2 : 1; // beyond U+FFFF: a surrogate pair
    }
    return units;
}

// What a cell holds at most, in characters: spreadsheet programs count UTF-16 code units, the
// library code points of the text as it is given (escapes written out), and neither may pass it.
constexpr qsizetype kMaxCellChars = 32767;

// The characters of a UTF-8 text, a leading U+FEFF included (QString::fromUtf8 drops it as a
// byte-order mark).
QString TextOf(std::string_view AUtf8) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(AUtf8.data(), qsizetype(AUtf8.size())));
}

// What libxlsxwriter writes after the rows of a constant-memory sheet part: none of the page
// settings, merges or other parts that would follow them is used by our sheets.
constexpr std::string_view kSheetDataOpen = "<sheetData>";
constexpr std::string_view kSheetDataEmpty = "<sheetData/>";
constexpr std::string_view kSheetDataEnd = "</sheetData>";
constexpr std::string_view kAfterRows = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                                        "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
// Enough for the head of a sheet part (the declaration, the columns, "<sheetData>") of any of our
// layouts; a wider head is checked the slow way.
constexpr int kSheetHeadSize = 16 * 1024;

// A day number counted from 1899-12-30 is the sheet's date serial from 1900-03-01 on; before it
// the sheet counts a 29 February 1900 that never was (serial 60), so 1900-01-01 is serial 1.
double SheetSerial(double ADay) { return ADay >= 2 && ADay < 61 ? ADay - 1 : ADay; }

} // namespace

TLumoXlsxSheetWriter::TLumoXlsxSheetWriter(const QString& AFileName, bool AConstantMemory) : FFileName(AFileName) {
    const QFileInfo target(AFileName);
    if (AFileName.isEmpty() || target.isDir())
        WriteFailed(AFileName, QStringLiteral("不是有效的文件名"));
    // Reserve a unique name in the target's folder, so the final rename stays on one file system.
    QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        WriteFailed(AFileName, QStringLiteral("无法在该文件夹中创建文件"), reserve.errorString());
    FTempName = reserve.fileName();
    reserve.close();
    // libxlsxwriter creates the file itself when the workbook closes; created there, it gets the
    // user's usual permissions rather than the reservation's private ones.
    QFile::remove(FTempName);

    lxw_workbook_options options{};
    options.constant_memory = AConstantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    // Scratch files beside the target: a full /tmp must not cut the sheet, and the target's own
    // disk is the one that has to hold the workbook anyway.
    FScratchDir = QFile::encodeName(target.absolutePath());
    options.tmpdir = FScratchDir.data();
    FWorkbook = workbook_new_opt(QFile::encodeName(FTempName).constData(), &options);
    if (FWorkbook)
        FSheet = workbook_add_worksheet(FWorkbook, nullptr);
    if (!FSheet) {
        Abandon();
        WriteFailed(AFileName, QStringLiteral("无法创建工作簿"), QStringLiteral("the workbook cannot be created"));
    }
    FDateTimeFormat = workbook_add_format(FWorkbook);
    format_set_num_format(FDateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    FDateFormat = workbook_add_format(FWorkbook);
    format_set_num_format(FDateFormat, "yyyy-mm-dd");
    FMergeFormat = workbook_add_format(FWorkbook);
    format_set_align(FMergeFormat, LXW_ALIGN_VERTICAL_CENTER);
}

TLumoXlsxSheetWriter::~TLumoXlsxSheetWriter() { Abandon(); }

void TLumoXlsxSheetWriter::Abandon() {
    if (FWorkbook) {
        lxw_workbook_free(FWorkbook);
        FWorkbook = nullptr;
        FSheet = nullptr;
    }
    if (!FTempName.isEmpty()) {
        QFile::remove(FTempName);
        FTempName.clear();
    }
}

void TLumoXlsxSheetWriter::Check(int AError, const char* AWhat) const {
    if (AError != LXW_NO_ERROR)
        WriteFailed(
            FFileName, QStringLiteral("写入单元格失败"),
            QStringLiteral("%1: %2").arg(QLatin1String(AWhat), QString::fromUtf8(lxw_strerror(lxw_error(AError)))));
}

void TLumoXlsxSheetWriter::CheckLength(int ARow, int ACol, qsizetype AUnits) const {
    // The library would refuse the cell with a code of its own and no word of which cell it was.
    if (AUnits > kMaxCellChars)
        WriteFailed(FFileName,
                    QStringLiteral("第%1行%2列的文字超过了单元格能容纳的%3个字符")
                        .arg(ARow + 1)
                        .arg(platform::XlsxColumnName(ACol))
                        .arg(kMaxCellChars),
                    QStringLiteral("the text of row %1, column %2 is %3 UTF-16 units long, over %4")
                        .arg(ARow + 1)
                        .arg(ACol + 1)
                        .arg(AUnits)
                        .arg(kMaxCellChars));
}

bool TLumoXlsxSheetWriter::TakesLastPlace(int ARow, int ACol) const {
    return ARow > FLastRow || (ARow == FLastRow && ACol >= FLastCol);
}

void TLumoXlsxSheetWriter::Written(int ARow, int ACol, std::string_view AText, double ANumber, bool AIsNumber,
                                   bool AEscaped, bool AInBuffer) {
    if (ARow < 0 || ACol < 0)
        return;
    if (ARow != FNotedRow) { // most cells follow one of their own row
        if (size_t(ARow) >= FRowsWritten.size())
            FRowsWritten.resize(size_t(ARow) + 1, false);
        FRowsWritten[size_t(ARow)] = true;
        FNotedRow = ARow;
    }
    if (TakesLastPlace(ARow, ACol)) {
        FLastRow = ARow;
        FLastCol = ACol;
        FLastText = AText;
        FLastInBuffer = AInBuffer;
        FLastNumber = ANumber;
        FLastIsNumber = AIsNumber;
        FLastEscaped = AEscaped;
    }
}

char* TLumoXlsxSheetWriter::Buffer(int ARow, int ACol, std::size_t ASize) {
    // The last cell's text may be the one in the buffer: kept in a copy if it stays the last,
    // dropped if this cell takes its place (rows in order never copy).
    if (FLastInBuffer) {
        if (TakesLastPlace(ARow, ACol)) {
            FLastText = {};
        } else {
            FLastCopy.assign(FLastText);
            FLastText = FLastCopy;
        }
        FLastInBuffer = false;
    }
    if (FBuffer.size() <= ASize)
        FBuffer.resize(ASize + 1);
    FBuffer[ASize] = '\0';
    return FBuffer.data();
}

std::string_view TLumoXlsxSheetWriter::Encode(int ARow, int ACol, const QString& AText, bool& AEscaped) {
    const QString text = CellTextForLibrary(AText);
    CheckLength(ARow, ACol, text.size());
    AEscaped = text.size() != AText.size();
    char* const begin = Buffer(ARow, ACol, std::size_t(text.size()) * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* const end = encoder.appendToBuffer(begin, text);
    *end = '\0';
    return std::string_view(begin, std::size_t(end - begin));
}

void TLumoXlsxSheetWriter::SetColumnWidth(int ACol, double AWidth) {
    Check(worksheet_set_column(FSheet, lxw_col_t(ACol), lxw_col_t(ACol), AWidth, nullptr), "column width");
}

void TLumoXlsxSheetWriter::WriteText(int ARow, int ACol, const QString& AText) {
    if (AText.isEmpty())
        return WriteEmpty(ARow, ACol);
    bool escaped = false;
    const std::string_view utf8 = Encode(ARow, ACol, AText, escaped);
    Check(worksheet_write_string(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), utf8.data(), nullptr), "text cell");
    // Kept as the file holds it: an escaped text is longer than the one given.
    Written(ARow, ACol, utf8, 0, false, escaped, true);
}

void TLumoXlsxSheetWriter::WriteTextUtf8(int ARow, int ACol, std::string_view AText) {
    if (AText.empty())
        return WriteEmpty(ARow, ACol);
    const qsizetype units = UnitsAsItStands(AText);
    if (units < 0)
        return WriteText(ARow, ACol, TextOf(AText));
    CheckLength(ARow, ACol, units);
    // The library takes a NUL-terminated text, which a table's text is not.
    char* const text = Buffer(ARow, ACol, AText.size());
    std::memcpy(text, AText.data(), AText.size());
    Check(worksheet_write_string(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), text, nullptr), "text cell");
    Written(ARow, ACol, std::string_view(text, AText.size()), 0, false, false, true);
}

TLumoXlsxSheetWriter::TTextId TLumoXlsxSheetWriter::PrepareText(const QString& AText) {
    const QString text = CellTextForLibrary(AText);
    FPrepared.push_back({text.toStdString(), text.size(), text.size() != AText.size()});
    return TTextId(FPrepared.size() - 1);
}

void TLumoXlsxSheetWriter::WritePrepared(int ARow, int ACol, TTextId AText) {
    const TPreparedText& text = FPrepared[std::size_t(AText)];
    if (text.Utf8.empty())
        return WriteEmpty(ARow, ACol);
    CheckLength(ARow, ACol, text.Units);
    Check(worksheet_write_string(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), text.Utf8.c_str(), nullptr), "text cell");
    Written(ARow, ACol, text.Utf8, 0, false, text.Escaped, false);
}

void TLumoXlsxSheetWriter::WriteInteger(int ARow, int ACol, qint64 AValue) {
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), double(AValue), nullptr), "number cell");
    Written(ARow, ACol, {}, double(AValue), true);
}

void TLumoXlsxSheetWriter::WriteDateTime(int ARow, int ACol, platform::TDateTime AValue) {
    const double serial = SheetSerial(AValue.Value());
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), serial, FDateTimeFormat), "date cell");
    Written(ARow, ACol, {}, serial, true);
}

void TLumoXlsxSheetWriter::WriteDate(int ARow, int ACol, platform::TDateTime AValue) {
    const double serial = SheetSerial(AValue.Value());
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), serial, FDateFormat), "date cell");
    Written(ARow, ACol, {}, serial, true);
}

void TLumoXlsxSheetWriter::WriteEmpty(int, int) {
    // libxlsxwriter stores an empty text as no cell at all, which every reader takes as empty.
}

void TLumoXlsxSheetWriter::MergeText(int AFirstRow, int AFirstCol, int ALastRow, int ALastCol, const QString& AText) {
    if (AFirstRow == ALastRow && AFirstCol == ALastCol) {
        WriteText(AFirstRow, AFirstCol, AText);
        return;
    }
    bool escaped = false;
    const std::string_view text = Encode(AFirstRow, AFirstCol, AText, escaped);
    Check(worksheet_merge_range(FSheet, lxw_row_t(AFirstRow), lxw_col_t(AFirstCol), lxw_row_t(ALastRow),
                                lxw_col_t(ALastCol), text.data(), FMergeFormat),
          "merged range");
    if (!AText.isEmpty())
        Written(AFirstRow, AFirstCol, text, 0, false, escaped, true);
}

bool TLumoXlsxSheetWriter::HoldsRows(const QByteArray& AHead, qint64 ASize, qint64 ARowBytes) {
    // The library escapes every "<" of a cell, so the first of these is the element itself; a
    // write lost before it would have taken it along.
    const auto view = [](std::string_view s) { return QByteArrayView(s.data(), qsizetype(s.size())); };
    const qsizetype open = AHead.indexOf(view(kSheetDataOpen));
    if (open >= 0)
        return ASize == open + qint64(kSheetDataOpen.size()) + ARowBytes + qint64(kAfterRows.size());
    const qsizetype empty = AHead.indexOf(view(kSheetDataEmpty));
    return empty >= 0 && ARowBytes == 0 &&
           ASize == empty + qint64(kSheetDataEmpty.size()) + qint64(kAfterRows.size() - kSheetDataEnd.size());
}

qint64 TLumoXlsxSheetWriter::FlushRows() {
    if (!FSheet || !FSheet->optimize || !FSheet->optimize_tmpfile)
        return -1;
    // The library writes its last row only when the workbook closes; once written, it writes
    // nothing more to the row file but copies it. A failed write has left the file's error mark,
    // which the copy's rewind would clear.
    if (FSheet->optimize_row)
        lxw_worksheet_write_single_row(FSheet);
    FILE* rows = FSheet->optimize_tmpfile;
    const bool failed = std::fflush(rows) != 0 || std::ferror(rows) != 0;
    const off_t size = failed ? -1 : ftello(rows);
    if (size < 0) {
        Abandon();
        WriteFailed(FFileName, kIncomplete, QStringLiteral("the rows could not be written to the scratch file"));
    }
    return qint64(size);
}

void TLumoXlsxSheetWriter::Commit() {
    // Taken before the workbook closes: closing copies the row file into the sheet and drops it.
    const qint64 rowBytes = FlushRows();
    lxw_workbook* workbook = FWorkbook;
    FWorkbook = nullptr; // workbook_close frees it whatever it answers
    FSheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        Abandon();
        WriteFailed(FFileName, QStringLiteral("无法保存工作簿"), QString::fromUtf8(lxw_strerror(error)));
    }
    // libxlsxwriter does not notice a failed write to its scratch files (a full disk) and then
    // packs a cut sheet without complaint; such a file must not replace the user's. Sizes that
    // account for every row settle it; anything else is read back whole.
    try {
        bool accounted = false;
        if (rowBytes >= 0) {
            const platform::XlsxGlancedPart sheet =
                platform::XlsxReader::GlanceWorkbookFile(FTempName, kSheetPart, kSheetHeadSize);
            accounted = HoldsRows(sheet.Head, sheet.Size, rowBytes);
        }
        if (!accounted)
            VerifyReadBack(platform::XlsxReader::VerifyWorkbookFile(FTempName));
    } catch (const platform::XlsxError& e) {
        Abandon();
        WriteFailed(FFileName, e.Message() == kReadsOtherwise ? kReadsOtherwise : kIncomplete, e.Detail());
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(FTempName).toStdString(), QFile::encodeName(FFileName).toStdString(), ec);
    if (ec) {
        Abandon();
        WriteFailed(FFileName, QStringLiteral("无法替换原文件"), QString::fromLocal8Bit(ec.message().c_str()));
    }
    FTempName.clear();
}

void TLumoXlsxSheetWriter::VerifyReadBack(const std::vector<platform::XlsxWrittenSheet>& ASheets) const {
    // One pass over the file has checked every entry; it gives the sheet's row count and its last
    // row without building the other cells.
    if (ASheets.size() != 1)
        throw platform::XlsxError(QStringLiteral("%1 sheets read back, 1 written").arg(ASheets.size()));
    const platform::XlsxWrittenSheet& sheet = ASheets.front();
    const auto written = std::count(FRowsWritten.begin(), FRowsWritten.end(), true);
    if (sheet.RowsWithValues != written)
        throw platform::XlsxError(
            QStringLiteral("%1 rows read back, %2 written").arg(sheet.RowsWithValues).arg(written));
    if (FLastRow < 0)
        return;
    const platform::XlsxCell* last = sheet.LastRow.Cell(FLastRow, FLastCol);
    const QString lastText = TextOf(FLastText);
    // Numbers travel as decimal text and may lose their last bit. An escaped text is kept as the
    // file holds it ("_xHHHH_" for what XML cannot carry), and the reader reads each escape as the
    // character it names: escaped again, the text read must be the one kept.
    const bool same = last &&
                      (FLastIsNumber ? last->Kind == platform::XlsxCellKind::Number &&
                                           qAbs(last->Number - FLastNumber) <= 1e-9 * qMax(1.0, qAbs(FLastNumber))
                                     : (FLastEscaped ? CellTextForLibrary(last->Text) : last->Text) == lastText);
    // A cut write loses rows; a whole file whose last cell differs was not cut by a full disk.
    if (!same || sheet.LastRow.LastRow() != FLastRow)
        throw platform::XlsxError(
            sheet.LastRow.LastRow() < FLastRow ? kIncomplete : kReadsOtherwise,
            QStringLiteral("the last cell (row %1, column %2) reads back otherwise").arg(FLastRow).arg(FLastCol));
}
