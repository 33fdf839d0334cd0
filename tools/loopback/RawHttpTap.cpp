#include "tools/loopback/RawHttpTap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Close(); }
    TFd(TFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
    TFd& operator=(TFd&&) = delete;
    int Get() const { return FFd; }
    void Close() {
        if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
    }

private:
    int FFd;
};

enum class TWait { Ready, TimedOut, Stopped };

// Waits until `fd` is readable, for at most `timeoutMs` (below 0: for ever).
TWait WaitReadable(int fd, int stopFd, int timeoutMs = -1) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (true) {
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || (fds[1].revents & POLLIN)) {
            return TWait::Stopped;
        }
        return n == 0 ? TWait::TimedOut : TWait::Ready;
    }
}

// Reads what is there into `buffer`; false at end of stream, on error, on stop or after
// `timeoutMs` without a byte.
bool ReadSome(int fd, int stopFd, QByteArray& buffer, int timeoutMs = -1) {
    if (WaitReadable(fd, stopFd, timeoutMs) != TWait::Ready) {
        return false;
    }
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        return false;
    }
    buffer.append(chunk, n);
    return true;
}

bool SendAll(int fd, const QByteArray& data) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

// A short answer of the tap itself; the connection closes after it.
void Refuse(int fd, int status, const char* reason) {
    SendAll(fd, QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

sockaddr_in Address(const QString& host, quint16 port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1) {
        throw std::runtime_error("loopback server: not an IPv4 address: " + host.toStdString());
    }
    return addr;
}

// Splits the head (request line and header lines, without the blank line) into the record.
TRecordedRequest ParseHead(const QByteArray& head) {
    TRecordedRequest r;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    r.Method = requestLine.value(0);
    r.SetTarget(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            r.Headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
    }
    return r;
}

// The declared body length: a plain decimal number, every Content-Length of the head the same.
// -1 for none, -2 for one that is not a number or does not fit.
qint64 DeclaredLength(const TRecordedRequest& r) {
    qint64 length = -1;
    for (const auto& [name, value] : r.Headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return -2;
        }
        // Past 18 digits a length is beyond every bound; it is never turned into a number.
        const qint64 one = value.size() > 18 ? std::numeric_limits<qint64>::max() : value.toLongLong();
        if (length >= 0 && one != length) {
            return -2;
        }
        length = one;
    }
    return length;
}

// Whether the connection ends after this request's answer.
bool ClosesAfter(const TRecordedRequest& request, const QByteArray& requestLine) {
    const QByteArray connection = request.Header("Connection").toLower();
    const auto has = [&](const char* token) {
        for (const QByteArray& part : connection.split(',')) {
            if (part.trimmed() == token) {
                return true;
            }
        }
        return false;
    };
    if (has("close")) {
        return true;
    }
    return requestLine.trimmed().endsWith("HTTP/1.0") && !has("keep-alive");
}

} // namespace

struct TRawHttpTap::TState {
    struct TConnection {
        explicit TConnection(TFd fd) : Fd(std::move(fd)) {}
        TFd Fd; // closed under Lock, so that MakeRoom never shuts down a number reused since
        std::thread Thread;
        std::atomic<bool> Done{false};
        std::atomic<bool> Idle{true}; // waiting for a request, no byte of it yet
        std::atomic<qint64> IdleSinceMs{0};
    };

    TFd Listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    TFd Stop{::eventfd(0, EFD_CLOEXEC)};
    quint16 Port = 0;
    sockaddr_in Upstream{};
    TOnRequest OnRequest;
    TLimits Limits;
    std::thread Acceptor;
    mutable std::mutex Lock;
    std::list<std::unique_ptr<TConnection>> Connections;

    static qint64 NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch()).count();
    }
    void Accept();
    // Joins the connections that ended; makes room for one more (false: none), also below the
    // bound when `evict` (the process is out of descriptors).
    bool MakeRoom(bool evict = false);
    void Serve(TConnection& connection);
    // One request of a connection: false when the connection is over.
    bool RelayOne(TConnection& connection, QByteArray& pending);
};

bool TRawHttpTap::TState::MakeRoom(bool evict) {
    std::lock_guard guard(Lock);
    for (auto it = Connections.begin(); it != Connections.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join();
            it = Connections.erase(it);
        } else {
            ++it;
        }
    }
    if (!evict && int(Connections.size()) < Limits.MaxConnections) {
        return true;
    }
    // The longest idle connection gives way; it ends as soon as its thread sees the shutdown.
    TConnection* idlest = nullptr;
    for (const auto& c : Connections) {
        if (c->Idle && (!idlest || c->IdleSinceMs < idlest->IdleSinceMs)) {
            idlest = c.get();
        }
    }
    if (!idlest) {
        return false;
    }
    idlest->Idle = false;
    ::shutdown(idlest->Fd.Get(), SHUT_RDWR);
    return true;
}

void TRawHttpTap::TState::Accept() {
    while (true) {
        const TWait wait = WaitReadable(Listener.Get(), Stop.Get());
        if (wait == TWait::Stopped) {
            return;
        }
        TFd client(::accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.Get() < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: an idle connection gives way, or, with none, the loop waits
                // for one to end instead of spinning.
                if (WaitReadable(Stop.Get(), Stop.Get(), MakeRoom(true) ? 5 : 100) != TWait::TimedOut) {
                    return;
                }
            }
            continue;
        }
        if (!MakeRoom()) {
            Refuse(client.Get(), 503, "Service Unavailable");
            continue;
        }
        auto connection = std::make_unique<TConnection>(std::move(client));
        TConnection* c = connection.get();
        c->IdleSinceMs = NowMs();
        std::lock_guard guard(Lock);
        c->Thread = std::thread([this, c] {
            Serve(*c);
            c->Done = true;
        });
        Connections.push_back(std::move(connection));
    }
}

void TRawHttpTap::TState::Serve(TConnection& connection) {
    QByteArray pending;
    while (RelayOne(connection, pending)) {
    }
    std::lock_guard guard(Lock);
    connection.Idle = false;
    connection.Fd.Close();
}

bool TRawHttpTap::TState::RelayOne(TConnection& connection, QByteArray& pending) {
    const int client = connection.Fd.Get();
    connection.IdleSinceMs = NowMs();
    connection.Idle = pending.isEmpty();
    qsizetype headEnd;
    while ((headEnd = pending.indexOf("\r\n\r\n")) < 0) {
        if (pending.size() > Limits.MaxHeadBytes) {
            Refuse(client, 413, "Payload Too Large");
            return false;
        }
        if (!ReadSome(client, Stop.Get(), pending, Limits.IdleTimeoutMs)) {
            return false;
        }
        connection.Idle = false;
    }
    connection.Idle = false;
    if (headEnd > Limits.MaxHeadBytes) {
        Refuse(client, 413, "Payload Too Large");
        return false;
    }
    const QByteArray head = pending.left(headEnd);
    TRecordedRequest record = ParseHead(head);
    const qint64 declared = DeclaredLength(record);
    if (declared == -2) {
        Refuse(client, 400, "Bad Request");
        return false;
    }
    if (record.HasHeader("Transfer-Encoding")) {
        Refuse(client, 411, "Length Required");
        return false;
    }
    if (declared > Limits.MaxBodyBytes) {
        Refuse(client, 413, "Payload Too Large");
        return false;
    }
    const qsizetype length = qsizetype(std::max<qint64>(declared, 0));
    const qsizetype bodyStart = headEnd + 4;
    while (pending.size() < bodyStart + length) {
        if (!ReadSome(client, Stop.Get(), pending, Limits.IdleTimeoutMs)) {
            return false;
        }
    }
    record.Body = pending.mid(bodyStart, length);
    const QByteArray raw = pending.left(bodyStart + length);
    pending.remove(0, bodyStart + length);
    const bool closes = ClosesAfter(record, head.left(head.indexOf('\n')));

    TFd upstream(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(upstream.Get(), reinterpret_cast<const sockaddr*>(&Upstream), sizeof Upstream) != 0) {
        return false;
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(upstream.Get(), reinterpret_cast<sockaddr*>(&local), &size);
    OnRequest(record, ntohs(local.sin_port));
    if (!SendAll(upstream.Get(), raw)) {
        return false;
    }
    // The answer of the server behind always carries Content-Length (no body for HEAD, 1xx,
    // 204 and 304); the relay connection ends after it.
    QByteArray answer;
    qsizetype answerHead;
    while ((answerHead = answer.indexOf("\r\n\r\n")) < 0) {
        if (!ReadSome(upstream.Get(), Stop.Get(), answer)) {
            return false;
        }
    }
    const TRecordedRequest reply = ParseHead(answer.left(answerHead));
    const int status = reply.Target.toInt(); // the status is the second word of the status line
    const bool bodiless = record.Method == "HEAD" || status < 200 || status == 204 || status == 304;
    const qsizetype total = answerHead + 4 + (bodiless ? 0 : qsizetype(std::max<qint64>(DeclaredLength(reply), 0)));
    while (answer.size() < total) {
        if (!ReadSome(upstream.Get(), Stop.Get(), answer)) {
            return false;
        }
    }
    return SendAll(client, answer.left(total)) && !closes;
}

TRawHttpTap::TRawHttpTap(const QString& bindHost, quint16 port, int upstreamPort, TOnRequest onRequest, TLimits limits)
    : FState(std::make_unique<TState>()) {
    TState& st = *FState;
    st.OnRequest = std::move(onRequest);
    st.Limits = limits;
    st.Limits.MaxConnections = std::max(1, st.Limits.MaxConnections);
    st.Upstream = Address(QStringLiteral("127.0.0.1"), quint16(upstreamPort));
    const int yes = 1;
    ::setsockopt(st.Listener.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr = Address(bindHost, port);
    socklen_t size = sizeof addr;
    if (st.Listener.Get() < 0 || st.Stop.Get() < 0 ||
        ::bind(st.Listener.Get(), reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::listen(st.Listener.Get(), 128) != 0 ||
        ::getsockname(st.Listener.Get(), reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        throw std::runtime_error("loopback server: cannot listen on " + bindHost.toStdString());
    }
    st.Port = ntohs(addr.sin_port);
    st.Acceptor = std::thread([state = &st] { state->Accept(); });
}

TRawHttpTap::~TRawHttpTap() {
    const quint64 one = 1;
    (void)!::write(FState->Stop.Get(), &one, sizeof one);
    FState->Acceptor.join();
    std::list<std::unique_ptr<TState::TConnection>> connections;
    {
        std::lock_guard guard(FState->Lock);
        connections.swap(FState->Connections);
    }
    for (auto& c : connections) {
        c->Thread.join();
    }
}

quint16 TRawHttpTap::Port() const { return FState->Port; }

int TRawHttpTap::OpenConnections() const {
    std::lock_guard guard(FState->Lock);
    return int(
        std::count_if(FState->Connections.begin(), FState->Connections.end(), [](const auto& c) { return !c->Done; }));
}
