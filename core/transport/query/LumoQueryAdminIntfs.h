#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the older API's role, region-right, assistant and department operations.
namespace LumoDataIntfs {

class TLumoGetRoleInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetRoleInfoResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoNameId>, RoleInfoList, "RoleInfomation"))
    // clang-format on
};

class TLumoGetSonListRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetSonListRequest, TLumoBaseRequest,
        (int, PDepartID),
        (int, DepartID))
    // clang-format on
};

class TLumoGetSonListResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetSonListResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoNameId>, SonInfoList, "SonInfomation"))
    // clang-format on
};

class TLumoOperateUserRoleRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoOperateUserRoleRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoUserRole>, UserRoleInfoList, "UserRoleList"),
        (TLumoOperatrionType, OperationType))
    // clang-format on
};

class TLumoOperateUserRoleResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoOperateUserRoleResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

class TLumoOperateUserCountryRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoOperateUserCountryRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoUserCountry>, UserCountryList, "userCountryList"),
        (TLumoOperatrionType, OperationType))
    // clang-format on
};

class TLumoOperateUserCountryResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoOperateUserCountryResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

class TLumoGetUserCountryDataSetRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetUserCountryDataSetRequest, TLumoBaseRequest,
        (bool, IsCountry),
        (int, PageIndex),
        (QString, UserCondition),
        (QString, CountryCondition),
        (int, RecordCountPerPage))
    // clang-format on
};

class TLumoGetUserCountryDataSetResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetUserCountryDataSetResponse, TLumoBaseResponse,
        (QByteArray, UserSearchDataSet),
        (int, RecordCount))
    // clang-format on
};

class TLumoHandleUserAssistsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoHandleUserAssistsRequest, TLumoBaseRequest,
        (TLumoAssistType, ActionType),
        (TLumoObjectList<TLumoUserAssist>, UserAssists))
    // clang-format on
};

class TLumoHandleUserAssistsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoHandleUserAssistsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoUserAssist>, UserAssists))
    // clang-format on
};

class TLumoIsABeSetAssistByBRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoIsABeSetAssistByBRequest, TLumoBaseRequest,
        (int, AUserId),
        (int, BUserId),
        (int, FuctionType))
    // clang-format on
};

class TLumoIsABeSetAssistByBResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoIsABeSetAssistByBResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

} // namespace LumoDataIntfs
