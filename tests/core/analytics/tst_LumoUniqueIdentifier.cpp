/*
 * Checks where GetMachineId takes the machine's id from and where it stores a new one. Tests seed
 * a per-machine and a per-user registry store, both kept in a temporary folder, call GetMachineId
 * and read the stores back through Stored. The expected order is the per-machine value, then the
 * user's, then a new id, and text that is not a GUID in braces counts as no value. The id is
 * cached in the process, so ClearMachineIdCache must come before any call that is meant to look at
 * the stores again.
 */
#include "core/analytics/LumoUniqueIdentifier.h"
#include "platform/settings/Registry.h"
#include "tests/core/util/thread/EventLogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using platform::registry::RootKey;

namespace {

const QString kKey = QStringLiteral("Software\\Classes\\CLSID\\{071105D8-C1E0-4180-9749-4B2770B51872}\\TypeLib");
const QString kMachineValue = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kUserValue = QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");

// An empty optional means that no value was read; newIdFallsBackToUserStore uses this to show that
// the per-machine store stayed untouched.
std::optional<QString> Stored(RootKey root) { return platform::registry::ReadString(root, kKey, QString()); }

// Accepts upper-case hexadecimal digits only, so the lower-case kUserValue cannot pass for a new
// id.
bool IsNewGuid(const QString& text) {
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return guid.match(text).hasMatch();
}

} // namespace

class TestLumoUniqueIdentifier : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readOrder_data();
    void readOrder();
    void newIdFallsBackToUserStore();
    void stableAcrossStarts();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestLumoUniqueIdentifier::init() {
    FDir = std::make_unique<QTemporaryDir>();
    platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
    ClearMachineIdCache();
}

// QtTest also calls this after a failed test, so neither the temporary store paths nor a cached id
// outlasts it.
void TestLumoUniqueIdentifier::cleanup() {
    platform::registry::SetStoreFolders({}, {});
    ClearMachineIdCache();
}

void TestLumoUniqueIdentifier::readOrder_data() {
    QTest::addColumn<QString>("machine"); // stored values; empty: none
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected"); // "new": a new id
    QTest::addColumn<QString>("machineAfter");
    QTest::addColumn<QString>("userAfter");
    QTest::newRow("machine first") << kMachineValue << kUserValue << kMachineValue << kMachineValue << kUserValue;
    // A value found only in the user's store is also written to the per-machine one, so both hold
    // it afterwards.
    QTest::newRow("user copied to machine") << "" << kUserValue << kUserValue << kUserValue << kUserValue;
    QTest::newRow("invalid machine value") << "not a guid" << kUserValue << kUserValue << kUserValue << kUserValue;
    QTest::newRow("no braces is not a guid") << "11111111-2222-3333-4444-555555555555"
                                             << ""
                                             << "new"
                                             << "new"
                                             << "";
    QTest::newRow("nothing stored") << ""
                                    << ""
                                    << "new"
                                    << "new"
                                    << "";
    // The new id goes to the per-machine store alone; the invalid text in the user's store is left
    // as it was.
    QTest::newRow("invalid user value") << ""
                                        << "{1234}"
                                        << "new"
                                        << "new"
                                        << "{1234}";
}

void TestLumoUniqueIdentifier::readOrder() {
    QFETCH(QString, machine);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QFETCH(QString, machineAfter);
    QFETCH(QString, userAfter);
    // An empty column means that nothing is written, so the store has no entry at all rather than
    // an empty one.
    if (!machine.isEmpty())
        QVERIFY(platform::registry::WriteString(RootKey::LocalMachine, kKey, QString(), machine));
    if (!user.isEmpty())
        QVERIFY(platform::registry::WriteString(RootKey::CurrentUser, kKey, QString(), user));
    const QString id = GetMachineId();
    if (expected == "new")
        QVERIFY2(IsNewGuid(id), qPrintable(id));
    else
        QCOMPARE(id, expected);
    for (auto [root, after] :
         {std::pair{RootKey::LocalMachine, machineAfter}, std::pair{RootKey::CurrentUser, userAfter}}) {
        // A new id is not known in advance, so "new" is replaced by the id just returned: the
        // store must hold that same id. A missing entry becomes an empty string to match an empty
        // column.
        const QString want = after == "new" ? id : after;
        QCOMPARE(Stored(root).value_or(QString()), want);
    }
}

// The per-machine store cannot be written (its folder is a file): the new id goes to the user's.
void TestLumoUniqueIdentifier::newIdFallsBackToUserStore() {
    QFile blocker(FDir->filePath("machine-is-a-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can be created below a regular file, whoever runs the test, while missing write
    // permission would not stop root.
    platform::registry::SetStoreFolders(FDir->filePath("user"), blocker.fileName() + "/machine");
    QString id;
    {
        // The capture covers only the first call, so the lookup after the simulated restart adds
        // no lines to the one expected.
        TEventLogCapture log;
        id = GetMachineId();
        // The failed per-machine write is in the event log, once, under its tag.
        const QStringList lines = log.Lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("SEI")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("per-machine")), qPrintable(lines[0]));
    }
    QVERIFY(IsNewGuid(id));
    QCOMPARE(Stored(RootKey::CurrentUser).value_or(QString()), id);
    QVERIFY(!Stored(RootKey::LocalMachine));
    // The next start finds it there.
    ClearMachineIdCache();
    QCOMPARE(GetMachineId(), id);
}

// The first call creates the id and the second may answer from the cache. Once the cache is
// cleared, the third can match only if the id was stored, and the last check shows that it is in
// the per-machine store.
void TestLumoUniqueIdentifier::stableAcrossStarts() {
    const QString first = GetMachineId();
    QCOMPARE(GetMachineId(), first);
    ClearMachineIdCache(); // as a new process would start
    QCOMPARE(GetMachineId(), first);
    QCOMPARE(ReadMachineId(RootKey::LocalMachine).value_or(QString()), first);
}

QTEST_GUILESS_MAIN(TestLumoUniqueIdentifier)
#include "tst_LumoUniqueIdentifier.moc"
