#include "tests/support/TrickleHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

struct TTrickleHttpServer::TState {
    QList<QByteArray> Pieces;
    int IntervalMs = 0;
    int Listener = -1;
    int Stop = -1;
    quint16 Port = 0;
    std::thread Thread;

    // Waits up to `ms` for `fd` (or for ever below 0); false when the server stops first.
    bool Wait(int fd, int ms) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {Stop, POLLIN, 0}};
        while (::poll(fds, fd < 0 ? 0 : 2, ms) < 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return !(fds[1].revents & POLLIN);
    }
    bool Pause() const {
        pollfd stop{Stop, POLLIN, 0};
        return ::poll(&stop, 1, IntervalMs) == 0;
    }
    void Serve(int client) const {
        for (const QByteArray& piece : Pieces) {
            if (!Pause()) {
                return;
            }
            if (::send(client, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) != ssize_t(piece.size())) {
                return;
            }
        }
        // The reply is out; wait for the client to close (or the server to stop).
        char sink[4096];
        while (Wait(client, -1) && ::recv(client, sink, sizeof sink, 0) > 0) {
        }
    }
    void Run() const {
        while (Wait(Listener, -1)) {
            const int client = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Serve(client);
                ::close(client);
            }
        }
    }
};

namespace {

QList<QByteArray> Steps(const QByteArray& reply, int bytesPerStep) {
    QList<QByteArray> pieces;
    const qsizetype step = std::max(1, bytesPerStep);
    for (qsizetype at = 0; at < reply.size(); at += step) {
        pieces << reply.mid(at, step);
    }
    return pieces;
}

} // namespace

TTrickleHttpServer::TTrickleHttpServer(const QByteArray& reply, int bytesPerStep, int stepIntervalMs)
    : TTrickleHttpServer(Steps(reply, bytesPerStep), stepIntervalMs) {}

TTrickleHttpServer::TTrickleHttpServer(QList<QByteArray> pieces, int pauseMs) : FState(std::make_unique<TState>()) {
    TState& st = *FState;
    st.Pieces = std::move(pieces);
    st.IntervalMs = std::max(0, pauseMs);
    st.Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    st.Stop = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (st.Listener < 0 || st.Stop < 0 || ::bind(st.Listener, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::listen(st.Listener, 8) != 0 || ::getsockname(st.Listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        if (st.Listener >= 0) {
            ::close(st.Listener);
        }
        if (st.Stop >= 0) {
            ::close(st.Stop);
        }
        throw std::runtime_error("trickle server: cannot listen on 127.0.0.1");
    }
    st.Port = ntohs(addr.sin_port);
    st.Thread = std::thread([state = &st] { state->Run(); });
}

TTrickleHttpServer::~TTrickleHttpServer() {
    const quint64 one = 1;
    (void)!::write(FState->Stop, &one, sizeof one);
    FState->Thread.join();
    ::close(FState->Listener);
    ::close(FState->Stop);
}

QString TTrickleHttpServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FState->Port).arg(path);
}
