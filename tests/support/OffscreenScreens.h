#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs the QtTest object TTest on the offscreen platform with the screens given (the "screens"
// array of the platform's configuration: name, x, y, width, height, logicalDpi, logicalBaseDpi,
// dpr), windows framed; stands in for QTEST_MAIN.
template <class TTest> int RunOnOffscreenScreens(int argc, char* argv[], const QByteArray& screens) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"windowFrameMargins": true, "screens": )" + screens + "}");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}
