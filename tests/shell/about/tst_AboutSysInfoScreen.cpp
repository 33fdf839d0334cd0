// The About box's 系统信息 on a 1024x768 screen, as a user opens it: the box shows every line of the
// text the client composes, each line whole, and the box lies on the screen. The picture is kept
// as a test artefact (test-artifacts/ in the build tree).
#include "shell/about/AboutFrm.h"
#include "shell/about/AboutSysInfo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/OffscreenScreens.h"

#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

namespace {

// The part of a line before its value: the values (free space, memory in use) change between two
// readings, the lines and their names do not.
QString LineName(const QString& ALine) {
    const qsizetype colon = ALine.indexOf(QChar(0xFF1A));
    return colon < 0 ? ALine : ALine.left(colon + 1);
}

// The runs of picture rows that hold dark (text) pixels inside the rectangle: one per line of text.
int TextRows(const QImage& APicture, const QRect& AArea) {
    int runs = 0;
    bool inRun = false;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y) {
        bool dark = false;
        for (int x = AArea.left(); x <= AArea.right() && !dark; ++x)
            dark = qGray(APicture.pixel(x, y)) < 128;
        if (dark && !inRun)
            ++runs;
        inRun = dark;
    }
    return runs;
}

} // namespace

class TestAboutSysInfoScreen : public QObject {
    Q_OBJECT

private:
    QString FFolder = QStringLiteral(LUMO_ARTIFACT_DIR);

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(FFolder));
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")),
                 "fonts-wqy-microhei is missing");
        QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    }

    void systemInformationShowsEveryLineWhole() {
        TAboutForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QString message;
        QString shown;
        QImage picture;
        QRect textArea;
        QRect boxOnScreen;
        bool wrapped = false;
        int neededHeight = 0;
        int labelHeight = 0;
        int labelWidth = 0;
        QFont labelFont;
        const TLumoPromptHandler previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            message = prompt.Message;
            auto* box = qobject_cast<QMessageBox*>(prompt.Dialog);
            if (!box)
                return IDOK;
            box->show();
            if (!QTest::qWaitForWindowExposed(box))
                return IDOK;
            QCoreApplication::processEvents();
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (!label)
                return IDOK;
            shown = label->text();
            wrapped = label->wordWrap();
            labelFont = label->font();
            labelWidth = label->contentsRect().width();
            labelHeight = label->contentsRect().height();
            neededHeight = wrapped ? label->heightForWidth(label->width()) : label->sizeHint().height();
            textArea = QRect(label->mapTo(box, label->contentsRect().topLeft()), label->contentsRect().size());
            boxOnScreen = box->frameGeometry();
            picture = box->grab().toImage();
            box->hide();
            return IDOK;
        });
        form.acSysInfo()->trigger();
        SetPromptHandler(previous);

        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(FFolder + QStringLiteral("/about-sysinfo-1024x768.png")));
        // The whole text the client composed, nothing cut off.
        const QStringList expected = AboutSysInfo::SystemInfoText().split(QLatin1Char('\n'));
        const QStringList lines = message.split(QLatin1Char('\n'));
        QCOMPARE(shown, message);
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(LineName(lines.at(i)), LineName(expected.at(i)));
        QVERIFY(lines.size() >= 24);
        QVERIFY(message.contains(QStringLiteral("\n  交换文件可用：")));
        // Each line fits the label's width (or wraps inside it), and the label is tall enough.
        const QFontMetrics metrics(labelFont);
        if (!wrapped)
            for (const QString& line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= labelWidth,
                         qPrintable(QStringLiteral("%1 px for %2 px: %3")
                                        .arg(labelWidth)
                                        .arg(metrics.horizontalAdvance(line))
                                        .arg(line)));
        QVERIFY2(neededHeight <= labelHeight, qPrintable(QStringLiteral("%1 > %2").arg(neededHeight).arg(labelHeight)));
        QVERIFY(QRect(QPoint(0, 0), picture.size() / picture.devicePixelRatio()).contains(textArea));
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(boxOnScreen),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(boxOnScreen.x())
                                .arg(boxOnScreen.y())
                                .arg(boxOnScreen.width())
                                .arg(boxOnScreen.height())));
        // On the picture: one row of text for every line that is not empty.
        const qsizetype written = lines.size() - lines.count(QString());
        if (!wrapped)
            QCOMPARE(TextRows(picture, textArea), int(written));
    }
};

int main(int argc, char* argv[]) {
    return RunOnOffscreenScreens<TestAboutSysInfoScreen>(argc, argv, R"([
  {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
])");
}

#include "tst_AboutSysInfoScreen.moc"
