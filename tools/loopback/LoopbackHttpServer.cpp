/*
 * Runs an HTTP or HTTPS server that records what clients send and answers from a script. Plain
 * requests arrive through TRawHttpServer and TLS ones through cpp-httplib; both routes build a
 * TRecordedRequest and meet in TState::Serve, which records it and picks the reply. The script,
 * the recording and the stop flag share one mutex, and one condition variable wakes both callers
 * waiting for requests and replies waiting out a delay. The destructor must raise the stop flag
 * before it ends either server, so that no delayed reply holds it up.
 */
#include "tools/loopback/LoopbackHttpServer.h"

#include "tools/loopback/OpenSslFree.h"
#include "tools/loopback/RawHttpServer.h"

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

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

// cpp-httplib adds the peer's and its own address as pseudo headers; they never were on the wire.
bool IsPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

} // namespace

// ---- TRecordedRequest ----

void TRecordedRequest::SetTarget(const QByteArray& target) {
    // Only the first "?" splits: "/a?x=1?y" gives Path "/a" and Query "x=1?y". "/a?" and "/a" both
    // give an empty Query and differ only in Target.
    Target = target;
    const qsizetype question = Target.indexOf('?');
    Path = question < 0 ? Target : Target.left(question);
    Query = question < 0 ? QByteArray() : Target.mid(question + 1);
}

// Tells a header sent with an empty value from one that is absent, which Header() cannot.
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
    // Latin-1 maps each raw byte to one character, so the percent escapes reach QUrlQuery
    // unchanged and are decoded only after the items are split: "a=x%26y" gives "x&y" for "a".
    return QUrlQuery(QString::fromLatin1(Query)).queryItemValue(name, QUrl::FullyDecoded);
}

// The body is parsed anew on each call and nothing is cached; keep the result when several fields
// are needed.
nlohmann::ordered_json TRecordedRequest::Json() const { return DecodeTransportText(Body); }
nlohmann::ordered_json TRecordedRequest::PlainJson() const { return ParseJson(Body); }

QString TRecordedRequest::Field(const std::string& key) const {
    const auto json = Json();
    // The checks come before at(), which throws for a missing key; a body that is no object gives
    // an empty string too.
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

TScriptedReply TScriptedReply::Written(int status, TBodyWriter writer) {
    TScriptedReply reply;
    reply.Status = status;
    // Copies of the reply share this one writer, so a reply scripted for a path calls the same
    // Write for each request it answers.
    reply.Writer = std::make_shared<const TBodyWriter>(std::move(writer));
    return reply;
}

// Collects a written body in memory for callers that cannot stream it, as ServeTls does. A writer
// that announces 10 bytes and hands over 7 raises here, so a short body is never returned as
// whole.
QByteArray TScriptedReply::WholeBody() const {
    if (!Writer) {
        return Body;
    }
    QByteArray body;
    body.reserve(qsizetype(Writer->Length));
    const bool written = Writer->Write([&body](const char* data, qsizetype size) {
        body.append(data, size);
        return true;
    });
    if (!written || body.size() != Writer->Length) {
        throw std::runtime_error("loopback server: a reply's body was not written whole");
    }
    return body;
}

// ---- TLoopbackLimits ----

namespace {

// Guards DefaultLimits, which is copied in and out whole. A change reaches only options built
// after it, since TOptions takes its copy when it is constructed.
std::mutex DefaultLimitsLock;
TLoopbackLimits DefaultLimits;

} // namespace

TLoopbackLimits TLoopbackLimits::Defaults() {
    std::lock_guard guard(DefaultLimitsLock);
    return DefaultLimits;
}

void TLoopbackLimits::SetDefaults(const TLoopbackLimits& limits) {
    std::lock_guard guard(DefaultLimitsLock);
    DefaultLimits = limits;
}

// ---- TLoopbackHttpServer ----

struct TLoopbackHttpServer::TState {
    // Reads the member Options, not the moved-from parameter, so Options must stay declared before
    // the budgets. A negative bound counts as 0.
    explicit TState(TOptions options)
        : Options(std::move(options)), Budget(std::max<qint64>(0, Options.Limits.MaxInFlightBytes)),
          Replies(std::max<qint64>(0, Options.Limits.MaxReplyBytes)) {}

    TOptions Options;
    // Both budgets are declared before Plain, which holds references to them, so they are
    // destroyed after it.
    TByteBudget Budget;  // bodies being read or answered
    TByteBudget Replies; // answers being made or sent
    std::unique_ptr<X509, TOpenSslFree<X509_free>> Cert;
    std::unique_ptr<EVP_PKEY, TOpenSslFree<EVP_PKEY_free>> Key;
    std::unique_ptr<httplib::Server> Server; // over TLS
    std::thread Thread;
    // Set by StartTls only; the plain server keeps its own port.
    int Port = 0;
    std::unique_ptr<TRawHttpServer> Plain; // plain HTTP

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    bool Stopping = false;
    QList<TRecordedRequest> Requests;
    // Goes on counting when Keep drops old records, so WaitForRequests can reach counts above
    // MaxRecordedRequests.
    qsizetype Seen = 0;       // requests since construction or ClearRequests
    qint64 RecordedBytes = 0; // body bytes of Requests
    std::map<QByteArray, TScriptedReply> Answers;
    THandler Handler;
    TScriptedReply DefaultReply = TScriptedReply::Raw(404);

    // Keeps `record` and drops the oldest ones past the bounds; under Lock.
    void Keep(const TRecordedRequest& record);
    // Records the request and gives its answer.
    TScriptedReply Serve(const TRecordedRequest& record);
    void ServeTls(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* body);
    void StartTls();
};

void TLoopbackHttpServer::TState::Keep(const TRecordedRequest& record) {
    Requests.append(record);
    RecordedBytes += record.Body.size();
    ++Seen;
    // The newest record stays even when it alone is past the byte bound. With a bound of 32 MiB, a
    // 20 MiB body followed by one of 15 MiB makes 35, so the first is dropped and 15 remain.
    while (Requests.size() > 1 &&
           (Requests.size() > Options.MaxRecordedRequests || RecordedBytes > Options.MaxRecordedBytes)) {
        RecordedBytes -= Requests.first().Body.size();
        Requests.removeFirst();
    }
    Changed.notify_all();
}

namespace {

// Compares by exact case, as HTTP methods are case-sensitive: "get" is not served.
bool IsServedMethod(const QByteArray& method) {
    for (const char* served : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
        if (method == served) {
            return true;
        }
    }
    return false;
}

// Over TLS the request is recorded as cpp-httplib parsed it, which drops headers with empty
// values and percent-decodes header values.
TRecordedRequest FromParsed(const httplib::Request& req) {
    TRecordedRequest record;
    record.Method = Bytes(req.method);
    record.SetTarget(Bytes(req.target));
    for (const auto& [name, value] : req.headers) {
        if (!IsPseudoHeader(name)) {
            record.Headers.append({Bytes(name), Bytes(value)});
        }
    }
    return record;
}

} // namespace

TScriptedReply TLoopbackHttpServer::TState::Serve(const TRecordedRequest& record) {
    TScriptedReply reply;
    THandler handler;
    {
        std::lock_guard guard(Lock);
        // Recording comes before any choice of answer, so a request answered 501 is counted too,
        // and a client that has its reply finds its request already recorded.
        Keep(record);
        if (!IsServedMethod(record.Method)) {
            return TScriptedReply::Raw(501);
        }
        if (auto it = Answers.find(record.Path); it != Answers.end()) {
            reply = it->second;
        } else if (Handler) {
            // Copied so that it can run after the lock is gone: a handler may then call Answer or
            // Requests without a deadlock, and SetHandler may replace the original meanwhile.
            handler = Handler;
        } else {
            reply = DefaultReply;
        }
    }
    if (handler) {
        // An exception from the handler passes through here; both callers turn it into a 500.
        reply = handler(record);
    }
    if (reply.DelayMs > 0) {
        std::unique_lock guard(Lock);
        // New requests notify Changed as well, but the predicate sends the wait back to sleep
        // until the delay ends or the server stops. The wait gives up Lock, so other requests are
        // served meanwhile.
        Changed.wait_for(guard, std::chrono::milliseconds(reply.DelayMs), [this] { return Stopping; });
    }
    return reply;
}

void TLoopbackHttpServer::TState::ServeTls(const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader* body) {
    TRecordedRequest record = FromParsed(req);
    TBudgetShare share;
    if (body) {
        // The body is read here, not by cpp-httplib, so that it is held once and no content
        // type gets a bound of its own.
        const qint64 declared = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong();
        // The size is tested first, so an oversized body never touches the budget. With the
        // default limits, 70 MiB gives 413, while 10 MiB arriving when 250 of the 256 MiB are held
        // gives 503.
        if (declared > Options.Limits.MaxBodyBytes || !share.Take(Budget, declared)) {
            res.status = declared > Options.Limits.MaxBodyBytes ? 413 : 503;
            // The refused body is still unread on the connection, and its bytes would be taken for
            // the next request if the connection were reused.
            res.set_header("Connection", "close");
            return;
        }
        record.Body.reserve(qsizetype(declared));
        (*body)([&record](const char* data, size_t size) {
            record.Body.append(data, qsizetype(size));
            return true;
        });
    }
    try {
        const TScriptedReply reply = Serve(record);
        res.status = reply.Status;
        // set_header adds rather than replaces, so a name listed twice goes out twice.
        for (const auto& [name, value] : reply.Headers) {
            res.set_header(Std(name), Std(value));
        }
        // WholeBody may raise as well, which is why it stands inside the try.
        res.set_content(Std(reply.WholeBody()), Std(reply.ContentType));
    } catch (...) {
        res.status = 500;
    }
}

void TLoopbackHttpServer::TState::StartTls() {
    if (Options.Certificate.CertificatePem.isEmpty()) {
        // Stored back into Options so that Certificate() can hand clients the one actually in use.
        Options.Certificate = TLoopbackCertificate::SelfSigned({Options.BindHost});
    }
    const QByteArray& certPem = Options.Certificate.CertificatePem;
    const QByteArray& keyPem = Options.Certificate.PrivateKeyPem;
    // BIO_new_mem_buf does not copy: the BIO reads straight from the array, which must stay
    // unchanged until the PEM is parsed.
    std::unique_ptr<BIO, TOpenSslFree<BIO_free>> certBio(BIO_new_mem_buf(certPem.constData(), int(certPem.size())));
    std::unique_ptr<BIO, TOpenSslFree<BIO_free>> keyBio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
    Cert.reset(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    Key.reset(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!Cert || !Key) {
        throw std::runtime_error("loopback server: unreadable TLS certificate or key");
    }
    Server = std::make_unique<httplib::SSLServer>(Cert.get(), Key.get());
    if (!Server->is_valid()) {
        throw std::runtime_error("loopback server: cannot set up the server");
    }
    const TLoopbackLimits& limits = Options.Limits;
    // Clamped before the cast, because a negative value would turn into a huge size_t.
    Server->set_payload_max_length(size_t(std::max<qint64>(0, limits.MaxBodyBytes)));
    Server->set_read_timeout(std::chrono::milliseconds(std::max(1, limits.IdleTimeoutMs)));
    Server->set_write_timeout(std::chrono::milliseconds(std::max(1, limits.IdleTimeoutMs)));
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) { ServeTls(req, res, nullptr); };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& body) { ServeTls(req, res, &body); };
    // cpp-httplib sends HEAD requests to the GET handlers, so HEAD needs no entry of its own.
    Server->Get(".*", plain);
    Server->Options(".*", plain);
    Server->Post(".*", withBody);
    Server->Put(".*", withBody);
    Server->Patch(".*", withBody);
    Server->Delete(".*", withBody);
    const std::string host = Options.BindHost.toStdString();
    if (Options.Port == 0) {
        Port = Server->bind_to_any_port(host);
    } else {
        // Gives -1 on failure, as bind_to_any_port does, so that one check below covers both ways
        // of binding.
        Port = Server->bind_to_port(host, Options.Port) ? Options.Port : -1;
    }
    if (Port <= 0) {
        throw std::runtime_error("loopback server: cannot bind " + host);
    }
    // Everything that can fail comes before the serving thread: a constructor that throws must
    // not leave a running thread behind.
    Thread = std::thread([server = Server.get()] { server->listen_after_bind(); });
    // stop() only ends a server that is already listening, so wait for that before returning.
    while (!Server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TLoopbackHttpServer::TLoopbackHttpServer() : TLoopbackHttpServer(TOptions{}) {}

TLoopbackHttpServer::TLoopbackHttpServer(TOptions options) : FState(std::make_unique<TState>(std::move(options))) {
    TState& st = *FState;
    if (st.Options.Tls) {
        st.StartTls();
        // Plain stays null over TLS, and Port() tells the two kinds of server apart by that.
        return;
    }
    st.Plain = std::make_unique<TRawHttpServer>(
        st.Options.BindHost, st.Options.Port,
        [state = &st](const TRecordedRequest& record) { return state->Serve(record); }, st.Options.Limits, st.Budget,
        st.Replies);
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
    {
        std::lock_guard guard(FState->Lock);
        // Set under Lock, so a delayed reply cannot test the flag, miss the notification and then
        // sleep out its whole delay.
        FState->Stopping = true;
        FState->Changed.notify_all();
    }
    // Ended here and not left to the member's destructor: the threads it waits for still use Lock,
    // Changed and Handler, which are declared after Plain and would be destroyed before it.
    FState->Plain.reset();
    if (FState->Server) {
        FState->Server->stop();
    }
    // False for plain HTTP, where no thread was started. Destroying a thread that is still
    // joinable would terminate the process.
    if (FState->Thread.joinable()) {
        FState->Thread.join();
    }
}

QString TLoopbackHttpServer::Host() const { return FState->Options.BindHost; }
quint16 TLoopbackHttpServer::Port() const { return FState->Plain ? FState->Plain->Port() : quint16(FState->Port); }

// The path is put in last, so an escape such as "%20" in it is not taken for a place marker by a
// later arg().
QString TLoopbackHttpServer::Url(const QString& path) const {
    return QStringLiteral("%1://%2:%3%4")
        .arg(FState->Options.Tls ? QStringLiteral("https") : QStringLiteral("http"), Host())
        .arg(Port())
        .arg(path);
}

// Needs no lock, since the certificate changes only during construction; the reference is good as
// long as the server lives.
const TLoopbackCertificate& TLoopbackHttpServer::Certificate() const { return FState->Options.Certificate; }

// Replaces an earlier reply for the same path and stays in force for every later request to it. A
// request already past its lookup keeps the copy it took.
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

// Connections are served on several threads, so the handler may run in parallel with itself and
// must guard its own state. An empty one hands unscripted paths back to the default reply. A call
// already under way may outlast this one.
void TLoopbackHttpServer::SetHandler(THandler handler) {
    std::lock_guard guard(FState->Lock);
    FState->Handler = std::move(handler);
}

void TLoopbackHttpServer::SetDefaultReply(const TScriptedReply& reply) {
    std::lock_guard guard(FState->Lock);
    FState->DefaultReply = reply;
}

// A snapshot: requests that arrive later do not show up in it.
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

// Returns at once when enough requests were already seen, and false on time-out. A request counts
// once it is recorded, so its answer may still be on the way.
bool TLoopbackHttpServer::WaitForRequests(qsizetype count, int timeoutMs) const {
    std::unique_lock guard(FState->Lock);
    return FState->Changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [this, count] { return FState->Seen >= count; });
}

// The three are reset together: a stale RecordedBytes would make Keep drop records too early. The
// scripted answers stay, and later waits count from 0 again.
void TLoopbackHttpServer::ClearRequests() {
    std::lock_guard guard(FState->Lock);
    FState->Requests.clear();
    FState->Seen = 0;
    FState->RecordedBytes = 0;
}

qint64 TLoopbackHttpServer::BytesInFlight() const { return FState->Budget.Held(); }

// Returns the live budget and not a copy, so what a handler takes here counts against the server's
// own answers.
TByteBudget& TLoopbackHttpServer::ReplyBudget() const { return FState->Replies; }
