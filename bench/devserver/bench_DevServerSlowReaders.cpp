// The development server program's memory while many clients read the every-card reply of a
// holder of many cards slowly: zhangsan holds [cards] more cards (100,000: a reply of about
// 90 MB); for each count of clients each asks that reply and reads 16 KB of it every half second
// for [seconds]. Printed per count: how many clients got the reply (200) and how many were turned
// away (503), and the server's resident memory at most while they read, in MB.
//   bench_devserver_slowreaders [cards] [seconds] [counts, comma-separated: 8,32,60]
#include "bench/BenchMemory.h"
#include "bench/devserver/BenchCardFill.h"
#include "platform/http/HttpClient.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// A blocking connect to the loopback address. The caller owns the returned descriptor and closes
// it; on failure the socket is already closed and -1 comes back.
int Connect(quint16 APort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(APort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Gives an empty token when the reply has no AccessToken, which main takes as a failed sign-in.
QByteArray SignIn(quint16 APort, const char* AUser) {
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(APort);
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
    request.Body = EncodeTransportText(json{{"UserName", AUser}, {"PassWord", "demo123"}});
    const json reply = DecodeTransportText(platform::THttpClient::Send(request).Body);
    return QByteArray::fromStdString(reply.value("AccessToken", ""));
}

// The request is put together as raw bytes because the clients read the reply from their sockets
// themselves, a piece at a time. Content-Length counts the encoded body, and the token goes both
// into the header and into the body.
QByteArray EveryCard(int AUserId, const QByteArray& AToken) {
    // Every card (page -1), reserved ones too; no condition.
    const QByteArray body = EncodeTransportText(
        json{{"UserId", AUserId}, {"ListAll", true}, {"CurrentPage", -1}, {"Token", AToken.toStdString()}});
    return "POST /Server/LumoWebServer.dll/data/owner/card HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/html;charset=utf-8\r\nAccess-Token: " +
           AToken + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One slow reader. Fd stays -1 when the connection failed, and such a client is skipped when
// reading and closing.
struct TClient {
    int Fd = -1;
    QByteArray Head; // the answer so far, up to its status line
    qint64 Read = 0;
};

} // namespace

// Fills a store file, starts the server program on it as a process of its own, so that its memory
// can be measured apart from the clients', then runs one round of slow readers for each count.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    QList<int> counts = {8, 32, 60};
    if (argc > 3) {
        counts.clear();
        // Text that is no number becomes 0, which gives a round without clients.
        for (const QByteArray& count : QByteArray(argv[3]).split(','))
            counts << count.toInt();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    {
        // The block ends this server before the program below opens the same store file.
        TLumoDevServer maker(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
        bench::FillCards(maker, 1003, 3000000, cards);
    }
    // Declared after dir, so on every return the process object goes first, ending a server that
    // still runs, and the store's directory is removed after it.
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(LUMO_DEVSERVER_PROGRAM),
                 {QStringLiteral("--db"), file, QStringLiteral("--api-port"), QStringLiteral("0"),
                  QStringLiteral("--signon-port"), QStringLiteral("0"), QStringLiteral("--older-port"),
                  QStringLiteral("0")});
    // The ports are asked for as 0, so the real ones are known only from this line of the server's
    // output.
    static const QRegularExpression listening(
        QStringLiteral("current API http://127.0.0.1:(\\d+), sign-on :\\d+, older API :(\\d+)"));
    QByteArray out;
    QRegularExpressionMatch match;
    // The line may arrive in pieces, so the output is collected and matched again as a whole. The
    // 120 s limit applies to each wait for more output, not to the start in total.
    while (!(match = listening.match(QString::fromUtf8(out))).hasMatch()) {
        if (!server.waitForReadyRead(120000)) {
            std::fprintf(stderr, "the server did not start\n");
            return 1;
        }
        out += server.readAllStandardOutput();
    }
    const quint16 currentPort = quint16(match.captured(1).toUInt());
    const quint16 olderPort = quint16(match.captured(2).toUInt());
    const QByteArray pid = QByteArray::number(server.processId());
    const QByteArray token = SignIn(currentPort, "zhangsan");
    if (token.isEmpty()) {
        std::fprintf(stderr, "zhangsan could not sign in\n");
        return 1;
    }
    const QByteArray request = EveryCard(1003, token);
    std::printf("%d more cards of zhangsan; each client reads 16 KB every 0.5 s for %d s\n", cards, seconds);
    std::printf("server at rest: %.0f MB resident\n", bench::RssMb(pid.constData()));
    for (const int count : counts) {
        std::vector<TClient> clients(static_cast<std::size_t>(count));
        for (TClient& client : clients) {
            client.Fd = Connect(olderPort);
            // MSG_NOSIGNAL turns a connection the server has already closed into an error return
            // instead of a SIGPIPE that would end the benchmark.
            if (client.Fd >= 0)
                (void)!::send(client.Fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        }
        double peakMb = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < qint64(seconds) * 1000) {
            for (TClient& client : clients) {
                char chunk[16384];
                if (client.Fd < 0)
                    continue;
                // Without waiting, one client with nothing to read can't hold up the others. At
                // one read of at most 16 KB per half second, 20 s make about 40 reads, some 640 KB
                // per client, so a reply of 90 MB is still far from finished when the round ends.
                const ssize_t n = ::recv(client.Fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) {
                    // Twelve bytes are just the length of "HTTP/1.1 200". If the first read brings
                    // 5, the next adds at most 7.
                    if (client.Head.size() < 12)
                        client.Head.append(chunk, std::min<qsizetype>(n, 12 - client.Head.size()));
                    client.Read += n;
                }
            }
            // Sampled once per pass, so a short peak between two samples is missed here; the
            // figure at the end of the run comes from the kernel's own high-water mark.
            peakMb = std::max(peakMb, bench::RssMb(pid.constData()));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        int answered = 0;
        int refused = 0;
        qint64 read = 0;
        // Shows the start of an answer that is neither of the two counted statuses; it is blank if
        // nothing arrived.
        if (!clients.empty() && !clients.front().Head.startsWith("HTTP/1.1 200") &&
            !clients.front().Head.startsWith("HTTP/1.1 503"))
            std::printf("the first client got: %s\n", clients.front().Head.constData());
        for (TClient& client : clients) {
            answered += client.Head.startsWith("HTTP/1.1 200") ? 1 : 0;
            refused += client.Head.startsWith("HTTP/1.1 503") ? 1 : 0;
            // Counts all bytes received, the response headers included.
            read += client.Read;
            if (client.Fd >= 0)
                ::close(client.Fd);
        }
        std::printf("%2d clients: %2d answered, %2d turned away (503), %.1f MB read in all; the server at most %.0f MB "
                    "resident\n",
                    count, answered, refused, double(read) / (1024.0 * 1024.0), peakMb);
        std::fflush(stdout);
        // Leaves the server time to deal with the closed connections before the next count is
        // measured.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // Has to be read before the server ends, as its /proc entry goes with it. It also covers the
    // start and the sign-in, so it can exceed the figure of every round.
    std::printf("the server's peak over the whole run: %.0f MB resident\n", bench::PeakRssMb(pid.constData()));
    server.terminate();
    server.waitForFinished(60000);
    return 0;
}
