#pragma once

#include <QString>

class QDate;
class QDateTime;
class QVariant;

class QLocale;

// The user speaks Chinese whatever the machine's locale: Qt's own texts (message-box buttons, file
// dialogs, calendars) come from Qt's Chinese translation and its widgets use the Chinese locale.
// A widget takes its locale when it is made (a child its parent's), so this runs before the first
// widget of the program exists. Installs once; inside a host that already translates Qt's texts
// the host's translation stays in charge. When the module unloads (LumoModuleUnload) the locale
// and translation the process had before come back.
void InstallLumoLocale();
// Puts back the default locale from before InstallLumoLocale and takes out the translation it
// installed; a later InstallLumoLocale installs them again.
void RemoveLumoLocale();
// The locale of every widget of the system.
QLocale LumoLocale();

// Dates and date-times as every screen of the system shows them.
QString LumoDateFormat();     // "yyyy-MM-dd"
QString LumoDateTimeFormat(); // "yyyy-MM-dd HH:mm:ss"
QString LumoDateText(const QDate& date);
QString LumoDateTimeText(const QDateTime& dateTime);
// A value that may carry a time of day: a whole day as its date, any other as its date-time.
QString LumoDayText(const QDateTime& dateTime);
// A cell value as text: dates and date-times in the forms above, anything else as Qt converts it.
QString LumoDisplayText(const QVariant& value);
