#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"

#include <QString>

#include <functional>

// Which frame class and context open a stored form of each application kind, so that the
// mailbox, the form query, the deep link of the main frame and the copy action open any kind
// without knowing them all. The kinds are kept in the main window's link table
// (shell/mainwindow/LumoApplyFrameLinks.h), which the deep link reads; each kind registers from
// its module's registration function.

// A new context of the kind for a form of that child type (the card application's sub-kind).
using TApplyContextFactory = std::function<TBaseApplyFrameContext*(int AChildType)>;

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

// Opens a stored form of a registered kind as a detail tab titled with the kind's display name;
// false when the kind is not registered. AContextSetup, when given, fills the kind's own
// parameters before the tab opens.
bool OpenApplyForm(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId, TLumoApplyMode AApplyMode,
                   int AApprovalNum, TLumoApplyEidtMode AApplyEditMode,
                   const std::function<void(TBaseApplyFrameContext&)>& AContextSetup = {});
