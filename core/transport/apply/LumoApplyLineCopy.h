#pragma once

#include "core/transport/apply/LumoApplyExtendData.h"
#include "core/transport/apply/LumoApplyFilingIntfs.h"
#include "core/transport/apply/LumoFormApplyContexts.h"

#include <QList>

// Field-by-field copies between the records that frames hold and the list items that travel.
// Not every operation copies the same fields; each helper copies exactly what its operations send
// or load, and leaves every other key at its empty value.
namespace LumoApplyLineCopy {

using LumoFormApplyManagerNew::TLumoCardApplyCardsItemContext;
using LumoFormApplyManagerNew::TLumoCardProductsContext;

// Products always carry the fields `ID`, `ProductId`, `ProductType`, `ProductName`, `UserCount`,
// `TrialStartDate`, `TrialEndDate`, `ParentCode` and `ProductCode`; some operations add these.
enum TProductExtra : unsigned { peNone = 0, peIsGroup = 1, peFloatCount = 2 };

void SendProduct(const TLumoProductInfo& ASource, TLumoProduct& ADest, unsigned AExtra);
TLumoProductInfo LoadProduct(const TLumoProduct& ASource, unsigned AExtra);
void SendProducts(const QList<TLumoProductInfo>& ASource, TLumoObjectList<TLumoProduct>& ADest, unsigned AExtra);
QList<TLumoProductInfo> LoadProducts(const TLumoObjectList<TLumoProduct>& ASource, unsigned AExtra);
// Every field of the product, its features included.
void SendFullProducts(const QList<TLumoProductInfo>& ASource, TLumoObjectList<TLumoProduct>& ADest);
QList<TLumoProductInfo> LoadFullProducts(const TLumoObjectList<TLumoProduct>& ASource);

// Card lines as the card application sends and loads them.
void SendCardApplyLines(const QList<TLumoCardProductsContext>& ASource,
                        TLumoObjectList<LumoDataIntfs::TLumoCardProducts>& ADest);
QList<TLumoCardProductsContext> LoadCardApplyLines(const TLumoObjectList<LumoDataIntfs::TLumoCardProducts>& ASource);
// Card lines as the product, return-card and hand-card applications send and load them.
void SendCardFormLines(const QList<TLumoCardProductsContext>& ASource,
                       TLumoObjectList<LumoDataIntfs::TLumoCardProducts>& ADest);
QList<TLumoCardProductsContext> LoadCardFormLines(const TLumoObjectList<LumoDataIntfs::TLumoCardProducts>& ASource);

// Lost cards, every field both ways.
void SendLostCards(const QList<TLumoLostCardApplyCardInfo>& ASource, TLumoObjectList<TLumoLostCardApplyCard>& ADest);
QList<TLumoLostCardApplyCardInfo> LoadLostCards(const TLumoObjectList<TLumoLostCardApplyCard>& ASource);

// Customer assets: number, remark, product count and products (fields A and `FloatCount` sent;
// `IsGroup` also loaded). `ID` and `Selected` have no place on the wire.
void SendAssets(const QList<TLumoCustomerAssetInfo>& ASource, TLumoObjectList<TLumoCustomerAsset>& ADest);
QList<TLumoCustomerAssetInfo> LoadAssets(const TLumoObjectList<TLumoCustomerAsset>& ASource);

// Accounts of a hand-over: seven fields; `Remark` neither sent nor loaded.
void SendAccounts(const QList<TLumoAccountInfo>& ASource, TLumoObjectList<LumoDataIntfs::TLumoAccountProducts>& ADest);
QList<TLumoAccountInfo> LoadAccounts(const TLumoObjectList<LumoDataIntfs::TLumoAccountProducts>& ASource);

// Cards distributed to the lines of a card application.
void SendDistributedCards(const QList<TLumoCardApplyCardsItemContext>& ASource,
                          TLumoObjectList<LumoDataIntfs::TLumoDistributedCards>& ADest);
QList<TLumoCardApplyCardsItemContext>
LoadDistributedCards(const TLumoObjectList<LumoDataIntfs::TLumoDistributedCards>& ASource);

// One form per record: its ids and its kind.
void SendApplyForms(const QList<TLumoApplyFormInfo>& ASource, TLumoObjectList<TLumoApplyForm>& ADest);

// One card per record, every field of the record that a card has.
void SendCards(const QList<TLumoCardInfo>& ASource, TLumoObjectList<TLumoCard>& ADest);

} // namespace LumoApplyLineCopy
