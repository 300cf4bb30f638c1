#include "DescriptionReader/detail/Text.h"

#include <algorithm>

namespace DescriptionReader::detail {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::size_t findWord(std::string_view text, std::string_view word, std::size_t from) {
    if (from > text.size())
        return npos;
    const auto same = [](char a, char b) { return upper(a) == upper(b); };
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), word.begin(), word.end(), same);
    return it == text.end() && !word.empty() ? npos : static_cast<std::size_t>(it - text.begin());
}

bool beginsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && findWord(text.substr(0, word.size()), word) == 0;
}

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t") == npos; }

std::size_t charCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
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
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && isDigit(number[i]); ++i)
            ++digits;
    return digits > 0 && i == number.size();
}

} // namespace DescriptionReader::detail
