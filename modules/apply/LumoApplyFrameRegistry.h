#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"

#include <QString>

#include <functional>
#include <map>

// Which frame class and context open a stored form of each application kind, so the mailbox, the
// form query, the deep link and the copy action open any kind without knowing them all. Each kind
// registers itself from its module's registration function.
class TLumoApplyFrameRegistry {
public:
    // A new context of the kind for a form of that child type (the card application's sub-kind).
    using TContextFactory = std::function<TBaseApplyFrameContext*(int AChildType)>;

    static TLumoApplyFrameRegistry* Instance();

    void RegisterApplyFrame(TLumoApplyType AApplyType, const TBaseFrameClass& AFrameClass,
                            TContextFactory ANewContext);
    template <class TFrame, class TContext = TBaseApplyFrameContext>
    void RegisterApplyFrame(TLumoApplyType AApplyType) {
        RegisterApplyFrame(AApplyType, TBaseFrameClass::Of<TFrame>(), [](int) { return new TContext(); });
    }

    bool Contains(TLumoApplyType AApplyType) const { return FEntries.count(AApplyType) != 0; }
    // A null class for a kind nobody registered.
    TBaseFrameClass FrameClass(TLumoApplyType AApplyType) const;
    // The context (FreeOnRelease set) for the form; nullptr for a kind nobody registered.
    TBaseApplyFrameContext* NewContext(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId,
                                       TLumoApplyMode AApplyMode, int AApprovalNum,
                                       TLumoApplyEidtMode AApplyEditMode) const;

private:
    struct TEntry {
        TBaseFrameClass FrameClass;
        TContextFactory NewContext;
    };
    std::map<TLumoApplyType, TEntry> FEntries;
};

// Opens a stored form of a registered kind as a detail tab titled with the kind's display name;
// false when the kind is not registered. AContextSetup, when given, fills the kind's own
// parameters before the tab opens.
bool OpenApplyForm(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId, TLumoApplyMode AApplyMode,
                   int AApprovalNum, TLumoApplyEidtMode AApplyEditMode,
                   const std::function<void(TBaseApplyFrameContext&)>& AContextSetup = {});
