#include "platform/http/HttpClient.h"

#include "platform/rtl/HugePages.h"
#include "platform/settings/Config.h"

#include <QUrl>

#include <curl/curl.h>

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr int kConnectTimeoutMs = 30000;
constexpr int kReadTimeoutMs = 1800000;

constexpr int kLowSpeedBytesPerSecond = 10;
constexpr int kLowSpeedSeconds = 60;
constexpr qint64 kMaxReplyBytes = qint64(1) << 30;
// The size of the pieces a reply is read from the socket in: a size chosen, not a limit of libcurl
// (which takes up to CURL_MAX_READ_SIZE).
constexpr long kReceiveBufferBytes = 512L * 1024;

std::atomic<int> gConnectTimeoutMs{kConnectTimeoutMs};
std::atomic<int> gReadTimeoutMs{kReadTimeoutMs};
// Test overrides of the settings; below 0: none, the setting counts.
std::atomic<int> gLowSpeedBytesPerSecond{-1};
std::atomic<int> gLowSpeedWindowMs{-1};
std::atomic<qint64> gMaxReplyBytes{-1};

// A whole non-negative number from the settings, else `fallback`.
qint64 NumberSetting(const char* key, qint64 fallback) {
    bool ok = false;
    const qint64 value = config::Value(QString::fromLatin1(key)).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

// What the user is shown for any failure below HTTP; the detail goes to the event log.
const QString kConnectFailed = QStringLiteral("Connect Failed");

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct TCurlMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;
using TCurlList = std::unique_ptr<curl_slist, TCurlDeleter>;

using TClock = std::chrono::steady_clock;

// State shared with the libcurl callbacks of one transfer.
// No C++ exception may cross libcurl's C frames: a callback that fails keeps the exception here
// and returns libcurl's abort code; Send raises it again once libcurl has returned.
struct TTransfer {
    CURL* Handle = nullptr;
    THttpResponse Response;
    int ReadTimeoutMs = 0;
    int LowSpeedBytesPerSecond = 0;
    int LowSpeedWindowMs = 0;
    qint64 MaxReplyBytes = 0; // always a bound: Send puts the default in place of none
    qint64 ReplyBytes = 0;    // headers and body so far
    curl_off_t LastDown = -1;
    curl_off_t LastUp = -1;
    qint64 LastReceived = 0;
    TClock::time_point LastActivity = TClock::now();
    // The low-speed check judges a stretch of the reply: from its first byte to the end of a head,
    // or from the first byte after a head on. StretchFrom is the reply's byte count where the
    // next stretch begins (0: the reply's first byte; after a head, the bytes up to its blank
    // line), StretchStartAt when its first byte arrived, and Samples a few samples of the reply
    // bytes (at least a sixteenth of the window apart) back to one window ago; no samples while
    // no stretch is under way (the line silent before the reply or after a head).
    qint64 StretchFrom = 0;
    std::optional<TClock::time_point> StretchStartAt;
    std::deque<std::pair<TClock::time_point, qint64>> Samples;
    std::vector<curl_socket_t> Sockets; // open sockets of the transfer (Linux)
    bool CountConnectionBytes = false;  // plain HTTP: the connection's bytes are the server's
    bool HeadDone = false;              // the blank line after the final status's headers arrived
    bool Interim = false;               // the block being read is a 1xx reply
    bool ReadTimedOut = false;
    bool TooSlow = false;
    bool TooLarge = false;
    std::exception_ptr Failure;

    // Counts `bytes` more of the reply; false (and TooLarge) when they pass the bound.
    bool Take(size_t bytes) {
        if (!StretchStartAt && bytes > 0) {
            StretchStartAt = TClock::now();
        }
        ReplyBytes += qint64(bytes);
        TooLarge = ReplyBytes > MaxReplyBytes;
        return !TooLarge;
    }
    // A head (interim or final) is complete: the server may now think before what follows, and
    // that silence is the read time-out's; the next byte begins a new stretch.
    void EndStretch() {
        StretchFrom = ReplyBytes;
        StretchStartAt.reset();
        Samples.clear();
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    try {
        if (t->Response.Body.isEmpty()) {
            // A declared length over the bound is refused before a byte is kept; one within it
            // is reserved at once, so the body never grows by doubling past what comes.
            curl_off_t declared = -1;
            curl_easy_getinfo(t->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
            if (declared > 0 && qint64(declared) > t->MaxReplyBytes - t->ReplyBytes) {
                t->TooLarge = true;
                return 0;
            }
            if (declared > 0) {
                t->Response.Body.reserve(qsizetype(declared));
                platform::AdviseHugePages(t->Response.Body.data(), t->Response.Body.capacity());
            }
        }
        if (!t->Take(bytes)) {
            return 0;
        }
        t->Response.Body.append(data, qsizetype(bytes));
    } catch (...) {
        t->Failure = std::current_exception();
        return 0;
    }
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    try {
        if (!t->Take(bytes)) {
            return 0;
        }
        const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new response block (after an interim 1xx reply): only the last block's headers count.
            t->Response.Headers.clear();
            t->HeadDone = false;
            t->Interim = line.indexOf(" 1") == line.indexOf(' ');
        } else if (line.isEmpty()) {
            t->HeadDone = !t->Interim;
            t->EndStretch();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            t->Response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    } catch (...) {
        t->Failure = std::current_exception();
        return 0;
    }
    return bytes;
}

// The low-speed check: over a stretch of the reply (from its first byte to the end of the head,
// and from the first byte after the head on), fewer than LowSpeedBytesPerSecond on average over
// the last LowSpeedWindowMs end the transfer, pauses within the stretch included: a reply that
// is coming must keep coming, and a byte now and then never restarts the wait. Silence with no
// byte at all before the reply or after a complete head (a server that thinks before it answers,
// or sends its head at once and works out the body) is the read time-out's alone.
bool TooSlow(TTransfer& t, TClock::time_point now, qint64 received) {
    if (t.LowSpeedBytesPerSecond <= 0 || t.LowSpeedWindowMs <= 0) {
        return false;
    }
    const auto window = std::chrono::milliseconds(t.LowSpeedWindowMs);
    if (t.Samples.empty()) {
        if (received <= t.StretchFrom) {
            return false;
        }
        t.Samples.emplace_back(t.StretchStartAt.value_or(now), t.StretchFrom);
    }
    if (now - t.Samples.back().first < window / 16) {
        return false;
    }
    t.Samples.emplace_back(now, received);
    // The latest sample at least one window old is where the window's count starts.
    while (t.Samples.size() > 1 && now - t.Samples[1].first >= window) {
        t.Samples.pop_front();
    }
    if (now - t.Samples.front().first < window) {
        return false;
    }
    const qint64 wanted = qint64(t.LowSpeedBytesPerSecond) * t.LowSpeedWindowMs / 1000;
    return received - t.Samples.front().second < wanted;
}

// The bytes of the reply so far: the complete header lines and the body. libcurl hands over a
// header line only once it is complete, so until the head is complete the bytes a plain
// connection received count instead where the system tells (a line trickled byte by byte moves
// them). Over TLS the connection's bytes are the records', not the server's, and are not used.
qint64 Received(const TTransfer& t) {
#ifdef __linux__
    if (!t.CountConnectionBytes || t.HeadDone) {
        return t.ReplyBytes;
    }
    qint64 bytes = 0;
    for (const curl_socket_t socket : t.Sockets) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
            size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
            bytes += qint64(info.tcpi_bytes_received);
        }
    }
    return qMax(bytes, t.ReplyBytes);
#else
    return t.ReplyBytes;
#endif
}

#ifdef __linux__
// The transfer opens and closes its sockets itself, so that Received knows them.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<TTransfer*>(user);
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD) {
        try {
            t->Sockets.push_back(socket);
        } catch (...) {
            ::close(socket);
            return CURL_SOCKET_BAD;
        }
    }
    return socket;
}

int OnCloseSocket(void* user, curl_socket_t socket) {
    auto* t = static_cast<TTransfer*>(user);
    t->Sockets.erase(std::remove(t->Sockets.begin(), t->Sockets.end(), socket), t->Sockets.end());
    return ::close(socket);
}
#endif

// The read time-out: no byte moved in either direction for ReadTimeoutMs once the connection
// stands (the connect phase has its own time-out). Perform lets libcurl call this every 50 ms.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<TTransfer*>(user);
    const auto now = TClock::now();
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(t->Handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    const qint64 received = pretransfer == 0 ? 0 : Received(*t);
    if (TooSlow(*t, now, received)) {
        t->TooSlow = true;
        return 1;
    }
    if (pretransfer == 0 || down != t->LastDown || up != t->LastUp || received != t->LastReceived) {
        t->LastDown = down;
        t->LastUp = up;
        t->LastReceived = received;
        t->LastActivity = now;
        return 0;
    }
    if (t->ReadTimeoutMs > 0 &&
        std::chrono::duration_cast<std::chrono::milliseconds>(now - t->LastActivity).count() >= t->ReadTimeoutMs) {
        t->ReadTimedOut = true;
        return 1;
    }
    return 0;
}

// Runs the transfer to its end on this thread. Unlike curl_easy_perform, which wakes about once
// a second when the line is idle, this looks at the read time-out every 50 ms.
CURLcode Perform(CURL* h) {
    std::unique_ptr<CURLM, TCurlMultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            curl_multi_remove_handle(multi.get(), h);
            return CURLE_OUT_OF_MEMORY;
        }
        if (running && curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr) != CURLM_OK) {
            curl_multi_remove_handle(multi.get(), h);
            return CURLE_OUT_OF_MEMORY;
        }
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), h);
    return result;
}

bool IsToken(const QByteArray& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || QByteArray("()<>@,;:\\\"/[]?={}").contains(c)) {
            return false;
        }
    }
    return true;
}

bool IsFieldValue(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Scheme, host and port only: the path and query may carry secrets and never enter a message.
QString Origin(const QString& url) {
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty()) {
        return QStringLiteral("(invalid address)");
    }
    const int port = u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(u.scheme().toLower(), u.host()).arg(port);
}

[[noreturn]] void RaiseConnectFailed(EHttpError::TKind kind, const QString& detail) {
    throw EHttpError(kind, kConnectFailed, detail);
}

[[noreturn]] void Fail(CURLcode code, const TTransfer& t, const THttpRequest& r, const char* detail) {
    const QString origin = Origin(r.Url);
    const QString why = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code));
    if (t.TooLarge) {
        throw EHttpError(
            EHttpError::hekTooLarge, QStringLiteral("服务器返回的数据超过了%1字节的上限").arg(t.MaxReplyBytes),
            QStringLiteral("The reply of %1 is larger than the limit of %2 bytes").arg(origin).arg(t.MaxReplyBytes));
    }
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        RaiseConnectFailed(EHttpError::hekResolve,
                           QStringLiteral("Cannot resolve the host of %1: %2").arg(origin, why));
    case CURLE_COULDNT_CONNECT:
        RaiseConnectFailed(EHttpError::hekConnect, QStringLiteral("Cannot connect to %1: %2").arg(origin, why));
    case CURLE_OPERATION_TIMEDOUT:
        RaiseConnectFailed(EHttpError::hekConnectTimeout,
                           QStringLiteral("Connect time-out (%1 ms) with %2").arg(r.ConnectTimeoutMs).arg(origin));
    case CURLE_ABORTED_BY_CALLBACK:
        if (t.TooSlow) {
            RaiseConnectFailed(EHttpError::hekReadTimeout,
                               QStringLiteral("Read time-out with %1: fewer than %2 bytes/s for %3 ms")
                                   .arg(origin)
                                   .arg(r.LowSpeedBytesPerSecond)
                                   .arg(r.LowSpeedWindowMs));
        }
        if (t.ReadTimedOut) {
            RaiseConnectFailed(EHttpError::hekReadTimeout,
                               QStringLiteral("Read time-out (%1 ms) with %2").arg(r.ReadTimeoutMs).arg(origin));
        }
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        RaiseConnectFailed(EHttpError::hekTls, QStringLiteral("Secure connection to %1 refused: %2").arg(origin, why));
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        RaiseConnectFailed(EHttpError::hekBadRequest, QStringLiteral("Unusable address %1").arg(origin));
    default:
        break;
    }
    RaiseConnectFailed(EHttpError::hekTransfer, QStringLiteral("HTTP transfer with %1 failed: %2").arg(origin, why));
}

bool HasHeader(const THttpRequest& r, const char* name) {
    return std::any_of(r.Headers.begin(), r.Headers.end(),
                       [name](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

TCurlList BuildHeaderList(const THttpRequest& r) {
    TCurlList list;
    auto add = [&list](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (!grown) {
            throw std::bad_alloc();
        }
        (void)list.release();
        list.reset(grown);
    };
    for (const auto& [name, value] : r.Headers) {
        if (!IsToken(name) || !IsFieldValue(value)) {
            RaiseConnectFailed(EHttpError::hekBadRequest,
                               QStringLiteral("Header %1 is not a valid HTTP header").arg(QString::fromLatin1(name)));
        }
        if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            continue;
        }
        // libcurl sends "Name;" as a header with an empty value ("Name:" would remove it).
        add(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    add("Expect:");
    if (r.OnlyGivenHeaders && !HasHeader(r, "Accept")) {
        add("Accept:");
    }
    return list;
}

void Set(CURL* h, CURLoption option, auto value) {
    if (curl_easy_setopt(h, option, value) != CURLE_OK) {
        RaiseConnectFailed(EHttpError::hekBadRequest, QStringLiteral("libcurl refused option %1").arg(int(option)));
    }
}

} // namespace

THttpRequest::THttpRequest()
    : ConnectTimeoutMs(THttpClient::DefaultConnectTimeoutMs()), ReadTimeoutMs(THttpClient::DefaultReadTimeoutMs()),
      LowSpeedBytesPerSecond(THttpClient::DefaultLowSpeedBytesPerSecond()),
      LowSpeedWindowMs(THttpClient::DefaultLowSpeedWindowMs()), MaxReplyBytes(THttpClient::DefaultMaxReplyBytes()) {}

QByteArray THttpResponse::Header(const QByteArray& name) const {
    for (const auto& [key, value] : Headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

THttpResponse THttpClient::Send(const THttpRequest& r) {
    if (!IsToken(r.Method)) {
        RaiseConnectFailed(EHttpError::hekBadRequest, QStringLiteral("Invalid HTTP method"));
    }
    EnsureCurlInitialised();
    TCurlHandle handle(curl_easy_init());
    if (!handle) {
        RaiseConnectFailed(EHttpError::hekTransfer, QStringLiteral("libcurl could not start a transfer"));
    }
    CURL* h = handle.get();
    TTransfer t;
    t.Handle = h;
    t.ReadTimeoutMs = r.ReadTimeoutMs;
    t.LowSpeedBytesPerSecond = r.LowSpeedBytesPerSecond;
    t.LowSpeedWindowMs = r.LowSpeedWindowMs;
    t.MaxReplyBytes = r.MaxReplyBytes > 0 ? r.MaxReplyBytes : kMaxReplyBytes;
    t.CountConnectionBytes = !r.Url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray url = r.Url.toUtf8();
    const QByteArray caFile = r.CaFile.toLocal8Bit();
    TCurlList headers = BuildHeaderList(r);

    Set(h, CURLOPT_URL, url.constData());
    Set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    Set(h, CURLOPT_FOLLOWLOCATION, 0L);
    Set(h, CURLOPT_PROXY, "");
    Set(h, CURLOPT_NOSIGNAL, 1L);
    Set(h, CURLOPT_ERRORBUFFER, error);
    Set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Set(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        Set(h, CURLOPT_CAINFO, caFile.constData());
    }
    if (r.ConnectTimeoutMs > 0) {
        Set(h, CURLOPT_CONNECTTIMEOUT_MS, long(r.ConnectTimeoutMs));
    }
    Set(h, CURLOPT_NOPROGRESS, 0L);
    Set(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Set(h, CURLOPT_XFERINFODATA, &t);
    // A long reply is read from the socket and handed to OnBody in pieces of 512 KiB rather than
    // libcurl's 16 KiB: a thirty-second of the calls for the same bytes.
    Set(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    Set(h, CURLOPT_WRITEFUNCTION, &OnBody);
    Set(h, CURLOPT_WRITEDATA, &t);
    Set(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    Set(h, CURLOPT_HEADERDATA, &t);
    Set(h, CURLOPT_HTTPHEADER, headers.get());
#ifdef __linux__
    Set(h, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
    Set(h, CURLOPT_OPENSOCKETDATA, &t);
    Set(h, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
    Set(h, CURLOPT_CLOSESOCKETDATA, &t);
#endif

    if (r.Method == "GET") {
        Set(h, CURLOPT_HTTPGET, 1L);
    } else if (r.Method == "HEAD") {
        Set(h, CURLOPT_NOBODY, 1L);
    } else {
        if (r.Method != "POST") {
            Set(h, CURLOPT_CUSTOMREQUEST, r.Method.constData());
        }
        if (r.Method == "POST" || !r.Body.isEmpty()) {
            Set(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.Body.size()));
            Set(h, CURLOPT_POSTFIELDS, r.Body.constData());
        }
    }

    const CURLcode code = Perform(h);
#ifdef __linux__
    // Perform's end closed the connection; nothing may call back into `t` after Send.
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, nullptr);
#endif
    if (t.Failure) {
        std::rethrow_exception(t.Failure);
    }
    if (code != CURLE_OK) {
        Fail(code, t, r, error);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    t.Response.Status = int(status);
    return std::move(t.Response);
}

int THttpClient::DefaultConnectTimeoutMs() { return gConnectTimeoutMs.load(); }
int THttpClient::DefaultReadTimeoutMs() { return gReadTimeoutMs.load(); }

void THttpClient::SetDefaultTimeouts(int connectTimeoutMs, int readTimeoutMs) {
    gConnectTimeoutMs = connectTimeoutMs;
    gReadTimeoutMs = readTimeoutMs;
}

int THttpClient::DefaultLowSpeedBytesPerSecond() {
    const int value = gLowSpeedBytesPerSecond.load();
    return value >= 0
               ? value
               : int(qMin<qint64>(NumberSetting("HttpLowSpeedBytesPerSecond", kLowSpeedBytesPerSecond), INT_MAX));
}

int THttpClient::DefaultLowSpeedWindowMs() {
    const int value = gLowSpeedWindowMs.load();
    return value >= 0
               ? value
               : int(qMin<qint64>(NumberSetting("HttpLowSpeedSeconds", kLowSpeedSeconds), INT_MAX / 1000) * 1000);
}

qint64 THttpClient::DefaultMaxReplyBytes() {
    // 0 is no way to switch the bound off: an endless reply would take all memory.
    const qint64 value = gMaxReplyBytes.load();
    const qint64 bound = value >= 0 ? value : NumberSetting("HttpMaxReplyBytes", kMaxReplyBytes);
    return bound > 0 ? bound : kMaxReplyBytes;
}

void THttpClient::SetDefaultLowSpeed(int bytesPerSecond, int windowMs) {
    gLowSpeedBytesPerSecond = qMax(0, bytesPerSecond);
    gLowSpeedWindowMs = qMax(0, windowMs);
}

void THttpClient::SetDefaultMaxReplyBytes(qint64 maxReplyBytes) { gMaxReplyBytes = qMax<qint64>(0, maxReplyBytes); }

void THttpClient::ResetDefaultTimeouts() {
    SetDefaultTimeouts(kConnectTimeoutMs, kReadTimeoutMs);
    gLowSpeedBytesPerSecond = -1;
    gLowSpeedWindowMs = -1;
    gMaxReplyBytes = -1;
}

} // namespace platform
