// Ten fill-and-clear cycles of a 100,000-row table of three columns, filled as a reply fills it
// (one update bracket) and emptied as every re-query empties it (LumoQueryUtils::ClearMemTable).
// Goals: heap in use after the tenth fill within 1.1x of after the first; a clear under 1% of a fill.
//   bench_memtable_cycles [rows] [cycles]
#include "bench/BenchMemory.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "platform/memtable/MemTableEh.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using platform::TMemTableEh;

namespace {

void Fill(TMemTableEh& table, int rows) {
    table.BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        const int row = table.AppendRow();
        table.SetInteger(row, 0, i);
        table.SetText(row, 1, QStringLiteral("HX%1").arg(100000000 + i));
        table.SetDateTime(row, 2, platform::TDateTime(45000.0 + i % 365 + 0.5));
    }
    table.EndUpdate();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int cycles = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    TMemTableEh table;
    table.AddField(QStringLiteral("id"), platform::ftInteger);
    table.AddField(QStringLiteral("card_devicenum"), platform::ftString);
    table.AddField(QStringLiteral("init_time"), platform::ftDateTime);

    std::printf("Fill and clear of %d rows x 3 columns, %d cycles\n", rows, cycles);
    std::printf("  cycle   fill ms  clear ms  heap after fill MB  heap after clear MB  rss MB\n");
    double firstHeap = 0, lastHeap = 0;
    std::vector<double> shares;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QElapsedTimer t;
        t.start();
        Fill(table, rows);
        const double fillMs = t.nsecsElapsed() / 1e6;
        const double heapFilled = bench::HeapInUseMb();
        t.restart();
        LumoQueryUtils::ClearMemTable(table);
        const double clearMs = t.nsecsElapsed() / 1e6;
        const double heapCleared = bench::HeapInUseMb();
        std::printf("  %5d %9.1f %9.2f %19.1f %20.1f %7.1f\n", cycle, fillMs, clearMs, heapFilled, heapCleared,
                    bench::RssMb());
        if (cycle == 1)
            firstHeap = heapFilled;
        lastHeap = heapFilled;
        shares.push_back(clearMs / fillMs);
    }
    std::printf("  heap after fill, last / first: %.2fx (goal: within 1.1x)\n", lastHeap / firstHeap);
    std::sort(shares.begin(), shares.end());
    std::printf("  clear / fill: median %.3f%%, range %.3f%%-%.3f%% (goal: under 1%%)\n",
                shares[shares.size() / 2] * 100, shares.front() * 100, shares.back() * 100);
    return 0;
}
