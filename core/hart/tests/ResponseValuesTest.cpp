// The values of response data bytes: each data type and the special names, short answers,
// fields after an extended command number, and the end of decoding at a failing field.
#include "core/hart/CommandEvaluator.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXML_Response.h"
#include "com/Conversions.h"
#include "os/Locale.h"
#include "os/SecretTexts.h"
#include "xml/HexBinary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using test::command;
using test::kIdentity;
using test::parameter;
using Bytes = std::vector<uint8_t>;

// Each response field's parameter, with the commands whose responses carry them.
const std::string kResponseDefinitions =
    command(140, "0", "read", "",
            "CONFIG_CHANGE_COUNTER,KEY_VAL,CURRENT_DATE,DAY,PV,SV,DEV_VAR_VAL_SLOT7,TEMP,TEXT,LONG_TAG,TAG,B,U3,U4,"
            "RAW,TIME,P2,P5,P8") +
    command(512, "0", "read", "", "COUNTRY_CODE,SI_UNITS") + command(600, "0", "read", "", "X") +
    parameter("CONFIG_CHANGE_COUNTER", "unsigned", "size=\"2\"") + parameter("KEY_VAL", "hexString", "size=\"2\"") +
    parameter("CURRENT_DATE", "date", "size=\"3\"") + parameter("DAY", "date", "size=\"3\"") +
    parameter("PV", "float", "size=\"4\"") + parameter("SV", "float", "size=\"4\"") +
    parameter("DEV_VAR_VAL_SLOT7", "float", "size=\"4\"") + parameter("TEMP", "float", "size=\"4\"") +
    parameter("TEXT", "ascii", "size=\"5\"") + parameter("LONG_TAG", "ascii", "size=\"5\"") +
    parameter("TAG", "packedAscii", "size=\"6\"") + parameter("B", "byte", "size=\"1\"") +
    parameter("U3", "unsigned", "size=\"3\"") + parameter("U4", "unsigned", "size=\"4\"") +
    parameter("RAW", "hexString", "size=\"2\"") + parameter("TIME", "time", "size=\"4\"") +
    parameter("COUNTRY_CODE", "unsigned", "size=\"2\"") + parameter("SI_UNITS", "byte", "size=\"1\"") +
    parameter("X", "byte", "size=\"1\"") + parameter("P2", "packedAscii", "size=\"2\"") +
    parameter("P5", "packedAscii", "size=\"5\"") + parameter("P8", "packedAscii", "size=\"8\"");

// A response definition built in memory, as the evaluation may use one.
std::shared_ptr<PandevCommand::CXML_Response> response(std::initializer_list<const char*> names) {
    auto definition = std::make_shared<PandevCommand::CXML_Response>();
    for (const char* name : names) {
        auto field = std::make_shared<PandevCommand::CXML_ParameterName>();
        field->name(name);
        definition->ParameterName()->Add(field);
    }
    return definition;
}

// "NAME type value" per variable: bytes in hex, everything else as CStr writes it.
std::vector<std::string> shown(const fdt::DtmVariableList& variables) {
    std::vector<std::string> lines;
    for (const auto& variable : variables) {
        const com::Variant value = GetVariableValue(variable);
        const std::string text = value.type() == com::VarType::Bytes ? xml::hexEncode(value.bytes()) : com::CStr(value);
        lines.push_back(variable->name() + " " + std::to_string(GetVariableDataType(variable)) + " " + text);
    }
    return lines;
}

class ResponseValues : public test::InstalledDtm {
protected:
    void SetUp() override {
        InstalledDtm::SetUp();
        writeDefaults(kIdentity + kResponseDefinitions);
        m_main = open();
        commands(m_main); // the definitions build the list's parameters
        m_evaluator = std::make_shared<CommandEvaluator>();
        m_evaluator->TargetParameterList(offline(m_main));
    }

    // Decoded as the answer of the command (140 unless said).
    std::vector<std::string> decoded(const Bytes& data, std::initializer_list<const char*> names,
                                     int16_t command = kReadCommand) {
        return shown(*m_evaluator->GetValuesFromBytes(data, response(names), command));
    }

    static constexpr int16_t kReadCommand = 140;

    std::shared_ptr<Main> m_main;
    std::shared_ptr<CommandEvaluator> m_evaluator;
};

using Lines = std::vector<std::string>;

TEST_F(ResponseValues, EachFieldIsDecodedByItsDataTypeAndName) {
    const struct {
        const char* what;
        std::initializer_list<const char*> fields;
        Bytes data;
        Lines expected;
        int16_t command = kReadCommand;
    } cases[] = {
        {"change counter past the sign bit",
         {"CONFIG_CHANGE_COUNTER"},
         {0x80, 0x01},
         {"CONFIG_CHANGE_COUNTER 5 32769"}},
        {"two bytes at their most", {"CONFIG_CHANGE_COUNTER"}, {0xFF, 0xFF}, {"CONFIG_CHANGE_COUNTER 5 65535"}},
        {"join key", {"KEY_VAL"}, {0x0A, 0xFF}, {"KEY_VAL 9 AFF"}},
        {"unset clock", {"CURRENT_DATE"}, {0, 0, 0}, {"CURRENT_DATE 14 1/1/1950"}},
        {"date", {"DAY"}, {0x05, 0x03, 0x7C}, {"DAY 14 3/5/2024"}},
        {"float", {"PV"}, {0x40, 0x80, 0, 0}, {"PV 2 4"}},
        // A device variable holds what the device sent as any float does: no number stands in for it.
        {"-INF of PV", {"PV"}, {0xFF, 0x80, 0, 0}, {"PV 2 -INF"}},
        {"INF of SV", {"SV"}, {0x7F, 0x80, 0, 0}, {"SV 2 INF"}},
        {"NaN of a slot", {"DEV_VAR_VAL_SLOT7"}, {0x7F, 0xC0, 0, 0}, {"DEV_VAR_VAL_SLOT7 2 NAN"}},
        {"a PV of -8888.111 is that number", {"PV"}, {0xC6, 0x0A, 0xE0, 0x72}, {"PV 2 -8888.111"}},
        {"float of eight digits", {"TEMP"}, {0x3F, 0x9E, 0x06, 0x51}, {"TEMP 2 1.2345678"}},
        {"-INF of another name keeps its type", {"TEMP"}, {0xFF, 0x80, 0, 0}, {"TEMP 2 -INF"}},
        {"INF of another name keeps its type", {"TEMP"}, {0x7F, 0x80, 0, 0}, {"TEMP 2 INF"}},
        {"not used (NaN) of another name keeps its type", {"TEMP"}, {0x7F, 0xA0, 0, 0}, {"TEMP 2 NAN"}},
        {"text", {"TEXT"}, {'A', 'B', 'C', 0, 0}, {"TEXT 9 ABC"}},
        {"text with a blank", {"TEXT"}, {'A', 'B', ' ', 'C', 'D'}, {"TEXT 9 AB CD"}},
        {"long tag with a blank", {"LONG_TAG"}, {'A', 'B', ' ', 'C', 'D'}, {"LONG_TAG 9 AB CD"}},
        {"long tag with a tab and a national character",
         {"LONG_TAG"},
         {'A', '\t', 'B', 0xE9, 0},
         {"LONG_TAG 9 A\tB\xC3\xA9"}},
        // A control code is kept as its picture, which a stored data set can hold and a write packs back.
        {"long tag with a control character", {"LONG_TAG"}, {'A', 'B', 0x01, 'C', 'D'}, {"LONG_TAG 9 AB\u2401CD"}},
        // Read as ISO Latin-1, the set it is written in: 0x80 to 0x9F are no Windows characters.
        {"long tag with the bytes 0x80 and 0x9F", {"LONG_TAG"}, {'P', 0x80, '3', 0x9F, 0}, {"LONG_TAG 9 P\xC2\x80" "3\xC2\x9F"}},
        {"packed 6 bytes, 8 characters", {"TAG"}, {0x51, 0x4B, 0x71, 0xD3, 0x0C, 0x60}, {"TAG 10 TT-1401 "}},
        {"packed 2 bytes ending the data", {"P2"}, {0x04, 0x20}, {"P2 10 AB"}},
        {"packed 2 bytes before a byte", {"P2", "B"}, {0x04, 0x20, 0x07}, {"P2 10 AB", "B 1 7"}},
        {"packed 5 bytes", {"P5"}, {0x04, 0x20, 0xC4, 0x14, 0x60}, {"P5 10 ABCDEF"}},
        {"packed 8 bytes", {"P8"}, {0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8, 0x24, 0xA0}, {"P8 10 ABCDEFGHIJ"}},
        {"byte", {"B"}, {0xFE}, {"B 1 254"}},
        {"24 bits", {"U3"}, {0x01, 0x11, 0x70}, {"U3 5 70000"}},
        {"unsigned over the whole field", {"U4"}, {0x80, 0, 0, 1}, {"U4 5 2147483649"}},
        {"four bytes at their most", {"U4"}, {0xFF, 0xFF, 0xFF, 0xFF}, {"U4 5 4294967295"}},
        {"time of day", {"TIME"}, {0x55, 0xDB, 0xFB, 0x00}, {"TIME 15 12:30:15 PM"}},
        {"constants take a byte each", {"$1", "B", "$2", "B"}, {9, 1, 9, 2}, {"B 1 1", "B 1 2"}},
        {"country code after the command number",
         {"COUNTRY_CODE", "SI_UNITS"},
         {0x02, 0x00, 0x44, 0x45, 0x01},
         {"COUNTRY_CODE 5 6869", "SI_UNITS 1 1"},
         512},
        {"the answer of an extended command", {"X"}, {0x02, 0x58, 0x07}, {"X 1 7"}, 600},
        // The command answered decides, not the first command the field's entry names: a value of
        // a command below 256 read by an extended one (a definitions file's) starts after its number.
        {"a field of a lower command answered by an extended one", {"B", "TEXT"}, {0x02, 0x08, 0x07, 'U', 'N', 'I', 'T', '-'},
         {"B 1 7", "TEXT 9 UNIT-"}, 520},
        {"a field of an extended command answered by a lower one", {"X"}, {0x07}, {"X 1 7"}},
        {"a short answer", {"B", "U4", "B", "RAW"}, {0x01, 0x02, 0x03}, {"B 1 1", "RAW 13 010203"}},
        {"a hex string is the whole data", {"B", "RAW"}, {0x01, 0x02, 0x03}, {"B 1 1", "RAW 13 010203"}},
        {"an unknown field ends the decoding", {"B", "NO_SUCH_FIELD", "B"}, {0x01, 0x02, 0x03}, {"B 1 1"}},
        {"no data", {"B"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decoded(c.data, c.fields, c.command), c.expected);
    }
    EXPECT_TRUE(m_evaluator->GetValuesFromBytes({1}, nullptr, kReadCommand)->Count() == 0) << "no response definition";
}

TEST_F(ResponseValues, SpecialFloatTextsFollowTheLocaleTheEvaluatorWasCreatedIn) {
    os::Locale::current().setDecimalSeparator(',');
    auto evaluator = std::make_shared<CommandEvaluator>();
    evaluator->TargetParameterList(offline(m_main));
    EXPECT_EQ(shown(*evaluator->GetValuesFromBytes({0xFF, 0x80, 0, 0, 0x3F, 0xC0, 0, 0}, response({"PV", "TEMP"}), 140)),
              (Lines{"PV 2 -INF", "TEMP 2 1,5"}));
}

using JoinKeyValues = test::InstalledDtm;

TEST_F(JoinKeyValues, AKeyOfFourBytesIsMaskedInBothItsForms) {
    writeDefaults(kIdentity + command(768, "0", "write", "", "KEY_VAL") +
                  parameter("KEY_VAL", "hexString", "size=\"4\""));
    auto main = open();
    commands(main);
    // The key of command 768 follows the two bytes of the extended command number.
    CommandEvaluator evaluator;
    evaluator.TargetParameterList(offline(main));
    EXPECT_EQ(shown(*evaluator.GetValuesFromBytes({0x03, 0x00, 0x0A, 0xFF, 0x3C, 0x01}, response({"KEY_VAL"}), 768)),
              Lines{"KEY_VAL 9 AFF3C1"});
    EXPECT_EQ(os::SecretTexts::mask("value AFF3C1, data 0AFF3C01"), "value ******, data ********");
    EXPECT_TRUE(evaluator.GetValuesFromBytes({0x03, 0x00, 0x0A, 0xFF}, response({"KEY_VAL"}), 768)->Count() == 0)
        << "a key the data are too short for";
}

} // namespace
} // namespace PandevDtm
