/*
 * Ties THandCardFrame and its context class to atHandleApply, after registering the same frame
 * class under its menu captions.
 */
#include "modules/apply/ApplyFramesRegistration.h"

#include "modules/apply/HandCardFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterApplyFrames() {
    RegisterFrameClass<THandCardFrame>({QStringLiteral("工作流—锁授权"), QStringLiteral("交接锁申请"), 8, 18, 8});
    RegisterApplyFrame<THandCardFrame, THandCardFrameContext>(atHandleApply);
}
