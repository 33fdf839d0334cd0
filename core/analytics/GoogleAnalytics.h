#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class TLumoThreadTimer;

// A locked name=value list in insertion order, formatted as "&name=value..." with the values
// escaped for a hit. Setting a name that exists replaces its value in place, setting a name to
// the empty text removes it, a new name is appended.
class TGoogleParams {
public:
    void SetValue(const QString& AName, const QString& AValue);
    QString Value(const QString& AName) const;
    bool IsEmpty() const;
    void Clear();
    // "&n1=v1&n2=v2"; cached until the list changes.
    QString GetFormatData() const;

private:
    mutable std::mutex FLock;
    QList<QPair<QString, QString>> FList;
    mutable QString FCacheData;
    mutable bool FDirty = true;
};

// One queued hit: the form body as it is posted.
struct TGoogleRawData {
    QString FData;
};

// A client of the Google Analytics Measurement Protocol, version 1. The Log... calls turn into
// hits (form bodies of "&name=escaped value" pairs, each value cut to the protocol's length limit
// for it), which wait in a queue of at most 10,000 hits and MaxQueuedBytes (newer ones are
// dropped) and are posted one at a time from the worker of a
// TLumoThreadTimer, every SendInterval ms, so that no caller waits for the network. Replies are
// not read. Nothing of analytics reaches the caller: adding swallows every failure, sending
// writes failures to the event log and drops the hit.
//
// With an empty property id the hits carry no "tid" and nothing is posted (they are dropped when
// their turn comes). At destruction the hits still waiting are sent within ShutdownWait ms (3000
// by default), so that the last ones (the application's stop) are not lost; what is left then is
// dropped.
class TGoogleAnalytics {
public:
    static constexpr int MaxQueuedHits = 10000;
    // Memory held by waiting hits. With every value cut to its limit a hit holds a few KiB at
    // most, so this only bites when the service is unreachable for a long time.
    static constexpr qint64 MaxQueuedBytes = 16 * 1024 * 1024;
    static constexpr quint32 DefaultSendInterval = 1000;
    static constexpr int DefaultShutdownWait = 3000;

    // The collection endpoint comes from the setting "AnalyticsEndpoint".
    explicit TGoogleAnalytics(const QString& APropertyId, quint32 ASendInterval = DefaultSendInterval);
    ~TGoogleAnalytics();
    TGoogleAnalytics(const TGoogleAnalytics&) = delete;
    TGoogleAnalytics& operator=(const TGoogleAnalytics&) = delete;

    QString PropertyId() const;
    QString ClientId() const;
    void SetClientId(const QString& AValue);
    QString UserAgent() const;
    void SetUserAgent(const QString& AValue);
    QString Endpoint() const;
    void SetEndpoint(const QString& AValue);
    quint32 SendInterval() const;
    void SetSendInterval(quint32 AValue);
    int ShutdownWait() const { return FShutdownWait.load(); }
    void SetShutdownWait(int AMilliseconds) { FShutdownWait.store(AMilliseconds); }

    void LogScreen(const QString& ATitle);
    void LogView(const QString& ATitle);
    void LogEvent(const QString& ACategory, const QString& AAction, const QString& ALabel, int AValue);
    void LogException(const QString& AException, bool AIsFatal);
    void LogTiming(const QString& ACategory, int ATimingInterval, const QString& ATimingName,
                   const QString& ATimingLabel);
    void LogSocial(const QString& ANetwork, const QString& AAction, const QString& ATarget);
    void LogTransaction(const QString& ATransID, const QString& AAffiliation, double ARevenue, double ATax,
                        double AShipping, const QString& ACurrencyCode);
    void LogItem(const QString& ATransID, const QString& AName, const QString& ASKU, const QString& ACategory,
                 double APrice, int AQuantity, const QString& ACurrencyCode);

    // For the next hit only.
    void SetCustomDimension(int ADimensionNumber, const QString& AValue);
    void SetCustomMetric(int AMetricNumber, const QString& AValue);

    void StartSession() {}
    // The next hit starts a new session ("sc=start").
    void StopSession();

    // The hits waiting, oldest first.
    QStringList QueuedHits() const;
    int QueueCount() const;
    // The memory the waiting hits' texts hold.
    qint64 QueueBytes() const;

    // A value as it goes into a hit: UTF-8, with control characters, blanks, bytes from 0x7F on
    // and the characters " % < > [ \ ] ^ ` { | } ; / ? : @ = & # + as "%XX".
    static QString Escape(const QString& AValue);
    // AValue cut to at most ALimit bytes of UTF-8, never inside a character; a negative limit
    // keeps it whole.
    static QString CutToBytes(const QString& AValue, int ALimit);

private:
    using TClock = std::chrono::steady_clock;

    // AParams: "&name=value..." with the values escaped already.
    void AddHit(const QString& AParams);
    // The timer's handler: sends until the queue is empty (or the shutdown time is up).
    void SendQueue();
    void SendData(const QString& AData, std::optional<TClock::time_point> ADeadline);
    std::optional<TClock::time_point> Deadline() const;
    static qint64 HitBytes(const QString& AText);

    TGoogleParams FAppParams;
    TGoogleParams FCustParams;
    mutable std::mutex FSettingsLock; // user agent and endpoint
    QString FUserAgent;
    QString FEndpoint;
    std::mutex FHitLock; // builds one hit at a time
    bool FInSession = false;
    std::atomic<bool> FTerminated{false};
    std::atomic<int> FShutdownWait{DefaultShutdownWait};
    std::atomic<TClock::rep> FDeadline{0}; // ticks of TClock; 0 while not shutting down
    mutable std::mutex FQueueLock;
    QList<TGoogleRawData> FQueueList;
    qint64 FQueueBytes = 0; // HitBytes of every hit in FQueueList
    std::mutex FSendLock;   // one sender at a time
    std::unique_ptr<TLumoThreadTimer> FTimer;
};
