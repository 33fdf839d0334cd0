#include "modules/query/LumoQueryFrames.h"

#include "modules/query/AccountQueryFram.h"
#include "modules/query/ApplyFormQueryFram.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/DeletedCardQueryFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterQueryFrames() {
    const QString group = QStringLiteral("查询");
    // Items of equal Order keep the order they register in, and that is the menu's order.
    RegisterFrameClass<TCardQueryFrame>({group, QStringLiteral("加密锁查询"), 12, 15, 12});
    RegisterFrameClass<TAccountQueryFrame>({group, QStringLiteral("账号查询"), 12, 1, 13});
    RegisterFrameClass<TDeletedCardQueryFrame>({group, QStringLiteral("已删锁查询"), 12, 4, 12});
    RegisterFrameClass<TApplyFormQueryFrame>({group, QStringLiteral("表单查询"), 14, 13, 14});
}
