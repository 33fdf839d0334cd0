#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the older API's role, region-right, assistant and department operations.
namespace LumoDataIntfs {

class TLumoGetRoleInfoResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetRoleInfoResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoNameId>, RoleInfoList, "RoleInfomation"))
};

class TLumoGetSonListRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetSonListRequest, TLumoBaseRequest,
        (int, PDepartID),
        (int, DepartID))
};

class TLumoGetSonListResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetSonListResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoNameId>, SonInfoList, "SonInfomation"))
};

class TLumoOperateUserRoleRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoOperateUserRoleRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoUserRole>, UserRoleInfoList, "UserRoleList"),
        (TLumoOperatrionType, OperationType))
};

class TLumoOperateUserRoleResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoOperateUserRoleResponse, TLumoBaseResponse,
        (bool, Result))
};

class TLumoOperateUserCountryRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoOperateUserCountryRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoUserCountry>, UserCountryList, "userCountryList"),
        (TLumoOperatrionType, OperationType))
};

class TLumoOperateUserCountryResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoOperateUserCountryResponse, TLumoBaseResponse,
        (bool, Result))
};

class TLumoGetUserCountryDataSetRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetUserCountryDataSetRequest, TLumoBaseRequest,
        (bool, IsCountry),
        (int, PageIndex),
        (QString, UserCondition),
        (QString, CountryCondition),
        (int, RecordCountPerPage))
};

class TLumoGetUserCountryDataSetResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetUserCountryDataSetResponse, TLumoBaseResponse,
        (QByteArray, UserSearchDataSet),
        (int, RecordCount))
};

class TLumoHandleUserAssistsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoHandleUserAssistsRequest, TLumoBaseRequest,
        (TLumoAssistType, ActionType),
        (TLumoObjectList<TLumoUserAssist>, UserAssists))
};

class TLumoHandleUserAssistsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoHandleUserAssistsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoUserAssist>, UserAssists))
};

class TLumoIsABeSetAssistByBRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoIsABeSetAssistByBRequest, TLumoBaseRequest,
        (int, AUserId),
        (int, BUserId),
        (int, FuctionType))
};

class TLumoIsABeSetAssistByBResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoIsABeSetAssistByBResponse, TLumoBaseResponse,
        (bool, Result))
};

} // namespace LumoDataIntfs
