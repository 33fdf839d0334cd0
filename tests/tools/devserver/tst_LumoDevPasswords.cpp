// The development server keeps digests of passwords, never their text, in a temporary store
// and in a kept file; a file an earlier server kept is not read.
#include "platform/http/HttpClient.h"
#include "tools/devserver/LumoDevPassword.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// Goes through the server's real login route over HTTP, so what is tested is the path a client
// takes and not the store alone. The port is asked of the server on each call because Start()
// leaves its choice to the system. The tests below read 200 as signed in and 299 as a wrong
// password.
int SignInStatus(const TLumoDevServer& AServer, const char* AUser, const char* APassword) {
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(AServer.CurrentApiPort());
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
    request.Body = EncodeTransportText(json{{"UserName", AUser}, {"PassWord", APassword}});
    return platform::THttpClient::Send(request).Status;
}

// Port 0 lets the system pick a free port for each of the three listeners, so a server already
// running on the machine does not get in the way. A start that fails throws out of here, which
// aFileOfAnotherLayoutIsRefused() relies on.
std::unique_ptr<TLumoDevServer> Start(const QString& AFile = {}) {
    return std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, AFile);
}

// Holds the store's lock for the whole read, as the store is shared with the running server. A row
// without the column would come back as an empty text, which AllDigests() then rejects.
QStringList KeptPasswords(TLumoDevServer& AServer) {
    QMutexLocker lock(&AServer.Store().Lock());
    QStringList kept;
    for (const json& row : AServer.Store().Rows(QStringLiteral("SELECT password FROM t_user_password")))
        kept << QString::fromStdString(row.value("password", ""));
    return kept;
}

// An empty list answers false, so a query that finds no passwords cannot pass for a store full of
// digests.
bool AllDigests(const QStringList& AKept, const QString& APlain) {
    for (const QString& text : AKept)
        if (!text.startsWith(QLatin1String("pbkdf2-sha256$")) || text.contains(APlain))
            return false;
    return !AKept.isEmpty();
}

} // namespace

class TestLumoDevPasswords : public QObject {
    Q_OBJECT

private slots:
    // A digest is four parts joined by '$': scheme, count, salt and digest. The bad rows mostly
    // spoil a single part of one good digest, so a refusal can be put down to that part.
    void aDigestMatchesOnlyItsPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("matches");
        const QString good = LumoDevPassword::Hash(QStringLiteral("口令Lumo#1"));
        QStringList parts = good.split(QLatin1Char('$'));
        // Works on a copy of the parts, so a change made for one row does not leak into the next.
        const auto with = [&parts](int AIndex, const QString& AValue) {
            QStringList changed = parts;
            changed[AIndex] = AValue;
            return changed.join(QLatin1Char('$'));
        };
        QTest::newRow("its password") << good << QStringLiteral("口令Lumo#1") << true;
        QTest::newRow("another password") << good << QStringLiteral("口令Lumo#2") << false;
        QTest::newRow("empty password") << good << QString() << false;
        // Guards against falling back to a plain comparison: stored and given are equal here and
        // must still not match.
        QTest::newRow("the text itself kept") << QStringLiteral("口令Lumo#1") << QStringLiteral("口令Lumo#1") << false;
        QTest::newRow("another scheme") << with(0, QStringLiteral("md5")) << QStringLiteral("口令Lumo#1") << false;
        QTest::newRow("no count") << with(1, QStringLiteral("x")) << QStringLiteral("口令Lumo#1") << false;
        QTest::newRow("zero count") << with(1, QStringLiteral("0")) << QStringLiteral("口令Lumo#1") << false;
        // 2000000000 still fits a signed 32-bit integer (at most 2147483647), so reading the
        // number does not refuse it; the bound on the count has to.
        QTest::newRow("a count past the bound")
            << with(1, QStringLiteral("2000000000")) << QStringLiteral("口令Lumo#1") << false;
        QTest::newRow("salt not Base64") << with(2, QStringLiteral("**")) << QStringLiteral("口令Lumo#1") << false;
        // "AAAA" is valid Base64 but decodes to three bytes, so the length has to be checked and
        // not just the decoding.
        QTest::newRow("short digest") << with(3, QStringLiteral("AAAA")) << QStringLiteral("口令Lumo#1") << false;
        QTest::newRow("a part missing") << parts.mid(0, 3).join(QLatin1Char('$')) << QStringLiteral("口令Lumo#1")
                                        << false;
    }
    void aDigestMatchesOnlyItsPassword() {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, matches);
        QCOMPARE(LumoDevPassword::Matches(stored, given), matches);
    }

    // Equal passwords must not show as equal rows in the store, which is what the salt part is
    // for.
    void twoDigestsOfOnePasswordDiffer() {
        const QString first = LumoDevPassword::Hash(QStringLiteral("demo123"));
        QVERIFY(first != LumoDevPassword::Hash(QStringLiteral("demo123")));
    }

    // A changed password is kept as a digest, in the file too, and still signs in after a restart.
    void aKeptFileHoldsNoPassword() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.db"));
        {
            // The inner block ends the server before the file is read, so the raw bytes below are
            // those it left behind.
            auto server = Start(file);
            QVERIFY(AllDigests(KeptPasswords(*server), QStringLiteral("demo123")));
            QCOMPARE(SignInStatus(*server, "demo", "demo123"), 200);
        }
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Searches the bytes of the whole file, so a copy of the text outside the password table
        // would be found too.
        QVERIFY(!raw.readAll().contains("demo123"));
        auto server = Start(file);
        QCOMPARE(SignInStatus(*server, "lisi", "demo123"), 200);
        QCOMPARE(SignInStatus(*server, "lisi", "demo124"), 299);
    }

    // A file an earlier server kept (its passwords as text among other things) is not read at all:
    // the start fails with what to do, and the file is left as it was.
    void aFileOfAnotherLayoutIsRefused() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("older.db"));
        {
            auto server = Start(file);
            QMutexLocker lock(&server->Store().Lock());
            // There is no WHERE, so every user's row holds the plain text, and the layout number
            // is then set back to 1. The lock is declared after the server and therefore released
            // before the server ends.
            server->Store().Run(QStringLiteral("UPDATE t_user_password SET password = 'Older#1'"));
            server->Store().Exec("PRAGMA user_version = 1");
        }
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray before = raw.readAll();
        // Closed before the next start, so the test holds no handle on the file meanwhile, and the
        // later open reads from the beginning again.
        raw.close();
        QString message;
        try {
            // Should the start succeed, nothing is thrown, the message stays empty and the check
            // below fails.
            Start(file);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(QStringLiteral("another version of the server")) &&
                     message.contains(QStringLiteral("--db")),
                 qPrintable(message));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Byte for byte equality shows that the refused start wrote nothing, not even a new layout
        // number.
        QCOMPARE(raw.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestLumoDevPasswords)
#include "tst_LumoDevPasswords.moc"
