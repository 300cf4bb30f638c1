/*
 * Converts between calendar fields, ISO 8601 text and the OLE day number that a Date holds.
 * Reading a date starts in split, which yields whole days and a time fraction; the fraction is
 * then rounded to integer units before it is cut into fields. Building one goes the other way:
 * fields are range-checked, turned into days and a fraction, and joined by combine, which mirrors
 * split. The current time comes from one process-wide source that setNowSource replaces, and the
 * system clock serves while that source is empty.
 */
#include "com/Date.h"

#include "com/Error.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace com {

namespace {

namespace chr = std::chrono;

// Day zero of the OLE date.
constexpr chr::sys_days kOleEpoch{chr::year{1899} / 12 / 30};

// The calendar types keep the month and the day in a byte, so callers range-check them first.
chr::year_month_day calendarDate(int y, int m, int d) {
    return chr::year{y} / chr::month{static_cast<unsigned>(m)} / chr::day{static_cast<unsigned>(d)};
}

// Days since 1899-12-30 of a valid proleptic Gregorian date.
long long oleDays(int y, int m, int d) { return (chr::sys_days{calendarDate(y, m, d)} - kOleEpoch).count(); }

// The calendar date of a day number (years up to 32767 either side; the OLE range is 100..9999).
void civilFromOleDays(long long oleDay, int& y, int& m, int& d) {
    const chr::year_month_day date{kOleEpoch + chr::days{oleDay}};
    y = static_cast<int>(date.year());
    m = static_cast<int>(static_cast<unsigned>(date.month()));
    d = static_cast<int>(static_cast<unsigned>(date.day()));
}

// The order of the tests matters: month and day are known to fit before calendarDate narrows them,
// and ok() then settles the length of the month. 2023-02-29 passes the range tests and fails ok(),
// while 2024-02-29 passes both.
bool validDate(int y, int mo, int d) {
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && calendarDate(y, mo, d).ok();
}

// Seconds may carry a fraction but must stay below 60, so 59.999 passes and 60 does not. A NaN
// fails the comparisons and is refused too.
bool validParts(int y, int mo, int d, int h, int mi, double s) {
    return validDate(y, mo, d) && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s < 60;
}

// Day number and time fraction of an OLE date; before day zero the fraction counts forward
// from the (negative) day, as the format defines.
void split(double v, double& days, double& fraction) {
    // Rounding is toward zero on both sides, since the fraction's size is the time of day even for
    // negative values. -1.25 gives day -1 and fraction 0.25, which is 1899-12-29 06:00; floor
    // would give day -2.
    days = v < 0 ? std::ceil(v) : std::floor(v);
    fraction = std::fabs(v - days);
}

// The inverse of split: on a negative day the time is subtracted, so day -1 at 06:00 becomes
// -1.25. Adding it would give -0.75, which split reads as day zero at 18:00.
Date combine(double days, double fraction) { return Date(days < 0 ? days - fraction : days + fraction); }

// The static inside the function is built on first use, so a source can be installed even while
// other static objects are being initialised.
std::function<Date()>& installedNowSource() {
    static std::function<Date()> source;
    return source;
}

Date systemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The broken-down local time stops at whole seconds, so the milliseconds are taken from the
    // clock reading itself and added to the seconds below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return Date::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec + static_cast<double>(ms) / 1000.0);
}

// Reads exactly `digits` decimal digits at i, with no sign or blank allowed. i moves on only when
// it succeeds; out may hold a partial number after a failure.
bool readInt(std::string_view s, size_t& i, size_t digits, int& out) {
    if (i + digits > s.size())
        return false;
    out = 0;
    for (size_t k = 0; k < digits; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    i += digits;
    return true;
}

// "YYYY-MM-DDTHH:MM:SS" of a day number and the milliseconds into that day, with ".fff" behind
// the seconds when they are not whole.
std::string isoText(double days, long long ms) {
    // Rounding by the caller can reach a full 24 hours, which must become midnight of the next
    // day, not hour 24. The carry adds a day on negative days as well, because the time counts
    // forward there too.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        days += 1;
    }
    int y = 0, m = 0, d = 0;
    civilFromOleDays(static_cast<long long>(days), y, m, d);
    char buffer[48];
    // Integer division cuts the fields without rounding again: 25689000 ms gives hour 7, minute
    // 428 % 60 = 8 and second 25689 % 60 = 9.
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d,
                                     static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                                     static_cast<int>(ms / 1000 % 60));
    if (ms % 1000 != 0 && length > 0 && static_cast<size_t>(length) < sizeof buffer)
        std::snprintf(buffer + length, sizeof buffer - static_cast<size_t>(length), ".%03d", static_cast<int>(ms % 1000));
    return buffer;
}

} // namespace

// Checking comes first because oleDays expects a valid date. The time becomes a share of 86400
// seconds, so 06:00:00 is 21600 / 86400 = 0.25.
Date Date::fromParts(int year, int month, int day, int hour, int minute, double second) {
    if (!validParts(year, month, day, hour, minute, second))
        raise(err::InvalidProcedureCall, "Date");
    const double days = static_cast<double>(oleDays(year, month, day));
    const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return combine(days, fraction);
}

DateParts Date::parts() const {
    double days = 0, fraction = 0;
    split(value_, days, fraction);
    // Rounding once to whole milliseconds absorbs the binary error of the fraction, so a time
    // stored just under a full minute does not come out as 59.999... seconds.
    long long ms = std::llround(fraction * 86400000.0);
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        days += 1;
    }
    DateParts p;
    civilFromOleDays(static_cast<long long>(days), p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    // The second keeps its milliseconds: a remainder of 9250 ms gives 9.25.
    p.second = static_cast<double>(ms % 60000) / 1000.0;
    return p;
}

std::string Date::toIso8601() const {
    double days = 0, fraction = 0;
    split(value_, days, fraction);
    // Rounds to the nearest second before scaling to milliseconds, so isoText never adds ".fff".
    // 23:59:59.6 rounds to 86400 seconds and is printed as 00:00:00 of the next day.
    return isoText(days, std::llround(fraction * 86400.0) * 1000);
}

std::string Date::toIso8601Millis() const {
    double days = 0, fraction = 0;
    split(value_, days, fraction);
    return isoText(days, std::llround(fraction * 86400000.0));
}

// A single index walks the text from left to right, and each read is guarded by a length test, so
// a text that is cut short gives nullopt.
std::optional<Date> Date::fromIso8601(std::string_view text) {
    size_t i = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double fraction = 0;
    if (!readInt(text, i, 4, y) || i >= text.size() || text[i++] != '-' || !readInt(text, i, 2, mo) ||
        i >= text.size() || text[i++] != '-' || !readInt(text, i, 2, d))
        return std::nullopt;
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        ++i;
        if (!readInt(text, i, 2, h) || i >= text.size() || text[i++] != ':' || !readInt(text, i, 2, mi))
            return std::nullopt;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!readInt(text, i, 2, s))
                return std::nullopt;
            if (i < text.size() && text[i] == '.') {
                double scale = 0.1;
                size_t digits = 0;
                // Each digit weighs a tenth of the one before, so ".25" adds 0.2 and 0.05. The
                // number of digits is not limited, but a point without a digit is refused below.
                for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10)
                    fraction += (text[i] - '0') * scale;
                if (digits == 0)
                    return std::nullopt;
            }
        }
    }
    // A zone suffix is accepted and ignored: dates are local times.
    if (i < text.size()) {
        if (text[i] == 'Z') {
            ++i;
        } else if (text[i] == '+' || text[i] == '-') {
            // The offset digits are read just to step over them; the minutes may be left out, and
            // the colon is optional.
            int zh = 0, zm = 0;
            ++i;
            if (!readInt(text, i, 2, zh))
                return std::nullopt;
            if (i < text.size() && text[i] == ':')
                ++i;
            if (i < text.size() && !readInt(text, i, 2, zm))
                return std::nullopt;
        }
    }
    // Leftover characters make the whole text invalid. The fields are checked here so that
    // fromParts, which raises on bad ones, is reached with good values and the caller gets nullopt
    // instead of an error.
    if (i != text.size() || !validParts(y, mo, d, h, mi, s + fraction))
        return std::nullopt;
    return fromParts(y, mo, d, h, mi, s + fraction);
}

Date Date::now() {
    const auto& source = installedNowSource();
    return source ? source() : systemNow();
}

// Goes through now(), so an installed source decides the day as well.
Date Date::today() { return now().datePart(); }

void Date::setNowSource(std::function<Date()> source) { installedNowSource() = std::move(source); }

// The reference is to the live source, so a caller that wants to restore it later must take a copy
// before calling setNowSource.
const std::function<Date()>& Date::nowSource() { return installedNowSource(); }

Date Date::datePart() const {
    double days = 0, fraction = 0;
    split(value_, days, fraction);
    return Date(days);
}

Date Date::timePart() const {
    double days = 0, fraction = 0;
    split(value_, days, fraction);
    // The result is not negative even for a date before day zero: -1.25 gives 0.25, that is 06:00
    // on day zero.
    return Date(fraction);
}

} // namespace com
