// The development server without --db keeps its store in a private temporary file: made mode 0600
// in $TMPDIR while it runs, read by queries on connections of their own that wait neither for
// each other nor for a change, removed with its log when the server stops by any signal it can
// answer, removed by the next start when the server was killed, and never shared by two servers.
#include "tests/support/DevServerHttp.h"
#include "tests/tools/devserver/DevServerProcess.h"
#include "tools/devserver/LumoDevServer.h"

#include <QDir>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <initializer_list>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// The files in ADir, by name.
QStringList Files(const QString& ADir) {
    return QDir(ADir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The permission bits of AFile, -1 when it is not there.
int Mode(const QString& AFile) {
    struct stat status {};
    return ::stat(QFile::encodeName(AFile).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The stores (not their logs) in ADir.
QStringList Stores(const QString& ADir) {
    QStringList stores;
    for (const QString& name : Files(ADir))
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            stores << QDir(ADir).filePath(name);
    return stores;
}

// How many of demo's cards a page of the card query counts, -1 when it was not answered.
int DemoCards(const TLumoDevServer& AServer, const QByteArray& AToken) {
    DevServerHttp::TReply reply;
    try {
        reply = DevServerHttp::Older(AServer, AToken, "data/owner/card",
                                     {{"UserId", 1001}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}});
    } catch (const std::exception&) {
        return -1;
    }
    return reply.Status == 200 && reply.Body.is_object() ? reply.Body.value("RecordCount", -1) : -1;
}

// $TMPDIR set to ADir for the life of the object.
class TTemporaryDirSet {
public:
    explicit TTemporaryDirSet(const QString& ADir)
        : FOld(qgetenv("TMPDIR")), FHad(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(ADir));
    }
    ~TTemporaryDirSet() {
        if (FHad)
            qputenv("TMPDIR", FOld);
        else
            qunsetenv("TMPDIR");
    }
    TTemporaryDirSet(const TTemporaryDirSet&) = delete;
    TTemporaryDirSet& operator=(const TTemporaryDirSet&) = delete;

private:
    QByteArray FOld;
    bool FHad;
};

constexpr int kReaders = 8;

} // namespace

class TestLumoDevTemporaryStore : public QObject {
    Q_OBJECT

private slots:
    // The program's store is one file of its own in $TMPDIR, with its log, all mode 0600; a stop
    // as scripts/run asks for it (SIGTERM) removes them all.
    void theProgramRemovesItsStoreWhenItStops() {
        QTemporaryDir dir;
        TDevServerProcess server(QString(), dir.path());
        QVERIFY2(server.Start(), server.Stderr().constData());
        QVERIFY(!server.SignIn(QStringLiteral("demo")).isEmpty());
        const QStringList stores = Stores(dir.path());
        QCOMPARE(stores.size(), 1);
        QVERIFY2(QFileInfo(stores[0]).fileName().startsWith(QLatin1String("lumo-devstore-")), qPrintable(stores[0]));
        QVERIFY(Files(dir.path()).contains(QFileInfo(stores[0]).fileName() + QLatin1String("-wal")));
        for (const QString& name : Files(dir.path()))
            QVERIFY2(Mode(QDir(dir.path()).filePath(name)) == 0600, qPrintable(name));
        QCOMPARE(server.Stop(), 0);
        QCOMPARE(Files(dir.path()), QStringList());
    }

    // Each ending signal that leaves the program a moment to close (a stop, a closed terminal, a
    // quit key, a gone reader of its output, the user signals, the timers and the others whose
    // default ends a program) removes its store and logs; it ends normally. A signal the program
    // was started ignoring (nohup's SIGHUP, the SIGINT and SIGQUIT of a shell's background job)
    // stays ignored: the program serves on after it, and a stop still removes its store.
    void everyEndingThatRunsCodeRemovesTheStore_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignored");
        for (const auto& [name, signal] : std::initializer_list<std::pair<const char*, int>>{{"SIGTERM", SIGTERM},
                                                                                             {"SIGINT", SIGINT},
                                                                                             {"SIGHUP", SIGHUP},
                                                                                             {"SIGQUIT", SIGQUIT},
                                                                                             {"SIGPIPE", SIGPIPE},
                                                                                             {"SIGUSR1", SIGUSR1},
                                                                                             {"SIGUSR2", SIGUSR2},
                                                                                             {"SIGALRM", SIGALRM},
                                                                                             {"SIGVTALRM", SIGVTALRM},
                                                                                             {"SIGPROF", SIGPROF},
                                                                                             {"SIGIO", SIGIO},
                                                                                             {"SIGPWR", SIGPWR},
                                                                                             {"SIGSTKFLT", SIGSTKFLT}})
            QTest::newRow(name) << signal << false;
        QTest::newRow("SIGHUP ignored at start (nohup)") << int(SIGHUP) << true;
        QTest::newRow("SIGINT ignored at start (background job)") << int(SIGINT) << true;
        QTest::newRow("SIGQUIT ignored at start (background job)") << int(SIGQUIT) << true;
        QTest::newRow("SIGUSR1 ignored at start") << int(SIGUSR1) << true;
    }
    void everyEndingThatRunsCodeRemovesTheStore() {
        QFETCH(int, signal);
        QFETCH(bool, ignored);
        QTemporaryDir dir;
        TDevServerProcess server(QString(), dir.path());
        if (ignored)
            server.SetIgnoredSignals({signal});
        QVERIFY2(server.Start(), server.Stderr().constData());
        QCOMPARE(server.Ignores(signal), ignored);
        QVERIFY(!server.SignIn(QStringLiteral("demo")).isEmpty());
        QCOMPARE(Stores(dir.path()).size(), 1);
        server.Signal(signal);
        if (ignored) {
            QVERIFY(!server.SignIn(QStringLiteral("demo")).isEmpty());
            QVERIFY(server.Ignores(signal));
            QCOMPARE(Stores(dir.path()).size(), 1);
            QCOMPARE(server.Stop(), 0);
        } else {
            QCOMPARE(server.Ended(), 0);
        }
        QCOMPARE(Files(dir.path()), QStringList());
    }

    // A killed server cannot remove its store: the next start does, with its logs, and leaves the
    // store of a server still running alone, which goes on answering.
    void theNextStartRemovesTheStoreOfAKilledServer() {
        QTemporaryDir dir;
        TDevServerProcess live(QString(), dir.path());
        TDevServerProcess killed(QString(), dir.path());
        QVERIFY2(live.Start(), live.Stderr().constData());
        const QStringList liveStores = Stores(dir.path());
        QCOMPARE(liveStores.size(), 1);
        QVERIFY2(killed.Start(), killed.Stderr().constData());
        QVERIFY(!killed.SignIn(QStringLiteral("demo")).isEmpty());
        killed.Kill();
        QStringList left = Stores(dir.path());
        left.removeAll(liveStores[0]);
        QCOMPARE(left.size(), 1);
        const QString stale = QFileInfo(left[0]).fileName();
        QVERIFY(Files(dir.path()).contains(stale + QLatin1String("-wal")));
        // A log whose store went before the server was ended goes too.
        const QString orphan = QStringLiteral("lumo-devstore-gone00-shm");
        QFile log(dir.filePath(orphan));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();

        TDevServerProcess next(QString(), dir.path());
        QVERIFY2(next.Start(), next.Stderr().constData());
        const QStringList files = Files(dir.path());
        for (const QString& name : files)
            QVERIFY2(!name.startsWith(stale) && name != orphan, qPrintable(files.join(u' ')));
        QVERIFY(Stores(dir.path()).contains(liveStores[0]));
        QCOMPARE(Stores(dir.path()).size(), 2);
        QVERIFY(!live.SignIn(QStringLiteral("demo")).isEmpty());
        QCOMPARE(next.Stop(), 0);
        QCOMPARE(live.Stop(), 0);
        QCOMPARE(Files(dir.path()), QStringList());
    }

    // Only plain files named like a gone server's store or log are removed: a symbolic link or a
    // FIFO of such a name stays, and so does what a link points to; a plain orphan log and a
    // stale store go as before, a link beside the stale store staying.
    void theNextStartRemovesOnlyPlainFiles() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("kept-elsewhere"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        QCOMPARE(kept.write("not a log"), 9);
        kept.close();
        const auto path = [&dir](const char* AName) { return QFile::encodeName(dir.filePath(QLatin1String(AName))); };
        const QList<QByteArray> left = {path("lumo-devstore-link00-wal"), path("lumo-devstore-link01-shm"),
                                        path("lumo-devstore-fifo00-wal"), path("lumo-devstore-link02"),
                                        path("lumo-devstore-fifo01"),     path("lumo-devstore-stale0-shm")};
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), left[0].constData()), 0);
        QCOMPARE(::symlink("no-such-file", left[1].constData()), 0);
        QCOMPARE(::mkfifo(left[2].constData(), 0600), 0);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), left[3].constData()), 0);
        QCOMPARE(::mkfifo(left[4].constData(), 0600), 0);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), left[5].constData()), 0);
        const QList<QByteArray> gone = {path("lumo-devstore-stale0"), path("lumo-devstore-gone00-wal")};
        for (const QByteArray& file : gone) {
            QFile plain(QFile::decodeName(file));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }

        TDevServerProcess server(QString(), dir.path());
        QVERIFY2(server.Start(), server.Stderr().constData());
        QCOMPARE(server.Stop(), 0);
        struct stat status {};
        for (const QByteArray& file : left)
            QVERIFY2(::lstat(file.constData(), &status) == 0 && !S_ISREG(status.st_mode), file.constData());
        for (const QByteArray& file : gone)
            QVERIFY2(::lstat(file.constData(), &status) != 0, file.constData());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a log"));
    }

    // Two servers started without --db at once have a store each: a password changed on one is
    // not changed on the other, and a new start brings the sample password back.
    void twoServersDoNotShareAStore() {
        QTemporaryDir dir;
        TDevServerProcess first(QString(), dir.path());
        TDevServerProcess second(QString(), dir.path());
        QVERIFY2(first.Start(), first.Stderr().constData());
        QVERIFY2(second.Start(), second.Stderr().constData());
        QCOMPARE(Stores(dir.path()).size(), 2);
        const QByteArray demo = first.SignIn(QStringLiteral("demo"));
        QVERIFY(!demo.isEmpty());
        const TDevServerProcess::TReply changed = first.Post(QStringLiteral("user/changeuserpassword"),
                                                             {{"UserId", 1001}, {"UserPassword", "Neu#2026"}}, demo);
        QCOMPARE(changed.Body.value("Result", false), true);
        QVERIFY(!first.SignIn(QStringLiteral("demo"), "Neu#2026").isEmpty());
        QVERIFY(first.SignIn(QStringLiteral("demo")).isEmpty());
        QVERIFY(second.SignIn(QStringLiteral("demo"), "Neu#2026").isEmpty());
        QVERIFY(!second.SignIn(QStringLiteral("demo")).isEmpty());
        QCOMPARE(first.Stop(), 0);
        QCOMPARE(Stores(dir.path()).size(), 1);
        QVERIFY2(first.Start(), first.Stderr().constData());
        QVERIFY(!first.SignIn(QStringLiteral("demo")).isEmpty());
        QCOMPARE(first.Stop(), 0);
        QCOMPARE(second.Stop(), 0);
        QCOMPARE(Files(dir.path()), QStringList());
    }

    // While a change is open under the store's lock, queries from many clients at once are
    // answered on their own connections, without the uncommitted change; once it is committed
    // they see it. Closing the server removes the file and its log.
    void readersWaitNeitherForEachOtherNorForAChange() {
        QTemporaryDir dir;
        QString file;
        {
            const TTemporaryDirSet temporary(dir.path());
            TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
            file = server.Store().File();
            QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            QCOMPARE(Mode(file), 0600);
            const QByteArray demo = DevServerHttp::SignIn(server, "demo");
            QVERIFY(!demo.isEmpty());
            QCOMPARE(DemoCards(server, demo), 3);
            TLumoDevStore& store = server.Store();
            {
                QMutexLocker lock(&store.Lock());
                TLumoDevStore::TTransaction change(store);
                QCOMPARE(store.Run(QStringLiteral("UPDATE t_card SET user_id = 1002 WHERE id = 105001")), 1);
                std::atomic<int> answered{0};
                std::atomic<int> wrong{0};
                std::vector<std::thread> readers;
                for (int i = 0; i < kReaders; ++i)
                    readers.emplace_back([&] {
                        for (int query = 0; query < 5; ++query)
                            (DemoCards(server, demo) == 3 ? answered : wrong)++;
                    });
                for (std::thread& reader : readers)
                    reader.join();
                QCOMPARE(wrong.load(), 0);
                QCOMPARE(answered.load(), kReaders * 5);
                change.Commit();
            }
            QCOMPARE(DemoCards(server, demo), 2);
        }
        QCOMPARE(Mode(file), -1);
        QCOMPARE(Files(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLumoDevTemporaryStore)
#include "tst_LumoDevTemporaryStore.moc"
