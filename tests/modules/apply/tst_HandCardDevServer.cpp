// The hand-card road by hand against the development server, as scripts/run serves it: filed by
// the sample user, approved along the chain by the receiver, then viewed.
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/WorkFlowFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

// A single form is carried through filing, two approvals and a final view. The users share one
// bench, and only the apply id is kept from one sign-in to the next.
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
            // A new form shows the date and a running number; filing puts the kind's prefix first.
            QVERIFY(
                QRegularExpression(QStringLiteral("^\\d{8}-\\d{4}$")).match(frame->edtFormNum()->text()).hasMatch());
            // The answers are used in the order in which the overlays open, so this list must
            // follow the three calls below: cards, department manager, handler. Swapping two of
            // them would give a picker the wrong answer.
            TModalScript overlays(
                {PickAllOwnCards, PickSampleUser(SampleUser::LiSi), PickSampleUser(SampleUser::QianYi)});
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
            // The new form's number began with the date, and the id after filing begins with
            // letters instead. The id is printed when the check fails.
            QVERIFY2(applyId.startsWith(QStringLiteral("HC-JJ-")), qPrintable(applyId));
        }
        // The chain is walked in order, because step 3 can be approved only once step 2 is done.
        // lisi, picked as department manager, takes step 2, and qianyi, picked as handler, takes
        // step 3.
        for (int step : {2, 3}) {
            SignIn(step == 2 ? QStringLiteral("lisi") : QStringLiteral("qianyi"));
            std::unique_ptr<THandCardFrame> frame = Open(applyId, amApproval, step);
            QVERIFY2(frame->acAgree()->isVisible(), qPrintable(QString::number(step)));
            // Agree is visible at both steps, so the Use action is what tells the receiver's step
            // from the manager's. The approval below goes through it at step 3.
            QCOMPARE(frame->acUse()->isVisible(), step == 3); // the receiver's own step
            frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
            TLumoPromptScript prompts;
            (step == 3 ? frame->acUse() : frame->acAgree())->trigger();
            // Both actions end in the same single prompt, so one comparison serves both passes of
            // the loop.
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        }
        SignIn(QStringLiteral("demo"));
        std::unique_ptr<THandCardFrame> view = Open(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QVERIFY(!view->acRevoke()->isVisible());
        // Set up before the work-flow action is triggered, since the checks run inside the overlay
        // that the action opens. A failed check leaves only this lambda, and the diagram is then
        // not confirmed.
        TModalScript overlays({[](TBaseFrame* frame) {
            auto* diagram = qobject_cast<TWorkFlowFrame*>(frame);
            QVERIFY(diagram);
            // The diagram has four steps, of which the loop checks the colour of the first three,
            // indexes 0 to 2. The size is checked first so that these indexes exist.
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
