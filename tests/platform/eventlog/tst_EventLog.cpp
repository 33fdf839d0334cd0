/*
 * Checks the event log's replaceable sink: lines reach it unchanged, replacing it hands back the
 * one before, and writing works from within a sink and from many threads. The tests install a
 * Capture, write through eventlog::Write and compare the lines collected. The sink is state shared
 * by the whole process, so cleanup() removes it after each test.
 */
#include "platform/eventlog/EventLog.h"

#include <QMutex>
#include <QStringList>
#include <QtTest>

#include <thread>
#include <vector>

namespace eventlog = platform::eventlog;

// Collects lines from any thread.
class Capture {
public:
    // The function holds a plain pointer to this capture, so the capture must live for as long as
    // lines are written through it.
    eventlog::Sink Sink() {
        return [this](const QString& line) {
            QMutexLocker guard(&FLock);
            FLines << line;
        };
    }
    // Returns a copy made under the lock, so the caller can read it while other threads go on
    // writing.
    QStringList Lines() {
        QMutexLocker guard(&FLock);
        return FLines;
    }

private:
    QMutex FLock;
    QStringList FLines;
};

class TestEventLog : public QObject {
    Q_OBJECT
private slots:
    // Also runs when a check has failed, so the next test does not write into a capture that is
    // gone.
    void cleanup() { eventlog::SetSink(nullptr); }

    void capturedLinesArriveUnchanged_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("Lumo.exe [01234]: S, EAccessViolation boom");
        QTest::newRow("chinese") << QStringLiteral("未知错误");
        QTest::newRow("percent signs are not formats") << QStringLiteral("%s %d %n %%");
        QTest::newRow("empty") << QString();
    }
    void capturedLinesArriveUnchanged() {
        QFETCH(QString, line);
        Capture capture;
        eventlog::SetSink(capture.Sink());
        eventlog::Write(line);
        // For the empty row this expects a list with one empty line, not an empty list: an empty
        // line counts as written.
        QCOMPARE(capture.Lines(), QStringList{line});
    }

    void setSinkReturnsThePreviousOne() {
        Capture first;
        Capture second;
        // Nothing was installed before, so the sink returned is empty and tests as false.
        QVERIFY(!eventlog::SetSink(first.Sink()));
        eventlog::Write("a");
        eventlog::Sink previous = eventlog::SetSink(second.Sink());
        QVERIFY(previous);
        eventlog::Write("b");
        // The returned sink is the first capture: putting it back resumes it.
        eventlog::SetSink(previous);
        eventlog::Write("c");
        QCOMPARE(first.Lines(), (QStringList{"a", "c"}));
        QCOMPARE(second.Lines(), QStringList{"b"});
    }

    void nullSinkRestoresTheSystemLog() {
        Capture capture;
        eventlog::SetSink(capture.Sink());
        QVERIFY(eventlog::SetSink(nullptr));
        eventlog::Write("to syslog"); // must not reach the capture, nor crash
        QVERIFY(capture.Lines().isEmpty());
        // Asking once more returns an empty sink, which shows that the first null really took the
        // capture out.
        QVERIFY(!eventlog::SetSink(nullptr));
    }

    void sinkMayWriteAgain() {
        // A sink that logs through the event log itself must not dead-lock.
        Capture inner;
        eventlog::Sink innerSink = inner.Sink();
        eventlog::SetSink([&](const QString& line) {
            // The running sink replaces itself first, so the nested line goes to inner. Without
            // this it would call itself without end.
            eventlog::SetSink(innerSink);
            eventlog::Write("nested " + line);
        });
        eventlog::Write("x");
        QCOMPARE(inner.Lines(), QStringList{"nested x"});
    }

    void manyThreadsLoseNoLine() {
        Capture capture;
        eventlog::SetSink(capture.Sink());
        constexpr int kThreads = 8;
        constexpr int kLines = 500;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while the threads are already
            // running.
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    eventlog::Write(QStringLiteral("%1:%2").arg(t).arg(i));
                }
            });
        }
        // Every thread must be joined before the lines are counted; destroying a thread that is
        // still joinable would end the program.
        for (auto& thread : threads) {
            thread.join();
        }
        QStringList lines = capture.Lines();
        QCOMPARE(lines.size(), kThreads * kLines);
        // Each line is a different pair, "0:0" to "7:499", so still having 4000 after this means
        // that none was written twice in place of a lost one.
        lines.removeDuplicates();
        QCOMPARE(lines.size(), kThreads * kLines);
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_EventLog.moc"
