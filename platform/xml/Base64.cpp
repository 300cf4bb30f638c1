/*
 * Converts bytes to Base64 text and back with tables built at compile time. Encoding sizes the
 * output once and fills it two characters at a time, while decoding collects six bits per
 * character and emits a byte whenever eight are there. Malformed text gives nullopt, never a
 * partial result.
 */
#include "xml/Base64.h"

#include <array>
#include <cstring>

namespace xml {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> table{};
    // Zero is the value of 'A', so -1 marks the bytes outside the alphabet.
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kDecode = decodeTable();

// The two characters of every 12 bits, so three bytes take two look-ups instead of four.
constexpr std::array<char, 2 * 4096> pairTable() {
    std::array<char, 2 * 4096> table{};
    for (int i = 0; i < 4096; ++i) {
        table[2 * i] = kAlphabet[i >> 6];
        table[2 * i + 1] = kAlphabet[i & 63];
    }
    return table;
}

constexpr auto kPairs = pairTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}

void appendBase64(std::string& text, std::span<const uint8_t> bytes) {
    // Written into its place: a data set of many kilobytes is encoded at every save.
    const std::size_t start = text.size();
    // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8. The '='
    // fill is already the padding, and the tail below leaves it wherever it writes nothing.
    text.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* next = text.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        // For the bytes 4D 61 6E, v >> 12 is 4D6 hex or 1238, which pairTable split into 19 and
        // 22, 'T' and 'W'; the low half gives 'F' and 'u'.
        std::memcpy(next, &kPairs[2 * (v >> 12)], 2);
        std::memcpy(next + 2, &kPairs[2 * (v & 0xFFF)], 2);
        next += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        next[0] = kAlphabet[(v >> 18) & 63];
        next[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2)
            next[2] = kAlphabet[(v >> 6) & 63];
    }
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    int symbols = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int8_t value = kDecode[static_cast<uint8_t>(c)];
        if (value < 0 || padding > 0) // an unknown character, or data after the padding
            return std::nullopt;
        ++symbols;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(accumulator >> bits));
            // Only the bits not yet emitted are kept, so the last symbol's spare bits are left for
            // the final check: "TQ==" leaves 0, while "TR==" leaves 1 and is refused.
            accumulator &= (1u << bits) - 1;
        }
    }
    if (symbols % 4 != 0 || padding > 2)
        return std::nullopt;
    // Unused low bits of the last symbol must be zero in canonical Base64.
    if (accumulator != 0)
        return std::nullopt;
    return out;
}

} // namespace xml
