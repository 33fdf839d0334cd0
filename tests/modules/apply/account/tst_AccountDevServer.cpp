// The account road by hand against the development server, as scripts/run serves it: an overseas
// account and an account hand-over filed by the sample user, approved along their chains, viewed.
#include "AccountFormTest.h"

#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tools/devserver/LumoDevServer.h"

#include <QAction>
#include <QLineEdit>

using namespace AccountFormTest;

namespace {

constexpr int kNoRights = 1002;

TLumoCustomerInfo Customer() {
    TLumoCustomerInfo customer;
    customer.CustomerID = QStringLiteral("C-9");
    customer.CustomerName = QStringLiteral("海外客户");
    customer.Member.MemberName = QStringLiteral("管理员");
    return customer;
}

} // namespace

class TestAccountDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    void SignInAs(const QString& user) {
        LumoUserManagerNew::TLumoUserManager::Instance()->Login(user, QStringLiteral("demo123"));
        TLumoSessionManager::Instance()->SetLastServer(
            QStringLiteral("http://127.0.0.1:%1").arg(FServer->OlderApiPort()));
    }
    template <class TFrame, class TContext>
    std::unique_ptr<TFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        auto* context = new TContext(applyId, mode, approvalNum, aemRemain);
        context->SetFreeOnRelease(true);
        std::unique_ptr<TFrame> frame(CreateFrame<TFrame>(FHost.get(), context));
        frame->UpdateUI();
        return frame;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        RegisterAccountApplyFrames();
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FServer.reset();
    }

    void handOverRoad() {
        SignInAs(QStringLiteral("demo"));
        QString applyId;
        {
            auto* context = new TAccountHandOverFrameContext;
            context->SetFreeOnRelease(true);
            context->SetIsBatchHand(true);
            TLumoAuthAccount account;
            account.ChannelCustomerId = QStringLiteral("CH-1");
            account.CustomerName = QStringLiteral("客户");
            account.AdminGlobalId = QStringLiteral("G-1");
            account.LicenseType = ltGlobalCustomer;
            context->SetBatchHandAccounts({account});
            std::unique_ptr<TAccountHandOverFrame> frame(CreateFrame<TAccountHandOverFrame>(FHost.get(), context));
            frame->UpdateUI();
            TModalScript script({PickUser(kNoRights, QStringLiteral("norights")),
                                 PickUser(kNoRights, QStringLiteral("norights"))});
            frame->PickDepManager();
            frame->PickReceiver();
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        SignInAs(QStringLiteral("norights"));
        for (int step : {2, 3}) {
            auto frame = Open<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId, amApproval, step);
            QVERIFY2(frame->acAgree()->isVisible(), qPrintable(QString::number(step)));
            TLumoPromptScript prompts;
            frame->acAgree()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")});
        }
        SignInAs(QStringLiteral("demo"));
        auto view = Open<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QCOMPARE(view->btnReceiver()->text(), QStringLiteral("norights"));
    }

    void overseasAccountRoad() {
        SignInAs(QStringLiteral("demo"));
        QString applyId;
        {
            std::unique_ptr<TAccountApplyFrame> frame(CreateFrame<TAccountApplyFrame>(FHost.get()));
            frame->UpdateUI();
            TModalScript script({PickUser(kNoRights, QStringLiteral("norights")), PickCustomer(Customer()),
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
        SignInAs(QStringLiteral("norights"));
        auto frame = Open<TAccountApplyFrame, TAccountApplyFrameContext>(applyId, amApproval, 2);
        QVERIFY(frame->acReject()->isVisible());
        TLumoPromptScript prompts;
        frame->acReject()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        SignInAs(QStringLiteral("demo"));
        auto view = Open<TAccountApplyFrame, TAccountApplyFrameContext>(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalReject);
        QVERIFY(view->acCopy()->isVisible()); // a rejected form of its creator can be copied
    }
};

QTEST_MAIN(TestAccountDevServer)
#include "tst_AccountDevServer.moc"
