// LumoDevServer [--data FILE] [--db FILE] [--api-port N] [--signon-port N] [--older-port N]
// [--idle-minutes N] [--trust-domain-sign-in]: serves the sample data on 127.0.0.1 until stopped.
// Without --db the store is a private temporary file in $TMPDIR (or /tmp), removed when the
// server stops (by a stop, a closed terminal, a quit key or any other signal whose default would
// end it quietly; not SIGKILL), so each start brings the sample data back; a signal ignored at
// start (nohup's SIGHUP) stays ignored. A stop lets the answers of the requests already taken go
// out first. A start also removes the temporary stores of servers that ended without removing
// theirs (SIGKILL, a crash). With --db the store is kept in that file across restarts. A token
// dies after --idle-minutes unused (a working day by default); a domain account name signs in
// only with --trust-domain-sign-in, and then only the one the sign-on server's check has just
// answered, once.
#include "tools/devserver/LumoDevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// The write end of the pipe through which an ending signal reaches the event loop: a handler may
// only do what is safe inside a signal, so it writes one byte and the loop quits, which closes
// the server and removes its temporary store.
int GEndingPipe = -1;

void OnEndingSignal(int) {
    const char one = 1;
    (void)!::write(GEndingPipe, &one, 1);
}

// Quits the event loop on each signal that would otherwise end the process without running the
// server's close: a stop (TERM, INT), a closed terminal (HUP), a quit key (QUIT), a reader of the
// output gone (PIPE), the user signals and the timers (USR1, USR2, ALRM, VTALRM, PROF), and the
// rest whose default ends the process (IO, PWR, STKFLT). A signal the starter made the server
// ignore (nohup, a shell's trap) stays ignored.
void QuitOnEndingSignals(QCoreApplication& AApp) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    GEndingPipe = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &AApp);
    QObject::connect(notifier, &QSocketNotifier::activated, &AApp, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                             SIGIO, SIGPWR, SIGSTKFLT}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
    // The blocks of a long reply come straight from the system and go back to it once the reply
    // is sent or given up. Left to itself the allocator would keep them in its heaps after the
    // first one is freed, and the server would stay as large as the most its slow readers ever
    // made it hold, far past the bound of the replies being sent.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("data"), QStringLiteral("The data file."), QStringLiteral("file"),
                      TLumoDevServer::DefaultDataFile()});
    parser.addOption({QStringLiteral("db"), QStringLiteral("Keep the store in this file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("api-port"), QStringLiteral("Port of the current API."), QStringLiteral("port"),
                      QStringLiteral("8082")});
    parser.addOption({QStringLiteral("signon-port"), QStringLiteral("Port of the sign-on server."),
                      QStringLiteral("port"), QStringLiteral("7781")});
    parser.addOption({QStringLiteral("older-port"), QStringLiteral("Port of the older API."), QStringLiteral("port"),
                      QStringLiteral("8080")});
    parser.addOption({QStringLiteral("idle-minutes"), QStringLiteral("Minutes a token may lie unused."),
                      QStringLiteral("minutes"), QStringLiteral("480")});
    parser.addOption({QStringLiteral("trust-domain-sign-in"),
                      QStringLiteral("Sign in by the domain account name the sign-on check has just answered.")});
    parser.process(app);
    TLumoDevServer::TPorts ports;
    ports.CurrentApi = quint16(parser.value(QStringLiteral("api-port")).toUInt());
    ports.SignOn = quint16(parser.value(QStringLiteral("signon-port")).toUInt());
    ports.OlderApi = quint16(parser.value(QStringLiteral("older-port")).toUInt());
    // Before the store is made: a signal that comes while the sample data is filled in still
    // lets the server close.
    QuitOnEndingSignals(app);
    try {
        TLumoDevServer server(parser.value(QStringLiteral("data")), ports, parser.value(QStringLiteral("db")));
        server.SetIdleBound(std::chrono::minutes(std::max(1U, parser.value(QStringLiteral("idle-minutes")).toUInt())));
        server.SetDomainSignIn(parser.isSet(QStringLiteral("trust-domain-sign-in")));
        std::printf("LumoDevServer: current API http://127.0.0.1:%u, sign-on :%u, older API :%u\n",
                    server.CurrentApiPort(), server.SignOnPort(), server.OlderApiPort());
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "LumoDevServer: %s\n", e.what());
        return 1;
    }
}
