#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A loopback HTTP server on 127.0.0.1 with a free port that answers every request with a reply
// generated as it is sent: a large body that the server never holds in memory, an endless one,
// or a slow trickle. It is the tool for client tests of bounds and stalls; the scripted replies
// of TLoopbackHttpServer are held whole.
//
//     TStreamingHttpServer server({.TotalBytes = 200 << 20});
//     THttpClient::Send(request for server.Url("/big"));
class TStreamingHttpServer {
public:
    struct TOptions {
        int Status = 200;
        qint64 TotalBytes = 0;      // body length; below 0: endless (chunked, never ends)
        bool DeclareLength = true;  // send Content-Length (ignored for an endless body)
        int ChunkBytes = 64 * 1024; // bytes written at a time
        int ChunkIntervalMs = 0;    // pause before each chunk
        char Fill = 'x';            // the byte the body is made of
    };

    TStreamingHttpServer();
    explicit TStreamingHttpServer(TOptions options);
    ~TStreamingHttpServer();
    TStreamingHttpServer(const TStreamingHttpServer&) = delete;
    TStreamingHttpServer& operator=(const TStreamingHttpServer&) = delete;

    quint16 Port() const;
    QString Url(const QString& path = {}) const; // "http://127.0.0.1:<port>" + path
    // Body bytes handed to the connection so far, over all requests.
    qint64 BytesSent() const;
    // Whether a transfer ended because the client went away before the body was complete.
    bool ClientLeftEarly() const;
    // Waits until a transfer is over (complete or abandoned by the client).
    bool WaitForTransferEnd(int timeoutMs = 5000) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
