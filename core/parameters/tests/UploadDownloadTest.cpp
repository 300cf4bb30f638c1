// Upload and download of the data set through the online engine, from the frame's request to
// the simulated device and back: the connect, the requests one at a time, the endings and what
// the frame, the kernel and the pages hear of them.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/ParameterListManager.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/MethodEntry.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/OnlineCompareDocument.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class UploadDownload : public OnlineEngineTest {};

TEST_F(UploadDownload, AnOfflineUploadConnectsReadsTheDeviceAndEndsWithItsReports) {
    configure();
    connectDevice();
    const int locks = kernelRequests.locks;
    ASSERT_TRUE(invokeFunction("U1", 109));
    EXPECT_EQ(kernelRequests.locks, locks + 1);
    expectInOrder({"LockRequest", "GoingOnline: True", "Progress [HART-1]:  9 %"});
    const auto connects = connectRequests();
    ASSERT_EQ(connects.size(), 1u);
    ASSERT_TRUE(connects[0].connectRequest && connects[0].connectRequest->address);
    const auto& address = *connects[0].connectRequest->address;
    const auto offline = m_manager->ParameterListManager();
    EXPECT_EQ(address.pollingAddress, com::CInt(offline->GetValueByName("POLL_ADDR")));
    EXPECT_EQ(address.tag, com::CStr(offline->GetValueByName("TAG")));
    EXPECT_EQ(address.preambleCount, com::CInt(offline->GetValueByName("NUMBER_RQUEST_PREAM")));
    ASSERT_EQ(m_manager->methodEntries().Count(), 1);
    EXPECT_EQ(m_manager->methodEntries().Item(1)->FunctionName(), "BuildUploadCommands");
    EXPECT_EQ(m_manager->methodEntries().KeyOf(1), "U1");
    EXPECT_EQ(states(m_main), std::make_pair(4, 2));

    EXPECT_FALSE(m_manager->Upload("FDT", "U2")) << "one upload at a time";
    EXPECT_EQ(kernelRequests.locks, locks + 1);

    waitUntilIdle();
    EXPECT_EQ(sentCommands(), (std::vector<int>{0, 3, 12, 13, 14, 15, 16, 20, 90, 512, 38}));
    expectOneTransactionAtATime();
    std::vector<std::string> progress;
    for (int percent = 18; percent <= 99; percent += 9)
        progress.push_back("Progress [HART-1]:  " + std::to_string(percent) + " %");
    progress.insert(progress.end(), {"Info: T1609", "SaveRequest", "UnlockRequest", "T1648", "Progress [HART-1]: hidden"});
    expectInOrder(progress);
    // The frame hears of the ends from the loop, after the steps of the same turn.
    expectInOrder({"Info: T1609", "UnlockRequest", "Upload finished U1: True", "Function finished U1: True"});
    EXPECT_EQ(linesWith("Progress [HART-1]:  100 %"), 0);
    EXPECT_EQ(linesWith("SequenceFinished"), 0);
    EXPECT_EQ(linesWith("Error ["), 0) << logText();
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    EXPECT_EQ(m_manager->LockCount(), 0);
    EXPECT_EQ(offline->GetInstanceofHARTVersion()->GetVersion(), HART7Wired) << "command 0 sets the revision";
    EXPECT_EQ(com::CStr(offline->GetValueByName("TAG")), device().profile().tag);
}

// The data set keeps the request preambles the device asked for in its command 0 answer, but
// the DTM never sends fewer than a wired master's five: a device that asks for none is reached
// again on the next connect.
TEST_F(UploadDownload, TheNextConnectSendsAtLeastFivePreamblesWhateverTheDeviceAsked) {
    configure();
    connectDevice();
    const struct {
        int asked;
        int sent;
    } cases[] = {{0, 5}, {3, 5}, {5, 5}, {12, 12}};
    int upload = 0;
    for (const auto& preambles : cases) {
        SCOPED_TRACE("asked for " + std::to_string(preambles.asked));
        device().profile().requestPreambles = static_cast<uint8_t>(preambles.asked);
        ASSERT_TRUE(invokeFunction("U" + std::to_string(++upload), 109));
        waitUntilIdle();
        EXPECT_EQ(com::CInt(m_manager->ParameterListManager()->GetValueByName("NUMBER_RQUEST_PREAM")), preambles.asked);

        const size_t before = m_channel->record().size();
        ASSERT_TRUE(invokeFunction("U" + std::to_string(++upload), 109));
        waitUntilIdle();
        const auto connects = connectRequests();
        ASSERT_FALSE(connects.empty());
        ASSERT_TRUE(connects.back().connectRequest && connects.back().connectRequest->address);
        EXPECT_EQ(connects.back().connectRequest->address->preambleCount, preambles.sent);
        expectInOrder({"Upload finished U" + std::to_string(upload) + ": True"});
        const auto& record = m_channel->record();
        for (size_t i = before; i < record.size(); ++i) {
            if (record[i].kind != Request::Transaction || record[i].isAnswer || record[i].wire.empty())
                continue;
            const auto lead = std::find_if(record[i].wire.begin(), record[i].wire.end(),
                                           [](uint8_t byte) { return byte != 0xFF; });
            EXPECT_EQ(lead - record[i].wire.begin(), preambles.sent);
        }
    }
}

TEST_F(UploadDownload, AHart5DeviceIsReadWithoutTheCommandsItLacks) {
    configure();
    frame::SimulatedHartProfile profile;
    profile.revision = 5;
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    EXPECT_EQ(sentCommands(), (std::vector<int>{0, 3, 12, 13, 14, 15, 16, 38}));
    expectInOrder({"Info: T1609", "Upload finished U1: True"});
    EXPECT_EQ(linesWith("Error ["), 0) << logText();
    EXPECT_EQ(linesWith("Message [") + linesWith("Message: "), 0) << logText();
    EXPECT_EQ(m_manager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion(), HART5);
}

// A data set no one read or entered anything into has nothing to write: the download reads the
// identity for the revision, sends no write and no reset of the configuration-changed flag (other
// masters keep the sign that the configuration changed), and ends True saying what it left out.
TEST_F(UploadDownload, ADownloadWithNothingToWriteSendsNothing) {
    configure();
    connectDevice();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    EXPECT_EQ(sentCommands(), (std::vector<int>{0}));
    expectInOrder({"Message [HART-1]: The download left out command 17", "Download finished D1: True"}, from);
    EXPECT_EQ(linesWith("Error [", from), 0) << logText();
}

// A HART 5 device is written without the commands its revision lacks, and says so; a value
// entered that only such a command carries is named, and the download fails.
TEST_F(UploadDownload, AHart5DeviceIsWrittenWithoutTheCommandsItLacks) {
    configure();
    frame::SimulatedHartProfile profile;
    profile.revision = 5;
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto offline = m_manager->ParameterListManager();
    offline->SetValueByName("MESSAGE", com::Variant("ENTERED FOR HART 5"), fdt::fdt_packedAscii);
    auto before = sentCommands().size();
    auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<int>{0, 17, 18, 19, 34, 44, 35, 47, 49, 38}))
        << "nothing written moved what 14 or 15 read";
    expectInOrder({"Download finished D1: True"}, from);
    EXPECT_EQ(linesWith("Error [", from), 0) << logText();
    EXPECT_EQ(device().profile().message, "ENTERED FOR HART 5");

    offline->SetValueByName("COUNTRY_CODE", com::Variant(int32_t{6869}), fdt::fdt_unsigned);
    before = sentCommands().size();
    from = logSize();
    ASSERT_TRUE(invokeFunction("D2", 108));
    waitUntilIdle();
    sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<int>{0, 17, 18, 19, 34, 44, 35, 47, 49, 38}))
        << "a value entered that no command of the device takes stops no download";
    expectInOrder({"left out of the download: COUNTRY_CODE: No command of the device's revision (HART 5) writes it.",
                   "Download finished D2: True"},
                  from);
    EXPECT_NE(offline->OriginOf("COUNTRY_CODE").kind, ValueOrigin::Entered) << "held as no value";
}

TEST_F(UploadDownload, ADownloadWritesTheDataSetAndEndsWithItsReports) {
    configure();
    connectDevice();
    // The upload tells the DTM the device's revision, which decides the commands it is sent.
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto uploaded = sentCommands().size();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    EXPECT_EQ(states(m_main).first, 4);
    waitUntilIdle();
    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(uploaded), sent.end()),
              (std::vector<int>{0, 17, 18, 19, 22, 34, 44, 35, 47, 49, 513, 38}))
        << "the clock read at upload was not changed: no 89; nothing written moved what 14 or 15 read";
    expectOneTransactionAtATime();
    expectInOrder({"LockRequest", "GoingOnline: True", "Info: T1611", "UnlockRequest", "T1649",
                   "Download finished D1: True", "Function finished D1: True"},
                  from);
    EXPECT_EQ(linesWith("Error ["), 0) << logText();
    EXPECT_EQ(m_manager->LockCount(), 0);
}

// The connect names the device by its address: the identity it stores is the device's, read,
// and a download after the upload (or a stored instance's first connect) leaves it so, so no
// later document can replace it as one a user entered.
TEST_F(UploadDownload, TheConnectKeepsTheIdentityReadFromTheDevice) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto offline = m_manager->ParameterListManager();
    for (const char* name : {"MFR_ID", "MFR_DEVICE_TYP"})
        ASSERT_EQ(offline->OriginOf(name).kind, ValueOrigin::Read) << name;
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    for (const char* name : {"MFR_ID", "MFR_DEVICE_TYP"})
        EXPECT_EQ(offline->OriginOf(name).kind, ValueOrigin::Read) << name;
}

// A DTM that never read the device holds the default's HART 5, whatever its data set says; its
// download learns the device's revision from the identity read at the connect, so the commands
// only a HART 7 device has go out with the rest. The data set comes from another DTM's
// GetParameters: as handed out, with the record of where its values came from, each value read
// there is entered here, a lower range of 0 equal to the new DTM's placeholder too; without the
// record (a document another tool wrote) a 0 cannot be told from a placeholder: it is not taken,
// the user is told so, and the download refuses the range naming it.
TEST_F(UploadDownload, ADataSetNeverReadIsDownloadedForTheRevisionTheDeviceAnswers) {
    configure();
    for (const bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "with the record" : "without the record");
        connectDevice();
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        ASSERT_TRUE(converter.Read(m_frame->GetParameters("HART-1"), document));
        auto& variables = *document->DtmParameter()->Variables()->DtmVariables();
        long record = 0;
        for (long position = 1; position <= variables.Count(); ++position)
            if (variables.Item(position)->name() == ParameterListManager::kOriginsVariable)
                record = position;
        ASSERT_NE(record, 0) << "GetParameters carries the record";
        if (!withRecord)
            variables.Remove(record);
        std::string dataSet;
        ASSERT_TRUE(converter.Write(document, dataSet));
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));

        connectDevice();
        const auto offline = m_manager->ParameterListManager();
        ASSERT_EQ(offline->GetInstanceofHARTVersion()->GetVersion(), HART5) << "a new data set";
        ASSERT_EQ(com::CDbl(offline->GetValueByName("LOWER_RANGE_VALUE")), 0.0) << "the placeholder";
        const auto handed = logSize();
        ASSERT_TRUE(m_manager->SetParameters("", "", dataSet)) << "the sender's revision 7 among the values";
        // The revision is the sender's device's: this DTM learns its own from its device.
        EXPECT_FALSE(offline->OriginOf("UNIV_CMD_REV").hasValue());
        EXPECT_EQ(offline->OriginOf("LOWER_RANGE_VALUE").kind, withRecord ? ValueOrigin::Entered : ValueOrigin::None);
        EXPECT_EQ(linesWith("were not taken: ", handed), withRecord ? 0 : 1) << logText();
        const auto from = logSize();
        const auto before = sentCommands().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        const auto all = sentCommands();
        const std::vector<int> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0), 1) << "the identity is read first";
        if (withRecord) {
            for (const int command : {22, 35, 513})
                EXPECT_EQ(std::count(sent.begin(), sent.end(), command), 1) << command;
            EXPECT_EQ(offline->GetInstanceofHARTVersion()->GetVersion(), HART7Wired);
            expectInOrder({"Download finished D1: True"}, from);
            EXPECT_EQ(linesWith("Error [", from), 0) << logText();
        } else {
            EXPECT_EQ(std::count(sent.begin(), sent.end(), 35), 0);
            EXPECT_EQ(linesWith("Error [HART-1]: The download cannot write command 35: LOWER_RANGE_VALUE: ", from), 1)
                << logText();
            expectInOrder({"Download finished D1: False"}, from);
        }
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// A frame's round trip of a data set never read, GetParameters handed back to SetParameters,
// turns none of its placeholders into a value entered, the tag of the document's device part
// included.
TEST_F(UploadDownload, AFramesRoundTripOfADataSetNeverReadEntersNothing) {
    configure();
    connectDevice();
    const auto offline = m_manager->ParameterListManager();
    const char* const placeholders[] = {"TAG", "DESCRIPTOR", "LOWER_RANGE_VALUE", "FINAL_ASSY_NUMBER"};
    for (const char* name : placeholders)
        ASSERT_FALSE(offline->OriginOf(name).hasValue()) << name;
    ASSERT_TRUE(m_manager->SetParameters("", "", m_frame->GetParameters("HART-1")));
    for (const char* name : placeholders)
        EXPECT_FALSE(offline->OriginOf(name).hasValue()) << name;
}

// A data set never read, handed back after an upload (the frame kept the document it had before):
// it holds no value, so it replaces nothing the upload read and names nothing.
TEST_F(UploadDownload, AnOlderDocumentsMarksOfNoValueEnterNothing) {
    configure();
    connectDevice();
    const auto offline = m_manager->ParameterListManager();
    const std::string neverRead = m_frame->GetParameters("HART-1");
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    // The frame reads what the upload brought: the document it kept from before is an older one.
    m_frame->GetParameters("HART-1");
    ASSERT_TRUE(offline->OriginOf("DESCRIPTOR").hasValue());
    const std::string read = com::CStr(offline->GetValueByName("DESCRIPTOR"));
    const auto from = logSize();
    ASSERT_TRUE(m_manager->SetParameters("", "", neverRead));
    EXPECT_EQ(com::CStr(offline->GetValueByName("DESCRIPTOR")), read);
    EXPECT_EQ(offline->OriginOf("DESCRIPTOR").kind, ValueOrigin::Read);
    EXPECT_EQ(linesWith("the mark of no value of their type, were not taken: ", from), 0) << logText();
}

// Each answer is judged by itself: a command the device leaves unanswered right after one it
// does not implement is a communication failure, retried and reported, never a command the
// device lacks. So the download fails, and the next one sends the command again.
TEST_F(UploadDownload, ASilenceAfterANotImplementedAnswerFailsTheDownloadAndTheCommandGoesOutAgain) {
    configure();
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {34};
    for (int occurrence = 1; occurrence <= 4; ++occurrence)
        profile.scriptedFaults.push_back(frame::HartFault::noAnswer(35, occurrence));
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto count = [](const std::vector<int>& sent, std::size_t from, int command) {
        return std::count(sent.begin() + static_cast<std::ptrdiff_t>(from), sent.end(), command);
    };

    auto from = logSize();
    auto before = sentCommands().size();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    EXPECT_EQ(count(sentCommands(), before, 35), 4) << "a silence is tried again, as configured";
    EXPECT_EQ(linesWith("Error [HART-1]: No response from device (4 tries)", from), 1) << logText();
    expectInOrder({"Download finished D1: False"}, from);
    EXPECT_FALSE(m_manager->NotImplementedCommands()->Exists("35"));
    EXPECT_TRUE(m_manager->NotImplementedCommands()->Exists("34"));
    EXPECT_EQ(linesWith("Message [HART-1]: The device answered command 34 with \"not implemented\"; the download went on without it.", from), 1)
        << "one command, named alone: " << logText();

    from = logSize();
    before = sentCommands().size();
    ASSERT_TRUE(invokeFunction("D2", 108));
    waitUntilIdle();
    const auto sent = sentCommands();
    EXPECT_EQ(count(sent, before, 35), 1) << "the device answers 35 again";
    EXPECT_EQ(count(sent, before, 34), 0) << "the command the device lacks stays left out";
    expectInOrder({"Download finished D2: True"}, from);
    EXPECT_EQ(linesWith("Error [", from), 0) << logText();
}

TEST_F(UploadDownload, ADateTheDeviceDidNotGiveStaysNoValueThroughTheSaveTheCompareAndTheDownload) {
    configure();
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {13};
    connectDevice(profile);
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto noValue = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(com::sameTypeAndValue(m_manager->ParameterListManager()->GetValueByName("DATE"), com::Variant("-/-")));
    };
    noValue("after the upload");

    ASSERT_TRUE(m_frame->CloseDtm("HART-1"));
    connectDevice(profile);
    noValue("after the save and the reopening");

    ASSERT_TRUE(m_manager->UploadForCompare());
    waitUntilIdle();
    EXPECT_TRUE(com::sameTypeAndValue(m_manager->OnlineParameterListManager()->GetValueByName("DATE"), com::Variant("-/-")))
        << "the device's side of the compare";

    const auto uploaded = sentCommands().size();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    const auto sent = sentCommands();
    EXPECT_EQ(std::count(sent.begin() + static_cast<std::ptrdiff_t>(uploaded), sent.end(), 18), 0)
        << "no date of the DTM's own goes to the device";
    // Command 18 carries the tag and the descriptor too, none of them read nor entered: the
    // download leaves it out and says so once, naming them.
    EXPECT_EQ(linesWith("The download left out command 18 (TAG, DESCRIPTOR, DATE were neither read from the device "
                        "nor entered)",
                        from),
              1)
        << logText();
    expectInOrder({"Download finished D1: True"}, from);
    noValue("after the download");
    ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
}

TEST_F(UploadDownload, AnUploadOnTheOpenConnectionIsSentAtOnce) {
    configure({}, "0");
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle(false);
    ASSERT_FALSE(m_manager->CurrentCommunicationReference().empty()) << "the connection stays open";
    const auto from = logSize();
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    EXPECT_EQ(m_manager->methodEntries().Count(), 0);
    waitUntilIdle(false);
    EXPECT_EQ(requestsOf(Request::Connect), 1);
    EXPECT_EQ(requestsOf(Request::Disconnect), 0);
    EXPECT_EQ(sentCommands().size(), 22u);
    expectInOrder({"Upload finished U2: True"}, from);
    EXPECT_EQ(linesWith("Progress [HART-1]:  9 %", from), 0);
    EXPECT_EQ(linesWith("GoingOnline", from), 0);
}

TEST(ParameterManagerByName, RunsExactlyTheStepsOfDeferredCallsAndQueues) {
    const auto manager = std::make_shared<ParameterManager>();
    for (const char* name :
         {"BuildWriteConfigurationCommands", "BuildReadCyclicDiagnosisCommand", "BuildDownloadCommands",
          "BuildUploadCommands", "BuildUploadForCompareCommands", "BuildObservationCommands", "BuildGenericCommand",
          "TimeOUT", "SDACommunication", "GenericCommandExecution", "builduploadcommands"})
        EXPECT_TRUE(manager->hasMember(name)) << name;
    for (const char* name :
         {"Upload", "Download", "Abort", "Connect", "Disconnect", "StartNextTransaction", "OnTransactionResponse"})
        EXPECT_FALSE(manager->hasMember(name)) << name;
}

// The read-back of a data set that never read the device is its first reading of what it brings,
// not a change the device made: nothing is named as changed.
TEST_F(UploadDownload, AReadBackThatReadsAValueForTheFirstTimeNamesNoChange) {
    configure();
    connectDevice();
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(offline->SetValueByName("PV_UNITS", com::Variant(int32_t{7}), fdt::fdt_byte), "");
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    expectInOrder({"Download finished D1: True"}, from);
    const auto sent = sentCommands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), 15), sent.end()) << "the read-back of 44";
    EXPECT_TRUE(offline->OriginOf("ALARM_SEL_CODE").hasValue());
    EXPECT_EQ(linesWith("Besides what the download wrote", from), 0) << logText();
}

// The download writes the PV units before the range given in units (the device moves its range
// units, and on some devices its sensor limits' units, with the PV units), reads back before its
// closing 38 what they moved and no answer brought (35's answer carries the range units, so only
// 14 after a changed PV unit), and the data set then holds what the device holds; what the device
// changed besides what was written is named once.
TEST_F(UploadDownload, TheUnitsGoBeforeTheRangeAndWhatTheyMovedIsReadBack) {
    struct Case {
        const char* name;
        uint8_t deviceRangeUnits;
        bool sensorUnitsFollow;
        const char* entered;
        com::Variant value;
        fdt::Fdt_dataType type;
        uint8_t pvUnits, rangeUnits, sensorUnits;
        const char* named;
        bool readsSensorLimits;
    };
    const Case cases[] = {
        {"the PV units alone", 57, false, "PV_UNITS", com::Variant(int32_t{7}), fdt::fdt_byte, 7, 57, 57, nullptr, true},
        {"the range units alone", 57, false, "PV_RANGE_UNITS_CODE", com::Variant(int32_t{7}), fdt::fdt_byte, 57, 7,
         57, nullptr, false},
        {"range units other than the PV units, only the message", 7, false, "MESSAGE", com::Variant("NEW MESSAGE"),
         fdt::fdt_packedAscii, 57, 7, 57, nullptr, false},
        {"sensor limits' units that follow the PV units", 57, true, "PV_UNITS", com::Variant(int32_t{7}),
         fdt::fdt_byte, 7, 57, 7, "SENSOR_LIMITS_UNITS 7", true},
    };
    configure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame::SimulatedHartProfile profile;
        profile.rangeUnits = c.deviceRangeUnits;
        profile.sensorUnitsFollowPv = c.sensorUnitsFollow;
        connectDevice(profile);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        const auto offline = m_manager->ParameterListManager();
        ASSERT_EQ(offline->SetValueByName(c.entered, c.value, c.type), "");
        const auto before = sentCommands().size();
        const auto from = logSize();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        const auto sent = sentCommands();
        std::vector<int> expected{0, 17, 18, 19, 22, 34, 44, 35, 47, 49, 513, 38};
        if (c.readsSensorLimits)
            expected.insert(expected.end() - 1, 14);
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), expected);
        expectInOrder({"Download finished D1: True"}, from);
        EXPECT_EQ(linesWith("Error [", from), 0) << logText();
        const auto& held = device().profile();
        EXPECT_EQ(held.variables.at(0).units, c.pvUnits);
        EXPECT_EQ(held.rangeUnits, c.rangeUnits);
        EXPECT_EQ(held.sensorUnits, c.sensorUnits);
        // The data set holds what the device holds.
        EXPECT_EQ(com::CLng(offline->GetValueByName("PV_UNITS")), c.pvUnits);
        EXPECT_EQ(com::CLng(offline->GetValueByName("PV_RANGE_UNITS_CODE")), c.rangeUnits);
        EXPECT_EQ(com::CLng(offline->GetValueByName("SENSOR_LIMITS_UNITS")), c.sensorUnits);
        EXPECT_EQ(linesWith("Besides what the download wrote, the device changed", from), c.named ? 1 : 0) << logText();
        if (c.named) {
            EXPECT_EQ(linesWith(std::string("the device changed ") + c.named + "; the data set holds what it answered.", from), 1)
                << logText();
        }
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// A data set stored in front of a device of another revision is downloaded with the identity of
// the device the download speaks to, also when a compare told the DTM that revision before: the
// compare after the download finds the device equal.
TEST_F(UploadDownload, AStoredDataSetOfAnotherRevisionTakesTheIdentityOfTheDeviceItIsDownloadedTo) {
    configure();
    for (const auto& [stored, revision] : {std::pair{7, 5}, std::pair{5, 7}, std::pair{7, 6}}) {
        SCOPED_TRACE("HART " + std::to_string(stored) + " in front of HART " + std::to_string(revision));
        ASSERT_NO_FATAL_FAILURE(storeThenMeetAnotherDevice(stored, revision));
        const auto compare = [&] {
            std::shared_ptr<fdt::OnlineCompareDocument> compared;
            EXPECT_TRUE(fdt::OnlineCompareConverter().Read(m_manager->CompareOnline(), compared));
            waitUntilIdle();
            return compared && compared->CompareResult() ? compared->CompareResult()->statusFlag() : 0;
        };
        compare();
        const auto before = sentCommands().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        expectInOrder({"Download finished D1: True"});
        ASSERT_GT(sentCommands().size(), before);
        EXPECT_EQ(sentCommands()[before], 0) << "the identity is read first";
        const auto offline = m_manager->ParameterListManager();
        EXPECT_EQ(com::CLng(offline->GetValueByName("UNIV_CMD_REV")), revision);
        EXPECT_EQ(com::CLng(offline->GetValueByName("DEVICE_ID_NUMBER")), kOtherDeviceId);
        EXPECT_EQ(compare(), fdt::CompareResult::kEqual) << logText();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// On every pair of revisions, a data set stored with one device and downloaded to a device of the
// other holds what that device has: what its revision lacks (a long tag, a country code, the
// expanded identity) is no value, not the first device's reading. The compare then finds the
// device equal, and stays so when another master changes what no download writes (a device
// variable's units), which the data set takes as read.
TEST_F(UploadDownload, OnEveryRevisionPairTheDataSetHoldsWhatTheDeviceItWasDownloadedToHas) {
    configure();
    for (const int stored : {5, 6, 7}) {
        for (const int revision : {5, 6, 7}) {
            if (stored == revision)
                continue;
            SCOPED_TRACE("HART " + std::to_string(stored) + " in front of HART " + std::to_string(revision));
            ASSERT_NO_FATAL_FAILURE(storeThenMeetAnotherDevice(stored, revision));
            ASSERT_TRUE(invokeFunction("D1", 108));
            waitUntilIdle();
            expectInOrder({"Download finished D1: True"});
            const auto offline = m_manager->ParameterListManager();
            // Only what both devices hold stays a value.
            EXPECT_EQ(offline->OriginOf("LONG_TAG").hasValue(), stored >= 6 && revision >= 6);
            EXPECT_EQ(offline->OriginOf("COUNTRY_CODE").hasValue(), stored >= 7 && revision >= 7);
            EXPECT_EQ(offline->OriginOf("MFR_ID_CODE").hasValue(), revision >= 7);
            const auto compare = [&] {
                std::shared_ptr<fdt::OnlineCompareDocument> compared;
                EXPECT_TRUE(fdt::OnlineCompareConverter().Read(m_manager->CompareOnline(), compared));
                waitUntilIdle();
                return compared && compared->CompareResult() ? compared->CompareResult()->statusFlag() : 0;
            };
            EXPECT_EQ(compare(), fdt::CompareResult::kEqual) << logText();
            device().profile().variables[1].units = 33;
            EXPECT_EQ(compare(), fdt::CompareResult::kEqual) << logText();
            EXPECT_EQ(com::CLng(offline->GetValueByName("SV_UNITS")), 33);
            ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
            std::filesystem::remove(m_frame->store().fileOf("HART-1"));
        }
    }
}

// A closing 38 the device refuses with any code, keeps busy or leaves unanswered is a note: every
// value was written or read, and the action ends True.
TEST_F(UploadDownload, AClosingResetTheDeviceRefusesOrKeepsBusyEndsTheActionTrueWithANote) {
    struct Case {
        const char* name;
        bool busy;
        bool silent;
        uint8_t code;
        const char* note;
    };
    const Case cases[] = {
        {"refused, 16", false, false, 16, "refused to reset its configuration changed flag (command 38, response code 16)"},
        {"refused, 9", false, false, 9, "refused to reset its configuration changed flag (command 38, response code 9)"},
        {"refused, 5", false, false, 5, "refused to reset its configuration changed flag (command 38, response code 5)"},
        {"refused, 6", false, false, 6, "refused to reset its configuration changed flag (command 38, response code 6)"},
        {"busy for good", true, false, 32,
         "did not reset its configuration changed flag (command 38 answered busy to every try, response code 32)"},
        {"silent", false, true, 0, "did not answer the reset of its configuration changed flag (command 38)"},
    };
    configure("2,1,1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame::SimulatedHartProfile profile;
        if (c.busy)
            profile.busyForGood = {38};
        else if (c.silent)
            profile.scriptedFaults.push_back(frame::HartFault::noAnswer(38));
        else
            profile.scriptedFaults.push_back(frame::HartFault::responseCode(c.code, 38));
        connectDevice(profile);
        auto from = logSize();
        ASSERT_TRUE(invokeFunction("U1", 109));
        waitUntilIdle();
        expectInOrder({std::string(c.note) + "; every value was read.", "Upload finished U1: True"}, from);
        m_manager->ParameterListManager()->SetValueByName("MESSAGE", com::Variant("WRITTEN"), fdt::fdt_packedAscii);
        from = logSize();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        expectInOrder({std::string(c.note) + "; every value was written.", "Download finished D1: True"}, from);
        EXPECT_EQ(linesWith("stopped at command 38", from), 0) << logText();
        EXPECT_EQ(device().profile().message, "WRITTEN");
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// A download on a new connection reads the device's identity first; refused, the download sends
// nothing else and names each value entered as not written; read on the same connection before, it
// is not asked for again.
TEST_F(UploadDownload, ADownloadWhoseIdentityReadFailsSendsNothingAndNamesWhatWasEntered) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(offline->SetValueByName("MESSAGE", com::Variant("NOT SENT"), fdt::fdt_packedAscii), "");
    // The download's connect reads the identity first (as each connect before did), then the
    // download itself.
    const auto sentBefore = sentCommands();
    const int identityReads =
        static_cast<int>(std::count(sentBefore.begin(), sentBefore.end(), 0)) + requestsOf(Request::Connect);
    device().addFault(frame::HartFault::responseCode(16, 0, identityReads + 2));
    const auto before = sentCommands().size();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), (std::vector<int>{0}));
    expectInOrder({"The download sent nothing: the device's identity (command 0) could not be read. Not written: "
                   "MESSAGE (not sent after command 0 failed).",
                   "Download finished D1: False"},
                  from);
    EXPECT_NE(device().profile().message, "NOT SENT");
}

// A warning the device answers to a write of the download ("Span Too Small") is told by the
// download, with the values the device holds, and the download ends True.
TEST_F(UploadDownload, AWarningTheDeviceAnswersToAWriteOfTheDownloadIsToldWithTheValuesItHolds) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(offline->SetValueByName("UPPER_RANGE_VALUE", com::Variant(50.5F), fdt::fdt_float), "");
    ASSERT_EQ(offline->SetValueByName("LOWER_RANGE_VALUE", com::Variant(50.0F), fdt::fdt_float), "");
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    waitUntilIdle();
    expectInOrder({"The device took the download with warnings: Command 35: ", "Download finished D1: True"}, from);
    EXPECT_EQ(linesWith("(the device holds PV_RANGE_UNITS_CODE 57, UPPER_RANGE_VALUE 50.5, LOWER_RANGE_VALUE 50).", from), 1)
        << logText();
    EXPECT_EQ(device().profile().upperRange, 50.5F);
}

} // namespace
} // namespace PandevDtm::test
