/*
 * Answers questions about UTF-8 text held in string views, without copying or changing it, so a
 * trimmed view lives only as long as the caller's bytes. Word searches fold ASCII letters alone;
 * other bytes must match exactly. Counting and stepping by characters both rest on telling
 * continuation bytes from bytes that start a character.
 */
#include "DescriptionReader/detail/Text.h"

#include <algorithm>

namespace DescriptionReader::detail {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

// Continuation bytes carry the top bits 10: 0x89 masks to 0x80, while the lead byte 0xC3 masks to
// 0xC0.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Candidates for the first letter are found in either case by memchr-backed searches, each
// moved on only when passed, so a search reads the text once.
std::size_t findWord(std::string_view text, std::string_view word, std::size_t from) {
    if (from > text.size())
        return npos;
    if (word.empty())
        return from;
    const char upperFirst = upper(word[0]);
    const char lowerFirst = lower(word[0]);
    std::size_t nextUpper = text.find(upperFirst, from);
    // A first character without case would give each hit twice, so its second search is switched
    // off with npos.
    std::size_t nextLower = lowerFirst == upperFirst ? npos : text.find(lowerFirst, from);
    for (;;) {
        const std::size_t at = std::min(nextUpper, nextLower);
        // npos is the largest value, so min yields it only when both searches are exhausted.
        // Testing it first also keeps the subtraction from wrapping.
        if (at == npos || text.size() - at < word.size())
            return npos;
        if (sameLetters(text.substr(at + 1, word.size() - 1), word.substr(1)))
            return at;
        if (at == nextUpper)
            nextUpper = text.find(upperFirst, at + 1);
        else
            nextLower = text.find(lowerFirst, at + 1);
    }
}

bool beginsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && findWord(text.substr(0, word.size()), word) == 0;
}

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == npos)
        return {};
    // A last non-space must exist once a first one does. For "  ab " they are 2 and 3, which gives
    // length 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t") == npos; }

std::size_t charCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

std::size_t advanceChars(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t at = std::min(from, text.size());
    for (; count > 0 && at < text.size(); --count) {
        ++at;
        while (at < text.size() && isContinuationByte(text[at]))
            ++at;
    }
    return at;
}

bool isDecimal(std::string_view text) {
    const auto number = trimSpaces(text);
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < number.size() && isDigit(number[i]); ++i)
        ++digits;
    // Digits may be missing on one side of the point: "5." and ".5" pass, while "." and "+" fail
    // with no digits counted.
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && isDigit(number[i]); ++i)
            ++digits;
    return digits > 0 && i == number.size();
}

bool holdsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

} // namespace DescriptionReader::detail
