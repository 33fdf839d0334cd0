/*
 * Keeps one process-wide, non-owning pointer to the form service; when it is null, one lookup
 * raises and the other returns null.
 */
#include "shell/frames/LumoFormService.h"

#include "core/vocabulary/LumoTypes.h"

namespace {
ILumoFormService* GFormService = nullptr;
}

ILumoFormService* GetFormService() {
    if (!GFormService)
        throw ELumoException(QStringLiteral("未注册窗体实例"));
    return GFormService;
}

void RegisterFormService(ILumoFormService* service) { GFormService = service; }

ILumoFormService* FindFormService() { return GFormService; }
