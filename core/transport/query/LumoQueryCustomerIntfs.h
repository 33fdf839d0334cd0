/*
 * Declares the messages as member lists; the getters and setters that other code calls, such as
 * AssetNums() and SetAssetNums(), come from LUMO_WIRE_CLASS. A caller fills a request, and the
 * response of the same name carries the answer back as single values, object lists or packed text.
 * The two asset-number responses also convert between their text and a string list. Several class
 * names exist in LumoDataIntfsNew too, so a using-directive for both namespaces makes those names
 * ambiguous.
 */
#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the older API's customer, asset-number and account operations.
namespace LumoDataIntfs {

// Carries just a count; the numbers themselves come back in the reply's AssetNums text.
class TLumoCreateAssetNumRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateAssetNumRequest, TLumoBaseRequest,
        (int, Count))
    // clang-format on
};

// Asset numbers travel as one text, one number a line.
class TLumoCreateAssetNumResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateAssetNumResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, AssetNums))
    // clang-format on
public:
    // Replaces the caller's list with the lines of AssetNums, so its earlier entries are lost.
    // Save means out of the message here, and an empty text gives an empty list.
    void SaveAssetNums(QStringList& AAssetNums) const;
    // The way into the message: the entries A1 and A2 become "A1\r\nA2\r\n". An entry must not
    // contain a line break, or SaveAssetNums reads it back as two.
    void LoadAssetNums(const QStringList& AAssetNums);
};

class TLumoQueryAssetNumRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryAssetNumRequest, TLumoBaseRequest,
        (QString, EnterpriseGlobalId))
    // clang-format on
};

// Has its own pair of conversion methods, but they use the same two helpers as
// TLumoCreateAssetNumResponse, so both texts keep one format.
class TLumoQueryAssetNumResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryAssetNumResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, AssetNums))
    // clang-format on
public:
    // Does not look at Result: a caller that depends on success has to test it separately.
    void SaveAssetNums(QStringList& AAssetNums) const;
    // Sets the text only; Result keeps its value until its own setter is called.
    void LoadAssetNums(const QStringList& AAssetNums);
};

class TLumoGetAccountProductsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountProductsRequest, TLumoBaseRequest,
        (QString, CustomerId),
        (TLumoLicenseType, LicesenseType))
    // clang-format on
};

// The list has the type that AppendProductRecords takes, which turns it into product records in
// the same order.
class TLumoGetAccountProductsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAccountProductsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, AccountProductList))
    // clang-format on
};

// LicenseType and StateType are plain ints here, where other requests use TLumoLicenseType, so the
// compiler does not hold the value to that type.
class TLumoGetAuthAccountsRequest : public TLumoBaseRequest {
    // clang-format off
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
    // clang-format on
};

// AuthAccounts is a block of bytes, not an object list, so its content needs a decoding step of
// its own. RecordCount travels beside it and can be read without that step.
class TLumoGetAuthAccountsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetAuthAccountsResponse, TLumoBaseResponse,
        (QByteArray, AuthAccounts),
        (int, RecordCount))
    // clang-format on
};

// FillCreateCustomerRequest fills this class and its namesake in LumoDataIntfsNew through one
// template, so renaming a member in only one of them breaks the template for that class.
class TLumoCreateCustomerRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateCustomerRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerName),
        (QString, AccountName),
        (QString, CustomerType))
    // clang-format on
};

// The namesake in LumoDataIntfsNew has no Result, so code shared by both can rely on Customer
// only.
class TLumoCreateCustomerResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateCustomerResponse, TLumoBaseResponse,
        (TLumoCustomer, Customer),
        (bool, Result))
    // clang-format on
};

// CustomerName is absent from the LumoDataIntfsNew class, so FillCreateMemberRequest does not set
// it; a caller that wants it sent sets it besides calling the template.
class TLumoCreateMemberRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateMemberRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoLicenseType, LicenseType),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerID),
        (QString, CustomerName),
        (QString, MemberEmail))
    // clang-format on
};

class TLumoCreateMemberResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateMemberResponse, TLumoBaseResponse,
        (TLumoMember, Member),
        (bool, Result))
    // clang-format on
};

// FillBindEnterpriseRequest takes EnterpriseSecretPhoneNum from the customer record's nested
// EnterpriseInfo and the other texts from the record itself. The member is CustomerId here but
// CustomerID in TLumoCreateMemberRequest, and the setter names differ in the same way.
class TLumoBindCustomerEnterpriseRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoBindCustomerEnterpriseRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoRegionAttr, RegionAttr),
        (QString, ChannelCode),
        (QString, ChannelCustomerId),
        (QString, CustomerId),
        (QString, CustomerName),
        (QString, BranchName),
        (QString, EnterpriseSecretPhoneNum))
    // clang-format on
};

class TLumoBindCustomerEnterpriseResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoBindCustomerEnterpriseResponse, TLumoBaseResponse,
        (TLumoEnterprise, Enterprise),
        (bool, Result))
    // clang-format on
};

class TLumoQueryCustomerRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerRequest, TLumoBaseRequest,
        (QString, CustomerName),
        (TLumoLicenseType, LicenseType))
    // clang-format on
};

// AppendCustomerRecords adds these customers to the end of a record list, so a caller that wants
// this reply alone starts with an empty one.
class TLumoQueryCustomerResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoCustomer>, CustomerList))
    // clang-format on
};

// One licence account of the account search.
class TLumoAccount : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoAccount, TLumoBaseData,
        (QString, AccountId),
        (QString, AccountName),
        (QString, AdminAccount),
        (QString, AdminAccountId),
        (int, AdminType),
        (int, ProductCount),
        (TLumoObjectList<TLumoProduct>, ProductList))
    // clang-format on
};

class TLumoSearchAccountInfoRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchAccountInfoRequest, TLumoBaseRequest,
        (int, SearchState),
        (int, UserId),
        (QString, MemberStateCondition))
    // clang-format on
};

// The data is nested two deep: each account in AccountList brings its own ProductList.
class TLumoSearchAccountInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchAccountInfoResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoAccount>, AccountList))
    // clang-format on
};

class TLumoCreateActivityRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateActivityRequest, TLumoBaseRequest,
        (QString, ApplyId))
    // clang-format on
};

// Adds no members, so a reply holds only what TLumoBaseResponse provides.
class TLumoCreateActivityResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateActivityResponse, TLumoBaseResponse)
};

} // namespace LumoDataIntfs
