/*
 * Runs frames inside modal overlays and checks the answer, the clean-up and the geometry.
 * ShowModalFrame blocks in an event loop, so a test first installs a shown hook through
 * THookScope; the hook receives the visible overlay and ends the loop by clicking close, leaving
 * with a result or exiting the application. The remaining tests work on TModalFrame and TWin8Panel
 * directly, for layout, hit areas and dragging.
 */
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/LumoModalPanel.h"
#include "shell/frames/ModalFram.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Reset before each test, unlike FramesAlive, which has to return to 0 by itself when frames are
// freed.
int ContextsFreed = 0;
int FramesAlive = 0;

class TCountedContext : public TBaseFrameContext {
public:
    ~TCountedContext() override { ++ContextsFreed; }
};

class TPickerFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Static because ShowModalFrame creates the frame itself, so a test has no object to set a
    // flag on before InitUI runs.
    static inline bool LeaveInInitUI = false;
    ~TPickerFrame() override { --FramesAlive; }

protected:
    TPickerFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) { ++FramesAlive; }
    void InitUI() override {
        if (LeaveInInitUI)
            GetFormService()->LeaveModalFrame(this, mrOk);
    }
};

// Installs a shown hook for one test and removes it again.
class THookScope {
public:
    explicit THookScope(TModalFrame::TShownHook hook) { TModalFrame::SetShownHook(std::move(hook)); }
    // Hooks may capture locals of the test by reference. Declared after those locals, the scope
    // ends first and removes the hook before they go.
    ~THookScope() { TModalFrame::SetShownHook({}); }
};

void ClickClose(TModalFrame* overlay) {
    QWidget* close = overlay->Panel()->CloseButton();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
}
} // namespace

class TestModalFrame : public QObject {
    Q_OBJECT

private:
    // Declared before the service, which holds its address; members are destroyed in reverse
    // order, so the service goes first.
    QWidget FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

private slots:
    void initTestCase() {
        FHost.resize(1000, 700);
        FHost.show();
        FService = std::make_unique<TLumoLocalFormService>(&FHost);
    }
    void init() {
        ContextsFreed = 0;
        TPickerFrame::LeaveInInitUI = false;
    }

    void closeButtonAnswersCancel() {
        // Without a hook to end it, the call below would wait for a user.
        THookScope hook([](TModalFrame* overlay) { ClickClose(overlay); });
        QCOMPARE(GetFormService()->ShowModalFrame<TPickerFrame>("选择", nullptr), mrCancel);
        QCOMPARE(FramesAlive, 0);
    }

    void leaveAnswersItsResultAndFreesFrameAndContext() {
        THookScope hook([](TModalFrame* overlay) {
            QCOMPARE(overlay->Panel()->Caption(), QStringLiteral("选择用户"));
            QVERIFY(overlay->Frame()->isVisible());
            GetFormService()->LeaveModalFrame(overlay->Frame(), mrOk);
        });
        auto* context = new TCountedContext;
        context->SetFreeOnRelease(true);
        QCOMPARE(GetFormService()->ShowModalFrame<TPickerFrame>("选择用户", context), mrOk);
        QCOMPARE(FramesAlive, 0);
        QCOMPARE(ContextsFreed, 1);
        // The overlay itself is no longer a child of the host by the time the call returns.
        QVERIFY(FHost.findChildren<TModalFrame*>().isEmpty());
    }

    void leaveDuringFirstUpdateSkipsTheLoop() {
        TPickerFrame::LeaveInInitUI = true;
        bool hookRan = false;
        THookScope hook([&](TModalFrame*) { hookRan = true; });
        // InitUI leaves during the first update, so the result is set before the loop would start.
        // The loop is skipped and the hook with it.
        QCOMPARE(GetFormService()->ShowModalFrame<TPickerFrame>("t", nullptr), mrOk);
        QVERIFY(!hookRan);
    }

    void leaveOutsideAnOverlayChangesNothing() {
        std::unique_ptr<TPickerFrame> frame(CreateFrame<TPickerFrame>(&FHost));
        // The frame sits directly in the host and not in an overlay, so there is nothing to end; a
        // null frame is accepted as well.
        TModalFrame::Leave(frame.get(), mrOk);
        TModalFrame::Leave(nullptr, mrOk);
        TModalFrame overlay;
        QCOMPARE(overlay.ModalResult(), mrNone);
    }

    void nestedOverlaysEndInnermostFirst() {
        QList<int> results;
        int depth = 0;
        // The hook runs once per overlay. The outer run (depth 1) opens the inner overlay, whose
        // run (depth 2) leaves with mrOk. The outer result is then still mrNone, and only the
        // following leave sets it to 7, giving mrOk, mrNone, 7.
        THookScope hook([&](TModalFrame* overlay) {
            ++depth;
            if (depth == 1) {
                // The outer picker opens another one; the outer loop must keep running after it.
                results << GetFormService()->ShowModalFrame<TPickerFrame>("inner", nullptr);
                results << overlay->ModalResult();
                GetFormService()->LeaveModalFrame(overlay->Frame(), 7);
            } else {
                QCOMPARE(FHost.findChildren<TModalFrame*>().size(), 2);
                GetFormService()->LeaveModalFrame(overlay->Frame(), mrOk);
            }
        });
        results << GetFormService()->ShowModalFrame<TPickerFrame>("outer", nullptr);
        QCOMPARE(results, (QList<int>{mrOk, mrNone, 7}));
    }

    void panelKeepsEightyPercentCentred_data() {
        QTest::addColumn<QSize>("hostSize");
        QTest::addColumn<QRect>("panel");
        QTest::newRow("1000x700") << QSize(1000, 700) << QRect(100, 70, 800, 560);
        // Fractions are cut off: 80 % of 333 is 266.4, so 266, and (333 - 266) / 2 = 33.5, so 33.
        // For the height, 80.8 gives 80 and 10.5 gives 10.
        QTest::newRow("odd sizes") << QSize(333, 101) << QRect(33, 10, 266, 80);
    }
    void panelKeepsEightyPercentCentred() {
        QFETCH(QSize, hostSize);
        QFETCH(QRect, panel);
        QWidget host;
        host.resize(640, 480);
        host.show();
        TModalFrame overlay;
        overlay.SetHost(&host);
        overlay.BindFrame(TBaseFrameClass::Of<TPickerFrame>(), "t", nullptr);
        // Resized only after the frame is bound, so the overlay has to follow its host and lay out
        // the panel again.
        host.resize(hostSize);
        QCOMPARE(overlay.geometry(), QRect(QPoint(0, 0), hostSize));
        QCOMPARE(overlay.Panel()->geometry(), panel);
    }

    void hitTest_data() {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("area");
        QTest::newRow("left edge") << true << QPoint(0, 60) << int(haLeft);
        QTest::newRow("top edge") << true << QPoint(60, 0) << int(haTop);
        QTest::newRow("right edge") << true << QPoint(199, 60) << int(haRight);
        QTest::newRow("bottom edge") << true << QPoint(60, 149) << int(haBottom);
        QTest::newRow("top-left corner") << true << QPoint(5, 5) << int(haTopLeft);
        QTest::newRow("bottom-left corner") << true << QPoint(5, 140) << int(haBottomLeft);
        // Corners reach further in than edges and win over them. This point also lies just right
        // of the close button, which ends at x = 192.
        QTest::newRow("top-right corner") << true << QPoint(196, 10) << int(haTopRight);
        QTest::newRow("bottom-right corner") << true << QPoint(190, 140) << int(haBottomRight);
        // Inside the close button's rectangle the panel claims neither a corner nor the title, so
        // the click is left to the button.
        QTest::newRow("close button column") << true << QPoint(190, 5) << int(haClient);
        QTest::newRow("title strip") << true << QPoint(80, 15) << int(haCaption);
        QTest::newRow("fixed panel edge") << false << QPoint(0, 60) << int(haClient);
        QTest::newRow("fixed panel title") << false << QPoint(80, 15) << int(haClient);
    }
    void hitTest() {
        QFETCH(bool, allow);
        QFETCH(QPoint, pos);
        QFETCH(int, area);
        TWin8Panel panel;
        panel.resize(200, 150);
        panel.SetAllowMove(allow);
        panel.SetAllowSize(allow);
        QCOMPARE(int(panel.HitTest(pos)), area);
        panel.show();
        QCOMPARE(panel.CloseButton()->geometry(), QRect(148, 1, 45, 20));
        // Asked once hidden and once shown; the answer must depend on the panel's size and not on
        // its visibility.
        QCOMPARE(int(panel.HitTest(pos)), area);
    }

    void draggingTheTitleMovesThePanel() {
        QWidget host;
        host.resize(400, 300);
        TWin8Panel panel(&host);
        panel.SetAllowMove(true);
        panel.setGeometry(10, 10, 200, 150);
        host.show();
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(80, 15));
        // Built by hand to carry the left button as held. The pointer goes from (80, 15) to (100,
        // 35), so the panel moves by 20 each way, from (10, 10) to (30, 30).
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 35), panel.mapToGlobal(QPointF(100, 35)), Qt::LeftButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&panel, &move);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(100, 35));
        QCOMPARE(panel.pos(), QPoint(30, 30));
    }

    // Leaves the application's loops in the quitting state, so it runs last.
    void zzApplicationExitDuringLoopAnswersCancel() {
        // The loop ends without anyone having set a result; this must count as cancel, and the
        // frame must still be freed.
        THookScope hook([](TModalFrame*) { QCoreApplication::exit(0); });
        QCOMPARE(GetFormService()->ShowModalFrame<TPickerFrame>("t", nullptr), mrCancel);
        QCOMPARE(FramesAlive, 0);
    }
};

QTEST_MAIN(TestModalFrame)
#include "tst_ModalFram.moc"
