/*
 * Converts between Latin-1 and UTF-8 and checks UTF-8 strictly. The functions that read UTF-8 step
 * through it with sequenceLength and differ in what they do when it answers 0: refuse the text,
 * count a single byte, or take the byte as Latin-1. Nothing is kept between calls.
 */
#include "com/TextEncodings.h"

#include <cstdint>

namespace com {

namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at i; 0 when there is none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 would exceed 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto n = static_cast<unsigned char>(s[i + k]);
        if (!isContinuationByte(n))
            return 0;
        cp = (cp << 6) | (n & 0x3F);
    }
    // Indexed by total length, so E0 80 80, which decodes to 0, fails against 0x800.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // The top two bits go into the lead byte and the other six follow: E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = sequenceLength(utf8, i);
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (length == 1) {
            out += utf8[i];
        } else if (length == 2 && c <= 0xC3) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            return std::nullopt;
        }
        i += length;
    }
    return out;
}

// `at` must be below the text's size. Malformed input answers 1, so a caller stepping by the
// result always moves on.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
    const std::size_t length = sequenceLength(text, at);
    return length == 0 ? 1 : length;
}

std::string utf8WithStrayLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            // One byte at a time, so a valid sequence right after a stray byte is still
            // recognised.
            out += latin1ToUtf8(bytes.substr(i, 1));
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

// An empty text is valid.
bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace com
