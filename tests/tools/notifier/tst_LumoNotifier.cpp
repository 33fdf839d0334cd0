/*
 * Runs the progress notifier as a real child process and checks what a caller can rely on: a start
 * that ends in a ready file, a close on Abort, a new start after a kill, and a bounded wait for a
 * program that does not get ready. The child is the built program or a shell script written into a
 * temporary directory. Texts go through this process's environment and the ready timeout is
 * static, so both outlive the test that set them. The last test reaches the notifier through the
 * form service, where nested progress calls share one process.
 */
#include "shell/mainwindow/LumoNamedEvent.h"
#include "shell/mainwindow/LumoProgressNotifier.h"
#include "shell/mainwindow/MainFrm.h"
#include "tools/notifier/LumoNotifierWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// The build has to define the macro as a string literal, since QStringLiteral builds its text at
// compile time.
const QString Program = QStringLiteral(LUMO_NOTIFIER_PROGRAM);

// Polls because the notifier ends in its own time after Abort or a kill. qWait keeps Qt events
// running between two looks, and the last look comes after the loop, so an exit during the final
// 20 ms still counts.
bool WaitUntilGone(const TLumoProgressNotifier& notifier, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (notifier.ProcessExists() && timer.elapsed() < ms)
        QTest::qWait(20);
    return !notifier.ProcessExists();
}
// A stand-in notifier program: a shell script with the given body.
QString WriteScript(const QTemporaryDir& dir, const QByteArray& body) {
    const QString file = dir.filePath(QStringLiteral("LumoNotifier"));
    QFile script(file);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n" + body + "\n");
    // Closing writes out the buffered text before the script can be run; the owner's execute bit
    // has to be added because QFile creates a file without it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}
} // namespace

class TestLumoNotifier : public QObject {
    Q_OBJECT

private slots:
    void missingProgramChangesNothing() {
        TLumoProgressNotifier notifier(QStringLiteral("/nonexistent/LumoNotifier"));
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("正在查询"));
        // 0 stands for "no process", and Abort after such a failed start must still leave the
        // notifier inactive.
        QCOMPARE(notifier.ProcessID(), qint64(0));
        notifier.Abort();
        QVERIFY(!notifier.IsActive());
    }

    void startsTheProgramAndClosesItBySignal() {
        TLumoProgressNotifier notifier(Program);
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("正在查询"));
        QVERIFY(notifier.ProcessID() > 0);
        // Looked for without any wait, so Active has to return after the program has reported
        // ready, not merely after it was launched.
        QVERIFY(QFile::exists(TLumoNamedEvent::ReadyFileNameOf(notifier.EventName())));
        QVERIFY(notifier.ProcessExists());
        const qint64 pid = notifier.ProcessID();
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("again")); // running: nothing new
        QCOMPARE(notifier.ProcessID(), pid);
        notifier.Abort();
        QVERIFY(WaitUntilGone(notifier));
    }

    void aNotifierClosedByTheUserStartsAgain() {
        TLumoProgressNotifier notifier(Program);
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("一"));
        const qint64 first = notifier.ProcessID();
        ::kill(pid_t(first), SIGTERM);
        // The killed process must be gone first, or the second Active would find it running and
        // start nothing.
        QVERIFY(WaitUntilGone(notifier));
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("二"));
        QVERIFY(notifier.ProcessID() > 0);
        QVERIFY(notifier.ProcessID() != first);
        notifier.Abort();
        QVERIFY(WaitUntilGone(notifier));
    }

    void textsStayInTheEnvironment() {
        QTemporaryDir dir;
        TLumoProgressNotifier real(WriteScript(dir, "exit 0"));
        real.Active(QStringLiteral("标题"), QStringLiteral("消息"));
        real.Abort();
        // An empty message leaves the earlier one in place: the caption changes to 标题2 while
        // PnMessage is still 消息.
        real.Active(QStringLiteral("标题2"), QString());
        QCOMPARE(qEnvironmentVariable("PnCaption"), QStringLiteral("标题2"));
        QCOMPARE(qEnvironmentVariable("PnMessage"), QStringLiteral("消息"));
        real.Abort();
    }

    void theWaitForAHangingNotifierIsBounded() {
        // With exec, sleep takes over the shell's own process, so the SIGKILL at the end hits the
        // sleeper itself and leaves no child behind.
        QTemporaryDir dir;
        // It never gets ready; a caller that waited for it would wait two minutes.
        const QString fake = WriteScript(dir, "exec sleep 120");
        const int saved = TLumoProgressNotifier::ReadyTimeoutMs();
        TLumoProgressNotifier::SetReadyTimeoutMs(200);
        TLumoProgressNotifier notifier(fake);
        QElapsedTimer timer;
        timer.start();
        notifier.Active(QStringLiteral("Lumo"), QStringLiteral("x"));
        // The limit lies between the 200 ms timeout and the script's 120 s: a slow machine passes,
        // a caller that waited for the script does not.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        TLumoProgressNotifier::SetReadyTimeoutMs(saved);
        ::kill(pid_t(notifier.ProcessID()), SIGKILL);
    }

    void theWindowShowsTheTextsAndWatchesItsEvent() {
        TLumoNamedEvent event(QStringLiteral("{TEST-1}"));
        TLumoNotifierWindow window(event.Name(), QStringLiteral("Lumo"), QStringLiteral("正在导出"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Lumo"));
        QCOMPARE(window.MessageText(), QStringLiteral("正在导出"));
        QVERIFY(!window.EventSaysClose());
        event.SetEvent();
        event.ResetEvent(); // a pulse between two looks still closes it
        QVERIFY(window.EventSaysClose());
        // A name with path parts gives no file name at all.
        QVERIFY(TLumoNamedEvent::FileNameOf(QStringLiteral("../etc/x")).isEmpty());
    }

    void nestedProgressStartsAndStopsTheNotifierOnce() {
        // The notifier program lies beside this test, as it lies beside the module.
        auto* form = new TMainForm();
        GetFormService()->BeginProgress(QStringLiteral("一"));
        const qint64 pid = form->ProgressNotifier()->ProcessID();
        QVERIFY(pid > 0);
        GetFormService()->BeginProgress(QStringLiteral("二"));
        GetFormService()->EndProgress();
        // The depth goes 1, 2, 1, 0: the inner EndProgress leaves the same process running, and
        // the outer one stops it.
        QCOMPARE(form->ProgressNotifier()->ProcessID(), pid);
        QVERIFY(form->ProgressNotifier()->IsActive());
        GetFormService()->EndProgress();
        QVERIFY(!form->ProgressNotifier()->IsActive());
        QVERIFY(WaitUntilGone(*form->ProgressNotifier()));
        delete form;
    }
};

QTEST_MAIN(TestLumoNotifier)
#include "tst_LumoNotifier.moc"
