/*
 * Drives a real main window against two local HTTP servers, one standing for the application
 * server and one for the sign-on server, and checks what a user would see. A typical test scripts
 * replies by path, shows the form, signs in through the login frame, and then looks at the tabs,
 * the recorded requests and the prompts. The form, the servers and the list of opened pages are
 * shared fixture members, rebuilt or cleared around each test. Hooks, settings and session values
 * must be set before the step that reads them, since a host sign-in runs while the form is being
 * shown.
 */
#include "core/analytics/LumoAppAnalytics.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/util/thread/LumoThreadTimer.h"
#include "platform/http/HttpClient.h"
#include "platform/protect/Protect.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"
#include "platform/settings/RegistryFile.h"
#include "shell/controls/IconFrm.h"
#include "shell/controls/LumoImageList.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/ModalFram.h"
#include "shell/mainwindow/LumoBadgeUtils.h"
#include "shell/mainwindow/LumoProgressNotifier.h"
#include "shell/mainwindow/LumoWebPage.h"
#include "shell/mainwindow/MainFrm.h"
#include "shell/mainwindow/ModuleFram.h"
#include "shell/mainwindow/UIControls.h"
#include "tests/shell/mainwindow/BadgeCheck.h"
#include "tests/shell/mainwindow/ShellTestFrames.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {
using json = nlohmann::ordered_json;

// Builds the sign-in reply the tests start from; a test changes single fields of the returned
// object, for instance another token or an erased one. The rights value is a mask for the
// navigation: 7 shows both registered panels, 1 shows just the in-box panel, and 0 shows the
// placeholder panel.
json User(int rights = 7) {
    return {{"AccessToken", "token-1"}, {"UserId", 1001},       {"UserName", "张三"},
            {"DomainName", "zhangsan"}, {"UserRights", rights}, {"UserType", 1}};
}

// Scripts a reply in which the server refuses the request with a text. The message is spliced into
// the JSON without escaping, so it must hold no quote or backslash: ServerError("x") gives
// {"code":"1001","message":"x"}.
TScriptedReply ServerError(const char* message) {
    return TScriptedReply::Raw(299, QByteArray(R"({"code":"1001","message":")") + message + "\"}");
}
} // namespace

// A tab with one action, connected as the frames connect theirs; what the action does is the
// test's.
class TActionProbeFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Static because the form service creates the frame, so a test has no instance to configure
    // beforehand. The functions stored here capture a test's local variables by reference, which
    // is why cleanup() empties it before the next test can trigger the action.
    static inline std::function<void(TActionProbeFrame*)> OnExecute;
    QAction* acExport() const { return FacExport; }
    QToolButton* btnExport() const { return FbtnExport; }

protected:
    // The constructor is protected, so a test gets the frame through the form service, as
    // OpenActionProbe() does. The object names set here are more than labels: the analytics
    // component path of the button ends in QToolButton[btnExport].
    TActionProbeFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
        setObjectName(QStringLiteral("ActionProbeFrame"));
        FacExport = new QAction(QStringLiteral("导出"), this);
        FacExport->setObjectName(QStringLiteral("acExport"));
        FbtnExport = new QToolButton(this);
        FbtnExport->setObjectName(QStringLiteral("btnExport"));
        // The button takes its text and its click from the action, so a mouse click on the button
        // and a call of trigger() end in the same handler.
        FbtnExport->setDefaultAction(FacExport);
        (new QVBoxLayout(this))->addWidget(FbtnExport);
        // The handler runs OnExecute inside the action's triggered signal. A test can therefore
        // open a picker or a box in it and see what the form does while the action is still on the
        // stack. An empty function makes the action do nothing.
        LumoConnect(FacExport, &QAction::triggered, this, [this] {
            if (OnExecute)
                OnExecute(this);
        });
    }

private:
    QAction* FacExport;
    QToolButton* FbtnExport;
};

// Each test function runs between init() and cleanup(). Functions ending in _data supply the rows
// for the function of the same name, and Qt Test runs init() and cleanup() for each row too, so
// rows share no form and no server.
class TestMainForm : public QObject {
    Q_OBJECT

private:
    // The two servers listen on their own ports, which init() hands to the endpoints. A test can
    // therefore drop the sign-on server alone and leave the application server answering.
    std::unique_ptr<TLoopbackHttpServer> FApi;
    std::unique_ptr<TLoopbackHttpServer> FSignOn;
    // A QPointer, because the form can delete itself when it closes. Tests for a closed window
    // wait until this pointer turns null, and code after a close must not use a raw pointer kept
    // from before.
    QPointer<TMainForm> FForm;
    // Collects the addresses passed to the web page handler in place of opening them. The handler
    // is installed once for the whole run, so init() has to empty the list for each test.
    QStringList FOpenedPages;

    // FForm is set before show(), since showing can already run a host sign-in, raise prompts and
    // build the main frame, and the prompt handler of one test reads FForm at that time. Any
    // session, settings or reply a test needs must be in place before this call.
    TMainForm* ShowForm() {
        FForm = new TMainForm();
        FForm->resize(1000, 700);
        FForm->show();
        return FForm;
    }
    // Null both when the form is gone and when the main frame has taken the login frame's place,
    // so a test can use it as a check for either state.
    TLoginFrame* Login() const { return FForm ? FForm->LoginFrame() : nullptr; }
    // Signs zhangsan in through the login frame and waits for the main frame.
    void SignIn() {
        // The reply is scripted before the form is shown. A test needing other rights or a refusal
        // scripts its own reply and goes through ShowForm() and TypeAndSubmit() instead.
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        // The outcome of a password sign-in reaches the form through the event loop, not within
        // trigger(). Waiting here lets the callers use MainFrame() straight away.
        QTRY_VERIFY(FForm->MainFrame());
    }
    // Triggers the action rather than clicking the button, so it needs no exposed window. The
    // request and the handling of its reply are over when it returns, including the retry delay;
    // the change to the main frame comes later. Login() must not be null.
    void TypeAndSubmit(const QString& user, const QString& password) {
        Login()->edtUserName()->setText(user);
        Login()->edtPassWord()->setText(password);
        Login()->acOk()->trigger();
    }
    // Signs in and opens the probe tab.
    TActionProbeFrame* OpenActionProbe() {
        SignIn();
        // A null context is enough here, as the probe frame takes nothing from it. The frame
        // becomes a tab of the main frame, which is why it can be found among that frame's
        // children.
        GetFormService()->EnterDetailFrame<TActionProbeFrame>(QStringLiteral("导出"), nullptr);
        return FForm->MainFrame()->findChild<TActionProbeFrame*>();
    }
    // Returns a copy of the first recorded request for exactly this path. With no such request it
    // returns a default record whose Method is empty, and that is what the polling tests wait on:
    // a non-empty Method means the request has arrived.
    TRecordedRequest RequestFor(const QByteArray& path) const {
        for (const TRecordedRequest& request : FApi->Requests())
            if (request.Path == path)
                return request;
        return {};
    }
    // Counts password sign-ins by their exact path; requests to loginex and loginbysession do not
    // add to the number.
    int LoginRequests() const {
        int count = 0;
        for (const TRecordedRequest& request : FApi->Requests())
            count += request.Path == "/api/v1/user/login";
        return count;
    }

private slots:
    // These registrations serve the whole run, and many expected numbers follow from them: two
    // modules in the first panel and one in the second, so opening all of them gives four tabs
    // with the start tab. One frame class stands behind two modules, which shows that tabs are
    // told apart by module and not by class.
    void initTestCase() {
        RegisterFrameClass<TProbeFrame>({QStringLiteral("稿件箱"), QStringLiteral("收件箱"), 0, 0, 0});
        RegisterFrameClass<TOtherProbeFrame>({QStringLiteral("稿件箱"), QStringLiteral("草稿箱"), 1, 1, 3});
        RegisterFrameClass<TProbeFrame>({QStringLiteral("查询"), QStringLiteral("表单查询"), 0, 2, 11});
        RegisterApplyFrame<TProbeFrame>(atHandleApply);
        // A short unit keeps the tests with failed sign-ins quick. The retry test sets its own
        // unit for a row and must put 60 back for the tests after it.
        TLoginFrame::SetRetryDelayUnitMs(60);
        SetWebPageHandler([this](const QString& url) { FOpenedPages << url; });
    }
    void init() {
        // The session is a singleton that would carry the user, tokens and login type of the
        // previous test into this one. It is released before a test can fill it with its own
        // values.
        TLumoSessionManager::ReleaseInstance();
        FApi = std::make_unique<TLoopbackHttpServer>();
        FSignOn = std::make_unique<TLoopbackHttpServer>();
        // The ports are known once both servers exist, and they have to be set before a form is
        // shown, since showing it may contact either server.
        LumoServerEndpoints::SetTestPorts(FApi->Port(), FSignOn->Port());
        // The main frame asks for the number of open approvals while it is set up. Without an
        // answer here every signing-in test would meet a failure at that step. A test that wants
        // another count or an error scripts the same path again, and the later script applies.
        FApi->AnswerTransport("/api/v1/apply/loadunapproval", {{"NotApprovalCount", 0}});
        TProbeFrame::RefuseClose = false;
        FOpenedPages.clear();
    }
    // Runs after a failed test too, so it also clears what a test would have cleared itself. The
    // hooks go first, because they refer to locals of the test function that has just returned.
    void cleanup() {
        TActionProbeFrame::OnExecute = {};
        TModalFrame::SetShownHook({});
        TMainForm::SetChangePasswordDialog({});
        // The form is deleted while both servers still run and the ports still point at them. If
        // the form has already closed itself the pointer is null, and deleting null does nothing.
        delete FForm.data();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FApi.reset();
        FSignOn.reset();
        // Drops the temporary store folders some tests choose. Those folders belong to a
        // QTemporaryDir local to the test and are gone by now.
        platform::registry::SetStoreFolders({}, {});
    }

    // Nothing enables the network probe. Enabled, a tick downloads every speed service twice and
    // posts, through the older API, one entry per service whose second download answered 200;
    // then the probe stops.
    void theNetworkProbeIsDormantAndPostsWhatItMeasured() {
        platform::config::SetValue(QStringLiteral("NetServerDSSUrl"), FApi->Url("/dss"));
        platform::config::SetValue(QStringLiteral("NetServerAccountUrl"), FApi->Url("/account"));
        platform::config::SetValue(QStringLiteral("NetServerAuthUrl"), FApi->Url("/auth"));
        // The three services cover the cases for the posted list: two answer 200 with bodies of
        // different length, and one answers 404. The lengths come back below as DataSize, 10 for
        // the first body and 3 for "abc".
        FApi->Answer("/dss", 200, "0123456789");
        FApi->Answer("/account", 404, "missing");
        FApi->Answer("/auth", 200, "abc");
        FApi->AnswerTransport("/Server/LumoWebServer.dll/data/net", {{"Result", true}});
        // The probe posts to the last server and names the session's user, so the session is
        // filled by hand here. No sign-in takes place in this test.
        TLumoSessionManager::Instance()->SetLastServer(FApi->Url());
        TLumoSessionManager::Instance()->SetDomainName(QStringLiteral("zhangsan"));
        TLumoSessionManager::Instance()->SetUserId(1001);
        ShowForm();
        TLumoThreadTimer* timer = FForm->TestNetworkSpeedTimer();
        QVERIFY(timer);
        // Showing the form must not start the probe: the timer exists with its interval set, but
        // is off and has no worker yet.
        QVERIFY(!timer->Enabled());
        QVERIFY(!timer->HasWorker());
        QCOMPARE(timer->Interval(), 1000u);

        timer->SetEnabled(true);
        // Enabling the timer starts work on another thread, so the test polls for the post. After
        // it the timer must have switched itself off, which shows that the probe makes a single
        // round.
        QTRY_VERIFY_WITH_TIMEOUT(!RequestFor("/Server/LumoWebServer.dll/data/net").Method.isEmpty(), 10000);
        QTRY_VERIFY(!timer->Enabled());
        // Only GET requests are counted, which leaves the probe's own post out. The service
        // answering 404 is also downloaded twice; it is missing from the posted list, not from the
        // downloads.
        QMap<QByteArray, int> downloads;
        for (const TRecordedRequest& request : FApi->Requests())
            if (request.Method == "GET")
                ++downloads[request.Path];
        QCOMPARE(downloads.value("/dss"), 2);
        QCOMPARE(downloads.value("/account"), 2);
        QCOMPARE(downloads.value("/auth"), 2);
        const json speeds = RequestFor("/Server/LumoWebServer.dll/data/net").Json()["NetSpeeds"];
        // Two entries for three services, in the order DSS, Auth. The second entry is the Auth
        // service because the account service between them failed and left no gap in the list.
        QCOMPARE(int(speeds.size()), 2);
        QCOMPARE(speeds[0]["NetServer"].get<int>(), int(nsstDSS));
        QCOMPARE(speeds[0]["DataSize"].get<qint64>(), 10);
        QCOMPARE(speeds[0]["DomainName"].get<std::string>(), std::string("zhangsan"));
        QCOMPARE(speeds[0]["UserId"].get<int>(), 1001);
        // Only a lower bound is checked, since a download from a local server can take less than
        // the clock's smallest step and be reported as 0.
        QVERIFY(speeds[0]["Duration"].get<int>() >= 0);
        QCOMPARE(speeds[1]["NetServer"].get<int>(), int(nsstAuth));
        QCOMPARE(speeds[1]["DataSize"].get<qint64>(), 3);
        // Neither init() nor cleanup() touches these settings. They name FApi's port, which closes
        // with this test, so they are emptied here.
        for (const char* key : {"NetServerDSSUrl", "NetServerAccountUrl", "NetServerAuthUrl"})
            platform::config::SetValue(QLatin1String(key), QString());
    }

    // The probe reports the user the UI thread copied for it, and posts with the token copied with
    // the user, never the session as the worker finds it: the session is the UI thread's, and a
    // change there while the probe downloads (another sign-in) does not reach the worker half way.
    void theNetworkProbeReportsTheUserTakenOnTheUiThread() {
        platform::config::SetValue(QStringLiteral("NetServerDSSUrl"), FApi->Url("/dss"));
        // With the other two addresses empty the probe has a single service to measure, and the
        // posted list must have exactly one entry.
        platform::config::SetValue(QStringLiteral("NetServerAccountUrl"), QString());
        platform::config::SetValue(QStringLiteral("NetServerAuthUrl"), QString());
        auto restore = qScopeGuard([] {
            for (const char* key : {"NetServerDSSUrl", "NetServerAccountUrl", "NetServerAuthUrl"})
                platform::config::SetValue(QLatin1String(key), QString());
        });
        TScriptedReply slow = TScriptedReply::Raw(200, "0123456789");
        // Two downloads of 400 ms each keep the worker busy for about 800 ms. That is the gap in
        // which the test changes the user on the UI thread.
        slow.DelayMs = 400;
        FApi->Answer("/dss", slow);
        FApi->AnswerTransport("/Server/LumoWebServer.dll/data/net", {{"Result", true}});
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        session->SetLastServer(FApi->Url());
        session->SetDomainName(QStringLiteral("zhangsan"));
        session->SetUserId(1001);
        session->SetAccessToken(QStringLiteral("tok-zhangsan"));
        ShowForm();
        FForm->TestNetworkSpeedTimer()->SetEnabled(true);
        // The change of user must come after the probe has started, or the copy taken for it would
        // already hold the second user. An arrived download request proves that the worker is
        // under way.
        QTRY_VERIFY_WITH_TIMEOUT(!RequestFor("/dss").Method.isEmpty(), 10000);
        // All three values change, so a worker that read the session late would show it in the
        // domain name, the id or the token.
        session->SetDomainName(QStringLiteral("lisi"));
        session->SetUserId(2002);
        session->SetAccessToken(QStringLiteral("tok-lisi"));
        QTRY_VERIFY_WITH_TIMEOUT(!RequestFor("/Server/LumoWebServer.dll/data/net").Method.isEmpty(), 10000);
        const TRecordedRequest post = RequestFor("/Server/LumoWebServer.dll/data/net");
        const json speeds = post.Json()["NetSpeeds"];
        QCOMPARE(int(speeds.size()), 1);
        QCOMPARE(speeds[0]["DomainName"].get<std::string>(), std::string("zhangsan"));
        QCOMPARE(speeds[0]["UserId"].get<int>(), 1001);
        // The token travels twice in the post, as a header and as a form field. Both must be the
        // one copied with the first user, or the request would name one user and carry the token
        // of another.
        QCOMPARE(post.Header("Access-Token"), QByteArray("tok-zhangsan"));
        QCOMPARE(post.Field("Token"), QStringLiteral("tok-zhangsan"));
        session->SetAccessToken(QString());
    }

    // The token and the time of a single sign-on or a session-id sign-in change together: a look
    // at the store at any moment (another program reading it, or writing its own sign-in beside)
    // finds a token with the time of its own sign-in, never with the one before.
    void hostSignInStoresTokenAndTimeAsOneUnit_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("single sign-on") << QByteArray("/api/v1/user/loginex");
        QTest::newRow("session id") << QByteArray("/api/v1/user/loginbysession");
    }
    void hostSignInStoresTokenAndTimeAsOneUnit() {
        QFETCH(QByteArray, path);
        // The guard and the reader thread below use this folder, so it is declared first: locals
        // are destroyed in reverse order, and the thread is joined before the folder is removed.
        QTemporaryDir stores;
        platform::registry::SetStoreFolders(stores.filePath("user"), stores.filePath("machine"));
        const QString file = platform::registry::StoreFile(platform::registry::RootKey::CurrentUser);
        const QString key = QString::fromLatin1(platform::registry::kLumoKey);
        FSignOn->Answer("/qoz/tarvex/server/logincheck", 200, R"({"status":"success","usercode":"zhangsan"})");

        // What a look at the store finds: its token with its time, read from one version of the file.
        std::mutex lock;
        // Maps each token seen in the store to the set of times seen beside it. A set with a
        // second, different time for one token is the trace of a half-written sign-in. The reader
        // writes it under the lock; the test reads it after the join.
        QMap<QString, QSet<QString>> seen;
        std::atomic<bool> stop{false};
        std::atomic<int> looks{0};
        // The reader opens the store file afresh for each look, as another program would, and
        // takes both values from that one load. Reading them through two loads could mix two
        // sign-ins by itself and blame the writer for it.
        std::thread reader([&] {
            while (!stop.load()) {
                platform::detail::RegistryFile store(file);
                if (!store.Load())
                    continue;
                const auto token = store.Value(key, QStringLiteral("Token"));
                const auto time = store.Value(key, QStringLiteral("CreateTime"));
                if (token && time) {
                    std::lock_guard guard(lock);
                    seen[*token].insert(*time);
                }
                // Counts loads that succeeded, also those that found no token yet. A load that
                // fails is tried again and not counted, so the number proves that the reader did
                // look at the store.
                ++looks;
            }
        });
        // The checks in the loop leave the function at once when they fail. Without this guard the
        // thread would still be joinable when its object is destroyed, and C++ ends the program in
        // that case.
        auto join = qScopeGuard([&] {
            stop = true;
            reader.join();
        });
        QMap<QString, QString> stored; // each sign-in's token and time, as the store keeps them
        // Several sign-ins in a row give the reader many chances to hit a moment between two
        // writes. Each round starts from a new session and a new form, so the sign-in runs in full
        // again.
        for (int round = 0; round < 15; ++round) {
            TLumoSessionManager::ReleaseInstance();
            if (path.endsWith("loginex"))
                TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("sso"));
            else
                TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-7"));
            json user = User();
            // Each round has its own token, so a pair found by the reader can be traced to one
            // sign-in. Equal tokens would make the time of an earlier round look correct.
            user["AccessToken"] = "token-" + std::to_string(round);
            FApi->AnswerTransport(path, user);
            ShowForm();
            // No waiting is needed here: a host sign-in finishes while the form is shown, unlike a
            // password sign-in.
            QVERIFY(FForm->MainFrame());
            // The test thread reads the store after the sign-in has ended, when token and time are
            // settled. This pair is the reference for what the reader saw.
            platform::detail::RegistryFile store(file);
            QVERIFY(store.Load());
            stored.insert(store.Value(key, QStringLiteral("Token")).value_or(QString()),
                          store.Value(key, QStringLiteral("CreateTime")).value_or(QString()));
            delete FForm.data();
        }
        // Without a single successful look the comparison below would pass for lack of data.
        QTRY_VERIFY_WITH_TIMEOUT(looks.load() > 0, 10000);
        // From here the thread is joined by hand, because the seen pairs are read next. The guard
        // has to be dismissed first, as joining a thread a second time throws.
        join.dismiss();
        stop = true;
        reader.join();
        // The map is keyed by token, so 15 entries mean that each of the 15 rounds stored a token
        // different from the others.
        QCOMPARE(stored.size(), 15);
        QStringList mixed;
        // A pair counts as mixed when its token is known but its time is not the one stored with
        // it. If round 3's token were found beside round 2's time, that pair would be listed;
        // tokens the test thread did not read back are left out.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            for (const QString& time : it.value())
                if (stored.contains(it.key()) && stored.value(it.key()) != time)
                    mixed << QStringLiteral("%1 with %2 instead of %3")
                                 .arg(it.key().left(12), time, stored.value(it.key()));
        QVERIFY2(mixed.isEmpty(), qPrintable(mixed.mid(0, 3).join(", ")));
    }

    // With neither a platform token nor a session id in the session, the form goes to the login
    // frame without contacting the application server, and signing in again is disabled because
    // nobody is signed in.
    void startsAtTheLoginFrameWithoutHostSignIn() {
        ShowForm();
        QVERIFY(Login());
        QVERIFY(!FForm->MainFrame());
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，欢迎您使用 Lumo 系统"));
        QCOMPARE(Login()->edtPassWord()->echoMode(), QLineEdit::Password);
        QVERIFY(!FForm->acReLogin()->isEnabled());
        QCOMPARE(FApi->RequestCount(), 0);
        // No file lies beside the program: the built-in BACK picture, not a drawn fill.
        const QImage back(QStringLiteral(":/TVX/BACK"));
        QVERIFY(!back.isNull());
        QCOMPARE(FForm->BackImage().size(), back.size());
        // Both pictures are brought to one pixel format first, since comparing QImage objects also
        // compares their formats and could fail on equal pixels.
        QCOMPARE(FForm->BackImage().toImage().convertToFormat(QImage::Format_RGB32),
                 back.convertToFormat(QImage::Format_RGB32));
    }

    void aBackgroundFileBesideTheProgramWins() {
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Back.png");
        // An unusual size is enough to tell this picture from the built-in one.
        QImage picture(23, 17, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
        ShowForm();
        // The picture is read while the form is made and shown, so the file can go right after. It
        // is removed before the comparison because a failing QCOMPARE returns at once and would
        // leave the file for the other tests.
        QFile::remove(file);
        QCOMPARE(FForm->BackImage().size(), QSize(23, 17));
    }

    void passwordSignInShowsTheMainFrameAndRemembersTheUser() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        TLumoPromptScript prompts;
        ShowForm();
        Login()->cbAutoLogin()->setChecked(true);
        // The space before the name and the one after the password have to reach the server and
        // the store unchanged. Trimming the password would turn a correct one into a wrong one.
        TypeAndSubmit(QStringLiteral(" zhangsan"), QStringLiteral("secret "));
        QTRY_VERIFY(FForm->MainFrame());
        QVERIFY(!Login());
        const TRecordedRequest login = RequestFor("/api/v1/user/login");
        QCOMPARE(login.Field("UserName"), QStringLiteral(" zhangsan"));
        QCOMPARE(login.Field("PassWord"), QStringLiteral("secret "));
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，张三，欢迎使用"));
        QCOMPARE(prompts.Count(), 0);
        QString user, password;
        bool remember = false;
        // Reads the stored values back through the session rather than from the login frame, which
        // no longer exists once the main frame is shown.
        QVERIFY(TLumoSessionManager::Instance()->LoadLastUserInfo(user, password, remember));
        QCOMPARE(password, QStringLiteral("secret "));
        QVERIFY(remember);
    }

    // A protection key that cannot be used does not fail a correct password: the user is signed in,
    // told what happened and the way out, and the earlier stored sign-in is left as it was.
    void anUnusableKeyIsReportedAndLeavesTheStoredSignIn() {
        QTemporaryDir stores;
        platform::registry::SetStoreFolders(stores.filePath("user"), stores.filePath("machine"));
        const QString keyFile = stores.filePath("protect.key");
        platform::protect::SetKeyFile(keyFile);
        auto restoreKey = qScopeGuard([] { platform::protect::SetKeyFile({}); });
        // Stores an earlier sign-in while the key file is still usable. This also brings the key
        // file into being, which the change of permissions on the next line depends on.
        TLumoSessionManager::Instance()->SaveLastSignIn("lisi", "pw", true, "stored-token", 1234);
        // Read access for others makes the key unusable for the program, although the file is
        // present and its content unchanged.
        QCOMPARE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther), true);
        // Takes the whole store file as text. Comparing it in full after the sign-in shows that no
        // value at all was rewritten, not just that the token is the same.
        const QString before = [] {
            QFile f(platform::registry::StoreFile(platform::registry::RootKey::CurrentUser));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }();

        FApi->AnswerTransport("/api/v1/user/login", User());
        TLumoPromptScript prompts;
        ShowForm();
        Login()->cbAutoLogin()->setChecked(true);
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        QCOMPARE(prompts.Count(), 1);
        // The prompt must name the key file and tell the user to delete it. value(0) yields an
        // empty string when there was no prompt, so a failure is reported instead of reading past
        // the list.
        QVERIFY2(prompts.Messages().value(0).contains(keyFile) && prompts.Messages().value(0).contains("删除"),
                 qPrintable(prompts.Messages().value(0)));
        QFile after(platform::registry::StoreFile(platform::registry::RootKey::CurrentUser));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(after.readAll()), before);
    }

    void theLoginFrameStartsFromTheRememberedUser_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remembered") << true;
        QTest::newRow("not remembered") << false;
    }
    void theLoginFrameStartsFromTheRememberedUser() {
        QFETCH(bool, remember);
        // The user is saved in both rows; what differs is the remember flag stored with it. The
        // row "not remembered" shows that saved data is not offered when the flag is off.
        TLumoSessionManager::Instance()->SaveLastUserInfo(QStringLiteral("lisi"), QStringLiteral("pw"), remember);
        ShowForm();
        // Without a remembered user the name field starts with the system account: USER if that
        // variable is set, otherwise USERNAME, otherwise empty.
        const QString account = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
        QCOMPARE(Login()->edtUserName()->text(), remember ? QStringLiteral("lisi") : account);
        QCOMPARE(Login()->edtPassWord()->text(), remember ? QStringLiteral("pw") : QString());
        QCOMPARE(Login()->cbAutoLogin()->isChecked(), remember);
        // In the row "not remembered" the password is empty and the sign-in action must be
        // disabled. In the other row the condition holds whatever the action's state is.
        QVERIFY(!Login()->acOk()->isEnabled() || remember);
    }

    void blankUserNameIsRefusedWithoutServerCall() {
        TLumoPromptScript prompts;
        ShowForm();
        // Three spaces are not empty text, so this reaches the check for a blank name. The refusal
        // comes before any request and must not use up one of the user's attempts.
        TypeAndSubmit(QStringLiteral("   "), QStringLiteral("x"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请输入合法的用户名")});
        QCOMPARE(FApi->RequestCount(), 0);
        QCOMPARE(Login()->TryCount(), 0);
    }

    void thirdFailureInARowEndsTheProgramAfterGrowingDelays_data() {
        QTest::addColumn<int>("unit");
        QTest::newRow("short unit") << 60;
        // The real one and two seconds: a timer allowed to fire early let the third attempt go
        // out before two seconds had passed.
        QTest::newRow("real seconds") << 1000;
    }
    void thirdFailureInARowEndsTheProgramAfterGrowingDelays() {
        QFETCH(int, unit);
        // The unit scales the delays: the second attempt waits at least one unit and the third at
        // least two. With the unit 60 that is 60 ms and 120 ms, with 1000 one and two seconds.
        TLoginFrame::SetRetryDelayUnitMs(unit);
        auto restore = qScopeGuard([] { TLoginFrame::SetRetryDelayUnitMs(60); });
        FApi->Answer("/api/v1/user/login", ServerError("密码错误"));
        TLumoPromptScript prompts;
        ShowForm();
        QElapsedTimer timer;
        QList<qint64> starts;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The clock starts again for each attempt, so every entry in starts is the duration of
            // one submit. The delay runs inside the submit, which is why measuring the call is
            // enough. The first attempt has no lower limit.
            timer.start();
            TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("wrong"));
            starts << timer.elapsed();
        }
        // The third attempt still goes to the server. The limit takes effect on its failure, not
        // before the request is sent.
        QCOMPARE(LoginRequests(), 3);
        QVERIFY2(starts.at(1) >= unit && starts.at(2) >= 2 * unit,
                 qPrintable(QStringLiteral("%1 %2").arg(starts.at(1)).arg(starts.at(2))));
        // The third failure shows the text about too many attempts in place of the server's
        // message, not in addition to it; two server texts and one final text make three prompts.
        // After that the window closes.
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("密码错误"), QStringLiteral("密码错误"),
                                                  QStringLiteral("您输入密码错误次数过多，请稍后再试！")}));
        QTRY_VERIFY(!FForm);
    }

    // Finds the components by object name. These names are relied on elsewhere: the analytics path
    // of a control is put together from class and object name, so renaming one changes what is
    // reported.
    void componentsAreNamed() {
        SignIn();
        auto* formActions = FForm->findChild<QActionGroup*>(QStringLiteral("alMain"));
        QVERIFY(formActions);
        QVERIFY(formActions->actions().contains(FForm->acExit()));
        QVERIFY(FForm->findChild<QTimer*>(QStringLiteral("tmr")));
        TMainFrame* frame = FForm->MainFrame();
        QVERIFY(frame->findChild<QActionGroup*>(QStringLiteral("alMain")));
        QVERIFY(frame->findChild<QMenu*>(QStringLiteral("advPageListMenu")));
        for (const char* name : {"miMainPage", "miCloseAllPages", "miCloseOtherPages", "miSpliter1"}) {
            const QList<QAction*> items = frame->advPagePopupMenu()->actions();
            QVERIFY2(std::any_of(items.begin(), items.end(), [&](QAction* a) { return a->objectName() == name; }),
                     name);
        }
    }

    // The tab menu's items follow the tabs; choosing one runs its action.
    void tabMenusFollowTheOpenTabs() {
        SignIn();
        TMainFrame* frame = FForm->MainFrame();
        // Brings the tab menu up to date without showing it. The items' state describes the tabs
        // at the time of this call, so the test calls it again after each change it wants to
        // check.
        frame->BuildPageMenu();
        QVERIFY(!frame->miCloseAllPages()->isEnabled());
        QVERIFY(frame->miMainPage()->isChecked());
        // Opening a module makes its tab the active one. After the two calls the indexes are 0 for
        // the start tab, 1 for the first module and 2 for the second.
        frame->OpenModule(frame->Groups().front()->Item(0));
        frame->OpenModule(frame->Groups().front()->Item(1));
        frame->BuildPageMenu();
        QVERIFY(frame->miCloseAllPages()->isEnabled());
        QVERIFY(frame->miCloseOtherPages()->isEnabled());
        QVERIFY(!frame->miMainPage()->isChecked());
        frame->advPageList()->setCurrentIndex(0);
        frame->BuildPageMenu();
        QVERIFY(!frame->miCloseOtherPages()->isEnabled()); // the start tab is active
        QVERIFY(frame->acCloseOtherPages()->isEnabled());  // the action: while any tab is open
        // The drop-down list names the open tabs in opening order.
        emit frame->advPageListMenu()->aboutToShow();
        QStringList entries;
        for (QAction* action : frame->advPageListMenu()->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("收件箱"), QStringLiteral("草稿箱")}));
        // The list leaves out the start tab, so entry 1 belongs to tab 2.
        frame->advPageListMenu()->actions().at(1)->trigger();
        QCOMPARE(frame->advPageList()->currentIndex(), 2);
        frame->miCloseAllPages()->trigger();
        QCOMPARE(frame->advPageList()->count(), 1);
    }

    // One choice in the tab menu is one action executed, reported once with the menu item as
    // its control; the page entries are plain items and report nothing.
    void theTabMenuReportsEachActionOnce() {
        FApi->Answer("/collect", 200);
        // The endpoint has to be set and the reporting started before the sign-in, because the
        // sign-in's own hit is expected first in the list further down.
        platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), FApi->Url("/collect"));
        TLumoAppAnalytics::Init(QStringLiteral("UA-42-1"));
        SignIn();
        TMainFrame* frame = FForm->MainFrame();
        frame->OpenModule(frame->Groups().front()->Item(0));
        frame->OpenModule(frame->Groups().front()->Item(1));
        QTabBar* tabs = frame->advPageList()->tabBar();
        QMenu* menu = frame->advPagePopupMenu();
        // Opens the tab menu with a right click on tab 1 and clicks the item with the given text.
        // It uses real mouse events because the report depends on which control the user clicked;
        // calling trigger() on the item would leave that out.
        const auto choose = [&](const QString& text) {
            // A right click on a tab, as the window system reports it.
            const QPoint at = tabs->tabRect(1).center();
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
            QApplication::sendEvent(tabs, &rightClick);
            QTRY_VERIFY(menu->isVisible());
            QAction* item = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    item = action;
            QVERIFY(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QTRY_VERIFY(!menu->isVisible());
        };
        // A page entry activates its tab, here the second module at index 2. It adds no hit, which
        // the count of hits at the end confirms.
        choose(QStringLiteral("草稿箱"));
        QCOMPARE(frame->advPageList()->currentIndex(), 2);
        choose(frame->miCloseAllPages()->text());
        QCOMPARE(frame->advPageList()->count(), 1);
        TLumoAppAnalytics::Done();
        QStringList clicks;
        for (const TRecordedRequest& request : FApi->Requests()) {
            const QUrlQuery hit(QString::fromLatin1(request.Body));
            // The test writes each click hit as category, a bar and label, from the fields ec and
            // el. Hits whose action is something other than Click are passed over.
            if (request.Path == "/collect" && hit.queryItemValue("ea") == QLatin1String("Click"))
                clicks << hit.queryItemValue("ec", QUrl::FullyDecoded) + '|' +
                              hit.queryItemValue("el", QUrl::FullyDecoded);
        }
        // The sign-in ran its action by code: no control, an empty category.
        QCOMPARE(clicks.takeFirst(), QStringLiteral("|登录"));
        // Two menu choices were made, yet just one hit may remain after the sign-in's: the one for
        // closing all pages. A second one would mean that the menu item and its action both
        // reported the same choice.
        QVERIFY2(clicks.size() == 1, qPrintable(clicks.join('\n')));
        QVERIFY2(clicks[0].startsWith(QStringLiteral("TMainForm[")), qPrintable(clicks[0]));
        // The category must name the menu item the user clicked, while the label is the text of
        // the action that ran.
        QVERIFY2(clicks[0].endsWith(QStringLiteral("/QMenu[advPagePopupMenu]/QAction[miCloseAllPages]|") +
                                    frame->acCloseAllPages()->text()),
                 qPrintable(clicks[0]));
        platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), QString());
    }

    void aFormThatCannotBeLoadedOpensNoTab_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("tabs");
        // The tab numbers include the start tab: a form that loads makes 2, a form that fails
        // leaves 1.
        QTest::newRow("loaded") << 0 << QStringList() << 2;
        QTest::newRow("not handed out") << 1 << QStringList{QStringLiteral("表单加载失败")} << 1;
        QTest::newRow("server error") << 2 << QStringList{QStringLiteral("表单不存在")} << 1;
    }
    void aFormThatCannotBeLoadedOpensNoTab() {
        QFETCH(int, kind);
        QFETCH(QStringList, messages);
        QFETCH(int, tabs);
        SignIn();
        TLumoPromptScript prompts;
        const int updates = TProbeFrame::UpdateCount;
        auto* context = new TBaseApplyFrameContext(QStringLiteral("F-9"), amView, 0, aemRemain);
        // The test does not delete the context. With this flag set it is freed on release, so
        // nothing here may use it after it has been handed to the form service.
        context->SetFreeOnRelease(true);
        const QString title = QStringLiteral("交接申请");
        if (kind == 0)
            GetFormService()->EnterDetailFrame<TProbeFrame>(title, context);
        else if (kind == 1)
            GetFormService()->EnterDetailFrame<TUnloadableProbeFrame>(title, context);
        else
            GetFormService()->EnterDetailFrame<TFailingProbeFrame>(title, context);
        QCOMPARE(prompts.Messages(), messages);
        QCOMPARE(FForm->MainFrame()->advPageList()->count(), tabs);
        // The start tab has no entry among the frames, so there is one frame fewer than there are
        // tabs. A failed load must leave neither a tab nor a frame entry behind.
        QCOMPARE(FForm->MainFrame()->Frames().size(), size_t(tabs - 1));
        if (kind == 0) {
            QCOMPARE(FForm->MainFrame()->advPageList()->currentIndex(), 1);
            QCOMPARE(TProbeFrame::UpdateCount, updates + 1); // set up once, not again on showing
        }
    }

    void successResetsTheFailureCount() {
        FApi->Answer("/api/v1/user/login", ServerError("密码错误"));
        TLumoPromptScript prompts;
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("wrong"));
        // The failure has been counted by the time the submit returns, so no waiting is needed
        // before this check.
        QCOMPARE(Login()->TryCount(), 1);
        // Scripting the path again replaces the refusal. The second submit waits one retry unit
        // first, since one failure has been counted.
        FApi->AnswerTransport("/api/v1/user/login", User());
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("right"));
        // The login frame still exists here: the change to the main frame waits for the event
        // loop, which runs in the next line. Placed after that line, this check would use a null
        // Login().
        QCOMPARE(Login()->TryCount(), 0);
        QTRY_VERIFY(FForm->MainFrame());
    }

    // A settings store that refuses the write does not count as a failed attempt, and the user is
    // told that the data asked to be remembered was not kept.
    void settingsThatCannotBeWrittenDoNotLockTheUserOut_data() {
        QTest::addColumn<bool>("folderAtTheFile");
        QTest::newRow("a folder at the settings file") << true;
        QTest::newRow("a read-only settings folder") << false;
    }
    void settingsThatCannotBeWrittenDoNotLockTheUserOut() {
        QFETCH(bool, folderAtTheFile);
        QTemporaryDir stores;
        const QString user = stores.path() + QStringLiteral("/user");
        QString expected;
        if (folderAtTheFile) {
            // Creates a folder with the name of the settings file, so the file itself cannot be
            // written. The program can recognise this case, and its exact text is expected.
            QVERIFY(QDir(user).mkpath(QStringLiteral("registry.ini")));
            expected = QStringLiteral("设置无法保存：设置文件的位置“%1”是一个文件夹")
                           .arg(QDir::toNativeSeparators(user + QStringLiteral("/registry.ini")));
        } else {
            QVERIFY(QDir().mkpath(user));
            QVERIFY(QFile::setPermissions(user, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(user + QStringLiteral("/probe"));
            // Some users can write in spite of the permissions, root for example. The probe file
            // finds that out, and the test is skipped since the write would not fail for them.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                // QSKIP leaves the function before the guard below exists, so the write permission
                // is given back here.
                QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user writes into read-only folders");
            }
        }
        // A read-only folder could keep the temporary folder from being removed. The guard is
        // declared after the temporary folder and so runs before its destructor.
        auto writable = qScopeGuard(
            [user] { QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        platform::registry::SetStoreFolders(user, stores.path() + QStringLiteral("/machine"));
        FApi->AnswerTransport("/api/v1/user/login", User());
        TLumoPromptScript prompts;
        ShowForm();
        // This test goes through real key presses and mouse clicks, which need a window that is on
        // the screen.
        QVERIFY(QTest::qWaitForWindowExposed(FForm));
        for (auto [edit, text] : {std::pair{Login()->edtUserName(), QStringLiteral("zhangsan")},
                                  std::pair{Login()->edtPassWord(), QStringLiteral("secret")}}) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // over what the frame put there
            QTest::keyClicks(edit, text);
        }
        // The click lands 8 pixels from the left edge, on the check mark's side. A click in the
        // middle of a wide check box can miss its active area.
        QTest::mouseClick(Login()->cbAutoLogin(), Qt::LeftButton, {}, QPoint(8, Login()->cbAutoLogin()->height() / 2));
        QVERIFY(Login()->cbAutoLogin()->isChecked());
        auto* signIn = Login()->findChild<QPushButton*>(QStringLiteral("btnLogin"));
        QVERIFY(signIn);
        QTest::mouseClick(signIn, Qt::LeftButton);
        QTRY_VERIFY(FForm->MainFrame());
        // One request shows that the failed write did not lead to a second sign-in. The user is in
        // the main frame and has seen a single warning.
        QCOMPARE(LoginRequests(), 1);
        QCOMPARE(RequestFor("/api/v1/user/login").Field("UserName"), QStringLiteral("zhangsan"));
        QCOMPARE(prompts.Count(), 1);
        QCOMPARE(prompts.Prompts().first().Caption, QStringLiteral("警告"));
        // For the read-only folder the wording is not compared, only that there is some text.
        if (folderAtTheFile)
            QCOMPARE(prompts.Messages().first(), expected);
        else
            QVERIFY(!prompts.Messages().first().isEmpty());
    }

    void aLateLoginOutcomeChangesNothing_data() {
        QTest::addColumn<int>("result");
        QTest::newRow("success") << int(glsSuccess);
        QTest::newRow("failure") << int(glsFailure);
        QTest::newRow("cancel") << int(glsCancel);
    }
    // Sends a login outcome to a form that has already changed to the main frame, as a message
    // left in the queue would arrive. Whatever the outcome says, the window stays open and visible
    // and keeps the same main frame.
    void aLateLoginOutcomeChangesNothing() {
        QFETCH(int, result);
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TMainFrame* frame = FForm->MainFrame();
        FForm->PostMessage(WM_LUMO_LOGINRESULT, result);
        // The message is handled by the event loop. Without this short wait the checks would run
        // before it had arrived and prove nothing.
        QTest::qWait(20);
        QVERIFY(FForm);
        QVERIFY(FForm->isVisible());
        QCOMPARE(FForm->MainFrame(), frame);
        // Counts the main frames among the children, since a second one built by the late success
        // could be hidden behind the first.
        QCOMPARE(FForm->findChildren<TMainFrame*>().size(), qsizetype(1));
    }

    void cancelClosesTheWindow() {
        ShowForm();
        // Escape pressed in a field has to reach the cancel action. The form then closes and is
        // deleted, which turns FForm null.
        QTest::keyClick(Login()->edtUserName(), Qt::Key_Escape);
        QTRY_VERIFY(!FForm);
    }

    void enterSignsIn() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        Login()->edtUserName()->setText(QStringLiteral("zhangsan"));
        Login()->edtPassWord()->setText(QStringLiteral("secret"));
        // Return in the password field starts the sign-in without the button having the focus.
        QTest::keyClick(Login()->edtPassWord(), Qt::Key_Return);
        QTRY_VERIFY(FForm->MainFrame());
    }

    void singleSignOnAndSessionIdOpenTheDeepLink() {
        // Both ways of host sign-in are prepared. The platform token is used first and the session
        // id after it, and the later one decides: the login type, the greeting and the link all
        // come from the session reply, while the name in the single sign-on reply is gone again.
        TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("a b&c"));
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-7"));
        FSignOn->Answer("/qoz/tarvex/server/logincheck", 200, R"({"status":"success","usercode":"zhangsan"})");
        json sso = User();
        sso["UserName"] = "单点";
        FApi->AnswerTransport("/api/v1/user/loginex", sso);
        json linked = User();
        // Adds the link fields to a normal user reply. They make the form open a tab after the
        // set-up, and the mode 2 arrives in the frame's context as amApproval.
        linked.update({{"ApplyType", 3}, {"ApplyId", "HC-1"}, {"ApplyMode", 2}, {"ApprovalNum", 2}});
        FApi->AnswerTransport("/api/v1/user/loginbysession", linked);
        TLumoPromptScript prompts;
        ShowForm();
        // The token contains a space and an ampersand on purpose: "a b&c" must be sent as
        // a%20b%26c. An ampersand left as it is would end the token and begin another parameter.
        QCOMPARE(FSignOn->LastRequest().Query, QByteArray("token=a%20b%26c"));
        QVERIFY(FForm->MainFrame());
        QCOMPARE(prompts.Count(), 0);
        QCOMPARE(TLumoSessionManager::Instance()->UserLoginType(), ultSessionID);
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，张三，欢迎使用"));
        TMainFrame* frame = FForm->MainFrame();
        QCOMPARE(frame->Frames().size(), size_t(1));
        QCOMPARE(frame->advPageList()->currentIndex(), 1);
        // The context belongs to the frame of the opened tab, so these values show what the form
        // received from the link and not merely that a tab exists.
        auto* link = frame->Frames().front()->Frame->Frame()->ContextAs<TBaseApplyFrameContext>();
        QCOMPARE(link->ApplyId(), QStringLiteral("HC-1"));
        QCOMPARE(link->ApplyMode(), amApproval);
        QCOMPARE(link->ApplyEditMode(), aemRemain);
    }

    void refusedSessionIdShowsExpiredOnceThenTheLoginFrame() {
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("old"));
        FApi->Answer("/api/v1/user/loginbysession", ServerError("会话已失效"));
        TLumoPromptScript prompts;
        ShowForm();
        // The server's own message is replaced by the form's text about the expired mail. It
        // appears once, and the user can then sign in by password.
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("邮件已过期，请重新登陆")});
        QVERIFY(Login());
    }

    void singleSignOnReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        const QByteArray success(R"({"status":"success","usercode":"li"})");
        QTest::newRow("success") << 200 << success << true;
        QTest::newRow("failure") << 200 << QByteArray(R"({"status":"failure","usercode":"li"})") << false;
        QTest::newRow("no user code") << 200 << QByteArray(R"({"status":"success","usercode":""})") << false;
        QTest::newRow("user code not text") << 200 << QByteArray(R"({"status":"success","usercode":7})") << false;
        QTest::newRow("not an object") << 200 << QByteArray(R"(["success"])") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
        // Only a 200 reply confirms the token, whatever another one's body says.
        QTest::newRow("success body, 500") << 500 << success << false;
        QTest::newRow("success body, 404") << 404 << success << false;
        QTest::newRow("success body, 201") << 201 << success << false;
        QTest::newRow("success body, 302") << 302 << success << false;
    }
    void singleSignOnReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        FSignOn->Answer("/qoz/tarvex/server/logincheck", status, body);
        QString userCode;
        // The check is a static function and needs no window. A reply is accepted when the status
        // is 200, the body is an object reporting success and the user code is text that is not
        // empty; each refusing row breaks one of these.
        QCOMPARE(TMainForm::CheckPlatformToken(QStringLiteral("t"), userCode), accepted);
    }

    // A sign-on server that cannot be reached: the user reads the system's own text, not the
    // transport's detail.
    void anUnreachableSignOnServerShowsConnectFailed() {
        TLumoSessionManager::Instance()->SetPlatFormToken(QStringLiteral("sso"));
        FSignOn.reset(); // nothing listens on the sign-on port any more
        TLumoPromptScript prompts;
        ShowForm();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("Connect Failed")});
        QVERIFY(Login());
    }

    // A status-200 sign-in reply that is not transport text (a proxy's page) or holds no session
    // (no token) signs nobody in: by password the login frame shows the failure and counts it; by
    // single sign-on or session id the main form shows its text and then the login frame.
    // Session and stored values stay.
    void anUnreadableSignInReplySignsNobodyIn_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        const QString unreadable = QStringLiteral("登录失败：服务器返回的数据无法识别");
        const QByteArray page = "<html><body>Proxy error</body></html>";
        // The token is erased from an otherwise complete reply. These rows show that readable text
        // with a user in it is still not a sign-in when the token is absent.
        json noToken = User();
        noToken.erase("AccessToken");
        const QByteArray tokenless = EncodeTransportText(noToken);
        const QByteArray empty = EncodeTransportText(json::object());
        QTest::newRow("password") << QByteArray("/api/v1/user/login") << page << unreadable;
        QTest::newRow("single sign-on") << QByteArray("/api/v1/user/loginex") << page << unreadable;
        QTest::newRow("session id") << QByteArray("/api/v1/user/loginbysession") << page
                                    << QStringLiteral("邮件已过期，请重新登陆");
        QTest::newRow("password, no token") << QByteArray("/api/v1/user/login") << tokenless << unreadable;
        QTest::newRow("password, empty object") << QByteArray("/api/v1/user/login") << empty << unreadable;
        QTest::newRow("single sign-on, no token") << QByteArray("/api/v1/user/loginex") << tokenless << unreadable;
        QTest::newRow("session id, no token")
            << QByteArray("/api/v1/user/loginbysession") << tokenless << QStringLiteral("邮件已过期，请重新登陆");
    }
    void anUnreadableSignInReplySignsNobodyIn() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QTemporaryDir stores;
        platform::registry::SetStoreFolders(stores.path() + QStringLiteral("/user"),
                                            stores.path() + QStringLiteral("/machine"));
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        // Fills the store and the session with an earlier sign-in, with values that occur nowhere
        // in the replies. The checks at the end look for exactly these, so a partial update would
        // show.
        session->SaveLastUserInfo(QStringLiteral("lisi"), QStringLiteral("pw"), true);
        session->SaveUserToken(QStringLiteral("stored-token"));
        session->SaveUserCreateTime(1234);
        session->SetAccessToken(QStringLiteral("earlier-token"));
        // The host sign-in data have to be in the session before the form is shown. For the single
        // sign-on rows the token check succeeds, so that the failure comes from the application
        // server's reply.
        if (path.endsWith("loginex")) {
            session->SetPlatFormToken(QStringLiteral("sso"));
            FSignOn->Answer("/qoz/tarvex/server/logincheck", 200, R"({"status":"success","usercode":"zhangsan"})");
        } else if (path.endsWith("loginbysession")) {
            session->SetSessionId(QStringLiteral("mail-7"));
        }
        FApi->Answer(path, 200, body);
        TLumoPromptScript prompts;
        ShowForm();
        // Only the password path ends in "/login". The other two have run their sign-in while the
        // form was shown, so there is nothing left to type for them.
        if (path.endsWith("/login")) {
            QVERIFY(Login());
            Login()->edtUserName()->setText(QStringLiteral("zhangsan"));
            Login()->edtPassWord()->setText(QStringLiteral("secret"));
            QTest::keyClick(Login()->edtPassWord(), Qt::Key_Return);
            QCOMPARE(Login()->TryCount(), 1);
        }
        QCOMPARE(prompts.Messages(), QStringList{shown});
        // Gives a wrongly posted success time to arrive. Without it the checks for a missing main
        // frame could pass too early.
        QTest::qWait(20);
        QVERIFY(FForm);
        QVERIFY(Login());
        QVERIFY(!FForm->MainFrame());
        QCOMPARE(FForm->lblUserInfo()->text(), QStringLiteral("您好，欢迎您使用 Lumo 系统"));
        QCOMPARE(session->UserLoginType(), ultNone);
        // The session token set above must survive the failed sign-in, and the user id must still
        // be 0: the reply may not be taken over in parts.
        QCOMPARE(session->AccessToken(), QStringLiteral("earlier-token"));
        QCOMPARE(session->UserId(), 0);
        QString user, password, token;
        bool remember = false;
        QVERIFY(session->LoadLastUserInfo(user, password, remember));
        QCOMPARE(QStringList({user, password}), QStringList({QStringLiteral("lisi"), QStringLiteral("pw")}));
        quint32 ticks = 0;
        // Token and time are read back as a pair, since a failed sign-in could also do harm by
        // changing just one of them.
        QVERIFY(session->LoadUserTokenAndCreateTime(ticks, token));
        QCOMPARE(token, QStringLiteral("stored-token"));
        QCOMPARE(ticks, quint32(1234));
    }

    // The count failing at the first set-up is reported by the application-wide handler; the
    // window and the signed-in user are shown, the form the link names is not opened.
    void failedBadgeCountOpensNoDeepLink() {
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-7"));
        json linked = User();
        linked.update({{"ApplyType", 3}, {"ApplyId", "HC-1"}, {"ApplyMode", 2}});
        FApi->AnswerTransport("/api/v1/user/loginbysession", linked);
        // Replaces the count of 0 scripted in init() by an error, so the set-up of the main frame
        // fails at that step while the sign-in itself has succeeded.
        FApi->Answer("/api/v1/apply/loadunapproval", ServerError("待审批数量查询失败"));
        TLumoPromptScript prompts;
        ShowForm();
        QVERIFY(FForm->MainFrame());
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("待审批数量查询失败")});
        // The kind and the icon show that the error came as an ordinary error box, and the single
        // message shows that it was not reported twice.
        QCOMPARE(prompts.Prompts().first().Kind, pkMessageBox);
        QCOMPARE(prompts.Prompts().first().Icon, QMessageBox::Critical);
        QVERIFY(FForm->MainFrame()->Frames().empty());
        QCOMPARE(FForm->MainFrame()->advPageList()->count(), 1);
        // The failed count stops the opening of the link, but the navigation bar is filled and the
        // greeting belongs to a signed-in user, so the program can be used.
        QVERIFY(FForm->MainFrame()->ipNavBar()->count() > 0);
        QVERIFY(FForm->lblUserInfo()->text().startsWith(QStringLiteral("您好，")));
        QVERIFY(FForm->lblUserInfo()->text() != QStringLiteral("您好，欢迎您使用 Lumo 系统"));
    }

    // The box of a set-up step that failed comes once the busy indicator "正在查询" is off: for the
    // count the server refuses, and for a session link's form that cannot be loaded (the server
    // does not hand it out, or answers with an error).
    void setUpFailuresShowWithTheBusyIndicatorOff_data() {
        QTest::addColumn<int>("applyType");
        QTest::addColumn<bool>("countFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("approval count") << int(atHandleApply) << true << QStringLiteral("待审批数量查询失败");
        QTest::newRow("form not handed out") << int(atLostApply) << false << QStringLiteral("表单加载失败");
        QTest::newRow("form load error") << int(atProductApply) << false << QStringLiteral("表单不存在");
    }
    void setUpFailuresShowWithTheBusyIndicatorOff() {
        QFETCH(int, applyType);
        QFETCH(bool, countFails);
        QFETCH(QString, message);
        // Two further form types are registered for this test: one whose form the server does not
        // hand out and one whose loading ends in an error. The link's ApplyType chooses between
        // them.
        RegisterApplyFrame<TUnloadableProbeFrame>(atLostApply);
        RegisterApplyFrame<TFailingProbeFrame>(atProductApply);
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("mail-7"));
        json linked = User();
        linked.update({{"ApplyType", applyType}, {"ApplyId", "F-1"}, {"ApplyMode", 2}});
        FApi->AnswerTransport("/api/v1/user/loginbysession", linked);
        if (countFails)
            FApi->Answer("/api/v1/apply/loadunapproval", ServerError("待审批数量查询失败"));
        QStringList messages;
        QList<bool> busy;
        // A handler of its own is needed here, because the test has to look at the busy indicator
        // at the moment the box would appear. Looking after the form has been shown would be too
        // late.
        const TLumoPromptHandler previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            messages << prompt.Message;
            busy << (FForm && FForm->ProgressNotifier()->IsActive());
            return IDOK;
        });
        ShowForm();
        // The former handler is put back before the checks, since a failing check returns from the
        // function and would leave a handler that refers to its locals.
        SetPromptHandler(previous);
        QVERIFY(FForm->MainFrame());
        QCOMPARE(messages, QStringList{message});
        // Exactly one box, and the indicator off while it was up. A list is compared instead of a
        // last value, so an additional box with the indicator on would not go unnoticed.
        QCOMPARE(busy, QList<bool>{false});
        QVERIFY(FForm->MainFrame()->Frames().empty());
        QCOMPARE(FForm->MainFrame()->advPageList()->count(), 1);
    }

    void navigationFollowsTheRightsMask_data() {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<int>("startPages");
        QTest::newRow("none") << 0 << QStringList{QStringLiteral("（空）")} << 0;
        // With the mask 1 one panel and one start page remain; with 7 there are two of each.
        // Without rights the bar still has one entry, the placeholder, but the start view has no
        // page.
        QTest::newRow("in-box only") << 1 << QStringList{QStringLiteral("稿件箱")} << 1;
        QTest::newRow("all") << 7 << QStringList{QStringLiteral("稿件箱"), QStringLiteral("查询")} << 2;
    }
    void navigationFollowsTheRightsMask() {
        QFETCH(int, rights);
        QFETCH(QStringList, panels);
        QFETCH(int, startPages);
        FApi->AnswerTransport("/api/v1/user/login", User(rights));
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        QToolBox* bar = FForm->MainFrame()->ipNavBar();
        QStringList captions;
        for (int i = 0; i < bar->count(); ++i)
            captions << bar->itemText(i);
        QCOMPARE(captions, panels);
        QCOMPARE(FForm->MainFrame()->advMainView()->Pages().Count(), startPages);
        // The placeholder's tool tip tells a user without rights whom to turn to.
        if (rights == 0)
            QCOMPARE(bar->itemToolTip(0), QStringLiteral("您未被授权访问系统，请与系统管理员联系"));
    }

    void sameModuleTwiceGivesOneTab() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TMainFrame* frame = FForm->MainFrame();
        const TLumoFrameClassItem* inBox = frame->Groups().front()->Item(0);
        // The module is opened, left for the start tab and opened again. The second call must
        // activate the existing tab, which gives index 1 and two tabs in all.
        frame->OpenModule(inBox);
        frame->advPageList()->setCurrentIndex(0);
        frame->OpenModule(inBox);
        QCOMPARE(frame->advPageList()->count(), 2);
        QCOMPARE(frame->advPageList()->currentIndex(), 1);
        QCOMPARE(frame->Frames().front()->Frame->lblTitle()->text(), QStringLiteral("当前位置：稿件箱->收件箱"));
        // Each activation refreshes the tab's frame.
        const int updates = TProbeFrame::UpdateCount;
        // Going to the start tab refreshes nothing in the probe; coming back refreshes it once.
        // One round trip therefore adds exactly 1 to the counter.
        frame->advPageList()->setCurrentIndex(0);
        frame->advPageList()->setCurrentIndex(1);
        QCOMPARE(TProbeFrame::UpdateCount, updates + 1);
        frame->BuildPageMenu();
        QStringList entries;
        // The menu also holds the fixed items, so the page entries are picked out by their object
        // name. A star marks the entry of the active tab.
        for (QAction* action : frame->advPagePopupMenu()->actions())
            if (action->objectName() == QLatin1String("TLumoPageMenuItem"))
                entries << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(entries, QStringList{QStringLiteral("收件箱*")});
        QVERIFY(frame->acCloseOtherPages()->isEnabled());
        // The same form in another step is another tab; in the same step it is the same tab.
        auto open = [&](int step) {
            auto* context = new TBaseApplyFrameContext(QStringLiteral("F-1"), amApproval, step, aemRemain);
            context->SetFreeOnRelease(true);
            GetFormService()->EnterDetailFrame<TProbeFrame>(QStringLiteral("交接申请"), context);
        };
        // Four tabs result: the start tab, the in-box, the form in step 1 and the form in step 2.
        // The second call with step 1 finds its tab and adds none.
        open(1);
        open(1);
        open(2);
        QCOMPARE(frame->advPageList()->count(), 4);
        // A form opened this way belongs to no navigation panel, so its title has the word for
        // "open" where a module's title has the name of its panel.
        QCOMPARE(frame->Frames().back()->Frame->lblTitle()->text(), QStringLiteral("当前位置：打开->交接申请"));
    }

    void closingATabActivatesByTheIndexRule_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("expected");
        // Tabs: start, A, B, C. i = the active index when the close was allowed, n = tabs left.
        QTest::newRow("active middle closes") << 2 << 2 << 2;
        // Closing A at index 1 activates the start tab, not B, which moves to index 1. In the row
        // above, closing B at index 2 leaves index 2 active, which is then C.
        QTest::newRow("active first closes") << 1 << 1 << 0;
        // C at index 3 was the last tab. After the close the highest index is 2, and the tab
        // there, B, becomes active.
        QTest::newRow("active last closes") << 3 << 3 << 2;
        // The rule applies as well when another tab closes: A is active and C goes, yet the start
        // tab at index 0 is active afterwards.
        QTest::newRow("another tab closes") << 1 << 3 << 0;
    }
    void closingATabActivatesByTheIndexRule() {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(int, expected);
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TMainFrame* frame = FForm->MainFrame();
        // Opens all registered modules in order, which gives the start tab and three more. The
        // indexes in the rows depend on this count.
        for (const auto& group : frame->Groups())
            for (const auto& item : group->Items())
                frame->OpenModule(item.get());
        QCOMPARE(frame->advPageList()->count(), 4);
        frame->advPageList()->setCurrentIndex(active);
        QVERIFY(frame->ClosePage(closed));
        QCOMPARE(frame->advPageList()->count(), 3);
        QCOMPARE(frame->advPageList()->currentIndex(), expected);
        QCOMPARE(frame->Frames().size(), size_t(2));
        // The start tab cannot be closed; the call answers false.
        QVERIFY(!frame->ClosePage(0));
    }

    void closingTheOtherTabsKeepsTheActiveOne() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TMainFrame* frame = FForm->MainFrame();
        for (const auto& group : frame->Groups())
            for (const auto& item : group->Items())
                frame->OpenModule(item.get());
        frame->advPageList()->setCurrentIndex(2);
        // The widget is remembered and not the index, because the index changes when the tab
        // before it closes: from 2 to 1.
        QWidget* kept = frame->advPageList()->currentWidget();
        frame->CloseOtherPages();
        QCOMPARE(frame->advPageList()->count(), 2);
        QCOMPARE(frame->advPageList()->currentWidget(), kept);
        // Closes the tab that was kept as well. The start tab is not counted among the pages to
        // close, so one tab stays.
        QVERIFY(frame->CloseAllPages());
        QCOMPARE(frame->advPageList()->count(), 1);
        QVERIFY(frame->Frames().empty());
    }

    void aRefusingFrameKeepsItsTabAndTheProgram() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TMainFrame* frame = FForm->MainFrame();
        frame->OpenModule(frame->Groups().front()->Item(0));
        // Makes the probe frame refuse to close. The flag is static and applies to all probe
        // frames until init() clears it for the next test.
        TProbeFrame::RefuseClose = true;
        QVERIFY(!frame->ClosePage(1));
        QVERIFY(!frame->CloseAllPages());
        QCOMPARE(frame->advPageList()->count(), 2);
        // The user confirms the exit, and still the program stays because the frame refuses. The
        // single prompt shows that the question is not put again after the refusal.
        TLumoPromptScript prompts({IDYES});
        FForm->acExit()->trigger();
        QTest::qWait(20);
        QVERIFY(FForm);
        QVERIFY(FForm->MainFrame());
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("您确认要退出当前应用程序么？")});
    }

    void badgeTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("badged");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("7") << 7 << true;
        QTest::newRow("100") << 100 << true;
    }
    void badgeTexts() {
        QFETCH(int, count);
        QFETCH(bool, badged);
        FApi->AnswerTransport("/api/v1/user/login", User());
        // The set-up of the main frame takes the count 3 from the server. The notification further
        // down then replaces it, so both ways of setting the badge are covered.
        FApi->AnswerTransport("/api/v1/apply/loadunapproval", {{"NotApprovalCount", 3}});
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        TLumoBadgeImage* badge = FForm->MainFrame()->BadgeImage();
        QCOMPARE(badge->SaveBadgeNum(), 3);
        QCOMPARE(FApi->LastRequest().Field("UserId"), QStringLiteral("1001"));
        GetFormService()->NotifyEvent(nullptr, LumoEventUnApprovalCount, count);
        // An index of 0 or more means that a badged picture is in use. For the count 0 there is no
        // badge, which a negative index expresses.
        QCOMPARE(badge->SaveIndex() >= 0, badged);
        if (badged)
            QCOMPARE(badge->SaveBadgeNum(), count);
        // The image list belongs to a shared object that outlives the form. Its size before and
        // after must agree, so deleting a form may not alter the list for others.
        const int images = TIconForm::Instance()->ModuleImageList()->Count();
        delete FForm.data();
        QCOMPARE(TIconForm::Instance()->ModuleImageList()->Count(), images);
    }

    // ">99" on the in-box icon shows whole where a person sees it at 32 px: in the navigation bar
    // and, on the screen, in the start view.
    void inBoxBadgeShowsItsCountWhole() {
        SignIn();
        TMainFrame* frame = FForm->MainFrame();
        GetFormService()->NotifyEvent(nullptr, LumoEventUnApprovalCount, 120);
        // The first panel of the bar is a list of its modules; the in-box is found there by its
        // caption.
        auto* panel = qobject_cast<QListWidget*>(frame->ipNavBar()->widget(0));
        QVERIFY(panel);
        const QList<QListWidgetItem*> items = panel->findItems(QStringLiteral("收件箱"), Qt::MatchExactly);
        QCOMPARE(items.size(), qsizetype(1));
        QCOMPARE(panel->iconSize(), QSize(32, 32));
        // The picture is taken at the size the list draws it. BadgeProblem returns a description
        // of what is wrong with the badge, and an empty text when nothing is.
        const QString inBar = BadgeCheck::BadgeProblem(items.first()->icon().pixmap(panel->iconSize()).toImage(), 120);
        QVERIFY2(inBar.isEmpty(), qPrintable(inBar));
        TUIDesigner* view = frame->advMainView();
        QVERIFY(QTest::qWaitForWindowExposed(FForm));
        QTRY_VERIFY(view->isVisible());
        const TUIButton* button = nullptr;
        // The button is searched by caption, so the test does not depend on its position on the
        // start page. If none matches the pointer stays null and the next check reports it.
        for (int i = 0; i < view->Pages().Item(0)->Buttons().Count(); ++i)
            if (view->Pages().Item(0)->Buttons().Item(i)->Caption() == QStringLiteral("收件箱"))
                button = view->Pages().Item(0)->Buttons().Item(i);
        QVERIFY(button);
        QCOMPARE(button->PictureRect().size(), QSize(32, 32));
        // The start view is grabbed as drawn and the button's picture is cut out of it. This
        // checks the pixels on the screen, where the icon alone could be right but its drawing cut
        // off.
        const QImage screen = view->grab().toImage();
        const QString onStart = BadgeCheck::BadgeProblem(screen.copy(button->PictureRect()), 120);
        QVERIFY2(onStart.isEmpty(), qPrintable(onStart));
    }

    void showingTheFormAgainDoesNotSignInTwice() {
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("old"));
        FApi->Answer("/api/v1/user/loginbysession", ServerError("x"));
        TLumoPromptScript prompts;
        ShowForm();
        // Hiding and showing sends another show event to the form. The start must be done once all
        // the same: one start, one prompt and one request in total.
        FForm->hide();
        FForm->show();
        QCOMPARE(FForm->StartCount(), 1);
        QCOMPARE(prompts.Count(), 1);
        QCOMPARE(FApi->RequestCount(), 1);
    }

    void signInAgainWaitsForTheModalOverlay() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        // A QPointer tells whether the main frame was deleted. The sign-out removes it, and a raw
        // pointer would not show when.
        QPointer<TMainFrame> mainFrame = FForm->MainFrame();
        TLumoPromptScript prompts({IDYES});
        bool stillThere = false;
        // The hook runs while the overlay is open. Signing out is triggered there and given time
        // to act; nothing may be asked and the main frame must live, as the modal call is still
        // running inside it. Then the overlay is closed and the waiting command goes on.
        TModalFrame::SetShownHook([&](TModalFrame* overlay) {
            FForm->acReLogin()->trigger();
            QTest::qWait(20);
            stillThere = !mainFrame.isNull() && prompts.Count() == 0;
            GetFormService()->LeaveModalFrame(overlay->Frame(), mrOk);
        });
        QCOMPARE(GetFormService()->ShowModalFrame<TProbeFrame>(QStringLiteral("选择"), nullptr), mrOk);
        TModalFrame::SetShownHook({});
        QVERIFY(stillThere);
        // After the modal call has returned the command runs through the event loop: the question
        // appears once, is answered with yes, and the login frame replaces the main frame.
        QTRY_VERIFY(Login());
        QVERIFY(mainFrame.isNull());
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("您确认要注销当前用户么？")});
    }

    void changePasswordOfADomainUserOpensThePage() {
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        // Set after the sign-in, because the reply carries a user type of its own.
        TLumoSessionManager::Instance()->SetUserType(utDomainUser);
        TLumoPromptScript prompts({IDYES});
        FForm->actChangePassWord()->trigger();
        QTRY_COMPARE(FOpenedPages.size(), 1);
        // The page has to be on the sign-on server, recognised by its port, and not on the
        // application server. It is passed to the handler from initTestCase() and not opened.
        QVERIFY(FOpenedPages.front().endsWith(
            QStringLiteral(":%1/bpm/horizon/login/applyChangePwd.jsp").arg(FSignOn->Port())));
    }

    void changePasswordOfANormalUserSignsInAgain_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << true;
        QTest::newRow("not changed") << false;
    }
    void changePasswordOfANormalUserSignsInAgain() {
        QFETCH(bool, changed);
        FApi->AnswerTransport("/api/v1/user/login", User());
        ShowForm();
        TypeAndSubmit(QStringLiteral("zhangsan"), QStringLiteral("secret"));
        QTRY_VERIFY(FForm->MainFrame());
        int dialogs = 0;
        // Stands in for the password dialog. Its result decides the rest: true means the password
        // was changed, so the user is signed out and told to sign in again; false leaves the main
        // frame as it was, without a prompt.
        TMainForm::SetChangePasswordDialog([&](QWidget*) {
            ++dialogs;
            return changed;
        });
        TLumoPromptScript prompts;
        FForm->actChangePassWord()->trigger();
        QTRY_COMPARE(dialogs, 1);
        TMainForm::SetChangePasswordDialog({});
        // Login frame and main frame are checked against the same flag, as exactly one of them
        // exists in either row.
        QCOMPARE(bool(Login()), changed);
        QCOMPARE(!FForm->MainFrame(), changed);
        QCOMPARE(prompts.Messages(),
                 changed ? QStringList{QStringLiteral("成功修改密码！请重新登录系统！")} : QStringList());
        QVERIFY(FOpenedPages.isEmpty());
    }

    void aCommandChosenInAnActionsPickerWaitsForTheAction_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("exit") << 1 << QStringList{QStringLiteral("您确认要退出当前应用程序么？")};
        QTest::newRow("sign in again") << 2 << QStringList{QStringLiteral("您确认要注销当前用户么？")};
        QTest::newRow("change password") << 3 << QStringList{QStringLiteral("成功修改密码！请重新登录系统！")};
    }
    // A frame's action opens a picker; in it the user chooses a command of the user menu, then
    // cancels the picker. The action goes on (it refreshes under the busy indicator, as the
    // member pickers' callers do): the command waits for the action's end, then runs once.
    void aCommandChosenInAnActionsPickerWaitsForTheAction() {
        QFETCH(int, command);
        QFETCH(QStringList, asked);
        TActionProbeFrame* frame = OpenActionProbe();
        QVERIFY(frame);
        QAction* chosen = command == 1   ? FForm->acExit()
                          : command == 2 ? FForm->acReLogin()
                                         : FForm->actChangePassWord();
        int dialogs = 0;
        TMainForm::SetChangePasswordDialog([&](QWidget*) {
            ++dialogs;
            return true;
        });
        TLumoPromptScript prompts({IDYES});
        // Runs once the picker is up. The command is chosen and the form's posted events are
        // delivered at once, so the command does get its chance to run here and must hold itself
        // back. The picker is then cancelled.
        TModalFrame::SetShownHook([&](TModalFrame* overlay) {
            chosen->trigger();
            QCoreApplication::sendPostedEvents(FForm);
            GetFormService()->LeaveModalFrame(overlay->Frame(), mrCancel);
        });
        bool frameLivedThroughItsAction = false;
        // The action as a frame would write it: it opens the picker, then goes on using itself.
        // Had the command run early, the frame would be deleted by now and the call of UpdateUI()
        // would work on freed memory.
        TActionProbeFrame::OnExecute = [&](TActionProbeFrame* self) {
            QPointer<TActionProbeFrame> alive = self;
            QCOMPARE(GetFormService()->ShowModalFrame<TProbeFrame>(QStringLiteral("选择成员"), nullptr), mrCancel);
            self->UpdateUI();
            // Switching the busy indicator on and off can let waiting work run, so the command
            // must still be held back after it. The flag is taken as the last step of the action.
            GetFormService()->BeginProgress(QStringLiteral("正在查询"));
            GetFormService()->EndProgress();
            frameLivedThroughItsAction = alive && prompts.Count() == 0 && dialogs == 0;
        };
        QPointer<TActionProbeFrame> probe = frame;
        frame->acExport()->trigger();
        QVERIFY(frameLivedThroughItsAction);
        // Exit ends in a closed form, the other two commands in the login frame. In each case the
        // probe frame is gone, but only after its action has ended.
        if (command == 1) {
            QTRY_VERIFY(!FForm);
        } else {
            QTRY_VERIFY(Login());
            QVERIFY(!FForm->MainFrame());
        }
        QVERIFY(!probe);
        // One prompt, and the dialog shown once for the password command and not at all for the
        // others: the delayed command ran a single time.
        QCOMPARE(prompts.Messages(), asked);
        QCOMPARE(dialogs, command == 3 ? 1 : 0);
    }

    // The window system's close (the title bar's ×) sent while a frame's call holds the thread
    // reaches the window only once the action has put up its box, which blocks the window. It
    // waits for the action's end and acts then, once.
    void aCloseSentDuringAnActionsCallActsWhenTheActionEnds() {
        TActionProbeFrame* frame = OpenActionProbe();
        QVERIFY(frame);
        // The handler below runs on the server's thread and captures this pointer by value; the
        // native window is looked up here, on the UI thread.
        QPointer<QWindow> window = FForm->windowHandle();
        QVERIFY(window);
        // Installed after the sign-in, so the first request it answers is the action's own. The
        // close is queued from there with asynchronous delivery, while the UI thread is blocked
        // waiting for the reply and cannot take it in.
        FApi->SetHandler([window](const TRecordedRequest&) {
            // On the server's thread while the client waits for the reply.
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window.data());
            return TScriptedReply::Raw(200, "{}");
        });
        QStringList boxes;
        // The box is shown for real and made modal for the application, because the point is a
        // close that arrives at a blocked window. It stays up until the queue of window system
        // events is empty, which means the close has been delivered by then.
        const TLumoPromptHandler previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            boxes << prompt.Message;
            // The box as the user sees it: modal, up until everything the window system sent
            // has been taken in, then answered.
            prompt.Dialog->setWindowModality(Qt::ApplicationModal);
            prompt.Dialog->show();
            const bool takenIn =
                QTest::qWaitFor([] { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }, 30000);
            prompt.Dialog->hide();
            return takenIn ? IDOK : IDCANCEL;
        });
        bool formStayedThroughTheAction = false;
        // The action follows the usual order: indicator on, a blocking request, indicator off,
        // then a box with the result. Whether the form is still visible is noted after the box,
        // the last moment at which the close could have disturbed the action.
        TActionProbeFrame::OnExecute = [&](TActionProbeFrame*) {
            GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
            platform::THttpRequest request;
            request.Url = FApi->Url(QStringLiteral("/api/v1/export"));
            const platform::THttpResponse reply = platform::THttpClient::Send(request);
            GetFormService()->EndProgress();
            QCOMPARE(reply.Status, 200);
            LumoPromptUtils::ShowInfo(QStringLiteral("导出完成，共 5 条记录！"));
            formStayedThroughTheAction = FForm && FForm->isVisible();
        };
        frame->acExport()->trigger();
        SetPromptHandler(previous);
        QCOMPARE(boxes, QStringList{QStringLiteral("导出完成，共 5 条记录！")});
        QVERIFY(formStayedThroughTheAction);
        // The close was put off and not lost: with the action over, the form goes away without
        // another click and without a further box.
        QTRY_VERIFY(!FForm);
    }

    // The Click hit of an action executed with a click on its button names the button, also
    // when the action's handler waits in a box (the event loop runs there).
    void theClickHitNamesTheButtonBeforeTheActionRuns() {
        FApi->Answer("/collect", 200);
        platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), FApi->Url("/collect"));
        TLumoAppAnalytics::Init(QStringLiteral("UA-42-1"));
        TActionProbeFrame* frame = OpenActionProbe();
        QVERIFY(frame);
        // A real mouse click needs the button laid out and visible; the tab was opened only just
        // before.
        QTRY_VERIFY(frame->btnExport()->isVisible());
        int runs = 0;
        // The handler lets the event loop run in the middle of the action. A hit that waited for
        // the end of the click could be sent from here without its control, and the test would
        // find a wrong category.
        TActionProbeFrame::OnExecute = [&](TActionProbeFrame*) {
            ++runs;
            // What a box does while the user reads it.
            QCoreApplication::processEvents();
        };
        QTest::mouseClick(frame->btnExport(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        TLumoAppAnalytics::Done();
        platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), QString());
        QStringList clicks;
        for (const TRecordedRequest& request : FApi->Requests()) {
            const QUrlQuery hit(QString::fromLatin1(request.Body));
            // Keeps the click hits with the action's label, which leaves the hit of the sign-in
            // out.
            if (request.Path == "/collect" && hit.queryItemValue("ea") == QLatin1String("Click") &&
                hit.queryItemValue("el", QUrl::FullyDecoded) == QStringLiteral("导出"))
                clicks << hit.queryItemValue("ec", QUrl::FullyDecoded);
        }
        QCOMPARE(clicks.size(), 1);
        // The hit carries the path as far as a category may be long.
        const QString path = TLumoAppAnalytics::ComponentPath(frame->btnExport());
        // The full path leads from the main form to the button. Its two ends are checked, and the
        // frames in between are left open so that a change of the layout does not break the test.
        QVERIFY2(path.startsWith(QStringLiteral("TMainForm[MainForm]/")) &&
                     path.endsWith(QStringLiteral("/QToolButton[btnExport]")),
                 qPrintable(path));
        // The reported category may be cut at its greatest length, so it has to be a beginning of
        // the path and not equal to it. An empty text would be a beginning of any path; the lower
        // limit of 20 characters rules that out.
        QVERIFY2(clicks[0].size() > 20 && path.startsWith(clicks[0]), qPrintable(clicks[0]));
    }
};

// The macro supplies main() and the application object the widgets need. The .moc file is included
// after it because the Q_OBJECT classes are declared in a .cpp file, and their generated code has
// to see these declarations.
QTEST_MAIN(TestMainForm)
#include "tst_MainFrm.moc"
