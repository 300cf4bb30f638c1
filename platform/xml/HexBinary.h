#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// Binary values as "bin.hex" attributes carry them: two hexadecimal digits per byte, written
// upper case without separators; no bytes is the empty text.
std::string hexEncode(std::span<const uint8_t> bytes);
// Reads digits of either case, with blanks around the whole text only (as xs:hexBinary
// collapses them); nullopt for an odd number of digits or any other character.
std::optional<std::vector<uint8_t>> hexDecode(std::string_view text);

} // namespace xml
