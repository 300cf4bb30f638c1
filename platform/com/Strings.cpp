/*
 * Implements VB-style text functions over UTF-8 that count in code points but search in bytes. The
 * position functions turn a character position into a byte offset with byteOffset, let the
 * standard library search, and turn the hit back with charCount. Text mode searches folded copies
 * while the results are cut from the original text, which works only because case mapping leaves
 * byte lengths unchanged. The encoding conversions are built on decode and encode, with U+FFFD
 * standing for malformed input. No state is kept between calls.
 */
#include "com/Strings.h"

#include "com/Error.h"

#include <algorithm>
#include <array>

namespace com {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point at s[i] and advances i; a malformed sequence yields U+FFFD for its first byte.
char32_t decode(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    // The lead byte gives the number of continuation bytes and the top bits of the code point. C3
    // A9 sets extra to 1 and cp to 3; the loop below shifts in 0x29 to make 0xE9.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A continuation byte, or a byte from F8 up, cannot begin a character.
        ++i;
        return Replacement;
    }
    // The last byte needed sits at i + extra, so that index must be below the size. The loop below
    // relies on this and does not test for the end.
    if (i + extra >= s.size()) {
        ++i;
        return Replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(n)) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a possible start of its own.
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    // Smallest code point that needs each sequence length, indexed by extra. This rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += extra + 1;
    return cp;
}

// Appends cp in one to four bytes, chosen by its size. The value is not checked here: a surrogate
// would come out as three bytes, which is why ChrW refuses those first.
void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Letter case of ASCII, Latin-1 and Latin Extended-A. Every mapping keeps the UTF-8 length,
// so byte offsets in a folded text are those of the original.
char32_t toLower(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    // In these runs a capital is even and its small letter is the next code point, so setting the
    // low bit turns 0x100 into 0x101 and leaves 0x101 alone. 0x138 and 0x149 belong to no pair and
    // fall outside the ranges.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    // Here the parity is reversed and capitals are odd: 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    // The small letter of this one lies back in Latin-1; both forms take two bytes, so the length
    // still holds.
    if (c == 0x178)
        return 0xFF;
    return c;
}

char32_t toUpper(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // The range starts above 0xDF, which has no capital in these blocks, and skips the division
    // sign 0xF7. It ends before 0xFF, whose capital is not 0x20 lower.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

template <class Map>
std::string mapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(map(c));
            ++i;
        } else {
            const size_t start = i;
            const char32_t cp = decode(s, i);
            // A real U+FFFD in the text occupies three bytes, so an advance of a single byte marks
            // a malformed one. Writing U+FFFD for it would turn one byte into three and shift the
            // offsets that the searches depend on.
            if (cp == Replacement && i == start + 1)
                out += s[start]; // keep bytes that are no UTF-8 as they are
            else
                encode(out, map(cp));
        }
    }
    return out;
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Byte offset of the character at 0-based index `chars` (s.size() when past the end).
size_t byteOffset(std::string_view s, long chars) {
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        // The first byte is stepped over untested, so each turn advances; the inner loop then
        // passes its continuation bytes. For "éa" and one character the result is 2.
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
            ++i;
        --chars;
    }
    return i;
}

// Counts the characters that begin within the first `bytes` bytes by ignoring continuation bytes.
// A match at byte offset pos thus has the 1-based position charCount(s, pos) + 1.
long charCount(std::string_view s, size_t bytes) {
    long n = 0;
    for (size_t i = 0; i < bytes && i < s.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(s[i])))
            ++n;
    return n;
}

// The result views either s itself or `storage`, so the caller must keep both alive while using
// it, and needs a separate storage string for each text. Binary mode makes no copy.
std::string_view prepared(std::string_view s, CompareMode mode, std::string& storage) {
    if (mode == CompareMode::Binary)
        return s;
    storage = foldCase(s);
    return storage;
}

// Windows-1252 bytes 0x80..0x9F; the five bytes without a character map to the C1 code point.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string LTrim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Some character other than a space exists by now, so this search cannot fail.
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::string UCase(std::string_view s) { return mapCase(s, toUpper); }
std::string LCase(std::string_view s) { return mapCase(s, toLower); }
std::string foldCase(std::string_view s) { return mapCase(s, toLower); }

long Len(std::string_view s) { return charCount(s, s.size()); }

long InStr(long start, std::string_view haystack, std::string_view needle, CompareMode mode) {
    if (start < 1)
        raise(err::InvalidProcedureCall, "InStr");
    const long length = Len(haystack);
    // An empty needle also matches just past the last character: with "abc", start 4 gives 4 and
    // start 5 gives 0.
    if (needle.empty())
        return start <= length + 1 ? start : 0;
    if (start > length)
        return 0;
    std::string h, n;
    const auto hay = prepared(haystack, mode, h);
    const auto need = prepared(needle, mode, n);
    // The offset is taken in the folded text, where it equals that of the original. Searching "éa"
    // for "a" from 2 starts at byte 2, hits there, and counts one character before it, giving 2.
    const auto pos = hay.find(need, byteOffset(hay, start - 1));
    return pos == std::string_view::npos ? 0 : charCount(hay, pos) + 1;
}

long InStr(std::string_view haystack, std::string_view needle, CompareMode mode) {
    return InStr(1, haystack, needle, mode);
}

long InStrRev(std::string_view haystack, std::string_view needle, long start, CompareMode mode) {
    if (start == 0 || start < -1)
        raise(err::InvalidProcedureCall, "InStrRev");
    const long length = Len(haystack);
    if (start == -1)
        start = length;
    if (needle.empty())
        return start <= length ? start : 0;
    if (start > length)
        return 0;
    std::string h, n;
    // Cutting the text after `start` characters means the whole match must end by then, not merely
    // begin. For "abcabc", "bc" and start 5 the search sees "abcab" and answers 2.
    const auto hay = prepared(haystack, mode, h).substr(0, byteOffset(haystack, start));
    const auto need = prepared(needle, mode, n);
    const auto pos = hay.rfind(need);
    return pos == std::string_view::npos ? 0 : charCount(hay, pos) + 1;
}

std::string Mid(std::string_view s, long start, long length) {
    if (start < 1 || length < -1)
        raise(err::InvalidProcedureCall, "Mid");
    // A start past the end gives s.size(), for which substr returns an empty text rather than
    // throwing.
    const size_t from = byteOffset(s, start - 1);
    if (length == -1)
        return std::string(s.substr(from));
    // The length is measured in characters from `from` on. Mid("héllo", 2, 2) has from 1, the next
    // two characters take three bytes, so to is 4 and the result is "él".
    const size_t to = from + byteOffset(s.substr(from), length);
    return std::string(s.substr(from, to - from));
}

std::string Left(std::string_view s, long length) {
    if (length < 0)
        raise(err::InvalidProcedureCall, "Left");
    return std::string(s.substr(0, byteOffset(s, length)));
}

std::string Right(std::string_view s, long length) {
    if (length < 0)
        raise(err::InvalidProcedureCall, "Right");
    const long total = Len(s);
    // Taking the whole text when length reaches the total keeps total - length from going
    // negative.
    return length >= total ? std::string(s) : std::string(s.substr(byteOffset(s, total - length)));
}

std::string Replace(std::string_view expression, std::string_view find, std::string_view replacement, long start,
                    long count, CompareMode mode) {
    if (start < 1 || count < -1)
        raise(err::InvalidProcedureCall, "Replace");
    const auto text = expression.substr(byteOffset(expression, start - 1));
    // An empty search text must leave here: it would match at the same offset again and again
    // without moving `from`.
    if (find.empty() || count == 0)
        return std::string(text);
    std::string t, f;
    const auto hay = prepared(text, mode, t);
    const auto need = prepared(find, mode, f);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (long done = 0; count == -1 || done < count; ++done) {
        const auto pos = hay.find(need, from);
        if (pos == std::string_view::npos)
            break;
        out.append(text.substr(from, pos - from));
        out.append(replacement);
        // Continues behind the match in the source, so inserted text is not searched again and
        // matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
        from = pos + need.size();
    }
    out.append(text.substr(from));
    return out;
}

std::vector<std::string> Split(std::string_view expression, std::string_view delimiter, long limit,
                               CompareMode mode) {
    if (limit < -1)
        raise(err::InvalidProcedureCall, "Split");
    std::vector<std::string> parts;
    if (expression.empty() || limit == 0)
        return parts;
    // Handled ahead of the loop, where an empty delimiter would match without advancing.
    if (delimiter.empty()) {
        parts.emplace_back(expression);
        return parts;
    }
    std::string e, d;
    const auto hay = prepared(expression, mode, e);
    const auto need = prepared(delimiter, mode, d);
    size_t from = 0;
    // Stops one short of the limit because the remainder becomes the last element: "a,b,c" with
    // limit 2 gives "a" and "b,c".
    while (limit == -1 || static_cast<long>(parts.size()) < limit - 1) {
        const auto pos = hay.find(need, from);
        if (pos == std::string_view::npos)
            break;
        parts.emplace_back(expression.substr(from, pos - from));
        from = pos + need.size();
    }
    // Runs even when nothing is left, so a text ending in the delimiter yields an empty last
    // element.
    parts.emplace_back(expression.substr(from));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(delimiter);
        out.append(parts[i]);
    }
    return out;
}

std::string concat(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view part : parts)
        out.append(part);
    return out;
}

std::string String(long count, char32_t character) {
    if (count < 0)
        raise(err::InvalidProcedureCall, "String");
    // Encoded once and then repeated; count is in characters, so the byte size is count times that
    // of one.
    std::string one;
    encode(one, character);
    std::string out;
    out.reserve(one.size() * static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        out += one;
    return out;
}

std::string Space(long count) { return String(count, U' '); }

long StrComp(std::string_view a, std::string_view b, CompareMode mode) {
    // Binary order is by unsigned bytes, which for well-formed UTF-8 is also code point order. The
    // sign alone is passed on, as -1, 0 or 1.
    const int c = mode == CompareMode::Text ? compareNoCase(a, b) : a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Folding preserves byte length, so texts of different sizes cannot be equal.
    if (a.size() != b.size())
        return false;
    // Plain ASCII is compared in place, which spares the two folded copies made below.
    if (isAscii(a) && isAscii(b)) {
        for (size_t i = 0; i < a.size(); ++i)
            if (toLower(static_cast<unsigned char>(a[i])) != toLower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    return foldCase(a) == foldCase(b);
}

int compareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Each text has its own index, since two differing characters may take different numbers
        // of bytes.
        const char32_t x = toLower(decode(a, i));
        const char32_t y = toLower(decode(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal, so the text with characters left over sorts last.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            encode(out, Cp1252High[c - 0x80]);
        else
            encode(out, c);
    }
    return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decode(utf8, i);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The position in the table gives the byte: 0x2014 is at index 23, so it becomes 0x97.
        const auto it = std::find(Cp1252High.begin(), Cp1252High.end(), static_cast<char16_t>(cp));
        // The cast above drops high bits, so 0x120AC would be found as 0x20AC; the range test
        // turns it into "?" instead.
        out += (cp <= 0xFFFF && it != Cp1252High.end()) ? static_cast<char>(0x80 + (it - Cp1252High.begin())) : '?';
    }
    return out;
}

std::string utf16leToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t k) { return static_cast<char32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    for (size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        // A high surrogate counts only with a low one right behind it. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and the extra ++k consumes the second unit.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                encode(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        encode(out, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : u);
    }
    return out;
}

std::vector<uint8_t> utf8ToUtf16le(std::string_view utf8) {
    std::vector<uint8_t> out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char32_t u) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decode(utf8, i);
        // Above the 16-bit range, the offset from 0x10000 is split into two ten-bit halves:
        // 0x1F600 leaves 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            // decode does not return surrogates, so this unit cannot be mistaken for half of a
            // pair.
            put(cp);
        }
    }
    return out;
}

std::string ChrW(char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        raise(err::InvalidProcedureCall, "ChrW");
    std::string out;
    encode(out, codePoint);
    return out;
}

long AscW(std::string_view s) {
    if (s.empty())
        raise(err::InvalidProcedureCall, "AscW");
    size_t i = 0;
    // A malformed first byte gives 65533, the number of U+FFFD.
    return static_cast<long>(decode(s, i));
}

} // namespace com
