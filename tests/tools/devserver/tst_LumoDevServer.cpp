// The client signed in against the development server and its sample data, as scripts/run does.
#include "core/session/LumoSessionManager.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/mainwindow/LumoBadgeUtils.h"
#include "shell/mainwindow/LumoShellServers.h"
#include "shell/mainwindow/MainFrm.h"
#include "tools/devserver/LumoDevServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace {
class TInBoxFrame : public TBaseFrame {
    Q_OBJECT

protected:
    using TBaseFrame::TBaseFrame;
};
} // namespace

class TestLumoDevServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TLumoDevServer> FServer;
    QPointer<TMainForm> FForm;

    void SignIn(const QString& user, const QString& password) {
        FForm->LoginFrame()->edtUserName()->setText(user);
        FForm->LoginFrame()->edtPassWord()->setText(password);
        FForm->LoginFrame()->acOk()->trigger();
    }

private slots:
    void initTestCase() { RegisterFrameClass<TInBoxFrame>({QStringLiteral("稿件箱"), QStringLiteral("收件箱"), 0, 0, 0}); }
    void init() {
        TLumoSessionManager::ReleaseInstance();
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        LumoShellServers::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
        FForm = new TMainForm();
    }
    void cleanup() {
        delete FForm.data();
        LumoShellServers::SetTestPorts(0, 0);
        FServer.reset();
    }

    void sampleUserSignsInAndSeesTheCount() {
        FForm->show();
        SignIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY(FForm->MainFrame());
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，demo，欢迎使用"));
        QCOMPARE(TLumoSessionManager::Instance()->UserModelRights(), -1);
        QCOMPARE(FForm->MainFrame()->BadgeImage()->SaveBadgeNum(), 7);
    }

    void wrongPasswordIsRefused() {
        TLumoPromptScript prompts;
        FForm->show();
        SignIn(QStringLiteral("demo"), QStringLiteral("nope"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("用户名或密码错误")});
        QVERIFY(FForm->LoginFrame());
    }

    void hostTokenAndSessionLinkSignIn() {
        TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("sso-demo-token"));
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-1001"));
        TLumoPromptScript prompts;
        FForm->show();
        QVERIFY(FForm->MainFrame());
        QCOMPARE(TLumoSessionManager::Instance()->UserLoginType(), ultSessionID);
        QCOMPARE(TLumoSessionManager::Instance()->SessionInfo().ApplyId, QStringLiteral("HC-JJ-20260105-0001"));
        QCOMPARE(prompts.Count(), 0);
    }
};

QTEST_MAIN(TestLumoDevServer)
#include "tst_LumoDevServer.moc"
