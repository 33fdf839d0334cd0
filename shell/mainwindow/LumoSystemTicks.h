#pragma once

#include <QtGlobal>

// Milliseconds since the system started, wrapping at 2^32 (what the registry value
// "CreateTime" holds).
quint32 SystemTickCount();
