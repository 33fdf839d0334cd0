#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QString>

#include <nlohmann/json.hpp>

// What the account forms do to the licence accounts in the store when they end, each as one
// transaction; the caller holds the store's lock. A pending hand-over holds the accounts it names
// (reserved_by), so no other hand-over gets them until it ends.
namespace LumoDevAccountMoves {

using json = nlohmann::ordered_json;

// The hand-over AFormId (filed as ABody) holds the accounts of its "AccountList"; those it held
// before and no longer names are let go. Empty on success; otherwise why the first account that
// cannot be held is refused (not the applicant's account in use, or held by another form), and
// nothing changed.
QString Hold(TLumoDevStore& AStore, const QString& AFormId, const json& ABody);
// The form no longer holds any account (withdrawn, rejected).
void Release(TLumoDevStore& AStore, const QString& AFormId);
// The accounts the hand-over holds become AReceiver's, received now.
void HandOver(TLumoDevStore& AStore, const QString& AFormId, const json& AReceiver);

// The accounts a completed overseas account (atAccountApply), domestic account
// (atCustomerAssetApply) or trial activity (atActivityApply) form of kind AApplyType grants,
// registered to AHolder (its applicant) and in use: the customer's administrator member (or, for
// an enterprise licence, its enterprise) with the form's licence type and products, or each test
// account of the activity, each with the form's products. An account the store has already gets
// the new products added; the assets of an enterprise licence become the enterprise's.
void Grant(TLumoDevStore& AStore, int AApplyType, const json& ABody, const json& AHolder);

} // namespace LumoDevAccountMoves
