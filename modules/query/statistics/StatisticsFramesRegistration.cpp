/*
 * Enters the three statistics frames in the frame registry under one group, with the same right
 * bit and image index, so that they differ only in class, caption and number.
 */
#include "modules/query/statistics/StatisticsFramesRegistration.h"

#include "modules/query/statistics/CardApplyStatisticsFram.h"
#include "modules/query/statistics/CardInventoryFram.h"
#include "modules/query/statistics/CardStatisticsFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterStatisticsFrames() {
    const QString group = QStringLiteral("统计");
    constexpr int rightBit = 5;
    constexpr int imageIndex = 22;
    // The number after the caption differs for each frame (16, 15, 17) and does not follow the
    // order of the calls.
    RegisterFrameClass<TCardStatisticsFrame>({group, QStringLiteral("统计表"), 16, rightBit, imageIndex});
    RegisterFrameClass<TCardInventoryFrame>({group, QStringLiteral("盘点表"), 15, rightBit, imageIndex});
    RegisterFrameClass<TCardApplyStatisticsFrame>(
        {group, QStringLiteral("加密锁申请统计表"), 17, rightBit, imageIndex});
}
