#pragma once

#include <QString>

// Where the client finds its servers: the current API server (scheme and host from the settings,
// port 8082), which every manager of the current API uses unless given an address of its own,
// and the single sign-on server (scheme and host from the settings, port 7781).
namespace LumoServerEndpoints {

inline constexpr int CurrentApiServerPort = 8082;
inline constexpr int SignOnServerPort = 7781;

// Scheme and host of the current API server and its port.
QString CurrentApiServer();
int CurrentApiPort();
// Scheme and host of the sign-on server and its port.
QString SignOnServer();
int SignOnPort();
// Scheme and host of the change-password page's server (setting "ChangePasswordServer", else
// the sign-on server), port 7781, path "/bpm/horizon/login/applyChangePwd.jsp".
QString ChangePasswordUrl();

// Test hook: points the current API and the sign-on server at loopback servers (host
// "http://127.0.0.1"); a port of 0 returns that server to the settings.
void SetTestPorts(int apiPort, int signOnPort);

} // namespace LumoServerEndpoints
