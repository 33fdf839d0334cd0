/*
 * Runs the older form-apply manager against a loopback HTTP server that plays back scripted
 * replies. A test scripts the reply for a path, makes one manager call, then compares the Boolean,
 * the out parameters and often the request the server recorded. The session set up before each
 * test supplies the token and the user id that some requests must carry. The expectations also pin
 * where this manager parts from the current one, mainly in which failures it raises and in how it
 * treats existing table rows.
 */
#include "ApplyFixtures.h"
#include "core/transport/apply/LumoFormApplyManager.h"

#include <QtTest>

using namespace ApplyFixtures;
using LumoFormApplyManager::TLumoFormApplyManager;

namespace {

// Must equal the path part of the address in OlderManager, because the scripted replies are
// registered under full paths.
const QByteArray kBase = "/Server/LumoWebServer.dll/";

// The server has to exist first, since its port becomes part of the manager's base address.
std::unique_ptr<TLumoFormApplyManager> OlderManager(const TLoopbackHttpServer& AServer) {
    return std::make_unique<TLumoFormApplyManager>(
        QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/").arg(AServer.Port()));
}

} // namespace

// The older twin: same operations through the older client, with its own approval, withdrawal and
// form details.
class TestLumoFormApplyManager : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and cleanup after it, so no test inherits
    // another's session.
    void init() { SignIn(); }
    void cleanup() { SignOut(); }

    // The older client's base path and token, and the session user as creator.
    void filingGoesThroughTheOlderClient() {
        TLoopbackHttpServer server;
        server.AnswerTransport(kBase + "api/v1/apply/card", {{"Result", true}, {"CardApplyId", "CA-1"}});
        auto manager = OlderManager(server);
        LumoFormApplyManager::TLumoCardApplyContext context;
        context.CreatorId = 6;
        context.FormNumber = QStringLiteral("F-1");
        QString id;
        QVERIFY(manager->CardApply(context, id));
        QCOMPARE(id, QStringLiteral("CA-1"));
        const TRecordedRequest request = server.LastRequest();
        // The token travels twice, once as a header and once as a body field.
        QCOMPARE(request.Header("Access-Token"), QByteArray("token-apply"));
        QCOMPARE(request.Field("Token"), QStringLiteral("token-apply"));
        // Compared with the session's user id, not with the 6 put into the context above.
        QCOMPARE(request.Field("CreatorId"), QString::number(kSessionUserId));
        QCOMPARE(request.Field("FormNumber"), QStringLiteral("F-1"));
    }

    void loadingKeepsApproverIdsAsTheyCome() {
        TLoopbackHttpServer server;
        server.AnswerTransport(
            kBase + "api/v1/apply/gethandcard",
            {{"Result", true}, {"ApplyState", 1}, {"NextApproverIds", "[3, 14]"}, {"ApproverNum", 1}});
        auto manager = OlderManager(server);
        TLumoHandCardApplyContext context;
        TLumoApplyStateContext state;
        QVERIFY(manager->GetHandCardApply(QStringLiteral("AP-1"), context, state));
        // The comparison is exact, brackets and inner space included, so parsing the list and
        // writing it out again as "3,14" would fail here.
        QCOMPARE(state.NextApproverIds, QStringLiteral("[3, 14]"));
        QCOMPARE(state.ApplyState, asSubmit);
    }

    void approvalHandsBackTheReplyMessageAndRaises() {
        TLoopbackHttpServer server;
        const QByteArray path = kBase + "api/v1/apply/workflow";
        // A message that comes with Result true is still handed back, in place of a fixed success
        // text.
        server.AnswerTransport(path, {{"Result", true}, {"ErrorMessage", "已记录"}});
        auto manager = OlderManager(server);
        QString message;
        QVERIFY(manager->PostWorkFlowStatus(atAccountApply, QStringLiteral("AP-1"), wfAccountApply, 2,
                                            QStringLiteral("好"), atAgree, message));
        QCOMPARE(message, QStringLiteral("已记录"));
        QCOMPARE(server.LastRequest().Field("UserId"), QString::number(kSessionUserId));
        QVERIFY(server.LastRequest().Json()["ExtendData"].is_null());

        // The variable still holds the first call's message, so the next check also proves that a
        // reply without a message overwrites it with the fallback.
        server.AnswerTransport(path, {{"Result", false}});
        QVERIFY(!manager->PostWorkFlowStatus(atAccountApply, QStringLiteral("AP-1"), wfAccountApply, 2, {}, atAgree,
                                             message));
        QCOMPARE(message, QStringLiteral("审批失败"));

        // Code 1042 raises here, whereas the current manager's approval returns true for the same
        // code.
        server.Answer(path, 299, EncodeTransportText(json{{"code", "1042"}, {"message", "已处理"}}));
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager->PostWorkFlowStatus(atAccountApply, QStringLiteral("AP-1"),
                                                                             wfAccountApply, 2, {}, atAgree, message));
    }

    void revokeNamesTheStepLimit() {
        TLoopbackHttpServer server;
        server.AnswerTransport(kBase + "api/v1/apply/revokeapplyform", {{"Result", true}});
        auto manager = OlderManager(server);
        QString message;
        QVERIFY(manager->RevokeApplyForm(atHandleApply, QStringLiteral("AP-1"), wfHandCard2Apply, 2, message));
        QCOMPARE(message, QStringLiteral("撤回成功"));
        const TRecordedRequest request = server.LastRequest();
        // The 2 is the limit passed by the caller; UserId goes out as 0, while the approval sends
        // the session user.
        QCOMPARE(request.Field("CanRevokeRoleApproverNum"), QStringLiteral("2"));
        QCOMPARE(request.Field("UserId"), QStringLiteral("0"));

        const QByteArray path = kBase + "api/v1/apply/revokeapplyform";
        server.AnswerTransport(path, {{"Result", false}});
        QVERIFY(!manager->RevokeApplyForm(atHandleApply, QStringLiteral("AP-1"), wfHandCard2Apply, 2, message));
        QCOMPARE(message, QStringLiteral("撤回失败"));
        // Unlike the current manager's, this withdrawal lets a server failure through.
        server.Answer(path, 299, EncodeTransportText(json{{"code", "1001"}, {"message", "不可撤回"}}));
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager->RevokeApplyForm(atHandleApply, QStringLiteral("AP-1"),
                                                                          wfHandCard2Apply, 2, message));
    }

    // The older request lists the forms under "TLumoApplyFormInfo"; the rows come as table text
    // and are appended.
    void formDetailsFromTableText() {
        QObject owner;
        auto* table = new platform::TMemTableEh(&owner);
        table->AddField(QStringLiteral("code"), platform::ftString);
        table->SetText(table->AppendRow(), 0, QStringLiteral("kept"));
        TLoopbackHttpServer server;
        // The rows are encoded on their own and then placed as a string in the reply, so the
        // manager must decode this field separately before it can read any row.
        const QByteArray rows = EncodeTransportText(json::array({{{"code", "F-1"}}, {{"code", "F-2"}}}));
        server.AnswerTransport(kBase + "api/v1/apply/getapplyformdetails", {{"ApplyformDataSet", rows.toStdString()}});
        auto manager = OlderManager(server);
        QVERIFY(manager->GetApplyFormDetails({{QStringLiteral("A-1"), atCardApply}}, *table));
        // One kept row plus two from the reply make 3, with "F-2" last at index 2.
        QCOMPARE(table->RecordCount(), 3);
        QCOMPARE(table->AsString(2, 0), QStringLiteral("F-2"));
        // Compared as text, which pins the key order and the number 0 for atCardApply.
        QCOMPARE(QString::fromStdString(server.LastRequest().Json()["TLumoApplyFormInfo"].dump()),
                 QStringLiteral(R"([{"ApplyFormIds":"A-1","ApplyFormType":0}])"));
    }

    void mailReadState() {
        TLoopbackHttpServer server;
        // This path sits directly under the base, without the "api/v1/" part the other calls use.
        server.AnswerTransport(kBase + "apply/readed", {{"Result", true}});
        auto manager = OlderManager(server);
        QVERIFY(manager->SetMailReadedState(12));
        QCOMPARE(server.LastRequest().Field("MailID"), QStringLiteral("12"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below
// the class.
QTEST_GUILESS_MAIN(TestLumoFormApplyManager)
#include "tst_LumoFormApplyManager.moc"
