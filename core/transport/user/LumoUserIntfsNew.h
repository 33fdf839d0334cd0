#pragma once

#include "core/model/LumoDataIntfs.h"

// Requests and replies of the current API's sign-in operations. The older API declares classes
// of the same names with other members, hence the namespace.
namespace LumoDataIntfsNew {

class TLumoLoginRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginRequest, TLumoBaseRequest,
        (QString, UserName),
        (QString, PassWord))
    // clang-format on
};

class TLumoLoginExRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginExRequest, TLumoBaseRequest,
        (QString, DomainName))
    // clang-format on
};

class TLumoLoginBySessionIdRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdRequest, TLumoBaseRequest,
        (QString, SessionId))
    // clang-format on
};

// The signed-in user, as every sign-in answers.
class TLumoLoginUserResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginUserResponse, TLumoBaseResponse,
        (QString, AccessToken),
        (int, UserId),
        (QString, DomainName),
        (QString, UserName),
        (QString, Email),
        (QString, Department),
        (int, UserRoleTypes),
        (QString, UserDepartmentIDs),
        (QString, UserDepartmentNames),
        (int, UserRights),
        (QString, UserRegionRights),
        (int, UserDepartmentId),
        (QString, UserThumbnailPhoto),
        (TLumoUserType, UserType),
        (QString, PhoneNum),
        (QString, UserAllDepartmentName))
    // clang-format on
};

class TLumoLoginResponse : public TLumoLoginUserResponse {
    LUMO_WIRE_CLASS(TLumoLoginResponse, TLumoLoginUserResponse)
};

// The user and the application form that the session id links to.
class TLumoLoginBySessionIdResponse : public TLumoLoginUserResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoLoginBySessionIdResponse, TLumoLoginUserResponse,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoApplyMode, ApplyMode),
        (TLumoWorkFlowType, WorkFlowType),
        (int, ApprovalNum),
        (int, ApplyChildType))
    // clang-format on
};

} // namespace LumoDataIntfsNew
