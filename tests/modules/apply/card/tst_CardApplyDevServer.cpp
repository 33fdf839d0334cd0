// The card road by hand against the development server, as scripts/run serves it: a personal
// sales form filed by the sample user, agreed by the department manager, given stock cards at the
// manufacturing step, taken into use by its creator, then viewed with the distributed cards.
#include "modules/apply/card/CardApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// Counted from 0 in the frame's line table, this column holds how many cards a line has been
// given. It has to move along with the frame's column order.
constexpr int colDeviceNum = 8;

// Moves the first two stock cards to the line and confirms.
void PickTwoStockCards(TBaseFrame* frame) { PickStockCards(frame, 2); }

} // namespace

class TestCardApplyDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    void SignIn(const QString& user) { FBench->SignIn(user); }
    // Opens the filed form at a given step. The context is not deleted here, so FreeOnRelease is
    // set before the frame receives it. The step number has to be the one the form has reached, or
    // the action buttons checked below stay hidden.
    std::unique_ptr<TCardApplyFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        auto* context = new TCardApplyFrameContext(applyId, mode, approvalNum, aemRemain);
        context->SetCardApplyType(catPersonCardApply);
        context->SetFreeOnRelease(true);
        return FBench->Open<TCardApplyFrame>(context);
    }
    // The prompt script has to exist before the trigger, because it catches the messages raised
    // while the action runs. Comparing the whole list checks the wording and also that no second
    // prompt came up.
    static QStringList Run(QAction* action) {
        TLumoPromptScript prompts;
        action->trigger();
        return prompts.Messages();
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
    }
    void cleanupTestCase() { FBench.reset(); }

    void fileDistributeAndView() {
        SignIn(QStringLiteral("demo"));
        QString applyId;
        {
            auto* context = new TCardApplyFrameContext();
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            auto frame = FBench->Open<TCardApplyFrame>(context);
            QVERIFY(frame->cbCostAttribution()->count() > 0);
            frame->AddLine();
            // Column 5 is the card count. The 2 has to equal the number of cards PickTwoStockCards
            // hands out later, since the manufacturing step refuses its consent when the two
            // differ.
            frame->dgCardApply()->model()->setData(frame->dgCardApply()->model()->index(0, 5), QStringLiteral("2"));
            TModalScript overlays({PickSampleUser(SampleUser::LiSi)});
            frame->PickDepManager();
            QCOMPARE(Run(frame->acSubmit()), QStringList{QStringLiteral("提交成功")});
            // Read while the frame is still alive; the later users reach the form through this id.
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        SignIn(QStringLiteral("lisi"));
        {
            // The steps run 2 for the department manager, 3 for manufacturing and 4 for the
            // creator's use.
            std::unique_ptr<TCardApplyFrame> frame = Open(applyId, amApproval, 2);
            QVERIFY(frame->acAgree()->isVisible() && !frame->acUse()->isVisible());
            QCOMPARE(Run(frame->acAgree()), QStringList{QStringLiteral("审批成功")});
        }
        SignIn(QStringLiteral("zhaoliu"));
        {
            std::unique_ptr<TCardApplyFrame> frame = Open(applyId, amApproval, 3);
            QVERIFY(frame->acAgree()->isVisible() && frame->cbCardFlag()->isEnabled());
            TModalScript overlays({PickTwoStockCards});
            frame->OpenDistributedCards(0);
            QCOMPARE(frame->mtCardApply()->AsInteger(0, colDeviceNum), 2);
            QCOMPARE(Run(frame->acAgree()), QStringList{QStringLiteral("审批成功")});
        }
        SignIn(QStringLiteral("demo"));
        {
            std::unique_ptr<TCardApplyFrame> frame = Open(applyId, amApproval, 4);
            QVERIFY(frame->acUse()->isVisible() && !frame->acAgree()->isVisible());
            QCOMPARE(frame->mtCardApply()->AsInteger(0, colDeviceNum), 2);
            QCOMPARE(Run(frame->acUse()), QStringList{QStringLiteral("审批成功")});
        }
        // Loaded afresh from the server, so the completed state and the two cards prove what was
        // saved, not what an earlier frame still held.
        std::unique_ptr<TCardApplyFrame> view = Open(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QCOMPARE(view->mtCardApply()->AsInteger(0, colDeviceNum), 2);
        QVERIFY(view->acCopy()->isVisible() && view->acCopy()->isEnabled());
    }
};

QTEST_MAIN(TestCardApplyDevServer)
#include "tst_CardApplyDevServer.moc"
