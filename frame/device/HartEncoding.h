#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

using HartBytes = std::vector<uint8_t>;

// A calendar date as HART carries it: day, month, and the year counted from 1900 in one byte.
struct HartDate {
    int day = 1;
    int month = 1;
    int year = 1900;

    friend bool operator==(const HartDate&, const HartDate&) = default;
};

// The encodings of HART data fields, as the simulated device writes and reads them: integers
// and floats most significant byte first (floats in IEEE 754 single precision), packed ASCII
// as four 6-bit characters in three bytes, Latin-1 text padded with NUL bytes, the date as
// day, month, year - 1900, and the time of day as a count of 1/32 ms.
//
// The device has its own encoders, so that a fault in the DTM's packing or decoding shows up as
// a mismatch at the device instead of cancelling out. A reader past the end of the data raises
// nothing: callers check the length first.
class HartEncoding {
public:
    // Ticks of the HART time of day per millisecond, and in a whole day.
    static constexpr uint32_t kTicksPerMs = 32;
    static constexpr uint32_t kTicksPerDay = 24u * 3600u * 1000u * kTicksPerMs;

    // width is 1 to 4 bytes; higher bits of value are dropped.
    static void putUnsigned(HartBytes& out, uint32_t value, int width);
    static uint32_t unsignedAt(std::span<const uint8_t> data, std::size_t pos, int width);

    static void putFloat(HartBytes& out, float value);
    static float floatAt(std::span<const uint8_t> data, std::size_t pos);

    // Writes bytes (a multiple of 3) holding the text blank-padded: lower-case letters as capitals,
    // any character outside the packed set (0x20 to 0x5F) as "?".
    static void putPackedAscii(HartBytes& out, std::string_view text, std::size_t bytes);
    // The bytes / 3 * 4 characters of the field, trailing blanks included.
    static std::string packedAsciiAt(std::span<const uint8_t> data, std::size_t pos, std::size_t bytes);

    // Writes the text (UTF-8, as profiles hold it) one byte a character, as a device holds it: a
    // character beyond Latin-1 (or a byte that starts no character) as "?"; cut after whole
    // characters or padded with NUL bytes to the field length.
    static void putLatin1(HartBytes& out, std::string_view text, std::size_t bytes);
    // The field's characters up to its first NUL, as UTF-8.
    static std::string latin1At(std::span<const uint8_t> data, std::size_t pos, std::size_t bytes);

    static void putDate(HartBytes& out, const HartDate& date);
    static HartDate dateAt(std::span<const uint8_t> data, std::size_t pos);
    // A date the calendar has, in the years one byte can carry (1900 to 2155).
    static bool isValidDate(const HartDate& date);

    // The bytes as hexadecimal text, two upper-case digits a byte, with the separator between
    // bytes ("" for none: the form of a document's byte array).
    static std::string hexText(std::span<const uint8_t> bytes, std::string_view separator = {});
    // Hexadecimal text without separators, digits of either case, two a byte; nothing when the
    // text is no such text.
    static std::optional<HartBytes> fromHexText(std::string_view text);
};

} // namespace frame
