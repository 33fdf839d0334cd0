#pragma once

#include "core/model/LumoBaseData.h"
#include "core/model/LumoDataEntity.h"

// Extend data of an approval step ("ExtendData" of TLumoPostWorkFlowStatusRequest): the approving
// frame builds one of these, lends it for the call and frees it afterwards.
namespace LumoDataIntfsNew {

// The cards given to one line of a card application.
class TLumoDistributedCard : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDistributedCard, TLumoBaseData,
        (QString, CardApplyCardDetailId),
        (TLumoObjectList<TLumoCard>, DistributedCardsInfo, "distributedCardList"))
    // clang-format on
};

// A card application's step that distributes cards to its lines.
class TLumoCardApplyDistributedCard : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardApplyDistributedCard, TLumoBaseData,
        (TLumoDeviceFlag, CardFlag),
        (TLumoObjectList<TLumoDistributedCard>, DistributedCardList, "cardApplyDistributedCard"),
        (QString, CostAttributionCode))
    // clang-format on
};

// A return-card application's step that names the returned cards.
class TLumoReturnCardApplyCard : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoReturnCardApplyCard, TLumoBaseData,
        (QString, ApplyID),
        (TLumoObjectList<TLumoCard>, CardList, "cardList"))
    // clang-format on
};

} // namespace LumoDataIntfsNew
