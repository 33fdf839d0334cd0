#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

// One client connection to 127.0.0.1 that sends and reads raw bytes, as a misbehaving client
// does; closed with the object. `from` is the loopback address it comes from (127.0.0.2 is another
// client than 127.0.0.1), the system's choice when null.
class TRawHttpClient {
public:
    explicit TRawHttpClient(quint16 port, const char* from = nullptr)
        : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        const bool bound = !from || (::inet_pton(AF_INET, from, &source.sin_addr) == 1 &&
                                     ::bind(FFd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
        FConnected = FFd >= 0 && bound && ::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~TRawHttpClient() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TRawHttpClient(const TRawHttpClient&) = delete;
    TRawHttpClient& operator=(const TRawHttpClient&) = delete;

    bool Connected() const { return FConnected; }
    // Whether a connection to `port` is refused (nothing listens there any more); false when it is
    // taken, or when nobody answers within `timeoutMs` (a backlog that is full).
    static bool Refused(quint16 port, int timeoutMs = 1000) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int error = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            socklen_t size = sizeof error;
            error = ::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                        ? error
                        : ETIMEDOUT;
        }
        ::close(fd);
        return error == ECONNREFUSED;
    }
    // Sends everything; false when the server took it not whole (it closed the connection).
    bool Send(const QByteArray& data) const {
        qsizetype sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(FFd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    // Whether answer bytes wait to be read (or the server closed the connection).
    bool HasAnswer() const {
        pollfd p{FFd, POLLIN, 0};
        return !FRead.isEmpty() || ::poll(&p, 1, 0) > 0;
    }
    // What is left of the answer until the server closes the connection or `timeoutMs` pass;
    // `closed` says which.
    QByteArray ReadUntilClosed(int timeoutMs, bool& closed) {
        Read(timeoutMs, closed, [](const QByteArray&) { return false; });
        return std::exchange(FRead, {});
    }
    // The answer up to and including the first `bytes` of it (all that came when the connection
    // closes or `timeoutMs` pass first); what came after stays for the next read.
    QByteArray ReadUntil(const QByteArray& bytes, int timeoutMs) {
        bool closed = false;
        Read(timeoutMs, closed, [&bytes](const QByteArray& got) { return got.contains(bytes); });
        const qsizetype at = FRead.indexOf(bytes);
        const qsizetype end = at < 0 ? FRead.size() : at + bytes.size();
        const QByteArray part = FRead.left(end);
        FRead.remove(0, end);
        return part;
    }

private:
    template <class TDone> void Read(int timeoutMs, bool& closed, TDone done) {
        QElapsedTimer timer;
        timer.start();
        closed = false;
        while (!done(FRead) && timer.elapsed() < timeoutMs) {
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - timer.elapsed())) <= 0)
                break;
            char chunk[65536];
            const ssize_t n = ::recv(FFd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            FRead.append(chunk, n);
        }
    }

    int FFd;
    bool FConnected = false;
    QByteArray FRead; // read and not yet handed out
};
