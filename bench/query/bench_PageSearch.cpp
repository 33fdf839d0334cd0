// The card query frame's search of one page (20 cards) from a server in another process, against
// the server's own answer to the same request plus the HTTP exchange: the same request, sent and
// its reply read in full by the HTTP client alone, nothing decoded or shown. Beside it, a bare Qt
// grid of the same size and font doing what a minimal grid must on a search: the same exchange,
// the reply decoded as plain JSON, a model reset, resizeColumnsToContents() and the same repaint.
// The search is timed from the action to the grid painted. Each contender runs in a child process
// of its own, turn about, and reports the median of its searches. Measured twice: the same page
// again (the texts the grid showed before), and a new page of cards each time. Goal: the search
// within 2x the exchange. Then the same against the development server program (LumoDevServer)
// in a process of its own, signed in as a user is, on the sample data and on a store where the
// user holds 100,000 cards more: there the anchor is the server's own answer to the very requests
// the frame sent (token and all, recorded through a relay) plus the HTTP exchange, and a new page
// is the pager's next page.
//   bench_query_page [cards] [runs] [searches]
//   bench_query_page devserver [runs] [searches]                        the development server only
//   bench_query_page search|exchange <port> <searches> [request file]   one contender
//   bench_query_page bare <port> <searches> <request file> <width> <height> <font>
//   bench_query_page devsearch <port> <searches> <request file> <sign-in port> <sign-on port> same|next
#include "bench/query/BenchBareGrid.h"
#include "bench/query/BenchCardServer.h"
#include "bench/query/BenchDevServerProgram.h"
#include "bench/query/BenchUserSide.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/query/CardQueryFram.h"
#include "platform/http/HttpClient.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/PageControlFram.h"
#include "tools/loopback/ReplyRelay.h"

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
#include <functional>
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

// The frame's searches, each timed from the action to the grid painted: the search button each
// time, or (ANextPages) the pager's next page after a first search.
std::vector<double> TimedSearches(TCardQueryFrame& AFrame, int ASearches, bool ANextPages) {
    QAction* action = AFrame.acSearch();
    if (ANextPages) {
        AFrame.acSearch()->trigger();
        action = AFrame.PageFrame()->acNextPage();
    }
    std::vector<double> times;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        action->trigger();
        Repaint(AFrame.dgCards());
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return times;
}

// The grid's size and font go last, for the bare grid to take (a font's text may hold blanks).
void PrintSearch(TCardQueryFrame& AFrame, const std::vector<double>& ATimes) {
    TLumoDBGrid* grid = AFrame.dgCards();
    std::printf("ms=%.3f rows=%d pages=%d size=%dx%d font=%s\n", Median(ATimes), AFrame.mtCards()->RecordCount(),
                AFrame.PageFrame()->PageCount(), grid->width(), grid->height(), qPrintable(grid->font().toString()));
}

int RunSearch(int ASearches) {
    bench::TCardQueryUser user;
    PrintSearch(*user.Frame, TimedSearches(*user.Frame, ASearches, false));
    return 0;
}

// The requests as the frame sent them, one after the other: method, target, headers and body.
void SaveRequests(const QList<TRecordedRequest>& ARequests, const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    for (const TRecordedRequest& request : ARequests)
        out << request.Method << request.Target << request.Headers << request.Body;
}

// The saved requests as the HTTP client sends them to the server on APort; none when unreadable.
std::vector<platform::THttpRequest> LoadRequests(quint16 APort, const QString& AFile) {
    QFile file(AFile);
    std::vector<platform::THttpRequest> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    QDataStream in(&file);
    while (!in.atEnd()) {
        TRecordedRequest recorded;
        in >> recorded.Method >> recorded.Target >> recorded.Headers >> recorded.Body;
        requests.push_back(TReplyRelay::ToHttpRequest(recorded, APort));
    }
    return requests;
}

// Signs the sample user "demo" in at the development server as the login window does, and points
// the older API, where the card query goes, at AOlderApi.
void SignInToDevServer(quint16 ACurrentApi, quint16 ASignOn, const QString& AOlderApi) {
    LumoServerEndpoints::SetTestPorts(ACurrentApi, ASignOn);
    LumoUserManagerNew::TLumoUserManager::Instance()->Login(QStringLiteral("demo"), QStringLiteral("demo123"));
    TLumoSessionManager::Instance()->SetLastServer(AOlderApi);
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

// The frame's searches against the development server's older API on AOlderPort. The requests
// they send are first recorded through a relay by a frame of their own doing the same searches,
// and saved in AFile for the anchor; then a new frame talks to the server itself, timed.
int RunDevSearch(quint16 AOlderPort, int ASearches, const QString& AFile, quint16 ACurrentApi, quint16 ASignOn,
                 bool ANextPages) {
    const QString direct = QStringLiteral("http://127.0.0.1:%1").arg(AOlderPort);
    SignInToDevServer(ACurrentApi, ASignOn, direct);
    {
        TReplyRelay relay(AOlderPort);
        TLumoSessionManager::Instance()->SetLastServer(relay.Url());
        bench::TCardQueryUser user;
        const qsizetype before = relay.Requests("/data/owner/card").size();
        TimedSearches(*user.Frame, ASearches, ANextPages);
        // Only the timed actions' requests: not the first search that the pages start from.
        QList<TRecordedRequest> sent = relay.Requests("/data/owner/card");
        sent = sent.mid(before + (ANextPages ? 1 : 0));
        if (sent.size() != ASearches)
            return 1;
        SaveRequests(sent, AFile);
    }
    TLumoSessionManager::Instance()->SetLastServer(direct);
    bench::TCardQueryUser user;
    PrintSearch(*user.Frame, TimedSearches(*user.Frame, ASearches, ANextPages));
    return 0;
}

int RunExchange(quint16 APort, int ASearches, const QString& AFile) {
    const std::vector<platform::THttpRequest> requests = LoadRequests(APort, AFile);
    if (requests.empty())
        return 1;
    std::vector<double> times;
    qsizetype bytes = 0;
    for (int i = 0; i < ASearches; ++i) {
        QElapsedTimer t;
        t.start();
        const platform::THttpResponse reply = platform::THttpClient::Send(requests[size_t(i) % requests.size()]);
        times.push_back(t.nsecsElapsed() / 1e6);
        bytes = reply.Body.size();
        if (reply.Status != 200)
            return 1;
    }
    std::printf("ms=%.3f bytes=%lld\n", Median(times), static_cast<long long>(bytes));
    return 0;
}

int RunBare(quint16 APort, int ASearches, const QString& AFile, QSize ASize, const QString& AFont) {
    const std::vector<platform::THttpRequest> requests = LoadRequests(APort, AFile);
    if (requests.empty())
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
        const platform::THttpResponse reply = platform::THttpClient::Send(requests[size_t(i) % requests.size()]);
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

// The field AKey ("ms=", "size=", ...) of a child's output, empty when it has none: up to the next
// blank, or to the end for the last field (the grid's font, whose text may hold blanks).
QByteArray Value(const QByteArray& AOutput, const char* AKey) {
    const qsizetype at = AOutput.indexOf(AKey);
    if (at < 0)
        return {};
    const qsizetype from = at + qsizetype(qstrlen(AKey));
    const qsizetype blank = AOutput.indexOf(' ', from);
    const bool last = blank < 0 || AOutput.indexOf('=', blank) < 0;
    return last ? AOutput.mid(from) : AOutput.mid(from, blank - from);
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
    const QByteArray ms = Value(AOutput, "ms=");
    return ms.isEmpty() ? -1 : ms.toDouble();
}

// The bare grid's arguments from the search child's output: its grid's size and font.
QStringList BareGridArgs(const QByteArray& ASearchOutput) {
    const QList<QByteArray> wh = Value(ASearchOutput, "size=").split('x');
    const QByteArray font = Value(ASearchOutput, "font=");
    if (wh.size() != 2 || font.isEmpty())
        return {};
    return {QString::fromLatin1(wh[0]), QString::fromLatin1(wh[1]), QString::fromUtf8(font)};
}

// The median figures of the three contenders over the runs, taken turn about: the search child
// with ASearchArgs, then the exchange and the bare grid on AAnchorPort with the requests in
// ARequestFile, which ARecord saves after each search child unless that child saved them.
// ASearchOutput: the last search child's output.
bool Compare(const QStringList& ASearchArgs, quint16 AAnchorPort, const QString& ARequestFile,
             const std::function<void()>& ARecord, int ARuns, QByteArray& ASearchOutput) {
    const QString port = QString::number(AAnchorPort);
    const QString searches = ASearchArgs.value(2);
    std::vector<double> search, exchange, bare;
    QByteArray output;
    for (int run = 0; run < ARuns; ++run) {
        const double ours = RunChild(ASearchArgs, output);
        if (ours < 0)
            return false;
        ASearchOutput = output;
        const QStringList grid = BareGridArgs(output);
        if (grid.isEmpty())
            return false;
        if (ARecord)
            ARecord();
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
    const double ourSearch = Median(search);
    const double anchor = Median(exchange);
    const double bareQt = Median(bare);
    std::printf("    median: search %.2f ms, server answer + HTTP exchange %.2f ms: %.2fx (goal: within 2x); "
                "bare Qt grid %.2f ms: %.2fx\n",
                ourSearch, anchor, ourSearch / anchor, bareQt, ourSearch / bareQt);
    return true;
}

int RunAll(int ACards, int ARuns, int ASearches) {
    TBenchCardServer server(ACards);
    QTemporaryDir dir;
    const QString requestFile = dir.filePath("request.bin");
    std::printf("Search of a page of the card query (%d cards on the server), median of %d searches a run, %d runs\n",
                ACards, ASearches, ARuns);
    const QStringList search = {"search", QString::number(server.Port()), QString::number(ASearches)};
    const auto record = [&] {
        if (!QFile::exists(requestFile))
            SaveRequests({server.LastRequest()}, requestFile);
    };
    QByteArray output;
    std::printf("  the same page again:\n");
    if (!Compare(search, server.Port(), requestFile, record, ARuns, output))
        return 1;
    std::printf("  a new page of cards each time:\n");
    server.SetShiftingPages(true);
    return Compare(search, server.Port(), requestFile, record, ARuns, output) ? 0 : 1;
}

// The pages the search child's frame offered.
int Pages(const QByteArray& ASearchOutput) { return Value(ASearchOutput, "pages=").toInt(); }

// The development server program on one store: the same page again, and the next page each
// time when the store holds pages enough.
bool CompareOnDevServer(const QString& AStoreFile, int ARuns, int ASearches) {
    TBenchDevServerProgram program(AStoreFile);
    if (!program.Start()) {
        std::printf("  the development server did not start: %s\n", qPrintable(program.Error()));
        return false;
    }
    const TBenchDevServerProgram::TPorts ports = program.Ports();
    QTemporaryDir dir;
    const QString requestFile = dir.filePath("request.bin");
    const auto search = [&](const char* APaging) {
        return QStringList{"devsearch", QString::number(ports.OlderApi),   QString::number(ASearches),
                           requestFile, QString::number(ports.CurrentApi), QString::number(ports.SignOn),
                           APaging};
    };
    QByteArray output;
    std::printf("  the same page again (page 1):\n");
    if (!Compare(search("same"), ports.OlderApi, requestFile, {}, ARuns, output))
        return false;
    const int pages = Pages(output);
    std::printf("    (the frame lists %d page(s) of 20 cards)\n", pages);
    if (pages <= ASearches) {
        std::printf("  a new page each time: the store holds too few pages\n");
        return true;
    }
    std::printf("  a new page each time (the pager's next page, pages 2 to %d):\n", ASearches + 1);
    return Compare(search("next"), ports.OlderApi, requestFile, {}, ARuns, output);
}

int RunOnDevServer(int ARuns, int ASearches) {
    constexpr int kUser = 1001; // demo, who signs in
    constexpr int kCards = 100000;
    std::printf("Search of a page of the card query from the development server program, signed in as demo, "
                "median of %d searches a run, %d runs\n",
                ASearches, ARuns);
    std::printf(" on the sample data:\n");
    if (!CompareOnDevServer({}, ARuns, ASearches))
        return 1;
    QTemporaryDir dir;
    const QString storeFile = dir.filePath("store.db");
    TBenchDevServerProgram::PrepareStore(storeFile, kUser, kCards);
    std::printf(" on a store where demo holds %d cards more:\n", kCards);
    return CompareOnDevServer(storeFile, ARuns, ASearches) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 8 && args[1] == "devsearch")
            return RunDevSearch(quint16(args[2].toUInt()), args[3].toInt(), args[4], quint16(args[5].toUInt()),
                                quint16(args[6].toUInt()), args[7] == "next");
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
        if (args.size() >= 2 && args[1] == "devserver")
            return RunOnDevServer(args.size() >= 3 ? args[2].toInt() : 5, args.size() >= 4 ? args[3].toInt() : 30);
        const int cards = args.size() >= 2 ? args[1].toInt() : 100000;
        const int runs = args.size() >= 3 ? args[2].toInt() : 5;
        const int searches = args.size() >= 4 ? args[3].toInt() : 30;
        if (RunAll(cards, runs, searches) != 0)
            return 1;
        return RunOnDevServer(runs, searches);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
