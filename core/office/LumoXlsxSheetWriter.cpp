#include "core/office/LumoXlsxSheetWriter.h"

#include "core/vocabulary/LumoTypes.h"
#include "platform/xlsx/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void WriteFailed(const QString& fileName, const QString& reason) {
    throw ELumoException(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), reason));
}

} // namespace

TLumoXlsxSheetWriter::TLumoXlsxSheetWriter(const QString& AFileName, bool AConstantMemory) : FFileName(AFileName) {
    const QFileInfo target(AFileName);
    if (AFileName.isEmpty() || target.isDir())
        WriteFailed(AFileName, QStringLiteral("not a file name"));
    // Reserve a unique name in the target's folder, so the final rename stays on one file system.
    QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        WriteFailed(AFileName, reserve.errorString());
    FTempName = reserve.fileName();
    reserve.close();
    // libxlsxwriter creates the file itself when the workbook closes; created there, it gets the
    // user's usual permissions rather than the reservation's private ones.
    QFile::remove(FTempName);

    lxw_workbook_options options{};
    options.constant_memory = AConstantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    FWorkbook = workbook_new_opt(QFile::encodeName(FTempName).constData(), &options);
    if (FWorkbook)
        FSheet = workbook_add_worksheet(FWorkbook, nullptr);
    if (!FSheet) {
        Abandon();
        WriteFailed(AFileName, QStringLiteral("the workbook cannot be created"));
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
        WriteFailed(FFileName, QStringLiteral("%1: %2").arg(QLatin1String(AWhat), QString::fromUtf8(lxw_strerror(lxw_error(AError)))));
}

void TLumoXlsxSheetWriter::SetColumnWidth(int ACol, double AWidth) {
    Check(worksheet_set_column(FSheet, lxw_col_t(ACol), lxw_col_t(ACol), AWidth, nullptr), "column width");
}

void TLumoXlsxSheetWriter::WriteText(int ARow, int ACol, const QString& AText) {
    if (AText.isEmpty())
        return WriteEmpty(ARow, ACol);
    // One reused buffer: exports write a text into most cells of a hundred thousand rows.
    FBuffer.resize(AText.size() * 3 + 1);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* end = encoder.appendToBuffer(FBuffer.data(), AText);
    *end = '\0';
    Check(worksheet_write_string(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), FBuffer.constData(), nullptr), "text cell");
}

void TLumoXlsxSheetWriter::WriteInteger(int ARow, int ACol, qint64 AValue) {
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), double(AValue), nullptr), "number cell");
}

void TLumoXlsxSheetWriter::WriteDateTime(int ARow, int ACol, platform::TDateTime AValue) {
    // A day number counted from 1899-12-30 is the spreadsheet's own date serial.
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), AValue.Value(), FDateTimeFormat),
          "date cell");
}

void TLumoXlsxSheetWriter::WriteDate(int ARow, int ACol, platform::TDateTime AValue) {
    Check(worksheet_write_number(FSheet, lxw_row_t(ARow), lxw_col_t(ACol), AValue.Value(), FDateFormat), "date cell");
}

void TLumoXlsxSheetWriter::WriteEmpty(int, int) {
    // libxlsxwriter stores an empty text as no cell at all, which every reader takes as empty.
}

void TLumoXlsxSheetWriter::MergeText(int AFirstRow, int AFirstCol, int ALastRow, int ALastCol, const QString& AText) {
    if (AFirstRow == ALastRow && AFirstCol == ALastCol) {
        WriteText(AFirstRow, AFirstCol, AText);
        return;
    }
    const QByteArray text = AText.toUtf8();
    Check(worksheet_merge_range(FSheet, lxw_row_t(AFirstRow), lxw_col_t(AFirstCol), lxw_row_t(ALastRow),
                                lxw_col_t(ALastCol), text.constData(), FMergeFormat),
          "merged range");
}

void TLumoXlsxSheetWriter::Commit() {
    lxw_workbook* workbook = FWorkbook;
    FWorkbook = nullptr; // workbook_close frees it whatever it answers
    FSheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        Abandon();
        WriteFailed(FFileName, QString::fromUtf8(lxw_strerror(error)));
    }
    // libxlsxwriter does not notice a failed write to its scratch files (a full disk) and then
    // packs a cut sheet without complaint; such a file must not replace the user's.
    try {
        platform::XlsxReader::VerifyWorkbookFile(FTempName);
    } catch (const platform::XlsxError& e) {
        Abandon();
        WriteFailed(FFileName, e.Message());
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(FTempName).toStdString(), QFile::encodeName(FFileName).toStdString(), ec);
    if (ec) {
        Abandon();
        WriteFailed(FFileName, QString::fromLocal8Bit(ec.message().c_str()));
    }
    FTempName.clear();
}
