/*
 * Drives the product, lost-card and return-card application forms against a scripted server and
 * checks their prompts, table contents and filed JSON. The server, host widget and form service
 * live for the whole run; init clears the request log and resets two filing results, so anything
 * else a test sets on the server stays for those after it. A typical test signs in, creates a
 * frame, picks cards through a hook on the overlay, then triggers actions or sends real mouse and
 * key events. Prompts are answered and recorded by a local script object, and what the server
 * received is read back from its log.
 */
#include "tests/support/BoundaryCapture.h"
#include "tests/support/forms/ApplyFormServer.h"

#include "core/office/LumoExcelImport.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ProductApplyFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tools/loopback/TransportText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using json = nlohmann::ordered_json;
using platform::TDateTime;

namespace {

// Also the default holder in Card, so a picked card normally belongs to the signed-in user.
constexpr int kApplicant = 77;
// What the server hands back of a form just filed.
const TApplyFormServer::TFormState kFiledState{1, {}, 0, 1};

// Overwrites the one shared session, so a later call switches the user for everything that
// follows. Call it before NewFrame: the topic of a new form is made from these names, as in
// "总部@会话用户（zhangsan）@增删产品申请".
void SignIn(int AUserId, TLumoUserRoleTypeSet ARoles) {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetUserId(AUserId);
    session->SetUserName(QStringLiteral("会话用户"));
    session->SetDomainName(QStringLiteral("zhangsan"));
    session->SetUserAllDepartmentName(QStringLiteral("总部"));
    session->SetUserDepartmentNames(QStringLiteral("研发部"));
    session->SetUserRoleTypes(ARoles);
    session->SetAccessToken(QStringLiteral("tok"));
}

// One row as the owner-card query returns it. Card(11) is HX-11, held by the applicant and due
// back on 2027-03-31. A holder of 0 also empties the user name, which gives a card whose lost user
// must be chosen by hand.
json Card(int id, int holder = kApplicant, json returnTime = "2027-03-31 00:00:00") {
    return {{"selected", false},
            {"id", id},
            {"card_devicenum", "HX-" + std::to_string(id)},
            {"card_state_id", 3},
            {"card_type", 1},
            {"card_use", int(gduInsideAuthorized)},
            {"country_name", "华东"},
            {"estimate_return_time", returnTime},
            {"product_count", 2},
            {"recover_data", 0},
            {"user_id", holder},
            {"user_name", holder ? "会话用户" : ""}};
}

// Answers each card picker by ticking the rows with these ids.
class TPickerScript {
public:
    // Takes one list per picker, in the order the pickers open: {{11, 12}, {12}} ticks two cards
    // in the first and one in the second. The script holds only while the object lives, so the
    // tests keep it in a small block around the picking.
    explicit TPickerScript(QList<QList<int>> picks) : FPicks(std::move(picks)) {
        FPrevious = TModalFrame::SetShownHook([this](TModalFrame* overlay) {
            auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(overlay->Frame());
            // An overlay of another kind, or one more picker than there are lists, fails the test
            // here.
            QVERIFY(picker && !FPicks.isEmpty());
            const QList<int> ids = FPicks.takeFirst();
            // Ids are matched against the rows the picker loaded; an id that is not among them is
            // passed over silently.
            platform::TMemTableEh* table = picker->mtCards();
            for (int row = 0; row < table->RecordCount(); ++row)
                if (ids.contains(int(table->AsInteger(row, QStringLiteral("id")))))
                    table->setData(table->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            // Confirming from inside the hook closes the picker without any further input from the
            // test.
            picker->acConfirm()->trigger();
        });
    }
    // Puts back the hook found at construction. Scripts and hooks that overlap must therefore end
    // in reverse order of their start.
    ~TPickerScript() { TModalFrame::SetShownHook(FPrevious); }

private:
    QList<QList<int>> FPicks;
    TModalFrame::TShownHook FPrevious;
};

// Filed values are compared as text, so a check states the value and not whether the JSON holds it
// as a number, a boolean or a string.
QString Text(const json& value) { return JsonValueText(value); }

} // namespace

// The slots run in the order they are declared, with init before each of them and before each data
// row. State shared between tests sits in the three fields; frames, contexts and scripts are local
// to a test.
class TestProductApplyFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplyFormServer> FServer;
    // Parent of the frames that NewFrame makes. A test holds its frame in a local pointer, so the
    // frame is gone before the host is destroyed.
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // Without a context the frame opens as a new form; with one it loads the form and mode the
    // context names. UpdateUI runs before the frame is returned, so checks on visible and enabled
    // actions see the settled state.
    template <class T> std::unique_ptr<T> NewFrame(TBaseFrameContext* context = nullptr) {
        std::unique_ptr<T> frame(CreateFrame<T>(FHost.get(), context));
        frame->UpdateUI();
        return frame;
    }

    // A new product form on screen with the card 11 picked.
    std::unique_ptr<TProductApplyFrame> ShownProductFrameWithCard11() {
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TProductApplyFrame>();
        {
            // The script ends with this block, before the frame is shown, so a later overlay finds
            // the hook that was there before.
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->PickCards();
        }
        // QVERIFY returns no value and cannot be used in a function that returns a frame, so a
        // failed show comes back as null. Callers must check the pointer before using it.
        if (!LineGridInput::ShowFrame(frame.get()))
            frame.reset();
        return frame;
    }

private slots:
    // The server must be connected before any frame is made, since a frame takes its form number
    // and picker rows from it.
    void initTestCase() {
        FServer = std::make_unique<TApplyFormServer>();
        FServer->Connect();
        FServer->SetDefaultState(kFiledState);
        // Cards 11 and 12 belong to the applicant; card 13 has no holder. Tests that pick cards
        // rely on these three rows, and none of them replaces the set.
        FServer->SetCards(json::array({Card(11), Card(12), Card(13, 0)}));
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        RegisterProductApplyFrames();
    }
    // The service goes first because it was given a pointer to the host. The endpoints are reset
    // last, when no widget is left that could send a request.
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer->Disconnect();
    }
    // With the log empty, Count and LastBody speak only of the current test or data row. The
    // default state, products, users, device check and template status are not reset here.
    void init() {
        FServer->ClearRequests();
        FServer->SetFileResult(true);
        FServer->SetLostCardSubmitted(false);
    }

    // The order column is used twice: it is also the expected image index of the entry.
    void registration_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("rightBit");
        QTest::newRow("product") << QStringLiteral("增删产品申请") << 7 << 19;
        QTest::newRow("big customer") << QStringLiteral("大客户退锁") << 9 << 9;
        QTest::newRow("return") << QStringLiteral("退锁申请") << 10 << 17;
        QTest::newRow("lost") << QStringLiteral("丢锁申请") << 11 << 16;
    }
    void registration() {
        QFETCH(QString, item);
        QFETCH(int, order);
        QFETCH(int, rightBit);
        // The group exists because initTestCase registered the frames; the lookup itself adds
        // nothing.
        const TLumoFrameClassGroup* group =
            TLumoFrameClassManager::Instance()->FindGroup(QStringLiteral("工作流—锁授权"));
        QVERIFY(group);
        const TLumoFrameClassItem* found = group->FindItem(item);
        QVERIFY(found);
        QCOMPARE(found->FrameClassInfo().Order, order);
        QCOMPARE(found->FrameClassInfo().RightBit, rightBit);
        QCOMPARE(found->FrameClassInfo().ImageIndex, order);
    }

    // Card use, manager edit and the submit's workflow type follow the use and the user's branch.
    void productManagerFollowsCardUse() {
        // The signed-in user has the trunk role, and the form offers two card uses. The first
        // needs no manager and shows "(无)" in a disabled edit; the second enables the edit.
        SignIn(kApplicant, {urApplior, urTrunkUser});
        auto frame = NewFrame<TProductApplyFrame>();
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部@会话用户（zhangsan）@增删产品申请"));
        QCOMPARE(frame->cbCardUse()->count(), 2);
        QCOMPARE(frame->cbCardUse()->currentText(), QStringLiteral("内部试用锁"));
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));
        QVERIFY(!frame->bedtManager()->isEnabled());
        frame->cbCardUse()->setCurrentIndex(1);
        QVERIFY(frame->bedtManager()->isEnabled());
        // The four calls cover both uses with both values of the flag. The user of this test gets
        // the false case: productPickStoreSubmit files wfOperateProduct1Apply for the same roles.
        QCOMPARE(TProductApplyFrame::SubmitWorkFlowType(gduPresent, false), wfOperateProduct2Apply);
        QCOMPARE(TProductApplyFrame::SubmitWorkFlowType(gduPresent, true), wfOperateProduct4Apply);
        QCOMPARE(TProductApplyFrame::SubmitWorkFlowType(gduInsideAuthorized, true), wfOperateProduct3Apply);
        QCOMPARE(TProductApplyFrame::SubmitWorkFlowType(gduInsideAuthorized, false), wfOperateProduct1Apply);
        // Setting text and tag together fills the field without opening a user picker.
        frame->bedtDepartmentManager()->setText(QStringLiteral("李四"));
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), 100);
        TLumoPromptScript prompts;
        // Only the first gap is reported. The second card use needs a manager, and that check
        // comes before the one for cards, so the empty card list is not mentioned yet.
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("表单[分管领导]不完整")});
        // Back on the first use the manager is no longer required, and the same submit now gets as
        // far as the missing cards.
        frame->cbCardUse()->setCurrentIndex(0);
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("表单[锁数据]不完整"));
    }

    // Follows one form through its whole life: pick, temporary store, submit. Both filings go to
    // the same path and carry the same form number.
    void productPickStoreSubmit() {
        SignIn(kApplicant, {urApplior, urTrunkUser});
        auto frame = NewFrame<TProductApplyFrame>();
        {
            // The second picker offers card 12 again although it is already in the form.
            TPickerScript picks({{11, 12}, {12}});
            frame->PickCards();
            frame->PickCards();
        }
        // The condition is built from the chosen card use and the state a card must be in, so it
        // shows that the server is asked for suitable cards only.
        const json query = FServer->LastBody(TApplyFormServer::OlderPath("data/owner/card"));
        QCOMPARE(Text(query["CardCondition"]), QStringLiteral("card_use in (7) and card_state_id in (3)"));
        QCOMPARE(frame->mtCards()->RecordCount(), 2); // a card picked twice is listed once
        QCOMPARE(frame->CardList().size(), 2);
        QVERIFY(!frame->cbCardUse()->isEnabled()); // rows fix the card use
        frame->bedtDepartmentManager()->setText(QStringLiteral("李四"));
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), 100);
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        // Read before the submit below, because LastBody would afterwards return the submit's
        // body. FormActionType is what marks this one as a temporary store.
        json stored = FServer->LastBody(TApplyFormServer::ApiPath("product"));
        QCOMPARE(Text(stored["FormActionType"]), QString::number(fatTempStore));
        QCOMPARE(Text(stored["WorkFlowType"]), QString::number(wfOperateProduct1Apply));
        QCOMPARE(Text(stored["CardUse"]), QString::number(gduInsideAuthorized));
        QCOMPARE(stored["CardList"].size(), std::size_t(2));
        // A new form has no id until it is filed. After the store it carries the id that the
        // server made from its form number.
        QCOMPARE(frame->ApplyId(), TApplyFormServer::ApplyIdOf(frame->edtFormNum()->text()));
        // The stored form is submitted from the same frame, and its workflow type must not change
        // on the way.
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("暂存成功"), QStringLiteral("提交成功")}));
        QCOMPARE(Text(FServer->LastBody(TApplyFormServer::ApiPath("product"))["WorkFlowType"]),
                 QString::number(wfOperateProduct1Apply));
        QVERIFY(frame->Submited());
        QVERIFY(!frame->acBatchProduct()->isEnabled());
    }

    // Batch products refuse what one product list cannot serve, before any picker opens.
    void productBatchRefusals_data() {
        // The first card keeps type 1 and its return on 2027-03-31; the columns describe what the
        // second one is changed to and which rows are ticked.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<TDateTime>("secondReturn");
        QTest::addColumn<QString>("message");
        const TDateTime later = TDateTime::FromDate(2027, 3, 31);
        QTest::newRow("none ticked") << QList<int>{} << 1 << later << QStringLiteral("请先选择要操作的加密锁!");
        QTest::newRow("other type") << QList<int>{0, 1} << 0 << later
                                    << QStringLiteral("请选择类型相同、归还时间相同的加密锁！");
        // Type and day are compared separately: here the type agrees and one day's difference in
        // the return time is enough to refuse.
        QTest::newRow("other return time") << QList<int>{0, 1} << 1 << TDateTime::FromDate(2027, 4, 1)
                                           << QStringLiteral("请选择类型相同、归还时间相同的加密锁！");
        // One ticked card cannot differ from itself, so the sameness check passes and the date is
        // what remains. 2026-01-01 lies before the apply day of 2026-12-16.
        QTest::newRow("expired") << QList<int>{1} << 1 << TDateTime::FromDate(2026, 1, 1)
                                 << QStringLiteral("锁的归还时间已过期，请先修改归还时间");
    }
    void productBatchRefusals() {
        QFETCH(QList<int>, ticked);
        QFETCH(int, secondType);
        QFETCH(TDateTime, secondReturn);
        QFETCH(QString, message);
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TProductApplyFrame>();
        {
            TPickerScript picks({{11, 12}});
            frame->PickCards();
        }
        platform::TMemTableEh* cards = frame->mtCards();
        // The scripted cards share type and return time, so the second row is altered in the table
        // itself to create the difference.
        cards->SetInteger(1, TProductApplyFrame::colCardType, secondType);
        cards->SetDateTime(1, TProductApplyFrame::colReturnTime, secondReturn);
        for (int row : ticked)
            cards->SetBoolean(row, TProductApplyFrame::colSelected, true);
        TLumoPromptScript prompts;
        frame->acBatchProduct()->trigger();
        // The whole list is compared, so a second prompt after the refusal would fail as well.
        QCOMPARE(prompts.Messages(), QStringList{message});
    }

    // A form stored without a card use says so and reloads with no entry chosen.
    void productStoredWithoutCardUse() {
        SignIn(kApplicant, {urApplior});
        // Kept outside the block, because the first frame is destroyed before the form is opened
        // again. What the second frame shows can then only come from the server.
        QString formNumber;
        {
            auto frame = NewFrame<TProductApplyFrame>();
            // Index -1 clears the choice that a new form starts with.
            frame->cbCardUse()->setCurrentIndex(-1);
            TLumoPromptScript prompts;
            frame->acStore()->trigger();
            formNumber = frame->edtFormNum()->text();
            const json stored = FServer->LastBody(TApplyFormServer::ApiPath("product"));
            // CardUse is filed with a value all the same, so CardUseValidFlag is the field that
            // tells an unset use from a chosen one.
            QCOMPARE(Text(stored["CardUseValidFlag"]), QStringLiteral("false"));
            QCOMPARE(Text(stored["CardUse"]), QString::number(gduInsideAuthorized));
            // Adding cards without a card use fails, and the application's handler reports it.
            QVERIFY(LineGridInput::ShowFrame(frame.get()));
            // Must exist before the click, since it collects what the application's handler
            // reports while it lives.
            TBoundaryCapture boundary;
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAdd"));
            QCOMPARE(TBoundaryCapture::Messages(), QStringList{QStringLiteral("请选择锁用途！")});
            // Still only the store's message: the refusal went to the handler and not to a prompt.
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
            // The use is checked before the picker asks for cards, so no query was sent.
            QCOMPARE(FServer->Count(TApplyFormServer::OlderPath("data/owner/card")), 0);
        }
        auto* context = new TProductApplyFrameContext(TApplyFormServer::ApplyIdOf(formNumber), amEdit, 0, aemRemain);
        // The context is a bare new and is not deleted in the test; this flag leaves freeing it to
        // the release. The same pairing is used wherever a context is made.
        context->SetFreeOnRelease(true);
        auto frame = NewFrame<TProductApplyFrame>(context);
        QCOMPARE(frame->edtFormNum()->text(), formNumber);
        QCOMPARE(frame->cbCardUse()->currentIndex(), -1);
        QVERIFY(frame->acCopy()->isVisible());
    }

    // A card's own products go to the product picker as the chosen list, dated from the apply day to
    // the card's return time; in view mode the same list is only shown.
    void productsOfOneCard() {
        // Checks that the products come from the card already in the form, that the picker's end
        // date is the card's return time, and that cancelling leaves the count alone.
        SignIn(kApplicant, {urApplior});
        // Both products are trials from 2026-12-16 to 2027-03-31, the latter being the return day
        // of card 11.
        FServer->SetProducts(json::array({{{"ID", 7},
                                           {"ProductName", "计价软件"},
                                           {"ProductCode", "JJ"},
                                           {"ProductType", 1},
                                           {"UserCount", 1},
                                           {"TrialBeginDate", "2026-12-16 00:00:00"},
                                           {"TrialEndDate", "2027-03-31 00:00:00"}},
                                          {{"ID", 8},
                                           {"ProductName", "算量软件"},
                                           {"ProductCode", "SL"},
                                           {"ProductType", 1},
                                           {"UserCount", 1},
                                           {"TrialBeginDate", "2026-12-16 00:00:00"},
                                           {"TrialEndDate", "2027-03-31 00:00:00"}}}));
        auto frame = NewFrame<TProductApplyFrame>();
        {
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->PickCards();
        }
        // From here the server has no products to give. The two that the picker shows below must
        // be those loaded when the card was picked.
        FServer->SetProducts(json::array());
        QCOMPARE(frame->CardList().value(0).Products.size(), 2);
        // An empty picker would give 0, so -1 tells that the hook never ran.
        int shownProducts = -1;
        QDate end;
        // The lambda refers to local variables, so the former hook must be back before they go out
        // of scope.
        const auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
            auto* picker = qobject_cast<TProductSelectFrame*>(overlay->Frame());
            QVERIFY(picker);
            shownProducts = int(picker->AllRightProducts().size());
            end = picker->edtEndTime()->date();
            picker->acCancel()->trigger();
        });
        // Called with the row number, as the edit button of row 0 would do.
        frame->dgCardsColumns5EditButtonDown(0);
        TModalFrame::SetShownHook(previous);
        QCOMPARE(shownProducts, 2);
        QCOMPARE(end, QDate(2027, 3, 31));
        QCOMPARE(frame->mtCards()->AsInteger(0, TProductApplyFrame::colProductCount), 2); // cancelled: unchanged
    }

    // Both ends of the window belong to it, but the upper one is the instant 2027-12-16 00:00:00.
    // One second later is refused although the message names that same day as the limit.
    void productReturnTimeWindow_data() {
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("apply day") << TDateTime::FromDate(2026, 12, 16) << true;
        QTest::newRow("one year later at 00:00") << TDateTime::FromDate(2027, 12, 16) << true;
        QTest::newRow("later that day") << TDateTime::FromDateTime(2027, 12, 16, 0, 0, 1) << false;
        QTest::newRow("day before") << TDateTime::FromDate(2026, 12, 15) << false;
    }
    void productReturnTimeWindow() {
        QFETCH(TDateTime, value);
        QFETCH(bool, accepted);
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TProductApplyFrame>();
        // CheckReturnTime has no result and speaks by throwing, so the test records whether it
        // threw. The message is compared only in that case.
        bool raised = false;
        try {
            frame->CheckReturnTime(value);
        } catch (const ELumoException& e) {
            raised = true;
            QCOMPARE(e.Message(), QStringLiteral("归还时间必须在2026-12-16--2027-12-16内，请更改"));
        }
        QCOMPARE(raised, !accepted);
    }

    // Goes through the card rows, the limits of both amounts, the order in which a submit looks
    // for gaps, and the choice of a lost user, all on one form.
    void lostCardRowsAndAmounts() {
        SignIn(kApplicant, {urApplior, urTrunkUser});
        auto frame = NewFrame<TLostCardApplyFrame>();
        QVERIFY(frame->cbBySystem()->isChecked());
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));
        {
            // The second picking offers card 11 again; the list of ids must stay at 11 and 13, in
            // the order first picked.
            TPickerScript picks({{11, 13}, {11}});
            frame->AddCards();
            frame->AddCards();
        }
        QCOMPARE(frame->CacheDeviceId(), (QStringList{"11", "13"}));
        platform::TMemTableEh* cards = frame->mtCards();
        // A fresh row starts with both amounts at 1 and takes the card's holder as the lost user.
        QCOMPARE(cards->AsInteger(0, TLostCardApplyFrame::colProductAmount), 1);
        QCOMPARE(cards->AsInteger(0, TLostCardApplyFrame::colFineAmount), 1);
        QCOMPARE(cards->AsInteger(0, TLostCardApplyFrame::colLostUserId), kApplicant);
        // Values set through the grid's model pass the same limits as typed ones, while writing to
        // the table directly, as done further down, skips them.
        QAbstractItemModel* grid = frame->dgCards()->model();
        TLumoPromptScript prompts;
        // The lower limits differ: a fine may be 0, a product amount starts at 1. 100000000 is one
        // above the common upper limit of 99999999.
        QVERIFY(grid->setData(grid->index(0, TLostCardApplyFrame::colFineAmount), QStringLiteral("0")));
        QVERIFY(!grid->setData(grid->index(0, TLostCardApplyFrame::colProductAmount), QStringLiteral("0")));
        QVERIFY(!grid->setData(grid->index(1, TLostCardApplyFrame::colFineAmount), QStringLiteral("100000000")));
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("产品金额请填写 1-99999999 之间的整数"),
                                                  QStringLiteral("罚款金额请填写 0-99999999 之间的整数")}));
        // A refused value does not bring back the old amount of 1; the cell is left at 0.
        QCOMPARE(cards->AsInteger(0, TLostCardApplyFrame::colProductAmount), 0);
        QCOMPARE(cards->AsInteger(1, TLostCardApplyFrame::colFineAmount), 0);
        // The second card has no holder: no lost user yet.
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("表单[丢锁人]不完整"));
        // Without the system option a manager is needed, and that gap is reported ahead of the
        // missing lost user. Checking the option again restores "(无)".
        frame->acBySystem()->setChecked(false);
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("表单[分管领导]不完整"));
        frame->acBySystem()->setChecked(true);
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));

        // Choosing the lost user of the card without a holder completes the form.
        FServer->SetUsers(json::array({{{"user_id", 501},
                                        {"domain_name", "wangwu"},
                                        {"user_name", "王五"},
                                        {"department", "销售部"},
                                        {"phone_num", "13900000001"}}}));
        // The users set above make a list of one. The hook makes that row current and accepts it.
        const auto previous = TModalFrame::SetShownHook([](TModalFrame* overlay) {
            auto* picker = qobject_cast<TUserSelectFrame*>(overlay->Frame());
            QVERIFY(picker && picker->mtUser()->RecordCount() == 1);
            picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(0, 2));
            picker->acOk()->trigger();
        });
        // The argument is the row: 1 is card 13, the one without a holder.
        frame->dgCardsColumns8EditButtonClick(1);
        TModalFrame::SetShownHook(previous);
        QCOMPARE(cards->AsString(1, TLostCardApplyFrame::colLostUserName), QStringLiteral("王五"));
        QCOMPARE(cards->AsInteger(1, TLostCardApplyFrame::colLostUserId), 501);
        // The amount is still 0 from the refused entry, and a submit turns a product amount of 0
        // down, so it is made valid first.
        cards->SetInteger(0, TLostCardApplyFrame::colProductAmount, 3);
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("lostcard"));
        QCOMPARE(Text(submitted["LostCardApplyCardList"][1]["LostUserId"]), QStringLiteral("501"));
        QCOMPARE(Text(submitted["LostCardApplyCardList"][0]["ProductAmount"]), QStringLiteral("3"));
        QCOMPARE(Text(submitted["LostCardApplyCardList"][0]["FineAmount"]), QStringLiteral("0"));
        // Locked after the submit: the lost user can no longer be changed.
        frame->dgCardsColumns8EditButtonClick(1);
        // The call names the same row as before, but no picker is scripted this time; the user
        // chosen earlier must still be there.
        QCOMPARE(cards->AsInteger(1, TLostCardApplyFrame::colLostUserId), 501);
    }

    // Another form may already have reported the same card as lost. The submit then ends in a
    // message of its own and closes the form to further filing without marking it as submitted.
    void lostCardAlreadySubmitted() {
        SignIn(kApplicant, {urApplior, urTrunkUser});
        auto frame = NewFrame<TLostCardApplyFrame>();
        {
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->AddCards();
        }
        TLumoPromptScript prompts;
        // Storing first gives the form an id and shows what a plain filing contains before the
        // server's answer is changed.
        frame->acStore()->trigger();
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("lostcard"));
        QCOMPARE(Text(stored["WorkFlowType"]), QString::number(wfLostCard1Apply));
        QCOMPARE(Text(stored["BySystem"]), QStringLiteral("true"));
        QCOMPARE(Text(stored["LostCardApplyCardList"][0]["LostUserId"]), QString::number(kApplicant));
        FServer->SetLostCardSubmitted(true);
        // The store has already asked for the id, so the count is taken as a base and not compared
        // with zero. It must not move: this submit asks for no id.
        const int idQueries = FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber"));
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("暂存成功"),
                                                  QStringLiteral("此锁号的丢锁申请已提交，请更换锁号或关闭当前表单")}));
        QVERIFY(!frame->Submited());
        QVERIFY(!frame->acSubmit()->isEnabled() && !frame->acAdd()->isEnabled());
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber")), idQueries);
    }

    // The lost-card reject answers with its own success text; agree with the server's.
    void lostCardApprovalTexts() {
        // The applicant files the form, then another user opens it twice for approval, once to
        // agree and once to reject.
        SignIn(kApplicant, {urApplior});
        QString formNumber;
        {
            auto frame = NewFrame<TLostCardApplyFrame>();
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->AddCards();
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            formNumber = frame->edtFormNum()->text();
        }
        // Set only after the filing. The form then loads as waiting for user 300, who signs in
        // with another role than the urCEO given beside the id.
        FServer->SetDefaultState({int(asInApproval), QStringLiteral("300"), int(urCEO), 2});
        SignIn(300, {urDepartmentManager});
        // The server keeps giving the state the test set, so the form is still waiting in the
        // second pass although the first one has agreed.
        for (TLumoActionType action : {atAgree, atReject}) {
            auto* context =
                new TLostCardApplyFrameContext(TApplyFormServer::ApplyIdOf(formNumber), amApproval, 2, aemRemain);
            context->SetFreeOnRelease(true);
            auto frame = NewFrame<TLostCardApplyFrame>(context);
            QVERIFY(frame->acAgree()->isVisible() && frame->acReject()->isVisible());
            QVERIFY(!frame->acUse()->isVisible() && !frame->acStore()->isVisible());
            QVERIFY(frame->pnlRemark()->isVisibleTo(frame.get()));
            TLumoPromptScript prompts;
            (action == atAgree ? frame->acAgree() : frame->acReject())->trigger();
            QCOMPARE(prompts.Messages(),
                     QStringList{action == atAgree ? QStringLiteral("审批成功") : QStringLiteral("执行审批成功")});
            QCOMPARE(Text(FServer->LastBody(TApplyFormServer::ApiPath("workflow"))["Action"]), QString::number(action));
            // One action uses up the step: the button is disabled and the remark can no longer be
            // written.
            QVERIFY(!frame->acAgree()->isEnabled() && frame->memReasonRemark()->isReadOnly());
        }
        // The default state outlives the test, so it is put back for the ones that follow.
        FServer->SetDefaultState(kFiledState);
    }

    // Nine refusals are passed in: seven of code 1, one of code 3 and one of code 4. All nine
    // count in the heading, but the last is listed in neither text.
    void returnImportResultTexts() {
        QList<TLumoDataCheckResultInfo> refusals;
        for (int i = 1; i <= 7; ++i)
            refusals << TLumoDataCheckResultInfo{QStringLiteral("锁号问题"), 1, QStringLiteral("N%1").arg(i)};
        refusals << TLumoDataCheckResultInfo{QStringLiteral("无权限问题"), 3, QStringLiteral("P1")};
        refusals << TLumoDataCheckResultInfo{QStringLiteral("其他"), 4, QStringLiteral("X")};
        QString shortText, fullText;
        // The short text stops after five tags of a kind and adds "等", so N6 and N7 appear only in
        // the full one. A kind with fewer tags reads the same in both.
        TReturnCardApplyFrame::ImportResultTexts(2, refusals, shortText, fullText);
        const QString head = QStringLiteral("导入成功 2 个锁号，导入失败 9 个锁号。失败原因：");
        QCOMPARE(shortText, head + QStringLiteral("\r\n锁号问题：N1;N2;N3;N4;N5 等\r\n无权限问题：P1"));
        QCOMPARE(fullText, head + QStringLiteral("\r\n锁号问题：N1;N2;N3;N4;N5;N6;N7\r\n无权限问题：P1"));
        // Without refusals the part on reasons is left out and the two texts are equal.
        TReturnCardApplyFrame::ImportResultTexts(0, {}, shortText, fullText);
        QCOMPARE(shortText, QStringLiteral("导入成功 0 个锁号，导入失败 0 个锁号。"));
        QCOMPARE(fullText, shortText);
    }

    void returnStoreSubmitAndTemplate() {
        SignIn(kApplicant, {urApplior});
        // No id is given, so this is a new form; the return type set on the context changes its
        // topic, the card query and the workflow type.
        auto* context = new TReturnCardApplyFrameContext;
        context->SetFreeOnRelease(true);
        context->SetReturnCardType(BigCustomerReturnCard);
        auto frame = NewFrame<TReturnCardApplyFrame>(context);
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部@会话用户（zhangsan）@大客户退锁申请"));
        {
            TPickerScript picks(QList<QList<int>>{{12}});
            frame->PickCards();
        }
        const json query = FServer->LastBody(TApplyFormServer::OlderPath("data/owner/card"));
        QCOMPARE(Text(query["CardCondition"]), QStringLiteral("card_state_id in (19)"));
        QCOMPARE(Text(query["UseRecoverTable"]), QStringLiteral("true"));
        TLumoPromptScript prompts;
        // The server takes the request but answers false, so the body can still be checked
        // although the user is told that the submit failed.
        FServer->SetFileResult(false);
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交失败")});
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("returncard"));
        QCOMPARE(Text(submitted["WorkFlowType"]), QString::number(wfBigReturnCardApply));
        QCOMPARE(Text(submitted["ReturnCardType"]), QString::number(BigCustomerReturnCard));
        QCOMPARE(Text(submitted["CardList"][0]["CardID"]), QStringLiteral("12"));
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber")), 1); // also after False

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("退锁导入模板.xlsx"));
        // Queues the answer for the next file dialog, which the template action opens to ask where
        // to save.
        prompts.AddFileName(target);
        frame->acImportTemplate()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("下载模板文件成功！"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArrayLiteral("PK-template"));
        // Any body that comes with status 500 must not count as a template; the user gets the
        // failure text.
        FServer->SetTemplateStatus(500);
        prompts.AddFileName(dir.filePath(QStringLiteral("b.xlsx")));
        frame->acImportTemplate()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("下载模板文件失败！"));
        // Put back by hand, as init does not touch the template status.
        FServer->SetTemplateStatus(200);
    }

    // Takes three workbooks through the import: one with a number that is too long, one with no
    // numbers, and one that the server accepts in part.
    void returnImportOfDeviceNumbers() {
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        QTemporaryDir dir;
        const QString tooLong = dir.filePath(QStringLiteral("long.xlsx"));
        const QString headerOnly = dir.filePath(QStringLiteral("header.xlsx"));
        const QString numbers = dir.filePath(QStringLiteral("numbers.xlsx"));
        // The writer of error lists is used to make the input files. "HD1234567890" has ten digits
        // and the limit is nine; an empty list leaves a sheet without numbers.
        TLumoExcelImport::WriteErrorDeviceNums(tooLong, {QStringLiteral("123"), QStringLiteral("HD1234567890")});
        TLumoExcelImport::WriteErrorDeviceNums(headerOnly, {});
        TLumoExcelImport::WriteErrorDeviceNums(numbers, {QStringLiteral("HD000123"), QStringLiteral("456")});
        const QByteArray check = TApplyFormServer::OlderPath("data/devicecheck");
        TLumoPromptScript prompts;
        prompts.AddFileName(tooLong);
        frame->acImport()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导入的锁号数字位数不能超过9位，请修改后重新导入"));
        // One number that is too long stops the whole import, "123" included, before the server is
        // asked.
        QCOMPARE(FServer->Count(check), 0);

        prompts.AddFileName(headerOnly);
        frame->acImport()->trigger();
        // An empty sheet is not a special case: the check is sent all the same and the result form
        // reports zero of both.
        QCOMPARE(FServer->Count(check), 1);
        QCOMPARE(int(prompts.Prompts().last().Kind), int(pkResultForm));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导入成功 0 个锁号，导入失败 0 个锁号。"));

        // The server accepts card 31 twice and refuses 456. The result text counts both
        // acceptances, while the form lists the card once.
        FServer->SetDeviceCheck(json::array({{{"CardID", 31}, {"DeviceNum", "HD000123"}, {"CardState", 3}},
                                             {{"CardID", 31}, {"DeviceNum", "HD000123"}, {"CardState", 3}}}),
                                json::array({{{"ErrorMessage", "锁状态问题"}, {"ErrorCode", 2}, {"Tag", "456"}}}));
        prompts.AddFileName(numbers);
        frame->acImport()->trigger();
        const json body = FServer->LastBody(check);
        QCOMPARE(Text(body["UserId"]), QString::number(kApplicant));
        QCOMPARE(Text(body["UseRecoverTable"]), QStringLiteral("true"));
        // "HD000123" goes out by its number, so the test looks for 123 within the text.
        QVERIFY2(Text(body["DeviceNums"]).contains(QStringLiteral("123")), body.dump().c_str());
        QVERIFY2(Text(body["DeviceNums"]).contains(QStringLiteral("456")), body.dump().c_str());
        QCOMPARE(frame->CacheDeviceId(), QStringList{QStringLiteral("31")}); // an accepted card is added once
        QCOMPARE(prompts.Prompts().last().Detail,
                 QStringLiteral("导入成功 2 个锁号，导入失败 1 个锁号。失败原因：\r\n锁状态问题：456"));
        // The scripted answers stay on the server until changed, so both lists are emptied again.
        FServer->SetDeviceCheck(json::array(), json::array());
    }

    // A text that is no card number is listed among the refusals, never checked as another number.
    void returnImportRefusesTextsThatAreNoCardNumbers() {
        // Mixes one good number with three texts: letters before digits, letters only, and digits
        // around a hyphen.
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mixed.xlsx"));
        TLumoExcelImport::WriteErrorDeviceNums(file, {QStringLiteral("HD000123"), QStringLiteral("ABC123"),
                                                      QStringLiteral("XYZ"), QStringLiteral("12-34")});
        const QByteArray check = TApplyFormServer::OlderPath("data/devicecheck");
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        auto* button = frame->findChild<QToolButton*>(QStringLiteral("btnImport"));
        QVERIFY(button);
        // The service is shared by the whole run, so its call count is compared with the value
        // before the click.
        const int progress = FService->ProgressCalls();
        QTest::mouseClick(button, Qt::LeftButton);
        // The sheet is read under the busy indicator: a large one takes a while.
        QCOMPARE(FService->ProgressCalls() - progress, 1);
        QCOMPARE(FService->ProgressMessages().last(), QStringLiteral("正在读取文件，请稍等..."));
        // Zero means that the busy indicator was closed again before the result was shown.
        QCOMPARE(FService->ProgressDepth(), 0);
        // Only the good text reaches the server, without its prefix and leading zeros. The three
        // refusals in the result were therefore made by the form itself.
        QCOMPARE(Text(FServer->LastBody(check)["DeviceNums"]), QStringLiteral("123\r\n"));
        QCOMPARE(prompts.Prompts().last().Detail,
                 QStringLiteral("导入成功 0 个锁号，导入失败 3 个锁号。失败原因：\r\n锁号问题：ABC123;XYZ;12-34"));
    }

    // The copied full text lists every refused tag so that each reads back as one: a tag holding a
    // blank or a quote is quoted; the dialog's short text lists the first five as they are.
    void returnCopiedRefusalsQuoteTags() {
        // Compares the two texts of one import: the prompt's message for reading and its detail
        // for copying.
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("numbers.xlsx"));
        TLumoExcelImport::WriteErrorDeviceNums(file, {QStringLiteral("HD000123")});
        // The tags hold a blank, a quote and a semicolon, with the plain N3 between them. The
        // semicolon matters because it also separates the tags in the list.
        FServer->SetDeviceCheck(json::array(),
                                json::array({{{"ErrorMessage", "锁号问题"}, {"ErrorCode", 1}, {"Tag", "HD 7"}},
                                             {{"ErrorMessage", "锁号问题"}, {"ErrorCode", 1}, {"Tag", "X\"Y"}},
                                             {{"ErrorMessage", "锁号问题"}, {"ErrorCode", 1}, {"Tag", "N3"}},
                                             {{"ErrorMessage", "无权限问题"}, {"ErrorCode", 3}, {"Tag", "P;1"}}}));
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnImport"));
        // Emptied before the comparisons, since a failed one leaves the test at once and would
        // pass these refusals on to later tests.
        FServer->SetDeviceCheck(json::array(), json::array());
        const QString head = QStringLiteral("导入成功 0 个锁号，导入失败 4 个锁号。失败原因：");
        QCOMPARE(prompts.Prompts().last().Message,
                 head + QStringLiteral("\r\n锁号问题：HD 7;X\"Y;N3\r\n无权限问题：P;1"));
        // A quote inside a quoted tag is doubled, so X"Y becomes "X""Y". N3 needs no quotes and
        // gets none.
        QCOMPARE(prompts.Prompts().last().Detail,
                 head + QStringLiteral("\r\n锁号问题：\"HD 7\";\"X\"\"Y\";N3\r\n无权限问题：\"P;1\""));
    }

    // Once filed, the return form's remarks take no typing.
    void returnSubmittedFormTakesNoEdits() {
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        {
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->PickCards();
        }
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        TLumoDBGrid* grid = frame->dgCards();
        // Typing works before the filing, which shows that the refusal further down is due to the
        // submit and not to the column.
        QVERIFY(LineGridInput::EnterIntoCell(grid, 0, TReturnCardApplyFrame::colRemark, QStringLiteral("归还")));
        TLumoPromptScript prompts;
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
        QVERIFY(!LineGridInput::OpenEditor(grid, 0, TReturnCardApplyFrame::colRemark));
        // Keys sent to the grid itself could open an editor too, so that way is tried as well as
        // opening the cell.
        QTest::keyClicks(grid, "x");
        QVERIFY(!LineGridInput::Editing(grid));
        QCOMPARE(frame->mtCards()->AsString(0, TReturnCardApplyFrame::colRemark), QStringLiteral("归还"));
    }

    void returnExportAsksAbove200Rows() {
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        // 201 rows are one more than the 200 that pass without a question. They are added
        // directly, since the picker's list has only three cards.
        QList<TLumoCardInfo> cards;
        for (int id = 1; id <= 201; ++id) {
            TLumoCardInfo card;
            card.CardId = id;
            card.DeviceNum = QStringLiteral("HX-%1").arg(id);
            cards << card;
        }
        frame->AddCards(cards);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cards.xlsx"));
        {
            // The scripted answer is No. No file name is queued in this block, because the
            // question comes before the file dialog.
            TLumoPromptScript prompts({IDNO});
            frame->acExport()->trigger();
            QCOMPARE(prompts.Messages(),
                     QStringList{QStringLiteral("当前记录高达 201 条，处理速度可能较慢，是否继续？")});
        }
        QVERIFY(!QFile::exists(target));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(target);
        frame->acExport()->trigger();
        QVERIFY(QFile::exists(target));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 201 条记录！"));
        // The return layout: the title, then each card in grid order.
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(target);
        // Rows count from 0: the title is row 0 and the cards fill rows 1 to 201. HX-1 is written
        // by its number alone.
        QCOMPARE(sheet.LastRow(), 201);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("锁号"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1"));
        QCOMPARE(sheet.Text(201, 0), QStringLiteral("201"));
        QVERIFY(frame->acExport()->isEnabled());
    }

    // A card from the recover table has no products to ask for; another card's come from the server.
    void returnCardProductsView() {
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TReturnCardApplyFrame>();
        // Two cards that differ in where they come from: 41 is marked as being from the recover
        // table, 42 is not.
        TLumoCardInfo recovered;
        recovered.CardId = 41;
        recovered.UseRecoverTable = true;
        TLumoCardInfo held;
        held.CardId = 42;
        frame->AddCards({recovered, held});
        FServer->SetProducts(json::array({{{"ID", 7}, {"ProductName", "计价软件"}, {"ProductCode", "JJ"}}}));
        QList<int> shown;
        const auto previous = TModalFrame::SetShownHook([&shown](TModalFrame* overlay) {
            auto* view = qobject_cast<TProductDataViewFrame*>(overlay->Frame());
            QVERIFY(view);
            // Each view adds its row count before it is closed, so the list also shows how many
            // views were opened and in which order.
            shown << view->mtProduct()->RecordCount();
            view->acConfirm()->trigger();
        });
        const QByteArray products = TApplyFormServer::OlderPath("data/products");
        frame->dgCardsColumns6EditButtonClick(0);
        // The view still opens for card 41, with 0 rows, but no request was made for it.
        QCOMPARE(FServer->Count(products), 0);
        frame->dgCardsColumns6EditButtonClick(1);
        TModalFrame::SetShownHook(previous);
        // The request names card 42, and its single product makes the second count 1.
        QCOMPARE(Text(FServer->LastBody(products)["Match"]), QStringLiteral("42"));
        QCOMPARE(shown, (QList<int>{0, 1}));
        FServer->SetProducts(json::array());
    }

    // A return of the cards 11 and 12, filed by the applicant, open at the product manager's step
    // (the server's default state is that step until the test sets it back).
    std::unique_ptr<TReturnCardApplyFrame> ReturnAtProductManager() {
        // Returns a frame signed in as user 200. The applicant's frame and its scripts end with
        // the inner block, before the session changes.
        SignIn(kApplicant, {urApplior});
        QString formNumber;
        {
            auto frame = NewFrame<TReturnCardApplyFrame>();
            TPickerScript picks({{11, 12}});
            frame->PickCards();
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            formNumber = frame->edtFormNum()->text();
        }
        // Changed only after the filing, so the state belongs to the reloaded form. No approver is
        // named by id; the step is open to the role.
        FServer->SetDefaultState({int(asInApproval), {}, int(urProductManager), 2});
        SignIn(200, {urProductManager});
        auto* context =
            new TReturnCardApplyFrameContext(TApplyFormServer::ApplyIdOf(formNumber), amApproval, 2, aemRemain);
        context->SetFreeOnRelease(true);
        return NewFrame<TReturnCardApplyFrame>(context);
    }

    // Agreeing at this step also decides what becomes of the returned cards, so the action must
    // carry a state for both.
    void returnAgreeNeedsCardStates() {
        auto frame = ReturnAtProductManager();
        QVERIFY(frame->acAgree()->isVisible());
        // The keys of the states on offer, as texts. A loaded row starts on dstReturnCard without
        // any choice by the user.
        QCOMPARE(frame->CardStateKeyList(), (QStringList{"0", "6", "11", "12"}));
        QCOMPARE(frame->mtCards()->AsInteger(0, TReturnCardApplyFrame::colCardState), dstReturnCard);
        // A state the drop-down never offers, as a form filed elsewhere may carry.
        frame->mtCards()->SetNull(1, TReturnCardApplyFrame::colCardState);
        TLumoPromptScript prompts;
        frame->acAgree()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请首先设置锁状态")});
        // The refusal comes before anything is sent, so the step has not been taken on the server.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("workflow")), 0);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        // The rows are set in reverse order, second before first. The filed list below must still
        // follow the rows: 11 with dstInit, then 12 with dstDamage.
        QVERIFY(LineGridInput::ChooseInDropDown(frame->dgCards(), 1, TReturnCardApplyFrame::colCardState,
                                                ReturnDeviceStateTypeNames()[dstDamage]));
        QCOMPARE(frame->mtCards()->AsInteger(1, TReturnCardApplyFrame::colCardState), dstDamage);
        QVERIFY(LineGridInput::ChooseInDropDown(frame->dgCards(), 0, TReturnCardApplyFrame::colCardState,
                                                ReturnDeviceStateTypeNames()[dstInit]));
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAgree"));
        const json step = FServer->LastBody(TApplyFormServer::ApiPath("workflow"));
        QCOMPARE(Text(step["Action"]), QString::number(atAgree));
        // The states travel beside the action, in the extra data of the workflow step. The
        // reference points into step, which must stay alive while it is used.
        const json& cards = step["ExtendData"]["cardList"];
        QVERIFY2(cards.size() == 2, step.dump().c_str());
        QCOMPARE(Text(cards[0]["CardID"]), QStringLiteral("11"));
        QCOMPARE(Text(cards[0]["CardState"]), QString::number(dstInit));
        QCOMPARE(Text(cards[1]["CardID"]), QStringLiteral("12"));
        QCOMPARE(Text(cards[1]["CardState"]), QString::number(dstDamage));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("审批成功"));
        QVERIFY(!frame->acAgree()->isEnabled());
        // Agreed, the cells take no state any more: a click where the button was opens nothing.
        QVERIFY(!LineGridInput::ChooseInDropDown(frame->dgCards(), 1, TReturnCardApplyFrame::colCardState,
                                                 ReturnDeviceStateTypeNames()[dstInit]));
        QCOMPARE(frame->mtCards()->AsInteger(1, TReturnCardApplyFrame::colCardState), dstDamage);
        // ReturnAtProductManager left its step as the default state, so it is put back here.
        FServer->SetDefaultState(kFiledState);
    }

    // In the state drop-down the arrow keys and typed letters only walk through the states: the
    // cell stays open on the state reached, and Enter or leaving the cell stores it.
    void returnStateDropDownTakesKeyboardSteps_data() {
        // A row gives keys or a text to send, how the text arrives, how the cell is closed, and
        // the state expected in the end.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inputMethod"); // the typed text committed by an input method
        QTest::addColumn<bool>("leave");       // else Enter
        QTest::addColumn<int>("state");
        // The cell starts on dstReturnCard. Two steps down reach dstProblemDevice, one step up
        // reaches dstInit.
        const QList<int> downDown{Qt::Key_Down, Qt::Key_Down};
        // The first character of the state's own name, so that typing it selects that entry.
        const QString damage = ReturnDeviceStateTypeNames()[dstDamage].left(1);
        QTest::newRow("Down, Down, Enter") << downDown << QString() << false << false << int(dstProblemDevice);
        QTest::newRow("Down, Down, leaving the cell")
            << downDown << QString() << false << true << int(dstProblemDevice);
        QTest::newRow("Up, Enter") << QList<int>{Qt::Key_Up} << QString() << false << false << int(dstInit);
        QTest::newRow("a typed letter, Enter") << QList<int>{} << damage << false << false << int(dstDamage);
        QTest::newRow("an input method's letter, Enter") << QList<int>{} << damage << true << false << int(dstDamage);
    }
    void returnStateDropDownTakesKeyboardSteps() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, typed);
        QFETCH(bool, inputMethod);
        QFETCH(bool, leave);
        QFETCH(int, state);
        auto frame = ReturnAtProductManager();
        // The frame has loaded its form by now, so the default can go back at once and a failing
        // check further down leaves nothing behind.
        FServer->SetDefaultState(kFiledState);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        TLumoDBGrid* grid = frame->dgCards();
        const int column = TReturnCardApplyFrame::colCardState;
        QCOMPARE(frame->mtCards()->AsInteger(0, column), dstReturnCard);
        // A QPointer turns null when the editor is deleted, so the checks after each key notice a
        // closed cell without touching freed memory.
        QPointer<QWidget> editor = LineGridInput::OpenEditor(grid, 0, column);
        auto* combo = qobject_cast<QComboBox*>(editor.data());
        QVERIFY(combo);
        for (const int key : keys) {
            QTest::keyClick(combo, Qt::Key(key));
            QVERIFY2(editor && LineGridInput::Editing(grid), "a step closed the cell");
        }
        // An input method delivers finished text as an event of its own and not as key presses, so
        // this way has to be sent separately.
        if (!typed.isEmpty() && inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(combo, &commit);
        } else if (!typed.isEmpty()) {
            // The character need not have a key of its own, so the event carries it as text with
            // an unknown key code.
            QTest::sendKeyEvent(QTest::Click, combo, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        QVERIFY(editor && LineGridInput::Editing(grid));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(combo->currentText(), ReturnDeviceStateTypeNames()[TLumoDeviceStateType(state)]);
        // Nothing is stored while the user walks.
        QCOMPARE(frame->mtCards()->AsInteger(0, column), dstReturnCard);
        // Leaving means a click into another row and column, which takes the focus from the
        // editor.
        if (leave)
            QVERIFY(LineGridInput::ClickCellCentre(grid, 1, TReturnCardApplyFrame::colDeviceNum));
        else
            QTest::keyClick(combo, Qt::Key_Return);
        // The editor is not gone the moment the cell closes, so the test waits for it before
        // reading the stored state.
        QTRY_VERIFY_WITH_TIMEOUT(!grid->indexWidget(grid->model()->index(0, column)), 10000);
        QCOMPARE(frame->mtCards()->AsInteger(0, column), state);
        // The neighbouring row, which the leaving click went to, keeps its own state.
        QCOMPARE(frame->mtCards()->AsInteger(1, column), dstReturnCard);
    }

    // A remark still in its cell editor is what the store files, however the store is started.
    void productTypedRemarkIsStored_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("click on 暂存") << true;
        QTest::newRow("menu or shortcut") << false;
    }
    // The two ways differ in focus: a click on the button takes it from the cell editor, while
    // triggering the action does not. The store has to fetch the typed text in both.
    void productTypedRemarkIsStored() {
        QFETCH(bool, byButton);
        SignIn(kApplicant, {urApplior});
        auto frame = NewFrame<TProductApplyFrame>();
        {
            TPickerScript picks({{11, 12}});
            frame->PickCards();
        }
        frame->bedtDepartmentManager()->setText(QStringLiteral("李四"));
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), 100);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        // The text is typed but not confirmed, so the editor is still open when the store begins.
        QVERIFY(
            LineGridInput::TypeIntoCell(frame->dgCards(), 1, TProductApplyFrame::colRemark, QStringLiteral("换新")));
        TLumoPromptScript prompts;
        if (byButton)
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnStore"));
        else
            frame->acStore()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("product"));
        // The remark belongs to the second card only, and the first one is filed with an empty
        // text.
        QCOMPARE(Text(stored["CardList"][1]["Remark"]), QStringLiteral("换新"));
        QCOMPARE(Text(stored["CardList"][0]["Remark"]), QString());
    }

    // The reason the user types is held to 500 characters; the approval memo has no say.
    void productLongReasonIsRefused() {
        // The manager is filled in so that the length of the reason is all that can stop the
        // submit.
        auto frame = ShownProductFrameWithCard11();
        QVERIFY(frame);
        frame->bedtDepartmentManager()->setText(QStringLiteral("李四"));
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), 100);
        QTest::mouseClick(frame->memApplyReason()->viewport(), Qt::LeftButton);
        // 501 characters are one too many, and the edit takes them all; the limit applies at
        // submit and not while typing.
        QTest::keyClicks(frame->memApplyReason(), QString(501, QLatin1Char('y')));
        QCOMPARE(frame->memApplyReason()->toPlainText().size(), 501);
        TLumoPromptScript prompts;
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("备注最大限制为500字以内，请减少备注内容！")});
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("product")), 0);
        // One character less gives exactly 500, which is still allowed. The refused submit left
        // the form open, so the same button works again.
        QTest::keyClick(frame->memApplyReason(), Qt::Key_Backspace);
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        QCOMPARE(Text(FServer->LastBody(TApplyFormServer::ApiPath("product"))["Reason"]),
                 QString(500, QLatin1Char('y')));
    }

    // Once filed, the form's lines take no typed return time or remark.
    void productSubmittedFormTakesNoEdits() {
        // The remark is entered before the submit and must come out unchanged after the attempts
        // to edit.
        auto frame = ShownProductFrameWithCard11();
        QVERIFY(frame);
        frame->bedtDepartmentManager()->setText(QStringLiteral("李四"));
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), 100);
        TLumoDBGrid* grid = frame->dgCards();
        QVERIFY(LineGridInput::EnterIntoCell(grid, 0, TProductApplyFrame::colRemark, QStringLiteral("备用")));
        TLumoPromptScript prompts;
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
        // Both columns have an editor in an open form, so each is tried by opening the cell and by
        // typing on the grid.
        for (int column : {int(TProductApplyFrame::colRemark), int(TProductApplyFrame::colReturnTime)}) {
            QVERIFY2(!LineGridInput::OpenEditor(grid, 0, column), qPrintable(QString::number(column)));
            QTest::keyClicks(grid, "x");
            QVERIFY(!LineGridInput::Editing(grid));
        }
        QCOMPARE(frame->mtCards()->AsString(0, TProductApplyFrame::colRemark), QStringLiteral("备用"));
    }

    // A refused return time reaches the application-wide handler once (no information box); the
    // grid goes on taking edits.
    void productRefusedReturnTimeKeepsEditing() {
        // The refused date must not be stored, must be reported once, and must not block the cells
        // after it. The test ends by storing a remark and a valid date from the same grid.
        auto frame = ShownProductFrameWithCard11();
        QVERIFY(frame);
        TLumoDBGrid* grid = frame->dgCards();
        QWidget* editor = LineGridInput::OpenEditor(grid, 0, TProductApplyFrame::colReturnTime);
        auto* date = qobject_cast<QDateTimeEdit*>(editor);
        QVERIFY(date);
        QCOMPARE(date->date(), QDate(2027, 3, 31));
        // Key_Up changes the current section, so with the year selected one press turns 2027-03-31
        // into 2028-03-31.
        QCOMPARE(date->currentSection(), QDateTimeEdit::YearSection);
        TLumoPromptScript prompts;
        TBoundaryCapture boundary;
        QTest::keyClick(date, Qt::Key_Up); // 2028: beyond a year after the apply day
        QTest::keyClick(date, Qt::Key_Return);
        // The cell may close only after events have been handled, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        QCOMPARE(prompts.Count(), 0);
        QCOMPARE(TBoundaryCapture::Messages().size(), qsizetype(1));
        QVERIFY(
            TBoundaryCapture::Messages().first().startsWith(QStringLiteral("归还时间必须在2026-12-16--2027-12-16内")));
        // The table keeps the former date.
        QCOMPARE(frame->mtCards()->AsDateTime(0, TProductApplyFrame::colReturnTime).Date(), QDate(2027, 3, 31));
        QVERIFY(LineGridInput::EnterIntoCell(grid, 0, TProductApplyFrame::colRemark, QStringLiteral("备用")));
        QCOMPARE(frame->mtCards()->AsString(0, TProductApplyFrame::colRemark), QStringLiteral("备用"));
        editor = LineGridInput::OpenEditor(grid, 0, TProductApplyFrame::colReturnTime);
        QVERIFY(editor);
        // Selecting everything lets the typed text replace the whole date and not just one
        // section. 2027-04-30 is within the window.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "2027-04-30");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!LineGridInput::Editing(grid));
        QCOMPARE(prompts.Count(), 0);
        // Still the one message from before: neither the remark nor the accepted date added
        // another.
        QCOMPARE(TBoundaryCapture::Messages().size(), qsizetype(1));
        QCOMPARE(frame->mtCards()->AsDateTime(0, TProductApplyFrame::colReturnTime).Date(), QDate(2027, 4, 30));
        frame->acStore()->trigger();
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("product"));
        QCOMPARE(Text(stored["CardList"][0]["Remark"]), QStringLiteral("备用"));
        // Only the day is compared, as the filed value may have a time after it.
        QVERIFY(Text(stored["CardList"][0]["ReturnTime"]).startsWith(QStringLiteral("2027-04-30")));
    }

    // The products cell opens the card's product picker through its edit button, Enter or a double-click.
    void productCellEditButtonOpensPicker() {
        // Counts the pickers opened by each kind of input; the running number shows that every one
        // opens exactly one.
        auto frame = ShownProductFrameWithCard11();
        QVERIFY(frame);
        TLumoDBGrid* grid = frame->dgCards();
        int opened = 0;
        const auto previous = TModalFrame::SetShownHook([&opened](TModalFrame* overlay) {
            auto* picker = qobject_cast<TProductSelectFrame*>(overlay->Frame());
            QVERIFY(picker);
            ++opened;
            picker->acCancel()->trigger();
        });
        const QModelIndex cell = grid->model()->index(0, TProductApplyFrame::colProductCount);
        // The column may lie outside the visible part, and a click needs a place within the
        // viewport.
        grid->scrollTo(cell);
        const QRect rect = grid->visualRect(cell);
        // Three pixels from the upper left corner is inside the cell but away from its button. The
        // click also makes the cell current, which the Return key below depends on.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(3, 3));
        QCOMPARE(opened, 0); // a click beside the button only makes the cell current
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, TLumoGridEditorDelegate::ButtonRect(rect).center());
        QCOMPARE(opened, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(opened, 2);
        // The same spot that did nothing on a single click opens the picker on a double click, and
        // only once.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(3, 3));
        QCOMPARE(opened, 3);
        TModalFrame::SetShownHook(previous);
    }

    // A tool button shows only while its action is visible: the line bar is gone in the view mode.
    void buttonsFollowTheirActions() {
        // A form is looked at twice, first as a new one and then in view mode after it was stored.
        SignIn(kApplicant, {urApplior});
        QString formNumber;
        {
            auto frame = NewFrame<TProductApplyFrame>();
            QVERIFY(LineGridInput::ShowFrame(frame.get()));
            for (const char* name : {"btnAdd", "btnDel", "btnBatchProduct", "btnStore", "btnSubmit"})
                QVERIFY2(LineGridInput::Button(frame.get(), name)->isVisible(), name);
            for (const char* name : {"btnAgree", "btnReject", "btnUse", "btnCopy", "btnRevoke", "btnRefresh"})
                QVERIFY2(!LineGridInput::Button(frame.get(), name)->isVisible(), name);
            // Visible and enabled are separate: the delete button is shown in an empty form but
            // cannot be used.
            QVERIFY(!LineGridInput::Button(frame.get(), "btnDel")->isEnabled()); // no rows yet
            TLumoPromptScript prompts;
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnStore"));
            formNumber = frame->edtFormNum()->text();
        }
        // The stored form is opened for viewing only, which takes away the buttons that change or
        // file it and leaves the workflow button.
        auto* context = new TProductApplyFrameContext(TApplyFormServer::ApplyIdOf(formNumber), amView, 0, aemRemain);
        context->SetFreeOnRelease(true);
        auto frame = NewFrame<TProductApplyFrame>(context);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        for (const char* name : {"btnAdd", "btnDel", "btnBatchProduct", "btnStore", "btnSubmit", "btnAgree"})
            QVERIFY2(!LineGridInput::Button(frame.get(), name)->isVisible(), name);
        QVERIFY(LineGridInput::Button(frame.get(), "btnWorkFlow")->isVisible());
    }

    // An amount the cell refused (left 0) is refused again at submit instead of being filed.
    void lostCardRefusedAmountIsNotFiled() {
        // The same limit is checked at two moments, when the cell is left and again at submit,
        // with the same message.
        SignIn(kApplicant, {urApplior, urTrunkUser});
        auto frame = NewFrame<TLostCardApplyFrame>();
        {
            TPickerScript picks(QList<QList<int>>{{11}});
            frame->AddCards();
        }
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        TLumoPromptScript prompts;
        // "12a" is no whole number, so the entry is refused and the cell falls to 0, which is
        // itself below the lower limit of 1.
        QVERIFY(LineGridInput::EnterIntoCell(frame->dgCards(), 0, TLostCardApplyFrame::colProductAmount,
                                             QStringLiteral("12a")));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("产品金额请填写 1-99999999 之间的整数")});
        QCOMPARE(frame->mtCards()->AsInteger(0, TLostCardApplyFrame::colProductAmount), 0);
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("产品金额请填写 1-99999999 之间的整数"));
        // The second refusal came before the request, so the server has received nothing.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("lostcard")), 0);
        // The valid amount is only typed. The click on submit must take it from the open editor,
        // and 260 is what gets filed.
        QVERIFY(LineGridInput::TypeIntoCell(frame->dgCards(), 0, TLostCardApplyFrame::colProductAmount,
                                            QStringLiteral("260")));
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("lostcard"));
        QCOMPARE(Text(submitted["LostCardApplyCardList"][0]["ProductAmount"]), QStringLiteral("260"));
    }
};

// Supplies main and the application object that the widgets need. The generated code is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestProductApplyFrames)
#include "tst_ProductApplyFrames.moc"
