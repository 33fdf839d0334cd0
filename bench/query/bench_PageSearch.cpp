// The card query frame's search of one page (20 cards) from a server in another process, against
// the server's own answer to the same request plus the HTTP exchange: the same request, sent and
// its reply read in full by the HTTP client alone, nothing decoded or shown. The search is timed
// from the action to the grid painted. Each contender runs in a child process of its own, turn
// about, and reports the median of its searches. Measured twice: the same page again (the texts
// the grid showed before), and a new page of cards each time. Goal: the search within 2x the
// exchange.
//   bench_query_page [cards] [runs] [searches]
//   bench_query_page search|exchange <port> <searches> [request file]   one contender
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

int RunSearch(int ASearches) {
    bench::TCardQueryUser user;
    TLumoDBGrid* grid = user.Frame->dgCards();
    std::vector<double> times;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        user.Frame->acSearch()->trigger();
        grid->viewport()->repaint();
        grid->horizontalHeader()->viewport()->repaint();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("ms=%.3f rows=%d\n", Median(times), user.Frame->mtCards()->RecordCount());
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

int RunExchange(quint16 APort, int ASearches, const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QDataStream in(&file);
    TRecordedRequest recorded;
    in >> recorded.Method >> recorded.Target >> recorded.Headers >> recorded.Body;
    platform::THttpRequest request;
    request.Method = recorded.Method;
    request.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(APort).arg(QString::fromLatin1(recorded.Target));
    for (const auto& header : recorded.Headers)
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0 &&
            header.first.compare("Host", Qt::CaseInsensitive) != 0)
            request.Headers.append(header);
    request.Body = recorded.Body;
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

// The median figures of both contenders over the runs, taken turn about.
bool Compare(TBenchCardServer& AServer, const QString& ARequestFile, int ARuns, int ASearches, double& ASearch,
             double& AExchange) {
    const QString port = QString::number(AServer.Port());
    const QString searches = QString::number(ASearches);
    std::vector<double> search, exchange;
    QByteArray output;
    for (int run = 0; run < ARuns; ++run) {
        const double ours = RunChild({"search", port, searches}, output);
        if (ours < 0)
            return false;
        if (!QFile::exists(ARequestFile))
            SaveRequest(AServer.LastRequest(), ARequestFile);
        const double anchor = RunChild({"exchange", port, searches, ARequestFile}, output);
        if (anchor < 0)
            return false;
        search.push_back(ours);
        exchange.push_back(anchor);
        std::printf("    run %d: search %.2f ms, exchange %.2f ms (%s)\n", run + 1, ours, anchor, output.constData());
    }
    ASearch = Median(search);
    AExchange = Median(exchange);
    std::printf("    median: search %.2f ms, server answer + HTTP exchange %.2f ms: %.2fx (goal: within 2x)\n", ASearch,
                AExchange, ASearch / AExchange);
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
        if (args.size() >= 4 && (args[1] == "search" || args[1] == "exchange")) {
            const quint16 port = quint16(args[2].toUInt());
            bench::ConnectToCardServer(port);
            if (args[1] == "search")
                return RunSearch(args[3].toInt());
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
