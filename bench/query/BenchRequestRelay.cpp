/*
 * Passes each request on to the target port and hands the answer back, while the loopback server
 * keeps the requests for later reading. Forward runs on the server's threads and uses only the
 * fixed target port, so calls share no changing state here.
 */
#include "bench/query/BenchRequestRelay.h"

#include "platform/http/HttpClient.h"

#include <exception>

TBenchRequestRelay::TBenchRequestRelay(quint16 ATargetPort) : FTargetPort(ATargetPort) {
    FServer.SetHandler([this](const TRecordedRequest& ARequest) { return Forward(ARequest); });
}

QList<TRecordedRequest> TBenchRequestRelay::Requests(const QByteArray& APath) const {
    QList<TRecordedRequest> kept;
    for (const TRecordedRequest& request : FServer.Requests())
        if (request.Path.endsWith(APath))
            kept.append(request);
    return kept;
}

TScriptedReply TBenchRequestRelay::Forward(const TRecordedRequest& ARequest) const {
    platform::THttpRequest request;
    request.Method = ARequest.Method;
    // The target is filled in last, so a percent escape in it, such as %20, is not taken for a
    // place marker.
    request.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(FTargetPort).arg(QString::fromLatin1(ARequest.Target));
    // Host names the relay's port, and Content-Length belongs to the message as received, so
    // neither is copied.
    for (const auto& [name, value] : ARequest.Headers)
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            request.Headers.append({name, value});
    request.OnlyGivenHeaders = true;
    request.Body = ARequest.Body;
    // The relay's own threads call this: nothing may leave it.
    try {
        const platform::THttpResponse response = platform::THttpClient::Send(request);
        TScriptedReply reply = TScriptedReply::Raw(response.Status, response.Body);
        reply.ContentType = response.Header("Content-Type");
        return reply;
    } catch (const std::exception&) {
        return TScriptedReply::Raw(502);
    }
}
