// The hand-card road by hand against the development server, as scripts/run serves it: filed by
// the sample user, approved along the chain by the receiver, then viewed.
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/WorkFlowFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/DevServerSession.h"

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
    std::unique_ptr<TDevServerFrames> FBench;

    void SignIn(const QString& user) { FBench->SignIn(user); }
    std::unique_ptr<THandCardFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        return FBench->OpenForm<THandCardFrame, THandCardFrameContext>(applyId, mode, approvalNum);
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
        RegisterApplyFrames();
    }
    void cleanupTestCase() { FBench.reset(); }

    void fileApproveAndView() {
        SignIn(QStringLiteral("demo"));
        QString applyId;
        {
            auto frame = FBench->Open<THandCardFrame>();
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
