/*
 * Carries one call from address to result: BuildUrl forms the URL, CreateRESTClient adds the fixed
 * headers, Send adds method, path, token and body, and ReadReply judges the status. For status 299
 * control passes to the derived class's handler, which can use RaiseServerError to read the error
 * object, report it and throw. The object's fields are set in the constructor and only read
 * afterwards.
 */
#include "core/transport/client/LumoRestClient.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoExceptionHook.h"
#include "core/transport/text/LumoDataUtils.h"
#include "core/vocabulary/LumoTypes.h"

#include <QRegularExpression>

namespace {

const QString kConnectFailed = QStringLiteral("Connect Failed");
const QString kUnknownError = QStringLiteral("未知错误");
const QString kServerErrorFormat = QStringLiteral("错误代码：%1, 错误消息：%2");

} // namespace

TLumoRestClient::TLumoRestClient(TAddress AAddress, QByteArray AContentType, QByteArray ATokenHeader)
    : FBaseURL(std::move(AAddress.BaseURL)), FServerHost(std::move(AAddress.ServerHost)),
      FServerPort(AAddress.ServerPort), FContentType(std::move(AContentType)), FTokenHeader(std::move(ATokenHeader)) {}

QJsonObject TLumoRestClient::ToJson() const {
    return {{"BaseURL", FBaseURL}, {"ServerHost", FServerHost}, {"ServerPort", int(FServerPort)}};
}

QString TLumoRestClient::BuildUrl(const QString& AHost, quint16 APort, const QString& AResource) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto match = scheme.match(AHost);
    const QString name = match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("http");
    const QString host = match.hasMatch() ? AHost.mid(match.capturedLength()) : AHost;
    // Joined as they are: a "%" in the address must not be taken for a placeholder.
    return name + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(APort) + AResource;
}

// The URL stops at the base path, and Send appends APath without adding a separator, so one of the
// two must supply the "/".
platform::THttpRequest TLumoRestClient::CreateRESTClient() const {
    platform::THttpRequest request;
    request.Url = BuildUrl(FServerHost, FServerPort, FBaseURL);
    request.Headers = {{"Accept", "application/json"}, {"Content-Type", FContentType}};
    return request;
}

platform::THttpResponse TLumoRestClient::Send(const QByteArray& AMethod, const QString& APath, const QByteArray& ABody,
                                              const std::optional<QString>& AToken) const {
    platform::THttpRequest request = CreateRESTClient();
    request.Method = AMethod;
    request.Url += APath;
    // SessionToken is called only when AToken is absent, which keeps the session untouched for
    // callers that bring their own token. The header is added even when the token is empty.
    request.Headers.append({FTokenHeader, (AToken ? *AToken : SessionToken()).toUtf8()});
    request.Body = ABody;
    return platform::THttpClient::Send(request);
}

void TLumoRestClient::ReadReply(platform::THttpResponse AReply, TLumoBaseData& AResponse, bool APost) {
    if (AReply.Status == 200) {
        // The body is moved out of the by-value parameter, so a caller that passes a temporary
        // reply has no copy made of it.
        TLumoDataUtils::LoadDataObjectFromJsonData(AResponse, std::move(AReply.Body));
        return;
    }
    if (AReply.Status == 299) {
        if (APost) {
            HandlePostError(AReply);
        } else {
            HandleGetError(AReply);
        }
        throw ELumoException(kUnknownError); // a handler that did not raise
    }
    // Any other status, redirects included (they are not followed, so the token is never sent on).
    throw ELumoException(kConnectFailed);
}

// The hook is told before the throw, since nothing after it would run. Only an empty body is
// reported as fatal; an unreadable one counts as a normal failure with empty code and message.
void TLumoRestClient::RaiseServerError(const platform::THttpResponse& AReply, TErrorBody AForm, bool AWithCode) {
    if (AReply.Body.isEmpty()) {
        TLumoExceptionHook::Report(kUnknownError, true);
        throw ELumoException(kUnknownError);
    }
    TLumoBaseException error;
    try {
        if (AForm == ebPlainJson) {
            TLumoDataUtils::LoadExceptionFromJsonDataEx(&error, QByteArrayView(AReply.Body));
        } else {
            TLumoDataUtils::LoadExceptionFromJsonData(&error, QByteArrayView(AReply.Body));
        }
    } catch (const std::exception&) {
        // An error body that cannot be read leaves code and message empty.
        error.Setcode(QString());
        error.Setmessage(QString());
    }
    // Both values go in with one arg call, so a "%2" inside the server's code is not taken for the
    // message's placeholder. Code "E5" and message "x" give "错误代码：E5, 错误消息：x". The hook gets this
    // text even when the exception carries code and message separately.
    const QString text = kServerErrorFormat.arg(error.code(), error.message());
    TLumoExceptionHook::Report(text, false);
    if (AWithCode) {
        throw ELumoException(error.code(), error.message());
    }
    throw ELumoException(text);
}

QString TLumoRestClient::SessionToken() { return TLumoSessionManager::Instance()->AccessToken(); }
