/*
 * Ties the three menu entries to their frame classes and lets stored card applications open in the
 * common base frame, with the sub-kind passed along in a context.
 */
#include "modules/apply/card/CardApplyFramesRegistration.h"

#include "modules/apply/card/CardApplyFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterCardApplyFrames() {
    const QString group = QStringLiteral("工作流—锁授权");
    RegisterFrameClass<TOrgCardApplyFrame>({group, QStringLiteral("分支加密锁申请"), 4, 21, 4});
    RegisterFrameClass<TPersonCardApplyFrame>({group, QStringLiteral("个人销售类加密锁申请"), 5, 20, 5});
    RegisterFrameClass<TPersonCardProductsApplyFrame>({group, QStringLiteral("个人非销售类加密锁申请"), 6, 20, 6});
    // Stored forms of every sub-kind open in the card application itself, told the sub-kind.
    RegisterApplyFrame(atCardApply, TBaseFrameClass::Of<TCardApplyFrame>(), [](int AChildType) {
        // The lambda keeps no pointer to the new context, so whoever calls it takes it over.
        auto* context = new TCardApplyFrameContext();
        context->SetCardApplyType(TLumoCardApplyType(AChildType));
        return context;
    });
}
