// The key filters of page fields: which codes pass, which are changed and which are dropped.
#include "PandevControls/common/KeyFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace PandevControls {
namespace {

TEST(KeyFiltersTest, PrintableUpperKeysAreBlankToUnderscore) {
    const struct {
        int16_t key;
        bool printable;
    } cases[] = {{31, false}, {32, true}, {'A', true}, {95, true}, {96, false}, {97, false}, {'{', false},
                 {126, false}, {-65, false}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IsPrintableUpperKey(c.key), c.printable);
    }
}

TEST(KeyFiltersTest, EachFilterKeepsChangesOrDropsTheKey) {
    using Filter = void (*)(int16_t&);
    const struct {
        const char* filter;
        Filter apply;
        int16_t key;
        int16_t result;
    } cases[] = {
        {"upper", FilterUpperKey, 'a', 'A'},   {"upper", FilterUpperKey, 'Z', 'Z'},
        {"upper", FilterUpperKey, '{', 0},     {"upper", FilterUpperKey, 96, 0},
        {"upper", FilterUpperKey, 8, 8},       {"upper", FilterUpperKey, 22, 22},
        {"upper", FilterUpperKey, 13, 0},      {"digit", FilterDigitKey, '7', '7'},
        {"digit", FilterDigitKey, 'a', 0},     {"digit", FilterDigitKey, '-', 0},
        {"digit", FilterDigitKey, 3, 3},       {"numeric", FilterNumericKey, '-', '-'},
        {"numeric", FilterNumericKey, ',', ','}, {"numeric", FilterNumericKey, 'E', 'E'},
        {"numeric", FilterNumericKey, 'e', 'e'}, {"numeric", FilterNumericKey, '/', 0},
        {"numeric", FilterNumericKey, 'x', 0}, {"numeric", FilterNumericKey, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.key));
        int16_t key = c.key;
        c.apply(key);
        EXPECT_EQ(key, c.result);
    }
}

TEST(KeyFiltersTest, TextChecksOfNumbersRangesAndPackedAscii) {
    for (const auto& [text, numeric] : std::vector<std::pair<std::string, bool>>{
             {"1.5e-3", true}, {"1,5", true}, {"", true}, {"0x1", false}, {"-2", true}, {"1\xce\xa9", false},
             // A device may send these; a user cannot type them.
             {"NaN", false}, {"inf", false}, {"-inf", false}})
        EXPECT_EQ(IsNumericText(text), numeric) << text;
    for (const auto& [x, outside] : std::vector<std::pair<double, bool>>{
             {1e-46, true}, {3.5e38, true}, {-3.5e38, true}, {0, false}, {1.5e-45, false}, {3.4e38, false},
             // The largest single itself, written with its eight digits, and the first number
             // that no longer rounds to it.
             {3.4028235e38, false}, {-3.4028235e38, false}, {3.4028235677973366e38, true}})
        EXPECT_EQ(IsOutsideSingleRange(x), outside) << x;
    for (const auto& [text, printable] : std::vector<std::pair<std::string, bool>>{
             {"ABC_ 1", true}, {"", true}, {"abc", false}, {"A{", false}, {"\xc3\xa9", false},
             {"\xce\xa9", false}}) // Ω has no ANSI code: it would be packed as "?"
        EXPECT_EQ(IsPrintableUpperText(text), printable) << text;
}

} // namespace
} // namespace PandevControls
