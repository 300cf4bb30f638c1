// The designer's value text helpers.
#include "ScreenForge/ParameterAccess.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenForge {
namespace {

namespace access = ParameterAccess;

// Each helper maps one text to another and does not fail on bad input: it clamps, cuts or drops
// what does not fit.
TEST(ParameterAccessTest, HelpersTurnTypedTextsIntoValueTexts) {
    struct Case {
        const char* helper;
        std::string (*run)(const std::string&);
        const char* input;
        const char* expected;
    };
    // Halves round to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. When other
    // characters follow the number, the fraction is cut instead: 12.7abc gives 12. Large unsigned
    // values come out with 15 digits, and beyond 64 bits they stop at 9.22337203685478E+18. Hex
    // keeps only the hex digits, in capitals, so 0x1f-Ab loses x and the dash. Packed text is
    // capitalised too and drops the brace and the two bytes of the umlaut.
    const std::vector<Case> cases = {
        {"byte", access::ByteValueText, "300", "255"},
        {"byte", access::ByteValueText, "-5", "0"},
        {"byte", access::ByteValueText, "7abc", "7"},
        {"byte", access::ByteValueText, "abc", "0"},
        {"byte", access::ByteValueText, "", "0"},
        {"byte", access::ByteValueText, "12.5", "12"},
        {"byte", access::ByteValueText, "13.5", "14"},
        {"byte", access::ByteValueText, "12.7abc", "12"},
        {"byte", access::ByteValueText, " 254.6 ", "255"},
        // Numbers beyond 32 bits clamp like any other.
        {"byte", access::ByteValueText, "99999999999", "255"},
        {"byte", access::ByteValueText, "-99999999999", "0"},
        {"unsigned", access::UnsignedText, "-1", "0"},
        {"unsigned", access::UnsignedText, "", "0"},
        {"unsigned", access::UnsignedText, "2.5", "2"},
        {"unsigned", access::UnsignedText, "7 pcs", "7"},
        {"unsigned", access::UnsignedText, "1e3", "1.e+3"},
        {"unsigned", access::UnsignedText, "3000000000", "3000000000"},
        {"unsigned", access::UnsignedText, "3000000000x", "3000000000"},
        {"unsigned", access::UnsignedText, "123456789012345678", "1.23456789012346E+17"},
        {"unsigned", access::UnsignedText, "99999999999999999999", "9.22337203685478E+18"},
        {"hex", access::HexDigitText, "0x1f-Ab", "01FAB"},
        {"hex", access::HexDigitText, "", ""},
        {"packed", access::PackedAsciiText, "temp_1{\xc3\xbc", "TEMP_1"},
        {"packed", access::PackedAsciiText, "a b@", "A B@"},
    };
    for (const auto& c : cases) {
        // Names helper and input when a row fails, since all rows share one check.
        SCOPED_TRACE(std::string(c.helper) + " of \"" + c.input + "\"");
        EXPECT_EQ(c.run(c.input), c.expected);
    }
}

} // namespace
} // namespace ScreenForge
