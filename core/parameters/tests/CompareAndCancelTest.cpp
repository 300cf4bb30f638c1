// The frame's online compare, and the cancel of a running action with its time-out, against the
// simulated device through the online engine.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/ParameterListManager.h"
#include "core/hart/HARTVersion.h"

#include "fdt/OnlineCompareDocument.h"
#include "os/Files.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class CompareAndCancel : public OnlineEngineTest {
protected:
    // The compare document's result (1 equal, 2 not equal), or the negative error code it carries.
    static int32_t outcome(const std::string& text) {
        std::shared_ptr<fdt::OnlineCompareDocument> document;
        EXPECT_TRUE(fdt::OnlineCompareConverter().Read(text, document)) << text;
        if (!document)
            return 0;
        if (document->CommunicationError())
            return -document->CommunicationError()->errorCode();
        return document->CompareResult() ? document->CompareResult()->statusFlag() : 0;
    }
    // Service 1 puts the engine's level-1 trace lines into the debugger output.
    void configureWithTrace() {
        m_entries.entries("<CommonEntries Key=\"AlwaysDisconnect\" Value=\"1\"/>\r\n"
                          "<CommonEntries Key=\"Service\" Value=\"1\"/>\r\n");
    }
    // Whether a trace line (after its lead and indent) is the text.
    static bool traced(std::string_view text) {
        const auto& lines = testenv::debugger().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("QZ: \t") && com::Trim(line.substr(5)) == text;
        });
    }
    bool transactionOnTheWire() const {
        int open = 0;
        for (const auto& record : m_channel->record())
            if (record.kind == Request::Transaction && record.accepted)
                open += record.isAnswer ? -1 : 1;
        return open > 0;
    }
    bool disconnectedUnder(const std::string& invokeId) const {
        return std::any_of(m_channel->record().begin(), m_channel->record().end(), [&](const auto& record) {
            return record.kind == Request::Disconnect && !record.isAnswer && record.invokeId == invokeId;
        });
    }
    std::vector<int> sentSince(std::size_t count) const {
        const auto sent = sentCommands();
        return {sent.begin() + static_cast<std::ptrdiff_t>(std::min(count, sent.size())), sent.end()};
    }
};

TEST_F(CompareAndCancel, ACompareWhileAnUploadRunsReportsTheOtherActionAndSendsNothing) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    const auto records = m_channel->record().size();
    const auto whole = m_manager->OnlineParameterListManager()->variables();
    const auto& online = *whole->Parameter();
    const auto held = online.Count();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), -2);
    EXPECT_EQ(m_channel->record().size(), records);
    EXPECT_EQ(online.Count(), held) << "nothing is prepared for a compare that does not start";
}

TEST_F(CompareAndCancel, AConnectedCompareReadsTheDeviceIntoTheOnlineListAndComparesItWithTheDataSet) {
    uploadAndStayConnected();
    const auto offline = m_manager->ParameterListManager();
    const auto online = m_manager->OnlineParameterListManager();
    const auto whole = online->variables();
    const auto& held = *whole->Parameter();
    std::vector<std::string> before;
    for (const auto& parameter : held)
        before.push_back(parameter->DtmVariable()->name());
    auto sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    // Every variable of the data set that is not internal has its place in the online list;
    // the internal ones get none, and what the list held stays.
    const auto dataSet = offline->variables();
    for (const auto& parameter : *dataSet->Parameter()) {
        const std::string& name = parameter->DtmVariable()->name();
        const bool wasHeld = std::find(before.begin(), before.end(), name) != before.end();
        EXPECT_EQ(held.Exists(name), !parameter->internal() || wasHeld) << name;
    }
    // The fixed list, and the read of the country code the download writes.
    EXPECT_EQ(sentSince(sent), (std::vector<int>{0, 3, 12, 13, 14, 15, 20, 16, 512}));
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);

    offline->SetValueByName("MESSAGE", com::Variant("CHANGED OFFLINE"), fdt::fdt_packedAscii);
    sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2);
    EXPECT_EQ(sentSince(sent).size(), 9u);
    EXPECT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "CHANGED OFFLINE") << "the compare reads into the online list only";
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);
    expectOneTransactionAtATime();
}

// A compare says "equal" only of what it read back: an entered value no request of the compare
// reads (a country code or clock a HART 5 device has no command for) is named as not compared.
TEST_F(CompareAndCancel, AnEnteredValueTheCompareCannotReadIsNamedAsNotCompared) {
    frame::SimulatedHartProfile profile;
    profile.revision = 5;
    uploadAndStayConnected(profile);
    const auto offline = m_manager->ParameterListManager();
    offline->SetValueByName("COUNTRY_CODE", com::Variant(int32_t{6869}), fdt::fdt_unsigned);
    const auto from = logSize();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(linesWith("Message [HART-1]: The compare did not compare COUNTRY_CODE: no command of the compare reads "
                        "them back from the device.",
                        from),
              1)
        << logText();

    offline->SetValueByName("MESSAGE", com::Variant("ENTERED"), fdt::fdt_packedAscii);
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2);
    EXPECT_EQ(linesWith("MESSAGE", from), 0) << "a value read back is compared: " << logText();
}

// The DTM has one revision, the connected device's: the identity a compare reads into its own
// list sets the revision of the data set, which decides the commands of the next download.
TEST_F(CompareAndCancel, TheRevisionACompareReadsIsTheDataSets) {
    configure();
    connectDevice();
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(offline->GetInstanceofHARTVersion()->GetVersion(), HART5) << "a data set never read";
    outcome(m_manager->CompareOnline());
    EXPECT_EQ(offline->GetInstanceofHARTVersion()->GetVersion(), HART7Wired) << logText();
}

// The online list nobody has taken whole keeps no copy of each variable per DTM: its places
// follow one definition shared by the DTMs of the type, and only what the device answered is made.
TEST_F(CompareAndCancel, ACompareMakesOnlyTheOnlineVariablesTheDeviceAnswered) {
    uploadAndStayConnected();
    const auto offline = m_manager->ParameterListManager();
    const auto online = m_manager->OnlineParameterListManager();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);

    const auto shapes = online->NonInternalShapes();
    EXPECT_NE(shapes.definition, nullptr) << "the places are the shared definition's";
    size_t made = 0;
    for (const auto& [variable, position] : shapes.variables)
        made += variable != nullptr;
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, shapes.variables.size() / 2) << "the compare reads a few commands of many";
    EXPECT_EQ(online->AuditTrailEntries()->Count(), 0) << "the device's values change no data set";

    // Taken whole, the list holds a place for every variable of the data set, as before.
    const auto whole = online->variables();
    const auto& held = *whole->Parameter();
    const auto dataSet = offline->variables();
    for (const auto& parameter : *dataSet->Parameter()) {
        const std::string& name = parameter->DtmVariable()->name();
        EXPECT_TRUE(held.Exists(name)) << name;
    }
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);
    offline->SetValueByName("MESSAGE", com::Variant("CHANGED OFFLINE"), fdt::fdt_packedAscii);
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2);
}

TEST_F(CompareAndCancel, AnOfflineCompareConnectsFirstAndDisconnectsAfterwards) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto connects = requestsOf(Request::Connect);
    const auto from = logSize();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(requestsOf(Request::Connect), connects + 1);
    expectInOrder({"GoingOnline: True", "Progress [HART-1]:  12 %", "SequenceFinished 1906: True"}, from);
    waitUntilIdle();
    EXPECT_EQ(requestsOf(Request::Disconnect), 2);
}

TEST_F(CompareAndCancel, ACompareWhoseConnectAnswerLacksTheLongAddressReadsTheIdentityFirstAndStillComparesAll) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    m_channel->addFault(frame::ParentChannel::Fault::noLongAddress());
    const auto sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    const auto commands = sentCommands();
    EXPECT_EQ(std::vector<int>(commands.begin() + static_cast<std::ptrdiff_t>(sent), commands.end()),
              (std::vector<int>{0, 0, 3, 12, 13, 14, 15, 20, 16, 512}));
}

TEST_F(CompareAndCancel, ACompareWhoseConnectIsRefusedReportsIt) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    EXPECT_EQ(outcome(m_manager->CompareOnline()), -4);
    EXPECT_TRUE(sentCommands().empty());
}

TEST_F(CompareAndCancel, ACompareWhoseAnswerNeverComesFailsAfterFiveSecondsOfSilence) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::neverAnswer(Request::Transaction));
    const int64_t start = testenv::loop().clock()->nowMs();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), -1);
    const int64_t waited = testenv::loop().clock()->nowMs() - start;
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 5100);
    waitUntilIdle();
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    // The DTM is free again for the next compare.
    m_channel->clearFaults();
    // A new data set holds no value of the device: nothing it holds differs from it.
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
}

TEST_F(CompareAndCancel, ACancelledUploadThatNoAnswerEndsFailsAtTheTimeOutAndGivesItsLockBack) {
    configureWithTrace();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::neverAnswer(Request::Transaction));
    ASSERT_TRUE(invokeFunction("U1", 109));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return transactionOnTheWire(); }, kWaitMs));
    ASSERT_EQ(m_manager->LockCount(), 1);
    const int unlocks = kernelRequests.unlocks;

    EXPECT_TRUE(m_manager->CancelOnline("C1"));
    com::Variant otherCase("u1");
    m_manager->TimeOUT(otherCase); // the time-out matches invoke ids exactly
    testenv::loop().sleep(4990);
    EXPECT_EQ(m_manager->LockCount(), 1);
    EXPECT_EQ(linesWith("Function finished U1"), 0);
    EXPECT_FALSE(disconnectedUnder("U1"));

    testenv::loop().sleep(20);
    EXPECT_TRUE(traced("TimeOut reached, Currently configured TimeOut:5000ms"));
    expectInOrder({"Function finished U1: False"});
    EXPECT_TRUE(disconnectedUnder("U1"));
    EXPECT_EQ(linesWith("Upload finished U1"), 0);
    EXPECT_EQ(m_manager->LockCount(), 0);
    EXPECT_EQ(kernelRequests.unlocks, unlocks + 1);
    waitUntilIdle();

    m_channel->clearFaults();
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    waitUntilIdle();
    expectInOrder({"Upload finished U2: True"});
    EXPECT_EQ(m_manager->LockCount(), 0);
}

TEST_F(CompareAndCancel, ACancelledUploadEndsAtItsLateAnswerAndGivesItsLockBackOnce) {
    configureWithTrace();
    connectDevice();
    ASSERT_TRUE(invokeFunction("U1", 109));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return transactionOnTheWire(); }, kWaitMs));
    const int unlocks = kernelRequests.unlocks;
    EXPECT_TRUE(m_manager->CancelOnline("C1"));
    waitUntilIdle();
    expectInOrder({"Function finished U1: False"});
    EXPECT_EQ(linesWith("Upload finished U1"), 0);
    EXPECT_EQ(m_manager->LockCount(), 0);
    EXPECT_EQ(kernelRequests.unlocks, unlocks + 1);

    testenv::loop().sleep(5000);
    EXPECT_FALSE(traced("TimeOut reached, Currently configured TimeOut:5000ms")) << "the action had ended";
    EXPECT_EQ(kernelRequests.unlocks, unlocks + 1);
    EXPECT_EQ(linesWith("Function finished U1"), 1);
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    waitUntilIdle();
    expectInOrder({"Upload finished U2: True"});
}

// A cancel of nothing leaves nothing behind: the next action, over a new connection or the open
// one, runs to its end.
TEST_F(CompareAndCancel, ACancelWhileNothingRunsLeavesTheNextUploadAlone) {
    configure({}, "0");
    connectDevice();
    for (const std::string invokeId : {"U1", "U2"}) {
        SCOPED_TRACE(m_manager->CurrentCommunicationReference().empty() ? "not connected" : "connected");
        const auto from = logSize();
        EXPECT_TRUE(m_manager->CancelOnline("C1"));
        testenv::loop().sleep(5000); // the time-out queued for no action does nothing
        EXPECT_EQ(requestsOf(Request::Disconnect), 0);

        ASSERT_TRUE(m_manager->Upload("FDT", invokeId));
        waitUntilIdle(false);
        expectInOrder({"Upload finished " + invokeId + ": True"}, from);
        EXPECT_EQ(requestsOf(Request::Disconnect), 0);
        EXPECT_EQ(m_manager->LockCount(), 0);
        EXPECT_FALSE(m_manager->CurrentCommunicationReference().empty());
    }
}

// The compare compares configuration: the clock's last-set values are the device's record, so a
// device that reports them as "now" compares equal whatever definitions make the compare read 90.
TEST_F(CompareAndCancel, TheClocksLastSetValuesAreNeverCompared) {
    for (const bool definitions : {false, true}) {
        SCOPED_TRACE(definitions ? "a project definitions file" : "the default definitions");
        if (definitions)
            writeProjectDefinitions();
        frame::SimulatedHartProfile profile;
        profile.clockLastSetIsNow = true;
        uploadAndStayConnected(profile);
        const auto offline = m_manager->ParameterListManager();
        const std::string lastSet = com::CStr(offline->GetValueByName("TIME_CLOCK_LAST_SET"));
        testenv::loop().sleep(5000);
        const auto sent = sentCommands().size();
        EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
        const auto compared = sentSince(sent);
        EXPECT_EQ(std::count(compared.begin(), compared.end(), 90), definitions ? 1 : 0);
        if (definitions) {
            EXPECT_NE(com::CStr(m_manager->OnlineParameterListManager()->GetValueByName("TIME_CLOCK_LAST_SET")), lastSet)
                << "the device said another time";
        }
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
    removeProjectDefinitions();
}

// A data set stored with another device or revision takes the identity of the device the
// compare speaks to before anything is compared: the compare finds its configuration equal.
TEST_F(CompareAndCancel, TheComparedDevicesIdentityIsTakenBeforeAnythingIsCompared) {
    configure();
    for (const auto& [stored, revision] : {std::pair{7, 5}, std::pair{5, 6}, std::pair{6, 7}}) {
        SCOPED_TRACE("HART " + std::to_string(stored) + " in front of HART " + std::to_string(revision));
        ASSERT_NO_FATAL_FAILURE(storeThenMeetAnotherDevice(stored, revision));
        EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
        const auto offline = m_manager->ParameterListManager();
        EXPECT_EQ(com::CLng(offline->GetValueByName("UNIV_CMD_REV")), revision);
        EXPECT_EQ(com::CLng(offline->GetValueByName("DEVICE_ID_NUMBER")), kOtherDeviceId);
        EXPECT_EQ(offline->OriginOf("DEVICE_ID_NUMBER").kind, ValueOrigin::Read);
        waitUntilIdle();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// A compare that meets a device of another type reads nothing of it: it fails naming the
// refusal, never "equal", however often it is asked, whatever the revision.
TEST_F(CompareAndCancel, ACompareThatMeetsADeviceOfAnotherTypeFailsNamingIt) {
    configure();
    for (const int revision : {5, 6, 7}) {
        SCOPED_TRACE("HART " + std::to_string(revision));
        connectDevice();
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", true));
        frame::SimulatedHartProfile other;
        other.revision = revision;
        other.manufacturerId = 38;
        other.expandedDeviceType = 0x2602;
        connectDevice(other);
        for (int round = 0; round < 2; ++round) {
            const std::string text = m_manager->CompareOnline();
            std::shared_ptr<fdt::OnlineCompareDocument> document;
            ASSERT_TRUE(fdt::OnlineCompareConverter().Read(text, document)) << text;
            ASSERT_TRUE(document->CommunicationError()) << logText();
            EXPECT_NE(document->CommunicationError()->description().find("T2402 T2403 kept [250-1] offered [38-"),
                      std::string::npos)
                << document->CommunicationError()->description();
            waitUntilIdle();
        }
        closeAndForget();
    }
}

// The compare compares what a download writes and nothing else: what another master changed that
// no download writes (a device variable's units) is the device's state, which the data set takes
// as read; a value the download writes, the country code among them, is read back and compared.
TEST_F(CompareAndCancel, WhatNoDownloadWritesIsTheDevicesStateTakenAsReadAndNeverCompared) {
    uploadAndStayConnected();
    const auto offline = m_manager->ParameterListManager();
    ASSERT_EQ(com::CLng(offline->GetValueByName("SV_UNITS")), 32);
    device().profile().variables[1].units = 33;
    device().profile().writeProtect = 1;
    const auto sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(sentSince(sent), (std::vector<int>{0, 3, 12, 13, 14, 15, 20, 16, 512}));
    EXPECT_EQ(com::CLng(offline->GetValueByName("SV_UNITS")), 33);
    EXPECT_EQ(offline->OriginOf("SV_UNITS").kind, ValueOrigin::Read);
    EXPECT_EQ(com::CLng(offline->GetValueByName("WRITE_PROT_CODE")), 1);
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();

    offline->SetValueByName("COUNTRY_CODE", com::Variant(int32_t{6869}), fdt::fdt_unsigned);
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2) << "the entered country code differs from the device's";
    EXPECT_EQ(com::CLng(offline->GetValueByName("COUNTRY_CODE")), 6869) << "an entered value is never taken";
}

} // namespace
} // namespace PandevDtm::test
