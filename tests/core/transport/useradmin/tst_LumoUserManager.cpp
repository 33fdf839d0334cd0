/*
 * Drives the user manager against a local server and checks both directions of each exchange: the
 * request that goes out and what the reply leaves in return values, output arguments and the
 * shared session. A test scripts an answer for a path, makes one call on the manager and then
 * reads the recorded request or the results. The server, the manager instance and the session
 * manager outlive a single test, so init() resets the request log, the default reply and the
 * access token before each one. The server address has to be in the session manager before the
 * manager is first created.
 */
#include "tests/core/transport/query/ManagerTestSupport.h"

#include "core/transport/useradmin/LumoUserManager.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using LumoUserManager::TLumoUserManager;
using nlohmann::ordered_json;
using TCall = std::function<void(TLumoUserManager&)>;

namespace {

// Maps an operation name to a call with fixed arguments, whose expected request stands in
// requests_data(). The map is built on the first use and then shared. The results of the calls are
// dropped here; replyMembers() and the later tests look at those.
const std::map<QString, TCall>& Calls() {
    static const std::map<QString, TCall> calls = {
        {"SearchUserInformation",
         [](TLumoUserManager& m) {
             QList<TLumoUserInfo> users;
             m.SearchUserInformation(guiDisplayName, "张", users);
         }},
        {"GetUserDataSetByRole",
         [](TLumoUserManager& m) {
             platform::TMemTableEh table;
             int n;
             // The two roles travel as one number, 1 + 65536 = 65537, and the 2 and 25 become
             // PageIndex and RecordCountPerPage.
             m.GetUserDataSetByRole({urApplior, urBranchUser}, "user_name like '%a%'", table, 2, 25, n);
         }},
        {"ChangeUserPassword", [](TLumoUserManager& m) { m.ChangeUserPassword(5, " p@ss word "); }},
        {"Login", [](TLumoUserManager& m) { m.Login("u", " pw "); }},
        {"LoginByUserDomain", [](TLumoUserManager& m) { m.LoginByUserDomain("dom\\u"); }},
        {"LoginBySessionId", [](TLumoUserManager& m) { m.LoginBySessionId("S1"); }},
        {"LoginByUserToken",
         [](TLumoUserManager& m) {
             QString domain;
             m.LoginByUserToken("T1", domain);
         }},
        {"Logout", [](TLumoUserManager& m) { m.Logout(); }},
        {"LoadUserConfig", [](TLumoUserManager& m) { m.LoadUserConfig(); }},
        {"SaveUserConfig", [](TLumoUserManager& m) { m.SaveUserConfig(); }},
    };
    return calls;
}

} // namespace

class TestLumoUserManager : public QObject {
    Q_OBJECT
    // The manager is a process-wide instance that keeps the address it was made with, so one
    // server serves the whole test.
    std::unique_ptr<TManagerTestServer> FServer;

    TManagerTestServer& Server() { return *FServer; }
    // Asks for the instance on every use instead of keeping a pointer, so the tests go on working
    // after oneInstance() has released it.
    TLumoUserManager& Manager() { return *TLumoUserManager::Instance(); }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TManagerTestServer>();
        // Must come before the first Instance() call, because the manager takes its address when
        // it is made.
        TLumoSessionManager::Instance()->SetLastServer(Server().OlderAddress());
    }
    // Qt runs this before each test function and also before each data row, so a RequestCount() of
    // 1 refers to the current row alone.
    void init() {
        Server().ClearRequests();
        // Gives calls without a scripted answer an empty object as their reply, which is enough
        // for tests that look only at the request.
        Server().SetDefaultReply(TScriptedReply::Transport(ordered_json::object()));
        // A sign-in replaces the token in the shared session (olderSignInFillsSession leaves other
        // values there), while requests() expects tok-7.
        TLumoSessionManager::Instance()->SetAccessToken("tok-7");
    }

    // The release is checked through a request, not by comparing pointers, since a new object may
    // well get the old address. The count of 1 also shows that making an instance sends nothing by
    // itself.
    void oneInstance() {
        TLumoUserManager* first = TLumoUserManager::Instance();
        QCOMPARE(TLumoUserManager::Instance(), first);
        TLumoUserManager::ReleaseInstance();
        Manager().ChangeUserPassword(1, "x"); // a fresh instance reaches the same server
        QCOMPARE(Server().RequestCount(), 1);
    }

    void requests_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        // The call name serves as the row's tag and as the key into Calls(), so both have to be
        // spelled alike. The bodies leave out the token, which requests() checks separately.
        auto row = [](const char* call, const char* path, const char* body) {
            QTest::newRow(call) << QString(call) << QByteArray(path) << JsonText(body);
        };
        row("SearchUserInformation", "user/userinfo", R"({"SearchType":2,"SearchContex":"张"})");
        row("GetUserDataSetByRole", "user/dataset",
            R"({"RoleTypes":65537,"PageIndex":2,"Condition":"user_name like \u0027%a%\u0027","RecordCountPerPage":25})");
        row("ChangeUserPassword", "user/changeuserpassword", R"({"UserId":5,"UserPassword":" p@ss word "})");
        row("Login", "user/login", R"({"UserName":"u","PassWord":" pw "})");
        row("LoginByUserDomain", "user/loginbyuserdomain", R"({"UserDomainName":"dom\\u"})");
        row("LoginBySessionId", "user/loginbysession", R"({"SessionId":"S1"})");
        row("LoginByUserToken", "user/loginbyusertoken", R"({"UserToken":"T1"})");
        // Operations without arguments still send a JSON object, an empty one.
        row("Logout", "user/logout", R"({})");
        row("LoadUserConfig", "user/loadconfig", R"({})");
        row("SaveUserConfig", "user/saveconfig", R"({})");
    }
    void requests() {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        // A row whose name is not in Calls() makes at() throw, so a misspelled row cannot pass
        // unnoticed.
        Calls().at(call)(Manager());
        // Checked before LastRequest(), which is meaningful only if the call did send something;
        // it also catches a second, unexpected request.
        QCOMPARE(Server().RequestCount(), 1);
        const TRecordedRequest got = Server().LastRequest();
        QCOMPARE(got.Method, QByteArray("POST"));
        QCOMPARE(got.Path, Server().OlderPath(path.constData()));
        QCOMPARE(got.Field("Token"), QStringLiteral("tok-7"));
        QCOMPARE(BodyText(got), body);
    }

    // The reply members that the small operations hand back.
    void replyMembers_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary");
        QTest::newRow("ChangeUserPassword")
            << "ChangeUserPassword" << QByteArray("user/changeuserpassword") << R"({"Result":true})"
            << "1";
        // The exchange itself succeeds here and just the Result member is false, so the returned
        // value must come from that member and not from the mere arrival of a reply.
        QTest::newRow("ChangeUserPassword, refused")
            << "ChangeUserPassword" << QByteArray("user/changeuserpassword") << R"({"Result":false})"
            << "0";
        QTest::newRow("LoginByUserToken") << "LoginByUserToken" << QByteArray("user/loginbyusertoken")
                                          << R"({"LoginResult":true,"UserDomainName":"dom\\u"})"
                                          << "1:dom\\u";
        QTest::newRow("LoadUserConfig") << "LoadUserConfig" << QByteArray("user/loadconfig")
                                        << R"({"NotApprovalCount":4})"
                                        << "4";
    }
    void replyMembers() {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        const std::map<QString, std::function<QString(TLumoUserManager&)>> calls = {
            {"ChangeUserPassword",
             [](TLumoUserManager& m) { return QString::number(int(m.ChangeUserPassword(1, "p"))); }},
            {"LoginByUserToken",
             [](TLumoUserManager& m) {
                 // A domain that was not overwritten from the reply would show up as "1:stale".
                 QString domain("stale");
                 const bool ok = m.LoginByUserToken("T", domain);
                 return QString::number(int(ok)) + u':' + domain;
             }},
            {"LoadUserConfig",
             [](TLumoUserManager& m) { return QString::number(m.LoadUserConfig().NotApprovalCount); }},
        };
        Server().AnswerTransport(Server().OlderPath(path.constData()), ordered_json::parse(reply.toStdString()));
        QCOMPARE(calls.at(call)(Manager()), summary);
    }

    void searchUsers() {
        // A braced list of name and value pairs becomes a JSON object, and the outer list of two
        // objects an array. The second user lacks several members, and the list must still be read
        // to its end.
        const ordered_json users = {{{"UserId", 3},
                                     {"UserName", "甲"},
                                     {"IsUserBranch", false},
                                     {"UserRoleTypes", 1},
                                     {"UserRights", 6},
                                     {"UserAllDepartmentName", "总部/一部"}},
                                    {{"UserId", 4}, {"IsUserBranch", true}, {"UserRoleTypes", 8}}};
        Server().AnswerTransport(Server().OlderPath("user/userinfo"),
                                 {{"Result", false}, {"UserInformationList", users}});
        // Starts with one default entry, so that the failed search has something to clear. Neither
        // that entry nor the two users sent along with the false Result may remain.
        QList<TLumoUserInfo> got{{}};
        QVERIFY(!Manager().SearchUserInformation(guiID, "3", got));
        QVERIFY(got.isEmpty());

        Server().AnswerTransport(Server().OlderPath("user/userinfo"),
                                 {{"Result", true}, {"UserInformationList", users}});
        QVERIFY(Manager().SearchUserInformation(guiID, "3", got));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].UserName, QStringLiteral("甲"));
        QCOMPARE(got[0].UserRoleTypes, TLumoUserRoleTypeSet({urApplior}));
        QVERIFY(got[0].IsUserBranch); // no trunk role, whatever the reply's flag says
        QCOMPARE(got[0].UserRights, 6);
        QCOMPARE(got[0].UserAllDepartmentName, QStringLiteral("总部/一部"));
        // The role number 8 outweighs the reply's true, just as 1 outweighed its false for the
        // first user.
        QVERIFY(!got[1].IsUserBranch); // trunk role
    }

    // Fetched rows go behind those already in the table: "kept" stays row 0 and the new user is
    // row 1. The total of 30 comes from the reply's RecordCount and is independent of the 2 rows
    // held.
    void usersByRoleAppended() {
        platform::TMemTableEh table;
        const int name = table.AddField("user_name", platform::ftString);
        table.SetText(table.AppendRow(), name, "kept");
        // The rows are encoded on their own first and then travel as a string member of the outer
        // reply.
        const QByteArray rows = EncodeTransportText(ordered_json::array({{{"user_name", "新"}}}));
        Server().AnswerTransport(Server().OlderPath("user/dataset"),
                                 {{"UserDataSet", rows.toStdString()}, {"RecordCount", 30}});
        int total = 0;
        // The scripted reply has no Result member, and the call is still expected to return true.
        QVERIFY(Manager().GetUserDataSetByRole({}, "", table, 1, 20, total));
        QCOMPARE(total, 30);
        QCOMPARE(table.RecordCount(), 2);
        QCOMPARE(table.AsString(1, name), QStringLiteral("新"));
    }

    void olderSignInFillsSession() {
        Server().AnswerTransport(Server().OlderPath("user/loginbysession"), {{"AccessToken", "new-token"},
                                                                             {"UserId", 9},
                                                                             {"UserName", "乙"},
                                                                             {"UserRoleTypes", 40},
                                                                             {"UserRights", 3},
                                                                             {"PhoneNum", "not copied"},
                                                                             {"ApplyType", 2},
                                                                             {"ApplyId", "A1"},
                                                                             {"ApplyMode", 2},
                                                                             {"WorkFlowType", 11},
                                                                             {"ApprovalNum", 4},
                                                                             {"ApplyChildType", 1}});
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        // Set beforehand so that a copied phone number would be noticed; the reply carries a
        // different one.
        session->SetPhoneNum("before");
        Manager().LoginBySessionId("S1");
        QCOMPARE(session->UserLoginType(), ultSessionID);
        QCOMPARE(session->AccessToken(), QStringLiteral("new-token"));
        QCOMPARE(session->UserId(), 9);
        // 40 is 32 + 8, so two role bits are set and both must come out as members of the set.
        QCOMPARE(session->UserRoleTypes(), TLumoUserRoleTypeSet({urTrunkUser, urBranchSendCardUser}));
        QCOMPARE(session->UserModelRights(), 3);
        QCOMPARE(session->PhoneNum(), QStringLiteral("before"));
        QCOMPARE(session->SessionInfo().ApplyId, QStringLiteral("A1"));
        QCOMPARE(session->SessionInfo().ApplyMode, amApproval);
        QCOMPARE(session->SessionInfo().WorkflowType, wfReturnCardApply);
        QCOMPARE(session->SessionInfo().ApprovalNum, 4);

        // Signing out clears the user even when the server cannot be reached.
        Server().Answer(Server().OlderPath("user/logout"), 500);
        // The call must also keep the failure to itself, because an exception leaving it would end
        // the test before the session is looked at.
        Manager().Logout();
        QCOMPARE(session->UserLoginType(), ultNone);
        QCOMPARE(session->UserId(), 0);
    }
};

// Creates a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestLumoUserManager)
#include "tst_LumoUserManager.moc"
