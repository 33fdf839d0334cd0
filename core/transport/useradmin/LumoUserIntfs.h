#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the older API's user operations (user search, users by role, password
// change and the older sign-in family).
namespace LumoDataIntfs {

class TLumoSearchUserInformationRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchUserInformationRequest, TLumoBaseRequest,
        (TLumoSearchUserInfoMethod, SearchType),
        (QString, SearchContex))
    // clang-format on
};

class TLumoSearchUserInformationResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchUserInformationResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoUser>, UserInformationList))
    // clang-format on
};

class TLumoGetUserDataSetByRoleRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetUserDataSetByRoleRequest, TLumoBaseRequest,
        (TLumoUserRoleTypeSet, RoleTypes),
        (int, PageIndex),
        (QString, Condition),
        (int, RecordCountPerPage))
    // clang-format on
};

class TLumoGetUserDataSetByRoleResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetUserDataSetByRoleResponse, TLumoBaseResponse,
        (QByteArray, UserDataSet),
        (int, RecordCount))
    // clang-format on
};

class TLumoChangeUserPasswordRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoChangeUserPasswordRequest, TLumoBaseRequest,
        (int, UserId),
        (QString, UserPassword))
    // clang-format on
};

class TLumoChangeUserPasswordResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoChangeUserPasswordResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

class TLumoLoginRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginRequest, TLumoBaseRequest,
        (QString, UserName),
        (QString, PassWord))
    // clang-format on
};

class TLumoLoginByUserDomainRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginByUserDomainRequest, TLumoBaseRequest,
        (QString, UserDomainName))
    // clang-format on
};

// The signed-in user as the older API answers every sign-in.
class TLumoLoginResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginResponse, TLumoBaseResponse,
        (QString, AccessToken),
        (int, UserId),
        (QString, DomainName),
        (QString, UserName),
        (QString, Email),
        (QString, Department),
        (TLumoUserRoleTypeSet, UserRoleTypes),
        (QString, UserDepartmentIDs),
        (QString, UserDepartmentNames),
        (int, UserRights),
        (QString, UserRegionRights),
        (QString, UserThumbnailPhoto),
        (QString, UserAllDepartmentName),
        (QString, PhoneNum),
        (TLumoUserType, UserType))
    // clang-format on
};

class TLumoLoginBySessionIdRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdRequest, TLumoBaseRequest,
        (QString, SessionId))
    // clang-format on
};

class TLumoLoginBySessionIdResponse : public TLumoLoginResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdResponse, TLumoLoginResponse,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoApplyMode, ApplyMode),
        (TLumoWorkFlowType, WorkFlowType),
        (int, ApprovalNum),
        (int, ApplyChildType))
    // clang-format on
};

class TLumoLoginByUserTokenRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginByUserTokenRequest, TLumoBaseRequest,
        (QString, UserToken))
    // clang-format on
};

class TLumoLoginByPlatFormTokenResponse : public TLumoLoginResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginByPlatFormTokenResponse, TLumoLoginResponse,
        (bool, LoginResult),
        (QString, UserDomainName))
    // clang-format on
};

class TLumoLogoutRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLogoutRequest, TLumoBaseRequest)
};

class TLumoLogoutResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoLogoutResponse, TLumoBaseResponse)
};

class TLumoLoadUserConfigRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoadUserConfigRequest, TLumoBaseRequest)
};

class TLumoLoadUserConfigResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoadUserConfigResponse, TLumoBaseResponse,
        (int, NotApprovalCount))
    // clang-format on
};

class TLumoSaveUserConfigRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSaveUserConfigRequest, TLumoBaseRequest)
};

class TLumoSaveUserConfigResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSaveUserConfigResponse, TLumoBaseResponse)
};

} // namespace LumoDataIntfs
