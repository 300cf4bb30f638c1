#include "core/hart/detail/FieldCharacterSet.h"

#include "com/Strings.h"
#include "com/TextEncodings.h"

#include <cstdio>

namespace PandevDtm::detail {

namespace {

constexpr std::string_view kLongTag = "LONG_TAG";
// The control pictures U+2400 to U+241F in UTF-8: these two bytes, then 0x80 plus the code.
constexpr unsigned char kPictureLead = 0xE2;
constexpr unsigned char kPictureSecond = 0x90;
constexpr unsigned char kContinuation = 0x80;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
// C1 controls in UTF-8: this lead byte, then the code itself (0x80 to 0x9F).
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kFirstAfterC1 = 0xA0;

// A C0 code that XML 1.0 cannot hold, so that a stored data set holding it would not open again.
bool isUnstorableControl(unsigned char code) {
    return code < kFirstPrintable && code != '\t' && code != '\n' && code != '\r';
}

// U+2400 to U+241F, the pictures of the C0 codes.
bool isControlPicture(std::string_view character) {
    return character.size() == 3 && static_cast<unsigned char>(character[0]) == kPictureLead &&
           static_cast<unsigned char>(character[1]) == kPictureSecond &&
           static_cast<unsigned char>(character[2]) >= kContinuation &&
           static_cast<unsigned char>(character[2]) < kContinuation + kFirstPrintable;
}

std::string codePageText(std::string_view codes, CharacterSet set) {
    return set == CharacterSet::Latin1 ? com::latin1ToUtf8(codes) : com::ansiToUtf8(codes);
}

std::string codeName(unsigned code) {
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", code);
    return name;
}

} // namespace

CharacterSet characterSetOf(std::string_view fieldName) {
    return fieldName == kLongTag ? CharacterSet::Latin1 : CharacterSet::Windows1252;
}

const char* characterSetName(CharacterSet set) {
    return set == CharacterSet::Latin1 ? "ISO Latin-1" : "Windows-1252";
}

std::string textOfCodes(std::string_view codes, CharacterSet set) {
    std::string text;
    text.reserve(codes.size() * 2);
    // Runs of ordinary codes go through the code page's conversion at once.
    std::size_t runStart = 0;
    // The padding's NULs are no characters; a NUL before the text's last character is one.
    const std::size_t end = codes.find_last_not_of(std::string_view("\0 ", 2)) + 1;
    const auto endRun = [&](std::size_t at) {
        if (at > runStart)
            text += codePageText(codes.substr(runStart, at - runStart), set);
        runStart = at + 1;
    };
    for (std::size_t at = 0; at < codes.size(); ++at) {
        const auto code = static_cast<unsigned char>(codes[at]);
        if (code == 0 && at >= end) {
            endRun(at);
        } else if (isUnstorableControl(code)) {
            endRun(at);
            text += static_cast<char>(kPictureLead);
            text += static_cast<char>(kPictureSecond);
            text += static_cast<char>(kContinuation + code);
        }
    }
    endRun(codes.size());
    return text;
}

std::optional<char> codeOf(std::string_view character, CharacterSet set, TextSource source) {
    if (isControlPicture(character)) {
        // Typed, the picture is the symbol, which no code page of a device holds.
        if (source == TextSource::Entered)
            return std::nullopt;
        return static_cast<char>(static_cast<unsigned char>(character[2]) - kContinuation);
    }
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

std::string characterName(std::string_view character) {
    if (character.empty())
        return "\"\"";
    const auto first = static_cast<unsigned char>(character.front());
    if (character.size() == 1 && (first < kFirstPrintable || first >= kDelete))
        return codeName(first);
    if (character.size() == 2 && first == kC1Lead && static_cast<unsigned char>(character[1]) < kFirstAfterC1)
        return codeName(static_cast<unsigned char>(character[1]));
    if (isControlPicture(character))
        return codeName(0x2400u + static_cast<unsigned char>(character[2]) - kContinuation);
    return "\"" + std::string(character) + "\"";
}

std::string textShownByCode(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = com::utf8CharacterLength(text, at);
        const std::string_view character = text.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character.front());
        const auto second = length > 1 ? static_cast<unsigned char>(character[1]) : 0u;
        const auto last = static_cast<unsigned char>(character.back());
        if (length == 1 && (isUnstorableControl(first) || first == kDelete))
            shown += codeName(first);
        else if (length == 2 && first == kC1Lead && second < kFirstAfterC1)
            shown += codeName(second);
        else if (length == 3 && first == kPictureLead && second == kPictureSecond && last < kContinuation + kFirstPrintable)
            shown += codeName(static_cast<unsigned>(last - kContinuation));
        else
            shown += character;
    }
    return shown;
}

} // namespace PandevDtm::detail
