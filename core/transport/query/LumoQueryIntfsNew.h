#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the current API's customer, product, cost-attribution and form-search
// operations (several names repeat the older unit's with other members, hence the namespace).
namespace LumoDataIntfsNew {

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

class TLumoCreateCustomerResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateCustomerResponse, TLumoBaseResponse,
        (TLumoCustomer, Customer))
    // clang-format on
};

class TLumoCreateMemberRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateMemberRequest, TLumoBaseRequest,
        (int, CreatorID),
        (TLumoLicenseType, LicenseType),
        (TLumoRegionAttr, RegionAttr),
        (QString, CustomerID),
        (QString, MemberEmail))
    // clang-format on
};

class TLumoCreateMemberResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCreateMemberResponse, TLumoBaseResponse,
        (TLumoMember, Member))
    // clang-format on
};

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
        (TLumoEnterprise, Enterprise))
    // clang-format on
};

class TLumoQueryCustomerRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerRequest, TLumoBaseRequest,
        (QString, CustomerName),
        (TLumoLicenseType, LicenseType),
        (bool, SearchAdmin))
    // clang-format on
};

class TLumoQueryCustomerResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoCustomer>, CustomerList))
    // clang-format on
};

class TLumoGetCostAttributionResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCostAttributionResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCostAttribution>, CostAttributionList))
    // clang-format on
};

class TLumoGetProductListWithFeatureRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetProductListWithFeatureRequest, TLumoBaseRequest)
};

class TLumoGetProductListWithFeatureResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductListWithFeatureResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductList))
    // clang-format on
};

class TLumoQueryProductRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryProductRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoProduct>, ProductList),
        (TLumoDeviceType, DeviceType))
    // clang-format on
};

class TLumoQueryProductResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryProductResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductList))
    // clang-format on
};

class TLumoSearchApplyDataRequest : public TLumoBaseRequest {
    // clang-format off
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
    // clang-format on
};

class TLumoSearchApplyDataResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchApplyDataResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoApplyFormDataEx>, DataList, "dataList"),
        (int, RecordAmount))
    // clang-format on
};

} // namespace LumoDataIntfsNew
