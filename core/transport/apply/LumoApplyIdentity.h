#pragma once

#include "core/session/LumoSessionManager.h"

// The signed-in user of the session, in whose name every form is filed, approved and withdrawn:
// never a name that a frame chose.
namespace LumoApplyIdentity {

inline int SessionUserId() { return TLumoSessionManager::Instance()->UserId(); }
inline QString SessionUserName() { return TLumoSessionManager::Instance()->UserName(); }

template <class TRequest> void SendCreator(TRequest& ARequest) {
    ARequest.SetCreatorId(SessionUserId());
    ARequest.SetCreatorName(SessionUserName());
}

template <class TRequest> void SendApplicant(TRequest& ARequest) {
    ARequest.SetApplicantId(SessionUserId());
    ARequest.SetApplicantName(SessionUserName());
}

} // namespace LumoApplyIdentity
