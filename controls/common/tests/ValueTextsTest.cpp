#include "common/ValueTexts.h"

#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "core/device/DTMVariableAccess.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace controls {
namespace {

using com::Variant;

struct FilterCase {
    const char* filter;
    std::function<std::string(const Variant&)> run;
    Variant input;
    std::string expected;
};

std::string printable(const Variant& v) { return PrintableUpperText(v).toString(); }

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
    EXPECT_EQ(FilterValueText(fdt::fdt_byte, Variant("300")).toString(), "255");
    EXPECT_EQ(FilterValueText(fdt::fdt_hexString, Variant("0a ff")).toString(), "0AFF");
    EXPECT_EQ(FilterValueText(fdt::fdt_packedAscii, Variant("ab{")).toString(), "AB");
    EXPECT_EQ(FilterValueText(fdt::fdt_ascii, Variant("ab{")).toString(), "ab{");
    // A float beyond the double range is the caller's error; an unsigned one reads as 0.
    EXPECT_THROW(FloatValueText(Variant("1e400")), com::Error);
    EXPECT_EQ(UnsignedValueText(Variant("1e400")), "0");
}

TEST(ValueTextsTest, DataTypeNamesAndPlaceholders) {
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("PV", fdt::fdt_float)), "float");
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("TAG", fdt::fdt_packedAscii)), "packedAscii");
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("X", fdt::fdt_int)), "-");
    EXPECT_EQ(DataTypeName(PandevDtm::CreateVariable("X", fdt::fdt_double)), "-");
    EXPECT_TRUE(IsPlaceholderText("-/-"));
    EXPECT_TRUE(IsPlaceholderText(">>>"));
    EXPECT_TRUE(IsPlaceholderText("<<<"));
    EXPECT_FALSE(IsPlaceholderText(" -/-"));
}

TEST(ValueTextsTest, FindsAParameterByItsExactName) {
    com::Collection<std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>> parameters;
    for (const char* name : {"pv", "PV", "PV"}) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->name(name);
        parameters.Add(parameter);
    }
    EXPECT_EQ(FindParameterByName("PV", parameters), parameters.Item(2));
    EXPECT_EQ(FindParameterByName("SV", parameters), nullptr);
}

std::vector<std::string> texts(const std::vector<Variant>& values) {
    std::vector<std::string> out;
    for (const auto& v : values)
        out.push_back(v.toString());
    return out;
}

TEST(ValueTextsTest, QuickSortOrdersByCharacterCodesAndStopsAtValuesItCannotCompare) {
    std::vector<Variant> names{Variant("b"), Variant("a"), Variant("B")};
    QuickSortVariants(names, 0, 2);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"B", "a", "b"}));

    std::vector<Variant> numbers{Variant(10), Variant(9), Variant(100), Variant(-1)};
    QuickSortVariants(numbers, 0, 3);
    EXPECT_EQ(texts(numbers), (std::vector<std::string>{"-1", "9", "10", "100"}));

    std::vector<Variant> untouched{Variant("z"), Variant("a")};
    QuickSortVariants(untouched, 1, 1);
    QuickSortVariants(untouched, 1, 0);
    EXPECT_EQ(texts(untouched), (std::vector<std::string>{"z", "a"}));

    // A byte array cannot be compared: the sort ends without an error.
    std::vector<Variant> mixed{Variant("b"), Variant(std::vector<uint8_t>{1}), Variant("a")};
    EXPECT_NO_THROW(QuickSortVariants(mixed, 0, 2));
    EXPECT_THROW(QuickSortVariants(untouched, 0, 5), com::Error);
}

} // namespace
} // namespace controls
