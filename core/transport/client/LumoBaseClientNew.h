#pragma once

#include "core/transport/client/LumoRestClient.h"

#include <QByteArrayView>

#include <functional>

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
    // Whether a sign-in reply, read into its response object, holds a session: empty when it does,
    // else why not (for the event log). Gets the reply's JSON text.
    using TSignInCheck = std::function<QString(QByteArrayView AJson)>;
    // Post for the sign-in operations. A status-200 reply counts only when it is transport text of
    // an object, reads into AResponse without error and passes ACheck; anything else (a proxy's
    // page, a cut reply, values of the wrong kinds, no usable token) is a failed sign-in and raises
    // ELumoException "登录失败：服务器返回的数据无法识别", where any other operation would read
    // what it can. A user must never be signed in with no session.
    void PostSignIn(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse,
                    const TSignInCheck& ACheck);

    void HandleGetError(const platform::THttpResponse& AReply) override;
    void HandlePostError(const platform::THttpResponse& AReply) override;
};
