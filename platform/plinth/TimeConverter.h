#pragma once
// The HART time of day and 16-bit integers in the data bytes of a request or a response: the
// time of day counts 1/32 ms since midnight in four bytes, most significant first. Fields as
// ByteConverter takes them: a field that leaves the array raises 9.

#include "com/Object.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plinth {

class TimeConverter : public com::Object {
public:
    using Bytes = std::vector<uint8_t>;

    // A time of day as its fields: the milliseconds of the second, then hours, minutes and
    // seconds.
    struct TimeOfDay {
        int16_t milliseconds = 0;
        int16_t hours = 0;
        int16_t minutes = 0;
        int16_t seconds = 0;
    };

    void WriteInt16(Bytes& bytes, int32_t position, int16_t value) const;
    int16_t ReadInt16(const Bytes& bytes, int32_t position) const;

    // A text "h:m:s" (hours 0 to 23, minutes and seconds 0 to 59, leading zeros as they come);
    // any other text raises 13.
    void WriteTime(Bytes& bytes, int32_t position, std::string_view text) const;
    // The fields of the time the four bytes count; a count beyond one day gives hours of 24 and more.
    TimeOfDay ReadTime(const Bytes& bytes, int32_t position) const;
    // The time of day the four bytes count as the fraction of a day a date holds, to the tick
    // (1/32 ms); WriteTimeOfDay packs it back into the same four bytes. A count beyond one day
    // reads as more than one.
    double ReadTimeOfDay(const Bytes& bytes, int32_t position) const;
    // The fraction of a day to the nearest tick; one that does not fit the four bytes (below 0,
    // or more than the count holds) raises 6.
    void WriteTimeOfDay(Bytes& bytes, int32_t position, double dayFraction) const;
};

} // namespace plinth
