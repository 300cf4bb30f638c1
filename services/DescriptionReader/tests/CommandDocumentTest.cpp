// The command definition document made from a description: the device type, the standard
// commands of the default definitions, one command per request, one parameter per object,
// the pass over incomplete commands, and how failures reach the user.
#include "ConversionFixture.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace DescriptionReader {
namespace {

using namespace PandevCommand;
using testing::kIdentity;
using testing::kSample;
using testing::namesOf;
using Names = std::vector<std::string>;

// The base fixture's SetUp points the schema cache at the XML folder and answers each message box
// with OK. Removing the default definitions is left to the single tests, because one of them needs
// those definitions in place.
class CommandDocumentTest : public testing::ConversionTest {};

// Writes each command as number and extension, such as 128-0, in collection order. Comparing the
// whole list therefore checks at once which commands exist, that there are no extra ones, and how
// they are ordered.
std::vector<std::string> keysOf(const CXML_FDT::HARTCommandCollection& commands) {
    std::vector<std::string> keys;
    for (const auto& command : *commands)
        keys.push_back(std::to_string(command->commandNumber()) + "-" + command->commandExtension());
    return keys;
}

// A miss is recorded as a test failure and answered with a blank command instead of null, so
// callers can dereference the result unchecked and the test goes on to its remaining expectations.
std::shared_ptr<CXML_HARTCommand> command(CXML_FDT& root, int number, const std::string& extension) {
    for (const auto& c : *root.HARTCommand()) {
        if (c->commandNumber() == number && c->commandExtension() == extension)
            return c;
    }
    ADD_FAILURE() << "no command " << number << "-" << extension;
    return std::make_shared<CXML_HARTCommand>();
}

TEST_F(CommandDocumentTest, TheSampleBecomesADocumentTheCommandModelLoads) {
    withoutDefaultCommands();
    // Goes through a real file and Parse, whereas convert hands the bytes to ParseBytes.
    const auto file = testenv::folder().write("flow.svd", kSample);
    auto parser = std::make_shared<CSVD_parser>();
    parser->Initialize(m_schemas);
    const auto root = load(parser->Parse(file.string()));
    ASSERT_TRUE(root);
    EXPECT_TRUE(messageBoxes().empty());

    const auto deviceType = root->DtmDeviceType();
    ASSERT_TRUE(deviceType);
    // The sample's "0x1A" is read as hexadecimal: 1 * 16 + 10 = 26. The device id "5" carries no
    // prefix and stays 5.
    EXPECT_EQ(deviceType->manufacturerId(), 26);
    EXPECT_EQ(deviceType->deviceTypeId(), 5);
    // The sample writes "Flow x"; unquoted or quoted, its texts come out in upper case, as the
    // nickname and vendor do below.
    EXPECT_EQ(deviceType->name(), "FLOW X");
    EXPECT_TRUE(deviceType->supported());
    EXPECT_TRUE(deviceType->obsolete());
    ASSERT_EQ(deviceType->SupportedLanguages()->Count(), 1);
    EXPECT_EQ(deviceType->SupportedLanguages()->Item(1)->languageId(), 1033);
    const auto version = deviceType->VersionInformation();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->name(), "FX");
    EXPECT_EQ(version->vendor(), "VENDOR X");
    EXPECT_EQ(version->version(), "GENERATED_FROM_SVD");

    // Both requests of record R1 are written as 128, 0. The extension tells them apart: the read
    // request takes 0 and the write request, coming second under the same number, takes 1.
    EXPECT_EQ(keysOf(root->HARTCommand()), (Names{"128-0", "128-1"}));
    // A starts at byte 2, so two one-byte dummies fill bytes 0 and 1. Its 16 bits take bytes 2 and
    // 3, and B at byte 4 follows without a gap.
    const Names layout = {"HART_DUMMY_BYTE", "HART_DUMMY_BYTE", "A", "B"};
    const auto read = command(*root, 128, "0");
    EXPECT_EQ(read->commandType(), fdt_read);
    EXPECT_EQ(read->commandPriority(), 50);
    EXPECT_EQ(read->commandComment(), "R1");
    // READREQUEST = 128, 0 lists no names after its numbers, so nothing is sent; the record's
    // fields describe the response alone.
    EXPECT_EQ(namesOf(read->Request()), Names{});
    EXPECT_EQ(namesOf(read->Response()), layout);
    const auto write = command(*root, 128, "1");
    EXPECT_EQ(write->commandType(), fdt_write);
    EXPECT_EQ(namesOf(write->Request()), layout);
    EXPECT_EQ(namesOf(write->Response()), layout);

    const struct {
        const char* name;
        Fdt_dataType dataType;
        int16_t size;
    } parameters[] = {{"A", fdt_unsigned, 2}, {"B", fdt_float, 4}, {"HART_DUMMY_BYTE", fdt_unsigned, 1}};
    // The dummy byte stands twice in each layout but is defined once, which makes three parameters
    // together with A and B.
    const auto& generated = *root->CmdParameter();
    ASSERT_EQ(generated.Count(), 3); // none for the Boolean F
    std::set<std::string> ids;
    for (const auto& expected : parameters) {
        SCOPED_TRACE(expected.name);
        const auto& parameter = generated.Item(expected.name);
        EXPECT_EQ(parameter->dataType(), expected.dataType);
        EXPECT_EQ(parameter->size(), expected.size);
        // insert reports false in its second member when the id is already in the set, so two
        // parameters sharing an id fail here.
        EXPECT_TRUE(ids.insert(parameter->id()).second);
    }
}

TEST_F(CommandDocumentTest, ConstantBytesKeepTheirCommand) {
    withoutDefaultCommands();
    const auto root = load(convert(std::string(kIdentity) + "[OBJECTS]\nOBJECT A { TYPE = UINT[8]; }\n[RECORDS]\n"
                                   "RECORD R { FIELDS = {5,0,0,HL}, {A,1,0,HL}; WRITEREQUEST = 129, 0, FIELDS; }\n"));
    ASSERT_TRUE(root);
    const auto write = command(*root, 129, "0");
    EXPECT_EQ(write->commandType(), fdt_write);
    // The constant 5 at byte 0 is sent as "$5", while the response has a dummy byte in that place.
    // A thus stays at byte 1 in both directions.
    EXPECT_EQ(namesOf(write->Request()), (Names{"$5", "A"}));
    EXPECT_EQ(namesOf(write->Response()), (Names{"HART_DUMMY_BYTE", "A"}));
}

TEST_F(CommandDocumentTest, CommandsNamingAMissingOrBinaryParameterAreDropped) {
    withoutDefaultCommands();
    const auto root = load(convert(std::string(kIdentity) +
                                   "[OBJECTS]\nOBJECT A { TYPE = UINT[8]; }\nOBJECT F { TYPE = BOOLEAN; }\n[RECORDS]\n"
                                   "RECORD R1 { FIELDS = {A,0,0,HL}; READREQUEST = 140, 0; }\n"
                                   "RECORD R2 { FIELDS = {F,0,0,HL}; READREQUEST = 141, 0; }\n"
                                   "RECORD R3 { READREQUEST = 142, 0, GONE; }\n"
                                   "RECORD R4 { READREQUEST = 143, 0; WRITEREQUEST = 143, FIELDS; }\n"));
    ASSERT_TRUE(root);
    // R2 uses a Boolean object and R3 a name no object defines, so 141 and 142 are missing. R4
    // names no parameter at all, which is no reason to drop it: both its requests stay, as 143-0
    // and 143-1.
    EXPECT_EQ(keysOf(root->HARTCommand()), (Names{"140-0", "143-0", "143-1"}));
    // Nothing comes back in either: both are actions.
    EXPECT_EQ(command(*root, 143, "0")->commandType(), fdt_action);
    EXPECT_EQ(command(*root, 143, "1")->commandType(), fdt_action);
}

TEST_F(CommandDocumentTest, StandardCommandsComeFromTheDefaultDefinitionsFirst) {
    // The default definitions stay in place here. The description clashes with them twice on
    // purpose: record STD asks for command 3, and object MFR_ID declares a type of its own.
    const auto root =
        load(convert(std::string(kIdentity) +
                     "[OBJECTS]\nOBJECT MFR_ID { TYPE = FLOAT; }\nOBJECT V { TYPE = UINT[8]; }\n[RECORDS]\n"
                     "RECORD STD { FIELDS = {V,0,0,HL}; READREQUEST = 3, 0; }\n"
                     "RECORD OWN { FIELDS = {V,0,0,HL}; READREQUEST = 130, 0; WRITEREQUEST = 130, 0, FIELDS; }\n"
                     "RECORD ONE { FIELDS = {V,0,0,HL}; READREQUEST = 1, 0; }\n"));
    ASSERT_TRUE(root);
    // The standard numbers the default file holds, in the standard order; 1 is no standard number.
    const Names expected = {"0-0",  "2-0",  "3-0",  "12-0", "13-0", "14-0", "15-0",  "16-0",  "17-0", "18-0",
                            "19-0", "20-0", "22-0", "34-0", "35-0", "36-0", "37-0",  "38-0",  "39-0", "40-0",
                            "41-0", "42-0", "44-0", "47-0", "48-0", "49-0", "130-0", "130-1", "1-0"};
    // 3-0 appears once although STD asks for it too. Commands that are not standard follow in the
    // order of their records, which is why 130 comes before 1.
    EXPECT_EQ(keysOf(root->HARTCommand()), expected);
    // A command made from a record carries the record's name as its comment, as R1 does in the
    // sample. This text instead of "STD" shows that the default definition won.
    EXPECT_EQ(command(*root, 3, "0")->commandComment(), "Read Dynamic Variables And Loop Current");
    // A parameter of the default file keeps its definition against an object of the same name.
    EXPECT_NE(root->CmdParameter()->Item("MFR_ID")->dataType(), fdt_float);
    EXPECT_TRUE(root->CmdParameter()->Exists("V"));
}

TEST_F(CommandDocumentTest, AnUnusableCommandNumberGivesNothingAndNoMessage) {
    withoutDefaultCommands();
    // 300 exceeds the 255 of one byte, 70000 the 65535 of 16 bits, -1 is negative and ABC is not a
    // number.
    for (const char* number : {"300", "-1", "ABC", "70000"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(convert(std::string(kIdentity) + "[RECORDS]\nRECORD R { READREQUEST = " + number + ", 0; }\n"), "");
    }
    // Messages are not cleared between the numbers, so this one check covers all four conversions.
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(CommandDocumentTest, ADescriptionThatStopsTheReadingGivesNothingAndOneMessageBox) {
    withoutDefaultCommands();
    const std::string duplicateKey = com::Error::standardDescription(com::err::DuplicateKey);
    // Object names clash without regard to case, so A and a are one key. HART_DUMMY_BYTE is taken
    // by the parameter that fills gaps. The last case has 32768 spaces and an X, 32769 characters
    // in one line.
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        {"[OBJECTS]\nOBJECT A { TYPE = FLOAT; }\nOBJECT a { TYPE = FLOAT; }\n", duplicateKey},
        {"[OBJECTS]\nOBJECT HART_DUMMY_BYTE { TYPE = FLOAT; }\n", duplicateKey},
        {"[GENERAL]\n" + std::string(32768, ' ') + "X\n", "A line is longer than 32767 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The service is shared by the whole process and gathers messages; without this call the
        // second case would find two and fail the count below.
        m_service->ClearMessages();
        EXPECT_EQ(convert(c.description), "");
        // An assertion that ends the test, because the lines below read element 0 and must not run
        // on an empty list.
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, c.message);
        EXPECT_EQ(messageBoxes()[0].buttons, 0);
    }
}

// XML admits no control character but tab, line feed and carriage return: a text that would carry
// one into the document is refused with its line, never handed out as a document that no loader
// takes.
TEST_F(CommandDocumentTest, AControlCharacterInATextOfTheDocumentGivesNothingAndNamesTheLine) {
    withoutDefaultCommands();
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        {"[OBJECTS]\nOBJECT A { TYPE = FLOAT; }\nOBJECT B\x01 { TYPE = FLOAT; }\n",
         "Line 3 of the description: the object name holds a control character"},
        {"[GENERAL]\n\nVENDOR = \"Vendor\x1F x\"\n", "Line 3 of the description: the vendor text holds a control character"},
        {"[GENERAL]\nNICKNAME = \"\x7\"\n", "Line 2 of the description: the nickname holds a control character"},
        {"[GENERAL]\nDEVTYPETEXT = \"A\x1B\"\n",
         "Line 2 of the description: the device type text holds a control character"},
        {"[RECORDS]\n// note\nRECORD R\x02 { READREQUEST = 128, 0; }\n",
         "Line 3 of the description: the record name holds a control character"},
        {"[RECORDS]\nRECORD R\n{ FIELDS = {$\x03,0,0,HL}; READREQUEST = 128, 0; }\n",
         "Line 2 of the description: a field name of the record holds a control character"},
        {"[RECORDS]\nRECORD R { READREQUEST = 128, 0, $\x04; }\n",
         "Line 2 of the description: a name of the record's read request holds a control character"},
        {"[RECORDS]\nRECORD R { WRITEREQUEST = 128, 0, $\x05; }\n",
         "Line 2 of the description: a name of the record's write request holds a control character"},
    };
    // None of these descriptions has a full device identity, yet the message names the control
    // character: that refusal comes before the one for a missing identity.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_service->ClearMessages();
        EXPECT_EQ(convert(c.description), "");
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, c.message);
    }
    // Where the text goes nowhere (a label, a comment), the character is harmless.
    m_service->ClearMessages();
    // The identity is needed this time, since the conversion has to succeed for the document to
    // load.
    EXPECT_TRUE(load(convert(std::string(kIdentity) + "[OBJECTS]\nOBJECT A { TYPE = FLOAT; LABEL = \"\x01\"; } // \x02\n" +
                             "[RECORDS]\nRECORD R { FIELDS = {A,0,0,HL}; READREQUEST = 128, 0; }\n")));
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(CommandDocumentTest, AFileThatCannotBeReadGivesNothingSilently) {
    withoutDefaultCommands();
    auto parser = std::make_shared<CSVD_parser>();
    // This parser has had no Initialize call. Parse still returns an empty text, and the object
    // collection can be asked for its count afterwards.
    EXPECT_EQ(parser->Parse((testenv::folder().path() / "missing.svd").string()), "");
    EXPECT_EQ(parser->Objects()->Count(), 0);
    EXPECT_TRUE(messageBoxes().empty());
}

// A file that is no description would otherwise become a definition of manufacturer 0 holding
// only the standard commands, which the file bar offers as the device type's own.
TEST_F(CommandDocumentTest, ADescriptionWithoutIdentityOrRecordIsRefusedNamingTheFirstLineNotRead) {
    withoutDefaultCommands();
    // The identity is judged before the records: a description lacking both gets this message.
    // Both ids are needed, and a vendor id of 0 counts as none.
    const std::string noIdentity = "The description gives no device identity (VENDORID and DEVICEID)";
    const std::string noRecord = "The description gives no record that can be read";
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        {"", noIdentity},
        {"\n\nthis is no description\nat all\n", noIdentity + "; line 3 could not be read: THIS IS NO DESCRIPTION"},
        {std::string("\x89PNG\r\n\x1A\n\0\0", 10) + "\n", noIdentity + "; line 1 could not be read: \xE2\x80\xB0PNG"},
        {"[GENERAL]\nVENDORID = \"0\"\nDEVICEID = \"5\"\n[RECORDS]\nRECORD R { READREQUEST = 128, 0; }\n", noIdentity},
        {"[GENERAL]\nVENDORID = \"0x1A\"\n[RECORDS]\nRECORD R { READREQUEST = 128, 0; }\n", noIdentity},
        {std::string(kIdentity), noRecord},
        {std::string(kIdentity) + "[RECORDS]\nRECORD R { FIELDS = {A,1; }\n", noRecord + "; line 5 could not be read: RECORD R { FIELDS = {A,1; }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_service->ClearMessages();
        EXPECT_EQ(convert(c.description), "");
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, c.message);
    }
}

} // namespace
} // namespace DescriptionReader
