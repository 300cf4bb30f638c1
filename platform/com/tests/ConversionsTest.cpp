/*
 * Checks the VB conversion functions against tables of inputs and expected results: rounding,
 * overflow and mismatch errors, number and date texts, Format patterns and the decimal separator.
 * The error tables hold lambdas, so each conversion runs inside the check that expects it to
 * raise. Apart from the tests that set a comma through SeparatorScope, the expected texts assume
 * "." as decimal separator. The separator is a shared setting, which is why it has to be put back
 * after each change.
 */
#include "com/Conversions.h"

#include "ErrorCheck.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace com;

namespace {

// Pins the decimal separator for one test and restores it.
struct SeparatorScope {
    // The old separator is read in the initializer, before the body replaces it.
    explicit SeparatorScope(char c) : saved(decimalSeparator()) { setDecimalSeparator(c); }
    // Runs on each way out of the scope, so a failed assertion does not leave the comma set for
    // later tests.
    ~SeparatorScope() { setDecimalSeparator(saved); }
    char saved;
};

TEST(Conversions, CIntAndCLngRoundHalvesToEven) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -32768.5 still fits because it
    // rounds to -32768. "&HFFFF" is a 16-bit pattern and so means -1, and True is -1.
    const struct {
        Variant in;
        int16_t expected;
    } cases[] = {
        {2.5, 2},          {3.5, 4},         {-2.5, -2},       {-3.5, -4},   {1.4999, 1},
        {32767.4, 32767},  {-32768.5, -32768}, {"2.5", 2},     {" 12 ", 12}, {"&HFF", 255},
        {"&HFFFF", -1},    {true, -1},        {Variant(), 0},  {"1,000", 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInt(c.in), c.expected) << c.in.toString();
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    // The lowest Long is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(CLng("-70000"), -70000);
}

TEST(Conversions, ConversionErrors) {
    // The limits are tested after rounding: 32767.5 becomes 32768 and overflows, as does -32768.6,
    // which becomes -32769. A number text too large for a double, "1E400", is an overflow and not
    // a type mismatch. NaN overflows as well.
    const struct {
        std::function<void()> call;
        long error;
        const char* what;
    } cases[] = {
        {[] { CInt("abc"); }, err::TypeMismatch, "CInt abc"},
        {[] { CInt(""); }, err::TypeMismatch, "CInt empty text"},
        {[] { CInt("1.2.3"); }, err::TypeMismatch, "CInt 1.2.3"},
        {[] { CInt(32767.5); }, err::Overflow, "CInt 32767.5"},
        {[] { CInt(-32768.6); }, err::Overflow, "CInt -32768.6"},
        {[] { CInt(int32_t(40000)); }, err::Overflow, "CInt 40000"},
        {[] { CInt("1E400"); }, err::Overflow, "CInt 1E400"},
        {[] { CInt(Variant::null()); }, err::InvalidUseOfNull, "CInt Null"},
        {[] { CLng(2147483647.5); }, err::Overflow, "CLng 2^31-0.5"},
        {[] { CLng(std::nan("")); }, err::Overflow, "CLng NaN"},
        {[] { CDbl(std::vector<Variant>{}); }, err::TypeMismatch, "CDbl array"},
        {[] { CBool("yes"); }, err::TypeMismatch, "CBool yes"},
        {[] { CStr(std::make_shared<Object>()); }, err::TypeMismatch, "CStr object"},
        {[] { CStr(Variant::null()); }, err::InvalidUseOfNull, "CStr Null"},
        {[] { Hex(4294967296L); }, err::Overflow, "Hex 2^32"},
        {[] { CDate("not a date"); }, err::TypeMismatch, "CDate text"},
        {[] { CDate("2/30/2024"); }, err::TypeMismatch, "CDate 30 Feb"},
        {[] { CDate("1-1/1950"); }, err::TypeMismatch, "CDate mixed separators"},
        {[] { CDate(" 0- 0- 1900"); }, err::TypeMismatch, "CDate day and month 0"},
        {[] { CDate(1e9); }, err::Overflow, "CDate 1e9"},
    };
    for (const auto& c : cases)
        EXPECT_COM_ERROR(c.call(), c.error);
}

TEST(Conversions, CByteAndCSngAsVb) {
    // -0.5 rounds to negative zero, which still passes the test for >= 0. 254.5 goes to the even
    // 254, and 255.4 rounds down into range.
    const struct {
        Variant in;
        uint8_t expected;
    } bytes[] = {
        {2.5, 2},       {3.5, 4},          {0.5, 0},        {-0.5, 0},       {254.5, 254},     {255.4, 255},
        {"200", 200},   {" &HFF ", 255},   {Variant(), 0},  {false, 0},      {int16_t(255), 255}, {2.5f, 2},
        {uint8_t(9), 9}, {Date(3), 3},
    };
    for (const auto& c : bytes)
        EXPECT_EQ(CByte(c.in), c.expected) << typeName(c.in.type()) << " " << c.in.toString();

    // 16777217 is 2^24 + 1, which no Single can hold, so it becomes 16777216. 1e-46 falls to 0
    // without an error. The results are compared exactly, since the expected literals are Singles
    // too.
    const struct {
        Variant in;
        float expected;
    } singles[] = {
        {0.1, 0.1f},           {"3.402823E+38", 3.402823e38f}, {-3.4028234e38, -3.4028234e38f},
        {1e-46, 0.0f},         {true, -1.0f},                  {uint8_t(255), 255.0f},
        {int32_t(16777217), 16777216.0f}, {Variant(), 0.0f},    {" 1.5E2 ", 150.0f},
    };
    for (const auto& c : singles)
        EXPECT_EQ(CSng(c.in), c.expected) << typeName(c.in.type()) << " " << c.in.toString();

    // 255.5 rounds to 256 and -0.51 to -1, both just outside a Byte. True and "&HFFFF" are -1 and
    // fail the same way.
    const struct {
        std::function<void()> call;
        long error;
        const char* what;
    } errors[] = {
        {[] { CByte(256); }, err::Overflow, "CByte 256"},
        {[] { CByte(255.5); }, err::Overflow, "CByte 255.5"},
        {[] { CByte(-0.51); }, err::Overflow, "CByte -0.51"},
        {[] { CByte(int16_t(-1)); }, err::Overflow, "CByte -1"},
        {[] { CByte(true); }, err::Overflow, "CByte True"},
        {[] { CByte("&HFFFF"); }, err::Overflow, "CByte &HFFFF"},
        {[] { CByte("abc"); }, err::TypeMismatch, "CByte abc"},
        {[] { CByte(""); }, err::TypeMismatch, "CByte empty text"},
        {[] { CByte(std::vector<uint8_t>{1}); }, err::TypeMismatch, "CByte bytes"},
        {[] { CByte(Variant::null()); }, err::InvalidUseOfNull, "CByte Null"},
        {[] { CSng(3.5e38); }, err::Overflow, "CSng 3.5E38"},
        {[] { CSng(-1e39); }, err::Overflow, "CSng -1E39"},
        {[] { CSng("1E39"); }, err::Overflow, "CSng text 1E39"},
        {[] { CSng(std::numeric_limits<double>::infinity()); }, err::Overflow, "CSng infinity"},
        {[] { CSng("abc"); }, err::TypeMismatch, "CSng abc"},
        {[] { CSng(std::make_shared<Object>()); }, err::TypeMismatch, "CSng object"},
        {[] { CSng(Variant::null()); }, err::InvalidUseOfNull, "CSng Null"},
    };
    for (const auto& c : errors) {
        // Names the failing row, as the lambda itself cannot be printed.
        SCOPED_TRACE(c.what);
        EXPECT_COM_ERROR(c.call(), c.error);
    }
}

TEST(Conversions, SinglesAndBytesCarryTheirValueIntoOtherTypes) {
    EXPECT_EQ(CDbl(0.1f), static_cast<double>(0.1f));
    // The Single nearest to 0.1 is widened as it is, so the Double shows the difference within its
    // 15 digits.
    EXPECT_EQ(CStr(CDbl(0.1f)), "0.100000001490116");
    EXPECT_EQ(CInt(2.5f), 2);
    EXPECT_EQ(CLng(uint8_t(200)), 200);
    // Any value but zero is True; rounding first would make 0.5 False.
    EXPECT_TRUE(CBool(0.5f));
    EXPECT_FALSE(CBool(uint8_t(0)));
    // Day 0 is 1899-12-30, so day 2 is the first of January 1900.
    EXPECT_EQ(CDate(2.0f), Date::fromParts(1900, 1, 1));
    EXPECT_TRUE(IsNumeric(uint8_t(1)));
    EXPECT_TRUE(IsNumeric(1.5f));
    EXPECT_STREQ(typeName(VarType::Byte), "Byte");
    EXPECT_STREQ(typeName(VarType::Single), "Single");
}

TEST(Conversions, ValReadsTheLeadingNumber) {
    // Val raises for none of these: it reads as far as the text makes sense and gives 0 if nothing
    // does. Blanks, tabs and line breaks are skipped even between digits, so " 1 2" is 12. An
    // exponent without digits is dropped, and D works like E. Hex with four digits is a signed
    // 16-bit value, so "&HFFFF" is -1, but "&H10000" is 65536.
    const struct {
        const char* in;
        double expected;
    } cases[] = {
        {"12.7abc", 12.7}, {" 1 2", 12},    {"&HFF", 255},    {"&hff", 255},   {"&HFFFF", -1},  {"&H8000", -32768},
        {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},  {"", 0},         {"abc", 0},      {"-3.5e2x", -350},
        {"1e", 1},          {".5", 0.5},     {"1,5", 1},       {"\t-\n4", -4},  {"1D2", 100},    {"- 7", -7},
        {"+3", 3},          {"12.", 12},     {"&H", 0},        {"&Z1", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.in), c.expected) << c.in;
}

TEST(Conversions, IsNumeric) {
    // The whole text must be a number, so "12abc" fails here although Val reads 12 from it. A
    // trailing point is accepted, a trailing comma is not. Empty counts as numeric; Null, dates
    // and bytes do not.
    const struct {
        Variant in;
        bool expected;
    } cases[] = {
        {"4.", true},   {"", false},    {" 12 ", true},      {"1,000", true}, {"abc", false},  {"1e5", true},
        {"&H1F", true}, {".", false},   {"-", false},        {"1.2.3", false}, {"12abc", false}, {"-.5", true},
        {"1,", false},  {Variant(), true}, {Variant::null(), false}, {true, true}, {3.5, true},
        {Date(1.0), false}, {std::vector<uint8_t>{1}, false},
    };
    // Only texts are printed by value, because toString raises for the Null in this table.
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(c.in), c.expected) << typeName(c.in.type()) << " " << (c.in.type() == VarType::String ? c.in.toString() : "");
}

TEST(Conversions, CStrPrintsAsVbDoes) {
    // A Double prints with up to 15 significant digits and switches to an exponent at 1E+15;
    // negative zero loses its sign. The bytes in the last row are little-endian UTF-16: 41 00 is
    // "A" and AC 20 is U+20AC, the euro sign.
    const struct {
        Variant in;
        const char* expected;
    } cases[] = {
        {true, "True"},
        {false, "False"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1e20, "1E+20"},
        {-1.5e-7, "-1.5E-07"},
        {100.0, "100"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {-0.0, "0"},
        {int16_t(-5), "-5"},
        {int32_t(70000), "70000"},
        {uint8_t(255), "255"},
        {uint8_t(0), "0"},
        // Singles with up to 7 significant digits, the exponent from 1E+07 and below 1E-04.
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {-std::numeric_limits<float>::min(), "-1.175494E-38"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.3333333"},
        {-2.5f, "-2.5"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0.0f, "0"},
        {Variant(), ""},
        {"text", "text"},
        {std::vector<uint8_t>{'A', 0, 0xAC, 0x20}, "A\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.in), c.expected);
}

TEST(Conversions, CBoolAndCDbl) {
    // The words ignore case and surrounding blanks; other texts must be numbers, and any number
    // but 0 is True.
    const struct {
        Variant in;
        bool expected;
    } cases[] = {{"true", true}, {"FALSE", false}, {" True ", true}, {"0", false}, {"2", true},
                 {0.5, true},    {int16_t(0), false}, {Variant(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(CBool(c.in), c.expected) << c.in.toString();
    EXPECT_DOUBLE_EQ(CDbl("1.5E3"), 1500);
    EXPECT_DOUBLE_EQ(CDbl(" -2.25 "), -2.25);
    EXPECT_DOUBLE_EQ(CDbl(true), -1);
    EXPECT_DOUBLE_EQ(CDbl(Date(2.5)), 2.5);
}

TEST(Conversions, HexAndRound) {
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(4096), "1000");
    // Negative numbers print as their 32-bit pattern, so -1 and 4294967295 give the same text.
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Hex(4294967295L), "FFFFFFFF");
    // Round takes halves to the even digit: 0.125 gives 0.12 and 0.135 gives 0.14. 2.675 must give
    // 2.68 although the nearest double lies slightly below that half.
    const struct {
        double in;
        int digits;
        double expected;
    } cases[] = {{2.5, 0, 2},       {3.5, 0, 4},      {-2.5, 0, -2},     {0.125, 2, 0.12}, {0.135, 2, 0.14},
                 {2.675, 2, 2.68},  {1.005, 2, 1.0},  {-1.25, 1, -1.2},  {1234.5678, 3, 1234.568}, {0.0004, 3, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Round(c.in, c.digits), c.expected) << c.in << " " << c.digits;
}

TEST(Conversions, FixAndCeilToLong) {
    // Fix cuts towards zero and Ceil goes up, so both give -1 for -1.5. -2147483648.5 lies outside
    // a Long but is accepted, because the range applies to the whole number that results.
    const struct {
        double in;
        int32_t fix;
        int32_t ceil;
    } cases[] = {{1.5, 1, 2}, {-1.5, -1, -1}, {2, 2, 2}, {-0.25, 0, 0}, {-2147483648.5, -2147483647 - 1, -2147483647 - 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(FixToLong(c.in), c.fix) << c.in;
        EXPECT_EQ(CeilToLong(c.in), c.ceil) << c.in;
    }
    EXPECT_EQ(FixToLong(2147483647.5), 2147483647);
    // Rounding up gives 2147483648, one more than a Long holds, while Fix of the same value fits.
    EXPECT_COM_ERROR(CeilToLong(2147483647.5), err::Overflow);
    EXPECT_COM_ERROR(FixToLong(-2147483649.0), err::Overflow);
    EXPECT_COM_ERROR(FixToLong(std::nan("")), err::Overflow);
}

TEST(Conversions, FormatNumericPatterns) {
    // Unlike CInt and Round, which take halves to even. Rounding comes before the layout: 999.999
    // gains a digit and a group separator, 9.9996 moves to the next exponent, and -0.001 loses its
    // sign once it is zero. A # prints no digit it does not need, yet the point stays: "5." and
    // ".5". E+ writes the sign of a positive exponent, E- leaves it out. A second section formats
    // negatives without a minus of its own, a third formats zero.
    const struct {
        double in;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {5, "0", "5"},
        {2.5, "0", "3"}, // Format rounds halves away from zero
        {-2.5, "0", "-3"},
        {7, "00", "07"},
        {123, "00", "123"},
        {3.14159, "0.00", "3.14"},
        {0.005, "0.00", "0.01"},
        {2.675, "0.00", "2.68"},
        {1.5, "##0.00", "1.50"},
        {0.5, "##0.00", "0.50"},
        {1234.5, "##0.00", "1234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999.999, "#,##0.00", "1,000.00"},
        {0.5, "#,##0.00", "0.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {12345, "0.000E+00", "1.235E+04"},
        {0.00012345, "0.000E+00", "1.235E-04"},
        {9.9996, "0.000E+00", "1.000E+01"},
        {-12345, "0.000E+00", "-1.235E+04"},
        {0, "0.000E+00", "0.000E+00"},
        {1.5, "0.0E-00", "1.5E00"},
        {-0.001, "0.00", "0.00"},
        {0.25, "0%", "25%"},
        {-5, "0;(0)", "(5)"},
        {0, "0.0;(0.0);\"zero\"", "zero"},
        {5, "#.##", "5."},
        {0.5, "#.##", ".5"},
        {42, "\"v=\"0", "v=42"},
        {1.5, "", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.in, c.pattern), c.expected) << c.in << " with " << c.pattern;
}

// A pattern is read once and kept: a pattern met again, after many others or after the
// separator changed, formats as it did the first time.
TEST(Conversions, FormatAnswersAlikeForAPatternMetAgain) {
    // Under a comma separator the "." becomes the grouping character, so 1,234.5 turns into
    // 1.234,5. An empty third section, as in "0.0;;", makes zero use the first.
    const struct {
        double in;
        const char* pattern;
        const char* expected;
        const char* withComma;
    } cases[] = {
        {2.567, "###0.00", "2.57", "2,57"},
        {-2.567, "###0.00", "-2.57", "-2,57"},
        {1234.5, "#,##0.0", "1,234.5", "1.234,5"},
        {-5, "0.0;(0.0);\"zero\"", "(5.0)", "(5,0)"},
        {0, "0.0;(0.0);\"zero\"", "zero", "zero"},
        {0, "0.0;;", "0.0", "0,0"},
    };
    // The first round meets the patterns fresh; the later ones meet them after both the separator
    // change and a hundred other patterns.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases)
            EXPECT_EQ(Format(c.in, c.pattern), c.expected) << c.in << " with " << c.pattern << ", round " << round;
        {
            // The block ends the comma's scope before the loop below, which expects "." again.
            SeparatorScope comma(',');
            for (const auto& c : cases)
                EXPECT_EQ(Format(c.in, c.pattern), c.withComma) << c.in << " with " << c.pattern << ", round " << round;
        }
        // Many other patterns between two uses of the same one.
        for (int places = 0; places < 100; ++places)
            EXPECT_EQ(Format(1, "0." + std::string(static_cast<size_t>(places), '0')),
                      "1." + std::string(static_cast<size_t>(places), '0'));
    }
}

TEST(Conversions, DecimalSeparatorFollowsTheSetting) {
    // Grouping and decimal characters swap roles for reading as well as for printing: "1.234,5" is
    // 1234.5.
    SeparatorScope comma(',');
    EXPECT_EQ(CStr(12.5), "12,5");
    EXPECT_EQ(CStr(0.25f), "0,25");
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1.234,50");
    EXPECT_DOUBLE_EQ(CDbl("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(CDbl("1.234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(Val("2,5"), 2); // Val always reads "."
    EXPECT_TRUE(IsNumeric("4,"));
}

TEST(Conversions, DatesAsText) {
    // The time is left out at midnight and the date on day 0; day 0 at midnight still prints a
    // time, so the text is never empty.
    EXPECT_EQ(CStr(Date::fromParts(2024, 5, 6, 7, 8, 9)), "5/6/2024 7:08:09 AM");
    EXPECT_EQ(CStr(Date::fromParts(2024, 12, 31)), "12/31/2024");
    EXPECT_EQ(CStr(Date(0.5)), "12:00:00 PM");
    EXPECT_EQ(CStr(Date(0)), "12:00:00 AM");
    // In these patterns MM is the month and mm the minutes, and HH counts 24 hours.
    EXPECT_EQ(formatDate(Date::fromParts(2024, 5, 6, 17, 8, 9), "dd.MM.yyyy HH:mm:ss"), "06.05.2024 17:08:09");
    EXPECT_EQ(formatDate(Date::fromParts(2024, 5, 6), "d MMM yy"), "6 May 24");
    EXPECT_EQ(CDate("5/6/2024 7:08:09 PM"), Date::fromParts(2024, 5, 6, 19, 8, 9));
    EXPECT_EQ(CDate("2024-05-06T07:08:09"), Date::fromParts(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(CDate("1-1-1950"), Date::fromParts(1950, 1, 1));
    // Two-digit years from 30 on belong to the 1900s, so 99 is 1999.
    EXPECT_EQ(CDate("12-31-99"), Date::fromParts(1999, 12, 31));
    // A time without a date falls on day 0.
    EXPECT_EQ(CDate("12:30"), Date::fromParts(1899, 12, 30, 12, 30));
    EXPECT_EQ(CDate(2.0), Date::fromParts(1900, 1, 1));
}

} // namespace
