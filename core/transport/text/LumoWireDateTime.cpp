/*
 * Converts between text and day counts from 1899-12-30, with the time of day as a fraction of a
 * day. Parsing reads the characters through TChars, checks the separators, digits and calendar
 * ranges, and only then computes the day number in ToDays; on BadFormat the output keeps its old
 * value. Writing goes the other way: Decode splits the number into calendar and clock parts, and
 * the Append functions add zero-padded digits to the caller's string. No state is shared between
 * calls.
 */
#include "core/transport/text/LumoWireDateTime.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace LumoWireDateTime {

namespace {

constexpr std::int64_t kEpochFromUnix = -25569; // 1899-12-30 in days from 1970-01-01
constexpr double kMsPerDay = 86400000.0;

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. 1970-01-01 becomes year 1969, era 4, day 135080 of that era, and the result
    // is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, on the same March-based years in 400-year eras of 146097 days: -25569
// gives 1899-12-30.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; ValidDate tests the month before it calls this.
unsigned DaysInMonth(std::int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The text's characters as 16-bit units, as positions are counted; ASCII texts are used as they are.
struct TChars {
    TChars(const char* text, std::size_t size) : FText(text), FSize(size) {
        // Nothing past the 19th character is read, so ASCII in the first 24 bytes is enough for
        // byte and character positions to agree. A three-byte separator at the 11th place would
        // otherwise shift the hour by two.
        for (std::size_t i = 0; i < size && i < 24; ++i) {
            if (static_cast<unsigned char>(text[i]) >= 0x80) {
                FWide = QString::fromUtf8(text, static_cast<qsizetype>(size));
                FUseWide = true;
                break;
            }
        }
    }
    std::size_t Size() const { return FUseWide ? static_cast<std::size_t>(FWide.size()) : FSize; }
    char16_t At(std::size_t i) const {
        return FUseWide ? FWide.at(static_cast<qsizetype>(i)).unicode()
                        : char16_t(static_cast<unsigned char>(FText[i]));
    }

    // Does not check the length, so callers test Size() first. On failure `out` holds a partial
    // value.
    bool Number(std::size_t at, std::size_t digits, int& out) const {
        out = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            const char16_t c = At(i);
            if (c < u'0' || c > u'9') {
                return false;
            }
            out = out * 10 + (c - u'0');
        }
        return true;
    }

    const char* FText;
    std::size_t FSize;
    QString FWide;
    bool FUseWide = false;
};

double ToDays(int y, int m, int d, int h, int n, int s) {
    const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kEpochFromUnix;
    const double frac = ((h * 60 + n) * 60 + s) * 1000.0 / kMsPerDay;
    // Before day 0 the fraction still counts forward in time but is subtracted: 1899-12-29 06:00
    // is -1.25, not -0.75. Decode relies on this when it takes the fraction's absolute value.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

bool ValidDate(int y, int m, int d) {
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 &&
           static_cast<unsigned>(d) <= DaysInMonth(y, static_cast<unsigned>(m));
}

void Two(std::string& out, unsigned v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

void Decode(platform::TDateTime value, std::int64_t& y, unsigned& m, unsigned& d, unsigned& h, unsigned& n,
            unsigned& s) {
    double v = value.Value();
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // replacement 0 is written as 1899-12-30.
    if (!(std::fabs(v) < 2958466.0)) {
        v = 0.0; // outside 0001..9999 (or not a number): nothing sensible to write
    }
    const double whole = std::trunc(v);
    const double frac = std::fabs(v - whole);
    // Rounding to milliseconds first keeps a fraction stored slightly too small from losing a
    // whole second when the division by 1000 cuts off the rest.
    std::int64_t ms = std::llround(frac * kMsPerDay);
    std::int64_t days = static_cast<std::int64_t>(whole);
    // A fraction just below 1 can round up to a full day; without this carry the hour would come
    // out as 24.
    if (ms >= static_cast<std::int64_t>(kMsPerDay)) {
        ms -= static_cast<std::int64_t>(kMsPerDay);
        days += 1;
    }
    CivilFromDays(days + kEpochFromUnix, y, m, d);
    const std::int64_t secs = ms / 1000;
    h = static_cast<unsigned>(secs / 3600);
    n = static_cast<unsigned>(secs / 60 % 60);
    s = static_cast<unsigned>(secs % 60);
}

void AppendYearMonthDay(std::string& out, std::int64_t y, unsigned m, unsigned d) {
    if (y < 0) {
        out += '-';
        y = -y;
    }
    std::string year = std::to_string(y);
    // The sign is already written, so only the digits are padded: year 33 gives "0033".
    if (year.size() < 4) {
        out.append(4 - year.size(), '0');
    }
    out += year;
    out += '-';
    Two(out, m);
    out += '-';
    Two(out, d);
}

} // namespace

TParse ParseDateTime(const char* text, std::size_t size, platform::TDateTime& out) {
    const TChars c(text, size);
    if (c.Size() < 19 || c.At(4) != u'-' || c.At(7) != u'-' || c.At(13) != u':' || c.At(16) != u':') {
        return TParse::BadFormat;
    }
    int y, m, d, h, n, s;
    // The order matters: ValidDate and the range tests run only once all six numbers have been
    // set.
    if (!c.Number(0, 4, y) || !c.Number(5, 2, m) || !c.Number(8, 2, d) || !c.Number(11, 2, h) || !c.Number(14, 2, n) ||
        !c.Number(17, 2, s) || !ValidDate(y, m, d) || h > 23 || n > 59 || s > 59) {
        return TParse::BadFormat;
    }
    out = platform::TDateTime(ToDays(y, m, d, h, n, s));
    return TParse::Ok;
}

TParse ParseDate(const char* text, std::size_t size, platform::TDateTime& out) {
    const TChars c(text, size);
    if (c.Size() < 10 || c.At(4) != u'-' || c.At(7) != u'-') {
        return TParse::BadFormat;
    }
    int y, m, d;
    if (!c.Number(0, 4, y) || !c.Number(5, 2, m) || !c.Number(8, 2, d) || !ValidDate(y, m, d)) {
        return TParse::BadFormat;
    }
    out = platform::TDateTime(ToDays(y, m, d, 0, 0, 0));
    return TParse::Ok;
}

void AppendDateTime(std::string& out, platform::TDateTime value) {
    std::int64_t y;
    unsigned m, d, h, n, s;
    Decode(value, y, m, d, h, n, s);
    AppendYearMonthDay(out, y, m, d);
    out += ' ';
    Two(out, h);
    out += ':';
    Two(out, n);
    out += ':';
    Two(out, s);
}

void AppendDate(std::string& out, platform::TDateTime value) {
    std::int64_t y;
    unsigned m, d, h, n, s;
    // The clock parts are dropped, but a time that rounds up to midnight still moves the date to
    // the next day.
    Decode(value, y, m, d, h, n, s);
    AppendYearMonthDay(out, y, m, d);
}

} // namespace LumoWireDateTime
