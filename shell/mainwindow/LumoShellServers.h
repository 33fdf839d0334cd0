#pragma once

#include <QString>

#include <memory>

namespace LumoUserManagerNew {
class TLumoUserManager;
}
namespace LumoFormApplyManagerNew {
class TLumoFormApplyNewManager;
}

// The servers the main window talks to itself: the sign-in manager, the application manager of
// the in-box badge and the single sign-on server (scheme and host from the settings, port 7781).
namespace LumoShellServers {

inline constexpr int SignOnServerPort = 7781;

// The process-wide sign-in manager (LumoUserManagerNew::TLumoUserManager::Instance()), or the
// one on the test address.
LumoUserManagerNew::TLumoUserManager& UserManager();
// A new application manager on the current API server.
std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> NewFormApplyManager();
// Scheme and host of the sign-on server and its port.
QString SignOnServer();
int SignOnPort();
// Scheme and host of the change-password page's server (setting "ChangePasswordServer", else
// the sign-on server), port 7781, path "/bpm/horizon/login/applyChangePwd.jsp".
QString ChangePasswordUrl();

// Test hook: points the shell's calls at loopback servers (host "http://127.0.0.1"); a port
// of 0 returns to the settings.
void SetTestPorts(int currentApiPort, int signOnPort);

} // namespace LumoShellServers
