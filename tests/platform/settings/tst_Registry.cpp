/*
 * Checks a registry-like store kept in two INI-style text files, one for the current user and one
 * for the machine, holding strings and 32-bit numbers under key paths. init points both files into
 * a temporary folder through SetStoreFolders, which acts on the whole process, and cleanup returns
 * to the normal places. Most tests write through the interface and read back; others write the
 * file by hand or compare its bytes, because people and other programs may edit it too. Reads give
 * an empty optional when there is no value of the asked type, and writes and deletes report
 * success as a bool.
 */
#include "platform/eventlog/EventLog.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using namespace platform::registry;

namespace {
// Tests that write the file by hand spell this key out as [SOFTWARE\Orvidex\Lumo\2.0], so their
// text has to change along with kLumoKey.
const QString kKey = QString::fromLatin1(kLumoKey);
const QString kMachineIdKey =
    QStringLiteral("Software\\Classes\\CLSID\\{071105D8-C1E0-4180-9749-4B2770B51872}\\TypeLib");

// Creates the parent folder first, because init makes the temporary folder but not the "user" and
// "machine" folders inside it. A failed QVERIFY leaves this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    QString UserFolder() const { return FDir->filePath("user"); }
    QString MachineFolder() const { return FDir->filePath("machine"); }

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        SetStoreFolders(UserFolder(), MachineFolder());
    }
    // Empty paths bring back the normal store places, as normalStoresFollowXdg relies on.
    void cleanup() { SetStoreFolders({}, {}); }

    // The variable is checked first: were it empty, the expected paths would begin at the file
    // system's root. The two roots differ in their folder, config for the user and sysconfig for
    // the machine, and share the file name.
    void normalStoresFollowXdg() {
        SetStoreFolders({}, {});
        const QString home = qEnvironmentVariable("LUMO_TEST_HOME");
        QVERIFY(!home.isEmpty());
        QCOMPARE(StoreFile(RootKey::CurrentUser), home + "/config/Lumo/registry.ini");
        QCOMPARE(StoreFile(RootKey::LocalMachine), home + "/sysconfig/Lumo/registry.ini");
    }

    void stringRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("alice");
        QTest::newRow("empty") << QString();
        // A protected password is longer than 256 characters; it must come back whole.
        QTest::newRow("300 characters") << QString(300, QChar('p'));
        QTest::newRow("4000 characters") << QString(4000, QChar('x'));
        QTest::newRow("chinese") << QStringLiteral("张三");
        // Numbers are stored as text that starts with "dword:", so a string that starts the same
        // way must still come back as a string. The next row covers "sz:", the mark for such
        // strings, which must not be stripped from a value that really begins with it.
        QTest::newRow("looks like a dword") << QStringLiteral("dword:00000001");
        QTest::newRow("looks like the escape") << QStringLiteral("sz:abc");
        // Holds a line break, a section header and a final backslash. Written raw, it would end
        // the value early and start a new section.
        QTest::newRow("ini syntax") << QStringLiteral("a, b; c=d # \"q\"\n[x]\\");
        QTest::newRow("escapes") << QStringLiteral("C:\\new\\table\r\n\t\\");
        // Blanks around a hand-written value are trimmed, as handWrittenMachineFileIsRead shows,
        // so a saved value needs its own outer blanks marked in some way to keep them.
        QTest::newRow("outer blanks") << QStringLiteral("  padded ");
        QTest::newRow("quoted") << QStringLiteral("\"quoted\"");
        QTest::newRow("one quote") << QStringLiteral("\"");
        QTest::newRow("at sign first") << QStringLiteral("@Variant(abc)");
        QTest::newRow("url") << QStringLiteral("http://host:8080/Server/LumoWebServer.dll/");
    }
    void stringRoundTrip() {
        QFETCH(QString, value);
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "Password", value));
        // For the "empty" row this asks for an optional that holds an empty string, which differs
        // from the empty optional of a missing value.
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "Password"), std::optional<QString>(value));
        QVERIFY(ValueExists(RootKey::CurrentUser, kKey, "Password"));
        // The other store is separate.
        QVERIFY(!ReadString(RootKey::LocalMachine, kKey, "Password"));
    }

    void dwordRoundTrip_data() {
        QTest::addColumn<quint32>("value");
        QTest::newRow("zero") << 0u;
        QTest::newRow("one") << 1u;
        // Values from 0x80000000 up do not fit a signed 32-bit number, so a conversion through int
        // on the way would show here.
        QTest::newRow("high bit") << 0x80000000u;
        QTest::newRow("all bits") << 0xFFFFFFFFu;
        QTest::newRow("tick count") << 123456789u;
    }
    void dwordRoundTrip() {
        QFETCH(quint32, value);
        QVERIFY(WriteDWord(RootKey::LocalMachine, kKey, "CreateTime", value));
        QCOMPARE(ReadDWord(RootKey::LocalMachine, kKey, "CreateTime"), std::optional<quint32>(value));
    }

    // Fixes the form on disk: eight lower-case hex digits with leading zeros, so 42 becomes
    // 0000002a. Other tests compare whole files and rely on it.
    void storedAsRegFileText() {
        QVERIFY(WriteDWord(RootKey::CurrentUser, kKey, "Login", 42));
        QFile file(StoreFile(RootKey::CurrentUser));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Login=dword:0000002a"));
    }

    void missingGivesNothing_data() {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("no store file") << kKey << "User";
        QTest::newRow("other key") << "SOFTWARE\\Other"
                                   << "Login";
        QTest::newRow("other value") << kKey << "Token";
        // A lone separator names no key, so the Login value under the product's key must not be
        // found through it.
        QTest::newRow("bare root") << "\\"
                                   << "Login";
        // An equals sign or a line break cannot be part of a name in a line-based file. Asking for
        // such a name gives nothing instead of matching part of some line.
        QTest::newRow("name with equals sign") << kKey << "a=b";
        QTest::newRow("name with line break") << kKey << "a\nb";
    }
    void missingGivesNothing() {
        QFETCH(QString, keyPath);
        QFETCH(QString, name);
        // Apart from the first row, Login is written beforehand, so the store exists and the row
        // misses because of its own key or name. The QByteArray makes this a comparison of text,
        // not of pointers.
        if (QTest::currentDataTag() != QByteArray("no store file")) {
            QVERIFY(WriteDWord(RootKey::CurrentUser, kKey, "Login", 1));
        }
        QVERIFY(!ReadString(RootKey::CurrentUser, keyPath, name));
        QVERIFY(!ReadDWord(RootKey::CurrentUser, keyPath, name));
        QVERIFY(!ValueExists(RootKey::CurrentUser, keyPath, name));
    }

    // A value is returned just for the type it was written with: the number 1 is not readable as a
    // string, nor the string "1" as a number.
    void typesDoNotMix() {
        QVERIFY(WriteDWord(RootKey::CurrentUser, kKey, "Login", 1));
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", "1"));
        QVERIFY(!ReadString(RootKey::CurrentUser, kKey, "Login"));
        QVERIFY(!ReadDWord(RootKey::CurrentUser, kKey, "User"));
    }

    void keysAndNamesIgnoreCase_data() {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("same") << kKey << "User";
        QTest::newRow("other case") << "software\\ORVIDEX\\lumo\\2.0"
                                    << "USER";
        // A forward slash counts as a backslash, and doubled or trailing separators are ignored,
        // so this names the same key.
        QTest::newRow("slashes and doubled separators") << "SOFTWARE/Orvidex\\\\Lumo/2.0\\"
                                                        << "user";
    }
    void keysAndNamesIgnoreCase() {
        QFETCH(QString, keyPath);
        QFETCH(QString, name);
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", "first"));
        QCOMPARE(ReadString(RootKey::CurrentUser, keyPath, name), std::optional<QString>("first"));
        // Writing under another spelling replaces the value instead of adding a second one.
        QVERIFY(WriteString(RootKey::CurrentUser, keyPath, name, "second"));
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "User"), std::optional<QString>("second"));
        QFile file(StoreFile(RootKey::CurrentUser));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Neither value contains an equals sign, so one "=" in the file means one stored line. A
        // second spelling kept beside the first would make it two.
        QCOMPARE(file.readAll().count("="), 1);
    }

    // An empty name stands for the default value of the key itself. It is stored per root like a
    // named value, so the user's store does not see it.
    void defaultValueOfAKey() {
        const QString id = QStringLiteral("{8A5B2C1E-0000-4000-8000-00000000ABCD}");
        QVERIFY(WriteString(RootKey::LocalMachine, kMachineIdKey, QString(), id));
        QCOMPARE(ReadString(RootKey::LocalMachine, kMachineIdKey, QString()), std::optional<QString>(id));
        QVERIFY(!ReadString(RootKey::CurrentUser, kMachineIdKey, QString()));
    }

    void handWrittenMachineFileIsRead() {
        // What an administrator puts into the per-machine store for the older API's server.
        WriteFile(MachineFolder() + "/registry.ini", "; set by the installer\r\n"
                                                     "[ SOFTWARE\\Orvidex\\Lumo\\2.0 ]\r\n"
                                                     "  Server = http://10.1.2.3:8080/Server/LumoWebServer.dll \r\n"
                                                     "List=a, b\r\n");
        // Blanks inside the section brackets, around the name and after the value are dropped on
        // reading, and \r\n counts as one line end. The comma in List does not split the value.
        QCOMPARE(ReadString(RootKey::LocalMachine, kKey, "Server"),
                 std::optional<QString>("http://10.1.2.3:8080/Server/LumoWebServer.dll"));
        QCOMPARE(ReadString(RootKey::LocalMachine, kKey, "List"), std::optional<QString>("a, b"));
        // A write keeps what the administrator wrote byte for byte, comments and line ends
        // included, and its own line ends as the file's do.
        QVERIFY(WriteString(RootKey::LocalMachine, kKey, "Other", "x"));
        QFile file(StoreFile(RootKey::LocalMachine));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QCOMPARE(text, QByteArray("; set by the installer\r\n"
                                  "[ SOFTWARE\\Orvidex\\Lumo\\2.0 ]\r\n"
                                  "  Server = http://10.1.2.3:8080/Server/LumoWebServer.dll \r\n"
                                  "List=a, b\r\n"
                                  "Other=x\r\n"));
    }

    // Another program's key may hold text in another encoding: a save that changes the product's
    // key keeps every byte of the rest as it was.
    void bytesASaveDoesNotChangeStayAsTheyWere_data() {
        QTest::addColumn<QByteArray>("other");
        // In these literals a \x escape takes in each hex digit that follows, so the next
        // character has to be something else, such as the blank after \xe9 or the m after \xe8.
        QTest::newRow("Latin-1 text") << QByteArray("Name=caf\xe9 cr\xe8me\n");
        QTest::newRow("GBK text") << QByteArray("Name=\xd6\xd0\xce\xc4\n");
        QTest::newRow("a lone continuation byte") << QByteArray("Name=a\x80z\n");
        QTest::newRow("a cut UTF-8 sequence") << QByteArray("Name=\xe4\xb8\n");
        QTest::newRow("in a comment") << QByteArray("; \xff\xfe written elsewhere\nName=x\n");
        QTest::newRow("in a section name") << QByteArray("[SOFTWARE\\\xc4\xe3]\nName=x\n");
        QTest::newRow("no line end at the end") << QByteArray("Name=\xe9");
    }
    void bytesASaveDoesNotChangeStayAsTheyWere() {
        QFETCH(QByteArray, other);
        // The foreign bytes come after the product's key, in a section of their own. The saves
        // therefore have to insert text in the middle of the file and carry the rest along
        // unchanged.
        const QByteArray head = "[SOFTWARE\\Orvidex\\Lumo\\2.0]\nUser=zhangsan\n\n[SOFTWARE\\Other]\n";
        WriteFile(UserFolder() + "/registry.ini", head + other);
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "User"), std::optional<QString>("zhangsan"));
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", QStringLiteral("李四")));
        QVERIFY(WriteDWord(RootKey::CurrentUser, kKey, "Login", 1));
        QFile file(StoreFile(RootKey::CurrentUser));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // User is replaced in place and Login goes after the last value of its section, in front
        // of the blank line. The foreign part follows untouched, even without a final line end,
        // and the product's own text is saved as UTF-8.
        QCOMPARE(file.readAll(), "[SOFTWARE\\Orvidex\\Lumo\\2.0]\nUser=" + QStringLiteral("李四").toUtf8() +
                                     "\nLogin=dword:00000001\n\n[SOFTWARE\\Other]\n" + other);
    }

    // A store holds a few kilobytes: one past 1 MiB is not read at all (its values are the
    // defaults, a write is refused and leaves it as it is), and the event log says so once.
    void anOversizedStoreIsRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("1 MiB and a byte") << qint64(1024 * 1024 + 1);
        QTest::newRow("16 MiB") << qint64(16 * 1024 * 1024);
    }
    void anOversizedStoreIsRefused() {
        QFETCH(qint64, size);
        const QByteArray key = "[SOFTWARE\\Orvidex\\Lumo\\2.0]\nUser=zhangsan\n";
        // The key takes 42 bytes and the line break 1, so the first row has 1048534 semicolons and
        // the file is exactly the size the row names. The valid key at the end would be found if
        // the store were read.
        const QByteArray content = QByteArray(size - key.size() - 1, ';') + '\n' + key;
        const QString path = UserFolder() + "/registry.ini";
        WriteFile(path, content);
        QStringList events;
        platform::eventlog::SetSink([&events](const QString& line) { events << line; });
        // Declared after events, so it runs first on leaving the test and the sink no longer
        // refers to the list when that is destroyed.
        auto restoreLog = qScopeGuard([] { platform::eventlog::SetSink({}); });
        QVERIFY(!ReadString(RootKey::CurrentUser, kKey, "User"));
        QVERIFY(!WriteString(RootKey::CurrentUser, kKey, "User", "lisi"));
        QVERIFY(!ReadString(RootKey::CurrentUser, kKey, "User"));
        // Two reads and a refused write make one entry between them, so the report is not repeated
        // on each access.
        QCOMPARE(events.size(), 1);
        QVERIFY2(events[0].contains(path) && events[0].contains("1048576"), qPrintable(events[0]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), size);
        // The size alone would not show bytes changed in place, so the content is compared as
        // well.
        QVERIFY(file.readAll() == content);
    }

    void aStoreOfTheBoundIsRead() {
        const QByteArray key = "[SOFTWARE\\Orvidex\\Lumo\\2.0]\nUser=zhangsan\n";
        // 1048533 semicolons, a line break and the 42 bytes of the key make exactly 1048576 bytes,
        // the largest store that is still read.
        WriteFile(UserFolder() + "/registry.ini", QByteArray(1024 * 1024 - key.size() - 1, ';') + '\n' + key);
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "User"), std::optional<QString>("zhangsan"));
    }

    // A failed write returns false and leaves nothing behind in memory either: the reads after it
    // find no value.
    void unwritableStoreFailsCleanly() {
        // A folder that cannot be created (it would sit below a plain file) is unwritable even
        // for the super-user.
        WriteFile(FDir->filePath("blocker"), "x");
        SetStoreFolders(UserFolder(), FDir->filePath("blocker/machine"));
        QVERIFY(!WriteString(RootKey::LocalMachine, kMachineIdKey, QString(), "{id}"));
        QVERIFY(!WriteDWord(RootKey::LocalMachine, kKey, "Login", 1));
        QVERIFY(!ReadString(RootKey::LocalMachine, kMachineIdKey, QString()));
        QVERIFY(!ValueExists(RootKey::LocalMachine, kKey, "Login"));
        // The per-user store is not affected.
        QVERIFY(WriteString(RootKey::CurrentUser, kMachineIdKey, QString(), "{id}"));
        QCOMPARE(ReadString(RootKey::CurrentUser, kMachineIdKey, QString()), std::optional<QString>("{id}"));
    }

    void readOnlyExistingFileFailsCleanly() {
        QVERIFY(WriteString(RootKey::LocalMachine, kKey, "Server", "http://a:1/"));
        // Replace the store file by a folder of that name: present but not writable as a file.
        const QString file = StoreFile(RootKey::LocalMachine);
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        QVERIFY(!WriteString(RootKey::LocalMachine, kKey, "Server", "http://b:2/"));
        // The first write succeeded, so a result here could only come from a copy kept in memory.
        // The read must reflect what is on disk now.
        QVERIFY(!ReadString(RootKey::LocalMachine, kKey, "Server"));
    }

    // Several values as one unit: texts and numbers as the single writes store them, and a name
    // the store cannot hold writes none of them.
    void severalValuesAreWrittenAsOneUnit() {
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", "before"));
        QVERIFY(
            WriteValues(RootKey::CurrentUser, kKey,
                        {{"User", QStringLiteral("zhang")}, {"Login", quint32(1)}, {"Token", QStringLiteral("sz:t")}}));
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "User"), std::optional<QString>("zhang"));
        QCOMPARE(ReadDWord(RootKey::CurrentUser, kKey, "Login"), std::optional<quint32>(1));
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "Token"), std::optional<QString>("sz:t"));
        // The good entry stands before the bad one, so a function that wrote entries as it went
        // would leave "li" behind. "zhang" below shows that the names are checked before anything
        // is saved.
        QVERIFY(!WriteValues(RootKey::CurrentUser, kKey, {{"User", QStringLiteral("li")}, {"Bad=Name", quint32(2)}}));
        QCOMPARE(ReadString(RootKey::CurrentUser, kKey, "User"), std::optional<QString>("zhang"));
    }

    // Four threads write 25 names each, T0-0 to T3-24, into one file. A write that saved from an
    // outdated copy would drop values another thread had just added, so the 100 reads at the end
    // must find each number. The results of the writes are not looked at inside the threads; a
    // failed one shows up as a missing value after the joins.
    void concurrentWritersLoseNothing() {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 25; ++i) {
                    WriteDWord(RootKey::CurrentUser, kKey, QStringLiteral("T%1-%2").arg(t).arg(i), quint32(i));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < 4; ++t) {
            for (int i = 0; i < 25; ++i) {
                QCOMPARE(ReadDWord(RootKey::CurrentUser, kKey, QStringLiteral("T%1-%2").arg(t).arg(i)),
                         std::optional<quint32>(i));
            }
        }
    }

    // Deleting ignores case as reading does and takes out the named value alone. A value that is
    // already gone counts as success, so callers need not check for it first.
    void deleteValue() {
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "Token", "t"));
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", "u"));
        QVERIFY(DeleteValue(RootKey::CurrentUser, kKey, "TOKEN"));
        QVERIFY(!ValueExists(RootKey::CurrentUser, kKey, "Token"));
        QVERIFY(ValueExists(RootKey::CurrentUser, kKey, "User"));
        QVERIFY(DeleteValue(RootKey::CurrentUser, kKey, "Token")); // already gone
    }

    // Sets up a parent, the key, a subkey and a neighbour whose name merely begins like the key.
    // Deleting must match whole path parts: "2.0\Sub" goes with "2.0", but "2.0x" is another key
    // and stays, as does the parent.
    void deleteKeyTakesSubKeys() {
        QVERIFY(WriteString(RootKey::CurrentUser, "SOFTWARE\\Orvidex\\Lumo", "A", "a"));
        QVERIFY(WriteString(RootKey::CurrentUser, kKey, "User", "u"));
        QVERIFY(WriteString(RootKey::CurrentUser, kKey + "\\Sub", "B", "b"));
        QVERIFY(WriteString(RootKey::CurrentUser, "SOFTWARE\\Orvidex\\Lumo\\2.0x", "C", "c"));
        QVERIFY(DeleteKey(RootKey::CurrentUser, "software\\orvidex\\lumo\\2.0"));
        QVERIFY(!ValueExists(RootKey::CurrentUser, kKey, "User"));
        QVERIFY(!ValueExists(RootKey::CurrentUser, kKey + "\\Sub", "B"));
        QVERIFY(ValueExists(RootKey::CurrentUser, "SOFTWARE\\Orvidex\\Lumo", "A"));
        QVERIFY(ValueExists(RootKey::CurrentUser, "SOFTWARE\\Orvidex\\Lumo\\2.0x", "C"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_Registry.moc"
