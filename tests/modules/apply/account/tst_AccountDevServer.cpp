// The account road by hand against the development server, as scripts/run serves it: an overseas
// account and an account hand-over filed by the sample user, approved along their chains, viewed.
#include "AccountFormTest.h"

#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QLineEdit>

using namespace AccountFormTest;

namespace {

// Both ids are handed to PickUser beside the login names lisi and qianyi, the same names that sign
// in later to approve.
constexpr int kLiSi = 1004;   // the sample department manager
constexpr int kQianYi = 1012; // the sample receiver

TLumoCustomerInfo Customer() {
    TLumoCustomerInfo customer;
    customer.CustomerID = QStringLiteral("C-9");
    customer.CustomerName = QStringLiteral("海外客户");
    customer.Member.MemberName = QStringLiteral("管理员");
    return customer;
}

} // namespace

// Both tests share the one FBench made in initTestCase. A sign-in holds until the next one, so
// each form is opened only after the user who should see it has signed in.
class TestAccountDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    void SignInAs(const QString& user) { FBench->SignIn(user); }
    // Reopens a filed form by its id. In amApproval, approvalNum is the step being answered, 2 or
    // 3 here; the views pass 0.
    template <class TFrame, class TContext>
    std::unique_ptr<TFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        return FBench->OpenForm<TFrame, TContext>(applyId, mode, approvalNum);
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        RegisterAccountApplyFrames();
    }
    void cleanupTestCase() { FBench.reset(); }

    // A hand-over takes two agreements after filing: lisi as department manager at step 2, then
    // qianyi as receiver at step 3. After both, demo's view must show it completed, with the
    // receiver's name read back from the server.
    void handOverRoad() {
        SignInAs(QStringLiteral("demo"));
        // The id is all that passes from the filing form to the later ones, so it is declared
        // outside the block that ends the frame.
        QString applyId;
        {
            auto* context = new TAccountHandOverFrameContext;
            context->SetFreeOnRelease(true);
            // The batch flag and the accounts have to be in the context before Open, which
            // receives the finished context.
            context->SetIsBatchHand(true);
            // demo's sample account of 星河科技: a hand-over names accounts the applicant holds.
            TLumoAuthAccount account;
            account.ChannelCustomerId = QStringLiteral("CH-001");
            account.CustomerName = QStringLiteral("星河科技");
            account.AdminGlobalId = QStringLiteral("AG-001");
            account.LicenseType = ltGlobalPersonal;
            context->SetBatchHandAccounts({account});
            auto frame = FBench->Open<TAccountHandOverFrame>(context);
            // The answers stand in the order the pickers open, manager and then receiver, so this
            // list has to follow the two Pick calls below.
            TModalScript script({PickUser(kLiSi, QStringLiteral("lisi")), PickUser(kQianYi, QStringLiteral("qianyi"))});
            frame->PickDepManager();
            frame->PickReceiver();
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        for (int step : {2, 3}) {
            SignInAs(step == 2 ? QStringLiteral("lisi") : QStringLiteral("qianyi"));
            auto frame = Open<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId, amApproval, step);
            // The step number goes into the failure text because the same check runs for both
            // approvers.
            QVERIFY2(frame->acAgree()->isVisible(), qPrintable(QString::number(step)));
            TLumoPromptScript prompts;
            frame->acAgree()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")});
        }
        SignInAs(QStringLiteral("demo"));
        auto view = Open<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QCOMPARE(view->btnReceiver()->text(), QStringLiteral("qianyi"));
    }

    // The refused road: lisi rejects at step 2, and that single rejection already ends the form as
    // asApprovalReject.
    void overseasAccountRoad() {
        SignInAs(QStringLiteral("demo"));
        QString applyId;
        {
            auto frame = FBench->Open<TAccountApplyFrame>();
            // Three dialogs are answered in turn, manager, customer and products, matching the
            // three calls below.
            TModalScript script({PickUser(kLiSi, QStringLiteral("lisi")), PickCustomer(Customer()),
                                 PickProducts({Product(1, QStringLiteral("P1"))})});
            frame->PickDepManager();
            frame->PickCustomer();
            frame->AddProducts();
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        SignInAs(QStringLiteral("lisi"));
        auto frame = Open<TAccountApplyFrame, TAccountApplyFrameContext>(applyId, amApproval, 2);
        QVERIFY(frame->acReject()->isVisible());
        TLumoPromptScript prompts;
        frame->acReject()->trigger();
        // Rejecting reports a different text from the one agreeing gives in handOverRoad.
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        SignInAs(QStringLiteral("demo"));
        auto view = Open<TAccountApplyFrame, TAccountApplyFrameContext>(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalReject);
        QVERIFY(view->acCopy()->isVisible()); // a rejected form of its creator can be copied
    }
};

QTEST_MAIN(TestAccountDevServer)
#include "tst_AccountDevServer.moc"
