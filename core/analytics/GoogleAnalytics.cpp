/*
 * Turns application events into form-encoded analytics hits and posts them from a timer's worker
 * thread. A Log call builds its parameters with Param, AddHit puts the common and the one-time
 * parameters around them and queues the text, and SendQueue later takes hits out one by one for
 * SendData. Hits are finished text once queued, while endpoint and user agent are looked up at
 * sending. The queue lock is the innermost one: it is taken under the hit lock or the send lock,
 * never the other way round, and is not held during a post. Destruction sets a deadline, stops the
 * timer and then drains the queue itself.
 */
#include "core/analytics/GoogleAnalytics.h"

#include "core/analytics/LumoModuleInfo.h"
#include "core/util/thread/LumoThreadTimer.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/http/HttpClient.h"
#include "platform/settings/Config.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QVersionNumber>

#include <algorithm>

namespace {

constexpr const char* kDefaultEndpoint = "https://www.google-analytics.com/collect";
// The client id every hit carries until SetClientId replaces it.
constexpr const char* kNoClientId = "{00000000-0000-0000-0000-000000000000}";
// A hit is a few hundred bytes and its reply is not read: a hit that cannot be delivered in a
// few seconds is dropped rather than holding up the ones behind it (and the shutdown).
constexpr int kConnectTimeoutMs = 3000;
// Both timeouts are upper bounds; SendData shortens them when a shutdown deadline is nearer.
constexpr int kReadTimeoutMs = 3000;

// The Measurement Protocol's own length limits, in bytes of the UTF-8 value: the service cuts
// longer values anyway, so holding more (a server message of megabytes) only costs memory.
constexpr int kNoLimit = -1;
constexpr int kScreenNameBytes = 2048;
constexpr int kCategoryBytes = 150;    // event and timing category
constexpr int kActionLabelBytes = 500; // event action and label, timing name and label
constexpr int kExceptionBytes = 150;
constexpr int kSocialBytes = 50; // network and action
constexpr int kSocialTargetBytes = 2048;
constexpr int kTransactionBytes = 500; // ids, affiliation, item name, code and category
constexpr int kCurrencyBytes = 10;
constexpr int kCustomDimensionBytes = 150;

// "&name=escaped value", the value cut to ALimit bytes first.
QString Param(const char* AName, const QString& AValue, int ALimit) {
    // Cutting comes before escaping, so a "%XX" group is never split and the limit counts the
    // plain bytes. 150 bytes of Chinese text can therefore take 450 characters in the hit.
    return QLatin1Char('&') + QLatin1String(AName) + QLatin1Char('=') +
           TGoogleAnalytics::Escape(TGoogleAnalytics::CutToBytes(AValue, ALimit));
}

// Callers with an int must cast it to qint64: a plain int converts equally well to qint64 and to
// double, and the call would be ambiguous.
QString Param(const char* AName, qint64 AValue) { return Param(AName, QString::number(AValue), kNoLimit); }

// Floating values travel with two decimals and a point, whatever the locale.
QString Param(const char* AName, double AValue) { return Param(AName, QString::number(AValue, 'f', 2), kNoLimit); }

QString DefaultUserAgent(const QString& AVersion) {
    // Only the leading numbers of the kernel version are parsed, so "5.15.0-91-generic" gives
    // "Linux 5.15". Every kernel type other than "winnt" is reported as Linux.
    const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
    const QString system = QSysInfo::kernelType() == QLatin1String("winnt") ? QStringLiteral("Windows NT")
                                                                            : QStringLiteral("Linux");
    return QStringLiteral("Mozilla/5.0 (compatible; %1 %2.%3; Vesk %4)")
        .arg(system)
        .arg(kernel.majorVersion())
        .arg(kernel.minorVersion())
        .arg(AVersion);
}

} // namespace

// The common parameters are set in the order in which they appear in each hit. The timer comes
// last because its handler uses the other members from another thread, and it is enabled only once
// its interval and handler are set.
TGoogleAnalytics::TGoogleAnalytics(const QString& APropertyId, quint32 ASendInterval) {
    const QString version = LumoModuleVersionText();
    FAppParams.SetValue(QStringLiteral("v"), QStringLiteral("1"));
    FAppParams.SetValue(QStringLiteral("tid"), APropertyId);
    FAppParams.SetValue(QStringLiteral("cid"), QLatin1String(kNoClientId));
    FAppParams.SetValue(QStringLiteral("an"), QFileInfo(LumoModuleFileName()).fileName());
    FAppParams.SetValue(QStringLiteral("av"), version);
    if (const auto size = LumoPrimaryScreenSize())
        FAppParams.SetValue(QStringLiteral("sr"), QStringLiteral("%1x%2").arg(size->width()).arg(size->height()));
    FAppParams.SetValue(QStringLiteral("ul"), LumoSystemLanguageName());
    FUserAgent = DefaultUserAgent(version);
    // The setting is read once, here; a later change to it has no effect on this object, only
    // SetEndpoint does.
    FEndpoint =
        platform::config::Value(QLatin1String(platform::config::kAnalyticsEndpoint), QLatin1String(kDefaultEndpoint));
    FTimer = std::make_unique<TLumoThreadTimer>();
    FTimer->SetInterval(ASendInterval);
    FTimer->SetOnTimer([this](TLumoThreadTimer*) { SendQueue(); });
    FTimer->SetEnabled(true);
}

TGoogleAnalytics::~TGoogleAnalytics() {
    FTerminated.store(true); // no hit is added from now on
    // The deadline must be stored before the timer is stopped, as a send loop already running on
    // the worker rereads it before each hit and so ends in time. A negative wait counts as 0,
    // which leaves no time to start another hit.
    FDeadline.store(
        (TClock::now() + std::chrono::milliseconds(std::max(0, FShutdownWait.load()))).time_since_epoch().count());
    FTimer.reset(); // waits for a send under way, which keeps to the deadline
    // Runs on the destroying thread, once the timer is gone, and sends what still fits before the
    // deadline.
    SendQueue();
    std::lock_guard<std::mutex> guard(FQueueLock);
    FQueueList.clear();
    FQueueBytes = 0;
}

QString TGoogleAnalytics::PropertyId() const { return FAppParams.Value(QStringLiteral("tid")); }

QString TGoogleAnalytics::ClientId() const { return FAppParams.Value(QStringLiteral("cid")); }

// Affects hits built from now on; those already queued keep the old id in their text.
void TGoogleAnalytics::SetClientId(const QString& AValue) { FAppParams.SetValue(QStringLiteral("cid"), AValue); }

QString TGoogleAnalytics::UserAgent() const {
    std::lock_guard<std::mutex> guard(FSettingsLock);
    return FUserAgent;
}

void TGoogleAnalytics::SetUserAgent(const QString& AValue) {
    std::lock_guard<std::mutex> guard(FSettingsLock);
    FUserAgent = AValue;
}

QString TGoogleAnalytics::Endpoint() const {
    std::lock_guard<std::mutex> guard(FSettingsLock);
    return FEndpoint;
}

// Read again for each post, so a new endpoint also applies to hits already waiting. The lock is
// needed because the worker may be reading the string at that moment.
void TGoogleAnalytics::SetEndpoint(const QString& AValue) {
    std::lock_guard<std::mutex> guard(FSettingsLock);
    FEndpoint = AValue;
}

quint32 TGoogleAnalytics::SendInterval() const { return FTimer->Interval(); }

void TGoogleAnalytics::SetSendInterval(quint32 AValue) { FTimer->SetInterval(AValue); }

void TGoogleAnalytics::LogScreen(const QString& ATitle) {
    AddHit(Param("t", QStringLiteral("screenview"), kNoLimit) + Param("cd", ATitle, kScreenNameBytes));
}

void TGoogleAnalytics::LogView(const QString& ATitle) {
    AddHit(Param("t", QStringLiteral("appview"), kNoLimit) + Param("cd", ATitle, kScreenNameBytes));
}

void TGoogleAnalytics::LogEvent(const QString& ACategory, const QString& AAction, const QString& ALabel, int AValue) {
    AddHit(Param("t", QStringLiteral("event"), kNoLimit) + Param("ec", ACategory, kCategoryBytes) +
           Param("ea", AAction, kActionLabelBytes) + Param("el", ALabel, kActionLabelBytes) +
           Param("ev", qint64(AValue)));
}

// The flag travels as 1 or 0.
void TGoogleAnalytics::LogException(const QString& AException, bool AIsFatal) {
    AddHit(Param("t", QStringLiteral("exception"), kNoLimit) + Param("exd", AException, kExceptionBytes) +
           Param("exf", qint64(AIsFatal ? 1 : 0)));
}

void TGoogleAnalytics::LogTiming(const QString& ACategory, int ATimingInterval, const QString& ATimingName,
                                 const QString& ATimingLabel) {
    AddHit(Param("t", QStringLiteral("timing"), kNoLimit) + Param("utc", ACategory, kCategoryBytes) +
           Param("utv", ATimingName, kActionLabelBytes) + Param("utt", qint64(ATimingInterval)) +
           Param("utl", ATimingLabel, kActionLabelBytes));
}

void TGoogleAnalytics::LogSocial(const QString& ANetwork, const QString& AAction, const QString& ATarget) {
    AddHit(Param("t", QStringLiteral("social"), kNoLimit) + Param("sn", ANetwork, kSocialBytes) +
           Param("sa", AAction, kSocialBytes) + Param("st", ATarget, kSocialTargetBytes));
}

// Amounts go through the double overload: a revenue of 12.5 is sent as "tr=12.50". Shipping is
// "ts" and tax is "tt", in the reverse order of the arguments.
void TGoogleAnalytics::LogTransaction(const QString& ATransID, const QString& AAffiliation, double ARevenue,
                                      double ATax, double AShipping, const QString& ACurrencyCode) {
    AddHit(Param("t", QStringLiteral("transaction"), kNoLimit) + Param("ti", ATransID, kTransactionBytes) +
           Param("ta", AAffiliation, kTransactionBytes) + Param("tr", ARevenue) + Param("ts", AShipping) +
           Param("tt", ATax) + Param("cu", ACurrencyCode, kCurrencyBytes));
}

// Items belong to a transaction through "ti", so ATransID must be the one given to LogTransaction.
// It is cut to the same limit in both, which keeps long ids equal.
void TGoogleAnalytics::LogItem(const QString& ATransID, const QString& AName, const QString& ASKU,
                               const QString& ACategory, double APrice, int AQuantity, const QString& ACurrencyCode) {
    AddHit(Param("t", QStringLiteral("item"), kNoLimit) + Param("ti", ATransID, kTransactionBytes) +
           Param("in", AName, kTransactionBytes) + Param("ip", APrice) + Param("iq", qint64(AQuantity)) +
           Param("ic", ASKU, kTransactionBytes) + Param("iv", ACategory, kTransactionBytes) +
           Param("cu", ACurrencyCode, kCurrencyBytes));
}

// Dimension 3 is stored as "cd3" until the next hit takes it. Setting the same number again before
// that replaces the value, and an empty text withdraws it.
void TGoogleAnalytics::SetCustomDimension(int ADimensionNumber, const QString& AValue) {
    FCustParams.SetValue(QStringLiteral("cd%1").arg(ADimensionNumber), CutToBytes(AValue, kCustomDimensionBytes));
}

void TGoogleAnalytics::SetCustomMetric(int AMetricNumber, const QString& AValue) {
    FCustParams.SetValue(QStringLiteral("cm%1").arg(AMetricNumber), AValue);
}

// Takes the hit lock because AddHit tests and sets the flag under it. The flag also starts out
// false, so the very first hit opens a session without this call.
void TGoogleAnalytics::StopSession() {
    std::lock_guard<std::mutex> guard(FHitLock);
    FInSession = false;
}

// A copy made under the lock. A hit being posted is no longer in it, since SendQueue removes it
// first.
QStringList TGoogleAnalytics::QueuedHits() const {
    std::lock_guard<std::mutex> guard(FQueueLock);
    QStringList hits;
    for (const TGoogleRawData& hit : FQueueList)
        hits << hit.FData;
    return hits;
}

int TGoogleAnalytics::QueueCount() const {
    std::lock_guard<std::mutex> guard(FQueueLock);
    return int(FQueueList.size());
}

void TGoogleAnalytics::AddHit(const QString& AParams) {
    try {
        // A cheap early exit when the queue is full or the object is shutting down. It comes
        // before the one-time parameters and the session flag are touched, so these wait for a
        // later hit.
        if (FTerminated.load() || QueueCount() >= MaxQueuedHits)
            return;
        // Held from building to appending, so two threads cannot both take the one-time parameters
        // or both send "sc=start", and hits are queued in the order they were built.
        std::lock_guard<std::mutex> guard(FHitLock);
        QString text = FAppParams.GetFormatData() + AParams;
        if (!FCustParams.IsEmpty()) {
            text += FCustParams.GetFormatData();
            FCustParams.Clear();
        }
        if (!FInSession) {
            FInSession = true;
            text += QStringLiteral("&sc=start");
        }
        const qint64 bytes = HitBytes(text);
        std::lock_guard<std::mutex> queueGuard(FQueueLock);
        // The count is tested again because other threads may have added hits since the early
        // check. Text and byte count change under the same lock, so FQueueBytes stays the sum over
        // the list.
        if (FQueueList.size() < MaxQueuedHits && FQueueBytes + bytes <= MaxQueuedBytes) {
            FQueueList.append(TGoogleRawData{text});
            FQueueBytes += bytes;
        }
    } catch (...) {
    }
}

// Counts UTF-16 units at two bytes each: a hit of 300 characters counts 600. SendQueue subtracts
// the same figure for the unchanged text, so the sum returns to 0 when the queue is empty.
qint64 TGoogleAnalytics::HitBytes(const QString& AText) { return qint64(AText.size()) * qint64(sizeof(QChar)); }

qint64 TGoogleAnalytics::QueueBytes() const {
    std::lock_guard<std::mutex> guard(FQueueLock);
    return FQueueBytes;
}

QString TGoogleAnalytics::CutToBytes(const QString& AValue, int ALimit) {
    if (ALimit < 0)
        return AValue;
    QByteArray bytes = AValue.toUtf8();
    if (bytes.size() <= ALimit)
        return AValue;
    // bytes[end] is the first byte left out. With a limit of 500 and three-byte characters, byte
    // 500 is a continuation byte, so end steps back to 498 and 166 whole characters remain.
    qsizetype end = ALimit;
    // Never end inside a character: step back over continuation bytes to a lead byte, which
    // then starts the first character left out.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

// Zero ticks stand for no deadline, the state until the destructor stores one.
std::optional<TGoogleAnalytics::TClock::time_point> TGoogleAnalytics::Deadline() const {
    const TClock::rep ticks = FDeadline.load();
    if (ticks == 0)
        return std::nullopt;
    return TClock::time_point(TClock::duration(ticks));
}

void TGoogleAnalytics::SendQueue() {
    // Keeps a single sender at work, so hits leave in queue order.
    std::lock_guard<std::mutex> sender(FSendLock);
    for (;;) {
        // Checked before a hit is taken out: when time is up, the rest stays queued and the
        // destructor clears it.
        const auto deadline = Deadline();
        if (deadline && TClock::now() >= *deadline)
            return;
        QString data;
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            if (FQueueList.isEmpty())
                return;
            // The hit leaves the queue before it is posted, and the lock is released, so Log calls
            // do not wait for the network. A failed post is therefore not repeated.
            data = FQueueList.takeFirst().FData;
            FQueueBytes -= HitBytes(data);
        }
        // The catch is inside the loop so that one failing hit does not keep the following ones
        // from being sent.
        try {
            SendData(data, deadline);
        } catch (const std::exception& e) {
            TraceEvent(e, QStringLiteral("GA.DSDS"));
        } catch (...) {
        }
    }
}

void TGoogleAnalytics::SendData(const QString& AData, std::optional<TClock::time_point> ADeadline) {
    // Without a property the hit belongs to nobody: it does not leave the machine.
    if (PropertyId().isEmpty())
        return;
    platform::THttpRequest request;
    request.Method = "POST";
    request.Url = Endpoint();
    request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"User-Agent", UserAgent().toUtf8()}};
    request.OnlyGivenHeaders = true;
    // Nothing is lost in Latin-1, because Escape has turned every byte from 0x7F on into "%XX" and
    // the parameter names are ASCII.
    request.Body = AData.toLatin1();
    request.ConnectTimeoutMs = kConnectTimeoutMs;
    request.ReadTimeoutMs = kReadTimeoutMs;
    if (ADeadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*ADeadline - TClock::now()).count();
        // With 1200 ms left, both timeouts fall from 3000 to 1200. The lower bound of 1 covers a
        // deadline that passed since SendQueue checked it, where the difference would be zero or
        // negative.
        const int remaining = int(std::clamp<qint64>(left, 1, kReadTimeoutMs));
        request.ConnectTimeoutMs = std::min(request.ConnectTimeoutMs, remaining);
        request.ReadTimeoutMs = std::min(request.ReadTimeoutMs, remaining);
    }
    // Platform errors are logged here; other exceptions go up to SendQueue, which catches them
    // under its own tag.
    try {
        platform::THttpClient::Send(request);
    } catch (const platform::Exception& e) {
        TraceEvent(e, QStringLiteral("GA.SD"));
    }
}
