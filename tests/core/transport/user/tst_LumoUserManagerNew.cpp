/*
 * Runs the user manager against a loopback HTTP server and checks both ends: the request that the
 * server recorded and the session that the reply filled. A test first scripts an answer for a
 * path, then builds a manager on the server's port, signs in and reads the result from the
 * process-wide session object. That session is shared state, so it is released before and after
 * each test run, together with the settings folders. The failure tests sign in successfully first,
 * take a snapshot of the session, provoke an error and compare the snapshot again.
 */
#include "core/transport/user/LumoUserManagerNew.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QTemporaryDir>
#include <QtTest>

using LumoUserManagerNew::TLumoUserManager;

namespace {

// Asks for the instance at each use instead of keeping a pointer, because init and cleanup release
// it and a kept pointer would outlive its object.
TLumoSessionManager* Session() { return TLumoSessionManager::Instance(); }

nlohmann::ordered_json UserReply(const std::string& token, int id, const std::string& name) {
    return {{"AccessToken", token},
            {"UserId", id},
            {"DomainName", "dom\\" + name},
            {"UserName", name},
            {"Email", name + "@example.com"},
            {"Department", "华东区"},
            {"UserRoleTypes", 0x28},
            {"UserDepartmentIDs", "3,4"},
            {"UserDepartmentNames", "销售,服务"},
            {"UserRights", 0x15},
            {"UserRegionRights", "11,12"},
            {"UserDepartmentId", 99},
            {"UserThumbnailPhoto", "iVBORw0KGgo="},
            {"UserType", 1},
            {"PhoneNum", "13800000000"},
            {"UserAllDepartmentName", "总部/华东区"}};
}

// What a sign-in leaves in the session, to compare before and after.
QStringList SessionSnapshot() {
    // Values are turned into text so that two snapshots compare as plain lists. The failure tests
    // see only what is listed here: a session field that is left out could change on a failed
    // sign-in without their noticing.
    const auto* s = Session();
    return {s->AccessToken(),
            QString::number(s->UserId()),
            s->UserName(),
            s->DomainName(),
            s->Email(),
            s->Department(),
            s->PhoneNum(),
            QString::number(s->UserRoleTypes().Bits()),
            s->UserDepartmentIDs(),
            s->UserDepartmentNames(),
            QString::number(s->UserModelRights()),
            s->UserRegionRights(),
            s->UserThumbnailPhoto(),
            QString::number(s->UserType()),
            s->UserAllDepartmentName(),
            QString::number(s->UserLoginType()),
            s->SessionInfo().ApplyId};
}

// Unscoped, so a value converts to int for a test data column and also serves as an index: the
// name list in the failure data must keep this order.
enum TWay { wayLogin, wayLoginEx, waySessionId };

// Lets one test body drive all three sign-ins. The argument goes out as the user name, the domain
// name or the session id. Only the password way adds a password, whose outer and inner blanks
// would show up any trimming.
void SignIn(TLumoUserManager& manager, TWay way, const QString& argument) {
    switch (way) {
    case wayLogin:
        manager.Login(argument, QStringLiteral(" pass word "));
        break;
    case wayLoginEx:
        manager.LoginEx(argument);
        break;
    case waySessionId:
        manager.LoginBySessionId(argument);
        break;
    }
}

} // namespace

// Qt Test calls init and cleanup around each data row, not just each function, so every row starts
// with a new server, new settings folders and a released session.
class TestLumoUserManagerNew : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    // Owned per test run. A test may reset it early to get a port on which nothing listens;
    // cleanup's reset of an empty pointer is then harmless.
    std::unique_ptr<TLoopbackHttpServer> FServer;

    // Reads the port from the running server, so it must be called while FServer is set. Each call
    // makes a separate manager, while the session it fills is shared.
    TLumoUserManager Manager() const { return TLumoUserManager(QStringLiteral("http://127.0.0.1"), FServer->Port()); }

private slots:
    // The settings folders are redirected before the session is released, so a session created
    // later in the test already works with the temporary folders.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
        TLumoSessionManager::ReleaseInstance();
        FServer = std::make_unique<TLoopbackHttpServer>();
    }
    // The user manager's instance is released as well, since some tests use the process-wide one.
    // The reload comes after the folders are put back, so that it does not take values from the
    // temporary ones.
    void cleanup() {
        FServer.reset();
        TLumoUserManager::ReleaseInstance();
        TLumoSessionManager::ReleaseInstance();
        platform::registry::SetStoreFolders({}, {});
        platform::config::Reload();
    }

    // The key column names the JSON field in which the way's argument must arrive, and loginType
    // is what the session must hold afterwards.
    void eachWayPostsItsRequestAndFillsTheSession_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("loginType");
        QTest::newRow("password") << int(wayLogin) << QByteArray("/api/v1/user/login") << "UserName"
                                  << int(ultUserPass);
        QTest::newRow("single sign-on") << int(wayLoginEx) << QByteArray("/api/v1/user/loginex") << "DomainName"
                                        << int(ultAuto);
        QTest::newRow("session id") << int(waySessionId) << QByteArray("/api/v1/user/loginbysession") << "SessionId"
                                    << int(ultSessionID);
    }
    // Signs in twice with one manager: the first request must go out without a token, the second
    // with the token that the first reply brought.
    void eachWayPostsItsRequestAndFillsTheSession() {
        QFETCH(int, way);
        QFETCH(QByteArray, path);
        QFETCH(QString, key);
        QFETCH(int, loginType);
        FServer->AnswerTransport(path, UserReply("tok-A", 501, "zhang"));
        TLumoUserManager manager = Manager();
        SignIn(manager, TWay(way), QStringLiteral(" arg "));

        // Fetched before the second sign-in, after which LastRequest describes another request.
        const TRecordedRequest got = FServer->LastRequest();
        QCOMPARE(got.Method, QByteArray("POST"));
        QCOMPARE(got.Target, path);
        // Presence is checked apart from the value: the header must be sent even while there is no
        // token to put in it.
        QVERIFY(got.HasHeader("Authorization-basic"));
        QCOMPARE(got.Header("Authorization-basic"), QByteArray());       // nobody signed in yet
        QCOMPARE(got.Field(key.toStdString()), QStringLiteral(" arg ")); // sent unchanged
        QCOMPARE(got.Field("Token"), QString());
        if (way == wayLogin) {
            QCOMPARE(got.Field("PassWord"), QStringLiteral(" pass word "));
        }

        const auto* s = Session();
        QCOMPARE(int(s->UserLoginType()), loginType);
        QCOMPARE(s->AccessToken(), QStringLiteral("tok-A"));
        QCOMPARE(s->UserId(), 501);
        QCOMPARE(s->UserName(), QStringLiteral("zhang"));
        QCOMPARE(s->DomainName(), QStringLiteral("dom\\zhang"));
        QCOMPARE(s->Email(), QStringLiteral("zhang@example.com"));
        QCOMPARE(s->Department(), QStringLiteral("华东区"));
        QCOMPARE(s->PhoneNum(), QStringLiteral("13800000000"));
        // The reply's 0x28 is 8 + 32, so two bits are set and the set must hold exactly two roles.
        QCOMPARE(s->UserRoleTypes(), (TLumoUserRoleTypeSet{urTrunkUser, urBranchSendCardUser}));
        QVERIFY(!s->IsUserBranch());
        QCOMPARE(s->UserDepartmentIDs(), QStringLiteral("3,4"));
        QCOMPARE(s->UserDepartmentNames(), QStringLiteral("销售,服务"));
        QCOMPARE(s->UserModelRights(), 0x15);
        QCOMPARE(s->UserRegionRights(), QStringLiteral("11,12"));
        QCOMPARE(s->UserThumbnailPhoto(), QStringLiteral("iVBORw0KGgo="));
        QCOMPARE(s->UserType(), utNormalUser);
        QCOMPARE(s->UserAllDepartmentName(), QStringLiteral("总部/华东区"));

        // The next call carries the token of this sign-in.
        SignIn(manager, TWay(way), QStringLiteral("again"));
        QCOMPARE(FServer->LastRequest().Header("Authorization-basic"), QByteArray("tok-A"));
    }

    // Two sign-ins in a row: LoginEx leaves "tok-E" and the user "first", so the later checks pass
    // only if the session id sign-in replaces them and the login type too.
    void sessionIdSignInStoresTheLinkedForm() {
        nlohmann::ordered_json reply = UserReply("tok-S", 7, "li");
        reply["ApplyType"] = 3;
        reply["ApplyId"] = "A-2024-17";
        reply["ApplyMode"] = 2;
        reply["WorkFlowType"] = 4;
        reply["ApprovalNum"] = 2;
        reply["ApplyChildType"] = 1;
        FServer->AnswerTransport("/api/v1/user/loginex", UserReply("tok-E", 6, "first"));
        FServer->AnswerTransport("/api/v1/user/loginbysession", reply);
        TLumoUserManager manager = Manager();
        manager.LoginEx("dom\\first");
        manager.LoginBySessionId("sid-42");

        const auto* s = Session();
        QCOMPARE(s->UserLoginType(), ultSessionID);
        QCOMPARE(s->AccessToken(), QStringLiteral("tok-S"));
        QCOMPARE(s->UserName(), QStringLiteral("li"));
        const TLumoSessionInfo info = s->SessionInfo();
        QCOMPARE(info.UserId, 7);
        QCOMPARE(int(info.ApplyType), 3);
        QCOMPARE(info.ApplyId, QStringLiteral("A-2024-17"));
        QCOMPARE(int(info.ApplyMode), 2);
        QCOMPARE(int(info.WorkflowType), 4);
        QCOMPARE(info.ApprovalNum, 2);
        QCOMPARE(info.ApplyChildType, 1);
        // The id passed to LoginBySessionId, "sid-42", is used for the request only and is not
        // copied into the session info.
        QCOMPARE(info.SessionId, QString());
        // The session's own SessionId is the host's; a sign-in does not touch it.
        QCOMPARE(s->SessionId(), QString());
    }

    // Zero is a value to store, not a sign that the field is absent.
    void emptyRolesAndRights() {
        nlohmann::ordered_json reply = UserReply("t", 1, "n");
        reply["UserRoleTypes"] = 0;
        reply["UserRights"] = 0;
        FServer->AnswerTransport("/api/v1/user/login", reply);
        // Starts from non-zero values; on a fresh session the test could pass even if the zeros in
        // the reply were skipped.
        Session()->SetUserRoleTypes(0x28);
        Session()->SetUserModelRights(0xff);
        TLumoUserManager manager = Manager();
        manager.Login("n", "p");
        QVERIFY(Session()->UserRoleTypes().IsEmpty());
        // An empty role set counts as branch, whereas the set from 0x28 does not.
        QVERIFY(Session()->IsUserBranch());
        QCOMPARE(Session()->UserModelRights(), 0);
    }

    // Crosses the three ways with each kind of failure. The text and code columns hold what the
    // exception must carry.
    void failedSignInLeavesTheSessionUntouched_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        for (TWay way : {wayLogin, wayLoginEx, waySessionId}) {
            // Indexed by the enum value, so wayLogin (0) gives "password" and waySessionId (2)
            // gives "session id".
            const QString name = QStringList{"password", "sign-on", "session id"}[way];
            // With status 299 the body is plain JSON, and its message and code must reach the
            // caller unchanged. A 500 with an empty body gives a fixed text and no code.
            QTest::newRow(qPrintable(name + ", 299"))
                << int(way) << 299 << QByteArray("{\"code\":\"1001\",\"message\":\"密码错误\"}") << "密码错误"
                << "1001";
            QTest::newRow(qPrintable(name + ", 500")) << int(way) << 500 << QByteArray() << "Connect Failed"
                                                      << "";
            // Status 0 is a marker for the test body, not an HTTP status: it makes the test stop
            // the server. The text and code are not compared when the connection error arrives.
            QTest::newRow(qPrintable(name + ", no server")) << int(way) << 0 << QByteArray() << ""
                                                            << "";
            // A status-200 reply that is not transport text of an object is no sign-in.
            const QString unreadable = QStringLiteral("登录失败：服务器返回的数据无法识别");
            QTest::newRow(qPrintable(name + ", a proxy's page"))
                << int(way) << 200 << QByteArray("<html><body>Proxy error</body></html>") << unreadable << "";
            QTest::newRow(qPrintable(name + ", bad Base64"))
                << int(way) << 200 << QByteArray("eyJBY2Nlc3NUb2tlbiI6") << unreadable << "";
            QTest::newRow(qPrintable(name + ", Base64 of no JSON"))
                << int(way) << 200 << QByteArray("PGh0bWw+") << unreadable << "";
            QTest::newRow(qPrintable(name + ", Base64 of an array"))
                << int(way) << 200 << QByteArray("WzFd") << unreadable << "";
            QTest::newRow(qPrintable(name + ", empty")) << int(way) << 200 << QByteArray() << unreadable << "";
        }
    }
    void failedSignInLeavesTheSessionUntouched() {
        QFETCH(int, way);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, code);
        // A user signed in before.
        FServer->AnswerTransport("/api/v1/user/login", UserReply("tok-old", 3, "old"));
        // A temporary manager does the good sign-in; what must survive the failure is in the
        // session, not in the manager.
        TLumoUserManager(QStringLiteral("http://127.0.0.1"), FServer->Port()).Login("old", "p");
        const QStringList before = SessionSnapshot();

        // The login path still has the good answer from the sign-in above, so it is given the bad
        // one by name, while the handler supplies the same reply for requests in general.
        FServer->SetHandler([status, body](const TRecordedRequest&) { return TScriptedReply::Raw(status, body); });
        FServer->Answer("/api/v1/user/login", status, body);
        // Must come before the reset below, because Manager() takes the port from FServer.
        TLumoUserManager manager = Manager();
        if (status == 0) {
            FServer.reset(); // nothing listens on the manager's port any more
        }
        // Two exception types are expected: ELumoException when a reply came but was no sign-in,
        // and EHttpError when no connection was made. Any other type escapes and fails the test.
        try {
            SignIn(manager, TWay(way), "new");
            QFAIL("no exception");
        } catch (const ELumoException& e) {
            QCOMPARE(e.Message(), text);
            QCOMPARE(e.ExceptCode(), code);
        } catch (const platform::EHttpError& e) {
            // Ties the connection error to the row without a server; in another row it would be a
            // failure.
            QCOMPARE(status, 0);
            QCOMPARE(e.Kind(), platform::EHttpError::hekConnect);
        }
        QCOMPARE(SessionSnapshot(), before);
    }

    // A decodable reply that holds no session (no usable token, no user id, values of the wrong
    // kinds) is a failed sign-in with one Chinese text, and the session stays as it was.
    void signInWithoutASessionFails_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("reply"); // plain JSON, sent as transport text
        // Stores the JSON as bytes, which the test body encodes for transport. The length is kept,
        // so the 20 MB token passes through whole.
        const auto row = [](const char* name, TWay way, nlohmann::ordered_json json) {
            QTest::newRow(name) << int(way) << QByteArray::fromStdString(json.dump());
        };
        // Changes one key of an otherwise good reply, so the row fails for that value alone.
        const auto with = [](const char* key, nlohmann::ordered_json value) {
            nlohmann::ordered_json json = UserReply("tok-new", 9, "new");
            json[key] = std::move(value);
            return json;
        };
        nlohmann::ordered_json noToken = UserReply("tok-new", 9, "new");
        noToken.erase("AccessToken");
        nlohmann::ordered_json noUserId = UserReply("tok-new", 9, "new");
        noUserId.erase("UserId");
        row("token missing", wayLogin, noToken);
        row("token missing, sign-on", wayLoginEx, noToken);
        row("token missing, session id", waySessionId, noToken);
        row("token empty", wayLogin, with("AccessToken", ""));
        row("token null", wayLogin, with("AccessToken", nullptr));
        // A number is not converted to the text "12345"; a token has to be a JSON string.
        row("token a number", wayLogin, with("AccessToken", 12345));
        row("token an object", wayLogin, with("AccessToken", nlohmann::ordered_json::object()));
        // The token is sent back in the Authorization-basic header, where a line break would end
        // the header and start a new one.
        row("token with CR", wayLogin, with("AccessToken", "tok\rX-Injected: 1"));
        row("token with LF", wayLogin, with("AccessToken", "tok\nX-Injected: 1"));
        // The explicit length 5 keeps the NUL and the "x"; built from the literal alone, the
        // string would end after "tok".
        row("token with NUL", wayLogin, with("AccessToken", std::string("tok\0x", 5)));
        row("token with a blank around it", wayLogin, with("AccessToken", " tok"));
        // One above the longest accepted token; the row with 4096 characters in the token test
        // below holds the other side of the bound.
        row("token of 4097 characters", wayLogin, with("AccessToken", std::string(4097, 'a')));
        row("token of 20 MB", wayLogin, with("AccessToken", std::string(20 << 20, 'a')));
        row("empty object", wayLogin, nlohmann::ordered_json::object());
        row("empty object, session id", waySessionId, nlohmann::ordered_json::object());
        row("user id missing", wayLogin, noUserId);
        row("user id 0", wayLoginEx, with("UserId", 0));
        row("user type a text", wayLogin, with("UserType", "admin"));
        row("user type out of range", wayLogin, with("UserType", 99));
        // Tried with the session id way, the one whose reply fills the linked form's fields.
        row("apply mode a text, session id", waySessionId, with("ApplyMode", "edit"));
    }
    void signInWithoutASessionFails() {
        QFETCH(int, way);
        QFETCH(QByteArray, reply);
        FServer->AnswerTransport("/api/v1/user/login", UserReply("tok-old", 3, "old"));
        Manager().Login("old", "p");
        const QStringList before = SessionSnapshot();

        // The reply is valid transport text with status 200, so the failure can come only from
        // what the decoded object holds.
        const TScriptedReply answer = TScriptedReply::Raw(200, EncodeTransportText(reply));
        // All three paths get the bad reply, which also replaces the good login answer, so the
        // row's way meets it whichever path it posts to.
        for (const char* path : {"/api/v1/user/login", "/api/v1/user/loginex", "/api/v1/user/loginbysession"}) {
            FServer->Answer(path, answer);
        }
        TLumoUserManager manager = Manager();
        try {
            SignIn(manager, TWay(way), "new");
            QFAIL("signed in without a session");
        } catch (const ELumoException& e) {
            // The same text as for an undecodable reply, with an empty code: the caller cannot
            // tell the two cases apart.
            QCOMPARE(e.Message(), QStringLiteral("登录失败：服务器返回的数据无法识别"));
            QCOMPARE(e.ExceptCode(), QString());
        }
        QCOMPARE(SessionSnapshot(), before);
    }

    // The token bound and the characters a header can carry still let every real token through.
    void signInTakesAnyHeaderSafeToken_data() {
        // Covers both ends of the length range, 1 and 4096, and a blank inside the token, which is
        // allowed although one at its edge is not.
        QTest::addColumn<QString>("token");
        QTest::newRow("4096 characters") << QString(4096, 'a');
        QTest::newRow("inner blank and punctuation") << QStringLiteral("Bearer a.b-c_d~e+f/g=");
        QTest::newRow("one character") << QStringLiteral("t");
    }
    void signInTakesAnyHeaderSafeToken() {
        QFETCH(QString, token);
        FServer->AnswerTransport("/api/v1/user/login", UserReply(token.toStdString(), 4, "ok"));
        TLumoUserManager manager = Manager();
        manager.Login("ok", "p");
        QCOMPARE(Session()->AccessToken(), token);
        QCOMPARE(Session()->UserLoginType(), ultUserPass);
        // The second call is there for its request: it shows that the accepted token also travels
        // in the header without being cut or altered.
        manager.Login("ok", "p");
        QCOMPARE(FServer->LastRequest().Header("Authorization-basic"), token.toLatin1());
    }

    // Other operations keep the transport's rule: such a reply reads as an empty one.
    void verifyReadsAnUnreadableReplyAsEmpty() {
        FServer->Answer("/api/v1/user/verify", 200, "<html>");
        Manager().VerifyUser();
        // No exception is thrown, and the login type is set although the token stays empty. A
        // caller of VerifyUser therefore cannot take the login type as proof of a session.
        QCOMPARE(Session()->UserLoginType(), ultAuto);
        QCOMPARE(Session()->AccessToken(), QString());
    }

    void verifyAndLogout() {
        FServer->AnswerTransport("/api/v1/user/verify", UserReply("tok-V", 8, "v"));
        TLumoUserManager manager = Manager();
        manager.VerifyUser();
        // Without an earlier sign-in both fields are still sent, as empty strings rather than left
        // out.
        QCOMPARE(FServer->LastRequest().Json(), (nlohmann::ordered_json{{"Token", ""}, {"DomainName", ""}}));
        QCOMPARE(Session()->UserLoginType(), ultAuto);
        QCOMPARE(Session()->UserId(), 8);
        // Gives the session an id that no sign-in set, so the last check shows that Logout clears
        // the host's id too, which a sign-in leaves alone.
        Session()->SetSessionId("host-sid");
        // Counted just before Logout, so that the comparison covers that call alone.
        const qsizetype calls = FServer->RequestCount();
        manager.Logout("tok-V");
        QCOMPARE(FServer->RequestCount(), calls); // sends nothing
        QCOMPARE(Session()->UserLoginType(), ultNone);
        QCOMPARE(Session()->UserId(), 0);
        QCOMPARE(Session()->UserName(), QString());
        QCOMPARE(Session()->SessionId(), QString());
    }

    void instanceUsesTheTransportDefaults() {
        // Written before the instance is first asked for. The host comes from this setting, while
        // the port 8082 and the base "/" are defaults.
        platform::config::SetValue(platform::config::kCurrentApiServer, "http://api.example");
        TLumoUserManager* manager = TLumoUserManager::Instance();
        QCOMPARE(TLumoUserManager::Instance(), manager);
        QCOMPARE(manager->ServerHost(), QStringLiteral("http://api.example"));
        QCOMPARE(manager->ServerPort(), quint16(8082));
        QCOMPARE(manager->BaseURL(), QStringLiteral("/"));
    }
    // The process-wide manager follows the endpoints' test override and comes back from it.
    void instanceFollowsTheEndpoints() {
        platform::config::SetValue(platform::config::kCurrentApiServer, "http://api.example");
        // Redirects the process-wide manager to the loopback server; without it, Login would try
        // the configured host.
        LumoServerEndpoints::SetTestPorts(FServer->Port(), 0);
        FServer->AnswerTransport("/api/v1/user/login", UserReply("tok-E", 12, "endpoint"));
        TLumoUserManager::Instance()->Login(QStringLiteral("endpoint"), QStringLiteral("pw"));
        // The port is saved and the override removed before anything is compared, because a failed
        // QCOMPARE leaves the function and would otherwise pass the override on to later tests.
        const quint16 port = TLumoUserManager::Instance()->ServerPort();
        LumoServerEndpoints::SetTestPorts(0, 0);
        QCOMPARE(port, FServer->Port());
        QCOMPARE(Session()->AccessToken(), QStringLiteral("tok-E"));
        // Instance() is asked again after the override is gone, and must give the configured host
        // and the default port.
        QCOMPARE(TLumoUserManager::Instance()->ServerHost(), QStringLiteral("http://api.example"));
        QCOMPARE(TLumoUserManager::Instance()->ServerPort(), quint16(8082));
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestLumoUserManagerNew)
#include "tst_LumoUserManagerNew.moc"
