#include "tests/support/StreamingHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

struct TStreamingHttpServer::TState {
    TOptions Options;
    httplib::Server Server;
    std::thread Thread;
    int Port = 0;
    std::atomic<qint64> Sent{0};
    std::atomic<bool> LeftEarly{false};

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    bool Stopping = false;
    int Ended = 0;

    // Pauses for the chunk interval; false when the server is stopping.
    bool Pause() {
        std::unique_lock guard(Lock);
        if (Options.ChunkIntervalMs > 0) {
            Changed.wait_for(guard, std::chrono::milliseconds(Options.ChunkIntervalMs), [this] { return Stopping; });
        }
        return !Stopping;
    }
    void End(bool early) {
        std::lock_guard guard(Lock);
        LeftEarly = LeftEarly || early;
        ++Ended;
        Changed.notify_all();
    }
    // Writes up to `length` bytes as one chunk; false when the client is gone or the server stops.
    bool Write(httplib::DataSink& sink, size_t length) {
        if (!Pause()) {
            return false;
        }
        const std::string chunk(length, Options.Fill);
        if (!sink.write(chunk.data(), chunk.size())) {
            End(true);
            return false;
        }
        Sent += qint64(chunk.size());
        return true;
    }
    void Serve(const httplib::Request&, httplib::Response& res);
};

void TStreamingHttpServer::TState::Serve(const httplib::Request&, httplib::Response& res) {
    res.status = Options.Status;
    const size_t chunkBytes = size_t(std::max(1, Options.ChunkBytes));
    const bool endless = Options.TotalBytes < 0;
    const size_t total = endless ? 0 : size_t(Options.TotalBytes);
    if (!endless && Options.DeclareLength) {
        res.set_content_provider(
            total, "text/html;charset=utf-8",
            [this, chunkBytes, total](size_t offset, size_t length, httplib::DataSink& sink) {
                if (!Write(sink, std::min({length, chunkBytes, total - offset}))) {
                    return false;
                }
                return true;
            },
            [this](bool success) {
                if (success) {
                    End(false);
                }
            });
        return;
    }
    res.set_chunked_content_provider("text/html;charset=utf-8",
                                     [this, chunkBytes, endless, total](size_t offset, httplib::DataSink& sink) {
                                         if (!endless && offset >= total) {
                                             sink.done();
                                             End(false);
                                             return true;
                                         }
                                         const size_t left = endless ? chunkBytes : total - offset;
                                         return Write(sink, std::min(left, chunkBytes));
                                     });
}

TStreamingHttpServer::TStreamingHttpServer() : TStreamingHttpServer(TOptions{}) {}

TStreamingHttpServer::TStreamingHttpServer(TOptions options) : FState(std::make_unique<TState>()) {
    TState& st = *FState;
    st.Options = options;
    const auto serve = [state = FState.get()](const httplib::Request& req, httplib::Response& res) {
        state->Serve(req, res);
    };
    st.Server.Get(".*", serve);
    st.Server.Post(".*", serve);
    st.Port = st.Server.bind_to_any_port("127.0.0.1");
    if (st.Port <= 0) {
        throw std::runtime_error("streaming server: cannot bind 127.0.0.1");
    }
    // Started last, so a failure above never leaves a running thread behind.
    st.Thread = std::thread([server = &st.Server] { server->listen_after_bind(); });
    while (!st.Server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TStreamingHttpServer::~TStreamingHttpServer() {
    {
        std::lock_guard guard(FState->Lock);
        FState->Stopping = true;
        FState->Changed.notify_all();
    }
    FState->Server.stop();
    if (FState->Thread.joinable()) {
        FState->Thread.join();
    }
}

quint16 TStreamingHttpServer::Port() const { return quint16(FState->Port); }

QString TStreamingHttpServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FState->Port).arg(path);
}

qint64 TStreamingHttpServer::BytesSent() const { return FState->Sent.load(); }
bool TStreamingHttpServer::ClientLeftEarly() const { return FState->LeftEarly.load(); }

bool TStreamingHttpServer::WaitForTransferEnd(int timeoutMs) const {
    std::unique_lock guard(FState->Lock);
    return FState->Changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return FState->Ended > 0; });
}
