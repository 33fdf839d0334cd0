/*
 * Decides from a card's present state whether a form may name it. Refusal reads each card's state
 * and use from the store, asks Taken which states are allowed, and stops at the first card that
 * fails. It writes nothing and does not check who has the card or which form holds it.
 */
#include "tools/devserver/LumoDevCardStates.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"

namespace LumoDevCardStates {

using json = nlohmann::ordered_json;

QList<int> Taken(int AApplyType, int AChildType, int AFormCardUse, int ACardUse) {
    switch (AApplyType) {
    case atHandleApply:
        return {dstUse,         dstPreSale, dstSale, dstOther, dstWaitingForRecovery, dstTemporaryStorage,
                dstCanAgainUse, dstStopUse};
    case atLostApply:
        return {dstUse, dstSale, dstOther, dstWaitingForRecovery, dstTemporaryStorage, dstCanAgainUse, dstStopUse};
    case atReturnApply:
        if (AChildType == BigCustomerReturnCard)
            return {dstStopUse};
        return {dstInit,  dstInRoad,        dstInStorage,          dstUse,        dstLost, dstTrial,
                dstOther, dstProblemDevice, dstWaitingForRecovery, dstCanAgainUse};
    case atProductApply: {
        // An experience card waits set aside (其他), an internal trial card is in use; a card of
        // another use than the form's is offered in no state (Refusal says so).
        if (ACardUse != AFormCardUse)
            return {-1};
        return {AFormCardUse == gduPresent ? int(dstOther) : int(dstUse)};
    }
    default:
        // Empty means no limit, the opposite of {-1}, which stands for no state at all.
        return {};
    }
}

QString Refusal(TLumoDevStore& AStore, int AApplyType, int AChildType, int AFormCardUse, const QList<int>& ACardIds) {
    for (int id : ACardIds) {
        TLumoDevStore::TStatement card(
            AStore, QStringLiteral("SELECT card_devicenum, card_state_id, card_use FROM t_card WHERE id = ?"),
            json::array({id}));
        if (!card.Next())
            return QStringLiteral("锁 %1 不存在").arg(id);
        const int state = int(card.Integer(1));
        // Asked per card, because on a product change the answer depends on the card's own use.
        const QList<int> taken = Taken(AApplyType, AChildType, AFormCardUse, int(card.Integer(2)));
        // The empty list is tested first, since contains would be false for it and refuse every
        // card.
        if (taken.isEmpty() || taken.contains(state))
            continue;
        // Comes before the state message, as here the card's use is the reason and its state may
        // be fine.
        if (taken == QList<int>{-1})
            return QStringLiteral("锁 %1 的用途与表单的锁用途不同，不能提交").arg(card.Text(0));
        // A state outside the name table is shown as its number instead of indexing past the
        // table.
        const QString name = state >= 0 && state < DeviceStateTypeNames().Size() ? DeviceStateTypeNames()[state]
                                                                                 : QString::number(state);
        return QStringLiteral("锁 %1 的状态为%2，不能提交").arg(card.Text(0), name);
    }
    return {};
}

} // namespace LumoDevCardStates
