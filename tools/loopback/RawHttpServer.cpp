#include "tools/loopback/RawHttpServer.h"

#include "tools/loopback/HttpMessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

// How long the acceptor tries to tell a client it turns away.
constexpr int kRefuseMs = 100;
// How long a stopping server lets the answers of the requests it has taken go out.
constexpr int kDrainMs = 10000;

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch()).count();
}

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

// Waits until `fd` is ready for `events`, for at most `timeoutMs` (below 0: for ever).
TWait WaitFor(int fd, short events, int stopFd, int timeoutMs = -1) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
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

enum class TRead { Data, TimedOut, Over }; // Over: end of stream, error or stop

// Reads at most `size` bytes to `into` once some are there, waiting at most `timeoutMs`.
TRead ReadInto(int fd, int stopFd, char* into, qsizetype size, int timeoutMs, qsizetype& got) {
    switch (WaitFor(fd, POLLIN, stopFd, timeoutMs)) {
    case TWait::TimedOut:
        return TRead::TimedOut;
    case TWait::Stopped:
        return TRead::Over;
    case TWait::Ready:
        break;
    }
    const ssize_t n = ::recv(fd, into, size_t(size), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        got = 0;
        return TRead::Data;
    }
    if (n <= 0) {
        return TRead::Over;
    }
    got = qsizetype(n);
    return TRead::Data;
}

// Appends what is there to `buffer`.
TRead ReadSome(int fd, int stopFd, QByteArray& buffer, int timeoutMs) {
    char chunk[16384];
    qsizetype got = 0;
    const TRead read = ReadInto(fd, stopFd, chunk, sizeof chunk, timeoutMs, got);
    buffer.append(chunk, got);
    return read;
}

// Writes everything unless the peer stops reading for `timeoutMs`, goes away or the server stops.
bool SendAll(int fd, int stopFd, const char* data, qsizetype size, int timeoutMs) {
    qsizetype sent = 0;
    while (sent < size) {
        if (WaitFor(fd, POLLOUT, stopFd, timeoutMs) != TWait::Ready) {
            return false;
        }
        const ssize_t n = ::send(fd, data + sent, size_t(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

// A short answer of the server itself; the connection closes after it.
void Refuse(int fd, int stopFd, int status, int timeoutMs) {
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpMessage::Reason(status) +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(fd, stopFd, answer.constData(), answer.size(), timeoutMs);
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

} // namespace

using namespace HttpMessage;

struct TRawHttpServer::TState {
    struct TConnection {
        TConnection(TFd fd, quint32 peer) : Fd(std::move(fd)), Peer(peer) {}
        TFd Fd;       // closed under Lock, so that MakeRoom never shuts down a number reused since
        quint32 Peer; // the client's address
        std::thread Thread;
        std::atomic<bool> Done{false};
        std::atomic<bool> Over{false};     // its last answer is going out: it takes no more room
        std::atomic<bool> Idle{true};      // waiting for a request, no byte of it yet
        std::atomic<bool> Answered{false}; // the last write of its answer has begun
        std::atomic<qint64> IdleSinceMs{0};
    };

    // Whether `c` still holds a place; one that ended, or whose client hung up once it had its
    // answer or before it asked, does not, even before its thread has seen it: the client, woken
    // by its answer, may well run and come back before that thread runs again (under Lock).
    static bool Holds(const TConnection& c) {
        if (c.Done || c.Over || c.Fd.Get() < 0)
            return false;
        if (!c.Idle && !c.Answered)
            return true;
        char byte = 0;
        const ssize_t n = ::recv(c.Fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
    }

    TState(TByteBudget& budget, TByteBudget& replies) : Budget(budget), Replies(replies) {}

    TFd Listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    // Written when the server stops: no new connection or request is taken, and reads end.
    TFd Drain{::eventfd(0, EFD_CLOEXEC)};
    // Written once the answers of the requests taken have gone out, or had their time: writes end.
    TFd Stop{::eventfd(0, EFD_CLOEXEC)};
    std::atomic<bool> Draining{false};
    quint16 Port = 0;
    TServe ServeRequest;
    TLoopbackLimits Limits;
    TByteBudget& Budget;
    TByteBudget& Replies;
    std::thread Acceptor;
    mutable std::mutex Lock;
    std::condition_variable Ended; // a connection ended (under Lock)
    std::list<std::unique_ptr<TConnection>> Connections;

    void Accept();
    // Serves the accepted `client` on a thread of its own, or answers 503 when none can be had.
    void Start(TFd client, quint32 peer);
    // Ends the server: no new connection or request, the answers of those taken go out (for at
    // most kDrainMs), then every connection is closed.
    void Close();
    // Joins the connections that ended; makes room for one more from `peer` (false: none), also
    // below the bounds when `evict` (the process is out of descriptors).
    bool MakeRoom(quint32 peer, bool evict = false);
    void Serve(TConnection& connection);
    // One request of a connection: false when the connection is over.
    bool ServeOne(TConnection& connection, QByteArray& pending);
    // Reads the head into `pending` (its end at `headEnd`): false when the connection is over.
    bool ReadHead(TConnection& connection, QByteArray& pending, qsizetype& headEnd);
    // Reads the rest of `body` (its first `got` bytes are there): false when the connection is over.
    bool ReadBody(int client, QByteArray& body, qsizetype got);
    // Answers `status` and ends the connection.
    void RefuseOn(int fd, int status) const;
    bool Send(int fd, const QByteArray& bytes) const {
        return SendAll(fd, Stop.Get(), bytes.constData(), bytes.size(), Limits.IdleTimeoutMs);
    }
    // The answer's body, its writer's pieces as they come: false when the connection is over.
    bool SendBody(int fd, const TScriptedReply& reply) const;
};

bool TRawHttpServer::TState::SendBody(int fd, const TScriptedReply& reply) const {
    if (!reply.Writer) {
        return Send(fd, reply.Body);
    }
    // The length went out with the head: a writer that stops short, writes more or raises leaves
    // the connection to be closed, never a body of another length behind it.
    qint64 left = reply.Writer->Length;
    try {
        const bool written = reply.Writer->Write([&](const char* data, qsizetype size) {
            if (size > left) {
                return false;
            }
            left -= size;
            return SendAll(fd, Stop.Get(), data, size, Limits.IdleTimeoutMs);
        });
        return written && left == 0;
    } catch (...) {
        return false;
    }
}

void TRawHttpServer::TState::RefuseOn(int fd, int status) const {
    Refuse(fd, Stop.Get(), status, Limits.IdleTimeoutMs);
    // The client may still be sending what was refused. Closing with its bytes unread would reset
    // the connection, and a reset may overtake the answer; so the rest is read away for a moment.
    ::shutdown(fd, SHUT_WR);
    constexpr qint64 kLingerMs = 1000;
    const qint64 until = NowMs() + kLingerMs;
    char sink[16384];
    qsizetype got = 0;
    for (qint64 left = kLingerMs; left > 0; left = until - NowMs()) {
        if (ReadInto(fd, Drain.Get(), sink, sizeof sink, int(left), got) != TRead::Data) {
            return;
        }
    }
}

bool TRawHttpServer::TState::MakeRoom(quint32 peer, bool evict) {
    std::lock_guard guard(Lock);
    int fromPeer = 0;
    int held = 0;
    for (auto it = Connections.begin(); it != Connections.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join();
            it = Connections.erase(it);
            continue;
        }
        // A client that asked, read its answer and went, or hung up before asking, no longer
        // holds a place, even while its thread has not seen it yet: a client of its own that comes
        // back at once on a new connection is served.
        if (Holds(**it)) {
            ++held;
            fromPeer += (*it)->Peer == peer ? 1 : 0;
        }
        ++it;
    }
    // One address may hold only its share, so one client cannot take every slot; the others'
    // room is taken only when the whole server is full.
    const bool peerFull = fromPeer >= Limits.MaxConnectionsPerAddress;
    if (!evict && !peerFull && held < Limits.MaxConnections) {
        return true;
    }
    // The longest idle connection gives way (the address's own when its share is full); it ends
    // as soon as its thread sees the shutdown. One whose bytes wait unread has begun a request
    // (its thread just has not seen them yet); one whose client hung up has not.
    const auto waiting = [](const TConnection& c) {
        char byte = 0;
        return ::recv(c.Fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    };
    TConnection* idlest = nullptr;
    for (const auto& c : Connections) {
        if (c->Idle && c->Fd.Get() >= 0 && (!peerFull || c->Peer == peer) &&
            (!idlest || c->IdleSinceMs < idlest->IdleSinceMs) && !waiting(*c)) {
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

void TRawHttpServer::TState::Accept() {
    while (true) {
        const TWait wait = WaitFor(Listener.Get(), POLLIN, Drain.Get());
        if (wait == TWait::Stopped) {
            return;
        }
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        TFd client(::accept4(Listener.Get(), reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_CLOEXEC));
        const quint32 peer = ntohl(from.sin_addr.s_addr);
        if (client.Get() < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: an idle connection gives way, or, with none, the loop waits
                // for one to end instead of spinning.
                if (WaitFor(Drain.Get(), POLLIN, Drain.Get(), MakeRoom(peer, true) ? 5 : 100) != TWait::TimedOut) {
                    return;
                }
            }
            continue;
        }
        // An answer's head and body go out as two writes; neither waits for the other's ACK.
        const int yes = 1;
        ::setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (!MakeRoom(peer)) {
            // Answered and closed at once: the acceptor never waits on a client it turns away.
            Refuse(client.Get(), Stop.Get(), 503, kRefuseMs);
            continue;
        }
        Start(std::move(client), peer);
    }
}

void TRawHttpServer::TState::Start(TFd client, quint32 peer) {
    const int fd = client.Get();
    std::unique_ptr<TConnection> connection;
    try {
        connection = std::make_unique<TConnection>(std::move(client), peer);
        TConnection* c = connection.get();
        c->IdleSinceMs = NowMs();
        const auto serve = [this, c] {
            Serve(*c);
            std::lock_guard guard(Lock);
            c->Done = true;
            Ended.notify_all();
        };
        // At a process's limit of threads or address space no thread can be had: this client is
        // turned away, the others are served on.
        c->Thread = Limits.StartThread ? Limits.StartThread(serve) : std::thread(serve);
    } catch (...) {
        Refuse(fd, Stop.Get(), 503, kRefuseMs);
        return; // the connection (or, before it was made, the client) closes its socket
    }
    std::lock_guard guard(Lock);
    Connections.push_back(std::move(connection));
}

void TRawHttpServer::TState::Close() {
    const quint64 one = 1;
    Draining = true;
    (void)!::write(Drain.Get(), &one, sizeof one);
    Acceptor.join();
    // From here on a new client is refused by the system at once instead of waiting unanswered.
    Listener.Close();
    {
        std::unique_lock guard(Lock);
        Ended.wait_for(guard, std::chrono::milliseconds(kDrainMs), [this] {
            return std::all_of(Connections.begin(), Connections.end(), [](const auto& c) { return bool(c->Done); });
        });
    }
    (void)!::write(Stop.Get(), &one, sizeof one);
    std::list<std::unique_ptr<TConnection>> connections;
    {
        std::lock_guard guard(Lock);
        connections.swap(Connections);
    }
    for (auto& c : connections) {
        c->Thread.join();
    }
}

void TRawHttpServer::TState::Serve(TConnection& connection) {
    QByteArray pending;
    while (ServeOne(connection, pending)) {
    }
    std::lock_guard guard(Lock);
    connection.Idle = false;
    connection.Fd.Close();
}

bool TRawHttpServer::TState::ReadHead(TConnection& connection, QByteArray& pending, qsizetype& headEnd) {
    const int client = connection.Fd.Get();
    connection.IdleSinceMs = NowMs();
    connection.Idle = pending.isEmpty();
    // Between requests the connection may be silent for the idle time; from a request's first
    // byte on its head has a time of its own, however the bytes trickle in.
    while (pending.isEmpty()) {
        if (ReadSome(client, Drain.Get(), pending, Limits.IdleTimeoutMs) != TRead::Data) {
            return false;
        }
    }
    connection.Idle = false;
    connection.Answered = false;
    const qint64 deadline = NowMs() + Limits.HeadTimeoutMs;
    qsizetype searched = 0;
    while ((headEnd = pending.indexOf("\r\n\r\n", searched)) < 0) {
        if (pending.size() > Limits.MaxHeadBytes) {
            RefuseOn(client, 413);
            return false;
        }
        searched = std::max<qsizetype>(0, pending.size() - 3);
        const qint64 left = deadline - NowMs();
        const TRead read =
            left <= 0 ? TRead::TimedOut
                      : ReadSome(client, Drain.Get(), pending, int(std::min<qint64>(left, Limits.IdleTimeoutMs)));
        if (read == TRead::TimedOut) {
            RefuseOn(client, 408);
        }
        if (read != TRead::Data) {
            return false;
        }
    }
    if (headEnd > Limits.MaxHeadBytes) {
        RefuseOn(client, 413);
        return false;
    }
    return true;
}

bool TRawHttpServer::TState::ReadBody(int client, QByteArray& body, qsizetype got) {
    const qint64 deadline = NowMs() + Limits.BodyTimeoutMs;
    while (got < body.size()) {
        const qint64 left = deadline - NowMs();
        qsizetype n = 0;
        const TRead read = left <= 0 ? TRead::TimedOut
                                     : ReadInto(client, Drain.Get(), body.data() + got, body.size() - got,
                                                int(std::min<qint64>(left, Limits.IdleTimeoutMs)), n);
        if (read == TRead::TimedOut) {
            RefuseOn(client, 408);
        }
        if (read != TRead::Data) {
            return false;
        }
        got += n;
    }
    return true;
}

bool TRawHttpServer::TState::ServeOne(TConnection& connection, QByteArray& pending) {
    const int client = connection.Fd.Get();
    qsizetype headEnd = 0;
    // A stopping server takes no new request, also not one its client sent ahead.
    if (Draining || !ReadHead(connection, pending, headEnd) || Draining) {
        return false;
    }
    TRecordedRequest record;
    bool http10 = false;
    if (!ParseHead(pending.left(headEnd), record, http10)) {
        RefuseOn(client, 400);
        return false;
    }
    const qint64 declared = DeclaredLength(record);
    if (declared == -2) {
        RefuseOn(client, 400);
        return false;
    }
    if (record.HasHeader("Transfer-Encoding")) {
        RefuseOn(client, 411);
        return false;
    }
    const QByteArray expect = record.Header("Expect");
    if (record.HasHeader("Expect") && (http10 || expect.compare("100-continue", Qt::CaseInsensitive) != 0)) {
        RefuseOn(client, 417);
        return false;
    }
    if (declared > Limits.MaxBodyBytes) {
        RefuseOn(client, 413);
        return false;
    }
    const qsizetype length = qsizetype(std::max<qint64>(declared, 0));
    TBudgetShare share;
    if (!share.Take(Budget, length)) {
        RefuseOn(client, 503);
        return false;
    }
    // The body is read straight into its one buffer; what came with the head moves there first,
    // and bytes past it stay pending as the start of the next request.
    QByteArray body(length, Qt::Uninitialized);
    const qsizetype bodyStart = headEnd + 4;
    const qsizetype early = std::min<qsizetype>(length, pending.size() - bodyStart);
    if (early > 0) {
        std::memcpy(body.data(), pending.constData() + bodyStart, size_t(early));
    }
    pending.remove(0, bodyStart + early);
    // The client waits for the interim answer before it sends the body.
    if (early < length && record.HasHeader("Expect") && !Send(client, "HTTP/1.1 100 Continue\r\n\r\n")) {
        return false;
    }
    if (!ReadBody(client, body, early)) {
        return false;
    }
    record.Body = std::move(body);
    const bool closes = ClosesAfter(record, http10);

    TScriptedReply reply;
    try {
        reply = ServeRequest(record);
    } catch (...) {
        reply = TScriptedReply::Raw(500);
    }
    // The request is over once it is answered: its body counts no more before the answer goes,
    // and a connection that ends with it holds no place while its client reads the answer. The
    // answer counts until it is out.
    share.Release();
    TBudgetShare answer;
    if (!reply.Writer && !answer.Grow(Replies, reply.Body.size())) {
        reply = TScriptedReply::Raw(503);
    }
    // A stopping server ends the connection after this answer and says so.
    const bool last = closes || Draining;
    if (last) {
        connection.Over = true;
    }
    const QByteArray method = std::exchange(record, {}).Method;
    bool withBody = false;
    const QByteArray head = AnswerHead(reply, last, withBody, method);
    connection.Answered = !withBody;
    if (!Send(client, head)) {
        return false;
    }
    connection.Answered = true;
    if ((withBody && !SendBody(client, reply)) || last) {
        return false;
    }
    connection.IdleSinceMs = NowMs();
    connection.Idle = pending.isEmpty();
    return true;
}

TRawHttpServer::TRawHttpServer(const QString& bindHost, quint16 port, TServe serve, const TLoopbackLimits& limits,
                               TByteBudget& budget, TByteBudget& replies)
    : FState(std::make_unique<TState>(budget, replies)) {
    TState& st = *FState;
    st.ServeRequest = std::move(serve);
    st.Limits = limits;
    st.Limits.MaxConnections = std::max(1, st.Limits.MaxConnections);
    st.Limits.MaxConnectionsPerAddress = std::clamp(st.Limits.MaxConnectionsPerAddress, 1, st.Limits.MaxConnections);
    const int yes = 1;
    ::setsockopt(st.Listener.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr = Address(bindHost, port);
    socklen_t size = sizeof addr;
    // The backlog takes a crowd of clients that connect at once while the acceptor is busy.
    if (st.Listener.Get() < 0 || st.Stop.Get() < 0 || st.Drain.Get() < 0 ||
        ::bind(st.Listener.Get(), reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::listen(st.Listener.Get(), SOMAXCONN) != 0 ||
        ::getsockname(st.Listener.Get(), reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        throw std::runtime_error("loopback server: cannot listen on " + bindHost.toStdString());
    }
    st.Port = ntohs(addr.sin_port);
    st.Acceptor = std::thread([state = &st] { state->Accept(); });
}

TRawHttpServer::~TRawHttpServer() { FState->Close(); }

quint16 TRawHttpServer::Port() const { return FState->Port; }

int TRawHttpServer::OpenConnections() const {
    std::lock_guard guard(FState->Lock);
    return int(
        std::count_if(FState->Connections.begin(), FState->Connections.end(), [](const auto& c) { return !c->Done; }));
}
