/*
 * Checks how data sets stored under an older revision are brought to the current variable names:
 * below major revision 3 the old names are replaced and the revision variable takes the current
 * text. The tests build a data set as document text with dataSet, pass it to ConvertOlderDataSet
 * or ReadConvertedDataSet, and turn the outcome into name and text pairs with variablesOf. Text
 * that does not qualify for conversion must come back from ConvertOlderDataSet unchanged to the
 * character. Each test has its own schema cache, shared by the conversions within it.
 */
#include "core/device/DTMCompatibility.h"

#include "core/device/AuditTrailGenerator.h"
#include "core/device/DTMVariableAccess.h"

#include "fdt/DtmParameterDocument.h"

#include "com/Conversions.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace PandevDtm {
namespace {

using com::Variant;
// A variable's name and its value as text.
using Variables = std::vector<std::pair<std::string, std::string>>;

// The name is a bare pointer and must outlive the record, which the string literals used here do.
struct Stored {
    const char* name;
    fdt::Fdt_dataType type;
    Variant value;
};

// A data set as the frame stores it, with these variables in this order.
std::string dataSet(const std::vector<Stored>& stored) {
    auto variables = std::make_shared<fdt::VariableList>();
    for (const auto& s : stored)
        variables->DtmVariables()->Add(CreateVariable(s.name, s.type, s.value));
    auto parameter = std::make_shared<fdt::DtmParameter>();
    parameter->setTag("TT101");
    parameter->setVariables(variables);
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    // Tag and states are the same in every data set, so two texts built here differ only by their
    // variables.
    document->setDataSetState(4);
    document->setStorageState(1);
    document->setDtmParameter(parameter);
    std::string text;
    // An ASSERT macro needs a function that returns void, so a failed write is only recorded here
    // and the test carries on.
    EXPECT_TRUE(fdt::DtmParameterConverter().Write(document, text));
    return text;
}

// Reduces a data set to what the tests compare. CStr drops the numeric type, so a byte 5 and an
// unsigned 5 both give "5".
Variables variablesOf(const std::string& text) {
    std::shared_ptr<fdt::DtmParameterDocument> document;
    fdt::DtmParameterConverter converter;
    EXPECT_TRUE(converter.Read(text, document)) << converter.errorString();
    Variables result;
    // A failed read has only been recorded above; without this return the loop would dereference a
    // null document.
    if (!document)
        return result;
    for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
        result.emplace_back(variable->name(), com::CStr(GetVariableValue(variable)));
    return result;
}

Stored revision(const char* value) { return {"DTM_REVISION", fdt::fdt_ascii, value}; }

class DTMCompatibilityTest : public ::testing::Test {
protected:
    std::string convert(const std::string& text) { return ConvertOlderDataSet(text, m_cache); }

    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
};

// Names change and values stay: MANUFACTURER_CODE 26 becomes MFR_ID 26. DEVICE_ID keeps its name
// because device_id_number is already present, and renaming it would leave two variables of one
// name.
TEST_F(DTMCompatibilityTest, AnOlderDataSetTakesTheCurrentNamesOnce) {
    const std::string stored = dataSet({
        revision("2.0"),
        {"MANUFACTURER_CODE", fdt::fdt_unsigned, 26},
        {"PREAMBLE_COUNT", fdt::fdt_byte, 5},
        {"Device_Type_Code", fdt::fdt_unsigned, 7},
        {"HART_READ_ONLY_MODE", fdt::fdt_byte, 1},
        {"DEVICE_ID", fdt::fdt_unsigned, 1234},
        {"device_id_number", fdt::fdt_unsigned, 99},
        {"FV_UNIT", fdt::fdt_byte, 32},
        {"COMMENT", fdt::fdt_ascii, "checked"},
    });
    const std::string converted = convert(stored);
    // Comparing whole lists also holds the conversion to the number and order of the variables.
    EXPECT_EQ(variablesOf(converted), (Variables{
                                          {"ZEB_DTM_REVISION", "5.2.1.0"},
                                          {"MFR_ID", "26"},
                                          {"NUMBER_RQUEST_PREAM", "5"},
                                          {"Device_Type_Code", "7"},    // names compare exactly
                                          {"HART_READ_ONLY_MODE", "1"}, // not in the table
                                          {"DEVICE_ID", "1234"},        // its new name is taken
                                          {"device_id_number", "99"},
                                          {"QV_UNITS", "32"},
                                          {"ZEB_COMMENT", "checked"},
                                      }));
    // Major 5 is not below 3, so a second pass must return the very same text.
    EXPECT_EQ(convert(converted), converted) << "5.2.1.0 is the current revision";
}

// PV_UNIT is the probe, since it becomes PV_UNITS only on conversion. The major number is compared
// as a number: 2.99 is not rounded up to 3, and 10.0 counts as newer although its text sorts
// before "3". An empty revision counts as old, but one without a number does not.
TEST_F(DTMCompatibilityTest, OnlyDataSetsBelowMajorRevisionThreeAreConverted) {
    struct Case {
        const char* label;
        std::vector<Stored> stored;
        bool converted;
    };
    const std::vector<Case> cases = {
        {"2.0", {revision("2.0"), {"PV_UNIT", fdt::fdt_byte, 7}}, true},
        {"2.99", {revision("2.99"), {"PV_UNIT", fdt::fdt_byte, 7}}, true},
        {"empty revision", {revision(""), {"PV_UNIT", fdt::fdt_byte, 7}}, true},
        {"current name, old revision",
         {{"ZEB_DTM_REVISION", fdt::fdt_ascii, "1.5"}, {"PV_UNIT", fdt::fdt_byte, 7}},
         true},
        {"3", {revision("3"), {"PV_UNIT", fdt::fdt_byte, 7}}, false},
        {"3.1", {revision("3.1"), {"PV_UNIT", fdt::fdt_byte, 7}}, false},
        {"10.0 is newer than 3", {revision("10.0"), {"PV_UNIT", fdt::fdt_byte, 7}}, false},
        {"no number", {revision("beta"), {"PV_UNIT", fdt::fdt_byte, 7}}, false},
        {"the first revision variable decides",
         {{"ZEB_DTM_REVISION", fdt::fdt_ascii, "5.2.1.0"}, revision("2.0"), {"PV_UNIT", fdt::fdt_byte, 7}},
         false},
        {"no revision variable", {{"PV_UNIT", fdt::fdt_byte, 7}}, false},
        {"a numeric revision, which cannot take the current text",
         {{"DTM_REVISION", fdt::fdt_float, 2.0}, {"PV_UNIT", fdt::fdt_byte, 7}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string stored = dataSet(c.stored);
        const std::string result = convert(stored);
        if (!c.converted) {
            EXPECT_EQ(result, stored);
            continue;
        }
        const auto variables = variablesOf(result);
        // The indexing below needs both variables, so a wrong count ends the test here.
        ASSERT_EQ(variables.size(), 2u);
        EXPECT_EQ(variables[0], (std::pair<std::string, std::string>{"ZEB_DTM_REVISION", "5.2.1.0"}));
        EXPECT_EQ(variables[1].first, "PV_UNITS");
    }
}

// The audit trail event is made with the revision variable's name, which must not make it pass for
// a data set.
TEST_F(DTMCompatibilityTest, TextThatIsNoDataSetIsUsedAsItIs) {
    const std::string texts[] = {
        "",
        "not XML",
        "<FDT xmlns='x-schema:DTMParameterSchema.xml'><Unknown/></FDT>",
        AuditTrailEvent(-1, "DTM_REVISION"),
        "<FDT xmlns='x-schema:DTMParameterSchema.xml'/>",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(convert(text), text);
    }
    EXPECT_EQ(RenameOldVariables(nullptr), "");
    EXPECT_EQ(RenameOldVariables(std::make_shared<fdt::DtmParameterDocument>()), "") << "no variables";
}

// The load reads a stored data set once: the document is what the converted text would read as,
// older or current, and a text that is no data set fails with the converter's own reason.
TEST_F(DTMCompatibilityTest, ReadingOnceGivesWhatTheConvertedTextReadsAs) {
    // The first text is converted, the next three are data sets left as they are, and the last
    // three cannot be read at all.
    const std::string texts[] = {
        dataSet({revision("2.0"), {"PV_UNIT", fdt::fdt_byte, 7}, {"COMMENT", fdt::fdt_ascii, "checked"}}),
        dataSet({revision("5.2.1.0"), {"PV_UNIT", fdt::fdt_byte, 7}}),
        dataSet({{"DTM_REVISION", fdt::fdt_float, 2.0}, {"PV_UNIT", fdt::fdt_byte, 7}}),
        dataSet({{"PV_UNIT", fdt::fdt_byte, 7}}),
        "",
        "not XML",
        "<FDT xmlns='x-schema:DTMParameterSchema.xml'><Unknown/></FDT>",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        std::shared_ptr<fdt::DtmParameterDocument> expected;
        fdt::DtmParameterConverter converter;
        const bool readable = converter.Read(convert(text), expected, m_cache);
        std::string error;
        const auto document = ReadConvertedDataSet(text, m_cache, error);
        // Both ways must agree on whether the text is readable before the documents or the error
        // texts can be compared.
        ASSERT_EQ(document != nullptr, readable);
        if (!readable) {
            EXPECT_EQ(error, converter.errorString());
            continue;
        }
        std::string written;
        std::string expectedText;
        // The documents are compared through their written text, which covers tag and states as
        // well as variables.
        EXPECT_TRUE(fdt::DtmParameterConverter().Write(document, written));
        EXPECT_TRUE(fdt::DtmParameterConverter().Write(expected, expectedText));
        EXPECT_EQ(written, expectedText);
        EXPECT_EQ(variablesOf(written), variablesOf(convert(text)));
    }
}

} // namespace
} // namespace PandevDtm
