#pragma once

#include <QSize>
#include <QString>

#include <optional>

// What analytics tells about the running module and the machine, found with Qt Core alone: the
// screen is asked for through the meta-object system of the application object, so a program
// without a GUI application simply has no screen.

// Full file name of the module that holds this code (the program or the plug-in library).
QString LumoModuleFileName();
// The module's file version as "%d.%d.%d.%d"; empty when it has none.
QString LumoModuleVersionText();
// The system's default language as an upper-case locale name ("ZH-CN").
QString LumoSystemLanguageName();
// Pixel size and horizontal logical dots per inch of the primary screen.
std::optional<QSize> LumoPrimaryScreenSize();
std::optional<int> LumoPrimaryScreenPixelsPerInchX();
