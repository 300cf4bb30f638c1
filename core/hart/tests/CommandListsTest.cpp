// The command lists of the online actions: the fixed lists of the default definitions, the lists
// derived from the data set, the configuration and wireless writes, observation and cyclic read.
#include "core/hart/CommandSequencer.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/tests/QueuedRequests.h"

#include "fdt/HARTCommXml.h"
#include "fdt/VariablesConverter.h"
#include "xml/HexBinary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PandevDtm {
namespace {

using PandevCommand::fdt_first;
using PandevCommand::fdt_intermediate;
using PandevCommand::fdt_last;
using PandevCommand::fdt_only;
using test::command;
using test::parameter;
using test::Queued;
using Queue = std::vector<Queued>;
using Build = std::function<void(CommandSequencer&)>;

[[maybe_unused]] constexpr const char* kConnection = "{connection}";

// The data bytes of a request document, in hex.
std::string dataOf(const std::string& document) {
    fdt::HARTCommDocument request;
    fdt::HARTCommXml reader;
    EXPECT_TRUE(reader.LoadXML(document, request)) << reader.errorString();
    // A document without a request or without data gives an empty text, so the caller's comparison
    // fails instead of a null being followed.
    if (!request.transactionRequest || !request.transactionRequest->data)
        return {};
    return xml::hexEncode(*request.transactionRequest->data);
}

// The type may be left out for a byte, so {"PV_UNITS", 7} is complete. Floats and texts have to
// name theirs, because the document carries the type along with the value.
struct Value {
    std::string name;
    com::Variant value;
    fdt::Fdt_dataType type = fdt::fdt_byte;
};
using Values = std::vector<Value>;

// A variables document of the values, as a page hands it over.
com::Variant variablesDocument(const Values& values) {
    auto document = std::make_shared<fdt::VariablesDocument>();
    for (const auto& [name, value, type] : values)
        document->DtmVariables()->Add(CreateVariable(name, type, value));
    std::string text;
    fdt::VariablesConverter converter;
    EXPECT_TRUE(converter.Write(document, text)) << converter.errorString();
    return com::Variant(text);
}

// Every value of the data set as an upload of a HART 7 device leaves it: read from the device.
void readAll(ParameterListManager& list) {
    // Values set while this object lives count as read from the device. It needs a name to last
    // until the end of the function; an unnamed temporary would be gone before the first value is
    // set.
    const ParameterListManager::OriginScope read(list, ValueOrigin::Read);
    const auto variables = list.GetNonInternalParameter();
    for (const auto& variable : *variables->DtmVariables())
        list.SetValueByName(variable->name(), GetVariableValue(variable), GetVariableDataType(variable));
    // The range, unit and country values the download writes, of the data types the default
    // definitions give them: a field of another type would not be packed.
    const struct {
        const char* name;
        com::Variant value;
        fdt::Fdt_dataType type;
    } deviceValues[] = {
        {"DAMP_VALUE", 0.5, fdt::fdt_float},          {"PV_RANGE_UNITS_CODE", uint8_t{7}, fdt::fdt_byte},
        {"UPPER_RANGE_VALUE", 100.0, fdt::fdt_float}, {"LOWER_RANGE_VALUE", 0.0, fdt::fdt_float},
        {"PV_UNITS", uint8_t{7}, fdt::fdt_byte},      {"COUNTRY_CODE", 6869, fdt::fdt_unsigned},
        {"SI_UNITS", uint8_t{0}, fdt::fdt_byte},
    };
    for (const auto& [name, value, type] : deviceValues)
        list.SetValueByName(name, value, type);
    // Set after the loop over the data set, which would otherwise put back the revision held
    // before. The variable and the version object both have to say 7.
    list.SetValueByName("UNIV_CMD_REV", com::Variant(uint8_t{7}), fdt::fdt_byte);
    list.GetInstanceofHARTVersion()->SetHARTVersion(7, 0);
}

// Tests that need values a write can pack open the DTM through the helper below. Those that look
// only at reads, or at the marks in the queue, use open() directly.
class CommandLists : public test::SequencerDtm {
protected:
    // A DTM whose data set holds a device's transfer function: a new data set's (-1) packs into
    // no request; a device's would.
    std::shared_ptr<Main> openWithDeviceTransferFunction() {
        auto main = open();
        offline(main)->SetValueByName("XFER_FNCT_CODE", com::Variant(int16_t{0}), fdt::fdt_byte);
        // The dates and the clock as an upload reads them: a date never read is not written.
        offline(main)->SetValueByName("DATE", com::Variant(com::Date::fromParts(2024, 5, 6)), fdt::fdt_date);
        offline(main)->SetValueByName("CURRENT_DATE", com::Variant(com::Date::fromParts(2024, 5, 6)), fdt::fdt_date);
        // Day zero of a COM date is 30 December 1899, so this value is the bare time 07:08:09.
        offline(main)->SetValueByName("CURRENT_TIME_OF_DAY", com::Variant(com::Date::fromParts(1899, 12, 30, 7, 8, 9)),
                                      fdt::fdt_time);
        // The texts too: a text never read is not written either.
        for (const char* name : {"MESSAGE", "TAG", "DESCRIPTOR"})
            offline(main)->SetValueByName(name, com::Variant(std::string("READ")), fdt::fdt_packedAscii);
        offline(main)->SetValueByName("LONG_TAG", com::Variant(std::string("READ")), fdt::fdt_ascii);
        // Has to come last: it sets the values above once more as read from the device, and a date
        // or text without that origin would be left out of the download.
        readAll(*offline(main));
        return main;
    }
};

// Each build starts from an empty queue and is compared entry by entry: command, mark within the
// list, a number that grows along the list, and the confirmation id that tells the actions apart
// (1900, 1901, 1906).
TEST_F(CommandLists, TheDefaultDefinitionsGiveTheFixedLists) {
    // In the fixed upload and download the third number is nine times the command's place plus
    // nine: 18 for the first, 27 for the second. The eleventh place would come to 108 and has 100.
    // The compare list does the same in tens, from 20 to 90. The two reads before the download's
    // closing 38 have 0.
    const struct {
        const char* name;
        Build build;
        Queue expected;
        bool generateErrorMessage;
        bool toOnlineList;
    } cases[] = {
        {"upload",
         [](CommandSequencer& s) { s.BuildUploadCommands(kConnection); },
         {{0, fdt_first, 18, 1900},
          {3, fdt_intermediate, 27, 1900},
          {12, fdt_intermediate, 36, 1900},
          {13, fdt_intermediate, 45, 1900},
          {14, fdt_intermediate, 54, 1900},
          {15, fdt_intermediate, 63, 1900},
          {16, fdt_intermediate, 72, 1900},
          {20, fdt_intermediate, 81, 1900},
          {90, fdt_intermediate, 90, 1900},
          {512, fdt_intermediate, 99, 1900},
          {38, fdt_last, 100, 1900}},
         true,
         false},
        {"download",
         [](CommandSequencer& s) { s.BuildDownloadCommands(kConnection); },
         {{17, fdt_first, 18, 1901},
          {18, fdt_intermediate, 27, 1901},
          {19, fdt_intermediate, 36, 1901},
          {22, fdt_intermediate, 45, 1901},
          {34, fdt_intermediate, 54, 1901},
          // The PV units before the range given in them, and the reads of what they moved before
          // the closing 38.
          {44, fdt_intermediate, 63, 1901},
          {35, fdt_intermediate, 72, 1901},
          {47, fdt_intermediate, 81, 1901},
          {49, fdt_intermediate, 90, 1901},
          {89, fdt_intermediate, 99, 1901},
          {513, fdt_intermediate, 100, 1901},
          {14, fdt_intermediate, 0, 1901},
          {15, fdt_intermediate, 0, 1901},
          {38, fdt_last, 100, 1901}},
         true,
         false},
        {"upload for compare",
         [](CommandSequencer& s) { s.BuildUploadForCompareCommands(kConnection); },
         {{0, fdt_first, 20, 1906},
          {3, fdt_intermediate, 30, 1906},
          {12, fdt_intermediate, 40, 1906},
          {13, fdt_intermediate, 50, 1906},
          {14, fdt_intermediate, 60, 1906},
          {15, fdt_intermediate, 70, 1906},
          {20, fdt_intermediate, 80, 1906},
          {16, fdt_last, 90, 1906}},
         false,
         true},
    };
    auto main = openWithDeviceTransferFunction();
    const auto sequencer = this->sequencer(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sequencer. Without the flush a list would be queued behind that of
        // the case before, and the comparison would see both.
        sequencer->FlushAllRequests();
        c.build(*sequencer);
        EXPECT_EQ(queued(main), c.expected);
        for (const auto& request : *sequencer->Requests()) {
            EXPECT_EQ(request->generateErrorMessage(), c.generateErrorMessage);
            EXPECT_FALSE(request->cyclic());
            // The upload for compare is tied to the online list, while upload and download work on
            // the offline data set. With the offline list here, a compare would overwrite the
            // values it is meant to be compared with.
            EXPECT_EQ(request->parameterList(),
                      c.toOnlineList ? parameters(main)->OnlineParameterListManager() : offline(main));
        }
        // The same list built a second time has the same length, so the flush leaves no entries
        // behind and the sequencer does not skip commands it has queued before.
        sequencer->FlushAllRequests();
        c.build(*sequencer);
        EXPECT_EQ(sequencer->Requests()->Count(), static_cast<long>(c.expected.size())) << "built again behind nothing";
    }
    sequencer->FlushAllRequests();
    sequencer->BuildUploadCommands("");
    EXPECT_EQ(sequencer->Requests()->Count(), 0) << "no connection, nothing packed";
}

// A device type file over default definitions; in the main case command 0 of the defaults reads
// the persistent P0 and the device's read commands 3, 48, 128 and 130 and write command 129 serve
// persistent variables.
class DerivedLists : public test::SequencerDtm {
protected:
    // The persistent attribute is what brings a command into the derived lists. V128 in a later
    // test is declared without it, and its read command 128 then stays out of the upload.
    static std::string persistent(const char* name) { return parameter(name, "float", "size=\"4\" persistent=\"1\""); }

    static std::string defaultCommands() {
        return command(0, "0", "read", "", "MFR_ID,MFR_DEVICE_TYP,UNIV_CMD_REV,P0") +
               command(38, "0", "action", "", "") + parameter("MFR_ID", "byte", "size=\"1\"") +
               parameter("MFR_DEVICE_TYP", "byte", "size=\"1\"") + parameter("UNIV_CMD_REV", "byte", "size=\"1\"") +
               persistent("P0");
    }

    // Both files are written before the DTM is opened, and the device type is set before readAll,
    // which then works on the data set of the chosen device. Each call replaces m_main with a new
    // DTM.
    void install(const std::string& defaultElements, const std::string& deviceElements) {
        writeDefaults(defaultElements);
        writeDeviceFile("38_201_9_cmd.xml", deviceElements);
        m_main = open();
        int32_t manufacturer = 38;
        int32_t type = 201;
        commands(m_main)->SetDeviceType(manufacturer, type, "");
        ASSERT_FALSE(commands(m_main)->HasDefaultCommands());
        readAll(*offline(m_main));
    }

    // Command 140 reads a variable that is not persistent, so it appears in none of the expected
    // lists. Command 129 is the only write, which makes it the whole download apart from 38.
    static std::string deviceCommands() {
        return command(3, "0", "read", "", "P3") + command(48, "0", "read", "", "P48") +
               command(128, "0", "read", "", "P128") + command(130, "0", "read", "", "P130") +
               command(129, "0", "write", "P128", "P128") + command(140, "0", "read", "", "HART_READ_ONLY_MODE") +
               persistent("P3") + persistent("P48") + persistent("P128") + persistent("P130") +
               parameter("HART_READ_ONLY_MODE", "byte", "size=\"1\"");
    }

    // Empty until install() is called, which each test here does before anything else.
    std::shared_ptr<Main> m_main;
};

TEST_F(DerivedLists, DeviceDefinitionsGiveTheCommandsOfThePersistentVariables) {
    // Here the third number depends on the length of the list: the step is 100 divided by the
    // count plus two, rounded, and the first entry has two steps. Six upload commands give 12.5,
    // rounded to 12, hence 24, 36 and so on up to 84. Two download commands give 25, hence 50 and
    // 75. Five compare commands give 14, hence 28 to 84.
    const struct {
        const char* name;
        Build build;
        bool silMode;
        Queue expected;
    } cases[] = {
        {"upload: five commands and 38, step 12.5 to even",
         [](CommandSequencer& s) { s.BuildUploadCommands(kConnection); },
         false,
         {{0, fdt_first, 24, 1900},
          {3, fdt_intermediate, 36, 1900},
          {48, fdt_intermediate, 48, 1900},
          {128, fdt_intermediate, 60, 1900},
          {130, fdt_intermediate, 72, 1900},
          {38, fdt_last, 84, 1900}}},
        {"download: the write command and 38",
         [](CommandSequencer& s) { s.BuildDownloadCommands(kConnection); },
         false,
         {{129, fdt_first, 50, 1901}, {38, fdt_last, 75, 1901}}},
        {"compare without 38",
         [](CommandSequencer& s) { s.BuildUploadForCompareCommands(kConnection); },
         false,
         {{0, fdt_first, 28, 1906},
          {3, fdt_intermediate, 42, 1906},
          {48, fdt_intermediate, 56, 1906},
          {128, fdt_intermediate, 70, 1906},
          {130, fdt_last, 84, 1906}}},
        {"compare in SIL mode: universal and common-practice commands only",
         [](CommandSequencer& s) { s.BuildUploadForCompareCommands(kConnection); },
         true,
         {{0, fdt_first, 40, 1906}, {3, fdt_intermediate, 60, 1906}, {48, fdt_last, 80, 1906}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed anew for each case, because the mode has to be in the data set before the
        // sequencer is created.
        install(defaultCommands(), deviceCommands());
        // The sequencer takes the mode once, when it is created.
        offline(m_main)->SetValueByName("HART_READ_ONLY_MODE", com::Variant(c.silMode ? 1 : 0), fdt::fdt_byte);
        const auto sequencer = this->sequencer(m_main);
        // Turns the mode round once the sequencer exists. If the build looked at the data set
        // again, the SIL case would list 128 and 130 and the other compare case would lose them.
        offline(m_main)->SetValueByName("HART_READ_ONLY_MODE", com::Variant(c.silMode ? 0 : 1), fdt::fdt_byte);
        c.build(*sequencer);
        EXPECT_EQ(queued(m_main), c.expected);
    }
}

// Definitions without persistent variables still read the universal values the definitions have
// (here only 0); a download with no value to write sends nothing, not even 38: the device's
// configuration did not change.
TEST_F(DerivedLists, WithoutPersistentVariablesUploadReadsTheUniversalValuesAndDownloadSendsNothing) {
    // V128 is not persistent, so neither the upload nor the compare asks for 128.
    install(test::kIdentity + command(38, "0", "action", "", ""),
            command(128, "0", "read", "", "V128") + parameter("V128", "float", "size=\"4\""));
    const auto sequencer = this->sequencer(m_main);
    sequencer->BuildUploadCommands(kConnection);
    sequencer->BuildDownloadCommands(kConnection);
    sequencer->BuildUploadForCompareCommands(kConnection);
    // The three lists are built without a flush between them. The upload keeps its own first and
    // last, the compare behind it is an only, and no entry has the download's 1901. The single
    // compare command has a step of 33, hence 66.
    EXPECT_EQ(queued(m_main), (Queue{{0, fdt_first, 50, 1900}, {38, fdt_last, 75, 1900}, {0, fdt_only, 66, 1906}}));
}

TEST_F(DerivedLists, ADownloadWritesTheDataSetsValues) {
    install(defaultCommands(), deviceCommands());
    // Set after install(), so it replaces the value readAll left there.
    offline(m_main)->SetValueByName("P128", com::Variant(2.5), fdt::fdt_float);
    const auto sequencer = this->sequencer(m_main);
    sequencer->BuildDownloadCommands(kConnection);
    // Two requests are the write command 129 and the closing 38. The check is fatal because the
    // next line reaches into the list.
    ASSERT_EQ(sequencer->Requests()->Count(), 2);
    // Collections count from 1, so this is command 129 with P128 as its data. 2.5 is 1.25 times 2,
    // which as a four-byte IEEE float is 40200000, highest byte first.
    EXPECT_EQ(dataOf(sequencer->Requests()->Item(1)->requestDocument()), "40200000");
}

// Default definitions of which only some commands of the fixed lists are left.
TEST_F(CommandLists, AMissingCommandHandsItsMarkingToTheListsOwnNeighbour) {
    // Defines 12 before 3, yet the expected queues have 3 first: the order comes from the fixed
    // list, not from the definitions.
    const std::string messageCommands = command(12, "0", "read", "", "MESSAGE") + command(3, "0", "read", "", "PV") +
                                        parameter("MESSAGE", "packedAscii", "size=\"24\"") +
                                        parameter("PV", "float", "size=\"4\"");
    // First and last pass to the nearest command that is left, but the third number stays with the
    // place in the full list. Command 3 has 27 even when it opens the list, and 12 has 36 even
    // when 3 is missing.
    const struct {
        const char* name;
        std::string definitions;
        Queue expected;
    } cases[] = {
        {"without 38 the one before it is last",
         test::kIdentity + messageCommands,
         {{2, fdt_intermediate, 0, 1912},
          {0, fdt_first, 18, 1900},
          {3, fdt_intermediate, 27, 1900},
          {12, fdt_last, 36, 1900}}},
        {"without 3 and 38 the first stays first",
         test::kIdentity + command(12, "0", "read", "", "MESSAGE") + parameter("MESSAGE", "packedAscii", "size=\"24\""),
         {{2, fdt_intermediate, 0, 1912}, {0, fdt_first, 18, 1900}, {12, fdt_last, 36, 1900}}},
        {"without 0 the next is first, and the cyclic read keeps its place",
         messageCommands + command(38, "0", "action", "", ""),
         {{2, fdt_intermediate, 0, 1912},
          {3, fdt_first, 27, 1900},
          {12, fdt_intermediate, 36, 1900},
          {38, fdt_last, 100, 1900}}},
        {"one left is the only one", test::kIdentity, {{2, fdt_intermediate, 0, 1912}, {0, fdt_only, 18, 1900}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Command 2 is added to each set of definitions because the cyclic read needs it. The
        // definitions have to be on disk before the DTM is opened, so each case opens its own.
        writeDefaults(c.definitions + command(2, "0", "read", "", ""));
        auto main = open();
        const auto sequencer = this->sequencer(main);
        // Queued before the upload to stand next to it. Its entry must stay intermediate under
        // 1912: if the marks were passed on by position in the queue alone, it would become the
        // first of the upload.
        sequencer->BuildReadCyclicDiagnosisRequest(kConnection, "cyclic");
        sequencer->BuildUploadCommands(kConnection);
        EXPECT_EQ(queued(main), c.expected);
    }
}

// Writes come first, then the reads of what they may have moved, then 38. A read needed by two
// writes is queued once: 44 asks for 14 and 15, 35 asks for 15, and together they give one 14 and
// one 15.
TEST_F(CommandLists, ConfigurationWritesReadBackAndEndWith38) {
    // The third case names the range before the units and still gets 44 before 35, so the order of
    // the document does not decide. An unknown variable yields no write but still a 38, unlike a
    // download with nothing to write, which queues nothing.
    const struct {
        const char* name;
        Values variables;
        Queue expected;
    } cases[] = {
        {"command 44 and the reads of what it may move",
         {{"PV_UNITS", 7}},
         {{44, fdt_first, 0, 1905}, {14, fdt_intermediate, 0, 1905}, {15, fdt_intermediate, 0, 1905}, {38, fdt_last, 0, 1905}}},
        {"command 35 and the read of the range",
         {{"UPPER_RANGE_VALUE", 100.0, fdt::fdt_float}},
         {{35, fdt_first, 0, 1905}, {15, fdt_intermediate, 0, 1905}, {38, fdt_last, 0, 1905}}},
        {"44 goes before 35, the reads follow both",
         {{"UPPER_RANGE_VALUE", 100.0, fdt::fdt_float}, {"PV_UNITS", 7}},
         {{44, fdt_first, 0, 1905}, {35, fdt_intermediate, 0, 1905}, {14, fdt_intermediate, 0, 1905}, {15, fdt_intermediate, 0, 1905}, {38, fdt_last, 0, 1905}}},
        {"two plain writes",
         {{"DAMP_VALUE", 2.0, fdt::fdt_float}, {"MESSAGE", "TEXT", fdt::fdt_packedAscii}},
         {{17, fdt_first, 0, 1905}, {34, fdt_intermediate, 0, 1905}, {38, fdt_last, 0, 1905}}},
        {"no command found", {{"NOWHERE", 1}}, {{38, fdt_only, 0, 1905}}},
    };
    // One DTM serves all cases, since the values to write come from each case's own document.
    auto main = openWithDeviceTransferFunction();
    const auto sequencer = this->sequencer(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sequencer->FlushAllRequests();
        sequencer->BuildWriteConfigurationCommands(kConnection, variablesDocument(c.variables));
        EXPECT_EQ(queued(main), c.expected);
        for (const auto& request : *sequencer->Requests()) {
            EXPECT_FALSE(request->generateErrorMessage() || request->cyclic());
            // A read goes out only when the write's account owes it.
            EXPECT_EQ(request->readBack(), request->commandNumber() == 14 || request->commandNumber() == 15);
        }
    }

    // The values written are the document's, not the data set's.
    offline(main)->SetValueByName("PV_UNITS", com::Variant(32), fdt::fdt_byte);
    sequencer->FlushAllRequests();
    sequencer->BuildWriteConfigurationCommands(kConnection, variablesDocument({{"PV_UNITS", 7}}));
    // The data set's 32 would show as 20 in hex, so 07 can only be the 7 of the document.
    EXPECT_EQ(dataOf(sequencer->Requests()->Item(1)->requestDocument()), "07");

    // A request queued before becomes the first of the write.
    sequencer->FlushAllRequests();
    // Marked as an only under the same confirmation id, 1905. The write joins it into one list, so
    // it turns into the first and 44 becomes intermediate.
    sequencer->AddRequest(test::request(0, 1905, fdt_only));
    sequencer->BuildWriteConfigurationCommands(kConnection, variablesDocument({{"PV_UNITS", 7}}));
    EXPECT_EQ(queued(main), (Queue{{0, fdt_first, 0, 1905},
                                   {44, fdt_intermediate, 0, 1905},
                                   {14, fdt_intermediate, 0, 1905},
                                   {15, fdt_intermediate, 0, 1905},
                                   {38, fdt_last, 0, 1905}}));

    // A device that does not implement the read-back takes the write without it: its failure
    // would report as not written what the device took.
    auto lacking = std::make_shared<com::Collection<int16_t>>();
    lacking->Add(int16_t{15}, "15");
    // Applies to the builds that follow: of the two reads after 44 only 14 is left, and 38 still
    // closes the list.
    sequencer->LeaveOut(lacking);
    sequencer->FlushAllRequests();
    sequencer->BuildWriteConfigurationCommands(kConnection, variablesDocument({{"PV_UNITS", 7}}));
    EXPECT_EQ(queued(main), (Queue{{44, fdt_first, 0, 1905}, {14, fdt_intermediate, 0, 1905}, {38, fdt_last, 0, 1905}}));
    sequencer->LeaveOut(nullptr);

    sequencer->FlushAllRequests();
    // Text that is not complete XML, an empty variant and a number. The queue is not flushed
    // between them, so the count of 0 below covers all six builds. Not even 38 is queued, whereas
    // a document that loads but names an unknown variable does get one.
    for (const com::Variant& broken : {com::Variant("<Variables"), com::Variant(), com::Variant(5)}) {
        sequencer->BuildWriteConfigurationCommands(kConnection, broken);
        sequencer->BuildWriteWirelessCnfgCommands(kConnection, broken);
    }
    EXPECT_EQ(sequencer->Requests()->Count(), 0) << "a document that does not load queues nothing";
}

// The same PV_UNITS that brings 14, 15 and 38 in a configuration write gives command 44 alone
// here, under 1950.
TEST_F(CommandLists, WirelessWritesHaveNoReadBacksAndNo38) {
    // A request already waiting as an only becomes the first when a write is added behind it. When
    // no command is found, the queue is not touched, so the cyclic read keeps its intermediate
    // mark and its 1912.
    const struct {
        const char* name;
        Values variables;
        Queue before;
        Queue expected;
    } cases[] = {
        {"one command alone", {{"PV_UNITS", 7}}, {}, {{44, fdt_only, 0, 1950}}},
        {"two commands",
         {{"PV_UNITS", 7}, {"XFER_FNCT_CODE", 1}},
         {},
         {{44, fdt_first, 0, 1950}, {47, fdt_last, 0, 1950}}},
        {"behind a queued request",
         {{"PV_UNITS", 7}},
         {{0, fdt_only, 0, 1950}},
         {{0, fdt_first, 0, 1950}, {44, fdt_last, 0, 1950}}},
        {"nothing to write leaves the queue alone",
         {{"NOWHERE", 7}},
         {{2, fdt_intermediate, 0, 1912}},
         {{2, fdt_intermediate, 0, 1912}}},
    };
    auto main = openWithDeviceTransferFunction();
    const auto sequencer = this->sequencer(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sequencer->FlushAllRequests();
        // Puts the waiting entries in by command, confirmation id and mark; their third number is
        // 0 in the queue.
        for (const auto& request : c.before)
            sequencer->AddRequest(
                test::request(static_cast<int16_t>(request.command), request.confirmationId, request.entryPoint));
        sequencer->BuildWriteWirelessCnfgCommands(kConnection, variablesDocument(c.variables));
        EXPECT_EQ(queued(main), c.expected);
    }
}

// Observation queues 0, 9, 3 and 8 under 1909, and the cyclic read adds 2 under 1912. Only 3 and 2
// repeat. The caller's id is on all of them but command 0, so answers to the observation can be
// told from those to the cyclic read.
TEST_F(CommandLists, ObservationAndCyclicReadRepeatUnderTheCallersInvokeId) {
    auto main = open();
    const auto sequencer = this->sequencer(main);
    sequencer->BuildObservationCommands(kConnection, "X");
    sequencer->BuildReadCyclicDiagnosisRequest(kConnection, "Y");
    // Command 0 is the observation's own: its failure ends no download.
    EXPECT_EQ(queued(main), (Queue{{0, fdt_first, 0, 1909},
                                   {9, fdt_only, 0, 1909},
                                   {3, fdt_only, 0, 1909},
                                   {8, fdt_only, 0, 1909},
                                   {2, fdt_intermediate, 0, 1912}}));
    // In the order of the queue above. An empty id stands for one the caller did not give, which
    // is checked below only for being neither empty nor X.
    const struct {
        const char* invokeId;
        bool cyclic;
        bool generateErrorMessage;
    } expected[] = {
        {"", false, true}, {"X", false, false}, {"X", true, false}, {"X", false, false}, {"Y", true, false}};
    const auto& requests = *sequencer->Requests();
    // The collection counts from 1 and the array from 0, hence the position less one.
    for (long position = 1; position <= requests.Count(); ++position) {
        SCOPED_TRACE(position);
        const auto& request = *requests.Item(position);
        const auto& want = expected[position - 1];
        if (*want.invokeId) {
            EXPECT_EQ(request.invokeId(), want.invokeId);
        } else {
            EXPECT_TRUE(request.invokeId() != "" && request.invokeId() != "X") << "a new one";
        }
        EXPECT_EQ(request.cyclic(), want.cyclic);
        // Only command 0 reports its failure as an error message; the others are expected to fail
        // quietly.
        EXPECT_EQ(request.generateErrorMessage(), want.generateErrorMessage);
        EXPECT_EQ(request.parameterList(), offline(main));
    }
}

} // namespace
} // namespace PandevDtm
