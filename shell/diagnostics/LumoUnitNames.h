#pragma once

#include <QString>

// The source file ("CardQueryFram.cpp") of the unit that declares a frame or form class of the
// system, by class name; empty for other classes. A unit is named after its class with "Frame"
// shortened to "Fram" and "Form" to "Frm"; units that declare several classes, or whose name
// differs from that rule, are listed here.
QString LumoUnitFileName(const QString& className);
