#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"

#include <QString>

#include <functional>

// Which frame class and context open a stored form of each application kind, so that the
// mailbox, the form query, the deep link of the main frame and the copy action open any kind
// without knowing them all. Each kind registers from its module's registration function.

// A new context of the kind for a form of that child type (the card application's sub-kind).
using TApplyContextFactory = std::function<TBaseApplyFrameContext*(int AChildType)>;

// The frame property ("LoadFailure", a text) in which a form frame whose stored form could not be
// loaded says why; the main frame then shows that text and opens no tab for it.
inline constexpr char LoadFailureProperty[] = "LoadFailure";

void RegisterApplyFrame(TLumoApplyType AApplyType, const TBaseFrameClass& AFrameClass,
                        TApplyContextFactory ANewContext);
template <class TFrame, class TContext = TBaseApplyFrameContext> void RegisterApplyFrame(TLumoApplyType AApplyType) {
    RegisterApplyFrame(AApplyType, TBaseFrameClass::Of<TFrame>(), [](int) { return new TContext(); });
}

// A null class for a kind nobody registered.
TBaseFrameClass ApplyFrameClass(TLumoApplyType AApplyType);
// The context (FreeOnRelease set) for the form; nullptr for a kind nobody registered.
TBaseApplyFrameContext* NewApplyFrameContext(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId,
                                             TLumoApplyMode AApplyMode, int AApprovalNum,
                                             TLumoApplyEidtMode AApplyEditMode);

// Opens a stored form of a registered kind as a detail tab (through the registered form service)
// titled with the kind's display name; false when the kind is not registered. AContextSetup,
// when given, fills the kind's own parameters before the tab opens.
bool OpenApplyForm(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId, TLumoApplyMode AApplyMode,
                   int AApprovalNum, TLumoApplyEidtMode AApplyEditMode,
                   const std::function<void(TBaseApplyFrameContext&)>& AContextSetup = {});
