/*
 * Follows a frame from creation to release. TProbeFrame overrides the life-cycle steps of
 * TBaseFrame and appends a line to the shared Log from them, so a test can compare the order and
 * number of steps with what it expects. CreateFrame runs the constructor and then DoCreate; the
 * first update runs InitUI before DoUpdateUI, later ones run DoUpdateUI alone, and deletion runs
 * DoDestroy ahead of the destructors. UpdateUI needs a registered form service, which a local
 * TLumoLocalFormService supplies for as long as it lives.
 */
#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QStringList>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {
// Kept outside the frames because the last lines are written while a frame is being destroyed and
// are read after it is gone.
QStringList Log;

class TProbeContext : public TBaseFrameContext {
public:
    // The counter belongs to the test and must outlive the context, whose destructor writes
    // through the pointer.
    explicit TProbeContext(int* destroyed) : FDestroyed(destroyed) {}
    ~TProbeContext() override { ++*FDestroyed; }

private:
    int* FDestroyed;
};

// A member that logs when the frame's own fields go.
struct TLoggedMember {
    // Members are destroyed after the destructor body of their class, so this line has to follow
    // "destructor" in the log.
    ~TLoggedMember() { Log << "member freed"; }
};

class TProbeFrame : public TBaseFrame {
    Q_OBJECT

public:
    bool FailInitUI = false;
    bool UpdateInsideInitUI = false;
    bool RefuseClose = false;
    ~TProbeFrame() override { Log << "destructor"; }

protected:
    // Being protected, it keeps tests from constructing a frame directly and missing the DoCreate
    // step that CreateFrame adds.
    TProbeFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
        Log << QStringLiteral("components, context %1").arg(Context() ? "set" : "none");
    }

    QString CalcFrameHashCode() const override { return QStringLiteral("probe"); }
    void DoCloseQuery(bool& canClose) override { canClose = !RefuseClose; }
    void DoCreate() override {
        Log << QStringLiteral("DoCreate, context %1").arg(Context() ? "set" : "none");
        // Held from DoCreate on, so that DoDestroy can tell whether it still runs on a whole
        // frame.
        FMember = std::make_unique<TLoggedMember>();
    }
    void DoDestroy() override { Log << QStringLiteral("DoDestroy, member %1").arg(FMember ? "alive" : "gone"); }
    void InitUI() override {
        Log << "InitUI";
        // Re-enters UpdateUI while the first update is still inside InitUI.
        if (UpdateInsideInitUI)
            UpdateUI();
        if (FailInitUI)
            throw std::runtime_error("load failed");
    }
    void DoUpdateUI() override { Log << "DoUpdateUI"; }

private:
    std::unique_ptr<TLoggedMember> FMember;
};

class TPlainFrame : public TBaseFrame {
    Q_OBJECT

protected:
    using TBaseFrame::TBaseFrame;
};
} // namespace

class TestBaseFrame : public QObject {
    Q_OBJECT

private slots:
    void init() { Log.clear(); }

    void stepsRunInOrderAndOnce() {
        TLumoLocalFormService service;
        int contextsFreed = 0;
        auto* context = new TProbeContext(&contextsFreed);
        context->SetFreeOnRelease(true);
        auto* frame = CreateFrame<TProbeFrame>(nullptr, context);
        frame->UpdateUI();
        frame->UpdateUI();
        // One progress call for each UpdateUI, and a depth of 0 because each one was ended again.
        QCOMPARE(service.ProgressCalls(), 2);
        QCOMPARE(service.ProgressDepth(), 0);
        QCOMPARE(service.ProgressMessages().first(), QStringLiteral("正在查询"));
        delete frame;
        const QStringList expected{"components, context set",
                                   "DoCreate, context set",
                                   "InitUI",
                                   "DoUpdateUI",
                                   "DoUpdateUI",
                                   "DoDestroy, member alive",
                                   "destructor",
                                   "member freed"};
        QCOMPARE(Log, expected);
        QCOMPARE(contextsFreed, 1);
    }

    void frameDestroyedWithItsParentRunsDoDestroy() {
        auto parent = std::make_unique<QWidget>();
        CreateFrame<TProbeFrame>(parent.get());
        // The parent deletes the frame as its child, without any call from the test. "alive"
        // matters: a virtual call made from the base destructor would no longer reach the override
        // in TProbeFrame.
        parent.reset();
        QVERIFY(Log.contains("DoDestroy, member alive"));
    }

    void updateInsideInitUIDoesNotRepeatInitUI() {
        TLumoLocalFormService service;
        std::unique_ptr<TProbeFrame> frame(CreateFrame<TProbeFrame>());
        frame->UpdateInsideInitUI = true;
        // The outer update enters InitUI, which calls UpdateUI again. That inner call finds
        // initialisation already begun, so it runs DoUpdateUI only; then the outer call runs its
        // own, giving one InitUI and two DoUpdateUI.
        frame->UpdateUI();
        QCOMPARE(Log.count("InitUI"), 1);
        QCOMPARE(Log.count("DoUpdateUI"), 2);
        QCOMPARE(service.ProgressDepth(), 0);
    }

    void failingInitUIEndsProgressAndIsNotRetried() {
        TLumoLocalFormService service;
        std::unique_ptr<TProbeFrame> frame(CreateFrame<TProbeFrame>());
        frame->FailInitUI = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, frame->UpdateUI());
        QCOMPARE(service.ProgressDepth(), 0);
        // The frame counts as initialised although InitUI threw, so the next update goes straight
        // to DoUpdateUI and FailInitUI, still true, has no further effect.
        QVERIFY(frame->UIInited());
        frame->UpdateUI();
        QCOMPARE(Log.count("InitUI"), 1);
        QCOMPARE(Log.count("DoUpdateUI"), 1);
    }

    void hostedFrameRunsItsStepsWithoutIndicator() {
        TLumoLocalFormService service;
        std::unique_ptr<TProbeFrame> inner(CreateFrame<TProbeFrame>());
        // The hosted variant runs the same steps but leaves the progress indicator alone, hence 0
        // progress calls for two updates.
        inner->UpdateHostedUI();
        inner->UpdateHostedUI();
        QCOMPARE(service.ProgressCalls(), 0);
        QCOMPARE(Log.count("InitUI"), 1);
        QCOMPARE(Log.count("DoUpdateUI"), 2);
    }

    void updateWithoutServiceRaisesBeforeAnyStep() {
        RegisterFormService(nullptr);
        std::unique_ptr<TProbeFrame> frame(CreateFrame<TProbeFrame>());
        // Creation has already logged two lines; they are dropped so that an empty log means
        // UpdateUI itself ran no step.
        Log.clear();
        try {
            frame->UpdateUI();
            QFAIL("no exception");
        } catch (const ELumoException& e) {
            QCOMPARE(e.Message(), QStringLiteral("未注册窗体实例"));
        }
        QVERIFY(Log.isEmpty());
        QVERIFY(!frame->UIInited());
    }

    void contextOwnership_data() {
        QTest::addColumn<bool>("freeOnRelease");
        QTest::addColumn<int>("freed");
        QTest::newRow("creator keeps it") << false << 0;
        QTest::newRow("frame frees it once") << true << 1;
    }
    // With false the count is still 0 after the frame is deleted and the test frees the context
    // itself; with true the frame has freed it. Both rows must end at exactly 1.
    void contextOwnership() {
        QFETCH(bool, freeOnRelease);
        QFETCH(int, freed);
        int contextsFreed = 0;
        auto* context = new TProbeContext(&contextsFreed);
        context->SetFreeOnRelease(freeOnRelease);
        delete CreateFrame<TProbeFrame>(nullptr, context);
        QCOMPARE(contextsFreed, freed);
        if (!freeOnRelease)
            delete context;
        QCOMPARE(contextsFreed, 1);
    }

    void closeQuery() {
        std::unique_ptr<TPlainFrame> plain(CreateFrame<TPlainFrame>());
        QVERIFY(plain->CloseQuery());
        std::unique_ptr<TProbeFrame> probe(CreateFrame<TProbeFrame>());
        probe->RefuseClose = true;
        QVERIFY(!probe->CloseQuery());
    }

    // Without an override of CalcFrameHashCode, two frames of a class answer the same fixed text,
    // so the hash alone cannot tell them apart.
    void baseFramesShareTheirIdentity() {
        std::unique_ptr<TPlainFrame> a(CreateFrame<TPlainFrame>());
        std::unique_ptr<TPlainFrame> b(CreateFrame<TPlainFrame>());
        QCOMPARE(a->FrameHashCode(), QStringLiteral("{60DA292C-376B-4F23-8519-D2BFEEED1950}"));
        QCOMPARE(a->FrameHashCode(), b->FrameHashCode());
        std::unique_ptr<TProbeFrame> probe(CreateFrame<TProbeFrame>());
        QCOMPARE(probe->FrameHashCode(), QStringLiteral("probe"));
    }

    void frameClassCreatesCompleteFrames() {
        const TBaseFrameClass frameClass = TBaseFrameClass::Of<TProbeFrame>();
        QCOMPARE(frameClass.ClassName(), QStringLiteral("TProbeFrame"));
        QVERIFY(frameClass == TBaseFrameClass::Of<TProbeFrame>());
        QVERIFY(!(frameClass == TBaseFrameClass::Of<TPlainFrame>()));
        QVERIFY(TBaseFrameClass().IsNull());
        QCOMPARE(TBaseFrameClass().Create(nullptr, nullptr), nullptr);
        std::unique_ptr<TBaseFrame> frame(frameClass.Create(nullptr, nullptr));
        QVERIFY(qobject_cast<TProbeFrame*>(frame.get()));
        QCOMPARE(Log.count("DoCreate, context none"), 1);
        // The object name is the class name without its leading T.
        QCOMPARE(frame->objectName(), QStringLiteral("ProbeFrame"));
    }

    void applyContextStoresItsValues() {
        // Lives on the stack, so FreeOnRelease must stay false or the frame would delete it.
        // Declared before the frame, it also outlives it.
        TBaseApplyFrameContext context(QStringLiteral("A-17"), amApproval, 3, aemRemain);
        QCOMPARE(context.ApplyId(), QStringLiteral("A-17"));
        QCOMPARE(context.ApplyMode(), amApproval);
        QCOMPARE(context.ApprovalNum(), 3);
        QCOMPARE(context.ApplyEditMode(), aemRemain);
        QVERIFY(!context.FreeOnRelease());
        std::unique_ptr<TPlainFrame> frame(CreateFrame<TPlainFrame>(nullptr, &context));
        QCOMPARE(frame->ContextAs<TBaseApplyFrameContext>(), &context);
    }

    void serviceRegistration() {
        RegisterFormService(nullptr);
        QVERIFY_THROWS_EXCEPTION(ELumoException, GetFormService());
        TLumoLocalFormService first;
        QCOMPARE(GetFormService(), &first);
        {
            TLumoLocalFormService second;
            QCOMPARE(GetFormService(), &second);
        }
        // Registration does not stack: the second service replaced the first, and its end leaves
        // none registered, although the first is still alive.
        QCOMPARE(FindFormService(), nullptr);
    }
};

QTEST_MAIN(TestBaseFrame)
#include "tst_BaseFram.moc"
