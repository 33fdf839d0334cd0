/*
 * Registers three administration frames: the role frame directly through RegisterFrameClass, the
 * assistants and rights frames through their own static Register, in that order.
 */
#include "modules/admin/AdminFramesRegistration.h"

#include "modules/admin/UserAssistsManagerFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterAdminFrames() {
    RegisterFrameClass<TUserRoleManagerFrame>({QStringLiteral("管理"), QStringLiteral("设置人员角色"), 19, 11, 19});
    // Both of Order 20: 设置辅助功能 is listed before 选择加密锁权限.
    TUserAssistsManagerFrame::Register();
    TUserRightsManagerFrame::Register();
}
