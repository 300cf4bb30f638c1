#pragma once
// Text helpers of the description reader over views of UTF-8 text: searches that keep to the
// text they are given, so reading a description stays linear in its length.

#include <cstddef>
#include <string_view>

namespace DescriptionReader::detail {

constexpr std::size_t npos = std::string_view::npos;

// The byte offset of the first occurrence of an ASCII word at or after `from`, letter case
// ignored; npos when absent.
std::size_t findWord(std::string_view text, std::string_view word, std::size_t from = 0);
inline bool holdsWord(std::string_view text, std::string_view word) { return findWord(text, word) != npos; }
bool beginsWithWord(std::string_view text, std::string_view word);

// Without the spaces at both ends (tabs stay, as the description's trim keeps them).
std::string_view trimSpaces(std::string_view text);
// Only spaces and tabs, or empty.
bool isBlank(std::string_view text);

// Characters (code points) of UTF-8 text.
std::size_t charCount(std::string_view text);
// The byte offset `count` characters on from `from`, at most the end of the text.
std::size_t advanceChars(std::string_view text, std::size_t from, std::size_t count);

// A decimal number as the description writes one: blanks around, an optional sign, digits
// and an optional fraction after ".".
bool isDecimal(std::string_view text);

// Whether the text holds a character that XML 1.0 admits in no document (a control character
// other than tab, line feed and carriage return).
bool holdsControlCharacter(std::string_view text);

} // namespace DescriptionReader::detail
