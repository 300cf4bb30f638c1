/*
 * Pins down how variables are created, read, written, reset and compared for the different data
 * types. Most checks are table rows: a lambda yields a Variant, which must match the expected one
 * in type as well as value, or raises an expected error. Values are converted to the variable's
 * data type on the way in, so many rows put a value in through one function and read it back
 * through another. Dates and times without a value come from the manual clock, which the tests
 * using them set first. Separate tests cover singles at the edges of their range, dates never
 * read, and the empty variables document.
 */
#include "core/device/DTMVariableAccess.h"

#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/ManualClock.h"
#include "plinth/ByteConverter.h"
#include "testenv/TestEnvironment.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace PandevDtm;
using com::Variant;
using Bytes = std::vector<std::uint8_t>;

// The manual clock's wall time in every test: today is 2024-05-06, the time of day 07:08:09.
com::Date wallTime() { return com::Date::fromParts(2024, 5, 6, 7, 8, 9); }

// Passes the value on to CreateVariable, so it is converted to the data type. Rows about a missing
// value call CreateVariable directly, because there the type's default is what counts.
std::shared_ptr<fdt::DtmVariable> variable(const char* name, fdt::Fdt_dataType type, Variant value)
{
    return CreateVariable(name, type, value);
}

// Gives a date as text that a row can state literally. A date alone shows T00:00:00; a time alone
// shows 1899-12-30, the day zero of automation dates.
Variant iso(const Variant& date) { return Variant(date.toDate().toIso8601()); }

// One row of a table. A row that expects an error leaves the expected value empty, since it is not
// looked at.
struct Case {
    const char* label;
    // Held as a function so that the work runs inside the loop, after the clock is set and where a
    // raised error can be caught.
    std::function<Variant()> act;
    Variant expected;
    long error = 0; // the com::Error number expected instead of a result
};

TEST(DTMVariableAccess, EdgeCases)
{
    // Must come before the rows run: a date without a value then reads 2024-05-06 and a time
    // without one 07:08:09.
    testenv::clock().setWallDate(wallTime());
    // SetVariableValue and ResetVariableValue differ on purpose in these rows. Setting " B " on a
    // text stores " B", resetting keeps both blanks. Setting 5.0 over 4.0 leaves the old number
    // object at 4.0, so whoever holds it sees no change; resetting writes into that same object,
    // which then shows 5.0, and makes one if it is missing. For a float both refuse the text "x"
    // and keep 4.0; resumeNext absorbs that error so the row can read the value afterwards. An
    // enumerator has no value object, and neither call gives it one.
    const std::vector<Case> cases = {
        // Value comparison by data type.
        {"double 100 ~ 100.005", [] { return Variant(ValuesEqual(100.0, 100.005, fdt::fdt_double)); }, true},
        {"double 100 !~ 100.02", [] { return Variant(ValuesEqual(100.0, 100.02, fdt::fdt_double)); }, false},
        {"float 0 = 0", [] { return Variant(ValuesEqual(0.0, 0.0, fdt::fdt_float)); }, true},
        {"float 0.000001 != 0", [] { return Variant(ValuesEqual(0.000001, 0.0, fdt::fdt_float)); }, false},
        {"float 0 != 0.000001", [] { return Variant(ValuesEqual(0.0, 0.000001, fdt::fdt_float)); }, false},
        {"float beyond single range", [] { return Variant(ValuesEqual(1e300, 1e300, fdt::fdt_float)); }, false},
        // Trailing blanks are the field's padding; leading blanks are the text's own.
        {"ascii padding aside", [] { return Variant(ValuesEqual("abc  ", "abc", fdt::fdt_ascii)); }, true},
        {"ascii leading blanks count", [] { return Variant(ValuesEqual(" abc ", "abc", fdt::fdt_ascii)); }, false},
        {"ascii case-sensitive", [] { return Variant(ValuesEqual("ABC", "abc", fdt::fdt_ascii)); }, false},
        {"packedAscii trimmed", [] { return Variant(ValuesEqual("AB  ", "AB", fdt::fdt_packedAscii)); }, true},
        {"byte 2.5 = 2", [] { return Variant(ValuesEqual(2.5, int16_t(2), fdt::fdt_byte)); }, true},
        {"byte 3.5 = 4", [] { return Variant(ValuesEqual(3.5, 4.0, fdt::fdt_byte)); }, true},
        {"byte text is never equal", [] { return Variant(ValuesEqual("abc", "abc", fdt::fdt_byte)); }, false},
        {"int 7 != 8", [] { return Variant(ValuesEqual(7.0, 8.0, fdt::fdt_int)); }, false},
        {"unsigned above 2^31 equal", [] { return Variant(ValuesEqual(4294967295.0, "4294967295", fdt::fdt_unsigned)); }, true},
        {"unsigned above 2^31 differ", [] { return Variant(ValuesEqual(4294967295.0, 4294967294.0, fdt::fdt_unsigned)); }, false},
        {"bytes equal", [] { return Variant(ValuesEqual(Bytes{1, 2}, Bytes{1, 2}, fdt::fdt_hexString)); }, true},
        {"bytes differ", [] { return Variant(ValuesEqual(Bytes{1, 2}, Bytes{1, 3}, fdt::fdt_hexString)); }, false},
        {"bytes against their text", [] { return Variant(ValuesEqual(Bytes{'A', 0}, "A", fdt::fdt_enumerator)); }, true},
        {"other type: numbers by value", [] { return Variant(ValuesEqual(int32_t(5), 5.0, fdt::fdt_enumerator)); }, true},
        {"other type: number against text", [] { return Variant(ValuesEqual(int32_t(5), "5", fdt::fdt_enumerator)); }, false},
        {"other type: Null", [] { return Variant(ValuesEqual(Variant::null(), Variant::null(), fdt::fdt_index)); }, false},

        // Creation and reading.
        {"byte from text", [] { return GetVariableValue(variable("B", fdt::fdt_byte, "abc")); }, 0.0},
        {"byte without value", [] { return GetVariableValue(CreateVariable("B", fdt::fdt_byte)); }, 0.0},
        {"byte from number", [] { return GetVariableValue(variable("B", fdt::fdt_byte, int16_t(12))); }, 12.0},
        {"float from text", [] { return GetVariableValue(variable("F", fdt::fdt_float, "abc")); }, {}, com::err::TypeMismatch},
        {"unsigned from text number", [] { return GetVariableValue(variable("U", fdt::fdt_unsigned, "3000000000")); }, 3000000000.0},
        {"date from text", [] { return iso(GetVariableValue(variable("D", fdt::fdt_date, "no date"))); }, "2024-05-06T00:00:00"},
        {"date without value", [] { return iso(GetVariableValue(CreateVariable("D", fdt::fdt_date))); }, "2024-05-06T00:00:00"},
        {"date from date", [] { return iso(GetVariableValue(variable("D", fdt::fdt_date, com::Date::fromParts(2001, 2, 3)))); }, "2001-02-03T00:00:00"},
        {"time without value", [] { return iso(GetVariableValue(CreateVariable("T", fdt::fdt_time))); }, "1899-12-30T07:08:09"},
        {"time from text", [] { return iso(GetVariableValue(variable("T", fdt::fdt_time, "xyz"))); }, "2024-05-06T00:00:00"},
        {"ascii without value", [] { return GetVariableValue(CreateVariable("A", fdt::fdt_ascii)); }, "-/-"},
        {"ascii kept untrimmed", [] { return GetVariableValue(variable("A", fdt::fdt_ascii, "  A  ")); }, "  A  "},
        {"ascii read without padding", [] { return GetVariableValueTrimmed(variable("A", fdt::fdt_ascii, "  A  ")); }, "  A"},
        {"ascii from number", [] { return GetVariableValue(variable("A", fdt::fdt_packedAscii, 2.5)); }, "2.5"},
        {"enumerator has no value", [] { return GetVariableValue(CreateVariable("E", fdt::fdt_enumerator)); }, {}},
        {"enumerator has no value object", [] { return Variant(CreateVariable("E", fdt::fdt_enumerator)->Value()->XML_Variant()->hasValueObject()); }, false},
        {"hex without value", [] { return GetVariableValue(CreateVariable("H", fdt::fdt_hexString)); }, Bytes{0}},
        {"hex one byte read trimmed", [] { return GetVariableValueTrimmed(CreateVariable("H", fdt::fdt_hexString)); }, Bytes{0}},
        {"hex empty read trimmed", [] { return GetVariableValueTrimmed(variable("H", fdt::fdt_hexString, Bytes{})); }, ""},
        {"hex from text", [] { return GetVariableValue(variable("H", fdt::fdt_hexString, "0A")); }, {}, com::err::TypeMismatch},
        {"access flags set", [] { auto v = CreateVariable("A", fdt::fdt_ascii)->Value(); return Variant(v->readAccess() && v->writeAccess()); }, true},
        {"value missing", [] { auto v = CreateVariable("A", fdt::fdt_ascii); v->setValue(nullptr); return GetVariableValue(v); }, {}, com::err::ObjectNotSet},
        {"value object missing", [] { auto v = CreateVariable("A", fdt::fdt_ascii); v->Value()->XML_Variant()->setStringData(nullptr); return GetVariableValue(v); }, {}, com::err::ObjectNotSet},

        // Writing.
        {"set ascii drops the padding", [] { auto v = CreateVariable("A", fdt::fdt_ascii); SetVariableValue(v, " B "); return GetVariableValue(v); }, " B"},
        {"set float converts", [] { auto v = CreateVariable("F", fdt::fdt_float); SetVariableValue(v, "1.5"); return GetVariableValue(v); }, 1.5},
        {"set float fails", [] { auto v = CreateVariable("F", fdt::fdt_float); SetVariableValue(v, "x"); return GetVariableValue(v); }, {}, com::err::TypeMismatch},
        {"failed set keeps the value", [] { auto v = variable("F", fdt::fdt_float, 4.0); com::resumeNext([&] { SetVariableValue(v, "x"); }); return GetVariableValue(v); }, 4.0},
        {"set leaves the old value object alone", [] { auto v = variable("F", fdt::fdt_float, 4.0); auto old = v->Value()->XML_Variant()->NumberData(); SetVariableValue(v, 5.0); return Variant(old->number()); }, 4.0},
        {"set date", [] { auto v = CreateVariable("D", fdt::fdt_date); SetVariableValue(v, "2020-01-02"); return iso(GetVariableValue(v)); }, "2020-01-02T00:00:00"},
        {"set bytes", [] { auto v = CreateVariable("H", fdt::fdt_hexString); SetVariableValue(v, Bytes{7, 8}); return GetVariableValue(v); }, Bytes{7, 8}},
        {"set on enumerator changes nothing", [] { auto v = CreateVariable("E", fdt::fdt_enumerator); SetVariableValue(v, 5.0); return GetVariableValue(v); }, {}},
        {"set keeps name and type", [] { auto v = CreateVariable("N", fdt::fdt_unsigned); v->setDescriptor("d"); SetVariableValue(v, 9.0); return Variant(v->name() + v->descriptor() + std::to_string(int(v->Value()->XML_Variant()->dataType()))); }, "Nd5"},

        // A value put again as CreateVariable converts it.
        {"reset ascii untrimmed", [] { auto v = variable("A", fdt::fdt_ascii, "x"); ResetVariableValue(v, " B "); return GetVariableValue(v); }, " B "},
        {"reset ascii without value", [] { auto v = variable("A", fdt::fdt_ascii, "x"); ResetVariableValue(v); return GetVariableValue(v); }, "-/-"},
        {"reset byte takes text as 0", [] { auto v = variable("B", fdt::fdt_byte, 3.0); ResetVariableValue(v, "x"); return GetVariableValue(v); }, 0.0},
        {"reset float fails and keeps the value", [] { auto v = variable("F", fdt::fdt_float, 4.0); com::resumeNext([&] { ResetVariableValue(v, "x"); }); return GetVariableValue(v); }, 4.0},
        {"reset float keeps its number object", [] { auto v = variable("F", fdt::fdt_float, 4.0); auto old = v->Value()->XML_Variant()->NumberData(); ResetVariableValue(v, 5.0); return Variant(old->number()); }, 5.0},
        {"reset unsigned makes a missing number object", [] { auto v = variable("U", fdt::fdt_unsigned, 4.0); v->Value()->XML_Variant()->setNumberData(nullptr); ResetVariableValue(v, 6.0); return GetVariableValue(v); }, 6.0},
        {"reset date takes today for no date", [] { auto v = variable("D", fdt::fdt_date, "2020-01-02"); ResetVariableValue(v, "x"); return iso(GetVariableValue(v)); }, "2024-05-06T00:00:00"},
        {"reset bytes", [] { auto v = variable("H", fdt::fdt_hexString, Bytes{1}); ResetVariableValue(v, Bytes{7, 8}); return GetVariableValue(v); }, Bytes{7, 8}},
        {"reset enumerator holds nothing", [] { auto v = CreateVariable("E", fdt::fdt_enumerator); ResetVariableValue(v, 5.0); return Variant(v->Value()->XML_Variant()->hasValueObject()); }, false},
        {"reset without value object", [] { auto v = variable("A", fdt::fdt_ascii, "x"); v->setValue(nullptr); ResetVariableValue(v, "y"); return Variant(); }, {}, com::err::ObjectNotSet},

        // Variable comparison.
        {"names compared with case", [] { return Variant(VariablesEqual(variable("TAG", fdt::fdt_ascii, "x"), variable("tag", fdt::fdt_ascii, "x"))); }, false},
        {"float variables within 0.01 %", [] { return Variant(VariablesEqual(variable("F", fdt::fdt_float, 10.0), variable("F", fdt::fdt_float, 10.0005))); }, true},
        {"data types differ", [] { return Variant(VariablesEqual(variable("V", fdt::fdt_float, 1.0), variable("V", fdt::fdt_unsigned, 1.0))); }, false},
        {"texts padding aside", [] { return Variant(VariablesEqual(variable("A", fdt::fdt_ascii, "x  "), variable("A", fdt::fdt_ascii, "x"))); }, true},
        {"texts leading blanks count", [] { return Variant(VariablesEqual(variable("A", fdt::fdt_ascii, " x"), variable("A", fdt::fdt_ascii, "x"))); }, false},
        {"bytes against empty bytes", [] { return Variant(VariablesEqual(variable("H", fdt::fdt_hexString, Bytes{}), variable("H", fdt::fdt_hexString, Bytes{1}))); }, false},
        {"empty bytes equal", [] { return Variant(VariablesEqual(variable("H", fdt::fdt_hexString, Bytes{}), variable("H", fdt::fdt_hexString, Bytes{}))); }, true},
        {"byte variables compared as they are", [] { return Variant(VariablesEqual(variable("B", fdt::fdt_byte, 2.5), variable("B", fdt::fdt_byte, 2.0))); }, false},
        {"dates equal", [] { return Variant(VariablesEqual(CreateVariable("D", fdt::fdt_date), CreateVariable("D", fdt::fdt_date))); }, true},

        // Response variables.
        {"RESPONSE_COM", [] { return Variant(IsResponseVariable("RESPONSE_COM")); }, true},
        {"RESPONSE_BYTE1", [] { return Variant(IsResponseVariable("RESPONSE_BYTE1")); }, true},
        {"response_byte0", [] { return Variant(IsResponseVariable("response_byte0")); }, false},
        {"RESPONSE_BYTE2", [] { return Variant(IsResponseVariable("RESPONSE_BYTE2")); }, false},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.error != 0) {
            // Only com::Error is caught, so an exception of another type leaves the loop and fails
            // the test.
            try {
                c.act();
                // Reached only when act returns normally; the failure is recorded and the loop
                // goes on with the next row.
                ADD_FAILURE() << "no error raised";
            } catch (const com::Error& e) {
                EXPECT_EQ(c.error, e.number());
            }
            // The expected value of an error row is only a placeholder and must not be compared.
            continue;
        }
        const auto actual = c.act();
        // The type counts too: a byte made from the integer 12 must read back as the double 12.0.
        // For an empty value or bytes the message shows the type name alone.
        EXPECT_TRUE(com::sameTypeAndValue(actual, c.expected)) << com::typeName(actual.type()) << " " << (actual.isEmpty() || actual.type() == com::VarType::Bytes ? "" : actual.toString());
    }
}

// Singles compare bit for bit first: a NaN equals the same NaN, an infinity itself, the largest
// single itself; then as numbers within the tolerance, where a NaN or infinity equals nothing else.
TEST(DTMVariableAccess, SinglesAreEqualWhenTheirBitsAreOrTheirNumbersAre)
{
    // Built from bits because a decimal literal cannot name a particular NaN: 0x7FA00000 has the
    // top fraction bit clear and 0x7FC00000 has it set, so the two are different values here.
    const auto single = [](uint32_t bits) { return plinth::ByteConverter::SingleAsDouble(bits); };
    const struct {
        const char* label;
        double first;
        double second;
        bool equal;
    } cases[] = {
        {"not used NaN itself", single(0x7FA00000), single(0x7FA00000), true},
        {"quiet NaN itself", single(0x7FC00000), single(0x7FC00000), true},
        {"two NaNs", single(0x7FA00000), single(0x7FC00000), false},
        {"NaN against a number", single(0x7FC00000), 1.0, false},
        {"infinity itself", single(0x7F800000), single(0x7F800000), true},
        {"the two infinities", single(0x7F800000), single(0xFF800000), false},
        {"infinity against the largest single", single(0x7F800000), single(0x7F7FFFFF), false},
        {"largest single against its text", single(0x7F7FFFFF), 3.4028235e38, true},
        {"negative largest single", single(0xFF7FFFFF), -3.4028235e38, true},
        {"negative zero against zero", single(0x80000000), 0.0, true},
        {"smallest subnormal itself", single(0x00000001), 1e-45, true},
        {"within 0.01 percent", 10.0, 10.0005, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each pair is compared twice, as bare values and then as stored in variables, so creating
        // a variable must not spoil a NaN, an infinity or a value at the edge of the range.
        EXPECT_EQ(ValuesEqual(c.first, c.second, fdt::fdt_float), c.equal);
        EXPECT_EQ(VariablesEqual(variable("F", fdt::fdt_float, c.first), variable("F", fdt::fdt_float, c.second)),
                  c.equal);
    }
}

// A date or time of the data set that was never read holds "-/-", as a text does: it reads as that
// text, equals only itself, takes a reading, and comes back from a written document as it went.
TEST(DTMVariableAccess, DatesAndTimesNeverReadHoldNoValueUntilGiven)
{
    // Gives created dates a known today, 2024-05-06, which the mark must not equal in either
    // order.
    testenv::clock().setWallDate(wallTime());
    const auto unread = [](fdt::Fdt_dataType type) { return CreateUnreadVariable("D", type); };
    // Writes a document holding just this variable, reads it back and describes what returned. A
    // failed write or read comes back as text, so the row's comparison fails and prints the
    // reason.
    const auto roundTrip = [](const std::shared_ptr<fdt::DtmVariable>& variable) {
        auto document = std::make_shared<fdt::VariablesDocument>();
        // The same node id that the empty variables document carries.
        document->setNodeId("REQUIRED");
        document->DtmVariables()->Add(variable);
        fdt::VariablesConverter converter;
        std::string text;
        if (!converter.Write(document, text))
            return Variant("not written: " + converter.errorString());
        std::shared_ptr<fdt::VariablesDocument> read;
        if (!converter.Read(text, read))
            return Variant("not read: " + converter.errorString());
        // Item counts from 1, so this is the one variable added above.
        const auto& back = read->DtmVariables()->Item(1);
        // The suffix proves more than the text does: a plain text variable could also hold "-/-",
        // but HoldsNoTime is false for it, so the type has to survive the round trip as well.
        return Variant(com::CStr(GetVariableValue(back)) + (HoldsNoTime(back) ? " (no value)" : ""));
    };
    // Giving the mark back is recognised with blanks around it, as " -/- " shows, and resetting a
    // variable to its own reading keeps the mark. In the last row CStr writes the month first and
    // leaves out midnight, so 3 February 2001 reads "2/3/2001".
    const std::vector<Case> cases = {
        {"date", [&] { return GetVariableValue(unread(fdt::fdt_date)); }, "-/-"},
        {"time", [&] { return GetVariableValue(unread(fdt::fdt_time)); }, "-/-"},
        {"text as ever", [&] { return GetVariableValue(unread(fdt::fdt_ascii)); }, "-/-"},
        {"number as ever", [&] { return GetVariableValue(unread(fdt::fdt_float)); }, 0.0},
        {"date holds no value", [&] { return Variant(HoldsNoTime(unread(fdt::fdt_date))); }, true},
        {"created date holds today", [] { return Variant(HoldsNoTime(CreateVariable("D", fdt::fdt_date))); }, false},
        {"a text never holds no time", [&] { return Variant(HoldsNoTime(unread(fdt::fdt_ascii))); }, false},
        {"a reading replaces the mark", [&] { auto v = unread(fdt::fdt_date); SetVariableValue(v, com::Date::fromParts(2001, 2, 3)); return iso(GetVariableValue(v)); }, "2001-02-03T00:00:00"},
        {"the mark given back", [&] { auto v = variable("D", fdt::fdt_date, com::Date::fromParts(2001, 2, 3)); SetVariableValue(v, " -/- "); return Variant(HoldsNoTime(v)); }, true},
        {"the mark put again", [&] { auto v = unread(fdt::fdt_time); ResetVariableValue(v, GetVariableValue(v)); return GetVariableValue(v); }, "-/-"},
        {"the mark created", [] { return GetVariableValue(variable("D", fdt::fdt_date, "-/-")); }, "-/-"},
        {"no value against no value", [&] { return Variant(VariablesEqual(unread(fdt::fdt_date), unread(fdt::fdt_date))); }, true},
        {"no value against today", [&] { return Variant(VariablesEqual(unread(fdt::fdt_date), CreateVariable("D", fdt::fdt_date))); }, false},
        {"today against no value", [&] { return Variant(VariablesEqual(CreateVariable("D", fdt::fdt_date), unread(fdt::fdt_date))); }, false},
        {"no value is no date", [] { return Variant(ValuesEqual("-/-", com::Date::fromParts(2024, 5, 6), fdt::fdt_date)); }, false},
        {"document keeps no value", [&] { return roundTrip(unread(fdt::fdt_date)); }, "-/- (no value)"},
        {"document keeps no time", [&] { return roundTrip(unread(fdt::fdt_time)); }, "-/- (no value)"},
        {"document keeps a date", [&] { return roundTrip(variable("D", fdt::fdt_date, com::Date::fromParts(2001, 2, 3))); }, "2/3/2001"},
    };
    // No row here expects an error, so the error field is not consulted and a raised one fails the
    // test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto actual = c.act();
        EXPECT_TRUE(com::sameTypeAndValue(actual, c.expected)) << com::typeName(actual.type()) << " " << actual.toString();
    }
}

// A variable never made is read as the one CreateUnreadVariable would make, for every data type.
TEST(DTMVariableAccess, TheUnreadValueOfATypeIsWhatItsUnreadVariableHolds)
{
    testenv::clock().setWallDate(wallTime());
    // Walks the enumeration by number, so a data type added after fdt_structured is covered only
    // once this upper bound is moved.
    for (int type = fdt::fdt_dataType_Ndef; type <= fdt::fdt_structured; ++type) {
        const auto dataType = static_cast<fdt::Fdt_dataType>(type);
        // A type without a value object, such as the enumerator, reads as an empty Variant, and
        // UnreadValue has to return the same.
        const Variant expected = GetVariableValue(CreateUnreadVariable("U", dataType));
        const Variant actual = UnreadValue(dataType);
        // The rows have no labels, so the message starts with the number of the data type.
        EXPECT_TRUE(com::sameTypeAndValue(actual, expected))
            << type << ": " << com::typeName(actual.type()) << " " << actual.toString();
    }
}

// The text is parsed with its schema loaded and then examined both as a document and as raw text.
TEST(DTMVariableAccess, EmptyVariablesDocumentIsAValidRootWithoutChildren)
{
    const auto text = EmptyVariablesDocument();
    // Two calls must give identical text, so nothing in it may vary from call to call.
    EXPECT_EQ(text, EmptyVariablesDocument());

    xml::SchemaCache cache;
    // The parse below relies on this schema, so the test stops if it cannot be loaded.
    ASSERT_TRUE(cache.AddSchema("ParameterListSchema.xml"));
    xml::Document document;
    // The root is examined next, which makes sense only for a document that was parsed; the
    // parser's reason goes into the message.
    ASSERT_TRUE(cache.ParseText(text, document)) << cache.ParseErrorText(document);
    const auto root = document.documentElement();
    EXPECT_EQ("Variables", root.nodeName());
    EXPECT_EQ("x-schema:ParameterListSchema.xml", root.namespaceURI());
    EXPECT_EQ("REQUIRED", root.getNamedItem("nodeId").nodeValue());
    // The declarations are looked up in the raw text as well, because the root's name and
    // namespace do not show that the fdt prefix is declared when no child uses it.
    EXPECT_NE(std::string::npos, text.find("xmlns=\"x-schema:ParameterListSchema.xml\""));
    EXPECT_NE(std::string::npos, text.find("xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""));
    EXPECT_FALSE(root.hasChildNodes());
}

} // namespace
