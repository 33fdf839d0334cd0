#include "platform/settings/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace config = platform::config;

namespace {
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
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(FDir->filePath("beside")) && QDir().mkpath(FDir->filePath("user")));
        config::SetOverrideFiles(Beside(), PerUser());
    }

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
        QCOMPARE(config::Value(key, "fallback"), value);
    }

    void unknownKeyGivesTheFallback() {
        QVERIFY(!config::Contains("NoSuchKey"));
        QCOMPARE(config::Value("NoSuchKey"), QString());
        QCOMPARE(config::Value("NoSuchKey", "dflt"), QStringLiteral("dflt"));
    }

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

    void filesAreReadOnceUntilReload() {
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Lumo"));
        WriteFile(PerUser(), "ApplicationTitle=Other\n");
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Lumo"));
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Other"));
    }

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

    void unreadableOverrideIsIgnored() {
        QVERIFY(QDir().mkpath(PerUser())); // a folder where the file should be
        WriteFile(Beside(), "garbage without equals\n[[[\nApplicationTitle=Beside\n");
        config::Reload();
        QCOMPARE(config::Value(config::kApplicationTitle), QStringLiteral("Beside"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_Config.moc"
