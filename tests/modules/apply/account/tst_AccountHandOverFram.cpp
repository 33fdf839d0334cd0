/*
 * Checks the account hand-over form from opening to approval against the test server held by the
 * shared bench. Helpers build numbered accounts, put them in a context and open the form either as
 * a new batch or from a stored number; scripted answers stand in for pickers and prompts. Tests
 * then read the grid, the messages shown and the request bodies the server recorded. The signed-in
 * user is shared state, so a test signs in before it opens a form, and again after
 * FileCompleteForm, which leaves the applicant signed in.
 */
#include "AccountFormTest.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/mainwindow/MainFram.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAction>
#include <QLineEdit>

using namespace AccountFormTest;

namespace {

// Every field carries n, so a row or a request can be traced to its account: Batch(2) gives CH-2,
// G-2, C-2 and a ProductCount of 2. The default type is an overseas enterprise account.
TLumoAuthAccount Batch(int n, int licenseType = ltGlobalCustomer) {
    TLumoAuthAccount account;
    account.ChannelCustomerId = QStringLiteral("CH-%1").arg(n);
    account.CustomerName = QStringLiteral("客户%1").arg(n);
    account.AdminName = QStringLiteral("管理员%1").arg(n);
    account.AdminGlobalId = QStringLiteral("G-%1").arg(n);
    account.CustomerId = QStringLiteral("C-%1").arg(n);
    account.LicenseType = licenseType;
    account.ProductCount = n;
    return account;
}

// The same account as Batch(n) in the type the picker exchanges. The field names differ,
// ChannelCustomerId there being AccountId here, but both show as CH-n in the grid.
TLumoAccountInfo Account(int n, int licenseType = ltGlobalCustomer) {
    TLumoAccountInfo account;
    account.AccountId = QStringLiteral("CH-%1").arg(n);
    account.AccountName = QStringLiteral("客户%1").arg(n);
    account.AdminAccount = QStringLiteral("管理员%1").arg(n);
    account.AdminAccountId = QStringLiteral("G-%1").arg(n);
    account.CustomerId = QStringLiteral("C-%1").arg(n);
    account.AdminType = licenseType;
    account.ProductCount = n;
    return account;
}

// Returns the account ids in row order and checks the numbering on the way: num has to be row + 1.
// A wrong number adds an extra entry, so the caller's comparison fails. Rows numbered 1 and 3
// would give CH-1, CH-2, numbering broken.
QStringList RowIds(const TAccountHandOverFrame* frame) {
    QStringList ids;
    for (int row = 0; row < frame->mtAccountHandOver()->RecordCount(); ++row) {
        ids << frame->mtAccountHandOver()->AsString(row, QStringLiteral("channel_customer_id"));
        if (frame->mtAccountHandOver()->AsInteger(row, QStringLiteral("num")) != row + 1)
            ids << QStringLiteral("numbering broken");
    }
    return ids;
}

} // namespace

class TestAccountHandOverFram : public QObject {
    Q_OBJECT
    TAccountFormBench FBench;
    // Borrowed from FBench, set once it has started and not to be used after Stop.
    TApplyFormServer* FServer = nullptr;

    // The frame comes back as a bare pointer and the callers wrap it in a unique_ptr. Without a
    // context it opens an empty new form, as validationOrder needs.
    TAccountHandOverFrame* NewFrame(TAccountHandOverFrameContext* context = nullptr) {
        return FBench.NewFrame<TAccountHandOverFrame>(context);
    }
    // Opens the form as the account list does for a hand-over of several accounts, with the
    // accounts already in the context.
    TAccountHandOverFrame* BatchFrame(const QList<TLumoAuthAccount>& accounts) {
        // A batch opens a new form whatever mode the context names.
        auto* context = new TAccountHandOverFrameContext(QStringLiteral("X"), amView, 3, aemRemain);
        context->SetFreeOnRelease(true);
        context->SetIsBatchHand(true);
        context->SetBatchHandAccounts(accounts);
        return NewFrame(context);
    }
    // Opens a form by its number, which ApplyIdOf turns into the id the context wants. A number
    // the server does not know is allowed and makes the load fail.
    TAccountHandOverFrame* OpenStored(const QString& formNumber, TLumoApplyMode mode, int approvalNum = 0) {
        auto* context =
            new TAccountHandOverFrameContext(TApplyFormServer::ApplyIdOf(formNumber), mode, approvalNum, aemRemain);
        context->SetFreeOnRelease(true);
        return NewFrame(context);
    }
    // Files a valid form and returns its number for OpenStored. Row 0 is the overseas account CH-1
    // and row 1 the domestic account CH-2, a mix productsOfAnAccount relies on. Callers have to
    // sign in again if they want to act as anyone but the applicant.
    QString FileCompleteForm() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(BatchFrame({Batch(1), Batch(2, ltLocalCustomer)}));
        TModalScript script({PickUser(kManager, QStringLiteral("李四")), PickUser(kReceiver, QStringLiteral("王五"))});
        frame->PickDepManager();
        frame->PickReceiver();
        TLumoPromptScript prompts;
        frame->acSubmit()->trigger();
        // The number is read after submitting and before the unique_ptr destroys the frame.
        return frame->edtFormNum()->text();
    }

private slots:
    void initTestCase() {
        FBench.Start();
        FServer = FBench.Server();
    }
    void cleanupTestCase() { FBench.Stop(); }
    // Qt Test runs this before each test function and each data row, so request counts start from
    // zero and an error set by one test does not reach the next.
    void init() {
        FServer->ClearRequests();
        FServer->SetFileResult(true);
        FServer->SetFileError({});
    }

    // A stored form the server does not hand out is marked failed in every mode that loads one,
    // as every kind's is, so the main window opens no blank tab with live actions for it.
    void refusedLoadMarksTheFormFailed_data() {
        QTest::addColumn<int>("mode");
        // The mode travels as an int, a type QFETCH handles without registration, and is cast back
        // where the form is opened.
        QTest::newRow("edit") << int(amEdit);
        QTest::newRow("approval") << int(amApproval);
        QTest::newRow("view") << int(amView);
    }
    void refusedLoadMarksTheFormFailed() {
        QFETCH(int, mode);
        const QString stored = FileCompleteForm();
        SignIn(kManager);
        {
            // The counterpart first: a form that does exist loads in the same mode with no failure
            // mark. Without it, a frame that marked every load as failed would pass.
            std::unique_ptr<TAccountHandOverFrame> frame(OpenStored(stored, TLumoApplyMode(mode), 1));
            QCOMPARE(frame->property(LoadFailureProperty).toString(), QString());
            QCOMPARE(frame->edtFormNum()->text(), stored);
        }
        // Only the form number differs from the load above, so the mark can come from nothing but
        // the refused load.
        std::unique_ptr<TAccountHandOverFrame> frame(OpenStored(QStringLiteral("ZH-UNKNOWN"), TLumoApplyMode(mode), 1));
        QCOMPARE(frame->property(LoadFailureProperty).toString(), QStringLiteral("表单加载失败"));
        QCOMPARE(frame->mtAccountHandOver()->RecordCount(), 0);
        // Opened as the mailbox and the form query open it: the main window says so, no tab.
        std::unique_ptr<TMainFrame> main(CreateFrame<TMainFrame>());
        auto* context = new TAccountHandOverFrameContext(TApplyFormServer::ApplyIdOf(QStringLiteral("ZH-UNKNOWN")),
                                                         TLumoApplyMode(mode), 1, aemRemain);
        context->SetFreeOnRelease(true);
        TLumoPromptScript prompts;
        // The main window is given the frame class and the context, not a finished frame, so it
        // has to notice the failed load itself.
        main->EnterDetailFrame(TBaseFrameClass::Of<TAccountHandOverFrame>(), QStringLiteral("交接客户账号"), context);
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("表单加载失败")});
        // The one page left is not a hand-over form, since Frames() has to be empty as well.
        QCOMPARE(main->advPageList()->count(), 1);
        QVERIFY(main->Frames().empty());
    }

    void batchOpensNewForm() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(BatchFrame({Batch(1), Batch(2), Batch(3)}));
        // The context named amView, step 3 and the id X, yet the accounts in it must win and give
        // amNew.
        QCOMPARE(frame->ApplyMode(), amNew);
        QCOMPARE(RowIds(frame.get()), (QStringList{"CH-1", "CH-2", "CH-3"}));
        // Column 0 is the tick that acDel goes by, so fresh rows must start unticked.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!frame->mtAccountHandOver()->AsBoolean(row, 0));
        // The topic is put together as department path, applicant with login, and form kind,
        // joined by @.
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/研发中心@会话用户（zhangsan）@交接客户账号"));
        QCOMPARE(frame->edtApplicant()->text(), QStringLiteral("会话用户"));
        // isHidden asks whether the panel itself was hidden. isVisible would also be false merely
        // because the parent window is not shown.
        QVERIFY(frame->pnlMemApplyReason()->isHidden() && frame->pnlLblApplyRemark()->isHidden());
        QCOMPARE(frame->memApplyRemark()->TextHint(), QStringLiteral("请输入少于200字的内容"));
        // Column 7 shows the licence type as text, here the one for ltGlobalCustomer, the default
        // in Batch.
        QCOMPARE(frame->dgAccountHandOver()->model()->index(0, 7).data().toString(),
                 QStringLiteral("国外企业云账号授权"));
    }

    // Cancelling the picker must change nothing, confirming must extend the list, and deleting
    // must keep the remarks of the rows that stay.
    void pickerCancelKeepsListConfirmAppends() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(BatchFrame({Batch(1)}));
        QList<TLumoAccountInfo> offered;
        {
            // The trailing false makes the answer a cancel. Account(9) is still put into the
            // context, so the test would see CH-9 if the form read the selection without looking
            // at the result.
            TModalScript script({Answer<TSelectAccountContext>(
                [&offered](TSelectAccountContext& c) {
                    offered = c.SelectedAccount();
                    c.SetSelectedAccount({Account(9)});
                },
                false)});
            frame->AddAccounts();
        }
        QCOMPARE(offered.size(), 1); // the chosen accounts go in, so the picker leaves them out
        QCOMPARE(RowIds(frame.get()), QStringList{"CH-1"});
        {
            // The confirmed selection holds the accounts handed in plus two new ones: CH-1 comes
            // back along with CH-4 and CH-5 and must still appear only once.
            TModalScript script({Answer<TSelectAccountContext>([](TSelectAccountContext& c) {
                c.SetSelectedAccount(c.SelectedAccount() + QList<TLumoAccountInfo>{Account(4), Account(5)});
            })});
            frame->AddAccounts();
        }
        QCOMPARE(RowIds(frame.get()), (QStringList{"CH-1", "CH-4", "CH-5"}));
        // A remark typed into a row is taken back into the list when rows are deleted.
        frame->mtAccountHandOver()->SetText(2, 9, QStringLiteral("保留"));
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        // Ticks row 1, which is CH-4. Once it is deleted, CH-5 moves from row 2 to row 1 and has
        // to bring its remark along.
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccountHandOver(), 1, 0));
        // The deletion asks first, and IDYES is the answer the script gives.
        TLumoPromptScript prompts({IDYES});
        frame->acDel()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("确认删除？")});
        QCOMPARE(RowIds(frame.get()), (QStringList{"CH-1", "CH-5"}));
        // The remark was written to the grid's table only, so finding it in SelectedAccounts
        // proves it was copied back.
        QCOMPARE(frame->SelectedAccounts().last().Remark, QStringLiteral("保留"));
    }

    // A remark typed into a row stays with its account while others are added and deleted.
    void typedRemarkKeptThroughAddAndDelete() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(BatchFrame({Batch(1), Batch(2), Batch(3)}));
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        constexpr int colRemark = 9;
        // Row 2 is CH-3. The remark goes in through the grid's cell, unlike the direct SetText in
        // the test above.
        QVERIFY(LineGridInput::TypeIntoCell(frame->dgAccountHandOver(), 2, colRemark, QStringLiteral("保留")));
        {
            TModalScript script({Answer<TSelectAccountContext>([](TSelectAccountContext& c) {
                c.SetSelectedAccount(c.SelectedAccount() + QList<TLumoAccountInfo>{Account(4)});
            })});
            // The button is clicked rather than the method called, so its link to the add action
            // is covered too.
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAdd"));
        }
        QCOMPARE(RowIds(frame.get()), (QStringList{"CH-1", "CH-2", "CH-3", "CH-4"}));
        QCOMPARE(frame->mtAccountHandOver()->AsString(2, colRemark), QStringLiteral("保留"));
        QVERIFY(LineGridInput::EnterIntoCell(frame->dgAccountHandOver(), 3, colRemark, QStringLiteral("新增")));
        // Ticks CH-1. Deleting it moves CH-3 from row 2 to row 1 and CH-4 from row 3 to row 2, so
        // a remark kept by row number would end up on the wrong account.
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccountHandOver(), 0, 0));
        TLumoPromptScript prompts({IDYES});
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnDel"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("确认删除？")});
        QCOMPARE(RowIds(frame.get()), (QStringList{"CH-2", "CH-3", "CH-4"}));
        QStringList remarks;
        for (const TLumoAccountInfo& account : frame->SelectedAccounts())
            remarks << account.Remark;
        // In the list's order CH-2, CH-3, CH-4: the first was never given a remark and must stay
        // empty.
        QCOMPARE(remarks, (QStringList{QString(), QStringLiteral("保留"), QStringLiteral("新增")}));
        QCOMPARE(frame->mtAccountHandOver()->AsString(1, colRemark), QStringLiteral("保留"));
        // Adding again rebuilds the rows from the list: the remarks stay.
        {
            TModalScript script({Answer<TSelectAccountContext>([](TSelectAccountContext& c) {
                c.SetSelectedAccount(c.SelectedAccount() + QList<TLumoAccountInfo>{Account(5)});
            })});
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAdd"));
        }
        // CH-4 is still at row 2 and CH-3 at index 1, because CH-5 is added at the end.
        QCOMPARE(frame->mtAccountHandOver()->AsString(2, colRemark), QStringLiteral("新增"));
        QCOMPARE(frame->SelectedAccounts().at(1).Remark, QStringLiteral("保留"));
    }

    // Submitting stops at the first thing wrong, so each step mends one complaint and expects the
    // next: apply time, accounts, manager missing, manager is the applicant, receiver missing.
    void validationOrder() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(NewFrame());
        // Each call gets a new prompt script, so only the message of this one submit is compared.
        // A mismatch returns from the lambda alone; the test is marked failed while the later
        // steps still run.
        auto submitSays = [&](const QString& expected) {
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{expected});
        };
        // The time is kept to be put back. Accounts, manager and receiver are missing at this
        // point too, so the message shows that the time is checked first.
        const QString applyTime = frame->edtApplyTime()->text();
        frame->edtApplyTime()->clear();
        submitSays(QStringLiteral("数据校验错误，请重新登录"));
        frame->edtApplyTime()->setText(applyTime);
        submitSays(QStringLiteral("账户数据不能为空"));
        {
            TModalScript script(
                {Answer<TSelectAccountContext>([](TSelectAccountContext& c) { c.SetSelectedAccount({Account(1)}); })});
            frame->AddAccounts();
        }
        submitSays(QStringLiteral("请选择部门经理"));
        frame->bedtDepManager()->setText(QStringLiteral("我"));
        // The tag holds the chosen user's id. The text above is not the applicant's name, so it is
        // the tag that makes this the applicant's own choice.
        LumoModuleWidgets::SetTag(frame->bedtDepManager(), kApplicant);
        submitSays(QStringLiteral("部门经理不能为本人"));
        {
            TModalScript script({PickUser(kManager, QStringLiteral("李四"))});
            frame->PickDepManager();
        }
        submitSays(QStringLiteral("请选择接收人"));
        // None of the refused submits may have sent a form to the server.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("accounthandover")), 0);
    }

    // One form is stored, refused by the server, then submitted. The stored body has ApplyStateId
    // 0 and the submitted one 1.
    void storeAndSubmitBodies() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountHandOverFrame> frame(BatchFrame({Batch(1), Batch(2)}));
        TModalScript script({PickUser(kManager, QStringLiteral("李四")), PickUser(kReceiver, QStringLiteral("王五"))});
        frame->PickDepManager();
        frame->PickReceiver();
        frame->memApplyRemark()->setPlainText(QStringLiteral("离职交接"));
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("accounthandover"));
        QCOMPARE(Field(stored, "FormActionType"), QString::number(fatTempStore));
        QCOMPARE(Field(stored, "WorkFlowType"), QString::number(wfAccountHandOver));
        QCOMPARE(Field(stored, "ApplyStateId"), QStringLiteral("0"));
        QCOMPARE(Field(stored, "RecieverId"), QString::number(kReceiver));
        QCOMPARE(Field(stored, "RecieverName"), QStringLiteral("王五"));
        QCOMPARE(Field(stored, "DepManagerId"), QString::number(kManager));
        QCOMPARE(Field(stored, "Reason"), QStringLiteral("离职交接"));
        QCOMPARE(Field(stored, "CreateTime"), QStringLiteral("2026-12-16 09:30:00"));
        QCOMPARE(stored["AccountList"].size(), std::size_t(2));
        // The batch gave this value as AdminGlobalId, so the check covers the conversion to the
        // account type that is sent.
        QCOMPARE(Field(stored["AccountList"][1], "AdminAccountId"), QStringLiteral("G-2"));
        // After storing, the frame holds the id that belongs to its number.
        QCOMPARE(frame->ApplyId(), TApplyFormServer::ApplyIdOf(frame->edtFormNum()->text()));
        // The server refuses one submit with its own text, which the form must show. The error is
        // cleared before the next try, and that try succeeds only if the failure left the form
        // open for submitting.
        FServer->SetFileError(QStringLiteral("服务器忙"));
        frame->acSubmit()->trigger();
        FServer->SetFileError({});
        frame->acSubmit()->trigger();
        QCOMPARE(prompts.Messages(),
                 (QStringList{QStringLiteral("暂存成功"), QStringLiteral("服务器忙"), QStringLiteral("提交成功")}));
        QCOMPARE(Field(FServer->LastBody(TApplyFormServer::ApiPath("accounthandover")), "ApplyStateId"),
                 QStringLiteral("1"));
        // Submitting closes the form for input: adding, the manager and the remark are disabled,
        // and the tick column disappears since nothing can be deleted any more.
        QVERIFY(!frame->acAdd()->isEnabled() && !frame->bedtDepManager()->isEnabled());
        QVERIFY(!frame->memApplyRemark()->isEnabled());
        QVERIFY(frame->dgAccountHandOver()->isColumnHidden(0));
    }

    void agreeAtReceiverStepTakesIntoUse_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("action");
        // The same agree button sends atUse when the step's role is urHander and atAgree when it
        // is urDepartmentManager.
        QTest::newRow("receiver's step") << int(urHander) << int(atUse);
        QTest::newRow("manager's step") << int(urDepartmentManager) << int(atAgree);
    }
    void agreeAtReceiverStepTakesIntoUse() {
        QFETCH(int, role);
        QFETCH(int, action);
        const QString formNumber = FileCompleteForm();
        // Puts the stored form at step 2 with the receiver as approver in both rows. Only the role
        // changes, so a different action can come from the role alone.
        FServer->SetState(formNumber, {asInApproval, QString::number(kReceiver), role, 2});
        // The session's own role is urApplior in both rows, so the action cannot be taken from it.
        SignIn(kReceiver, {urApplior});
        std::unique_ptr<TAccountHandOverFrame> frame(OpenStored(formNumber, amApproval, 2));
        QCOMPARE(frame->btnReceiver()->text(), QStringLiteral("王五"));
        // The action atUse has no button of its own here: acUse stays hidden and acAgree stands
        // for both.
        QVERIFY(frame->acAgree()->isVisible() && !frame->acUse()->isVisible());
        QVERIFY(frame->pnlOpetateGridTool()->isHidden());
        frame->memApplyRemark()->setPlainText(QStringLiteral("收到"));
        TLumoPromptScript prompts;
        frame->acAgree()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")});
        const json step = FServer->LastBody(TApplyFormServer::ApiPath("workflow"));
        QCOMPARE(Field(step, "Action"), QString::number(action));
        // The number sent is the step the form was opened with.
        QCOMPARE(Field(step, "ApproverNum"), QStringLiteral("2"));
        QCOMPARE(Field(step, "Remark"), QStringLiteral("收到"));
        // Both answers are disabled after one is given, so the same step cannot be answered twice
        // from this form.
        QVERIFY(!frame->acAgree()->isEnabled() && !frame->acReject()->isEnabled());
    }

    void productsOfAnAccount() {
        const QString formNumber = FileCompleteForm();
        FServer->SetState(formNumber, {asApprovalCompleted, QString(), urApplior, 0});
        SignIn(kManager, {urDepartmentManager});
        std::unique_ptr<TAccountHandOverFrame> frame(OpenStored(formNumber, amView));
        QVERIFY(!frame->acRevoke()->isVisible() && !frame->acCopy()->isVisible()); // not the owner
        QVERIFY(frame->ProductCellActive(0));
        QVERIFY(!frame->ProductCellActive(1)); // a domestic enterprise account offers nothing
        // The cell is blank although Batch(2) carries a ProductCount of 2.
        QCOMPARE(frame->dgAccountHandOver()->model()->index(1, 6).data().toString(), QString());
        FServer->SetAccountProducts(json::array({{{"ProductCode", "P1"}, {"ProductName", "产品"}, {"FloatCount", 3}}}));
        // The starting values are ones the checks below refuse, so a picker that never opens
        // cannot pass.
        bool withFloat = false;
        int shown = -1;
        {
            TModalScript script({Answer<TProductDataViewContext>([&](TProductDataViewContext& c) {
                withFloat = c.WithFloatCount();
                shown = int(c.Products().size());
            })});
            frame->ShowAccountProducts(0);
            // The one scripted answer is used up by row 0, before row 1 is tried.
            QVERIFY(script.Done());
            frame->ShowAccountProducts(1); // no overlay, no request
        }
        QVERIFY(withFloat);
        QCOMPARE(shown, 1);
        const QList<json> asked = FServer->Bodies(TApplyFormServer::OlderPath("data/getaccountproducts"));
        // Two calls but one request: row 1 must have stopped before asking the server.
        QCOMPARE(asked.size(), 1);
        // The request names row 0's customer and type. The key LicesenseType is spelt as the form
        // sends it.
        QCOMPARE(Field(asked.first(), "CustomerId"), QStringLiteral("C-1"));
        QCOMPARE(Field(asked.first(), "LicesenseType"), QString::number(ltGlobalCustomer));
    }
};

QTEST_MAIN(TestAccountHandOverFram)
#include "tst_AccountHandOverFram.moc"
