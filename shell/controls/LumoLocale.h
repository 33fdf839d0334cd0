#pragma once

#include <QString>

class QDate;
class QDateTime;
class QVariant;

// The user speaks Chinese whatever the machine's locale: Qt's own texts (message-box buttons, file
// dialogs, calendars) come from Qt's Chinese translation and its widgets use the Chinese locale.
// Runs once per process; inside a host that already translates Qt's texts the host's translation
// stays in charge.
void InstallLumoLocale();

// Dates and date-times as every screen of the system shows them.
QString LumoDateFormat();     // "yyyy-MM-dd"
QString LumoDateTimeFormat(); // "yyyy-MM-dd HH:mm:ss"
QString LumoDateText(const QDate& date);
QString LumoDateTimeText(const QDateTime& dateTime);
// A cell value as text: dates and date-times in the forms above, anything else as Qt converts it.
QString LumoDisplayText(const QVariant& value);
