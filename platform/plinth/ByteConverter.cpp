/*
 * Converts values to and from the bytes of a field in an array the caller owns; the class adds no
 * data of its own, so calls need no order. Every reader and writer has check confirm the field
 * before it touches a byte, and a writer that can refuse a value does so before storing the first
 * byte, so an error leaves the array as it was. Numbers then go through detail::writeBigEndian and
 * detail::readBigEndian, packed text through a small bit accumulator, and dates byte by byte.
 * SingleAsDouble and SingleBits carry the bit patterns behind ReadSingle and WriteSingle.
 */
#include "plinth/ByteConverter.h"

#include "plinth/detail/FieldBytes.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace plinth {

namespace {

constexpr std::string_view kByteConverterSource = "ByteConverter";
constexpr int32_t kBitsPerCharacter = 6;
constexpr uint8_t kFirstPacked = 0x20;
constexpr uint8_t kLastPacked = 0x5F;

// Has to come before any bytes[...] in a method, as the vector's operator[] tests no bounds
// itself.
void check(const ByteConverter::Bytes& bytes, int32_t position, int32_t length) {
    detail::checkField(bytes.size(), position, length, kByteConverterSource);
}

// Never returns, which callers rely on: WriteSingle dereferences its optional right after the test
// that leads here.
[[noreturn]] void overflow(const std::string& what) { com::raise(com::err::Overflow, std::string(kByteConverterSource), what); }

// The 6-bit code of a character of the packed set (0x20 to 0x5F).
uint8_t packedCode(uint8_t character) { return character & 0x3F; }

// The text's characters, upper-cased; a character outside the packed set, or more characters than
// the field holds (blanks aside, which the field's padding gives back), is refused: replaced or
// cut, the device would hold another text than the one written.
std::string packableCharacters(std::string_view text, int32_t count) {
    // Upper-casing comes before the range test, as lower-case letters lie above 0x5F: "a" is 0x61
    // and would be refused, "A" is 0x41 and passes.
    const std::string upper = com::UCase(text);
    std::string characters;
    characters.reserve(upper.size());
    for (size_t i = 0; i < upper.size();) {
        // Steps by whole UTF-8 characters, so one of several bytes is refused as a unit and quoted
        // intact in the message.
        const size_t length = com::utf8CharacterLength(upper, i);
        const std::string_view character = std::string_view(upper).substr(i, length);
        i += length;
        const auto code = static_cast<uint8_t>(character.front());
        if (character.size() != 1 || code < kFirstPacked || code > kLastPacked)
            overflow("The character \"" + std::string(character) +
                     "\" is not in packed ASCII (blank to \"_\", letters of either case).");
        characters += character;
    }
    // For an empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so such
    // a text fits any field. "ABCD" with two blanks behind it counts 4 and fits three bytes; the
    // blanks stay in the result, but the caller reads no further than its own count.
    const size_t used = characters.find_last_not_of(' ') + 1;
    if (static_cast<int32_t>(used) > count)
        overflow("The text \"" + std::string(text) + "\" has " + std::to_string(characters.size()) +
                 " characters; its field holds " + std::to_string(count) + ".");
    return characters;
}

// The character of a 6-bit code: 0 to 31 stand for "@" to "_", 32 to 63 for blank to "?".
char unpackedCharacter(uint32_t code) { return static_cast<char>(code < 0x20 ? code + 0x40 : code); }

// Rounds down to whole characters: 3 bytes hold 4, and 4 bytes hold 5, with two bits left over.
int32_t packedCharacters(int32_t length) { return length * 4 / 3; }

// Rounds up to whole bytes: 4 characters are 24 bits and take 3 bytes, 5 are 30 bits and take 4.
int32_t bytesForCharacters(int32_t characters) { return (characters * kBitsPerCharacter + 7) / 8; }

// The shortest text that reads back to the same single, so a value read from a device and
// written back unchanged sends the device's own bytes; seven digits would not.
std::string shortestText(float value, char decimalSeparator) {
    // The shortest form of a single fits well within 32 characters, so the error code is not
    // looked at. to_chars writes no terminating zero, hence the text is built up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // to_chars ignores the locale and writes a point, so the separator is put in afterwards.
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

// Where a single's fields lie in its 32 bits and a double's in its 64.
constexpr uint32_t kSingleSign = 0x80000000u;
constexpr uint32_t kSingleExponent = 0x7F800000u;
// The top fraction bit, which marks a NaN as quiet.
constexpr uint32_t kSingleQuietBit = 0x00400000u;
constexpr uint64_t kDoubleExponent = 0x7FF0000000000000ull;
// A single's 23 fraction bits are the top ones of a double's 52.
constexpr int kFractionShift = 52 - 23;

// The range test settles impossible months and days cheaply. What passes is left to
// Date::fromParts, and an error raised there and caught by trap means the parts are no calendar
// date.
bool isCalendarDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return !com::trap([&] { com::Date::fromParts(year, month, day); });
}

} // namespace

std::string ByteConverter::SpecialNumberText(SpecialNumber which, char decimalSeparator) {
    const bool negative = which == SpecialNumber::NegativeQuietNaN || which == SpecialNumber::NegativeInfinity;
    const bool infinity = which == SpecialNumber::Infinity || which == SpecialNumber::NegativeInfinity;
    std::string text = negative ? "-1" : "1";
    text += decimalSeparator;
    text += infinity ? "#INF" : "#QNAN";
    return text;
}

void ByteConverter::WritePackedAscii(Bytes& bytes, int32_t position, std::string_view text, int32_t length) const {
    check(bytes, position, length);
    const int32_t count = packedCharacters(length);
    const std::string characters = packableCharacters(text, count);
    // Bits go out most significant first, through a small accumulator.
    uint32_t pending = 0;
    int32_t pendingBits = 0;
    int32_t index = position;
    // "ABCD" has the codes 1, 2, 3 and 4, in bits 000001 000010 000011 000100, and goes out as 04
    // 20 C4. Positions past the end of the text are filled with blanks.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t character =
            static_cast<size_t>(i) < characters.size() ? static_cast<uint8_t>(characters[i]) : ' ';
        pending = pending << kBitsPerCharacter | packedCode(character);
        pendingBits += kBitsPerCharacter;
        // At most 12 bits are pending here, and fewer than 8 remain afterwards. Bits already sent
        // stay in the upper part of pending; the cast to uint8_t cuts them off.
        while (pendingBits >= 8) {
            pendingBits -= 8;
            bytes[static_cast<size_t>(index++)] = static_cast<uint8_t>(pending >> pendingBits);
        }
    }
    // Needed when length is no multiple of 3: 4 bytes take 5 characters, 30 bits, so the last byte
    // gets the remaining 6 at its top and two zero bits below.
    if (pendingBits > 0 && index < position + length)
        bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(pending << (8 - pendingBits));
}

std::string ByteConverter::ReadPackedAscii(const Bytes& bytes, int32_t position, int32_t characters) const {
    // Tested before anything is derived from the count: for -1 bytesForCharacters would give 0,
    // and the cast for reserve an enormous size.
    if (characters < 0)
        com::raise(com::err::InvalidProcedureCall, std::string(kByteConverterSource));
    check(bytes, position, bytesForCharacters(characters));
    std::string text;
    text.reserve(static_cast<size_t>(characters));
    uint32_t pending = 0;
    int32_t pendingBits = 0;
    int32_t index = position;
    while (static_cast<int32_t>(text.size()) < characters) {
        // A byte is fetched only when fewer than 6 bits remain, so index never runs past the bytes
        // that were checked. The mask sheds spent bits; at most 12 are in use at a time. From 04
        // 20 C4 the first byte yields code 1, "A", and leaves two bits for the next character.
        if (pendingBits < kBitsPerCharacter) {
            pending = (pending << 8 | bytes[static_cast<size_t>(index++)]) & 0xFFFF;
            pendingBits += 8;
        }
        pendingBits -= kBitsPerCharacter;
        text += unpackedCharacter(pending >> pendingBits & 0x3F);
    }
    return text;
}

void ByteConverter::WriteFloat(Bytes& bytes, int32_t position, float value) const {
    check(bytes, position, 4);
    // The bit pattern is copied, not the value converted: 1.0 goes out as 3F 80 00 00, and NaNs
    // and infinities are written like any number.
    detail::writeBigEndian(bytes, position, std::bit_cast<uint32_t>(value), 4);
}

std::string ByteConverter::ReadFloat(const Bytes& bytes, int32_t position) const {
    check(bytes, position, 4);
    const float value = std::bit_cast<float>(static_cast<uint32_t>(detail::readBigEndian(bytes, position, 4)));
    const char separator = com::decimalSeparator();
    // A NaN compares false with everything, so its sign has to come from signbit; for an infinity
    // value < 0 is enough.
    if (std::isnan(value))
        return SpecialNumberText(std::signbit(value) ? SpecialNumber::NegativeQuietNaN : SpecialNumber::QuietNaN,
                                 separator);
    if (std::isinf(value))
        return SpecialNumberText(value < 0 ? SpecialNumber::NegativeInfinity : SpecialNumber::Infinity, separator);
    return shortestText(value, separator);
}

double ByteConverter::ReadSingle(const Bytes& bytes, int32_t position) const {
    check(bytes, position, 4);
    return SingleAsDouble(static_cast<uint32_t>(detail::readBigEndian(bytes, position, 4)));
}

void ByteConverter::WriteSingle(Bytes& bytes, int32_t position, double value) const {
    check(bytes, position, 4);
    const auto bits = SingleBits(value);
    if (!bits)
        overflow(com::CStr(com::Variant(value)) + " does not fit a single");
    detail::writeBigEndian(bytes, position, *bits, 4);
}

double ByteConverter::SingleAsDouble(uint32_t bits) {
    const float single = std::bit_cast<float>(bits);
    if (!std::isnan(single))
        return single; // exact
    // Built by hand: the conversion would set the quiet bit of a signalling NaN such as 7FA00000.
    const uint64_t sign = static_cast<uint64_t>(bits & kSingleSign) << 32;
    // With 7FA00000 the fraction 200000 moves up 29 bits and the result is 7FF4000000000000: still
    // signalling, with the payload in the top bits where SingleBits looks for it.
    const uint64_t fraction = static_cast<uint64_t>(bits & ~(kSingleSign | kSingleExponent)) << kFractionShift;
    return std::bit_cast<double>(sign | kDoubleExponent | fraction);
}

std::optional<uint32_t> ByteConverter::SingleBits(double value) {
    if (std::isnan(value)) {
        const auto bits = std::bit_cast<uint64_t>(value);
        const auto sign = static_cast<uint32_t>(bits >> 32) & kSingleSign;
        // Undoes the shift of SingleAsDouble, so 7FF4000000000000 gives 200000 again. Payload bits
        // below the top 23 are lost.
        auto fraction = static_cast<uint32_t>((bits & ~kDoubleExponent & ~(1ull << 63)) >> kFractionShift);
        // A payload only in the bits a single lacks would read as an infinity.
        if (fraction == 0)
            fraction = kSingleQuietBit;
        return sign | kSingleExponent | fraction;
    }
    // Handled ahead of the range test, which would otherwise take an infinity for a number that is
    // too large.
    if (std::isinf(value))
        return std::bit_cast<uint32_t>(static_cast<float>(value));
    // Halfway between the largest single and 2^128 a finite number no longer rounds to a single.
    constexpr double kBeyondSingles = 3.4028235677973366e38;
    // The limit itself is excluded, as the tie would round up to 2^128. Anything between the
    // largest single and the limit still rounds down to 7F7FFFFF.
    if (std::fabs(value) >= kBeyondSingles)
        return std::nullopt;
    // A number too small for a normal single is no error: it becomes a subnormal or a zero of the
    // same sign.
    return std::bit_cast<uint32_t>(static_cast<float>(value));
}

void ByteConverter::WriteInt16(Bytes& bytes, int32_t position, int16_t value) const {
    check(bytes, position, 2);
    // The cast to uint16_t keeps the two's complement pattern in 16 bits: -2 is written as FF FE.
    detail::writeBigEndian(bytes, position, static_cast<uint16_t>(value), 2);
}

void ByteConverter::WriteInt24(Bytes& bytes, int32_t position, int32_t value) const {
    check(bytes, position, 3);
    if (value < 0 || value > 0xFFFFFF)
        overflow(std::to_string(value) + " does not fit three bytes");
    detail::writeBigEndian(bytes, position, static_cast<uint64_t>(value), 3);
}

int32_t ByteConverter::ReadInt24(const Bytes& bytes, int32_t position) const {
    check(bytes, position, 3);
    // Three bytes always fit and no sign is extended: FF FF FF reads as 16777215, not -1.
    return static_cast<int32_t>(detail::readBigEndian(bytes, position, 3));
}

void ByteConverter::WriteUnsigned(Bytes& bytes, int32_t position, double value, int32_t length) const {
    check(bytes, position, length);
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. The range is tested on the rounded
    // number: for one byte 255.5 becomes 256 and is refused, while -0.5 becomes zero and is
    // accepted.
    const double whole = com::roundHalfEven(value);
    const int32_t valueBytes = std::min<int32_t>(length, 8);
    // 2^(8 * valueBytes), exact in a double.
    const double limit = std::ldexp(1.0, 8 * valueBytes);
    // Written as a negated condition so that a NaN, which fails both comparisons, is refused too.
    // The cast to uint64_t below is defined only for numbers that pass.
    if (!(whole >= 0 && whole < limit))
        overflow(com::CStr(com::Variant(value)) + " does not fit " + std::to_string(length) + " bytes");
    detail::writeBigEndian(bytes, position, static_cast<uint64_t>(whole), length);
}

uint64_t ByteConverter::ReadUnsigned(const Bytes& bytes, int32_t position, int32_t length) const {
    check(bytes, position, length);
    // The number of bytes ahead of the last 8: for a field of 10 the first 2 must be zero, for 8
    // or fewer there are none to test.
    const int32_t leading = std::max<int32_t>(0, length - 8);
    for (int32_t index = position; index < position + leading; ++index) {
        if (bytes[static_cast<size_t>(index)] != 0)
            overflow("A number of " + std::to_string(length) + " bytes");
    }
    return detail::readBigEndian(bytes, position + leading, length - leading);
}

void ByteConverter::WriteDate(Bytes& bytes, int32_t position, int32_t packedDate) const {
    check(bytes, position, 3);
    if (packedDate < 0 || packedDate > 0xFFFFFF)
        overflow("The date number " + std::to_string(packedDate) + " does not fit three bytes");
    // The lowest byte goes first here, unlike the other numbers: 15 March 2024 is 124 * 65536 + 3
    // * 256 + 15 = 8127247, written as 0F 03 7C. Only the size of the number is tested, not
    // whether it names a real day.
    bytes[static_cast<size_t>(position)] = static_cast<uint8_t>(packedDate & 0xFF);
    bytes[static_cast<size_t>(position) + 1] = static_cast<uint8_t>(packedDate >> 8 & 0xFF);
    bytes[static_cast<size_t>(position) + 2] = static_cast<uint8_t>(packedDate >> 16 & 0xFF);
}

std::string ByteConverter::ReadDate(const Bytes& bytes, int32_t position, int32_t option) const {
    if (option != 0)
        com::raise(com::err::InvalidProcedureCall, std::string(kByteConverterSource),
                   "Unknown date option " + std::to_string(option));
    check(bytes, position, 3);
    const int day = bytes[static_cast<size_t>(position)];
    const int month = bytes[static_cast<size_t>(position) + 1];
    // A single byte limits the year to 1900 through 2155.
    const int year = bytes[static_cast<size_t>(position) + 2] + 1900;
    char text[24];
    // 0F 03 7C reads as "2024-03-15"; 1F 02 7C, a 31 February, takes the other form, "31- 2-
    // 2024".
    if (isCalendarDate(year, month, day))
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(text, sizeof text, "%2d-%2d- %4d", day, month, year);
    return text;
}

} // namespace plinth
