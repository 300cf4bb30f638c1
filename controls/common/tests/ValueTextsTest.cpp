/*
 * Checks the functions that turn typed or edited values into value texts, numbers or refusals,
 * along with the name, placeholder, lookup and sort helpers. Most tests walk a table of cases and
 * put the case into the failure message. Two ways of treating input stand side by side: the value
 * text filters bend a value into range, while ValueOfTypedText refuses it with a reason. The
 * functions keep no state, so the tests need no fixture and can run in any order.
 */
#include "common/ValueTexts.h"

#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace controls {
namespace {

using com::Variant;

// One run of a filter. The name serves the failure message only; the function is held as
// std::function, so the filters returning a string and the wrapper below fit the same table.
struct FilterCase {
    const char* filter;
    std::function<std::string(const Variant&)> run;
    Variant input;
    std::string expected;
};

// PrintableUpperText returns a Variant, unlike the other filters, so its result is turned into
// text to fit the table.
std::string printable(const Variant& v) { return PrintableUpperText(v).toString(); }

// Numbers and texts take different paths for a byte: the number 13.5 rounds to "14", while the
// text "12.7abc" is cut to "12". Values out of range move to the nearest limit, so 300 gives "255"
// and "-1e39" the largest negative single. In the hex case "0x1F" only the x is dropped, which
// leaves "01F". For packed ASCII the braces, codes 123 and 125, fall out, while "_", code 95, is
// the last one kept.
TEST(ValueTextsTest, FiltersTurnTypedTextsIntoValidValueTexts) {
    const std::vector<FilterCase> cases = {
        {"byte", ByteValueText, Variant(300), "255"},
        {"byte", ByteValueText, Variant(-5), "0"},
        {"byte", ByteValueText, Variant(12.5), "12"},
        {"byte", ByteValueText, Variant(13.5), "14"},
        {"byte", ByteValueText, Variant("12.7abc"), "12"},
        {"byte", ByteValueText, Variant("abc"), "0"},
        {"byte", ByteValueText, Variant("99999999999"), ""},
        {"unsigned", UnsignedValueText, Variant(4294967296.0), "4294967295"},
        {"unsigned", UnsignedValueText, Variant(-1), "0"},
        {"unsigned", UnsignedValueText, Variant(2.5), "2"},
        {"unsigned", UnsignedValueText, Variant("1e3"), "1.e+3"},
        {"unsigned", UnsignedValueText, Variant("7 pcs"), "7"},
        {"float", FloatValueText, Variant("1e-50"), "1.401298e-45"},
        {"float", FloatValueText, Variant("-1e39"), "-3.4028235e+38"},
        {"float", FloatValueText, Variant("3.4028235e38"), "3.4028235e+38"},
        {"float", FloatValueText, Variant(0), "0"},
        {"float", FloatValueText, Variant("5abc"), "5"},
        {"float", FloatValueText, Variant("-2.5"), "-2.5"},
        {"hex", HexDigitsOnly, Variant("1a-2F g"), "1A2F"},
        {"hex", HexDigitsOnly, Variant(""), ""},
        {"hex", HexDigitsOnly, Variant("0x1F"), "01F"},
        {"packed", printable, Variant("abc{}"), "ABC"},
        {"packed", printable, Variant("tag_1 @x"), "TAG_1 @X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " of " + c.input.toString());
        EXPECT_EQ(c.run(c.input), c.expected);
    }
}

TEST(ValueTextsTest, TheFilterOfADataTypeLeavesOtherTypesAsTyped) {
    // A number stays as typed: the write takes it or refuses it, never a clamped other number.
    EXPECT_EQ(FilterValueText(fdt::fdt_byte, Variant("300")).toString(), "300");
    // UnsignedValueText would turn this into "0"; the filter by data type must not.
    EXPECT_EQ(FilterValueText(fdt::fdt_unsigned, Variant("-5")).toString(), "-5");
    EXPECT_EQ(FilterValueText(fdt::fdt_float, Variant("0x10")).toString(), "0x10");
    // Hex strings and packed ASCII are the types whose text does change here: blanks go and
    // letters become upper case.
    EXPECT_EQ(FilterValueText(fdt::fdt_hexString, Variant("0a ff")).toString(), "0AFF");
    EXPECT_EQ(FilterValueText(fdt::fdt_packedAscii, Variant("ab{")).toString(), "AB");
    EXPECT_EQ(FilterValueText(fdt::fdt_ascii, Variant("ab{")).toString(), "ab{");
    // A float beyond the double range is the caller's error; an unsigned one reads as 0.
    EXPECT_THROW(FloatValueText(Variant("1e400")), com::Error);
    EXPECT_EQ(UnsignedValueText(Variant("1e400")), "0");
}

// A typed text is the number the user meant, or no value with the reason; never another number.
TEST(ValueTextsTest, ATypedTextIsTheNumberMeantOrRefusedWithTheReason) {
    // The value is set for an accepted text and empty for a refused one, and the refusal is then a
    // part of the expected reason. The byte length comes last with a default of 0, the type's own
    // size, so most cases can leave it out.
    struct Case {
        fdt::Fdt_dataType type;
        const char* text;
        std::optional<double> value;
        const char* refusal;
        int32_t byteLength = 0;
    };
    // The byte length sets the range: three unsigned bytes end at 2^24 - 1 = 16777215, and two
    // signed bytes run from -32768 to 32767. At the small end of a float, 1E-45 rounds to the
    // smallest single, about 1.4E-45, and is accepted, while -1e-46 would round to zero and is
    // refused.
    const std::vector<Case> cases = {
        {fdt::fdt_float, "7.5", 7.5, ""},
        {fdt::fdt_float, " -1.5E+3 ", -1500, ""},
        {fdt::fdt_float, "012.5", 12.5, ""},
        {fdt::fdt_float, "+.5", 0.5, ""},
        {fdt::fdt_float, "-0", 0, ""},
        {fdt::fdt_float, "3.4028235E+38", 3.4028235E+38, ""},
        {fdt::fdt_float, "7,5", std::nullopt, "The text \"7,5\" is not a number"},
        {fdt::fdt_float, "1,500", std::nullopt, "is not a number"},
        {fdt::fdt_float, "0x10", std::nullopt, "is not a number"},
        {fdt::fdt_float, "&H10", std::nullopt, "is not a number"},
        {fdt::fdt_float, "1D3", std::nullopt, "is not a number"},
        {fdt::fdt_float, "1e", std::nullopt, "is not a number"},
        {fdt::fdt_float, ".", std::nullopt, "is not a number"},
        {fdt::fdt_float, "", std::nullopt, "The text \"\" is not a number"},
        {fdt::fdt_float, "1e39", std::nullopt, "The value 1e39 does not fit a single-precision float."},
        {fdt::fdt_float, "-1e-46", std::nullopt, "does not fit a single-precision float"},
        // The smallest singles as their shortest texts show them round to those singles.
        {fdt::fdt_float, "1E-45", 1E-45, ""},
        {fdt::fdt_float, "-1E-45", -1E-45, ""},
        {fdt::fdt_float, "1e400", std::nullopt, "does not fit a single-precision float"},
        {fdt::fdt_double, "1e39", 1e39, ""},
        {fdt::fdt_double, "-1e400", std::nullopt, "does not fit a double-precision float"},
        {fdt::fdt_byte, "255", 255, ""},
        {fdt::fdt_byte, "1e2", 100, ""},
        {fdt::fdt_byte, "256", std::nullopt, "The value 256 lies outside 0 to 255."},
        {fdt::fdt_byte, "12.5", std::nullopt, "The value 12.5 is not a whole number."},
        {fdt::fdt_unsigned, "-5", std::nullopt, "The value -5 lies outside 0 to 4294967295."},
        {fdt::fdt_unsigned, "4294967295", 4294967295.0, ""},
        {fdt::fdt_unsigned, "16777216", std::nullopt, "lies outside 0 to 16777215.", 3},
        {fdt::fdt_unsigned, "16777215", 16777215, "", 3},
        {fdt::fdt_int, "-32768", -32768, "", 2},
        {fdt::fdt_int, "32768", std::nullopt, "lies outside -32768 to 32767.", 2},
        {fdt::fdt_enumerator, "0x10", std::nullopt, "is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " \"" + c.text + "\"");
        const auto typed = ValueOfTypedText(c.type, c.text, c.byteLength);
        // The conversion to bool is explicit, hence the cast; it is true exactly when the refusal
        // is empty.
        EXPECT_EQ(static_cast<bool>(typed), c.value.has_value()) << typed.refusal;
        if (c.value) {
            // Compared as doubles without tolerance: an accepted "1E-45" must come back as typed,
            // not as the 1.4E-45 a single would hold.
            EXPECT_EQ(com::CDbl(typed.value), *c.value);
        } else {
            // A search for a part lets a case give only the telling words; where the range or the
            // text matters, the case spells it out.
            EXPECT_NE(typed.refusal.find(c.refusal), std::string::npos) << typed.refusal;
        }
    }
    // A text type takes its text as typed; an empty text is a text.
    EXPECT_EQ(ValueOfTypedText(fdt::fdt_ascii, "").value.toString(), "");
    // The same text is refused for an enumerator above, since only number types read their text.
    EXPECT_EQ(ValueOfTypedText(fdt::fdt_packedAscii, "0x10").value.toString(), "0x10");
}

// A date entered by a user lies in the years of a HART date; the day before 1900 too is refused,
// which stands only for bytes from a device that are no date.
TEST(ValueTextsTest, AnEnteredDateOutsideTheHartYearsIsRefused) {
    // The cases sit on both sides of each limit: 1899-12-31 against 1900-01-01, and 2155-12-31
    // against 2156-01-01.
    const struct {
        int year, month, day;
        bool refused;
    } cases[] = {{1899, 12, 30, true}, {1899, 12, 31, true}, {1900, 1, 1, false}, {2155, 12, 31, false}, {2156, 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        const std::string refusal = EnteredDateRefusal(com::Date::fromParts(c.year, c.month, c.day));
        EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    }
    // The loop only tells refused from accepted; this pins the whole sentence, with the date
    // written as year, month and day.
    EXPECT_EQ(EnteredDateRefusal(com::Date::fromParts(1899, 12, 30)),
              "The date 1899-12-30 lies outside the years 1900 to 2155 that a HART date holds.");
}

TEST(ValueTextsTest, DataTypeNamesAndPlaceholders) {
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("PV", fdt::fdt_float)), "float");
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("TAG", fdt::fdt_packedAscii)), "packedAscii");
    // Integers and doubles have no name of their own and share the dash.
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("X", fdt::fdt_int)), "-");
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("X", fdt::fdt_double)), "-");
    EXPECT_TRUE(IsPlaceholderText("-/-"));
    EXPECT_TRUE(IsPlaceholderText(">>>"));
    EXPECT_TRUE(IsPlaceholderText("<<<"));
    // A leading blank is enough to make it an ordinary text, as the comparison does not trim.
    EXPECT_FALSE(IsPlaceholderText(" -/-"));
}

TEST(ValueTextsTest, FindsAParameterByItsExactName) {
    com::Collection<std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>> parameters;
    // The lower-case name comes first and the wanted one twice, so a lookup that ignored case
    // would find item 1 and one that took the last match item 3.
    for (const char* name : {"pv", "PV", "PV"}) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->name(name);
        parameters.Add(parameter);
    }
    // Collection items count from 1, so item 2 is the first "PV"; comparing the pointers proves it
    // is that very object and not its namesake.
    EXPECT_EQ(FindParameterByName("PV", parameters), parameters.Item(2));
    EXPECT_EQ(FindParameterByName("SV", parameters), nullptr);
}

// Turns the values into plain strings, so that a whole order can be compared at once and a failure
// prints readably.
std::vector<std::string> texts(const std::vector<Variant>& values) {
    std::vector<std::string> out;
    for (const auto& v : values)
        out.push_back(v.toString());
    return out;
}

TEST(ValueTextsTest, QuickSortOrdersByCharacterCodesAndStopsAtValuesItCannotCompare) {
    std::vector<Variant> names{Variant("b"), Variant("a"), Variant("B")};
    // Both bounds are included. Upper case sorts before lower case by code: "B" is 66, "a" 97 and
    // "b" 98.
    QuickSortVariants(names, 0, 2);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"B", "a", "b"}));

    // Sorted as texts, "10" and "100" would come before "9"; the expected order holds only when
    // numbers compare by value.
    std::vector<Variant> numbers{Variant(10), Variant(9), Variant(100), Variant(-1)};
    QuickSortVariants(numbers, 0, 3);
    EXPECT_EQ(texts(numbers), (std::vector<std::string>{"-1", "9", "10", "100"}));

    std::vector<Variant> untouched{Variant("z"), Variant("a")};
    // A range of one element, then an empty one whose first index lies past its last: both leave
    // the pair in its unsorted order.
    QuickSortVariants(untouched, 1, 1);
    QuickSortVariants(untouched, 1, 0);
    EXPECT_EQ(texts(untouched), (std::vector<std::string>{"z", "a"}));

    // A byte array cannot be compared: the sort ends without an error.
    std::vector<Variant> mixed{Variant("b"), Variant(std::vector<uint8_t>{1}), Variant("a")};
    // Only the absence of an error is checked, not the order the elements are left in.
    EXPECT_NO_THROW(QuickSortVariants(mixed, 0, 2));
    // Index 5 lies beyond the two elements; unlike values that cannot be compared, a range outside
    // the vector does raise to the caller.
    EXPECT_THROW(QuickSortVariants(untouched, 0, 5), com::Error);
}

} // namespace
} // namespace controls
