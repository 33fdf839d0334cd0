#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>

// The network-speed probe: each service of NetServerUrls is downloaded twice with a plain GET
// and the second download is timed. One entry per service whose second download answered 200,
// with the size of its body, the milliseconds it took and the given user's domain name and id
// (the caller reads them from the session on the UI thread). A service without an address, or
// one that cannot be reached, gives no entry.
QList<TLumoNetSpeedInfo> LumoMeasureNetSpeeds(const QString& ADomainName, int AUserId);
