#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

// What a form's decisions do to the cards in the store, each as one transaction, or as a part of
// the caller's (the decision's own, so that the cards move with the form or not at all); the
// caller holds the store's lock. A pending form holds its cards (reserved_by), so no other form, picker or
// device check gets them until the form ends.
namespace LumoDevCardMoves {

using json = nlohmann::ordered_json;

// The form AFormId holds ACardIds: cards of AHolder, or stock cards when AHolder is 0. Cards it
// held before and no longer names are let go. Empty on success; otherwise why the first card that
// cannot be held is refused (another form holds it, it is handed out, it is not the holder's), and
// nothing changed.
QString Hold(TLumoDevStore& AStore, const QString& AFormId, const QList<int>& ACardIds, int AHolder);
// The form no longer holds any card (withdrawn, rejected, ended).
void Release(TLumoDevStore& AStore, const QString& AFormId);
// The cards the form holds become AUser's, taken into use (领用) with the form's return time.
void TakeIntoUse(TLumoDevStore& AStore, const QString& AFormId, const json& AUser, const QString& AReturnTime);
// The cards the form holds take the states chosen for them (card id, state); the others keep theirs.
void SetStates(TLumoDevStore& AStore, const QString& AFormId, const QList<QPair<int, int>>& AStates);

// The card ids a filed form names in its card lines.
QList<int> CardsOf(const json& ABody);

} // namespace LumoDevCardMoves
