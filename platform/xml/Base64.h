#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// Base64 as XML writes binary values (RFC 4648 alphabet, padded, no line breaks).
std::string base64Encode(std::span<const uint8_t> bytes);
// The same, appended to a text in place (the bytes must not lie in that text).
void appendBase64(std::string& text, std::span<const uint8_t> bytes);
// White space between the characters is skipped; nullopt for any other malformed text.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

} // namespace xml
