/*
 * Exercises Protect, which turns bytes into a blob under a 32-byte key kept in a file, and
 * Unprotect, which gives the bytes back or an empty optional. SetKeyFile holds the key's path for
 * the whole process, so init points it into a fresh temporary folder before a test and cleanup
 * puts the default back. The first Protect makes the key file and later calls reuse it. The tests
 * then change the blob, the key's path or the file itself and expect a refusal: an empty blob from
 * Protect, an empty optional from Unprotect.
 */
#include "platform/protect/Protect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace platform::protect;

namespace {
// lstat looks at the path itself, so a symbolic link is not followed. The mask drops the file type
// and keeps the permission, set-id and sticky bits. A path that cannot be examined gives 0, which
// matches none of the modes expected below.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}
} // namespace

class TestProtect : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    QString Key() const { return FDir->filePath("keys/protect.key"); }

private slots:
    // Runs before each test function and each data row. The folder must exist before Key() is
    // called, because Key() reads it through FDir. Replacing the old QTemporaryDir deletes the
    // previous row's key.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        SetKeyFile(Key());
    }
    void cleanup() { SetKeyFile({}); }

    void keyLivesInTheUsersConfigFolder() {
        SetKeyFile({});
        QCOMPARE(KeyFile(), qEnvironmentVariable("LUMO_TEST_HOME") + "/config/Lumo/protect.key");
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("password") << QByteArray("s3cret!");
        QTest::newRow("binary") << QByteArray("\0\x01\xff\0", 4);
        QTest::newRow("chinese utf-8") << QStringLiteral("密码").toUtf8();
        QTest::newRow("large") << QByteArray(1 << 20, 'z');
    }
    void roundTrip() {
        QFETCH(QByteArray, data);
        const QByteArray blob = Protect(data);
        QVERIFY(!blob.isEmpty());
        // An empty array is contained in any blob, so the size test lets that row through;
        // "binary", with exactly 4 bytes, is still checked.
        QVERIFY(!blob.contains(data) || data.size() < 4);
        QCOMPARE(Unprotect(blob), std::optional<QByteArray>(data));
    }

    void sameDataGivesDifferentBlobs() {
        const QByteArray a = Protect("same");
        const QByteArray b = Protect("same");
        QVERIFY(a != b);
        QCOMPARE(Unprotect(a), std::optional<QByteArray>("same"));
        QCOMPARE(Unprotect(b), std::optional<QByteArray>("same"));
    }

    // init makes neither the "keys" folder nor the file, so Protect has to create both with these
    // modes.
    void keyFileIsCreatedPrivate() {
        QVERIFY(!QFile::exists(Key()));
        QVERIFY(!Protect("x").isEmpty());
        QCOMPARE(ModeOf(Key()), mode_t(0600));
        QCOMPARE(ModeOf(QFileInfo(Key()).absolutePath()), mode_t(0700));
        QCOMPARE(QFileInfo(Key()).size(), 32);
        // No temporary files are left beside it.
        QCOMPARE(QDir(QFileInfo(Key()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void keySurvivesAndIsReused() {
        const QByteArray blob = Protect("kept");
        QFile file(Key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray key = file.readAll();
        file.close();
        QVERIFY(!Protect("again").isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key);
        QCOMPARE(Unprotect(blob), std::optional<QByteArray>("kept"));
    }

    void unprotectDoesNotCreateAKey() {
        // The 3 header bytes are followed by 40 more, above the 28 that nonce and tag take, so the
        // blob is not refused for being too short.
        QVERIFY(!Unprotect(QByteArray("LP\x01") + QByteArray(40, 'a')));
        QVERIFY(!QFile::exists(Key()));
    }

    // Offsets in the 38-byte blob: magic 0 to 1, version 2, nonce 3 to 14, cipher text 15 to 21,
    // tag 22 to 37. Negative values change the length instead, and -4 keeps just the 3 header
    // bytes.
    void changedBlobFails_data() {
        QTest::addColumn<int>("position"); // byte to flip; -1 cut, -2 extend, -3 empty
        QTest::newRow("magic") << 0;
        QTest::newRow("version") << 2;
        QTest::newRow("nonce") << 5;
        QTest::newRow("cipher text") << 16;
        QTest::newRow("tag") << 30;
        QTest::newRow("last byte") << 34;
        QTest::newRow("cut short") << -1;
        QTest::newRow("extended") << -2;
        QTest::newRow("empty") << -3;
        QTest::newRow("header only") << -4;
    }
    void changedBlobFails() {
        QFETCH(int, position);
        QByteArray blob = Protect("abcdefg"); // 3 + 12 + 7 + 16 = 38 bytes
        QCOMPARE(blob.size(), 38);
        switch (position) {
        case -1:
            blob.chop(1);
            break;
        case -2:
            blob.append('\0');
            break;
        case -3:
            blob.clear();
            break;
        case -4:
            blob = blob.left(3);
            break;
        default:
            blob[position] = char(blob[position] ^ 0x01);
        }
        QVERIFY(!Unprotect(blob));
    }

    void foreignKeyFails() {
        const QByteArray blob = Protect("mine");
        SetKeyFile(FDir->filePath("other/protect.key"));
        QVERIFY(!Protect("theirs").isEmpty()); // makes the other user's key
        QVERIFY(!Unprotect(blob));
        // The first key file is still on disk, so going back to its path makes the old blob
        // readable again.
        SetKeyFile(Key());
        QCOMPARE(Unprotect(blob), std::optional<QByteArray>("mine"));
    }

    void unsafeKeyFileIsRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::newRow("readable by group") << 0640 << 32;
        QTest::newRow("readable by others") << 0604 << 32;
        QTest::newRow("writable by others") << 0602 << 32;
        QTest::newRow("too short") << 0600 << 31;
        QTest::newRow("too long") << 0600 << 33;
        QTest::newRow("empty") << 0600 << 0;
    }
    // Protect first makes a good key file, then each row spoils one property: the mode with 32
    // bytes kept, or the size with 0600 kept.
    void unsafeKeyFileIsRefused() {
        QFETCH(int, mode);
        QFETCH(int, size);
        const QByteArray blob = Protect("data");
        QFile file(Key());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size));
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(Key()).constData(), mode_t(mode)), 0);
        QVERIFY(Protect("data").isEmpty());
        QVERIFY(!Unprotect(blob));
        // The refused file is left as it was, not replaced behind the user's back.
        QCOMPARE(QFileInfo(Key()).size(), size);
    }

    void keyFileThatIsNotAPlainFileIsRefused() {
        const QByteArray blob = Protect("data");
        const QString real = FDir->filePath("real.key");
        // The renamed key keeps its content and mode, so the link itself is the one reason left to
        // refuse it.
        QVERIFY(QFile::rename(Key(), real));
        QVERIFY(QFile::link(real, Key())); // a symbolic link
        QVERIFY(Protect("data").isEmpty());
        QVERIFY(!Unprotect(blob));
        QVERIFY(QFile::remove(Key()));
        QVERIFY(QDir().mkpath(Key())); // a folder
        QVERIFY(Protect("data").isEmpty());
    }

    void firstUseFromManyThreadsMakesOneKey() {
        // The vector has its full size before a thread starts, so the elements stay put and each
        // thread writes its own. Two keys made in a race would leave some blob that the key on
        // disk cannot open.
        std::vector<QByteArray> blobs(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < blobs.size(); ++i) {
            threads.emplace_back([&blobs, i] { blobs[i] = Protect(QByteArray::number(qulonglong(i))); });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        for (size_t i = 0; i < blobs.size(); ++i) {
            QCOMPARE(Unprotect(blobs[i]), std::optional<QByteArray>(QByteArray::number(qulonglong(i))));
        }
    }
};

QTEST_GUILESS_MAIN(TestProtect)
#include "tst_Protect.moc"
