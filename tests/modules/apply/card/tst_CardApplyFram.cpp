/*
 * Drives the card application frame against a scripted form server and checks three things: what
 * the frame shows, which prompts it raises and which JSON bodies it sends. A test first sets the
 * server's answers, then creates the frame, whose UpdateUI loads the form, and then acts through
 * actions, cells or real clicks and keys. Modal pickers and message boxes are answered by scripts
 * that have to be in place before the action that opens them. The server, the host widget and the
 * form service are shared by all tests, and init resets just the recorded requests, some answers
 * and the signed-in user.
 */
#include "core/session/LumoSessionManager.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/card/CardDataViewFram.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "shell/mainwindow/MainFram.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/forms/ApplyFormServer.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include <deque>
#include <functional>

using json = nlohmann::ordered_json;
using LumoModuleWidgets::SetTag;
using LumoModuleWidgets::Tag;

namespace {

// The creator is the user that init signs in, and also the default creator and applicant of
// StoredForm. He is not in Users(), so the pickers can offer just the two managers unless a test
// adds more people.
constexpr int kCreator = 77;
constexpr int kDepManager = 100;
constexpr int kCeo = 101;
// The number of the stored form. Going on with that form has to show exactly this text, while
// using it as a template has to give a number of its own.
const char* const kFormNumber = "JJ-CARD";
// Kept as a constant because the manufacturing test also searches the recorded requests for it, to
// find the conditions the stock picker sent.
const QByteArray kStockPath = TApplyFormServer::OlderPath("data/card");

// The positions follow the frame's line table and are numbered implicitly from 0, so colCardCount
// is 5 and colDeviceNum is 8. A column added to the frame needs its entry at the same place here,
// or the later names point one column too far left.
enum TColumn {
    colSelected,
    colNum,
    colItemId,
    colCardType,
    colCardUse,
    colCardCount,
    colReturnTime,
    colProductCount,
    colDeviceNum,
    colDetailId,
    colRemark
};

// The roles decide more than the buttons: a user without urTrunkUser counts as a branch user,
// which changes the approval chain of a non-sales form.
void SignIn(int AUserId, TLumoUserRoleTypeSet ARoles) { SignInFormUser(AUserId, ARoles, QStringLiteral("tok-card")); }

json Users() {
    return json::array(
        {{{"user_id", kDepManager}, {"domain_name", "lisi"}, {"user_name", "李四"}, {"department", "研发部"}},
         {{"user_id", kCeo}, {"domain_name", "ceo"}, {"user_name", "王总"}, {"department", "总裁办"}}});
}

// A stored form of two lines (2 and 1 cards) at a step of the given role.
json StoredForm(int ACardApplyType, int AWorkFlowType, int AStepRole, int AState = asInApproval,
                int ACreator = kCreator) {
    // The two lines built with this differ in type and use on purpose. D1 leads to the stock
    // condition card_use = 1 and card_type = 1, D2 to card_use = 3 and card_type = 0, so a
    // condition taken from the wrong line shows up in manufacturingStep.
    auto line = [](const char* id, int count, int use, int type) {
        return json{{"CardApplyCardDetailId", id},
                    {"CardType", type},
                    {"CardUse", use},
                    {"CardCount", count},
                    {"ReturnTime", "2027-06-30 00:00:00"},
                    {"ProductCount", 0},
                    {"Products", json::array()}};
    };
    // ApproverNum 3 is the step the form stands at, and 500 is the user expected to act on it.
    // Tests that need live approval buttons therefore sign in as 500 and open the form with step
    // 3; opening it with 2 shows no buttons. No distributed cards are included, since they come
    // from a separate request.
    return {{"Result", true},
            {"ApplyState", AState},
            {"NextApproverIds", "500"},
            {"NextApproverRoleType", AStepRole},
            {"ApproverNum", 3},
            {"WorkFlowType", AWorkFlowType},
            {"FormNumber", kFormNumber},
            {"CardApplyType", ACardApplyType},
            {"CreatorId", ACreator},
            {"CreatorName", "创建人"},
            {"ApplicantId", ACreator},
            {"ApplicantName", "创建人"},
            {"DepManagerId", kDepManager},
            {"DepManagerName", "李四"},
            {"Topic", "已存表单"},
            {"ApplyTime", "2026-12-16 09:30:00"},
            {"ReturnTime", "2027-06-30 00:00:00"},
            {"Reason", "库存不足"},
            {"DepartmentId", 5},
            {"DepartmentName", "研发部"},
            {"CardUse", int(gduTrial)},
            {"CardUseValidFlag", false},
            {"CostAttributionCode", "12"},
            {"CostAttributionName", "销售"},
            {"CardFlag", 0},
            {"CEOId", kCeo},
            {"CEOName", "王总"},
            {"CardList", json::array({line("D1", 2, gduTrial, gdtNet), line("D2", 1, gduZTB, gdtLocal)})}};
}

// Three cards, just enough for the stored form's lines of 2 and 1. The scripted server returns the
// same rows whatever condition is sent, so card 203 can be given to line D2 although its use and
// type do not match; the tests check the text of the condition instead.
json StockCards() {
    json rows = json::array();
    for (int id : {201, 202, 203})
        rows.push_back({{"card_id", id},
                        {"card_devicenum", "HX" + std::to_string(id)},
                        {"card_type", 1},
                        {"card_use", 1},
                        {"card_state_id", 0},
                        {"country_name", "华东"}});
    return rows;
}

// Builds a modal step that finds the user by id, makes that row current and presses OK. If nobody
// matches, the current row stays as it was and OK is pressed all the same, so the user has to be
// in the server's list before the picker opens.
TModalScript::TStep PickUser(int userId) {
    return [userId](TBaseFrame* frame) {
        auto* picker = qobject_cast<TUserSelectFrame*>(frame);
        // QVERIFY returns from this lambda alone, not from the test. The failure is recorded, the
        // picker is left unanswered, and the calling test goes on.
        QVERIFY(picker);
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            if (picker->mtUser()->AsInteger(row, QStringLiteral("user_id")) == userId)
                picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(row, 2));
        picker->acOk()->trigger();
    };
}

// Stock-card picker step: the cards with these ids moved to the right list, then OK (or Cancel
// with no ids and confirm false).
TModalScript::TStep PickStock(QList<int> ids, bool confirm = true) {
    // The values are captured by copy because the step runs later, when the frame opens the
    // picker, and the arguments of PickStock are gone by then.
    return [ids, confirm](TBaseFrame* frame) {
        auto* picker = qobject_cast<TCardSelectFrame*>(frame);
        QVERIFY(picker);
        for (int row = 0; row < picker->mtCards()->RecordCount(); ++row)
            if (ids.contains(int(picker->mtCards()->AsInteger(row, QStringLiteral("card_id"))))) {
                // The rows are chosen with real mouse clicks, so the cell has to be laid out and
                // within the viewport for its centre to be hit. Plain clicks without a modifier
                // key have to add up: for 201 and 202 both rows must still be selected when Add
                // moves them.
                const QRect cell = picker->dgCards()->visualRect(picker->dgCards()->model()->index(row, 3));
                QTest::mouseClick(picker->dgCards()->viewport(), Qt::LeftButton, {}, cell.center());
            }
        // Add is pressed even when no id was given. Nothing is selected then, and the Cancel that
        // follows has to leave the line's earlier cards alone.
        picker->acAdd()->trigger();
        (confirm ? picker->acConfirm() : picker->acCancel())->trigger();
    };
}

} // namespace

// Each test holds its frame in a unique_ptr, so the frame goes before the shared host does.
// Answers that init does not set again stay as the last test left them, which is why several tests
// put them back at their end.
class TestCardApplyFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplyFormServer> FServer;
    // Parent of the frames under test. Deleting a frame through its unique_ptr takes it out of the
    // host's children, so it is not deleted a second time with the host.
    std::unique_ptr<QWidget> FHost;
    // Records the frames that a form asks to open in a tab of its own. The list grows over the
    // run, so tests compare its size before and after an action.
    std::unique_ptr<TLumoLocalFormService> FService;

    // Creates the frame and loads it at once; any answer the load needs has to be set before the
    // call. Without a context the frame class itself settles the sub-kind. A load that is expected
    // to throw must not go through here, because the caller would not yet own the frame.
    template <class TFrame> TCardApplyFrame* NewFrame(TCardApplyFrameContext* context = nullptr) {
        auto* frame = CreateFrame<TFrame>(FHost.get(), context);
        frame->UpdateUI();
        return frame;
    }
    // The answer is set first because UpdateUI fetches the form inside NewFrame. The context takes
    // its sub-kind from the same JSON, so the two cannot disagree.
    TCardApplyFrame* OpenStored(const json& form, TLumoApplyMode mode, int approvalNum) {
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcard"), form);
        auto* context = new TCardApplyFrameContext(QStringLiteral("CA-1"), mode, approvalNum, aemRemain);
        context->SetCardApplyType(TLumoCardApplyType(form["CardApplyType"].get<int>()));
        context->SetFreeOnRelease(true);
        return NewFrame<TCardApplyFrame>(context);
    }
    // The distribution of line D1: cards 201 (HX201) and 202 (HX202).
    void AnswerTwoDistributedCards() {
        // D2 is left out on purpose: its distributed count has to stay 0, which gives the tests
        // one line with cards and one without.
        FServer->AnswerTransport(
            TApplyFormServer::ApiPath("getcardapproval"),
            {{"Result", true},
             {"DistributedCardList",
              {{{"CardApplyCardDetailId", "D1"},
                {"DistributedCardsInfo",
                 {{{"CardID", 201}, {"DeviceNum", "HX201"}}, {{"CardID", 202}, {"DeviceNum", "HX202"}}}}}}}});
    }
    // Runs the action while a prompt script is active and returns the messages in the order they
    // came. The answers are for prompts that ask something, as IDYES for the deletion question; an
    // empty result means that no prompt appeared.
    static QStringList Prompts(const std::function<void()>& AAction, std::initializer_list<int> answers = {}) {
        TLumoPromptScript prompts(answers);
        AAction();
        return prompts.Messages();
    }
    // Writes through the grid's model, the way an editor does, so the checks and their prompts
    // run. Tests that just need a value in place, such as a tick, write to mtCardApply directly.
    static void SetCell(TCardApplyFrame* frame, int row, int column, const QVariant& value) {
        QAbstractItemModel* model = frame->dgCardApply()->model();
        model->setData(model->index(row, column), value);
    }

private slots:
    // Sets up what every test shares. The user manager is a singleton, so its instance is dropped
    // before the list of this server is supplied and users loaded earlier cannot be served to the
    // pickers.
    void initTestCase() {
        FServer = std::make_unique<TApplyFormServer>();
        FServer->Connect();
        LumoUserManager::TLumoUserManager::ReleaseInstance();
        FServer->SetUsers(Users());
        // The first entry is what a new form preselects. Its mixed-case name lets the filter tests
        // show that typing "abc" finds "研发Abc".
        FServer->AnswerTransport(
            "/api/v1/data/costAttribution",
            {{"CostAttributionList", {{{"Code", "11"}, {"Name", "研发Abc"}}, {{"Code", "12"}, {"Name", "销售"}}}}});
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getapplyidbyformnumber"),
                                 {{"Result", true}, {"ApplyId", "CA-BYNUM"}});
        // The rows travel as one encoded text with their number beside it, so RecordCount has to
        // be changed together with StockCards().
        FServer->AnswerTransport(
            kStockPath, {{"CardsDataSet", EncodeTransportText(StockCards()).toStdString()}, {"RecordCount", 3}});
        // By default the creator belongs to the head office. Tests that pick another applicant
        // replace this answer for the length of the pick and then set it again.
        FServer->AnswerTransport(
            TApplyFormServer::OlderPath("user/userinfo"),
            {{"Result", true}, {"UserInformationList", {{{"UserId", kCreator}, {"IsUserBranch", false}}}}});
        FHost = std::make_unique<QWidget>();
        FHost->resize(1100, 800);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        // The registration test calls this a second time, to check that nothing gets registered
        // twice.
        RegisterCardApplyFrames();
    }
    // Takes things down against the order of their creation: the service was built on the host and
    // goes before it, and the server is disconnected before it is destroyed.
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        LumoUserManager::TLumoUserManager::ReleaseInstance();
        FServer->Disconnect();
        FServer.reset();
    }
    // Runs before each test and before each data row, so the request counts start from 0. The
    // answers for filing, workflow and withdrawal are set again because tests replace them with
    // failures.
    void init() {
        FServer->ClearRequests();
        FServer->AnswerTransport(TApplyFormServer::ApiPath("card"), {{"Result", true}, {"CardApplyId", "CA-NEW"}});
        FServer->SetWorkFlowReply(true);
        FServer->SetRevokeReply(true);
        SignIn(kCreator, {urApplior, urTrunkUser});
    }

    // Collects the card entries of all groups as group/name/order/right. After two registrations
    // the list still has to hold three entries, not six.
    void registration() {
        RegisterCardApplyFrames();
        QStringList items;
        for (const auto& group : TLumoFrameClassManager::Instance()->Groups())
            for (const auto& item : group->Items())
                if (item->Name().contains(QStringLiteral("加密锁申请")))
                    items << QStringLiteral("%1/%2/%3/%4")
                                 .arg(group->Name(), item->Name())
                                 .arg(item->FrameClassInfo().Order)
                                 .arg(item->FrameClassInfo().RightBit);
        QCOMPARE(items, (QStringList{"工作流—锁授权/分支加密锁申请/4/21", "工作流—锁授权/个人销售类加密锁申请/5/20",
                                     "工作流—锁授权/个人非销售类加密锁申请/6/20"}));
        // Stored forms of every sub-kind open in the card application told their sub-kind.
        QCOMPARE(ApplyFrameClass(atCardApply), TBaseFrameClass::Of<TCardApplyFrame>());
        // This context is not handed to a frame, so the unique_ptr owns and deletes it. The
        // factory returns the base type, and the cast below proves that a card context was made
        // for the sub-kind.
        std::unique_ptr<TBaseApplyFrameContext> context(
            NewApplyFrameContext(atCardApply, catPersonCardproductApply, QStringLiteral("CA-1"), amView, 2, aemRemain));
        auto* card = dynamic_cast<TCardApplyFrameContext*>(context.get());
        QVERIFY(card);
        QCOMPARE(card->CardApplyType(), catPersonCardproductApply);
    }

    // The branch date is the fixed one that branchReturnDate also finds in the filed form. The two
    // personal dates lie 1095 and 365 days after 2026-12-16, the ApplyTime used in StoredForm.
    void newForm_data() {
        QTest::addColumn<int>("subKind");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("returnDate");
        QTest::addColumn<bool>("productsShown");
        QTest::newRow("branch") << int(catOrgCardApply) << "总部/研发中心@会话用户（zhangsan）@分支加密锁申请"
                                << "2185-06-06" << false;
        QTest::newRow("personal sales") << int(catPersonCardApply)
                                        << "总部/研发中心@会话用户（zhangsan）@个人销售类加密锁申请"
                                        << "2029-12-15" << false;
        QTest::newRow("personal non-sales")
            << int(catPersonCardproductApply) << "总部/研发中心@会话用户（zhangsan）@个人非销售类加密锁申请"
            << "2027-12-16" << true;
    }
    void newForm() {
        QFETCH(int, subKind);
        QFETCH(QString, topic);
        QFETCH(QString, returnDate);
        QFETCH(bool, productsShown);
        // NewFrame returns the base pointer whichever class it creates, which is what lets the
        // three branches of this expression share one type. No context is passed, so the sub-kind
        // checked next comes from the class.
        std::unique_ptr<TCardApplyFrame> frame(subKind == catOrgCardApply ? NewFrame<TOrgCardApplyFrame>()
                                               : subKind == catPersonCardApply
                                                   ? NewFrame<TPersonCardApplyFrame>()
                                                   : NewFrame<TPersonCardProductsApplyFrame>());
        QCOMPARE(int(frame->CardApplyType()), subKind);
        QCOMPARE(frame->edtTopic()->text(), topic);
        QCOMPARE(frame->edtReturnTime()->date().toString(QStringLiteral("yyyy-MM-dd")), returnDate);
        QCOMPARE(frame->edtCreator()->text(), QStringLiteral("会话用户"));
        QCOMPARE(Tag(frame->btnApplicant()), kCreator);
        QVERIFY(!frame->edtCreator()->isEnabled());
        QCOMPARE(frame->cbCostAttribution()->count(), 2);
        QCOMPARE(frame->edtCostAttribution()->text(), QStringLiteral("研发Abc"));
        QCOMPARE(frame->cbCardFlag()->count(), 6);
        QVERIFY(!frame->cbCardFlag()->isEnabled());
        // An action has its own visible flag, but a widget's isVisible() is also false when its
        // parent is not on screen. The widgets are therefore checked with isHidden(), which tells
        // whether the frame itself hid them.
        QCOMPARE(!frame->acBatchProduct()->isVisible(), !productsShown);
        QCOMPARE(LineGridInput::Button(frame.get(), "btnBatchProduct")->isHidden(), !productsShown);
        QCOMPARE(frame->edtCreator()->isHidden(), subKind == catOrgCardApply);
        QCOMPARE(frame->dgCardApply()->isColumnHidden(colProductCount), !productsShown);
        QCOMPARE(!frame->cbCardUse()->isHidden(), productsShown);
        QCOMPARE(!frame->bedtDepManager()->isHidden(), subKind != catOrgCardApply);
        // These belong to stored forms, so a new form of any sub-kind has to hide them. QVERIFY2
        // names the action that fails, since the loop alone would not tell which one it was.
        for (QAction* hidden : {frame->acAgree(), frame->acReject(), frame->acUse(), frame->acWorkFlow(),
                                frame->acRevoke(), frame->acCopy()})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        QVERIFY(frame->pnlLblApplyRemark()->isHidden() && frame->pnlMemApplyReason()->isHidden());
        if (subKind == catOrgCardApply)
            QCOMPARE(frame->lblApplyReason()->text(), QStringLiteral("现有库存和期望到货时间："));
        // A non-sales form starts with the use that needs no second manager. The field is disabled
        // and says "(无)", although the caption already names the role that another use would ask
        // for.
        if (subKind == catPersonCardproductApply) {
            QCOMPARE(frame->cbCardUse()->currentText(), DeviceUseNames()[gduInsideAuthorized]);
            QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));
            QVERIFY(!frame->bedtManager()->isEnabled());
            QCOMPARE(frame->lblManager()->text(), UserRoleTypeNames()[urCEO] + QStringLiteral("："));
        }
        // Typing part of a name lists the matches; the exact name selects it.
        frame->CostAttributionTyped(QStringLiteral("abc"));
        QCOMPARE(frame->cbCostAttribution()->count(), 1);
        // The list was just narrowed to "研发Abc", which does not match this text. Finding the entry
        // shows that each typing searches the full list, not what the previous filter left.
        frame->CostAttributionTyped(QStringLiteral("销售"));
        QCOMPARE(frame->cbCostAttribution()->currentText(), QStringLiteral("销售"));
    }

    // Type and use are chosen by name from the lists the sub-kind offers; the filed lines carry ordinals.
    void lineTypeAndUseFromLists_data() {
        QTest::addColumn<int>("subKind");
        QTest::addColumn<int>("use"); // chosen from the list; -1: the column is hidden
        QTest::addColumn<int>("filedUse");
        QTest::newRow("branch") << int(catOrgCardApply) << int(gduZTB) << int(gduZTB);
        QTest::newRow("personal sales") << int(catPersonCardApply) << int(gduTest) << int(gduTest);
        // The use column is hidden here, so nothing is chosen on the line. The line is filed with
        // the use from the form's header, which starts as gduInsideAuthorized.
        QTest::newRow("personal non-sales") << int(catPersonCardproductApply) << -1 << int(gduInsideAuthorized);
    }
    void lineTypeAndUseFromLists() {
        QFETCH(int, subKind);
        QFETCH(int, use);
        QFETCH(int, filedUse);
        std::unique_ptr<TCardApplyFrame> frame(subKind == catOrgCardApply ? NewFrame<TOrgCardApplyFrame>()
                                               : subKind == catPersonCardApply
                                                   ? NewFrame<TPersonCardApplyFrame>()
                                                   : NewFrame<TPersonCardProductsApplyFrame>());
        TLumoDBGrid* grid = frame->dgCardApply();
        // The buttons and cell editors are worked with real clicks and keys below, which need a
        // frame that is shown and laid out.
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAdd"));
        QCOMPARE(grid->model()->index(0, colCardType).data().toString(), DeviceTypeNames()[gdtLocal]);
        auto itemsOf = [](QComboBox* combo) {
            QStringList names;
            for (int i = 0; i < combo->count(); ++i)
                names << combo->itemText(i);
            return names;
        };
        // The cast gives null when the cell opens another kind of editor, for instance a plain
        // text field, and the check after it then stops the test.
        auto* types = qobject_cast<QComboBox*>(LineGridInput::OpenEditor(grid, 0, colCardType));
        QVERIFY(types);
        QCOMPARE(itemsOf(types), (QStringList{DeviceTypeNames()[gdtLocal], DeviceTypeNames()[gdtNet]}));
        QCOMPARE(types->currentText(), DeviceTypeNames()[gdtLocal]);
        // The list holds the local type first and the net type second, so one Down goes from the
        // current entry to the net type. Return commits it; the editor may close later, through
        // the event loop, hence the QTRY wait before the cell is read.
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Return);
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        QCOMPARE(grid->model()->index(0, colCardType).data().toString(), DeviceTypeNames()[gdtNet]);
        if (use >= 0) {
            auto* uses = qobject_cast<QComboBox*>(LineGridInput::OpenEditor(grid, 0, colCardUse));
            QVERIFY(uses);
            // The names are copied while the editor is open, because the combo box belongs to the
            // cell editor and may be gone once Return closes it.
            const QStringList names = itemsOf(uses);
            QVERIFY(!names.contains(DeviceUseNames()[gduInsideAuthorized]) &&
                    !names.contains(DeviceUseNames()[gduPresent]));
            QCOMPARE(names.first(), DeviceUseNames()[gduGeneric]);
            QCOMPARE(uses->currentIndex(), 0);
            // The number of Down presses is the name's place in the offered list, not its ordinal,
            // since the list leaves some uses out. It counts from entry 0, which the line above
            // has just checked. A name missing from the list gives -1 and no press, and the
            // comparison of the cell then fails.
            for (int step = names.indexOf(DeviceUseNames()[TLumoDeviceUse(use)]); step > 0; --step)
                QTest::keyClick(uses, Qt::Key_Down);
            QTest::keyClick(uses, Qt::Key_Return);
            QTRY_VERIFY(!LineGridInput::Editing(grid));
            QCOMPARE(grid->model()->index(0, colCardUse).data().toString(), DeviceUseNames()[TLumoDeviceUse(use)]);
        } else {
            QVERIFY(grid->isColumnHidden(colCardUse));
        }
        // Declared before the click so that it catches the store message. Prompts() is not used
        // here because the result of ClickButton is checked in the test itself.
        TLumoPromptScript prompts;
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnStore"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        // The cells show names while the server receives ordinals, so this body is what proves the
        // names were turned back correctly.
        const json body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        QCOMPARE(JsonValueText(body["CardList"][0]["CardType"]), QString::number(gdtNet));
        QCOMPARE(JsonValueText(body["CardList"][0]["CardUse"]), QString::number(filedUse));
    }

    // The cost-attribution filter keeps the keyboard while its list is dropped down.
    void costAttributionFilterKeepsTyping() {
        // Guards against the drop-down list taking the keyboard: after the first letter opens it,
        // the following letters still have to reach the edit.
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TPersonCardApplyFrame>());
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        QLineEdit* edit = frame->edtCostAttribution();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        // The edit already holds the preselected name. With all of it selected, the first letter
        // replaces the text instead of being added to its end.
        edit->selectAll();
        // Keys are sent to the window, not to the edit, so Qt delivers them to whichever widget
        // has the focus. Sent straight to the edit they would arrive even if the list had taken
        // the focus, and the test would prove nothing.
        QWindow* window = frame->window()->windowHandle();
        QTest::keyClick(window, 'a');
        QTRY_VERIFY(frame->cbCostAttribution()->view()->isVisible()); // "研发Abc" and no exact match
        QTest::keyClick(window, 'b');
        QTest::keyClick(window, 'c');
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QCOMPARE(frame->cbCostAttribution()->count(), 1);
        QCOMPARE(frame->cbCostAttribution()->itemText(0), QStringLiteral("研发Abc"));
        // One Backspace has to remove exactly one character, "abc" to "ab". Text selected or
        // completed by the filter would make the result differ.
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("ab"));
        frame->cbCostAttribution()->hidePopup();
    }

    // Walks through the checks of single cells on a sales form, then the rules for checked lines
    // on a non-sales form, which is the sub-kind that shows the batch button.
    void lineCells() {
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TPersonCardApplyFrame>());
        frame->AddLine();
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colCardCount), 1);
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colNum), 1);
        // One above the largest count allowed. The refused entry leaves 0 in the cell, not the 1
        // it held before, while 99999999 itself passes without a prompt. Text that is not a
        // number, such as "3x", gets the same message.
        QCOMPARE(Prompts([&] { SetCell(frame.get(), 0, colCardCount, QStringLiteral("100000000")); }),
                 QStringList{QStringLiteral("加密锁申请数量不能超过99999999！")});
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colCardCount), 0);
        QVERIFY(Prompts([&] { SetCell(frame.get(), 0, colCardCount, QStringLiteral("99999999")); }).isEmpty());
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colCardCount), 99999999);
        QCOMPARE(Prompts([&] { SetCell(frame.get(), 0, colCardCount, QStringLiteral("3x")); }),
                 QStringList{QStringLiteral("加密锁申请数量不能超过99999999！")});
        // Unlike the count, a refused date leaves the cell as it was. The value is compared
        // exactly because it must not be written at all, so no rounding can come in.
        const double before = frame->mtCardApply()->AsDateTime(0, colReturnTime).Value();
        QCOMPARE(Prompts([&] { SetCell(frame.get(), 0, colReturnTime, QStringLiteral("2027-02-30")); }),
                 QStringList{QStringLiteral("请输入合法的时间")});
        QCOMPARE(frame->mtCardApply()->AsDateTime(0, colReturnTime).Value(), before);
        // The cell takes the displayed name and stores its ordinal. Elsewhere the tests write the
        // ordinal as text, "1", which is accepted as well.
        SetCell(frame.get(), 0, colCardType, DeviceTypeNames()[gdtNet]);
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colCardType), int(gdtNet));
        // 26 characters, one more than the limit named in the message.
        QCOMPARE(Prompts([&] { SetCell(frame.get(), 0, colRemark, QString(26, QLatin1Char('r'))); }),
                 QStringList{QStringLiteral("备注内容长度不能超过25个字")});
        // A new header date moves every line.
        frame->edtReturnTime()->setDate(QDate(2028, 1, 31));
        QCOMPARE(frame->mtCardApply()->AsDateTime(0, colReturnTime).Format(QStringLiteral("yyyy-mm-dd")),
                 QStringLiteral("2028-01-31"));
        // Batch products need checked rows of one type and date.
        std::unique_ptr<TCardApplyFrame> other(NewFrame<TPersonCardProductsApplyFrame>());
        other->AddLine();
        other->AddLine();
        // A new line starts with the local type, so making the second line a net one gives two
        // lines that cannot share a batch of products.
        SetCell(other.get(), 1, colCardType, QStringLiteral("1"));
        QCOMPARE(Prompts([&] { other->BatchProducts(); }), QStringList{QStringLiteral("请先选择要操作的加密锁!")});
        // Ticking both lines moves the refusal from "nothing selected" to "type or date differ",
        // which shows the order in which BatchProducts checks.
        other->mtCardApply()->SetBoolean(0, colSelected, true);
        other->mtCardApply()->SetBoolean(1, colSelected, true);
        QCOMPARE(other->CardSelectedCount(), 2);
        QCOMPARE(Prompts([&] { other->BatchProducts(); }),
                 QStringList{QStringLiteral("请选择类型相同、归还时间相同的加密锁！")});
        // The question is answered with IDYES. Both lines were ticked, so the table has to end up
        // empty, and the batch call further down is back at the "nothing selected" message.
        QCOMPARE(Prompts([&] { other->DeleteCheckedLines(); }, {IDYES}), QStringList{QStringLiteral("确认删除？")});
        QCOMPARE(other->mtCardApply()->RecordCount(), 0);
        QVERIFY(other->SelectedProducts().isEmpty());
        QCOMPARE(Prompts([&] { other->BatchProducts(); }), QStringList{QStringLiteral("请先选择要操作的加密锁!")});
    }

    // A non-sales form with "外部体验锁" filed by a trunk user: the CEO approves, workflow type 3.
    void storeAndSubmit() {
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TPersonCardProductsApplyFrame>());
        frame->cbCardUse()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // The signal is sent by hand so that the frame reacts to the new use and enables the
        // manager field.
        emit frame->cbCardUse()->activated(1);
        QVERIFY(frame->bedtManager()->isEnabled());
        frame->AddLine();
        SetCell(frame.get(), 0, colCardCount, QStringLiteral("3"));
        frame->btndtCustomer()->setText(QStringLiteral("某客户"));
        // Both managers are still empty at this point, and the department manager is the one
        // reported.
        QCOMPARE(Prompts([&] { frame->acSubmit()->trigger(); }), QStringList{QStringLiteral("部门经理不能为空")});
        {
            // The steps are used up in the order in which the pickers open, so they have to follow
            // the two calls below. Done() then confirms that both pickers really appeared.
            TModalScript script({PickUser(kDepManager), PickUser(kCeo)});
            frame->PickDepManager();
            frame->PickManager();
            QVERIFY(script.Done());
        }
        // A quote and a backslash, to check that the text reaches the server unchanged through
        // whatever escaping is applied on the way. The doubled backslash is C++ spelling for a
        // single one.
        frame->memApplyRemark()->setPlainText(QStringLiteral("试用'\\"));
        // Remembered before the first store, because storing must keep the number: the frame finds
        // the id of the stored form through it.
        const QString formNumber = frame->edtFormNum()->text();
        QCOMPARE(Prompts([&] { frame->acStore()->trigger(); }), QStringList{QStringLiteral("暂存成功")});
        QCOMPARE(frame->ApplyId(), QStringLiteral("CA-BYNUM")); // fetched again by the form number
        json body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        QCOMPARE(JsonValueText(body["FormActionType"]), QString::number(fatTempStore));
        // A temporary store files state 0; the submission further down files 1.
        QCOMPARE(JsonValueText(body["ApplyStateId"]), QStringLiteral("0"));
        QCOMPARE(JsonValueText(body["WorkFlowType"]), QString::number(wfPersonCardProduct2Apply));
        QCOMPARE(JsonValueText(body["FormNumber"]), formNumber);
        QCOMPARE(JsonValueText(body["CardApplyType"]), QString::number(catPersonCardproductApply));
        QCOMPARE(JsonValueText(body["CardUse"]), QString::number(gduPresent));
        QCOMPARE(JsonValueText(body["CardUseValidFlag"]), QStringLiteral("true"));
        QCOMPARE(JsonValueText(body["CEOId"]), QString::number(kCeo));
        QCOMPARE(JsonValueText(body["DepManagerId"]), QString::number(kDepManager));
        QCOMPARE(JsonValueText(body["CostAttributionCode"]), QStringLiteral("11"));
        QCOMPARE(JsonValueText(body["Reason"]), QStringLiteral("试用'\\"));
        QCOMPARE(body["CardList"].size(), std::size_t(1));
        QCOMPARE(JsonValueText(body["CardList"][0]["CardCount"]), QStringLiteral("3"));
        // Nobody set a use on the line itself. It takes over the header's use, the same gduPresent
        // that was checked above.
        QCOMPARE(JsonValueText(body["CardList"][0]["CardUse"]), QString::number(gduPresent));
        QCOMPARE(JsonValueText(body["CardList"][0]["SequenceNum"]), QStringLiteral("1"));
        // Storing twice sends the same number and fetches the id again.
        Prompts([&] { frame->acStore()->trigger(); });
        QCOMPARE(JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("card"))["FormNumber"]), formNumber);
        // One look-up for each of the two stores. Submitting needs none, as its reply brings the
        // id.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber")), 2);

        // A server failure of the submit is shown, the form stays editable.
        FServer->Answer(TApplyFormServer::ApiPath("card"),
                        TScriptedReply::Raw(299, R"({"code":"1001","message":"服务器忙"})"));
        // The server's own message is shown as it came. The failed submission must not mark the
        // form as submitted, so the user can try again from the same frame, as the next lines do.
        QCOMPARE(Prompts([&] { frame->acSubmit()->trigger(); }), QStringList{QStringLiteral("服务器忙")});
        QVERIFY(frame->acSubmit()->isEnabled() && !frame->Submited());
        FServer->AnswerTransport(TApplyFormServer::ApiPath("card"), {{"Result", true}, {"CardApplyId", "CA-NEW"}});
        QCOMPARE(Prompts([&] { frame->acSubmit()->trigger(); }), QStringList{QStringLiteral("提交成功")});
        body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        QCOMPARE(JsonValueText(body["FormActionType"]), QString::number(fatSubmit));
        QCOMPARE(JsonValueText(body["ApplyStateId"]), QStringLiteral("1"));
        // Replaces CA-BYNUM, the id that the earlier stores had looked up.
        QCOMPARE(frame->ApplyId(), QStringLiteral("CA-NEW")); // the id the filing returned
        QVERIFY(frame->Submited());
        QVERIFY(!frame->acStore()->isEnabled() && !frame->acAdd()->isEnabled());
        QVERIFY(!LineGridInput::Button(frame.get(), "btnBatchProduct")->isEnabled());
        QVERIFY(!frame->cbCardUse()->isEnabled());
        // Starts as false, so the last check cannot pass unless CloseQuery ran and agreed. A
        // submitted form has to close without asking about unsaved changes.
        bool canClose = false;
        QVERIFY(Prompts([&] { canClose = frame->CloseQuery(); }).isEmpty());
        QVERIFY(canClose);
    }

    // Another applicant changes the chain: a branch applicant's external-trial form goes to the
    // sales-service manager, and the CEO chosen for the first applicant is dropped.
    void applicantChangeRecomputesTheManager() {
        constexpr int kBranchApplicant = 102;
        constexpr int kServiceManager = 103;
        json users = Users();
        users.push_back(
            {{"user_id", kBranchApplicant}, {"domain_name", "zhao"}, {"user_name", "赵六"}, {"department", "分支"}});
        users.push_back(
            {{"user_id", kServiceManager}, {"domain_name", "sun"}, {"user_name", "孙经理"}, {"department", "销服"}});
        // The longer list has to be in place before any picker opens, since the picker offers what
        // the server returns. The usual list is put back once the last picker has closed.
        FServer->SetUsers(users);
        const QByteArray userInfo = TApplyFormServer::OlderPath("user/userinfo");
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TPersonCardProductsApplyFrame>());
        frame->cbCardUse()->setCurrentIndex(1);
        emit frame->cbCardUse()->activated(1);
        // The creator is the applicant so far and belongs to the head office, so the external use
        // asks for the CEO.
        QCOMPARE(frame->lblManager()->text(), UserRoleTypeNames()[urCEO] + QStringLiteral("："));
        {
            TModalScript script({PickUser(kDepManager), PickUser(kCeo)});
            frame->bedtDepManager()->RightButton()->trigger();
            frame->bedtManager()->RightButton()->trigger();
            QVERIFY(script.Done());
        }
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("王总"));
        // Choosing an applicant makes the frame look that user up, so the answer for the new
        // person has to be ready before the picker closes. IsUserBranch is what turns the chain
        // towards the other manager.
        FServer->AnswerTransport(
            userInfo,
            {{"Result", true},
             {"UserInformationList", {{{"UserId", kBranchApplicant}, {"UserName", "赵六"}, {"IsUserBranch", true}}}}});
        {
            TModalScript script({PickUser(kBranchApplicant)});
            frame->btnApplicant()->RightButton()->trigger();
            QVERIFY(script.Done());
        }
        FServer->AnswerTransport(
            userInfo, {{"Result", true}, {"UserInformationList", {{{"UserId", kCreator}, {"IsUserBranch", false}}}}});
        QCOMPARE(frame->lblManager()->text(), UserRoleTypeNames()[urSalesServiceManager] + QStringLiteral("："));
        // The person chosen as CEO must not stay in a field that now stands for another role, or
        // the form would be filed with the wrong approver.
        QVERIFY(frame->bedtManager()->text().isEmpty());
        {
            TModalScript script({PickUser(kServiceManager)});
            frame->bedtManager()->RightButton()->trigger();
            QVERIFY(script.Done());
        }
        FServer->SetUsers(Users());
        frame->AddLine();
        SetCell(frame.get(), 0, colCardCount, QStringLiteral("1"));
        frame->btndtCustomer()->setText(QStringLiteral("某客户"));
        QCOMPARE(Prompts([&] { frame->acStore()->trigger(); }), QStringList{QStringLiteral("暂存成功")});
        // The body has to agree with the caption: the third non-sales workflow, the new manager
        // under SalesServiceManagerId, and 0 for the CEO who was picked first and then dropped.
        const json body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        QCOMPARE(JsonValueText(body["WorkFlowType"]), QString::number(wfPersonCardProduct3Apply));
        QCOMPARE(JsonValueText(body["ApplicantId"]), QString::number(kBranchApplicant));
        QCOMPARE(JsonValueText(body["SalesServiceManagerId"]), QString::number(kServiceManager));
        QCOMPARE(JsonValueText(body["CEOId"]), QStringLiteral("0"));
    }

    // The missing manager is named as the caption names it, after the applicant's branch, whoever
    // fills the form in.
    void missingManagerFollowsTheApplicant_data() {
        QTest::addColumn<bool>("creatorBranch");
        QTest::addColumn<bool>("applicantBranch");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("message");
        // In both rows the creator and the applicant come from different sides. If the frame
        // looked at the creator, each row would name the other row's manager.
        QTest::newRow("head office for a branch applicant")
            << false << true << int(urSalesServiceManager) << QStringLiteral("销服运作支持部经理不能为空");
        QTest::newRow("branch for a head-office applicant")
            << true << false << int(urCEO) << QStringLiteral("分管领导不能为空");
    }
    void missingManagerFollowsTheApplicant() {
        QFETCH(bool, creatorBranch);
        QFETCH(bool, applicantBranch);
        QFETCH(int, role);
        QFETCH(QString, message);
        constexpr int kOtherApplicant = 102;
        // Leaving urTrunkUser out is what makes the creator a branch user here.
        SignIn(kCreator,
               creatorBranch ? TLumoUserRoleTypeSet{urApplior} : TLumoUserRoleTypeSet{urApplior, urTrunkUser});
        json users = Users();
        users.push_back(
            {{"user_id", kOtherApplicant}, {"domain_name", "zhao"}, {"user_name", "赵六"}, {"department", "分支"}});
        FServer->SetUsers(users);
        const QByteArray userInfo = TApplyFormServer::OlderPath("user/userinfo");
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TPersonCardProductsApplyFrame>());
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        frame->cbCardUse()->setCurrentIndex(1);
        emit frame->cbCardUse()->activated(1);
        // This reply has no IsUserBranch, so the branch has to be worked out from the role bits.
        // The mask is 0 for a branch applicant; for one at the head office it has the bit at
        // position urTrunkUser set.
        FServer->AnswerTransport(userInfo, {{"Result", true},
                                            {"UserInformationList",
                                             {{{"UserId", kOtherApplicant},
                                               {"UserName", "赵六"},
                                               {"UserDepartmentNames", "分支"},
                                               {"UserRoleTypes", applicantBranch ? 0u : 1u << int(urTrunkUser)}}}}});
        {
            // The department manager is picked as well, since that field is checked first and its
            // message would hide the one under test.
            TModalScript script({PickUser(kOtherApplicant), PickUser(kDepManager)});
            frame->btnApplicant()->RightButton()->trigger();
            frame->bedtDepManager()->RightButton()->trigger();
            QVERIFY(script.Done());
        }
        FServer->AnswerTransport(
            userInfo, {{"Result", true}, {"UserInformationList", {{{"UserId", kCreator}, {"IsUserBranch", false}}}}});
        FServer->SetUsers(Users());
        QCOMPARE(frame->btnApplicant()->text(), QStringLiteral("赵六"));
        QCOMPARE(frame->edtDepartment()->text(), QStringLiteral("分支"));
        QCOMPARE(frame->lblManager()->text(), UserRoleTypeNames()[role] + QStringLiteral("："));
        QVERIFY(frame->bedtManager()->isEnabled());
        frame->AddLine();
        SetCell(frame.get(), 0, colCardCount, QStringLiteral("1"));
        frame->btndtCustomer()->setText(QStringLiteral("某客户"));
        // A failing QVERIFY inside the lambda leaves the lambda alone. A click that missed is then
        // caught once more by the comparison, because the expected message is absent.
        QCOMPARE(Prompts([&] { QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit")); }), QStringList{message});
        // The refusal comes before anything is sent, so no filing request may have reached the
        // server.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("card")), 0);
        SignIn(kCreator, {urApplior, urTrunkUser});
    }

    // A branch form files the fixed return date, on its lines too, and is never asked for it.
    void branchReturnDate() {
        // A branch form has no department manager field, so it can be submitted without a picker.
        // Two lines are added so that the date can be checked on a line other than the first.
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TOrgCardApplyFrame>());
        frame->AddLine();
        frame->AddLine();
        SetCell(frame.get(), 1, colCardType, QStringLiteral("1"));
        QCOMPARE(Prompts([&] { frame->acSubmit()->trigger(); }), QStringList{QStringLiteral("提交成功")});
        const json body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        // The date is filed with a time of midnight. The form and its lines carry the same text.
        QCOMPARE(JsonValueText(body["ReturnTime"]), QStringLiteral("2185-06-06 00:00:00"));
        QCOMPARE(JsonValueText(body["CardList"][1]["ReturnTime"]), QStringLiteral("2185-06-06 00:00:00"));
        QCOMPARE(JsonValueText(body["WorkFlowType"]), QString::number(wfBranchCardApply));
        QCOMPARE(JsonValueText(body["ApplicantId"]), QString::number(kCreator));
        QCOMPARE(JsonValueText(body["CreatorId"]), QString::number(kCreator));
    }

    // A stored form as the template of a new one: a new number, the lines kept, the applicant looked
    // up for the manager's role; the copy of a stored one opens a new tab of its sub-kind.
    void editAsNewAndCopy() {
        FServer->AnswerTransport(
            TApplyFormServer::OlderPath("user/userinfo"),
            {{"Result", true}, {"UserInformationList", {{{"UserId", kCreator}, {"IsUserBranch", false}}}}});
        // aemNew turns the stored form into a template. Further down the same id is opened with
        // aemRemain, which goes on with the form itself and keeps its number.
        auto* context = new TCardApplyFrameContext(QStringLiteral("CA-1"), amEdit, 1, aemNew);
        context->SetCardApplyType(catPersonCardproductApply);
        context->SetFreeOnRelease(true);
        json form = StoredForm(catPersonCardproductApply, wfPersonCardProduct2Apply, urCEO, asApprovalReject);
        // StoredForm leaves this flag false. It is switched on together with a use that differs
        // from the default of a new form, so the use seen in the combo box can be traced to the
        // stored form.
        form["CardUseValidFlag"] = true;
        form["CardUse"] = int(gduPresent);
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcard"), form);
        std::unique_ptr<TCardApplyFrame> frame(NewFrame<TCardApplyFrame>(context));
        QCOMPARE(frame->cbCardUse()->currentText(), DeviceUseNames()[gduPresent]);
        QVERIFY(frame->edtFormNum()->text().startsWith(QStringLiteral("JJ-")));
        // The lines come over into the table while the context's own list ends up empty; the two
        // rows checked next are what the new form will file.
        QVERIFY(frame->CardApplyContext().CardList.isEmpty());
        QCOMPARE(frame->mtCardApply()->RecordCount(), 2);
        QCOMPARE(frame->mtCardApply()->AsInteger(1, colNum), 2);
        QCOMPARE(frame->memApplyRemark()->toPlainText(), QStringLiteral("库存不足"));
        QCOMPARE(frame->cbCostAttribution()->currentText(), QStringLiteral("销售"));
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("王总"));
        QCOMPARE(frame->lblManager()->text(), UserRoleTypeNames()[urCEO] + QStringLiteral("："));
        QVERIFY(!frame->acCopy()->isVisible() && !frame->acWorkFlow()->isVisible());
        // The applicant is looked up by id, 77 here, because the caption of the manager field
        // depends on whether he belongs to a branch.
        const json userQuery = FServer->LastBody(TApplyFormServer::OlderPath("user/userinfo"));
        QCOMPARE(JsonValueText(userQuery["SearchContex"]), QString::number(kCreator));
        QCOMPARE(JsonValueText(userQuery["SearchType"]), QString::number(guiID));
        frame->btndtCustomer()->setText(QStringLiteral("某客户"));
        Prompts([&] { frame->acStore()->trigger(); });
        const json body = FServer->LastBody(TApplyFormServer::ApiPath("card"));
        QCOMPARE(JsonValueText(body["FormNumber"]), frame->edtFormNum()->text());
        QCOMPARE(body["CardList"].size(), std::size_t(2));
        // The second stored line asks for 1 card and the first for 2, so this also shows that the
        // lines kept their order.
        QCOMPARE(JsonValueText(body["CardList"][1]["CardCount"]), QStringLiteral("1"));

        // Going on with the stored form offers the copy, which opens a new form of the sub-kind.
        auto* remain = new TCardApplyFrameContext(QStringLiteral("CA-1"), amEdit, 1, aemRemain);
        remain->SetCardApplyType(catPersonCardproductApply);
        remain->SetFreeOnRelease(true);
        std::unique_ptr<TCardApplyFrame> stored(NewFrame<TCardApplyFrame>(remain));
        QCOMPARE(stored->edtFormNum()->text(), QString::fromLatin1(kFormNumber));
        QVERIFY(stored->acCopy()->isVisible());
        // The service keeps its requests over the whole run, so the growth by one is checked, not
        // a total.
        const int before = int(FService->DetailRequests().size());
        stored->acCopy()->trigger();
        QCOMPARE(int(FService->DetailRequests().size()), before + 1);
        const auto& request = FService->DetailRequests().constLast();
        QCOMPARE(request.FrameClass, TBaseFrameClass::Of<TCardApplyFrame>());
        // The cast gives null if the service made no frame or one of another class. The copy has
        // to know its sub-kind and count as a new form, or it would overwrite the stored one.
        auto* copy = qobject_cast<TCardApplyFrame*>(request.Frame.data());
        QVERIFY(copy);
        QCOMPARE(copy->CardApplyType(), catPersonCardproductApply);
        QCOMPARE(copy->ApplyEditMode(), aemNew);
    }

    // The form itself loads; it is the applicant look-up after it that fails, and this has to
    // surface as an exception with a readable message. NewFrame is not used because it would throw
    // before the unique_ptr owned the frame.
    void applicantLookUpFails() {
        FServer->AnswerTransport(TApplyFormServer::OlderPath("user/userinfo"), {{"Result", false}});
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcard"),
                                 StoredForm(catPersonCardproductApply, wfPersonCardProduct2Apply, urCEO));
        auto* context = new TCardApplyFrameContext(QStringLiteral("CA-1"), amEdit, 1, aemRemain);
        context->SetCardApplyType(catPersonCardproductApply);
        context->SetFreeOnRelease(true);
        std::unique_ptr<TCardApplyFrame> frame(CreateFrame<TCardApplyFrame>(FHost.get(), context));
        try {
            frame->UpdateUI();
            QFAIL("no exception");
        } catch (const ELumoException& e) {
            QCOMPARE(e.Message(), QStringLiteral("获取用户信息失败"));
        }
    }

    // The manufacturing step distributes stock cards to each line and sends them with its consent.
    void manufacturingStep() {
        // 500 is the approver that StoredForm names for the current step, and the role matches the
        // step role passed below.
        SignIn(500, {urManufacturingManager, urTrunkUser});
        std::unique_ptr<TCardApplyFrame> frame(
            OpenStored(StoredForm(catPersonCardApply, wfPersonCardApply, urManufacturingManager), amApproval, 3));
        QVERIFY(frame->acAgree()->isVisible() && frame->acReject()->isVisible());
        QVERIFY(!frame->acUse()->isVisible() && !frame->acStore()->isVisible() && !frame->acCopy()->isVisible());
        QVERIFY(frame->cbCardFlag()->isEnabled());
        QCOMPARE(frame->cbCostAttribution()->currentText(), QStringLiteral("销售"));
        // No cards have been handed out before this step, so the frame must not ask the server for
        // a distribution.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getcardapproval")), 0);
        QCOMPARE(frame->memApplyReason()->toPlainText(), QStringLiteral("库存不足"));
        // Neither line has a card yet, while 2 and 1 were asked for, so the consent is refused
        // before the workflow request.
        QCOMPARE(Prompts([&] { frame->acAgree()->trigger(); }),
                 QStringList{QStringLiteral("已分配的锁数量和申请的数量不一致")});
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        {
            // The approver's road: a click on the line's distributed count, then on its "…".
            TModalScript script({PickStock({201, 202}), PickStock({203}), PickStock({}, false)});
            QVERIFY(LineGridInput::ClickCellButton(frame->dgCardApply(), 0, colDeviceNum));
            QCOMPARE(FServer->Requests().constLast().Path, kStockPath);
            QCOMPARE(frame->mtCardApply()->AsInteger(0, colDeviceNum), 2);
            QVERIFY(LineGridInput::ClickCellButton(frame->dgCardApply(), 1, colDeviceNum));
            QList<TRecordedRequest> stock;
            // Gathers the conditions sent so far. The picker has been opened twice by now, so the
            // first request belongs to D1 and the last to D2.
            for (const TRecordedRequest& r : FServer->Requests())
                if (r.Path == kStockPath)
                    stock << r;
            // The picker wraps the line's condition in its own filter.
            QVERIFY(stock.first()
                        .Field("CardCondition")
                        .contains(QStringLiteral("( card_use = 1 AND card_type = 1 AND card_state_id = 0 )")));
            // Cards already given to another line of this form are still free in the stock, so the
            // condition has to exclude 201 and 202, or the same card could be handed out twice.
            // The comparison is literal, down to the two spaces before AND.
            QVERIFY(
                stock.last()
                    .Field("CardCondition")
                    .contains(QStringLiteral(
                        "( card_use = 3 AND card_type = 0 AND card_state_id = 0  AND t_card.id not in (201, 202))")));
            QCOMPARE(frame->mtCardApply()->AsInteger(1, colDeviceNum), 1);
            // Enter on the current cell opens it too; cancelled, the line keeps its card.
            QTest::keyClick(frame->dgCardApply(), Qt::Key_Return);
            QVERIFY(script.Done());
        }
        QCOMPARE(frame->mtCardApply()->AsInteger(1, colDeviceNum), 1);
        frame->memApplyRemark()->setPlainText(QStringLiteral("已配货"));
        QCOMPARE(Prompts([&] { frame->acAgree()->trigger(); }), QStringList{QStringLiteral("审批成功")});
        const json body = FServer->LastBody(TApplyFormServer::ApiPath("workflow"));
        QCOMPARE(JsonValueText(body["Action"]), QString::number(atAgree));
        QCOMPARE(JsonValueText(body["ApproverNum"]), QStringLiteral("3"));
        QCOMPARE(JsonValueText(body["WorkFlowType"]), QString::number(wfPersonCardApply));
        QCOMPARE(JsonValueText(body["Remark"]), QStringLiteral("已配货"));
        QCOMPARE(JsonValueText(body["UserId"]), QStringLiteral("500"));
        // dump() without an indent writes no spaces after colons and commas, which the fragments
        // below rely on. They cover both lines, one card number and one card id, so a line left
        // out of the message is noticed.
        const QString extend = QString::fromStdString(body["ExtendData"].dump());
        for (const char* part : {"\"CostAttributionCode\":\"12\"", "\"CardApplyCardDetailId\":\"D1\"",
                                 "\"CardApplyCardDetailId\":\"D2\"", "\"DeviceNum\":\"HX203\"", "\"CardID\":201"})
            QVERIFY2(extend.contains(QLatin1String(part)), qPrintable(extend));
        // After the consent the step is over; the buttons and the card flag are locked so that it
        // cannot be sent twice.
        QVERIFY(!frame->acAgree()->isEnabled() && !frame->acReject()->isEnabled());
        QVERIFY(!frame->cbCardFlag()->isEnabled());
    }

    // The shown column lists the visible buttons as letters in a fixed order: A for agree, R for
    // reject, U for use. An empty text means that the user may just read the form.
    void approvalSteps_data() {
        QTest::addColumn<int>("subKind");
        QTest::addColumn<int>("workFlow");
        QTest::addColumn<int>("stepRole");
        QTest::addColumn<int>("approvalNum");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("remarkShown");
        QTest::addColumn<int>("distributionLoads");
        QTest::newRow("applicant: Use only")
            << int(catOrgCardApply) << int(wfBranchCardApply) << int(urApplior) << 3 << "U" << false << 1;
        QTest::newRow("type 3 at the CEO")
            << int(catPersonCardproductApply) << int(wfPersonCardProduct2Apply) << int(urCEO) << 3 << "AR" << true << 0;
        QTest::newRow("product manager") << int(catPersonCardproductApply) << int(wfPersonCardProduct1Apply)
                                         << int(urProductManager) << 3 << "AR" << true << 1;
        // StoredForm stands at step 3, so opening it with 2 has to offer no action even though the
        // signed-in user holds the step's role.
        QTest::newRow("another step number")
            << int(catPersonCardApply) << int(wfPersonCardApply) << int(urCEO) << 2 << "" << true << 0;
    }
    void approvalSteps() {
        QFETCH(int, subKind);
        QFETCH(int, workFlow);
        QFETCH(int, stepRole);
        QFETCH(int, approvalNum);
        QFETCH(QString, shown);
        QFETCH(bool, remarkShown);
        QFETCH(int, distributionLoads);
        SignIn(500, {TLumoUserRoleType(stepRole)});
        // Set for each row, including those that expect no load. Cards are thus on offer in all of
        // them, and a count of 0 means the frame did not ask for them.
        AnswerTwoDistributedCards();
        std::unique_ptr<TCardApplyFrame> frame(
            OpenStored(StoredForm(subKind, workFlow, stepRole), amApproval, approvalNum));
        QString got;
        if (frame->acAgree()->isVisible())
            got += QLatin1Char('A');
        if (frame->acReject()->isVisible())
            got += QLatin1Char('R');
        if (frame->acUse()->isVisible())
            got += QLatin1Char('U');
        QCOMPARE(got, shown);
        QCOMPARE(!frame->pnlMemApplyRemark()->isHidden(), remarkShown);
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getcardapproval")), distributionLoads);
        // The distribution gives line D1 two cards; where it is not loaded, the count has to stay
        // 0.
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colDeviceNum), distributionLoads ? 2 : 0);
        QVERIFY(!frame->acRevoke()->isVisible() && !frame->acCopy()->isVisible() && !frame->acAdd()->isVisible());
        // Taking the cards into use goes through the same workflow request as a consent and
        // differs in its Action value, so that value is what is checked.
        if (shown.contains(QLatin1Char('U'))) {
            QCOMPARE(Prompts([&] { frame->acUse()->trigger(); }), QStringList{QStringLiteral("审批成功")});
            QCOMPARE(JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("workflow"))["Action"]),
                     QString::number(atUse));
            QVERIFY(!frame->acUse()->isEnabled());
        }
    }

    // Viewing a form opens the cards given to a line; a line without cards opens nothing.
    void viewShowsDistributedCards() {
        FServer->SetRevokeLimit(3);
        AnswerTwoDistributedCards();
        std::unique_ptr<TCardApplyFrame> frame(
            OpenStored(StoredForm(catPersonCardApply, wfPersonCardApply, urCEO, asApprovalCompleted), amView, 0));
        QCOMPARE(frame->mtCardApply()->AsInteger(0, colDeviceNum), 2);
        // Blue marks a count that can be opened. A line without cards returns an invalid QColor,
        // which means no colour of its own.
        QCOMPARE(frame->DeviceNumColor(0), QColor(Qt::blue));
        QCOMPARE(frame->DeviceNumColor(1), QColor());
        // Starts at -1, which no record count can be, so an overlay that never opened is told
        // apart from one with an empty list.
        int shown = -1;
        {
            // One step is scripted for the two calls below. If the line without cards opened an
            // overlay, it would use up the step meant for the other line.
            TModalScript script({[&shown](TBaseFrame* overlay) {
                auto* view = qobject_cast<TCardDataViewFrame*>(overlay);
                QVERIFY(view);
                shown = view->mtCards()->RecordCount();
                view->acConfirm()->trigger();
            }});
            frame->OpenDistributedCards(1); // no cards: no overlay
            frame->OpenDistributedCards(0);
            QVERIFY(script.Done());
        }
        QCOMPARE(shown, 2);
    }

    // The creator may copy whatever the state; a withdrawal shows its message and leaves Copy alone.
    void viewCopyAndRevoke_data() {
        // The stored form's creator is compared with the signed-in user, so 12 stands for a viewer
        // who did not file the form. That viewer may neither withdraw nor copy.
        QTest::addColumn<int>("creator");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("revokeShown");
        QTest::addColumn<bool>("copyShown");
        QTest::newRow("creator, in approval") << kCreator << int(asInApproval) << true << true;
        QTest::newRow("creator, rejected") << kCreator << int(asApprovalReject) << true << true;
        QTest::newRow("someone else") << 12 << int(asApprovalReject) << false << false;
    }
    void viewCopyAndRevoke() {
        QFETCH(int, creator);
        QFETCH(int, state);
        QFETCH(bool, revokeShown);
        QFETCH(bool, copyShown);
        FServer->SetRevokeLimit(3);
        // A reply that succeeds but has no list: a form to which no cards were given yet still has
        // to open in view mode.
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcardapproval"), {{"Result", true}});
        std::unique_ptr<TCardApplyFrame> frame(
            OpenStored(StoredForm(catPersonCardApply, wfPersonCardApply, urCEO, state, creator), amView, 3));
        QCOMPARE(frame->acRevoke()->isVisible(), revokeShown);
        QCOMPARE(frame->acCopy()->isVisible(), copyShown);
        QCOMPARE(frame->acCopy()->isEnabled(), copyShown);
        QVERIFY(!frame->acAgree()->isVisible() && !frame->acSubmit()->isVisible());
        QVERIFY(frame->pnlMemApplyRemark()->isHidden());
        if (!revokeShown)
            return;
        // The refusal is set after the form has loaded, so the button is visible and can be
        // pressed. init restores the accepting answer for the next test.
        FServer->SetRevokeReply(false, QStringLiteral("已进入审批，无法撤回"));
        QCOMPARE(Prompts([&] { frame->acRevoke()->trigger(); }), QStringList{QStringLiteral("已进入审批，无法撤回")});
        // A refused withdrawal still disables its button, while Copy keeps its state because it
        // does not depend on the outcome.
        QVERIFY(!frame->acRevoke()->isEnabled());
        QCOMPARE(frame->acCopy()->isEnabled(), copyShown);
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getcard")), 1); // no reload after a refusal
    }
    // A stored form the server does not hand out opens no blank tab: the main window says
    // "表单加载失败", as it does for every other kind, whether the form or its cards are refused.
    void refusedLoadOpensNoTab_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("formRefused"); // else the cards given to its lines are
        QTest::newRow("edit") << int(amEdit) << true;
        QTest::newRow("approval") << int(amApproval) << true;
        QTest::newRow("view") << int(amView) << true;
        // Here the form itself is handed out and the request for its cards fails. That alone has
        // to count as a failed load.
        QTest::newRow("view, cards refused") << int(amView) << false;
    }
    void refusedLoadOpensNoTab() {
        QFETCH(int, mode);
        QFETCH(bool, formRefused);
        const json stored = StoredForm(catPersonCardApply, wfPersonCardApply, urCEO);
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcard"), formRefused ? json{{"Result", false}} : stored);
        // Refused in each row. Where the form is refused as well, the first failure already
        // decides the result.
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcardapproval"), {{"Result", false}});
        // Makes a fresh context for each use. Both are marked FreeOnRelease, so one context shared
        // by the two frames would be released twice.
        auto newContext = [mode] {
            auto* context = new TCardApplyFrameContext(QStringLiteral("CA-1"), TLumoApplyMode(mode), 3, aemRemain);
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            return context;
        };
        {
            // The failed load must not throw. The frame leaves the message in a property, which
            // the main window is expected to read in the second half of the test.
            std::unique_ptr<TCardApplyFrame> frame(NewFrame<TCardApplyFrame>(newContext()));
            QCOMPARE(frame->property(LoadFailureProperty).toString(), QStringLiteral("表单加载失败"));
        }
        std::unique_ptr<TMainFrame> main(CreateFrame<TMainFrame>());
        // Taken before the attempt, so the check does not depend on how many tabs a new main
        // window opens with.
        const int tabs = main->advPageList()->count();
        TLumoPromptScript prompts;
        main->EnterDetailFrame(TBaseFrameClass::Of<TCardApplyFrame>(), QStringLiteral("加密锁申请"), newContext());
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("表单加载失败")});
        QCOMPARE(main->advPageList()->count(), tabs);
        // The rejected frame must not linger in the main window's own list either, even though no
        // tab shows it.
        QVERIFY(main->Frames().empty());
        // init does not reset this answer, so the refusal would otherwise remain for later tests.
        FServer->AnswerTransport(TApplyFormServer::ApiPath("getcardapproval"), {{"Result", true}});
    }
};

QTEST_MAIN(TestCardApplyFram)
#include "tst_CardApplyFram.moc"
