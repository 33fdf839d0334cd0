#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the approval steps, the withdrawal, the workflow status and the
// look-ups and statistics that belong to application forms.
namespace LumoDataIntfs {

class TLumoGetApplyFormDetailsRequestEx : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsRequestEx, TLumoBaseRequest,
        (TLumoObjectList<TLumoApplyForm>, FormApplyList))
};

class TLumoGetApplyFormDetailsResponseEx : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsResponseEx, TLumoBaseResponse,
        (TLumoObjectList<TLumoApplyFormDetailData>, DataList, "dataList"))
};

// The older API's form details: the list under another key, the rows as one table text.
class TLumoGetApplyFormDetailsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoApplyForm>, FormApplyList, "TLumoApplyFormInfo"))
};

class TLumoGetApplyFormDetailsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetApplyFormDetailsResponse, TLumoBaseResponse,
        (QByteArray, ApplyformDataSet))
};

class TLumoGetApplyIdByFormNumberRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetApplyIdByFormNumberRequest, TLumoBaseRequest,
        (QString, FormNumber),
        (TLumoApplyType, ApplyType))
};

class TLumoGetApplyIdBYFormNumberResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetApplyIdBYFormNumberResponse, TLumoBaseResponse,
        (QString, ApplyId),
        (bool, Result))
};

class TLumoGetRevokeRoleApproverNumRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetRevokeRoleApproverNumRequest, TLumoBaseRequest,
        (TLumoWorkFlowType, WorkFlowType))
};

class TLumoGetRevokeRoleApproverNumResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetRevokeRoleApproverNumResponse, TLumoBaseResponse,
        (int, CanRevokeRoleApproverNum),
        (bool, Result))
};

class TLumoGetWorkFlowRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetWorkFlowRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType))
};

class TLumoGetWorkFlowResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetWorkFlowResponse, TLumoBaseResponse,
        (QString, NextApprovalNames),
        (int, NextApprovalNum),
        (TLumoObjectList<TLomuGetWorkFlowData>, WorkFlowDataList, "workFlowDataList"))
};

// `ExtendData` is lent by the caller for one call: the request neither owns nor frees it.
class TLumoPostWorkFlowStatusRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoPostWorkFlowStatusRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (int, UserId),
        (TLumoWorkFlowType, WorkFlowType),
        (QString, Remark),
        (TLumoActionType, Action),
        (int, ApproverNum),
        (TLumoWireObject*, ExtendData))
};

class TLumoPostWorkFlowStatusResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoPostWorkFlowStatusResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, ErrorMessage))
};

class TLumoRevokeApplyFormRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoRevokeApplyFormRequest, TLumoBaseRequest,
        (int, ApplyType),
        (int, ApplyChildType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType),
        (int, UserId),
        (int, CanRevokeRoleApproverNum))
};

class TLumoRevokeApplyFormResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoRevokeApplyFormResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, ErrorMessage))
};

class TLumoLoadUnApprovalRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoadUnApprovalRequest, TLumoBaseRequest,
        (int, UserId))
};

class TLumoLoadUnApprovalResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoLoadUnApprovalResponse, TLumoBaseResponse,
        (int, NotApprovalCount))
};

class TLumoQueryCardApplyInfoRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyInfoRequest, TLumoBaseRequest,
        (QString, CardDeviceNum))
};

class TLumoQueryCardApplyInfoResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyInfoResponse, TLumoBaseResponse,
        (QString, CardApplyFormCode),
        (QString, CardApplyRemark))
};

class TLumoQueryCardApplyStatisticsRequestEx : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsRequestEx, TLumoBaseRequest,
        (QString, ProducerApprovalBeginTime),
        (QString, ProducerApprovalEndTime),
        (int, PageIndex),
        (int, RecordCountPerPage))
};

class TLumoQueryCardApplyStatisticsResponseEx : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsResponseEx, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardApplyStatisticsData>, CardApplyStatisticsDataList, "dataList"),
        (int, RecordAmount))
};

class TLumoQueryCustomerProductRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCustomerProductRequest, TLumoBaseRequest,
        (QString, applyId),
        (QString, assetNum))
};

class TLumoQueryCustomerProductResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCustomerProductResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, productList))
};

// The older API marks a mail as read.
class TLumoSetMailReadedStateRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSetMailReadedStateRequest, TLumoBaseRequest,
        (int, MailID))
};

class TLumoSetMailReadedStateResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSetMailReadedStateResponse, TLumoBaseResponse,
        (bool, Result))
};

} // namespace LumoDataIntfs
