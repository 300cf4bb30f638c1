// The one way a value is shown: its origin and the value give the text; a value without an
// origin, a NaN and an infinity never show as numbers.
#include "core/device/ShownValue.h"

#include "com/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace PandevDtm::test {
namespace {

TEST(ShownValue, AValueShowsItselfOnlyWithAnOriginAndAsANumber) {
    const ValueOrigin none{};
    const ValueOrigin read{ValueOrigin::Read, fdt::fdt_float, 4};
    const ValueOrigin entered{ValueOrigin::Entered, fdt::fdt_ascii, 8};
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        com::Variant value;
        ValueOrigin origin;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a number never read", 0.0, none, "-/-"},
        {"a code never read", int16_t{0}, none, "-/-"},
        {"a text never read", std::string("FT-7"), none, "-/-"},
        {"a number read", 1.25, read, "1.25"},
        {"a whole number read", int32_t{90211}, read, "90211"},
        {"a number entered", 0.0, entered, "0"},
        {"a text read", std::string("FT-7"), read, "FT-7"},
        {"a text ending in NAN is a text", std::string("BANAN"), read, "BANAN"},
        {"NaN", std::nan(""), read, "-/-"},
        {"plus infinity", kInfinity, read, ">>>"},
        {"minus infinity", -kInfinity, read, "<<<"},
        // A number the device sent is a number, whatever it happens to be.
        {"a read -8888.11111111", -8888.11111111, read, "-8888.11111111"},
        {"a read single -6666.111", static_cast<float>(-6666.11111111), read, "-6666.111"},
        {"a single NaN", std::numeric_limits<float>::quiet_NaN(), read, "-/-"},
        {"the special value text", std::string(">>>"), read, ">>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownValueText(c.value, c.origin), c.shown);
        // The format sees only a value to show.
        const bool placeholder = c.shown == "-/-" || c.shown == ">>>" || c.shown == "<<<";
        EXPECT_EQ(ShownValueText(c.value, c.origin, [](const com::Variant&) { return std::string("formatted"); }),
                  placeholder ? c.shown : "formatted");
        EXPECT_EQ(PlaceholderOf(c.value, c.origin).has_value(), placeholder);
    }
}

TEST(ShownValue, APageGetsANumberOnlyWhereNoPlaceholderIsShown) {
    const ValueOrigin read{ValueOrigin::Read, fdt::fdt_float, 4};
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        ShownValue value;
        std::string text;
        std::optional<double> number;
    };
    const std::vector<Case> cases = {
        {"read", {12.5, read}, "12.5", 12.5},
        {"never read", {0.0, {}}, "-/-", std::nullopt},
        {"NaN", {std::nan(""), read}, "-/-", std::nullopt},
        {"plus infinity", {kInfinity, read}, ">>>", std::nullopt},
        {"minus infinity", {-kInfinity, read}, "<<<", std::nullopt},
        {"a text", {std::string("FT-7"), read}, "FT-7", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.text(), c.text);
        EXPECT_EQ(c.value.number(), c.number);
        EXPECT_EQ(c.value.code().has_value(), c.number.has_value());
    }
}

TEST(ShownValue, AComputedTextIsThePlaceholderOfAnInputWithoutANumber) {
    const ValueOrigin read{ValueOrigin::Read, fdt::fdt_float, 4};
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const auto sum = [](const std::vector<double>& numbers) { return std::to_string(static_cast<int>(numbers[0] + numbers[1])); };
    struct Case {
        const char* what;
        ShownValue first;
        ShownValue second;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"both read", {4.0, read}, {16.0, read}, "20"},
        {"one never read", {4.0, read}, {16.0, {}}, "-/-"},
        {"an infinity and a NaN", {kInfinity, read}, {std::nan(""), read}, "-/-"},
        {"plus infinity", {kInfinity, read}, {16.0, read}, ">>>"},
        {"minus infinity", {4.0, read}, {-kInfinity, read}, "<<<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputedText({c.first, c.second}, sum), c.text);
    }
}

// A code without a character (C0, DEL, C1, a NUL held inside a text as its picture) shows by its
// code wherever a value is shown, through a page's own format too: printed as it is, it would be
// invisible or move the text around it.
TEST(ShownValue, ACodeWithoutACharacterShowsByItsCodeWhateverFormatsTheValue) {
    const ValueOrigin read{ValueOrigin::Read, fdt::fdt_ascii, 32};
    const ValueFormat asText = [](const com::Variant& value) { return com::CStr(value); };
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"C1 codes", "A\u0080\u0081B\u009FC", "AU+0080U+0081BU+009FC"},
        {"a NUL inside", "AB\u2400CD", "ABU+0000CD"},
        {"a control code and DEL", "\u2407A\x7F", "U+0007AU+007F"},
        {"national characters stay", "K\u00FChler \u20AC", "K\u00FChler \u20AC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownValueText(com::Variant(c.text), read), c.shown);
        EXPECT_EQ(ShownValueText(com::Variant(c.text), read, asText), c.shown);
    }
}

} // namespace
} // namespace PandevDtm::test
