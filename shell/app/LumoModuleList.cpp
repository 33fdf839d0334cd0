/*
 * Supplies the registrations InitializeLumoModule runs once, in list order.
 */
#include "shell/app/LumoModuleList.h"

#include "modules/apply/ApplyFramesRegistration.h"

QList<std::function<void()>> LumoModuleRegistrations() {
    return {RegisterApplyFrames};
}
