#include "core/analytics/LumoLogFileManager.h"

#include "core/analytics/LumoIniSection.h"
#include "core/analytics/LumoModuleInfo.h"
#include "core/util/thread/LumoThreadTimer.h"
#include "core/vocabulary/LumoUtils.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kReloadEveryTicks = 10;

// Closes the descriptor (and with it the lock) on every path.
class TLockedAppendFile {
public:
    explicit TLockedAppendFile(const QString& AFileName) {
        FHandle = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (FHandle < 0)
            RaiseLumoError(QStringLiteral("Cannot open the log file %1").arg(AFileName));
        while (::flock(FHandle, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(FHandle);
                RaiseLumoError(QStringLiteral("Cannot lock the log file %1").arg(AFileName));
            }
        }
    }
    ~TLockedAppendFile() {
        ::flock(FHandle, LOCK_UN);
        ::close(FHandle);
    }
    void Write(const QByteArray& ABytes) {
        qsizetype done = 0;
        while (done < ABytes.size()) {
            const ssize_t n = ::write(FHandle, ABytes.constData() + done, size_t(ABytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                RaiseLumoError(QStringLiteral("Cannot write the log file"));
            done += n;
        }
    }

private:
    int FHandle = -1;
};

QString DefaultConfigFile() {
    const QFileInfo module(LumoModuleFileName());
    return module.path() + QLatin1Char('/') + module.completeBaseName() + QStringLiteral(".config");
}

bool IniBool(const QString& AText) {
    bool ok = false;
    const int number = AText.toInt(&ok, 0);
    if (ok)
        return number != 0;
    return AText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LumoLogLevelTag(TLumoLogLevel ALevel) {
    static const char* const kTags[] = {"[EMG]",  "[ALERT]", "[FATAL]", "[ERROR]",
                                        "[WARN]", "[HINT]",  "[MSG]",   "[DEBUG]"};
    return IsLumoOrdinal<TLumoLogLevel>(ALevel) ? QString::fromLatin1(kTags[ALevel]) : QString();
}

TLumoLogFileManager::TLumoLogFileManager(const QString& AConfigFile, quint32 ARefreshInterval)
    : FConfigFile(AConfigFile.isEmpty() ? DefaultConfigFile() : AConfigFile),
      FRefreshTask(std::make_unique<TLumoThreadTimer>()) {
    LoadConfig();
    FRefreshTask->SetInterval(ARefreshInterval);
    FRefreshTask->SetOnTimer([this](TLumoThreadTimer*) { RefreshTick(); });
    FRefreshTask->SetEnabled(true);
}

TLumoLogFileManager::~TLumoLogFileManager() {
    {
        std::lock_guard<std::mutex> guard(FLogLock);
        FClosing = true;
    }
    FRefreshTask.reset(); // waits for a tick under way
    // What was queued before the end still goes to the file.
    Flush();
    std::lock_guard<std::mutex> guard(FLogLock);
    FLogEnabled = false;
}

void TLumoLogFileManager::LoadConfig() {
    const QFileInfo config(FConfigFile);
    bool enabled = false;
    QString prefix;
    QString path;
    TLumoLogLevels levels;
    if (config.exists()) {
        const TLumoIniSection section = TLumoIniSection::Read(FConfigFile, QStringLiteral("Log"));
        enabled = IniBool(section.Value(QStringLiteral("Enabled"), QStringLiteral("0")));
        prefix = config.completeBaseName();
        bool ok = false;
        const int bits = section.Value(QStringLiteral("Levels"), QStringLiteral("0")).toInt(&ok, 0);
        levels = TLumoLogLevels::FromBits(ok ? quint32(bits) : 0);
        const QString configured = section.Value(QStringLiteral("Path"));
        if (QDir::isAbsolutePath(configured))
            path = QDir::cleanPath(configured);
        else
            path = QDir::cleanPath(config.absoluteDir().absoluteFilePath(configured));
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
    }
    std::lock_guard<std::mutex> guard(FLogLock);
    FLogEnabled = enabled;
    FLogPrex = prefix;
    FLogPath = path;
    FLogLevels = levels;
}

bool TLumoLogFileManager::LogData(TLumoLogLevel ALogLevel, const QString& ALogSender, const QString& ALogMessage,
                                  const QString& AExtMessage) {
    try {
        std::lock_guard<std::mutex> guard(FLogLock);
        if (FClosing || !FLogEnabled || !FLogLevels.Contains(ALogLevel))
            return false;
        if (FLogList.size() >= MaxPendingRecords)
            return false;
        FLogList.append(TLumoLogData{ALogLevel, ALogSender, quint32(GetCurrentThreadIdValue()),
                                     QDateTime::currentDateTime(), ALogMessage, AExtMessage});
        return true;
    } catch (...) {
        return false;
    }
}

bool TLumoLogFileManager::LogException(const QString& ALogSender, const std::exception& E, const QString& AExtMessage) {
    if (!LogLevel(llError))
        return false;
    const auto* own = dynamic_cast<const platform::Exception*>(&E);
    const QString message = own ? own->Message() : QString::fromLocal8Bit(E.what());
    return LogData(llError, ALogSender, QStringLiteral("%1.%2").arg(platform::ExceptionClassName(E), message),
                   AExtMessage);
}

bool TLumoLogFileManager::LogLevel(TLumoLogLevel ALogLevel) const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return FLogEnabled && FLogLevels.Contains(ALogLevel);
}

bool TLumoLogFileManager::LogEnabled() const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return FLogEnabled;
}

void TLumoLogFileManager::SetLogEnabled(bool AValue) {
    std::lock_guard<std::mutex> guard(FLogLock);
    FLogEnabled = AValue;
}

QString TLumoLogFileManager::LogPath() const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return FLogPath;
}

QString TLumoLogFileManager::LogPrex() const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return FLogPrex;
}

TLumoLogLevels TLumoLogFileManager::LogLevels() const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return FLogLevels;
}

QString TLumoLogFileManager::LogFileName(const QDate& ADay) const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return QStringLiteral("%1%2-%3.log").arg(FLogPath, FLogPrex, ADay.toString(QStringLiteral("yyyy-MM-dd")));
}

int TLumoLogFileManager::PendingCount() const {
    std::lock_guard<std::mutex> guard(FLogLock);
    return int(FLogList.size());
}

void TLumoLogFileManager::RefreshTick() {
    if (++FRefreshCount % kReloadEveryTicks == 0)
        LoadConfig();
    Flush();
}

void TLumoLogFileManager::Flush() {
    std::lock_guard<std::mutex> writer(FWriteLock);
    QList<TLumoLogData> sending;
    {
        std::lock_guard<std::mutex> guard(FLogLock);
        sending.swap(FLogList);
    }
    if (sending.isEmpty())
        return;
    try {
        WriteRecords(sending);
    } catch (const platform::Exception& e) {
        TraceEvent(e, QStringLiteral("LFM.DFD"));
    } catch (...) {
    }
}

void TLumoLogFileManager::WriteRecords(const QList<TLumoLogData>& ARecords) {
    QString path;
    {
        std::lock_guard<std::mutex> guard(FLogLock);
        if (!FLogEnabled || FLogPath.isEmpty())
            return;
        path = FLogPath;
    }
    if (!QDir().mkpath(path))
        RaiseLumoError(QStringLiteral("Cannot create the log folder %1").arg(path));
    QByteArray bytes;
    for (const TLumoLogData& record : ARecords)
        bytes += FormatLine(record).toLocal8Bit();
    TLockedAppendFile file(LogFileName());
    file.Write(bytes);
}

QString TLumoLogFileManager::FormatLine(const TLumoLogData& AData) {
    return QStringLiteral("%1 [%2][%3] %4 %5: %6 %7 \r\n")
        .arg(AData.DateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        .arg(GetCurrentProcessIdValue())
        .arg(AData.ThreadID)
        .arg(LumoLogLevelTag(AData.LogLevel), AData.LogSender, AData.LogMessage, AData.ExtMessage);
}
