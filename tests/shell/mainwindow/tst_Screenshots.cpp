// Renders the login frame and the signed-in main window offscreen and keeps the pictures as test
// artefacts (test-artifacts/ in the build tree), so a reviewer can see that Chinese text is legible.
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/shell/mainwindow/ShellTestFrames.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QtTest>

// The modules are registered once, then a single test walks from the login frame to the main
// window against a loopback server and saves a picture of each.
class TestScreenshots : public QObject {
    Q_OBJECT

private:
    QString FFolder = QStringLiteral(LUMO_ARTIFACT_DIR);

    // A failed check in here marks the test as failed but returns only from this helper, so the
    // calling test goes on to its next step.
    void Save(QWidget* widget, const QString& name) {
        const QImage image = widget->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(FFolder + QLatin1Char('/') + name));
        // Legible text means dark glyph pixels on the light panels, not empty boxes.
        int dark = 0;
        // Every second pixel in both directions is looked at, a quarter of the picture: about 590
        // x 380 samples for a window of 1180 x 760. More than 200 of them must be darker than grey
        // level 80.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 80;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(FFolder));
        // Stops the run early when the font is absent, since the pictures would then prove nothing
        // about the Chinese text.
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")),
                 "fonts-wqy-microhei is missing");
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSize(10);
        // Set for the whole application before the test creates a widget, so the form is built
        // with this font.
        QApplication::setFont(font);
        const QList<TLumoFrameClassInfo> modules = {
            {QStringLiteral("稿件箱"), QStringLiteral("收件箱"), 0, 0, 0},
            {QStringLiteral("稿件箱"), QStringLiteral("通知箱"), 1, 0, 1},
            {QStringLiteral("稿件箱"), QStringLiteral("草稿箱"), 2, 0, 3},
            {QStringLiteral("工作流—锁授权"), QStringLiteral("分支机构新锁申请"), 0, 1, 4},
            {QStringLiteral("工作流—锁授权"), QStringLiteral("交接申请"), 1, 1, 8},
            {QStringLiteral("工作流—锁授权"), QStringLiteral("退锁申请"), 2, 1, 10},
            {QStringLiteral("工作流—账号类"), QStringLiteral("海外云账号申请"), 0, 2, 13},
            {QStringLiteral("查询"), QStringLiteral("表单查询"), 0, 3, 14},
            {QStringLiteral("查询"), QStringLiteral("锁查询"), 1, 3, 15},
            {QStringLiteral("统计"), QStringLiteral("锁统计"), 0, 4, 16},
            {QStringLiteral("管理"), QStringLiteral("角色管理"), 0, 5, 18},
        };
        // Registration has to come before the main window is built in the test below, so that
        // these modules are there for it to show.
        for (const TLumoFrameClassInfo& info : modules)
            RegisterFrameClass<TProbeFrame>(info);
    }

    void loginFrameAndMainWindow() {
        TLoopbackHttpServer api;
        LumoServerEndpoints::SetTestPorts(api.Port(), api.Port());
        // Both answers are in place before the login is triggered, because the form sends its
        // requests without further help from the test.
        api.AnswerTransport("/api/v1/user/login",
                            {{"AccessToken", "t"}, {"UserId", 1}, {"UserName", "王小明"}, {"UserRights", 63}});
        api.AnswerTransport("/api/v1/apply/loadunapproval", {{"NotApprovalCount", 7}});
        QPointer<TMainForm> form = new TMainForm();
        form->resize(1180, 760);
        form->show();
        QVERIFY(form->LoginFrame());
        form->LoginFrame()->edtUserName()->setText(QStringLiteral("wangxiaoming"));
        form->LoginFrame()->edtPassWord()->setText(QStringLiteral("password"));
        Save(form, QStringLiteral("login-frame.png"));
        form->LoginFrame()->acOk()->trigger();
        // Runs the event loop until the reply has been handled and the main frame exists, or the
        // wait times out.
        QTRY_VERIFY(form->MainFrame());
        // Events keep being handled during the wait, so late replies and repaints can still get
        // into the picture.
        QTest::qWait(50);
        Save(form, QStringLiteral("main-window.png"));
        delete form.data();
        // The ports belonged to the local server, which goes away when this function returns. The
        // form is deleted first, while that server still runs.
        LumoServerEndpoints::SetTestPorts(0, 0);
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_Screenshots.moc"
