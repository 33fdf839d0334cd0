// A domain account name signs in on the development server only as the single sign-on vouched
// for it: the server started as scripts/run host starts it (--trust-domain-sign-in) accepts the
// user code its sign-on check has just answered, once and for a short time, and refuses every
// other name; the plug-in inside a host that hands over the sample token opens signed in.
#include "app/LumoModuleList.h"
#include "core/session/LumoSessionManager.h"
#include "platform/settings/Config.h"
#include "shell/app/LumoApplication.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tools/host/LumoModuleHost.h"
#include "tools/loopback/TransportText.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

const QString kSampleToken = QStringLiteral("sso-demo-token"); // the data file's, vouching for demo

// Holds one reference to a host client for the test.
struct TClientRef {
    explicit TClientRef(THalyxHostClient* AClient) : Client(AClient) { Client->AddRef(); }
    ~TClientRef() { Client->Release(); }
    TClientRef(const TClientRef&) = delete;
    TClientRef& operator=(const TClientRef&) = delete;
    THalyxHostClient* Client;
};

// A domain sign-in of ADomain over the current API ("api/v1/user/loginex") or the older one
// ("user/loginbyuserdomain"): the error code of its refusal, empty when it signed the user in with
// a token.
QString DomainSignIn(const TLumoDevServer& AServer, bool AOlder, const char* ADomain) {
    const DevServerHttp::TReply reply =
        AOlder ? DevServerHttp::Older(AServer, {}, "user/loginbyuserdomain", {{"UserDomainName", ADomain}})
               : DevServerHttp::Current(AServer, {}, "api/v1/user/loginex", {{"DomainName", ADomain}});
    if (reply.Status == 200 && reply.Body.is_object() && !reply.Body.value("AccessToken", std::string()).empty())
        return {};
    const QString code = reply.Body.is_object() ? JsonValueText(reply.Body.value("code", json())) : QString();
    return code.isEmpty() ? QStringLiteral("status %1").arg(reply.Status) : code;
}

} // namespace

class TestLumoDevSignOn : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;

    TLumoDevServer& Server() const { return FSession->Server(); }

private slots:
    void initTestCase() {
        platform::config::SetValue(QString::fromLatin1(platform::config::kAnalyticsEndpoint),
                                   QStringLiteral("http://127.0.0.1:9/collect"));
        InitializeLumoModule(LumoModuleRegistrations());
    }
    // A server of its own for each case, as scripts/run host starts it: no check of an earlier
    // case is left over.
    void init() {
        FSession = std::make_unique<TDevServerSession>();
        Server().SetDomainSignIn(true);
    }
    void cleanup() { FSession.reset(); }

    // The plug-in in a host that hands over what scripts/run host hands over: the sample token,
    // with or without a mail link. The main window checks the token, signs in by the user code
    // the check answered and, with a link, by the link too; it opens signed in, showing nothing.
    void theHostRoadOpensSignedIn_data() {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("loginType");
        QTest::newRow("token and mail link")
            << QStringList{QStringLiteral("usertoken=") + kSampleToken, QStringLiteral("id=mail-1001")}
            << int(ultSessionID);
        QTest::newRow("token only") << QStringList{QStringLiteral("usertoken=") + kSampleToken} << int(ultAuto);
    }
    void theHostRoadOpensSignedIn() {
        QFETCH(QStringList, params);
        QFETCH(int, loginType);
        TLumoSessionManager::ReleaseInstance();
        QWidget window;
        window.resize(1200, 800);
        auto* container = new QWidget(&window);
        container->resize(window.size());
        THostForm hostForm(&window);
        hostForm.SettingsText = QStringLiteral("WebServerUrl=%1/Server/LumoWebServer.dll").arg(FSession->OlderApiUrl());
        hostForm.Params = params;
        TLumoPromptScript prompts;
        {
            TClientRef client(THalyxHostClient::CreateInstance());
            client.Client->SetHostForm(&hostForm);
            QWidget* created = nullptr;
            QVERIFY(client.Client->CreateForm(container, container, created));
            QPointer<TMainForm> form = qobject_cast<TMainForm*>(created);
            QVERIFY(form);
            window.show();
            QTRY_VERIFY(form->MainFrame());
            QCOMPARE(prompts.Messages(), QStringList());
            QCOMPARE(int(TLumoSessionManager::Instance()->UserLoginType()), loginType);
            QCOMPARE(TLumoSessionManager::Instance()->UserName(), QStringLiteral("demo"));
            QCOMPARE(form->lblUserInfo()->text(), QStringLiteral("您好，demo，欢迎使用"));
            delete form.data();
            client.Client->SetHostForm(nullptr);
        }
        QCOMPARE(hostForm.RefCount(), 0u);
    }

    // Only the name the check answered signs in, over either API; a name alone, the
    // administrator's included, is refused, and so is any name without a check or after one
    // that failed.
    void onlyTheVouchedNameSignsIn_data() {
        QTest::addColumn<bool>("older");
        QTest::addColumn<QString>("checked"); // the token the sign-on server was asked about first
        QTest::addColumn<QByteArray>("domain");
        QTest::addColumn<QString>("refusal"); // empty: signed in
        for (const bool older : {false, true}) {
            const QByteArray api = older ? "older API, " : "current API, ";
            QTest::newRow(api + "admin alone") << older << QString() << QByteArray("admin") << QStringLiteral("1005");
            QTest::newRow(api + "admin after demo's check")
                << older << kSampleToken << QByteArray("admin") << QStringLiteral("1005");
            QTest::newRow(api + "demo alone") << older << QString() << QByteArray("demo") << QStringLiteral("1005");
            QTest::newRow(api + "demo after a refused check")
                << older << QStringLiteral("forged") << QByteArray("demo") << QStringLiteral("1005");
            QTest::newRow(api + "demo after the check") << older << kSampleToken << QByteArray("demo") << QString();
            QTest::newRow(api + "DEMO after the check") << older << kSampleToken << QByteArray("DEMO") << QString();
        }
    }
    void onlyTheVouchedNameSignsIn() {
        QFETCH(bool, older);
        QFETCH(QString, checked);
        QFETCH(QByteArray, domain);
        QFETCH(QString, refusal);
        if (!checked.isEmpty())
            QCOMPARE(DevServerHttp::SignOnCheck(Server(), checked).isEmpty(), checked != kSampleToken);
        QCOMPARE(DomainSignIn(Server(), older, domain.constData()), refusal);
        // The same name again is refused: the check was used, or never vouched for it.
        QCOMPARE(DomainSignIn(Server(), older, domain.constData()), QStringLiteral("1005"));
    }

    // A check is good for one sign-in; two checks for two.
    void aCheckSignsInOnce() {
        QCOMPARE(DevServerHttp::SignOnCheck(Server(), kSampleToken), QStringLiteral("demo"));
        QCOMPARE(DevServerHttp::SignOnCheck(Server(), kSampleToken), QStringLiteral("demo"));
        QCOMPARE(DomainSignIn(Server(), false, "demo"), QString());
        QCOMPARE(DomainSignIn(Server(), true, "demo"), QString());
        QCOMPARE(DomainSignIn(Server(), false, "demo"), QStringLiteral("1005"));
    }

    // A check older than its bound signs nobody in.
    void aCheckPastItsBoundSignsNobodyIn() {
        Server().SetSignOnBound(std::chrono::milliseconds(0));
        QCOMPARE(DevServerHttp::SignOnCheck(Server(), kSampleToken), QStringLiteral("demo"));
        QCOMPARE(DomainSignIn(Server(), false, "demo"), QStringLiteral("1005"));
    }

    // Without the start option not even the vouched name signs in.
    void withoutTheStartOptionNothingSignsIn() {
        Server().SetDomainSignIn(false);
        QCOMPARE(DevServerHttp::SignOnCheck(Server(), kSampleToken), QStringLiteral("demo"));
        QCOMPARE(DomainSignIn(Server(), false, "demo"), QStringLiteral("1004"));
        QCOMPARE(DomainSignIn(Server(), true, "demo"), QStringLiteral("1004"));
    }
};

QTEST_MAIN(TestLumoDevSignOn)
#include "tst_LumoDevSignOn.moc"
