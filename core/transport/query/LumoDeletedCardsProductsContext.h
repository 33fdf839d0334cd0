#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

// One deleted card with the products it carried, as the deleted-card query hands it back.
struct TLumoDeletedCardsProductsContext {
    QString GUID;
    int CardId = 0;
    TLumoDeviceType CardType = gdtLocal;
    TLumoDeviceUse CardUse = gduGeneric;
    TLumoDeviceStateType CardState = dstInit;
    QString CountryName;
    QString InitTime;
    QString SellTime;
    bool CardStatus = false;
    platform::TDateTime DeleteOperationTime;
    QList<TLumoProductInfo> Products;
    int ProductCount = 0;
};
