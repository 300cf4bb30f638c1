#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace com {

// Texts are UTF-8. Positions and lengths count characters (code points), 1-based as in VB.
enum class CompareMode { Binary, Text };

// Trim removes spaces only, as VB does.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Case mapping of ASCII, Latin-1 and Latin Extended-A letters.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
long Len(std::string_view s);

// Position of needle at or after `start` (1-based), 0 when absent; an empty needle gives start.
// start < 1 raises 5.
long InStr(long start, std::string_view haystack, std::string_view needle,
           CompareMode mode = CompareMode::Binary);
long InStr(std::string_view haystack, std::string_view needle, CompareMode mode = CompareMode::Binary);
// Last position of needle (searching backwards from `start`, -1 = the end), 0 when absent.
long InStrRev(std::string_view haystack, std::string_view needle, long start = -1,
              CompareMode mode = CompareMode::Binary);
// start < 1 or length < -1 raise 5; length -1 means "to the end".
std::string Mid(std::string_view s, long start, long length = -1);
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);
// Replaces up to `count` occurrences (-1 all) in the text from `start` on; the result starts at `start`.
std::string Replace(std::string_view expression, std::string_view find, std::string_view replacement,
                    long start = 1, long count = -1, CompareMode mode = CompareMode::Binary);
// An empty expression gives no elements; an empty delimiter gives the whole text.
std::vector<std::string> Split(std::string_view expression, std::string_view delimiter = " ", long limit = -1,
                               CompareMode mode = CompareMode::Binary);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");
// Pieces joined into one text, its size reserved first. A text begun as a temporary from a short
// constant (`std::string(kName) + ...`) makes g++ 12 warn of writing past the temporary's inline
// buffer when the appends are inlined; this builds the same text without that temporary.
std::string concat(std::initializer_list<std::string_view> parts);
std::string String(long count, char32_t character);
std::string Space(long count);
long StrComp(std::string_view a, std::string_view b, CompareMode mode = CompareMode::Binary);

// Comparison without regard to case (ASCII, Latin-1, Latin Extended-A).
bool equalsNoCase(std::string_view a, std::string_view b);
int compareNoCase(std::string_view a, std::string_view b);
// The case-folded form used for keys (lower case).
std::string foldCase(std::string_view s);

// 8-bit text in Windows-1252 to and from UTF-8; characters without an ANSI byte become "?".
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);
// UTF-16LE bytes to and from UTF-8 (no byte order mark is written or expected; an odd last
// byte is dropped, unpaired surrogates become U+FFFD).
std::string utf16leToUtf8(std::span<const uint8_t> bytes);
std::vector<uint8_t> utf8ToUtf16le(std::string_view utf8);

// Chr and Asc on code points (AscW/ChrW).
std::string ChrW(char32_t codePoint);
long AscW(std::string_view s); // raises 5 for an empty text

} // namespace com
