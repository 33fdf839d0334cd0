#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the approval steps, the withdrawal, the workflow status and the
// look-ups and statistics that belong to application forms.
namespace LumoDataIntfs {

class TLumoGetApplyFormDetailsRequestEx : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsRequestEx, TLumoBaseRequest,
        (TLumoObjectList<TLumoApplyForm>, FormApplyList))
    // clang-format on
};

class TLumoGetApplyFormDetailsResponseEx : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsResponseEx, TLumoBaseResponse,
        (TLumoObjectList<TLumoApplyFormDetailData>, DataList, "dataList"))
    // clang-format on
};

// The older API's form details: the list under another key, the rows as one table text.
class TLumoGetApplyFormDetailsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoApplyForm>, FormApplyList, "TLumoApplyFormInfo"))
    // clang-format on
};

class TLumoGetApplyFormDetailsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsResponse, TLumoBaseResponse,
        (QByteArray, ApplyformDataSet))
    // clang-format on
};

class TLumoGetApplyIdByFormNumberRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyIdByFormNumberRequest, TLumoBaseRequest,
        (QString, FormNumber),
        (TLumoApplyType, ApplyType))
    // clang-format on
};

class TLumoGetApplyIdBYFormNumberResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetApplyIdBYFormNumberResponse, TLumoBaseResponse,
        (QString, ApplyId),
        (bool, Result))
    // clang-format on
};

class TLumoGetRevokeRoleApproverNumRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetRevokeRoleApproverNumRequest, TLumoBaseRequest,
        (TLumoWorkFlowType, WorkFlowType))
    // clang-format on
};

class TLumoGetRevokeRoleApproverNumResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetRevokeRoleApproverNumResponse, TLumoBaseResponse,
        (int, CanRevokeRoleApproverNum),
        (bool, Result))
    // clang-format on
};

class TLumoGetWorkFlowRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetWorkFlowRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType))
    // clang-format on
};

class TLumoGetWorkFlowResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetWorkFlowResponse, TLumoBaseResponse,
        (QString, NextApprovalNames),
        (int, NextApprovalNum),
        (TLumoObjectList<TLomuGetWorkFlowData>, WorkFlowDataList, "workFlowDataList"))
    // clang-format on
};

// `ExtendData` is lent by the caller for one call: the request neither owns nor frees it.
class TLumoPostWorkFlowStatusRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoPostWorkFlowStatusRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (int, UserId),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, Remark),
        (TLumoActionType, Action),
        (int, ApproverNum),
        (TLumoWireObject*, ExtendData))
    // clang-format on
};

class TLumoPostWorkFlowStatusResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoPostWorkFlowStatusResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, ErrorMessage))
    // clang-format on
};

class TLumoRevokeApplyFormRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoRevokeApplyFormRequest, TLumoBaseRequest,
        (int, ApplyType),
        (int, ApplyChildType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType),
        (int, UserId),
        (int, CanRevokeRoleApproverNum))
    // clang-format on
};

class TLumoRevokeApplyFormResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoRevokeApplyFormResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, ErrorMessage))
    // clang-format on
};

class TLumoLoadUnApprovalRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoadUnApprovalRequest, TLumoBaseRequest,
        (int, UserId))
    // clang-format on
};

class TLumoLoadUnApprovalResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoadUnApprovalResponse, TLumoBaseResponse,
        (int, NotApprovalCount))
    // clang-format on
};

class TLumoQueryCardApplyInfoRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyInfoRequest, TLumoBaseRequest,
        (QString, CardDeviceNum))
    // clang-format on
};

class TLumoQueryCardApplyInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyInfoResponse, TLumoBaseResponse,
        (QString, CardApplyFormCode),
        (QString, CardApplyRemark))
    // clang-format on
};

class TLumoQueryCardApplyStatisticsRequestEx : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsRequestEx, TLumoBaseRequest,
        (QString, ProducerApprovalBeginTime),
        (QString, ProducerApprovalEndTime),
        (int, PageIndex),
        (int, RecordCountPerPage))
    // clang-format on
};

class TLumoQueryCardApplyStatisticsResponseEx : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsResponseEx, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardApplyStatisticsData>, CardApplyStatisticsDataList, "dataList"),
        (int, RecordAmount))
    // clang-format on
};

class TLumoQueryCustomerProductRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerProductRequest, TLumoBaseRequest,
        (QString, applyId),
        (QString, assetNum))
    // clang-format on
};

class TLumoQueryCustomerProductResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCustomerProductResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, productList))
    // clang-format on
};

// The older API marks a mail as read.
class TLumoSetMailReadedStateRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSetMailReadedStateRequest, TLumoBaseRequest,
        (int, MailID))
    // clang-format on
};

class TLumoSetMailReadedStateResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSetMailReadedStateResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

} // namespace LumoDataIntfs
