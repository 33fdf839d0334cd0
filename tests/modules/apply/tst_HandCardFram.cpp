/*
 * Drives the card hand-over form from the outside: it signs a user in, creates the frame, fills it
 * through its pickers, triggers its actions and then checks widgets, messages and the request
 * bodies that reached the test server. Modal windows and message prompts are answered by script
 * objects, which must exist before the action that opens them. Server, host widget and form
 * service are shared by the whole run, while init() clears the recorded requests and resets the
 * replies between tests. Sign-in and server state have to be set before a frame is created,
 * because the frame settles its fields and visible actions from them.
 */
#include "tests/support/BoundaryCapture.h"
#include "tests/support/forms/ApplyFormServer.h"
#include "tests/support/forms/ModalScript.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/WorkFlowFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/patches/LumoAdvToolButton.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <deque>
#include <functional>

using json = nlohmann::ordered_json;
using platform::TDateTime;

// Lets the enum travel through QVariant, which the data columns and QFETCH of workFlowTypes()
// depend on.
Q_DECLARE_METATYPE(TLumoWorkFlowType)

namespace {

// The three ids must differ, since the form refuses a department manager who is the applicant. The
// applicant has no row in Users(), so the user picker cannot choose this id.
constexpr int kApplicant = 77;
// Also appears as text in the approver list "5,100" of approvalAgree(), so a new value here needs
// a change there.
constexpr int kManager = 100;
constexpr int kReceiver = 101;

void SignIn(int AUserId, TLumoUserRoleTypeSet ARoles) { SignInFormUser(AUserId, ARoles, QStringLiteral("tok-hand")); }

// The return time is a json parameter rather than a string so that a test can pass null for a card
// without one. The device number follows from the id, so card 12 becomes "HX-12", and
// storeAndSubmit() expects that text, the product count 2 and the card's type and use in the filed
// line.
json Card(int id, int state = dstUse, json returnTime = "2027-03-31 00:00:00") {
    return {{"selected", false},
            {"id", id},
            {"card_devicenum", "HX-" + std::to_string(id)},
            {"card_state_id", state},
            {"card_type", int(gdtNet)},
            {"card_use", int(gduTrial)},
            {"country_name", "华东"},
            {"estimate_return_time", returnTime},
            {"product_count", 2},
            {"recover_data", 0},
            {"user_id", kApplicant},
            {"user_name", "会话用户"}};
}

// Picking the receiver copies this phone number into the form, where validationTexts() and
// storeAndSubmit() expect 13900000001.
json Users() {
    return json::array({{{"user_id", kManager},
                         {"domain_name", "lisi"},
                         {"user_name", "李四"},
                         {"department", "研发部"},
                         {"phone_num", "13800000000"}},
                        {{"user_id", kReceiver},
                         {"domain_name", "wangwu"},
                         {"user_name", "王五"},
                         {"department", "销售部"},
                         {"phone_num", "13900000001"}}});
}

// Card picker step: ticks the rows with these ids and confirms.
TModalScript::TStep PickCards(QList<int> ids) {
    // The ids are captured by value because the step runs later, when the picker opens and this
    // function has long returned. A failed QVERIFY leaves just the lambda, so the picker is then
    // not confirmed from here.
    return [ids](TBaseFrame* frame) {
        auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(frame);
        QVERIFY(picker);
        platform::TMemTableEh* table = picker->mtCards();
        // Ticks through the check state of column 0, as a click in the check column would, instead
        // of writing the field. An id without a matching row is passed over silently.
        for (int row = 0; row < table->RecordCount(); ++row)
            if (ids.contains(int(table->AsInteger(row, QStringLiteral("id")))))
                table->setData(table->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        picker->acConfirm()->trigger();
    };
}

// User picker step: makes the row with that id current and confirms.
TModalScript::TStep PickUser(int userId) {
    return [userId](TBaseFrame* frame) {
        auto* picker = qobject_cast<TUserSelectFrame*>(frame);
        QVERIFY(picker);
        // The row found in the table is used as the row of the grid, so both must list the users
        // in the same order. If no row has the id, the row that was current before is confirmed.
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            if (picker->mtUser()->AsInteger(row, QStringLiteral("user_id")) == userId)
                picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(row, 2));
        picker->acOk()->trigger();
    };
}

// Returns the card ids in row order and appends -1 for a row whose number is not its position plus
// one, so one list comparison checks both. After deleting the middle of 11, 12, 13 the last row
// must be renumbered to 2; had it kept 3, the result would be 11, 13, -1.
QList<int> RowIds(const THandCardFrame* frame) {
    QList<int> ids;
    for (int row = 0; row < frame->mtCards()->RecordCount(); ++row) {
        ids << int(frame->mtCards()->AsInteger(row, QStringLiteral("card_id")));
        if (frame->mtCards()->AsInteger(row, QStringLiteral("num")) != row + 1)
            ids << -1; // numbering broken
    }
    return ids;
}

// A card the card query hands to the batch hand-over.
TLumoCardInfo BatchCard(int AId) {
    // Sets just the id and the device number; the other fields keep their defaults, and a test
    // fills in those it is about, such as the remark.
    TLumoCardInfo card;
    card.CardId = AId;
    card.DeviceNum = QStringLiteral("HX-%1").arg(AId);
    return card;
}

// The context of a batch hand-over of these cards, freed with the frame.
THandCardFrameContext* BatchContext(const QList<TLumoCardInfo>& ACards) {
    // The raw pointer goes straight to a frame, and callers do not delete it themselves.
    auto* context = new THandCardFrameContext;
    context->SetFreeOnRelease(true);
    context->SetIsBatchHand(true);
    context->SetBatchHandCards(ACards);
    return context;
}

} // namespace

class TestHandCardFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplyFormServer> FServer;
    // Parent widget of the frames and of the form service. Tests hold their frames in a unique_ptr
    // as well, which works because a deleted child removes itself from its parent, so the host
    // does not delete it again.
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // Picks the cards, the department manager and the receiver through their pickers.
    static void FillForm(THandCardFrame* frame, QList<int> cardIds) {
        // The steps are used in the order in which the pickers open, so they must match the three
        // calls below. The last check shows that no picker stayed closed; if it fails, it ends
        // this helper and not the calling test.
        TModalScript script({PickCards(cardIds), PickUser(kManager), PickUser(kReceiver)});
        frame->AddCards();
        frame->PickDepartmentManager();
        frame->PickHandler();
        QVERIFY(script.Done());
    }
    // Creates the frame and runs UpdateUI(), which loads the form and decides which actions show.
    // Without a context the result is a new, empty single hand-over.
    THandCardFrame* NewFrame(THandCardFrameContext* context = nullptr) {
        auto* frame = CreateFrame<THandCardFrame>(FHost.get(), context);
        frame->UpdateUI();
        return frame;
    }
    // Opens a form that was filed before, under the id the test server derives from its number.
    // The user and the server's state for the form must be in place first, because UpdateUI() has
    // already run when this returns.
    THandCardFrame* OpenStored(const QString& formNumber, TLumoApplyMode mode, int approvalNum,
                               TLumoApplyEidtMode editMode = aemRemain) {
        // The approval number is the step the form is opened for. It may differ from the step the
        // form waits at, which approvalRejectAndOtherStep() uses.
        auto* context = new THandCardFrameContext(TApplyFormServer::ApplyIdOf(formNumber), mode, approvalNum, editMode);
        context->SetFreeOnRelease(true);
        return NewFrame(context);
    }
    // Files a complete single hand-over as the applicant and returns its form number.
    QString FileCompleteForm(bool submit) {
        // Leaves the applicant signed in, so a test that goes on as another user has to sign in
        // again afterwards.
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        FillForm(frame.get(), {11, 12});
        // Takes the message of the store or submit, so the action does not wait at a dialog.
        TLumoPromptScript prompts;
        (submit ? frame->acSubmit() : frame->acStore())->trigger();
        // The number is read while the frame still exists, since the frame is deleted on return.
        // Tests use the number to find the form on the server again.
        return frame->edtFormNum()->text();
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TApplyFormServer>();
        FServer->Connect();
        // Card 12 is the special row: it has another state and a null return time, which the date
        // fallback in pickingCardsSkipsDuplicates() and the CardState check in storeAndSubmit()
        // rely on.
        FServer->SetCards(json::array({Card(11), Card(12, dstPreSale, nullptr), Card(13, dstStopUse)}));
        FServer->SetUsers(Users());
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 800);
        // Built on the host and therefore created after it. It records the requests for detail
        // windows, which is how the copy tests see what the copy action opened.
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        RegisterApplyFrames();
    }
    void cleanupTestCase() {
        // Taken down in reverse order, as the service was built on the host.
        FService.reset();
        FHost.reset();
        FServer->Disconnect();
        FServer.reset();
        // Drops a clock that a test may have left set, so that the frame class does not hold on to
        // a test's lambda.
        TLumoApplyFrame::SetClock({});
    }
    void init() {
        // Every reply a test may have switched to failure goes back to success here. Form states,
        // the revoke limit, workflow rows and the detail requests of the form service are not
        // reset and carry over to later tests.
        FServer->ClearRequests();
        FServer->SetFileResult(true);
        FServer->SetFileError({});
        FServer->SetWorkFlowReply(true);
        FServer->SetRevokeReply(true);
    }

    // The buttons of the frame's tool bar are the application's tool button: a click first takes
    // the focus from the field being edited, so its editing is over before the action runs.
    void toolBarButtonsEndTheEditingBeforeTheirAction() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        FHost->show();
        // Keyboard focus and real mouse clicks need a window that is on screen, so the host is
        // shown for this test and hidden again at its end.
        QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
        // The tool bar's buttons are recognised by their action group: a button counts if its
        // default action shares the group of acStore. Tool buttons elsewhere in the frame are
        // skipped.
        const QActionGroup* actions = frame->acStore()->actionGroup();
        QVERIFY(actions);
        int toolBarButtons = 0;
        for (QToolButton* button : frame->findChildren<QToolButton*>()) {
            if (!button->defaultAction() || button->defaultAction()->actionGroup() != actions)
                continue;
            ++toolBarButtons;
            QVERIFY2(qobject_cast<TLumoAdvToolButton*>(button), qPrintable(button->objectName()));
        }
        // Guards against a loop that matched nothing and so proved nothing.
        QVERIFY(toolBarButtons >= 3);
        auto* store = frame->findChild<QToolButton*>(QStringLiteral("btnStore"));
        QVERIFY(store && store->isVisible());
        frame->mmoReasonContent()->setFocus();
        // Focus may arrive through the event loop, hence the retrying comparison. The click has to
        // start from a focused memo, or the focus change would not be tested.
        QTRY_COMPARE(QApplication::focusWidget(), frame->mmoReasonContent());
        // Starts as the memo itself, so the final check also fails when the click never triggers
        // the action.
        QWidget* focusAtRun = frame->mmoReasonContent();
        // Records which widget has the focus while the action runs. The lambda refers to a local
        // variable, so the connection is cut before the test ends.
        const auto probe =
            connect(frame->acStore(), &QAction::triggered, [&focusAtRun] { focusAtRun = QApplication::focusWidget(); });
        {
            TLumoPromptScript prompts;
            QTest::mouseClick(store, Qt::LeftButton);
        }
        disconnect(probe);
        QVERIFY(focusAtRun != frame->mmoReasonContent());
        FHost->hide();
    }

    void newFormSetUp() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/研发中心@会话用户（zhangsan）@交接锁申请"));
        // The number is generated for each form, so just its prefix is fixed.
        QVERIFY(frame->edtFormNum()->text().startsWith(QStringLiteral("JJ-")));
        QCOMPARE(frame->edtApplyTime()->text(), QStringLiteral("2026-12-16 09:30:00"));
        QCOMPARE(frame->edtApplicant()->text(), QStringLiteral("会话用户"));
        // The edit shows the name while its tag carries the user id. The id is what gets filed as
        // ApplicantId and what the manager check compares, so text and tag must be set together.
        QCOMPARE(LumoModuleWidgets::Tag(frame->edtApplicant()), kApplicant);
        QCOMPARE(frame->edtDepartment()->text(), QStringLiteral("研发部"));
        // These seven actions belong to a form that is already filed and have nothing to act on
        // here.
        for (QAction* hidden : {frame->acAgree(), frame->acReject(), frame->acUse(), frame->acWorkFlow(),
                                frame->acCopy(), frame->acRevoke(), frame->acRefresh()})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        QVERIFY(frame->acStore()->isVisible() && frame->acSubmit()->isVisible());
        QVERIFY(frame->pnlRemark()->isHidden());
        QVERIFY(frame->bedtDepartmentManager()->isEnabled());
        QCOMPARE(frame->mmoReasonContent()->TextHint(), QStringLiteral("请输入少于200字的内容"));
        // Every new form shares the identity, so the menu activates the open tab.
        std::unique_ptr<THandCardFrame> second(NewFrame());
        QCOMPARE(frame->FrameHashCode(), second->FrameHashCode());
    }

    void pickingCardsSkipsDuplicates() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        // Card 12 is in both picks, so the second one may add card 13 alone. The script is
        // declared before the first AddCards() and serves both openings.
        TModalScript script({PickCards({11, 12}), PickCards({12, 13})});
        frame->AddCards();
        const json query = FServer->LastBody(TApplyFormServer::OlderPath("data/owner/card"));
        // The picker's query carries the signed-in user's id and a fixed list of card states. The
        // list is compared as text, so a change in its order fails here too.
        QCOMPARE(JsonValueText(query["CardCondition"]), QStringLiteral("card_state_id in (3,4,10,5,13,16,18,19)"));
        QCOMPARE(JsonValueText(query["UserId"]), QString::number(kApplicant));
        QCOMPARE(JsonValueText(query["UseRecoverTable"]), QStringLiteral("false"));
        frame->AddCards();
        QVERIFY(script.Done());
        // Picks of 11, 12 and 12, 13 give three rows in picking order, numbered 1 to 3 as RowIds()
        // requires.
        QCOMPARE(RowIds(frame.get()), (QList<int>{11, 12, 13}));
        QCOMPARE(frame->CachedDeviceId(), (QStringList{"11", "12", "13"}));
        // Only the remark takes typed text; the check column stays checkable.
        const QAbstractItemModel* grid = frame->dgCards()->model();
        // Column 9 is the remark, column 4 stands for the read-only ones and column 0 is the check
        // box. The columns are addressed by position, so a new grid column shifts these checks.
        QVERIFY(grid->flags(grid->index(0, 9)) & Qt::ItemIsEditable);
        QVERIFY(!(grid->flags(grid->index(0, 4)) & Qt::ItemIsEditable));
        QVERIFY(grid->flags(grid->index(0, 0)) & Qt::ItemIsUserCheckable);
        // A card without a return date shows 2019-12-31.
        QCOMPARE(frame->dgCards()->model()->index(1, 7).data().toString(), QStringLiteral("2019-12-31"));

        {
            TLumoPromptScript prompts;
            QAbstractItemModel* model = frame->dgCards()->model();
            // 26 characters are one too many: the user gets one message and the first 25 stay in
            // the row, so the entry is cut and not refused.
            model->setData(model->index(0, 9), QString(26, QLatin1Char('r')));
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("备注内容长度不能超过25个字")});
            QCOMPARE(frame->mtCards()->AsString(0, QStringLiteral("remark")).size(), 25);
        }
        // Two answers because two deletions follow, and each asks for confirmation.
        TLumoPromptScript prompts({IDYES, IDYES});
        // The row comes first and the field second: this ticks row 1, which is card 12, and leaves
        // 11 and 13 after the deletion.
        frame->mtCards()->SetBoolean(1, 0, true);
        frame->acDel()->trigger();
        QCOMPARE(prompts.Messages().value(0), QStringLiteral("确认删除？"));
        QCOMPARE(RowIds(frame.get()), (QList<int>{11, 13}));
        // The title's select-all box ticks every row; deleting then empties the grid.
        frame->dgCards()->SetChecked(true);
        // Sending the title click by hand takes the place of a mouse click on the header of column
        // 0. The state of the title's box has to be set first, since the handler applies it to the
        // rows.
        emit frame->dgCards()->TitleBtnClick(0);
        QCOMPARE(frame->mtCards()->AsBoolean(1, 0), true);
        frame->acDel()->trigger();
        QCOMPARE(frame->mtCards()->RecordCount(), 0);
        // The cached ids must follow the rows, so an empty grid leaves an empty list.
        QVERIFY(frame->CachedDeviceId().isEmpty());
    }

    // Fixes the order of the checks at submit. Each step repairs the field just complained about,
    // so the next message shows which check follows: manager, manager not the applicant, length of
    // the reason, receiver, cards, phone present, phone format.
    void validationTexts() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        auto submitSays = [&](const QString& expected) {
            // A new prompt script for each call makes the comparison cover this submit alone and
            // also proves that checking stops at the first failure.
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{expected});
        };
        submitSays(QStringLiteral("表单[部门经理]不完整"));
        frame->bedtDepartmentManager()->setText(QStringLiteral("我自己"));
        // The tag is set by hand because the picker offers no row for the applicant. The rule
        // compares this id and not the displayed name.
        LumoModuleWidgets::SetTag(frame->bedtDepartmentManager(), kApplicant);
        submitSays(QStringLiteral("部门经理不能为本人"));
        {
            TModalScript script({PickUser(kManager)});
            frame->PickDepartmentManager();
        }
        // One character over the limit of 500.
        frame->mmoReasonContent()->setPlainText(QString(501, QLatin1Char('x')));
        submitSays(QStringLiteral("备注最大限制为500字以内，请减少备注内容！"));
        frame->mmoReasonContent()->setPlainText(QStringLiteral("交给王五"));
        submitSays(QStringLiteral("表单[接收人]不完整"));
        {
            TModalScript script({PickUser(kReceiver)});
            frame->PickHandler();
        }
        QCOMPARE(frame->edtHandlerPhoneNum()->text(), QStringLiteral("13900000001"));
        submitSays(QStringLiteral("表单[锁数据]不完整"));
        {
            TModalScript script({PickCards({11})});
            frame->AddCards();
        }
        frame->edtHandlerPhoneNum()->clear();
        submitSays(QStringLiteral("表单[接收人手机号]不完整"));
        // It has eleven digits like the accepted 13900000001, so the check looks at more than the
        // length.
        frame->edtHandlerPhoneNum()->setText(QStringLiteral("12900000001"));
        submitSays(QStringLiteral("手机格式不正确，请检查"));
        // None of the seven refused submits above may have reached the server.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("handcard")), 0);
    }

    // Store and submit with the decoded bodies; only a store that succeeded opens the copy window.
    void storeAndSubmit() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        FillForm(frame.get(), {11, 12});
        // A quote and a backslash at the end show that the text survives the trip: the decoded
        // body must hold exactly these two characters, neither doubled nor dropped.
        frame->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整'\\"));
        const QString formNumber = frame->edtFormNum()->text();

        // The store can fail in two ways: the server answers with a false result, which gives the
        // form's own text, or it raises an error, whose text is shown as it is. In both cases the
        // store time must stay 0, or the copy window would open for a form that was not stored.
        FServer->SetFileResult(false);
        {
            TLumoPromptScript prompts;
            frame->acStore()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存失败")});
        }
        QCOMPARE(frame->StorExecuteDateTime().Value(), 0.0);
        FServer->SetFileResult(true);
        FServer->SetFileError(QStringLiteral("服务器忙"));
        {
            TLumoPromptScript prompts;
            frame->acStore()->trigger(); // the store catches the server's failure and shows it
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("服务器忙")});
        }
        QCOMPARE(frame->StorExecuteDateTime().Value(), 0.0);
        FServer->SetFileError({});
        const TDateTime storedAt = TDateTime::FromDateTime(2026, 12, 16, 10, 0, 0);
        // A fixed clock allows an exact comparison of the store time. It is removed again right
        // after the store.
        TLumoApplyFrame::SetClock([storedAt] { return storedAt; });
        {
            TLumoPromptScript prompts;
            frame->acStore()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        }
        TLumoApplyFrame::SetClock({});
        QCOMPARE(frame->StorExecuteDateTime().Value(), storedAt.Value());
        // The frame learns its id by asking for it with the form number after the store, so the
        // query below must carry this form's type and number.
        QCOMPARE(frame->ApplyId(), TApplyFormServer::ApplyIdOf(formNumber));
        const json idQuery = FServer->LastBody(TApplyFormServer::ApiPath("getapplyidbyformnumber"));
        QCOMPARE(JsonValueText(idQuery["ApplyType"]), QString::number(atHandleApply));
        QCOMPARE(JsonValueText(idQuery["FormNumber"]), formNumber);

        json stored = FServer->LastBody(TApplyFormServer::ApiPath("handcard"));
        QCOMPARE(JsonValueText(stored["FormActionType"]), QString::number(fatTempStore));
        QCOMPARE(JsonValueText(stored["WorkFlowType"]), QString::number(wfHandCard1Apply));
        QCOMPARE(JsonValueText(stored["FormNumber"]), formNumber);
        QCOMPARE(JsonValueText(stored["Topic"]), QStringLiteral("总部/研发中心@会话用户（zhangsan）@交接锁申请"));
        // Still the time shown when the form was opened, although the store ran at 10:00 by the
        // test's clock.
        QCOMPARE(JsonValueText(stored["ApplyTime"]), QStringLiteral("2026-12-16 09:30:00"));
        QCOMPARE(JsonValueText(stored["ApplicantId"]), QString::number(kApplicant));
        QCOMPARE(JsonValueText(stored["DepartmentManager"]), QStringLiteral("李四"));
        QCOMPARE(JsonValueText(stored["DepartmentManagerId"]), QString::number(kManager));
        QCOMPARE(JsonValueText(stored["HandlerName"]), QStringLiteral("王五"));
        QCOMPARE(JsonValueText(stored["HandlerId"]), QString::number(kReceiver));
        QCOMPARE(JsonValueText(stored["HandlerPhoneNum"]), QStringLiteral("13900000001"));
        QCOMPARE(JsonValueText(stored["Reason"]), QStringLiteral("岗位调整'\\"));
        QCOMPARE(stored["CardList"].size(), std::size_t(2));
        // The second line is card 12, the one with its own state, so a CardState taken from a
        // default would show.
        const json line = stored["CardList"][1];
        QCOMPARE(JsonValueText(line["CardID"]), QStringLiteral("12"));
        QCOMPARE(JsonValueText(line["DeviceNum"]), QStringLiteral("HX-12"));
        QCOMPARE(JsonValueText(line["CardType"]), QString::number(gdtNet));
        QCOMPARE(JsonValueText(line["CardUse"]), QString::number(gduTrial));
        QCOMPARE(JsonValueText(line["CardState"]), QString::number(dstPreSale));
        QCOMPARE(JsonValueText(line["ProductCount"]), QStringLiteral("2"));

        {
            // The same frame is submitted after being stored and keeps its workflow type; for a
            // single form by an ordinary applicant just the action type changes.
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
        }
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("handcard"));
        QCOMPARE(JsonValueText(submitted["FormActionType"]), QString::number(fatSubmit));
        QCOMPARE(JsonValueText(submitted["WorkFlowType"]), QString::number(wfHandCard1Apply));
        QVERIFY(frame->Submited());
        // A submitted form is closed to changes: adding and deleting cards is locked as well as
        // filing, and copying is not open from this frame.
        for (QAction* locked : {frame->acSubmit(), frame->acStore(), frame->acAdd(), frame->acDel(), frame->acCopy()})
            QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
        QVERIFY(!frame->bedtHandler()->isEnabled());
        QVERIFY(frame->mmoReasonContent()->isReadOnly());
        TLumoPromptScript prompts;
        QVERIFY(frame->CloseQuery()); // submitted: no question
        QCOMPARE(prompts.Count(), 0);
    }

    // A refused submit must leave the form open for another try. The refusal comes first as a
    // false result and then as a raised error, and the closing question must still appear after
    // both.
    void submitFailureKeepsFormEditable() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        FillForm(frame.get(), {11});
        FServer->SetFileResult(false);
        TLumoPromptScript prompts({IDNO});
        frame->acSubmit()->trigger();
        QVERIFY(!frame->Submited());
        QVERIFY(frame->acSubmit()->isEnabled());
        // The submit catches nothing: a server failure reaches the application-wide handler.
        FServer->SetFileError(QStringLiteral("服务器忙"));
        QVERIFY_RAISED_AT_BOUNDARY(frame->acSubmit()->trigger());
        QVERIFY(!frame->CloseQuery()); // unsubmitted: asked, answered No
        // The script has been in place since the refused submit, so just the last message is
        // compared.
        QCOMPARE(prompts.Messages().last(),
                 QStringLiteral("在您关闭窗体之前，请确认当前窗体的数据是否保存！确定要关闭吗？"));
    }

    // Batch mode selects the pair of types, and the branch card manager role matters at submit
    // alone. A batch by a branch card manager is stored as wfHandCard2Apply and submitted as
    // wfHandCard4Apply, while a single one goes from wfHandCard1Apply to wfHandCard3Apply.
    void workFlowTypes_data() {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("branchManager");
        QTest::addColumn<TLumoWorkFlowType>("store");
        QTest::addColumn<TLumoWorkFlowType>("submit");
        QTest::newRow("single") << false << false << wfHandCard1Apply << wfHandCard1Apply;
        QTest::newRow("batch") << true << false << wfHandCard2Apply << wfHandCard2Apply;
        QTest::newRow("single, branch card manager") << false << true << wfHandCard1Apply << wfHandCard3Apply;
        QTest::newRow("batch, branch card manager") << true << true << wfHandCard2Apply << wfHandCard4Apply;
    }
    void workFlowTypes() {
        QFETCH(bool, batch);
        QFETCH(bool, branchManager);
        QFETCH(TLumoWorkFlowType, store);
        QFETCH(TLumoWorkFlowType, submit);
        QCOMPARE(THandCardFrame::HandCardWorkFlowType(fatTempStore, batch, branchManager), store);
        QCOMPARE(THandCardFrame::HandCardWorkFlowType(fatSubmit, batch, branchManager), submit);
    }

    // The card query's batch road, filed by a branch card manager: rows from the context, no
    // department manager, 10 at store and 19 at submit.
    void batchHandOverByBranchManager() {
        // The second role is what switches the department manager off. The field shows a fixed
        // text and is locked, and the form files manager id 0, so submitting works without that
        // pick.
        SignIn(kApplicant, {urApplior, urBranchCardManager});
        TLumoCardInfo a = BatchCard(21);
        TLumoCardInfo b = BatchCard(22);
        a.ReturnTime = b.ReturnTime = TDateTime::FromDate(2027, 1, 1);
        // The rows come from the context during creation, so no card picker is scripted.
        std::unique_ptr<THandCardFrame> frame(NewFrame(BatchContext({a, b})));
        QCOMPARE(RowIds(frame.get()), (QList<int>{21, 22}));
        QCOMPARE(frame->bedtDepartmentManager()->text(), QStringLiteral("(无)"));
        QVERIFY(!frame->bedtDepartmentManager()->isEnabled());
        {
            TModalScript script({PickUser(kReceiver)});
            frame->PickHandler();
        }
        // One script covers the store and the submit, so both messages are checked together and in
        // order.
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        QCOMPARE(JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("handcard"))["WorkFlowType"]),
                 QString::number(wfHandCard2Apply));
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("暂存成功"), QStringLiteral("提交成功")}));
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("handcard"));
        QCOMPARE(JsonValueText(submitted["WorkFlowType"]), QString::number(wfHandCard4Apply));
        QCOMPARE(JsonValueText(submitted["DepartmentManager"]), QStringLiteral("(无)"));
        QCOMPARE(JsonValueText(submitted["DepartmentManagerId"]), QStringLiteral("0"));

        // Reopening the stored batch form restores batch mode.
        std::unique_ptr<THandCardFrame> reopened(OpenStored(frame->edtFormNum()->text(), amView, 0));
        QVERIFY(reopened->IsBatchHand());
        QCOMPARE(RowIds(reopened.get()), (QList<int>{21, 22}));
    }

    // A batch card brings its own remark, however long: the form opens without a word and files
    // it whole. Only a remark the user types is held to 25 characters.
    void batchCardRemarkIsFiledWhole() {
        SignIn(kApplicant, {urApplior});
        TLumoCardInfo a = BatchCard(21);
        a.Remark = QString(30, QLatin1Char('m'));
        // Created before the frame so that a message during opening would be caught. It lives
        // through the whole test, and the later list with a single entry shows that nothing else
        // was said in between.
        TLumoPromptScript prompts;
        std::unique_ptr<THandCardFrame> frame(NewFrame(BatchContext({a, BatchCard(22)})));
        // The typing and clicking below go through real input, which needs the frame on screen.
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        QCOMPARE(prompts.Messages(), QStringList{});
        QCOMPARE(frame->mtCards()->AsString(0, QStringLiteral("remark")), a.Remark);
        TLumoDBGrid* grid = frame->dgCards();
        // Row 1 has no remark of its own, so the typed 26 characters meet the limit and 25 stay,
        // while the 30 characters of row 0 remain as they came.
        QVERIFY(LineGridInput::EnterIntoCell(grid, 1, 9, QString(26, QLatin1Char('t'))));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("备注内容长度不能超过25个字")});
        QCOMPARE(frame->mtCards()->AsString(1, QStringLiteral("remark")), QString(25, QLatin1Char('t')));
        {
            TModalScript script({PickUser(kManager), PickUser(kReceiver)});
            // Opens the pickers by the button inside each edit, which is the user's route, instead
            // of calling the frame's methods as FillForm() does.
            frame->bedtDepartmentManager()->RightButton()->trigger();
            frame->bedtHandler()->RightButton()->trigger();
            QVERIFY(script.Done());
        }
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("handcard"));
        QCOMPARE(JsonValueText(submitted["CardList"][0]["Remark"]), a.Remark);
        QCOMPARE(JsonValueText(submitted["CardList"][1]["Remark"]), QString(25, QLatin1Char('t')));
    }

    void approvalAgree() {
        const QString formNumber = FileCompleteForm(true);
        // The step's role differs from the one signed in below, so the approval buttons can appear
        // only because the list "5,100" contains 100, the id of kManager. The form waits at step
        // 2, the step it is opened for.
        FServer->SetState(formNumber, {asInApproval, QStringLiteral("5,100"), urCEO, 2});
        SignIn(kManager, {urDepartmentManager}); // named in the list, without the step's role
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amApproval, 2));
        QCOMPARE(frame->bedtHandler()->text(), QStringLiteral("王五"));
        QCOMPARE(frame->edtFormNum()->text(), formNumber);
        QVERIFY(frame->acAgree()->isVisible() && frame->acReject()->isVisible());
        // Approval mode hides the actions of the applicant, and the form's own fields are locked;
        // the approver's remark is a separate memo that stays writable.
        QVERIFY(!frame->acUse()->isVisible() && !frame->acRevoke()->isVisible() && !frame->acCopy()->isVisible());
        QVERIFY(!frame->acSubmit()->isVisible() && !frame->acStore()->isVisible() && !frame->acAdd()->isVisible());
        QVERIFY(!frame->bedtHandler()->isEnabled() && frame->mmoReasonContent()->isReadOnly());
        QCOMPARE(frame->FrameHashCode(), TApplyFormServer::ApplyIdOf(formNumber) + QStringLiteral("-2-2"));

        // A remark over 500 characters is stopped in the frame: no workflow request goes out, and
        // the button stays enabled so that the text can be shortened and sent again.
        frame->memReasonRemark()->setPlainText(QString(501, QLatin1Char('y')));
        {
            TLumoPromptScript prompts;
            frame->acAgree()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("备注最大限制为500字以内，请减少备注内容！")});
        }
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("workflow")), 0);
        QVERIFY(frame->acAgree()->isEnabled());

        frame->memReasonRemark()->setPlainText(QStringLiteral("同意交接"));
        TLumoSessionManager::Instance()->SetUserName(QStringLiteral("李四"));
        {
            TLumoPromptScript prompts;
            frame->acAgree()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        }
        const json step = FServer->LastBody(TApplyFormServer::ApiPath("workflow"));
        QCOMPARE(JsonValueText(step["ApplyType"]), QString::number(atHandleApply));
        QCOMPARE(JsonValueText(step["ApplyId"]), TApplyFormServer::ApplyIdOf(formNumber));
        QCOMPARE(JsonValueText(step["UserId"]), QString::number(kManager)); // the signed-in user
        // The type the form was submitted with is sent back with the step, as is the step number
        // the frame was opened for.
        QCOMPARE(JsonValueText(step["WorkFlowType"]), QString::number(wfHandCard1Apply));
        QCOMPARE(JsonValueText(step["Remark"]), QStringLiteral("同意交接"));
        QCOMPARE(JsonValueText(step["Action"]), QString::number(atAgree));
        QCOMPARE(JsonValueText(step["ApproverNum"]), QStringLiteral("2"));
        // A successful step cannot be repeated from this frame, and closing it asks no question.
        QVERIFY(!frame->acAgree()->isEnabled() && !frame->acReject()->isEnabled());
        QVERIFY(frame->memReasonRemark()->isReadOnly());
        TLumoPromptScript prompts;
        QVERIFY(frame->CloseQuery());
        QCOMPARE(prompts.Count(), 0);
    }

    void approvalRejectAndOtherStep() {
        const QString formNumber = FileCompleteForm(true);
        // With an empty approver list the role alone decides, and it matches the user signed in
        // below.
        FServer->SetState(formNumber, {asInApproval, QString(), urDepartmentManager, 2});
        SignIn(kManager, {urDepartmentManager});
        // Opened for another step: no approval action although the role matches.
        std::unique_ptr<THandCardFrame> other(OpenStored(formNumber, amApproval, 1));
        QVERIFY(!other->acAgree()->isVisible() && !other->acReject()->isVisible());

        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amApproval, 2));
        // The server's reason is shown unchanged and the button stays enabled, so the second try
        // below can use the same frame.
        FServer->SetWorkFlowReply(false, QStringLiteral("该表单已被他人处理"));
        {
            TLumoPromptScript prompts;
            frame->acReject()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("该表单已被他人处理")});
        }
        QVERIFY(frame->acReject()->isEnabled());
        FServer->SetWorkFlowReply(true);
        TLumoPromptScript prompts;
        frame->acReject()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        QCOMPARE(JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("workflow"))["Action"]),
                 QString::number(atReject));
    }

    void useAtTheApplicantStep() {
        const QString formNumber = FileCompleteForm(true);
        // A step that waits for the applicant role offers acUse beside agreeing; the step in
        // approvalAgree(), with another role, does not show it.
        FServer->SetState(formNumber, {asInApproval, QString(), urApplior, 3});
        SignIn(kReceiver, {urApplior});
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amApproval, 3));
        QVERIFY(frame->acUse()->isVisible() && frame->acAgree()->isVisible());
        TLumoPromptScript prompts;
        frame->acUse()->trigger();
        QCOMPARE(JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("workflow"))["Action"]),
                 QString::number(atUse));
    }

    void viewRevokeThenCopy() {
        const QString formNumber = FileCompleteForm(true);
        FServer->SetState(formNumber, {asInApproval, QString(), urDepartmentManager, 1});
        // With the form at step 1 and the limit at 2 the applicant may revoke. init() does not
        // restore this limit, so it stays for the tests that follow.
        FServer->SetRevokeLimit(2);
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amView, 0));
        QVERIFY(frame->acRevoke()->isVisible());
        // While the form is in approval, copying is shown but locked; the successful revoke below
        // unlocks it.
        QVERIFY(frame->acCopy()->isVisible() && !frame->acCopy()->isEnabled());
        QVERIFY(frame->acWorkFlow()->isVisible());
        QVERIFY(!frame->acAgree()->isVisible() && !frame->acSubmit()->isVisible());
        QCOMPARE(
            JsonValueText(FServer->LastBody(TApplyFormServer::ApiPath("getrevokeroleapprovalnum"))["WorkFlowType"]),
            QString::number(wfHandCard1Apply));
        {
            TLumoPromptScript prompts;
            frame->acRevoke()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("撤回成功")});
        }
        const json revoke = FServer->LastBody(TApplyFormServer::ApiPath("revokeapplyform"));
        QCOMPARE(JsonValueText(revoke["UserId"]), QString::number(kApplicant));
        QCOMPARE(JsonValueText(revoke["ApplyId"]), TApplyFormServer::ApplyIdOf(formNumber));
        QCOMPARE(JsonValueText(revoke["ApplyType"]), QString::number(atHandleApply));
        QVERIFY(!frame->acRevoke()->isEnabled());
        QVERIFY(frame->acCopy()->isEnabled());

        // The service keeps its requests across tests, so the difference is checked and not the
        // total.
        const qsizetype before = FService->DetailRequests().size();
        frame->acCopy()->trigger();
        QCOMPARE(FService->DetailRequests().size(), before + 1);
        const auto& request = FService->DetailRequests().last();
        QCOMPARE(request.Title, GetApplyTypeName(atHandleApply, 0));
        QVERIFY(request.FrameClass == TBaseFrameClass::Of<THandCardFrame>());
        auto* copy = qobject_cast<THandCardFrame*>(request.Frame.data());
        QVERIFY(copy);
        // The copy's context still names the old form, which supplies the contents, while aemNew
        // makes the frame take a new form number.
        auto* context = copy->ContextAs<THandCardFrameContext>();
        QVERIFY(context && context->FreeOnRelease());
        QCOMPARE(context->ApplyMode(), amEdit);
        QCOMPARE(context->ApplyEditMode(), aemNew);
        QCOMPARE(context->ApprovalNum(), 1);
        QCOMPARE(context->ApplyId(), TApplyFormServer::ApplyIdOf(formNumber));
        // This frame was opened by the form service and not by NewFrame(), so the test has to run
        // UpdateUI() itself before the fields can be checked.
        copy->UpdateUI();
        QVERIFY(copy->edtFormNum()->text() != formNumber); // a new number for the copy
        QCOMPARE(copy->bedtHandler()->text(), QStringLiteral("王五"));
        QVERIFY(!copy->acCopy()->isVisible());
    }

    void failedRevokeOfRejectedFormEnablesCopy() {
        const QString formNumber = FileCompleteForm(true);
        // The form is still in approval when it is opened, which is what offers the revoke. The
        // state changes to rejected afterwards, as if an approver had acted in the meantime.
        FServer->SetState(formNumber, {asInApproval, QString(), urDepartmentManager, 1});
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amView, 0));
        FServer->SetRevokeReply(false, QStringLiteral("表单已被驳回"));
        FServer->SetState(formNumber, {asApprovalReject, QString(), urDepartmentManager, 0});
        TLumoPromptScript prompts;
        frame->acRevoke()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("表单已被驳回")});
        // The revoke failed, yet the form is back with the applicant, so the actions end up as
        // after a successful one: copy on, revoke off.
        QVERIFY(frame->acCopy()->isEnabled());
        QVERIFY(!frame->acRevoke()->isEnabled());
    }

    void viewOfOtherUsersForm() {
        const QString formNumber = FileCompleteForm(true);
        FServer->SetState(formNumber, {asApprovalReject, QString(), urDepartmentManager, 0});
        SignIn(kManager, {urDepartmentManager});
        // Counted just before opening, so that just the queries of this frame matter. For another
        // user's form the limit must not even be asked.
        const int limitQueries = FServer->Count(TApplyFormServer::ApiPath("getrevokeroleapprovalnum"));
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amView, 0));
        QVERIFY(!frame->acRevoke()->isVisible() && !frame->acCopy()->isVisible());
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getrevokeroleapprovalnum")), limitQueries);
    }

    // A temp-stored form reopened for editing copies only within 10 s after a store in that frame.
    void copyWindowOfTempStoredForm() {
        // The store happens in a frame that is gone when this returns. The reopened frame has no
        // store time of its own, so its first copy is refused.
        const QString formNumber = FileCompleteForm(false);
        FServer->SetState(formNumber, {aptTempStore, QString(), urApplior, 0});
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amEdit, 0, aemRemain));
        QCOMPARE(frame->edtFormNum()->text(), formNumber);
        QVERIFY(frame->acCopy()->isVisible());
        const qsizetype before = FService->DetailRequests().size();
        TLumoPromptScript prompts;
        frame->acCopy()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请您在复制流程前先暂存！")});

        const TDateTime t0 = TDateTime::FromDateTime(2026, 12, 16, 11, 0, 0);
        TDateTime now = t0;
        // The clock reads the local variable by reference, so assigning to it moves the time. It
        // must be removed before the variable goes out of scope.
        TLumoApplyFrame::SetClock([&now] { return now; });
        frame->acStore()->trigger();
        // The value counts days, so 9.0 / 86400.0 is nine seconds. Nine is inside the window and
        // eleven outside, which keeps both clear of rounding at exactly ten.
        now = TDateTime(t0.Value() + 9.0 / 86400.0);
        frame->acCopy()->trigger();
        QCOMPARE(FService->DetailRequests().size(), before + 1);
        now = TDateTime(t0.Value() + 11.0 / 86400.0);
        frame->acCopy()->trigger();
        TLumoApplyFrame::SetClock({});
        QCOMPARE(FService->DetailRequests().size(), before + 1);
        // The copy at nine seconds adds no message, so the list holds the refusals before and
        // after it with the store's message between them.
        QCOMPARE(prompts.Messages(),
                 (QStringList{QStringLiteral("请您在复制流程前先暂存！"), QStringLiteral("暂存成功"),
                              QStringLiteral("请您在复制流程前先暂存！")}));
    }

    void workFlowDiagramOfTheForm() {
        const QString formNumber = FileCompleteForm(true);
        FServer->SetState(formNumber, {asInApproval, QString(), urDepartmentManager, 2});
        // The rows are given as steps 2, 1, 3 to show that the frame sorts them, and some lack
        // fields, which it has to accept.
        FServer->SetWorkFlowRows(
            json::array({{{"WorkFlowNum", 2},
                          {"NodeFlag", 1},
                          {"RoleName", "部门经理"},
                          {"UserName", ""},
                          {"ActionName", ""},
                          {"ActionResult", 0}},
                         {{"WorkFlowNum", 1},
                          {"NodeFlag", 0},
                          {"RoleName", "申请人"},
                          {"UserName", "会话用户"},
                          {"ActionName", "提交"},
                          {"ActionResult", 1},
                          {"Remark", "请审批"}},
                         {{"WorkFlowNum", 3}, {"NodeFlag", 2}, {"RoleName", ""}, {"UserName", ""}}}),
            2, QStringLiteral("李四;赵六;钱七"));
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(OpenStored(formNumber, amView, 0));
        // The diagram is modal, so its checks run inside the step while it is open, and the step
        // has to confirm it for the triggered action to return.
        TModalScript script({[](TBaseFrame* shown) {
            auto* diagram = qobject_cast<TWorkFlowFrame*>(shown);
            QVERIFY(diagram);
            QCOMPARE(diagram->StepDatas().size(), 3);
            QCOMPARE(diagram->StepDatas()[0].NodeFlag, ssBegin); // sorted by num
            QCOMPARE(diagram->mtWorkFlow()->RecordCount(), 2);   // the end row has no role
            // Index 1 is the waiting step after sorting. Its three names are cut to the first two
            // followed by a suffix.
            QCOMPARE(diagram->ExtendUserName(1), QStringLiteral("李四;赵六等"));
            const QAbstractItemModel* model = diagram->dgWorkFlow()->model();
            // The finished first step keeps the default colour; the waiting one below is
            // highlighted.
            QVERIFY(!model->index(0, 1).data(Qt::ForegroundRole).isValid());
            QCOMPARE(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), TWorkFlowFrame::PendingRowColor);
            diagram->acConfirm()->trigger();
        }});
        frame->acWorkFlow()->trigger();
        QVERIFY(script.Done());
        const json query = FServer->LastBody(TApplyFormServer::ApiPath("getworkflow"));
        QCOMPARE(JsonValueText(query["ApplyType"]), QString::number(atHandleApply));
        QCOMPARE(JsonValueText(query["ApplyId"]), TApplyFormServer::ApplyIdOf(formNumber));
        QCOMPARE(JsonValueText(query["WorkFlowType"]), QString::number(wfHandCard1Apply));
    }

    void closeQuestionOfNewForm() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        // The first answer keeps the form open and the second lets it close. The count of two
        // shows that the question is put again after a No.
        TLumoPromptScript prompts({IDNO, IDYES});
        QVERIFY(!frame->CloseQuery());
        QVERIFY(frame->CloseQuery());
        QCOMPARE(prompts.Count(), 2);
    }

    // A double click on a row's product count shows that card's products; a refused list shows nothing.
    void productsOfARowCard() {
        SignIn(kApplicant, {urApplior});
        std::unique_ptr<THandCardFrame> frame(NewFrame());
        {
            TModalScript script({PickCards({11, 12})});
            frame->AddCards();
        }
        const QByteArray path = TApplyFormServer::OlderPath("data/products");
        QList<int> shown;
        // The hook runs once the overlay is shown, notes how many products it lists and confirms
        // it. It refers to a local list, so the previous hook is put back before the test ends.
        const auto previous = TModalFrame::SetShownHook([&shown](TModalFrame* overlay) {
            auto* view = qobject_cast<TProductDataViewFrame*>(overlay->Frame());
            QVERIFY(view);
            shown << view->mtProduct()->RecordCount();
            view->acConfirm()->trigger();
        });
        // The table's field index also serves as the grid column in the signals below.
        const int productColumn = frame->mtCards()->FieldByName(QStringLiteral("product_count"));
        FServer->AnswerTransport(
            path, {{"Result", true},
                   {"Products", json::array({{{"ID", 7}, {"ProductName", "计价软件"}, {"ProductCode", "JJ"}}})}});
        // Row 1 is card 12, so the request must ask for "12" by card id. The double click one
        // column to the left must ask nothing.
        emit frame->dgCards()->doubleClicked(frame->dgCards()->model()->index(1, productColumn));
        QCOMPARE(JsonValueText(FServer->LastBody(path)["Match"]), QStringLiteral("12"));
        QCOMPARE(JsonValueText(FServer->LastBody(path)["Method"]), QString::number(int(pmCardId)));
        emit frame->dgCards()->doubleClicked(frame->dgCards()->model()->index(1, productColumn - 1));
        // From here on the server refuses the list: the call for row 0 still sends its request but
        // opens no window.
        FServer->AnswerTransport(path, {{"Result", false}});
        frame->ShowCardProducts(0);
        frame->ShowCardProducts(5); // no such row: nothing asked
        TModalFrame::SetShownHook(previous);
        // Two requests, the first double click and the refused call, but a single window, which
        // listed one product.
        QCOMPARE(FServer->Count(path), 2);
        QCOMPARE(shown, QList<int>{1});
    }

    // The form can be reached in three ways that must agree: the class by its apply type, the
    // context made for that type, and the entry in the menu group. Group and item are looked up by
    // their displayed names, so renaming either breaks the lookup here.
    void registration() {
        QVERIFY(ApplyFrameClass(atHandleApply) == TBaseFrameClass::Of<THandCardFrame>());
        // The main frame's deep link finds the kind with its own context.
        std::unique_ptr<TBaseApplyFrameContext> context(
            NewApplyFrameContext(atHandleApply, 0, QString(), amView, 0, aemRemain));
        QVERIFY(dynamic_cast<THandCardFrameContext*>(context.get()));
        const TLumoFrameClassGroup* group =
            TLumoFrameClassManager::Instance()->FindGroup(QStringLiteral("工作流—锁授权"));
        QVERIFY(group);
        const TLumoFrameClassItem* item = group->FindItem(QStringLiteral("交接锁申请"));
        QVERIFY(item);
        QCOMPARE(item->FrameClassInfo().Order, 8);
        QCOMPARE(item->FrameClassInfo().RightBit, 18);
        QCOMPARE(item->FrameClassInfo().ImageIndex, 8);
        QVERIFY(item->FrameClass() == TBaseFrameClass::Of<THandCardFrame>());
    }
};

// Supplies the QApplication the widgets need and runs the test slots in the order of their
// declaration. The include below it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestHandCardFram)
#include "tst_HandCardFram.moc"
