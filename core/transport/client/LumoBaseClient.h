#pragma once

#include "core/transport/client/LumoRestClient.h"

#include <optional>

// Base of every manager of the older server API (paths beginning "data/" and "user/"). Bodies
// are transport text sent as "application/x-www-form-urlencoded"; the access token travels in
// the header "Access-Token" and, on a POST, in the request's Token; every error body is Base64.
class TLumoBaseClient : public TLumoRestClient {
public:
    // The address is AServerAddress, else the session's LastServer (the host's "WebServerUrl"),
    // else the per-machine registry value "Server". A usable address gives host, port and base
    // path (ABaseURL is then used only when the address has no path); otherwise the older API
    // fallback setting, port 80 and ABaseURL or "/Server/LumoWebServer.dll/".
    explicit TLumoBaseClient(const QString& AServerAddress = {}, const QString& ABaseURL = {});

    // Splits [scheme://]host[:port][/path]. The scheme ("http" or "https", in any case) is kept
    // in front of the host in lower case; the port must be a decimal number from 1 to 65535 and
    // is 80 (443 for https) when absent; the base path ends with "/" and is empty when the
    // address has none. False for an address that is not usable (empty host, bad port, another
    // scheme).
    static bool ParseServerAddress(const QString& AServerAddress, QString& AHost, QString& ABaseURL, quint16& APort);

protected:
    void Get(const QString& APath, TLumoBaseData& AResponse);
    // Reply body bytes exactly as they came; True for status 200, False for any other status
    // (no exception for the status; failures below HTTP still raise).
    bool GetRaw(const QString& APath, QByteArray& AData);
    // Copies the access token (AToken, else the session's) into ARequest's Token, then posts as
    // the current client does, with the same token in the header.
    void Post(const QString& APath, TLumoBaseRequest& ARequest, TLumoBaseData& AResponse,
              const std::optional<QString>& AToken = std::nullopt);

    void HandleGetError(const platform::THttpResponse& AReply) override;
    void HandlePostError(const platform::THttpResponse& AReply) override;

private:
    static TAddress ResolveAddress(const QString& AServerAddress, const QString& ABaseURL);
};
