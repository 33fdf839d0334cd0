/*
 * Carries users, products, cards, customers, applications and search conditions as structs without
 * behaviour of their own. Numbers, flags and enumerations start at the values written beside them,
 * while strings, sets, lists and dates start as their own types construct them. Nested records and
 * lists are held by value: copying a customer or a product also copies what lies beneath it, and
 * changing the copy leaves the source alone.
 */
#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

// Record twins of the entity classes: plain values that frames and managers hand to each other,
// so that no frame holds an object that belongs to a response.

struct TLumoUserInfo {
    int UserId = 0;
    QString DomainName;
    QString UserName;
    QString Email;
    QString Department;
    // A set, so one record can hold several roles, where TLumoUserRoleInfo carries one role per
    // record.
    TLumoUserRoleTypeSet UserRoleTypes;
    QString UserDepartmentIDs;
    QString UserDepartmentNames;
    bool IsUserBranch = false;
    int UserRights = 0;
    int UserDepartmentId = 0;
    QString UserPhone;
    QString UserAllDepartmentName;
};

struct TLumoProductFeatureInfo {
    QString FeatureName;
    QString FeatureCode;
    QString FeatureValue;
};

struct TLumoProductInfo {
    int ID = 0;
    int ProductId = 0;
    TLumoProductType ProductType = ptUnKnow;
    QString ProductName;
    int UserCount = 0;
    TLumoProductTrialType TrialType = pttDay;
    int TrialDay = 0;
    platform::TDateTime TrialStartDate;
    platform::TDateTime TrialEndDate;
    QString ParentCode;
    QString ProductCode;
    TLumoProductPackageType ProductPackageType = pptAll;
    bool IsGroup = false;
    int FloatCount = 0;
    QList<TLumoProductFeatureInfo> FeatureList;
};

struct TLumoAccountInfo {
    QString AccountId;
    QString AccountName;
    QString AdminAccount;
    QString AdminAccountId;
    int AdminType = 0;
    int ProductCount = 0;
    QString CustomerId;
    QString Remark;
};

struct TLumoAuthAccount {
    QString AdminGlobalId;
    QString AdminName;
    QString UserName;
    QString Department;
    QString CustomerId;
    QString ReceiveTime;
    QString CustomerName;
    QString ChannelCustomerId;
    int LicenseType = 0;
    int StateType = 0;
    int ProductCount = 0;
};

struct TLumoCardInfo {
    int CardId = 0;
    QString DeviceNum;
    TLumoDeviceType DeviceType = gdtLocal;
    TLumoDeviceUse DeviceUse = gduGeneric;
    platform::TDateTime ReturnTime;
    int ProductCount = 0;
    QString Remark;
    QString CountryName;
    TLumoDeviceStateType CardState = dstInit;
    bool UseRecoverTable = false;
    int UserId = 0;
    QString UserName;
};

// A user with three roles takes three records that repeat the same UserId with different RoleId
// values.
struct TLumoUserRoleInfo {
    int UserId = 0;
    QString UserName;
    QString UserDomainName;
    QString UserRoleName;
    int RoleId = 0;
};

struct TLumoNameIdInfo {
    QString Name;
    int Id = 0;
};

struct TLumoUserCountryInfo {
    int UserId = 0;
    int CountryId = 0;
    QString UserCountryName;
    QString UserName;
    QString UserDomainName;
    QString UserDepartment;
};

struct TLumoUserAssistsInfo {
    int Id = 0;
    int FunctionType = 0;
    int UserId = 0;
    int AssistUserId = 0;
    QString AssistUserName;
    QString Department;
    platform::TDateTime TrialStartDate;
    platform::TDateTime TrialEndDate;
};

struct TLumoDataCheckResultInfo {
    QString ErrorMessage;
    int ErrorCode = 0;
    QString Tag;
};

struct TLumoCountryInfo {
    int CountryID = 0;
    QString CountryName;
    QString CountryCode;
};

// One type applies to the whole id text, so forms of two types need two records.
struct TLumoApplyFormInfo {
    QString ApplyFormIds;
    TLumoApplyType ApplyFormType = atCardApply;
};

// Both sets can name several values, so one query can cover two types in three states.
struct TLumoApplyFormQueryContext {
    TLumoApplyTypeSet ApplyTypeSet;
    int ApplyChildType = 0;
    TLumoApplyStateSet ApplyStateSet;
    QString Receiver;
    QString SearchContent;
    QString SubmitTimeSearch;
    int PageIndex = 0;
    int RecordCountPerPage = 0;
};

// Type and state are single numbers here, so a search that TLumoApplyFormQueryContext expresses
// with a set of two types takes two of these records. The submit time is split into a begin and an
// end text.
struct TLumoApplyFormQueryContextEx {
    int ApplyType = 0;
    int ApplyChildType = 0;
    int ApplyState = 0;
    QString Receiver;
    QString SearchContent;
    QString applySubmitBeginTime;
    QString applySubmitEndTime;
    int PageIndex = 0;
    int RecordCountPerPage = 0;
};

struct TLumoMemberInfo {
    QString MemberID;
    QString MemberName;
    QString MemberEmail;
    QString MemberPhoneNo;
    TLumoMemberType MemberType = mtNone;
    QString CloudAccountGlobalID;
    bool IsCloudAccount = false;
};

struct TLumoEnterpriseInfo {
    QString EnterpriseGlobalId;
    QString EnterpriseName;
    QString EnterpriseSecretPhoneNum;
    QString EnterpriseEmail;
    QString EnterprisePhoneNo;
};

struct TLumoCustomerInfo {
    QString CustomerID;
    QString CustomerName;
    QString ChannelCustomerID;
    QString CustomerType;
    QString ChannelCode;
    QString BranchName;
    QString AccountName;
    int CustomerRegionId = 0;
    // Always present, like Member; missing data can show only as empty fields, not as a null
    // pointer.
    TLumoEnterpriseInfo EnterpriseInfo;
    TLumoMemberInfo Member;
};

struct TLumoActivityInfo {
    QString Name;
    platform::TDateTime StartDate;
    platform::TDateTime EndDate;
    QString TestAccount;
    // A limit held as text must be converted before it is compared: as text, "10" sorts before
    // "9".
    QString ApplyLimit;
    QString PersonParticipateLimit;
    QString ApplyCode;
    QString ApplyCodeId;
    QString ApplyEmail;
    // An int here but an enumeration in TLumoProductInfo, so moving a value into that record needs
    // a cast.
    int TrialType = 0;
    int LicenseType = 0;
};

struct TLumoCustomerAssetInfo {
    bool Selected = false;
    QString ID;
    QString AssetNumber;
    QString Remark;
    QList<TLumoProductInfo> Products;
    // Does not follow Products: appending to the list leaves this number as it was, so code that
    // changes the list sets both.
    int ProductCount = 0;
};

struct TLumoNetSpeedInfo {
    TLumoNetServerType NetServer = nsstDSS;
    QString RemoteIp;
    // 64 bits wide, because an int ends at 2147483647.
    qint64 DataSize = 0;
    // Starts at 0, so a rate computed as DataSize / Duration needs a check first.
    int Duration = 0;
    QString DomainName;
    int UserId = 0;
};

struct TLumoCardTypeDataFormInfo {
    QString CardDeviceNums;
};

struct TLumoCardUseDataFormInfo {
    QList<TLumoCardTypeDataFormInfo> CardTypeDataInfos;
};

// Reaching the device numbers takes two nested loops, over CardUseFormInfos and then
// CardTypeDataInfos; an empty list at either level yields none.
struct TLumoCardDataFormInfo {
    QList<TLumoCardUseDataFormInfo> CardUseFormInfos;
};

struct TLumoMailInfoSearchConditionInfo {
    QString MailTopic;
    QString MailCreateBeginDate;
    QString MailCreateEndDate;
    QString ApplyCode;
    int ApplyType = 0;
    int ApplyChildType = 0;
    QString ApplyApplicant;
    int ApplyState = 0;
    TTLumoProcessStateTypeSet ProcessStateList;
    QString ApplyCreateBeginDate;
    QString ApplyCreateEndDate;
};

struct TLumoCostAttributionInfo {
    QString Code;
    QString Name;
};

struct TLumoLostCardApplyCardInfo {
    QString DeviceNum;
    QString LostUserName;
    int LostUserId = 0;
    int CardId = 0;
    // The use, state and type share their enumerations and defaults with TLumoCardInfo, so values
    // pass between the two records without a cast.
    TLumoDeviceUse CardUse = gduGeneric;
    TLumoDeviceStateType CardState = dstInit;
    TLumoDeviceType CardType = gdtLocal;
    // Whole numbers only: assigning 12.5 to an amount would store 12.
    int ProductAmount = 0;
    int FineAmount = 0;
    int ProductCount = 0;
    QString Remark;
};

// Every field of a product record, features included (the destination's list is replaced).
void CopyProductInfo(TLumoProductInfo& ADest, const TLumoProductInfo& ASource);
