#include "tools/loopback/ReplyRelay.h"

#include <QMutexLocker>

#include <exception>

TReplyRelay::TReplyRelay(quint16 ATargetPort) : FTargetPort(ATargetPort) {
    FServer.SetHandler([this](const TRecordedRequest& ARequest) { return Forward(ARequest); });
}

QList<TReplyRelay::TExchange> TReplyRelay::Exchanges() const {
    QMutexLocker lock(&FLock);
    return FExchanges;
}

// Drops the exchanges only; Requests() reads FServer's own record, which stays.
void TReplyRelay::Clear() {
    QMutexLocker lock(&FLock);
    FExchanges.clear();
}

// Matches by suffix: "/items" keeps "/v1/items" too, and an empty APathEnd keeps all.
QList<TRecordedRequest> TReplyRelay::Requests(const QByteArray& APathEnd) const {
    QList<TRecordedRequest> kept;
    for (const TRecordedRequest& request : FServer.Requests())
        if (request.Path.endsWith(APathEnd))
            kept.append(request);
    return kept;
}

platform::THttpRequest TReplyRelay::ToHttpRequest(const TRecordedRequest& ARequest, quint16 APort) {
    platform::THttpRequest request;
    request.Method = ARequest.Method;
    request.Url = QStringLiteral("http://127.0.0.1:%1").arg(APort) + QString::fromLatin1(ARequest.Target);
    // Host named the relay, not APort; names match in any case, and repeated other headers keep
    // their order.
    for (const auto& [name, value] : ARequest.Headers)
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            request.Headers.append({name, value});
    request.OnlyGivenHeaders = true;
    request.Body = ARequest.Body;
    return request;
}

TScriptedReply TReplyRelay::Forward(const TRecordedRequest& ARequest) {
    const platform::THttpRequest request = ToHttpRequest(ARequest, FTargetPort);
    // Stands when Send throws, so a failed exchange is still recorded, as 502.
    TScriptedReply reply = TScriptedReply::Raw(502);
    // The server's own threads call this: nothing may leave it.
    try {
        const platform::THttpResponse response = platform::THttpClient::Send(request);
        reply = TScriptedReply::Raw(response.Status, response.Body);
        reply.ContentType = response.Header("Content-Type");
    } catch (const std::exception&) {
    }
    // Locked only after Send, so a slow target blocks no reader; entries follow completion order,
    // not arrival.
    QMutexLocker lock(&FLock);
    FExchanges.append({ARequest.Method, ARequest.Path, reply.Status, reply.Body});
    return reply;
}
