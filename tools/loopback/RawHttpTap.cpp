#include "tools/loopback/RawHttpTap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kMaxHead = 1 << 20;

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

// Waits until `fd` is readable; false when the tap stops first.
bool WaitReadable(int fd, int stopFd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        return !(fds[1].revents & POLLIN) && fds[0].revents != 0;
    }
}

// Reads what is there into `buffer`; false at end of stream, on error or on stop.
bool ReadSome(int fd, int stopFd, QByteArray& buffer) {
    if (!WaitReadable(fd, stopFd)) {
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

} // namespace

struct TRawHttpTap::TState {
    TFd Listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    TFd Stop{::eventfd(0, EFD_CLOEXEC)};
    quint16 Port = 0;
    sockaddr_in Upstream{};
    TOnRequest OnRequest;
    std::thread Acceptor;
    std::mutex Lock;
    std::vector<std::thread> Connections;

    void Accept();
    void Serve(TFd client);
    // One request of a connection: false when the connection is over.
    bool RelayOne(int client, QByteArray& pending);
};

void TRawHttpTap::TState::Accept() {
    while (WaitReadable(Listener.Get(), Stop.Get())) {
        TFd client(::accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.Get() < 0) {
            continue;
        }
        std::lock_guard guard(Lock);
        Connections.emplace_back([this, fd = std::move(client)]() mutable { Serve(std::move(fd)); });
    }
}

void TRawHttpTap::TState::Serve(TFd client) {
    QByteArray pending;
    while (RelayOne(client.Get(), pending)) {
    }
}

bool TRawHttpTap::TState::RelayOne(int client, QByteArray& pending) {
    qsizetype headEnd;
    while ((headEnd = pending.indexOf("\r\n\r\n")) < 0) {
        if (pending.size() > kMaxHead || !ReadSome(client, Stop.Get(), pending)) {
            return false;
        }
    }
    TRecordedRequest record = ParseHead(pending.left(headEnd));
    const qsizetype bodyStart = headEnd + 4;
    const qsizetype length = record.Header("Content-Length").toLongLong();
    while (pending.size() < bodyStart + length) {
        if (!ReadSome(client, Stop.Get(), pending)) {
            return false;
        }
    }
    record.Body = pending.mid(bodyStart, length);
    const QByteArray raw = pending.left(bodyStart + length);
    pending.remove(0, bodyStart + length);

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
    const qsizetype total = answerHead + 4 + (bodiless ? 0 : reply.Header("Content-Length").toLongLong());
    while (answer.size() < total) {
        if (!ReadSome(upstream.Get(), Stop.Get(), answer)) {
            return false;
        }
    }
    return SendAll(client, answer.left(total));
}

TRawHttpTap::TRawHttpTap(const QString& bindHost, quint16 port, int upstreamPort, TOnRequest onRequest)
    : FState(std::make_unique<TState>()) {
    TState& st = *FState;
    st.OnRequest = std::move(onRequest);
    st.Upstream = Address(QStringLiteral("127.0.0.1"), quint16(upstreamPort));
    const int yes = 1;
    ::setsockopt(st.Listener.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr = Address(bindHost, port);
    socklen_t size = sizeof addr;
    if (st.Listener.Get() < 0 || st.Stop.Get() < 0 ||
        ::bind(st.Listener.Get(), reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::listen(st.Listener.Get(), 64) != 0 ||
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
    std::vector<std::thread> connections;
    {
        std::lock_guard guard(FState->Lock);
        connections.swap(FState->Connections);
    }
    for (auto& t : connections) {
        t.join();
    }
}

quint16 TRawHttpTap::Port() const { return FState->Port; }
