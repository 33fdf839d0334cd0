#include "platform/http/HttpClient.h"
#include "platform/settings/Config.h"
#include "tests/support/StreamingHttpServer.h"
#include "tests/support/TrickleHttpServer.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <new>

using platform::EHttpError;
using platform::THttpClient;
using platform::THttpRequest;

// gcc names an AddressSanitizer build by __SANITIZE_ADDRESS__, clang only by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_CLANG_ASAN 1
#endif
#endif
#ifndef LUMO_CLANG_ASAN
#define LUMO_CLANG_ASAN 0
#endif

namespace {

THttpRequest Request(const QString& url) {
    THttpRequest r;
    r.Url = url;
    return r;
}

// The failure of a request that must fail, with the time it took.
struct TOutcome {
    EHttpError::TKind Kind = EHttpError::hekTransfer;
    QString Message;
    QString Detail;
    qint64 ElapsedMs = 0;
};

TOutcome Failure(const THttpRequest& r) {
    QElapsedTimer timer;
    timer.start();
    try {
        THttpClient::Send(r);
    } catch (const EHttpError& e) {
        return {e.Kind(), e.Message(), e.Detail(), timer.elapsed()};
    }
    qFatal("the request did not fail");
}

constexpr qint64 kMiB = 1024 * 1024;

// An interim reply a server may send before its answer.
const QByteArray kInterim = "HTTP/1.1 100 Continue\r\n\r\n";

// `bytes` cut into pieces of `size` bytes.
QList<QByteArray> Pieces(const QByteArray& bytes, int size) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces << bytes.mid(at, size);
    return pieces;
}

} // namespace

// Replies that never end, are too large or trickle in: every call ends, with the transport's
// own error, and the client never holds more than its bound.
class TestHttpClientBounds : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { THttpClient::ResetDefaultTimeouts(); }

    void defaultsComeFromTheSettings() {
        THttpRequest fresh;
        QCOMPARE(fresh.MaxReplyBytes, qint64(1) << 30);
        QCOMPARE(fresh.LowSpeedBytesPerSecond, 10);
        QCOMPARE(fresh.LowSpeedWindowMs, 60000);
        QCOMPARE(fresh.ReadTimeoutMs, 1800000);
        THttpClient::SetDefaultLowSpeed(5, 300);
        THttpClient::SetDefaultMaxReplyBytes(1000);
        THttpRequest changed;
        QCOMPARE(changed.LowSpeedBytesPerSecond, 5);
        QCOMPARE(changed.LowSpeedWindowMs, 300);
        QCOMPARE(changed.MaxReplyBytes, qint64(1000));
    }

    void aReplyOverTheBoundIsRefused_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("declared");
        QTest::newRow("declared length") << 64 * kMiB << true;
        QTest::newRow("no declared length") << 64 * kMiB << false;
        QTest::newRow("endless") << qint64(-1) << false;
    }
    void aReplyOverTheBoundIsRefused() {
        QFETCH(qint64, total);
        QFETCH(bool, declared);
        TStreamingHttpServer server({.TotalBytes = total, .DeclareLength = declared});
        THttpClient::SetDefaultMaxReplyBytes(4 * kMiB);
        const TOutcome outcome = Failure(Request(server.Url("/big")));
        QCOMPARE(outcome.Kind, EHttpError::hekTooLarge);
        QVERIFY2(outcome.Message.contains(QStringLiteral("4194304")), qPrintable(outcome.Message));
        QVERIFY2(outcome.Detail.contains(QStringLiteral("4194304 bytes")), qPrintable(outcome.Detail));
        QVERIFY(server.WaitForTransferEnd());
        // The client stopped at the bound, not at the end of the body.
        QVERIFY2(server.BytesSent() < 16 * kMiB, qPrintable(QString::number(server.BytesSent())));
    }

    void aReplyAtTheBoundIsTaken() {
        TStreamingHttpServer server({.TotalBytes = 256 * 1024});
        THttpClient::SetDefaultMaxReplyBytes(256 * 1024 + 4096); // the headers count too
        const auto reply = THttpClient::Send(Request(server.Url("/fits")));
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body, QByteArray(256 * 1024, 'x'));
    }

    // A failure inside libcurl's write callback (here: no memory for a declared length of a
    // petabyte, with the bound switched off) leaves Send as the C++ exception it was, after
    // libcurl has returned, instead of unwinding through libcurl's C frames.
    void aFailureInsideTheTransferLeavesAfterLibcurlReturns() {
#if defined(__SANITIZE_ADDRESS__) || LUMO_CLANG_ASAN
        // AddressSanitizer ends the process on an allocation this size instead of raising.
        QSKIP("an impossible allocation aborts under AddressSanitizer");
#endif
        TStreamingHttpServer server({.TotalBytes = qint64(1) << 50});
        THttpRequest r = Request(server.Url("/huge"));
        r.MaxReplyBytes = qint64(1) << 60; // a bound no machine's memory reaches
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, THttpClient::Send(r));
        QVERIFY(server.WaitForTransferEnd());
    }

    // 0 does not switch the bound off, neither in the settings nor in a request: a reply
    // declaring 2 GiB is refused before a byte of it is kept, and so is an endless one at 1 GiB
    // (here seen as a declared length past it, so the test stays fast).
    void zeroMeansTheDefaultBound_data() {
        QTest::addColumn<bool>("inTheSettings");
        QTest::newRow("HttpMaxReplyBytes=0") << true;
        QTest::newRow("a request's bound 0") << false;
    }
    void zeroMeansTheDefaultBound() {
        QFETCH(bool, inTheSettings);
        if (inTheSettings)
            platform::config::SetValue(QStringLiteral("HttpMaxReplyBytes"), QStringLiteral("0"));
        const auto restore = qScopeGuard([] { platform::config::Reload(); });
        QCOMPARE(THttpClient::DefaultMaxReplyBytes(), qint64(1) << 30);
        TStreamingHttpServer server({.TotalBytes = qint64(2) << 30});
        THttpRequest r = Request(server.Url("/two-gib"));
        if (!inTheSettings)
            r.MaxReplyBytes = 0;
        const TOutcome outcome = Failure(r);
        QCOMPARE(outcome.Kind, EHttpError::hekTooLarge);
        QVERIFY2(outcome.Message.contains(QStringLiteral("1073741824")), qPrintable(outcome.Message));
        QVERIFY(server.WaitForTransferEnd());
        QVERIFY2(server.BytesSent() < 64 * kMiB, qPrintable(QString::number(server.BytesSent())));
    }

    void aTrickleEndsWithTheReadTimeOutsError() {
        // Five bytes a second for ever, against at least ten a second over one second; the read
        // time-out alone would never end it, as every byte restarts its wait.
        TStreamingHttpServer server({.TotalBytes = -1, .ChunkBytes = 1, .ChunkIntervalMs = 200});
        THttpClient::SetDefaultTimeouts(30000, 2000);
        THttpClient::SetDefaultLowSpeed(10, 1000);
        const TOutcome outcome = Failure(Request(server.Url("/trickle")));
        QCOMPARE(outcome.Kind, EHttpError::hekReadTimeout);
        QCOMPARE(outcome.Message, QStringLiteral("Connect Failed"));
        QVERIFY2(outcome.Detail.contains(QStringLiteral("fewer than 10 bytes/s")), qPrintable(outcome.Detail));
        QVERIFY2(outcome.ElapsedMs >= 1000 && outcome.ElapsedMs < 4000, qPrintable(QString::number(outcome.ElapsedMs)));
    }

    // Bursts with pauses between them arrive when the window's average keeps up with the rate.
    void aReplyInBurstsWithPausesArrives() {
        TStreamingHttpServer server({.TotalBytes = 3000, .ChunkBytes = 600, .ChunkIntervalMs = 300});
        THttpClient::SetDefaultTimeouts(30000, 5000);
        THttpClient::SetDefaultLowSpeed(1000, 1000);
        QCOMPARE(THttpClient::Send(Request(server.Url("/bursts"))).Body.size(), qsizetype(3000));
    }

    // While the reply is coming, too few bytes over the window end it, whatever part of the reply
    // they are and however the pauses fall: a byte now and then restarts neither the read
    // time-out's wait nor the window. Against at least 10 bytes a second over one second; each
    // piece comes after one pause, and the call ends one window and a little after the piece
    // that began the trickle.
    void aReplyThatBeganMustKeepComing_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("trickleFrom"); // the piece whose arrival begins the trickle
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html;charset=utf-8\r\nContent-Length: 8\r\n\r\n";
        const QByteArray reply = head + "12345678";
        QTest::newRow("a byte every 1.5 windows") << QList<QByteArray>{head + "1", "2345678"} << 1500 << 1;
        QTest::newRow("status line trickled") << Pieces(reply, 1) << 150 << 1;
        QTest::newRow("status line, a byte every 1.5 windows") << Pieces(reply, 1) << 1500 << 1;
        QTest::newRow("header lines trickled") << Pieces(reply, 2) << 300 << 1;
        QTest::newRow("body trickled after the head") << QList<QByteArray>{head} + Pieces("12345678", 1) << 1500 << 2;
        QTest::newRow("final head trickled after an interim reply")
            << QList<QByteArray>{kInterim} + Pieces(reply, 1) << 1500 << 2;
    }
    void aReplyThatBeganMustKeepComing() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, pauseMs);
        QFETCH(int, trickleFrom);
        TTrickleHttpServer server(pieces, pauseMs);
        THttpClient::SetDefaultTimeouts(30000, 6000);
        THttpClient::SetDefaultLowSpeed(10, 1000);
        QElapsedTimer timer;
        timer.start();
        try {
            const auto got = THttpClient::Send(Request(server.Url("/trickle")));
            QFAIL(qPrintable(QStringLiteral("the trickle arrived whole after %1 ms").arg(timer.elapsed())));
        } catch (const EHttpError& e) {
            QCOMPARE(e.Kind(), EHttpError::hekReadTimeout);
            QCOMPARE(e.Message(), QStringLiteral("Connect Failed"));
            QVERIFY2(e.Detail().contains(QStringLiteral("fewer than 10 bytes/s")), qPrintable(e.Detail()));
        }
        QVERIFY2(timer.elapsed() < trickleFrom * pauseMs + 2500, qPrintable(QString::number(timer.elapsed())));
    }

    // A server that sends its head at once and works out the body sends nothing at all for a
    // while: like the silence before the reply, that is the read time-out's to judge, however
    // long past the low-speed window it lasts; what comes after it arrives whole. Each piece
    // comes whole after a pause of 1.5 windows.
    void aPauseAfterTheHeadIsLeftToTheReadTimeOut_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("body");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html;charset=utf-8\r\nContent-Length: 8\r\n\r\n";
        const QByteArray large(64 * 1024, 'x');
        const QByteArray largeHead = "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n";
        QTest::newRow("head, pause, body") << QList<QByteArray>{head, "12345678"} << QByteArray("12345678");
        QTest::newRow("interim reply, pause, reply")
            << QList<QByteArray>{kInterim, head + "12345678"} << QByteArray("12345678");
        QTest::newRow("interim reply, pause, head, pause, body")
            << QList<QByteArray>{kInterim, head, "12345678"} << QByteArray("12345678");
        QTest::newRow("head, pause, a large body at once") << QList<QByteArray>{largeHead, large} << large;
    }
    void aPauseAfterTheHeadIsLeftToTheReadTimeOut() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, body);
        // Today's rule of 10 bytes a second over 60 s and a pause of 65 s, scaled.
        TTrickleHttpServer server(pieces, 1500);
        THttpClient::SetDefaultTimeouts(30000, 6000);
        THttpClient::SetDefaultLowSpeed(10, 1000);
        QElapsedTimer timer;
        timer.start();
        const auto reply = THttpClient::Send(Request(server.Url("/late-body")));
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body, body);
        QVERIFY(timer.elapsed() >= qint64(pieces.size()) * 1500 - 50);
    }

    void aSlowButSteadyReplyArrives() {
        // 20 bytes every 50 ms: 400 bytes a second, well above the bound.
        TStreamingHttpServer server({.TotalBytes = 400, .ChunkBytes = 20, .ChunkIntervalMs = 50});
        THttpClient::SetDefaultLowSpeed(10, 200);
        QCOMPARE(THttpClient::Send(Request(server.Url("/steady"))).Body.size(), qsizetype(400));
    }

    // A server that thinks before it answers sends nothing at all: that is the read time-out's
    // business, and the low-speed check leaves it alone.
    void silenceBeforeTheReplyIsLeftToTheReadTimeOut() {
        TLoopbackHttpServer server;
        TScriptedReply late = TScriptedReply::Raw(200, "late");
        late.DelayMs = 900;
        server.Answer("/think", late);
        THttpClient::SetDefaultTimeouts(30000, 5000);
        THttpClient::SetDefaultLowSpeed(10, 200);
        QCOMPARE(THttpClient::Send(Request(server.Url("/think"))).Body, QByteArray("late"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClientBounds)
#include "tst_HttpClientBounds.moc"
