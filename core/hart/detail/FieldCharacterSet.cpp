#include "core/hart/detail/FieldCharacterSet.h"

#include "com/Strings.h"
#include "com/TextEncodings.h"

namespace PandevDtm::detail {

namespace {

constexpr std::string_view kLongTag = "LONG_TAG";

} // namespace

CharacterSet characterSetOf(std::string_view fieldName) {
    return fieldName == kLongTag ? CharacterSet::Latin1 : CharacterSet::Windows1252;
}

const char* characterSetName(CharacterSet set) {
    return set == CharacterSet::Latin1 ? "ISO Latin-1" : "Windows-1252";
}

std::string textOfCodes(std::string_view codes, CharacterSet set) {
    std::string kept;
    kept.reserve(codes.size());
    for (const char code : codes)
        if (code != '\0')
            kept += code;
    return set == CharacterSet::Latin1 ? com::latin1ToUtf8(kept) : com::ansiToUtf8(kept);
}

std::optional<char> codeOf(std::string_view character, CharacterSet set) {
    if (set == CharacterSet::Latin1) {
        if (const auto code = com::utf8ToLatin1(character); code && code->size() == 1)
            return code->front();
        return std::nullopt;
    }
    // A code page without the character answers "?", which reads back as another text.
    if (const std::string code = com::utf8ToAnsi(character); code.size() == 1 && com::ansiToUtf8(code) == character)
        return code.front();
    return std::nullopt;
}

} // namespace PandevDtm::detail
