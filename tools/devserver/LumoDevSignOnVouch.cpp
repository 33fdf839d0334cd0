/*
 * Queues user codes by arrival, so that expiry and the size cap both drop from the front, and lets
 * each entry be taken once.
 */
#include "tools/devserver/LumoDevSignOnVouch.h"

#include <QMutexLocker>

void TLumoDevSignOnVouches::Vouch(const QString& AUserCode) {
    const TClock::time_point now = TClock::now();
    QMutexLocker lock(&FLock);
    ForgetOld(now);
    // Expired entries are already gone here; with 256 still waiting, one leaves and the count
    // stays 256.
    if (FVouches.size() >= kMostWaiting)
        FVouches.pop_front();
    FVouches.push_back({AUserCode, now});
}

bool TLumoDevSignOnVouches::Take(const QString& AUserCode) {
    const TClock::time_point now = TClock::now();
    QMutexLocker lock(&FLock);
    ForgetOld(now);
    if (AUserCode.isEmpty())
        return false;
    for (auto vouch = FVouches.begin(); vouch != FVouches.end(); ++vouch)
        if (vouch->UserCode.compare(AUserCode, Qt::CaseInsensitive) == 0) {
            // Only the oldest match is used up, so a code vouched for twice can be taken twice.
            FVouches.erase(vouch);
            return true;
        }
    return false;
}

void TLumoDevSignOnVouches::SetBound(std::chrono::milliseconds ABound) {
    QMutexLocker lock(&FLock);
    FBound = ABound;
}

void TLumoDevSignOnVouches::ForgetOld(TClock::time_point ANow) {
    while (!FVouches.empty() && ANow - FVouches.front().At >= FBound)
        FVouches.pop_front();
}
