// LumoDevServer [--data FILE] [--db FILE] [--api-port N] [--signon-port N] [--older-port N]
// [--idle-minutes N] [--trust-domain-sign-in]: serves the sample data on 127.0.0.1 until stopped.
// Without --db the store is a private temporary file in $TMPDIR (or /tmp), removed when the
// server stops, so each start brings the sample data back; with it the store is kept in that file
// across restarts. A token dies after --idle-minutes unused (a working day by default); a domain
// account name alone signs in only with --trust-domain-sign-in.
#include "tools/devserver/LumoDevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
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
                      QStringLiteral("Sign in by a domain account name alone, as the Windows sign-on vouches.")});
    parser.process(app);
    TLumoDevServer::TPorts ports;
    ports.CurrentApi = quint16(parser.value(QStringLiteral("api-port")).toUInt());
    ports.SignOn = quint16(parser.value(QStringLiteral("signon-port")).toUInt());
    ports.OlderApi = quint16(parser.value(QStringLiteral("older-port")).toUInt());
    try {
        TLumoDevServer server(parser.value(QStringLiteral("data")), ports, parser.value(QStringLiteral("db")));
        server.SetIdleBound(std::chrono::minutes(std::max(1U, parser.value(QStringLiteral("idle-minutes")).toUInt())));
        server.SetDomainSignIn(parser.isSet(QStringLiteral("trust-domain-sign-in")));
        std::printf("LumoDevServer: current API http://127.0.0.1:%u, sign-on :%u, older API :%u\n",
                    server.CurrentApiPort(), server.SignOnPort(), server.OlderApiPort());
        std::fflush(stdout);
        std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
        std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "LumoDevServer: %s\n", e.what());
        return 1;
    }
}
