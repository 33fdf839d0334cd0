/*
 * Moves data between wire objects and plain records, and makes independent copies of the objects.
 * Gen methods write an object's fields into a record and Load methods read them back; Assign
 * either chains the two or copies field by field, and Clone runs Assign on a new object. A field
 * left out of one of these steps is silently missing from the result, so a new field has to be
 * added to each of them. The card statistics instead sort card ids into texts by use and device
 * type.
 */
#include "core/model/LumoDataEntity.h"

namespace {

TLumoProductTrialType TrialTypeOf(int value) {
    // The product carries the trial type as a plain integer; one outside the enumeration counts
    // as a trial by days rather than becoming a value the record's users cannot show.
    return IsLumoOrdinal<TLumoProductTrialType>(value) ? static_cast<TLumoProductTrialType>(value) : pttDay;
}

// T needs a default constructor and an Assign. The target is always new, which matters where
// Assign appends to a list: the clone of a product with three features has exactly three. The
// caller owns the result.
template <class T> std::unique_ptr<T> CloneOf(const T& source) {
    auto copy = std::make_unique<T>();
    copy->Assign(source);
    return copy;
}

} // namespace

// Plain assignment, so the features in ADest are replaced, whereas TLumoProduct::Assign adds to
// those already there.
void CopyProductInfo(TLumoProductInfo& ADest, const TLumoProductInfo& ASource) { ADest = ASource; }

// ---- TLumoProductFeature ----

TLumoProductFeatureInfo TLumoProductFeature::GenProductFeatureRecord() const {
    // Filled by position: the order has to match the record's declaration. All three values are
    // QString, so a swapped pair would still compile.
    return {FFeatureName, FFeatureCode, FFeatureValue};
}

void TLumoProductFeature::LoadFromProductFeatureRecord(const TLumoProductFeatureInfo& AFeature) {
    FFeatureName = AFeature.FeatureName;
    FFeatureCode = AFeature.FeatureCode;
    FFeatureValue = AFeature.FeatureValue;
}

// Goes through the record, so a field reaches the copy only if both the Gen and the Load method
// carry it.
void TLumoProductFeature::Assign(const TLumoProductFeature& ASource) {
    LoadFromProductFeatureRecord(ASource.GenProductFeatureRecord());
}

std::unique_ptr<TLumoProductFeature> TLumoProductFeature::Clone() const { return CloneOf(*this); }

// ---- TLumoProduct ----

void TLumoProduct::GenProductRecord(TLumoProductInfo& AProduct) const {
    AProduct.ID = FID;
    AProduct.ProductId = FProductId;
    AProduct.ProductType = FProductType;
    AProduct.ProductName = FProductName;
    AProduct.UserCount = FUserCount;
    AProduct.TrialStartDate = FTrialStartDate;
    AProduct.TrialEndDate = FTrialEndDate;
    AProduct.TrialDay = FTrialDay;
    // The one scalar converted on the way: the product holds an int, the record an enumeration
    // value.
    AProduct.TrialType = TrialTypeOf(FTrialType);
    AProduct.ParentCode = FParentCode;
    AProduct.ProductCode = FProductCode;
    AProduct.IsGroup = FIsGroup;
    AProduct.FloatCount = FFloatCount;
    // Cleared first, so that a record reused for a second product does not keep the features of
    // the first.
    AProduct.FeatureList.clear();
    AProduct.FeatureList.reserve(FFeatureList.Count());
    for (const TLumoProductFeature& feature : FFeatureList) {
        AProduct.FeatureList.append(feature.GenProductFeatureRecord());
    }
}

TLumoProductInfo TLumoProduct::GenProductRecord() const {
    TLumoProductInfo record;
    GenProductRecord(record);
    return record;
}

void TLumoProduct::LoadFromProductRecord(const TLumoProductInfo& AProduct) {
    FID = AProduct.ID;
    FProductId = AProduct.ProductId;
    FProductType = AProduct.ProductType;
    FProductName = AProduct.ProductName;
    FUserCount = AProduct.UserCount;
    FTrialStartDate = AProduct.TrialStartDate;
    FTrialEndDate = AProduct.TrialEndDate;
    FTrialDay = AProduct.TrialDay;
    // Stores the ordinal. An unknown number that became pttDay on the way into the record is not
    // recovered here.
    FTrialType = static_cast<int>(AProduct.TrialType);
    FParentCode = AProduct.ParentCode;
    FProductCode = AProduct.ProductCode;
    FIsGroup = AProduct.IsGroup;
    FFloatCount = AProduct.FloatCount;
    // Loading a record with three features into a product that already has two leaves five; start
    // from a new product to get the record's features alone.
    for (const TLumoProductFeatureInfo& feature : AProduct.FeatureList) {
        FFeatureList.Add().LoadFromProductFeatureRecord(feature);
    }
}

void TLumoProduct::Assign(const TLumoProduct& ASource) {
    FID = ASource.FID;
    FProductId = ASource.FProductId;
    FProductType = ASource.FProductType;
    FProductName = ASource.FProductName;
    FUserCount = ASource.FUserCount;
    FTrialStartDate = ASource.FTrialStartDate;
    FTrialEndDate = ASource.FTrialEndDate;
    FParentCode = ASource.FParentCode;
    FProductCode = ASource.FProductCode;
    FIsGroup = ASource.FIsGroup;
    FFloatCount = ASource.FFloatCount;
    // Copied as the raw int, so a value outside the enumeration survives Assign and Clone; a trip
    // through TLumoProductInfo would turn it into pttDay.
    FTrialType = ASource.FTrialType;
    FTrialDay = ASource.FTrialDay;
    // The list receives clones, so the two products share no feature objects. ASource has to be
    // another product, since the loop walks its list while this one grows.
    for (const TLumoProductFeature& feature : ASource.FFeatureList) {
        FFeatureList.Add(feature.Clone());
    }
}

std::unique_ptr<TLumoProduct> TLumoProduct::Clone() const { return CloneOf(*this); }

// ---- TLumoCard ----

void TLumoCard::LoadFromCardRecord(const TLumoCardInfo& ACard) {
    FCardID = ACard.CardId;
    FDeviceNum = ACard.DeviceNum;
    FDeviceType = ACard.DeviceType;
    FDeviceUse = ACard.DeviceUse;
    FReturnTime = ACard.ReturnTime;
    FProductCount = ACard.ProductCount;
    FRemark = ACard.Remark;
    FCountryName = ACard.CountryName;
    FCardState = ACard.CardState;
    FUserId = ACard.UserId;
    FUserName = ACard.UserName;
}

void TLumoCard::GenCardRecord(TLumoCardInfo& ACard) const {
    // UseRecoverTable is not written, so a record reused for several cards keeps the caller's
    // value in it.
    ACard.CardId = FCardID;
    ACard.DeviceNum = FDeviceNum;
    ACard.DeviceType = FDeviceType;
    ACard.DeviceUse = FDeviceUse;
    ACard.ReturnTime = FReturnTime;
    ACard.ProductCount = FProductCount;
    ACard.Remark = FRemark;
    ACard.CountryName = FCountryName;
    ACard.CardState = FCardState;
    ACard.UserId = FUserId;
    ACard.UserName = FUserName;
}

TLumoCardInfo TLumoCard::GenCardRecord() const {
    TLumoCardInfo record;
    GenCardRecord(record);
    return record;
}

// ---- TLumoContry ----

TLumoCountryInfo TLumoContry::GenerateCountryInfo() const { return {FCountryID, FCountryName, FCountryCode}; }

// ---- TLumoMember ----

void TLumoMember::GenRecord(TLumoMemberInfo& AMember) const {
    AMember.MemberID = FMemberID;
    AMember.MemberName = FMemberName;
    AMember.MemberEmail = FMemberEmail;
    AMember.MemberPhoneNo = FMemberPhoneNo;
    AMember.MemberType = FMemberType;
    AMember.CloudAccountGlobalID = FCloudAccountGlobalID;
    AMember.IsCloudAccount = FIsCloudAccount;
}

void TLumoMember::LoadFromRecord(const TLumoMemberInfo& AMember) {
    FMemberID = AMember.MemberID;
    FMemberName = AMember.MemberName;
    FMemberEmail = AMember.MemberEmail;
    FMemberPhoneNo = AMember.MemberPhoneNo;
    FMemberType = AMember.MemberType;
    FCloudAccountGlobalID = AMember.CloudAccountGlobalID;
    FIsCloudAccount = AMember.IsCloudAccount;
}

// All seven wire fields pass through the record. They are read out before the first is written, so
// assigning a member to itself changes nothing.
void TLumoMember::Assign(const TLumoMember& ASource) {
    TLumoMemberInfo record;
    ASource.GenRecord(record);
    LoadFromRecord(record);
}

// ---- TLumoEnterprise ----

void TLumoEnterprise::GenRecord(TLumoEnterpriseInfo& AEnterprise) const {
    AEnterprise.EnterpriseGlobalId = FEnterpriseGlobalId;
    AEnterprise.EnterpriseName = FEnterpriseName;
    AEnterprise.EnterpriseSecretPhoneNum = FEnterpriseSecretPhoneNum;
    AEnterprise.EnterpriseEmail = FEnterpriseEmail;
    AEnterprise.EnterprisePhoneNo = FEnterprisePhoneNo;
}

TLumoEnterpriseInfo TLumoEnterprise::GenRecord() const {
    TLumoEnterpriseInfo record;
    GenRecord(record);
    return record;
}

void TLumoEnterprise::LoadFromRecord(const TLumoEnterpriseInfo& AEnterprise) {
    FEnterpriseGlobalId = AEnterprise.EnterpriseGlobalId;
    FEnterpriseName = AEnterprise.EnterpriseName;
    FEnterpriseSecretPhoneNum = AEnterprise.EnterpriseSecretPhoneNum;
    FEnterpriseEmail = AEnterprise.EnterpriseEmail;
    FEnterprisePhoneNo = AEnterprise.EnterprisePhoneNo;
}

void TLumoEnterprise::Assign(const TLumoEnterprise& ASource) { LoadFromRecord(ASource.GenRecord()); }

std::unique_ptr<TLumoEnterprise> TLumoEnterprise::Clone() const { return CloneOf(*this); }

// ---- TLumoActivity ----

TLumoActivityInfo TLumoActivity::GenActivityRecord() const {
    TLumoActivityInfo r;
    r.Name = FName;
    r.StartDate = FStartDate;
    r.EndDate = FEndDate;
    r.TestAccount = FTestAccount;
    r.ApplyLimit = FApplyLimit;
    r.PersonParticipateLimit = FPersonParticipateLimit;
    r.ApplyCode = FApplyCode;
    r.ApplyCodeId = FApplyCodeId;
    r.ApplyEmail = FApplyEmail;
    // Passed on without a range check, unlike the trial type of a product.
    r.TrialType = FTrialType;
    r.LicenseType = FLicenseType;
    return r;
}

void TLumoActivity::LoadFromActivityRecord(const TLumoActivityInfo& AActivity) {
    FName = AActivity.Name;
    FStartDate = AActivity.StartDate;
    FEndDate = AActivity.EndDate;
    FTestAccount = AActivity.TestAccount;
    FApplyLimit = AActivity.ApplyLimit;
    FPersonParticipateLimit = AActivity.PersonParticipateLimit;
    FApplyCode = AActivity.ApplyCode;
    FApplyCodeId = AActivity.ApplyCodeId;
    FApplyEmail = AActivity.ApplyEmail;
    FTrialType = AActivity.TrialType;
    FLicenseType = AActivity.LicenseType;
}

void TLumoActivity::Assign(const TLumoActivity& ASource) { LoadFromActivityRecord(ASource.GenActivityRecord()); }

std::unique_ptr<TLumoActivity> TLumoActivity::Clone() const { return CloneOf(*this); }

// ---- TLumoCustomer ----

void TLumoCustomer::GenCustomerRecord(TLumoCustomerInfo& ACustomer) const {
    ACustomer.CustomerID = FCustomerID;
    ACustomer.CustomerName = FCustomerName;
    ACustomer.ChannelCustomerID = FChannelCustomerID;
    ACustomer.CustomerType = FCustomerType;
    ACustomer.ChannelCode = FChannelCode;
    ACustomer.BranchName = FBranchName;
    ACustomer.CustomerRegionId = FCustomerRegionId;
    FEnterprise.GenRecord(ACustomer.EnterpriseInfo);
    FMember.GenRecord(ACustomer.Member);
}

TLumoCustomerInfo TLumoCustomer::GenCustomerRecord() const {
    TLumoCustomerInfo record;
    GenCustomerRecord(record);
    return record;
}

void TLumoCustomer::LoadFromCustomerRecord(const TLumoCustomerInfo& ACustomer) {
    FCustomerID = ACustomer.CustomerID;
    FCustomerName = ACustomer.CustomerName;
    FChannelCustomerID = ACustomer.ChannelCustomerID;
    FCustomerType = ACustomer.CustomerType;
    FChannelCode = ACustomer.ChannelCode;
    FBranchName = ACustomer.BranchName;
    FCustomerRegionId = ACustomer.CustomerRegionId;
    // Overwrites the fields of the owned objects and keeps the objects themselves, so references
    // to them stay valid.
    FEnterprise.LoadFromRecord(ACustomer.EnterpriseInfo);
    FMember.LoadFromRecord(ACustomer.Member);
}

void TLumoCustomer::Assign(const TLumoCustomer& ASource) {
    FCustomerID = ASource.FCustomerID;
    FCustomerName = ASource.FCustomerName;
    FChannelCustomerID = ASource.FChannelCustomerID;
    FCustomerType = ASource.FCustomerType;
    FChannelCode = ASource.FChannelCode;
    FBranchName = ASource.FBranchName;
    FCustomerRegionId = ASource.FCustomerRegionId;
    FEnterprise.Assign(ASource.FEnterprise);
    FMember.Assign(ASource.FMember);
}

std::unique_ptr<TLumoCustomer> TLumoCustomer::Clone() const { return CloneOf(*this); }

// ---- TLumoCardStatistics ----

void TLumoCardStatistics::ToCardUseFormInfos(QList<TLumoCardUseDataFormInfo>& ACardUseDatas) const {
    constexpr int kGroups = 4;
    // Replaces whatever the caller's list held. All four groups exist even when there are no
    // cards, with empty texts.
    ACardUseDatas = QList<TLumoCardUseDataFormInfo>(kGroups);
    for (TLumoCardUseDataFormInfo& group : ACardUseDatas) {
        // One entry per device type, in ordinal order, because the card's type is used directly as
        // the index below.
        group.CardTypeDataInfos = QList<TLumoCardTypeDataFormInfo>(LumoEnumCount<TLumoDeviceType>);
    }
    for (const TLumoCardData& card : FCardDatas) {
        // A type outside the enumeration has no entry to go to; such a card is left out.
        if (!IsLumoOrdinal<TLumoDeviceType>(card.CardType())) {
            continue;
        }
        // Preset to the last group, which takes a use without a case below. An unknown use
        // therefore still gets the card listed, whereas an unknown type drops it.
        int group = 3;
        switch (card.CardUse()) {
        case gduGeneric:
            group = 0;
            break;
        case gduEnterprise:
            group = 1;
            break;
        case gduInsideAuthorized:
            group = 2;
            break;
        default:
            break;
        }
        QString& text = ACardUseDatas[group].CardTypeDataInfos[card.CardType()].CardDeviceNums;
        // Ids keep the order of CardDatas, and repeated ones stay. Cards 7 and 9 with the same use
        // and type give "7,9,", which the last loop cuts to "7,9".
        text += QString::number(card.CardId());
        text += QLatin1Char(',');
    }
    for (TLumoCardUseDataFormInfo& group : ACardUseDatas) {
        for (TLumoCardTypeDataFormInfo& entry : group.CardTypeDataInfos) {
            // A text that received an id ends in one surplus comma; an entry without cards has
            // nothing to cut.
            if (!entry.CardDeviceNums.isEmpty()) {
                entry.CardDeviceNums.chop(1);
            }
        }
    }
}
