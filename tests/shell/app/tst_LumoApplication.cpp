/*
 * Covers the module as its host meets it: the file name rule, the exported functions with the
 * guard around them, and the client object that creates the windows. A host form supplies settings
 * text and parameters; creating the main form splits that text and puts the server, session id and
 * token into the session manager. That manager is one shared instance, so it is released before
 * every test row. Clients are counted by reference, and the tests hold theirs through a small
 * guard object.
 */
#include "core/session/LumoSessionManager.h"
#include "platform/settings/Config.h"
#include "shell/app/LumoApplication.h"
#include "shell/app/LumoSettingsText.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/core/util/thread/EventLogCapture.h"
#include "tools/host/LumoModuleHost.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {
// Holds one reference for the test and releases it at the end.
struct TClientRef {
    // Taking the reference here and dropping it in the destructor keeps the count right even if a
    // failed check returns early from the test or an exception leaves it.
    explicit TClientRef(THalyxHostClient* client) : Client(client) { Client->AddRef(); }
    ~TClientRef() { Client->Release(); }
    THalyxHostClient* operator->() const { return Client; }
    THalyxHostClient* Client;
};
} // namespace

class TestLumoApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Usage analytics starts with every window a host asks for; keep its hits on this machine.
        platform::config::SetValue(QString::fromLatin1(platform::config::kAnalyticsEndpoint),
                                   QStringLiteral("http://127.0.0.1:9/collect"));
        InitializeLumoModule();
    }
    // Runs before every data row, not just once. Without it a value would pass from row to row:
    // the "absent" row of the connection string test expects an empty server right after a row
    // that has set one.
    void init() { TLumoSessionManager::ReleaseInstance(); }

    // Only a name that ends in .exe, in upper or lower case, is a program. Everything else counts
    // as a library, even a name without an extension or with .exe in the middle.
    void exeRule_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("library");
        QTest::newRow("exe") << QStringLiteral("C:/Program Files/Lumo/Lumo.exe") << false;
        QTest::newRow("EXE") << QStringLiteral("LUMO.EXE") << false;
        QTest::newRow("dll") << QStringLiteral("Lumo.dll") << true;
        QTest::newRow("so") << QStringLiteral("/opt/lumo/libLumoModule.so") << true;
        QTest::newRow("no extension") << QStringLiteral("/opt/lumo/Lumo") << true;
        QTest::newRow("exe inside") << QStringLiteral("Lumo.exe.bak") << true;
    }
    void exeRule() {
        QFETCH(QString, file);
        QFETCH(bool, library);
        QCOMPARE(TLumoApplication::IsLibraryModuleFileName(file), library);
    }

    void thisProgramIsStandAlone() { QVERIFY(!TLumoApplication::Instance().IsLibraryModule()); }

    void classObjectOnlyForTheHostClientInterface() {
        // Starts as a non-null pointer, so the null below proves that the failed call cleared it.
        void* object = reinterpret_cast<void*>(1);
        // An arbitrary class id. The interface id alone decides: this id and a null pointer both
        // succeed with the client interface, and this one fails with another interface.
        const TGUID anyClass{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        QCOMPARE(HalyxDllGetClassObject(&anyClass, &IID_IHalyxHostForm, &object), CLASS_E_CLASSNOTAVAILABLE);
        QCOMPARE(object, nullptr);
        void* first = nullptr;
        void* second = nullptr;
        QCOMPARE(HalyxDllGetClassObject(&anyClass, &IID_IHalyxHostClient, &first), S_OK);
        QCOMPARE(HalyxDllGetClassObject(nullptr, &IID_IHalyxHostClient, &second), S_OK);
        // Each call creates a separate object, so there are two references to give back.
        QVERIFY(first && second && first != second);
        // S_FALSE means that the module is still in use. The answer turns to S_OK only after both
        // objects below are released.
        QCOMPARE(HalyxDllCanUnloadNow(), S_FALSE);
        // The void pointer holds the interface that was asked for. The cast has to name exactly
        // that interface, because a cast from void* does not adjust the address.
        static_cast<IHalyxHostClient*>(first)->Release();
        static_cast<IHalyxHostClient*>(second)->Release();
        QCOMPARE(HalyxDllCanUnloadNow(), S_OK);
        QCOMPARE(HalyxDllRegisterServer(), S_OK);
    }

    // What an export's body raises stays inside the module: the host gets the code, the event log
    // the detail.
    void exportBodyFailureBecomesItsCode_data() {
        QTest::addColumn<int>("raise"); // 0: nothing, 1: our exception, 2: a standard one, 3: no std::exception
        QTest::addColumn<QString>("entry");
        // "failure" is the code handed to the guard for use when the body throws; "result" is what
        // the caller should get. They differ only in the first row, where nothing is thrown and
        // the body's own S_OK comes through.
        QTest::addColumn<HRESULT>("failure");
        QTest::addColumn<HRESULT>("result");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no failure") << 0 << QStringLiteral("DllGetClassObject") << E_UNEXPECTED << S_OK << QString();
        QTest::newRow("own exception") << 1 << QStringLiteral("DllGetClassObject") << E_UNEXPECTED << E_UNEXPECTED
                                       << QStringLiteral(": DllGetClassObject, EHalyxHostClient 插件出错");
        // The name is what typeid gives for std::runtime_error under the Itanium C++ ABI, with 13
        // as the length of "runtime_error". The row therefore depends on the compiler's ABI.
        QTest::newRow("standard exception") << 2 << QStringLiteral("DllRegisterServer") << E_UNEXPECTED << E_UNEXPECTED
                                            << QStringLiteral(": DllRegisterServer, St13runtime_error no table");
        // For this entry the failure code is S_FALSE, "do not unload yet", so an error while
        // asking keeps the module loaded.
        QTest::newRow("anything else") << 3 << QStringLiteral("DllCanUnloadNow") << S_FALSE << S_FALSE
                                       << QStringLiteral(": DllCanUnloadNow, Exception unknown exception");
    }
    void exportBodyFailureBecomesItsCode() {
        QFETCH(int, raise);
        QFETCH(QString, entry);
        QFETCH(HRESULT, failure);
        QFETCH(HRESULT, result);
        QFETCH(QString, logged);
        // Has to exist before the guarded call, or the line written there would be missed.
        TEventLogCapture log;
        // Kept in a variable because the guard receives only a pointer into these bytes, which
        // must stay valid through the call.
        const QByteArray name = entry.toLatin1();
        const auto body = [raise]() -> HRESULT {
            if (raise == 1)
                throw EHalyxHostClient(QStringLiteral("插件出错"));
            if (raise == 2)
                throw std::runtime_error("no table");
            // An int has no common base with the exception classes, so only a handler for
            // everything can catch it.
            if (raise == 3)
                throw 42;
            return S_OK;
        };
        QCOMPARE(HalyxGuardedExport(name.constData(), failure, body), result);
        const QStringList lines = log.Lines();
        if (logged.isEmpty()) {
            QVERIFY(lines.isEmpty());
        } else {
            QCOMPARE(lines.size(), 1);
            // Only the end is compared: the expected text begins at the colon, and whatever the
            // log puts in front of it is left open.
            QVERIFY2(lines.first().endsWith(logged), qPrintable(lines.first()));
        }
    }

    void createWindowChecksTheRecordSize() {
        TClientRef client(THalyxHostClient::CreateInstance());
        QWidget parent;
        THalyxCreateWindowParams params;
        params.Parent = &parent;
        QWidget* form = nullptr;
        // The size is not set here, so the record's own default must already be the one the client
        // accepts.
        QVERIFY(client->CreateWindow(params, form));
        QCOMPARE(form->parentWidget(), &parent);
        // CreateWindow gives a window of another class than the main form; the main form comes
        // from CreateForm, tested further down.
        QVERIFY(!qobject_cast<TMainForm*>(form));
        params.Size = 20;
        // Caught by hand because the text matters as well as the type: it names the size received,
        // 20, and the size expected. The latter is taken from sizeof, so the check still holds
        // when the record grows.
        try {
            client->CreateWindow(params, form);
            QFAIL("no error for a record of another size");
        } catch (const EHalyxHostClient& e) {
            QCOMPARE(e.Message(), QStringLiteral("客户端插件与主程序版本不匹配 20-%1，请更新客户端插件")
                                      .arg(sizeof(THalyxCreateWindowParams)));
        }
        client->SetMainFormClass({});
        QVERIFY_THROWS_EXCEPTION(EHalyxHostClient, client->CreateWindow(params, form));
    }

    // Both a semicolon and a blank end an item, unless it is in double quotes; inside them, two
    // quotes stand for one. Blanks around a semicolon add no items, but two semicolons in a row,
    // or one at the end, give an empty item. The row with the NUL passes its length of 11, because
    // fromUtf16 would otherwise stop at the NUL itself and the splitter would never see it.
    void settingsTextSplitsLikeDelimitedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << QStringLiteral("a=1;b=2") << QStringList{"a=1", "b=2"};
        QTest::newRow("leading and trailing blanks") << QStringLiteral("  a=1 ; b=2  ") << QStringList{"a=1", "b=2"};
        QTest::newRow("blank separates") << QStringLiteral("a=x y;b") << QStringList{"a=x", "y", "b"};
        QTest::newRow("quoted item keeps blanks") << QStringLiteral("\"a=x y\";b") << QStringList{"a=x y", "b"};
        QTest::newRow("doubled quote") << QStringLiteral("\"a=\"\"q\"\"\"") << QStringList{"a=\"q\""};
        QTest::newRow("trailing delimiter") << QStringLiteral("a;") << QStringList{"a", ""};
        QTest::newRow("empty between") << QStringLiteral("a;;b") << QStringList{"a", "", "b"};
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringList{};
        // A NUL character used to leave the splitter looping for ever.
        QTest::newRow("text ends at a NUL") << QString::fromUtf16(u"a=1;b=2\0c=3", 11) << QStringList{"a=1", "b=2"};
    }
    // Each row compares the whole list, so an extra or missing empty item fails as surely as a
    // wrong text.
    void settingsTextSplitsLikeDelimitedText() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(SplitLumoSettingsText(text), items);
    }

    void connectionStringGivesTheOlderServer_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("lastServer");
        QTest::newRow("three items")
            << QStringLiteral("Server=10.0.0.1;WebServerUrl=http://h:8080/Server/Lumo.dll;\"Title=My App\"")
            << QStringLiteral("http://h:8080/Server/Lumo.dll");
        QTest::newRow("absent") << QStringLiteral("Server=10.0.0.1;Title=x") << QString();
        QTest::newRow("cut at a blank") << QStringLiteral("WebServerUrl=http://h/a b;x=1")
                                        << QStringLiteral("http://h/a");
        QTest::newRow("name in another case") << QStringLiteral("webserverurl=http://h") << QStringLiteral("http://h");
    }
    void connectionStringGivesTheOlderServer() {
        QFETCH(QString, settings);
        QFETCH(QString, lastServer);
        QWidget parent;
        // Declared before the client guard and so destroyed after it: the client can still reach
        // the host form while it is being released.
        THostForm hostForm;
        hostForm.SettingsText = settings;
        // The parameters arrive as name=value pairs beside the settings text: "id" becomes the
        // session id and "usertoken" the platform token, both checked below.
        hostForm.Params = {QStringLiteral("id=S-1"), QStringLiteral("usertoken=T-1")};
        TClientRef client(THalyxHostClient::CreateInstance());
        client->SetHostForm(&hostForm);
        QWidget* form = nullptr;
        QVERIFY(client->CreateForm(&parent, &parent, form));
        QVERIFY(qobject_cast<TMainForm*>(form));
        QCOMPARE(form->parentWidget(), &parent);
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        QCOMPARE(session->LastServer(), lastServer);
        QCOMPARE(session->SessionId(), QStringLiteral("S-1"));
        QCOMPARE(session->PlatFormToken(), QStringLiteral("T-1"));
        // Detaching has to give back every reference to the host form, which lives on this
        // function's stack. The count is read while the client still exists, so its destructor
        // cannot hide one that was kept.
        client->SetHostForm(nullptr);
        QCOMPARE(hostForm.RefCount(), 0u);
    }

    // The query answers whether the start service is already satisfied: true ends the matter,
    // false leads to exactly one perform. Without a service provider neither of the two is called.
    void startServiceIsPerformedOnlyWhenItsQueryAnswersFalse_data() {
        QTest::addColumn<bool>("provider");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("performs");
        QTest::newRow("true") << true << true << 1 << 0;
        QTest::newRow("false") << true << false << 1 << 1;
        QTest::newRow("no provider") << false << false << 0 << 0;
    }
    void startServiceIsPerformedOnlyWhenItsQueryAnswersFalse() {
        QFETCH(bool, provider);
        QFETCH(bool, answer);
        QFETCH(int, queries);
        QFETCH(int, performs);
        QWidget parent;
        THostForm hostForm;
        hostForm.OfferServiceProvider = provider;
        hostForm.StartService.QueryAnswer = answer;
        TClientRef client(THalyxHostClient::CreateInstance());
        client->SetHostForm(&hostForm);
        QWidget* form = nullptr;
        // Query and perform both happen inside this call, so the counters can be read as soon as
        // it returns.
        client->CreateForm(&parent, &parent, form);
        QCOMPARE(hostForm.StartService.QueryCalls, queries);
        QCOMPARE(hostForm.StartService.PerformCalls, performs);
    }

    void withoutHostFormTheSessionKeepsItsValues() {
        // init() has just released the manager, so this value can come only from here. Creating a
        // form with no host attached must not replace it with an empty one.
        TLumoSessionManager::Instance()->SetSessionId(QStringLiteral("kept"));
        QWidget parent;
        TClientRef client(THalyxHostClient::CreateInstance());
        QWidget* form = nullptr;
        QVERIFY(client->CreateForm(&parent, &parent, form));
        QVERIFY(form);
        QCOMPARE(TLumoSessionManager::Instance()->SessionId(), QStringLiteral("kept"));
    }

    void navigateShowsTheText() {
        // In place before Navigate() so that it records the prompt. The text looks like markup and
        // has to arrive unchanged, tags included.
        TLumoPromptScript prompts;
        TClientRef client(THalyxHostClient::CreateInstance());
        client->Navigate(QStringLiteral("<b>不是富文本</b>"));
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("<b>不是富文本</b>")});
    }
};

QTEST_MAIN(TestLumoApplication)
#include "tst_LumoApplication.moc"
