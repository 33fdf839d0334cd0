/*
 * Shows messages and confirmations as a task dialog where one is available and otherwise as a
 * message box, with the button set translated for the latter.
 */
#include "shell/controls/LumoDialogUtils.h"

#include "shell/controls/LumoPrompt.h"

namespace {
// Matches whole sums, not single bits: 9 gives OK and Cancel, while an unlisted sum such as 3
// gives OK alone.
QList<int> FallbackButtons(int commonButtons) {
    switch (commonButtons) {
    case 9:
        return {IDOK, IDCANCEL};
    case 56:
        return {IDABORT, IDRETRY, IDIGNORE};
    case 14:
        return {IDYES, IDNO, IDCANCEL};
    case 6:
        return {IDYES, IDNO};
    case 24:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}
} // namespace

namespace LumoDialogUtils {

int ShowTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons) {
    if (TaskDialogAvailable())
        return RunTaskDialog(message, caption, iconId, commonButtons);
    return RunMessageBox(message, caption, FallbackButtons(commonButtons), TaskIcon(iconId));
}

int ShowConfirmBox(const QString& message, int flags) {
    if (flags == 0)
        flags = MB_ICONQUESTION | MB_OKCANCEL;
    // The flags are compared whole, so one extra bit leads to the plain message box. So does 0,
    // which has just become the OK and Cancel question.
    if (flags == (MB_ICONQUESTION | MB_YESNO))
        return ShowTaskDialog(message, QStringLiteral("确认"), TaskIconQuestion, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
    if (flags == (MB_ICONQUESTION | MB_YESNOCANCEL))
        return ShowTaskDialog(message, QStringLiteral("确认"), TaskIconQuestion,
                              TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON);
    return RunMessageBox(message, QStringLiteral("确认"), flags);
}

void ShowWarningBox(const QString& message) {
    ShowTaskDialog(message, QStringLiteral("警告"), TaskIconWarning, TDCBF_OK_BUTTON);
}

} // namespace LumoDialogUtils
