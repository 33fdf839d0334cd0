#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>

// The network-speed probe: each service of NetServerUrls is downloaded twice with a plain GET
// and the second download is timed. One entry per service whose second download answered 200,
// with the size of its body, the milliseconds it took and the signed-in user's domain name and
// id. A service without an address, or one that cannot be reached, gives no entry.
QList<TLumoNetSpeedInfo> LumoMeasureNetSpeeds();
