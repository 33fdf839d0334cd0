/*
 * Runs both clients against a loopback HTTP server and checks what they send and how replies and
 * failures reach the caller. Several tests repeat the same steps for GET and POST on each API:
 * Call builds the client a row asks for and makes one request, and Outcome turns a raised
 * exception into values that can be compared. Each row starts with a new session holding
 * "token-1". The session, the registry folders, the default timeouts and the exception hook are
 * process-wide, so they are put back after use.
 */
#include "ProbeClients.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Data rows carry this as an int and the tests cast it back, which spares registering the type for
// the data table.
enum TApi { apiCurrent, apiOlder };

const QByteArray kErrorJson = QByteArrayLiteral("{\"code\":\"1015\",\"message\":\"审批已完成\"}");
// The text built from kErrorJson's code and message. The hook receives this form for both methods,
// while a caller sees it only from a GET.
const QString kFormatted = QStringLiteral("错误代码：1015, 错误消息：审批已完成");

// The full path the server sees. It must agree with the base address and relative resource that
// Call passes separately: "/Server/LumoWebServer.dll/" and "data/probe" give the older one.
QByteArray Path(TApi api) { return api == apiCurrent ? "/api/v1/probe" : "/Server/LumoWebServer.dll/data/probe"; }

// One call of the probe operation through the client of `api`, as a manager makes it.
void Call(const TLoopbackHttpServer& server, TApi api, bool post, TProbeResponse& response,
          TProbeRequest* request = nullptr) {
    // Used when the caller has no interest in the request. A test that checks what Post writes
    // into it passes its own.
    TProbeRequest own;
    TProbeRequest& req = request ? *request : own;
    if (api == apiCurrent) {
        // Only the GET carries "?id=7"; the request object is ignored then, since Get takes no
        // body.
        TProbeNewClient client(QStringLiteral("http://127.0.0.1"), server.Port(), QString());
        post ? client.Post("api/v1/probe", req, response) : client.Get("api/v1/probe?id=7", response);
    } else {
        TProbeClient client(QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/").arg(server.Port()));
        post ? client.Post("data/probe", req, response) : client.Get("data/probe?id=7", response);
    }
}

// The defaults describe a call that returned normally, which is what the "200" rows expect:
// nothing raised, no text, no code.
struct TOutcome {
    bool Raised = false;
    QString Text;
    QString Code;
};

TOutcome Outcome(const TLoopbackHttpServer& server, TApi api, bool post, TProbeResponse& response) {
    // Only ELumoException and types derived from it become an outcome; anything else passes
    // through to the test.
    try {
        Call(server, api, post, response);
    } catch (const ELumoException& e) {
        return {true, e.Message(), e.ExceptCode()};
    }
    return {};
}

void AddApiRows(const char* what) {
    // Adds four rows, each API with GET and POST. The caller must already have added the columns
    // "api" and "post", in that order, because each row streams exactly these two values.
    for (TApi api : {apiCurrent, apiOlder}) {
        for (bool post : {false, true}) {
            const QString name =
                QStringLiteral("%1 %2 %3").arg(api == apiCurrent ? "current" : "older", post ? "POST" : "GET", what);
            QTest::newRow(qPrintable(name)) << int(api) << post;
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(platform::EHttpError::TKind)

class TestLumoBaseClients : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        // Set before the session is created again, so that any registry access it makes lands in
        // the temporary folders.
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
        TLumoSessionManager::ReleaseInstance();
        TLumoSessionManager::Instance()->SetAccessToken("token-1");
    }
    void cleanup() {
        TLumoSessionManager::ReleaseInstance();
        platform::registry::SetStoreFolders({}, {});
        // failuresBelowHttpRaiseTheTransportError shortens the read timeout to 300 ms for the
        // whole process. Resetting it here works even when that test stops early, and keeps later
        // tests from timing out.
        platform::THttpClient::ResetDefaultTimeouts();
        platform::config::Reload();
    }

    void wireOfOneCall_data() {
        QTest::addColumn<int>("api");
        QTest::addColumn<bool>("post");
        AddApiRows("");
    }
    void wireOfOneCall() {
        QFETCH(int, api);
        QFETCH(bool, post);
        TLoopbackHttpServer server;
        server.AnswerTransport(Path(TApi(api)), {{"Result", true}, {"Echo", "回声"}});
        TProbeRequest request;
        // A quote, a backslash and a line break must be escaped in JSON, so an encoding mistake
        // would change the field the server reads back.
        request.SetRemark(QStringLiteral("引号\" 反斜杠\\ 换行\n"));
        TProbeResponse response;
        Call(server, TApi(api), post, response, &request);

        const TRecordedRequest got = server.LastRequest();
        // One call makes exactly one request, with no retry and no preliminary exchange.
        QCOMPARE(server.RequestCount(), 1);
        QCOMPARE(got.Method, post ? QByteArray("POST") : QByteArray("GET"));
        QCOMPARE(got.Target, Path(TApi(api)) + (post ? "" : "?id=7"));
        QCOMPARE(got.Header("Accept"), QByteArray("application/json"));
        const bool current = api == apiCurrent;
        QCOMPARE(got.Header("Content-Type"),
                 current ? QByteArray("text/html;charset=utf-8") : QByteArray("application/x-www-form-urlencoded"));
        // Each API has its own token header, and the next check makes sure the other API's header
        // is not sent along.
        QCOMPARE(got.Header(current ? "Authorization-basic" : "Access-Token"), QByteArray("token-1"));
        QVERIFY(!got.HasHeader(current ? "Access-Token" : "Authorization-basic"));
        // No compressed reply is offered to the server, and no "Expect: 100-continue" makes a POST
        // wait for an interim answer.
        QVERIFY(!got.HasHeader("Accept-Encoding"));
        QVERIFY(!got.HasHeader("Expect"));
        if (post) {
            QCOMPARE(got.Field("Remark"), request.Remark());
            // The older API carries the token in the body too; the current one leaves it empty.
            QCOMPARE(got.Field("Token"), current ? QString() : QStringLiteral("token-1"));
            // Post on the older client writes the token into the caller's own request object, so
            // it is visible there after the call.
            QCOMPARE(request.Token(), current ? QString() : QStringLiteral("token-1"));
        } else {
            QCOMPARE(got.Body, QByteArray());
        }
        QVERIFY(response.Result());
        QCOMPARE(response.Echo(), QStringLiteral("回声"));
    }

    void tokenIsReadAfreshForEveryCall_data() {
        QTest::addColumn<int>("api");
        QTest::addColumn<bool>("post");
        AddApiRows("");
    }
    void tokenIsReadAfreshForEveryCall() {
        QFETCH(int, api);
        QFETCH(bool, post);
        const QByteArray header = api == apiCurrent ? "Authorization-basic" : "Access-Token";
        TLoopbackHttpServer server;
        server.AnswerTransport(Path(TApi(api)), {{"Result", true}});
        TProbeResponse response;
        // The empty token comes first, so a value remembered from the first request would show up
        // in the second. Call builds a new client each time; what carries over between the two is
        // the session.
        TLumoSessionManager::Instance()->SetAccessToken(QString());
        Call(server, TApi(api), post, response);
        TLumoSessionManager::Instance()->SetAccessToken("token-2");
        Call(server, TApi(api), post, response);
        const auto requests = server.Requests();
        QCOMPARE(requests.size(), 2);
        // Before any sign-in the header is there, empty.
        QVERIFY(requests[0].HasHeader(header));
        QCOMPARE(requests[0].Header(header), QByteArray());
        QCOMPARE(requests[1].Header(header), QByteArray("token-2"));
    }

    // Nine rows for each API and method, 36 in all: one 200, four kinds of 299 and four other
    // statuses.
    void statusesToOutcomes_data() {
        QTest::addColumn<int>("api");
        QTest::addColumn<bool>("post");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hit");
        QTest::addColumn<bool>("fatal");
        // The other statuses below get this same successful body, which shows that it is the
        // status that decides and that the body does not rescue the call.
        const QByteArray ok = EncodeTransportText(nlohmann::ordered_json{{"Result", true}, {"Echo", "好"}});
        for (TApi api : {apiCurrent, apiOlder}) {
            for (bool post : {false, true}) {
                const QString row =
                    QStringLiteral("%1 %2 ").arg(api == apiCurrent ? "current" : "older", post ? "POST" : "GET");
                // Fills the four input columns and returns the row, so each use streams the five
                // expected values after it in column order: raised, text, code, hit, fatal.
                auto add = [&](const char* what, int status, const QByteArray& body) -> QTestData& {
                    return QTest::newRow(qPrintable(row + what)) << int(api) << post << status << body;
                };
                // The current API sends a POST's error object as plain JSON, every other as Base64.
                const bool plain = api == apiCurrent && post;
                const QByteArray error = plain ? kErrorJson : kErrorJson.toBase64();
                add("200", 200, ok) << false << QString() << QString() << QString() << false;
                // A POST raises the bare message and puts "1015" in the exception's code. A GET
                // raises the formatted text and leaves the code empty. The hook gets the formatted
                // text either way, as not fatal.
                add("299", 299, error) << true << (post ? QStringLiteral("审批已完成") : kFormatted)
                                       << (post ? QStringLiteral("1015") : QString()) << kFormatted << false;
                // A code sent as a JSON number is accepted like a string: 42 comes out as "42".
                add("299 numeric code", 299,
                    plain ? QByteArray("{\"code\":42,\"message\":\"m\"}")
                          : QByteArray("{\"code\":42,\"message\":\"m\"}").toBase64())
                    << true << (post ? QStringLiteral("m") : QStringLiteral("错误代码：42, 错误消息：m"))
                    << (post ? QStringLiteral("42") : QString()) << QStringLiteral("错误代码：42, 错误消息：m")
                    << false;
                // An empty error body has its own text and is the one case here reported to the
                // hook as fatal.
                add("299 empty", 299, {})
                    << true << QStringLiteral("未知错误") << QString() << QStringLiteral("未知错误") << true;
                // A body that cannot be read counts as an error object with empty code and
                // message. The formatted text then has two gaps, and a POST raises an exception
                // with no text at all.
                add("299 unreadable", 299, "<html>oops</html>")
                    << true << (post ? QString() : QStringLiteral("错误代码：, 错误消息：")) << QString()
                    << QStringLiteral("错误代码：, 错误消息：") << false;
                // Even 201 is a failure: among these statuses only 200 succeeds. None of the four
                // is reported to the hook.
                for (int status : {201, 302, 404, 500}) {
                    add(qPrintable(QString::number(status)), status, ok)
                        << true << QStringLiteral("Connect Failed") << QString() << QString() << false;
                }
            }
        }
    }
    void statusesToOutcomes() {
        QFETCH(int, api);
        QFETCH(bool, post);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, raised);
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, hit);
        QFETCH(bool, fatal);
        TLoopbackHttpServer server;
        // Raw sends the body as it stands, because each row has already encoded it the way its API
        // and method need.
        TScriptedReply reply = TScriptedReply::Raw(status, body);
        // Matters for the 302 rows: a client that followed it would make a second request, and the
        // count at the end would be 2.
        reply.Headers = {{"Location", server.Url("/elsewhere").toUtf8()}};
        server.Answer(Path(TApi(api)), reply);
        // Must exist before the call. Its destructor unregisters it, also when a failing check
        // returns early.
        TRecordingHook hook;
        TProbeResponse response;
        const TOutcome outcome = Outcome(server, TApi(api), post, response);
        QCOMPARE(outcome.Raised, raised);
        QCOMPARE(outcome.Text, text);
        QCOMPARE(outcome.Code, code);
        // Result starts as false, so this also shows that a raised call did not fill the response.
        QCOMPARE(response.Result(), !raised);
        if (hit.isEmpty()) {
            QVERIFY(hook.Hits.isEmpty());
        } else {
            QCOMPARE(hook.Hits.size(), 1);
            QCOMPARE(hook.Hits[0].first, hit);
            QCOMPARE(hook.Hits[0].second, fatal);
        }
        // A redirect is not followed: the token never goes to another address.
        QCOMPARE(server.RequestCount(), 1);
    }

    void replyThatIsNotTransportTextLeavesDefaults() {
        TLoopbackHttpServer server;
        server.Answer(Path(apiCurrent), 200, "not transport text");
        TProbeResponse response;
        // A value set beforehand tells a response left alone from one reset to defaults. With
        // status 200 the undecodable body raises nothing; the fields simply keep what they had.
        response.SetEcho(QStringLiteral("before"));
        Call(server, apiCurrent, true, response);
        QVERIFY(!response.Result());
        QCOMPARE(response.Echo(), QStringLiteral("before"));
    }

    void getRawGivesTheBodyAndWhetherStatusWas200_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("299") << 299 << false;
        QTest::newRow("500") << 500 << false;
    }
    void getRawGivesTheBodyAndWhetherStatusWas200() {
        QFETCH(int, status);
        QFETCH(bool, result);
        TLoopbackHttpServer server;
        // The length is passed explicitly because the zero byte in fifth place would otherwise end
        // the data there.
        const QByteArray bytes("PK\x03\x04\x00\xff template", 16);
        server.Answer("/Server/LumoWebServer.dll/data/template", status, bytes);
        TRecordingHook hook;
        // No scheme and no trailing slash: the address is completed on the way, so the request
        // still reaches the path scripted above.
        TProbeClient client(QStringLiteral("127.0.0.1:%1/Server/LumoWebServer.dll").arg(server.Port()));
        // Old content must be replaced, not appended to. The body is handed over for every status
        // in the table, and a 299 is neither parsed as an error object nor reported to the hook.
        QByteArray data = "left over";
        QCOMPARE(client.GetRaw("data/template", data), result);
        QCOMPARE(data, bytes);
        QCOMPARE(server.LastRequest().Header("Access-Token"), QByteArray("token-1"));
        QVERIFY(hook.Hits.isEmpty());
    }

    void failuresBelowHttpRaiseTheTransportError_data() {
        QTest::addColumn<int>("api");
        QTest::addColumn<bool>("post");
        AddApiRows("");
    }
    void failuresBelowHttpRaiseTheTransportError() {
        QFETCH(int, api);
        QFETCH(bool, post);
        TProbeResponse response;
        quint16 closedPort;
        {
            // Starting and destroying a server yields a port that was free a moment ago and has no
            // listener any more, so connecting to it is refused.
            TLoopbackHttpServer gone;
            closedPort = gone.Port();
        }
        try {
            if (api == apiCurrent) {
                TProbeNewClient client("http://127.0.0.1", closedPort, "");
                TProbeRequest request;
                post ? client.Post("api/v1/probe", request, response) : client.Get("api/v1/probe", response);
            } else {
                TProbeClient client(QStringLiteral("http://127.0.0.1:%1/x/").arg(closedPort));
                TProbeRequest request;
                post ? client.Post("data/probe", request, response) : client.Get("data/probe", response);
            }
            QFAIL("no exception");
        } catch (const platform::EHttpError& e) {
            QCOMPARE(e.Kind(), platform::EHttpError::hekConnect);
            // The user reads the system's own text; the event log gets which server and why.
            QCOMPARE(e.Message(), QStringLiteral("Connect Failed"));
            const QString line = TraceLine(e, QStringLiteral("APP"));
            QVERIFY2(
                line.contains(QStringLiteral("APP, EHttpError Cannot connect to http://127.0.0.1:%1").arg(closedPort)),
                qPrintable(line));
        }

        TLoopbackHttpServer slow;
        TScriptedReply late = TScriptedReply::Transport({{"Result", true}});
        // The reply would come after 20 seconds and the read timeout is 300 ms, so the timeout
        // ends the call long before. The other limit, 30 seconds, could not do so.
        late.DelayMs = 20000;
        slow.SetDefaultReply(late);
        platform::THttpClient::SetDefaultTimeouts(30000, 300);
        try {
            Call(slow, TApi(api), post, response);
            QFAIL("no exception");
        } catch (const platform::EHttpError& e) {
            QCOMPARE(e.Kind(), platform::EHttpError::hekReadTimeout);
        }
    }

    // An https address stays https (in any case of its scheme), and a server whose certificate
    // the machine does not trust is refused before anything is sent.
    void selfSignedHttpsServerIsRefused_data() {
        QTest::addColumn<int>("api");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("current https") << int(apiCurrent) << "https";
        QTest::newRow("current HTTPS") << int(apiCurrent) << "HTTPS";
        QTest::newRow("older https") << int(apiOlder) << "https";
        QTest::newRow("older Https") << int(apiOlder) << "Https";
    }
    void selfSignedHttpsServerIsRefused() {
        QFETCH(int, api);
        QFETCH(QString, scheme);
        TLoopbackHttpServer::TOptions options;
        options.Tls = true;
        TLoopbackHttpServer server(options);
        // If the certificate were accepted, the call would succeed and end at QFAIL, not in some
        // unrelated error.
        server.SetDefaultReply(TScriptedReply::Transport({{"Result", true}}));
        TProbeResponse response;
        TProbeRequest request;
        try {
            if (api == apiCurrent) {
                TProbeNewClient client(scheme + "://127.0.0.1", server.Port(), "");
                client.Post("api/v1/user/login", request, response);
            } else {
                TProbeClient client(
                    QStringLiteral("%1://127.0.0.1:%2/Server/LumoWebServer.dll/").arg(scheme).arg(server.Port()));
                client.Post("user/login", request, response);
            }
            QFAIL("no exception");
        } catch (const platform::EHttpError& e) {
            QCOMPARE(e.Kind(), platform::EHttpError::hekTls);
        }
        // A count of 0 means the handshake failed before the request, so neither the body nor the
        // token header went out. The session keeps its token.
        QCOMPARE(server.RequestCount(), 0);
        QCOMPARE(TLumoSessionManager::Instance()->AccessToken(), QStringLiteral("token-1"));
    }

    void currentClientDefaults() {
        platform::config::SetValue(platform::config::kCurrentApiServer, "http://127.0.0.1");
        // With no arguments the host comes from the setting above, and port 8082 and base "/" are
        // built in.
        TProbeNewClient client;
        QCOMPARE(client.ServerHost(), QStringLiteral("http://127.0.0.1"));
        QCOMPARE(client.ServerPort(), quint16(8082));
        QCOMPARE(client.BaseURL(), QStringLiteral("/"));
        QCOMPARE(client.CreateRESTClient().Url, QStringLiteral("http://127.0.0.1:8082/"));
        QCOMPARE(client.ToJson().value("ServerPort").toInt(), 8082);

        // End to end on the real port when it is free on this machine.
        TLoopbackHttpServer::TOptions options;
        // The server normally picks a port itself, but a client built without arguments always
        // goes to 8082. If that port cannot be opened the rest is skipped; the checks on the
        // defaults have already run.
        options.Port = 8082;
        std::unique_ptr<TLoopbackHttpServer> server;
        try {
            server = std::make_unique<TLoopbackHttpServer>(options);
        } catch (const std::exception&) {
            QSKIP("port 8082 is taken on this machine");
        }
        server->AnswerTransport("/api/v1/apply/card", {{"Result", true}});
        TProbeRequest request;
        TProbeResponse response;
        client.Post("api/v1/apply/card", request, response);
        QVERIFY(response.Result());
        QCOMPARE(server->LastRequest().Target, QByteArray("/api/v1/apply/card"));
        // The port belongs in the Host header because it is not the default port of http.
        QCOMPARE(server->LastRequest().Header("Host"), QByteArray("127.0.0.1:8082"));
    }
};

// Like the other tests, this needs no GUI; the moc include that follows supplies the meta-object
// code for the class above.
QTEST_GUILESS_MAIN(TestLumoBaseClients)
#include "tst_LumoBaseClients.moc"
