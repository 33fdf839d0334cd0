/*
 * Builds each blank workbook anew on request: a fill function writes the cells to a file in a
 * temporary directory, and the bytes are read back into memory. Failure travels as an empty array,
 * which becomes a 500 reply.
 */
#include "tools/devserver/LumoDevTemplates.h"

#include "core/office/LumoExcelImport.h"
#include "core/office/LumoXlsxSheetWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <exception>
#include <functional>

namespace LumoDevTemplates {

namespace {

QByteArray Written(const std::function<void(TLumoXlsxSheetWriter&)>& AFill) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString fileName = dir.filePath(QStringLiteral("template.xlsx"));
    try {
        TLumoXlsxSheetWriter sheet(fileName, false);
        AFill(sheet);
        sheet.Commit();
    } catch (const std::exception&) {
        return {};
    }
    // Read whole here, because the directory and the file in it are deleted when dir goes out of
    // scope. A file that cannot be opened also gives empty bytes.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TScriptedReply Workbook(const QByteArray& ABytes) {
    if (ABytes.isEmpty())
        return TScriptedReply::Raw(500);
    TScriptedReply reply = TScriptedReply::Raw(200, ABytes);
    reply.ContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return reply;
}

} // namespace

QByteArray ProductTemplate() {
    return Written([](TLumoXlsxSheetWriter& ASheet) {
        const QStringList& headings = TLumoExcelImport::ProductTemplateHeadings();
        // Columns count from 0, so the third heading (col 2) lands in C1.
        for (int col = 0; col < headings.size(); ++col) {
            ASheet.SetColumnWidth(col, 16);
            ASheet.WriteText(0, col, headings[col]);
        }
    });
}

QByteArray ReturnCardTemplate() {
    return Written([](TLumoXlsxSheetWriter& ASheet) {
        ASheet.SetColumnWidth(0, 16);
        ASheet.WriteText(0, 0, QStringLiteral("锁号"));
    });
}

// Only the path's ending is compared, case-sensitively, so any prefix matches, but a trailing
// slash or query string gives nullopt.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath) {
    if (APath.endsWith("/data/download/product"))
        return Workbook(ProductTemplate());
    if (APath.endsWith("/data/download/returnCard"))
        return Workbook(ReturnCardTemplate());
    return std::nullopt;
}

} // namespace LumoDevTemplates
