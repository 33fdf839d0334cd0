// The development server forgets the sessions left unused past the idle bound, the ones whose
// token never comes back included: many sign-ins nobody uses again do not pile up.
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <chrono>

namespace {

// A sign-in by the sample mail link, as the host's session id signs in; its token.
QByteArray LinkSignIn(const TLumoDevServer& AServer) {
    const DevServerHttp::TReply reply =
        DevServerHttp::Current(AServer, {}, "api/v1/user/loginbysession", {{"SessionId", "mail-1001"}});
    return reply.Status == 200 ? QByteArray::fromStdString(reply.Body.value("AccessToken", std::string()))
                               : QByteArray();
}

constexpr int kSignIns = 300;

} // namespace

class TestLumoDevSessions : public QObject {
    Q_OBJECT

private slots:
    // Sign-ins whose tokens are never used again: once they are past the bound, the next sign-in
    // or request forgets them, and a token in use stays.
    void unusedSessionsAreForgotten_data() {
        QTest::addColumn<bool>("bySignIn"); // what comes after the bound: a sign-in, or a request
        QTest::newRow("a sign-in") << true;
        QTest::newRow("a request") << false;
    }
    void unusedSessionsAreForgotten() {
        QFETCH(bool, bySignIn);
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        const QByteArray kept = DevServerHttp::SignIn(server, "demo");
        QVERIFY(!kept.isEmpty());
        for (int i = 0; i < kSignIns; ++i)
            QVERIFY(!LinkSignIn(server).isEmpty());
        QCOMPARE(server.SessionCount(), std::size_t(kSignIns + 1));

        server.SetIdleBound(std::chrono::milliseconds(1));
        // Once every session is past the bound, whatever comes next finds only itself.
        QElapsedTimer idle;
        idle.start();
        QTRY_VERIFY_WITH_TIMEOUT(idle.elapsed() > 1, 20000);
        if (bySignIn) {
            QVERIFY(!LinkSignIn(server).isEmpty());
            QCOMPARE(server.SessionCount(), std::size_t(1));
        } else {
            QCOMPARE(DevServerHttp::Current(server, kept, "api/v1/apply/loadunapproval").Status, 299);
            QCOMPARE(server.SessionCount(), std::size_t(0));
        }

        // A token in use within the bound stays.
        server.SetIdleBound(TLumoDevSessions::kDefaultIdleBound);
        const QByteArray demo = DevServerHttp::SignIn(server, "demo");
        QCOMPARE(DevServerHttp::Current(server, demo, "api/v1/apply/loadunapproval").Status, 200);
        QVERIFY(server.SessionCount() >= 1);
        QCOMPARE(DevServerHttp::Current(server, demo, "api/v1/apply/loadunapproval").Status, 200);
    }
};

QTEST_GUILESS_MAIN(TestLumoDevSessions)
#include "tst_LumoDevSessions.moc"
