// The values the data set refuses to take from a user: control characters a stored data set
// cannot hold, dates a HART date field cannot carry; everything else, a text that is no date
// included, enters.
#include "core/device/StorableValue.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Date.h"
#include "com/Variant.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace PandevDtm;
using com::Variant;

TEST(StorableValue, ControlCharactersAndDatesBeyondHartAreRefusedNamingTheVariable) {
    const struct {
        const char* what;
        const char* name;
        fdt::Fdt_dataType type;
        Variant value;
        const char* refusal;
    } cases[] = {
        {"plain text", "MESSAGE", fdt::fdt_packedAscii, Variant("HELLO"), ""},
        {"tab, line feed and carriage return", "ZEB_COMMENT", fdt::fdt_ascii, Variant("a\tb\nc\rd"), ""},
        {"start of heading", "LONG_TAG", fdt::fdt_ascii, Variant("AB\x01"),
         "LONG_TAG: The text holds the control character U+0001, which a stored data set cannot hold."},
        {"escape", "DESCRIPTOR", fdt::fdt_packedAscii, Variant("\x1B"),
         "DESCRIPTOR: The text holds the control character U+001B, which a stored data set cannot hold."},
        {"first HART date", "DATE", fdt::fdt_date, Variant(com::Date::fromParts(1900, 1, 1)), ""},
        {"last HART date", "DATE", fdt::fdt_date, Variant(com::Date::fromParts(2155, 12, 31)), ""},
        {"after 2155", "CURRENT_DATE", fdt::fdt_date, Variant(com::Date::fromParts(2156, 1, 1)),
         "CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds."},
        {"before 1900", "DATE", fdt::fdt_date, Variant(com::Date::fromParts(1899, 12, 31)),
         "DATE: The date 1899-12-31 lies outside the years 1900 to 2155 that a HART date holds."},
        {"bytes that are no calendar date", "DATE", fdt::fdt_date, Variant(com::Date(0.25)), ""},
        {"no date at all", "DATE", fdt::fdt_date, Variant("-/-"), ""},
        {"a number", "DAMP_VALUE", fdt::fdt_float, Variant(2.5), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StorableValueRefusal(CreateVariable(c.name, c.type, c.value)), c.refusal);
    }
}

} // namespace
