/*
 * Asks GetFileVersionText for the version of the running test program and of paths that have none.
 * Its own version must match the one set by the build; a missing file, a text file and a folder
 * give an empty text.
 */
#include "core/util/OrvidFileUtils.h"

#include <QCoreApplication>
#include <QtTest>

class TestOrvidFileUtils : public QObject {
    Q_OBJECT
private slots:
    void ownVersionIsTheBuilds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QStringList parts = QString::fromLatin1(LUMO_EXPECTED_VERSION).split('.');
        QTest::newRow("file version") << 0 << parts.join('.');
        QTest::newRow("product major.minor") << 1 << parts[0] + '.' + parts[1];
        QTest::newRow("build") << 2 << parts[3];
        QTest::newRow("unknown kind") << 3 << QString();
        QTest::newRow("negative kind") << -1 << QString();
    }
    void ownVersionIsTheBuilds() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // An empty name stands for the running program, so it must give the same text as the
        // program's own path.
        QCOMPARE(GetFileVersionText(QString(), kind), text);
        QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath(), kind), text);
    }

    void otherFilesHaveNoVersion_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << "/no/such/file.exe";
        QTest::newRow("plain file") << QString::fromLocal8Bit(qgetenv("LUMO_SOURCE_DIR")) + "/CMakeLists.txt";
        QTest::newRow("folder") << QCoreApplication::applicationDirPath();
    }
    void otherFilesHaveNoVersion() {
        QFETCH(QString, file);
        QCOMPARE(GetFileVersionText(file, 0), QString());
    }
};

QTEST_GUILESS_MAIN(TestOrvidFileUtils)
#include "tst_OrvidFileUtils.moc"
