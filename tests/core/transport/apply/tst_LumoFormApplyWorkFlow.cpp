/*
 * Checks the current manager's workflow calls against a loopback server: approving and revoking,
 * simple look-ups, and queries that fill a table. Approval and revocation share one runner and one
 * set of replies, because they must turn every scripted outcome into a Boolean and a message. The
 * look-ups are rows of data that hold their own call, reply and expected request. The table
 * queries are compared as joined text rows, and on failure they must raise and keep the caller's
 * rows. Out parameters are mostly preset to recognisable values, so one that a call leaves
 * untouched shows up.
 */
#include "ApplyFixtures.h"
#include "core/vocabulary/LumoTypes.h"

#include <QtTest>

#include <functional>
#include <vector>

using namespace ApplyFixtures;
using namespace LumoDataIntfsNew;

namespace {

// The values pass through an int column of the test data and are cast back when the step is run.
enum TStep { stApproval, stRevoke };

const QByteArray kApprovalPath = "/api/v1/apply/workflow";
const QByteArray kRevokePath = "/api/v1/apply/revokeapplyform";

// How the server answers a step; kNoServer stands for a refused connection.
struct TStepReply {
    // Holds kNoServer instead of an HTTP status when the server is to be gone before the call.
    int Status;
    QByteArray Body; // transport text for 200, plain JSON for 299
};
// Negative, so it cannot collide with a real HTTP status.
constexpr int kNoServer = -1;

QByteArray Transport(const json& AJson) { return EncodeTransportText(AJson); }

// Fixes all arguments the tests do not vary, and the request tests depend on them: node 3 and
// atReject appear there as ApproverNum 3 and Action 1. A revocation takes neither a remark nor
// extend data, so ARemark and AData are ignored for stRevoke.
bool RunStep(TStep AStep, TLumoFormApplyNewManager& AManager, const QString& ARemark, TLumoWireObject* AData,
             QString& AMessage) {
    // Every outcome must set the message; a path that forgot to would return this text and fail
    // the comparison.
    AMessage = QStringLiteral("stale");
    if (AStep == stApproval) {
        return AManager.PostWorkFlowStatus(atAccountApply, QStringLiteral("AP-1"), wfAccountApply, 3, ARemark, atReject,
                                           AData, AMessage);
    }
    return AManager.RevokeApplyForm(atHandleApply, QStringLiteral("AP-1"), wfHandCard2Apply, AMessage);
}

// One look-up: its call (the outcome as text), path, reply, and the body it must send.
struct TLookupCase {
    const char* Name;
    // Used twice: the reply is scripted under it, and the recorded request must have gone to it.
    QByteArray Path;
    // Flattens the return value and the out parameters into one string, so that look-ups with
    // different signatures fit the same test.
    std::function<QString(TLumoFormApplyNewManager&)> Call;
    json Reply;
    json Request;
    QString Outcome;
};

// The expected texts start with 1 or 0 where the call returns a Boolean, followed by the out
// parameters separated by spaces. An empty out parameter therefore leaves a trailing or doubled
// space that matters.
std::vector<TLookupCase> LookupCases() {
    std::vector<TLookupCase> cases;
    const auto idByNumber = [](TLumoFormApplyNewManager& m) {
        QString id = QStringLiteral("stale");
        const bool r = m.GetApplyIdByFormNumber(atLostApply, QStringLiteral("F-9"), id);
        return QStringLiteral("%1 %2").arg(r).arg(id);
    };
    // Both id cases share this request, because the reply's Result has no influence on what is
    // sent; atLostApply goes out as 4.
    const json idRequest = {{"Token", ""}, {"FormNumber", "F-9"}, {"ApplyType", 4}};
    cases.push_back({"id by form number",
                     "/api/v1/apply/getapplyidbyformnumber",
                     idByNumber,
                     {{"Result", true}, {"ApplyId", "AP-9"}},
                     idRequest,
                     QStringLiteral("1 AP-9")});
    // The reply carries "AP-9" although Result is false. The expected "0 " shows that the id is
    // emptied rather than passed on or left at "stale".
    cases.push_back({"id by form number, Result false",
                     "/api/v1/apply/getapplyidbyformnumber",
                     idByNumber,
                     {{"Result", false}, {"ApplyId", "AP-9"}},
                     idRequest,
                     QStringLiteral("0 ")});
    const auto revokeNum = [](TLumoFormApplyNewManager& m) {
        // Neither reply contains 99, so an untouched number would be noticed.
        int num = 99;
        const bool r = m.GetRevokeRoleApproverNum(wfHandCard2Apply, num);
        return QStringLiteral("%1 %2").arg(r).arg(num);
    };
    const json revokeRequest = {{"Token", ""}, {"WorkFlowType", 10}};
    cases.push_back({"revoke limit",
                     "/api/v1/apply/getrevokeroleapprovalnum",
                     revokeNum,
                     {{"Result", true}, {"CanRevokeRoleApproverNum", 2}},
                     revokeRequest,
                     QStringLiteral("1 2")});
    // Unlike the id look-up, this one hands over the number even when Result is false: the reply's
    // 3 arrives next to the 0.
    cases.push_back({"revoke limit, Result false",
                     "/api/v1/apply/getrevokeroleapprovalnum",
                     revokeNum,
                     {{"Result", false}, {"CanRevokeRoleApproverNum", 3}},
                     revokeRequest,
                     QStringLiteral("0 3")});
    // The count is returned directly, without a Boolean, and the user is the 8 given by the caller
    // rather than the session's.
    cases.push_back({"forms awaiting approval",
                     "/api/v1/apply/loadunapproval",
                     [](TLumoFormApplyNewManager& m) { return QString::number(m.LoadUnApproval(8).NotApprovalCount); },
                     {{"NotApprovalCount", 4}},
                     {{"Token", ""}, {"UserId", 8}},
                     QStringLiteral("4")});
    const auto cardInfo = [](TLumoFormApplyNewManager& m) {
        QString code = QStringLiteral("stale"), remark = QStringLiteral("stale");
        const bool r = m.QueryCardApplyInfo(QStringLiteral("HX-1"), code, remark);
        // The two strings go into a single arg call, so a percent sign followed by a digit inside
        // the code could not be taken for the next placeholder.
        return QStringLiteral("%1 %2 %3").arg(r).arg(code, remark);
    };
    cases.push_back({"card's application",
                     "/api/v1/apply/querycardapplyinfo",
                     cardInfo,
                     {{"CardApplyFormCode", "F-1"}, {"CardApplyRemark", "备注"}},
                     {{"Token", ""}, {"CardDeviceNum", "HX-1"}},
                     QStringLiteral("1 F-1 备注")});
    // An empty reply object still counts as success. Both strings must be cleared, which leaves
    // "1" followed by the two separating spaces.
    cases.push_back({"card without application",
                     "/api/v1/apply/querycardapplyinfo",
                     cardInfo,
                     json::object(),
                     {{"Token", ""}, {"CardDeviceNum", "HX-1"}},
                     QStringLiteral("1  ")});
    cases.push_back({"customer products",
                     "/api/v1/apply/querycustomerproduct",
                     [](TLumoFormApplyNewManager& m) {
                         // Starts with one default product; since the expected array has a single
                         // entry, the call must replace the list and not append to it.
                         QList<TLumoProductInfo> products = {TLumoProductInfo()};
                         m.QueryCustomerProduct(QStringLiteral("AP-1"), QStringLiteral("AS-1"), products);
                         json dumps = json::array();
                         for (const TLumoProductInfo& p : products) {
                             dumps.push_back(Dump(p));
                         }
                         // Both sides are converted to nlohmann::json, which keeps object keys
                         // sorted, so the order in which Dump writes the fields cannot cause a
                         // mismatch.
                         return QString::fromStdString(nlohmann::json(dumps).dump());
                     },
                     {{"productList", json::array({FullProductJson()})}},
                     {{"Token", ""}, {"applyId", "AP-1"}, {"assetNum", "AS-1"}},
                     [] {
                         // The expected product is the fixture with four fields set by hand: the
                         // look-up must yield these values for the trial type, trial days, package
                         // type and feature list. The lambda is called on the spot to produce the
                         // text.
                         TLumoProductInfo p = Product();
                         p.TrialType = pttDay;
                         p.TrialDay = 0;
                         p.ProductPackageType = pptAll;
                         p.FeatureList.clear();
                         return QString::fromStdString(nlohmann::json(json::array({Dump(p)})).dump());
                     }()});
    return cases;
}

// Built once on first use and then kept, so an index stored by lookup_data refers to the same case
// when lookup runs, and the row names stay valid.
const std::vector<TLookupCase>& Lookups() {
    static const std::vector<TLookupCase> cases = LookupCases();
    return cases;
}

// The order of AFields becomes the order of the cells in Rows, so the expected row texts follow
// this list and not the order of the keys in the reply.
platform::TMemTableEh* Table(QObject* AOwner,
                             std::initializer_list<std::pair<const char*, platform::TFieldType>> AFields) {
    auto* table = new platform::TMemTableEh(AOwner);
    for (const auto& [name, type] : AFields) {
        table->AddField(QString::fromLatin1(name), type);
    }
    return table;
}

// The table's rows, one text a row with the cells joined by "|".
QStringList Rows(const platform::TMemTableEh& ATable) {
    QStringList rows;
    for (int r = 0; r < ATable.RecordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < ATable.FieldCount(); ++f) {
            cells << ATable.AsString(r, f);
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestLumoFormApplyWorkFlow : public QObject {
    Q_OBJECT

private slots:
    void init() { SignIn(); }
    void cleanup() {
        SignOut();
        // The defaults are set through the class and not through one client, so a changed value
        // would otherwise carry over into the next test.
        platform::THttpClient::ResetDefaultTimeouts();
    }

    // QtTest calls this before outcome and runs that function once per row; column names and types
    // must match its QFETCH lines.
    void outcome_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        // Adds two rows per reply, one for each step, so both steps are held to the same ten
        // replies while their expected Boolean and message may differ.
        const auto rows = [](const char* what, TStepReply reply, bool approved, const QString& approval, bool revoked,
                             const QString& revoke) {
            QTest::addRow("approval: %s", what)
                << int(stApproval) << reply.Status << reply.Body << approved << approval;
            QTest::addRow("revoke: %s", what) << int(stRevoke) << reply.Status << reply.Body << revoked << revoke;
        };
        const QString failed = QStringLiteral("审批失败"), notRevoked = QStringLiteral("撤回失败");
        const QString unknown = QStringLiteral("未知错误");
        // Without a message in the reply, each step supplies its own success text.
        rows("Result true", {200, Transport({{"Result", true}})}, true, QStringLiteral("审批成功"), true,
             QStringLiteral("撤回成功"));
        rows("Result false with a message", {200, Transport({{"Result", false}, {"ErrorMessage", "已被他人处理"}})},
             false, QStringLiteral("已被他人处理"), false, QStringLiteral("已被他人处理"));
        // The fallback depends on the step, whereas the message in the row above is passed on
        // unchanged by both.
        rows("Result false without a message", {200, Transport({{"Result", false}})}, false, failed, false, notRevoked);
        // A 200 body that cannot be decoded ends exactly like Result false without a message, with
        // no exception.
        rows("not transport text", {200, "%%%"}, false, failed, false, notRevoked);
        // Codes 1015 and 1042 are where the steps part. An approval reports true and keeps the
        // server's message, while a revocation reports false with that same message.
        rows("code 1015", {299, R"({"code":"1015","message":"已审批"})"}, true, QStringLiteral("已审批"), false,
             QStringLiteral("已审批"));
        rows("code 1042", {299, R"({"code":"1042","message":"已处理"})"}, true, QStringLiteral("已处理"), false,
             QStringLiteral("已处理"));
        rows("another code", {299, R"({"code":"1001","message":"无权审批"})"}, false, QStringLiteral("无权审批"), false,
             QStringLiteral("无权审批"));
        // There is no body to take a message from, so both steps fall back to the same general
        // text instead of their own failure texts.
        rows("299 without a body", {299, {}}, false, unknown, false, unknown);
        // A status of 500 gives a connection message, while the connection that is really refused,
        // in the next row, gives the general text.
        rows("status 500", {500, {}}, false, QStringLiteral("Connect Failed"), false, QStringLiteral("Connect Failed"));
        rows("refused connection", {kNoServer, {}}, false, unknown, false, unknown);
    }

    // The steps never raise: the Boolean and the message tell the caller what happened.
    void outcome() {
        QFETCH(int, step);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(QString, message);
        auto server = std::make_unique<TLoopbackHttpServer>();
        // Set as the default reply and not under a path, so one script serves whichever step the
        // row names.
        server->SetDefaultReply(TScriptedReply::Raw(status, body));
        auto manager = Manager(*server);
        if (status == kNoServer) {
            // The order matters: the manager needs the port of a running server, so the server is
            // created first and destroyed only after the manager has its address. That is also why
            // it is held by a unique_ptr.
            server.reset(); // nothing listens on the port any more
        }
        QString text;
        QCOMPARE(RunStep(TStep(step), *manager, QString(), nullptr, text), result);
        QCOMPARE(text, message);
    }

    void approvalRequest_data() {
        QTest::addColumn<QString>("kind");
        // A null kind matches none of the branches, so no object is passed and ExtendData is
        // expected as JSON null.
        QTest::newRow("no extend data") << QString();
        QTest::newRow("distributed cards") << QStringLiteral("distributed");
        QTest::newRow("returned cards") << QStringLiteral("returned");
        QTest::newRow("one card") << QStringLiteral("card");
    }

    // The acting user is the session's; the extend data travels with its own keys and stays with
    // its owner after the call.
    void approvalRequest() {
        QFETCH(QString, kind);
        // All three objects are built for every row and outlive the call, so the last two checks
        // can read them whichever one was sent.
        TLumoCardApplyDistributedCard distributed;
        distributed.SetCardFlag(gdfCustom1);
        distributed.SetCostAttributionCode(QStringLiteral("CA-1"));
        TLumoDistributedCard& line = distributed.DistributedCardList().Add();
        line.SetCardApplyCardDetailId(QStringLiteral("D-1"));
        line.DistributedCardsInfo().Add().LoadFromCardRecord(Card());
        TLumoReturnCardApplyCard returned;
        returned.SetApplyID(QStringLiteral("RA-1"));
        returned.CardList().Add().LoadFromCardRecord(Card());
        TLumoCard card;
        card.LoadFromCardRecord(Card());

        // The same card is expected in three places: alone, in "cardList" and, one level deeper,
        // in "distributedCardList". A change to the Card() fixture has to be repeated here.
        const json cardJson = {{"CardID", 31},
                               {"DeviceNum", "HX-31"},
                               {"DeviceType", 1},
                               {"SerialNumber", 0},
                               {"ReturnTime", "2025-01-01 08:00:00"},
                               {"ProductCount", 2},
                               {"Remark", "rm"},
                               {"CountryName", "中国"},
                               {"DeviceUse", 1},
                               {"CardState", 3},
                               {"UserId", 6},
                               {"UserName", "持有人"}};
        TLumoWireObject* data = nullptr;
        // Default-constructed JSON is null, which is the expected value when no branch below
        // assigns it.
        json extend;
        if (kind == QLatin1String("distributed")) {
            data = &distributed;
            // The keys mix upper and lower case initials, as in "CardFlag" next to
            // "cardApplyDistributedCard". JSON keys are case-sensitive, so the spelling is part of
            // the contract.
            extend = {{"CardFlag", 1},
                      {"cardApplyDistributedCard", json::array({{{"CardApplyCardDetailId", "D-1"},
                                                                 {"distributedCardList", json::array({cardJson})}}})},
                      {"CostAttributionCode", "CA-1"}};
        } else if (kind == QLatin1String("returned")) {
            data = &returned;
            extend = {{"ApplyID", "RA-1"}, {"cardList", json::array({cardJson})}};
        } else if (kind == QLatin1String("card")) {
            data = &card;
            extend = cardJson;
        }
        TLoopbackHttpServer server;
        server.AnswerTransport(kApprovalPath, {{"Result", true}});
        auto manager = Manager(server);
        QString message;
        QVERIFY(RunStep(stApproval, *manager, kAwkwardText, data, message));
        // The enums travel as numbers: atAccountApply as 5, wfAccountApply as 16 and atReject as
        // 1. The remark must arrive unaltered.
        const json expected = {{"Token", ""},         {"ApplyType", 5},
                               {"ApplyId", "AP-1"},   {"UserId", kSessionUserId},
                               {"WorkFlowType", 16},  {"Remark", kAwkwardText.toStdString()},
                               {"Action", 1},         {"ApproverNum", 3},
                               {"ExtendData", extend}};
        const QByteArray diff = DiffJson(LastBody(server), expected);
        QVERIFY2(diff.isEmpty(), diff.constData());
        QCOMPARE(distributed.DistributedCardList().Count(), 1);
        QCOMPARE(returned.CardList()[0].CardID(), 31);
    }

    void revokeRequest() {
        TLoopbackHttpServer server;
        server.AnswerTransport(kRevokePath, {{"Result", true}});
        auto manager = Manager(server);
        QString message;
        QVERIFY(RunStep(stRevoke, *manager, QString(), nullptr, message));
        // ApplyChildType and CanRevokeRoleApproverNum go out as 0 although the caller passes
        // neither. The older manager instead sends the caller's limit, and 0 as the user.
        const json expected = {
            {"Token", ""},        {"ApplyType", 3},           {"ApplyChildType", 0},          {"ApplyId", "AP-1"},
            {"WorkFlowType", 10}, {"UserId", kSessionUserId}, {"CanRevokeRoleApproverNum", 0}};
        const QByteArray diff = DiffJson(LastBody(server), expected);
        QVERIFY2(diff.isEmpty(), diff.constData());
    }

    void remarkLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        // The limit is inclusive: 500 still goes out and 501 does not.
        QTest::newRow("500 characters") << 500 << true;
        QTest::newRow("501 characters") << 501 << false;
    }

    // A remark is measured in UTF-16 code units; above 500 nothing is sent.
    void remarkLimit() {
        QFETCH(int, length);
        QFETCH(bool, sent);
        TLoopbackHttpServer server;
        server.AnswerTransport(kApprovalPath, {{"Result", true}});
        auto manager = Manager(server);
        QString message;
        // The character is one UTF-16 unit but three bytes in UTF-8, so 500 of them make 1500
        // bytes. A limit counted in bytes would wrongly refuse the first row.
        QCOMPARE(RunStep(stApproval, *manager, QString(length, QChar(0x5907)), nullptr, message), sent);
        QCOMPARE(server.RequestCount(), sent ? 1 : 0);
        // The refusal arrives as false with its own message, in the same way as a failed reply,
        // and does not raise.
        QCOMPARE(message,
                 sent ? QStringLiteral("审批成功") : QStringLiteral("备注最大限制为500字以内，请减少备注内容！"));
    }

    void lookup_data() {
        QTest::addColumn<int>("index");
        // Only the index goes into the test data, since QFETCH needs a type known to Qt's
        // meta-type system and TLookupCase is not declared as one.
        for (std::size_t i = 0; i < Lookups().size(); ++i) {
            QTest::newRow(Lookups()[i].Name) << int(i);
        }
    }

    void lookup() {
        QFETCH(int, index);
        const TLookupCase& c = Lookups()[std::size_t(index)];
        TLoopbackHttpServer server;
        server.AnswerTransport(c.Path, c.Reply);
        auto manager = Manager(server);
        // The call has to come first, because the path and body checks below read the request it
        // leaves on the server.
        QCOMPARE(c.Call(*manager), c.Outcome);
        QCOMPARE(server.LastRequest().Path, c.Path);
        const QByteArray diff = DiffJson(LastBody(server), c.Request);
        QVERIFY2(diff.isEmpty(), diff.constData());
    }

    // Each call replaces the table's rows by the reply's, in reply order.
    void workFlowStatusTable() {
        QObject owner;
        // The columns are in a different order from the reply's keys and have different names, so
        // the expected rows prove the mapping: "WorkFlowNum" goes to "num" and "ActionResult" to
        // the last column.
        platform::TMemTableEh* table = Table(&owner, {{"num", platform::ftInteger},
                                                      {"role_name", platform::ftString},
                                                      {"user_id", platform::ftInteger},
                                                      {"process_time", platform::ftString},
                                                      {"user_name", platform::ftString},
                                                      {"action_name", platform::ftString},
                                                      {"remark", platform::ftString},
                                                      {"node_flag", platform::ftInteger},
                                                      {"action_result", platform::ftInteger}});
        const auto node = [](int num, const char* role) {
            return json{{"WorkFlowNum", num},
                        {"NodeFlag", 1},
                        {"RoleName", role},
                        {"UserId", 8},
                        {"UserName", "审批人"},
                        {"Remark", "同意"},
                        {"ProcessTime", "2024-03-05 10:00:00"},
                        {"ActionName", "同意"},
                        {"ActionResult", 0}};
        };
        TLoopbackHttpServer server;
        auto manager = Manager(server);
        QString names = QStringLiteral("stale");
        int num = 99;
        // Two rounds fill the same table. Appending would leave four rows, and keeping the first
        // reply would leave its role name in them; only the second reply's two rows may remain.
        for (const char* role : {"部门经理", "总经理"}) {
            server.AnswerTransport("/api/v1/apply/getworkflow",
                                   {{"NextApprovalNames", role},
                                    {"NextApprovalNum", 2},
                                    {"workFlowDataList", json::array({node(1, role), node(2, role)})}});
            manager->GetWorkFlowStatus(atHandleApply, QStringLiteral("AP-1"), wfHandCard2Apply, *table, names, num);
        }
        // The part both rows share; the leading number, 1 or 2, is put in front of it below.
        const QString row = QStringLiteral("|总经理|8|2024-03-05 10:00:00|审批人|同意|同意|1|0");
        QCOMPARE(Rows(*table), QStringList({QLatin1Char('1') + row, QLatin1Char('2') + row}));
        QCOMPARE(names, QStringLiteral("总经理"));
        QCOMPARE(num, 2);
        const QByteArray diff =
            DiffJson(LastBody(server), {{"Token", ""}, {"ApplyType", 3}, {"ApplyId", "AP-1"}, {"WorkFlowType", 10}});
        QVERIFY2(diff.isEmpty(), diff.constData());
    }

    void formDetailsTable() {
        QObject owner;
        const char* fields[] = {"code",           "user_name",     "department_name",      "card_use",
                                "card_devicenum", "card_type",     "estimate_return_time", "apply_type",
                                "apply_state",    "customer_name", "license_type",         "admin_name"};
        auto* table = new platform::TMemTableEh(&owner);
        for (const char* f : fields) {
            table->AddField(QString::fromLatin1(f), platform::ftString);
        }
        // Must be gone afterwards: the current manager replaces the rows, while the older one
        // appends to them.
        table->SetText(table->AppendRow(), 0, QStringLiteral("old row"));
        // Every value is a different short text, so two swapped columns would change the expected
        // row. "Department", for instance, must land in "department_name" as the third cell, "d".
        const json detail = {
            {"Code", "F-1"},        {"UserName", "u"},      {"Department", "d"},         {"CardUse", "cu"},
            {"CardDeviceNum", "n"}, {"CardType", "ct"},     {"EstimateReturnTime", "t"}, {"ApplyType", "at"},
            {"ApplyState", "as"},   {"CustomerName", "cn"}, {"LicenseType", "lt"},       {"AdminName", "an"}};
        TLoopbackHttpServer server;
        server.AnswerTransport("/api/v1/apply/getapplyformdetails", {{"dataList", json::array({detail})}});
        auto manager = Manager(server);
        // Two ids joined by a comma form one entry with one type. They must travel as that single
        // string and not be split into two entries.
        QVERIFY(manager->GetApplyFormDetails({{QStringLiteral("A-1,A-2"), atLostApply}}, *table));
        QCOMPARE(Rows(*table), QStringList({QStringLiteral("F-1|u|d|cu|n|ct|t|at|as|cn|lt|an")}));
        const QByteArray diff = DiffJson(
            LastBody(server),
            {{"Token", ""}, {"FormApplyList", json::array({{{"ApplyFormIds", "A-1,A-2"}, {"ApplyFormType", 4}}})}});
        QVERIFY2(diff.isEmpty(), diff.constData());
    }

    void failedReplyKeepsTable_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("form details") << 0;
        QTest::newRow("workflow status") << 1;
        QTest::newRow("card-apply statistics") << 2;
    }

    // A reply that fails leaves the caller's rows as they were; the call raises.
    void failedReplyKeepsTable() {
        QFETCH(int, operation);
        QObject owner;
        auto* table = new platform::TMemTableEh(&owner);
        // Holds the columns of all three operations together, so one table serves every row of the
        // test. "code" has to stay first, because the kept text is written to and read from column
        // 0.
        for (const char* f : {"code",
                              "user_name",
                              "department_name",
                              "card_use",
                              "card_devicenum",
                              "card_type",
                              "estimate_return_time",
                              "apply_type",
                              "apply_state",
                              "customer_name",
                              "license_type",
                              "admin_name",
                              "num",
                              "role_name",
                              "user_id",
                              "process_time",
                              "action_name",
                              "remark",
                              "node_flag",
                              "action_result",
                              "apply_submit_time",
                              "applior_name",
                              "domain_name",
                              "department",
                              "producer_approval_time",
                              "card_apply_type",
                              "card_count"}) {
            table->AddField(QString::fromLatin1(f), platform::ftString);
        }
        table->SetText(table->AppendRow(), 0, QStringLiteral("kept"));
        TLoopbackHttpServer server;
        // The reply is the default one, so it fails whichever path the chosen operation calls.
        server.SetDefaultReply(TScriptedReply::Raw(299, R"({"code":"1001","message":"失败"})"));
        auto manager = Manager(server);
        QString names = QStringLiteral("stale");
        // Serves as the approver number for the workflow call and as the record total for the
        // statistics; its value after the failure is not checked.
        int count = 0;
        // Wraps the switch in one callable, so the exception macro below gets a single expression.
        const auto call = [&] {
            switch (operation) {
            case 0:
                manager->GetApplyFormDetails({{QStringLiteral("A-1"), atCardApply}}, *table);
                break;
            case 1:
                manager->GetWorkFlowStatus(atCardApply, QStringLiteral("AP-1"), wfBranchCardApply, *table, names,
                                           count);
                break;
            default:
                manager->QueryCardApplyStatistics(QString(), QString(), 1, 20, *table, count);
            }
        };
        QVERIFY_THROWS_EXCEPTION(ELumoException, call());
        QCOMPARE(table->RecordCount(), 1);
        QCOMPARE(table->AsString(0, 0), QStringLiteral("kept"));
        // Only the workflow call receives the names. It clears them even though it then raises, so
        // a caller cannot rely on the old value after a failure; for the other two operations the
        // preset text remains.
        QCOMPARE(names, operation == 1 ? QString() : QStringLiteral("stale"));
    }

    void cardApplyStatisticsTable() {
        QObject owner;
        // Text and integer columns are mixed here, and the integer cells are compared through
        // their text form.
        platform::TMemTableEh* table = Table(&owner, {{"code", platform::ftString},
                                                      {"apply_submit_time", platform::ftString},
                                                      {"applior_name", platform::ftString},
                                                      {"domain_name", platform::ftString},
                                                      {"department", platform::ftString},
                                                      {"producer_approval_time", platform::ftString},
                                                      {"card_apply_type", platform::ftInteger},
                                                      {"card_use", platform::ftInteger},
                                                      {"card_type", platform::ftInteger},
                                                      {"card_count", platform::ftInteger}});
        const json row = {{"ApplyCode", "F-1"},
                          {"ApplySubmitTime", "s"},
                          {"ApplicantName", "n"},
                          {"ApplicantDomainName", "dn"},
                          {"ApplicantDepartment", "d"},
                          {"ProducerApprovalTime", "p"},
                          {"CardApplyType", 1},
                          {"CardUse", 2},
                          {"CardType", 1},
                          {"CardCount", 5}};
        TLoopbackHttpServer server;
        server.AnswerTransport("/api/v1/apply/cardapplystatistics",
                               {{"dataList", json::array({row})}, {"RecordAmount", 41}});
        auto manager = Manager(server);
        // Preset to a value the reply does not contain, so a total that is never written would
        // fail the check.
        int count = -1;
        manager->QueryCardApplyStatistics(QStringLiteral("2024-01-01"), QStringLiteral("2024-02-01"), 3, 20, *table,
                                          count);
        // The total comes from "RecordAmount" and not from the number of rows received: this reply
        // says 41 but carries a single row.
        QCOMPARE(count, 41);
        QCOMPARE(Rows(*table), QStringList({QStringLiteral("F-1|s|n|dn|d|p|1|2|1|5")}));
        // Dates and paging are passed on as given; page 3 goes out as 3, with no shift to a
        // zero-based index.
        const QByteArray diff = DiffJson(LastBody(server), {{"Token", ""},
                                                            {"ProducerApprovalBeginTime", "2024-01-01"},
                                                            {"ProducerApprovalEndTime", "2024-02-01"},
                                                            {"PageIndex", 3},
                                                            {"RecordCountPerPage", 20}});
        QVERIFY2(diff.isEmpty(), diff.constData());
    }
};

QTEST_GUILESS_MAIN(TestLumoFormApplyWorkFlow)
#include "tst_LumoFormApplyWorkFlow.moc"
