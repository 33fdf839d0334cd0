// The host program's side against the real plug-in module, loaded as a host loads it.
#include "tools/host/LumoModuleHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>

#include <dlfcn.h>

class TestLumoHost : public QObject {
    Q_OBJECT

private:
    TLumoModuleHost FHost;

private slots:
    void initTestCase() {
        // The module reads its settings like the program: keep its usage hits on this machine.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Lumo");
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/lumo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("AnalyticsEndpoint=http://127.0.0.1:9/collect\n");
        ini.close();
        // The host speaks English: its own locale, no translation of Qt's texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(FHost.Load(QStringLiteral(LUMO_MODULE_FILE)), qPrintable(FHost.ErrorString()));
    }

    void exportsAnswerLikeAnInProcessServer() {
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
        QCOMPARE(FHost.RegisterServer(), S_OK);
        QCOMPARE(FHost.UnregisterServer(), S_OK);
        void* object = reinterpret_cast<void*>(1);
        QCOMPARE(FHost.GetClassObject(IID_IHalyxHostStartService, &object), CLASS_E_CLASSNOTAVAILABLE);
        QCOMPARE(object, nullptr);
        QCOMPARE(FHost.GetClassObject(IID_IHalyxHostClient, &object), S_OK);
        QVERIFY(object);
        QCOMPARE(FHost.CanUnloadNow(), S_FALSE);
        static_cast<IHalyxHostClient*>(object)->Release();
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
    }

    // A call the module refuses answers with the entry point's failure code and no object; the
    // module goes on serving the host and can still be unloaded.
    void aRefusedClassObjectLeavesTheHostWorking_data() {
        QTest::addColumn<int>("which"); // interface id: 0 none, 1 the host form's (no class of it), 2 the client's
        QTest::addColumn<bool>("outPointer");
        QTest::addColumn<HRESULT>("result");
        QTest::newRow("unknown class and interface") << 1 << true << CLASS_E_CLASSNOTAVAILABLE;
        QTest::newRow("no interface id") << 0 << true << CLASS_E_CLASSNOTAVAILABLE;
        QTest::newRow("nowhere to put the client") << 2 << false << E_POINTER;
    }
    void aRefusedClassObjectLeavesTheHostWorking() {
        QFETCH(int, which);
        QFETCH(bool, outPointer);
        QFETCH(HRESULT, result);
        const TGUID unknownClass{0x0BADC0DE, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
        const TGUID* iid = which == 1 ? &IID_IHalyxHostForm : which == 2 ? &IID_IHalyxHostClient : nullptr;
        void* object = reinterpret_cast<void*>(1);
        QCOMPARE(FHost.GetClassObject(&unknownClass, iid, outPointer ? &object : nullptr), result);
        if (outPointer)
            QCOMPARE(object, nullptr);
        QCOMPARE(FHost.CanUnloadNow(), S_OK);

        QCOMPARE(FHost.GetClassObject(&unknownClass, &IID_IHalyxHostClient, &object), S_OK);
        auto* client = static_cast<IHalyxHostClient*>(object);
        QVERIFY(client);
        THostForm hostForm;
        client->SetHostForm(&hostForm);
        IHalyxHostForm* got = nullptr;
        client->GetHostForm(got);
        QCOMPARE(got, static_cast<IHalyxHostForm*>(&hostForm));
        got->Release();
        QCOMPARE(FHost.CanUnloadNow(), S_FALSE);
        client->Release();
        QCOMPARE(hostForm.RefCount(), 0u);
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
        QCOMPARE(FHost.RegisterServer(), S_OK);
    }

    void theMainFormOpensInsideTheHostWidget() {
        QWidget window;
        window.resize(1000, 700);
        auto* container = new QWidget(&window);
        container->resize(1000, 700);
        THostForm hostForm(&window);
        hostForm.SettingsText = QStringLiteral("WebServerUrl=http://127.0.0.1:8080/Server/LumoWebServer.dll");
        QPointer<QWidget> form = FHost.CreateMainForm(hostForm, container);
        QVERIFY(form);
        QCOMPARE(QByteArray(form->metaObject()->className()), QByteArray("TMainForm"));
        QCOMPARE(form->parentWidget(), container);
        QVERIFY(!form->isWindow());
        QCOMPARE(hostForm.StartService.QueryCalls, 1);
        // The module's window speaks Chinese inside the host's English widget.
        QCOMPARE(form->locale().language(), QLocale::Chinese);
        QCOMPARE(container->locale().language(), QLocale::English);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        form->resize(container->size());
        window.show();
        // Shown without a token or a session id, it asks for a password.
        QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("LoginFrame")));
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("LoginFrame"))->window(), &window);
        QCOMPARE(FHost.CanUnloadNow(), S_FALSE);
        delete form.data();
        FHost.Client()->SetHostForm(nullptr);
        QCOMPARE(hostForm.RefCount(), 0u);
    }

    // Last: the module goes. Loaded, used (a main form shown, keys typed), released and unloaded,
    // it leaves nothing in the host's process that points into its unmapped code.
    void afterUnloadTheHostKeepsWorking() {
        {
            QWidget window;
            window.resize(800, 600);
            auto* container = new QWidget(&window);
            THostForm hostForm(&window);
            QPointer<QWidget> form = FHost.CreateMainForm(hostForm, container);
            QVERIFY(form);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("LoginFrame")));
            QTest::keyClick(&window, Qt::Key_A);
            delete form.data();
            FHost.ReleaseClient();
            QCOMPARE(hostForm.RefCount(), 0u);
        }
        const QString module = QStringLiteral(LUMO_MODULE_FILE);
        QVERIFY2(FHost.Unload(), qPrintable(FHost.ErrorString()));
        QVERIFY(!FHost.IsLoaded());
        // Really gone from the process, not only released by the loader.
        QVERIFY(!dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_NOLOAD));

        // The host's locale and untranslated texts are back.
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(QWidget().locale().language(), QLocale::English);

        // The host's own objects, windows, events and style work as before.
        QObject object;
        object.setObjectName(QStringLiteral("after"));
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("OK"), &window);
        button->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F2, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_F3, Qt::ControlModifier);
        QTest::mouseClick(button, Qt::LeftButton);
        button->grab(); // paints with the application's style, disabled picture included
        QVERIFY(!QApplication::style()->name().isEmpty());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    }

    // After the unload above (DllCanUnloadNow said yes): the module loads again, hands out a new
    // client, shows its main form inside the host and can be unloaded once more.
    void aReloadedModuleServesTheHostAgain() {
        QVERIFY(!FHost.IsLoaded());
        QVERIFY2(FHost.Load(QStringLiteral(LUMO_MODULE_FILE)), qPrintable(FHost.ErrorString()));
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
        void* object = nullptr;
        QCOMPARE(FHost.GetClassObject(IID_IHalyxHostClient, &object), S_OK);
        QVERIFY(object);
        QCOMPARE(FHost.CanUnloadNow(), S_FALSE);
        static_cast<IHalyxHostClient*>(object)->Release();
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
        {
            QWidget window;
            window.resize(800, 600);
            auto* container = new QWidget(&window);
            THostForm hostForm(&window);
            QPointer<QWidget> form = FHost.CreateMainForm(hostForm, container);
            QVERIFY(form);
            QCOMPARE(QByteArray(form->metaObject()->className()), QByteArray("TMainForm"));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("LoginFrame")));
            QTest::keyClick(&window, Qt::Key_B);
            QCOMPARE(FHost.CanUnloadNow(), S_FALSE);
            delete form.data();
            FHost.ReleaseClient();
            QCOMPARE(hostForm.RefCount(), 0u);
        }
        QCOMPARE(FHost.CanUnloadNow(), S_OK);
        QVERIFY2(FHost.Unload(), qPrintable(FHost.ErrorString()));
        QVERIFY(!dlopen(QFile::encodeName(QStringLiteral(LUMO_MODULE_FILE)).constData(), RTLD_NOW | RTLD_NOLOAD));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }
};

QTEST_MAIN(TestLumoHost)
#include "tst_LumoHost.moc"
