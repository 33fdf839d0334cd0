/*
 * Answers where each server is, asking the settings on every call unless a test port is set. A
 * non-zero test port switches both host and port of its server, so each pair of functions tests
 * the same variable.
 */
#include "core/transport/client/LumoServerEndpoints.h"

#include "core/transport/client/LumoRestClient.h"
#include "platform/settings/Config.h"

#include <atomic>

namespace {
std::atomic<int> GTestApiPort = 0;
std::atomic<int> GTestSignOnPort = 0;
const QString LoopbackHost = QStringLiteral("http://127.0.0.1");
} // namespace

namespace LumoServerEndpoints {

QString CurrentApiServer() {
    return GTestApiPort ? LoopbackHost : platform::config::Value(platform::config::kCurrentApiServer);
}

int CurrentApiPort() { return GTestApiPort ? GTestApiPort.load() : CurrentApiServerPort; }

QString SignOnServer() {
    return GTestSignOnPort ? LoopbackHost
                           : platform::config::Value(QString::fromLatin1(platform::config::kSignOnServer));
}

int SignOnPort() { return GTestSignOnPort ? GTestSignOnPort.load() : SignOnServerPort; }

// The setting replaces only the host; the port is SignOnPort() in either case.
QString ChangePasswordUrl() {
    QString server = platform::config::Value(QStringLiteral("ChangePasswordServer"));
    if (server.isEmpty())
        server = SignOnServer();
    return TLumoRestClient::BuildUrl(server, quint16(SignOnPort()),
                                     QStringLiteral("/bpm/horizon/login/applyChangePwd.jsp"));
}

// Call it before building clients: a client copies host and port in its constructor and keeps them
// after a later change.
void SetTestPorts(int apiPort, int signOnPort) {
    GTestApiPort = apiPort;
    GTestSignOnPort = signOnPort;
}

} // namespace LumoServerEndpoints
