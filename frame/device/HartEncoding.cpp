/*
 * Converts between values and the byte fields of HART frames, and between bytes and hex text.
 * Writers append to the caller's buffer, while the readers that take a position do not check it,
 * so the caller must first make sure the field fits. Floats and packed text go through the
 * unsigned integer pair, which alone fixes the byte order, high byte first.
 */
#include "frame/device/HartEncoding.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace frame {

namespace {

constexpr char kBlank = ' ';
constexpr char kUnpackable = '?';

// The 6-bit code of a character of the packed set; lower-case letters count as capitals.
uint8_t packedCode(char c) {
    auto code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z')
        code = static_cast<unsigned char>(code - 'a' + 'A');
    if (code < 0x20 || code > 0x5F)
        code = static_cast<unsigned char>(kUnpackable);
    // Dropping the top two bits turns 'A' (0x41) into 0x01 and leaves '0' (0x30) as it is;
    // packedChar reverses this.
    return code & 0x3F;
}

// The character of a 6-bit code: codes below 0x20 stand for 0x40 to 0x5F.
char packedChar(uint8_t code) {
    return static_cast<char>(code < 0x20 ? code + 0x40 : code);
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, as it indexes the table; isValidDate checks that first.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

void HartEncoding::putUnsigned(HartBytes& out, uint32_t value, int width) {
    // Width 2 writes 0x1234 as 12 34. Higher bytes that do not fit are dropped silently, and width
    // may be at most 4.
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t HartEncoding::unsignedAt(std::span<const uint8_t> data, std::size_t pos, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[pos + static_cast<std::size_t>(i)];
    return value;
}

void HartEncoding::putFloat(HartBytes& out, float value) {
    // The bit pattern is sent, not a converted number: 1.0 becomes 3F 80 00 00.
    putUnsigned(out, std::bit_cast<uint32_t>(value), 4);
}

float HartEncoding::floatAt(std::span<const uint8_t> data, std::size_t pos) {
    return std::bit_cast<float>(unsignedAt(data, pos, 4));
}

void HartEncoding::putPackedAscii(HartBytes& out, std::string_view text, std::size_t bytes) {
    // Three bytes hold four characters, so a 6-byte field takes 8. Longer text is cut and shorter
    // text is filled with blanks.
    const std::size_t characters = bytes / 3 * 4;
    for (std::size_t group = 0; group < characters; group += 4) {
        uint32_t bits = 0;
        // "AB" gives the codes 01 02 20 20, which pack into the bytes 04 28 20.
        for (std::size_t i = group; i < group + 4; ++i)
            bits = (bits << 6) | packedCode(i < text.size() ? text[i] : kBlank);
        putUnsigned(out, bits, 3);
    }
}

std::string HartEncoding::packedAsciiAt(std::span<const uint8_t> data, std::size_t pos, std::size_t bytes) {
    std::string text;
    text.reserve(bytes / 3 * 4);
    // Only whole groups of three bytes are read, and the padding blanks stay in the result.
    for (std::size_t group = pos; group + 3 <= pos + bytes; group += 3) {
        const uint32_t bits = unsignedAt(data, group, 3);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += packedChar(static_cast<uint8_t>((bits >> shift) & 0x3F));
    }
    return text;
}

void HartEncoding::putLatin1(HartBytes& out, std::string_view text, std::size_t bytes) {
    // Counts bytes written, while at counts UTF-8 bytes read; the two drift apart after the first
    // multi-byte character.
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size() && used < bytes; ++used) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // Zero marks a byte that cannot start a character, such as a stray continuation byte.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        bool whole = length != 0 && at + length <= text.size();
        uint32_t point = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            whole = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (length == 1)
            out.push_back(lead);
        else
            out.push_back(whole && point >= 0x80 && point <= 0xFF ? static_cast<uint8_t>(point) : kUnpackable);
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still found.
        at += whole ? length : 1;
    }
    // Text that fills the field leaves no terminating zero, so latin1At also stops at the field's
    // end.
    out.insert(out.end(), bytes - used, 0);
}

std::string HartEncoding::latin1At(std::span<const uint8_t> data, std::size_t pos, std::size_t bytes) {
    const auto field = data.subspan(pos, bytes);
    const auto end = std::find(field.begin(), field.end(), 0);
    std::string text;
    for (auto it = field.begin(); it != end; ++it) {
        if (*it < 0x80) {
            text += static_cast<char>(*it);
        } else {
            // Code points from 0x80 up need two UTF-8 bytes: 0xE9 becomes C3 A9.
            text += static_cast<char>(0xC0 | (*it >> 6));
            text += static_cast<char>(0x80 | (*it & 0x3F));
        }
    }
    return text;
}

void HartEncoding::putDate(HartBytes& out, const HartDate& date) {
    out.push_back(static_cast<uint8_t>(date.day));
    out.push_back(static_cast<uint8_t>(date.month));
    // One byte holds the years 1900 to 2155, so 2024 is sent as 124; other years would wrap.
    out.push_back(static_cast<uint8_t>(date.year - 1900));
}

HartDate HartEncoding::dateAt(std::span<const uint8_t> data, std::size_t pos) {
    // Nothing is checked here: three zero bytes read as day 0, month 0 of 1900, which isValidDate
    // rejects.
    return {data[pos], data[pos + 1], 1900 + data[pos + 2]};
}

bool HartEncoding::isValidDate(const HartDate& date) {
    if (date.year < 1900 || date.year > 1900 + 255 || date.month < 1 || date.month > 12)
        return false;
    return date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

std::string HartEncoding::hexText(std::span<const uint8_t> bytes, std::string_view separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * (2 + separator.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += separator;
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<HartBytes> HartEncoding::fromHexText(std::string_view text) {
    // Separators are not accepted, and empty text gives an empty result rather than nullopt.
    if (text.size() % 2 != 0)
        return std::nullopt;
    HartBytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const char* pair = text.data() + i;
        uint8_t byte = 0;
        const auto [end, error] = std::from_chars(pair, pair + 2, byte, 16);
        // from_chars stops at the first non-digit without an error, so for "1G" only the end
        // pointer shows that the pair is bad.
        if (error != std::errc() || end != pair + 2)
            return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

} // namespace frame
