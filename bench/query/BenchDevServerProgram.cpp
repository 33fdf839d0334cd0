/*
 * Runs the development server as a child process and learns its ports from what it prints. Start
 * passes port 0 for all three services, then reads standard output until the listening line
 * appears, the child ends or two minutes pass. After a timeout the child runs on until the
 * destructor stops it. PrepareStore must finish before a program is started on the same store
 * file.
 */
#include "bench/query/BenchDevServerProgram.h"

#include "bench/devserver/BenchCardFill.h"
#include "tools/devserver/LumoDevServer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

TBenchDevServerProgram::TBenchDevServerProgram(const QString& AStoreFile) : FStoreFile(AStoreFile) {}

TBenchDevServerProgram::~TBenchDevServerProgram() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    // A normal end gets up to a minute; only then is the child killed.
    if (!FProcess.waitForFinished(60000))
        FProcess.kill();
}

bool TBenchDevServerProgram::Start() {
    QStringList arguments = {QStringLiteral("--data"),        TLumoDevServer::DefaultDataFile(),
                             QStringLiteral("--api-port"),    QStringLiteral("0"),
                             QStringLiteral("--signon-port"), QStringLiteral("0"),
                             QStringLiteral("--older-port"),  QStringLiteral("0")};
    if (!FStoreFile.isEmpty())
        arguments << QStringLiteral("--db") << FStoreFile;
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(QStringLiteral(LUMO_DEVSERVER_PROGRAM), arguments);
    static const QRegularExpression listening(
        QStringLiteral("current API http://127.0.0.1:(\\d+), sign-on :(\\d+), older API :(\\d+)"));
    // Output is gathered across reads, since the listening line may arrive in pieces.
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000) {
        FProcess.waitForReadyRead(100);
        out += FProcess.readAllStandardOutput();
        if (const auto match = listening.match(QString::fromUtf8(out)); match.hasMatch()) {
            FPorts = {quint16(match.captured(1).toUInt()), quint16(match.captured(2).toUInt()),
                      quint16(match.captured(3).toUInt())};
            return true;
        }
        if (FProcess.state() == QProcess::NotRunning)
            break;
    }
    // Only the last 400 bytes of standard error are kept, and they may be empty after a timeout.
    FError = QString::fromUtf8(FProcess.readAllStandardError().right(400));
    return false;
}

void TBenchDevServerProgram::PrepareStore(const QString& AStoreFile, int AUserId, int ACards) {
    TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, AStoreFile);
    bench::FillCards(server, AUserId, 2000000, ACards);
}
