#pragma once
// ISO-8859-1 beside the UTF-8 that texts are held in: the bytes of files whose declaration names
// ISO-8859-1, and of older files that said UTF-8 but held one byte a character.

#include <optional>
#include <string>
#include <string_view>

namespace com {

// Each byte is its own code point.
std::string latin1ToUtf8(std::string_view latin1);
// Nothing for a text with a character beyond U+00FF, which ISO-8859-1 cannot hold (or with bytes
// that are no UTF-8).
std::optional<std::string> utf8ToLatin1(std::string_view utf8);
// Bytes meant as UTF-8 that hold a stray byte or a few: each well-formed sequence as it is, each
// byte that starts none as its own code point (ISO-8859-1).
std::string utf8WithStrayLatin1(std::string_view bytes);
// Whether the bytes are well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// The bytes of the character that starts at the index (below the text's size): its well-formed
// sequence, or 1 for a byte that starts none, so a walk over any bytes moves on.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at);

} // namespace com
