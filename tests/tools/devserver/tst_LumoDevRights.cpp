// The development server decides who may do what from the session, never from what a request
// claims: each refused request gets the refusal in the body form of its API and verb, and leaves
// every table of the store byte for byte as it was; what a user may do still goes through.
#include "core/vocabulary/LumoTypes.h"
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QMap>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// A form the sample data leaves waiting at a step: lisi's department-manager step of a hand-over,
// zhaoliu's manufacturing step of a card application, sunqi's product-manager step of a return.
const char* const kLisisStep = "HC-JJ-20260106-2";
const char* const kManufacturingStep = "HC-GX-20260106-3";
const char* const kReturnStep = "HC-TS-20260106-2";

} // namespace

// One server and one store serve the whole class, and Qt Test runs the slots in the order they are
// declared. Forms filed or roles changed by one slot are still there for the next, so a new slot
// has to allow for the rows left by those above it, and sample cards used up in one place are not
// free in another.
class TestLumoDevRights : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    // Filled by Token on the first use of a user and emptied by anIdleTokenEnds, where the
    // shortened idle bound can end the tokens held here.
    QMap<QByteArray, QByteArray> FTokens; // user -> token
    QString FDraftNumber;                 // lisi's unsent hand-over of HX105012, as numbered
    // The id the server gave that hand-over. Body puts it in place of {draft}, and FDraftNumber in
    // place of {number}.
    QString FDraftId;

    // Turns the user column of a data row into the token to send. An empty name gives no token,
    // two reserved names give tokens the server must refuse, and another name signs that user in
    // once and reuses the token afterwards.
    QByteArray Token(const QByteArray& AUser) {
        if (AUser.isEmpty())
            return {};
        // Has the form of a token but comes from no sign-in, so the refusal has to come from
        // looking the session up and not from the shape of the text.
        if (AUser == "made-up")
            return "9b2f5c1e-0000-4000-8000-000000000000";
        if (AUser == "signed-out") { // a token of lisi's that signed out
            // A separate sign-in for each call, so that signing out ends this token and leaves the
            // one cached for lisi usable: later rows still send hers and expect refusals other
            // than the request to sign in again.
            const QByteArray token = DevServerHttp::SignIn(*FServer, "lisi");
            DevServerHttp::Older(*FServer, token, "user/logout");
            return token;
        }
        // A user without a cached token is signed in here, so the first request of a user costs
        // one more call to the server than the later ones.
        if (!FTokens.contains(AUser))
            FTokens.insert(AUser, DevServerHttp::SignIn(*FServer, AUser.constData()));
        return FTokens.value(AUser);
    }

    // Picks the API from the path: a path under api/v1/ goes through Current, another one such as
    // data/owner/card through Older. The two helpers differ in how a body travels, so a path sent
    // through the wrong one would not test the operation it names.
    DevServerHttp::TReply Send(const QByteArray& AUser, const QByteArray& AMethod, const QByteArray& APath,
                               const json& ABody) {
        const QByteArray token = Token(AUser);
        return APath.startsWith("api/v1/") ? DevServerHttp::Current(*FServer, token, APath.constData(), ABody, AMethod)
                                           : DevServerHttp::Older(*FServer, token, APath.constData(), ABody, AMethod);
    }

    // Takes the text by value and edits its own copy. The data rows can thus carry placeholders
    // for a number and an id that exist only once initTestCase has filed the draft. Text that is
    // not valid JSON makes parse throw, which ends the test run instead of failing one row.
    json Body(QString AText) const {
        AText.replace(QStringLiteral("{draft}"), FDraftId).replace(QStringLiteral("{number}"), FDraftNumber);
        return json::parse(AText.toStdString());
    }

private slots:
    // Signs lisi in, takes a form number, stores the draft under it and asks for the id it got.
    // Each step needs the result of the one before. A failed check here makes Qt Test skip the
    // test slots, so none of them runs with an empty draft number or id.
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        // lisi keeps a hand-over of her HX105012 to qianyi unsent.
        const QByteArray lisi = Token("lisi");
        QVERIFY(!lisi.isEmpty());
        // The number comes from the server's own sequence through the older API, while the form
        // itself is filed through the current one, so both APIs have to work on the same session
        // and store.
        FDraftNumber = QString::fromStdString(
            DevServerHttp::Older(*FServer, lisi, "data/sequence").Body.value("SequenceNum", std::string()));
        QVERIFY(!FDraftNumber.isEmpty());
        // Applicant 1004 is lisi herself, as the server demands of a filed form, and fatTempStore
        // keeps it as a draft. The rows about drafts need it to be hers and unsent.
        const json draft = {{"FormActionType", fatTempStore},
                            {"WorkFlowType", wfHandCard1Apply},
                            {"FormNumber", FDraftNumber.toStdString()},
                            {"Topic", "lisi的交接锁申请"},
                            {"ApplyTime", "2026-12-01 09:00:00"},
                            {"ApplicantId", 1004},
                            {"HandlerId", 1012},
                            {"CardList", json::array({{{"CardID", 105012}, {"DeviceNum", "HX105012"}}})}};
        // The default handed to value is the failing one, here false, so a reply without the field
        // fails the check just as a refusal does. The other checks in this class choose their
        // defaults the same way.
        QCOMPARE(DevServerHttp::Current(*FServer, lisi, "api/v1/apply/handcard", draft).Body.value("Result", false),
                 true);
        // The id is looked up by form number, the one handle on the draft known at this point.
        FDraftId = QString::fromStdString(DevServerHttp::Current(*FServer, lisi, "api/v1/apply/getapplyidbyformnumber",
                                                                 {{"FormNumber", FDraftNumber.toStdString()}})
                                              .Body.value("ApplyId", std::string()));
        QVERIFY(FDraftId.startsWith(QLatin1String("HC-JJ-")));
    }
    void cleanupTestCase() { FServer.reset(); }

    // (who asks, verb, operation, body) -> the refusal's status and message; the store unchanged.
    void aRefusalChangesNothing_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // These three refusals recur in many rows. Which one comes back shows which check stopped
        // the request: the session, the user id in the body, or the holder of the step.
        const QString again = QStringLiteral("请重新登录");
        const QString others = QStringLiteral("无权查看或修改其他用户的数据");
        const QString notYours = QStringLiteral("您不是当前步骤的审批人");
        // Consent to lisi's waiting step. The same body is sent with a signed-out token and by
        // norights, so the two rows differ in the session alone and expect different refusals.
        const QString lisisStep = QStringLiteral(R"({"ApplyId": "%1", "ApproverNum": 2, "Action": 0})").arg(kLisisStep);
        // Each arg call fills the lowest marker left: number suffix, applicant, department
        // manager, handler. For example arg(1), arg(1004), arg(1004), arg(1002) gives form X-1 of
        // applicant 1004 with manager 1004, handed to 1002. The card stays HX105012, so the rows
        // vary only in the people named.
        const QString handOver = QStringLiteral(
            R"({"FormActionType": 0, "WorkFlowType": 9, "FormNumber": "X-%1", "ApplyTime": "2026-12-01 09:00:00",
                "ApplicantId": %2, "DepartmentManagerId": %3, "HandlerId": %4,
                "CardList": [{"CardID": 105012, "DeviceNum": "HX105012"}]})");
        QTest::newRow("no token") << QByteArray() << QByteArray("POST") << QByteArray("api/v1/apply/gethandcard")
                                  << QStringLiteral(R"({"ApplyID": "%1"})").arg(kLisisStep) << 299 << again;
        // The one GET row. Its path belongs to the current API, yet its refusal is read as
        // transport text, which the POST rows of that API do not use.
        QTest::newRow("no token, GET") << QByteArray() << QByteArray("GET")
                                       << QByteArray("api/v1/apply/getrevokeroleapprovalnum") << QStringLiteral("{}")
                                       << 299 << again;
        QTest::newRow("made-up token") << QByteArray("made-up") << QByteArray("POST")
                                       << QByteArray("api/v1/mail/search") << QStringLiteral(R"({"MailType": 1})")
                                       << 299 << again;
        QTest::newRow("token after sign-out") << QByteArray("signed-out") << QByteArray("POST")
                                              << QByteArray("api/v1/apply/workflow") << lisisStep << 299 << again;
        QTest::newRow("older API, no token") << QByteArray() << QByteArray("POST") << QByteArray("data/owner/card")
                                             << QStringLiteral(R"({"UserId": 1004, "ListAll": true})") << 299 << again;
        QTest::newRow("older API, token after sign-out")
            << QByteArray("signed-out") << QByteArray("POST") << QByteArray("data/operateuserRole")
            << QStringLiteral(R"({"OperationType": 0, "UserRoleList": [{"UserId": 1002, "RoleId": 2}]})") << 299
            << again;
        // User 1002 is norights, so the user id agrees with the session and the token inside the
        // body is the one thing at odds with it. The request is refused as if not signed in.
        QTest::newRow("older API, body token of another")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/owner/card")
            << QStringLiteral(R"({"UserId": 1002, "Token": "9b2f5c1e-0000-4000-8000-000000000000"})") << 299 << again;
        QTest::newRow("another user's cards")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/owner/card")
            << QStringLiteral(R"({"UserId": 1004, "ListAll": true})") << 299 << others;
        QTest::newRow("another user's device check")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/devicecheck")
            << QStringLiteral(R"({"UserId": 1004, "DeviceNums": "HX105010"})") << 299 << others;
        QTest::newRow("every account by the administrator's id")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/authaccount")
            << QStringLiteral(R"({"UserId": 1011})") << 299 << others;
        QTest::newRow("another user's mails")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/mail/search")
            << QStringLiteral(R"({"UserId": 1004, "MailType": 1})") << 299 << others;
        // The body claims to be lisi, who does hold this step. The claim is refused before the
        // step's holder matters, hence the message about other users' data and not the one about
        // the approver. Workflow refusals come with status 200 and a false Result.
        QTest::newRow("a decision in another user's name")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/workflow")
            << QStringLiteral(R"({"ApplyId": "%1", "ApproverNum": 2, "Action": 0, "UserId": 1004})").arg(kLisisStep)
            << 200 << others;
        // Here the user id is the sender's own, 1002, so that check passes and the refusal has to
        // come from who holds card 105010. The next row names 1004 instead and is stopped by the
        // user id.
        QTest::newRow("another user's card lost")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/changecardstate")
            << QStringLiteral(R"({"CardId": 105010, "CardState": 8, "UserId": 1002})") << 299
            << QStringLiteral("只能修改自己名下的加密锁");
        QTest::newRow("another user's card moved")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/changecardcountry")
            << QStringLiteral(R"({"CardId": 105010, "CountryId": 2, "UserId": 1004})") << 299 << others;
        // Signed in as 1002 but filed for applicant 1004. The other ids are plausible, so the
        // applicant alone is the reason for the refusal.
        QTest::newRow("a forged applicant")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
            << handOver.arg(1).arg(1004).arg(1004).arg(1002) << 299 << QStringLiteral("申请人必须是当前登录用户");
        QTest::newRow("a forged creator")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/card")
            << QStringLiteral(R"({"FormActionType": 0, "WorkFlowType": 1, "FormNumber": "X-2", "CreatorId": 1004,
                                  "ApplicantId": 1004, "DepManagerId": 1004, "CardList": []})")
            << 299 << QStringLiteral("创建人必须是当前登录用户");
        // Applicant and department manager are both 1004, lisi's own id, so she would consent to
        // her own hand-over.
        QTest::newRow("a self-named approver")
            << QByteArray("lisi") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
            << handOver.arg(3).arg(1004).arg(1004).arg(1012) << 299 << QStringLiteral("不能审批自己的申请");
        // The applicant is the sender, 1003, and the manager is someone else, 1002, so the two
        // checks above pass and the role of the named manager is what fails.
        QTest::newRow("an approver without the step's role")
            << QByteArray("zhangsan") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
            << handOver.arg(4).arg(1003).arg(1002).arg(1012) << 299 << QStringLiteral("所选部门经理不具有部门经理角色");
        // A branch card manager's hand-overs pass no department manager: nobody else files them.
        const QString branchHandOver = QStringLiteral(
            R"({"FormActionType": 1, "WorkFlowType": %1, "FormNumber": "X-%1", "ApplyTime": "2026-12-01 09:00:00",
                "ApplicantId": 1003, "DepartmentManagerId": 0, "HandlerId": 1012,
                "CardList": [{"CardID": 105007, "DeviceNum": "HX105007", "CardState": 3}]})");
        // The workflow number fills both markers of the template, since arg replaces each
        // occurrence of the lowest one, so the two rows get different form numbers as well as
        // different types. The sender is the applicant, 1003, which leaves his role as the reason
        // for the refusal.
        for (const int workFlow : {int(wfHandCard3Apply), int(wfHandCard4Apply)})
            QTest::newRow(qPrintable(QStringLiteral("a branch card manager's hand-over (%1) by another").arg(workFlow)))
                << QByteArray("zhangsan") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
                << branchHandOver.arg(workFlow) << 299
                << QStringLiteral("只有分支加密锁管理员可以提交该工作流类型的申请");
        // Applicant and handler are both 1004. The manager is 0, so no approver is named and the
        // checks on approvers give no earlier reason to refuse.
        QTest::newRow("a hand-over to oneself")
            << QByteArray("lisi") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
            << handOver.arg(5).arg(1004).arg(0).arg(1004) << 299 << QStringLiteral("不能交接给自己");
        QTest::newRow("another user's step") << QByteArray("norights") << QByteArray("POST")
                                             << QByteArray("api/v1/apply/workflow") << lisisStep << 200 << notYours;
        QTest::newRow("a step of a withdrawn form")
            << QByteArray("lisi") << QByteArray("POST") << QByteArray("api/v1/apply/workflow")
            << QStringLiteral(R"({"ApplyId": "HC-JJ-20260106-W", "ApproverNum": 2, "Action": 0})") << 200
            << QStringLiteral("申请人已撤回该申请");
        // The consent carries a distribution of two cards in the same request. The unchanged store
        // shows that none of them was assigned before the holder of the step was checked.
        QTest::newRow("another user's step with a distribution")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/workflow")
            << QStringLiteral(R"({"ApplyId": "%1", "ApproverNum": 3, "Action": 0, "ExtendData":
                                  {"cardApplyDistributedCard": [{"CardApplyCardDetailId": "D1",
                                   "distributedCardList": [{"CardID": 100001}, {"CardID": 100002}]}]}})")
                   .arg(kManufacturingStep)
            << 200 << notYours;
        // The same cards can be reserved without a consent, through an operation of its own. It
        // makes the same check but refuses with status 299, not with a false Result.
        QTest::newRow("another user's distribution")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/cardapproveral")
            << QStringLiteral(R"({"CardApplyId": "%1", "DistributedCardList": [{"CardApplyCardDetailId": "D1",
                                  "distributedCardList": [{"CardID": 100001}]}]})")
                   .arg(kManufacturingStep)
            << 299 << notYours;
        // Sent by zhaoliu, who holds the manufacturing step of the sample application, so the
        // refusal is about the form that does not exist and not about his rights.
        QTest::newRow("a reservation for no form")
            << QByteArray("zhaoliu") << QByteArray("POST") << QByteArray("api/v1/apply/cardapproveral")
            << QStringLiteral(R"({"CardApplyId": "HC-NONE", "DistributedCardList": [{"CardApplyCardDetailId": "D1",
                                  "distributedCardList": [{"CardID": 100001}]}]})")
            << 299 << QStringLiteral("表单不存在");
        QTest::newRow("another user's return states")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/cardstate")
            << QStringLiteral(R"({"ApplyID": "%1", "CardList": [{"CardID": 105001, "CardState": 8}]})").arg(kReturnStep)
            << 299 << notYours;
        QTest::newRow("another user's withdrawal")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/revokeapplyform")
            << QStringLiteral(R"({"ApplyId": "%1"})").arg(kLisisStep) << 200 << QStringLiteral("只有申请人可以撤回");
        QTest::newRow("another user's form")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/gethandcard")
            << QStringLiteral(R"({"ApplyID": "%1"})").arg(kLisisStep) << 299 << QStringLiteral("无权查看此表单");
        QTest::newRow("another user's diagram")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/getworkflow")
            << QStringLiteral(R"({"ApplyId": "%1"})").arg(kLisisStep) << 299 << QStringLiteral("无权查看此表单");
        // zhangsan may use the form query, as a row of whatAUserMayDoGoesThrough shows, but that
        // right does not open another user's draft. Body puts the real id in place of the marker.
        QTest::newRow("another user's draft")
            << QByteArray("zhangsan") << QByteArray("POST") << QByteArray("api/v1/apply/gethandcard")
            << QStringLiteral(R"({"ApplyID": "{draft}"})") << 299 << QStringLiteral("无权查看此表单");
        // The applicant is the sender, 1002, so that check passes. What is refused is the form
        // number, which already belongs to lisi's draft; accepting it could overwrite or take over
        // her form.
        QTest::newRow("filing under another user's draft")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/handcard")
            << QStringLiteral(R"({"FormActionType": 1, "FormNumber": "{number}", "ApplicantId": 1002,
                                  "HandlerId": 1012, "CardList": []})")
            << 299 << QStringLiteral("不能使用其他用户的表单号");
        QTest::newRow("the form query without its right")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("api/v1/apply/searchapplydata")
            << QStringLiteral(R"({"ApplyType": -1, "ApplyState": -1, "CurrentPage": 1, "RecordCountPerPage": 50})")
            << 299 << QStringLiteral("无权使用表单查询");
        // zhangsan holds the form query right but not this one, so one right does not bring the
        // other.
        QTest::newRow("roles without the right")
            << QByteArray("zhangsan") << QByteArray("POST") << QByteArray("data/operateuserRole")
            << QStringLiteral(R"({"OperationType": 0, "UserRoleList": [{"UserId": 1002, "RoleId": 2}]})") << 299
            << QStringLiteral("无权设置人员角色");
        QTest::newRow("region rights without the right")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/operateusercountry")
            << QStringLiteral(R"({"OperationType": 0, "userCountryList": [{"UserId": 1002, "CountryId": 2}]})") << 299
            << QStringLiteral("无权设置加密锁权限");
        QTest::newRow("another user's assistant")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("data/userassists")
            << QStringLiteral(R"({"ActionType": 1, "UserAssists": [{"FunctionType": 1, "UserId": 1004,
                                  "AssistUserId": 1002, "AssistUserName": "norights"}]})")
            << 299 << QStringLiteral("无权设置其他用户的辅助功能");
        QTest::newRow("another user's password")
            << QByteArray("norights") << QByteArray("POST") << QByteArray("user/changeuserpassword")
            << QStringLiteral(R"({"UserId": 1004, "UserPassword": "taken"})") << 299
            << QStringLiteral("无权修改其他用户的密码");
        // No token is sent because this is a sign-in. Domain sign-in is off unless the server is
        // told otherwise; theTrustedDomainSignIn turns it on for its own requests.
        QTest::newRow("a domain name alone")
            << QByteArray() << QByteArray("POST") << QByteArray("api/v1/user/loginex")
            << QStringLiteral(R"({"DomainName": "admin"})") << 299 << QStringLiteral("本服务器未启用域账号登录");
        QTest::newRow("a domain name alone, older API")
            << QByteArray() << QByteArray("POST") << QByteArray("user/loginbyuserdomain")
            << QStringLiteral(R"({"UserDomainName": "admin"})") << 299 << QStringLiteral("本服务器未启用域账号登录");
    }
    // Gets the token, dumps the store, sends the request, checks the refusal and dumps again. The
    // dump is taken anew for each row, so the comparison covers this one request whatever earlier
    // rows or slots have left in the tables.
    void aRefusalChangesNothing() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QByteArray token = Token(user); // signing in and out first: they change no table
        const QByteArray before = DevServerHttp::Dump(*FServer);
        const bool current = path.startsWith("api/v1/");
        const DevServerHttp::TReply reply =
            current ? DevServerHttp::Current(*FServer, token, path.constData(), Body(body), method)
                    : DevServerHttp::Older(*FServer, token, path.constData(), Body(body), method);
        QCOMPARE(reply.Status, status);
        // A refusal comes in one of two forms: status 299 with a message and a code, or status 200
        // with a false Result and an ErrorMessage. The row states which one its operation uses.
        if (status == 299) {
            // Plain JSON only after a current-API POST; transport text after a GET and after every
            // older-API call.
            const bool plain = current && method == "POST";
            // A POST to api/v1/mail/search is parsed as it stands, while a GET under api/v1/ or a
            // POST to data/owner/card is decoded first. Reading the raw reply also checks that the
            // server chose the right form.
            const json error = plain ? ParseJson(reply.Raw) : DecodeTransportText(reply.Raw);
            QVERIFY2(error.is_object(), reply.Raw.constData());
            QCOMPARE(QString::fromStdString(error.value("message", std::string())), message);
            // The code has to be present, but its value is left open; the message is what tells
            // the refusals apart.
            QVERIFY(!error.value("code", std::string()).empty());
        } else {
            // The default is true here, so a reply without a Result counts as a failure and not as
            // a refusal.
            QCOMPARE(reply.Body.value("Result", true), false);
            QCOMPARE(QString::fromStdString(reply.Body.value("ErrorMessage", std::string())), message);
        }
        // Comes after the checks of the reply because a correct refusal could still follow a
        // partial write. Equal dumps rule that out.
        QVERIFY(DevServerHttp::Dump(*FServer) == before);
    }

    // What each user may do still goes through.
    void whatAUserMayDoGoesThrough_data() {
        // Counterparts to refused rows above, so that a server refusing everything would not pass.
        // The key column names a field the reply must hold, since these operations answer in
        // different shapes. Some rows change the store, such as the filed hand-over.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("the administrator changes roles")
            << QByteArray("admin") << QByteArray("data/operateuserRole")
            << QStringLiteral(R"({"OperationType": 1, "UserRoleList": [{"UserId": 1002, "RoleId": 2}]})")
            << QByteArray("Result");
        QTest::newRow("a user's own cards")
            << QByteArray("lisi") << QByteArray("data/owner/card")
            << QStringLiteral(R"({"UserId": 1004, "ListAll": true})") << QByteArray("DataSetStream");
        QTest::newRow("a user's own assistant")
            << QByteArray("lisi") << QByteArray("data/userassists")
            << QStringLiteral(R"({"ActionType": 0, "UserAssists": [{"UserId": 1004}]})") << QByteArray("UserAssists");
        QTest::newRow("the form query with its right")
            << QByteArray("zhangsan") << QByteArray("api/v1/apply/searchapplydata")
            << QStringLiteral(R"({"ApplyType": -1, "ApplyState": -1, "CurrentPage": 1, "RecordCountPerPage": 5})")
            << QByteArray("dataList");
        QTest::newRow("the user the step waits for loads the form")
            << QByteArray("lisi") << QByteArray("api/v1/apply/gethandcard")
            << QStringLiteral(R"({"ApplyID": "%1"})").arg(kLisisStep) << QByteArray("Result");
        // Workflow 18 with department manager 0 and the applicant's own id, 1005. The rows above
        // send the branch card managers' workflow types for zhangsan and are refused, so the role
        // of the sender makes the difference.
        QTest::newRow("a branch card manager files his hand-over")
            << QByteArray("wangwu") << QByteArray("api/v1/apply/handcard")
            << QStringLiteral(R"({"FormActionType": 1, "WorkFlowType": 18, "FormNumber": "X-W18",
                                  "ApplyTime": "2026-12-01 09:00:00", "ApplicantId": 1005, "DepartmentManagerId": 0,
                                  "HandlerId": 1012,
                                  "CardList": [{"CardID": 105013, "DeviceNum": "HX105013", "CardState": 3}]})")
            << QByteArray("Result");
        // The draft that zhangsan was refused, now asked for by lisi, who stored it.
        QTest::newRow("the owner of a draft loads it")
            << QByteArray("lisi") << QByteArray("api/v1/apply/gethandcard")
            << QStringLiteral(R"({"ApplyID": "{draft}"})") << QByteArray("Result");
    }
    void whatAUserMayDoGoesThrough() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        QFETCH(QByteArray, key);
        const DevServerHttp::TReply reply = Send(user, "POST", path, Body(body));
        QCOMPARE(reply.Status, 200);
        QVERIFY2(reply.Body.contains(key.constData()), reply.Body.dump().c_str());
        // Result must be true as well as present, because a refusal with status 200 also carries
        // that field. For the other keys their presence is enough.
        if (key == "Result")
            QCOMPARE(reply.Body.value("Result", false), true);
    }

    // sunqi and chener hold the product manager's step. sunqi files a return of his own card: his
    // consent to it is refused and changes nothing; chener's completes it.
    void anApprovalStepOfOnesOwnFormIsTheOtherHolders() {
        const QByteArray sunqi = Token("sunqi");
        const std::string number =
            DevServerHttp::Older(*FServer, sunqi, "data/sequence").Body.value("SequenceNum", std::string());
        // Applicant 1007 is sunqi, filing for himself a card of his own, 105019. Submitting it,
        // instead of storing a draft, is what starts the approval.
        const json filed = {
            {"FormActionType", fatSubmit},
            {"WorkFlowType", wfReturnCardApply},
            {"ReturnCardType", NomarlReturnCard},
            {"FormNumber", number},
            {"ApplyTime", "2026-12-01 09:00:00"},
            {"ApplicantId", 1007},
            {"CardList", json::array({{{"CardID", 105019}, {"DeviceNum", "HX105019"}, {"CardState", 3}}})}};
        QCOMPARE(DevServerHttp::Current(*FServer, sunqi, "api/v1/apply/returncard", filed).Body.value("Result", false),
                 true);
        const std::string applyId =
            DevServerHttp::Current(*FServer, sunqi, "api/v1/apply/getapplyidbyformnumber", {{"FormNumber", number}})
                .Body.value("ApplyId", std::string());
        QVERIFY(!applyId.empty());
        // The consent also carries the state each returned card is to get, here dstReturnCard for
        // 105019. It names no user, so the server has to take the approver from the session.
        const json agree = {
            {"ApplyId", applyId},
            {"ApproverNum", 2},
            {"Action", atAgree},
            {"ExtendData",
             {{"ApplyID", applyId}, {"cardList", json::array({{{"CardID", 105019}, {"CardState", dstReturnCard}}})}}}};
        // Taken after the filing, which does change the store, so that the comparison below covers
        // the refused consent alone.
        const QByteArray before = DevServerHttp::Dump(*FServer);
        const DevServerHttp::TReply own = DevServerHttp::Current(*FServer, sunqi, "api/v1/apply/workflow", agree);
        QCOMPARE(own.Status, 200);
        QCOMPARE(own.Body.value("Result", true), false);
        QCOMPARE(QString::fromStdString(own.Body.value("ErrorMessage", std::string())),
                 QStringLiteral("不能审批自己的申请"));
        QVERIFY(DevServerHttp::Dump(*FServer) == before);
        // This one consent has to be enough: the form is expected to be completed right after it,
        // with no further step waiting.
        const DevServerHttp::TReply other =
            DevServerHttp::Current(*FServer, Token("chener"), "api/v1/apply/workflow", agree);
        QCOMPARE(other.Body.value("Result", false), true);
        // Loaded by sunqi again, who as the applicant may see the form though he could not approve
        // it. The default of -1 makes a reply without a state fail.
        const DevServerHttp::TReply loaded =
            DevServerHttp::Current(*FServer, sunqi, "api/v1/apply/getreturncard", {{"ApplyID", applyId}});
        QCOMPARE(loaded.Body.value("ApplyState", -1), int(asApprovalCompleted));
    }

    // A condition text sees only the rows the operation shows the signed-in user: a subquery
    // about another user's cards finds none, one about the user's own finds them.
    void aConditionSeesOnlyTheUsersOwnRows_data() {
        // The subqueries do not refer to the outer row, so each condition holds for all of the
        // user's cards or for none. The expected count is therefore 0 or the full list, which is 3
        // for demo.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::newRow("another user's card")
            << QStringLiteral(
                   "EXISTS (SELECT 1 FROM t_card c WHERE c.user_id = 1004 AND c.card_devicenum = 'HX105010')")
            << 200 << 0;
        // On the whole table this count would be above zero and all 3 cards would be listed. The
        // expected 0 means the subquery found no card of another user.
        QTest::newRow("another user's cards counted")
            << QStringLiteral("(SELECT count(*) FROM t_card c WHERE c.user_id <> 1001) > 0") << 200 << 0;
        QTest::newRow("the user's own card")
            << QStringLiteral(
                   "EXISTS (SELECT 1 FROM t_card c WHERE c.user_id = 1001 AND c.card_devicenum = 'HX105001')")
            << 200 << 3;
        // A table name qualified with its schema could reach past the narrowed rows, so it is
        // refused outright with 299. The 0 in the last column is not compared, since rows are
        // counted only for status 200.
        QTest::newRow("the table past the scope")
            << QStringLiteral("EXISTS (SELECT 1 FROM main.t_card c WHERE c.user_id = 1004)") << 299 << 0;
    }
    void aConditionSeesOnlyTheUsersOwnRows() {
        QFETCH(QString, condition);
        QFETCH(int, status);
        QFETCH(int, rows);
        // User 1001 is demo, the sender, so the user id passes and the condition text is the only
        // thing that varies. A page of 50 leaves room for the whole list, so paging does not
        // affect the count.
        const DevServerHttp::TReply reply = Send("demo", "POST", "data/owner/card",
                                                 {{"UserId", 1001},
                                                  {"CardCondition", condition.toStdString()},
                                                  {"CurrentPage", 1},
                                                  {"RecordCountPerPage", 50},
                                                  {"ListAll", true}});
        QCOMPARE(reply.Status, status);
        if (status == 200)
            QCOMPARE(reply.Body.value("RecordCount", -1), rows);
    }

    // A token lies unused past the idle bound: the next request is asked to sign in again.
    void anIdleTokenEnds() {
        // Signs in directly instead of through Token, so the token that is about to end is not put
        // into the cache.
        const QByteArray token = DevServerHttp::SignIn(*FServer, "demo");
        // Shows the token working under the normal bound first; otherwise the refusal below could
        // have some other cause.
        QCOMPARE(DevServerHttp::Current(*FServer, token, "api/v1/apply/loadunapproval").Status, 200);
        FServer->SetIdleBound(std::chrono::milliseconds(50));
        // Polls because the end of the token depends on the clock. It passes at the first 299 and
        // fails after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(DevServerHttp::Current(*FServer, token, "api/v1/apply/loadunapproval").Status == 299,
                                 20000);
        // The macro keeps no reply, so one more request is sent to read the message. It also shows
        // that the token stays ended after its first refusal.
        const DevServerHttp::TReply again = DevServerHttp::Current(*FServer, token, "api/v1/apply/loadunapproval");
        QCOMPARE(QString::fromStdString(ParseJson(again.Raw).value("message", std::string())),
                 QStringLiteral("请重新登录"));
        // The server is shared, so the short bound has to go before the next slot. Tokens cached
        // earlier may have ended under it, and emptying the cache makes Token sign those users in
        // again.
        FServer->SetIdleBound(TLumoDevSessions::kDefaultIdleBound);
        FTokens.clear();
    }

    // With the explicit start option the domain account the sign-on check answered signs its user
    // in; another name does not.
    void theTrustedDomainSignIn() {
        FServer->SetDomainSignIn(true);
        // The sign-on check comes first because its answer, demo, is the account the server will
        // then accept. Without it neither name below would have been confirmed.
        QCOMPARE(DevServerHttp::SignOnCheck(*FServer, QStringLiteral("sso-demo-token")), QStringLiteral("demo"));
        // The name that was not confirmed is tried first, while the answer for demo is still
        // fresh, so its refusal is not due to that answer having been used.
        const DevServerHttp::TReply other =
            DevServerHttp::Current(*FServer, {}, "api/v1/user/loginex", {{"DomainName", "lisi"}});
        const DevServerHttp::TReply reply =
            DevServerHttp::Current(*FServer, {}, "api/v1/user/loginex", {{"DomainName", "demo"}});
        // Switched off before the replies are compared: a failed comparison leaves the function at
        // once and would otherwise leave the option on for the shared server.
        FServer->SetDomainSignIn(false);
        QCOMPARE(other.Status, 299);
        QCOMPARE(reply.Status, 200);
        // The id of demo, which shows that the session belongs to the confirmed account. The token
        // is checked too, since a sign-in without one would be of no use to the client.
        QCOMPARE(reply.Body.value("UserId", 0), 1001);
        QVERIFY(!reply.Body.value("AccessToken", std::string()).empty());
    }
};

// Supplies main for this test program. The class with Q_OBJECT is declared in a source file and
// not in a header, so the generated moc code has to be included below it.
QTEST_MAIN(TestLumoDevRights)
#include "tst_LumoDevRights.moc"
