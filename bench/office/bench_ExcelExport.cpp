// Export of 100,000 rows in the card-query layout: TLumoExcelOperation against a bare
// libxlsxwriter program writing the same cells (the practical limit) and openpyxl's write-only
// mode (a peer). Each runs in its own process; the data are prepared before the clock starts.
//   bench_office_export [rows] [rounds]        runs all three (5 rounds each, taking turns) and prints the comparison
//   bench_office_export ours|bare <rows> <file>  one contender
#include "bench/BareXlsx.h"
#include "bench/office/BenchSupport.h"
#include "core/office/LumoExcelOperation.h"
#include "core/vocabulary/LumoConsts.h"
#include "platform/memtable/MemTableEh.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The table row i of the benchmark, null as nullopt.
struct CardRow {
    QString Id, Country, User, Department;
    qint64 State, Use, Type, Statuses, ReturnFlag;
    double InitTime;
    std::optional<double> CompleteTime, ReturnTime;
    // Not optional like the two times above: 0 stands for no date here, and RunBare turns any
    // value under 0.1 into an empty cell.
    double SellDate;
};

// Derives each value from i alone, so separate processes given the same count work on the same
// rows. The divisors set the mix: CompleteTime is null where i is a multiple of 7, ReturnTime
// where it is a multiple of 10, and SellDate is 0 where it is a multiple of 3. Row 1 gets state 1,
// InitTime 44001.5 and CompleteTime 44101.25, while row 0 has both optional times null.
CardRow MakeRow(int i) {
    CardRow r;
    r.Id = QString::number(100000000 + i);
    r.State = i % 21;
    r.Use = i % 5;
    r.Type = i % 2;
    r.Country = i % 3 ? QStringLiteral("北京") : QStringLiteral("上海");
    r.InitTime = 44000 + (i % 1000) + 0.5;
    r.User = QStringLiteral("用户%1").arg(i % 500);
    r.Department = QStringLiteral("研发部");
    if (i % 7)
        r.CompleteTime = 44100 + (i % 1000) + 0.25;
    if (i % 10)
        r.ReturnTime = 45000 + (i % 365);
    r.SellDate = i % 3 ? 45100 + (i % 100) : 0;
    r.Statuses = i % 4;
    r.ReturnFlag = i % 5 == 0;
    return r;
}

int RunOurs(int rows, const QString& path) {
    using namespace platform;
    TMemTableEh table;
    // Names, types and the column numbers in the Set calls below are tied by position, so adding
    // or moving a field means changing all three, and the count of 13 in the loop.
    const char* names[] = {"id",        "card_state_id", "card_use",        "card_type",     "country_name",
                           "init_time", "user_name",     "department",      "complete_time", "estimate_return_time",
                           "sell_date", "card_statuses", "return_card_flag"};
    const TFieldType types[] = {ftString, ftInteger,  ftInteger,  ftInteger,  ftString,  ftDateTime, ftString,
                                ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger, ftInteger};
    for (int f = 0; f < 13; ++f)
        table.AddField(QString::fromLatin1(names[f]), types[f]);
    for (int i = 0; i < rows; ++i) {
        const CardRow r = MakeRow(i);
        const int row = table.AppendRow();
        table.SetText(row, 0, r.Id);
        table.SetInteger(row, 1, r.State);
        table.SetInteger(row, 2, r.Use);
        table.SetInteger(row, 3, r.Type);
        table.SetText(row, 4, r.Country);
        table.SetDateTime(row, 5, r.InitTime);
        table.SetText(row, 6, r.User);
        table.SetText(row, 7, r.Department);
        // A null time is not set at all, so the field stays as AppendRow left it. The return time
        // below is handled the same way.
        if (r.CompleteTime)
            table.SetDateTime(row, 8, *r.CompleteTime);
        if (r.ReturnTime)
            table.SetDateTime(row, 9, *r.ReturnTime);
        table.SetDateTime(row, 10, r.SellDate);
        table.SetInteger(row, 11, r.Statuses);
        table.SetInteger(row, 12, r.ReturnFlag);
    }
    QElapsedTimer timer;
    timer.start();
    // CpuSeconds counts from the start of the process, so this reading is subtracted afterwards to
    // leave the filling of the table out of the figure.
    const double cpu = bench::CpuSeconds();
    TLumoExcelOperation::Execute(table, path, etCardQueryExport);
    bench::Report(timer.nsecsElapsed() / 1e9, bench::CpuSeconds() - cpu);
    return 0;
}

using bench::TBareCell;

// Builds finished cells first, with codes already turned into names and nulls resolved, so the
// timed part is WriteBareXlsx alone. If the write fails it returns 1 without a report line, and
// Run in the parent process then gives a result that is not Ok.
int RunBare(int rows, const QString& path) {
    const std::vector<std::string> headings = {"锁号",       "锁状态", "锁用途",   "锁类型",   "归属地区",
                                               "初始化时间", "领用人", "所在部门", "领用时间", "预归还时间",
                                               "销售时间",   "可补",   "退锁标记"};
    const std::vector<double> widths = {12, 10, 12, 10, 16, 20, 12, 20, 20, 20, 20, 10, 10};
    // One flat list, row after row, with 13 cells to a row and nothing marking where a row ends. A
    // null therefore still pushes an Empty cell; leaving one out would shift every cell after it.
    std::vector<TBareCell> cells;
    cells.reserve(size_t(rows) * 13);
    auto text = [&](const QString& s) {
        cells.push_back({s.isEmpty() ? TBareCell::Empty : TBareCell::Text, s.toStdString(), 0});
    };
    auto date = [&](std::optional<double> d) {
        cells.push_back({d ? TBareCell::Date : TBareCell::Empty, {}, d.value_or(0)});
    };
    for (int i = 0; i < rows; ++i) {
        const CardRow r = MakeRow(i);
        text(r.Id);
        // The names are picked by position, so the three lists need at least 21, 5 and 2 entries
        // for the codes MakeRow gives.
        text(DeviceStateTypeNames()[int(r.State)]);
        text(DeviceUseNames()[int(r.Use)]);
        text(DeviceTypeNames()[int(r.Type)]);
        text(r.Country);
        date(r.InitTime);
        text(r.User);
        text(r.Department);
        date(r.CompleteTime);
        // A missing return time becomes this fixed date, not an empty cell. The Python script
        // below uses the same number, so the two must change together.
        date(r.ReturnTime.value_or(43830.99999));
        date(r.SellDate < 0.1 ? std::nullopt : std::optional<double>(r.SellDate));
        // Only the lowest bit decides: of the codes 0 to 3, 1 and 3 give the first text, 0 and 2
        // the second.
        text(r.Statuses & 1 ? QStringLiteral("可补锁") : QStringLiteral("不可补锁"));
        text(r.ReturnFlag ? QStringLiteral("已退锁") : QString());
    }

    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::CpuSeconds();
    if (!bench::WriteBareXlsx(path, headings, widths, cells))
        return 1;
    bench::Report(timer.nsecsElapsed() / 1e9, bench::CpuSeconds() - cpu);
    return 0;
}

// Run through python's -c, so argv[1] is the row count and argv[2] the output path. It repeats
// MakeRow's formulas and RunBare's null rules by hand, and has to follow any change to them. The
// row list is built before the clock starts; the time covers making the workbook and saving it.
// The printed line has the form bench::Run parses but no cpu_seconds, so that figure stays at -1
// for this contender.
const char* kOpenpyxlWrite = R"(
import sys, time, resource, datetime, openpyxl
rows = int(sys.argv[1])
state = ["入库","在途","库中","领用","预售","销售","退锁","退送","丢失","试用","其他","损坏","问题锁","待回收","吊销锁","锁定","暂存","可退库","可再用","停用","授权"]
use = ["销售锁","试用锁","外部体验锁","招标锁","内部锁"]
kind = ["单机锁","网络锁"]
base = datetime.datetime(1899, 12, 30)
day = lambda d: base + datetime.timedelta(days=d)
data = []
for i in range(rows):
    data.append([str(100000000 + i), state[i % 21], use[i % 5], kind[i % 2], '北京' if i % 3 else '上海',
                 day(44000 + i % 1000 + 0.5), '用户%d' % (i % 500), '研发部',
                 day(44100 + i % 1000 + 0.25) if i % 7 else None, day(45000 + i % 365) if i % 10 else day(43830.99999),
                 day(45100 + i % 100) if i % 3 else None, '可补锁' if i % 4 & 1 else '不可补锁', '已退锁' if i % 5 == 0 else None])
start = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet()
ws.append(["锁号","锁状态","锁用途","锁类型","归属地区","初始化时间","领用人","所在部门","领用时间","预归还时间","销售时间","可补","退锁标记"])
for r in data:
    ws.append(r)
wb.save(sys.argv[2])
secs = time.perf_counter() - start
print('seconds=%.6f maxrss_kb=%d' % (secs, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)";

} // namespace

// The program is both parent and contender: without a contender name it starts its own executable
// again with "bare" or "ours", and those calls return from the two branches below.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "ours")
        return RunOurs(args[2].toInt(), args[3]);
    if (args.size() >= 4 && args[1] == "bare")
        return RunBare(args[2].toInt(), args[3]);

    // Kept as text because it is only printed and handed on to the child processes, which parse it
    // themselves.
    const QString rows = args.size() >= 2 ? args[1] : QStringLiteral("100000");
    // A shared machine's noise swings single runs by a tenth and more: the best of several rounds.
    const int rounds = args.size() >= 3 ? qMax(1, args[2].toInt()) : 5;
    QTemporaryDir dir;
    std::printf("Export of %s rows in the card-query layout (13 columns), best of %d rounds\n", qPrintable(rows),
                rounds);
    // Turn about, so a machine that gets busier or quieter meanwhile weighs on both alike.
    bench::Result bare, ours;
    // Keeps the fastest run but the largest peak of all runs. The peak is worked out before the
    // copy, which would overwrite it, and put back after: 2.0 s with 300 kB followed by 1.8 s with
    // 280 kB leaves 1.8 s with 300 kB.
    auto keep = [](bench::Result& best, const bench::Result& run) {
        const long peak = qMax(best.MaxRssKb, run.MaxRssKb);
        if (!best.Ok || run.Seconds < best.Seconds)
            best = run;
        best.MaxRssKb = peak;
    };
    // Each round's own ratio: of wall time, and of processor time (which a busy machine does not
    // lengthen).
    std::vector<double> wallRatios, cpuRatios;
    // Both results start out not Ok, so the first round needs its own condition to get in.
    for (int round = 0; round < rounds && (round == 0 || (bare.Ok && ours.Ok)); ++round) {
        const bench::Result b = bench::Run(app.applicationFilePath(), {"bare", rows, dir.filePath("bare.xlsx")});
        const bench::Result o = bench::Run(app.applicationFilePath(), {"ours", rows, dir.filePath("ours.xlsx")});
        // A failed run replaces that contender's best, so its error text is what PrintRow shows
        // and the exit code becomes 1. No further rounds are run, but the ratios of earlier ones
        // are still printed.
        if (!b.Ok || !o.Ok) {
            bare = b.Ok ? bare : b;
            ours = o.Ok ? ours : o;
            break;
        }
        keep(bare, b);
        keep(ours, o);
        wallRatios.push_back(o.Seconds / b.Seconds);
        // CpuSeconds is -1 when a contender did not report it, and such a round must not add a
        // ratio.
        if (o.CpuSeconds > 0 && b.CpuSeconds > 0)
            cpuRatios.push_back(o.CpuSeconds / b.CpuSeconds);
    }
    bench::PrintRow("bare libxlsxwriter", bare);
    bench::PrintRow("TLumoExcelOperation", ours);
    if (bare.Ok && ours.Ok)
        std::printf("  ours / bare: time %.2fx (best rounds), peak %.2fx (goal: within 1.3x)  files %lld and "
                    "%lld bytes\n",
                    ours.Seconds / bare.Seconds, double(ours.MaxRssKb) / double(bare.MaxRssKb),
                    QFile(dir.filePath("ours.xlsx")).size(), QFile(dir.filePath("bare.xlsx")).size());
    // Takes the list by value, so sorting leaves the caller's order alone. With five rounds the
    // median is index 2, the true middle; with an even number it is the upper of the two middle
    // values, index 2 of four.
    auto printRatios = [](const char* what, std::vector<double> ratios) {
        if (ratios.empty())
            return;
        std::sort(ratios.begin(), ratios.end());
        std::printf("  ours / bare, %s of each round: median %.3fx, least %.3fx (goal: median within 1.05x)\n", what,
                    ratios[ratios.size() / 2], ratios.front());
    };
    printRatios("wall time", wallRatios);
    printRatios("processor time", cpuRatios);
    const QString python = bench::PythonWithOpenpyxl();
    // A missing openpyxl does not count as a failure: the exit code then depends on the other two
    // contenders alone.
    if (python.isEmpty()) {
        std::printf("  openpyxl write-only: python3-openpyxl not installed\n");
        return bare.Ok && ours.Ok ? 0 : 1;
    }
    const bench::Result peer = bench::Best(python, {"-c", kOpenpyxlWrite, rows, dir.filePath("peer.xlsx")});
    bench::PrintRow("openpyxl write-only", peer);
    // The peer's time is on top here, unlike in the ratios above, so a larger figure is better for
    // ours.
    if (ours.Ok && peer.Ok)
        std::printf("  openpyxl / ours: %.1fx (goal: at least 10x)\n", peer.Seconds / ours.Seconds);
    std::printf("  (peak memory of ours includes the filled in-memory table)\n");
    return bare.Ok && ours.Ok && peer.Ok ? 0 : 1;
}
