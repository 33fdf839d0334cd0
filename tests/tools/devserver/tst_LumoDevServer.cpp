// The client signed in against the development server and its sample data, as scripts/run does.
#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/mainwindow/LumoBadgeUtils.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/support/DevServerHttp.h"
#include "tools/devserver/LumoDevServer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBox>
#include <QtTest>

#include <nlohmann/json.hpp>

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
    void initTestCase() {
        RegisterFrameClass<TInBoxFrame>({QStringLiteral("稿件箱"), QStringLiteral("收件箱"), 0, 0, 0});
    }
    void init() {
        TLumoSessionManager::ReleaseInstance();
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
        FForm = new TMainForm();
    }
    void cleanup() {
        delete FForm.data();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FServer.reset();
    }

    void sampleUserSignsInAndSeesTheCount() {
        FForm->show();
        SignIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY(FForm->MainFrame());
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，demo，欢迎使用"));
        QCOMPARE(TLumoSessionManager::Instance()->UserModelRights(), -1);
        // demo waits at one step: the department manager's of the hand-over JJ-20260105-0001.
        QCOMPARE(FForm->MainFrame()->BadgeImage()->SaveBadgeNum(), 1);
    }

    // Every user of the README's table signs in with demo123 by typing into the login frame, and
    // the table names exactly the users of the sample data.
    void everyReadmeUserSignsIn_data() {
        QTest::addColumn<QString>("user");
        QFile readme(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QStringList listed;
        bool inTable = false;
        for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("| User | Roles |")))
                inTable = true;
            else if (inTable && !line.startsWith(QLatin1Char('|')))
                break;
            else if (inTable && !line.startsWith(QLatin1String("|---")))
                listed << line.section(QLatin1Char('|'), 1, 1).trimmed();
        }
        QFile data(TLumoDevServer::DefaultDataFile());
        QVERIFY(data.open(QIODevice::ReadOnly));
        QStringList sample;
        const nlohmann::ordered_json users = nlohmann::ordered_json::parse(data.readAll().toStdString())["users"];
        for (const auto& user : users)
            sample << QString::fromStdString(user.value("UserName", ""));
        QStringList sortedListed = listed;
        sortedListed.sort();
        sample.sort();
        QCOMPARE(sortedListed, sample);
        for (const QString& user : listed)
            QTest::newRow(qPrintable(user)) << user;
    }
    void everyReadmeUserSignsIn() {
        QFETCH(QString, user);
        FForm->show();
        // The frame may offer the remembered user: select what is there and type over it.
        for (QLineEdit* edit : {FForm->LoginFrame()->edtUserName(), FForm->LoginFrame()->edtPassWord()})
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(FForm->LoginFrame()->edtUserName(), user);
        QTest::keyClicks(FForm->LoginFrame()->edtPassWord(), QStringLiteral("demo123"));
        auto* login = FForm->LoginFrame()->findChild<QPushButton*>(QStringLiteral("btnLogin"));
        QVERIFY(login);
        QTest::mouseClick(login, Qt::LeftButton);
        QTRY_VERIFY(FForm->MainFrame());
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，%1，欢迎使用").arg(user));
    }

    void wrongPasswordIsRefused() {
        TLumoPromptScript prompts;
        FForm->show();
        SignIn(QStringLiteral("demo"), QStringLiteral("nope"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("用户名或密码错误")});
        QVERIFY(FForm->LoginFrame());
    }

    // The host stands in for the Windows sign-on, as scripts/run host starts the server.
    void hostTokenAndSessionLinkSignIn() {
        FServer->SetDomainSignIn(true);
        TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("sso-demo-token"));
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-1001"));
        TLumoPromptScript prompts;
        FForm->show();
        QVERIFY(FForm->MainFrame());
        QCOMPARE(TLumoSessionManager::Instance()->UserLoginType(), ultSessionID);
        QCOMPARE(TLumoSessionManager::Instance()->SessionInfo().ApplyId, QStringLiteral("HC-JJ-20260105-0001"));
        QCOMPARE(prompts.Count(), 0);
    }

    // Without the start option a domain account name alone signs nobody in: the single sign-on's
    // refusal is shown, and the mail link still signs its user in.
    void aDomainNameAloneIsRefusedWithoutTheStartOption() {
        TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("sso-demo-token"));
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-1001"));
        TLumoPromptScript prompts;
        FForm->show();
        QVERIFY(FForm->MainFrame());
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("本服务器未启用域账号登录")});
        QCOMPARE(TLumoSessionManager::Instance()->UserLoginType(), ultSessionID);
    }

    // The token ends, signed out in another window or left unused past the bound: the next call
    // is told "请重新登录"; 重新登录 from the user menu brings the login frame, and signing in again
    // makes the same call work.
    void anEndedTokenLeadsBackToTheLoginFrame_data() {
        QTest::addColumn<bool>("idle");
        QTest::newRow("signed out") << false;
        QTest::newRow("idle") << true;
    }
    void anEndedTokenLeadsBackToTheLoginFrame() {
        QFETCH(bool, idle);
        FForm->show();
        SignIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY(FForm->MainFrame());
        const QByteArray token = TLumoSessionManager::Instance()->AccessToken().toUtf8();
        if (idle)
            FServer->SetIdleBound(std::chrono::milliseconds(0));
        else
            QCOMPARE(DevServerHttp::Older(*FServer, token, "user/logout").Status, 200);
        // The badge count, as the inbox asks for it; what fails shows as the client shows it.
        const auto count = [] {
            try {
                LumoFormApplyManagerNew::TLumoFormApplyNewManager().LoadUnApproval(
                    TLumoSessionManager::Instance()->UserId());
                return true;
            } catch (const std::exception& e) {
                HandleApplicationException(e);
                return false;
            }
        };
        {
            TLumoPromptScript prompts;
            QTRY_VERIFY_WITH_TIMEOUT(!count(), 20000);
            QCOMPARE(prompts.Messages().last(), QStringLiteral("请重新登录"));
        }
        FServer->SetIdleBound(TLumoDevSessions::kDefaultIdleBound);
        {
            TLumoPromptScript confirm({IDYES});
            FForm->acReLogin()->trigger();
            QTRY_VERIFY(FForm->LoginFrame());
            QCOMPARE(confirm.Messages(), QStringList{QStringLiteral("您确认要注销当前用户么？")});
        }
        QVERIFY(!FForm->MainFrame());
        SignIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY(FForm->MainFrame());
        TLumoPromptScript prompts;
        QVERIFY(count());
        QCOMPARE(prompts.Count(), 0);
    }
};

QTEST_MAIN(TestLumoDevServer)
#include "tst_LumoDevServer.moc"
