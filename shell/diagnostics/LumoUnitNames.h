#pragma once

#include <QString>

// The file that declares a class, by class name: for a class of the system the source file of
// its unit ("CardQueryFram.cpp", "HintEdit.cpp"), for a class of Qt its header ("qlineedit.h");
// empty for a name of neither kind. A unit is named after its class without the "T", with
// "Frame" shortened to "Fram" and "Form" to "Frm"; units that declare several classes, or whose
// name differs from that rule, are listed here.
QString LumoUnitFileName(const QString& className);
