#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

// Requests and replies of the older API's user operations (user search, users by role, password
// change and the older sign-in family).
namespace LumoDataIntfs {

class TLumoSearchUserInformationRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSearchUserInformationRequest, TLumoBaseRequest,
        (TLumoSearchUserInfoMethod, SearchType),
        (QString, SearchContex))
};

class TLumoSearchUserInformationResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSearchUserInformationResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoUser>, UserInformationList))
};

class TLumoGetUserDataSetByRoleRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetUserDataSetByRoleRequest, TLumoBaseRequest,
        (TLumoUserRoleTypeSet, RoleTypes),
        (int, PageIndex),
        (QString, Condition),
        (int, RecordCountPerPage))
};

class TLumoGetUserDataSetByRoleResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetUserDataSetByRoleResponse, TLumoBaseResponse,
        (QByteArray, UserDataSet),
        (int, RecordCount))
};

class TLumoChangeUserPasswordRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoChangeUserPasswordRequest, TLumoBaseRequest,
        (int, UserId),
        (QString, UserPassword))
};

class TLumoChangeUserPasswordResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoChangeUserPasswordResponse, TLumoBaseResponse,
        (bool, Result))
};

class TLumoLoginRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoginRequest, TLumoBaseRequest,
        (QString, UserName),
        (QString, PassWord))
};

class TLumoLoginByUserDomainRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoginByUserDomainRequest, TLumoBaseRequest,
        (QString, UserDomainName))
};

// The signed-in user as the older API answers every sign-in.
class TLumoLoginResponse : public TLumoBaseResponse {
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
};

class TLumoLoginBySessionIdRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdRequest, TLumoBaseRequest,
        (QString, SessionId))
};

class TLumoLoginBySessionIdResponse : public TLumoLoginResponse {
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdResponse, TLumoLoginResponse,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoApplyMode, ApplyMode),
        (TLumoWorkFlowType, WorkFlowType),
        (int, ApprovalNum),
        (int, ApplyChildType))
};

class TLumoLoginByUserTokenRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoLoginByUserTokenRequest, TLumoBaseRequest,
        (QString, UserToken))
};

class TLumoLoginByPlatFormTokenResponse : public TLumoLoginResponse {
    LUMO_WIRE_CLASS(TLumoLoginByPlatFormTokenResponse, TLumoLoginResponse,
        (bool, LoginResult),
        (QString, UserDomainName))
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
    LUMO_WIRE_CLASS(TLumoLoadUserConfigResponse, TLumoBaseResponse,
        (int, NotApprovalCount))
};

class TLumoSaveUserConfigRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSaveUserConfigRequest, TLumoBaseRequest)
};

class TLumoSaveUserConfigResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSaveUserConfigResponse, TLumoBaseResponse)
};

} // namespace LumoDataIntfs
