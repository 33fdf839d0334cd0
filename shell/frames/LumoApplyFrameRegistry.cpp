/*
 * Keeps a map from application kind to the frame class and context factory that open it. A kind
 * has to be registered first; OpenApplyForm then looks it up, builds and fills a context, lets the
 * caller add its own parameters and hands class, title and context to the form service. For an
 * unregistered kind the lookups give a null result and OpenApplyForm returns false before reaching
 * the service.
 */
#include "shell/frames/LumoApplyFrameRegistry.h"

#include "core/vocabulary/LumoUtils.h"
#include "shell/frames/LumoFormService.h"

#include <map>
#include <memory>

namespace {

struct TApplyFrameKind {
    TBaseFrameClass FrameClass;
    TApplyContextFactory NewContext;
};

// Built on first use, so registration works even while other files' static objects are still being
// initialised.
std::map<int, TApplyFrameKind>& Kinds() {
    static std::map<int, TApplyFrameKind> kinds;
    return kinds;
}

const TApplyFrameKind* FindKind(TLumoApplyType AApplyType) {
    const auto found = Kinds().find(int(AApplyType));
    return found == Kinds().end() ? nullptr : &found->second;
}

} // namespace

void RegisterApplyFrame(TLumoApplyType AApplyType, const TBaseFrameClass& AFrameClass,
                        TApplyContextFactory ANewContext) {
    // Registering a kind again replaces its earlier class and factory.
    Kinds()[int(AApplyType)] = TApplyFrameKind{AFrameClass, std::move(ANewContext)};
}

TBaseFrameClass ApplyFrameClass(TLumoApplyType AApplyType) {
    const TApplyFrameKind* kind = FindKind(AApplyType);
    return kind ? kind->FrameClass : TBaseFrameClass();
}

TBaseApplyFrameContext* NewApplyFrameContext(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId,
                                             TLumoApplyMode AApplyMode, int AApprovalNum,
                                             TLumoApplyEidtMode AApplyEditMode) {
    const TApplyFrameKind* kind = FindKind(AApplyType);
    if (!kind || !kind->NewContext)
        return nullptr;
    TBaseApplyFrameContext* context = kind->NewContext(AChildType);
    context->SetApplyId(AApplyId);
    context->SetApplyMode(AApplyMode);
    context->SetApprovalNum(AApprovalNum);
    context->SetApplyEditMode(AApplyEditMode);
    // With this set, the frame's destructor deletes the context; a caller that opens no frame must
    // delete it itself.
    context->SetFreeOnRelease(true);
    return context;
}

bool OpenApplyForm(TLumoApplyType AApplyType, int AChildType, const QString& AApplyId, TLumoApplyMode AApplyMode,
                   int AApprovalNum, TLumoApplyEidtMode AApplyEditMode,
                   const std::function<void(TBaseApplyFrameContext&)>& AContextSetup) {
    std::unique_ptr<TBaseApplyFrameContext> context(
        NewApplyFrameContext(AApplyType, AChildType, AApplyId, AApplyMode, AApprovalNum, AApplyEditMode));
    if (!context)
        return false;
    // If the set-up raises, the unique_ptr still frees the context, since release() comes last.
    if (AContextSetup)
        AContextSetup(*context);
    const QString title = GetApplyTypeName(AApplyType, AChildType);
    // The service owns the context from here (FreeOnRelease).
    GetFormService()->EnterDetailFrame(ApplyFrameClass(AApplyType), title, context.release());
    return true;
}
