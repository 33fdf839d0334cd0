#pragma once

#include "tools/loopback/ByteBudget.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QString>

#include <functional>
#include <memory>

// The plain-HTTP loopback server: it accepts the client's connections, reads each request as raw
// bytes (request line, headers in arrival order with empty values kept and nothing decoded, body
// by Content-Length, held once), hands it to the caller on the connection's thread and writes the
// caller's answer.
//
// It speaks HTTP/1.0 and 1.1 as a client on this machine does: keep-alive with pipelined
// requests, "Connection: close" (and HTTP/1.0 without keep-alive) ending the connection after
// the answer, "Expect: 100-continue" answered with an interim 100 before the body is read. One
// local client can neither stall nor exhaust it (TLoopbackLimits): a head that is not HTTP (a
// header line without a name and a colon right after it, a bare CR or LF, a folded line) is
// answered 400, a Content-Length that is not a plain decimal number 400, a body without one 411,
// a head or body past its bound 413, a head or body that takes too long or falls silent 408, a
// body that would take the in-flight bound past its limit 503; each of these closes the
// connection. A connection that sends nothing for the idle time is closed; at most
// MaxConnections are served at once and MaxConnectionsPerAddress for one client address, and a
// new one beyond that takes the place of the longest idle one (of its own address when that
// address holds its share; one whose client hung up counts as idle), or is answered 503 when none
// is idle (a connection whose client read its answer and went, or hung up before asking, holds
// no place); finished connections are joined as new ones come. A client that cannot get a thread
// of its own (the process is at its limit) is answered 503. Methods other than GET, HEAD, POST,
// PUT, PATCH, DELETE and OPTIONS reach the caller too; the caller decides what they get.
//
// Destroying the server stops it gracefully: it takes no new connection or request at once, lets
// the answers of the requests it has taken go out (for a few seconds at most, however slowly
// their clients read), then closes every connection.
class TRawHttpServer {
public:
    // The answer to one request; an exception becomes 500.
    using TServe = std::function<TScriptedReply(const TRecordedRequest&)>;

    // `budget` is the in-flight bound of the bodies, `replies` that of the answers (a plain body
    // counts here from the answer to its last byte out; a written one is counted by its writer);
    // both outlive the server.
    TRawHttpServer(const QString& bindHost, quint16 port, TServe serve, const TLoopbackLimits& limits,
                   TByteBudget& budget, TByteBudget& replies);
    ~TRawHttpServer();
    TRawHttpServer(const TRawHttpServer&) = delete;
    TRawHttpServer& operator=(const TRawHttpServer&) = delete;

    quint16 Port() const;
    // Connections being served now (for tests).
    int OpenConnections() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
