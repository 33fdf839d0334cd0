// The development server as scripts/run starts it: (a) the start with the sample data (store
// made in a temporary file, sample forms filed, listeners bound), and with the store in a file its first
// start and a restart on it, (b) one page of the card query ("data/owner/card") over a holder
// with many stored cards, with the conditions the card query frame sends: none, a number range,
// a type and a region, a holder text, a number prefix, each with demo's token, (c) the token and
// right checks alone that every older-API request passes before its desk answers. Times are the
// median and the slowest of the runs, in milliseconds.
//   bench_devserver [cards] [runs]
#include "platform/http/HttpClient.h"
#include "tools/devserver/LumoDevRights.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/devserver/LumoDevSession.h"
#include "tools/loopback/TransportText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

struct TFigure {
    double Median = 0;
    double Slowest = 0;
};

template <class F> TFigure Time(int ARuns, F AWork) {
    std::vector<double> times;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        AWork();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void Fill(TLumoDevServer& AServer, int ACards) {
    TLumoDevStore& store = AServer.Store();
    QMutexLocker lock(&store.Lock());
    TLumoDevStore::TTransaction transaction(store);
    TLumoDevStore::TStatement insert(
        store,
        QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                       "card_statuses, country_id, country_name, user_id, user_name, department, "
                       "product_count, init_time, estimate_return_time) "
                       "SELECT value, value, 'HX' || value, value % 2, value % 11, value % 21, value % 4, "
                       "1 + value % 2, CASE value % 2 WHEN 0 THEN '华东' ELSE '华南' END, 1001, 'demo', "
                       "'渠道管理部', value % 5, '2025-12-01 09:00:00', NULL "
                       "FROM (WITH RECURSIVE n(value) AS (SELECT 1000000 UNION ALL SELECT value + 1 FROM n "
                       "WHERE value < 1000000 + ? - 1) SELECT value FROM n)"),
        json::array({ACards}));
    insert.Next();
    transaction.Commit();
}

// demo's token, signed in over the current API.
QByteArray SignIn(quint16 APort) {
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(APort);
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
    request.Body = EncodeTransportText(json{{"UserName", "demo"}, {"PassWord", "demo123"}});
    return QByteArray::fromStdString(
        DecodeTransportText(platform::THttpClient::Send(request).Body).value("AccessToken", std::string()));
}

// One page of demo's cards, with demo's token as the older API carries it.
int Query(quint16 APort, const json& ABody, const QByteArray& AToken) {
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/data/owner/card").arg(APort);
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}, {"Access-Token", AToken}};
    json body = ABody;
    body["Token"] = AToken.toStdString();
    request.Body = EncodeTransportText(body);
    const platform::THttpResponse response = platform::THttpClient::Send(request);
    return DecodeTransportText(response.Body).value("RecordCount", -1);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const TFigure start = Time(runs, [] {
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
    });
    std::printf("start with the sample data: median %.1f ms, slowest %.1f ms\n", start.Median, start.Slowest);
    // The same with the store kept in a file (--db FILE): its first start writes the sample data,
    // a restart reads it back.
    QTemporaryDir dir;
    int made = 0;
    const TFigure first = Time(runs, [&] {
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0},
                              dir.filePath(QStringLiteral("new-%1.db").arg(++made)));
    });
    std::printf("first start on a new store file: median %.1f ms, slowest %.1f ms\n", first.Median, first.Slowest);
    const TFigure again = Time(runs, [&] {
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0},
                              dir.filePath(QStringLiteral("new-1.db")));
    });
    std::printf("restart on the kept store file: median %.1f ms, slowest %.1f ms\n", again.Median, again.Slowest);

    TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
    Fill(server, cards);
    const QByteArray token = SignIn(server.CurrentApiPort());
    const struct {
        const char* Name;
        json Body;
    } queries[] = {
        {"no condition", {{"CardCondition", ""}}},
        {"number range", {{"CardRangeCondition", "( id between 1050000 and 1050100 )"}}},
        {"type and region", {{"CardCondition", "card_type = 1"}, {"CountryCondition", "country_name like '%华南%'"}}},
        {"holder text", {{"UserCondition", "user_name like '%de%' and department like '%渠道%'"}}},
        {"number prefix", {{"CardCondition", "card_devicenum like 'HX10500%'"}}},
    };
    for (const auto& query : queries) {
        json body = query.Body;
        body["UserId"] = 1001;
        body["CurrentPage"] = 3;
        body["RecordCountPerPage"] = 20;
        body["ListAll"] = true;
        int total = 0;
        const TFigure figure = Time(runs, [&] { total = Query(server.OlderApiPort(), body, token); });
        std::printf("card query over %d cards, %s: %d rows match, page of 20: median %.1f ms, slowest %.1f ms\n",
                    cards + 3, query.Name, total, figure.Median, figure.Slowest);
    }
    // What the checks add to each of those pages: the token's user and the rights over the body.
    TLumoDevSessions sessions;
    const QByteArray demo = sessions.Open(QStringLiteral("demo"));
    const json user = {{"UserId", 1001}, {"UserName", "demo"}, {"UserRoleTypes", 1}, {"UserRights", -1}};
    const json body = {{"UserId", 1001}, {"CurrentPage", 3}, {"RecordCountPerPage", 20}, {"ListAll", true}};
    constexpr int kChecks = 1000;
    const TFigure checks = Time(runs, [&] {
        for (int i = 0; i < kChecks; ++i)
            if (!sessions.User(demo) ||
                !LumoDevRights::OlderRefusal(server.Store(), "/Server/LumoWebServer.dll/data/owner/card", body, user)
                     .isEmpty())
                std::abort();
    });
    std::printf("token and right checks of one card query: median %.4f ms, slowest %.4f ms\n", checks.Median / kChecks,
                checks.Slowest / kChecks);
    return 0;
}
