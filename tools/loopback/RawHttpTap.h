#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QString>

#include <functional>
#include <memory>

// The front of the plain-HTTP loopback server: it accepts the client's connections, reads each
// request as raw bytes (request line, headers in arrival order with empty values kept and
// nothing decoded, body by Content-Length), reports it, and relays it unchanged to the
// cpp-httplib server behind it, relaying the answer back.
class TRawHttpTap {
public:
    // Called with the raw request and the local port of the relay's connection to the server
    // behind, which that server sees as the request's remote port.
    using TOnRequest = std::function<void(const TRecordedRequest&, int relayPort)>;

    TRawHttpTap(const QString& bindHost, quint16 port, int upstreamPort, TOnRequest onRequest);
    ~TRawHttpTap();
    TRawHttpTap(const TRawHttpTap&) = delete;
    TRawHttpTap& operator=(const TRawHttpTap&) = delete;

    quint16 Port() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
