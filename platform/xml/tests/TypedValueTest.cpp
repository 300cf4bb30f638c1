/*
 * Checks the conversion between schema-typed text and com::Variant values, and the floating-point
 * and Base64 routines used with it. Tables of cases drive much of it, and SCOPED_TRACE names the
 * current row so that a failure shows which one broke. Where a conversion must fail, errorOf turns
 * the thrown com::Error into a number to compare. Floating numbers and byte arrays are also
 * written and read back, so the two directions have to agree with each other.
 */
#include "xml/Base64.h"
#include "xml/TypedValue.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace xml {
namespace {

// Gives the number of the com::Error the step throws, or 0 when it returns normally, so an error
// that fails to appear shows as a mismatch. Other exception types are not caught here and fail the
// running test.
long errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

// The C++ type in each expected Variant counts as much as its value: 255 read as ui1 must arrive
// as an int16_t, and 4000000 read as ui4 as an int32_t.
TEST(TypedValue, ReadsEachTypeIntoItsMemberType) {
    struct Case {
        const char* text;
        const char* type;
        com::Variant expected;
    };
    // Blanks around numbers and hex digits are dropped, while a string keeps its trailing blank.
    // An empty type name leaves the text as it is.
    const Case cases[] = {
        {"plain text ", "string", com::Variant(std::string("plain text "))},
        {"N1", "id", com::Variant(std::string("N1"))},
        {"read", "enumeration", com::Variant(std::string("read"))},
        {"255", "ui1", com::Variant(int16_t(255))},
        {"32767", "ui2", com::Variant(int16_t(32767))},
        {"-32768", "int", com::Variant(int16_t(-32768))},
        {" 12 ", "ui2", com::Variant(int16_t(12))},
        {"+7", "int", com::Variant(int16_t(7))},
        {"4000000", "ui4", com::Variant(int32_t(4000000))},
        {"-2147483648", "i4", com::Variant(int32_t(INT32_MIN))},
        {"1", "boolean", com::Variant(true)},
        {"true", "boolean", com::Variant(true)},
        {"0", "boolean", com::Variant(false)},
        {"false", "boolean", com::Variant(false)},
        {"2024-05-06T07:08:09", "dateTime", com::Variant(com::Date::fromParts(2024, 5, 6, 7, 8, 9))},
        {"AAEC/w==", "bin.base64", com::Variant(std::vector<uint8_t>{0, 1, 2, 255})},
        {"", "bin.base64", com::Variant(std::vector<uint8_t>{})},
        {"00017FFF", "bin.hex", com::Variant(std::vector<uint8_t>{0, 1, 127, 255})},
        {" 0aff ", "bin.hex", com::Variant(std::vector<uint8_t>{10, 255})},
        {"", "bin.hex", com::Variant(std::vector<uint8_t>{})},
        {"kept as is", "", com::Variant(std::string("kept as is"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        EXPECT_TRUE(com::sameTypeAndValue(fromText(c.text, c.type), c.expected));
    }
}

// The range that counts is that of the signed member type, not of the schema type. 40000 would fit
// two unsigned bytes but exceeds the int16_t maximum of 32767, so reading it as ui2 is an
// Overflow.
TEST(TypedValue, ReadingRaisesOverflowMismatchAndUnknownType) {
    struct Case {
        const char* text;
        const char* type;
        long error;
    };
    // Malformed text is a TypeMismatch and an unsupported type name an InvalidProcedureCall. For
    // bin.hex, ABC has an odd number of digits and 0A FF a blank between them; only outer blanks
    // are accepted.
    const Case cases[] = {
        {"40000", "ui2", com::err::Overflow},      {"32768", "int", com::err::Overflow},
        {"-32769", "ui1", com::err::Overflow},     {"4294967295", "ui4", com::err::Overflow},
        {"99999999999999999999", "i4", com::err::Overflow},
        {"abc", "ui2", com::err::TypeMismatch},    {"yes", "boolean", com::err::TypeMismatch},
        {"2024-13-45", "dateTime", com::err::TypeMismatch},
        {"A*==", "bin.base64", com::err::TypeMismatch}, {"12", "r8", com::err::InvalidProcedureCall},
        {"ABC", "bin.hex", com::err::TypeMismatch},     {"0G", "bin.hex", com::err::TypeMismatch},
        {"0A FF", "bin.hex", com::err::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        EXPECT_EQ(errorOf([&] { fromText(c.text, c.type); }), c.error);
    }
}

TEST(TypedValue, WritesBooleansNumbersDatesAndBytes) {
    struct Case {
        com::Variant value;
        const char* type;
        const char* expected;
    };
    // With an empty type name the value's own type picks the form, so a bool gives 1 and bytes
    // give Base64. Seconds get a fraction only when they have one, as 9.125 shows against 9.
    const Case cases[] = {
        {com::Variant(true), "boolean", "1"},
        {com::Variant(false), "boolean", "0"},
        {com::Variant(int16_t(-5)), "int", "-5"},
        {com::Variant(int16_t(200)), "ui1", "200"},
        {com::Variant(int32_t(70000)), "ui4", "70000"},
        {com::Variant(std::string("x y")), "string", "x y"},
        {com::Variant(std::string("N7")), "id", "N7"},
        {com::Variant(com::Date::fromParts(2024, 5, 6, 7, 8, 9)), "dateTime", "2024-05-06T07:08:09"},
        {com::Variant(com::Date::fromParts(2024, 5, 6, 7, 8, 9.125)), "dateTime", "2024-05-06T07:08:09.125"},
        {com::Variant(std::vector<uint8_t>{0, 1, 2, 255}), "bin.base64", "AAEC/w=="},
        {com::Variant(), "bin.base64", ""},
        {com::Variant(std::vector<uint8_t>{0, 10, 171, 255}), "bin.hex", "000AABFF"},
        {com::Variant(std::vector<uint8_t>{}), "bin.hex", ""},
        {com::Variant(true), "", "1"},
        {com::Variant(1.5), "", "1.5"},
        {com::Variant(0.1f), "", "0.1"},
        {com::Variant(uint8_t(255)), "", "255"},
        {com::Variant(uint8_t(7)), "ui1", "7"},
        {com::Variant(int32_t(42)), "", "42"},
        {com::Variant(std::vector<uint8_t>{'a'}), "", "YQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(toText(c.value, c.type), c.expected);
    }
    EXPECT_EQ(errorOf([] { toText(com::Variant(1), "float"); }), com::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { toText(com::Variant(std::string("x")), "ui2"); }), com::err::TypeMismatch);
}

TEST(TypedValue, FloatingNumbersTakeTheSchemaFormsWhateverTheLocale) {
    struct Case {
        double value;
        const char* expected;
    };
    // 5e-324 is the smallest positive double, so it tests that no digits are lost at the very edge
    // of the range.
    const Case doubles[] = {
        {0.1, "0.1"}, {-1.5, "-1.5"}, {1e20, "1e+20"}, {0, "0"}, {5e-324, "5e-324"},
        {std::nan(""), "NaN"}, {HUGE_VAL, "INF"}, {-HUGE_VAL, "-INF"},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(floatingText(c.value), c.expected);
        EXPECT_EQ(toText(com::Variant(c.value), ""), c.expected);
        const double back = floatingFromText(c.expected);
        // NaN is unequal even to itself, so that row can pass only through the isnan test.
        EXPECT_TRUE(back == c.value || (std::isnan(back) && std::isnan(c.value)));
    }
    // A float must be written with its own shortest digits. Widened to double first, 0.1f would
    // show as 0.10000000149011612.
    EXPECT_EQ(floatingText(0.1f), "0.1");
    EXPECT_EQ(floatingText(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(floatingText(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(floatingText(std::numeric_limits<float>::quiet_NaN()), "NaN");

    EXPECT_EQ(floatingFromText(" +2.5 "), 2.5);
    EXPECT_EQ(floatingFromText("+INF"), HUGE_VAL);
    // The special names are case-sensitive, so inf and nan are refused although INF and NaN are
    // read. 1e999 is beyond a double and counts as a TypeMismatch here, not as an Overflow.
    for (const char* bad : {"", "abc", "inf", "nan", "1e999", "1,5", "0x10", "2.5x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { floatingFromText(bad); }), com::err::TypeMismatch);
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Goes through the lengths 0 to 8 one by one, then 69, 130, 191 and 252, which covers each
    // remainder of a division by three and so each kind of padding.
    for (size_t length = 0; length <= all.size(); length += (length < 8 ? 1 : 61)) {
        std::vector<uint8_t> bytes(all.begin(), all.begin() + static_cast<long>(length));
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(base64Decode(text), bytes) << length;
        EXPECT_EQ(fromText(toText(com::Variant(bytes), "bin.base64"), "bin.base64").bytes(), bytes);
    }
    EXPECT_EQ(base64Encode(std::vector<uint8_t>{'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(base64Encode(std::vector<uint8_t>{'M', 'a'}), "TWE=");
    EXPECT_EQ(base64Encode(std::vector<uint8_t>{'M'}), "TQ==");
    // Every value of twelve bits, in both halves of three bytes.
    std::vector<uint8_t> halves;
    // The three bytes hold i twice, as the upper and the lower twelve bits: 0xABC becomes AB CA
    // BC. Each half is coded as two characters, so every pair of characters occurs in both places.
    for (unsigned i = 0; i < 4096; ++i)
        halves.insert(halves.end(), {static_cast<uint8_t>(i >> 4), static_cast<uint8_t>((i & 15) << 4 | i >> 8),
                                     static_cast<uint8_t>(i & 255)});
    EXPECT_EQ(base64Decode(base64Encode(halves)), halves);
    std::string text = "<a>";
    appendBase64(text, std::vector<uint8_t>{'M', 'a'});
    EXPECT_EQ(text, "<a>TWE=");
    EXPECT_EQ(base64Decode(" TW Fu\r\nTWE= "), (std::vector<uint8_t>{'M', 'a', 'n', 'M', 'a'}));
    // The rows are a short group, data after padding within a group and in the next one, a lone
    // character with only six bits, and a foreign character. TR== fails because R leaves a bit set
    // that no byte uses; TQ== is the proper form for M.
    for (const char* bad : {"TWF", "TW=u", "TWE=TWFu", "T===", "TWF*", "TR=="})
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
}

} // namespace
} // namespace xml
