// Each kind's chain walked by hand against the development server and its sample data, as a
// person does with scripts/run and the README's users: the owner files the sample draft, each
// step's user in turn opens the form at that step (as the mail links it) and clicks the step's
// button, and the owner finds it completed; a form rejected at the first step and one withdrawn
// by its owner can be copied into a new draft.
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Drives apply forms through their frames, with FSession deciding who is signed in and FService
// collecting the frames that get opened. AddKinds feeds three of the tests; a row goes through
// SignIn, then Open, then Click, and the messages and the form's state are checked. Session and
// service last for the whole run, so the tests keep apart by form suffix: -D is submitted, -J
// rejected, -C withdrawn, and the numbered ones are only looked at. Frames stay alive until
// cleanup, so a test may still read one after another user has signed in.
class TestLumoDevChains : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;
    // OpenApplyForm is not handed this service, yet Open looks here for the result, so it must
    // exist before a form is opened.
    std::unique_ptr<TLumoLocalFormService> FService;

    void SignIn(const QString& AUser) { FSession->SignIn(AUser); }
    // Opens a stored form as a mail or the form query does, shown as its tab would be.
    TLumoApplyFrame* Open(int AType, int AChild, const QString& AApplyId, TLumoApplyMode AMode, int AApprovalNum) {
        // The count before the call tells a new request from an old one. Without it, a call that
        // opened nothing would return the frame of an earlier form through last().
        const int before = int(FService->DetailRequests().size());
        if (!OpenApplyForm(TLumoApplyType(AType), AChild, AApplyId, AMode, AApprovalNum, aemRemain))
            return nullptr;
        if (FService->DetailRequests().size() == before)
            return nullptr;
        return Shown(FService->DetailRequests().last().Frame);
    }
    // Returns null for a null frame or one of another class, so callers need a single QVERIFY. The
    // frame has to be shown, because Offers asks isVisible, which is false for buttons inside a
    // hidden parent.
    static TLumoApplyFrame* Shown(TBaseFrame* AFrame) {
        auto* frame = qobject_cast<TLumoApplyFrame*>(AFrame);
        if (!frame)
            return nullptr;
        frame->resize(1100, 800);
        frame->show();
        frame->UpdateUI();
        return frame;
    }
    // Returns the messages the click brought up. An empty list is a valid outcome: 复制 opens a new
    // form and says nothing.
    static QStringList Click(QWidget* AFrame, const QString& AText) { return ClickToolButton(AFrame, AText); }
    // A button that exists but is hidden or disabled counts as not offered, so a negative check
    // does not require the button to be absent.
    static bool Offers(QWidget* AFrame, const QString& AText) {
        for (QToolButton* button : AFrame->findChildren<QToolButton*>())
            if (button->text() == AText && button->isVisible() && button->isEnabled())
                return true;
        return false;
    }
    // Deletes the frames but leaves the list as it is, which is why tests compare its size with an
    // earlier count and not with a fixed number.
    void CloseAll() {
        for (const auto& request : FService->DetailRequests())
            delete request.Frame.data();
    }
    // Numbers are stored bare because each test adds its own ends: CP-20260106 becomes the id
    // HC-CP-20260106-D, while the form itself shows CP-20260106-D.
    static void AddKinds() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("child");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QStringList>("steps"); // "user:button" for steps 2, 3, ...
        // Values must be streamed in the order of the addColumn calls above, as QtTest matches
        // them by position and type.
        const auto row = [](const char* AName, int AType, int AChild, const char* ANumber, const char* AOwner,
                            QStringList ASteps) {
            QTest::newRow(AName) << AType << AChild << QString::fromLatin1(ANumber) << QString::fromLatin1(AOwner)
                                 << ASteps;
        };
        row("branch cards", atCardApply, catOrgCardApply, "FZ-20260106", "wangwu",
            {QStringLiteral("zhaoliu:同意"), QStringLiteral("wangwu:领用")});
        row("personal sales cards", atCardApply, catPersonCardApply, "GX-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("zhaoliu:同意"), QStringLiteral("zhangsan:领用")});
        // The longest chain: the owner's submission is step 1 and the five entries are steps 2 to
        // 6, so zhangsan's 领用 falls on step 6.
        row("personal non-sales cards", atCardApply, catPersonCardproductApply, "GF-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("zhouba:同意"), QStringLiteral("sunqi:同意"),
             QStringLiteral("zhaoliu:同意"), QStringLiteral("zhangsan:领用")});
        row("products", atProductApply, 0, "CP-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("zhouba:同意"), QStringLiteral("sunqi:同意")});
        row("lost card", atLostApply, 0, "DS-20260106", "zhangsan",
            {QStringLiteral("zhouba:同意"), QStringLiteral("sunqi:同意")});
        row("return", atReturnApply, 0, "TS-20260106", "zhangsan", {QStringLiteral("sunqi:同意")});
        // Shares its type with the row before; only the child value 1 sets the two kinds of return
        // apart.
        row("big-customer return", atReturnApply, 1, "DT-20260106", "zhangsan", {QStringLiteral("sunqi:同意")});
        row("hand-over of cards", atHandleApply, 0, "JJ-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("qianyi:领用")});
        row("overseas account", atAccountApply, 0, "GW-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("zhengshi:同意")});
        row("hand-over of accounts", atAccountHandOver, 0, "ZH-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("qianyi:同意")});
        row("domestic account", atCustomerAssetApply, 0, "GN-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("sunqi:同意")});
        row("trial activity", atActivityApply, 0, "HD-20260106", "zhangsan",
            {QStringLiteral("lisi:同意"), QStringLiteral("sunqi:同意")});
    }

private slots:
    void initTestCase() {
        FSession = std::make_unique<TDevServerSession>();
        FService = std::make_unique<TLumoLocalFormService>();
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
        RegisterAccountApplyFrames();
    }
    // QtTest calls this after every data row, also when a QVERIFY has left the test early, so
    // frames are not carried into the next row.
    void cleanup() { CloseAll(); }
    void cleanupTestCase() {
        // Torn down in the reverse order of creation.
        FService.reset();
        FSession.reset();
    }

    void walksItsChain_data() { AddKinds(); }
    void walksItsChain() {
        QFETCH(int, type);
        QFETCH(int, child);
        QFETCH(QString, number);
        QFETCH(QString, owner);
        QFETCH(QStringList, steps);
        SignIn(owner);
        TLumoApplyFrame* draft = Open(type, child, QStringLiteral("HC-%1-D").arg(number), amEdit, 1);
        QVERIFY(draft);
        QCOMPARE(draft->edtFormNum()->text(), number + QStringLiteral("-D"));
        QCOMPARE(Click(draft, QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
        const QString applyId = draft->ApplyId();
        // Submitting must keep the draft's id, since the approvers below open the form by it.
        QCOMPARE(applyId, QStringLiteral("HC-%1-D").arg(number));

        // Submitting was step 1, so the first entry is step 2. For the products row lisi gets 2,
        // zhouba 3 and sunqi 4.
        int step = 2;
        for (const QString& entry : steps) {
            const QString user = entry.section(QLatin1Char(':'), 0, 0);
            const QString button = entry.section(QLatin1Char(':'), 1);
            SignIn(user);
            TLumoApplyFrame* frame = Open(type, child, applyId, amApproval, step);
            QVERIFY(frame);
            // Forms of other kinds fail the cast and skip this block, as do card forms at steps
            // where the card flag is disabled.
            if (auto* cards = qobject_cast<TCardApplyFrame*>(frame); cards && cards->cbCardFlag()->isEnabled()) {
                // The manufacturing step hands stock cards to the line before it consents.
                const auto previous =
                    TModalFrame::SetShownHook([](TModalFrame* overlay) { PickStockCards(overlay->Frame(), 2); });
                // The picker overlay appears during this call, so the hook that picks two cards
                // must already be set.
                cards->OpenDistributedCards(0);
                // Put back at once, or the hook would also try to pick cards in overlays shown
                // later.
                TModalFrame::SetShownHook(previous);
            }
            const QStringList messages = Click(frame, button);
            // Exactly one message is accepted, so an extra warning fails the row too. Only the
            // ending is compared, which leaves room for text in front of it.
            QVERIFY2(
                messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(entry, messages.join(QLatin1Char('|')))));
            ++step;
        }
        SignIn(owner);
        // Viewing belongs to no step, hence approval number 0.
        TLumoApplyFrame* view = Open(type, child, applyId, amView, 0);
        QVERIFY(view);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalCompleted);
    }

    // A sample card form waiting at its creator's step carries the stock cards handed out before.
    void sampleCardFormsAwaitUseWithTheirCards_data() {
        QTest::addColumn<int>("child");
        QTest::addColumn<QString>("applyId");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("step");
        // The id's last digit is the waiting step, which matches the place of 领用 in AddKinds:
        // zhaoliu is step 2 here and wangwu step 3.
        QTest::newRow("branch") << int(catOrgCardApply) << QStringLiteral("HC-FZ-20260106-3")
                                << QStringLiteral("wangwu") << 3;
        QTest::newRow("personal sales") << int(catPersonCardApply) << QStringLiteral("HC-GX-20260106-4")
                                        << QStringLiteral("zhangsan") << 4;
        QTest::newRow("personal non-sales")
            << int(catPersonCardproductApply) << QStringLiteral("HC-GF-20260106-6") << QStringLiteral("zhangsan") << 6;
    }
    void sampleCardFormsAwaitUseWithTheirCards() {
        QFETCH(int, child);
        QFETCH(QString, applyId);
        QFETCH(QString, owner);
        QFETCH(int, step);
        SignIn(owner);
        TLumoApplyFrame* frame = Open(atCardApply, child, applyId, amApproval, step);
        auto* cards = qobject_cast<TCardApplyFrame*>(frame);
        // Also catches a form that did not open, because casting a null frame gives null.
        QVERIFY(cards);
        QCOMPARE(cards->mtCardApply()->AsInteger(0, QStringLiteral("card_devicenum")), 2);
        QVERIFY(Offers(frame, QStringLiteral("领用")));
        QVERIFY(!Offers(frame, QStringLiteral("同意")));
    }

    void rejectedFormIsCopied_data() { AddKinds(); }
    void rejectedFormIsCopied() {
        QFETCH(int, type);
        QFETCH(int, child);
        QFETCH(QString, number);
        QFETCH(QString, owner);
        QFETCH(QStringList, steps);
        const QString applyId = QStringLiteral("HC-%1-J").arg(number);
        // Only the first entry's user is needed, since the rejection happens at step 2 and the
        // chain ends there.
        SignIn(steps.first().section(QLatin1Char(':'), 0, 0));
        TLumoApplyFrame* frame = Open(type, child, applyId, amApproval, 2);
        QVERIFY(frame);
        const QStringList messages = Click(frame, QStringLiteral("驳回"));
        // A rejection reports the same 审批成功 as a consent, so this proves only that the decision
        // was accepted; the state read by the owner below shows which one it was.
        QVERIFY2(messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                 qPrintable(messages.join(QLatin1Char('|'))));
        SignIn(owner);
        TLumoApplyFrame* view = Open(type, child, applyId, amView, 0);
        QVERIFY(view);
        QCOMPARE(view->ApplyStateContext().ApplyState, asApprovalReject);
        // Taken after the view was opened, so the one request expected next can only be the copy.
        const int before = int(FService->DetailRequests().size());
        QCOMPARE(Click(view, QStringLiteral("复制")), QStringList());
        QCOMPARE(FService->DetailRequests().size(), before + 1);
        TLumoApplyFrame* copy = Shown(FService->DetailRequests().last().Frame);
        QVERIFY(copy);
        QVERIFY(!copy->edtFormNum()->text().isEmpty());
        // The copy needs a number of its own; keeping the source's -J number would mean the old
        // form had been opened again.
        QVERIFY(copy->edtFormNum()->text() != number + QStringLiteral("-J"));
    }

    void withdrawnFormIsCopied_data() { AddKinds(); }
    // No approver takes part, so the steps column is not fetched.
    void withdrawnFormIsCopied() {
        QFETCH(int, type);
        QFETCH(int, child);
        QFETCH(QString, number);
        QFETCH(QString, owner);
        const QString applyId = QStringLiteral("HC-%1-C").arg(number);
        SignIn(owner);
        TLumoApplyFrame* view = Open(type, child, applyId, amView, 0);
        QVERIFY(view);
        QCOMPARE(Click(view, QStringLiteral("撤回")), QStringList{QStringLiteral("撤回成功")});
        // Checked on the same frame without reopening it, so the withdrawal itself has to refresh
        // the buttons.
        QVERIFY(Offers(view, QStringLiteral("复制")));
        const int before = int(FService->DetailRequests().size());
        QCOMPARE(Click(view, QStringLiteral("复制")), QStringList());
        QCOMPARE(FService->DetailRequests().size(), before + 1);
        QVERIFY(Shown(FService->DetailRequests().last().Frame));
    }
};

QTEST_MAIN(TestLumoDevChains)
#include "tst_LumoDevChains.moc"
