/*
 * Drives the About window with synthetic key and mouse events and checks the text, parsing and
 * picture helpers behind it on fixed input. The tests that need a window build their own on the
 * stack, so typed input and titles don't pass from one to the next. Prompts are caught by an
 * installed handler and http links by a URL catcher, and both record what they were given. Those
 * hooks are process-wide, so they have to be in place before the action that fires them and
 * removed afterwards.
 */
#include "shell/about/AboutFrm.h"
#include "shell/about/AboutLinkLabel.h"
#include "shell/about/AboutSysInfo.h"
#include "shell/about/EasterEggsFrm.h"
#include "shell/about/LicenseFrm.h"
#include "shell/about/WaterEffect.h"

#include "core/util/OrvidFileUtils.h"
#include "shell/controls/LumoPrompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

// Stands in for the browser. QDesktopServices finds the slot by its name through the meta-object,
// so it needs Q_OBJECT and a slot that takes one QUrl.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

namespace {

// Records every prompt with the text of a licence window it carries; answers Cancel.
struct TPromptLog {
    QStringList Captions;
    QStringList Messages;
    QStringList Texts;
    // The handler that was active before this log; the destructor puts it back, so logs have to
    // end in the reverse order of their creation.
    TLumoPromptHandler Previous;
    TPromptLog() {
        // The lambda holds this, so the log must stay at the same address while it is installed.
        Previous = SetPromptHandler([this](TLumoPrompt& p) {
            Captions << p.Caption;
            Messages << p.Message;
            // The cast gives null for a prompt without a licence window, so Texts can be shorter
            // than Captions and their indexes need not match. The text is copied here, while the
            // window is at hand.
            if (auto* license = qobject_cast<TLicenseForm*>(p.Dialog))
                Texts << license->RichEdit()->toPlainText();
            return 2;
        });
    }
    ~TPromptLog() { SetPromptHandler(Previous); }
};

// Types the keys while the modifiers stay held (QTest would release them after every key).
void TypeWithAlt(QWidget* w, const QString& keys, Qt::KeyboardModifiers mods = Qt::AltModifier) {
    for (const QChar c : keys) {
        // Qt key codes for letters and digits equal the upper-case character codes: 'q' becomes
        // 0x51, which is Qt::Key_Q, and '2' stays 0x32, Qt::Key_2.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        // sendEvent delivers at once and straight to the widget, so focus plays no part and the
        // caller can check the result on the next line.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. A failed check returns from its slot at once, skipping the statements
// after it.
class TestAboutFrm : public QObject {
    Q_OBJECT
private slots:
    void productTitle_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("appTitle");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("title");
        QTest::newRow("Chinese description wins") << "锁授权客户端"
                                                  << "Lumo"
                                                  << "主窗体"
                                                  << "锁授权客户端";
        // The title has no Chinese characters, so the caption of the active window replaces it.
        QTest::newRow("ASCII title: the active caption") << "Lumo"
                                                         << "Lumo"
                                                         << "主窗体"
                                                         << "主窗体";
        QTest::newRow("Chinese title stays") << "Lumo"
                                             << "锁授权"
                                             << "主窗体"
                                             << "锁授权";
        // With no caption to take over, the ASCII title stays and still comes before the
        // description.
        QTest::newRow("no active window") << "Lumo"
                                          << "LumoApp"
                                          << ""
                                          << "LumoApp";
        QTest::newRow("then the description") << "Desc"
                                              << ""
                                              << ""
                                              << "Desc";
        QTest::newRow("then the file name") << ""
                                            << ""
                                            << ""
                                            << "lumo";
    }
    void productTitle() {
        QFETCH(QString, description);
        QFETCH(QString, appTitle);
        QFETCH(QString, active);
        QFETCH(QString, title);
        // The last argument is the file name, used when the other three are empty.
        QCOMPARE(TAboutForm::ProductTitle(description, appTitle, active, "lumo"), title);
    }

    void titleVersionAndProperties() {
        TAboutForm form;
        QCOMPARE(form.lblVersion()->text(), QStringLiteral("版本：") + GetFileVersionText());
        // Three dots mean a version of four parts, such as 1.2.3.4.
        QVERIFY(GetFileVersionText().count('.') == 3);
        form.SetTitle("锁授权");
        QCOMPARE(form.windowTitle(), QStringLiteral("关于 锁授权"));
        // An empty title is ignored, so the one set before remains.
        form.SetTitle(QString());
        QCOMPARE(form.Title(), QStringLiteral("锁授权"));
        form.SetShowSupportBtn(false);
        QVERIFY(!form.ShowSupportBtn());
        QVERIFY(form.memInfo()->toPlainText().contains(QStringLiteral("版权声明")));
    }

    void resourcesOfOurOwn() {
        // The resource names carry no suffix, so the picture format is given outright. QVERIFY2
        // prints the name that failed to load.
        for (const char* name : {":/TVX/LOGO", ":/TVX/SPLASHHIGH", ":/TVX/BACK"})
            QVERIFY2(!QPixmap(QString::fromLatin1(name), "JPG").isNull(), name);
        for (const char* name : {"COPYRIGHT", "LICENSE", "LICENSES"})
            QVERIFY2(!TvxRichText(QString::fromLatin1(name)).isEmpty(), name);
        QVERIFY(TvxRichText("NOSUCH").isEmpty());
        // Installed before the call, so a prompt for the unknown name would be recorded. The call
        // has to return false and stay silent.
        TPromptLog log;
        QVERIFY(!ShowLicenseText("x", "NOSUCH", false));
        QVERIFY(log.Captions.isEmpty());
    }

    void logoLoadsWhenShownAndRipples() {
        TAboutForm form;
        form.SetAnimated(false);
        // The logo is loaded by show(), not by the constructor, so the flag is still false here.
        QVERIFY(!form.UseLogo());
        form.show();
        QVERIFY(form.UseLogo());
        QVERIFY(!form.Logo().isNull());
        QTest::mouseDClick(form.imgLogo(), Qt::LeftButton);
        // The pointer is tested first, since Effect() may be null if the double click started
        // nothing.
        QVERIFY(form.Effect() && form.Effect()->Active());
        QVERIFY(form.imgLogo()->toolTip().isEmpty());
        QVERIFY(form.imgLogo()->isVisible());
    }

    void hiddenWordNeedsAlt() {
        TAboutForm form;
        form.show();
        TPromptLog log;
        TypeWithAlt(&form, "qzvk", Qt::NoModifier);
        QVERIFY(log.Messages.isEmpty());
        TypeWithAlt(&form, "qz");
        QTest::keyClick(&form, Qt::Key_V); // released without Alt: the input starts afresh
        // Had "qz" survived the key without Alt, these two letters would complete the word; the
        // input holds just VK instead.
        TypeWithAlt(&form, "vk");
        QVERIFY(log.Messages.isEmpty());
        QCOMPARE(form.Input(), QStringLiteral("VK"));
        QTest::keyClick(&form, Qt::Key_Alt); // Alt let go
        QCOMPARE(form.Input(), QString());
        // The keys go to the text box inside the form and in mixed case, which shows that the form
        // sees its child's keys and ignores case. A match empties the input again.
        TypeWithAlt(form.memInfo(), "QzVk");
        QCOMPARE(log.Messages, QStringList{"SPLASHHIGH"});
        QCOMPARE(form.Input(), QString());
    }

    void altSequence_data() {
        QTest::addColumn<QList<int>>("keys"); // key, modifiers, key, modifiers...
        QTest::addColumn<QString>("input");
        const int alt = Qt::AltModifier;
        QTest::newRow("letters and main digits") << QList<int>{Qt::Key_Q, alt, Qt::Key_2, alt} << "Q2";
        // A key that breaks the word leaves U+FFFD in the input. No typed letter or digit equals
        // it, so the word can't match until the input starts afresh.
        QTest::newRow("a keypad digit breaks the word")
            << QList<int>{Qt::Key_2, alt, Qt::Key_0, alt | Qt::KeypadModifier} << QStringLiteral("2\uFFFD");
        QTest::newRow("another key let go breaks it")
            << QList<int>{Qt::Key_Q, alt, Qt::Key_Shift, alt | Qt::ShiftModifier} << QStringLiteral("Q\uFFFD");
        QTest::newRow("a key without Alt starts afresh") << QList<int>{Qt::Key_Q, alt, Qt::Key_Z, 0} << "";
        // The release of Alt is sent with the Alt modifier still set, so the reset has to come
        // from the key itself and not from the modifiers.
        QTest::newRow("Alt let go starts afresh") << QList<int>{Qt::Key_Q, alt, Qt::Key_Alt, alt} << "";
    }
    void altSequence() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, input);
        TAboutForm form;
        form.show();
        // Steps through the pairs of key and modifiers. Only releases are sent, which shows that
        // the input is built on key release.
        for (int i = 0; i + 1 < keys.size(); i += 2) {
            QKeyEvent release(QEvent::KeyRelease, keys[i], Qt::KeyboardModifiers(keys[i + 1]));
            QApplication::sendEvent(form.memInfo(), &release);
        }
        QCOMPARE(form.Input(), input);
    }

    void gameCodeOpensTheGame() {
        TAboutForm form;
        form.show();
        QVERIFY(!TEasterEggsForm::Instance());
        TypeWithAlt(&form, "20");
        TypeWithAlt(&form, "48", Qt::AltModifier | Qt::KeypadModifier); // keypad digits are not the code
        QVERIFY(!TEasterEggsForm::Instance());
        // Letting go of Alt clears what the failed attempt left, so the full code starts from an
        // empty input.
        QTest::keyClick(&form, Qt::Key_Alt);
        TypeWithAlt(&form, "2048");
        QVERIFY(TEasterEggsForm::Instance() && TEasterEggsForm::Instance()->isVisible());
    }

    void keysCloseAndCopy() {
        TAboutForm form;
        form.show();
        // Ctrl+C in the text box copies the whole system report, although nothing is selected
        // there.
        QTest::keyClick(form.memInfo(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("操作系统信息：\n") + QString(50, '-')));
        QVERIFY(copied.contains(QStringLiteral("\n计算机信息：\n")));
        QVERIFY(copied.contains(QStringLiteral("\n内存信息：\n")));
        QVERIFY(copied.contains(QStringLiteral("\n模块信息：\n")));
        // The module list comes from the running process, so this holds where Qt is linked as a
        // shared library.
        QVERIFY(copied.contains("libQt6Core"));
        QTest::keyClick(&form, Qt::Key_Escape);
        // Escape would reject a plain QDialog; here it ends with Accepted, just as Ctrl+Return
        // does below.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        TAboutForm other;
        other.show();
        QTest::keyClick(&other, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(other.result(), int(QDialog::Accepted));
    }

    void linksOpenTheirTargets() {
        TAboutForm form;
        form.show();
        TPromptLog log;
        // Kept to check that the label is back in its place once the click is over.
        const QPoint at = form.lblLicense()->pos();
        QTest::mouseClick(form.lblLicense(), Qt::LeftButton);
        QCOMPARE(form.lblLicense()->pos(), at);
        QTest::mouseClick(form.lblOtherLicense(), Qt::LeftButton);
        QCOMPARE(log.Captions, (QStringList{"最终用户许可协议", "其他版本和版权信息"}));
        // value() yields an empty string for a missing entry, so a lost text fails the check
        // instead of reading past the end of the list.
        QVERIFY(log.Texts.value(0).contains(QStringLiteral("许可范围")));
        QVERIFY(log.Texts.value(1).contains("libcurl"));

        TUrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "Open");
        QTest::mouseClick(form.lblOrvidexUrl(), Qt::LeftButton);
        form.acSupport()->trigger();
        // Unset before the comparison, because a failed QCOMPARE would return and leave the
        // handler registered.
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(catcher.Urls, (QList<QUrl>{QUrl("http://support.example.com"), QUrl("http://127.0.0.1/support")}));
    }

    void systemInformationBox() {
        TAboutForm form;
        TLumoPromptScript prompts;
        form.acSysInfo()->trigger();
        QCOMPARE(prompts.Count(), 1);
        QCOMPARE(prompts.Prompts().at(0).Caption, QStringLiteral("系统信息"));
        QVERIFY(prompts.Prompts().at(0).Message.contains(QStringLiteral("内存信息：")));
        // The box leaves out the module list that the clipboard copy includes.
        QVERIFY(!prompts.Prompts().at(0).Message.contains(QStringLiteral("模块信息：")));
        // All of it: the text the client composes is not cut like a server's.
        QCOMPARE(prompts.Prompts().at(0).Message.count(QLatin1Char('\n')),
                 AboutSysInfo::SystemInfoText().count(QLatin1Char('\n')));
        // This is the last line of the memory block, so finding it shows that the end of the text
        // arrived.
        QVERIFY(prompts.Prompts().at(0).Message.contains(QStringLiteral("\n  交换文件可用：")));
    }

    // This machine has no printer (no print server runs for the tests).
    void licenseWindowHasNoPrinter() {
        TLicenseForm license;
        QCOMPARE(license.size(), QSize(550, 440));
        TLumoPromptScript prompts;
        license.PrintButton()->click();
        QCOMPARE(prompts.Messages(), QStringList{"没有检测到打印机，请安装打印机后再试"});
        QCOMPARE(prompts.Prompts().at(0).Caption, QStringLiteral("打印"));
    }

    void memoryBlockFromMemInfo() {
        // Used memory is MemTotal less MemAvailable: 8192 - 6144 = 2048 MB, or 25 %. MemFree is
        // ignored here, as its 100 kB would give about 99 %. The virtual figures add swap to
        // memory: 8192 + 2048 = 10240 MB in total and 6144 + 1024 = 7168 MB available.
        const QByteArray meminfo = "MemTotal:        8388608 kB\nMemFree:  100 kB\nMemAvailable:    6291456 kB\n"
                                   "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n";
        const AboutSysInfo::TMemoryStatus status = AboutSysInfo::ParseMemInfo(meminfo);
        QCOMPARE(status.MemoryLoad, 25);
        QCOMPARE(AboutSysInfo::MemoryBlock(status), QStringLiteral("内存信息：\n%1\n"
                                                                   "  内存使用比例：25 %\n"
                                                                   "  物理内存总数：8192 MB\n"
                                                                   "  物理内存使用：2048 MB\n"
                                                                   "  虚拟内存总数：10240 MB\n"
                                                                   "  虚拟内存可用：7168 MB\n"
                                                                   "  交换文件总数：2048 MB\n"
                                                                   "  交换文件可用：1024 MB\n")
                                                        .arg(QString(50, '-')));
        // Without MemAvailable, MemFree takes its place: (1000 - 250) / 1000 is 75 %.
        QCOMPARE(AboutSysInfo::ParseMemInfo("MemTotal: 1000 kB\nMemFree: 250 kB\n").MemoryLoad, 75);
        // With no total to divide by, the load is 0.
        QCOMPARE(AboutSysInfo::ParseMemInfo("").MemoryLoad, 0);
    }

    void modulesAndCpu() {
        // The input covers a path mapped twice, an entry that is no file, and a path with a space
        // and a "(deleted)" mark. The result is sorted, lists a path once, drops [heap] and keeps
        // the mark.
        const QByteArray maps = "5555-6666 r-xp 00000000 08:01 1 /usr/bin/lumo\n"
                                "6666-7777 r--p 00000000 08:01 1 /usr/bin/lumo\n"
                                "7000-7100 r-xp 00000000 08:01 2 /usr/lib/libz.so.1.2.13\n"
                                "7100-7200 rw-p 00000000 00:00 0 [heap]\n"
                                "7200-7300 r-xp 00000000 08:01 3 /opt/my lib/libx.so (deleted)\n"
                                "7300-7400 r-xp 00000000 08:01 2 /usr/lib/libz.so.1.2.13\n";
        QCOMPARE(AboutSysInfo::ParseModules(maps),
                 (QStringList{"/opt/my lib/libx.so (deleted)", "/usr/bin/lumo", "/usr/lib/libz.so.1.2.13"}));
        // The first model name wins when several processors are listed.
        QCOMPARE(AboutSysInfo::ParseCpuModel("processor\t: 0\nmodel name\t: Test CPU @ 3GHz\nmodel name\t: other\n"),
                 QStringLiteral("Test CPU @ 3GHz"));
        // These blocks describe the machine running the test, so just their labels can be checked.
        QVERIFY(AboutSysInfo::ComputerBlock().contains(QStringLiteral("可用空间：")));
        QVERIFY(AboutSysInfo::OperatingSystemBlock().contains(QStringLiteral("  计算机名：")));
    }

    void fadeBlend() {
        // Two RGB888 pixels take 6 bytes, but QImage pads a row to 8, so a blend must go by scan
        // lines and not treat the picture as one packed run.
        QImage fresh(2, 1, QImage::Format_RGB888);
        fresh.fill(QColor(200, 100, 0));
        QImage base(2, 1, QImage::Format_RGB888);
        base.fill(QColor(100, 0, 255));
        QCOMPARE(TAboutForm::BlendPictures(fresh, base, 0).pixelColor(0, 0), QColor(200, 100, 0));
        QCOMPARE(TAboutForm::BlendPictures(fresh, base, 256).pixelColor(1, 0), QColor(100, 0, 255));
        // The weight runs from 0, all fresh, to 256, all base. At 128 red is (200 * 128 + 100 *
        // 128) / 256 = 150, and blue is 255 * 128 / 256 = 127.5, cut to 127.
        QCOMPARE(TAboutForm::BlendPictures(fresh, base, 128).pixelColor(0, 0), QColor(150, 50, 127));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TestAboutFrm)
#include "tst_AboutFrm.moc"
