// The approvers' steps of a filed form come from its kind and workflow type, never from the ids
// its body carries: a manager picked and then hidden names no step; a submitted form whose chain
// has a step it names nobody for is refused in the words of the kind's frame, and so is a workflow
// type of another kind, before anything is kept; a draft may name anyone until it is submitted.
// Ended by the road a person walks: the 内部试用锁 card form whose 分管领导 was picked and then
// hidden goes from the department manager to the product manager, as their mailboxes show.
#include "core/vocabulary/LumoTypes.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/mailbox/MailBoxFram.h"
#include "tests/support/DevServerFiling.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tools/loopback/TransportText.h"

#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

constexpr int kNobody = 999999; // no user has this id

// The filing path of each kind, by TLumoApplyType.
const char* const kFilingPaths[] = {
    "api/v1/apply/card",     "api/v1/apply/product", "api/v1/apply/returncard",      "api/v1/apply/handcard",
    "api/v1/apply/lostcard", "api/v1/apply/account", "api/v1/apply/accounthandover", "api/v1/apply/customerasset",
    "api/v1/apply/activity"};

// zhangsan's form of kind AType with its workflow type and child kind, the ids AIds names (as
// "key=id" separated by blanks) and the filing action; no cards or accounts, which a chain does
// not depend on.
json Filing(int AType, int AWorkFlow, int AChild, const QString& AIds, int AAction, const QString& ANumber) {
    // These keys go into the body of any kind; the branches below add those that belong to
    // particular kinds. AChild is used by cards and returns alone, so the other kinds pass 0.
    json body = {{"FormActionType", AAction},           {"WorkFlowType", AWorkFlow},
                 {"FormNumber", ANumber.toStdString()}, {"Topic", "经理步骤"},
                 {"ApplyTime", "2026-12-01 09:00:00"},  {"ApplicantId", SampleUser::ZhangSan}};
    if (AType == atCardApply || AType == atAccountApply || AType == atCustomerAssetApply || AType == atActivityApply)
        body["CreatorId"] = SampleUser::ZhangSan;
    if (AType == atCardApply)
        body["CardApplyType"] = AChild;
    if (AType == atReturnApply)
        body["ReturnCardType"] = AChild;
    // A hand-over names its receiver here, under a key of its own, and not through AIds. That is
    // why the hand-over rows expect 接收人:1012 without mentioning qianyi.
    if (AType == atHandleApply)
        body["HandlerId"] = SampleUser::QianYi;
    if (AType == atAccountHandOver)
        body["RecieverId"] = SampleUser::QianYi;
    // "DepManagerId=1004 CEOId=1008" becomes two number fields. Empty parts are skipped, so an
    // empty text adds nothing and a leading blank does no harm. A key that is already in the body
    // is overwritten.
    for (const QString& named : AIds.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        body[named.section(QLatin1Char('='), 0, 0).toStdString()] = named.section(QLatin1Char('='), 1).toInt();
    return body;
}

// The chain of form AApplyId as its diagram lists it: "role:user" a step, the user the one who
// acted or the first the step waits for.
QStringList Steps(const TLumoDevServer& AServer, const QByteArray& AToken, const QString& AApplyId) {
    // A reply without workFlowDataList gives an empty list, which is what the draft rows expect.
    // The list is taken as a copy that lives as long as the loop over it.
    const DevServerHttp::TReply reply =
        DevServerHttp::Current(AServer, AToken, "api/v1/apply/getworkflow", {{"ApplyId", AApplyId.toStdString()}});
    QStringList steps;
    for (const json& step : reply.Body.value("workFlowDataList", json::array()))
        steps << QStringLiteral("%1:%2").arg(JsonValueText(step.value("RoleName", json())),
                                             JsonValueText(step.value("UserId", json())));
    return steps;
}

// The kinds' own last steps, after the approvers the form names.
const QStringList kCardsToUse = {QStringLiteral("制造部经理:1006"), QStringLiteral("申请人领用:1003"),
                                 QStringLiteral(":0")};
// The entry ":0", without a role or a user, closes the chain. The expected chains of kept
// submitted forms all end with it, so a new row needs it too.
const QStringList kProductManager = {QStringLiteral("产品经理:1007"), QStringLiteral(":0")};
// 1012 is qianyi, whom Filing puts into the hand-over's body as its receiver.
const QStringList kReceiver = {QStringLiteral("接收人:1012"), QStringLiteral(":0")};
const QString kApplicant = QStringLiteral("申请人:1003");
const QString kDepartmentManager = QStringLiteral("部门经理:1004");

} // namespace

// The bench and its store are shared by the tests. Forms filed over HTTP take fresh MS- numbers,
// while the last test submits the sample draft GF-20260106-D, so the two do not meet. Nothing else
// here may submit that draft, as it can go this road once.
class TestLumoDevManagerSteps : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QByteArray FToken; // zhangsan's
    int FFiled = 0;    // the forms filed so far, for their numbers

    // Counts up before use, so the first form is MS-1. Refused filings take a number too, which
    // lets the test ask for that number and be sure no earlier form answers to it.
    QString NextNumber() { return QStringLiteral("MS-%1").arg(++FFiled); }
    // AType is used directly as an index into kFilingPaths, so the paths must stay in the order of
    // TLumoApplyType. A new kind needs its path added there, or the index runs past the end of the
    // array.
    DevServerHttp::TReply File(int AType, const json& ABody) {
        return DevServerHttp::Current(FBench->Server(), FToken, kFilingPaths[AType], ABody);
    }
    // Gives an empty text when the reply holds no ApplyId, which is how the tests see that a
    // refused number was not kept.
    QString ApplyIdOf(const QString& ANumber) {
        return QString::fromStdString(DevServerHttp::Current(FBench->Server(), FToken,
                                                             "api/v1/apply/getapplyidbyformnumber",
                                                             {{"FormNumber", ANumber.toStdString()}})
                                          .Body.value("ApplyId", std::string()));
    }
    // A refusal is told by status 299 with a message and a code, where a kept form answers 200. A
    // failed check leaves this helper but not its caller: the test is marked failed and its next
    // lines still run.
    static void VerifyRefused(const DevServerHttp::TReply& AReply, const QString& AMessage) {
        QCOMPARE(AReply.Status, 299);
        QCOMPARE(QString::fromStdString(AReply.Body.value("message", std::string())), AMessage);
        QVERIFY(!AReply.Body.value("code", std::string()).empty());
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
        FBench->Host()->show();
        // The common and the card frames are enough here: the one form that is opened on screen is
        // a card application, and the other kinds are filed over HTTP.
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
        // zhangsan files the branch card manager's hand-overs too, as one.
        const DevServerHttp::TReply granted = DevServerHttp::Older(
            FBench->Server(), DevServerHttp::SignIn(FBench->Server(), "admin"), "data/operateuserRole",
            {{"OperationType", operationAdd},
             {"UserRoleList",
              json::array({{{"UserId", SampleUser::ZhangSan}, {"RoleId", int(urBranchCardManager)}}})}});
        // A failed check in initTestCase makes Qt Test skip the tests, so a missing role shows up
        // here and not as a puzzling refusal in the hand-over rows.
        QCOMPARE(granted.Body.value("Result", false), true);
        FToken = DevServerHttp::SignIn(FBench->Server(), "zhangsan");
        QVERIFY(!FToken.isEmpty());
    }
    void cleanupTestCase() {
        // The address is static and would outlive the bench, so it is replaced before the server
        // behind it goes away.
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
    }

    // (kind, workflow type, child kind, ids the body names, draft or submit) -> the chain the
    // form gets, or the refusal and nothing kept.
    void aFormGetsTheStepsOfItsWorkFlow_data() {
        // A row is one of three sorts. With a refusal, the form must leave no trace; without one
        // it must be kept, and its chain must equal steps, which for a draft means an empty chain.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("workFlow");
        QTest::addColumn<int>("child");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("steps"); // of a kept form; none for a draft
        QTest::addColumn<QString>("refusal");   // empty when the form is kept
        const auto kept = [](const char* AName, int AType, int AWorkFlow, int AChild, const QString& AIds,
                             const QStringList& ASteps) {
            // The action is cast to int because the column is declared as int and QFETCH needs
            // exactly that type.
            QTest::newRow(AName) << AType << AWorkFlow << AChild << AIds << int(fatSubmit) << ASteps << QString();
        };
        // The action is a parameter here, unlike in the other two helpers, because a draft can be
        // refused as well when its workflow type does not fit its kind.
        const auto refused = [](const char* AName, int AType, int AWorkFlow, int AChild, const QString& AIds,
                                int AAction, const QString& AWhy) {
            QTest::newRow(AName) << AType << AWorkFlow << AChild << AIds << AAction << QStringList() << AWhy;
        };
        const auto draft = [](const char* AName, int AType, int AWorkFlow, int AChild, const QString& AIds) {
            QTest::newRow(AName) << AType << AWorkFlow << AChild << AIds << int(fatTempStore) << QStringList()
                                 << QString();
        };
        const QString lisi = QStringLiteral("DepManagerId=1004");
        // The department manager has two keys: cards, accounts and activities send DepManagerId,
        // products and hand-overs send DepartmentManagerId. A row with the wrong key tests a form
        // that names nobody.
        const QString lisiOfCards = QStringLiteral("DepartmentManagerId=1004");
        // The leading blank lets this text be appended to lisi's; rows that use it alone trim it.
        const QString zhouba = QStringLiteral(" CEOId=%1").arg(SampleUser::ZhouBa);
        const QString wujiu = QStringLiteral(" SalesServiceManagerId=%1").arg(SampleUser::WuJiu);
        const QString badFlow = QStringLiteral("工作流类型不正确");
        // The wording depends on the kind: cards say 部门经理不能为空, an account hand-over says 请选择部门经理,
        // and the kinds that use this text put the field's name in brackets.
        const QString depManagerMissing = QStringLiteral("表单[部门经理]不完整");

        // Card applications.
        kept("branch cards, a department manager carried", atCardApply, wfBranchCardApply, catOrgCardApply, lisi,
             QStringList{kApplicant} + kCardsToUse);
        // The chain reads 1003, 1004, 1006, 1003 and the closing entry: zhangsan stands in it
        // twice, first as applicant and then as the one who takes the cards into use.
        kept("personal sales cards", atCardApply, wfPersonCardApply, catPersonCardApply, lisi,
             QStringList{kApplicant, kDepartmentManager} + kCardsToUse);
        refused("personal sales cards without a department manager", atCardApply, wfPersonCardApply, catPersonCardApply,
                QString(), fatSubmit, QStringLiteral("部门经理不能为空"));
        // The body carries CEOId=1008, but this workflow type has no 分管领导 step, so the chain goes
        // from 1004 straight to 1007.
        kept("内部试用锁 with a hidden 分管领导", atCardApply, wfPersonCardProduct1Apply, catPersonCardproductApply,
             lisi + zhouba, QStringList{kApplicant, kDepartmentManager, QStringLiteral("产品经理:1007")} + kCardsToUse);
        // An id that the chain has no step for is not even checked: 999999 is no user, yet the
        // form is kept. The same id is refused further down, where the workflow type does have the
        // step.
        kept("内部试用锁 with a hidden unknown 分管领导", atCardApply, wfPersonCardProduct1Apply,
             catPersonCardproductApply, lisi + QStringLiteral(" CEOId=%1").arg(kNobody),
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("产品经理:1007")} + kCardsToUse);
        // The ids are those of the 内部试用锁 row above and the workflow type alone differs, which now
        // puts 1008 between 1004 and 1007.
        kept("外部体验锁 of head office", atCardApply, wfPersonCardProduct2Apply, catPersonCardproductApply,
             lisi + zhouba,
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("分管领导:1008"),
                         QStringLiteral("产品经理:1007")} +
                 kCardsToUse);
        // The body does name a manager, but under SalesServiceManagerId, and that does not fill
        // the 分管领导 step.
        refused("外部体验锁 of head office without 分管领导", atCardApply, wfPersonCardProduct2Apply,
                catPersonCardproductApply, lisi + wujiu, fatSubmit, QStringLiteral("分管领导不能为空"));
        kept("外部体验锁 of a branch", atCardApply, wfPersonCardProduct3Apply, catPersonCardproductApply, lisi + wujiu,
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("销服运作支持部经理:1009"),
                         QStringLiteral("产品经理:1007")} +
                 kCardsToUse);
        refused("外部体验锁 of a branch with only a 分管领导", atCardApply, wfPersonCardProduct3Apply,
                catPersonCardproductApply, lisi + zhouba, fatSubmit, QStringLiteral("销服运作支持部经理不能为空"));
        // Two steps lack a name here, and the refusal speaks of the earlier one, so the order of
        // the checks is part of what is tested.
        refused("外部体验锁 naming nobody: the department manager first", atCardApply, wfPersonCardProduct2Apply,
                catPersonCardproductApply, QString(), fatSubmit, QStringLiteral("部门经理不能为空"));
        // Here the id is present but belongs to no user. The answer is that the person lacks the
        // role, not that the field is empty.
        refused("外部体验锁 naming an unknown 分管领导", atCardApply, wfPersonCardProduct2Apply,
                catPersonCardproductApply, lisi + QStringLiteral(" CEOId=%1").arg(kNobody), fatSubmit,
                QStringLiteral("所选分管领导不具有分管领导角色"));
        // The workflow type has to fit the child kind as well: this one is a card chain, but it
        // belongs to non-sales cards.
        refused("personal sales cards of a non-sales chain", atCardApply, wfPersonCardProduct1Apply, catPersonCardApply,
                lisi, fatSubmit, badFlow);
        refused("cards of a product chain", atCardApply, wfOperateProduct1Apply, catPersonCardproductApply, lisi,
                fatSubmit, badFlow);

        // Adding or removing products.
        kept("内部试用锁 products with a hidden 分管领导", atProductApply, wfOperateProduct1Apply, 0,
             lisiOfCards + zhouba, QStringList{kApplicant, kDepartmentManager} + kProductManager);
        kept("外部体验锁 products of head office", atProductApply, wfOperateProduct2Apply, 0, lisiOfCards + zhouba,
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("分管领导:1008")} + kProductManager);
        refused("外部体验锁 products without 分管领导", atProductApply, wfOperateProduct2Apply, 0, lisiOfCards,
                fatSubmit, QStringLiteral("表单[分管领导]不完整"));
        kept("外部体验锁 products of a branch", atProductApply, wfOperateProduct4Apply, 0, lisiOfCards + wujiu,
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("销服运作支持部经理:1009")} + kProductManager);
        refused("products without a department manager", atProductApply, wfOperateProduct3Apply, 0, QString(),
                fatSubmit, depManagerMissing);
        // lisi's id is in the body under DepManagerId, which a product form does not read, so the
        // answer is the same as for naming nobody.
        refused("products naming the department manager under another kind's key", atProductApply,
                wfOperateProduct3Apply, 0, lisi, fatSubmit, depManagerMissing);

        // Handing cards over.
        kept("a hand-over", atHandleApply, wfHandCard1Apply, 0, lisiOfCards,
             QStringList{kApplicant, kDepartmentManager} + kReceiver);
        refused("a hand-over without a department manager", atHandleApply, wfHandCard2Apply, 0, QString(), fatSubmit,
                depManagerMissing);
        kept("a branch card manager's hand-over", atHandleApply, wfHandCard3Apply, 0, QString(),
             QStringList{kApplicant} + kReceiver);
        // The department manager's id is carried but adds no step: the chain goes from the
        // applicant to the receiver.
        kept("a branch card manager's batch hand-over, a department manager carried", atHandleApply, wfHandCard4Apply,
             0, lisiOfCards, QStringList{kApplicant} + kReceiver);

        // Lost cards.
        kept("a loss the system handles, a 分管领导 hidden", atLostApply, wfLostCard1Apply, 0, zhouba.trimmed(),
             QStringList{kApplicant} + kProductManager);
        // The same body as in the row before it, with another workflow type: there 1008 was left
        // out, here it becomes the step after the applicant.
        kept("a loss of head office", atLostApply, wfLostCard2Apply, 0, zhouba.trimmed(),
             QStringList{kApplicant, QStringLiteral("分管领导:1008")} + kProductManager);
        refused("a loss of head office without 分管领导", atLostApply, wfLostCard2Apply, 0, QString(), fatSubmit,
                QStringLiteral("表单[分管领导]不完整"));
        kept("a branch's loss the system handles, a manager hidden", atLostApply, wfLostCard5Apply, 0, wujiu.trimmed(),
             QStringList{kApplicant} + kProductManager);
        // Naming zhouba does not help, because this chain waits for the 销服运作支持部经理, and the refusal
        // names that field.
        refused("a branch's loss without its manager", atLostApply, wfLostCard6Apply, 0, zhouba.trimmed(), fatSubmit,
                QStringLiteral("表单[销服运作支持部经理]不完整"));
        refused("a loss of a hand-over chain", atLostApply, wfHandCard1Apply, 0, QString(), fatSubmit, badFlow);

        // Returns.
        kept("a return", atReturnApply, wfReturnCardApply, NomarlReturnCard, QString(),
             QStringList{kApplicant} + kProductManager);
        // ReturnCardType says a normal return while the workflow type is the big-customer one; the
        // two have to agree.
        refused("a normal return of the big-customer chain", atReturnApply, wfBigReturnCardApply, NomarlReturnCard,
                QString(), fatSubmit, badFlow);

        // Accounts.
        kept("an overseas account", atAccountApply, wfAccountApply, 0, lisi,
             {kApplicant, kDepartmentManager, QStringLiteral("CRM操作员:1010"), QStringLiteral(":0")});
        refused("an overseas account without a department manager", atAccountApply, wfAccountApply, 0, QString(),
                fatSubmit, depManagerMissing);
        kept("an account hand-over", atAccountHandOver, wfAccountHandOver, 0, lisi,
             QStringList{kApplicant, kDepartmentManager, QStringLiteral("接收人:1012"), QStringLiteral(":0")});
        refused("an account hand-over without a department manager", atAccountHandOver, wfAccountHandOver, 0, QString(),
                fatSubmit, QStringLiteral("请选择部门经理"));
        refused("a domestic account without a department manager", atCustomerAssetApply, wfCustomerAssetApply, 0,
                zhouba.trimmed(), fatSubmit, depManagerMissing);
        kept("a trial activity", atActivityApply, wfActivityApply, 0, lisi,
             QStringList{kApplicant, kDepartmentManager} + kProductManager);
        refused("a trial activity of the overseas account's chain", atActivityApply, wfAccountApply, 0, lisi, fatSubmit,
                badFlow);

        // Drafts.
        draft("a draft naming nobody", atCardApply, wfPersonCardProduct2Apply, catPersonCardproductApply, QString());
        // An unknown department manager does not stop a draft, though a submitted form is checked
        // for the role. aDraftsApproversAreAskedAtSubmit follows such a draft further.
        draft("a draft naming an unknown department manager", atCardApply, wfPersonCardProduct2Apply,
              catPersonCardproductApply, QStringLiteral("DepManagerId=%1").arg(kNobody));
        draft("a draft naming an unknown 分管领导", atProductApply, wfOperateProduct2Apply, 0,
              lisiOfCards + QStringLiteral(" CEOId=%1").arg(kNobody));
        // The freedom of a draft ends at its workflow type: a lost-card chain on a hand-over is
        // refused even when it is just being stored.
        refused("a draft of another kind's chain", atHandleApply, wfLostCard1Apply, 0, lisiOfCards, fatTempStore,
                badFlow);
        refused("a draft of no chain", atAccountHandOver, 99, 0, lisi, fatTempStore, badFlow);
    }
    void aFormGetsTheStepsOfItsWorkFlow() {
        QFETCH(int, type);
        QFETCH(int, workFlow);
        QFETCH(int, child);
        QFETCH(QString, ids);
        QFETCH(int, action);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusal);
        const QString number = NextNumber();
        // Taken before the filing, so a refused row can compare the store as a whole and not
        // merely look for the form.
        const QByteArray before = DevServerHttp::Dump(FBench->Server());
        const DevServerHttp::TReply reply = File(type, Filing(type, workFlow, child, ids, action, number));
        if (!refusal.isEmpty()) {
            VerifyRefused(reply, refusal);
            QVERIFY(DevServerHttp::Dump(FBench->Server()) == before);
            QVERIFY(ApplyIdOf(number).isEmpty());
            // A refused form has no id and no chain, so the checks below do not apply to it.
            return;
        }
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.Body.value("Result", false), true);
        const QString applyId = ApplyIdOf(number);
        // The id is the number behind "HC-", so the form MS-1 must be found as HC-MS-1.
        QCOMPARE(applyId, QStringLiteral("HC-") + number);
        QCOMPARE(Steps(FBench->Server(), FToken, applyId), steps);
    }

    // A draft naming an unknown department manager is kept; submitted so it is refused and stays
    // the draft it was; submitted with lisi and zhouba it gets their steps.
    void aDraftsApproversAreAskedAtSubmit() {
        const QString number = NextNumber();
        // The number is captured once, so the three filings below speak of one and the same form.
        const auto body = [&](const QString& AIds, int AAction) {
            return Filing(atCardApply, wfPersonCardProduct2Apply, catPersonCardproductApply, AIds, AAction, number);
        };
        const QString unknown = QStringLiteral("DepManagerId=%1 CEOId=%2").arg(kNobody).arg(SampleUser::ZhouBa);
        QCOMPARE(File(atCardApply, body(unknown, fatTempStore)).Body.value("Result", false), true);
        const QString applyId = ApplyIdOf(number);
        QCOMPARE(applyId, QStringLiteral("HC-") + number);

        // Taken after the draft was stored: the comparison has to show that the refused submission
        // changed nothing, not that the store lacks the draft.
        const QByteArray before = DevServerHttp::Dump(FBench->Server());
        VerifyRefused(File(atCardApply, body(unknown, fatSubmit)), QStringLiteral("所选部门经理不具有部门经理角色"));
        QVERIFY(DevServerHttp::Dump(FBench->Server()) == before);
        const DevServerHttp::TReply draft = DevServerHttp::Current(FBench->Server(), FToken, "api/v1/apply/getcard",
                                                                   {{"CardApplyID", applyId.toStdString()}});
        // The fallbacks -1 and 0 differ from the expected values, so a field missing from the
        // reply fails the check. The unknown id 999999 must still stand in the draft.
        QCOMPARE(draft.Body.value("ApplyState", -1), int(aptTempStore));
        QCOMPARE(draft.Body.value("DepManagerId", 0), kNobody);

        QCOMPARE(
            File(atCardApply, body(QStringLiteral("DepManagerId=1004 CEOId=%1").arg(SampleUser::ZhouBa), fatSubmit))
                .Body.value("Result", false),
            true);
        // The chain is read under the id found for the draft, which shows that the submission went
        // into that form. With both managers named it has seven entries, 1008 among them.
        QCOMPARE(Steps(FBench->Server(), FToken, applyId),
                 QStringList({kApplicant, kDepartmentManager, QStringLiteral("分管领导:1008"),
                              QStringLiteral("产品经理:1007")}) +
                     kCardsToUse);
    }

    // zhangsan's stored 外部体验锁 form names zhouba as 分管领导; he switches it to 内部试用锁, which
    // hides the manager, and submits. lisi finds it waiting for her as department manager, with
    // no one else named; after her consent it waits for the product manager sunqi, and zhouba's
    // inbox never lists it.
    void aHiddenManagerIsNoStepOnTheRoad() {
        const QString number = QStringLiteral("GF-20260106-D");
        FBench->SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(SubmitWithHiddenCeo(*FBench), QStringList{QStringLiteral("提交成功")});
        TInboxRoad road(*FBench);
        TLumoApplyFrame* atLisi = road.OpenWaiting(QStringLiteral("lisi"), number);
        QVERIFY(atLisi);
        // The comparison is exact, so a second name next to lisi, such as the hidden manager's,
        // would fail it.
        QCOMPARE(TInboxRoad::Shown(*road.LastBox(), TInboxRoad::RowOf(*road.LastBox(), number), "next_approval_names"),
                 QStringLiteral("lisi"));
        QCOMPARE(atLisi->ApplyStateContext().NextApproverRoleType, urDepartmentManager);
        // The applicant is step 1, so the department manager acts as number 2. With no step for
        // the hidden manager, number 3 further down is already the product manager.
        QCOMPARE(atLisi->ApplyStateContext().ApproverNum, 2);
        const QStringList agreed = ClickToolButton(atLisi, QStringLiteral("同意"));
        // Just the end of the message is compared, because other text may stand before 审批成功.
        QVERIFY2(agreed.size() == 1 && agreed.first().endsWith(QStringLiteral("审批成功")),
                 qPrintable(agreed.join(QLatin1Char('|'))));

        // Checked right after lisi's consent, the moment at which zhouba would have been next if
        // his step existed. Box and Search do not take a user, so he is signed in here first.
        FBench->SignIn(QStringLiteral("zhouba"));
        TMailBoxFrame* inbox = road.Box<TMailInBoxFrame>();
        TInboxRoad::Search(inbox, number);
        // RowOf gives -1 when no row has the number.
        QCOMPARE(TInboxRoad::RowOf(*inbox, number), -1);

        TLumoApplyFrame* atSunqi = road.OpenWaiting(QStringLiteral("sunqi"), number);
        QVERIFY(atSunqi);
        QCOMPARE(atSunqi->ApplyStateContext().NextApproverRoleType, urProductManager);
        QCOMPARE(atSunqi->ApplyStateContext().ApproverNum, 3);
        const QString names =
            TInboxRoad::Shown(*road.LastBox(), TInboxRoad::RowOf(*road.LastBox(), number), "next_approval_names");
        // The list must begin with sunqi but may go on with further names, so it is not compared
        // as a whole; zhouba must not appear anywhere in it.
        QVERIFY2(names.startsWith(QStringLiteral("sunqi")) && !names.contains(QStringLiteral("zhouba")),
                 qPrintable(names));
    }
};

// As the Q_OBJECT class is defined in this source file, its moc output is included below, and it
// has to come after the class.
QTEST_MAIN(TestLumoDevManagerSteps)
#include "tst_LumoDevManagerSteps.moc"
