#include "platform/rtl/DateTime.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime TDateTime::FromQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) {
        return {};
    }
    const QDateTime local = dt.toLocalTime();
    const qint64 days = kEpoch.daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction counts away from zero, as in the original encoding.
    return days >= 0 ? TDateTime(days + frac) : TDateTime(days - frac);
}

TDateTime TDateTime::FromDate(int year, int month, int day) { return FromDateTime(year, month, day, 0, 0, 0, 0); }

TDateTime TDateTime::FromDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    const QDate d(year, month, day);
    const QTime t(hour, minute, second, msec);
    if (!d.isValid() || !t.isValid()) {
        return {};
    }
    const qint64 days = kEpoch.daysTo(d);
    const double frac = t.msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? TDateTime(days + frac) : TDateTime(days - frac);
}

TDateTime TDateTime::Now() { return FromQDateTime(QDateTime::currentDateTime()); }

TDateTime TDateTime::Today() { return TDateTime(std::floor(Now().Value())); }

QDate TDateTime::Date() const {
    QDate d;
    QTime t;
    return Parts(d, t) ? d : QDate();
}

TDateTime TDateTime::DateOnly() const { return TDateTime(std::trunc(FValue)); }

QDateTime TDateTime::ToQDateTime() const {
    QDate d;
    QTime t;
    return Parts(d, t) ? QDateTime(d, t, Qt::LocalTime) : QDateTime();
}

bool TDateTime::Parts(QDate& ADate, QTime& ATime) const {
    // A day number from outside (an imported cell) can be anything; past this no calendar date
    // exists, and converting it to a count of days would overflow.
    constexpr double kMaxDays = 1e12;
    if (!std::isfinite(FValue) || std::fabs(FValue) > kMaxDays)
        return false;
    const double whole = std::trunc(FValue);
    double frac = std::fabs(FValue - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        days += 1;
    }
    ADate = kEpoch.addDays(days);
    ATime = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return ADate.isValid() && ATime.isValid();
}

bool TDateTime::FormattableParts(QDate& ADate, QTime& ATime) const {
    // The digits are the day number's own, read without a local QDateTime, which would ask the
    // time zone (a stat of its file) for every cell a grid shows.
    // A four-digit year holds 0001 to 9999; outside them, or without a date at all, there is no
    // text that would read back as this value, so none is made.
    return Parts(ADate, ATime) && ADate.year() >= 1 && ADate.year() <= 9999;
}

QString TDateTime::Format(const QString& pattern) const {
    QDate d;
    QTime t;
    if (!FormattableParts(d, t))
        return {};
    QString out;
    out.reserve(pattern.size() + 8);
    bool lastWasHour = false;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < pattern.size();) {
        const auto rest = QStringView(pattern).mid(i);
        auto starts = [&](const char* s) { return rest.startsWith(QLatin1String(s), Qt::CaseInsensitive); };
        if (starts("yyyy")) {
            out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            i += 4;
        } else if (starts("yy")) {
            out += two(d.year() % 100);
            i += 2;
        } else if (starts("zzz")) {
            out += QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
            i += 3;
        } else if (starts("mm")) {
            out += lastWasHour ? two(t.minute()) : two(d.month());
            lastWasHour = false;
            i += 2;
        } else if (starts("dd")) {
            out += two(d.day());
            i += 2;
        } else if (starts("hh")) {
            out += two(t.hour());
            lastWasHour = true;
            i += 2;
        } else if (starts("nn")) {
            out += two(t.minute());
            lastWasHour = false;
            i += 2;
        } else if (starts("ss")) {
            out += two(t.second());
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

QString TDateTime::ToWireText() const {
    // Every date cell a grid shows is written here, so its digits are put straight, not read from a pattern.
    QDate d;
    QTime t;
    if (!FormattableParts(d, t))
        return {};
    QString out(19, Qt::Uninitialized);
    char16_t* at = reinterpret_cast<char16_t*>(out.data());
    const auto digits = [&at](int AValue, int ACount) {
        for (int i = ACount - 1; i >= 0; --i, AValue /= 10)
            at[i] = char16_t(u'0' + AValue % 10);
        at += ACount;
    };
    const auto put = [&at](char16_t ASeparator) { *at++ = ASeparator; };
    digits(d.year(), 4);
    put(u'-');
    digits(d.month(), 2);
    put(u'-');
    digits(d.day(), 2);
    put(u' ');
    digits(t.hour(), 2);
    put(u':');
    digits(t.minute(), 2);
    put(u':');
    digits(t.second(), 2);
    return out;
}

bool TDateTime::TryParseWireText(const QString& text, TDateTime& out) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) {
        return false;
    }
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), da = m.captured(3).toInt();
    const int h = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int mi = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int s = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
    if (!QDate::isValid(y, mo, da) || !QTime::isValid(h, mi, s, ms)) {
        return false;
    }
    out = FromDateTime(y, mo, da, h, mi, s, ms);
    return true;
}

} // namespace platform
