#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the current API's customer, product, cost-attribution and form-search
// operations (several names repeat the older unit's with other members, hence the namespace).
namespace LumoDataIntfsNew {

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
        (TLumoCustomer, Customer))
};

class TLumoCreateMemberRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCreateMemberRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoLicenseType, LicenseType),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerID),
        (QString, MemberEmail))
};

class TLumoCreateMemberResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCreateMemberResponse, TLumoBaseResponse,
        (TLumoMember, Member))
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
        (TLumoEnterprise, Enterprise))
};

class TLumoQueryCustomerRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCustomerRequest, TLumoBaseRequest,
        (QString, CustomerName),
        (TLumoLicenseType, LicenseType),
        (bool, SearchAdmin))
};

class TLumoQueryCustomerResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCustomerResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoCustomer>, CustomerList))
};

class TLumoGetCostAttributionResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetCostAttributionResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCostAttribution>, CostAttributionList))
};

class TLumoGetProductListWithFeatureRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetProductListWithFeatureRequest, TLumoBaseRequest)
};

class TLumoGetProductListWithFeatureResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetProductListWithFeatureResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductList))
};

class TLumoQueryProductRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryProductRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoProduct>, ProductList),
        (TLumoDeviceType, DeviceType))
};

class TLumoQueryProductResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryProductResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductList))
};

class TLumoSearchApplyDataRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSearchApplyDataRequest, TLumoBaseRequest,
        (int, ApplyType),
        (int, ApplyChildType),
        (int, ApplyState),
        (QString, Receiver),
        (QString, SearchContent),
        (int, CurrentPage),
        (int, RecordCountPerPage),
        (QString, ApplySubmitBeginTime),
        (QString, ApplySubmitEndTime))
};

class TLumoSearchApplyDataResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSearchApplyDataResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoApplyFormDataEx>, DataList, "dataList"),
        (int, RecordAmount))
};

} // namespace LumoDataIntfsNew
