#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QString>

#include <functional>
#include <memory>

// The front of the plain-HTTP loopback server: it accepts the client's connections, reads each
// request as raw bytes (request line, headers in arrival order with empty values kept and
// nothing decoded, body by Content-Length), reports it, and relays it unchanged to the
// cpp-httplib server behind it, relaying the answer back.
//
// One local client can neither stall nor exhaust it: a head or body past its bound is answered
// 413 (a Content-Length that is not a plain decimal number 400, a body without one 411) and the
// connection closed; a connection that sends nothing for the idle time is closed; at most
// MaxConnections are served at once, and a new one beyond that takes the place of the longest
// idle one (or is answered 503 when none is idle); finished connections are joined as new ones
// come; "Connection: close" (and HTTP/1.0 without keep-alive) ends the connection after the answer.
class TRawHttpTap {
public:
    struct TLimits {
        qint64 MaxHeadBytes = 64 * 1024;
        qint64 MaxBodyBytes = 64 * 1024 * 1024;
        int IdleTimeoutMs = 30000;
        int MaxConnections = 64;
    };
    // Called with the raw request and the local port of the relay's connection to the server
    // behind, which that server sees as the request's remote port.
    using TOnRequest = std::function<void(const TRecordedRequest&, int relayPort)>;

    TRawHttpTap(const QString& bindHost, quint16 port, int upstreamPort, TOnRequest onRequest, TLimits limits);
    ~TRawHttpTap();
    TRawHttpTap(const TRawHttpTap&) = delete;
    TRawHttpTap& operator=(const TRawHttpTap&) = delete;

    quint16 Port() const;
    // Connections being served now (for tests).
    int OpenConnections() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
