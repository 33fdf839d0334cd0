// The return-card road by hand against the development server: the sample user imports and picks
// cards, submits, the product manager sets the card states and agrees, the applicant views it.
#include "core/office/LumoExcelImport.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// One bench serves the whole run, and the single test slot moves through it as three sign-ins. The
// form travels between users only by its apply id, so the frame of one user is gone before the
// next user signs in.
class TestReturnCardDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    void SignIn(const QString& user) { FBench->SignIn(user); }
    std::unique_ptr<TReturnCardApplyFrame> Open(const QString& applyId, TLumoApplyMode mode, int approvalNum) {
        return FBench->OpenForm<TReturnCardApplyFrame, TReturnCardApplyFrameContext>(applyId, mode, approvalNum);
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        RegisterProductApplyFrames();
    }
    void cleanupTestCase() { FBench.reset(); }

    void fileApproveAndView() {
        SignIn(QStringLiteral("demo"));
        QString applyId;
        {
            // The context is told to free itself on release before the frame gets it, since the
            // test never deletes it.
            auto* context = new TReturnCardApplyFrameContext;
            context->SetFreeOnRelease(true);
            auto frame = FBench->Open<TReturnCardApplyFrame>(context);
            QTemporaryDir dir;
            const QString list = dir.filePath(QStringLiteral("cards.xlsx"));
            // One number is meant to be found and one refused, which gives the counts 1 and 1 in
            // the message below and names 999 as the failed one.
            TLumoExcelImport::WriteErrorDeviceNums(list, {QStringLiteral("HX105001"), QStringLiteral("999")});
            TLumoPromptScript prompts;
            // The script has to exist, with its file name queued, before the import is triggered,
            // because the import asks for the file while the trigger is still running.
            prompts.AddFileName(list);
            frame->acImport()->trigger();
            QCOMPARE(prompts.Messages().last(),
                     QStringLiteral("导入成功 1 个锁号，导入失败 1 个锁号。失败原因：\r\n锁号问题：999"));
            // The cache keeps the number without its letters, 105001 for HX105001, while the grid
            // cell checked below shows it in full.
            QCOMPARE(frame->CacheDeviceId(), QStringList{QStringLiteral("105001")});
            // The list asked by the counter; the line shows the card's device number.
            const QAbstractItemModel* shown = frame->dgCards()->model();
            QCOMPARE(shown->index(0, TReturnCardApplyFrame::colDeviceNum).data().toString(),
                     QStringLiteral("HX105001"));
            {
                // The overlay script must be in place before PickCards opens the picker. The block
                // ends it before the form is submitted.
                TModalScript overlays({PickAllOwnCards});
                frame->PickCards();
            }
            QCOMPARE(frame->mtCards()->RecordCount(), 3); // the imported card is not listed twice
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
            // The id is copied into a variable of the outer scope because the frame that holds it
            // ends with this block, and the later users open the form by it.
            applyId = frame->ApplyId();
            QVERIFY(!applyId.isEmpty());
        }
        SignIn(QStringLiteral("sunqi")); // the sample product manager
        {
            std::unique_ptr<TReturnCardApplyFrame> frame = Open(applyId, amApproval, 2);
            QVERIFY(frame->acAgree()->isVisible());
            // Row 0 arrives as a returned card and is left so. Only row 2 is changed below, so the
            // form is agreed with differing states in its lines.
            QCOMPARE(frame->mtCards()->AsInteger(0, TReturnCardApplyFrame::colCardState), dstReturnCard);
            // The drop-down and the button are worked by real input, which needs the frame on
            // screen first.
            QVERIFY(LineGridInput::ShowFrame(frame.get()));
            // The text to choose is looked up by the same dstDamage that the table is then checked
            // for, so the name shown and the number stored must agree.
            QVERIFY(LineGridInput::ChooseInDropDown(frame->dgCards(), 2, TReturnCardApplyFrame::colCardState,
                                                    ReturnDeviceStateTypeNames()[dstDamage]));
            QCOMPARE(frame->mtCards()->AsInteger(2, TReturnCardApplyFrame::colCardState), dstDamage);
            frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
            TLumoPromptScript prompts;
            // A click on the button is used here, not a trigger of the action, so the road from
            // the edited grid to the tool button is covered too.
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAgree"));
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")});
        }
        SignIn(QStringLiteral("demo"));
        std::unique_ptr<TReturnCardApplyFrame> view = Open(applyId, amView, 0);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
        QVERIFY(!view->acRevoke()->isVisible());
    }
};

QTEST_MAIN(TestReturnCardDevServer)
#include "tst_ReturnCardDevServer.moc"
