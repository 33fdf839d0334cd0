#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QString>

// The value rules of a product list being composed: user count, float count and trial period,
// as the picker's context sets them. Each check answers True or gives the message of the rule
// broken; the picker's cells, its common settings and the import file share them.
class TProductValueChecks {
public:
    TLumoProductTrialType TrialType = pttDate;
    platform::TDateTime CommonTrialEndDate; // the latest end date allowed
    bool WithFloatCount = false;
    int UserCountLow = 1;
    int UserCountHigh = 9999;
    TLumoLicenseType DeviceType = ltLocal;

    // An integer from UserCountLow to UserCountHigh.
    bool CheckUserCount(const QString& AText, QString& AMessage) const;
    // Without WithFloatCount anything; else an integer from 0 to 9999.
    bool CheckFloatCount(const QString& AText, QString& AMessage) const;
    // In day mode anything; else the end's date not after CommonTrialEndDate's and not before
    // the start's.
    bool CheckTrialDates(platform::TDateTime AStart, platform::TDateTime AEnd, QString& AMessage) const;
    // In date mode anything; else an integer from 1 to 365.
    bool CheckTrialDays(const QString& AText, QString& AMessage) const;

    // "授权开始时间须小于结束时间, 且结束时间要小于%s" with the latest end date.
    QString TrialDatesMessage() const;

    // An integer as the user types it (sign and leading zeros allowed, no blanks inside).
    static bool TryStrToInt(const QString& AText, int& AValue);
    // A date as the short date format of the system shows it.
    static QString DateText(platform::TDateTime ADate);
};
