#pragma once

// A relay on 127.0.0.1 in front of a server on another local port, keeping each request as the
// client sent it (method, target, headers with the token, body): the page benchmark records the
// requests the card query frame sends, to send the very same ones with the HTTP client alone.

#include "tools/loopback/LoopbackHttpServer.h"

class TBenchRequestRelay {
public:
    explicit TBenchRequestRelay(quint16 ATargetPort);

    QString Url() const { return FServer.Url(); }
    // The requests for APath, oldest first.
    QList<TRecordedRequest> Requests(const QByteArray& APath) const;

private:
    TScriptedReply Forward(const TRecordedRequest& ARequest) const;

    quint16 FTargetPort;
    TLoopbackHttpServer FServer; // last: it stops serving before the rest goes
};
