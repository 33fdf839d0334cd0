// Reading column A of a 100,000-row import list: our reader against openpyxl's read-only mode.
//   bench_office_read [rows]            runs both (best of 3 each) and prints the comparison
//   bench_office_read make <rows> <file> | ours <file>   (the steps, each in its own process)
#include "bench/office/BenchSupport.h"
#include "platform/xlsx/XlsxReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <string>

namespace {

// The import list as a spreadsheet program saves it: a heading, then card numbers, most as text
// in the shared-strings table and every fourth one as a number.
int MakeFile(int rows, const QString& path) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "锁号", nullptr);
    for (int r = 1; r <= rows; ++r) {
        if (r % 4 == 0)
            worksheet_write_number(ws, lxw_row_t(r), 0, 100000000 + r, nullptr);
        else
            worksheet_write_string(ws, lxw_row_t(r), 0, std::to_string(100000000 + r).c_str(), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

int ReadOurs(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(path);
    qint64 numbers = 0;
    for (int row = sheet.FirstRow(); row <= sheet.LastRow(); ++row) {
        const QString text = sheet.Text(row, 0);
        if (!text.isEmpty() && !text.contains(QStringLiteral("锁号")))
            ++numbers;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "ours: %lld numbers\n", numbers);
    bench::Report(seconds);
    return 0;
}

const char* kOpenpyxlRead = R"(
import sys, time, resource, openpyxl
start = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
n = 0
for (a,) in ws.iter_rows(min_col=1, max_col=1, values_only=True):
    if a is not None and '锁号' not in str(a):
        n += 1
wb.close()
secs = time.perf_counter() - start
sys.stderr.write('openpyxl: %d numbers\n' % n)
print('seconds=%.6f maxrss_kb=%d' % (secs, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "make")
        return MakeFile(args[2].toInt(), args[3]);
    if (args.size() >= 3 && args[1] == "ours")
        return ReadOurs(args[2]);

    const int rows = args.size() >= 2 ? args[1].toInt() : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath("cards.xlsx");
    if (bench::Run(app.applicationFilePath(), {"make", QString::number(rows), file}).Error.size() ||
        !QFile::exists(file)) {
        std::fprintf(stderr, "cannot write the list\n");
        return 1;
    }
    std::printf("Reading column A of %d rows (%lld bytes)\n", rows, QFile(file).size());
    const bench::Result ours = bench::Best(app.applicationFilePath(), {"ours", file});
    bench::PrintRow("platform::XlsxReader", ours);
    const QString python = bench::PythonWithOpenpyxl();
    if (python.isEmpty()) {
        std::printf("  openpyxl read-only: python3-openpyxl not installed\n");
        return ours.Ok ? 0 : 1;
    }
    const bench::Result peer = bench::Best(python, {"-c", kOpenpyxlRead, file});
    bench::PrintRow("openpyxl read-only", peer);
    if (ours.Ok && peer.Ok)
        std::printf("  openpyxl / ours: %.1fx (goal: at least 5x)\n", peer.Seconds / ours.Seconds);
    return ours.Ok && peer.Ok ? 0 : 1;
}
