/*
 * Checks that an exception thrown in a slot connected with LumoConnect stops at the boundary and
 * does not travel through Qt's signal code. TFailingFrame supplies widgets and handlers that
 * throw; real mouse and key events fire them, and Record, installed as boundary handler around
 * each test, collects the messages in gCaught. The last test covers LumoAfterHandlers, which
 * postpones a step until no such handler is running.
 */
#include "shell/frames/LumoConnect.h"

#include "platform/rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Shared by the tests because the boundary handler is a plain function and cannot capture a local
// list; init empties it.
QStringList gCaught;

// The text is read as UTF-8, which the Chinese messages need to compare equal.
void Record(const std::exception& e) { gCaught << QString::fromUtf8(e.what()); }

} // namespace

// A frame whose handlers fail the way business handlers do: with the system's exception.
class TFailingFrame : public QWidget {
    Q_OBJECT
public:
    TFailingFrame() {
        auto* layout = new QVBoxLayout(this);
        FButton = new QPushButton("go", this);
        FTool = new QToolButton(this);
        FAction = new QAction("act", this);
        // Makes a click on the tool button trigger the action, so a test can connect to the action
        // and still use the mouse.
        FTool->setDefaultAction(FAction);
        FCombo = new QComboBox(this);
        // Filling the empty box selects index 0. This happens before any test connects to it, so
        // it causes no handler run.
        FCombo->addItems({"a", "b", "c"});
        layout->addWidget(FButton);
        layout->addWidget(FTool);
        layout->addWidget(FCombo);
    }
    // Counts before throwing, so Runs shows that the handler was entered even though it never
    // returns normally.
    void Fail() {
        ++Runs;
        throw platform::Exception(QStringLiteral("保存失败"));
    }
    void FailWith(int index) {
        ++Runs;
        LastIndex = index;
        throw std::runtime_error("index " + std::to_string(index));
    }

    QPushButton* FButton;
    QToolButton* FTool;
    QAction* FAction;
    QComboBox* FCombo;
    int Runs = 0;
    int LastIndex = -1;
};

class TestLumoConnect : public QObject {
    Q_OBJECT

private slots:
    void init() {
        gCaught.clear();
        // The handler is global to the program; the previous one is kept here and put back by
        // cleanup, which Qt Test also runs after a failed test.
        FPrevious = SetLumoBoundaryHandler(&Record);
    }
    void cleanup() { SetLumoBoundaryHandler(FPrevious); }

    void clickOnFailingHandlerIsCaughtAtTheBoundary_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("member function") << "member";
        QTest::newRow("functor taking fewer arguments") << "functor";
        QTest::newRow("without receiver") << "no receiver";
    }
    // The click's failure reaches the boundary handler; the button's own code after the signal
    // (the later handlers, Qt's bookkeeping) still runs.
    void clickOnFailingHandlerIsCaughtAtTheBoundary() {
        QFETCH(QString, how);
        TFailingFrame frame;
        int after = 0;
        // The three forms differ in what they accept: clicked carries a bool, which Fail and the
        // first lambda leave out and the last lambda takes. The last form also names no receiver.
        if (how == "member")
            LumoConnect(frame.FButton, &QPushButton::clicked, &frame, &TFailingFrame::Fail);
        else if (how == "functor")
            LumoConnect(frame.FButton, &QPushButton::clicked, &frame, [&frame] { frame.Fail(); });
        else
            LumoConnect(frame.FButton, &QPushButton::clicked, [&frame](bool) { frame.Fail(); });
        // Connected with plain Qt and after the failing handler. Slots run in the order of
        // connection, so this one is reached only if the exception did not leave the signal.
        QObject::connect(frame.FButton, &QPushButton::clicked, &frame, [&after] { ++after; });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(frame.FButton, Qt::LeftButton);
        QCOMPARE(frame.Runs, 1);
        QCOMPARE(gCaught, QStringList{QStringLiteral("保存失败")});
        QCOMPARE(after, 1);
        // The button is usable again: its pressed state was cleared by Qt as usual.
        QVERIFY(!frame.FButton->isDown());
        // A second click shows that the connection survives a failure: two runs, two messages.
        QTest::mouseClick(frame.FButton, Qt::LeftButton);
        QCOMPARE(frame.Runs, 2);
        QCOMPARE(gCaught.size(), 2);
    }

    void actionOfAToolButton() {
        TFailingFrame frame;
        LumoConnect(frame.FAction, &QAction::triggered, &frame, &TFailingFrame::Fail);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(frame.FTool, Qt::LeftButton);
        QTest::mouseClick(frame.FTool, Qt::LeftButton);
        QCOMPARE(frame.Runs, 2);
        QCOMPARE(gCaught.size(), 2);
    }

    // The signal's argument reaches a member taking it; the user changes the combo box by key.
    void argumentsReachTheHandler() {
        TFailingFrame frame;
        LumoConnect(frame.FCombo, &QComboBox::currentIndexChanged, &frame, &TFailingFrame::FailWith);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.FCombo->setFocus();
        // Moves the selection from 0 to 1. FailWith stores the 1 and puts it into its message, so
        // both the argument and the exception can be checked.
        QTest::keyClick(frame.FCombo, Qt::Key_Down);
        QCOMPARE(frame.LastIndex, 1);
        QCOMPARE(gCaught, QStringList{QStringLiteral("index 1")});
    }

    void handlerThatSucceedsRunsOnce() {
        TFailingFrame frame;
        int runs = 0;
        LumoConnect(frame.FButton, &QPushButton::clicked, &frame, [&runs](bool checked) {
            // The button is not checkable, so clicked reports false. A failure here leaves the
            // lambda before the count, and the check on runs fails too.
            QVERIFY(!checked);
            ++runs;
        });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(frame.FButton, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(gCaught.isEmpty());
    }

    void unknownExceptionsAreCaughtToo() {
        TFailingFrame frame;
        // An int is no std::exception and has no text, so the boundary handler receives a
        // substitute message.
        LumoConnect(frame.FButton, &QPushButton::clicked, &frame, [] { throw 42; });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(frame.FButton, Qt::LeftButton);
        QCOMPARE(gCaught, QStringList{QStringLiteral("未知错误")});
    }

    // A step asked for inside a handler (here inside a box the handler waits in) runs from the event
    // loop after the outermost handler has returned, once; one whose context is gone never runs.
    void aStepWaitsForTheHandlersToEnd() {
        TFailingFrame frame;
        QStringList order;
        auto* gone = new QObject;
        LumoConnect(frame.FButton, &QPushButton::clicked, &frame, [&] {
            QVERIFY(LumoHandlersRunning());
            // Adds "!" if a handler is still running when the step starts; the plain "step"
            // expected below therefore also proves the timing.
            LumoAfterHandlers(&frame, [&] { order << QStringLiteral("step") + (LumoHandlersRunning() ? "!" : ""); });
            LumoAfterHandlers(gone, [&] { order << QStringLiteral("gone"); });
            // The context dies after its step was requested but before the step could run, so
            // "gone" must not appear.
            delete gone;
            frame.FAction->trigger(); // a nested handler ends first
            // Turns the event loop inside the handler, as a modal box would. The step must stay
            // back even now, because the outer handler has not returned.
            QCoreApplication::processEvents();
            order << QStringLiteral("handler");
        });
        LumoConnect(frame.FAction, &QAction::triggered, &frame, [&] { order << QStringLiteral("nested"); });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(frame.FButton, Qt::LeftButton);
        QCOMPARE(order, (QStringList{QStringLiteral("nested"), QStringLiteral("handler")}));
        QVERIFY(!LumoHandlersRunning());
        // The step needs a later turn of the event loop, so the check waits for the third entry.
        QTRY_COMPARE(order.size(), 3);
        // One more turn gives a repeated step or the one for the deleted context a chance to show
        // up before the final comparison.
        QCoreApplication::processEvents();
        QCOMPARE(order, (QStringList{QStringLiteral("nested"), QStringLiteral("handler"), QStringLiteral("step")}));
    }

private:
    TLumoBoundaryHandler FPrevious = nullptr;
};

QTEST_MAIN(TestLumoConnect)
#include "tst_LumoConnect.moc"
