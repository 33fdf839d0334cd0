/*
 * Tests the registry-style settings store, the user name lookup and the security attribute
 * helpers. init points the per-user and the machine-wide store at a fresh temporary folder before
 * each test and cleanup takes those paths away again, because the store folders are a setting of
 * the whole process. Most tests write a value and read it back through the same functions. The
 * failure tests first put an obstacle where a store should be, then expect EOSError from the
 * write.
 */
#include "core/util/OrvidSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

using platform::registry::kLumoKey;

namespace {
const QString kKey = QString::fromLatin1(kLumoKey);
const QString kMachineIdKey =
    QStringLiteral("Software\\Classes\\CLSID\\{071105D8-C1E0-4180-9749-4B2770B51872}\\TypeLib");

// One write of each of the three kinds the settings store takes: a text, a number, several values.
void WriteOfKind(int AKind) {
    // The numbers are those of the `kind` column in the two refusal tests below. In the last case
    // 7u is stored next to a text, so one call carries both value types.
    if (AKind == 0)
        WriteRegString(kKey, "User", "zhangsan");
    else if (AKind == 1)
        WriteRegDWord(kKey, "Login", 1);
    else
        WriteRegValues(kKey, {{QStringLiteral("Token"), QStringLiteral("t")}, {QStringLiteral("CreateTime"), 7u}});
}
} // namespace

class TestOrvidSysUtils : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init() {
        // The assignment destroys the previous QTemporaryDir, which deletes the files of the test
        // before.
        FDir = std::make_unique<QTemporaryDir>();
        // Neither folder is created here, so a read may find no store at all;
        // missingValuesGiveTheDefault starts from that state.
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
    }
    // QtTest calls this after a failed test as well, so the temporary paths do not stay set.
    void cleanup() { platform::registry::SetStoreFolders({}, {}); }

    void userNameIsTheLoginName() {
        // The expected name comes from the account database by effective user id, so the USER
        // environment variable has no influence on it.
        const passwd* entry = getpwuid(geteuid());
        QVERIFY(entry);
        QCOMPARE(GetWindowsUserName(), QString::fromLocal8Bit(entry->pw_name));
        QVERIFY(!GetWindowsUserName().isEmpty());
    }

    void missingValuesGiveTheDefault() {
        QCOMPARE(ReadRegDWord(kKey, "Login", 7), 7u);
        QCOMPARE(ReadRegString(kKey, "User", "dflt"), QStringLiteral("dflt"));
        // The overload with an out parameter has to overwrite old content even when it only
        // delivers the default.
        QString out = "stale";
        ReadRegString(kKey, "User", "dflt", out);
        QCOMPARE(out, QStringLiteral("dflt"));
        // The stored 1 differs from both defaults asked for next, so a number turned into text, or
        // a per-user value showing up under the machine root, would be noticed.
        WriteRegDWord(kKey, "Login", 1);
        QCOMPARE(ReadRegString(kKey, "Login", "dflt"), QStringLiteral("dflt"));  // other type
        QCOMPARE(ReadRegDWord(kKey, "Login", 7, TRegRootKey::LocalMachine), 7u); // other root
    }

    void stringsRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("user") << QStringLiteral("zhangsan");
        QTest::newRow("empty") << QString();
        QTest::newRow("255") << QString(255, 'a');
        QTest::newRow("256") << QString(256, 'b');
        // Longer than the 256 characters a fixed buffer would take: read in full.
        QTest::newRow("300") << QString(300, 'c');
        QTest::newRow("protected password size") << QString(1200, 'd');
    }
    void stringsRoundTrip() {
        QFETCH(QString, value);
        WriteRegString(kKey, "Password", value);
        QString out;
        // For the "empty" row this tells a stored empty text from a missing one: the result must
        // be empty, not "dflt".
        ReadRegString(kKey, "Password", "dflt", out);
        QCOMPARE(out, value);
    }

    void dwordsRoundTrip_data() {
        QTest::addColumn<quint32>("value");
        QTest::newRow("0") << 0u;
        QTest::newRow("1") << 1u;
        QTest::newRow("max") << 0xFFFFFFFFu;
    }
    void dwordsRoundTrip() {
        QFETCH(quint32, value);
        WriteRegDWord(kKey, "CreateTime", value, TRegRootKey::CurrentUser);
        // The write names CurrentUser and the read leaves the root out, so this also fixes the
        // default root. No row uses 12345, so getting it back would mean the value was not found.
        QCOMPARE(ReadRegDWord(kKey, "CreateTime", 12345), value);
    }

    void machineIdUnderTheDefaultValue() {
        // An empty value name addresses the default value of the key.
        WriteRegString(kMachineIdKey, QString(), "{GUID}", TRegRootKey::LocalMachine);
        QCOMPARE(ReadRegString(kMachineIdKey, QString(), QString(), TRegRootKey::LocalMachine),
                 QStringLiteral("{GUID}"));
        // The same key under the other root must still be missing, since the two roots are
        // separate stores.
        QCOMPARE(ReadRegString(kMachineIdKey, QString(), "none", TRegRootKey::CurrentUser), QStringLiteral("none"));
    }

    void failedWriteRaisesTheSystemError() {
        QFile blocker(FDir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file stands where a parent folder is needed, so the machine store cannot be
        // created even by root, whom missing permissions would not stop. The per-user path stays
        // usable for the last check.
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("blocker/machine"));
        for (int kind = 0; kind < 2; ++kind) {
            try {
                if (kind == 0) {
                    WriteRegString(kMachineIdKey, QString(), "{GUID}", TRegRootKey::LocalMachine);
                } else {
                    WriteRegDWord(kKey, "Login", 1, TRegRootKey::LocalMachine);
                }
                QFAIL("no exception");
            } catch (const EOSError& e) {
                QCOMPARE(e.ClassName(), QStringLiteral("EOSError"));
                QVERIFY(e.ErrorCode() != 0);
                // The code in the text has to match ErrorCode(): with code 20 the message starts
                // "System Error.  Code: 20.". The wording after it is left open.
                QVERIFY(e.Message().startsWith(QStringLiteral("System Error.  Code: %1.").arg(e.ErrorCode())));
            }
        }
        // Reading from a store that cannot be reached gives the default and does not raise; only
        // the writes do.
        QCOMPARE(ReadRegString(kMachineIdKey, QString(), "none", TRegRootKey::LocalMachine), QStringLiteral("none"));
        // The per-user store still works.
        WriteRegString(kMachineIdKey, QString(), "{GUID}");
        QCOMPARE(ReadRegString(kMachineIdKey, QString(), "none"), QStringLiteral("{GUID}"));
    }

    // A store file too large to be read refuses every write: the error names that file and its
    // size, not whatever error the system last had.
    void oversizedStoreFileIsNamed_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("text") << 0;
        QTest::newRow("number") << 1;
        QTest::newRow("several values") << 2;
    }
    void oversizedStoreFileIsNamed() {
        QFETCH(int, kind);
        const QString path = platform::registry::StoreFile(TRegRootKey::CurrentUser);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // This makes 2097169 bytes, the number the message has to show as %2.
        const QByteArray filler(2 * 1024 * 1024 + 17, 'x');
        {
            // The inner block closes the file at its end, so the whole filler is on disk before
            // the write is tried.
            QFile store(path);
            QVERIFY(store.open(QIODevice::WriteOnly));
            QCOMPARE(store.write(filler), filler.size());
        }
        errno = EEXIST; // what an earlier call may leave behind
        try {
            WriteOfKind(kind);
            QFAIL("no exception");
        } catch (const EOSError& e) {
            QCOMPARE(e.ErrorCode(), EFBIG);
            QCOMPARE(e.Message(), QStringLiteral("设置无法保存：设置文件“%1”过大（%2 字节）")
                                      .arg(QDir::toNativeSeparators(path))
                                      .arg(filler.size()));
        }
        QFile store(path);
        QVERIFY(store.open(QIODevice::ReadOnly));
        // The refused write must leave the file byte for byte as it was, neither cut short nor
        // replaced.
        QCOMPARE(store.readAll(), filler);
    }

    // A folder where the store file belongs refuses every write: the error says so, not "File
    // exists" or whatever error the system last had.
    void folderAtTheStorePathIsNamed_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("text") << 0;
        QTest::newRow("number") << 1;
        QTest::newRow("several values") << 2;
    }
    void folderAtTheStorePathIsNamed() {
        QFETCH(int, kind);
        const QString path = platform::registry::StoreFile(TRegRootKey::CurrentUser);
        // Here the full store path itself becomes a folder, while the oversized test creates just
        // its parent.
        QVERIFY(QDir().mkpath(path));
        try {
            WriteOfKind(kind);
            QFAIL("no exception");
        } catch (const EOSError& e) {
            QCOMPARE(e.ErrorCode(), EISDIR);
            QCOMPARE(
                e.Message(),
                QStringLiteral("设置无法保存：设置文件的位置“%1”是一个文件夹").arg(QDir::toNativeSeparators(path)));
        }
        // The folder must survive; a write may not clear it away to make room for the file.
        QVERIFY(QFileInfo(path).isDir());
    }

    void securityAttributes() {
        TSecurityAttributes sa;
        // Any non-null pointer would do, since the test only looks at whether it is reset.
        sa.lpSecurityDescriptor = &sa;
        CreateInheritableSecurityAttributes(sa);
        // The expected length is a constant and not sizeof(sa), so it is the same whatever the
        // pointer size of the build.
        QCOMPARE(sa.nLength, 12u);
        QVERIFY(!sa.lpSecurityDescriptor);
        QVERIFY(sa.bInheritHandle);
        // Set again because the create call has already cleared it; otherwise the last check would
        // pass even if FreeSecurityAttributes did nothing.
        sa.lpSecurityDescriptor = &sa;
        FreeSecurityAttributes(sa);
        QVERIFY(!sa.lpSecurityDescriptor);
    }
};

QTEST_GUILESS_MAIN(TestOrvidSysUtils)
#include "tst_OrvidSysUtils.moc"
