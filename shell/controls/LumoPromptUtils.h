#pragma once

#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoShownText.h"

#include <QString>

// Information and Yes/No confirmation, used by nearly every frame. Texts are shown as plain text,
// bounded as LumoShownText says (its setters serve the labels that show a server's text).
namespace LumoPromptUtils {

// "提示" with OK.
void ShowInfo(const QString& message);
// flags 0 or MB_ICONQUESTION | MB_YESNO: the "确认" Yes/No box, answering IDYES or IDNO. Any other
// flags: a standard message box captioned "确认" with those flags, answering its button id.
int ShowConfirm(const QString& message, int flags = 0);
int ShowTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons);

} // namespace LumoPromptUtils
