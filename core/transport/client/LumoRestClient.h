#pragma once

#include "core/model/LumoDataIntfs.h"
#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What both base clients share: the three address fields, building the URL, sending one request
// with the token header, and turning the reply into the response object or an exception.
// Every call is independent: a fresh HTTP transfer, nothing kept between calls. Failures below
// HTTP leave as platform::EHttpError; server failures as ELumoException.
class TLumoRestClient {
public:
    virtual ~TLumoRestClient() = default;

    const QString& BaseURL() const { return FBaseURL; }
    const QString& ServerHost() const { return FServerHost; }
    quint16 ServerPort() const { return FServerPort; }
    // The client as a JSON object (its three fields).
    QJsonObject ToJson() const;

    // The URL of one call: the host's scheme (any case, "http" when it has none), "://", the host
    // without its scheme, ":", the port, then AResource as it stands.
    static QString BuildUrl(const QString& AHost, quint16 APort, const QString& AResource);

protected:
    struct TAddress {
        QString ServerHost;
        quint16 ServerPort = 0;
        QString BaseURL;
    };
    TLumoRestClient(TAddress AAddress, QByteArray AContentType, QByteArray ATokenHeader);

    // A new HTTP request for host and port with the client's content type and "Accept".
    platform::THttpRequest CreateRESTClient() const;
    // Sends base path + APath with the token header: AToken where the caller gives one (a call
    // made off the UI thread, which never reads the session), else the session's access token
    // read now; returns the reply whatever its status.
    platform::THttpResponse Send(const QByteArray& AMethod, const QString& APath, const QByteArray& ABody = {},
                                 const std::optional<QString>& AToken = std::nullopt) const;
    // Status 200 fills AResponse; 299 runs the method's error handler; any other raises
    // "Connect Failed". The reply is used up: its body is decoded over its own bytes, so a large
    // reply is never held beside a decoded copy of itself.
    void ReadReply(platform::THttpResponse AReply, TLumoBaseData& AResponse, bool APost);

    // Turn a status-299 reply into an exception; they always raise.
    virtual void HandleGetError(const platform::THttpResponse& AReply) = 0;
    virtual void HandlePostError(const platform::THttpResponse& AReply) = 0;

    enum TErrorBody { ebBase64, ebPlainJson };
    // Reads the error object, reports the failure to the exception hook, and raises: with the
    // server's message as text and its code as ExceptCode when AWithCode, else with the text
    // "错误代码：%s, 错误消息：%s"; "未知错误" for an empty body.
    [[noreturn]] static void RaiseServerError(const platform::THttpResponse& AReply, TErrorBody AForm, bool AWithCode);

    static QString SessionToken();

private:
    QString FBaseURL;
    QString FServerHost;
    quint16 FServerPort;
    QByteArray FContentType;
    QByteArray FTokenHeader;
};
