#pragma once

#include "shell/controls/LumoMessageIds.h"

#include <QString>

// Warning and the second confirmation with more button sets (login frame, card and account queries).
namespace LumoDialogUtils {

// The task dialog where the layer shows them, otherwise a standard message box with the caption,
// the button set mapped (1 OK, 9 OK Cancel, 56 Abort Retry Ignore, 14 Yes No Cancel, 6 Yes No,
// 24 Retry Cancel, others OK) and the icon mapped.
int ShowTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons);
// flags MB_ICONQUESTION | MB_YESNO or | MB_YESNOCANCEL: the "确认" task dialog with those buttons;
// any other flags (0 means MB_ICONQUESTION | MB_OKCANCEL): a standard message box captioned "确认".
int ShowConfirmBox(const QString& message, int flags = 0);
// "警告" with OK.
void ShowWarningBox(const QString& message);

} // namespace LumoDialogUtils
