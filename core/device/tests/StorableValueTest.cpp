// The values the data set refuses to take from a user: control characters a stored data set
// cannot hold, dates a HART date field cannot carry; everything else, a text that is no date
// included, enters.
#include "core/device/StorableValue.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Date.h"
#include "com/Variant.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace PandevDtm;
using com::Variant;

// Each row builds one variable, asks for its refusal and compares the whole sentence, so a change
// in wording fails as surely as a change in the rule. An empty refusal means the value enters. No
// field size is given here, which leaves the content of the text or date to decide.
TEST(StorableValue, ControlCharactersAndDatesBeyondHartAreRefusedNamingTheVariable) {
    // The date rows stand in pairs on both limits: 1900-01-01 enters and the day before is
    // refused, 2155-12-31 enters and the day after is refused. A HART date keeps its year as one
    // byte counted from 1900, hence 1900 + 255 = 2155. Tab, line feed and carriage return lie
    // below U+0020 like the refused U+0001 and U+001B, yet they enter.
    const struct {
        const char* what;
        const char* name;
        // The type matters as much as the value: under the date type, the text "-/-" and a date of
        // 0.25 both enter, since the year limits apply to calendar dates.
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
        // The expected sentence starts with the variable's name and a colon, so the name given to
        // CreateVariable must be the one written in the row's refusal.
        EXPECT_EQ(StorableValueRefusal(CreateVariable(c.name, c.type, c.value)), c.refusal);
    }
}

// A document's value of a field: a whole number the field's bytes cannot carry is refused, the
// mark of no value of a coded byte aside.
TEST(StorableValue, AFieldsWholeNumberBeyondItsBytesIsRefused) {
    // The upper limit follows from the field's size: one byte ends at 2^8 - 1 = 255, three bytes
    // at 2^24 - 1 = 16777215, so 16777216 is the first value refused there. The mark -1 enters for
    // a coded byte although it lies below 0.
    const struct {
        const char* what;
        fdt::Fdt_dataType type;
        // Size in bytes. With 0 there is no field to measure against, so 300 enters although a
        // one-byte field refuses it.
        int32_t size;
        // The row with -4e9 holds a double below the range of int32_t. Its refusal must still
        // print -4000000000, which a conversion to a 32-bit integer before the check would spoil.
        Variant value;
        const char* refusal;
    } cases[] = {
        {"a code", fdt::fdt_byte, 1, Variant(int16_t{57}), ""},
        {"the highest code", fdt::fdt_byte, 1, Variant(int16_t{255}), ""},
        {"a code's mark of no value", fdt::fdt_byte, 1, Variant(int16_t{-1}), ""},
        {"beyond a byte", fdt::fdt_byte, 1, Variant(int16_t{300}),
         "CODE: The value 300 does not fit its field of 1 byte (0 to 255)."},
        {"below a byte", fdt::fdt_byte, 1, Variant(-4e9),
         "CODE: The value -4000000000 does not fit its field of 1 byte (0 to 255)."},
        {"three bytes", fdt::fdt_unsigned, 3, Variant(int32_t{16777215}), ""},
        {"beyond three bytes", fdt::fdt_unsigned, 3, Variant(int32_t{16777216}),
         "CODE: The value 16777216 does not fit its field of 3 bytes (0 to 16777215)."},
        {"no field", fdt::fdt_byte, 0, Variant(int16_t{300}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StorableValueRefusal(CreateVariable("CODE", c.type, c.value), c.size), c.refusal);
    }
}

// What a field cannot take whatever the road: a fraction for a whole number, a text longer than
// its field (blanks beyond it let go; packed ASCII holds four characters in three bytes), a polling
// address outside 0 to 63. The packing's last line judges the same, without the name.
TEST(StorableValue, FractionsLongTextsAndPollingAddressesBeyondTheirFieldsAreRefused) {
    // Text limits count characters, not bytes: 24 bytes of packed ASCII hold 24 / 3 * 4 = 32
    // characters, so 32 enter and 40 are refused, while plain ASCII holds one character per byte.
    // "ABCDEFGH" followed by three blanks enters a field of 8 because blanks alone lie beyond it.
    const struct {
        const char* what;
        const char* name;
        fdt::Fdt_dataType type;
        int32_t size;
        // The small floats turn on rounding to single precision. The smallest single is 2^-149,
        // about 1.4E-45: 1e-45 lies above half of it and rounds up to it, whereas 2^-150 is
        // exactly half and rounds to zero, so it is refused. Zero and negative zero enter because
        // nothing is lost.
        Variant value;
        const char* refusal;
    } cases[] = {
        {"a fraction for a code", "PV_UNITS", fdt::fdt_byte, 1, Variant(32.5),
         "PV_UNITS: The value 32.5 is not a whole number."},
        {"a fraction below one", "PV_UNITS", fdt::fdt_byte, 1, Variant(0.5),
         "PV_UNITS: The value 0.5 is not a whole number."},
        {"a fraction for three bytes", "FINAL_ASSY_NUMBER", fdt::fdt_unsigned, 3, Variant(12.6),
         "FINAL_ASSY_NUMBER: The value 12.6 is not a whole number."},
        {"a whole number as a double", "FINAL_ASSY_NUMBER", fdt::fdt_unsigned, 3, Variant(13.0), ""},
        {"a fraction for a float", "DAMP_VALUE", fdt::fdt_float, 4, Variant(2.5), ""},
        // Written out, the largest single lies a little above it and rounds to it.
        {"the largest single as its text gives it", "DAMP_VALUE", fdt::fdt_float, 4, Variant(3.4028235e38), ""},
        {"a number beyond the largest single", "DAMP_VALUE", fdt::fdt_float, 4, Variant(1e39),
         "DAMP_VALUE: The value 1E+39 does not fit a single-precision float."},
        // A single turns a number too small for it into zero: sent, the device would read 0.
        {"a number a single holds only as zero", "DAMP_VALUE", fdt::fdt_float, 4, Variant(1e-50),
         "DAMP_VALUE: The value 1E-50 does not fit a single-precision float."},
        {"a negative number a single holds only as zero", "DAMP_VALUE", fdt::fdt_float, 4, Variant(-1e-50),
         "DAMP_VALUE: The value -1E-50 does not fit a single-precision float."},
        {"half the smallest single", "DAMP_VALUE", fdt::fdt_float, 4, Variant(0x1p-150),
         "DAMP_VALUE: The value 7.00649232162409E-46 does not fit a single-precision float."},
        {"a subnormal single", "DAMP_VALUE", fdt::fdt_float, 4, Variant(1e-45), ""},
        {"the smallest normal single", "DAMP_VALUE", fdt::fdt_float, 4, Variant(1.1754944e-38), ""},
        {"zero", "DAMP_VALUE", fdt::fdt_float, 4, Variant(0.0), ""},
        {"negative zero", "DAMP_VALUE", fdt::fdt_float, 4, Variant(-0.0), ""},
        {"NaN for a float", "DAMP_VALUE", fdt::fdt_float, 4, Variant(std::nan("")),
         "DAMP_VALUE: The value is not a number (NaN)."},
        {"infinity for a float", "UPPER_RANGE_VALUE", fdt::fdt_float, 4,
         Variant(-std::numeric_limits<double>::infinity()),
         "UPPER_RANGE_VALUE: The value is -infinity, which is no number a user can enter."},
        {"packed ASCII filling its field", "MESSAGE", fdt::fdt_packedAscii, 24, Variant(std::string(32, 'M')), ""},
        {"packed ASCII beyond its field", "MESSAGE", fdt::fdt_packedAscii, 24, Variant(std::string(40, 'M')),
         "MESSAGE: The text \"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\" has 40 characters; its field holds 32."},
        {"ASCII with blanks beyond its field", "LONG_TAG", fdt::fdt_ascii, 8, Variant("ABCDEFGH   "), ""},
        {"ASCII beyond its field", "LONG_TAG", fdt::fdt_ascii, 8, Variant("ABCDEFGHI"),
         "LONG_TAG: The text \"ABCDEFGHI\" has 9 characters; its field holds 8."},
        {"a polling address", "POLL_ADDR", fdt::fdt_byte, 1, Variant(int16_t{63}), ""},
        {"a polling address beyond 63", "POLL_ADDR", fdt::fdt_byte, 1, Variant(int16_t{64}),
         "POLL_ADDR: The polling address 64 lies outside 0 to 63."},
        {"a polling address of -1", "POLL_ADDR", fdt::fdt_byte, 1, Variant(int16_t{-1}),
         "POLL_ADDR: The polling address -1 lies outside 0 to 63."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One variable serves both calls below, so the two judgements are compared on the same
        // input.
        const auto variable = CreateVariable(c.name, c.type, c.value);
        const std::string refusal = StorableValueRefusal(variable, c.size);
        EXPECT_EQ(refusal, c.refusal);
        // The limit of 63 is narrower than the field, since 64 would fit a byte. The rows for this
        // name therefore end with the first check and are not compared with the packing.
        if (std::string(c.name) == "POLL_ADDR")
            continue;
        // Type and size are passed on their own here, and the refusal comes back without a name:
        // "The value 32.5 is not a whole number."
        const std::string packed = ValueForField(variable, c.type, c.size).refusal;
        // The name is put in front only when there is a refusal; otherwise an accepted row would
        // compare "DAMP_VALUE: " with an empty text and fail. The word streamed at the end tells
        // which of the two comparisons failed.
        EXPECT_EQ(packed.empty() ? packed : std::string(c.name) + ": " + packed, c.refusal) << "packing";
    }
}

} // namespace
