/*
 * Drives TLumoThreadTimer through real waits and checks when its handler runs, how it stops and
 * what becomes of its worker. The handler runs on the worker thread and leaves its traces in a
 * TRunRecorder or in atomics, while the test thread polls these against a deadline. Whatever a
 * handler refers to is declared before the timer, so a timer on the stack is destroyed first and a
 * late run still finds its targets. Lower time bounds sit a little under the nominal interval,
 * upper ones leave room for slow scheduling.
 */
#include "core/util/thread/LumoThreadTimer.h"
#include "platform/rtl/Exception.h"
#include "tests/core/util/thread/EventLogCapture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Start and end times (ms since the recorder was made) of every handler run.
class TRunRecorder {
public:
    // Started once here, so the times taken in the handler and those from Now() share one zero and
    // can be subtracted.
    TRunRecorder() { FClock.start(); }

    // The returned handler keeps a pointer to this recorder, which must outlive the timer that
    // holds it. A run is stored only when it is over, so Count() tells finished runs, not started
    // ones.
    TLumoThreadTimer::TNotifyEvent Handler(int sleepMs = 0) {
        return [this, sleepMs](TLumoThreadTimer*) {
            const qint64 start = FClock.elapsed();
            if (sleepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            // Locked only after the sleep; otherwise Count() and Runs() on the test thread would
            // block for the length of a handler.
            std::lock_guard<std::mutex> guard(FLock);
            FRuns.push_back({start, FClock.elapsed()});
        };
    }
    int Count() const {
        std::lock_guard<std::mutex> guard(FLock);
        return int(FRuns.size());
    }
    // Hands out a copy made under the lock, so the caller can index it while the worker goes on
    // appending.
    std::vector<std::pair<qint64, qint64>> Runs() const {
        std::lock_guard<std::mutex> guard(FLock);
        return FRuns;
    }
    qint64 Now() const { return FClock.elapsed(); }

private:
    QElapsedTimer FClock;
    // Guards FRuns, which the worker writes and the test thread reads. It is mutable because the
    // const readers lock it too.
    mutable std::mutex FLock;
    std::vector<std::pair<qint64, qint64>> FRuns;
};

// The median keeps one late wake-up from deciding a timing test. For an even count it is the upper
// of the two middle values: {90, 100, 110, 200} gives index 2, so 110. An empty list gives -1.
qint64 Median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

class ETestFailure : public platform::Exception {
public:
    using platform::Exception::Exception;
    // The log test expects this name in front of the message, which shows that the logged class
    // name is that of the derived exception.
    QString ClassName() const override { return QStringLiteral("ETestFailure"); }
};

} // namespace

class TestLumoThreadTimer : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    // Qt Test calls a slot ending in _data first and then runs the slot without the suffix once
    // for each row.
    void staysIdle_data();
    void staysIdle();
    void firstTickAfterFullInterval();
    void periodMeasuredFromHandlerStart();
    void slowHandlerRunsBackToBack();
    void reEnablingStartsFreshWorker();
    void keepAliveSuspendsAndResumes();
    void intervalChangeCountsForRunningWait();
    void intervalChangesWhileHandlerRunsAreSafe();
    void destroyWaitsForRunningHandler_data();
    void destroyWaitsForRunningHandler();
    void destroyFromOwnHandler();
    void handlerExceptionIsLoggedAndTimerGoesOn();
    void workerNamesItself();
    void threadNameOf_data();
    void threadNameOf();
};

void TestLumoThreadTimer::defaults() {
    TLumoThreadTimer timer;
    QCOMPARE(timer.Enabled(), false);
    QCOMPARE(timer.Interval(), 1000u);
    QCOMPARE(timer.KeepAlive(), false);
    QCOMPARE(timer.Priority(), tpNormal);
    QVERIFY(!timer.OnTimer());
    QVERIFY(!timer.HasWorker());
}

// The first three rows each take away one thing the timer needs to tick: being enabled, a handler,
// or an interval above 0. The last repeats the zero interval with KeepAlive.
void TestLumoThreadTimer::staysIdle_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("disabled") << false << true << 20 << false;
    QTest::newRow("no handler") << true << false << 20 << false;
    QTest::newRow("interval 0") << true << true << 0 << false;
    QTest::newRow("interval 0, keep alive") << true << true << 0 << true;
}

void TestLumoThreadTimer::staysIdle() {
    QFETCH(bool, enabled);
    QFETCH(bool, withHandler);
    QFETCH(int, interval);
    QFETCH(bool, keepAlive);
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetKeepAlive(keepAlive);
    if (withHandler)
        timer.SetOnTimer(runs.Handler());
    timer.SetInterval(quint32(interval));
    // Enabled last, so the timer meets the finished set of properties and not a half-made one.
    timer.SetEnabled(enabled);
    // With KeepAlive a worker may exist although nothing ticks, so its absence is checked only
    // without it.
    if (!keepAlive)
        QVERIFY(!timer.HasWorker());
    // More than seven intervals of 20 ms, enough for a timer that wrongly runs to show itself.
    QTest::qWait(150);
    QCOMPARE(runs.Count(), 0);
}

void TestLumoThreadTimer::firstTickAfterFullInterval() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetInterval(200);
    timer.SetOnTimer(runs.Handler());
    // Read before enabling, so the measured distance can come out longer than the real wait but
    // not shorter.
    const qint64 enabledAt = runs.Now();
    timer.SetEnabled(true);
    QVERIFY(timer.HasWorker());
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 1, 5000);
    QVERIFY2(runs.Runs().front().first - enabledAt >= 190, "first tick came before a full interval");
}

// A handler of 60 ms with an interval of 100 ms: measured from each start the period is about
// 100 ms; measured from each end it would be about 160 ms.
void TestLumoThreadTimer::periodMeasuredFromHandlerStart() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetInterval(100);
    timer.SetOnTimer(runs.Handler(60));
    timer.SetEnabled(true);
    // Seven runs give at least six periods for the median.
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 7, 10000);
    timer.SetEnabled(false);
    const auto list = runs.Runs();
    std::vector<qint64> periods;
    for (size_t i = 1; i < list.size(); ++i)
        periods.push_back(list[i].first - list[i - 1].first);
    const qint64 median = Median(periods);
    // The window from 90 to 135 holds the 100 ms of a period counted from the start and shuts out
    // the 160 ms of one counted from the end.
    QVERIFY2(median >= 90 && median < 135, qPrintable(QStringLiteral("median period %1 ms").arg(median)));
}

// A handler of 120 ms with an interval of 40 ms runs again right after it returns, without
// catching up the ticks it missed.
void TestLumoThreadTimer::slowHandlerRunsBackToBack() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetInterval(40);
    timer.SetOnTimer(runs.Handler(120));
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 5, 10000);
    timer.SetEnabled(false);
    const auto list = runs.Runs();
    std::vector<qint64> gaps;
    std::vector<qint64> periods;
    for (size_t i = 1; i < list.size(); ++i) {
        // From the end of one run to the start of the next. A fresh wait of 40 ms after each run
        // would show here as a gap of about 40, above the limit of 25.
        gaps.push_back(list[i].first - list[i - 1].second);
        periods.push_back(list[i].first - list[i - 1].first);
    }
    QVERIFY2(Median(gaps) < 25, qPrintable(QStringLiteral("median gap %1 ms").arg(Median(gaps))));
    // No catching up: never two runs closer than the handler takes.
    QVERIFY(*std::min_element(periods.begin(), periods.end()) >= 115);
}

void TestLumoThreadTimer::reEnablingStartsFreshWorker() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetInterval(150);
    timer.SetOnTimer(runs.Handler());
    timer.SetEnabled(true);
    // Uses up 100 of the 150 ms, so a wait that was carried over would differ clearly from one
    // that starts again.
    QTest::qWait(100);
    timer.SetEnabled(false);
    // Without KeepAlive the timer lets go of its worker as soon as it is disabled.
    QVERIFY(!timer.HasWorker());
    const qint64 reEnabledAt = runs.Now();
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 1, 5000);
    // The old worker's tick would have come about 50 ms after re-enabling.
    QVERIFY(runs.Runs().front().first - reEnabledAt >= 140);
}

void TestLumoThreadTimer::keepAliveSuspendsAndResumes() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetKeepAlive(true);
    timer.SetInterval(30);
    timer.SetOnTimer(runs.Handler());
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 2, 5000);
    timer.SetEnabled(false);
    QVERIFY(timer.HasWorker());
    QTest::qWait(50); // a tick already under way may still finish
    const int whileSuspended = runs.Count();
    // Five intervals of 30 ms; a worker that was not suspended would have added runs by now.
    QTest::qWait(150);
    QCOMPARE(runs.Count(), whileSuspended);
    const qint64 resumedAt = runs.Now();
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= whileSuspended + 2, 5000);
    // Indices start at 0, so with 4 runs before the pause index 4 is the first run after it. It
    // must come after a new interval, not at once on resuming.
    QVERIFY(runs.Runs()[whileSuspended].first - resumedAt >= 25);
}

// With KeepAlive the worker is kept, and it is told the new interval while it waits: a wait of
// an hour must not hold back the new short one.
void TestLumoThreadTimer::intervalChangeCountsForRunningWait() {
    TRunRecorder runs;
    TLumoThreadTimer timer;
    timer.SetKeepAlive(true);
    timer.SetInterval(3600 * 1000);
    timer.SetOnTimer(runs.Handler());
    timer.SetEnabled(true);
    // Gives the worker time to enter the wait of an hour before the interval changes.
    QTest::qWait(30);
    timer.SetInterval(30);
    QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= 3, 5000);
}

void TestLumoThreadTimer::intervalChangesWhileHandlerRunsAreSafe() {
    for (bool keepAlive : {false, true}) {
        TRunRecorder runs;
        TLumoThreadTimer timer;
        timer.SetKeepAlive(keepAlive);
        timer.SetInterval(5);
        timer.SetOnTimer(runs.Handler(3));
        timer.SetEnabled(true);
        QElapsedTimer clock;
        clock.start();
        quint32 interval = 5;
        // The interval changes about every millisecond, faster than either 5 or 7 ms elapses and
        // also within the 3 ms of a handler run, so changes can fall into a wait as well as into a
        // run.
        while (clock.elapsed() < 300) {
            interval = interval == 5 ? 7 : 5;
            timer.SetInterval(interval);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Settles on the last interval and keeps ticking.
        const int before = runs.Count();
        // Counted from the runs made so far, so ticks from the time of the changes cannot satisfy
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(runs.Count() >= before + 3, 5000);
    }
}

// A worker stopped by a property change may still be inside its handler when the timer goes away;
// it is waited for as well.
void TestLumoThreadTimer::destroyWaitsForRunningHandler_data() {
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("running worker") << false;
    QTest::newRow("stopped worker") << true;
}

void TestLumoThreadTimer::destroyWaitsForRunningHandler() {
    QFETCH(bool, stopFirst);
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    auto* timer = new TLumoThreadTimer;
    timer->SetInterval(20);
    // The flags bracket the sleep: started without finished means that the worker is inside the
    // handler. They are atomic because the test thread reads them meanwhile.
    timer->SetOnTimer([&](TLumoThreadTimer*) {
        ++calls;
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    });
    timer->SetEnabled(true);
    // Makes sure that the delete meets a handler in progress; it has about 300 ms left to run.
    QTRY_VERIFY_WITH_TIMEOUT(started.load(), 5000);
    if (stopFirst)
        timer->SetEnabled(false);
    delete timer;
    QVERIFY2(finished.load(), "the timer went away while its handler still ran");
    const int callsAtDestroy = calls.load();
    // Five intervals in which a worker that outlived its timer would raise the count.
    QTest::qWait(100);
    QCOMPARE(calls.load(), callsAtDestroy);
}

// A handler may free its own timer: the worker cannot wait for itself, and ends once the handler
// has returned.
void TestLumoThreadTimer::destroyFromOwnHandler() {
    std::atomic<bool> done{false};
    auto* timer = new TLumoThreadTimer;
    timer->SetInterval(20);
    timer->SetOnTimer([&](TLumoThreadTimer* sender) {
        // From here on sender is dangling, so the handler only sets the flag that lives in the
        // test function.
        delete sender;
        done = true;
    });
    timer->SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    // Lets the worker leave the handler and end before the test goes on.
    QTest::qWait(50);
}

void TestLumoThreadTimer::handlerExceptionIsLoggedAndTimerGoesOn() {
    // Lives longer than the timer, so lines written up to the end of the worker are caught.
    TEventLogCapture log;
    std::atomic<int> calls{0};
    {
        TLumoThreadTimer timer;
        timer.SetInterval(20);
        timer.SetOnTimer([&](TLumoThreadTimer*) {
            // The first run throws the platform's exception and the second a standard one; a third
            // run proves that the timer survived both.
            if (++calls == 1)
                throw ETestFailure(QStringLiteral("handler failed"));
            if (calls == 2)
                throw std::runtime_error("plain failure");
        });
        timer.SetEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(calls.load() >= 3, 5000);
    }
    // Read after the timer is gone, when no handler can add a line. Exactly two are expected, so
    // runs without an exception log nothing.
    const QStringList lines = log.Lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QRegularExpression(
                 QStringLiteral(R"(^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d \[\d{5,}\]: S, ETestFailure handler failed$)"))),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(" plain failure")), qPrintable(lines[1]));
}

void TestLumoThreadTimer::workerNamesItself() {
    std::mutex lock;
    QString name;
    TLumoThreadTimer timer;
    timer.SetInterval(20);
    timer.SetOnTimer([&](TLumoThreadTimer*) {
        char buffer[32] = {};
        // Has to be called inside the handler, because pthread_self() there is the worker. The
        // zeroed buffer reads as an empty name if nothing is written to it.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard<std::mutex> guard(lock);
        name = QString::fromUtf8(buffer);
    });
    timer.SetEnabled(true);
    // The lambda runs anew at each poll and holds the lock for one look only, so the worker can
    // store the name in between.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 std::lock_guard<std::mutex> guard(lock);
                                 return !name.isEmpty();
                             }()),
                             5000);
    timer.SetEnabled(false);
    // Locked again, since a run that was under way when the timer was disabled may still write the
    // name.
    std::lock_guard<std::mutex> guard(lock);
    QCOMPARE(name, QStringLiteral("TimerThread"));
}

void TestLumoThreadTimer::threadNameOf_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("name");
    QTest::newRow("Lumo prefix") << "TLumoTimerThread"
                                 << "TimerThread";
    QTest::newRow("other class") << "TSenderThread"
                                 << "SenderThread";
    // Without the Lumo prefix the first character is dropped whatever it is, so "Worker" loses its
    // W.
    QTest::newRow("no T") << "Worker"
                          << "orker";
}

void TestLumoThreadTimer::threadNameOf() {
    QFETCH(QString, className);
    QFETCH(QString, name);
    QCOMPARE(TLumoSafeExecuteThread::ThreadNameOf(className), name);
}

QTEST_GUILESS_MAIN(TestLumoThreadTimer)
#include "tst_LumoThreadTimer.moc"
