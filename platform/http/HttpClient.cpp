#include "platform/http/HttpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr int kConnectTimeoutMs = 30000;
constexpr int kReadTimeoutMs = 1800000;

std::atomic<int> gConnectTimeoutMs{kConnectTimeoutMs};
std::atomic<int> gReadTimeoutMs{kReadTimeoutMs};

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
struct TTransfer {
    CURL* Handle = nullptr;
    THttpResponse Response;
    int ReadTimeoutMs = 0;
    curl_off_t LastDown = -1;
    curl_off_t LastUp = -1;
    TClock::time_point LastActivity = TClock::now();
    bool ReadTimedOut = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    t->Response.Body.append(data, qsizetype(size * count));
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response block (after an interim 1xx reply): only the last block's headers count.
        t->Response.Headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->Response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// The read time-out: no byte moved in either direction for ReadTimeoutMs once the connection
// stands (the connect phase has its own time-out). Perform lets libcurl call this every 50 ms.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<TTransfer*>(user);
    const auto now = TClock::now();
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(t->Handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (pretransfer == 0 || down != t->LastDown || up != t->LastUp) {
        t->LastDown = down;
        t->LastUp = up;
        t->LastActivity = now;
        return 0;
    }
    if (t->ReadTimeoutMs > 0 &&
        std::chrono::duration_cast<std::chrono::milliseconds>(now - t->LastActivity).count() >=
            t->ReadTimeoutMs) {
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

[[noreturn]] void Fail(CURLcode code, const TTransfer& t, const THttpRequest& r, const char* detail) {
    const QString origin = Origin(r.Url);
    const QString why = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw EHttpError(EHttpError::hekResolve, QStringLiteral("Cannot resolve the host of %1: %2").arg(origin, why));
    case CURLE_COULDNT_CONNECT:
        throw EHttpError(EHttpError::hekConnect, QStringLiteral("Cannot connect to %1: %2").arg(origin, why));
    case CURLE_OPERATION_TIMEDOUT:
        throw EHttpError(EHttpError::hekConnectTimeout,
                         QStringLiteral("Connect time-out (%1 ms) with %2").arg(r.ConnectTimeoutMs).arg(origin));
    case CURLE_ABORTED_BY_CALLBACK:
        if (t.ReadTimedOut) {
            throw EHttpError(EHttpError::hekReadTimeout,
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
        throw EHttpError(EHttpError::hekTls, QStringLiteral("Secure connection to %1 refused: %2").arg(origin, why));
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw EHttpError(EHttpError::hekBadRequest, QStringLiteral("Unusable address %1").arg(origin));
    default:
        break;
    }
    throw EHttpError(EHttpError::hekTransfer, QStringLiteral("HTTP transfer with %1 failed: %2").arg(origin, why));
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
            throw EHttpError(EHttpError::hekBadRequest,
                             QStringLiteral("Header %1 is not a valid HTTP header").arg(QString::fromLatin1(name)));
        }
        if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            continue;
        }
        // libcurl sends "Name;" as a header with an empty value ("Name:" would remove it).
        add(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    add("Expect:");
    return list;
}

void Set(CURL* h, CURLoption option, auto value) {
    if (curl_easy_setopt(h, option, value) != CURLE_OK) {
        throw EHttpError(EHttpError::hekBadRequest, QStringLiteral("libcurl refused option %1").arg(int(option)));
    }
}

} // namespace

THttpRequest::THttpRequest()
    : ConnectTimeoutMs(THttpClient::DefaultConnectTimeoutMs()), ReadTimeoutMs(THttpClient::DefaultReadTimeoutMs()) {}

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
        throw EHttpError(EHttpError::hekBadRequest, QStringLiteral("Invalid HTTP method"));
    }
    EnsureCurlInitialised();
    TCurlHandle handle(curl_easy_init());
    if (!handle) {
        throw EHttpError(EHttpError::hekTransfer, QStringLiteral("libcurl could not start a transfer"));
    }
    CURL* h = handle.get();
    TTransfer t;
    t.Handle = h;
    t.ReadTimeoutMs = r.ReadTimeoutMs;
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
    Set(h, CURLOPT_WRITEFUNCTION, &OnBody);
    Set(h, CURLOPT_WRITEDATA, &t);
    Set(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    Set(h, CURLOPT_HEADERDATA, &t);
    Set(h, CURLOPT_HTTPHEADER, headers.get());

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

void THttpClient::ResetDefaultTimeouts() { SetDefaultTimeouts(kConnectTimeoutMs, kReadTimeoutMs); }

} // namespace platform
