#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A loopback server on 127.0.0.1 with a free port that answers every connection with the same
// raw bytes, status line and headers included, a few bytes at a time with a pause before each
// step: the tool for a server that trickles its status and header lines, which an HTTP library
// server never does.
//
//     TTrickleHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 1, 100);
//
// Or the reply in pieces of its own, each sent whole after the pause: a head at once, then a
// pause, then the body.
class TTrickleHttpServer {
public:
    TTrickleHttpServer(const QByteArray& reply, int bytesPerStep, int stepIntervalMs);
    TTrickleHttpServer(QList<QByteArray> pieces, int pauseMs);
    ~TTrickleHttpServer();
    TTrickleHttpServer(const TTrickleHttpServer&) = delete;
    TTrickleHttpServer& operator=(const TTrickleHttpServer&) = delete;

    QString Url(const QString& path = {}) const; // "http://127.0.0.1:<port>" + path

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
