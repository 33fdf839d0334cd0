#include "shell/mainwindow/LumoProgressNotifier.h"

#include "core/vocabulary/LumoUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {
int GReadyTimeoutMs = 5000;
} // namespace

int TLumoProgressNotifier::ReadyTimeoutMs() { return GReadyTimeoutMs; }

void TLumoProgressNotifier::SetReadyTimeoutMs(int value) { GReadyTimeoutMs = value; }

QString TLumoProgressNotifier::DefaultProgramName() {
#ifdef Q_OS_WIN
    return QStringLiteral("LumoNotifier.exe");
#else
    return QStringLiteral("LumoNotifier");
#endif
}

TLumoProgressNotifier::TLumoProgressNotifier(const QString& notifierFile)
    : FNotifierFile(notifierFile), FEventName(NewGuidString()) {
    FEvent = std::make_unique<TLumoNamedEvent>(FEventName);
}

TLumoProgressNotifier::~TLumoProgressNotifier() { FEvent->SetEvent(); }

QString TLumoProgressNotifier::NotifierFile() const {
    if (!FNotifierFile.isEmpty())
        return FNotifierFile;
    return QFileInfo(GetPlainModuleFileName()).absolutePath() + QLatin1Char('/') + DefaultProgramName();
}

bool TLumoProgressNotifier::ProcessExists() const {
    if (FProcessID == 0)
        return false;
#ifdef Q_OS_UNIX
    if (::kill(pid_t(FProcessID), 0) != 0 && errno != EPERM)
        return false;
    // An ended program that nobody has reaped yet still answers; it does not count.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(FProcessID));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && (line.at(close + 2) == 'Z' || line.at(close + 2) == 'X'))
            return false;
    }
    return true;
#else
    return true;
#endif
}

void TLumoProgressNotifier::Active(const QString& caption, const QString& message) {
    if (FActive && ProcessExists())
        return;
    // A notifier left from before sees the pulse and closes.
    FEvent->SetEvent();
    FEvent->ResetEvent();
    FCaption = caption;
    FMessage = message;
    StartNotifier();
    FActive = true;
}

void TLumoProgressNotifier::Abort() {
    FEvent->SetEvent();
    FActive = false;
}

void TLumoProgressNotifier::StartNotifier() {
    FProcessID = 0;
    const QString file = NotifierFile();
    if (!QFileInfo(file).isFile())
        return;
    if (!FCaption.isEmpty())
        qputenv("PnCaption", FCaption.toUtf8());
    if (!FMessage.isEmpty())
        qputenv("PnMessage", FMessage.toUtf8());
    // Lets the notifier also close when this process ends without signalling (a crash).
    qputenv("PnOwnerPid", QByteArray::number(QCoreApplication::applicationPid()));
    const QString readyFile = TLumoNamedEvent::ReadyFileNameOf(FEventName);
    QFile::remove(readyFile);
    QProcess process;
    process.setProgram(file);
    process.setArguments({FEventName, QString::number(FMainHandle)});
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return;
    FProcessID = pid;
    // The notifier writes the ready marker once its window is up; the wait is bounded, so a
    // notifier that hangs cannot hold the UI thread.
    const QDeadlineTimer deadline(GReadyTimeoutMs);
    while (!QFileInfo::exists(readyFile) && !deadline.hasExpired() && ProcessExists())
        QThread::msleep(10);
}
