// A device-number list whose cells all show one long shared string: a small file, a lot of text.
//   bench_office_shared_string [cells] [length]   prints the file size and the figures below
// Figures: the list read and sorted out as the import does it now (refused past the reader's bound
// of characters handed out, else each distinct text looked at once), within and past that bound,
// and, for comparison, the same sheet read without bounds with every cell's text scanned, which is
// what the import did before.
#include "core/office/LumoExcelImport.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/xlsx/XlsxReader.h"
#include "tests/platform/xlsx/XlsxFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Written by hand: a spreadsheet program stores a text shown in many cells once, in the
// shared-strings table, but none writes one past 32,767 characters.
bool MakeFile(const QString& path, int cells, int length) {
    QByteArray rows;
    for (int r = 1; r <= cells; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>0</v></c></row>";
    return xlsxtest::WriteZip(path, xlsxtest::MinimalWorkbook(rows, "<si><t>" + QByteArray(length, 'Z') + "</t></si>"));
}

void Import(const QString& path, const char* what) {
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    try {
        const auto list = TLumoExcelImport::ReadDeviceNums(path, 9);
        outcome = QStringLiteral("%1 refused texts").arg(list.Refused.size());
    } catch (const platform::Exception& e) {
        outcome = e.Message();
    }
    std::printf("  %-44s %9.3f s  (%s)\n", what, timer.nsecsElapsed() / 1e9, qPrintable(outcome));
}

// Every cell's text scanned for the heading, its digits counted and parsed, cell by cell.
void EveryCellScanned(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(path, platform::XlsxLimits::Unbounded());
    qint64 refused = 0;
    for (const platform::XlsxCell& cell : sheet.Cells()) {
        if (cell.Col != 0 || cell.Text.isEmpty() || cell.Text.contains(QStringLiteral("锁号")))
            continue;
        int digits = 0;
        for (const QChar c : cell.Text)
            digits += c >= QLatin1Char('0') && c <= QLatin1Char('9') ? 1 : 0;
        TLumoDeviceNumRec rec;
        refused += digits <= 9 && !ParseDeviceNum(cell.Text, rec);
    }
    std::printf("  %-44s %9.3f s  (%lld refused texts)\n", "every cell scanned, no bound (before)",
                timer.nsecsElapsed() / 1e9, refused);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cells = args.size() >= 2 ? args[1].toInt() : 8000;
    const int length = args.size() >= 3 ? args[2].toInt() : 1'000'000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cards.xlsx"));
    const QString within = dir.filePath(QStringLiteral("within.xlsx"));
    // As many cells as the bound lets through.
    const int withinCells = int(qMin<qint64>(cells, platform::XlsxLimits{}.MaxTextChars / length));
    if (!MakeFile(file, cells, length) || !MakeFile(within, withinCells, length)) {
        std::fprintf(stderr, "cannot write the lists\n");
        return 1;
    }
    std::printf("%d cells showing one text of %d characters (%lld bytes)\n", cells, length, QFile(file).size());
    Import(file, "import (the bound refuses it)");
    Import(within, qPrintable(QStringLiteral("import of %1 such cells (within the bound)").arg(withinCells)));
    EveryCellScanned(file);
    return 0;
}
