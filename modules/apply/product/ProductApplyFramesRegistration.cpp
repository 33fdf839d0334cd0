/*
 * Enters the card application forms in the frame registry, which lists them by group and title,
 * and in the registry that finds a form and its context by application type.
 */
#include "modules/apply/product/ProductApplyFramesRegistration.h"

#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ProductApplyFram.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterProductApplyFrames() {
    const QString group = QStringLiteral("工作流—锁授权");
    RegisterFrameClass<TProductApplyFrame>({group, QStringLiteral("增删产品申请"), 7, 19, 7});
    RegisterFrameClass<TBigCustomReturnCardApplyFrame>({group, QStringLiteral("大客户退锁"), 9, 9, 9});
    RegisterFrameClass<TNormalReturnCardApplyFrame>({group, QStringLiteral("退锁申请"), 10, 17, 10});
    RegisterFrameClass<TLostCardApplyFrame>({group, QStringLiteral("丢锁申请"), 11, 16, 11});
    RegisterApplyFrame<TProductApplyFrame, TProductApplyFrameContext>(atProductApply);
    RegisterApplyFrame<TLostCardApplyFrame, TLostCardApplyFrameContext>(atLostApply);
    // Both kinds of return share one application type, so the child type tells them apart. Any
    // number other than BigCustomerReturnCard gives NomarlReturnCard.
    RegisterApplyFrame(atReturnApply, TBaseFrameClass::Of<TReturnCardApplyFrame>(), [](int AChildType) {
        auto* context = new TReturnCardApplyFrameContext();
        context->SetReturnCardType(AChildType == int(BigCustomerReturnCard) ? BigCustomerReturnCard : NomarlReturnCard);
        return static_cast<TBaseApplyFrameContext*>(context);
    });
}
