#pragma once

#include <QList>

#include <functional>

// The registration functions of the business modules, in the order the main window lists
// their frames: each module adds its one function here.
QList<std::function<void()>> LumoModuleRegistrations();
