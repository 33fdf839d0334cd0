#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/ExceptionDetail.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request. Time-outs are in milliseconds; the defaults of every bound come from
// THttpClient's Default...() at construction.
struct THttpRequest {
    THttpRequest();

    QByteArray Method = "GET";
    QString Url;
    THttpHeaders Headers;
    QByteArray Body;
    int ConnectTimeoutMs;
    // Longest wait with no byte moving in either direction once connected.
    int ReadTimeoutMs;
    // While the reply is coming (from its first byte to the end of the head, and from the first
    // byte after the head on), fewer than LowSpeedBytesPerSecond on average over the last
    // LowSpeedWindowMs (status line, headers and body, pauses included) end the transfer with the
    // read time-out's error: a trickle never restarts the wait for ever. Silence before the first
    // byte and after a complete head, before anything follows it, is left to ReadTimeoutMs. 0 in
    // either switches the check off.
    int LowSpeedBytesPerSecond;
    int LowSpeedWindowMs;
    // Largest reply (headers and body together) taken in; a longer one is refused. 0 (or less):
    // the default bound of 1 GiB; there is no unbounded reply.
    qint64 MaxReplyBytes;
    // Extra trust anchors (PEM file) used instead of the machine's trusted roots; empty for the
    // machine's roots. Peer certificate and host name are verified in either case.
    QString CaFile;
    // True: the request carries the headers above and what HTTP itself needs (Host,
    // Content-Length), nothing libcurl would add of its own (Accept).
    bool OnlyGivenHeaders = false;
};

struct THttpResponse {
    int Status = 0;
    THttpHeaders Headers;
    QByteArray Body;

    // The first value of the header `name` (compared without regard to case), empty when absent.
    QByteArray Header(const QByteArray& name) const;
};

// A failure below HTTP: name resolution, refused connection, time-out, TLS, broken connection, a
// reply over its bound. Message() is what the user is shown ("Connect Failed", or for a reply
// over its bound a Chinese text naming the bound); Detail() says what happened with which server,
// for the event log.
class EHttpError : public Exception, public IExceptionDetail {
public:
    enum TKind {
        hekConnect,
        hekResolve,
        hekConnectTimeout,
        hekReadTimeout,
        hekTls,
        hekBadRequest,
        hekTransfer,
        hekTooLarge
    };

    EHttpError(TKind kind, QString message) : Exception(std::move(message)), FKind(kind), FDetail(Message()) {}
    EHttpError(TKind kind, QString message, QString detail)
        : Exception(std::move(message)), FKind(kind), FDetail(std::move(detail)) {}
    QString ClassName() const override { return QStringLiteral("EHttpError"); }
    QString Detail() const override { return FDetail; }
    TKind Kind() const { return FKind; }

private:
    TKind FKind;
    QString FDetail;
};

// Synchronous HTTP over libcurl. Every Send uses a fresh easy handle, so no connection, cookie
// or session outlives a call. Redirects are never followed (a 3xx is returned as it came), no
// compression is asked for, no "Expect:" header is sent, no proxy is used, and for https the
// peer certificate and the host name are always verified.
class THttpClient {
public:
    static THttpResponse Send(const THttpRequest& request);

    static int DefaultConnectTimeoutMs();
    static int DefaultReadTimeoutMs();
    // The settings "HttpLowSpeedBytesPerSecond" (10) and "HttpLowSpeedSeconds" (60), and
    // "HttpMaxReplyBytes" (1 GiB; 0 counts as 1 GiB), unless a test changed them.
    static int DefaultLowSpeedBytesPerSecond();
    static int DefaultLowSpeedWindowMs();
    static qint64 DefaultMaxReplyBytes();
    // Change the defaults of requests built afterwards (30000 and 1800000 ms at start); meant
    // for tests, which cannot wait half an hour for a read time-out or a minute for a trickle.
    static void SetDefaultTimeouts(int connectTimeoutMs, int readTimeoutMs);
    static void SetDefaultLowSpeed(int bytesPerSecond, int windowMs);
    static void SetDefaultMaxReplyBytes(qint64 maxReplyBytes);
    // Undoes every Set...() above.
    static void ResetDefaultTimeouts();
};

} // namespace platform
