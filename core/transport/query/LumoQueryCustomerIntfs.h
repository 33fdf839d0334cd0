#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the older API's customer, asset-number and account operations.
namespace LumoDataIntfs {

class TLumoCreateAssetNumRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCreateAssetNumRequest, TLumoBaseRequest,
        (int, Count))
};

// Asset numbers travel as one text, one number a line.
class TLumoCreateAssetNumResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateAssetNumResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, AssetNums))
public:
    void SaveAssetNums(QStringList& AAssetNums) const;
    void LoadAssetNums(const QStringList& AAssetNums);
};

class TLumoQueryAssetNumRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryAssetNumRequest, TLumoBaseRequest,
        (QString, EnterpriseGlobalId))
};

class TLumoQueryAssetNumResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryAssetNumResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, AssetNums))
public:
    void SaveAssetNums(QStringList& AAssetNums) const;
    void LoadAssetNums(const QStringList& AAssetNums);
};

class TLumoGetAccountProductsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetAccountProductsRequest, TLumoBaseRequest,
        (QString, CustomerId),
        (TLumoLicenseType, LicesenseType))
};

class TLumoGetAccountProductsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetAccountProductsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, AccountProductList))
};

class TLumoGetAuthAccountsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetAuthAccountsRequest, TLumoBaseRequest,
        (int, UserId),
        (QString, AdminName),
        (QString, UserName),
        (QString, Department),
        (QString, ReceiveTime),
        (QString, CustomerName),
        (int, LicenseType),
        (int, StateType),
        (int, CurrentPageIndex),
        (int, AccountCount),
        (bool, DetectOwner))
};

class TLumoGetAuthAccountsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetAuthAccountsResponse, TLumoBaseResponse,
        (QByteArray, AuthAccounts),
        (int, RecordCount))
};

class TLumoCreateCustomerRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCreateCustomerRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerName),
        (QString, AccountName),
        (QString, CustomerType))
};

class TLumoCreateCustomerResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateCustomerResponse, TLumoBaseResponse,
        (TLumoCustomer, Customer),
        (bool, Result))
};

class TLumoCreateMemberRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCreateMemberRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoLicenseType, LicenseType),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerID),
        (QString, CustomerName),
        (QString, MemberEmail))
};

class TLumoCreateMemberResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateMemberResponse, TLumoBaseResponse,
        (TLumoMember, Member),
        (bool, Result))
};

class TLumoBindCustomerEnterpriseRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoBindCustomerEnterpriseRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoRegionAttr, RegionAttr),
        (QString, ChannelCode),
        (QString, ChannelCustomerId),
        (QString, CustomerId),
        (QString, CustomerName),
        (QString, BranchName),
        (QString, EnterpriseSecretPhoneNum))
};

class TLumoBindCustomerEnterpriseResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoBindCustomerEnterpriseResponse, TLumoBaseResponse,
        (TLumoEnterprise, Enterprise),
        (bool, Result))
};

class TLumoQueryCustomerRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCustomerRequest, TLumoBaseRequest,
        (QString, CustomerName),
        (TLumoLicenseType, LicenseType))
};

class TLumoQueryCustomerResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCustomerResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoCustomer>, CustomerList))
};

// One licence account of the account search.
class TLumoAccount : public TLumoBaseData {
    LUMO_WIRE_CLASS(TLumoAccount, TLumoBaseData,
        (QString, AccountId),
        (QString, AccountName),
        (QString, AdminAccount),
        (QString, AdminAccountId),
        (int, AdminType),
        (int, ProductCount),
        (TLumoObjectList<TLumoProduct>, ProductList))
};

class TLumoSearchAccountInfoRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSearchAccountInfoRequest, TLumoBaseRequest,
        (int, SearchState),
        (int, UserId),
        (QString, MemberStateCondition))
};

class TLumoSearchAccountInfoResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSearchAccountInfoResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoAccount>, AccountList))
};

class TLumoCreateActivityRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCreateActivityRequest, TLumoBaseRequest,
        (QString, ApplyId))
};

class TLumoCreateActivityResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateActivityResponse, TLumoBaseResponse)
};

} // namespace LumoDataIntfs
