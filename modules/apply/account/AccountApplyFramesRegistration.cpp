/*
 * Enters the four account application forms into two registries, with a pair of calls for each
 * form: one gives the frame class its menu group, caption and order, the other ties the frame and
 * its context class to an application type. A form needs both calls.
 */
#include "modules/apply/account/AccountApplyFramesRegistration.h"

#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/apply/account/ActivityApplyFram.h"
#include "modules/apply/account/CustomerAssetApplyFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterAccountApplyFrames() {
    const QString group = QStringLiteral("工作流—账号类");
    RegisterFrameClass<TAccountApplyFrame>({group, QStringLiteral("申请国外云账号及产品"), 7, 3, 7});
    RegisterApplyFrame<TAccountApplyFrame, TAccountApplyFrameContext>(atAccountApply);
    // The trial activity shares order 8; the registry keeps registration order among equals.
    RegisterFrameClass<TCustomerAssetApplyFrame>({group, QStringLiteral("申请国内云账号及产品"), 8, 3, 7});
    RegisterApplyFrame<TCustomerAssetApplyFrame, TCustomerAssetApplyFrameContext>(atCustomerAssetApply);
    RegisterFrameClass<TAccountHandOverFrame>({group, QStringLiteral("交接客户账号"), 9, 2, 8});
    RegisterApplyFrame<TAccountHandOverFrame, TAccountHandOverFrameContext>(atAccountHandOver);
    // Registered after the entry of order 9 but given order 8, so call order matters only against
    // the domestic account form.
    RegisterFrameClass<TActivityApplyFrame>({group, QStringLiteral("申请试用授权活动"), 8, 26, 7});
    RegisterApplyFrame<TActivityApplyFrame, TActivityApplyFrameContext>(atActivityApply);
}
