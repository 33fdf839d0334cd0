#include "core/transport/query/LumoDataQueryManager.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/RawHttpClient.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The bounds every loopback server built while it lives takes, so that the development server
// (which builds its own) runs with bounds a test can reach quickly and in little memory.
class TScopedLimits {
public:
    explicit TScopedLimits(const TLoopbackLimits& limits) : FSaved(TLoopbackLimits::Defaults()) {
        TLoopbackLimits::SetDefaults(limits);
    }
    ~TScopedLimits() { TLoopbackLimits::SetDefaults(FSaved); }
    TScopedLimits(const TScopedLimits&) = delete;
    TScopedLimits& operator=(const TScopedLimits&) = delete;

private:
    TLoopbackLimits FSaved;
};

constexpr int kAnswerMs = 20000; // far above what any machine needs for one answer on loopback

// A request for the current API that its server answers without a token (299, "请重新登录").
QByteArray PlainGet(const QByteArray& path = "/api/v1/none") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

QByteArray PostHead(const QByteArray& path, qint64 length, const QByteArray& extra = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/html;charset=utf-8\r\n" + extra +
           "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// The status line's code of what a request on a fresh connection got, empty for no answer.
QByteArray StatusOf(quint16 port, const QByteArray& request) {
    TRawHttpClient client(port);
    if (!client.Connected())
        return {};
    // A refusal may come before the whole request is sent; it is read all the same.
    client.Send(request);
    const QByteArray answer = client.ReadUntil("\r\n", kAnswerMs);
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3) : QByteArray();
}

// The older API's query of every card of demo (page -1), as the card query sends it.
QByteArray EveryCardOfDemo(const QByteArray& token) {
    const QByteArray body = EncodeTransportText(nlohmann::ordered_json{{"UserId", 1001},
                                                                       {"ListAll", true},
                                                                       {"CardCondition", ""},
                                                                       {"CountryCondition", ""},
                                                                       {"UserCondition", ""},
                                                                       {"CardRangeCondition", ""},
                                                                       {"CurrentPage", -1},
                                                                       {"RecordCountPerPage", 0},
                                                                       {"Token", token.toStdString()}});
    return PostHead("/Server/LumoWebServer.dll/data/owner/card", body.size(), "Access-Token: " + token + "\r\n") + body;
}

QByteArray LoginBody() {
    return EncodeTransportText(nlohmann::ordered_json{{"UserName", "demo"}, {"PassWord", "demo123"}});
}

} // namespace

// The development server as scripts/run starts it (sample data, here on ports chosen at run time
// and with small bounds) against clients that trickle, crowd, send large or damaged requests.
class TestLoopbackDevServer : public QObject {
    Q_OBJECT
private slots:
    // Connections that trickle bytes into a head that never ends hold their places only until the
    // head's bound from its first byte; then they get 408 and the next client is served.
    void aTricklingHeadEndsAtItsBound() {
        TLoopbackLimits limits;
        limits.MaxConnections = 4;
        limits.HeadTimeoutMs = 1500;
        limits.IdleTimeoutMs = 60000; // no byte is ever late, so only the head's bound can end them
        TScopedLimits scoped(limits);
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        std::vector<std::unique_ptr<TRawHttpClient>> trickling;
        for (int i = 0; i < limits.MaxConnections; ++i) {
            trickling.push_back(std::make_unique<TRawHttpClient>(port));
            QVERIFY(trickling.back()->Send("GET /api/v1/none HTTP/1.1\r\nX-Trickle: "));
        }
        QElapsedTimer sinceFirstByte;
        sinceFirstByte.start();
        std::atomic<int> rounds{0};
        std::jthread trickle([&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                for (const auto& client : trickling)
                    if (!client->HasAnswer())
                        client->Send("x");
                ++rounds;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // Until its bytes are in, a connection is idle and would give way to a newcomer.
        QTRY_VERIFY_WITH_TIMEOUT(rounds >= 3, kAnswerMs);
        // Each try is a new client; once one is served the check holds (QTRY evaluates it again).
        bool served = false;
        const auto serves = [&] { return served = served || StatusOf(port, PlainGet()) == "299"; };
        QTRY_VERIFY_WITH_TIMEOUT(serves(), kAnswerMs);
        trickle.request_stop();
        trickle.join();
        for (const auto& client : trickling) {
            bool closed = false;
            const QByteArray answer = client->ReadUntilClosed(kAnswerMs, closed);
            QVERIFY2(answer.startsWith("HTTP/1.1 408"),
                     (answer.left(100) + (closed ? " closed" : " open")).constData());
            QVERIFY(closed);
        }
        QVERIFY(sinceFirstByte.elapsed() >= limits.HeadTimeoutMs - 100);
    }

    // What bodies hold together is bounded: a body that would take the sum past it is refused
    // with 503 at once while others are read, and is taken once they are answered.
    void bodiesInFlightAreBoundedTogether() {
        TLoopbackLimits limits;
        limits.MaxBodyBytes = 1024 * 1024;
        limits.MaxInFlightBytes = 1024 * 1024 + 512 * 1024;
        TScopedLimits scoped(limits);
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        const QByteArray big(1024 * 1024, 'b');
        // The first client's body is taken (its interim answer says so) and comes slowly.
        TRawHttpClient first(port);
        QVERIFY(first.Send(PostHead("/api/v1/user/login", big.size(), "Expect: 100-continue\r\n")));
        QVERIFY(first.ReadUntil("\r\n\r\n", kAnswerMs).startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
        QVERIFY(first.Send(big.left(1000)));
        QCOMPARE(StatusOf(port, PostHead("/api/v1/user/login", big.size()) + big), QByteArray("503"));
        const QByteArray small(256 * 1024, 's');
        QCOMPARE(StatusOf(port, PostHead("/api/v1/user/login", small.size()) + small), QByteArray("299"));
        QVERIFY(first.Send(big.mid(1000)));
        QVERIFY(first.ReadUntil("\r\n\r\n", kAnswerMs).startsWith("HTTP/1.1 299"));
        // Once the first is answered its bytes are free again.
        QCOMPARE(StatusOf(port, PostHead("/api/v1/user/login", big.size()) + big), QByteArray("299"));
    }

    // A request the server does not serve for its method and one with a target far past 8 KB are
    // answered like any other and keep nothing: the in-flight bound is whole again after each.
    void requestsOfEveryKindKeepNothingPastTheirAnswer_data() {
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("target of 9 KB") << QByteArray("POST /api/v1/none?q=" + QByteArray(9 * 1024, 'q') + " HTTP/1.1")
                                        << QByteArray("299");
        QTest::newRow("TRACE") << QByteArray("TRACE /api/v1/none HTTP/1.1") << QByteArray("501");
        QTest::newRow("CONNECT") << QByteArray("CONNECT 127.0.0.1:1 HTTP/1.1") << QByteArray("501");
    }
    void requestsOfEveryKindKeepNothingPastTheirAnswer() {
        QFETCH(QByteArray, requestLine);
        QFETCH(QByteArray, status);
        TLoopbackLimits limits;
        limits.MaxBodyBytes = 1024 * 1024;
        limits.MaxInFlightBytes = 1024 * 1024;
        TScopedLimits scoped(limits);
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        const QByteArray body(1024 * 1024, 'k');
        const QByteArray head = requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n";
        for (int i = 0; i < 5; ++i)
            QCOMPARE(StatusOf(port, head + body), status);
        QCOMPARE(StatusOf(port, PostHead("/api/v1/user/login", body.size()) + body), QByteArray("299"));
    }

    // The older API's client posts its form bodies as application/x-www-form-urlencoded; a batch
    // change and a card check of 600 cards (an imported list) go through whole.
    void olderApiTakesLargeFormBodies() {
        TDevServerSession session;
        // The manufacturing manager may change any card: the 264 stock cards, over again (the server
        // changes a list only when it holds every card).
        session.SignIn(QStringLiteral("zhaoliu"));
        QStringList numbers;
        for (int i = 0; i < 600; ++i)
            numbers << QString::number(300001 + i % 264);
        TLumoDataQueryManager manager;
        try {
            TLumoBatchChangeCardInfoResult outcome;
            QVERIFY(manager.BatchChangeCardInfo(numbers.join(','), 1, dstInStorage, 1006, true, true, &outcome));
            QList<TLumoCardInfo> cards;
            QList<TLumoDataCheckResultInfo> checks;
            manager.CheckDeviceState(false, 1006, numbers, TLumoDeviceStateTypeSet(), cards, checks);
            QCOMPARE(checks.size(), numbers.size());
            QCOMPARE(checks.last().Tag, numbers.last());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        const QByteArray status = StatusOf(session.Server().OlderApiPort(),
                                           "POST /Server/LumoWebServer.dll/data/none HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
                                           "Content-Length: 100000\r\n\r\n" +
                                               QByteArray(100000, 'f'));
        QVERIFY2(!status.isEmpty() && status != "413", status.constData());
    }

    // "Expect: 100-continue" gets the interim 100 before the body, then the final answer.
    void expectContinueGetsTheInterimThenTheAnswer_data() {
        QTest::addColumn<bool>("waitsForContinue");
        QTest::newRow("body after the interim answer") << true;
        QTest::newRow("body at once") << false;
    }
    void expectContinueGetsTheInterimThenTheAnswer() {
        QFETCH(bool, waitsForContinue);
        TDevServerSession session;
        TRawHttpClient client(session.Server().CurrentApiPort());
        const QByteArray body = LoginBody();
        const QByteArray head =
            PostHead("/api/v1/user/login", body.size(), "Expect: 100-continue\r\nConnection: close\r\n");
        if (waitsForContinue) {
            QVERIFY(client.Send(head));
            QCOMPARE(client.ReadUntil("\r\n\r\n", kAnswerMs), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
            QVERIFY(client.Send(body));
        } else {
            QVERIFY(client.Send(head + body));
        }
        bool closed = false;
        QByteArray answer = client.ReadUntilClosed(kAnswerMs, closed);
        const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
        if (answer.startsWith(interim))
            answer.remove(0, interim.size());
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(100).constData());
        QVERIFY(closed);
        const nlohmann::ordered_json reply = DecodeTransportText(answer.mid(answer.indexOf("\r\n\r\n") + 4));
        QVERIFY(reply.contains("AccessToken"));
    }

    // A damaged head line is answered 400 at once and the connection closed: nothing after it, not
    // even a body that is itself a request, is served.
    void aMalformedHeadIsRefusedAtOnce_data() {
        QTest::addColumn<QByteArray>("request");
        const QByteArray smuggled = "GET /api/v1/smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray line = "POST /api/v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        QTest::newRow("blank before the colon")
            << line + "Content-Length : " + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled;
        QTest::newRow("blank before a name") << line + " Content-Length: 2\r\n\r\nab" + smuggled;
        QTest::newRow("tab in a name") << line + "Content\tLength: 2\r\n\r\nab" + smuggled;
        QTest::newRow("no colon") << line + "Content-Length 2\r\n\r\nab" + smuggled;
        QTest::newRow("bare LF in a line") << line + "X-A: 1\nX-B: 2\r\n\r\n" + smuggled;
        QTest::newRow("bare CR in a line") << line + "X-A: 1\rX-B: 2\r\n\r\n" + smuggled;
        QTest::newRow("NUL in a value") << line + QByteArray("X-A: a\0b\r\n\r\n", 12) + smuggled;
        QTest::newRow("request line of four words") << "GET /a b HTTP/1.1\r\nHost: x\r\n\r\n" + smuggled;
        QTest::newRow("not HTTP") << "GET /api/v1/none SPDY/3\r\nHost: x\r\n\r\n" + smuggled;
    }
    void aMalformedHeadIsRefusedAtOnce() {
        QFETCH(QByteArray, request);
        TDevServerSession session;
        TRawHttpClient client(session.Server().CurrentApiPort());
        QVERIFY(client.Send(request));
        QElapsedTimer timer;
        timer.start();
        bool closed = false;
        const QByteArray answer = client.ReadUntilClosed(kAnswerMs, closed);
        QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.left(100).constData());
        QVERIFY(closed);
        QVERIFY2(!answer.contains("HTTP/1.1 299"), answer.constData());
        for (const TRecordedRequest& served : session.Server().CurrentApiRequests())
            QVERIFY(served.Path != "/api/v1/smuggled");
    }

    // One client (here the address 127.0.0.2) that keeps every connection it may open trickling a
    // head, and opens a new one as soon as one is cut, holds only its address's share: the clients
    // of 127.0.0.1 sign in all the while, each at once.
    void oneClientCannotTakeEverySlot() {
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        const TLoopbackLimits limits = TLoopbackLimits::Defaults();
        std::atomic<bool> stop{false};
        std::atomic<int> opened{0};
        std::jthread attacker([&] {
            std::vector<std::unique_ptr<TRawHttpClient>> held;
            while (!stop) {
                for (auto& c : held)
                    if (c->HasAnswer() || !c->Send("x"))
                        c.reset();
                std::erase(held, nullptr);
                while (int(held.size()) < limits.MaxConnections && !stop) {
                    auto c = std::make_unique<TRawHttpClient>(port, "127.0.0.2");
                    if (!c->Connected() || !c->Send("GET /api/v1/none HTTP/1.1\r\nX-Trickle: "))
                        break;
                    held.push_back(std::move(c));
                    ++opened;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(opened >= limits.MaxConnectionsPerAddress, kAnswerMs);
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(StatusOf(port, PlainGet()), QByteArray("299"));
            QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        }
        stop = true;
    }

    // A connection for which no thread can be had (the process is at its limit of threads or of
    // address space) is answered 503; the server goes on and serves the next client.
    void aConnectionWithoutAThreadIsAnswered503() {
        std::atomic<bool> failing{false};
        TLoopbackLimits limits = TLoopbackLimits::Defaults();
        limits.StartThread = [&failing](std::function<void()> serve) {
            if (failing)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(serve));
        };
        TScopedLimits scoped(limits);
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        QCOMPARE(StatusOf(port, PlainGet()), QByteArray("299"));
        failing = true;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(StatusOf(port, PlainGet()), QByteArray("503"));
        failing = false;
        QCOMPARE(StatusOf(port, PlainGet()), QByteArray("299"));
    }

    // Clients that ask for a long reply and read it slowly hold no more than the bound of the
    // replies being sent: one past it is answered 503 at once, a short query is answered all the
    // while, and once the slow readers have gone the long reply is answered whole again.
    void slowReadersOfALongReplyHoldABoundedNumberOfBytes() {
        constexpr int kCards = 40000;
        constexpr int kReaders = 6;
        TLoopbackLimits limits = TLoopbackLimits::Defaults();
        limits.MaxReplyBytes = 64 * 1024 * 1024;
        TScopedLimits scoped(limits);
        TDevServerSession session;
        TLumoDevServer& server = session.Server();
        DevServerHttp::AddDemoCards(server, 2000000, kCards);
        const QByteArray token = DevServerHttp::SignIn(server, "demo");
        QVERIFY(!token.isEmpty());
        // The size of the reply, read whole by an honest client.
        const DevServerHttp::TReply whole =
            DevServerHttp::Older(server, token, "data/owner/card",
                                 {{"UserId", 1001}, {"ListAll", true}, {"CurrentPage", -1}, {"RecordCountPerPage", 0}});
        QCOMPARE(whole.Status, 200);
        const qint64 replyBytes = whole.Raw.size();
        QTRY_COMPARE_WITH_TIMEOUT(server.OlderApiReplyBytes(), qint64(0), kAnswerMs);
        // Far more than the kernel buffers of one connection, so that a reader that reads nothing
        // holds its reply; a bound that two such replies fit and three do not.
        QVERIFY2(replyBytes > 16 * 1024 * 1024 && 3 * (replyBytes * 3 / 4) > limits.MaxReplyBytes &&
                     2 * (replyBytes * 3 / 4 + 4 * 1024 * 1024) < limits.MaxReplyBytes,
                 qPrintable(QString::number(replyBytes)));

        std::vector<std::unique_ptr<TRawHttpClient>> readers;
        int answered = 0;
        int refused = 0;
        for (int i = 0; i < kReaders; ++i) {
            readers.push_back(std::make_unique<TRawHttpClient>(server.OlderApiPort()));
            QVERIFY(readers.back()->Send(EveryCardOfDemo(token)));
            const QByteArray status = readers.back()->ReadUntil("\r\n", kAnswerMs);
            (status.startsWith("HTTP/1.1 200 ") ? answered : refused)++;
            QVERIFY2(server.OlderApiReplyBytes() <= limits.MaxReplyBytes,
                     qPrintable(QString::number(server.OlderApiReplyBytes())));
        }
        QCOMPARE(answered, 2);
        QCOMPARE(refused, kReaders - 2);
        QVERIFY(server.OlderApiReplyBytes() >= 2 * (replyBytes * 3 / 4));
        const DevServerHttp::TReply page = DevServerHttp::Older(
            server, token, "data/owner/card", {{"UserId", 1001}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}});
        QCOMPARE(page.Status, 200);
        QVERIFY(page.Body.value("RecordCount", 0) >= kCards);
        readers.clear();
        QTRY_COMPARE_WITH_TIMEOUT(server.OlderApiReplyBytes(), qint64(0), kAnswerMs);
        const DevServerHttp::TReply again =
            DevServerHttp::Older(server, token, "data/owner/card",
                                 {{"UserId", 1001}, {"ListAll", true}, {"CurrentPage", -1}, {"RecordCountPerPage", 0}});
        QCOMPARE(again.Status, 200);
        QCOMPARE(again.Raw.size(), replyBytes);
    }

    // Fifty clients at once, each with a new connection for every request as the client makes
    // them, are all served: none is refused for want of a slot.
    void fiftyClientsAtOnceAreAllServed() {
        TDevServerSession session;
        const quint16 port = session.Server().CurrentApiPort();
        std::atomic<int> refused{0};
        std::atomic<int> served{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 50; ++c)
            clients.emplace_back([&] {
                for (int i = 0; i < 40; ++i)
                    (StatusOf(port, PlainGet()) == "299" ? served : refused)++;
            });
        for (std::thread& client : clients)
            client.join();
        QCOMPARE(refused.load(), 0);
        QCOMPARE(served.load(), 50 * 40);
    }
};

QTEST_GUILESS_MAIN(TestLoopbackDevServer)
#include "tst_LoopbackDevServer.moc"
