/*
 * Builds a scripted loopback server inside each test, sends it real requests over sockets, and
 * checks both what came back and what the server recorded. A test scripts replies (by path, by
 * handler or as a default), then builds a client from the port the running server reports, so the
 * server has to exist first. Handlers run apart from the test's thread, and a request is recorded
 * before its reply is finished; the tests on delay and stopping rely on both. Where exact bytes or
 * the moment of closing matter, the raw client takes the place of cpp-httplib's.
 */
#include "tests/support/RawHttpClient.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kAnswerMs = 20000; // far above what any machine needs for one answer on loopback

// A gate a handler waits at until the test opens it.
class TGate {
public:
    // Returns at once when the gate is already open, so it does not matter whether the handler or
    // the test gets there first. The condition also sends a thread that wakes for no reason back
    // to waiting.
    void Wait() {
        std::unique_lock guard(FLock);
        FChanged.wait(guard, [this] { return FOpen; });
    }
    // There is no way to close the gate again, so a second call changes nothing; the stopping test
    // relies on that.
    void Open() {
        {
            // The flag changes under the lock: otherwise a waiter that had just seen it false
            // could miss the notification and sleep for good. The lock is released before
            // notifying, so a woken thread does not run straight into it.
            std::lock_guard guard(FLock);
            FOpen = true;
        }
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

} // namespace

// The fixture is checked with cpp-httplib's own client, so its recording does not depend on
// the transport it is used to test.
class TestLoopbackHttpServer : public QObject {
    Q_OBJECT
private slots:
    void recordsTheRequestRaw() {
        TLoopbackHttpServer server;
        httplib::Client client(server.Host().toStdString(), server.Port());
        // Nothing is scripted here, so the answer is 404, yet the request has to be recorded all
        // the same. The escapes %20 and %2B would show any decoding on the way.
        const auto res = client.Post("/a%20b/c?x=1&token=a%2Bb",
                                     {{"X-Probe", "v1"}, {"X-Empty", ""}, {"X-Pct", "a%2Bb"}}, "raw=body&+",
                                     "text/plain");
        QVERIFY(res);
        QCOMPARE(res->status, 404);
        QCOMPARE(server.RequestCount(), 1);
        const TRecordedRequest r = server.LastRequest();
        QCOMPARE(r.Method, QByteArray("POST"));
        QCOMPARE(r.Target, QByteArray("/a%20b/c?x=1&token=a%2Bb"));
        // Path and Query are the target cut at the question mark, still escaped. Only QueryItem
        // decodes, turning a%2Bb into a+b.
        QCOMPARE(r.Path, QByteArray("/a%20b/c"));
        QCOMPARE(r.Query, QByteArray("x=1&token=a%2Bb"));
        QCOMPARE(r.QueryItem("token"), QStringLiteral("a+b"));
        QCOMPARE(r.Header("x-probe"), QByteArray("v1"));
        QCOMPARE(r.Header("Content-Type"), QByteArray("text/plain"));
        // Headers are kept as sent: empty values present, nothing percent-decoded.
        QVERIFY(r.HasHeader("X-Empty"));
        // An empty value alone would not tell a header sent empty from one not sent, hence the
        // HasHeader check before it.
        QCOMPARE(r.Header("X-Empty"), QByteArray());
        QCOMPARE(r.Header("X-Pct"), QByteArray("a%2Bb"));
        // The client did not send this name. cpp-httplib's server side can add it to the headers
        // of a request, and a raw record must not show it.
        QVERIFY(!r.HasHeader("REMOTE_ADDR"));
        QCOMPARE(r.Body, QByteArray("raw=body&+"));
    }

    void answersByPathThenHandlerThenDefault() {
        TLoopbackHttpServer server;
        server.Answer("/fixed", 299, "{\"code\":\"1\"}");
        // The handler would answer 500 for /fixed, so the 299 below proves that a path's own
        // answer comes before it.
        server.SetHandler([](const TRecordedRequest& r) {
            return r.Path == "/handled" ? TScriptedReply::Raw(201, r.Query) : TScriptedReply::Raw(500, "no");
        });
        httplib::Client client(server.Host().toStdString(), server.Port());
        // Answers are matched on the path without its query, so /fixed?ignored=1 finds the answer
        // for /fixed.
        auto fixed = client.Get("/fixed?ignored=1");
        QCOMPARE(fixed->status, 299);
        QCOMPARE(fixed->body, std::string("{\"code\":\"1\"}"));
        auto handled = client.Get("/handled?q=7");
        QCOMPARE(handled->status, 201);
        QCOMPARE(handled->body, std::string("q=7"));
        QCOMPARE(client.Get("/other")->status, 500);
        // An empty handler takes the earlier one away, so the same /other that got 500 now falls
        // through to the default reply, 418.
        server.SetHandler({});
        server.SetDefaultReply(TScriptedReply::Raw(418, "teapot"));
        QCOMPARE(client.Get("/other")->status, 418);
    }

    void transportTextBothWays() {
        TLoopbackHttpServer server;
        const nlohmann::ordered_json reply = {{"Result", true}, {"Name", "中文"}};
        server.AnswerTransport("/t", reply);
        httplib::Client client(server.Host().toStdString(), server.Port());
        const nlohmann::ordered_json sent = {{"Token", "tk"}, {"Count", 3}};
        const auto res = client.Post("/t", EncodeTransportText(sent).toStdString(), "text/html;charset=utf-8");
        // An ordered_json keeps its keys in insertion order and compares them in that order, so a
        // reordered reply would fail too.
        QCOMPARE(DecodeTransportText(QByteArray::fromStdString(res->body)), reply);
        const TRecordedRequest r = server.LastRequest();
        QCOMPARE(r.Json(), sent);
        QCOMPARE(r.Field("Token"), QStringLiteral("tk"));
        // Field gives a value as text whatever its JSON type, so the number 3 reads as "3"; a
        // missing key gives an empty string.
        QCOMPARE(r.Field("Count"), QStringLiteral("3"));
        QCOMPARE(r.Field("Missing"), QString());
        // The body is base64 text, which is not JSON by itself, so reading it without decoding
        // yields a discarded value instead of an exception.
        QVERIFY(r.PlainJson().is_discarded());
        QVERIFY(DecodeTransportText("not base64!").is_discarded());
        QCOMPARE(EncodeTransportText(nlohmann::ordered_json{{"a", "中"}}), QByteArray("{\"a\":\"中\"}").toBase64());
    }

    void waitsForRequestsFromOtherThreads() {
        TLoopbackHttpServer server;
        // With no request sent, the wait must run out after its 50 ms and report false.
        QVERIFY(!server.WaitForRequests(1, 50));
        std::thread caller([port = server.Port()] {
            httplib::Client client("127.0.0.1", port);
            client.Get("/one");
            client.Get("/two");
        });
        // This waits for the recording of requests, not for their answers, so the caller may still
        // be reading its second reply; the join comes before the server goes out of scope.
        QVERIFY(server.WaitForRequests(2));
        caller.join();
        QCOMPARE(server.Requests().at(1).Path, QByteArray("/two"));
        server.ClearRequests();
        QCOMPARE(server.RequestCount(), 0);
        // Asking for the last request of an empty record gives an empty request, so callers need
        // no count check first.
        QCOMPARE(server.LastRequest().Method, QByteArray());
    }

    void stoppingEndsADelayedReply() {
        QElapsedTimer timer;
        std::thread caller;
        {
            // The inner scope exists for its closing brace: the server is destroyed there, and
            // that is the stop being timed.
            TLoopbackHttpServer server;
            TScriptedReply slow = TScriptedReply::Raw(200, "late");
            slow.DelayMs = 60000;
            server.Answer("/slow", slow);
            caller = std::thread([port = server.Port()] {
                httplib::Client client("127.0.0.1", port);
                client.Get("/slow");
            });
            // Without this wait the server could stop before the request reached it, and the test
            // would pass without any delayed reply to end.
            QVERIFY(server.WaitForRequests(1));
            // Started as the last step in the scope, so the time covers the destructor alone. A
            // stop that sat out the delay would take about 60000 ms and fail the 30000 ms check.
            timer.start();
        }
        // Far below the reply's delay, far above what stopping needs.
        QVERIFY(timer.elapsed() < 30000);
        caller.join();
    }

    void servesTlsWithItsCertificate() {
        TLoopbackHttpServer::TOptions options;
        options.Tls = true;
        TLoopbackHttpServer server(options);
        server.Answer("/secure", 200, "ok");
        QVERIFY(server.Url("/secure").startsWith("https://127.0.0.1:"));
        QTemporaryDir dir;
        const QString ca = dir.filePath("ca.pem");
        // The client takes its trusted certificates from a file, so the server's own certificate
        // is written to one. The temporary directory has to outlive the request.
        QVERIFY(server.Certificate().WriteCertificate(ca));
        httplib::SSLClient client(server.Host().toStdString(), server.Port());
        client.set_ca_cert_path(ca.toStdString().c_str());
        // With verification on, a reply arrives only if the handshake accepted the certificate, so
        // the result checks the certificate as well as the encryption.
        client.enable_server_certificate_verification(true);
        const auto res = client.Get("/secure");
        QVERIFY(res);
        QCOMPARE(res->body, std::string("ok"));
    }

    // A form body far past cpp-httplib's own 8 KB bound for that content type is taken whole,
    // over plain HTTP and over TLS, and nothing of it is held once it is answered.
    void takesLargeFormBodies_data() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }
    void takesLargeFormBodies() {
        QFETCH(bool, tls);
        TLoopbackHttpServer::TOptions options;
        options.Tls = tls;
        TLoopbackHttpServer server(options);
        // The handler replies with the number of body bytes it saw, here 300000, so a cut body
        // shows in the answer as well as in the record.
        server.SetHandler(
            [](const TRecordedRequest& r) { return TScriptedReply::Raw(200, QByteArray::number(r.Body.size())); });
        // The scheme in the URL decides whether this client speaks TLS, so one test body serves
        // both rows. Verification is off because this test is about size, not certificates.
        httplib::Client client(server.Url().toStdString());
        client.enable_server_certificate_verification(false);
        const std::string body(300 * 1000, 'f');
        const auto res = client.Post("/form", body, "application/x-www-form-urlencoded");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(res->body, std::to_string(body.size()));
        QCOMPARE(server.LastRequest().Body.size(), qsizetype(body.size()));
        // Read without any waiting, so the server must have given the bytes back by the time the
        // client holds the whole answer.
        QCOMPARE(server.BytesInFlight(), qint64(0));
    }

    // HEAD gets the head of what GET gets; a handler that raises gets 500, and the server serves on.
    void headAndAFailingHandler() {
        TLoopbackHttpServer server;
        server.Answer("/page", 200, "twelve bytes");
        // Raises for each path that has no answer of its own. /page has one and does not get here,
        // which is why it can show afterwards that the server still works.
        server.SetHandler([](const TRecordedRequest&) -> TScriptedReply { throw std::runtime_error("broken"); });
        httplib::Client client(server.Host().toStdString(), server.Port());
        const auto head = client.Head("/page");
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->get_header_value("Content-Length"), std::string("12"));
        QVERIFY(head->body.empty());
        const auto failed = client.Get("/other");
        QVERIFY(failed);
        QCOMPARE(failed->status, 500);
        QCOMPARE(client.Get("/page")->body, std::string("twelve bytes"));
    }

    // A body written while it is sent arrives whole, with the length its writer gave, over plain
    // HTTP and over TLS, and HEAD gets that length alone. A writer that stops short or raises
    // never leaves a shorter body behind its length (plain HTTP ends the connection, TLS answers
    // 500), and the server serves on.
    void writtenBodies_data() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }
    void writtenBodies() {
        QFETCH(bool, tls);
        TLoopbackHttpServer::TOptions options;
        options.Tls = tls;
        TLoopbackHttpServer server(options);
        // 1000007 bytes is no multiple of the 64 KB piece: fifteen full pieces make 983040, and
        // the last one carries the remaining 16967. The short last piece is thus tested too.
        QByteArray whole(1000 * 1000 + 7, Qt::Uninitialized);
        // Multiplying by 131 alone repeats every 256 bytes, which would make all full pieces
        // alike; adding i / 7 shifts the pattern, so a lost, repeated or swapped piece changes the
        // comparison.
        for (qsizetype i = 0; i < whole.size(); ++i)
            whole[i] = char((i * 131 + i / 7) & 0xff);
        // The body is captured by value here and again in the writer, because the writer runs
        // after the handler has returned. QByteArray shares its data, so these copies cost little.
        server.SetHandler([whole](const TRecordedRequest& r) {
            const bool stops = r.Path == "/stops";
            const bool raises = r.Path == "/raises";
            return TScriptedReply::Written(
                200, {whole.size(), [whole, stops, raises](const TScriptedReply::TSink& sink) {
                          const qsizetype piece = 64 * 1024;
                          for (qsizetype at = 0; at < whole.size(); at += piece) {
                              // Both failing paths give up once three pieces, 196608 bytes, have
                              // been handed over: late enough that part of the body exists, far
                              // short of the promised length.
                              if (raises && at >= 3 * piece)
                                  throw std::runtime_error("broken");
                              // A sink that returns false takes no more, so the writer ends too.
                              // Returning false reports the body as incomplete, whichever side
                              // gave up.
                              if ((stops && at >= 3 * piece) ||
                                  !sink(whole.constData() + at, std::min(piece, whole.size() - at)))
                                  return false;
                          }
                          return true;
                      }});
        });
        httplib::Client client(server.Url().toStdString());
        client.enable_server_certificate_verification(false);
        const auto res = client.Get("/whole");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(res->get_header_value("Content-Length"), std::to_string(whole.size()));
        QCOMPARE(res->get_header_value("Content-Type"), std::string("text/html;charset=utf-8"));
        QVERIFY(QByteArray::fromStdString(res->body) == whole);
        if (!tls) {
            const auto head = client.Head("/whole");
            QVERIFY(head);
            QCOMPARE(head->get_header_value("Content-Length"), std::to_string(whole.size()));
            QVERIFY(head->body.empty());
        }
        for (const char* path : {"/stops", "/raises"}) {
            const auto cut = client.Get(path);
            // A 500 is possible over TLS only while no 200 head has gone out. Over plain HTTP the
            // client was promised the full length, so the early end leaves it with no result at
            // all.
            if (tls) {
                QVERIFY(cut);
                QCOMPARE(cut->status, 500);
            } else {
                QVERIFY2(!cut, path);
            }
        }
        QVERIFY(QByteArray::fromStdString(client.Get("/whole")->body) == whole);
    }

    // A server that stops while it answers a request lets that answer go out whole (and says the
    // connection ends with it), while from the stop on a new client is refused at once.
    void stoppingLetsTheAnswerOfATakenRequestGoOut() {
        // Held by pointer so that another thread can destroy it at a chosen moment while the test
        // goes on.
        auto server = std::make_unique<TLoopbackHttpServer>();
        TGate gate;
        server->SetHandler([&gate](const TRecordedRequest&) {
            gate.Wait();
            return TScriptedReply::Raw(200, "landed");
        });
        // Copied before the stopper starts, since from then on the pointer is that thread's to
        // reset.
        const quint16 port = server->Port();
        TRawHttpClient client(port);
        QVERIFY(client.Send("POST /change HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}"));
        // The request must be in the server's hands before the stop begins; otherwise it could be
        // refused like any new client.
        QVERIFY(server->WaitForRequests(1, kAnswerMs));
        // Destroying the server waits for the handler at the gate, so doing it on the test's own
        // thread would block before the gate could be opened.
        std::thread stopper([&server] { server.reset(); });
        // Runs on every way out, also when a check fails and returns early: a std::thread still
        // joinable at its destruction ends the process. The gate opens before the join, or the
        // join would wait for ever.
        const auto finish = qScopeGuard([&] {
            gate.Open();
            stopper.join();
        });
        // A refused connection shows that the stop has really begun. Opening the gate earlier
        // could let the answer out before the stop, and nothing would be tested.
        QTRY_VERIFY_WITH_TIMEOUT(TRawHttpClient::Refused(port, 100), kAnswerMs);
        gate.Open();
        bool closed = false;
        const QByteArray answer = client.ReadUntilClosed(kAnswerMs, closed);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        QVERIFY2(answer.endsWith("\r\n\r\nlanded"), answer.constData());
        // The request did not ask for closing, and HTTP/1.1 keeps connections open by default, so
        // this header comes from the stop.
        QVERIFY2(answer.contains("\r\nConnection: close\r\n"), answer.constData());
        QVERIFY(closed);
    }

    // A client that asked, read its answer and hung up holds no place: coming back at once on a
    // new connection it is served, every time, also by a server that serves one connection at a
    // time.
    void aClientThatWentHoldsNoPlace() {
        TLoopbackHttpServer::TOptions options;
        // With a single place, a connection still counted from the round before would be enough to
        // have the next client refused.
        options.Limits.MaxConnections = 1;
        options.Limits.MaxConnectionsPerAddress = 1;
        TLoopbackHttpServer server(options);
        server.Answer("/ping", 200, "pong");
        constexpr int kRounds = 1000;
        int served = 0;
        QByteArray refused;
        for (int i = 0; i < kRounds; ++i) {
            // Lives for one round, so it hangs up just before the next one connects. The request
            // does not ask for closing, so the server has to notice the hang-up by itself.
            TRawHttpClient client(server.Port());
            QVERIFY(client.Send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
            const QByteArray answer = client.ReadUntil("pong", kAnswerMs);
            // A failed round does not end the loop: the message then gives the total served along
            // with the first refusal, where the cause shows best.
            if (answer.startsWith("HTTP/1.1 200 ") && answer.endsWith("pong"))
                ++served;
            else if (refused.isEmpty())
                refused = answer.isEmpty() ? QByteArray("(closed without an answer)") : answer;
        }
        QVERIFY2(served == kRounds, qPrintable(QStringLiteral("%1 of %2 served; %3")
                                                   .arg(served)
                                                   .arg(kRounds)
                                                   .arg(QString::fromLatin1(refused.left(100)))));
    }

    // A port another server holds is a failure the test can handle, not the end of the binary.
    void aTakenPortRaisesAndTheFirstServerStillServes_data() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }
    void aTakenPortRaisesAndTheFirstServerStillServes() {
        QFETCH(bool, tls);
        // The first server speaks plain HTTP in both rows; only the one that comes second switches
        // to TLS, so both ways of starting meet a taken port.
        TLoopbackHttpServer first;
        first.Answer("/alive", 200, "yes");
        TLoopbackHttpServer::TOptions options;
        options.Tls = tls;
        options.Port = first.Port();
        bool raised = false;
        try {
            // The constructor itself must raise. Were the port shared instead, the object would be
            // built and destroyed here and the flag would stay false.
            TLoopbackHttpServer second(options);
        } catch (const std::exception&) {
            raised = true;
        }
        QVERIFY(raised);
        httplib::Client client(first.Host().toStdString(), first.Port());
        const auto res = client.Get("/alive");
        QVERIFY(res);
        QCOMPARE(res->body, std::string("yes"));
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The .moc include below belongs
// to it, because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLoopbackHttpServer)
#include "tst_LoopbackHttpServer.moc"
