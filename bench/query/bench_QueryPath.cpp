// The card query as the user waits for it, against a loopback server holding 100,000 cards.
// (a) Export from the action (confirmation, file name, query of every card, the .xlsx written)
//     against, in the same run, the HTTP fetch + decode of the same reply plus bare libxlsxwriter
//     writing the same rows. Goals: within 1.3x; peak memory growth under 2x the reply's
//     transport text plus the table.
// (b) The search run ten times with a 100,000-row reply into the same grid: time per query and
//     memory after each. Goal: the tenth within 1.1x of the first in time and memory.
// The server lives in this process; each contender runs in a child process of its own, so its
// peak memory is its own.
//   bench_query_path [cards] [runs] [fetch]                            all, or the fetch alone
//   bench_query_path export|fetch|bare|requery <port> <cards> [file]   one contender
#include "bench/BareXlsx.h"
#include "bench/BenchMemory.h"
#include "bench/query/BenchCardServer.h"
#include "bench/query/BenchUserSide.h"
#include "core/office/LumoExcelLayouts.h"
#include "core/office/LumoExcelOperation.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/CardQueryGrid.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::kCardUser;
using TUserSide = bench::TCardQueryUser;

// Every card as the frames fetch them for an export, decoded into a card table.
std::unique_ptr<platform::TMemTableEh> FetchAll() {
    // The returned pointer owns the table, so the contender decides how long the decoded rows stay
    // in memory: RunFetch keeps them alive while it measures, RunBare frees them before its clock
    // starts.
    std::unique_ptr<platform::TMemTableEh> table(CardQueryGrid::NewCardTable(nullptr, "mtAllCards"));
    TLumoDataQueryManager manager;
    int total = 0;
    manager.QueryCardsByOwnerUserId(false, kCardUser, QString(), QString(), QString(), QString(), true, -1,
                                    std::numeric_limits<int>::max(), *table, total);
    return table;
}

// The frame and the prompt script exist before the memory and the clock are read, so neither the
// frame's construction nor its memory is charged to the export.
int RunExport(const QString& AFile) {
    TUserSide user;
    // The scripted answers must be in place before the action fires: IDYES for the confirmation,
    // then AFile for the file name. Without them nobody would answer the prompts of this
    // unattended run.
    TLumoPromptScript prompts({IDYES});
    prompts.AddFileName(AFile);
    const double before = bench::RssMb();
    QElapsedTimer t;
    t.start();
    user.Frame->acExport()->trigger();
    const double seconds = t.nsecsElapsed() / 1e9;
    // RunChild parses this line, so a pair must stay "key=value" without inner blanks and be
    // parted from the next by a space; the keys are the ones Repeat and RunAll look up.
    std::printf("seconds=%.6f peak_mb=%.1f before_mb=%.1f rows=%d\n", seconds, bench::PeakRssMb(), before,
                user.Frame->mtAllCards()->RecordCount());
    // The prompt texts go to stderr because stdout is parsed for figures. The parent reads stderr
    // only when the child fails.
    std::fprintf(stderr, "%s\n", qPrintable(prompts.Messages().join(u" | ")));
    return 0;
}

// The table's own size is the heap in use after the fetch less the heap before it, so the table
// has to be alive when the line is printed. PrintFetchMemory later takes that size off the peak
// growth to see what the fetch held besides its result.
int RunFetch() {
    const double heapBefore = bench::HeapInUseMb();
    const double before = bench::RssMb();
    QElapsedTimer t;
    t.start();
    const auto table = FetchAll();
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("seconds=%.6f peak_mb=%.1f before_mb=%.1f table_mb=%.1f rows=%d\n", seconds, bench::PeakRssMb(), before,
                bench::HeapInUseMb() - heapBefore, table->RecordCount());
    return 0;
}

// The export's cells of the decoded rows, worked out before the clock starts.
using TCell = bench::TBareCell;

// Gives one cell under its column's rule; a default TCell is a blank cell. The field is looked up
// by name for every cell, which costs nothing in the result because RunBare calls this before its
// clock starts.
TCell CellOf(const platform::TMemTableEh& ATable, int ARow, const TLumoExcelColumn& AColumn) {
    using R = TLumoExcelCellRule;
    const int field = ATable.FieldByName(QString::fromLatin1(AColumn.Field));
    const bool null = ATable.IsNull(ARow, field);
    auto text = [](const QString& s) { return s.isEmpty() ? TCell{} : TCell{TCell::Text, s.toStdString(), 0}; };
    auto date = [](double d) { return TCell{TCell::Date, {}, d}; };
    switch (AColumn.Rule) {
    case R::Name:
        return text(null ? QString() : AColumn.Names(ATable.AsInteger(ARow, field)));
    case R::DateTimeOrEmpty:
        return null ? TCell{} : date(ATable.AsFloat(ARow, field));
    case R::DateTimeOrDefault:
        // Unlike the other two date rules, a null here still writes a date cell, with this fixed
        // value.
        return date(null ? 43830.99999 : ATable.AsFloat(ARow, field));
    case R::DateTimeIfSet:
        // Null and values under 0.1 both count as not set: 0 gives a blank cell, 43000.5 gives a
        // date.
        return null || ATable.AsFloat(ARow, field) < 0.1 ? TCell{} : date(ATable.AsFloat(ARow, field));
    case R::ReplenishFlag:
        // Only the lowest bit decides: 1 and 3 give the first text, 0 and 2 the second.
        return text(ATable.AsInteger(ARow, field) & 1 ? QStringLiteral("可补锁") : QStringLiteral("不可补锁"));
    case R::ReturnFlag:
        return text(ATable.AsInteger(ARow, field) ? QStringLiteral("已退锁") : QString());
    default:
        return text(ATable.AsString(ARow, field));
    }
}

// Measures the writing alone: fetching, decoding and working out the cells all happen before the
// clock starts. It uses the etCardQueryExport layout for headings, widths and cell rules.
int RunBare(const QString& AFile) {
    const std::vector<TLumoExcelColumn>& layout = LumoExcelDataSetLayout(etCardQueryExport);
    std::vector<std::string> headings;
    std::vector<double> widths;
    for (const TLumoExcelColumn& column : layout) {
        headings.push_back(column.Heading.toStdString());
        widths.push_back(column.Width);
    }
    std::vector<TCell> cells;
    int rows = 0;
    {
        // This scope frees the table before the timed write, leaving only the finished cells in
        // memory.
        const auto table = FetchAll();
        rows = table->RecordCount();
        // Cells lie row after row, one per layout column, blanks included: with 3 columns, row 2,
        // column 1 (from 0) is at 2 * 3 + 1 = 7. Skipping a blank cell would shift all that
        // follow. The cast comes before the product so that it is not computed in int.
        cells.reserve(std::size_t(rows) * layout.size());
        for (int row = 0; row < rows; ++row)
            for (const TLumoExcelColumn& column : layout)
                cells.push_back(CellOf(*table, row, column));
    }
    QElapsedTimer t;
    t.start();
    if (!bench::WriteBareXlsx(AFile, headings, widths, cells))
        return 1;
    std::printf("seconds=%.6f peak_mb=%.1f rows=%d\n", t.nsecsElapsed() / 1e9, bench::PeakRssMb(), rows);
    return 0;
}

// One frame and one grid serve all the queries, so whatever a search leaves behind shows as growth
// in the later lines. A fresh frame per query would hide it.
int RunRequery(int ATimes) {
    TUserSide user;
    TLumoDBGrid* grid = user.Frame->dgCards();
    for (int i = 1; i <= ATimes; ++i) {
        QElapsedTimer t;
        t.start();
        user.Frame->acSearch()->trigger();
        // repaint() paints within the timed span; update() would only queue the painting for an
        // event loop this function never runs.
        grid->viewport()->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("query=%d ms=%.1f heap_mb=%.1f rss_mb=%.1f rows=%d\n", i, ms, bench::HeapInUseMb(), bench::RssMb(),
                    user.Frame->mtCards()->RecordCount());
    }
    return 0;
}

// One child run: its "key=value" lines, each line's pairs merged into one map per line.
struct TChild {
    // Stays false when the child fails, and also when it exits normally without printing a single
    // pair.
    bool Ok = false;
    QList<QMap<QByteArray, double>> Lines;
    QString Error;
};

// Starts this same executable with a contender's arguments and collects its figures. The wait has
// no time limit, so a child that hangs holds up the whole benchmark.
TChild RunChild(const QStringList& AArgs) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), AArgs);
    TChild child;
    // The exit status is tested before the exit code because the code means nothing after a crash.
    // The message kept is the end of stderr, at most 400 characters.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        child.Error = QString::fromUtf8(p.readAllStandardError()).trimmed().right(400);
        return child;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        QMap<QByteArray, double> pairs;
        for (const QByteArray& part : line.split(' ')) {
            const qsizetype eq = part.indexOf('=');
            // A part without "=" or with nothing before it is ignored. "seconds=1.25 rows=1000"
            // gives seconds 1.25 and rows 1000; a value that is no number becomes 0.
            if (eq > 0)
                pairs.insert(part.left(eq), part.mid(eq + 1).toDouble());
        }
        // The empty piece after the last line break yields no pairs and must not become a line,
        // since callers take the last entry as figures.
        if (!pairs.isEmpty())
            child.Lines.append(pairs);
    }
    child.Ok = !child.Lines.isEmpty();
    return child;
}

// Several runs of one contender: the fastest run's figures, with the range of times seen.
struct TRuns {
    bool Ok = false;
    QMap<QByteArray, double> Best;
    double Slowest = 0;
    // The largest peak over all runs, so it may come from another run than Best.
    double PeakMb = 0;
};

// One failed run discards the whole series: the empty result has Ok false, as it also has for zero
// runs.
TRuns Repeat(const QStringList& AArgs, int ARuns) {
    TRuns runs;
    for (int i = 0; i < ARuns; ++i) {
        const TChild child = RunChild(AArgs);
        if (!child.Ok) {
            std::printf("  %s failed: %s\n", qPrintable(AArgs.first()), qPrintable(child.Error));
            return {};
        }
        const QMap<QByteArray, double>& r = child.Lines.last();
        // The first run is taken unconditionally, because an empty Best reads as 0 seconds and no
        // run could beat it. Times of 1.3, 1.1 and 1.5 leave Best at 1.1 and Slowest at 1.5.
        if (!runs.Ok || r.value("seconds") < runs.Best.value("seconds"))
            runs.Best = r;
        runs.Slowest = std::max(runs.Slowest, r.value("seconds"));
        runs.PeakMb = std::max(runs.PeakMb, r.value("peak_mb"));
        runs.Ok = true;
    }
    return runs;
}

void PrintRuns(const char* AName, const TRuns& ARuns) {
    std::printf("  %-36s %7.3f s (%.3f-%.3f)  %7.1f MB peak\n", AName, ARuns.Best.value("seconds"),
                ARuns.Best.value("seconds"), ARuns.Slowest, ARuns.PeakMb);
}

// What the fetch held at its peak beside the table it filled, in reply sizes.
void PrintFetchMemory(const TRuns& AFetch, double AReplyMb) {
    const double tableMb = AFetch.Best.value("table_mb");
    // With a growth of 110 MB, a table of 60 MB and a reply of 40 MB, the line below reports (110
    // - 60) / 40 = 1.25x.
    const double growth = AFetch.PeakMb - AFetch.Best.value("before_mb");
    std::printf("  fetch peak growth %.1f MB: table %.1f MB + %.2fx the reply (goal: under 2x)\n", growth, tableMb,
                (growth - tableMb) / AReplyMb);
}

// AOnlyFetch: the fetch and its memory alone (for replies too large to export in good time).
int RunAll(int ACards, int ARuns, bool AOnlyFetch) {
    // This server has to answer while RunChild blocks the current thread, and it must outlive
    // every child started with its port.
    TBenchCardServer server(ACards);
    const QString port = QString::number(server.Port());
    const QString cards = QString::number(ACards);
    const double replyMb = server.FullReplySize() / (1024.0 * 1024.0);
    QTemporaryDir dir;
    std::printf("Card query path against a loopback server holding %d cards (reply %.1f MB), best of %d runs\n", ACards,
                replyMb, ARuns);
    const TRuns fetch = Repeat({"fetch", port, cards}, ARuns);
    {
        // The second server lives only for this block, so it is gone before the export and the
        // searches are measured.
        TBenchCardServer escaping(ACards, true);
        const TRuns escaped = Repeat({"fetch", QString::number(escaping.Port()), cards}, ARuns);
        if (!fetch.Ok || !escaped.Ok)
            return 1;
        PrintRuns("fetch + decode", fetch);
        PrintFetchMemory(fetch, replyMb);
        const double escapedMb = escaping.FullReplySize() / (1024.0 * 1024.0);
        std::printf("  the cards with a question in every remark, every \"/\" escaped (reply %.1f MB):\n", escapedMb);
        PrintRuns("fetch + decode", escaped);
        PrintFetchMemory(escaped, escapedMb);
    }
    if (AOnlyFetch)
        return 0;
    const TRuns bare = Repeat({"bare", port, cards, dir.filePath("bare.xlsx")}, ARuns);
    const TRuns ours = Repeat({"export", port, cards, dir.filePath("ours.xlsx")}, ARuns);
    if (!fetch.Ok || !bare.Ok || !ours.Ok)
        return 1;
    PrintRuns("bare libxlsxwriter (write only)", bare);
    PrintRuns("export from the action", ours);
    // The floor adds the fastest fetch to the fastest bare write: 1.0 s and 0.8 s make 1.8 s, so
    // an export of 2.16 s prints 1.20x.
    const double floor = fetch.Best.value("seconds") + bare.Best.value("seconds");
    std::printf("  export / (fetch + decode + bare): %.2fx (goal: within 1.3x), %d rows, files %lld and %lld bytes\n",
                ours.Best.value("seconds") / floor, int(ours.Best.value("rows")),
                QFile(dir.filePath("ours.xlsx")).size(), QFile(dir.filePath("bare.xlsx")).size());
    const double tableMb = fetch.Best.value("table_mb");
    // A result below 1.00x of the bound meets the memory goal: a reply of 40 MB and a table of 60
    // MB allow 200 MB, so a growth of 150 MB prints 0.75x.
    const double growth = ours.PeakMb - ours.Best.value("before_mb");
    std::printf(
        "  export peak growth %.1f MB against 2 x (reply %.1f MB + table %.1f MB) = %.1f MB: %.2fx of the bound\n",
        growth, replyMb, tableMb, 2 * (replyMb + tableMb), growth / (2 * (replyMb + tableMb)));

    // Switched on only after the fetch and export series, so those ran against the server's normal
    // paging; the searches below are meant to get all cards in one reply.
    server.SetFullPages(true);
    std::printf("Search ten times, a %d-row reply into the same grid\n", ACards);
    // One run fewer than the other series, but at least one: 3 gives 2, and 1 gives 1.
    for (int run = 1; run <= std::max(1, ARuns - 1); ++run) {
        const TChild child = RunChild({"requery", port, cards});
        if (!child.Ok) {
            std::printf("  requery failed: %s\n", qPrintable(child.Error));
            return 1;
        }
        std::printf("  run %d:", run);
        for (const auto& line : child.Lines)
            std::printf(" %.0fms/%.0fMB", line.value("ms"), line.value("heap_mb"));
        // Each line is one query in order, so first and last are the first and the tenth search of
        // the same process.
        const auto& first = child.Lines.first();
        const auto& last = child.Lines.last();
        std::printf("\n    tenth / first: time %.2fx, heap %.2fx, rss %.2fx (goal: within 1.1x)\n",
                    last.value("ms") / first.value("ms"), last.value("heap_mb") / first.value("heap_mb"),
                    last.value("rss_mb") / first.value("rss_mb"));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins, for instance to watch the run on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An exception in a contender ends as text on stderr and exit code 1, which RunChild turns
    // into a failed child with that text as its error.
    try {
        if (args.size() >= 4) {
            // The port has to be set before a runner builds its frame or its query manager.
            bench::ConnectToCardServer(quint16(args[2].toUInt()));
            const QString file = args.size() >= 5 ? args[4] : QString();
            if (args[1] == "export")
                return RunExport(file);
            if (args[1] == "fetch")
                return RunFetch();
            if (args[1] == "bare")
                return RunBare(file);
            if (args[1] == "requery")
                return RunRequery(10);
        }
        const int cards = args.size() >= 2 ? args[1].toInt() : 100000;
        const int runs = args.size() >= 3 ? args[2].toInt() : 3;
        return RunAll(cards, runs, args.size() >= 4 && args[3] == QLatin1String("fetch"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
