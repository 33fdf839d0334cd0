#pragma once

#include "core/model/LumoDataEntity.h"

#include <QList>

// Copies shared by the query managers of both APIs.

// One full product record per listed product, in list order, appended.
inline void AppendProductRecords(const TLumoObjectList<TLumoProduct>& AProducts, QList<TLumoProductInfo>& ARecords) {
    ARecords.reserve(ARecords.size() + AProducts.Count());
    for (const TLumoProduct& product : AProducts)
        ARecords.append(product.GenProductRecord());
}

// One customer record per listed customer, in list order, appended.
inline void AppendCustomerRecords(const TLumoObjectList<TLumoCustomer>& ACustomers,
                                  QList<TLumoCustomerInfo>& ARecords) {
    for (const TLumoCustomer& customer : ACustomers)
        ARecords.append(customer.GenCustomerRecord());
}

// The customer's own fields into the record; its enterprise, member and account name stay.
inline void CopyCustomerFields(const TLumoCustomer& ACustomer, TLumoCustomerInfo& AInfo) {
    AInfo.CustomerID = ACustomer.CustomerID();
    AInfo.CustomerName = ACustomer.CustomerName();
    AInfo.ChannelCustomerID = ACustomer.ChannelCustomerID();
    AInfo.CustomerType = ACustomer.CustomerType();
    AInfo.ChannelCode = ACustomer.ChannelCode();
    AInfo.BranchName = ACustomer.BranchName();
    AInfo.CustomerRegionId = ACustomer.CustomerRegionId();
}

// The member fields a created administrator hands back (the phone number stays).
inline void CopyCreatedMember(const TLumoMember& AMember, TLumoMemberInfo& AInfo) {
    AInfo.MemberID = AMember.MemberID();
    AInfo.MemberName = AMember.MemberName();
    AInfo.MemberEmail = AMember.MemberEmail();
    AInfo.MemberType = AMember.MemberType();
    AInfo.IsCloudAccount = AMember.IsCloudAccount();
    AInfo.CloudAccountGlobalID = AMember.CloudAccountGlobalID();
}

// The request members that both APIs' customer operations send alike (their request classes
// differ per API but share these members).
template <class TRequest>
void FillCreateCustomerRequest(TRequest& ARequest, int ACreatorID, TLumoRegionAttr ARegionAttr,
                               const TLumoCustomerInfo& ACustomerInfo) {
    ARequest.SetCreatorID(ACreatorID);
    ARequest.SetRegionAttr(ARegionAttr);
    ARequest.SetCustomerName(ACustomerInfo.CustomerName);
    ARequest.SetAccountName(ACustomerInfo.AccountName);
    ARequest.SetCustomerType(ACustomerInfo.CustomerType);
}

template <class TRequest>
void FillCreateMemberRequest(TRequest& ARequest, int ACreatorID, TLumoLicenseType ALicenseType,
                             const QString& ACustomerID, TLumoRegionAttr ARegionAttr,
                             const TLumoMemberInfo& AMemberInfo) {
    ARequest.SetCreatorID(ACreatorID);
    ARequest.SetLicenseType(ALicenseType);
    ARequest.SetRegionAttr(ARegionAttr);
    ARequest.SetCustomerID(ACustomerID);
    ARequest.SetMemberEmail(AMemberInfo.MemberEmail);
}

template <class TRequest>
void FillBindEnterpriseRequest(TRequest& ARequest, int ACreatorID, TLumoRegionAttr ARegionAttr,
                               const TLumoCustomerInfo& ACustomerInfo) {
    ARequest.SetCreatorID(ACreatorID);
    ARequest.SetRegionAttr(ARegionAttr);
    ARequest.SetChannelCode(ACustomerInfo.ChannelCode);
    ARequest.SetChannelCustomerId(ACustomerInfo.ChannelCustomerID);
    ARequest.SetCustomerId(ACustomerInfo.CustomerID);
    ARequest.SetCustomerName(ACustomerInfo.CustomerName);
    ARequest.SetBranchName(ACustomerInfo.BranchName);
    ARequest.SetEnterpriseSecretPhoneNum(ACustomerInfo.EnterpriseInfo.EnterpriseSecretPhoneNum);
}
