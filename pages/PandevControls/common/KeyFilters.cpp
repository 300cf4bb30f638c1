#include "PandevControls/common/KeyFilters.h"

#include "com/Conversions.h"
#include "com/Strings.h"

#include <string>

namespace PandevControls {

namespace {

constexpr int16_t kKeyFiltersBackspace = 8;
constexpr int16_t kCtrlC = 3;
constexpr int16_t kCtrlV = 22;
constexpr int16_t kCtrlX = 24;
constexpr int16_t kCaseOffset = 'a' - 'A';

// A digit by the platform's numeric test of its one-character text.
bool IsDigitKey(int16_t key) {
    if (key < 0 || key > 127)
        return false;
    return com::IsNumeric(com::Variant(std::string(1, static_cast<char>(key))));
}

} // namespace

bool IsPrintableUpperKey(int16_t key) { return key >= 32 && key <= 95; }

bool IsLowerCaseLetter(int16_t key) { return key >= 'a' && key <= 'z'; }

bool IsBackspaceKey(int16_t key) { return key == kKeyFiltersBackspace; }

bool IsClipboardKey(int16_t key) { return key == kCtrlC || key == kCtrlV || key == kCtrlX; }

bool IsEditingKey(int16_t key) { return IsBackspaceKey(key) || IsClipboardKey(key); }

bool IsNumericKey(int16_t key) { return IsDigitKey(key) || (key >= '+' && key <= '.') || key == 'e' || key == 'E'; }

void FilterUpperKey(int16_t& key) {
    if (IsLowerCaseLetter(key))
        key = static_cast<int16_t>(key - kCaseOffset);
    if (!IsPrintableUpperKey(key) && !IsEditingKey(key))
        key = 0;
}

void FilterDigitKey(int16_t& key) {
    if (!IsDigitKey(key) && !IsEditingKey(key))
        key = 0;
}

void FilterNumericKey(int16_t& key) {
    if (!IsNumericKey(key) && !IsEditingKey(key))
        key = 0;
}

} // namespace PandevControls

namespace PandevControls {

namespace {

// Halfway between the largest single and 2^128: a number below it, with however many digits,
// rounds to a single (3.4028235e38 is the largest single itself).
constexpr double kBeyondSingles = 3.4028235677973366e38;
constexpr double kSingleMinPositive = 1.401298e-45;

// A character without an ANSI code fails every rule: it would reach the device as "?".
template <class Rule>
bool everyAnsiCharacter(std::string_view text, Rule rule) {
    const std::string ansi = com::utf8ToAnsi(text);
    if (com::ansiToUtf8(ansi) != text)
        return false;
    for (const char c : ansi)
        if (!rule(static_cast<int16_t>(static_cast<unsigned char>(c))))
            return false;
    return true;
}

} // namespace

bool IsNumericText(std::string_view text) { return everyAnsiCharacter(text, IsNumericKey); }

bool IsOutsideSingleRange(double x) {
    return x >= kBeyondSingles || x <= -kBeyondSingles || (x != 0 && x > -kSingleMinPositive && x < kSingleMinPositive);
}

bool IsPrintableUpperText(std::string_view text) { return everyAnsiCharacter(text, IsPrintableUpperKey); }

} // namespace PandevControls
