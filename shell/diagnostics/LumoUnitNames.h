#pragma once

#include <QString>

// The file that declares a class, by class name: for a class of the system the source file of
// its unit ("CardQueryFram.cpp", "LumoAdvEditBtn.cpp" for TEditButton; the header when the unit
// has no source), for a class of Qt the header that declares it ("qdatetimeedit.h" for
// QDateEdit); empty for a name declared in neither. The table is made at build time from the
// declarations themselves, so it names only files that exist.
QString LumoUnitFileName(const QString& className);
