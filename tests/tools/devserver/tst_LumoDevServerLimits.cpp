/*
 * Runs the development server inside the test process and sends it oversized, malformed, idle and
 * short-lived raw HTTP traffic, then checks the status line, the closing of the connection and the
 * process's own threads and memory. FServer holds a fresh server for each test row, and clients
 * read its port back from it. SignInWorks is the shared probe that an ordinary client is still
 * served in time. The stop test swaps in a server on a file store and destroys it from a second
 * thread while a change is pending.
 */
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/vocabulary/LumoTypes.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/RawHttpClient.h"
#include "tools/devserver/LumoDevServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <thread>

namespace {

// The process's address space in KiB (VmSize): an unjoined thread keeps its stack mapped.
qint64 AddressSpaceKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            // mid(7) drops the seven characters of "VmSize:", so a rest of "  123456 kB" is
            // trimmed and split to "123456".
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Each directory under /proc/self/task is one thread of this process. The test's own threads count
// too, so only the difference between two readings says anything about the server.
int Threads() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

} // namespace

// The development server as scripts/run starts it (the sample data, here on ports chosen at run
// time) holds up against one misbehaving local client: every bound answers at once, and a sign-in
// works after each abuse.
class TestLumoDevServerLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;

    // A failed check here returns from this helper only: the test is marked as failed, but the
    // calling test function runs on.
    void SignInWorks() {
        QElapsedTimer timer;
        timer.start();
        LumoUserManagerNew::TLumoUserManager manager(QStringLiteral("http://127.0.0.1"), FServer->CurrentApiPort());
        manager.Login(QStringLiteral("demo"), QStringLiteral("demo123"));
        // Well below the 30 s a held slot would take to free, far above any machine's sign-in.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }

private slots:
    // Port 0 lets the system pick a free port, so two servers can exist at the same time, as the
    // stop test needs.
    void init() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
    }
    // After the stop test FServer is already empty, and resetting an empty pointer does nothing.
    void cleanup() { FServer.reset(); }

    void aRequestPastItsBoundsIsRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        const QByteArray post = "POST /api/v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // Only three body bytes follow, so the refusal has to come from the declared length, not
        // from counting what arrives.
        QTest::newRow("declared 2 GB body") << post + "Content-Length: 2147483648\r\n\r\nabc" << QByteArray("413");
        QTest::newRow("declared 2^63-1 bytes") << post + "Content-Length: 9223372036854775807\r\n\r\n"
                                               << QByteArray("413");
        // 2^64 is one more than an unsigned 64-bit number holds; a parse that wrapped would read
        // it as 0 and let the request through.
        QTest::newRow("declared 2^64 bytes") << post + "Content-Length: 18446744073709551616\r\n\r\n"
                                             << QByteArray("413");
        // A parser that stops at the first non-digit would accept this as 12.
        QTest::newRow("length not a number") << post + "Content-Length: 12abc\r\n\r\n" << QByteArray("400");
        QTest::newRow("negative length") << post + "Content-Length: -1\r\n\r\n" << QByteArray("400");
        QTest::newRow("two different lengths")
            << post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab" << QByteArray("400");
        QTest::newRow("head of 100 KB") << post + "X-Pad: " + QByteArray(100 * 1024, 'p') + "\r\n\r\n"
                                        << QByteArray("413");
        // The blank line that ends a head never comes, so the server must refuse by the amount
        // received instead of waiting for the end.
        QTest::newRow("head of 100 KB without its end")
            << post + "X-Pad: " + QByteArray(100 * 1024, 'p') << QByteArray("413");
    }
    void aRequestPastItsBoundsIsRefused() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        TRawHttpClient client(FServer->CurrentApiPort());
        QVERIFY(client.Connected());
        QVERIFY(client.Send(request));
        bool closed = false;
        const QByteArray answer = client.ReadUntilClosed(20000, closed);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.left(200).constData());
        QVERIFY(closed);
        SignInWorks();
    }

    // "Connection: close" (and HTTP/1.0 without keep-alive) ends the connection after the answer.
    void connectionCloseIsHonoured_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("Connection: close")
            << QByteArray("GET /api/v1/none HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // The header is a comma-separated list whose tokens ignore case, so "Close" after "TE"
        // must count as well.
        QTest::newRow("close among other tokens")
            << QByteArray("GET /api/v1/none HTTP/1.1\r\nHost: x\r\nConnection: TE, Close\r\n\r\n");
        QTest::newRow("HTTP/1.0") << QByteArray("GET /api/v1/none HTTP/1.0\r\nHost: x\r\n\r\n");
    }
    void connectionCloseIsHonoured() {
        QFETCH(QByteArray, request);
        TRawHttpClient client(FServer->CurrentApiPort());
        QVERIFY(client.Send(request));
        bool closed = false;
        const QByteArray answer = client.ReadUntilClosed(20000, closed);
        QVERIFY2(answer.startsWith("HTTP/1.1 299"), answer.left(200).constData());
        QVERIFY(closed);
    }

    // Idle connections take a bounded number of threads and never keep a sign-in out; short
    // connections leave nothing behind.
    void connectionsAreBoundedAndJoined() {
        // Both baselines are taken before the first client connects, with the server already
        // running, so its standing threads are not counted as growth.
        const int threadsBefore = Threads();
        const qint64 spaceBefore = AddressSpaceKiB();
        std::vector<std::unique_ptr<TRawHttpClient>> idle;
        for (int i = 0; i < 200; ++i) {
            idle.push_back(std::make_unique<TRawHttpClient>(FServer->CurrentApiPort()));
            QVERIFY(idle.back()->Connected());
        }
        QTest::qWait(300);
        SignInWorks();
        // With 200 connections still open, one thread per connection would exceed this limit of
        // 100.
        QVERIFY2(Threads() < threadsBefore + 100, qPrintable(QString::number(Threads() - threadsBefore)));
        idle.clear();
        for (int i = 0; i < 300; ++i) {
            TRawHttpClient shortLived(FServer->CurrentApiPort());
            QVERIFY(shortLived.Connected());
        }
        SignInWorks();
        QTest::qWait(100);
        SignInWorks();
        const qint64 grown = AddressSpaceKiB() - spaceBefore;
        // The limit is 1 GiB. With the 8 MiB stacks usual on Linux, 300 unjoined threads would
        // keep about 2400 MiB mapped.
        QVERIFY2(grown < 1024 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    }

    // A stop (as an ending signal asks it) while a batch change waits for the store lets the change
    // land and its answer go out whole; from the stop on no new client is taken. The next start
    // on the same store shows the change.
    void aStopLetsTheAnswerOfATakenChangeGoOut() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        FServer =
            std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
        const QByteArray demo = DevServerHttp::SignIn(*FServer, "demo");
        QVERIFY(!demo.isEmpty());
        // Copied now because FServer is reset on another thread later and must not be read from
        // here by then.
        const quint16 olderPort = FServer->OlderApiPort();
        const auto changes = [this] {
            int count = 0;
            for (const TRecordedRequest& request : FServer->OlderApiRequests())
                count += request.Path.endsWith("/data/batchchangecardinfo") ? 1 : 0;
            return count;
        };
        std::optional<DevServerHttp::TReply> reply;
        std::thread changer;
        std::thread stopper;
        // Holding the store's lock here keeps the change waiting inside the server. The pointer
        // allows the lock to be released before the scope ends.
        auto lock = std::make_unique<QMutexLocker<QRecursiveMutex>>(&FServer->Store().Lock());
        // A failing check returns early, and destroying a joinable std::thread ends the process.
        // The lock goes first, since the changer's request waits for it and a join would otherwise
        // hang.
        const auto finish = qScopeGuard([&] {
            lock.reset();
            if (changer.joinable())
                changer.join();
            if (stopper.joinable())
                stopper.join();
        });
        // reset() empties the pointer before it destroys the server, so the changer thread uses
        // the object itself and not FServer.
        const TLumoDevServer& server = *FServer;
        changer = std::thread([&] {
            // An exception leaving a thread function would end the process. Swallowed here, it
            // leaves reply empty, which the check after the joins reports.
            try {
                reply = DevServerHttp::Older(server, demo, "data/batchchangecardinfo",
                                             {{"CardIds", "105001"},
                                              {"CountryId", 2},
                                              {"CardState", int(dstStopUse)},
                                              {"UserId", 1001},
                                              {"BatchChangeCountry", true},
                                              {"BatchChangeState", true}});
            } catch (const std::exception&) {
            }
        });
        // The stop may begin only once the server has recorded the request; otherwise the change
        // might not count as taken.
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 1, 20000);
        // The stop waits for the pending change, which waits for the lock held by this thread, so
        // resetting here directly would deadlock.
        stopper = std::thread([this] { FServer.reset(); });
        // Checked before the lock is released, so new clients are shown to be refused while the
        // change is still pending.
        QTRY_VERIFY_WITH_TIMEOUT(TRawHttpClient::Refused(olderPort, 100), 20000);
        lock.reset();
        changer.join();
        stopper.join();
        QVERIFY(reply);
        QCOMPARE(reply->Status, 200);
        QCOMPARE(reply->Body.value("Result", false), true);
        TLumoDevServer next(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
        QMutexLocker store(&next.Store().Lock());
        QCOMPARE(next.Store().Scalar(QStringLiteral("SELECT card_state_id FROM t_card WHERE id = 105001")),
                 (long long)dstStopUse);
    }

    // The recording keeps the latest requests within its bound; the test view of them still works.
    void recordingsStayBounded() {
        // Five bodies of 8 MiB make 40 MiB, more than the 32 MiB checked below, so older requests
        // have to be dropped.
        const QByteArray body(8 * 1024 * 1024, 'x');
        for (int i = 0; i < 5; ++i) {
            TRawHttpClient client(FServer->CurrentApiPort());
            QVERIFY(client.Send("POST /api/v1/user/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" + body));
            bool closed = false;
            QVERIFY(client.ReadUntilClosed(5000, closed).startsWith("HTTP/1.1 "));
        }
        // Signing in last makes this the newest request, which the checks below expect at the end
        // of the list.
        SignInWorks();
        const QList<TRecordedRequest> kept = FServer->CurrentApiRequests();
        qint64 bytes = 0;
        for (const TRecordedRequest& r : kept) {
            bytes += r.Body.size();
        }
        QVERIFY2(bytes <= 32 * 1024 * 1024, qPrintable(QString::number(bytes)));
        QVERIFY(!kept.isEmpty());
        QCOMPARE(kept.last().Path, QByteArray("/api/v1/user/login"));
        QCOMPARE(kept.last().Field("UserName"), QStringLiteral("demo"));
    }
};

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestLumoDevServerLimits)
#include "tst_LumoDevServerLimits.moc"
