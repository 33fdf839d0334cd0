/*
 * Checks how a setting gets its value from layers: built-in defaults, then the file beside the
 * program, then the per-user file, then values put in with SetValue, each one hiding those before
 * it. The layers are shared by the whole process and the files are read once, so a test that
 * changes a file calls Reload before it expects the new content. init points both file paths into
 * a temporary folder. The later tests feed files that are too big, contain NUL characters or
 * cannot be read, and expect the remaining layers to count.
 */
#include "platform/eventlog/EventLog.h"
#include "platform/settings/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace config = platform::config;

namespace {
// A literal with the NUL characters inside it.
template <qsizetype N> QByteArray Bytes(const char (&text)[N]) { return QByteArray(text, N - 1); }

// QVERIFY returns from this helper alone, so after a failure the calling test is marked failed but
// runs on. Parent folders are not created here; init has made both. The file is flushed and closed
// when the QFile goes out of scope, before the caller reloads.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestConfig : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    QString Beside() const { return FDir->filePath("beside/lumo.ini"); }
    QString PerUser() const { return FDir->filePath("user/lumo.ini"); }

private slots:
    // The two folders are made but no files, so a test starts with the built-in defaults until it
    // writes a file.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(FDir->filePath("beside")) && QDir().mkpath(FDir->filePath("user")));
        config::SetOverrideFiles(Beside(), PerUser());
    }

    // Needs the QCoreApplication that the main macro at the end creates, since applicationDirPath
    // depends on it. The temporary paths are set again afterwards, which also shows that they
    // replace the default ones.
    void overrideFilesAreLookedForBesideTheProgramAndPerUser() {
        config::RestoreDefaultFiles();
        QCOMPARE(config::BesideProgramFile(), QCoreApplication::applicationDirPath() + "/lumo.ini");
        QCOMPARE(config::PerUserFile(), qEnvironmentVariable("LUMO_TEST_HOME") + "/config/Lumo/lumo.ini");
        config::SetOverrideFiles(Beside(), PerUser());
        QCOMPARE(config::BesideProgramFile(), Beside());
    }

    void builtInDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("current API") << config::kCurrentApiServer << "http://127.0.0.1";
        QTest::newRow("older API fallback") << config::kOlderApiFallbackServer << "http://127.0.0.1";
        QTest::newRow("sign-on") << config::kSignOnServer << "http://127.0.0.1";
        QTest::newRow("analytics property") << config::kAnalyticsPropertyId << "";
        QTest::newRow("analytics endpoint") << config::kAnalyticsEndpoint << "https://www.google-analytics.com/collect";
        QTest::newRow("title") << config::kApplicationTitle << "Lumo";
        QTest::newRow("mail domain") << config::kCompanyMailDomain << "example.com";
        QTest::newRow("probe key") << config::kNetServerAppKey << "lumo-netprobe-key";
    }
    void builtInDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(config::Contains(key));
        // The fallback is for unknown keys. A known key whose default is the empty string, such as
        // the analytics property, must give "" and not "fallback".
        QCOMPARE(config::Value(key, "fallback"), value);
    }

    void unknownKeyGivesTheFallback() {
        QVERIFY(!config::Contains("NoSuchKey"));
        QCOMPARE(config::Value("NoSuchKey"), QString());
        QCOMPARE(config::Value("NoSuchKey", "dflt"), QStringLiteral("dflt"));
    }

    // A null QByteArray means that the file is not written at all. "per-user alone" also covers a
    // lower-case name and blanks around the equals sign, and "per-user wins" shows that [General]
    // is the same as having no section.
    void layersOverrideInOrder_data() {
        QTest::addColumn<QByteArray>("beside");
        QTest::addColumn<QByteArray>("perUser");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults only") << QByteArray() << QByteArray() << "example.com";
        QTest::newRow("beside the program")
            << QByteArray("CompanyMailDomain=corp.test\n") << QByteArray() << "corp.test";
        QTest::newRow("per-user wins") << QByteArray("CompanyMailDomain=corp.test\n")
                                       << QByteArray("[General]\nCompanyMailDomain=me.test\n") << "me.test";
        QTest::newRow("per-user alone") << QByteArray() << QByteArray("companymaildomain = me.test\n") << "me.test";
        QTest::newRow("other sections do not count")
            << QByteArray("[Other]\nCompanyMailDomain=x\n") << QByteArray() << "example.com";
        // The per-user line is present with nothing after the equals sign, so it hides corp.test
        // instead of letting it through.
        QTest::newRow("empty value is a value")
            << QByteArray("CompanyMailDomain=corp.test\n") << QByteArray("CompanyMailDomain=\n") << "";
        QTest::newRow("other keys leave it")
            << QByteArray("SignOnServer=http://sso\n") << QByteArray("X=1\n") << "example.com";
    }
    void layersOverrideInOrder() {
        QFETCH(QByteArray, beside);
        QFETCH(QByteArray, perUser);
        QFETCH(QString, expected);
        if (!beside.isNull()) {
            WriteFile(Beside(), beside);
        }
        if (!perUser.isNull()) {
            WriteFile(PerUser(), perUser);
        }
        config::Reload();
        QCOMPARE(config::Value(config::kCompanyMailDomain, "fallback"), expected);
        // Keys that no file overrides keep their defaults.
        QCOMPARE(config::Value(config::kCurrentApiServer), QStringLiteral("http://127.0.0.1"));
    }

    // The first Value call loads the layers, so the file written after it goes unnoticed until
    // Reload.
    void filesAreReadOnceUntilReload() {
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Lumo"));
        WriteFile(PerUser(), "ApplicationTitle=Other\n");
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Lumo"));
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Other"));
    }

    // SetValue hides the file's value and can add a key that no layer knows; names ignore case
    // here too. Reload drops both, so the file's address shows up again and "Extra" is gone.
    void testValuesSitAboveFilesUntilReload() {
        WriteFile(PerUser(), "CurrentApiServer=http://from-file\n");
        config::SetValue(config::kCurrentApiServer, "http://127.0.0.1:45678");
        config::SetValue("Extra", "e");
        QCOMPARE(config::Value(config::kCurrentApiServer), QStringLiteral("http://127.0.0.1:45678"));
        QCOMPARE(config::Value("EXTRA"), QStringLiteral("e"));
        config::Reload();
        QCOMPARE(config::Value(config::kCurrentApiServer), QStringLiteral("http://from-file"));
        QVERIFY(!config::Contains("Extra"));
    }

    // A settings file holds a few kilobytes: one past 1 MiB (damaged, or filled by something
    // else) is not read at all, the event log says which and why, and the layers below it count.
    void anOversizedFileGivesTheDefaults_data() {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<qint64>("size");
        QTest::newRow("beside the program, 1 MiB and a byte") << false << qint64(1024 * 1024 + 1);
        QTest::newRow("per user, 1 MiB and a byte") << true << qint64(1024 * 1024 + 1);
        QTest::newRow("per user, 16 MiB") << true << qint64(16 * 1024 * 1024);
    }
    void anOversizedFileGivesTheDefaults() {
        QFETCH(bool, perUser);
        QFETCH(qint64, size);
        const QString path = perUser ? PerUser() : Beside();
        const QByteArray value = "ApplicationTitle=Oversized\n";
        // One long comment line of semicolons pushes the valid setting to the end. If the file
        // were read, even in part up to its tail, the title would become "Oversized".
        WriteFile(path, QByteArray(size - value.size(), ';') + '\n' + value);
        QStringList events;
        platform::eventlog::SetSink([&events](const QString& line) { events << line; });
        // The guard is declared after events and so is destroyed first: the sink that refers to
        // the list is gone before the list is, even when a failed check returns early.
        auto restoreLog = qScopeGuard([] { platform::eventlog::SetSink({}); });
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Lumo"));
        // The count is checked before events[0] is used, since a failed QCOMPARE returns and an
        // empty list is not indexed. 1048576 is the bound of 1024 * 1024 bytes.
        QCOMPARE(events.size(), 1);
        QVERIFY2(events[0].contains(path) && events[0].contains("1048576"), qPrintable(events[0]));
    }

    void aFileOfTheBoundIsRead() {
        const QByteArray value = "ApplicationTitle=Full\n";
        // The setting takes 22 bytes and the line break before it 1, so 1048553 semicolons bring
        // the file to exactly 1048576 bytes, the largest size still read.
        WriteFile(PerUser(), QByteArray(1024 * 1024 - value.size() - 1, ';') + '\n' + value);
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Full"));
    }

    // An editor shows a value cut at a NUL character, so the program would use another address
    // than the one the file shows: such a value is refused (the layer below counts, the event
    // log names the key), and the file's other values still count.
    void aValueWithANulIsRefused_data() {
        QTest::addColumn<QByteArray>("line");
        // Bytes keeps what follows the NUL, where a plain QByteArray(text) would stop at it. The
        // character after each \0 must not be an octal digit, or it would become part of the
        // escape.
        QTest::newRow("inside") << Bytes("CurrentApiServer=http://10.0.0.1\0.evil.example\n");
        QTest::newRow("at the end") << Bytes("CurrentApiServer=http://10.0.0.1\0\n");
        QTest::newRow("at the start") << Bytes("CurrentApiServer=\0http://10.0.0.1\n");
        QTest::newRow("in the name") << Bytes("CurrentApiServer\0x=http://10.0.0.1\n");
    }
    void aValueWithANulIsRefused() {
        QFETCH(QByteArray, line);
        WriteFile(Beside(), "CurrentApiServer=http://beside\n");
        // The refused line sits between two good ones, so the checks below show that reading goes
        // on after it. The beside file supplies the address that then counts.
        WriteFile(PerUser(), "ApplicationTitle=Mine\n" + line + "CompanyMailDomain=corp.test\n");
        QStringList events;
        platform::eventlog::SetSink([&events](const QString& text) { events << text; });
        auto restoreLog = qScopeGuard([] { platform::eventlog::SetSink({}); });
        config::Reload();
        QCOMPARE(config::Value(config::kCurrentApiServer), QStringLiteral("http://beside"));
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Mine"));
        QCOMPARE(config::Value(config::kCompanyMailDomain), QStringLiteral("corp.test"));
        QCOMPARE(events.size(), 1);
        QVERIFY2(events[0].contains(PerUser()) && events[0].contains("CurrentApiServer") && events[0].contains("NUL"),
                 qPrintable(events[0]));
    }

    void unreadableOverrideIsIgnored() {
        QVERIFY(QDir().mkpath(PerUser())); // a folder where the file should be
        // The title after "[[[" still counts, so that broken line must not open a section:
        // settings under another section would be ignored.
        WriteFile(Beside(), "garbage without equals\n[[[\nApplicationTitle=Beside\n");
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Beside"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_Config.moc"
