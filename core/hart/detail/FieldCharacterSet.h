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
// The text of a field's codes, one character a byte, every byte kept but the NUL bytes of the
// padding that ends the field (its last run of NULs and blanks). A control code that a stored
// data set could not hold (C0 other than tab, line feed and carriage return; a NUL inside the
// text) is held as its control picture (U+2400 and up); a byte the code page has no character for
// is held as the code point of its code.
std::string textOfCodes(std::string_view codes, CharacterSet set);
// Whose text a character is in: a text read from the device holds a control code as its picture,
// which stands for the code; a text someone entered holds the picture as the symbol typed.
enum class TextSource { Entered, Read };
// The code of one character; none when the set has none for it.
std::optional<char> codeOf(std::string_view character, CharacterSet set, TextSource source = TextSource::Entered);
// The character as a message names it: one without a glyph (a control code, a control picture) by
// its code point, "U+2401"; any other quoted, "\"A\"".
std::string characterName(std::string_view character);
// The text as the user reads it: each code without a character (C0, DEL, C1, and the control
// pictures textOfCodes holds C0 codes as) named by its code, "U+0081"; every other character as it is.
std::string textShownByCode(std::string_view text);

} // namespace PandevDtm::detail
