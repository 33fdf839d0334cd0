/*
 * Hands each mailbox frame class to the registration template with a shared group name, its own
 * caption and three numbers: the first and last rise together from 0, the middle one falls from
 * 25.
 */
#include "modules/mailbox/MailBoxFramesRegistration.h"

#include "modules/mailbox/MailBoxFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

void RegisterMailBoxFrames() {
    const QString group = QStringLiteral("稿件箱");
    RegisterFrameClass<TMailInBoxFrame>({group, QStringLiteral("收件箱"), 0, 25, 0});
    RegisterFrameClass<TMailNotificationBoxFrame>({group, QStringLiteral("通知箱"), 1, 24, 1});
    RegisterFrameClass<TMailOriginalBoxFrame>({group, QStringLiteral("原稿箱"), 2, 23, 2});
    RegisterFrameClass<TMailDraftBoxFrame>({group, QStringLiteral("草稿箱"), 3, 22, 3});
}
