/*
 * Tests typed values against the limits held in the object's fields. The number checks parse with
 * TryStrToInt and then test a range, so unreadable and out-of-range input end in the same message.
 * A check that does not apply in the current mode passes at once, and AMessage is written only on
 * failure.
 */
#include "modules/pickers/product/ProductValueChecks.h"

#include "core/vocabulary/LumoConsts.h"
#include "shell/controls/LumoLocale.h"

bool TProductValueChecks::TryStrToInt(const QString& AText, int& AValue) {
    bool ok = false;
    // QString::toInt tolerates surrounding whitespace, so the size comparison rejects it first: a
    // blank followed by 12 has size 3 but only 2 once trimmed. On failure AValue keeps its old
    // value.
    const int value = AText.trimmed().size() == AText.size() ? AText.toInt(&ok) : 0;
    if (ok)
        AValue = value;
    return ok;
}

QString TProductValueChecks::DateText(platform::TDateTime ADate) { return LumoDateText(ADate.Date()); }

QString TProductValueChecks::TrialDatesMessage() const {
    return QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1").arg(DateText(CommonTrialEndDate));
}

bool TProductValueChecks::CheckUserCount(const QString& AText, QString& AMessage) const {
    int value = 0;
    if (TryStrToInt(AText, value) && value >= UserCountLow && value <= UserCountHigh)
        return true;
    AMessage = UserCountLow == 1 && UserCountHigh == 1
                   ? QStringLiteral("%1节点数只能为1").arg(LicenseTypeNames()[int(DeviceType)])
                   : QStringLiteral("节点数须为1~9999的正整数");
    return false;
}

bool TProductValueChecks::CheckFloatCount(const QString& AText, QString& AMessage) const {
    if (!WithFloatCount)
        return true;
    int value = 0;
    if (TryStrToInt(AText, value) && value >= 0 && value <= 9999)
        return true;
    AMessage = QStringLiteral("浮动数须为0~9999的整数");
    return false;
}

bool TProductValueChecks::CheckTrialDates(platform::TDateTime AStart, platform::TDateTime AEnd,
                                          QString& AMessage) const {
    if (TrialType == pttDay)
        return true;
    // The time of day is dropped before comparing, so an end at 23:59 on the latest allowed day
    // passes, as does an end on the start's own day.
    const double end = AEnd.DateOnly();
    if (end <= CommonTrialEndDate.DateOnly() && end >= AStart.DateOnly())
        return true;
    AMessage = TrialDatesMessage();
    return false;
}

bool TProductValueChecks::CheckTrialDays(const QString& AText, QString& AMessage) const {
    if (TrialType == pttDate)
        return true;
    int value = 0;
    if (TryStrToInt(AText, value) && value >= 1 && value <= 365)
        return true;
    AMessage = QStringLiteral("授权时间须为1~365的正整数");
    return false;
}
