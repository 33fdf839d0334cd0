/*
 * Reports an exception that reached the application level: traces it under APP, then shows its
 * message in an error box titled from the settings, by default Lumo.
 */
#include "shell/mainwindow/LumoExceptionHandler.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/settings/Config.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/mainwindow/LumoWebPage.h"

void HandleApplicationException(const std::exception& e) {
    TraceEvent(e, QStringLiteral("APP"));
    const QString title =
        platform::config::Value(QString::fromLatin1(platform::config::kApplicationTitle), QStringLiteral("Lumo"));
    RunMessageBox(ExceptionMessage(e), title, MB_OK | MB_ICONERROR);
}
