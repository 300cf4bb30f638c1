// Country codes as HART devices store them: two letters as their character codes, looked up in
// the ISO 3166 table by code and by name.
#include "fdt/CharacterCodeConverter.h"
#include "fdt/CountryCodeTable.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

TEST(CountryCodes, TheDigitsOfACountryCodeNameItsLetters) {
    const fdt::CharacterCodeConverter converter;
    const fdt::CountryCodeTable table;
    struct Case {
        std::int16_t first;
        std::int16_t last;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {68, 69, "DE", "Germany"},
        {85, 83, "US", "United States of America"},
        {65, 88, "AX", "\xC3\x85land Islands"},
        {90, 87, "ZW", "Zimbabwe"},
        {88, 88, "XX", ""}, // assigned to no country
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string code = converter.character(c.first) + converter.character(c.last);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(converter.code(code.substr(0, 1)), c.first);
        EXPECT_EQ(converter.code(code.substr(1)), c.last);
        EXPECT_EQ(table.countryName(code), c.name);
        if (*c.name) {
            EXPECT_EQ(table.countryCode(c.name), c.code);
        }
    }
    EXPECT_EQ(table.countryName("de"), "") << "codes are upper case";
    EXPECT_EQ(table.countryName(""), "");
    EXPECT_EQ(table.countryCode("-/-"), "");
    EXPECT_EQ(table.countryCode("germany"), "") << "names compare exactly";
}

TEST(CountryCodes, NoCharacterHasANegativeCodeAndNoTextIsNoCharacter) {
    const fdt::CharacterCodeConverter converter;
    for (const auto& step : {std::function<void()>([&] { converter.character(-1); }),
                             std::function<void()>([&] { converter.code(""); })}) {
        const auto error = com::trap(step);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), com::err::InvalidProcedureCall);
    }
}

TEST(CountryCodes, TheListHoldsEveryCountryOnceUnderItsCode) {
    fdt::CountryCodeTable::CountryList list;
    fdt::CountryCodeTable().fillCountryList(list);
    EXPECT_EQ(list.Count(), 249);
    std::set<std::string> names;
    for (long i = 1; i <= list.Count(); ++i) {
        const auto& country = list.Item(i);
        EXPECT_TRUE(names.insert(country.name).second) << country.name;
        EXPECT_EQ(fdt::CountryCodeTable().countryCode(country.name), country.code);
    }
    EXPECT_EQ(list.Item("de").name, "Germany") << "keys compare without case";
    EXPECT_EQ(list.Item(1).code, "AD");
}

} // namespace
