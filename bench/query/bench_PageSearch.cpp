// The card query frame's search of one page (20 cards) from a server in another process, against
// the server's own answer to the same request plus the HTTP exchange: the same request, sent and
// its reply read in full by the HTTP client alone, nothing decoded or shown. Beside it, a bare Qt
// grid of the same size and font doing what a minimal grid must on a search: the same exchange,
// the reply decoded as plain JSON, a model reset, resizeColumnsToContents() and the same repaint.
// The search is timed from the action to the grid painted. Each contender runs in a child process
// of its own, turn about, and reports the median of its searches. Measured twice: the same page
// again (the texts the grid showed before), and a new page of cards each time. Goal: the search
// within 2x the exchange.
//   bench_query_page [cards] [runs] [searches]
//   bench_query_page search|exchange <port> <searches> [request file]   one contender
//   bench_query_page bare <port> <searches> <request file> <width> <height> <font>
#include "bench/query/BenchBareGrid.h"
#include "bench/query/BenchCardServer.h"
#include "bench/query/BenchUserSide.h"
#include "modules/query/CardQueryFram.h"
#include "platform/http/HttpClient.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? 0 : AValues[AValues.size() / 2];
}

// Both grids are painted the same way: cells and titles at once, as a visible window is.
void Repaint(QTableView* AView) {
    AView->viewport()->repaint();
    AView->horizontalHeader()->viewport()->repaint();
}

// The grid's size and font go last, for the bare grid to take (a font's text may hold blanks).
int RunSearch(int ASearches) {
    bench::TCardQueryUser user;
    TLumoDBGrid* grid = user.Frame->dgCards();
    std::vector<double> times;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        user.Frame->acSearch()->trigger();
        Repaint(grid);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("ms=%.3f rows=%d size=%dx%d font=%s\n", Median(times), user.Frame->mtCards()->RecordCount(),
                grid->width(), grid->height(), qPrintable(grid->font().toString()));
    return 0;
}

// The request as the frame sent it: method, target, headers and body.
void SaveRequest(const TRecordedRequest& ARequest, const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out << ARequest.Method << ARequest.Target << ARequest.Headers << ARequest.Body;
}

// The saved request as the HTTP client sends it to the server on APort.
bool LoadRequest(quint16 APort, const QString& AFile, platform::THttpRequest& ARequest) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    TRecordedRequest recorded;
    in >> recorded.Method >> recorded.Target >> recorded.Headers >> recorded.Body;
    ARequest.Method = recorded.Method;
    ARequest.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(APort).arg(QString::fromLatin1(recorded.Target));
    for (const auto& header : recorded.Headers)
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0 &&
            header.first.compare("Host", Qt::CaseInsensitive) != 0)
            ARequest.Headers.append(header);
    ARequest.Body = recorded.Body;
    return true;
}

int RunExchange(quint16 APort, int ASearches, const QString& AFile) {
    platform::THttpRequest request;
    if (!LoadRequest(APort, AFile, request))
        return 1;
    std::vector<double> times;
    qsizetype bytes = 0;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        const platform::THttpResponse reply = platform::THttpClient::Send(request);
        times.push_back(t.nsecsElapsed() / 1e6);
        bytes = reply.Body.size();
        if (reply.Status != 200)
            return 1;
    }
    std::printf("ms=%.3f bytes=%lld\n", Median(times), static_cast<long long>(bytes));
    return 0;
}

int RunBare(quint16 APort, int ASearches, const QString& AFile, QSize ASize, const QString& AFont) {
    platform::THttpRequest request;
    if (!LoadRequest(APort, AFile, request))
        return 1;
    QFont font;
    if (!font.fromString(AFont))
        return 1;
    QApplication::setFont(font);
    bench::TBareCardGrid grid(ASize);
    // The whole search, and its steps: the exchange, the decode with the model reset, the fit.
    std::vector<double> times, exchanges, decodes, fits;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        const platform::THttpResponse reply = platform::THttpClient::Send(request);
        const qint64 exchanged = t.nsecsElapsed();
        if (reply.Status != 200 || !grid.Model.Load(reply.Body))
            return 1;
        const qint64 decoded = t.nsecsElapsed();
        grid.View->resizeColumnsToContents();
        const qint64 fitted = t.nsecsElapsed();
        Repaint(grid.View.get());
        times.push_back(t.nsecsElapsed() / 1e6);
        exchanges.push_back(exchanged / 1e6);
        decodes.push_back((decoded - exchanged) / 1e6);
        fits.push_back((fitted - decoded) / 1e6);
    }
    std::printf("ms=%.3f exchange=%.3f decode=%.3f fit=%.3f rows=%d columns=%d\n", Median(times), Median(exchanges),
                Median(decodes), Median(fits), grid.Model.rowCount(), grid.Model.columnCount());
    return 0;
}

// A child's figure, or a negative number when it failed.
double RunChild(const QStringList& AArgs, QByteArray& AOutput) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), AArgs);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  %s failed: %s\n", qPrintable(AArgs.first()), p.readAllStandardError().right(400).constData());
        return -1;
    }
    AOutput = p.readAllStandardOutput().trimmed();
    const qsizetype at = AOutput.indexOf("ms=");
    return at < 0 ? -1 : AOutput.mid(at + 3, AOutput.indexOf(' ', at) - at - 3).toDouble();
}

// The bare grid's arguments from the search child's output: its grid's size and font.
QStringList BareGridArgs(const QByteArray& ASearchOutput) {
    const qsizetype size = ASearchOutput.indexOf("size=");
    const qsizetype font = ASearchOutput.indexOf("font=");
    if (size < 0 || font < 0)
        return {};
    const QList<QByteArray> wh = ASearchOutput.mid(size + 5, ASearchOutput.indexOf(' ', size) - size - 5).split('x');
    if (wh.size() != 2)
        return {};
    return {QString::fromLatin1(wh[0]), QString::fromLatin1(wh[1]), QString::fromUtf8(ASearchOutput.mid(font + 5))};
}

// The median figures of the three contenders over the runs, taken turn about.
bool Compare(TBenchCardServer& AServer, const QString& ARequestFile, int ARuns, int ASearches, double& ASearch,
             double& AExchange) {
    const QString port = QString::number(AServer.Port());
    const QString searches = QString::number(ASearches);
    std::vector<double> search, exchange, bare;
    QByteArray output;
    for (int run = 0; run < ARuns; ++run) {
        const double ours = RunChild({"search", port, searches}, output);
        if (ours < 0)
            return false;
        const QStringList grid = BareGridArgs(output);
        if (grid.isEmpty())
            return false;
        if (!QFile::exists(ARequestFile))
            SaveRequest(AServer.LastRequest(), ARequestFile);
        const double anchor = RunChild({"exchange", port, searches, ARequestFile}, output);
        if (anchor < 0)
            return false;
        const QByteArray exchanged = output;
        const double qt = RunChild(QStringList{"bare", port, searches, ARequestFile} + grid, output);
        if (qt < 0)
            return false;
        search.push_back(ours);
        exchange.push_back(anchor);
        bare.push_back(qt);
        std::printf("    run %d: search %.2f ms, exchange %.2f ms (%s), bare Qt grid %.2f ms (%s)\n", run + 1, ours,
                    anchor, exchanged.constData(), qt, output.constData());
    }
    ASearch = Median(search);
    AExchange = Median(exchange);
    const double bareQt = Median(bare);
    std::printf("    median: search %.2f ms, server answer + HTTP exchange %.2f ms: %.2fx (goal: within 2x); "
                "bare Qt grid %.2f ms: %.2fx\n",
                ASearch, AExchange, ASearch / AExchange, bareQt, ASearch / bareQt);
    return true;
}

int RunAll(int ACards, int ARuns, int ASearches) {
    TBenchCardServer server(ACards);
    QTemporaryDir dir;
    const QString requestFile = dir.filePath("request.bin");
    std::printf("Search of a page of the card query (%d cards on the server), median of %d searches a run, %d runs\n",
                ACards, ASearches, ARuns);
    double search = 0, exchange = 0;
    std::printf("  the same page again:\n");
    if (!Compare(server, requestFile, ARuns, ASearches, search, exchange))
        return 1;
    std::printf("  a new page of cards each time:\n");
    server.SetShiftingPages(true);
    return Compare(server, requestFile, ARuns, ASearches, search, exchange) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 4 && (args[1] == "search" || args[1] == "exchange" || args[1] == "bare")) {
            const quint16 port = quint16(args[2].toUInt());
            bench::ConnectToCardServer(port);
            if (args[1] == "search")
                return RunSearch(args[3].toInt());
            if (args[1] == "bare")
                return args.size() < 8
                           ? 1
                           : RunBare(port, args[3].toInt(), args[4], QSize(args[5].toInt(), args[6].toInt()), args[7]);
            return RunExchange(port, args[3].toInt(), args.value(4));
        }
        const int cards = args.size() >= 2 ? args[1].toInt() : 100000;
        const int runs = args.size() >= 3 ? args[2].toInt() : 5;
        const int searches = args.size() >= 4 ? args[3].toInt() : 30;
        return RunAll(cards, runs, searches);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
