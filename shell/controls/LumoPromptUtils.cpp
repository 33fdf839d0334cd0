/*
 * Picks the way a notice or a question is shown: a task dialog when the layer offers them,
 * otherwise the matching form, or a standard message box for special flags.
 */
#include "shell/controls/LumoPromptUtils.h"

#include "shell/controls/LumoPrompt.h"
#include "shell/controls/ShowConfrimMessageFrm.h"
#include "shell/controls/ShowInfoMessageFrm.h"

namespace LumoPromptUtils {

void ShowInfo(const QString& message) {
    if (TaskDialogAvailable())
        ShowTaskDialog(message, QStringLiteral("提示"), TaskIconInformation, TDCBF_OK_BUTTON);
    else
        TShowInfoMessageForm::ShowInfoMessage(message);
}

int ShowConfirm(const QString& message, int flags) {
    // Zero is turned into the default pair first, so both spellings take the same path below.
    if (flags == 0)
        flags = MB_ICONQUESTION | MB_YESNO;
    // The match is exact: one flag more, and the question goes to the standard box.
    if (flags != (MB_ICONQUESTION | MB_YESNO))
        return RunMessageBox(message, QStringLiteral("确认"), flags);
    if (TaskDialogAvailable())
        return ShowTaskDialog(message, QStringLiteral("确认"), TaskIconQuestion, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
    return TShowConfrimMessageForm::ShowConfirmMessage(message);
}

int ShowTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons) {
    return RunTaskDialog(message, caption, iconId, commonButtons);
}

} // namespace LumoPromptUtils
