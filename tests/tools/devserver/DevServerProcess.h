#pragma once

#include "platform/http/HttpClient.h"
#include "tools/loopback/TransportText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <nlohmann/json.hpp>

// The LumoDevServer program, started by a test on a store file (or, without one, on a temporary
// store in ATemporaryDir as $TMPDIR) with ports chosen at run time, and the requests a client
// makes of it.
class TDevServerProcess {
public:
    using json = nlohmann::ordered_json;

    struct TReply {
        int Status = 0;
        json Body = json::object(); // the reply object (an error object of either body form for 299)
        qint64 Ms = 0;              // how long it took
    };

    explicit TDevServerProcess(const QString& AStoreFile, const QString& ATemporaryDir = {}) : FStoreFile(AStoreFile) {
        if (!ATemporaryDir.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), ATemporaryDir);
            FProcess.setProcessEnvironment(environment);
        }
    }
    ~TDevServerProcess() { Kill(); }

    // The signals the program is started ignoring, as nohup or a shell's trap starts it.
    void SetIgnoredSignals(const QList<int>& ASignals) { FIgnored = ASignals; }
    // Starts the program; true once it listens, false when it ended first (Stderr says why).
    bool Start() {
        FOut.clear();
        FErr.clear();
        QStringList arguments = {QStringLiteral("--api-port"),    QStringLiteral("0"),
                                 QStringLiteral("--signon-port"), QStringLiteral("0"),
                                 QStringLiteral("--older-port"),  QStringLiteral("0")};
        if (!FStoreFile.isEmpty())
            arguments << QStringLiteral("--db") << FStoreFile;
        if (FIgnored.isEmpty()) {
            FProcess.start(QStringLiteral(LUMO_DEVSERVER_PROGRAM), arguments);
        } else {
            // The shell ignores them and becomes the program, which inherits what is ignored.
            QStringList numbers;
            for (const int signal : FIgnored)
                numbers << QString::number(signal);
            FProcess.start(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"),
                                       QStringLiteral("trap '' %1; exec \"$0\" \"$@\"").arg(numbers.join(u' ')),
                                       QStringLiteral(LUMO_DEVSERVER_PROGRAM)} +
                               arguments);
        }
        static const QRegularExpression listening(
            QStringLiteral("current API http://127.0.0.1:(\\d+), sign-on :\\d+, older API :(\\d+)"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            FProcess.waitForReadyRead(100);
            FOut += FProcess.readAllStandardOutput();
            FErr += FProcess.readAllStandardError();
            if (const auto match = listening.match(QString::fromUtf8(FOut)); match.hasMatch()) {
                CurrentApiPort = quint16(match.captured(1).toUInt());
                OlderApiPort = quint16(match.captured(2).toUInt());
                return true;
            }
            if (FProcess.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Ends the program as a power cut would: nothing it holds gets written.
    void Kill() {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProcess.processId()), SIGKILL);
        FProcess.waitForFinished(60000);
    }
    // Sends it ASignal, as a closed terminal, a quit key or a gone reader of its output would.
    void Signal(int ASignal) const { ::kill(pid_t(FProcess.processId()), ASignal); }
    // Asks it to stop and waits; its exit code.
    int Stop() {
        FProcess.terminate();
        FProcess.waitForFinished(60000);
        return FProcess.exitCode();
    }
    // Waits for the program to end on its own; its exit code, -1 when it did not.
    int Ended() {
        if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(60000))
            return -1;
        return FProcess.exitCode();
    }
    QByteArray Stderr() {
        FErr += FProcess.readAllStandardError();
        return FErr;
    }
    // Resident memory now and at most so far, in KiB.
    qint64 Memory(const char* AField) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(AField))
                return line.mid(qsizetype(qstrlen(AField))).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }
    qint64 ResidentKiB() const { return Memory("VmRSS:"); }
    // Whether the program ignores ASignal now.
    bool Ignores(int ASignal) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigIgn:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (ASignal - 1)) & 1;
        return false;
    }
    qint64 PeakResidentKiB() const { return Memory("VmHWM:"); }

    // A POST of the current API ("api/v1/...") or the older one ("data/...", "user/...").
    TReply Post(const QString& APath, const json& ABody, const QByteArray& AToken = {}, bool AWhole = false) const {
        const bool current = APath.startsWith(QLatin1String("api/"));
        platform::THttpRequest request;
        request.Method = "POST";
        request.Url =
            current ? QStringLiteral("http://127.0.0.1:%1/%2").arg(CurrentApiPort).arg(APath)
                    : QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/%2").arg(OlderApiPort).arg(APath);
        request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
        if (!AToken.isEmpty())
            request.Headers.append(qMakePair(
                current ? QByteArrayLiteral("Authorization-basic") : QByteArrayLiteral("Access-Token"), AToken));
        json body = ABody;
        if (!current && !AToken.isEmpty())
            body["Token"] = AToken.toStdString();
        request.Body = EncodeTransportText(body);
        QElapsedTimer timer;
        timer.start();
        platform::THttpResponse response;
        try {
            response = platform::THttpClient::Send(request);
        } catch (const std::exception&) {
            return {0, json::object(), timer.elapsed()};
        }
        TReply reply{response.Status, {}, timer.elapsed()};
        if (AWhole && response.Status == 200)
            LastBody = response.Body;
        else if (response.Status == 200 || response.Status == 299) {
            reply.Body = DecodeTransportText(response.Body);
            if (!reply.Body.is_object())
                reply.Body = ParseJson(response.Body);
        }
        if (!reply.Body.is_object())
            reply.Body = json::object();
        return reply;
    }
    // The access token of AUser's sign-in with APassword, empty when it failed.
    QByteArray SignIn(const QString& AUser, const char* APassword = "demo123", qint64* AMs = nullptr) const {
        const TReply reply =
            Post(QStringLiteral("api/v1/user/login"), {{"UserName", AUser.toStdString()}, {"PassWord", APassword}});
        if (AMs)
            *AMs = reply.Ms;
        return QByteArray::fromStdString(reply.Body.is_object() ? reply.Body.value("AccessToken", "") : "");
    }

    quint16 CurrentApiPort = 0;
    quint16 OlderApiPort = 0;
    mutable QByteArray LastBody; // the raw body of the last POST asked for whole

private:
    QString FStoreFile;
    QList<int> FIgnored;
    QProcess FProcess;
    QByteArray FOut;
    QByteArray FErr;
};
