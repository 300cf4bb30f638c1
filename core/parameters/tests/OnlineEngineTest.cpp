// The online engine when things go wrong: retries of a busy device, a command the device refuses,
// a connect that fails with the tag and with the long tag, a channel that aborts, and a transaction
// or connect the communication refuses.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/CommandSequencer.h"
#include "frame/device/HartEncoding.h"

#include "os/Debugger.h"
#include "os/ManualClock.h"
#include "os/SecretTexts.h"

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;
using frame::HartFault;

class OnlineEngine : public OnlineEngineTest {
protected:
    // The upload as the frame asks for it, run to its end.
    void upload(const std::string& invokeId, bool offline = true) {
        ASSERT_TRUE(invokeFunction(invokeId, 109));
        waitUntilIdle(offline);
    }
};

TEST_F(OnlineEngine, ARequestTheDeviceKeepsAnsweringBusyIsRetriedAsConfiguredThenTheUploadFails) {
    const struct {
        const char* retries; // the service entry; empty: the defaults
        int sends;
        int64_t waitMs;
    } cases[] = {{"", 4, 1000}, {"2;4;0.5;0.1", 3, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retries);
        configure(c.retries);
        connectDevice();
        device().addFault(HartFault::busy(3));
        const auto from = logSize();
        upload("U1");
        std::vector<int> expected{0};
        expected.insert(expected.end(), static_cast<std::size_t>(c.sends), 3);
        EXPECT_EQ(sentCommands(), expected);
        // The device's first request is the connect's command 0; each resend comes the wait
        // later than a request that follows an answer at once.
        const auto& at = m_device->arrivals;
        ASSERT_EQ(at.size(), expected.size() + 1);
        const int64_t answerToNext = at[2] - at[1];
        for (std::size_t send = 3; send < at.size(); ++send)
            EXPECT_EQ(at[send] - at[send - 1], answerToNext + c.waitMs) << "send " << send;
        expectInOrder({"UnlockRequest", "T1606", "Upload finished U1: False", "Function finished U1: False"}, from);
        EXPECT_EQ(requestsOf(Request::Disconnect), 1);
        EXPECT_EQ(m_manager->LockCount(), 0);
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
    }
}

TEST_F(OnlineEngine, ARequestThatSucceedsOnItsRetryLeavesTheUploadSuccessful) {
    configure();
    connectDevice();
    device().addFault(HartFault::busy(3, 1));
    device().addFault(HartFault::busy(12, 1));
    upload("U1");
    EXPECT_EQ(sentCommands(), (std::vector<int>{0, 3, 3, 12, 12, 13, 14, 15, 16, 20, 90, 512, 38}));
    expectInOrder({"Info: T1609", "Upload finished U1: True", "Function finished U1: True"});
    // The busy answers are still the device's status, shown as they came.
    EXPECT_EQ(linesWith("DeviceStatus 3: "), 1);
}

// A command that fails is reported to the user once, after its last try, naming the tries when
// it was repeated; the device status still shows each answer as it came. A command that succeeds
// on its retry reports no error.
TEST_F(OnlineEngine, AFailedCommandIsReportedOnceAfterItsLastTryNamingTheTries) {
    const struct {
        const char* name;
        HartFault fault;
        int sends;
        const char* text; // a text of command 13's answer
        int statusLines;  // the answers that carried it
        int errorLines;   // one per text of the last answer
        const char* tries;
    } cases[] = {
        {"no answer", HartFault::noAnswer(13), 4, "No response from device", 4, 1, " (4 tries)"},
        {"busy", HartFault::busy(13), 4, "Busy", 4, 2, " (4 tries)"},
        {"refused", HartFault::responseCode(16, 13), 1, "Access Restricted", 1, 2, ""},
        {"busy once", HartFault::busy(13, 1), 2, "Busy", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure();
        connectDevice();
        device().addFault(c.fault);
        const auto from = logSize();
        upload("U1");
        const auto sent = sentCommands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 13), c.sends);
        EXPECT_EQ(linesWith(std::string("DeviceStatus 13: ") + c.text, from), c.statusLines);
        EXPECT_EQ(linesWith("Error [", from), c.errorLines) << logText();
        if (c.errorLines == 0) {
            expectInOrder({"Upload finished U1: True"}, from);
        } else {
            const std::string error = std::string("Error [HART-1]: ") + c.text + c.tries;
            EXPECT_EQ(linesWith(error, from), 1) << logText();
            if (*c.tries) {
                EXPECT_EQ(linesWith(c.tries, from), c.errorLines) << "each line names the tries";
            }
            expectInOrder({error, "Upload finished U1: False"}, from);
        }
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
    }
}

TEST_F(OnlineEngine, ACommandTheDeviceRefusesEndsTheUploadAtOnce) {
    configure();
    connectDevice();
    device().addFault(HartFault::responseCode(16, 13));
    upload("U1");
    EXPECT_EQ(sentCommands(), (std::vector<int>{0, 3, 12, 13}));
    expectInOrder({"RestoreData", "DeviceStatus 13: ", "UnlockRequest", "T1606", "Upload finished U1: False",
                   "Function finished U1: False"});
    EXPECT_EQ(linesWith("Upload finished"), 1);
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    EXPECT_EQ(m_manager->LockCount(), 0);
}

TEST_F(OnlineEngine, AFailedConnectIsTriedOnceMoreWithTheLongTagAndOnlyItsFailureIsReported) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::connectError(9, "Device gone"));
    upload("U1");
    const auto connects = connectRequests();
    ASSERT_EQ(connects.size(), 2u);
    const auto offline = m_manager->ParameterListManager();
    EXPECT_EQ(connects[0].connectRequest->address->tag, com::CStr(offline->GetValueByName("TAG")));
    EXPECT_EQ(connects[1].connectRequest->address->tag, com::CStr(offline->GetValueByName("LONG_TAG")));
    EXPECT_EQ(linesWith("Error [HART-1]: T1637: Device gone"), 1) << logText();
    expectInOrder({"DeviceStatus : T1637: Device gone", "Info: T1637: Device gone", "Error [HART-1]: T1637",
                   "UnlockRequest", "T1606", "Upload finished U1: False", "Function finished U1: False"});
    EXPECT_EQ(sentCommands(), std::vector<int>{});
    EXPECT_EQ(m_manager->LockCount(), 0);
    ASSERT_TRUE(m_manager->lastError());
    EXPECT_EQ(m_manager->lastError()->description(), "T1637: Device gone");

    // The long tag mends a first connect that failed: nothing is reported.
    m_channel->clearFaults();
    m_channel->addFault(frame::ParentChannel::Fault::connectError(9, "Device gone"));
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("U2", 109));
    m_channel->clearFaults();
    waitUntilIdle();
    EXPECT_EQ(connectRequests().size(), 4u);
    expectInOrder({"Upload finished U2: True"}, from);
    EXPECT_EQ(linesWith("Error ["), 1);
}

TEST_F(OnlineEngine, ADeviceOfAnotherTypeIsLetGoAtOnceAndTheUploadFails) {
    configure();
    connectDevice({}, deviceTypeDocument(deviceType("PT 200", 12, 34)));
    ASSERT_FALSE(m_manager->Generic());
    upload("U1");
    EXPECT_EQ(requestsOf(Request::Connect), 1);
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    EXPECT_EQ(sentCommands(), std::vector<int>{});
    const auto offline = m_manager->ParameterListManager();
    EXPECT_EQ(com::CInt(offline->GetValueByName("MFR_ID")), 12);
    EXPECT_EQ(com::CInt(offline->GetValueByName("MFR_DEVICE_TYP")), 34);
    EXPECT_EQ(m_manager->deviceType()->manufacturerId(), 12);
    expectInOrder({"UnlockRequest", "Upload finished U1: False", "Function finished U1: False"});
    EXPECT_TRUE(m_manager->wrongDevice()) << "until the next transaction answer";
}

TEST_F(OnlineEngine, ALongTagConnectThatCannotBeSentEndsTheUpload) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::connectError(9, "Device gone"));
    ASSERT_TRUE(invokeFunction("U1", 109));
    m_channel->clearFaults();
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    waitUntilIdle();
    expectInOrder({"UnlockRequest", "T1606", "Upload finished U1: False", "Function finished U1: False"});
    EXPECT_EQ(m_manager->LockCount(), 0);
    m_channel->clearFaults();
    const auto from = logSize();
    upload("U2");
    expectInOrder({"Upload finished U2: True"}, from);
}

TEST_F(OnlineEngine, AChannelAbortEndsTheUploadAndLeavesTheEngineOfflineAndReady) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::abortAfter(3));
    upload("U1");
    expectInOrder({"Error [HART-1]: T1608", "UnlockRequest", "T1606", "Info: T1606", "GoingOnline: False"});
    // The frame hears of the ends from the loop, after the steps of the same turn.
    expectInOrder({"Error [HART-1]: T1608", "Upload finished U1: False", "Function finished U1: False"});
    ASSERT_EQ(kernelTimes.uploadFinished.size(), 1u);
    ASSERT_EQ(kernelTimes.unlocks.size(), 1u);
    EXPECT_GE(kernelTimes.unlocks[0] - kernelTimes.uploadFinished[0], 200) << "the lock goes back after 200 ms";
    EXPECT_EQ(sentCommands().size(), 3u);
    EXPECT_TRUE(m_manager->CurrentCommunicationReference().empty());
    EXPECT_EQ(m_manager->onlineRequests().Count(), 0);
    EXPECT_EQ(m_manager->methodEntries().Count(), 0);
    EXPECT_EQ(m_manager->LockCount(), 0);

    // The frame passes the abort on as well: with nothing open it tells the user nothing more.
    const auto afterAbort = logSize();
    m_manager->Abort();
    EXPECT_EQ(linesWith("T1608", afterAbort), 0);

    m_channel->clearFaults();
    const auto from = logSize();
    upload("U2");
    expectInOrder({"Upload finished U2: True"}, from);
}

TEST_F(OnlineEngine, ATransactionThatCannotBeSentDoesNotBlockTheEngine) {
    configure({}, "0");
    connectDevice();
    upload("U1", false);
    ASSERT_FALSE(m_manager->CurrentCommunicationReference().empty()) << "the connection stays open";
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Transaction));
    const auto from = logSize();
    EXPECT_TRUE(m_manager->Upload("FDT", "U2"));
    expectInOrder({"Error [HART-1]: T1619"}, from);
    EXPECT_EQ(m_manager->onlineRequests().Count(), 0) << "the request that did not go out is not kept";
    EXPECT_EQ(m_manager->CommandSequencer()->Requests()->Count(), 0);

    // Nothing stands in the way of the next request.
    m_channel->clearFaults();
    m_manager->Abort();
    upload("U3", false);
    expectInOrder({"Upload finished U3: True"}, from);
}

// A transaction the channel refuses in the middle of an action ends the action. A DTM that always
// disconnects closes the connection then as after any other end, so the next action connects
// afresh. Left open, the connection also held a release of the communication announced meanwhile,
// which waits for the disconnect.
TEST_F(OnlineEngine, ATransactionRefusedMidActionClosesTheConnectionOfADtmThatAlwaysDisconnects) {
    configure();
    connectDevice();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("U1", 109));
    ASSERT_TRUE(testenv::loop().waitUntil(
        [&] {
            const auto sent = sentCommands();
            return std::find(sent.begin(), sent.end(), 12) != sent.end();
        },
        kWaitMs));
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Transaction));
    waitUntilIdle();
    expectInOrder({"Error [HART-1]: T1619", "Upload finished U1: False"}, from);
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);

    m_channel->clearFaults();
    upload("U2");
    expectInOrder({"Upload finished U2: True"}, from);
    EXPECT_EQ(requestsOf(Request::Disconnect), 2);
}

TEST_F(OnlineEngine, ARefusedConnectGivesTheLockAndTheActionBack) {
    configure();
    connectDevice();
    // A connect answered with error code 8 before: the refused connect still reports the end.
    m_channel->addFault(frame::ParentChannel::Fault::connectError(8, "Busy channel"));
    upload("U1");
    for (const bool afterCode8 : {true, false}) {
        SCOPED_TRACE(afterCode8 ? "after code 8" : "plain refusal");
        m_channel->clearFaults();
        m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
        const auto from = logSize();
        const int unlocks = kernelRequests.unlocks;
        EXPECT_EQ(m_manager->Upload("FDT", "U2"), afterCode8);
        expectInOrder({"Error [HART-1]: T1610"}, from);
        EXPECT_EQ(linesWith("Upload finished U2: False", from), afterCode8 ? 1 : 0);
        EXPECT_EQ(m_manager->LockCount(), 0);
        EXPECT_EQ(kernelRequests.unlocks, unlocks + 1);
    }
    for (const bool download : {false, true}) {
        m_channel->clearFaults();
        m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
        EXPECT_FALSE(download ? m_manager->Download("FDT", "D3") : m_manager->Upload("FDT", "U3"));
        EXPECT_EQ(m_manager->LockCount(), 0);
    }
    m_channel->clearFaults();
    const auto from = logSize();
    upload("U4");
    expectInOrder({"Upload finished U4: True"}, from);
}

// Default definitions in which command 13 reads a join key where the descriptor stands.
void defineJoinKeyOfCommand13() {
    const auto file = testenv::folder().path() / "XML" / "_DefaultHARTCommands.xml";
    std::string text = readText(file);
    const std::string field = "<ParameterName name=\"DESCRIPTOR\"/>";
    const auto at = text.find(field);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, field.size(), "<ParameterName name=\"KEY_VAL\"/>");
    const std::string before = "<CmdParameter fdt:id=\"DESCRIPTOR\"";
    const auto parameter = text.find(before);
    ASSERT_NE(parameter, std::string::npos);
    text.insert(parameter, "<CmdParameter fdt:id=\"KEY_VAL\" fdt:dataType=\"hexString\" size=\"12\" tableCode=\"0\" "
                           "opc=\"0\" persistent=\"0\" parameterComment=\"Join key\">"
                           "<ParameterName name=\"KEY_VAL\"/></CmdParameter>\n\t");
    testenv::folder().write(std::filesystem::path("XML") / "_DefaultHARTCommands.xml", text);
}

TEST_F(OnlineEngine, AJoinKeyInAnAnswerIsMaskedInEveryTrace) {
    defineJoinKeyOfCommand13();
    configure();
    connectDevice();
    upload("U1");
    const std::string masked(24, '*');
    const auto& lines = testenv::debugger().lines();
    // The answer's document follows the head line of its trace, up to the engine's next line.
    bool inAnswer = false;
    bool traced = false;
    for (const auto& line : lines) {
        if (line.find("Pandev OnTransactionResponse [HART-1]") != std::string::npos)
            inAnswer = true;
        else if (line.find("OnTransactionResponse:") != std::string::npos)
            inAnswer = false;
        else if (inAnswer && line.find("<Data byteArray=") != std::string::npos)
            traced = traced || line.find(masked) != std::string::npos;
    }
    EXPECT_TRUE(traced) << "the answer of command 13 is traced with its key masked";
    // Not one line shows the key the device sent in the clear, in the answer's digits or as a
    // value: the DTM object traces the answer before the engine sees it.
    frame::HartBytes key;
    frame::HartEncoding::putPackedAscii(key, frame::SimulatedHartProfile{}.descriptor, 12);
    std::string unpadded;
    for (const uint8_t byte : key)
        unpadded += com::Hex(byte);
    for (const std::string& clear : {frame::HartEncoding::hexText(key), unpadded})
        for (const auto& line : lines)
            EXPECT_EQ(com::UCase(line).find(clear), std::string::npos) << line;
}

// A requester of the parameter manager's own connect and disconnect.
struct Requester : plinth::IBaseCommunicationCallback {
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        answers.push_back("connect " + invokeId);
        fdt::HARTCommDocument document;
        if (fdt::HARTCommXml().LoadXML(response, document) && document.connectResponse)
            reference = document.connectResponse->communicationReference;
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string&) override {
        answers.push_back("disconnect " + invokeId);
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string&) override {
        answers.push_back("transaction " + invokeId);
    }
    void OnAbort(const std::string&) override { answers.push_back("abort"); }
    std::vector<std::string> answers;
    std::string reference;
};

TEST_F(OnlineEngine, AnotherRequesterConnectsAndDisconnectsThroughTheEngineAndGetsTheAnswers) {
    configure();
    connectDevice();
    auto requester = std::make_shared<Requester>();
    ASSERT_TRUE(m_manager->Connect("C1", requester));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return !requester->answers.empty(); }, kWaitMs));
    EXPECT_EQ(requester->answers, std::vector<std::string>{"connect C1"});
    ASSERT_FALSE(requester->reference.empty());
    EXPECT_TRUE(m_manager->CurrentCommunicationReference().empty()) << "the connection is the requester's";
    expectInOrder({"GoingOnline: True"});

    ASSERT_TRUE(m_manager->Disconnect(requester->reference, "D1", requester));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return requester->answers.size() == 2; }, kWaitMs));
    EXPECT_EQ(requester->answers.back(), "disconnect D1");
    EXPECT_EQ(m_manager->onlineRequests().Count(), 0);
    EXPECT_EQ(requestsOf(Request::Connect), 1);
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
}

TEST_F(OnlineEngine, AReleaseDuringAnUploadWaitsForTheDisconnect) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return sentCommands().size() == 2; }, kWaitMs));
    const auto from = logSize();
    EXPECT_TRUE(m_frame->CloseDtm("HART-1", false));
    EXPECT_EQ(sentCommands().size(), 2u) << "the rest of the upload is dropped";
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    expectInOrder({"Prepared to release communication [HART-1]", "Closed [HART-1]"}, from);
}

// The bound of a disconnect's answer measures the time the loop ran: a frame whose loop stood still
// longer than the bound after a failed upload (the disconnect's answer taken from the channel and
// waiting in the loop for its delivery), and that then asks for an upload, has the answer
// delivered and the upload run. The bound used to fall due first and abort the new upload before
// it sent anything.
TEST_F(OnlineEngine, ADisconnectAnsweredWhileTheLoopStoodStillLeavesTheNextUploadRunning) {
    for (const bool alwaysDisconnect : {false, true})
        for (const int64_t delay : {10, 50})
            for (const int64_t stillMs : {20000, 31000, 70000}) {
                SCOPED_TRACE(std::string(alwaysDisconnect ? "always disconnecting" : "staying connected") +
                             ", wire delay " + std::to_string(delay) + " ms, the loop still for " +
                             std::to_string(stillMs) + " ms");
                m_wireDelayMs = delay;
                configure({}, alwaysDisconnect ? "1" : "0");
                connectDevice();
                device().addFault(HartFault::silentFrom(2));
                const auto start = logSize();
                ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                ASSERT_TRUE(testenv::loop().waitUntil(
                    [&] { return linesWith("Upload finished U1: False", start) == 1; }, kWaitMs));
                ASSERT_EQ(requestsOf(Request::Disconnect), 1);
                device().clearFaults();
                const auto sent = sentCommands().size();
                const auto from = logSize();
                testenv::clock().advance(stillMs);
                ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
                waitUntilIdle(alwaysDisconnect);
                EXPECT_EQ(linesWith("Upload finished U2: True", from), 1) << logText();
                EXPECT_EQ(linesWith("T1608", from), 0) << "no abort";
                EXPECT_GT(sentCommands().size(), sent);
                ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
            }
}

} // namespace
} // namespace PandevDtm::test
