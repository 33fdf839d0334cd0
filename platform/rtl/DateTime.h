#pragma once

#include <QDateTime>
#include <QString>

#include <compare>

namespace platform {

// A point in local time as a day number: whole days since 1899-12-30 plus the fraction of the
// day. The system compares these numbers directly (a date below 0.1 counts as unset, 43830.99999
// is 2019-12-31 23:59:59), so the representation is kept rather than hidden behind QDateTime.
class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr TDateTime(double days) : FValue(days) {} // NOLINT: implicit like the original type

    constexpr double Value() const { return FValue; }
    constexpr operator double() const { return FValue; } // NOLINT
    constexpr bool IsZero() const { return FValue == 0.0; }

    // Local date and time; an invalid QDateTime gives 0.
    static TDateTime FromQDateTime(const QDateTime& dt);
    static TDateTime FromDate(int year, int month, int day);
    static TDateTime FromDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    static TDateTime Now();
    static TDateTime Today();

    // Local QDateTime of this day number (milliseconds rounded, like the original decoding).
    QDateTime ToQDateTime() const;
    QDate Date() const;
    // Whole days only.
    TDateTime DateOnly() const;

    // Delphi-style format pattern: yyyy yy mm dd hh nn ss zzz (mm after hh means minutes too).
    QString Format(const QString& pattern) const;
    // "yyyy-mm-dd hh:nn:ss".
    QString ToWireText() const;
    // Parses "yyyy-mm-dd hh:nn:ss" (also "yyyy-mm-dd" and a "T" separator); false when it is not a date.
    static bool TryParseWireText(const QString& text, TDateTime& out);

private:
    // The calendar date and the time of day this number holds; false when there is none.
    bool Parts(QDate& ADate, QTime& ATime) const;
    // The local date and time to write; false when no four-digit year holds them.
    bool FormattableParts(QDate& ADate, QTime& ATime) const;

    double FValue = 0.0;
};

} // namespace platform
