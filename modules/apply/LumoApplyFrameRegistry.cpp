/*
 * Turns an application kind into the frame class and context that open its form. Registration
 * stores both in the link table, and the lookups read them back from there. Opening a form builds
 * a context through the stored factory, lets the caller adjust it, then hands it to the form
 * service with the frame class.
 */
#include "modules/apply/LumoApplyFrameRegistry.h"

#include "core/vocabulary/LumoUtils.h"
#include "shell/frames/LumoFormService.h"
#include "shell/mainwindow/LumoApplyFrameLinks.h"

#include <memory>

void RegisterApplyFrame(TLumoApplyType AApplyType, const TBaseFrameClass& AFrameClass,
                        TApplyContextFactory ANewContext) {
    // The link table calls factories with a whole TLumoSessionInfo, while the kinds' factories
    // take just the child type, so this lambda adapts one to the other.
    RegisterApplyFrameLink(AApplyType, AFrameClass, [factory = std::move(ANewContext)](const TLumoSessionInfo& info) {
        return factory(info.ApplyChildType);
    });
}

TBaseFrameClass ApplyFrameClass(TLumoApplyType AApplyType) {
    const TLumoApplyFrameLink* link = FindApplyFrameLink(AApplyType);
    return link ? link->FrameClass : TBaseFrameClass();
}

TBaseApplyFrameContext* NewApplyFrameContext(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId,
                                             TLumoApplyMode AApplyMode, int AApprovalNum,
                                             TLumoApplyEidtMode AApplyEditMode) {
    const TLumoApplyFrameLink* link = FindApplyFrameLink(AApplyType);
    // A link may exist without a context factory; that case gives nullptr too, so callers must
    // test the result.
    if (!link || !link->NewContext)
        return nullptr;
    TLumoSessionInfo info;
    info.ApplyType = AApplyType;
    info.ApplyChildType = AChildType;
    TBaseApplyFrameContext* context = link->NewContext(info);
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
    // The unique_ptr holds the context until release() below, so an exception from AContextSetup
    // or the title lookup still deletes it.
    std::unique_ptr<TBaseApplyFrameContext> context(
        NewApplyFrameContext(AApplyType, AChildType, AApplyId, AApplyMode, AApprovalNum, AApplyEditMode));
    if (!context)
        return false;
    if (AContextSetup)
        AContextSetup(*context);
    const QString title = GetApplyTypeName(AApplyType, AChildType);
    // The service owns the context from here (FreeOnRelease).
    GetFormService()->EnterDetailFrame(ApplyFrameClass(AApplyType), title, context.release());
    return true;
}
