// Request packing: the transaction request documents of commands up to 255 and of extended
// commands, the failures that give an empty request, the command frame with its document, and
// the join key kept out of the debugger output.
#include "core/hart/CommandGenerator.h"

#include "core/device/ShownValue.h"
#include "core/hart/CommandEvaluator.h"
#include "PandevCommand/CXML_Response.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/tests/DeclaredVariable.h"
#include "core/dtm/PandevTools.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXMLLoad.h"
#include "com/Date.h"
#include "fdt/HARTCommXml.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "os/SecretTexts.h"
#include "xml/HexBinary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace PandevDtm {
namespace {

using test::command;
using test::declaredVariable;
using test::kIdentity;
using test::parameter;
using Bytes = std::vector<uint8_t>;

// What went on the wire: the command number and the data in hex; nothing for an empty request.
struct Wire {
    int commandNumber = -1;
    std::string data;
    friend bool operator==(const Wire&, const Wire&) = default;
};

std::ostream& operator<<(std::ostream& out, const Wire& wire) {
    return out << wire.commandNumber << " \"" << wire.data << "\"";
}

class RequestPacking : public test::InstalledDtm {
protected:
    // The values of the command's request fields as the command sequencer collects them: the
    // data set's variable of each name, keyed by name.
    static std::shared_ptr<fdt::DtmVariableList> collected(const std::shared_ptr<Main>& main,
                                                           const GenericCommandManager::Command& definition) {
        auto values = std::make_shared<fdt::DtmVariableList>();
        if (!definition->Request())
            return values;
        for (const auto& field : *definition->Request()->ParameterName()) {
            const std::string& name = field->name();
            if (IsConstantName(name) || values->Exists(name))
                continue;
            if (auto variable = offline(main)->GetVariableByName(name))
                values->Add(variable, name);
        }
        return values;
    }

    static Wire wire(const std::string& document) {
        if (document.empty())
            return {};
        fdt::HARTCommDocument request;
        fdt::HARTCommXml reader;
        EXPECT_TRUE(reader.LoadXML(document, request)) << reader.errorString();
        EXPECT_TRUE(request.transactionRequest && request.transactionRequest->data);
        if (!request.transactionRequest || !request.transactionRequest->data)
            return {};
        EXPECT_EQ(request.transactionRequest->communicationReference, "{connection}");
        return {request.transactionRequest->commandNumber, xml::hexEncode(*request.transactionRequest->data)};
    }

    static Wire sent(const std::shared_ptr<Main>& main, int16_t number, const std::string& extension = "0") {
        const auto definition = commands(main)->GetCommand(number, extension);
        EXPECT_TRUE(definition) << number;
        if (!definition)
            return {};
        return wire(parameters(main)->CommandGenerator()->Generic_Request("{connection}", definition,
                                                                          *collected(main, definition)));
    }

    // The request as a download packs it from the data set, which knows what the device sent.
    static Wire sentFromDataSet(const std::shared_ptr<Main>& main, int16_t number) {
        const auto definition = commands(main)->GetCommand(number, "0");
        EXPECT_TRUE(definition) << number;
        if (!definition)
            return {};
        return wire(parameters(main)->CommandGenerator()->Generic_Request("{connection}", definition,
                                                                          *collected(main, definition), offline(main)));
    }

    // The field's bytes as the device's answer brings them into the data set: decoded, stored as
    // read, and kept as the device sent them.
    static void readIn(const std::shared_ptr<Main>& main, CommandEvaluator& evaluator, const char* field,
                       const Bytes& bytes) {
        auto definition = std::make_shared<PandevCommand::CXML_Response>();
        auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
        name->name(field);
        definition->ParameterName()->Add(name);
        const auto values = evaluator.GetValuesFromBytes(bytes, definition, 150);
        ASSERT_EQ(values->Count(), 1);
        const PandevDtm::ParameterListManager::OriginScope read(*offline(main), PandevDtm::ValueOrigin::Read);
        offline(main)->SetParameterList(*values, true);
        for (const auto& [kept, codes] : evaluator.LastTextBytes())
            offline(main)->KeepDeviceBytes(kept, codes);
    }

    static void set(const std::shared_ptr<Main>& main, std::string_view name, const com::Variant& value,
                    fdt::Fdt_dataType type) {
        // The packer's last line meets values no judge met, as the device's answers bring them.
        const PandevDtm::ParameterListManager::OriginScope read(*offline(main), PandevDtm::ValueOrigin::Read);
        offline(main)->SetValueByName(name, value, type);
    }
};

// Commands whose requests hold one field of each kind; their values are set in packed().
const std::string kFieldCommands =
    command(130, "0", "write", "B1,U4,U2", "") + command(131, "0", "write", "$7,$300", "") +
    command(132, "0", "write", "TEXT,$7", "") + command(133, "0", "write", "DAY", "") +
    command(134, "0", "write", "FLOW", "") + command(135, "0", "write", "NAME", "") +
    command(136, "0", "write", "U3,U1,U8", "") + command(137, "0", "write", "RAW,$9", "") +
    command(138, "0", "write", "TIME", "") + command(139, "0", "read", "", "FLOW") + command(4, "0", "write", "B1", "") +
    command(38, "0", "action", "B1", "") + command(255, "0", "write", "B1", "") +
    command(256, "0", "write", "EXTENDED_CMD_NUM,B1", "") + command(1000, "0", "write", "EXTENDED_CMD_NUM,U2", "") +
    command(513, "0", "write", "CMD_NUM_513,COUNTRY_CODE", "") +
    command(768, "0", "write", "EXTENDED_CMD_NUM,KEY_VAL,B1", "") + command(140, "0", "write", "LONG_TAG", "") +
    command(1001, "0", "write", "EXTENDED_CMD_NUM,TEXT", "") + parameter("LONG_TAG", "ascii", "size=\"4\"") +
    parameter("B1", "byte", "size=\"1\"") +
    parameter("U4", "unsigned", "size=\"4\"") + parameter("U2", "unsigned", "size=\"2\"") +
    parameter("U3", "unsigned", "size=\"3\"") + parameter("U1", "unsigned", "size=\"1\"") +
    parameter("U8", "unsigned", "size=\"8\"") + parameter("TEXT", "ascii", "size=\"8\"") +
    parameter("DAY", "date", "size=\"3\"") + parameter("FLOW", "float", "size=\"4\"") +
    parameter("NAME", "packedAscii", "size=\"3\"") + parameter("RAW", "hexString", "size=\"4\"") +
    parameter("TIME", "time", "size=\"4\"") + parameter("EXTENDED_CMD_NUM", "unsigned", "size=\"2\"") +
    parameter("CMD_NUM_513", "unsigned", "size=\"2\"") + parameter("COUNTRY_CODE", "unsigned", "size=\"2\"") +
    parameter("KEY_VAL", "hexString", "size=\"4\"");

TEST_F(RequestPacking, EachFieldIsPackedByItsDataTypeAtItsPlace) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    set(main, "B1", 0x11, fdt::fdt_byte);
    set(main, "U4", 0x01020304, fdt::fdt_unsigned);
    set(main, "U2", 0x0506, fdt::fdt_unsigned);
    set(main, "U3", 70000, fdt::fdt_unsigned);
    set(main, "U1", 255, fdt::fdt_unsigned);
    set(main, "U8", 1099511627776.0, fdt::fdt_unsigned);
    set(main, "DAY", com::Date::fromParts(2024, 3, 5), fdt::fdt_date);
    set(main, "FLOW", 4.0, fdt::fdt_float);
    set(main, "NAME", "ABCD", fdt::fdt_packedAscii);
    set(main, "RAW", Bytes{1, 2}, fdt::fdt_hexString);
    set(main, "TIME", com::Date::fromParts(1899, 12, 30, 15, 30, 15), fdt::fdt_time);

    const struct {
        const char* what;
        std::function<void()> prepare;
        int16_t number;
        Wire expected;
    } cases[] = {
        {"no request fields", [] {}, 139, {139, ""}},
        {"lengths 1, 4 and 2 at 0, 1 and 5", [] {}, 130, {130, "11010203040506"}},
        {"constants 7 and 300", [] {}, 131, {131, "0700"}},
        {"ascii padded with zeros",
         [&] { set(main, "TEXT", "ABC", fdt::fdt_ascii); },
         132,
         {132, "414243000000000007"}},
        {"ascii filling its field",
         [&] { set(main, "TEXT", "ABCDEFGH", fdt::fdt_ascii); },
         132,
         {132, "414243444546474807"}},
        {"date day, month, year - 1900", [] {}, 133, {133, "05037C"}},
        {"float", [] {}, 134, {134, "40800000"}},
        {"packed ascii", [] {}, 135, {135, "0420C4"}},
        {"unsigned over the whole field", [] {}, 136, {136, "011170FF0000010000000000"}},
        {"hex string padded", [] {}, 137, {137, "0102000009"}},
        {"hex string cut",
         [&] {
             set(main, "RAW", Bytes{1, 2, 3, 4, 5, 6}, fdt::fdt_hexString);
         },
         137,
         {137, "0102030409"}},
        {"time of day, 24 hours", [] {}, 138, {138, "6A756B00"}},
        {"definition 4 goes out as 38", [] {}, 4, {38, "11"}},
        {"38 stays", [] {}, 38, {38, "11"}},
        {"255 stays", [] {}, 255, {255, "11"}},
        {"256 is extended", [] {}, 256, {31, "010011"}},
        {"extended number", [] {}, 1000, {31, "03E80506"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        EXPECT_EQ(sent(main, c.number), c.expected);
    }
}

TEST_F(RequestPacking, CountryCodeCommandsGoOutAsCommand31WithTheirNumberInTheData) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    set(main, "COUNTRY_CODE", 6869, fdt::fdt_unsigned);
    EXPECT_EQ(sent(main, 513), (Wire{31, "02014445"}));
}

TEST_F(RequestPacking, TheShippedCountryCodeCommandsCarryTheirNumberAndTheSIUnits) {
    auto main = open();
    set(main, "COUNTRY_CODE", 6869, fdt::fdt_unsigned);
    set(main, "SI_UNITS", 0, fdt::fdt_byte);
    EXPECT_EQ(sent(main, 513), (Wire{31, "0201444500"}));
    EXPECT_EQ(sent(main, 512), (Wire{31, "0200"}));
}

TEST(RequestPackingFields, OnlyTheCommandNumberFieldsArePackedFromTheCommandNumber) {
    const struct {
        const char* name;
        int16_t number;
        bool expected;
    } cases[] = {
        {"CMD_NUM", 512, true},           {"CMD_NUM_513", 513, true},      {"CMD_NUM", 12, true},
        {"EXTENDED_CMD_NUM", 1024, true}, {"EXTENDED_CMD_NUM", 31, false}, {"COUNTRY_CODE", 513, false},
        {"cmd_num", 512, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandGenerator::PacksFromCommandNumber(c.name, c.number), c.expected) << c.name << " " << c.number;
}

TEST_F(RequestPacking, AnyFailureGivesAnEmptyRequest) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    const auto definition = commands(main)->GetCommand(130, "0");
    const auto collectedValues = collected(main, definition);
    const auto& values = *collectedValues;

    EXPECT_EQ(generator->Generic_Request("", definition, values), "") << "no connection";
    EXPECT_EQ(generator->Generic_Request("{c}", nullptr, values), "") << "no definition";
    fdt::DtmVariableList missing;
    missing.Add(values.Item("B1"), "B1");
    EXPECT_EQ(generator->Generic_Request("{c}", definition, missing), "") << "a variable missing";

    // Each value fails alone: the others of the command hold values that fit.
    const struct {
        const char* what;
        const char* name;
        com::Variant bad;
        com::Variant good;
        fdt::Fdt_dataType type;
        int16_t number;
    } cases[] = {
        {"byte above 255", "B1", 256, 255, fdt::fdt_byte, 130},
        {"16 bits above 65535", "U2", 65536, 65535, fdt::fdt_unsigned, 130},
        {"16 bits negative", "U2", -1, 0, fdt::fdt_unsigned, 130},
        {"4 bytes too large", "U4", 4294967296.0, 4294967295.0, fdt::fdt_unsigned, 130},
        {"24 bits negative", "U3", -1, 16777215, fdt::fdt_unsigned, 136},
        {"join key beyond the data", "KEY_VAL", Bytes{1, 2, 3, 4, 5, 6}, Bytes{1, 2, 3, 4, 5}, fdt::fdt_hexString, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(main, c.name, c.good, c.type);
        EXPECT_NE(sent(main, c.number), Wire{});
        set(main, c.name, c.bad, c.type);
        EXPECT_EQ(sent(main, c.number), Wire{});
        set(main, c.name, c.good, c.type);
    }
}

// Cut or replaced, a text would reach the device as another text than the one the user wrote,
// and a date outside HART's years as another date: the request is not made, and its failure
// names the variable and why.
TEST_F(RequestPacking, AValueThatDoesNotFitItsFieldIsRefusedNamingTheVariableAndWhy) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    const struct {
        const char* what;
        const char* name;
        com::Variant value;
        fdt::Fdt_dataType type;
        int16_t number;
        Wire fits;            // the request when the value fits
        const char* refusal;  // else the failure's text
    } cases[] = {
        {"ascii one longer than its field", "TEXT", "ABCDEFGHI", fdt::fdt_ascii, 132, {},
         "TEXT: The text \"ABCDEFGHI\" has 9 characters; its field holds 8."},
        {"ascii with blanks beyond its field", "TEXT", "ABCDEFGH   ", fdt::fdt_ascii, 132, {132, "414243444546474807"},
         nullptr},
        {"ascii of the device's code page", "TEXT", "\u20AC\u00E9", fdt::fdt_ascii, 132, {132, "80E900000000000007"}, nullptr},
        {"ascii without a code in the device's code page", "TEXT", "A\u03A9", fdt::fdt_ascii, 132, {},
         "TEXT: The character \"\u03A9\" has no code in the device's character set (Windows-1252)."},
        {"ascii too long on the extended path", "TEXT", "ABCDEFGHIJ", fdt::fdt_ascii, 1001, {},
         "TEXT: The text \"ABCDEFGHIJ\" has 10 characters; its field holds 8."},
        {"long tag of ISO Latin-1", "LONG_TAG", "\u00C4\u00E9", fdt::fdt_ascii, 140, {140, "C4E90000"}, nullptr},
        {"long tag of the ISO Latin-1 codes 0x80 and 0x9F", "LONG_TAG", "\u0080\u009F", fdt::fdt_ascii, 140,
         {140, "809F0000"}, nullptr},
        {"long tag with a character ISO Latin-1 lacks", "LONG_TAG", "\u20AC", fdt::fdt_ascii, 140, {},
         "LONG_TAG: The character \"\u20AC\" has no code in the device's character set (ISO Latin-1)."},
        {"packed ascii longer than its field", "NAME", "ABCDE", fdt::fdt_packedAscii, 135, {},
         "NAME: The text \"ABCDE\" has 5 characters; its field holds 4."},
        {"packed ascii outside its set", "NAME", "A~", fdt::fdt_packedAscii, 135, {},
         "NAME: The character \"~\" is not in packed ASCII (blank to \"_\", letters of either case)."},
        {"packed ascii beyond ANSI", "NAME", "\u00C4", fdt::fdt_packedAscii, 135, {},
         "NAME: The character \"\u00C4\" is not in packed ASCII (blank to \"_\", letters of either case)."},
        {"last date HART holds", "DAY", com::Date::fromParts(2155, 12, 31), fdt::fdt_date, 133, {133, "1F0CFF"},
         nullptr},
        {"date after 2155", "DAY", com::Date::fromParts(2156, 1, 1), fdt::fdt_date, 133, {},
         "DAY: The date 2156-01-01 lies outside the years 1900 to 2155 that a HART date holds."},
        {"date before 1900", "DAY", com::Date::fromParts(1899, 12, 31), fdt::fdt_date, 133, {},
         "DAY: The date 1899-12-31 lies outside the years 1900 to 2155 that a HART date holds."},
        {"date never read", "DAY", "-/-", fdt::fdt_date, 133, {},
         "DAY: The value was never read from the device nor entered: there is no value to write."},
        {"time never read", "TIME", "-/-", fdt::fdt_time, 138, {},
         "TIME: The value was never read from the device nor entered: there is no value to write."},
        // Whether a text was read or entered is the write rule's to say; the packer packs "-/-" as
        // the text it is, as a user may have typed it.
        {"text of the mark", "TEXT", "-/-", fdt::fdt_ascii, 132, {132, "2D2F2D000000000007"}, nullptr},
        {"long tag of the mark", "LONG_TAG", "-/-  ", fdt::fdt_ascii, 140, {140, "2D2F2D00"}, nullptr},
        {"packed text of the mark", "NAME", "-/-", fdt::fdt_packedAscii, 135, {135, "B6FB60"}, nullptr},
        {"a text holding the mark among others", "TEXT", "A-/-B", fdt::fdt_ascii, 132, {132, "412D2F2D4200000007"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(main, c.name, c.value, c.type);
        EXPECT_EQ(sent(main, c.number), c.fits);
        EXPECT_EQ(generator->LastPackFailure(), c.refusal ? c.refusal : "");
    }
}

// A definition that gives a field a size its data type cannot have would send the value cut or
// spread into the next field: the request is not made, and its failure names the field and both
// sizes, on either path of packing.
TEST_F(RequestPacking, AFieldOfASizeItsTypeCannotHaveIsRefusedNamingIt) {
    writeDefaults(kIdentity + kFieldCommands + command(141, "0", "write", "F3,B1", "") +
                  command(142, "0", "write", "D2,B1", "") + command(143, "0", "write", "T3,B1", "") +
                  command(144, "0", "write", "BB,B1", "") + command(145, "0", "write", "U9,B1", "") +
                  command(1002, "0", "write", "EXTENDED_CMD_NUM,F3", "") + parameter("F3", "float", "size=\"3\"") +
                  parameter("D2", "date", "size=\"2\"") + parameter("T3", "time", "size=\"3\"") +
                  parameter("BB", "byte", "size=\"2\"") + parameter("U9", "unsigned", "size=\"9\""));
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    set(main, "B1", 0x11, fdt::fdt_byte);
    set(main, "F3", 1.5, fdt::fdt_float);
    set(main, "D2", com::Date::fromParts(2024, 3, 5), fdt::fdt_date);
    set(main, "T3", com::Date::fromParts(1899, 12, 30, 15, 30, 15), fdt::fdt_time);
    set(main, "BB", 7, fdt::fdt_byte);
    set(main, "U9", 7, fdt::fdt_unsigned);
    const struct {
        int16_t number;
        const char* refusal;
    } cases[] = {
        {141, "F3: A float field takes 4 bytes; its definition gives it 3."},
        {142, "D2: A date field takes 3 bytes; its definition gives it 2."},
        {143, "T3: A time field takes 4 bytes; its definition gives it 3."},
        {144, "BB: A byte field takes 1 byte; its definition gives it 2."},
        {145, "U9: An unsigned field takes 1 to 8 bytes; its definition gives it 9."},
        {1002, "F3: A float field takes 4 bytes; its definition gives it 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(sent(main, c.number), Wire{});
        EXPECT_EQ(generator->LastPackFailure(), c.refusal);
    }
}

// A field of a data type the packing has no rule for has no bytes to send its value as: zeros in
// its place would reach the device as a value nobody gave. Whatever value is handed for it, the
// request is not made, on either path of packing, and its failure names the field and its type;
// the same value for a float field goes out.
TEST_F(RequestPacking, AFieldOfATypeWithoutARuleOfPackingIsRefusedNamingIt) {
    writeDefaults(kIdentity + kFieldCommands + command(150, "0", "write", "B1,DV", "") +
                  command(151, "0", "write", "B1,IV", "") + command(152, "0", "write", "B1,EV", "") +
                  command(153, "0", "write", "B1,UV", "") + command(154, "0", "write", "B1,FLOW", "") +
                  command(1010, "0", "write", "EXTENDED_CMD_NUM,B1,DV", "") +
                  command(1011, "0", "write", "EXTENDED_CMD_NUM,B1,IV", "") +
                  command(1012, "0", "write", "EXTENDED_CMD_NUM,B1,EV", "") +
                  command(1013, "0", "write", "EXTENDED_CMD_NUM,B1,UV", "") +
                  command(1014, "0", "write", "EXTENDED_CMD_NUM,B1,FLOW", "") + parameter("DV", "double", "size=\"8\"") +
                  parameter("IV", "int", "size=\"2\"") + parameter("EV", "enumerator", "size=\"1\"") +
                  parameter("UV", "", "size=\"1\""));
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    set(main, "B1", 0x11, fdt::fdt_byte);
    // The command's request with the value handed for the field beside the data set's B1.
    const auto packed = [&](int16_t number, const char* field, fdt::Fdt_dataType type, const com::Variant& value) {
        const auto definition = commands(main)->GetCommand(number, "0");
        EXPECT_TRUE(definition) << number;
        if (!definition)
            return Wire{};
        auto given = collected(main, definition);
        given->Remove(field);
        given->Add(declaredVariable(field, type, value), field);
        return wire(generator->Generic_Request("{connection}", definition, *given, offline(main)));
    };
    const struct {
        const char* field;
        fdt::Fdt_dataType type;
        com::Variant value;
        int16_t numbers[2]; // up to 255 and extended
        const char* refusal;
    } cases[] = {
        {"DV", fdt::fdt_double, 2.5, {150, 1010}, "DV: A double field has no bytes the command could carry."},
        {"IV", fdt::fdt_int, -3, {151, 1011}, "IV: An int field has no bytes the command could carry."},
        {"EV", fdt::fdt_enumerator, 2, {152, 1012}, "EV: An enumerator field has no bytes the command could carry."},
        {"UV",
         fdt::fdt_dataType_Ndef,
         7,
         {153, 1013},
         "UV: A field without a data type has no bytes the command could carry."},
    };
    for (const auto& c : cases) {
        for (const int16_t number : c.numbers) {
            SCOPED_TRACE(std::string(c.field) + ", command " + std::to_string(number));
            EXPECT_EQ(packed(number, c.field, c.type, c.value), Wire{}) << "nothing of the command is packed";
            EXPECT_EQ(generator->LastPackFailure(), c.refusal);
        }
    }
    EXPECT_EQ(packed(154, "FLOW", fdt::fdt_float, 2.5), (Wire{154, "1140200000"}));
    EXPECT_EQ(packed(1014, "FLOW", fdt::fdt_float, 2.5), (Wire{31, "03F61140200000"}));
    EXPECT_EQ(generator->LastPackFailure(), "");
}

// A NaN or an infinity goes back only as the device's own value, held by the data set as read
// (handed back itself or as a copy): one the data set does not hold so (a client's value over
// another held value, a value held without an origin, no data set to ask) is refused naming the
// variable, and nothing of the command is packed.
TEST_F(RequestPacking, ANaNOrInfinityGoesBackOnlyAsTheDevicesOwnValue) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    const auto definition = commands(main)->GetCommand(134, "0");
    const auto dataSet = offline(main);
    const struct {
        double value;
        const char* bytes;
        const char* refusal;
    } cases[] = {
        {std::nan(""), "7FC00000", "FLOW: The value is not a number (NaN)."},
        {std::numeric_limits<double>::infinity(), "7F800000",
         "FLOW: The value is infinity, which is no number a user can enter."},
        {-std::numeric_limits<double>::infinity(), "FF800000",
         "FLOW: The value is -infinity, which is no number a user can enter."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        set(main, "FLOW", c.value, fdt::fdt_float);
        const auto held = collected(main, definition);
        EXPECT_EQ(wire(generator->Generic_Request("{connection}", definition, *held, dataSet)), (Wire{134, c.bytes}))
            << "read, it goes back as its bytes";
        fdt::DtmVariableList given;
        given.Add(CreateVariable("FLOW", fdt::fdt_float, c.value), "FLOW");
        EXPECT_EQ(wire(generator->Generic_Request("{connection}", definition, given, dataSet)), (Wire{134, c.bytes}))
            << "a copy of the value read";
        EXPECT_EQ(generator->Generic_Request("{connection}", definition, *held), "") << "no data set to vouch for it";
        EXPECT_EQ(generator->LastPackFailure(), c.refusal);
        set(main, "FLOW", 2.0, fdt::fdt_float);
        EXPECT_EQ(generator->Generic_Request("{connection}", definition, given, dataSet), "") << "a client's value";
        EXPECT_EQ(generator->LastPackFailure(), c.refusal);
        {
            const ParameterListManager::OriginScope none(*dataSet, ValueOrigin::None);
            dataSet->SetValueByName("FLOW", 1.0, fdt::fdt_float);
            dataSet->SetValueByName("FLOW", c.value, fdt::fdt_float);
        }
        EXPECT_EQ(generator->Generic_Request("{connection}", definition, *collected(main, definition), dataSet), "")
            << "held without an origin";
        EXPECT_EQ(generator->LastPackFailure(), c.refusal);
    }
}

// Whatever data type a value declares, it is judged by what it is against its field: exactly the
// values the field takes are packed, each as the field's bytes of the value given; every other
// one is refused naming the field and why, never with a runtime's error, and nothing of its
// command is packed. A double or int field, which this DTM has no bytes for, takes none.
TEST_F(RequestPacking, AValueIsPackedAsItsFieldHoldsItWhateverTypeItDeclares) {
    writeDefaults(kIdentity + kFieldCommands + command(141, "0", "write", "U1", "") +
                  command(142, "0", "write", "U3", "") + command(143, "0", "write", "D8", "") +
                  command(144, "0", "write", "I4", "") + parameter("D8", "double", "size=\"8\"") +
                  parameter("I4", "int", "size=\"4\""));
    auto main = open();
    const auto generator = parameters(main)->CommandGenerator();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum Kind { Valid, Exact, Fraction, NaN, Inf, Beyond, Foreign, Tab, kKinds };
    const char* const kindNames[] = {"valid", "exact conversion", "fraction", "NaN",
                                     "INF", "beyond the field", "foreign character", "tab"};
    struct Given {
        com::Variant value;
        const char* bytes; // the field's bytes of the value; nothing when it is refused
    };
    const struct {
        const char* field;
        int16_t command;
        Given given[kKinds];
    } fields[] = {
        {"U1", 141, {{7, "07"}, {255.0, "FF"}, {2.5, nullptr}, {nan, nullptr}, {inf, nullptr}, {256, nullptr},
                     {"7\u20AC", nullptr}, {"7\t", nullptr}}},
        {"U3", 142, {{7, "000007"}, {16777215.0, "FFFFFF"}, {2.5, nullptr}, {nan, nullptr}, {-inf, nullptr},
                     {16777216, nullptr}, {"7\u20AC", nullptr}, {"7\t", nullptr}}},
        {"FLOW", 134, {{7, "40E00000"}, {0.5, "3F000000"}, {2.5, "40200000"}, {nan, nullptr}, {inf, nullptr},
                     {1e39, nullptr}, {"7\u20AC", nullptr}, {"7\t", nullptr}}},
        {"NAME", 135, {{"ABC", "0420E0"}, {"ABCD", "0420C4"}, {2.5, nullptr}, {nan, nullptr}, {inf, nullptr},
                       {"ABCDE", nullptr}, {"A\u20AC", nullptr}, {"A\tB", nullptr}}},
        {"LONG_TAG", 140, {{"\u00C4\u00E9", "C4E90000"}, {"\u00C4\u00E9\u00D6\u00FC", "C4E9D6FC"}, {2.5, nullptr},
                           {nan, nullptr}, {inf, nullptr}, {"ABCDE", nullptr}, {"A\u20AC", nullptr},
                           {"A\tB", nullptr}}},
        // Fields of numbers this DTM has no bytes for take no value: zeros would go in its place.
        {"D8", 143, {{7, nullptr}, {0.5, nullptr}, {2.5, nullptr}, {nan, nullptr}, {inf, nullptr},
                     {1e39, nullptr}, {"7\u20AC", nullptr}, {"7\t", nullptr}}},
        {"I4", 144, {{7, nullptr}, {-7.0, nullptr}, {2.5, nullptr}, {nan, nullptr}, {inf, nullptr},
                     {1e39, nullptr}, {"7\u20AC", nullptr}, {"7\t", nullptr}}},
    };
    const fdt::Fdt_dataType declaredTypes[] = {fdt::fdt_float,   fdt::fdt_double, fdt::fdt_byte,
                                               fdt::fdt_unsigned, fdt::fdt_int,    fdt::fdt_ascii,
                                               fdt::fdt_packedAscii, fdt::fdt_dataType_Ndef};
    for (const auto& field : fields) {
        const auto definition = commands(main)->GetCommand(field.command, "0");
        ASSERT_TRUE(definition) << field.field;
        for (int kind = 0; kind < kKinds; ++kind) {
            for (const auto declared : declaredTypes) {
                const auto& [value, bytes] = field.given[kind];
                SCOPED_TRACE(std::string(field.field) + ", " + kindNames[kind] + ", declared \"" +
                             std::string(fdt::DataTypeToText(declared)) + "\"");
                fdt::DtmVariableList given;
                given.Add(declaredVariable(field.field, declared, value), field.field);
                const Wire packed = wire(generator->Generic_Request("{connection}", definition, given, offline(main)));
                const std::string failure = generator->LastPackFailure();
                if (bytes) {
                    EXPECT_EQ(packed, (Wire{field.command, bytes}));
                    EXPECT_EQ(failure, "");
                    continue;
                }
                EXPECT_EQ(packed, Wire{}) << "nothing of the command is packed";
                // The value judged ("The value ..."), or the field's type, which takes none ("A double field ...").
                const std::string named = std::string(field.field) + ": ";
                EXPECT_TRUE(failure.starts_with(named + "The ") || failure.starts_with(named + "A")) << failure;
                for (const char* runtime : {"Type mismatch", "Object variable", "Overflow", "Invalid"})
                    EXPECT_EQ(failure.find(runtime), std::string::npos) << failure;
            }
        }
    }
}

TEST_F(RequestPacking, TheJoinKeyIsCopiedAndNeverReachesTheDebuggerInTheClear) {
    writeDefaults(kIdentity + kFieldCommands);
    auto main = open();
    set(main, "KEY_VAL", Bytes{0x0A, 0xFF, 0x3C, 0x01}, fdt::fdt_hexString);
    set(main, "B1", 0x11, fdt::fdt_byte);
    testenv::debugger().clear();
    EXPECT_EQ(sent(main, 768), (Wire{31, "03000AFF3C0111"}));
    // The request document reaches the debugger with the trace of Generic_Request, the key masked.
    bool maskedInTrace = false;
    for (const auto& line : testenv::debugger().lines()) {
        EXPECT_EQ(line.find("0AFF3C01"), std::string::npos) << line;
        maskedInTrace = maskedInTrace || line.find("<Data byteArray=\"0300********11\"/>") != std::string::npos;
    }
    EXPECT_TRUE(maskedInTrace);

    // A key shorter than 4 bytes is no secret: masking it would hide most hex texts.
    set(main, "KEY_VAL", Bytes{0x0B, 0xCD, 0xEF}, fdt::fdt_hexString);
    EXPECT_EQ(sent(main, 768), (Wire{31, "03000BCDEF0011"}));
    EXPECT_EQ(os::SecretTexts::mask("0BCDEF"), "0BCDEF");
}

TEST_F(RequestPacking, TheFrameWritesTheRequestIntoTheStoredDefinitionOfThisInstanceOnly) {
    auto main = open();
    auto other = open();
    const auto generator = parameters(main)->CommandGenerator();
    EXPECT_EQ(generator, parameters(main)->CommandGenerator());
    EXPECT_EQ(generator->CommandManager(), commands(main));

    const std::string document =
        generator->GenericCommandFrameDocument(3, "0", PandevCommand::fdt_only, false, 0, false, false, 1900);
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    ASSERT_TRUE(loader.LoadXML(document, root, nullptr)) << loader.errorString() << document;
    ASSERT_EQ(root->HARTCommand()->Count(), 1);
    const auto& held = root->HARTCommand()->Item(1);
    EXPECT_EQ(held->commandNumber(), 3);
    EXPECT_EQ(held->confirmationId(), "1900");
    EXPECT_EQ(held->entryPoint(), PandevCommand::fdt_only);
    EXPECT_FALSE(held->cyclic());
    EXPECT_FALSE(root->DtmDeviceType());
    EXPECT_EQ(commands(main)->GetCommand(3, "0")->confirmationId(), "1900") << "the stored definition";
    EXPECT_EQ(commands(other)->GetCommand(3, "0")->confirmationId(), "") << "the other instance's definition";

    const auto frame = generator->GenericCommandFrame(3, "0", PandevCommand::fdt_last, true, 40, true, true, 1901);
    ASSERT_TRUE(frame);
    EXPECT_EQ(commands(main)->GetCommand(3, "0"), frame);
    EXPECT_EQ(frame->confirmationId(), "1901");
    EXPECT_EQ(frame->entryPoint(), PandevCommand::fdt_last);
    EXPECT_TRUE(frame->cyclic() && frame->confirmation() && frame->generateErrorMessage());
    EXPECT_EQ(frame->progress(), 40);
    EXPECT_EQ(frame->Response()->ParameterName()->Count(), held->Response()->ParameterName()->Count())
        << "the definition's own children stay";

    EXPECT_EQ(generator->GenericCommandFrameDocument(3, "9", PandevCommand::fdt_only, false, 0, false, false, 1900),
              "");
    EXPECT_FALSE(generator->GenericCommandFrame(3, "0", PandevCommand::fdt_only, false, 256, false, false, 1900))
        << "a progress beyond a byte";
}

// A device's text in a field of 6-bit codes, four characters in three bytes, blanks to the
// field's end: the bytes the packed-ASCII writer is to give.
Bytes packedBytes(std::string text, std::size_t bytes) {
    text.resize(bytes * 4 / 3, ' ');
    Bytes out(bytes, 0);
    std::size_t bit = 0;
    for (const char c : text) {
        const unsigned code = static_cast<unsigned char>(c) & 0x3Fu;
        for (int i = 5; i >= 0; --i, ++bit)
            if (code & (1u << i))
                out[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
    }
    return out;
}

Bytes codes(std::string_view text, std::size_t size) {
    Bytes out(text.begin(), text.end());
    out.resize(size, 0);
    return out;
}

Bytes codeRun(uint8_t first, std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// What a device's text field sends is the text the data set holds, in the field's code page
// (Windows-1252 for ASCII, ISO Latin-1 for the long tag, packed ASCII), every byte: blanks inside
// and at either end, national characters, codes without a character and a NUL inside (shown by
// their code) and the device's own "-/-"; the NULs and blanks that end a text are its padding,
// which the text shows without. Written back unchanged, the text goes in the bytes read.
TEST_F(RequestPacking, ADeviceTextReadIsHeldAsSentAndPacksBackIntoItsBytes) {
    const std::string eighty = "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
                               "\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
                               "\u0161\u203A\u0153\u009D\u017E\u0178";
    const std::string shownEighty = "\u20ACU+0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
                                    "U+008D\u017DU+008FU+0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
                                    "\u0161\u203A\u0153U+009D\u017E\u0178";
    std::string latinEighty, shownLatinEighty;
    for (unsigned code = 0x80; code < 0xA0; ++code) {
        latinEighty += static_cast<char>(0xC2);
        latinEighty += static_cast<char>(code);
        char name[8];
        std::snprintf(name, sizeof name, "U+%04X", code);
        shownLatinEighty += name;
    }
    std::string upper; // 0xE0 to 0xFF, the same characters in both code pages
    for (unsigned code = 0xE0; code <= 0xFF; ++code) {
        upper += static_cast<char>(0xC3);
        upper += static_cast<char>(code - 0x40);
    }
    const struct {
        const char* what;
        std::size_t size;
        const char* field;
        Bytes bytes;
        std::string text;
        std::string shown;
    } cases[] = {
        {"one byte, a letter", 1, "TEXT", {'A'}, "A", "A"},
        {"one byte, a blank", 1, "TEXT", {' '}, "", ""},
        {"one byte, padding only", 1, "TEXT", {0}, "", ""},
        {"one byte, the euro sign", 1, "TEXT", {0x80}, "\u20AC", "\u20AC"},
        {"one byte without a character", 1, "TEXT", {0x81}, "\u0081", "U+0081"},
        {"one byte, a control code", 1, "TEXT", {0x07}, "\u2407", "U+0007"},
        {"two bytes, a leading blank", 2, "TEXT", {' ', 'A'}, " A", " A"},
        {"two bytes, a trailing blank", 2, "TEXT", {'A', ' '}, "A", "A"},
        {"two bytes beyond ASCII", 2, "TEXT", {0xE9, 0xFF}, "\u00E9\u00FF", "\u00E9\u00FF"},
        {"two bytes, a control code and padding", 2, "TEXT", {0x01, 0}, "\u2401", "U+0001"},
        {"two bytes, a NUL and a letter", 2, "TEXT", {0, 'A'}, "\u2400A", "U+0000A"},
        {"a NUL inside", 32, "TEXT", Bytes{'A', 'B', 0, 'C', 'D'}, "AB\u2400CD", "ABU+0000CD"},
        {"blanks, then NULs", 32, "TEXT", codes("AB  ", 32), "AB", "AB"},
        {"long tag, a NUL inside and trailing blanks", 32, "LONG_TAG", codes(std::string("A\0B   ", 6), 32),
         "A\u2400B", "AU+0000B"},
        {"a blank inside, NUL padding", 32, "TEXT", codes("A B", 32), "A B", "A B"},
        {"blanks at both ends", 32, "TEXT", codes("  A BCD  ", 32), "  A BCD", "  A BCD"},
        {"the device's own mark", 32, "TEXT", codes("-/-", 32), "-/-", "-/-"},
        {"a national text", 32, "TEXT", codes("K\xFChler", 32), "K\u00FChler", "K\u00FChler"},
        {"0x80 to 0x9F", 32, "TEXT", codeRun(0x80, 32), eighty, shownEighty},
        {"0xE0 to 0xFF", 32, "TEXT", codeRun(0xE0, 32), upper, upper},
        {"long tag, one byte without a character", 1, "LONG_TAG", {0x85}, "\u0085", "U+0085"},
        {"long tag, one no-break space", 1, "LONG_TAG", {0xA0}, "\u00A0", "\u00A0"},
        {"long tag, two bytes with a leading blank", 2, "LONG_TAG", {' ', 0xFF}, " \u00FF", " \u00FF"},
        {"long tag, a blank inside, trailing blanks", 32, "LONG_TAG", codes("K\xFChler A B  ", 32),
         "K\u00FChler A B", "K\u00FChler A B"},
        {"long tag, 0x80 to 0x9F", 32, "LONG_TAG", codeRun(0x80, 32), latinEighty, shownLatinEighty},
        {"long tag, 0xE0 to 0xFF", 32, "LONG_TAG", codeRun(0xE0, 32), upper, upper},
        {"long tag, the device's own mark", 32, "LONG_TAG", codes(" -/-", 32), " -/-", " -/-"},
        {"packed, one byte", 1, "NAME", packedBytes("A", 1), "A", "A"},
        {"packed, two bytes of ones", 2, "NAME", {0xFF, 0xF0}, "??", "??"},
        {"packed, two bytes with a leading blank", 2, "NAME", packedBytes(" A", 2), " A", " A"},
        {"packed, a blank inside and blanks to the end", 32, "NAME", packedBytes(" A B-/-", 32),
         " A B-/-", " A B-/-"},
    };
    for (const std::size_t size : {1, 2, 32}) {
        const std::string length = "size=\"" + std::to_string(size) + "\"";
        writeDefaults(kIdentity + command(150, "0", "write", "TEXT", "") + command(151, "0", "write", "LONG_TAG", "") +
                      command(152, "0", "write", "NAME", "") + parameter("TEXT", "ascii", length) +
                      parameter("LONG_TAG", "ascii", length) + parameter("NAME", "packedAscii", length));
        auto main = open();
        commands(main); // the definitions build the list's parameters
        CommandEvaluator evaluator;
        evaluator.TargetParameterList(offline(main));
        for (const auto& c : cases) {
            if (c.size != size)
                continue;
            SCOPED_TRACE(c.what);
            auto definition = std::make_shared<PandevCommand::CXML_Response>();
            auto field = std::make_shared<PandevCommand::CXML_ParameterName>();
            field->name(c.field);
            definition->ParameterName()->Add(field);
            Bytes read = c.bytes;
            read.resize(c.size, 0);
            readIn(main, evaluator, c.field, read);
            const com::Variant held = offline(main)->GetValueByName(c.field);
            EXPECT_EQ(held.toString(), c.text);
            EXPECT_EQ(ShownValueText(held, {ValueOrigin::Read}), c.shown);
            const int16_t number = std::string_view(c.field) == "TEXT"       ? 150
                                   : std::string_view(c.field) == "LONG_TAG" ? 151
                                                                             : 152;
            EXPECT_EQ(sentFromDataSet(main, number), (Wire{number, xml::hexEncode(read)}));
        }
        main.reset();
    }
}

// Every byte at the start, inside and at the end of a text field of each kind (a code page's
// ASCII, the ISO Latin-1 long tag, packed ASCII with bits beyond its last character), read and
// left alone, goes back as it came; a text entered is packed anew, padded as its field pads, and
// a control picture typed into it (a symbol no device's code page holds) is refused by name.
TEST_F(RequestPacking, EveryByteOfATextReadGoesBackAsReadAndATextEnteredIsPackedAnew) {
    constexpr std::size_t kSize = 8;
    constexpr std::size_t kPackedSize = 4;
    writeDefaults(kIdentity + command(150, "0", "write", "TEXT", "") + command(151, "0", "write", "LONG_TAG", "") +
                  command(152, "0", "write", "NAME", "") + parameter("TEXT", "ascii", "size=\"8\"") +
                  parameter("LONG_TAG", "ascii", "size=\"8\"") + parameter("NAME", "packedAscii", "size=\"4\""));
    auto main = open();
    commands(main);
    CommandEvaluator evaluator;
    evaluator.TargetParameterList(offline(main));
    const struct {
        const char* what;
        const char* field;
        int16_t command;
        fdt::Fdt_dataType type;
        Bytes text;    // a text of letters, in the field's bytes
        Bytes entered; // "AB" entered, as the field pads it
    } kinds[] = {
        {"ASCII", "TEXT", 150, fdt::fdt_ascii, codes("ABCDEFGH", kSize), codes("AB", kSize)},
        {"long tag", "LONG_TAG", 151, fdt::fdt_ascii, codes("ABCDEFGH", kSize), codes("AB", kSize)},
        {"packed ASCII", "NAME", 152, fdt::fdt_packedAscii, packedBytes("ABCDE", kPackedSize),
         packedBytes("AB", kPackedSize)},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        int failures = 0;
        for (const std::size_t at : {std::size_t{0}, kind.text.size() / 2, kind.text.size() - 1}) {
            for (unsigned code = 0; code <= 0xFF && failures < 5; ++code) {
                Bytes read = kind.text;
                read[at] = static_cast<uint8_t>(code);
                readIn(main, evaluator, kind.field, read);
                const Wire written = sentFromDataSet(main, kind.command);
                if (written != Wire{kind.command, xml::hexEncode(read)}) {
                    ++failures;
                    ADD_FAILURE() << "byte " << code << " at " << at << ": read " << xml::hexEncode(read)
                                  << ", written " << written;
                }
            }
        }
        // Entered over a text read, with blanks after it: packed anew, padded as the field pads.
        ASSERT_EQ(offline(main)->SetValueByName(kind.field, com::Variant(std::string("AB  ")), kind.type), "");
        EXPECT_EQ(sentFromDataSet(main, kind.command), (Wire{kind.command, xml::hexEncode(kind.entered)}));
    }
    // A control picture typed is the symbol, which neither code page holds: neither the judge of
    // what is entered nor the packing turns it into the control code (over the texts entered above).
    for (const char* field : {"TEXT", "LONG_TAG"}) {
        SCOPED_TRACE(field);
        const std::string typed = "A\u2401B";
        EXPECT_NE(offline(main)->SetValueByName(field, com::Variant(typed), fdt::fdt_ascii).find("U+2401"),
                  std::string::npos);
        {
            const PandevDtm::ParameterListManager::OriginScope unjudged(*offline(main), std::nullopt);
            offline(main)->SetValueByName(field, com::Variant(typed), fdt::fdt_ascii);
        }
        const int16_t number = std::string_view(field) == "TEXT" ? 150 : 151;
        EXPECT_EQ(sentFromDataSet(main, number), Wire{});
        EXPECT_NE(parameters(main)->CommandGenerator()->LastPackFailure().find("U+2401"), std::string::npos)
            << parameters(main)->CommandGenerator()->LastPackFailure();
    }
    // A text read before its bytes were kept (a data set stored by an older build) is packed anew
    // from the text: its pictures are the codes they stand for, a NUL inside it included.
    readIn(main, evaluator, "TEXT", Bytes{'A', 0x01, 'B', 0, 'C', ' ', 0, 0});
    offline(main)->KeepDeviceBytes("TEXT", {});
    EXPECT_EQ(sentFromDataSet(main, 150), (Wire{150, "4101420043000000"}));
}

} // namespace
} // namespace PandevDtm
