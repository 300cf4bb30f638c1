/*
 * Packs and unpacks values at a given position in a caller's byte array, keeping no state between
 * calls. Each public method first checks that its field fits, so the unchecked byte routines never
 * index outside the array. Times pass through a tick count, either split into whole fields or
 * scaled to a fraction of a day. A failed check or conversion raises before a byte is written.
 */
#include "plinth/TimeConverter.h"

#include "plinth/detail/FieldBytes.h"

#include "com/Error.h"

#include <charconv>
#include <cmath>
#include <string>

namespace plinth {

namespace {

constexpr std::string_view kTimeConverterSource = "TimeConverter";
constexpr uint64_t kTicksPerMillisecond = 32;
// Comes to 2,764,800,000 ticks, so a full day fits in four bytes, with room up to about 1.55 days.
constexpr double kTicksPerDay = 86400000.0 * kTicksPerMillisecond;
constexpr double kLargestCount = 4294967295.0;

void checkTimeField(const TimeConverter::Bytes& bytes, int32_t position, int32_t length) {
    detail::checkField(bytes.size(), position, length, kTimeConverterSource);
}

// The number at the start of the text, at most the limit; what follows it is left in the text.
bool readField(std::string_view& text, int limit, int& value) {
    // Parsing stops at the first non-digit and fails on empty text or a leading space. It does
    // accept a minus sign, hence the test for negative values.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || value < 0 || value > limit)
        return false;
    text.remove_prefix(static_cast<size_t>(result.ptr - text.data()));
    return true;
}

bool readSeparator(std::string_view& text) {
    if (text.empty() || text.front() != ':')
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

void TimeConverter::WriteInt16(Bytes& bytes, int32_t position, int16_t value) const {
    checkTimeField(bytes, position, 2);
    detail::writeBigEndian(bytes, position, static_cast<uint16_t>(value), 2);
}

int16_t TimeConverter::ReadInt16(const Bytes& bytes, int32_t position) const {
    checkTimeField(bytes, position, 2);
    // Going through the unsigned type restores the sign: FF FE reads as 65534 and becomes -2.
    return static_cast<int16_t>(static_cast<uint16_t>(detail::readBigEndian(bytes, position, 2)));
}

void TimeConverter::WriteTime(Bytes& bytes, int32_t position, std::string_view text) const {
    checkTimeField(bytes, position, 4);
    std::string_view rest = text;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // The order of the tests is the grammar, since each step consumes its part of the text. The
    // final emptiness test rejects trailing characters, as in "1:02:03x".
    if (!readField(rest, 23, hours) || !readSeparator(rest) || !readField(rest, 59, minutes) || !readSeparator(rest) ||
        !readField(rest, 59, seconds) || !rest.empty())
        com::raise(com::err::TypeMismatch, std::string(kTimeConverterSource), "'" + std::string(text) + "' is no time of day");
    // The ull factors make the arithmetic 64-bit. "1:02:03" gives 3,723,000 ms, stored as
    // 119,136,000 ticks.
    const uint64_t milliseconds = ((hours * 60ull + minutes) * 60ull + seconds) * 1000ull;
    detail::writeBigEndian(bytes, position, milliseconds * kTicksPerMillisecond, 4);
}

TimeConverter::TimeOfDay TimeConverter::ReadTime(const Bytes& bytes, int32_t position) const {
    checkTimeField(bytes, position, 4);
    // Integer division drops any part of a millisecond, so a count of 31 reads as 0 ms.
    const uint64_t milliseconds = detail::readBigEndian(bytes, position, 4) / kTicksPerMillisecond;
    TimeOfDay time;
    time.milliseconds = static_cast<int16_t>(milliseconds % 1000);
    time.seconds = static_cast<int16_t>(milliseconds / 1000 % 60);
    time.minutes = static_cast<int16_t>(milliseconds / 60000 % 60);
    // Hours take no remainder; the largest count gives 37, well within int16_t.
    time.hours = static_cast<int16_t>(milliseconds / 3600000);
    return time;
}

double TimeConverter::ReadTimeOfDay(const Bytes& bytes, int32_t position) const {
    checkTimeField(bytes, position, 4);
    return static_cast<double>(detail::readBigEndian(bytes, position, 4)) / kTicksPerDay;
}

void TimeConverter::WriteTimeOfDay(Bytes& bytes, int32_t position, double dayFraction) const {
    checkTimeField(bytes, position, 4);
    // Rounding absorbs the floating-point error of the division in ReadTimeOfDay, so a count
    // survives the round trip.
    const double ticks = std::round(dayFraction * kTicksPerDay);
    // Written as a negated range so that NaN, which fails both comparisons, is caught too. It must
    // precede the cast, which is undefined for values out of range.
    if (!(ticks >= 0 && ticks <= kLargestCount))
        com::raise(com::err::Overflow, std::string(kTimeConverterSource), "A time of day beyond the four bytes");
    detail::writeBigEndian(bytes, position, static_cast<uint64_t>(ticks), 4);
}

} // namespace plinth
