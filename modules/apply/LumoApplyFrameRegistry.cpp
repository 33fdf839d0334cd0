#include "modules/apply/LumoApplyFrameRegistry.h"

#include "core/vocabulary/LumoUtils.h"
#include "shell/frames/LumoFormService.h"

TLumoApplyFrameRegistry* TLumoApplyFrameRegistry::Instance() {
    static TLumoApplyFrameRegistry registry;
    return &registry;
}

void TLumoApplyFrameRegistry::RegisterApplyFrame(TLumoApplyType AApplyType, const TBaseFrameClass& AFrameClass,
                                                 TContextFactory ANewContext) {
    FEntries[AApplyType] = TEntry{AFrameClass, std::move(ANewContext)};
}

TBaseFrameClass TLumoApplyFrameRegistry::FrameClass(TLumoApplyType AApplyType) const {
    auto found = FEntries.find(AApplyType);
    return found == FEntries.end() ? TBaseFrameClass() : found->second.FrameClass;
}

TBaseApplyFrameContext* TLumoApplyFrameRegistry::NewContext(TLumoApplyType AApplyType, int AChildType,
                                                            const QString& AApplyId, TLumoApplyMode AApplyMode,
                                                            int AApprovalNum,
                                                            TLumoApplyEidtMode AApplyEditMode) const {
    auto found = FEntries.find(AApplyType);
    if (found == FEntries.end() || !found->second.NewContext)
        return nullptr;
    TBaseApplyFrameContext* context = found->second.NewContext(AChildType);
    context->SetApplyId(AApplyId);
    context->SetApplyMode(AApplyMode);
    context->SetApprovalNum(AApprovalNum);
    context->SetApplyEditMode(AApplyEditMode);
    context->SetFreeOnRelease(true);
    return context;
}

bool OpenApplyForm(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId, TLumoApplyMode AApplyMode,
                   int AApprovalNum, TLumoApplyEidtMode AApplyEditMode,
                   const std::function<void(TBaseApplyFrameContext&)>& AContextSetup) {
    const TLumoApplyFrameRegistry* registry = TLumoApplyFrameRegistry::Instance();
    TBaseApplyFrameContext* context =
        registry->NewContext(AApplyType, AChildType, AApplyId, AApplyMode, AApprovalNum, AApplyEditMode);
    if (!context)
        return false;
    if (AContextSetup)
        AContextSetup(*context);
    GetFormService()->EnterDetailFrame(registry->FrameClass(AApplyType), GetApplyTypeName(AApplyType, AChildType),
                                       context);
    return true;
}
