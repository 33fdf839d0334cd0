#pragma once

#include "platform/http/HttpClient.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

// A relay on 127.0.0.1 between the client and a server on another local port: each request goes
// on as the client sent it (method, target, headers, body) and each reply comes back as the
// server sent it (status, content type, body). Both are kept: a test that drives the client's
// own managers judges the very bytes a manager read, and a benchmark sends the very requests the
// client sent again without it. A server that cannot be reached is answered with status 502 and
// kept as such.
class TReplyRelay {
public:
    struct TExchange {
        QByteArray Method;
        QByteArray Path; // the raw path, as the client sent it
        int Status = 0;
        QByteArray Body;
    };

    explicit TReplyRelay(quint16 ATargetPort);

    quint16 Port() const { return FServer.Port(); }
    QString Url() const { return FServer.Url(); }
    // The exchanges since the last Clear, oldest first.
    QList<TExchange> Exchanges() const;
    void Clear();
    // Every request whose path ends in APathEnd as it came (headers and all), oldest first.
    QList<TRecordedRequest> Requests(const QByteArray& APathEnd) const;
    // ARequest as the HTTP client sends it again to the server on APort: the client's headers as
    // they came and nothing libcurl would add; what HTTP itself needs is made anew.
    static platform::THttpRequest ToHttpRequest(const TRecordedRequest& ARequest, quint16 APort);

private:
    TScriptedReply Forward(const TRecordedRequest& ARequest);

    quint16 FTargetPort;
    mutable QMutex FLock;
    QList<TExchange> FExchanges;
    TLoopbackHttpServer FServer; // last: it stops serving before the rest goes
};
