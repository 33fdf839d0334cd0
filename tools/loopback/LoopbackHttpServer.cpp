#include "tools/loopback/LoopbackHttpServer.h"

#include "tools/loopback/RawHttpTap.h"

#include <QUrlQuery>

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

template <auto Free> struct TFree {
    template <typename T> void operator()(T* p) const { Free(p); }
};

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

// cpp-httplib adds the peer's and its own address as pseudo headers; they never were on the wire.
bool IsPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

} // namespace

// ---- TRecordedRequest ----

void TRecordedRequest::SetTarget(const QByteArray& target) {
    Target = target;
    const qsizetype question = Target.indexOf('?');
    Path = question < 0 ? Target : Target.left(question);
    Query = question < 0 ? QByteArray() : Target.mid(question + 1);
}

bool TRecordedRequest::HasHeader(const QByteArray& name) const {
    for (const auto& header : Headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray TRecordedRequest::Header(const QByteArray& name) const {
    for (const auto& [key, value] : Headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QString TRecordedRequest::QueryItem(const QString& name) const {
    return QUrlQuery(QString::fromLatin1(Query)).queryItemValue(name, QUrl::FullyDecoded);
}

nlohmann::ordered_json TRecordedRequest::Json() const { return DecodeTransportText(Body); }
nlohmann::ordered_json TRecordedRequest::PlainJson() const { return ParseJson(Body); }

QString TRecordedRequest::Field(const std::string& key) const {
    const auto json = Json();
    if (!json.is_object() || !json.contains(key)) {
        return {};
    }
    return JsonValueText(json.at(key));
}

// ---- TScriptedReply ----

TScriptedReply TScriptedReply::Transport(const nlohmann::ordered_json& json, int status) {
    return Raw(status, EncodeTransportText(json));
}

TScriptedReply TScriptedReply::Raw(int status, const QByteArray& body) {
    TScriptedReply reply;
    reply.Status = status;
    reply.Body = body;
    return reply;
}

// ---- TLoopbackHttpServer ----

struct TLoopbackHttpServer::TState {
    TOptions Options;
    std::unique_ptr<X509, TFree<X509_free>> Cert;
    std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY_free>> Key;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    int Port = 0;
    std::unique_ptr<TRawHttpTap> Tap; // plain HTTP only: records the raw bytes

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    bool Stopping = false;
    QList<TRecordedRequest> Requests;
    qsizetype Seen = 0;                      // requests since construction or ClearRequests
    qint64 RecordedBytes = 0;                // body bytes of Requests
    std::map<int, TRecordedRequest> Relayed; // by the relay's port, until the server behind serves it
    std::map<QByteArray, TScriptedReply> Answers;
    THandler Handler;
    TScriptedReply DefaultReply = TScriptedReply::Raw(404);

    void Record(const TRecordedRequest& record, int relayPort);
    // Keeps `record` and drops the oldest ones past the bounds; under Lock.
    void Keep(const TRecordedRequest& record);
    void Serve(const httplib::Request& req, httplib::Response& res);
};

void TLoopbackHttpServer::TState::Keep(const TRecordedRequest& record) {
    Requests.append(record);
    RecordedBytes += record.Body.size();
    ++Seen;
    while (Requests.size() > 1 &&
           (Requests.size() > Options.MaxRecordedRequests || RecordedBytes > Options.MaxRecordedBytes)) {
        RecordedBytes -= Requests.first().Body.size();
        Requests.removeFirst();
    }
    Changed.notify_all();
}

void TLoopbackHttpServer::TState::Record(const TRecordedRequest& record, int relayPort) {
    std::lock_guard guard(Lock);
    Keep(record);
    // A relayed request that never reached the server behind leaves its entry; those are few.
    if (Relayed.size() >= 256) {
        Relayed.clear();
    }
    Relayed[relayPort] = record;
}

namespace {

// Over TLS there is no tap: the request is recorded as cpp-httplib parsed it, which drops
// headers with empty values and percent-decodes header values.
TRecordedRequest FromParsed(const httplib::Request& req) {
    TRecordedRequest record;
    record.Method = Bytes(req.method);
    record.SetTarget(Bytes(req.target));
    for (const auto& [name, value] : req.headers) {
        if (!IsPseudoHeader(name)) {
            record.Headers.append({Bytes(name), Bytes(value)});
        }
    }
    record.Body = Bytes(req.body);
    return record;
}

} // namespace

void TLoopbackHttpServer::TState::Serve(const httplib::Request& req, httplib::Response& res) {
    TRecordedRequest record;
    TScriptedReply reply;
    THandler handler;
    {
        std::lock_guard guard(Lock);
        if (auto relayed = Relayed.find(req.remote_port); relayed != Relayed.end()) {
            record = relayed->second;
            Relayed.erase(relayed);
        } else {
            record = FromParsed(req);
            Keep(record);
        }
        if (auto it = Answers.find(record.Path); it != Answers.end()) {
            reply = it->second;
        } else if (Handler) {
            handler = Handler;
        } else {
            reply = DefaultReply;
        }
    }
    if (handler) {
        reply = handler(record);
    }
    if (reply.DelayMs > 0) {
        std::unique_lock guard(Lock);
        Changed.wait_for(guard, std::chrono::milliseconds(reply.DelayMs), [this] { return Stopping; });
    }
    res.status = reply.Status;
    for (const auto& [name, value] : reply.Headers) {
        res.set_header(Std(name), Std(value));
    }
    res.set_content(Std(reply.Body), Std(reply.ContentType));
}

TLoopbackHttpServer::TLoopbackHttpServer() : TLoopbackHttpServer(TOptions{}) {}

TLoopbackHttpServer::TLoopbackHttpServer(TOptions options) : FState(std::make_unique<TState>()) {
    TState& st = *FState;
    st.Options = std::move(options);
    if (st.Options.Tls) {
        if (st.Options.Certificate.CertificatePem.isEmpty()) {
            st.Options.Certificate = TLoopbackCertificate::SelfSigned({st.Options.BindHost});
        }
        const QByteArray& certPem = st.Options.Certificate.CertificatePem;
        const QByteArray& keyPem = st.Options.Certificate.PrivateKeyPem;
        std::unique_ptr<BIO, TFree<BIO_free>> certBio(BIO_new_mem_buf(certPem.constData(), int(certPem.size())));
        std::unique_ptr<BIO, TFree<BIO_free>> keyBio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
        st.Cert.reset(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
        st.Key.reset(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
        if (!st.Cert || !st.Key) {
            throw std::runtime_error("loopback server: unreadable TLS certificate or key");
        }
        st.Server = std::make_unique<httplib::SSLServer>(st.Cert.get(), st.Key.get());
    } else {
        st.Server = std::make_unique<httplib::Server>();
    }
    if (!st.Server->is_valid()) {
        throw std::runtime_error("loopback server: cannot set up the server");
    }
    st.Server->set_payload_max_length(size_t(std::max<qint64>(0, st.Options.MaxBodyBytes)));
    st.Server->set_read_timeout(std::chrono::milliseconds(std::max(1, st.Options.IdleTimeoutMs)));
    const auto serve = [state = FState.get()](const httplib::Request& req, httplib::Response& res) {
        state->Serve(req, res);
    };
    st.Server->Get(".*", serve);
    st.Server->Post(".*", serve);
    st.Server->Put(".*", serve);
    st.Server->Patch(".*", serve);
    st.Server->Delete(".*", serve);
    st.Server->Options(".*", serve);

    const std::string host = st.Options.BindHost.toStdString();
    const bool direct = st.Options.Tls;
    if (!direct) {
        st.Port = st.Server->bind_to_any_port("127.0.0.1");
    } else if (st.Options.Port == 0) {
        st.Port = st.Server->bind_to_any_port(host);
    } else {
        st.Port = st.Server->bind_to_port(host, st.Options.Port) ? st.Options.Port : -1;
    }
    if (st.Port <= 0) {
        throw std::runtime_error("loopback server: cannot bind " + host);
    }
    // Everything that can fail (the tap's own port may be taken) comes before the serving
    // thread: a constructor that throws must not leave a running thread behind.
    if (!direct) {
        TRawHttpTap::TLimits limits;
        limits.MaxHeadBytes = st.Options.MaxHeadBytes;
        limits.MaxBodyBytes = st.Options.MaxBodyBytes;
        limits.IdleTimeoutMs = st.Options.IdleTimeoutMs;
        limits.MaxConnections = st.Options.MaxConnections;
        st.Tap = std::make_unique<TRawHttpTap>(
            st.Options.BindHost, st.Options.Port, st.Port,
            [state = &st](const TRecordedRequest& record, int relayPort) { state->Record(record, relayPort); }, limits);
    }
    st.Thread = std::thread([server = st.Server.get()] { server->listen_after_bind(); });
    // stop() only ends a server that is already listening, so wait for that before returning.
    while (!st.Server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
    {
        std::lock_guard guard(FState->Lock);
        FState->Stopping = true;
        FState->Changed.notify_all();
    }
    FState->Tap.reset();
    FState->Server->stop();
    if (FState->Thread.joinable()) {
        FState->Thread.join();
    }
}

QString TLoopbackHttpServer::Host() const { return FState->Options.BindHost; }
quint16 TLoopbackHttpServer::Port() const { return FState->Tap ? FState->Tap->Port() : quint16(FState->Port); }

QString TLoopbackHttpServer::Url(const QString& path) const {
    return QStringLiteral("%1://%2:%3%4")
        .arg(FState->Options.Tls ? QStringLiteral("https") : QStringLiteral("http"), Host())
        .arg(Port())
        .arg(path);
}

const TLoopbackCertificate& TLoopbackHttpServer::Certificate() const { return FState->Options.Certificate; }

void TLoopbackHttpServer::Answer(const QByteArray& path, const TScriptedReply& reply) {
    std::lock_guard guard(FState->Lock);
    FState->Answers[path] = reply;
}

void TLoopbackHttpServer::Answer(const QByteArray& path, int status, const QByteArray& body) {
    Answer(path, TScriptedReply::Raw(status, body));
}

void TLoopbackHttpServer::AnswerTransport(const QByteArray& path, const nlohmann::ordered_json& json, int status) {
    Answer(path, TScriptedReply::Transport(json, status));
}

void TLoopbackHttpServer::SetHandler(THandler handler) {
    std::lock_guard guard(FState->Lock);
    FState->Handler = std::move(handler);
}

void TLoopbackHttpServer::SetDefaultReply(const TScriptedReply& reply) {
    std::lock_guard guard(FState->Lock);
    FState->DefaultReply = reply;
}

QList<TRecordedRequest> TLoopbackHttpServer::Requests() const {
    std::lock_guard guard(FState->Lock);
    return FState->Requests;
}

qsizetype TLoopbackHttpServer::RequestCount() const {
    std::lock_guard guard(FState->Lock);
    return FState->Seen;
}

TRecordedRequest TLoopbackHttpServer::LastRequest() const {
    std::lock_guard guard(FState->Lock);
    return FState->Requests.isEmpty() ? TRecordedRequest() : FState->Requests.last();
}

bool TLoopbackHttpServer::WaitForRequests(qsizetype count, int timeoutMs) const {
    std::unique_lock guard(FState->Lock);
    return FState->Changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [this, count] { return FState->Seen >= count; });
}

void TLoopbackHttpServer::ClearRequests() {
    std::lock_guard guard(FState->Lock);
    FState->Requests.clear();
    FState->Seen = 0;
    FState->RecordedBytes = 0;
}
