#pragma once
// The character set of a HART text field, one for its reading and its writing, so that a text read
// goes back byte for byte: ISO Latin-1 for the long tag, the device's 8-bit code page
// (Windows-1252) for every other text.

#include <optional>
#include <string>
#include <string_view>

namespace PandevDtm::detail {

enum class CharacterSet { Latin1, Windows1252 };

CharacterSet characterSetOf(std::string_view fieldName);
// "ISO Latin-1" or "Windows-1252".
const char* characterSetName(CharacterSet set);
// The text of a field's codes, one character a byte; NUL bytes are left out.
std::string textOfCodes(std::string_view codes, CharacterSet set);
// The code of one character; none when the set has none for it.
std::optional<char> codeOf(std::string_view character, CharacterSet set);

} // namespace PandevDtm::detail
