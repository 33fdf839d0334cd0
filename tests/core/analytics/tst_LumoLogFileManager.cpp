/*
 * Runs the log file manager on configuration files written into a temporary folder and compares
 * its answers and the log files it leaves with the expected ones. The [log] section is written
 * before the manager is built, because most tests give it an interval too long for a later reread.
 * LogData queues a record, PendingCount gives the length of the queue, and Flush, the timer or
 * destruction brings the records to disk, where ReadText picks them up. QtTest calls init before
 * each test function and each data row, so no configuration or log carries over from one to the
 * next.
 */
#include "core/analytics/LumoLogFileManager.h"
#include "core/vocabulary/LumoTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <thread>

namespace {

constexpr quint32 kNoTicks = 3600 * 1000; // the refresh timer stays out of the way

// QVERIFY fails by a plain return, so it leaves only this helper: the test is marked as failed,
// but its caller runs on. The file is closed when the function returns, so a manager built
// afterwards reads the whole text.
void WriteText(const QString& AFileName, const QByteArray& AText) {
    // Opening a file for writing does not create its folder, and the App folder is absent in a
    // fresh temporary directory.
    QDir().mkpath(QFileInfo(AFileName).path());
    QFile file(AFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AText);
}

// A file that cannot be opened reads as empty, which lets the timer test poll for a log that does
// not exist yet.
QByteArray ReadText(const QString& AFileName) {
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The [Other] section comes first with Enabled=0, so a reader that ignored section names would
// find logging switched off. The spaces around one equals sign, the lower-case key and the CRLF
// line ends are part of what the manager has to accept. Values go in unchanged, so a row can pass
// text that is not a number.
QByteArray LogSection(const QByteArray& enabled, const QByteArray& levels, const QByteArray& path = {}) {
    return "; test configuration\r\n[Other]\r\nEnabled=0\r\n[log]\r\nenabled = " + enabled + "\r\nLevels=" + levels +
           "\r\nPath=" + path + "\r\n";
}

} // namespace

class TestLumoLogFileManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void levels_data();
    void levels();
    void missingConfigFileTurnsLoggingOff();
    void defaultConfigFileIsBesideProgram();
    void fileNameAndPath_data();
    void fileNameAndPath();
    void lineFormat();
    void logExceptionQueuesClassAndMessage();
    void recordLimit();
    void destroyWritesQueuedRecords();
    void timerWritesAndRereadsConfiguration();
    void writerWaitsForFileLock();

private:
    // Assigning a new QTemporaryDir in init destroys the previous one, which deletes its folder
    // and all that the last test wrote.
    std::unique_ptr<QTemporaryDir> FDir;
    // Only builds the path. Until WriteText runs there is no such file, and
    // missingConfigFileTurnsLoggingOff depends on that.
    QString Config(const QString& name = QStringLiteral("App/m.config")) const { return FDir->filePath(name); }
};

void TestLumoLogFileManager::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// The accepted column is a mask in which bit n stands for level n. For example, 264 is 256 + 8:
// bit 8 lies outside the eight levels and is dropped, which leaves the 8 of the first row. Text
// that is no number counts as 0, so nothing is accepted even though logging is enabled.
void TestLumoLogFileManager::levels_data() {
    QTest::addColumn<QByteArray>("enabled");
    QTest::addColumn<QByteArray>("levels");
    QTest::addColumn<quint32>("accepted");
    QTest::newRow("8 is error only") << QByteArray("1") << QByteArray("8") << quint32(1u << llError);
    QTest::newRow("all") << QByteArray("1") << QByteArray("255") << quint32(0xFF);
    QTest::newRow("none") << QByteArray("1") << QByteArray("0") << quint32(0);
    QTest::newRow("bits above 7 ignored") << QByteArray("1") << QByteArray("264") << quint32(1u << llError);
    QTest::newRow("hexadecimal") << QByteArray("1") << QByteArray("0x81") << quint32(0x81);
    QTest::newRow("not a number") << QByteArray("1") << QByteArray("many") << quint32(0);
    QTest::newRow("disabled") << QByteArray("0") << QByteArray("255") << quint32(0);
    QTest::newRow("enabled true") << QByteArray("True") << QByteArray("8") << quint32(1u << llError);
    QTest::newRow("enabled empty") << QByteArray("") << QByteArray("255") << quint32(0);
}

void TestLumoLogFileManager::levels() {
    QFETCH(QByteArray, enabled);
    QFETCH(QByteArray, levels);
    QFETCH(quint32, accepted);
    WriteText(Config(), LogSection(enabled, levels));
    TLumoLogFileManager manager(Config(), kNoTicks);
    // Walks the enum by value, so the levels from llEmergency to llDebug must stay consecutive.
    // LogLevel and LogData have to give the same answer for each of them.
    for (int level = llEmergency; level <= llDebug; ++level) {
        const bool expected = (accepted >> level) & 1u;
        QCOMPARE(manager.LogLevel(TLumoLogLevel(level)), expected);
        QCOMPARE(manager.LogData(TLumoLogLevel(level), "S", "M"), expected);
    }
    // Each accepted call leaves one record queued and a refused call none, so the queue is as long
    // as the mask has set bits: 0x81 gives two. A Flush before this line would empty the queue.
    QCOMPARE(manager.PendingCount(), std::popcount(accepted));
}

void TestLumoLogFileManager::missingConfigFileTurnsLoggingOff() {
    TLumoLogFileManager manager(Config(), kNoTicks);
    QVERIFY(!manager.LogEnabled());
    QCOMPARE(manager.LogPath(), QString());
    QCOMPARE(manager.LogPrex(), QString());
    QVERIFY(manager.LogLevels().IsEmpty());
    QVERIFY(!manager.LogData(llError, "S", "M"));
}

// An empty name makes the manager choose its own path: the program's folder and the program's name
// with .config in place of its last extension.
void TestLumoLogFileManager::defaultConfigFileIsBesideProgram() {
    TLumoLogFileManager manager({}, kNoTicks);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QCOMPARE(QFileInfo(manager.ConfigFile()).absolutePath(), program.absolutePath());
    QCOMPARE(QFileInfo(manager.ConfigFile()).fileName(), program.completeBaseName() + ".config");
}

void TestLumoLogFileManager::fileNameAndPath_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("path"); // "<tmp>" stands for the temporary folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("relative") << "App/m.config"
                              << "logs"
                              << "App/logs/"
                              << "m";
    QTest::newRow("empty: beside the configuration") << "App/m.config"
                                                     << ""
                                                     << "App/"
                                                     << "m";
    // Relative paths start from the configuration's folder, App. Here sub is undone by the first
    // "..", the second leaves App, and out/ remains directly under the temporary folder.
    QTest::newRow("relative with dots") << "App/m.config"
                                        << "sub/../../out/"
                                        << "out/"
                                        << "m";
    QTest::newRow("absolute") << "App/m.config"
                              << "<tmp>/abs/logs"
                              << "abs/logs/"
                              << "m";
    // Only .config is cut off, so the dot inside my.app stays in the prefix.
    QTest::newRow("last extension only") << "App/my.app.config"
                                         << ""
                                         << "App/"
                                         << "my.app";
}

void TestLumoLogFileManager::fileNameAndPath() {
    QFETCH(QString, config);
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    // QtTest builds the data rows before init creates the folder, so a row can hold only a
    // placeholder for its path.
    path.replace("<tmp>", FDir->path());
    WriteText(Config(config), LogSection("1", "255", path.toUtf8()));
    TLumoLogFileManager manager(Config(config), kNoTicks);
    const QString expectedFolder = FDir->path() + "/" + folder;
    QCOMPARE(manager.LogPath(), expectedFolder);
    QCOMPARE(manager.LogPrex(), prefix);
    const QString expectedFile = expectedFolder + prefix + "-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log";
    QCOMPARE(manager.LogFileName(), expectedFile);
    // Where the log folder is the configuration's own, WriteText has already created it, so its
    // absence can be checked only for the other rows.
    if (QDir(expectedFolder) != QFileInfo(Config(config)).absoluteDir())
        QVERIFY(!QFileInfo::exists(expectedFolder)); // made on the first write
    QVERIFY(manager.LogData(llHint, "Sender", "Message"));
    manager.Flush();
    QVERIFY(QFileInfo::exists(expectedFile));
    QCOMPARE(manager.PendingCount(), 0);
}

// The pattern is anchored at both ends, so the two records must be the whole file, in the order
// they were queued. The extra text is followed by a space, and that space stays when no extra text
// is given: hence the two spaces after "second". One arg call fills both %1 markers with the
// process id.
void TestLumoLogFileManager::lineFormat() {
    WriteText(Config(), LogSection("1", "255"));
    TLumoLogFileManager manager(Config(), kNoTicks);
    QVERIFY(manager.LogData(llWarning, "Sender", "第一条", "extra"));
    QVERIFY(manager.LogData(llDebug, "S2", "second"));
    manager.Flush();
    const QString text = QString::fromUtf8(ReadText(manager.LogFileName()));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[%1\]\[\d+\] \[WARN\] Sender: 第一条 extra \r\n)"
                       R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[%1\]\[\d+\] \[DEBUG\] S2: second  \r\n$)")
            .arg(pid));
    QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
}

// The exception is logged at llError, with its class name and message joined by a dot. The mask 8
// lets it through; 247 is 255 - 8, so the second manager refuses it and queues nothing.
void TestLumoLogFileManager::logExceptionQueuesClassAndMessage() {
    WriteText(Config(), LogSection("1", "8"));
    TLumoLogFileManager manager(Config(), kNoTicks);
    QVERIFY(manager.LogException("Sender", ELumoException("boom"), "ext"));
    manager.Flush();
    QVERIFY(ReadText(manager.LogFileName()).contains("[ERROR] Sender: ELumoException.boom ext \r\n"));

    WriteText(Config("B/n.config"), LogSection("1", "247")); // everything but llError
    TLumoLogFileManager noErrors(Config("B/n.config"), kNoTicks);
    QVERIFY(!noErrors.LogException("Sender", ELumoException("boom")));
    QCOMPARE(noErrors.PendingCount(), 0);
}

// The loop queues MaxPendingRecords messages, numbered from 0, and the count must then be 10001,
// so the last one kept is 10000. The literals below have to change together with that constant. A
// record over the limit is refused and the queued ones stay.
void TestLumoLogFileManager::recordLimit() {
    WriteText(Config(), LogSection("1", "255"));
    QString fileName;
    {
        TLumoLogFileManager manager(Config(), kNoTicks);
        fileName = manager.LogFileName();
        for (int i = 0; i < TLumoLogFileManager::MaxPendingRecords; ++i)
            QVERIFY(manager.LogData(llMessage, "S", QString::number(i)));
        QCOMPARE(manager.PendingCount(), 10001);
        QVERIFY(!manager.LogData(llMessage, "S", "dropped"));
        QCOMPARE(manager.PendingCount(), 10001);
    }
    // Read after the inner block, because the manager's destructor is what writes the queue in
    // this test.
    const QByteArray text = ReadText(fileName);
    QCOMPARE(text.count('\n'), 10001);
    QVERIFY(text.endsWith(": 10000  \r\n"));
    QVERIFY(!text.contains("dropped"));
}

void TestLumoLogFileManager::destroyWritesQueuedRecords() {
    WriteText(Config(), LogSection("1", "255"));
    auto manager = std::make_unique<TLumoLogFileManager>(Config(), kNoTicks);
    // Kept now, since the manager is gone by the time the log is read.
    const QString fileName = manager->LogFileName();
    for (const char* message : {"one", "two", "three"})
        QVERIFY(manager->LogData(llMessage, "S", message));
    manager.reset();
    const QByteArray text = ReadText(fileName);
    QCOMPARE(text.count('\n'), 3);
    QVERIFY(text.indexOf(": one ") < text.indexOf(": two ") && text.indexOf(": two ") < text.indexOf(": three "));
}

// With an interval of 20 the same timer has to do both jobs without a call to Flush. The first
// wait ends before the configuration changes, so the record reaches the disk while logging is
// still on. The QTRY macros keep processing events while they poll, for up to five seconds.
void TestLumoLogFileManager::timerWritesAndRereadsConfiguration() {
    WriteText(Config(), LogSection("1", "255"));
    TLumoLogFileManager manager(Config(), 20);
    QVERIFY(manager.LogData(llMessage, "S", "by the timer"));
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(manager.LogFileName()).contains("by the timer"), 5000);
    WriteText(Config(), LogSection("0", "255"));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.LogEnabled(), 5000);
    QVERIFY(!manager.LogData(llMessage, "S", "after"));
}

// Another process writing the same file holds the lock; this writer waits for it.
void TestLumoLogFileManager::writerWaitsForFileLock() {
    WriteText(Config(), LogSection("1", "255"));
    TLumoLogFileManager manager(Config(), kNoTicks);
    const QString fileName = manager.LogFileName();
    QDir().mkpath(manager.LogPath());
    // A flock lock belongs to the open file, not to the process, so this separate open blocks the
    // manager's writer just as another process would.
    const int other = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX), 0);
    QVERIFY(manager.LogData(llMessage, "S", "waited"));
    std::atomic<bool> flushed{false};
    std::thread writer([&] {
        manager.Flush();
        flushed = true;
    });
    QTest::qWait(100);
    // Read while the lock is still held, but checked only after join: a failing QVERIFY returns at
    // once, and destroying a std::thread that has not been joined ends the program.
    const bool flushedWhileLocked = flushed.load();
    ::flock(other, LOCK_UN);
    ::close(other);
    writer.join();
    QVERIFY(!flushedWhileLocked);
    QVERIFY(ReadText(fileName).contains(": waited "));
}

QTEST_GUILESS_MAIN(TestLumoLogFileManager)
#include "tst_LumoLogFileManager.moc"
