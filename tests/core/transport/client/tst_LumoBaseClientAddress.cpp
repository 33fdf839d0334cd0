/*
 * Checks how the older and the current client turn an address into the URL of their requests; no
 * request is ever sent. The tests are table-driven: a slot ending in _data fills rows, and the
 * slot it is named after runs once for each row. Expected URLs are compared with the Url of the
 * object CreateRESTClient returns. The registry folders, the settings and the session are shared
 * by the whole process, so init and cleanup set them up and undo them around every row.
 */
#include "ProbeClients.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::registry::RootKey;

class TestLumoBaseClientAddress : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init() {
        // A new directory for each row means that a registry value written by one row cannot be
        // found by the next.
        FDir = std::make_unique<QTemporaryDir>();
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
        // The fallback rows of addressSources end at this address; having no port, it becomes port
        // 80 in their URLs.
        platform::config::SetValue(platform::config::kOlderApiFallbackServer, "http://fallback.example");
        TLumoSessionManager::ReleaseInstance();
    }
    void cleanup() {
        TLumoSessionManager::ReleaseInstance();
        platform::registry::SetStoreFolders({}, {});
        // Also undoes the server settings that endpointsOfTheCurrentClient changes, which nothing
        // else puts back.
        platform::config::Reload();
    }

    // Columns after "usable" are the three outputs. Refused addresses expect them emptied, with
    // port 0, and not left as the caller had them.
    void parseServerAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("base");
        // The base always ends in a slash when there is a path, so a relative resource can be
        // appended directly: "/Server/LumoWebServer.dll" becomes "/Server/LumoWebServer.dll/".
        QTest::newRow("scheme, port and path") << "http://web.example:8080/Server/LumoWebServer.dll" << true
                                               << "http://web.example" << 8080 << "/Server/LumoWebServer.dll/";
        QTest::newRow("trailing slash kept") << "http://web.example:81/Server/LumoWebServer.dll/" << true
                                             << "http://web.example" << 81 << "/Server/LumoWebServer.dll/";
        QTest::newRow("scheme in capitals") << "HTTP://web.example:81/a" << true << "http://web.example" << 81 << "/a/";
        QTest::newRow("https kept") << "https://web.example:8443/Server/LumoWebServer.dll" << true
                                    << "https://web.example" << 8443 << "/Server/LumoWebServer.dll/";
        QTest::newRow("https in any case")
            << "HtTpS://web.example:8443/x/" << true << "https://web.example" << 8443 << "/x/";
        QTest::newRow("no scheme") << "10.1.2.3:8080/a/b" << true << "10.1.2.3" << 8080 << "/a/b/";
        // Only a scheme at the very start is split off, so a second "://" remains part of the
        // path.
        QTest::newRow("scheme inside the path stays")
            << "http://web.example:81/go/http://other/" << true << "http://web.example" << 81 << "/go/http://other/";
        // A missing path gives an empty base, not "/". That lets the client tell it from a path of
        // its own and use the base argument or the default instead.
        QTest::newRow("no path") << "web.example:8080" << true << "web.example" << 8080 << "";
        // Without a port the scheme decides: 80 for http, 443 for https.
        QTest::newRow("no port, http") << "http://web.example/x" << true << "http://web.example" << 80 << "/x/";
        QTest::newRow("no port, https") << "https://web.example" << true << "https://web.example" << 443 << "";
        QTest::newRow("port of letters") << "http://web.example:abc/x" << false << "" << 0 << "";
        // Digits alone are accepted. A lenient number conversion would read "+81" as 81.
        QTest::newRow("port with sign") << "web.example:+81/x" << false << "" << 0 << "";
        QTest::newRow("port 0") << "web.example:0/x" << false << "" << 0 << "";
        // One above the largest quint16; narrowed without a range check it would wrap to 0.
        QTest::newRow("port too large") << "web.example:65536/x" << false << "" << 0 << "";
        QTest::newRow("empty") << "" << false << "" << 0 << "";
        QTest::newRow("scheme only") << "http://" << false << "" << 0 << "";
        QTest::newRow("no host") << ":8080/x" << false << "" << 0 << "";
        QTest::newRow("other scheme") << "ftp://web.example:21/x" << false << "" << 0 << "";
    }
    void parseServerAddress() {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, base);
        // The outputs start with values that no row expects, so a refusal that leaves them
        // untouched fails the comparison.
        QString gotHost = "x", gotBase = "x";
        quint16 gotPort = 1;
        QCOMPARE(TLumoBaseClient::ParseServerAddress(address, gotHost, gotBase, gotPort), usable);
        QCOMPARE(gotHost, host);
        QCOMPARE(int(gotPort), port);
        QCOMPARE(gotBase, base);
    }

    // The sources are tried in this order: constructor argument, last server of the session,
    // registry, fallback setting. The path is chosen separately: the address's own, then the base
    // argument, then the default.
    void addressSources_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("lastServer");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("baseArgument");
        QTest::addColumn<QString>("url");
        QTest::newRow("session address") << ""
                                         << "http://web.example:81/Server/LumoWebServer.dll/"
                                         << ""
                                         << ""
                                         << "http://web.example:81/Server/LumoWebServer.dll/";
        QTest::newRow("argument first") << "arg.example:82/a"
                                        << "http://web.example:81/b"
                                        << ""
                                        << ""
                                        << "http://arg.example:82/a/";
        QTest::newRow("registry last") << ""
                                       << ""
                                       << "https://reg.example:8443/r"
                                       << ""
                                       << "https://reg.example:8443/r/";
        QTest::newRow("nothing: fallback") << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "http://fallback.example:80/Server/LumoWebServer.dll/";
        // A port of letters discards the whole session address, its path "/x" included, so the
        // fallback appears with the default path.
        QTest::newRow("letters: fallback") << ""
                                           << "http://web.example:abc/x"
                                           << ""
                                           << ""
                                           << "http://fallback.example:80/Server/LumoWebServer.dll/";
        QTest::newRow("fallback with base argument") << ""
                                                     << ""
                                                     << ""
                                                     << "/Other/"
                                                     << "http://fallback.example:80/Other/";
        // "/own" comes with the address and beats "/Other/"; the next row drops the path and
        // "/Other/" is used.
        QTest::newRow("address path wins over base argument") << ""
                                                              << "web.example:81/own"
                                                              << ""
                                                              << "/Other/"
                                                              << "http://web.example:81/own/";
        QTest::newRow("address without path: base argument") << ""
                                                             << "web.example:81"
                                                             << ""
                                                             << "/Other/"
                                                             << "http://web.example:81/Other/";
        QTest::newRow("address without path: default base") << ""
                                                            << "web.example:81"
                                                            << ""
                                                            << ""
                                                            << "http://web.example:81/Server/LumoWebServer.dll/";
    }
    void addressSources() {
        QFETCH(QString, argument);
        QFETCH(QString, lastServer);
        QFETCH(QString, registry);
        QFETCH(QString, baseArgument);
        QFETCH(QString, url);
        TLumoSessionManager::Instance()->SetLastServer(lastServer);
        // Written only when the row has a value, so in the other rows the entry is absent and not
        // merely empty.
        if (!registry.isEmpty()) {
            QVERIFY(platform::registry::WriteString(RootKey::LocalMachine, platform::registry::kLumoKey, "Server",
                                                    registry));
        }
        TProbeClient client(argument, baseArgument);
        QCOMPARE(client.CreateRESTClient().Url, url);
    }

    // Only the host is passed here, so port 8082 and the base "/" are the client's defaults, and
    // the scheme comes out in lower case.
    void urlOfTheCurrentClient_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("no scheme") << "10.0.0.5"
                                   << "http://10.0.0.5:8082/";
        QTest::newRow("http") << "http://10.0.0.5"
                              << "http://10.0.0.5:8082/";
        QTest::newRow("HTTPS") << "HTTPS://api.example"
                               << "https://api.example:8082/";
        // If the URL were built by chained QString::arg calls, "%3" in the host could be replaced
        // by a later argument.
        QTest::newRow("percent in host is no placeholder") << "fe80::1%3"
                                                           << "http://fe80::1%3:8082/";
    }
    void urlOfTheCurrentClient() {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(TProbeNewClient(host).CreateRESTClient().Url, url);
    }

    // A current client given no address, and the change-password page, follow the endpoints; a
    // test port of 0 returns to the settings.
    void endpointsOfTheCurrentClient_data() {
        QTest::addColumn<int>("apiPort");
        QTest::addColumn<int>("signOnPort");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("changePassword");
        const QString page = QStringLiteral("/bpm/horizon/login/applyChangePwd.jsp");
        QTest::newRow("settings") << 0 << 0 << "http://api.example:8082/"
                                  << "https://sso.example:7781" + page;
        QTest::newRow("loopback") << 4567 << 4568 << "http://127.0.0.1:4567/"
                                  << "http://127.0.0.1:4568" + page;
        // The two ports work independently; 0 for sign-on keeps its setting while the API goes to
        // loopback.
        QTest::newRow("api only") << 4567 << 0 << "http://127.0.0.1:4567/"
                                  << "https://sso.example:7781" + page;
    }
    void endpointsOfTheCurrentClient() {
        QFETCH(int, apiPort);
        QFETCH(int, signOnPort);
        QFETCH(QString, url);
        QFETCH(QString, changePassword);
        platform::config::SetValue(platform::config::kCurrentApiServer, "http://api.example");
        platform::config::SetValue(platform::config::kSignOnServer, "https://sso.example");
        // Test ports hold for the whole process, so all three URLs are collected while they are
        // set.
        LumoServerEndpoints::SetTestPorts(apiPort, signOnPort);
        const QString built = TProbeNewClient().CreateRESTClient().Url;
        const QString page = LumoServerEndpoints::ChangePasswordUrl();
        // An address of its own is kept whatever the endpoints say.
        const QString own = TProbeNewClient(QStringLiteral("http://own.example"), 9000).CreateRESTClient().Url;
        // Reset before the comparisons: a failing QCOMPARE returns at once and would leave the
        // test ports to later rows.
        LumoServerEndpoints::SetTestPorts(0, 0);
        QCOMPARE(built, url);
        QCOMPARE(page, changePassword);
        QCOMPARE(own, QStringLiteral("http://own.example:9000/"));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLumoBaseClientAddress)
#include "tst_LumoBaseClientAddress.moc"
