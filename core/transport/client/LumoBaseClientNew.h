#pragma once

#include "core/transport/client/LumoRestClient.h"

// Base of every manager of the current server API (paths beginning "api/v1/"). Bodies are
// transport text; the access token travels in the header "Authorization-basic"; a status-299
// error body is Base64 JSON after a GET and plain UTF-8 JSON after a POST.
class TLumoBaseNewClient : public TLumoRestClient {
public:
    // Host: AServerAddress, or the current API server (LumoServerEndpoints) when empty; port:
    // AServerPort, or the current API port when 0; base path: ABaseURL, or "/" when empty.
    // Managers pass nothing.
    explicit TLumoBaseNewClient(const QString& AServerAddress = {}, int AServerPort = 0, const QString& ABaseURL = {});

protected:
    // GET base path + APath into AResponse.
    void Get(const QString& APath, TLumoBaseData& AResponse);
    // POST of ARequest's transport text to base path + APath, the reply into AResponse.
    // ARequest's Token is left as it is (empty): the token travels in the header.
    void Post(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse);
    // Post for the sign-in operations: a status-200 reply that is not transport text of an object
    // (a proxy's page, a cut reply) is a failed sign-in and raises ELumoException, where any other
    // operation would read it as an empty reply. A user must never be signed in with no session.
    void PostSignIn(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse);

    void HandleGetError(const platform::THttpResponse& AReply) override;
    void HandlePostError(const platform::THttpResponse& AReply) override;
};
