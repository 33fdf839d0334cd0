/*
 * Handles customers, members, enterprises, asset numbers and account searches, with shared helpers
 * doing much of the record copying. The creating and binding methods use the caller's record in
 * both directions: it fills the request, and parts of it are overwritten from the reply only when
 * the server reports success. Query lists are cleared on entry, whereas the asset-number lists are
 * left alone until the reply is in. Failed exchanges leave as exceptions, separate from a false
 * return.
 */
#include "core/transport/query/LumoDataQueryManager.h"

#include "core/transport/query/LumoQueryCustomerIntfs.h"
#include "core/transport/query/LumoQueryRecords.h"
#include "core/transport/text/LumoDataUtils.h"

// The customer, asset-number and account operations of the older query manager.

using namespace LumoDataIntfs;

// AAssetNums is handed to SaveAssetNums before the server's flag is returned, so the list is
// written even when the result is false. It is not cleared up front, which keeps the old numbers
// if Post throws.
bool TLumoDataQueryManager::CreateAssetNumber(int ACount, QStringList& AAssetNums) {
    TLumoCreateAssetNumRequest request;
    TLumoCreateAssetNumResponse response;
    request.SetCount(ACount);
    Post(QStringLiteral("data/createassetnumber"), request, response);
    response.SaveAssetNums(AAssetNums);
    return response.Result();
}

// Shares the handling of CreateAssetNumber: the list is saved whatever the flag says, and only an
// exception from Post leaves it as it was.
bool TLumoDataQueryManager::QueryAssetNumber(const QString& AEnterpriseGlobalId, QStringList& AAssetNums) {
    TLumoQueryAssetNumRequest request;
    TLumoQueryAssetNumResponse response;
    request.SetEnterpriseGlobalId(AEnterpriseGlobalId);
    Post(QStringLiteral("data/queryassetnumber"), request, response);
    response.SaveAssetNums(AAssetNums);
    return response.Result();
}

// No flag is returned, so a normal return with an empty list means that the reply held no products
// for this customer and license type.
void TLumoDataQueryManager::GetAccountProducts(const QString& ACustomerId, TLumoLicenseType ALicesenseType,
                                               QList<TLumoProductInfo>& AAccountProductInfos) {
    AAccountProductInfos.clear();
    TLumoGetAccountProductsRequest request;
    TLumoGetAccountProductsResponse response;
    request.SetCustomerId(ACustomerId);
    request.SetLicesenseType(ALicesenseType);
    Post(QStringLiteral("data/getaccountproducts"), request, response);
    AppendProductRecords(response.AccountProductList(), AAccountProductInfos);
}

void TLumoDataQueryManager::GetActivityProducts(const QString& ACustomerId, TLumoLicenseType ALicesenseType,
                                                QList<TLumoProductInfo>& AAccountProductInfos) {
    Q_UNUSED(ACustomerId);
    Q_UNUSED(ALicesenseType);
    AAccountProductInfos.clear();
}

// AAccount serves purely as a set of search conditions and is never written. Its fields are copied
// one by one, so a condition added to the struct has no effect until it gets a setter call here.
void TLumoDataQueryManager::GetAuthAccounts(int AUserId, const TLumoAuthAccount& AAccount, int APageIndex,
                                            int AAcountCount, bool ADetectOwner, int& ACount,
                                            platform::TMemTableEh& ADataSet) {
    TLumoGetAuthAccountsRequest request;
    TLumoGetAuthAccountsResponse response;
    request.SetUserId(AUserId);
    request.SetAdminName(AAccount.AdminName);
    request.SetUserName(AAccount.UserName);
    request.SetDepartment(AAccount.Department);
    request.SetReceiveTime(AAccount.ReceiveTime);
    request.SetCustomerName(AAccount.CustomerName);
    request.SetLicenseType(AAccount.LicenseType);
    request.SetStateType(AAccount.StateType);
    request.SetCurrentPageIndex(APageIndex);
    request.SetAccountCount(AAcountCount);
    request.SetDetectOwner(ADetectOwner);
    Post(QStringLiteral("data/authaccount"), request, response);
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.AuthAccounts()));
    // Written last and taken from the reply's own count, so it can differ from the rows loaded for
    // the requested page. An exception in Post or in the loader leaves it unchanged.
    ACount = response.RecordCount();
}

// ACustomerInfo supplies the request and receives the created customer. When the server declines,
// the record keeps what the caller entered, so the same data can be corrected and sent again.
bool TLumoDataQueryManager::CreateCustomer(int ACreatorID, TLumoRegionAttr ARegionAttr,
                                           TLumoCustomerInfo& ACustomerInfo) {
    TLumoCreateCustomerRequest request;
    TLumoCreateCustomerResponse response;
    FillCreateCustomerRequest(request, ACreatorID, ARegionAttr, ACustomerInfo);
    Post(QStringLiteral("data/createcustomer"), request, response);
    if (response.Result()) {
        // The customer's own fields and the nested member are copied in separate steps, so both
        // calls are needed to bring the whole record up to date.
        CopyCustomerFields(response.Customer(), ACustomerInfo);
        CopyCreatedMember(response.Customer().Member(), ACustomerInfo.Member);
        // The phone number is taken over explicitly here, after the member helper; CreateAdmin
        // relies on that helper alone.
        ACustomerInfo.Member.MemberPhoneNo = response.Customer().Member().MemberPhoneNo();
    }
    return response.Result();
}

// License type and customer id are passed separately because AMemberInfo describes only the
// member. The record is updated from the reply on success and otherwise stays as the caller filled
// it.
bool TLumoDataQueryManager::CreateAdmin(int ACreatorID, TLumoLicenseType ALicenseType, const QString& ACustomerID,
                                        TLumoRegionAttr ARegionAttr, TLumoMemberInfo& AMemberInfo) {
    TLumoCreateMemberRequest request;
    TLumoCreateMemberResponse response;
    FillCreateMemberRequest(request, ACreatorID, ALicenseType, ACustomerID, ARegionAttr, AMemberInfo);
    Post(QStringLiteral("data/createmember"), request, response);
    if (response.Result())
        CopyCreatedMember(response.Member(), AMemberInfo);
    return response.Result();
}

// Replaces only the EnterpriseInfo part, as a whole record and not field by field. The customer's
// other fields stay untouched even on success, so changes the server made to them do not show up
// here.
bool TLumoDataQueryManager::BindCustomerEnterprise(int ACreatorID, TLumoRegionAttr ARegionAttr,
                                                   TLumoCustomerInfo& ACustomerInfo) {
    TLumoBindCustomerEnterpriseRequest request;
    TLumoBindCustomerEnterpriseResponse response;
    FillBindEnterpriseRequest(request, ACreatorID, ARegionAttr, ACustomerInfo);
    Post(QStringLiteral("data/bindcustomerenterprise"), request, response);
    if (response.Result())
        ACustomerInfo.EnterpriseInfo = response.Enterprise().GenRecord();
    return response.Result();
}

// Records are taken over only when the flag is set, so a false return comes with an empty list.
// True with an empty list means the query worked but matched nobody.
bool TLumoDataQueryManager::QueryCustomerInfoByName(const QString& ACustomerName, TLumoLicenseType ALicenseType,
                                                    QList<TLumoCustomerInfo>& ACustomerInfos) {
    ACustomerInfos.clear();
    TLumoQueryCustomerRequest request;
    TLumoQueryCustomerResponse response;
    request.SetCustomerName(ACustomerName);
    request.SetLicenseType(ALicenseType);
    // The leading "/" is the server's path as it stands: two slashes follow the base path.
    Post(QStringLiteral("/api/v1/data/customer/customerinfo"), request, response);
    if (response.Result())
        AppendCustomerRecords(response.CustomerList(), ACustomerInfos);
    return response.Result();
}

// Entries are copied only after the flag has been checked, so false goes with an empty list, and
// true with an empty list is a search without matches.
bool TLumoDataQueryManager::SearchAccountInfo(int AUserId, int ASearchState, const QString& AMemberStateCondition,
                                              QList<TLumoAccountInfo>& AAccountInfos) {
    AAccountInfos.clear();
    TLumoSearchAccountInfoRequest request;
    TLumoSearchAccountInfoResponse response;
    request.SetSearchState(ASearchState);
    request.SetUserId(AUserId);
    request.SetMemberStateCondition(AMemberStateCondition);
    Post(QStringLiteral("data/account"), request, response);
    if (!response.Result())
        return false;
    for (const TLumoAccount& account : response.AccountList()) {
        TLumoAccountInfo info;
        info.AccountId = account.AccountId();
        info.AccountName = account.AccountName();
        info.AdminAccount = account.AdminAccount();
        info.AdminAccountId = account.AdminAccountId();
        info.AdminType = account.AdminType();
        info.ProductCount = account.ProductCount();
        AAccountInfos.append(info);
    }
    return true;
}

// The reply is not passed on: a normal return says that the exchange completed, and an exception
// from Post is the one sign of failure a caller gets.
void TLumoDataQueryManager::CreateActivity(const QString& AApplyId) {
    TLumoCreateActivityRequest request;
    TLumoCreateActivityResponse response;
    request.SetApplyId(AApplyId);
    Post(QStringLiteral("data/createactivity"), request, response);
}
