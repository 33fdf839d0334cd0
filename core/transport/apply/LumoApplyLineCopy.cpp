/*
 * Copies lists of records into lists of wire items and back, one field at a time. AppendEach and
 * CollectEach do the looping, and each Send or Load function supplies a lambda that copies one
 * element; lines that contain products or cards run a second copy inside that lambda. Sending adds
 * to the list it is given, while loading builds and returns a new list. The two directions of a
 * pair do not always cover the same fields, so check both before adding or removing one.
 */
#include "core/transport/apply/LumoApplyLineCopy.h"

using namespace LumoDataIntfs;

namespace LumoApplyLineCopy {

namespace {

// Appends one new item per record, in record order.
template <class Item, class Rec, class Copy>
void AppendEach(const QList<Rec>& ASource, TLumoObjectList<Item>& ADest, Copy ACopy) {
    // ADest is not cleared, so items already in it stay in front of the new ones. An empty source
    // adds nothing.
    for (const Rec& rec : ASource) {
        ACopy(rec, ADest.Add());
    }
}

// Rec comes first among the template parameters because it appears only in the return type and
// cannot be deduced. Callers name it, as in CollectEach<TLumoAccountInfo>(...), and the compiler
// works out Item and Copy.
template <class Rec, class Item, class Copy> QList<Rec> CollectEach(const TLumoObjectList<Item>& ASource, Copy ACopy) {
    QList<Rec> result;
    // The final size is known, so the list can make room once instead of growing while it is
    // filled. An empty source gives an empty list.
    result.reserve(ASource.Count());
    for (const Item& item : ASource) {
        result.append(ACopy(item));
    }
    return result;
}

// A card line's return date is a day: it travels as that day at 00:00:00.
platform::TDateTime DayOf(platform::TDateTime ADate) { return ADate.DateOnly(); }

} // namespace

// AExtra is a set of bits from TProductExtra. With peFloatCount (2), 2 & 1 is 0, so IsGroup is
// skipped, and 2 & 2 is 2, so FloatCount is written. With peNone neither is written and the item
// keeps the values it had.
void SendProduct(const TLumoProductInfo& ASource, TLumoProduct& ADest, unsigned AExtra) {
    ADest.SetID(ASource.ID);
    ADest.SetProductId(ASource.ProductId);
    ADest.SetProductType(ASource.ProductType);
    ADest.SetProductName(ASource.ProductName);
    ADest.SetUserCount(ASource.UserCount);
    ADest.SetTrialStartDate(ASource.TrialStartDate);
    ADest.SetTrialEndDate(ASource.TrialEndDate);
    ADest.SetParentCode(ASource.ParentCode);
    ADest.SetProductCode(ASource.ProductCode);
    if (AExtra & peIsGroup) {
        ADest.SetIsGroup(ASource.IsGroup);
    }
    if (AExtra & peFloatCount) {
        ADest.SetFloatCount(ASource.FloatCount);
    }
}

// Takes the same bits as SendProduct. A field whose bit is missing is not read from the item, so
// the record keeps the value it was created with, even if the server sent another. A caller that
// needs the field must ask for it.
TLumoProductInfo LoadProduct(const TLumoProduct& ASource, unsigned AExtra) {
    TLumoProductInfo rec;
    rec.ID = ASource.ID();
    rec.ProductId = ASource.ProductId();
    rec.ProductType = ASource.ProductType();
    rec.ProductName = ASource.ProductName();
    rec.UserCount = ASource.UserCount();
    rec.TrialStartDate = ASource.TrialStartDate();
    rec.TrialEndDate = ASource.TrialEndDate();
    rec.ParentCode = ASource.ParentCode();
    rec.ProductCode = ASource.ProductCode();
    if (AExtra & peIsGroup) {
        rec.IsGroup = ASource.IsGroup();
    }
    if (AExtra & peFloatCount) {
        rec.FloatCount = ASource.FloatCount();
    }
    return rec;
}

// All products of one list share the same AExtra; it cannot vary from product to product.
void SendProducts(const QList<TLumoProductInfo>& ASource, TLumoObjectList<TLumoProduct>& ADest, unsigned AExtra) {
    AppendEach(ASource, ADest, [AExtra](const TLumoProductInfo& p, TLumoProduct& d) { SendProduct(p, d, AExtra); });
}

QList<TLumoProductInfo> LoadProducts(const TLumoObjectList<TLumoProduct>& ASource, unsigned AExtra) {
    return CollectEach<TLumoProductInfo>(ASource, [AExtra](const TLumoProduct& p) { return LoadProduct(p, AExtra); });
}

// Hands each record to the item's own LoadFromProductRecord, so AExtra plays no part. The "Load"
// in that name is seen from the item: here it is the sending direction, and GenProductRecord is
// the way back.
void SendFullProducts(const QList<TLumoProductInfo>& ASource, TLumoObjectList<TLumoProduct>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoProductInfo& p, TLumoProduct& d) { d.LoadFromProductRecord(p); });
}

QList<TLumoProductInfo> LoadFullProducts(const TLumoObjectList<TLumoProduct>& ASource) {
    return CollectEach<TLumoProductInfo>(ASource, [](const TLumoProduct& p) { return p.GenProductRecord(); });
}

// SequenceNum is sent but not read back by LoadCardApplyLines, while CardApplyCardDetailId is read
// back but not sent. A line that is loaded and then filed again carries whatever sequence number
// was set on it in between.
void SendCardApplyLines(const QList<TLumoCardProductsContext>& ASource, TLumoObjectList<TLumoCardProducts>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoCardProductsContext& line, TLumoCardProducts& d) {
        d.SetSequenceNum(line.SequenceNum);
        d.SetDeviceNum(line.DeviceNum);
        d.SetCardType(line.CardType);
        d.SetCardUse(line.CardUse);
        d.SetCardCount(line.CardCount);
        // Only sending cuts the time off: 17:45 on some day leaves as 00:00:00 of that day.
        // Loading takes the reply's value as it stands.
        d.SetReturnTime(DayOf(line.ReturnTime));
        d.SetRemark(line.Remark);
        // The count is copied from the record, not taken from the length of Products, so whoever
        // edits the product list has to keep both in step.
        d.SetProductCount(line.ProductCount);
        SendProducts(line.Products, d.Products(), peNone);
    });
}

// Products are loaded with peIsGroup although they are sent with peNone, so the group mark flows
// only from the server to the record.
QList<TLumoCardProductsContext> LoadCardApplyLines(const TLumoObjectList<TLumoCardProducts>& ASource) {
    return CollectEach<TLumoCardProductsContext>(ASource, [](const TLumoCardProducts& s) {
        TLumoCardProductsContext line;
        line.CardApplyCardDetailId = s.CardApplyCardDetailId();
        line.DeviceNum = s.DeviceNum();
        line.CardType = s.CardType();
        line.CardUse = s.CardUse();
        line.CardCount = s.CardCount();
        line.ReturnTime = s.ReturnTime();
        line.Remark = s.Remark();
        line.ProductCount = s.ProductCount();
        line.Products = LoadProducts(s.Products(), peIsGroup);
        return line;
    });
}

// Unlike the card application's lines, these name an existing card through its id and state, and
// carry neither a sequence number nor a detail id. The record spells the id CardId and the wire
// item CardID.
void SendCardFormLines(const QList<TLumoCardProductsContext>& ASource, TLumoObjectList<TLumoCardProducts>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoCardProductsContext& line, TLumoCardProducts& d) {
        d.SetCardID(line.CardId);
        d.SetCardType(line.CardType);
        d.SetCardUse(line.CardUse);
        d.SetCardState(line.CardState);
        d.SetCardCount(line.CardCount);
        d.SetDeviceNum(line.DeviceNum);
        d.SetRemark(line.Remark);
        d.SetReturnTime(DayOf(line.ReturnTime));
        d.SetProductCount(line.ProductCount);
        SendProducts(line.Products, d.Products(), peNone);
    });
}

// Reads back the same line fields that SendCardFormLines writes; only the products differ, gaining
// IsGroup on the way in.
QList<TLumoCardProductsContext> LoadCardFormLines(const TLumoObjectList<TLumoCardProducts>& ASource) {
    return CollectEach<TLumoCardProductsContext>(ASource, [](const TLumoCardProducts& s) {
        TLumoCardProductsContext line;
        line.CardId = s.CardID();
        line.DeviceNum = s.DeviceNum();
        line.CardType = s.CardType();
        line.CardUse = s.CardUse();
        line.CardState = s.CardState();
        line.CardCount = s.CardCount();
        line.Remark = s.Remark();
        line.ReturnTime = s.ReturnTime();
        line.ProductCount = s.ProductCount();
        line.Products = LoadProducts(s.Products(), peIsGroup);
        return line;
    });
}

// The card type travels too: a network card must not come back as a single-machine card once a
// draft is stored and opened again.
void SendLostCards(const QList<TLumoLostCardApplyCardInfo>& ASource, TLumoObjectList<TLumoLostCardApplyCard>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoLostCardApplyCardInfo& c, TLumoLostCardApplyCard& d) {
        d.SetLostUserName(c.LostUserName);
        d.SetLostUserId(c.LostUserId);
        d.SetDeviceNum(c.DeviceNum);
        d.SetCardId(c.CardId);
        d.SetCardUse(c.CardUse);
        d.SetProductAmount(c.ProductAmount);
        d.SetFineAmount(c.FineAmount);
        d.SetCardState(c.CardState);
        d.SetCardType(c.CardType);
        d.SetProductCount(c.ProductCount);
        d.SetRemark(c.Remark);
    });
}

// Reads the same eleven fields that SendLostCards writes. Keep the two in step, or a value would
// be lost when a stored draft is opened again.
QList<TLumoLostCardApplyCardInfo> LoadLostCards(const TLumoObjectList<TLumoLostCardApplyCard>& ASource) {
    return CollectEach<TLumoLostCardApplyCardInfo>(ASource, [](const TLumoLostCardApplyCard& s) {
        TLumoLostCardApplyCardInfo c;
        c.DeviceNum = s.DeviceNum();
        c.LostUserName = s.LostUserName();
        c.LostUserId = s.LostUserId();
        c.CardId = s.CardId();
        c.CardUse = s.CardUse();
        c.CardState = s.CardState();
        c.CardType = s.CardType();
        c.ProductAmount = s.ProductAmount();
        c.FineAmount = s.FineAmount();
        c.ProductCount = s.ProductCount();
        c.Remark = s.Remark();
        return c;
    });
}

void SendAssets(const QList<TLumoCustomerAssetInfo>& ASource, TLumoObjectList<TLumoCustomerAsset>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoCustomerAssetInfo& a, TLumoCustomerAsset& d) {
        d.SetAssetNumber(a.AssetNumber);
        d.SetRemark(a.Remark);
        d.SetProductCount(a.ProductCount);
        SendProducts(a.Products, d.Products(), peFloatCount);
    });
}

// peIsGroup | peFloatCount is 1 | 2 = 3, so both extras are read. Sending uses peFloatCount alone,
// and the group mark is not returned to the server.
QList<TLumoCustomerAssetInfo> LoadAssets(const TLumoObjectList<TLumoCustomerAsset>& ASource) {
    return CollectEach<TLumoCustomerAssetInfo>(ASource, [](const TLumoCustomerAsset& s) {
        TLumoCustomerAssetInfo a;
        a.AssetNumber = s.AssetNumber();
        a.Remark = s.Remark();
        a.ProductCount = s.ProductCount();
        a.Products = LoadProducts(s.Products(), peIsGroup | peFloatCount);
        return a;
    });
}

// Only the number of products travels with an account; no product list is filled here.
void SendAccounts(const QList<TLumoAccountInfo>& ASource, TLumoObjectList<TLumoAccountProducts>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoAccountInfo& a, TLumoAccountProducts& d) {
        d.SetAccountId(a.AccountId);
        d.SetAccountName(a.AccountName);
        d.SetAdminAccount(a.AdminAccount);
        d.SetAdminAccountId(a.AdminAccountId);
        d.SetAdminType(a.AdminType);
        d.SetProductCount(a.ProductCount);
        d.SetCustomerId(a.CustomerId);
    });
}

QList<TLumoAccountInfo> LoadAccounts(const TLumoObjectList<TLumoAccountProducts>& ASource) {
    return CollectEach<TLumoAccountInfo>(ASource, [](const TLumoAccountProducts& s) {
        TLumoAccountInfo a;
        a.AccountId = s.AccountId();
        a.AccountName = s.AccountName();
        a.AdminAccount = s.AdminAccount();
        a.AdminAccountId = s.AdminAccountId();
        a.AdminType = s.AdminType();
        a.ProductCount = s.ProductCount();
        a.CustomerId = s.CustomerId();
        return a;
    });
}

// Two levels: one wire item per application line, and inside it one card per distributed card.
// CardApplyCardDetailId ties the cards to their line and is the id that LoadCardApplyLines reads.
// A line without cards is still sent, with nothing added to its card list.
void SendDistributedCards(const QList<TLumoCardApplyCardsItemContext>& ASource,
                          TLumoObjectList<TLumoDistributedCards>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoCardApplyCardsItemContext& line, TLumoDistributedCards& d) {
        d.SetCardApplyCardDetailId(line.CardApplyCardDetailId);
        AppendEach(line.DistributedCards, d.DistributedCardsInfo(), [](const TLumoCardInfo& c, TLumoCard& card) {
            card.SetCardID(c.CardId);
            card.SetDeviceNum(c.DeviceNum);
            card.SetDeviceType(c.DeviceType);
            card.SetDeviceUse(c.DeviceUse);
            // Sent with its time of day, unlike the return date of a card line, which goes through
            // DayOf.
            card.SetReturnTime(c.ReturnTime);
            card.SetCountryName(c.CountryName);
            card.SetCardState(c.CardState);
        });
    });
}

// Rebuilds the same two levels, with an inner CollectEach for each line's cards. ReturnTime and
// CardState are sent but not read here, so in a loaded card they keep the values the record was
// created with.
QList<TLumoCardApplyCardsItemContext> LoadDistributedCards(const TLumoObjectList<TLumoDistributedCards>& ASource) {
    return CollectEach<TLumoCardApplyCardsItemContext>(ASource, [](const TLumoDistributedCards& s) {
        TLumoCardApplyCardsItemContext line;
        line.CardApplyCardDetailId = s.CardApplyCardDetailId();
        line.DistributedCards = CollectEach<TLumoCardInfo>(s.DistributedCardsInfo(), [](const TLumoCard& card) {
            TLumoCardInfo c;
            c.CardId = card.CardID();
            c.DeviceNum = card.DeviceNum();
            c.DeviceType = card.DeviceType();
            c.DeviceUse = card.DeviceUse();
            c.CountryName = card.CountryName();
            return c;
        });
        return line;
    });
}

void SendApplyForms(const QList<TLumoApplyFormInfo>& ASource, TLumoObjectList<TLumoApplyForm>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoApplyFormInfo& f, TLumoApplyForm& d) {
        d.SetApplyFormIds(f.ApplyFormIds);
        d.SetApplyFormType(f.ApplyFormType);
    });
}

// The fields are chosen by the item's LoadFromCardRecord, whereas SendDistributedCards lists its
// card fields itself. A new card field therefore has to be considered in both places.
void SendCards(const QList<TLumoCardInfo>& ASource, TLumoObjectList<TLumoCard>& ADest) {
    AppendEach(ASource, ADest, [](const TLumoCardInfo& c, TLumoCard& d) { d.LoadFromCardRecord(c); });
}

} // namespace LumoApplyLineCopy
