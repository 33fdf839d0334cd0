/*
 * Settles host, port and base path once, in the constructor, then turns each call into one Send
 * followed by a reading of the reply. Get and Post pass the reply to ReadReply, which calls back
 * into the error handlers here for status 299; GetRaw skips that step and leaves the status to its
 * caller. Post writes the token into the request before the request is serialized, so that order
 * matters.
 */
#include "core/transport/client/LumoBaseClient.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/text/LumoDataUtils.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"

#include <QRegularExpression>

namespace {

const QString kDefaultBaseURL = QStringLiteral("/Server/LumoWebServer.dll/");

// The first non-empty source wins, and usability is not checked here. A given address that cannot
// be parsed therefore leads to the fallback setting in ResolveAddress, not to LastServer or the
// registry.
QString ConfiguredAddress(const QString& AServerAddress) {
    if (!AServerAddress.isEmpty()) {
        return AServerAddress;
    }
    const QString last = TLumoSessionManager::Instance()->LastServer();
    if (!last.isEmpty()) {
        return last;
    }
    return platform::registry::ReadString(platform::registry::RootKey::LocalMachine,
                                          QString::fromLatin1(platform::registry::kLumoKey), QStringLiteral("Server"))
        .value_or(QString());
}

} // namespace

TLumoBaseClient::TLumoBaseClient(const QString& AServerAddress, const QString& ABaseURL)
    : TLumoRestClient(ResolveAddress(AServerAddress, ABaseURL), "application/x-www-form-urlencoded", "Access-Token") {}

// Static because it runs in the constructor's initializer list, before the base class exists. An
// address without a path, such as "srv:81", keeps its host and port and takes only the base path
// from the fallback.
TLumoRestClient::TAddress TLumoBaseClient::ResolveAddress(const QString& AServerAddress, const QString& ABaseURL) {
    TAddress a;
    const QString fallbackBase = ABaseURL.isEmpty() ? kDefaultBaseURL : ABaseURL;
    if (!ParseServerAddress(ConfiguredAddress(AServerAddress), a.ServerHost, a.BaseURL, a.ServerPort)) {
        a.ServerHost = platform::config::Value(platform::config::kOlderApiFallbackServer);
        a.ServerPort = 80;
        a.BaseURL = fallbackBase;
    } else if (a.BaseURL.isEmpty()) {
        a.BaseURL = fallbackBase;
    }
    return a;
}

bool TLumoBaseClient::ParseServerAddress(const QString& AServerAddress, QString& AHost, QString& ABaseURL,
                                         quint16& APort) {
    static const QRegularExpression anyScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression webScheme(QStringLiteral("^(https?)://"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    AHost.clear();
    ABaseURL.clear();
    APort = 0;

    // Only a leading scheme is taken off; the same letters later in the path stay.
    const auto scheme = webScheme.match(AServerAddress);
    if (!scheme.hasMatch() && anyScheme.match(AServerAddress).hasMatch()) {
        return false;
    }
    const QString schemeName = scheme.hasMatch() ? scheme.captured(1).toLower() : QString();
    // Without a scheme the captured length is 0, so the whole address is kept.
    const QString rest = AServerAddress.mid(scheme.capturedLength());

    const qsizetype colon = rest.indexOf(':');
    const qsizetype slash = rest.indexOf('/');
    // A colon counts as the port mark only before the first slash: "srv/a:b" has no port, and its
    // path is "/a:b/".
    const bool hasPort = colon >= 0 && (slash < 0 || colon < slash);
    const qsizetype hostEnd = hasPort ? colon : (slash < 0 ? rest.size() : slash);
    const QString host = rest.left(hostEnd);
    // For "h:81/x" the colon is at 1 and the slash at 4, so the length is 2 and the text "81";
    // without a slash, -1 takes everything to the end.
    const QString portText = hasPort ? rest.mid(colon + 1, slash < 0 ? -1 : slash - colon - 1) : QString();
    if (host.isEmpty() || (hasPort && !digits.match(portText).hasMatch())) {
        return false;
    }
    // At most five digits get this far, so the conversion cannot overflow; the range check must
    // still come before the narrowing to quint16, since 99999 would pass the pattern.
    const uint port = hasPort ? portText.toUInt() : (schemeName == QLatin1String("https") ? 443 : 80);
    if (port == 0 || port > 65535) {
        return false;
    }
    AHost = schemeName.isEmpty() ? host : schemeName + QStringLiteral("://") + host;
    APort = quint16(port);
    if (slash >= 0) {
        ABaseURL = rest.mid(slash);
        if (!ABaseURL.endsWith('/')) {
            ABaseURL += '/';
        }
    }
    return true;
}

void TLumoBaseClient::Get(const QString& APath, TLumoBaseData& AResponse) {
    ReadReply(Send("GET", APath), AResponse, false);
}

// AData is replaced whatever the status, so on False it holds the body of the failed reply. Status
// 299 does not reach the error handlers or the exception hook from here.
bool TLumoBaseClient::GetRaw(const QString& APath, QByteArray& AData) {
    const platform::THttpResponse reply = Send("GET", APath);
    AData = reply.Body;
    return reply.Status == 200;
}

// The token is fetched once and used for both body and header, so the two cannot differ. An AToken
// that is present but empty is used as it is; only an absent one falls back to the session.
void TLumoBaseClient::Post(const QString& APath, TLumoBaseRequest& ARequest, TLumoBaseData& AResponse,
                           const std::optional<QString>& AToken) {
    const QString token = AToken ? *AToken : SessionToken();
    ARequest.SetToken(token);
    ReadReply(Send("POST", APath, TLumoDataUtils::SaveDataObjectToJsonData(ARequest), token), AResponse, true);
}

void TLumoBaseClient::HandleGetError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebBase64, false);
}

void TLumoBaseClient::HandlePostError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebBase64, true);
}
