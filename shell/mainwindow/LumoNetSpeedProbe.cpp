/*
 * Measures the services one after another on the calling thread, which is held up until the last
 * download has ended. Each service goes through an unmeasured and a timed request, and its result
 * is added to the list only when it is usable, so the list can be shorter than the set of services
 * or empty.
 */
#include "shell/mainwindow/LumoNetSpeedProbe.h"

#include "core/vocabulary/LumoConsts.h"
#include "platform/http/HttpClient.h"
#include "platform/rtl/Exception.h"

#include <QElapsedTimer>

namespace {

platform::THttpResponse Download(const QString& AUrl) {
    platform::THttpRequest request;
    request.Method = "GET";
    request.Url = AUrl;
    return platform::THttpClient::Send(request);
}

} // namespace

QList<TLumoNetSpeedInfo> LumoMeasureNetSpeeds(const QString& ADomainName, int AUserId) {
    QList<TLumoNetSpeedInfo> speeds;
    for (const TLumoNetServerType server : {nsstDSS, nsstAccount, nsstAuth}) {
        const QString url = NetServerUrls(server);
        if (url.isEmpty())
            continue;
        // The try block sits inside the loop, so a service that fails does not end the measuring
        // of the others.
        try {
            // The first download opens the way (name look-up, connection); the second is timed.
            Download(url);
            QElapsedTimer clock;
            clock.start();
            const platform::THttpResponse response = Download(url);
            // Read before the status is looked at, so the time covers the request alone.
            const int duration = int(clock.elapsed());
            // Only the timed answer is checked; the status of the first download plays no part.
            if (response.Status != 200)
                continue;
            TLumoNetSpeedInfo info;
            info.NetServer = server;
            info.DataSize = response.Body.size();
            info.Duration = duration;
            info.DomainName = ADomainName;
            info.UserId = AUserId;
            speeds << info;
        } catch (const platform::Exception&) {
            // An unreachable service has no speed to report.
        }
    }
    return speeds;
}
