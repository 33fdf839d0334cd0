/*
 * Runs the HTTP client against a loopback server in the same process and checks what goes out,
 * what comes back and which kind of error is raised. The server records the requests it receives,
 * and the tests compare them with what they asked for. Failing calls go through FailureKind, which
 * turns the exception into a value to compare. The default timeouts apply to the whole process and
 * are taken over when a request is created, so they must be set before Request() is called;
 * cleanup() resets them after each test.
 */
#include "platform/http/HttpClient.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QtTest>

using platform::EHttpError;
using platform::THttpClient;
using platform::THttpRequest;

Q_DECLARE_METATYPE(EHttpError::TKind)

namespace {

// Called with a URL alone it gives a GET without a body. The timeouts are left at the defaults in
// force at that moment.
THttpRequest Request(const QString& url, const QByteArray& method = "GET", const QByteArray& body = {}) {
    THttpRequest r;
    r.Method = method;
    r.Url = url;
    r.Body = body;
    return r;
}

// A port on which nothing listens: one the system just handed out and that is free again.
quint16 ClosedPort() {
    // The server closes as the function returns; the port number has been copied out by then.
    TLoopbackHttpServer probe;
    return probe.Port();
}

// Message and detail are optional: a null pointer means that the caller does not want that text.
// Exceptions of other types are not caught and fail the test by themselves.
EHttpError::TKind FailureKind(const THttpRequest& r, QString* message = nullptr, QString* detail = nullptr) {
    try {
        THttpClient::Send(r);
    } catch (const EHttpError& e) {
        if (message) {
            *message = e.Message();
        }
        if (detail) {
            *detail = e.Detail();
        }
        return e.Kind();
    }
    // Reached only when Send returned normally. It ends the whole test program, so a request that
    // wrongly succeeds cannot pass for some error kind.
    qFatal("the request did not fail");
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { THttpClient::ResetDefaultTimeouts(); }

    void sendsExactlyTheGivenRequest_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("get") << QByteArray("GET") << QByteArray();
        // The "%2B" in the body must arrive as these three characters, neither decoded nor escaped
        // again.
        QTest::newRow("post") << QByteArray("POST") << QByteArray("a=1&b=%2B");
        QTest::newRow("empty post") << QByteArray("POST") << QByteArray();
        // Above 1 KiB libcurl would normally ask "Expect: 100-continue" first.
        QTest::newRow("large post") << QByteArray("POST") << QByteArray(200000, 'x');
        QTest::newRow("put") << QByteArray("PUT") << QByteArray("{}");
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray();
    }
    void sendsExactlyTheGivenRequest() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        TLoopbackHttpServer server;
        // The target holds an escaped blank and an escaped slash. Decoding and encoding it again
        // could turn "a%2Fb" into "a/b", so the target is compared byte for byte below.
        THttpRequest r = Request(server.Url("/base/api%20x?q=a%2Fb&n=1"), method, body);
        r.Headers = {{"Accept", "application/json"},
                     {"Content-Type", "text/html;charset=utf-8"},
                     {"Access-Token", ""},
                     {"X-Two", "second"},
                     {"X-Raw", "a%2Bb"}};
        THttpClient::Send(r);
        QCOMPARE(server.RequestCount(), 1);
        const TRecordedRequest got = server.LastRequest();
        QCOMPARE(got.Method, method);
        QCOMPARE(got.Target, QByteArray("/base/api%20x?q=a%2Fb&n=1"));
        QCOMPARE(got.Body, body);
        QCOMPARE(got.Header("Accept"), QByteArray("application/json"));
        QCOMPARE(got.Header("Content-Type"), QByteArray("text/html;charset=utf-8"));
        // An empty value needs both checks: a missing header could also read as empty, so its
        // presence is tested separately. libcurl leaves out a header given as a name and colon
        // with nothing after it, so this case does not come by itself.
        QVERIFY(got.HasHeader("Access-Token"));
        QCOMPARE(got.Header("Access-Token"), QByteArray());
        QCOMPARE(got.Header("X-Two"), QByteArray("second"));
        QCOMPARE(got.Header("X-Raw"), QByteArray("a%2Bb"));
        // These three were not asked for, so finding one would mean that the client had added
        // something of its own.
        QVERIFY(!got.HasHeader("Expect"));
        QVERIFY(!got.HasHeader("Accept-Encoding"));
        QVERIFY(!got.HasHeader("Cookie"));
    }

    void returnsEveryStatusAsItCame_data() {
        QTest::addColumn<int>("status");
        // Error statuses are in the list too: Send returns 404 and 500 as ordinary results and
        // raises for neither.
        for (int status : {200, 201, 299, 301, 302, 404, 500}) {
            QTest::newRow(qPrintable(QString::number(status))) << status;
        }
    }
    void returnsEveryStatusAsItCame() {
        QFETCH(int, status);
        TLoopbackHttpServer server;
        TScriptedReply reply = TScriptedReply::Raw(status, "body of " + QByteArray::number(status));
        // The Location header goes with every status, so 301 and 302 are given a real address that
        // could be followed. The request count at the end shows that it was not.
        reply.Headers = {{"Location", server.Url("/elsewhere").toUtf8()}, {"X-Reply", "yes"}};
        server.Answer("/p", reply);
        const auto res = THttpClient::Send(Request(server.Url("/p")));
        QCOMPARE(res.Status, status);
        QCOMPARE(res.Body, "body of " + QByteArray::number(status));
        // The reply names it "X-Reply"; asking in lower case shows that the lookup ignores case.
        QCOMPARE(res.Header("x-reply"), QByteArray("yes"));
        // A redirect is never followed, so nothing is replayed to another address.
        QCOMPARE(server.RequestCount(), 1);
    }

    void bodyBytesArriveUnchanged() {
        TLoopbackHttpServer server;
        // The length is given because the first byte is zero, where a plain C string would end. It
        // counts 4 bytes, then 7 for " binary" with its blank, then 2 for the line end: 13.
        const QByteArray bytes("\x00\x01\xff\xfe binary\r\n", 13);
        server.Answer("/raw", 200, bytes);
        QCOMPARE(THttpClient::Send(Request(server.Url("/raw"))).Body, bytes);
    }

    void refusedConnectionRaisesTransportError() {
        QString message;
        QString detail;
        const auto kind = FailureKind(
            Request(QStringLiteral("http://127.0.0.1:%1/secret/path?token=abc").arg(ClosedPort())), &message, &detail);
        // No listener means that the connection itself fails, which must be told apart from a
        // timeout or a bad request.
        QCOMPARE(kind, EHttpError::hekConnect);
        // The user is shown the system's own text; the log gets the detail.
        QCOMPARE(message, QStringLiteral("Connect Failed"));
        QVERIFY2(detail.contains("127.0.0.1"), qPrintable(detail));
        // The path and query may carry secrets; they never enter the detail either.
        QVERIFY2(!detail.contains("secret") && !detail.contains("abc"), qPrintable(detail));
        QCOMPARE(EHttpError(kind, message).ClassName(), QStringLiteral("EHttpError"));
    }

    void readTimeoutRaisesTransportError() {
        TLoopbackHttpServer server;
        TScriptedReply slow = TScriptedReply::Raw(200, "late");
        slow.DelayMs = 120000; // the server's own end cuts it short
        server.Answer("/slow", slow);
        // Comes before Request() below, since a request takes its timeouts over when it is
        // created. Only the read limit is short, 300 ms; connecting keeps its 30 seconds.
        THttpClient::SetDefaultTimeouts(30000, 300);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(FailureKind(Request(server.Url("/slow"))), EHttpError::hekReadTimeout);
        // The lower bound shows that the client really waited for its limit and did not fail at
        // once for another reason.
        QVERIFY(timer.elapsed() >= 300);
        // The time-out ends the call, not the reply two minutes later.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    }

    // The values are milliseconds: 30 seconds to connect and 30 minutes to read. New defaults show
    // in a request created after the change, which is why a second one is made here.
    void defaultTimeouts() {
        THttpRequest fresh;
        QCOMPARE(fresh.ConnectTimeoutMs, 30000);
        QCOMPARE(fresh.ReadTimeoutMs, 1800000);
        THttpClient::SetDefaultTimeouts(100, 200);
        THttpRequest changed;
        QCOMPARE(changed.ConnectTimeoutMs, 100);
        QCOMPARE(changed.ReadTimeoutMs, 200);
    }

    void refusesUnsafeRequests_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        // An empty URL column stands for the loopback server, whose address is not known until the
        // test runs. The line break would otherwise end the header and begin a second one, X-Evil.
        QTest::newRow("line break in value") << "" << QByteArray("Access-Token") << QByteArray("t\r\nX-Evil: 1");
        QTest::newRow("bad header name") << "" << QByteArray("Bad Name") << QByteArray("v");
        QTest::newRow("file scheme") << "file:///etc/passwd" << QByteArray("Accept") << QByteArray("*/*");
        QTest::newRow("ftp scheme") << "ftp://127.0.0.1/x" << QByteArray("Accept") << QByteArray("*/*");
    }
    void refusesUnsafeRequests() {
        QFETCH(QString, url);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        TLoopbackHttpServer server;
        THttpRequest r = Request(url.isEmpty() ? server.Url("/x") : url);
        r.Headers = {{header, value}};
        QCOMPARE(FailureKind(r), EHttpError::hekBadRequest);
        // The refusal has to come before anything is sent: an error raised after the request had
        // reached the server would fail here.
        QCOMPARE(server.RequestCount(), 0);
    }

    void tlsPeerAndHostAreVerified_data() {
        QTest::addColumn<QStringList>("certificateNames");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("self-signed, machine roots") << QStringList{"127.0.0.1"} << false << false;
        QTest::newRow("trusted, right host") << QStringList{"127.0.0.1"} << true << true;
        QTest::newRow("trusted, other host") << QStringList{"other.example"} << true << false;
    }
    void tlsPeerAndHostAreVerified() {
        QFETCH(QStringList, certificateNames);
        QFETCH(bool, trusted);
        QFETCH(bool, accepted);
        TLoopbackHttpServer::TOptions options;
        options.Tls = true;
        options.Certificate = TLoopbackCertificate::SelfSigned(certificateNames);
        TLoopbackHttpServer server(options);
        server.Answer("/s", 200, "secure");
        // The directory is removed with this object at the end of the test, so the certificate
        // file exists for as long as Send may read it.
        QTemporaryDir dir;
        THttpRequest r = Request(server.Url("/s"));
        if (trusted) {
            // A self-signed certificate is its own issuer, so the server's certificate serves as
            // the CA file too. Without it the machine's own roots decide, and they do not know a
            // certificate made a moment ago.
            r.CaFile = dir.filePath("ca.pem");
            QVERIFY(options.Certificate.WriteCertificate(r.CaFile));
        }
        if (accepted) {
            QCOMPARE(THttpClient::Send(r).Body, QByteArray("secure"));
        } else {
            QCOMPARE(FailureKind(r), EHttpError::hekTls);
            // The handshake fails before any HTTP is sent, so the server has no request to record.
            QCOMPARE(server.RequestCount(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_HttpClient.moc"
