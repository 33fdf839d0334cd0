#include "shell/app/LumoModuleList.h"

QList<std::function<void()>> LumoModuleRegistrations() {
    return {};
}
