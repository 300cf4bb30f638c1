/*
 * Checks the audit-trail texts and XML documents built for events and for changed variables. The
 * documents are read back through the validating converter, so the tests judge parsed entries
 * rather than raw strings. Expected trace lines are compared as whole lists, which ties those
 * tests to the shared debugger being cleared first. The decimal separator of the current locale is
 * shared state too, and value texts depend on it.
 */
#include "core/device/AuditTrailGenerator.h"

#include "core/device/DTMVariableAccess.h"

#include "fdt/AuditTrailDocument.h"

#include "com/Error.h"
#include "os/Locale.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using com::Variant;
using Bytes = std::vector<std::uint8_t>;

// The one entry of an audit-trail document, read back with validation.
std::shared_ptr<fdt::AuditTrailEntry> onlyEntry(const std::string& text) {
    // The function returns a value, so a fatal gtest assertion cannot be used here. A failure is
    // recorded instead, and an empty entry is returned so that callers still get an object to
    // query.
    std::shared_ptr<fdt::AuditTrailDocument> document;
    fdt::AuditTrailConverter converter;
    EXPECT_TRUE(converter.Read(text, document)) << converter.errorString() << "\n" << text;
    if (!document || document->AuditTrailEntries()->Count() != 1) {
        ADD_FAILURE() << "not one entry: " << text;
        return std::make_shared<fdt::AuditTrailEntry>();
    }
    // Items are counted from 1, so the sole entry is item 1, not item 0.
    return document->AuditTrailEntries()->Item(1);
}

TEST(AuditTrailGenerator, EventDescriptionsTakeTheCommandFormForCommandNumbersFromZero) {
    struct Case {
        int16_t command;
        const char* text;
        const char* description;
    };
    // The boundary lies between -1 and 0: command 0 still gets the "HART Command: 0 (...)" form,
    // while -1 passes the text on as it stands, even when it is empty.
    const Case cases[] = {
        {48, "Read Additional Device Status: 01 00", "HART Command: 48 (Read Additional Device Status: 01 00)"},
        {0, "Read Unique Identifier", "HART Command: 0 (Read Unique Identifier)"},
        {-1, "Download ended", "Download ended"},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The trace is compared as a complete list, so lines left by the previous case would make
        // this one fail.
        testenv::debugger().clear();
        const std::string document = AuditTrailEvent(c.command, c.text);
        const auto entry = onlyEntry(document);
        // Fatal on purpose: the next line dereferences the description.
        ASSERT_TRUE(entry->EventDescription());
        EXPECT_EQ(entry->EventDescription()->text(), c.description);
        EXPECT_FALSE(entry->ParameterChange());
        EXPECT_EQ(testenv::debugger().lines(),
                  (std::vector<std::string>{"Audit Trail --> AuditTrailEvent --> Start",
                                            "Audit Trail --> AuditTrailEvent --> End " + document}));
    }
}

TEST(AuditTrailGenerator, ValueTextsFollowTheDataTypeAndTheLocale) {
    struct Case {
        const char* label;
        std::function<std::shared_ptr<fdt::DtmVariable>()> variable;
        const char* text;
        char decimalSeparator = '.';
    };
    // The unsigned case is the largest 32-bit value, beyond a signed 32-bit integer, and must come
    // out in plain digits. A time gives an empty text although it holds a value.
    const std::vector<Case> cases = {
        {"float", [] { return CreateVariable("URV", fdt::fdt_float, 2.5); }, "2.5"},
        {"float, decimal comma", [] { return CreateVariable("URV", fdt::fdt_float, 2.5); }, "2,5", ','},
        {"byte", [] { return CreateVariable("PV_UNITS", fdt::fdt_byte, 32); }, "32"},
        {"unsigned", [] { return CreateVariable("ID", fdt::fdt_unsigned, 4294967295.0); }, "4294967295"},
        {"ascii untrimmed", [] { return CreateVariable("MESSAGE", fdt::fdt_ascii, " a b "); }, " a b "},
        {"packed ascii", [] { return CreateVariable("TAG", fdt::fdt_packedAscii, "TT101"); }, "TT101"},
        {"hex string, two digits a byte",
         [] {
             return CreateVariable("STATUS", fdt::fdt_hexString, Bytes{0, 15, 160});
         },
         "000FA0"},
        {"hex string of the same digits unpadded",
         [] {
             // Without padding, the bytes 0, 15 and 160 of the case above would read 0, F, A0, the
             // same "0FA0" as these two bytes. The pair shows that the texts stay distinct.
             return CreateVariable("STATUS", fdt::fdt_hexString, Bytes{0x0F, 0xA0});
         },
         "0FA0"},
        {"date", [] { return CreateVariable("DATE", fdt::fdt_date, com::Date::fromParts(2024, 5, 6)); }, "5/6/2024"},
        {"time", [] { return CreateVariable("TIME", fdt::fdt_time, com::Date::fromParts(2024, 5, 6, 7, 8, 9)); }, ""},
        {"enumerator", [] { return CreateVariable("MODE", fdt::fdt_enumerator); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set for every case, since the locale outlives the iteration: the comma of one case would
        // otherwise carry over into the next.
        os::Locale::current().setDecimalSeparator(c.decimalSeparator);
        EXPECT_EQ(DTMVariableValueString(c.variable()), c.text);
    }
}

TEST(AuditTrailGenerator, AChangedVariableGivesOneRecordOfItsOldAndNewValue) {
    auto oldVariable = CreateVariable("PV_UNITS", fdt::fdt_byte, 32);
    oldVariable->setDescriptor("PV Unit");
    oldVariable->setIndex(3);
    // The name differs from the old one only in case and the descriptor differs outright, so the
    // checks can tell which variable the record took them from. No index is set here, unlike on
    // the old variable.
    auto newVariable = CreateVariable("pv_units", fdt::fdt_byte, 33);
    newVariable->setDescriptor("Other descriptor");
    testenv::debugger().clear();

    const std::string document = AuditTrailDocument(oldVariable, newVariable, "Online Parameterize");
    const auto entry = onlyEntry(document);
    EXPECT_EQ(entry->actionText(), "Online Parameterize");
    EXPECT_FALSE(entry->EventDescription());
    const auto& change = *entry->ParameterChange();
    EXPECT_EQ(change.name(), "PV_UNITS") << "name and descriptor of the old variable";
    EXPECT_EQ(change.descriptor(), "PV Unit");
    EXPECT_EQ(change.OldValue()->Value()->text(), "32");
    EXPECT_EQ(change.OldValue()->Value()->index(), 3);
    EXPECT_EQ(change.NewValue()->Value()->text(), "33");
    EXPECT_EQ(change.NewValue()->Value()->index(), std::nullopt) << "an integer attribute of 0 is none";
    // One value text is made for each side, so this pair appears twice between the document's own
    // start and end lines, six lines in all.
    const std::vector<std::string> valueLines = {"Audit Trail --> DTMVariableValueString --> Start",
                                                 "Audit Trail --> DTMVariableValueString --> End"};
    std::vector<std::string> expected = {"Audit Trail --> AuditTrailDocument --> Start"};
    expected.insert(expected.end(), valueLines.begin(), valueLines.end());
    expected.insert(expected.end(), valueLines.begin(), valueLines.end());
    expected.push_back("Audit Trail --> AuditTrailDocument --> End " + document);
    // Compared before the next document is built, because that call writes trace lines of its own.
    EXPECT_EQ(testenv::debugger().lines(), expected);

    // Variables created without a value still give a parameter change with both sides present,
    // each with an empty text.
    const auto times = onlyEntry(AuditTrailDocument(CreateVariable("TIME", fdt::fdt_time),
                                                    CreateVariable("TIME", fdt::fdt_time), "Online Parameterize"));
    EXPECT_EQ(times->ParameterChange()->OldValue()->Value()->text(), "");
    EXPECT_EQ(times->ParameterChange()->NewValue()->Value()->text(), "");
}

TEST(AuditTrailGenerator, AVariableWithoutItsValueReachesTheCaller) {
    // This variable exists and has a name but no value object, unlike the null pointers in the
    // other cases.
    auto bare = std::make_shared<fdt::DtmVariable>();
    bare->setName("BARE");
    const auto valid = CreateVariable("URV", fdt::fdt_float, 1.0);
    // Each case pairs one defective argument with a valid one, so the error can come only from the
    // side the label names.
    for (const auto& [label, step] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"no value", [&] { AuditTrailDocument(valid, bare, "Online Parameterize"); }},
             {"no old variable", [&] { AuditTrailDocument(nullptr, valid, "Online Parameterize"); }},
             {"no new variable", [&] { AuditTrailDocument(valid, nullptr, "Online Parameterize"); }},
         }) {
        SCOPED_TRACE(label);
        const auto error = com::trap(step);
        // Stops here when nothing was raised, since the error number is read through this result.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), com::err::ObjectNotSet);
    }
}

} // namespace
} // namespace PandevDtm
