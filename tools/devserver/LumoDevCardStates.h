#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QList>
#include <QString>

// The card states a filing takes: a hand-over, a loss, a return and a product change name only
// cards in the states their pickers offer, so a card that was lost, returned or handed out since
// its draft was stored cannot be filed again.
namespace LumoDevCardStates {

// The states a card of use ACardUse may be in on a form of kind AApplyType (TLumoApplyType) and
// child type AChildType whose card use is AFormCardUse; empty when the kind takes every state.
QList<int> Taken(int AApplyType, int AChildType, int AFormCardUse, int ACardUse);
// Why the first of ACardIds is in a state the form does not take, empty when none is; the caller
// holds the store's lock.
QString Refusal(TLumoDevStore& AStore, int AApplyType, int AChildType, int AFormCardUse, const QList<int>& ACardIds);

} // namespace LumoDevCardStates
