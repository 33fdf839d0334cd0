#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"

#include <functional>

// Which frame shows an application form of each kind, so that the main frame can open the form
// a host's session link names without knowing the application modules. Each application module
// registers its kind at start-up:
//
//   RegisterApplyFrameLink(atCardApply, TBaseFrameClass::Of<TCardApplyFrame>(),
//       [](const TLumoSessionInfo& info) {
//           auto* context = new TCardApplyFrameContext();
//           context->SetCardApplyType(TLumoCardApplyType(info.ApplyChildType));
//           return context;
//       });
struct TLumoApplyFrameLink {
    TBaseFrameClass FrameClass;
    // A new context with the kind's own members set; the main frame sets form, mode, step and
    // edit mode.
    std::function<TBaseApplyFrameContext*(const TLumoSessionInfo& info)> NewContext;
};

// The frame property ("LoadFailure", a text) in which a form frame whose stored form could not be
// loaded says why; the main frame then shows that text and opens no tab for it.
inline constexpr char LoadFailureProperty[] = "LoadFailure";

void RegisterApplyFrameLink(TLumoApplyType applyType, const TBaseFrameClass& frameClass,
                            std::function<TBaseApplyFrameContext*(const TLumoSessionInfo& info)> newContext);
// nullptr when no frame is registered for the kind.
const TLumoApplyFrameLink* FindApplyFrameLink(TLumoApplyType applyType);
void ClearApplyFrameLinks();
