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
constexpr const char* kNoClientId = "{00000000-0000-0000-0000-000000000000}";
// A hit is a few hundred bytes and its reply is not read: a hit that cannot be delivered in a
// few seconds is dropped rather than holding up the ones behind it (and the shutdown).
constexpr int kConnectTimeoutMs = 3000;
constexpr int kReadTimeoutMs = 3000;

// "&name=escaped value"
QString Param(const char* AName, const QString& AValue) {
    return QLatin1Char('&') + QLatin1String(AName) + QLatin1Char('=') + TGoogleAnalytics::Escape(AValue);
}

QString Param(const char* AName, qint64 AValue) {
    return Param(AName, QString::number(AValue));
}

// Floating values travel with two decimals and a point, whatever the locale.
QString Param(const char* AName, double AValue) {
    return Param(AName, QString::number(AValue, 'f', 2));
}

QString DefaultUserAgent(const QString& AVersion) {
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

TGoogleAnalytics::TGoogleAnalytics(const QString& APropertyId, quint32 ASendInterval) {
    const QString version = LumoModuleVersionText();
    FAppParams.SetValue(QStringLiteral("v"), QStringLiteral("1"));
    FAppParams.SetValue(QStringLiteral("tid"), APropertyId);
    FAppParams.SetValue(QStringLiteral("cid"), QLatin1String(kNoClientId));
    FAppParams.SetValue(QStringLiteral("an"), QFileInfo(LumoModuleFileName()).fileName());
    FAppParams.SetValue(QStringLiteral("av"), version);
    if (const auto size = LumoPrimaryScreenSize())
        FAppParams.SetValue(QStringLiteral("sr"),
                            QStringLiteral("%1x%2").arg(size->width()).arg(size->height()));
    FAppParams.SetValue(QStringLiteral("ul"), LumoSystemLanguageName());
    FUserAgent = DefaultUserAgent(version);
    FEndpoint = platform::config::Value(QLatin1String(platform::config::kAnalyticsEndpoint),
                                        QLatin1String(kDefaultEndpoint));
    FTimer = std::make_unique<TLumoThreadTimer>();
    FTimer->SetInterval(ASendInterval);
    FTimer->SetOnTimer([this](TLumoThreadTimer*) { SendQueue(); });
    FTimer->SetEnabled(true);
}

TGoogleAnalytics::~TGoogleAnalytics() {
    FTerminated.store(true); // no hit is added from now on
    FDeadline.store((TClock::now() + std::chrono::milliseconds(std::max(0, FShutdownWait.load())))
                        .time_since_epoch()
                        .count());
    FTimer.reset(); // waits for a send under way, which keeps to the deadline
    SendQueue();
    std::lock_guard<std::mutex> guard(FQueueLock);
    FQueueList.clear();
}

QString TGoogleAnalytics::PropertyId() const {
    return FAppParams.Value(QStringLiteral("tid"));
}

QString TGoogleAnalytics::ClientId() const {
    return FAppParams.Value(QStringLiteral("cid"));
}

void TGoogleAnalytics::SetClientId(const QString& AValue) {
    FAppParams.SetValue(QStringLiteral("cid"), AValue);
}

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

void TGoogleAnalytics::SetEndpoint(const QString& AValue) {
    std::lock_guard<std::mutex> guard(FSettingsLock);
    FEndpoint = AValue;
}

quint32 TGoogleAnalytics::SendInterval() const {
    return FTimer->Interval();
}

void TGoogleAnalytics::SetSendInterval(quint32 AValue) {
    FTimer->SetInterval(AValue);
}

void TGoogleAnalytics::LogScreen(const QString& ATitle) {
    AddHit(Param("t", QStringLiteral("screenview")) + Param("cd", ATitle));
}

void TGoogleAnalytics::LogView(const QString& ATitle) {
    AddHit(Param("t", QStringLiteral("appview")) + Param("cd", ATitle));
}

void TGoogleAnalytics::LogEvent(const QString& ACategory, const QString& AAction, const QString& ALabel,
                                int AValue) {
    AddHit(Param("t", QStringLiteral("event")) + Param("ec", ACategory) + Param("ea", AAction) +
           Param("el", ALabel) + Param("ev", qint64(AValue)));
}

void TGoogleAnalytics::LogException(const QString& AException, bool AIsFatal) {
    AddHit(Param("t", QStringLiteral("exception")) + Param("exd", AException) +
           Param("exf", qint64(AIsFatal ? 1 : 0)));
}

void TGoogleAnalytics::LogTiming(const QString& ACategory, int ATimingInterval, const QString& ATimingName,
                                 const QString& ATimingLabel) {
    AddHit(Param("t", QStringLiteral("timing")) + Param("utc", ACategory) + Param("utv", ATimingName) +
           Param("utt", qint64(ATimingInterval)) + Param("utl", ATimingLabel));
}

void TGoogleAnalytics::LogSocial(const QString& ANetwork, const QString& AAction, const QString& ATarget) {
    AddHit(Param("t", QStringLiteral("social")) + Param("sn", ANetwork) + Param("sa", AAction) +
           Param("st", ATarget));
}

void TGoogleAnalytics::LogTransaction(const QString& ATransID, const QString& AAffiliation, double ARevenue,
                                      double ATax, double AShipping, const QString& ACurrencyCode) {
    AddHit(Param("t", QStringLiteral("transaction")) + Param("ti", ATransID) + Param("ta", AAffiliation) +
           Param("tr", ARevenue) + Param("ts", AShipping) + Param("tt", ATax) + Param("cu", ACurrencyCode));
}

void TGoogleAnalytics::LogItem(const QString& ATransID, const QString& AName, const QString& ASKU,
                               const QString& ACategory, double APrice, int AQuantity,
                               const QString& ACurrencyCode) {
    AddHit(Param("t", QStringLiteral("item")) + Param("ti", ATransID) + Param("in", AName) +
           Param("ip", APrice) + Param("iq", qint64(AQuantity)) + Param("ic", ASKU) + Param("iv", ACategory) +
           Param("cu", ACurrencyCode));
}

void TGoogleAnalytics::SetCustomDimension(int ADimensionNumber, const QString& AValue) {
    FCustParams.SetValue(QStringLiteral("cd%1").arg(ADimensionNumber), AValue);
}

void TGoogleAnalytics::SetCustomMetric(int AMetricNumber, const QString& AValue) {
    FCustParams.SetValue(QStringLiteral("cm%1").arg(AMetricNumber), AValue);
}

void TGoogleAnalytics::StopSession() {
    std::lock_guard<std::mutex> guard(FHitLock);
    FInSession = false;
}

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
        if (FTerminated.load() || QueueCount() >= MaxQueuedHits)
            return;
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
        // The pairs are joined by "&": the body does not begin with one.
        if (text.startsWith(QLatin1Char('&')))
            text.remove(0, 1);
        std::lock_guard<std::mutex> queueGuard(FQueueLock);
        if (FQueueList.size() < MaxQueuedHits)
            FQueueList.append(TGoogleRawData{text});
    } catch (...) {
    }
}

std::optional<TGoogleAnalytics::TClock::time_point> TGoogleAnalytics::Deadline() const {
    const TClock::rep ticks = FDeadline.load();
    if (ticks == 0)
        return std::nullopt;
    return TClock::time_point(TClock::duration(ticks));
}

void TGoogleAnalytics::SendQueue() {
    std::lock_guard<std::mutex> sender(FSendLock);
    for (;;) {
        const auto deadline = Deadline();
        if (deadline && TClock::now() >= *deadline)
            return;
        QString data;
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            if (FQueueList.isEmpty())
                return;
            data = FQueueList.takeFirst().FData;
        }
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
    request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"User-Agent", UserAgent().toUtf8()}};
    request.Body = AData.toLatin1();
    request.ConnectTimeoutMs = kConnectTimeoutMs;
    request.ReadTimeoutMs = kReadTimeoutMs;
    if (ADeadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*ADeadline - TClock::now()).count();
        const int remaining = int(std::clamp<qint64>(left, 1, kReadTimeoutMs));
        request.ConnectTimeoutMs = std::min(request.ConnectTimeoutMs, remaining);
        request.ReadTimeoutMs = std::min(request.ReadTimeoutMs, remaining);
    }
    try {
        platform::THttpClient::Send(request);
    } catch (const platform::Exception& e) {
        TraceEvent(e, QStringLiteral("GA.SD"));
    }
}
