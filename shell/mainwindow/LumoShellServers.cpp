/*
 * Decides which servers the shell talks to: those of the settings, or loopback ones while test
 * ports are set. The two test ports are independent, one for the user and application managers and
 * one for sign-on, and 0 means that the normal server is used. The functions look at the ports on
 * each call, so SetTestPorts affects later calls but not managers already handed out by
 * NewFormApplyManager.
 */
#include "shell/mainwindow/LumoShellServers.h"

#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/client/LumoRestClient.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "platform/settings/Config.h"

namespace {
int GTestApiPort = 0;
int GTestSignOnPort = 0;
std::unique_ptr<LumoUserManagerNew::TLumoUserManager> GTestUserManager;
const QString LoopbackHost = QStringLiteral("http://127.0.0.1");
} // namespace

namespace LumoShellServers {

LumoUserManagerNew::TLumoUserManager& UserManager() {
    if (GTestApiPort == 0)
        return *LumoUserManagerNew::TLumoUserManager::Instance();
    // Built at first use and then kept, so that callers share one manager as they do with the
    // normal instance.
    if (!GTestUserManager)
        GTestUserManager = std::make_unique<LumoUserManagerNew::TLumoUserManager>(LoopbackHost, GTestApiPort);
    return *GTestUserManager;
}

std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> NewFormApplyManager() {
    if (GTestApiPort == 0)
        return std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>();
    return std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>(LoopbackHost, GTestApiPort);
}

QString SignOnServer() {
    // Host and port both depend on GTestSignOnPort, so they change over together.
    return GTestSignOnPort ? LoopbackHost : platform::config::Value(QString::fromLatin1(platform::config::kSignOnServer));
}

int SignOnPort() {
    return GTestSignOnPort ? GTestSignOnPort : SignOnServerPort;
}

QString ChangePasswordUrl() {
    QString server = platform::config::Value(QStringLiteral("ChangePasswordServer"));
    // The setting replaces only the host; the port is the sign-on port in either case.
    if (server.isEmpty())
        server = SignOnServer();
    return TLumoRestClient::BuildUrl(server, quint16(SignOnPort()), QStringLiteral("/bpm/horizon/login/applyChangePwd.jsp"));
}

void SetTestPorts(int currentApiPort, int signOnPort) {
    GTestApiPort = currentApiPort;
    GTestSignOnPort = signOnPort;
    // The kept manager holds the old port, so it is dropped and built again on demand. References
    // obtained from UserManager() for the old test port are invalid after this.
    GTestUserManager.reset();
}

} // namespace LumoShellServers
