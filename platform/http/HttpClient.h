#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request. Time-outs are in milliseconds; the defaults come from
// THttpClient::DefaultConnectTimeoutMs()/DefaultReadTimeoutMs() at construction.
struct THttpRequest {
    THttpRequest();

    QByteArray Method = "GET";
    QString Url;
    THttpHeaders Headers;
    QByteArray Body;
    int ConnectTimeoutMs;
    // Longest wait with no byte moving in either direction once connected.
    int ReadTimeoutMs;
    // Extra trust anchors (PEM file) used instead of the machine's trusted roots; empty for the
    // machine's roots. Peer certificate and host name are verified in either case.
    QString CaFile;
};

struct THttpResponse {
    int Status = 0;
    THttpHeaders Headers;
    QByteArray Body;

    // The first value of the header `name` (compared without regard to case), empty when absent.
    QByteArray Header(const QByteArray& name) const;
};

// A failure below HTTP: name resolution, refused connection, time-out, TLS, broken connection.
class EHttpError : public Exception {
public:
    enum TKind { hekConnect, hekResolve, hekConnectTimeout, hekReadTimeout, hekTls, hekBadRequest, hekTransfer };

    EHttpError(TKind kind, QString message) : Exception(std::move(message)), FKind(kind) {}
    QString ClassName() const override { return QStringLiteral("EHttpError"); }
    TKind Kind() const { return FKind; }

private:
    TKind FKind;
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
    // Changes the defaults of requests built afterwards (30000 and 1800000 ms at start);
    // meant for tests, which cannot wait half an hour for a read time-out.
    static void SetDefaultTimeouts(int connectTimeoutMs, int readTimeoutMs);
    static void ResetDefaultTimeouts();
};

} // namespace platform
