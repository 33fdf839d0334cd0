/*
 * Drives the account application frame through its actions and pickers, and checks both the screen
 * and the bodies that reach the loopback server. One bench serves the whole class, while the
 * scripted replies are reset before each test function. Tests of stored forms follow one path:
 * file a form as the applicant, set its approval state on the server, sign in as the user in
 * question and open the form by its apply id. Modal pickers and prompts are answered or collected
 * by script objects that live for the length of a block.
 */
#include "AccountFormTest.h"

#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/apply/account/ActivityApplyFram.h"
#include "modules/apply/account/CustomerAssetApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QAction>
#include <QComboBox>

using namespace AccountFormTest;
using platform::TDateTime;

namespace {

// Builds a customer in which just the administrator's fields vary. The fixed customer name
// contains an apostrophe, so the tests that compare it after filing and loading also show that the
// quote survives the trip.
TLumoCustomerInfo Customer(const QString& AName, const QString& AEmail = {}, const QString& APhone = {}) {
    TLumoCustomerInfo customer;
    customer.CustomerID = QStringLiteral("C-1");
    customer.CustomerName = QStringLiteral("海外客户'公司");
    customer.Member.MemberName = AName;
    customer.Member.MemberEmail = AEmail;
    customer.Member.MemberPhoneNo = APhone;
    return customer;
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, cleanupTestCase, init and the
// _data function, which it calls around them. The helpers above the slots are not run by
// themselves.
class TestAccountApplyFram : public QObject {
    Q_OBJECT
    TAccountFormBench FBench;
    // Borrowed from the bench: set in initTestCase and no longer valid after cleanupTestCase stops
    // the bench.
    TApplyFormServer* FServer = nullptr;

    TAccountApplyFrame* NewFrame(TAccountApplyFrameContext* context = nullptr) {
        return FBench.NewFrame<TAccountApplyFrame>(context);
    }
    // Opens a filed form by the apply id that the server derives from the form number, so the form
    // must have been filed before. The user has to be signed in by then as well.
    TAccountApplyFrame* OpenStored(const QString& formNumber, TLumoApplyMode mode, int approvalNum = 0) {
        auto* context =
            new TAccountApplyFrameContext(TApplyFormServer::ApplyIdOf(formNumber), mode, approvalNum, aemRemain);
        // Hands the context over to be freed on release, so the test must not delete it.
        context->SetFreeOnRelease(true);
        return NewFrame(context);
    }
    // Department manager, customer and one product, as the applicant.
    static void FillForm(TAccountApplyFrame* frame) {
        // The steps are used in the order in which the pickers open, so this list has to match the
        // three calls below. The manager is user 100 and the applicant 77, because submitting
        // refuses the applicant as their own manager.
        TModalScript script({PickUser(kManager, QStringLiteral("李四")),
                             PickCustomer(Customer(QStringLiteral("管理员"))),
                             PickProducts({Product(1, QStringLiteral("P1"))})});
        frame->PickDepManager();
        frame->PickCustomer();
        frame->AddProducts();
        // Fails if a picker did not open and left its step unused. QVERIFY returns from this
        // helper alone, so the calling test still runs on.
        QVERIFY(script.Done());
    }
    // Files a form through the frame itself and returns its number, the key for SetState and
    // OpenStored. It leaves the applicant signed in, so a test about another user must call SignIn
    // afterwards.
    QString FileCompleteForm() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(NewFrame());
        FillForm(frame.get());
        // Collects the message that submitting shows; the text itself is checked in
        // storeAndSubmit.
        TLumoPromptScript prompts;
        frame->acSubmit()->trigger();
        return frame->edtFormNum()->text();
    }

private slots:
    void initTestCase() {
        FBench.Start();
        FServer = FBench.Server();
    }
    void cleanupTestCase() {
        FBench.Stop();
        TLumoApplyFrame::SetClock({});
    }
    // Runs before each test function and each data row. A failed check returns early, so without
    // this reset a scripted error or refusal could carry over into the next test. Approval states
    // are not reset here, and the tests set them for the form number they have just filed.
    void init() {
        FServer->ClearRequests();
        FServer->SetFileResult(true);
        FServer->SetFileError({});
        FServer->SetWorkFlowReply(true);
    }

    // The menu items of the account group, in order (equal orders keep registration order), and
    // the classes that open stored forms of each kind.
    void registration() {
        TLumoFrameClassGroupList groups;
        // The mask has all 32 bits set, so it covers the right bits 2, 3 and 26 that the expected
        // items carry.
        TLumoFrameClassManager::Instance()->ExtractFrameClassGroup(0xFFFFFFFFu, groups);
        // Points into groups, so it is valid just as long as that list is.
        const TLumoFrameClassGroup* group = nullptr;
        for (const auto& candidate : groups)
            if (candidate->Name() == QStringLiteral("工作流—账号类"))
                group = candidate.get();
        QVERIFY(group);
        QStringList items;
        // Joins name, order, right bit and image index into one text, so that a single comparison
        // covers content and sequence. An item with order 7, right bit 3 and image 7 ends in
        // "/7/3/7".
        for (const auto& item : group->Items())
            items << QStringLiteral("%1/%2/%3/%4")
                         .arg(item->Name())
                         .arg(item->FrameClassInfo().Order)
                         .arg(item->FrameClassInfo().RightBit)
                         .arg(item->ImageIndex());
        QCOMPARE(items, (QStringList{QStringLiteral("申请国外云账号及产品/7/3/7"),
                                     QStringLiteral("申请国内云账号及产品/8/3/7"),
                                     QStringLiteral("申请试用授权活动/8/26/7"), QStringLiteral("交接客户账号/9/2/8")}));
        QVERIFY(ApplyFrameClass(atAccountApply) == TBaseFrameClass::Of<TAccountApplyFrame>());
        QVERIFY(ApplyFrameClass(atCustomerAssetApply) == TBaseFrameClass::Of<TCustomerAssetApplyFrame>());
        QVERIFY(ApplyFrameClass(atActivityApply) == TBaseFrameClass::Of<TActivityApplyFrame>());
        QVERIFY(ApplyFrameClass(atAccountHandOver) == TBaseFrameClass::Of<TAccountHandOverFrame>());
    }

    // Checks a new form before anything is filled in: the preset topic, applicant and licence
    // type, and which controls and actions are on offer.
    void newFormSetUp() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(NewFrame());
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/研发中心@会话用户（zhangsan）@申请国外云账号及产品"));
        QCOMPARE(frame->btndtApplicant()->text(), QStringLiteral("会话用户"));
        QCOMPARE(LumoModuleWidgets::Tag(frame->btndtApplicant()), kApplicant);
        QComboBox* types = frame->cbAuthorizeType();
        QCOMPARE(types->count(), 3);
        QCOMPARE(types->itemText(0), QStringLiteral("国外个人云账号授权"));
        QCOMPARE(types->currentText(), QStringLiteral("国外企业云账号授权"));
        QCOMPARE(frame->SelectedLicenseType(), ltGlobalCustomer);
        QVERIFY(!frame->dgAccountApply()->isColumnHidden(11)); // float_count
        QVERIFY(!frame->acAdd()->isEnabled());
        QVERIFY(frame->btndtCustomer()->isEnabled() && frame->btndtCustomer()->RightButtonVisible());
        // isHidden is used for the panels because isVisible is also false for a widget whose
        // parent is not shown. The actions below have a visibility of their own, so isVisible
        // works for them.
        QVERIFY(frame->pnlReason()->isHidden() && frame->pnlLblApplyRemark()->isHidden());
        QVERIFY(!frame->pnlRemark()->isHidden());
        for (QAction* hidden : {frame->acAgree(), frame->acReject(), frame->acUse(), frame->acWorkFlow(),
                                frame->acCopy(), frame->acRevoke(), frame->acDel()})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        // Index 0 is the personal licence. The float_count column, shown for the preset enterprise
        // licence, must disappear with the change of index, with no call of UpdateUI in between.
        types->setCurrentIndex(0);
        QVERIFY(frame->dgAccountApply()->isColumnHidden(11));
        // Without a licence type the customer cannot be chosen.
        types->setCurrentIndex(-1);
        // Brings the enabled states up to date with the cleared licence type before they are
        // checked.
        frame->UpdateUI();
        QVERIFY(!frame->btndtCustomer()->isEnabled() && !frame->btndtCustomer()->RightButtonVisible());
    }

    // The rows show the order of preference for the administrator's text: the name if there is
    // one, else the e-mail, else the phone number. The first row fills all three and expects the
    // name.
    void adminText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "管理员"
                              << "a@b.com"
                              << "13800000000"
                              << "管理员";
        QTest::newRow("no name") << ""
                                 << "a@b.com"
                                 << "13800000000"
                                 << "a@b.com";
        QTest::newRow("phone only") << ""
                                    << ""
                                    << "13800000000"
                                    << "13800000000";
    }
    void adminText() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(NewFrame());
        // Both variables start with values other than the expected ones, so the comparisons below
        // pass only if the picker step has written to them.
        TVeskSelectActionType asked = satCustomer;
        TLumoLicenseType license = ltLocal;
        {
            // The manager field opens the same kind of picker as the customer field, but asks for
            // satAdmin. One choice fills both fields, as the checks below show.
            TModalScript script({PickCustomer(Customer(name, email, phone), &asked, &license)});
            frame->PickManagerAccount();
        }
        QCOMPARE(asked, satAdmin);
        QCOMPARE(license, ltGlobalCustomer);
        QCOMPARE(frame->btndtManagerAccount()->text(), shown);
        QCOMPARE(frame->btndtCustomer()->text(), QStringLiteral("海外客户'公司"));
        // The choice fixes the licence type and opens the product list.
        QVERIFY(!frame->cbAuthorizeType()->isEnabled());
        QVERIFY(frame->acAdd()->isEnabled());
    }

    // Starts with several things missing and corrects them one at a time. Each submit must report
    // exactly the next message, which pins down the order of the checks as well as their texts.
    void validationOrder() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(NewFrame());
        auto submitSays = [&](const QString& expected) {
            // A fresh collector for each submit keeps the earlier messages out of the comparison.
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{expected});
        };
        frame->cbAuthorizeType()->setCurrentIndex(-1);
        submitSays(QStringLiteral("表单[部门经理]不完整")); // reported first although more is missing
        frame->btndtDepManager()->setText(QStringLiteral("我"));
        // The tag holds the user id behind the shown name. With 77, the applicant's own id, the
        // manager is refused; changing the tag to 100 is enough to pass, although the text stays
        // the same.
        LumoModuleWidgets::SetTag(frame->btndtDepManager(), kApplicant);
        submitSays(QStringLiteral("部门经理不能为本人"));
        LumoModuleWidgets::SetTag(frame->btndtDepManager(), kManager);
        // Tests both sides of the limit: 501 characters are refused, and 500 get through to the
        // next check.
        frame->mmoApplyRemark()->setPlainText(QString(501, QLatin1Char('x')));
        submitSays(QStringLiteral("备注最大限制为500字以内，请减少备注内容！"));
        frame->mmoApplyRemark()->setPlainText(QString(500, QLatin1Char('x')));
        submitSays(QStringLiteral("表单[授权类型]不完整"));
        frame->cbAuthorizeType()->setCurrentIndex(1);
        submitSays(QStringLiteral("表单[客户名称或管理员账号]不完整"));
        {
            TModalScript script({PickCustomer(Customer(QStringLiteral("管理员")))});
            frame->PickCustomer();
        }
        submitSays(QStringLiteral("表单[产品数据]不完整"));
        // None of the six refused submits may have reached the filing path.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("account")), 0);
    }

    // Takes one form through a draft, a server error, a refusal and a successful submit, so the
    // steps depend on the order they stand in.
    void storeAndSubmit() {
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(NewFrame());
        FillForm(frame.get());
        frame->mmoApplyRemark()->setPlainText(QStringLiteral("新客户"));
        const QString formNumber = frame->edtFormNum()->text();
        {
            TLumoPromptScript prompts;
            frame->acStore()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        }
        // Storing a draft already gives the frame its apply id, before the form is submitted.
        QCOMPARE(frame->ApplyId(), TApplyFormServer::ApplyIdOf(formNumber));
        // The posted body is compared with what FillForm entered. The FloatCount of 2 comes from
        // Product(), and ApplyStateId is 0 for a draft where the submit below sends 1.
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("account"));
        QCOMPARE(Field(stored, "FormActionType"), QString::number(fatTempStore));
        QCOMPARE(Field(stored, "WorkFlowType"), QString::number(wfAccountApply));
        QCOMPARE(Field(stored, "ApplyStateId"), QStringLiteral("0"));
        QCOMPARE(Field(stored, "LicenseType"), QString::number(ltGlobalCustomer));
        QCOMPARE(Field(stored, "Reason"), QStringLiteral("新客户"));
        QCOMPARE(Field(stored, "CreatorId"), QString::number(kApplicant));
        QCOMPARE(Field(stored, "ApplicantId"), QString::number(kApplicant));
        QCOMPARE(Field(stored, "DepManagerId"), QString::number(kManager));
        QCOMPARE(Field(stored, "DepManagerName"), QStringLiteral("李四"));
        QCOMPARE(Field(stored["Customer"], "CustomerName"), QStringLiteral("海外客户'公司"));
        QCOMPARE(stored["ProductList"].size(), std::size_t(1));
        QCOMPARE(Field(stored["ProductList"][0], "ProductCode"), QStringLiteral("P1"));
        QCOMPARE(Field(stored["ProductList"][0], "FloatCount"), QStringLiteral("2"));

        // A failure while filing is shown, not raised, for store and submit alike.
        FServer->SetFileError(QStringLiteral("服务器忙"));
        for (QAction* action : {frame->acStore(), frame->acSubmit()}) {
            TLumoPromptScript prompts;
            action->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("服务器忙")});
        }
        // The error is cleared first, so that the next submit meets a plain refusal and the frame
        // has to supply its own message.
        FServer->SetFileError({});
        FServer->SetFileResult(false);
        {
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交失败")});
        }
        // A refused submit must leave the action enabled, so that the user can try again.
        QVERIFY(frame->acSubmit()->isEnabled());
        FServer->SetFileResult(true);
        // Taken before the successful submit, because the check below concerns just the look-ups
        // made by that submit.
        const int idLookups = FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber"));
        {
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
        }
        // The id comes from the filing call; it is not looked up again.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("getapplyidbyformnumber")), idLookups);
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("account"));
        QCOMPARE(Field(submitted, "FormActionType"), QString::number(fatSubmit));
        QCOMPARE(Field(submitted, "ApplyStateId"), QStringLiteral("1"));
        QVERIFY(frame->Submited());
        // Once submitted the form is locked: neither actions nor fields may change what has been
        // filed.
        for (QAction* locked : {frame->acSubmit(), frame->acStore(), frame->acAdd(), frame->acCopy()})
            QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
        QVERIFY(!frame->btndtCustomer()->isEnabled() && !frame->cbAuthorizeType()->isEnabled());
        QVERIFY(frame->mmoApplyRemark()->isReadOnly());
        TLumoPromptScript prompts;
        // Nothing is left to save, so closing is allowed without a question.
        QVERIFY(frame->CloseQuery());
        QCOMPARE(prompts.Count(), 0);
    }

    // Opens a form as the approver whose turn it is. Rejecting and agreeing give different success
    // texts, and both are checked.
    void approvalTexts() {
        const QString formNumber = FileCompleteForm();
        // The next approver "100" is kManager's id as text, and the count of 1 matches the
        // approvalNum passed to OpenStored. The state is set before opening, because the frame
        // gets it with the form.
        FServer->SetState(formNumber, {asInApproval, QStringLiteral("100"), urCEO, 1});
        SignIn(kManager, {urDepartmentManager});
        std::unique_ptr<TAccountApplyFrame> frame(OpenStored(formNumber, amApproval, 1));
        QCOMPARE(frame->btndtCustomer()->text(), QStringLiteral("海外客户'公司"));
        QCOMPARE(frame->mtAccountApply()->RecordCount(), 1);
        QVERIFY(frame->acAgree()->isVisible() && frame->acReject()->isVisible() && !frame->acUse()->isVisible());
        QVERIFY(!frame->pnlReason()->isHidden());
        QVERIFY(!frame->cbAuthorizeType()->isEnabled() && !frame->btndtDepManager()->isEnabled());
        {
            TLumoPromptScript prompts;
            frame->acReject()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        }
        QVERIFY(!frame->acAgree()->isEnabled() && frame->mmoApplyRemark()->isReadOnly());
        // A second frame is needed because the first is locked after its decision. The scripted
        // state is still in approval, so the same form can be decided again.
        std::unique_ptr<TAccountApplyFrame> other(OpenStored(formNumber, amApproval, 1));
        TLumoPromptScript prompts;
        other->acAgree()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")}); // the call's own text
        // The last workflow body belongs to the agreement, as the rejection was posted earlier.
        const json step = FServer->LastBody(TApplyFormServer::ApiPath("workflow"));
        QCOMPARE(Field(step, "ApplyType"), QString::number(atAccountApply));
        QCOMPARE(Field(step, "WorkFlowType"), QString::number(wfAccountApply));
        QCOMPARE(Field(step, "UserId"), QString::number(kManager));
    }

    // A rejected form of its creator is copied into a new tab that files a new number.
    void copyOfRejectedForm() {
        const QString formNumber = FileCompleteForm();
        // Rejection is what offers the copy here: the creator sees no revoke action but can start
        // again from the old content.
        FServer->SetState(formNumber, {asApprovalReject, QString(), urDepartmentManager, 0});
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(OpenStored(formNumber, amView));
        QVERIFY(!frame->acRevoke()->isVisible());
        QVERIFY(frame->acCopy()->isVisible() && frame->acCopy()->isEnabled());
        // The service is shared by the tests of the class, so the check is for one more request
        // and not for a fixed number.
        const qsizetype before = FBench.Service()->DetailRequests().size();
        frame->acCopy()->trigger();
        QCOMPARE(FBench.Service()->DetailRequests().size(), before + 1);
        const auto& request = FBench.Service()->DetailRequests().last();
        QCOMPARE(request.Title, QStringLiteral("申请国外云账号及产品"));
        // The cast gives null if the frame is gone or of another class, and the next check catches
        // both.
        auto* copy = qobject_cast<TAccountApplyFrame*>(request.Frame.data());
        QVERIFY(copy);
        QVERIFY(copy->ContextAs<TAccountApplyFrameContext>());
        // The service made this frame, not the bench's NewFrame, so its states are brought up to
        // date here.
        copy->UpdateUI();
        // The content is taken over but the number is not, so filing the copy cannot overwrite the
        // rejected form.
        QVERIFY(copy->edtFormNum()->text() != formNumber);
        QCOMPARE(copy->btndtCustomer()->text(), QStringLiteral("海外客户'公司"));
        QCOMPARE(copy->mtAccountApply()->RecordCount(), 1);
        QVERIFY(!copy->cbAuthorizeType()->isEnabled()); // customer and administrator are loaded
        QVERIFY(!copy->acCopy()->isVisible() && copy->acSubmit()->isVisible());
    }

    void viewByCreatorOffersRevoke() {
        const QString formNumber = FileCompleteForm();
        // The form is still in approval, unlike the rejected one above, so its creator is offered
        // the revoke action while the fields stay locked.
        FServer->SetState(formNumber, {asInApproval, QString(), urDepartmentManager, 1});
        SignIn(kApplicant);
        std::unique_ptr<TAccountApplyFrame> frame(OpenStored(formNumber, amView));
        QVERIFY(frame->acRevoke()->isVisible());
        QVERIFY(frame->pnlRemark()->isHidden());
        QVERIFY(!frame->btndtCustomer()->isEnabled());
    }
};

// Supplies main with an application object for the widgets. The .moc include below is needed
// because a class with Q_OBJECT is defined in this source file, and it has to come after that
// class.
QTEST_MAIN(TestAccountApplyFram)
#include "tst_AccountApplyFram.moc"
