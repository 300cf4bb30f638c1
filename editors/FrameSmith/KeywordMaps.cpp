/*
 * Translates between the enumerated values of a command definition document and their keywords, in
 * both directions. Data types are searched in a list of value and keyword pairs, with the
 * undefined value and byte handled in code. Command and response-code types use the position in a
 * small array as the value itself, through two shared templates. Unknown input never raises an
 * error: it falls back to byte for data types, and to 0 or empty text for the other two.
 */
#include "FrameSmith/KeywordMaps.h"

#include "com/Strings.h"

#include <array>
#include <utility>

namespace FrameSmith {

namespace {

using PandevCommand::Fdt_dataType;

// Values 0 and 1 are left out on purpose: both conversion functions deal with them outside the
// search.
constexpr std::array<std::pair<int32_t, std::string_view>, 18> kDataTypeKeywords = {{
    {2, "float"},        {3, "double"},      {4, "int"},          {5, "unsigned"},  {6, "enumerator"},
    {7, "bitEnumerator"}, {8, "index"},      {9, "ascii"},        {10, "packedAscii"}, {11, "password"},
    {12, "bitString"},   {13, "hexString"},  {14, "date"},        {15, "time"},     {16, "dateAndTime"},
    {17, "duration"},    {18, "binary"},     {19, "structured"},
}};
// The position is the value, so "write" at index 2 means 2. Reordering or inserting entries
// changes what is stored and shown.
constexpr std::array<std::string_view, 4> kCommandTypeKeywords = {"", "read", "write", "action"};
constexpr std::array<std::string_view, 4> kResponseCodeTypeKeywords = {"", "error", "warning", "ok"};

// The position of the keyword in the table, 0 for any other text (the empty entry included).
template <size_t N>
int32_t positionOf(const std::array<std::string_view, N>& keywords, std::string_view text) {
    // Starts at 1 because entry 0 stands for no type and is also the result when nothing matches.
    for (size_t i = 1; i < N; ++i)
        if (keywords[i] == text)
            return static_cast<int32_t>(i);
    return 0;
}

template <size_t N>
std::string keywordAt(const std::array<std::string_view, N>& keywords, int32_t value) {
    // The negative test must precede the cast, which would turn -1 into a huge index. With four
    // entries, 4 is also refused and gives empty text.
    if (value < 0 || static_cast<size_t>(value) >= N)
        return {};
    return std::string(keywords[static_cast<size_t>(value)]);
}

} // namespace

Fdt_dataType DataTypeFromKeyword(std::string_view text) {
    // Only this conversion trims, so " float " gives 2 and a text of blanks counts as empty.
    const std::string trimmed = com::Trim(text);
    if (trimmed.empty())
        return PandevCommand::fdt_dataType_Ndef;
    for (const auto& [value, keyword] : kDataTypeKeywords)
        if (keyword == trimmed)
            return static_cast<Fdt_dataType>(value);
    return PandevCommand::fdt_byte;
}

std::string DataTypeKeyword(Fdt_dataType value) {
    if (value == PandevCommand::fdt_dataType_Ndef)
        return {};
    for (const auto& [code, keyword] : kDataTypeKeywords)
        if (code == static_cast<int32_t>(value))
            return std::string(keyword);
    // The fallback loses information: a value of 25 shows as "byte", and reading that text back
    // gives 1.
    return "byte";
}

PandevCommand::Fdt_commandType CommandTypeFromKeyword(std::string_view text) {
    return static_cast<PandevCommand::Fdt_commandType>(positionOf(kCommandTypeKeywords, text));
}

std::string CommandTypeKeyword(PandevCommand::Fdt_commandType value) { return keywordAt(kCommandTypeKeywords, value); }

PandevCommand::Fdt_responseCodeType ResponseCodeTypeFromKeyword(std::string_view text) {
    // The pick list's " " entry matches no keyword and so becomes 0, which is shown again as "".
    return static_cast<PandevCommand::Fdt_responseCodeType>(positionOf(kResponseCodeTypeKeywords, text));
}

std::string ResponseCodeTypeKeyword(PandevCommand::Fdt_responseCodeType value) {
    return keywordAt(kResponseCodeTypeKeywords, value);
}

} // namespace FrameSmith
