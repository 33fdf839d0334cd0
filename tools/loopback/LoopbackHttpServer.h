#pragma once

#include "tools/loopback/ByteBudget.h"
#include "tools/loopback/LoopbackCertificate.h"
#include "tools/loopback/TransportText.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <thread>

// One request as the loopback server received it.
struct TRecordedRequest {
    QByteArray Method;
    QByteArray Target;                            // raw path and query, exactly as on the request line
    QByteArray Path;                              // raw path (the target up to "?")
    QByteArray Query;                             // raw query (after "?"), empty without one
    QList<QPair<QByteArray, QByteArray>> Headers; // in arrival order, values as sent (over TLS: as parsed)
    QByteArray Body;                              // raw bytes

    void SetTarget(const QByteArray& target);        // sets Target, Path and Query
    bool HasHeader(const QByteArray& name) const;    // name without regard to case
    QByteArray Header(const QByteArray& name) const; // first value, empty when absent
    QString QueryItem(const QString& name) const;    // percent-decoded value of a query item
    nlohmann::ordered_json Json() const;             // body read as transport text
    nlohmann::ordered_json PlainJson() const;        // body read as plain JSON
    QString Field(const std::string& key) const;     // JsonValueText(Json()[key])
};

// What the server answers.
struct TScriptedReply {
    // Takes the next bytes of a body as it goes out; false once they can no longer go.
    using TSink = std::function<bool(const char* data, qsizetype size)>;
    // A body made while it is sent, so that a long one is never held whole: Length bytes, known
    // before the first, that Write hands to its sink in order (false when it stopped).
    struct TBodyWriter {
        qint64 Length = 0;
        std::function<bool(const TSink& sink)> Write;
    };

    int Status = 200;
    QByteArray Body; // unless Writer is set
    std::shared_ptr<const TBodyWriter> Writer;
    QByteArray ContentType = "text/html;charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> Headers;
    int DelayMs = 0; // wait before answering (ended early when the server stops)

    qint64 BodyLength() const { return Writer ? Writer->Length : Body.size(); }
    // The body's bytes at once, the writer's too.
    QByteArray WholeBody() const;

    static TScriptedReply Transport(const nlohmann::ordered_json& json, int status = 200);
    static TScriptedReply Raw(int status, const QByteArray& body = {});
    static TScriptedReply Written(int status, TBodyWriter writer);
};

// What the loopback server lets its clients hold, so that no local client can stall or exhaust
// it. A request past a bound is refused at once and its connection closed.
struct TLoopbackLimits {
    qint64 MaxHeadBytes = 64 * 1024;        // request line and headers (413 past it)
    qint64 MaxBodyBytes = 64 * 1024 * 1024; // one body, whatever its content type (413)
    // Bodies held at once over every connection, read or being read (503 for a body that would
    // take more).
    qint64 MaxInFlightBytes = 256 * 1024 * 1024;
    // Answers held at once over every connection, from the handler's answer to its last byte out,
    // so that many clients that read slowly hold a bounded number of bytes: a plain body counts
    // its bytes (503 instead for one that would take more); a written body counts what its writer
    // takes of the server's ReplyBudget() while it is made and sent. One answer alone may hold
    // more, so that no answer is refused for its length alone.
    qint64 MaxReplyBytes = 256 * 1024 * 1024;
    int HeadTimeoutMs = 30000;  // from a request's first byte to the end of its head (408)
    int BodyTimeoutMs = 120000; // from the end of the head to the end of the body (408)
    int IdleTimeoutMs = 30000;  // silence on a connection, between requests or within one
    // Served at once: a new one beyond takes an idle one's place or gets 503. Far above what 50
    // clients of this machine take at once, each with its request in flight.
    int MaxConnections = 128;
    // Served at once for one client address (127.0.0.2 is another than 127.0.0.1), so that one
    // client cannot take every slot: a new one beyond takes an idle one of the same address's
    // place or gets 503.
    int MaxConnectionsPerAddress = 64;
    // Starts the thread that serves a connection; a plain std::thread unless set. A test sets one
    // that throws, as a process at its limit of threads or address space does: that client is
    // answered 503 and the server goes on.
    std::function<std::thread(std::function<void()>)> StartThread;

    // What a server takes unless its options say otherwise: the values above, or what
    // SetDefaults gave (a test shrinks them for a server it does not construct itself).
    static TLoopbackLimits Defaults();
    static void SetDefaults(const TLoopbackLimits& limits);
};

// An HTTP (or HTTPS) server on 127.0.0.1 with a free port, serving on its own threads from
// construction to destruction. Every request is recorded (the latest ones within the bounds of
// TOptions); the answer is, in this order, the
// one scripted for the request's path, the handler's, or the default reply (404, empty body).
// Plain HTTP is read by the server's own front (tools/loopback/RawHttpServer.h), which keeps
// headers as sent; over TLS cpp-httplib reads the request.
//
//     TLoopbackHttpServer server;
//     server.AnswerTransport("/api/v1/user/login", {{"AccessToken", "t1"}});
//     ... call the client against server.Host() and server.Port() ...
//     QCOMPARE(server.LastRequest().Header("Authorization-basic"), QByteArray("t0"));
class TLoopbackHttpServer {
public:
    struct TOptions {
        bool Tls = false;
        // The server's certificate when Tls is set; a fresh self-signed one for 127.0.0.1 when empty.
        TLoopbackCertificate Certificate;
        quint16 Port = 0; // 0: any free port
        QString BindHost = QStringLiteral("127.0.0.1");
        // Over TLS cpp-httplib applies the head bounds of its own, the body bound, the in-flight
        // bound and the idle time as its read time-out.
        TLoopbackLimits Limits = TLoopbackLimits::Defaults();
        // The recording keeps the latest requests, at most this many and (beyond the last one)
        // this many body bytes; RequestCount counts every request since the last ClearRequests.
        int MaxRecordedRequests = 1000;
        qint64 MaxRecordedBytes = 32 * 1024 * 1024;
    };
    using THandler = std::function<TScriptedReply(const TRecordedRequest&)>;

    TLoopbackHttpServer();
    explicit TLoopbackHttpServer(TOptions options);
    ~TLoopbackHttpServer();
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    QString Host() const; // "127.0.0.1"
    quint16 Port() const;
    QString Url(const QString& path = {}) const;     // "http://127.0.0.1:<port>" + path
    const TLoopbackCertificate& Certificate() const; // the TLS certificate (empty for plain HTTP)

    // Scripting. `path` is the raw path without query ("/api/v1/user/login"), any method.
    void Answer(const QByteArray& path, const TScriptedReply& reply);
    void Answer(const QByteArray& path, int status, const QByteArray& body = {});
    void AnswerTransport(const QByteArray& path, const nlohmann::ordered_json& json, int status = 200);
    void SetHandler(THandler handler);
    void SetDefaultReply(const TScriptedReply& reply);

    // Recording.
    QList<TRecordedRequest> Requests() const; // the requests kept, oldest first
    qsizetype RequestCount() const;           // every request since construction or ClearRequests
    TRecordedRequest LastRequest() const;     // an empty record when nothing arrived yet
    bool WaitForRequests(qsizetype count, int timeoutMs = 5000) const;
    void ClearRequests();
    // Body bytes of the requests being read or answered now; none once every answer is out.
    qint64 BytesInFlight() const;
    // The bound of the answers being made and sent (TLoopbackLimits::MaxReplyBytes): a handler
    // whose written answer holds much counts it here while it is made; none once every answer is
    // out. Over TLS nothing counts against it.
    TByteBudget& ReplyBudget() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
