#pragma once

#include "core/vocabulary/LumoTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

class TLumoThreadTimer;

enum TLumoLogLevel : int { llEmergency, llAlert, llFatal, llError, llWarning, llHint, llMessage, llDebug };
template <> inline constexpr int LumoEnumCount<TLumoLogLevel> = 8;
using TLumoLogLevels = TLumoSet<TLumoLogLevel>;

// "[EMG]", "[ALERT]", ... "[DEBUG]".
QString LumoLogLevelTag(TLumoLogLevel ALevel);

// One record waiting to be written.
struct TLumoLogData {
    TLumoLogLevel LogLevel = llMessage;
    QString LogSender;
    quint32 ThreadID = 0;
    QDateTime DateTime;
    QString LogMessage;
    QString ExtMessage;
};

// A buffered writer of daily text log files, configured by the section "Log" of an INI file:
//   Enabled=1       (integer, non-zero for on; "true" is taken too)
//   Levels=8        (bit n enables the level with ordinal n; higher bits are ignored)
//   Path=logs       (absolute, or relative to the configuration file's folder; empty: that folder)
// Records are queued by any thread and written by the refresh timer's worker (every
// ARefreshInterval ms, 6000 by default; the configuration is read again on every tenth tick)
// into "<folder><prefix>-yyyy-mm-dd.log", the prefix being the configuration file's base name.
// Writers of the same file in other processes are kept apart with an exclusive flock() on it.
// Records still queued when the manager is destroyed are written then.
class TLumoLogFileManager {
public:
    // At most this many records wait; further ones are refused.
    static constexpr int MaxPendingRecords = 10001;

    // An empty AConfigFile means the program's own file name with the extension ".config".
    explicit TLumoLogFileManager(const QString& AConfigFile = {}, quint32 ARefreshInterval = 6000);
    ~TLumoLogFileManager();
    TLumoLogFileManager(const TLumoLogFileManager&) = delete;
    TLumoLogFileManager& operator=(const TLumoLogFileManager&) = delete;

    // True when the record was queued.
    bool LogData(TLumoLogLevel ALogLevel, const QString& ALogSender, const QString& ALogMessage,
                 const QString& AExtMessage = {});
    // Queues "<exception class>.<message>" at llError.
    bool LogException(const QString& ALogSender, const std::exception& E, const QString& AExtMessage = {});
    // Whether a record of that level would be queued now.
    bool LogLevel(TLumoLogLevel ALogLevel) const;

    bool LogEnabled() const;
    void SetLogEnabled(bool AValue);

    QString ConfigFile() const { return FConfigFile; }
    // The configuration as last read.
    QString LogPath() const;
    QString LogPrex() const;
    TLumoLogLevels LogLevels() const;
    // Full name of the file of the given day.
    QString LogFileName(const QDate& ADay = QDate::currentDate()) const;
    int PendingCount() const;

    // Writes the queued records now (the refresh timer does this on its own).
    void Flush();
    // One record as a line of the file (with its line end), for this process.
    static QString FormatLine(const TLumoLogData& AData);

private:
    void LoadConfig();
    void RefreshTick();
    void WriteRecords(const QList<TLumoLogData>& ARecords);

    QString FConfigFile;
    mutable std::mutex FLogLock; // the pending list and the configuration
    bool FLogEnabled = false;
    QString FLogPrex;
    QString FLogPath;
    TLumoLogLevels FLogLevels;
    bool FClosing = false;
    QList<TLumoLogData> FLogList;
    std::mutex FWriteLock; // one writer at a time within the process
    std::atomic<int> FRefreshCount{0};
    std::unique_ptr<TLumoThreadTimer> FRefreshTask;
};
