// The hand-card road by hand against the development server, as scripts/run serves it: filed by
// the sample user, approved along the chain by the receiver, then viewed.
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/WorkFlowFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tools/devserver/LumoDevServer.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

constexpr int kNoRights = 1002;

// Answers the overlays in order.
class TOverlays {
public:
    explicit TOverlays(std::deque<std::function<void(TBaseFrame*)>> steps) : FSteps(std::move(steps)) {
        FPrevious = TModalFrame::SetShownHook([this](TModalFrame* overlay) {
            QVERIFY(!FSteps.empty());
            auto step = FSteps.front();
            FSteps.pop_front();
            step(overlay->Frame());
        });
    }
    ~TOverlays() { TModalFrame::SetShownHook(FPrevious); }

private:
    std::deque<std::function<void(TBaseFrame*)>> FSteps;
    TModalFrame::TShownHook FPrevious;
};

void PickAllCards(TBaseFrame* frame) {
    auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(frame);
    QVERIFY(picker && picker->mtCards()->RecordCount() > 0);
    picker->dgCards()->SetChecked(true);
    emit picker->dgCards()->TitleBtnClick(0);
    picker->acConfirm()->trigger();
}

void PickNoRights(TBaseFrame* frame) {
    auto* picker = qobject_cast<TUserSelectFrame*>(frame);
    QVERIFY(picker);
    for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
        if (picker->mtUser()->AsInteger(row, QStringLiteral("user_id")) == kNoRights)
            picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(row, 2));
    picker->acOk()->trigger();
}

} // namespace

class TestHandCardDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    void SignIn(const QString& user) {
        LumoUserManagerNew::TLumoUserManager::Instance()->Login(user, QStringLiteral("demo123"));
        TLumoSessionManager::Instance()->SetLastServer(
            QStringLiteral("http://127.0.0.1:%1").arg(FServer->OlderApiPort()));
    }
    std::unique_ptr<THandCardFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        auto* context = new THandCardFrameContext(applyId, mode, approvalNum, aemRemain);
        context->SetFreeOnRelease(true);
        std::unique_ptr<THandCardFrame> frame(CreateFrame<THandCardFrame>(FHost.get(), context));
        frame->UpdateUI();
        return frame;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 800);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        RegisterApplyFrames();
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FServer.reset();
    }

    void fileApproveAndView() {
        SignIn(QStringLiteral("demo"));
        QString applyId;
        {
            std::unique_ptr<THandCardFrame> frame(CreateFrame<THandCardFrame>(FHost.get()));
            frame->UpdateUI();
            QVERIFY(frame->edtFormNum()->text().startsWith(QStringLiteral("JJ-")));
            TOverlays overlays({PickAllCards, PickNoRights, PickNoRights});
            frame->AddCards();
            QCOMPARE(frame->mtCards()->RecordCount(), 3);
            frame->PickDepartmentManager();
            frame->PickHandler();
            frame->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整"));
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        SignIn(QStringLiteral("norights"));
        for (int step : {2, 3}) {
            std::unique_ptr<THandCardFrame> frame = Open(applyId, amApproval, step);
            QVERIFY2(frame->acAgree()->isVisible(), qPrintable(QString::number(step)));
            QCOMPARE(frame->acUse()->isVisible(), step == 3); // the receiver's own step
            frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
            TLumoPromptScript prompts;
            (step == 3 ? frame->acUse() : frame->acAgree())->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        }
        SignIn(QStringLiteral("demo"));
        std::unique_ptr<THandCardFrame> view = Open(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QVERIFY(!view->acRevoke()->isVisible());
        TOverlays overlays({[](TBaseFrame* frame) {
            auto* diagram = qobject_cast<TWorkFlowFrame*>(frame);
            QVERIFY(diagram);
            QCOMPARE(diagram->StepDatas().size(), 4);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(TWorkFlowFrame::StepColor(diagram->StepDatas()[i]), TWorkFlowFrame::ResultOneColor);
            diagram->acConfirm()->trigger();
        }});
        view->acWorkFlow()->trigger();
    }
};

QTEST_MAIN(TestHandCardDevServer)
#include "tst_HandCardDevServer.moc"
