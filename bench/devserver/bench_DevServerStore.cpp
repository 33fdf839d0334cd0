// The development server's store under load, on a store file (--db) as a kept server runs:
// (a) a decision that moves 100 cards (a hand-over taken into use) with many stored cards, and the
// filing before it; (b) one page of the card query of a holder of 100,000 cards answered for 1 and
// for 8 clients at once, in queries per second (run it as `taskset -c 0,1 bench_devserver_store` for two cores); (c) the
// every-card reply (page -1) of a holder of 100,000 cards, beside the sqlite3 shell's SELECT of the
// same rows when the shell is installed, the two taken in turns so that both meet the same load of
// a shared machine. Times are the median and the slowest, in milliseconds; the page queries also
// give the processor time and the page faults one query takes, which the machine's other work does
// not change.
//   bench_devserver_store [cards] [runs] [parts, of "abc"]
#include "bench/devserver/BenchCardFill.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/http/HttpClient.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

struct TFigure {
    double Median = 0;
    double Slowest = 0;
};

TFigure Figure(std::vector<double> ATimes) {
    std::sort(ATimes.begin(), ATimes.end());
    return {ATimes[ATimes.size() / 2], ATimes.back()};
}

// What the whole process (every thread) has used so far: processor time, user and system, in
// milliseconds, and page faults, which a virtual machine makes dear.
struct TUsage {
    double ProcessorMs = 0;
    double Faults = 0;
};

TUsage Used() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& ATime) { return double(ATime.tv_sec) * 1e3 + double(ATime.tv_usec) / 1e3; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), double(usage.ru_minflt + usage.ru_majflt)};
}

template <class F> double Ms(F AWork) {
    QElapsedTimer timer;
    timer.start();
    AWork();
    return double(timer.nsecsElapsed()) / 1e6;
}

platform::THttpResponse Post(quint16 APort, const QString& APath, const json& ABody, const QByteArray& AToken = {}) {
    const bool current = APath.startsWith(QLatin1String("api/"));
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = current ? QStringLiteral("http://127.0.0.1:%1/%2").arg(APort).arg(APath)
                          : QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/%2").arg(APort).arg(APath);
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
    json body = ABody;
    if (!AToken.isEmpty()) {
        // The older API carries the token in a header of its own and in the body.
        request.Headers.append(
            qMakePair(current ? QByteArrayLiteral("Authorization-basic") : QByteArrayLiteral("Access-Token"), AToken));
        if (!current)
            body["Token"] = AToken.toStdString();
    }
    request.Body = EncodeTransportText(body);
    return platform::THttpClient::Send(request);
}

QByteArray SignIn(const TLumoDevServer& AServer, const char* AUser) {
    const json reply = DecodeTransportText(Post(AServer.CurrentApiPort(), QStringLiteral("api/v1/user/login"),
                                                {{"UserName", AUser}, {"PassWord", "demo123"}})
                                               .Body);
    return QByteArray::fromStdString(reply.value("AccessToken", ""));
}

bool Result(const platform::THttpResponse& AResponse) {
    return AResponse.Status == 200 && DecodeTransportText(AResponse.Body).value("Result", false);
}

const char* const kCardColumns =
    "id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, country_id, country_name, "
    "user_id, user_name, department, product_count, init_time, complete_time, sell_date, estimate_return_time, "
    "apply_submit_time, apply_remark, return_card_flag, recover_data";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    const QByteArray parts = argc > 3 ? QByteArray(argv[3]) : QByteArrayLiteral("abc");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
    bench::FillCards(server, 1001, 2000000, cards - 100000);
    bench::FillCards(server, 1005, 4000000, 100000);
    std::printf("store of %d cards in %s\n", cards, qPrintable(file));

    // (a) demo hands 100 of his cards to norights, who takes them into use.
    const QByteArray demo = SignIn(server, "demo");
    const QByteArray norights = SignIn(server, "norights");
    std::vector<double> filings;
    std::vector<double> decisions;
    for (int run = 0; parts.contains('a') && run < runs; ++run) {
        json list = json::array();
        for (int i = 0; i < 100; ++i)
            list.push_back({{"CardID", 2000000 + run * 100 + i}, {"CardState", 3}});
        const std::string number = "JJ-BENCH-" + std::to_string(run);
        const json body = {{"FormActionType", fatSubmit}, {"WorkFlowType", wfHandCard3Apply},
                           {"FormNumber", number},        {"ApplicantId", 1001},
                           {"ApplicantName", "demo"},     {"HandlerId", 1002},
                           {"HandlerName", "norights"},   {"CardList", list}};
        bool filed = false;
        filings.push_back(Ms([&] {
            filed = Result(Post(server.CurrentApiPort(), QStringLiteral("api/v1/apply/handcard"), body, demo));
        }));
        bool decided = false;
        decisions.push_back(Ms([&] {
            decided = Result(Post(server.CurrentApiPort(), QStringLiteral("api/v1/apply/workflow"),
                                  {{"ApplyId", "HC-" + number}, {"ApproverNum", 2}, {"Action", atUse}, {"Remark", ""}},
                                  norights));
        }));
        if (!filed || !decided) {
            std::printf("the hand-over %s was refused\n", number.c_str());
            return 1;
        }
    }
    if (parts.contains('a')) {
        const TFigure filing = Figure(filings);
        const TFigure decision = Figure(decisions);
        std::printf("filing a hand-over of 100 cards: median %.2f ms, slowest %.2f ms\n", filing.Median,
                    filing.Slowest);
        std::printf("taking its 100 cards into use: median %.2f ms, slowest %.2f ms\n", decision.Median,
                    decision.Slowest);
    }

    // (b) page 3 of 20 of wangwu's cards, for 3 s per count of clients, with his token.
    const QByteArray wangwu = SignIn(server, "wangwu");
    const json page = {
        {"UserId", 1005}, {"ListAll", true}, {"CardCondition", ""}, {"CurrentPage", 3}, {"RecordCountPerPage", 20}};
    double single = 0;
    for (int clients : {1, 8}) {
        if (!parts.contains('b'))
            break;
        std::atomic<long long> answered{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        QElapsedTimer timer;
        timer.start();
        const TUsage before = Used();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&] {
                while (!stop)
                    if (Post(server.OlderApiPort(), QStringLiteral("data/owner/card"), page, wangwu).Status == 200)
                        ++answered;
            });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop = true;
        for (std::thread& t : threads)
            t.join();
        const double perSecond = double(answered) * 1000.0 / double(timer.elapsed());
        const TUsage after = Used();
        const double queries = double(std::max(1LL, answered.load()));
        if (clients == 1)
            single = perSecond;
        std::printf("page queries, %d client(s): %.0f queries/s (%.2fx one client); each %.2f ms of processor time "
                    "and %.0f page faults, client and server\n",
                    clients, perSecond, perSecond / single, (after.ProcessorMs - before.ProcessorMs) / queries,
                    (after.Faults - before.Faults) / queries);
    }
    if (!parts.contains('c'))
        return 0;

    // (c) every card of a holder of 100,000 cards, and the shell's SELECT of the same rows after
    // each reply.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString select =
        QStringLiteral("SELECT %1 FROM t_card WHERE user_id = 1005 ORDER BY id;").arg(QLatin1String(kCardColumns));
    std::vector<double> replies;
    std::vector<double> shells;
    std::vector<double> ratios; // of each reply to the shell's SELECT after it
    qint64 bytes = 0;
    for (int run = 0; run < std::max(3, runs / 2); ++run) {
        replies.push_back(Ms([&] {
            bytes = Post(server.OlderApiPort(), QStringLiteral("data/owner/card"),
                         {{"UserId", 1005}, {"ListAll", true}, {"CurrentPage", -1}, {"RecordCountPerPage", 0}}, wangwu)
                        .Body.size();
        }));
        if (shell.isEmpty())
            continue;
        shells.push_back(Ms([&] {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(shell, {QStringLiteral("-readonly"), file, select});
            process.waitForFinished(-1);
        }));
        ratios.push_back(replies.back() / shells.back());
    }
    const TFigure every = Figure(replies);
    std::printf("every-card reply of 100,000 cards (%lld bytes): median %.1f ms, slowest %.1f ms\n", (long long)bytes,
                every.Median, every.Slowest);
    if (shell.isEmpty()) {
        std::printf("the sqlite3 shell is not installed: no figure to compare with\n");
        return 0;
    }
    const TFigure byShell = Figure(shells);
    std::sort(ratios.begin(), ratios.end());
    std::printf("the sqlite3 shell's SELECT of the same rows: median %.1f ms, slowest %.1f ms (reply %.2fx; each "
                "reply beside the SELECT after it %.2fx to %.2fx)\n",
                byShell.Median, byShell.Slowest, every.Median / byShell.Median, ratios.front(), ratios.back());
    return 0;
}
