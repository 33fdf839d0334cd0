#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/model/LumoSchema.h"

#include <memory>

// Business objects that travel inside requests and responses. Each property travels under its own
// name; owned lists and objects are present from construction on and freed with their owner.

class TLumoUser : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoUser, TLumoWireObject,
        (int, UserId),
        (QString, UserName),
        (QString, DomainName),
        (QString, Email),
        (QString, Department),
        (QString, UserDepartmentIDs),
        (QString, UserDepartmentNames),
        (QString, UserRoleName),
        (bool, IsUserBranch),
        (int, UserRoleTypes),
        (int, UserRights),
        (QString, UserAllDepartmentName))
    // clang-format on
};

class TLumoProductFeature : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoProductFeature, TLumoWireObject,
        (QString, FeatureName),
        (QString, FeatureCode),
        (QString, FeatureValue))
    // clang-format on
    TLumoProductFeatureInfo GenProductFeatureRecord() const;
    void LoadFromProductFeatureRecord(const TLumoProductFeatureInfo& AFeature);
    void Assign(const TLumoProductFeature& ASource);
    std::unique_ptr<TLumoProductFeature> Clone() const;
};

class TLumoProduct : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoProduct, TLumoWireObject,
        (int, ID),
        (int, ProductId),
        (TLumoProductType, ProductType),
        (QString, ProductName),
        (int, UserCount),
        (platform::TDateTime, TrialStartDate),
        (platform::TDateTime, TrialEndDate),
        (QString, ParentCode),
        (QString, ProductCode),
        (bool, IsGroup),
        (int, FloatCount),
        (int, TrialType),
        (int, TrialDay),
        (TLumoObjectList<TLumoProductFeature>, FeatureList))
    // clang-format on
    // Fills the record's product fields and replaces its features; its ProductPackageType stays.
    void GenProductRecord(TLumoProductInfo& AProduct) const;
    TLumoProductInfo GenProductRecord() const;
    // The record's fields into the product; its features are appended to FeatureList.
    void LoadFromProductRecord(const TLumoProductInfo& AProduct);
    // Every field; copies of the source's features are appended to FeatureList.
    void Assign(const TLumoProduct& ASource);
    std::unique_ptr<TLumoProduct> Clone() const;
};

class TLumoCard : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCard, TLumoWireObject,
        (int, CardID),
        (QString, DeviceNum),
        (TLumoDeviceType, DeviceType),
        (int, SerialNumber),
        (platform::TDateTime, ReturnTime),
        (int, ProductCount),
        (QString, Remark),
        (QString, CountryName),
        (TLumoDeviceUse, DeviceUse),
        (TLumoDeviceStateType, CardState),
        (int, UserId),
        (QString, UserName))
    // clang-format on
    // SerialNumber is not touched; the record's UseRecoverTable has no place in the card.
    void LoadFromCardRecord(const TLumoCardInfo& ACard);
    void GenCardRecord(TLumoCardInfo& ACard) const;
    TLumoCardInfo GenCardRecord() const;
};

class TLumoUserRole : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoUserRole, TLumoWireObject,
        (QString, UserName),
        (QString, UserRoleName),
        (QString, UserDomainName),
        (int, UserId),
        (int, RoleId))
    // clang-format on
};

class TLumoNameId : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoNameId, TLumoWireObject,
        (QString, Name),
        (int, Id))
    // clang-format on
};

class TLumoUserCountry : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoUserCountry, TLumoWireObject,
        (int, UserId),
        (int, CountryId),
        (QString, UserCountryName),
        (QString, UserName),
        (QString, UserDomainName),
        (QString, UserDepartment))
    // clang-format on
};

class TLumoUserAssist : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoUserAssist, TLumoWireObject,
        (int, FunctionType),
        (int, UserId),
        (int, AssistUserId),
        (QString, AssistUserName),
        (QString, Department),
        (platform::TDateTime, TrialStartDate),
        (platform::TDateTime, TrialEndDate),
        (int, Id))
    // clang-format on
};

class TLumoDataCheckResult : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDataCheckResult, TLumoWireObject,
        (QString, ErrorMessage),
        (int, ErrorCode),
        (QString, Tag))
    // clang-format on
};

// The kind and sub-kind of application a filter-list entry stands for.
class TLumoApplyTypeContext : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoApplyTypeContext, TLumoWireObject,
        (TLumoApplyType, ApplyType),
        (int, ChileType))
    // clang-format on
    TLumoApplyTypeContext() = default;
    TLumoApplyTypeContext(TLumoApplyType AApplyType, int AChileType) : FApplyType(AApplyType), FChileType(AChileType) {}
};

class TLumoContry : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoContry, TLumoWireObject,
        (int, CountryID),
        (QString, CountryName),
        (QString, CountryCode))
    // clang-format on
    TLumoCountryInfo GenerateCountryInfo() const;
};

class TLumoApplyForm : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoApplyForm, TLumoWireObject,
        (QString, ApplyFormIds),
        (TLumoApplyType, ApplyFormType))
    // clang-format on
};

class TLumoApplyFormDataEx : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoApplyFormDataEx, TLumoWireObject,
        (QString, Code),
        (QString, Topic),
        (QString, AppliorName),
        (int, ApplyStateId),
        (QString, Department),
        (QString, Id),
        (int, ApplyChildType),
        (TLumoApplyType, ApplyType),
        (platform::TDateTime, ApplyFormSubmitTime))
    // clang-format on
};

class TLumoApplyFormDetailData : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoApplyFormDetailData, TLumoWireObject,
        (QString, Code),
        (QString, UserName),
        (QString, Department),
        (QString, CardUse),
        (QString, CardDeviceNum),
        (QString, CardType),
        (QString, EstimateReturnTime),
        (QString, ApplyType),
        (QString, ApplyState),
        (QString, CustomerName),
        (QString, LicenseType),
        (QString, AdminName))
    // clang-format on
};

class TLumoMember : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoMember, TLumoWireObject,
        (QString, MemberID),
        (QString, MemberName),
        (QString, MemberEmail),
        (QString, MemberPhoneNo),
        (TLumoMemberType, MemberType),
        (bool, IsCloudAccount),
        (QString, CloudAccountGlobalID))
    // clang-format on
    void GenRecord(TLumoMemberInfo& AMember) const;
    void LoadFromRecord(const TLumoMemberInfo& AMember);
    void Assign(const TLumoMember& ASource);
};

class TLumoEnterprise : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoEnterprise, TLumoWireObject,
        (QString, EnterpriseGlobalId),
        (QString, EnterpriseName),
        (QString, EnterpriseSecretPhoneNum),
        (QString, EnterpriseEmail),
        (QString, EnterprisePhoneNo))
    // clang-format on
    // All five fields (e-mail and telephone included).
    void GenRecord(TLumoEnterpriseInfo& AEnterprise) const;
    TLumoEnterpriseInfo GenRecord() const;
    void LoadFromRecord(const TLumoEnterpriseInfo& AEnterprise);
    void Assign(const TLumoEnterprise& ASource);
    std::unique_ptr<TLumoEnterprise> Clone() const;
};

class TLumoActivity : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoActivity, TLumoWireObject,
        (QString, Name),
        (platform::TDateTime, StartDate),
        (platform::TDateTime, EndDate),
        (QString, TestAccount),
        (QString, ApplyLimit),
        (QString, PersonParticipateLimit),
        (QString, ApplyCode),
        (QString, ApplyCodeId),
        (QString, ApplyEmail),
        (int, TrialType),
        (int, LicenseType))
    // clang-format on
    TLumoActivityInfo GenActivityRecord() const;
    void LoadFromActivityRecord(const TLumoActivityInfo& AActivity);
    void Assign(const TLumoActivity& ASource);
    std::unique_ptr<TLumoActivity> Clone() const;
};

class TLumoCustomerAsset : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCustomerAsset, TLumoWireObject,
        (QString, AssetNumber),
        (QString, Remark),
        (int, ProductCount),
        (TLumoObjectList<TLumoProduct>, Products))
    // clang-format on
};

class TLumoCustomer : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCustomer, TLumoWireObject,
        (QString, CustomerID),
        (QString, CustomerName),
        (QString, ChannelCustomerID),
        (QString, CustomerType),
        (QString, ChannelCode),
        (QString, BranchName),
        (int, CustomerRegionId),
        (TLumoEnterprise, Enterprise),
        (TLumoMember, Member))
    // clang-format on
    // The record's AccountName has no place in the customer and is not touched.
    void GenCustomerRecord(TLumoCustomerInfo& ACustomer) const;
    TLumoCustomerInfo GenCustomerRecord() const;
    void LoadFromCustomerRecord(const TLumoCustomerInfo& ACustomer);
    void Assign(const TLumoCustomer& ASource);
    std::unique_ptr<TLumoCustomer> Clone() const;
};

class TLumoNetSpeed : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoNetSpeed, TLumoWireObject,
        (TLumoNetServerType, NetServer),
        (QString, RemoteIp),
        (qint64, DataSize),
        (int, Duration),
        (QString, DomainName),
        (int, UserId))
    // clang-format on
};

class TLumoCardData : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardData, TLumoWireObject,
        (int, CardId),
        (TLumoDeviceUse, CardUse),
        (TLumoDeviceType, CardType))
    // clang-format on
};

class TLumoCardStatistics : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardStatistics, TLumoWireObject,
        (TLumoObjectList<TLumoCardData>, CardDatas))
    // clang-format on
    // Four use groups (sales, enterprise, authorised internal, other), each with one entry per
    // device type (single-machine, network) holding the card ids joined by ",".
    void ToCardUseFormInfos(QList<TLumoCardUseDataFormInfo>& ACardUseDatas) const;
};

class TLomuMailSearchData : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLomuMailSearchData, TLumoWireObject,
        (QString, Id),
        (QString, Topic),
        (QString, Code),
        (QString, Name),
        (bool, Readed),
        (int, ApplyType),
        (QString, ApplyId),
        (int, WorkFlowNum),
        (int, WorkFlowType),
        (int, ApplyState),
        (int, UserProcessState),
        (QString, NextApprovalNames),
        (QString, CreateTime),
        (QString, AppliorName),
        (int, ApplyChildType))
    // clang-format on
};

class TLomuGetWorkFlowData : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLomuGetWorkFlowData, TLumoWireObject,
        (int, WorkFlowNum),
        (int, NodeFlag),
        (QString, RoleName),
        (int, UserId),
        (QString, UserName),
        (QString, Remark),
        (QString, ProcessTime),
        (QString, ActionName),
        (int, ActionResult))
    // clang-format on
};

class TLumoCardApplyStatisticsData : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCardApplyStatisticsData, TLumoWireObject,
        (QString, ApplyCode),
        (QString, ApplySubmitTime),
        (QString, ApplicantName),
        (QString, ApplicantDomainName),
        (QString, ApplicantDepartment),
        (QString, ProducerApprovalTime),
        (int, CardApplyType),
        (int, CardUse),
        (int, CardType),
        (int, CardCount))
    // clang-format on
};

class TLumoCostAttribution : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCostAttribution, TLumoWireObject,
        (QString, Code),
        (QString, Name))
    // clang-format on
};

class TLumoLostCardApplyCard : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLostCardApplyCard, TLumoWireObject,
        (QString, LostUserName),
        (int, LostUserId),
        (QString, DeviceNum),
        (int, CardId),
        (TLumoDeviceUse, CardUse),
        (int, ProductAmount),
        (int, FineAmount),
        (TLumoDeviceStateType, CardState),
        (TLumoDeviceType, CardType),
        (int, ProductCount),
        (QString, Remark))
    // clang-format on
};
