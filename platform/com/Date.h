#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    double second = 0;
};

// A date as the OLE automation date: days since 1899-12-30, the time of day as the fraction.
class Date {
public:
    Date() = default;
    explicit Date(double value) : value_(value) {}

    double value() const { return value_; }
    bool isZero() const { return value_ == 0; }

    // Raises 5 when a field is outside its calendar range (year 100..9999).
    static Date fromParts(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
    DateParts parts() const;

    // "2024-05-06T07:08:09" (whole seconds).
    std::string toIso8601() const;
    // To the millisecond: "2024-05-06T07:08:09.250", and as toIso8601 when the seconds are whole.
    std::string toIso8601Millis() const;
    // Accepts "YYYY-MM-DD", optionally "THH:MM[:SS[.fff]]" and a zone suffix ("Z", "+01:00"),
    // which is ignored; nullopt when the text is no such date.
    static std::optional<Date> fromIso8601(std::string_view text);

    // Local wall time; read through a replaceable source so tests see a manual clock.
    static Date now();
    static Date today();
    static void setNowSource(std::function<Date()> source);
    // The source set last (empty: the system's local time).
    static const std::function<Date()>& nowSource();

    // The date part alone and the time part alone.
    Date datePart() const;
    Date timePart() const;

    friend bool operator==(const Date& a, const Date& b) { return a.value_ == b.value_; }
    friend auto operator<=>(const Date& a, const Date& b) { return a.value_ <=> b.value_; }

private:
    double value_ = 0;
};

} // namespace com
