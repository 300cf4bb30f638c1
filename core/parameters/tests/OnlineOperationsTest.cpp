// The online operations of the pages against the simulated device: the cyclic read and the
// observation and stopping them, configuration writes and single commands.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"

#include "fdt/VariablesConverter.h"

#include <optional>
#include <utility>

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class OnlineOperations : public OnlineEngineTest {
protected:
    using Queued = std::vector<std::pair<std::string, int16_t>>;
    // The invoke id and command of every queued request, in queue order.
    Queued queued() const {
        Queued requests;
        for (const auto& request : *m_manager->CommandSequencer()->Requests())
            requests.emplace_back(request->invokeId(), request->commandNumber());
        return requests;
    }
    // The commands sent from here on count as sent since the upload.
    void markUploadDone() { m_sentBefore = sentCommands().size(); }
    std::vector<int> sentSinceUpload() const {
        const auto sent = sentCommands();
        return {sent.begin() + static_cast<std::ptrdiff_t>(m_sentBefore), sent.end()};
    }
    // The invoke ids of the transaction requests that reached the channel since the upload.
    std::vector<std::string> transactionIds() const {
        std::vector<std::string> ids;
        for (const auto& record : m_channel->record())
            if (record.kind == Request::Transaction && !record.isAnswer && record.accepted)
                ids.push_back(record.invokeId);
        return {ids.begin() + static_cast<std::ptrdiff_t>(m_sentBefore), ids.end()};
    }
    static std::string messageDocument(const std::string& message) {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        document->DtmVariables()->Add(CreateVariable("MESSAGE", fdt::fdt_packedAscii, com::Variant(message)));
        std::string text;
        EXPECT_TRUE(fdt::VariablesConverter().Write(document, text));
        return text;
    }
    // A command-frame document naming the commands, each as a single command of a page.
    std::string commandFrames(const std::vector<int16_t>& commands) const {
        std::string document;
        for (const auto command : commands) {
            const std::string frame = m_manager->CommandGenerator()->GenericCommandFrameDocument(
                command, "0", PandevCommand::fdt_only, false, 0, false, true, 1908);
            if (document.empty()) {
                document = frame;
                continue;
            }
            const auto begin = frame.find("<HARTCommand");
            const auto end = frame.rfind("</HARTCommand>") + std::string("</HARTCommand>").size();
            document.insert(document.rfind("</FDT>"), frame.substr(begin, end - begin));
        }
        return document;
    }

    // The commands as one sequence of the action, its first and last marked, each sent as a
    // page sends a command.
    void sendSequence(const std::vector<int16_t>& commands, int32_t confirmationId) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const auto entryPoint = commands.size() == 1    ? PandevCommand::fdt_only
                                    : i == 0                ? PandevCommand::fdt_first
                                    : i + 1 == commands.size() ? PandevCommand::fdt_last
                                                               : PandevCommand::fdt_intermediate;
            m_manager->SendGenericCommand(m_manager->CommandGenerator()->GenericCommandFrameDocument(
                                              commands[i], "0", entryPoint, false, 0, false, true, confirmationId),
                                          EmptyVariablesDocument(), "");
        }
    }

    // The last text the pages were given (a status or an information) before the line that
    // contains the text.
    std::string lastWordBefore(const std::string& text, std::size_t from) {
        m_log.sync();
        std::string word;
        for (auto i = from; i < m_log.lines.size(); ++i) {
            const auto& line = m_log.lines[i];
            if (line.find(text) != std::string::npos)
                return word;
            if (line.starts_with("Info: ") || line.starts_with("DeviceStatus "))
                word = line;
        }
        return "(no " + text + ")";
    }

    std::size_t m_sentBefore = 0;
};

TEST_F(OnlineOperations, StoppingAnInvokeIdRemovesItsQueuedRequestsAndKeepsTheOthersInOrder) {
    configure();
    connectDevice();
    auto& sequencer = *m_manager->CommandSequencer();
    sequencer.BuildReadCyclicDiagnosisRequest("R", "C1");
    sequencer.BuildObservationCommands("R", "O1");
    sequencer.BuildReadCyclicDiagnosisRequest("R", "C2");
    const Queued before = queued();
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(before[1].second, 0) << "the observation reads the identity first, under an id of its own";

    m_manager->StopCyclicExecution("");
    m_manager->StopObservation("");
    EXPECT_EQ(queued(), before) << "an empty invoke id stops nothing";

    m_manager->StopObservation("o1");
    EXPECT_EQ(queued(), (Queued{{"C1", 2}, before[1], {"C2", 2}}));
    m_manager->StopCyclicExecution("C1");
    EXPECT_EQ(queued(), (Queued{before[1], {"C2", 2}}));
}

TEST_F(OnlineOperations, TheCyclicReadRepeatsCommand2UntilItIsStoppedOrAnAnswerIsRefused) {
    uploadAndStayConnected();
    markUploadDone();
    const std::string cyclic = m_manager->ReadCyclicPVValue();
    ASSERT_FALSE(cyclic.empty());
    testenv::loop().sleep(200);
    const auto reads = sentSinceUpload();
    ASSERT_GE(reads.size(), 5u);
    EXPECT_EQ(reads, std::vector<int>(reads.size(), 2));
    EXPECT_EQ(transactionIds().front(), cyclic);
    m_manager->StopCyclicExecution(cyclic);
    testenv::loop().sleep(200);
    EXPECT_LE(sentSinceUpload().size(), reads.size() + 1) << "only the read on the wire was sent before the stop";
    const auto stopped = sentSinceUpload().size();
    testenv::loop().sleep(1000);
    EXPECT_EQ(sentSinceUpload().size(), stopped);

    // A refused answer ends the read.
    device().addFault(frame::HartFault::responseCode(9, 2));
    const auto from = logSize();
    m_manager->ReadCyclicPVValue();
    testenv::loop().sleep(1000);
    EXPECT_EQ(sentSinceUpload().size(), stopped + 1);
    m_log.sync();
    EXPECT_NE(std::find(m_log.lines.begin() + static_cast<std::ptrdiff_t>(from), m_log.lines.end(), "Info: "),
              m_log.lines.end())
        << "the pages hear of the refused read with an empty text\n"
        << logText();
}

TEST_F(OnlineOperations, StoppingAnObservationBeforeItsConnectIsAnsweredBuildsNothing) {
    configure();
    connectDevice();
    const std::string observation = m_manager->StartObservation();
    ASSERT_FALSE(observation.empty());
    ASSERT_EQ(m_manager->methodEntries().Count(), 1);
    EXPECT_EQ(m_manager->methodEntries().Item(1)->FunctionName(), "BuildObservationCommands");
    m_manager->StopObservation(observation);
    EXPECT_EQ(m_manager->methodEntries().Count(), 0);
    waitUntilIdle();
    EXPECT_TRUE(sentCommands().empty());

    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    EXPECT_EQ(m_manager->StartObservation(), "") << "a connect that cannot start";
    EXPECT_FALSE(m_manager->ReadCyclicPVValue().empty()) << "the cyclic read answers its id all the same";
}

TEST_F(OnlineOperations, AConfigurationWriteWhileConnectedSendsTheWriteListAndReportsItsEnd) {
    uploadAndStayConnected();
    markUploadDone();
    const auto from = logSize();
    m_manager->LoadConfigData(messageDocument("NEW MESSAGE"), false);
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return linesWith("SequenceFinished 1905") > 0; }, kWaitMs));
    EXPECT_EQ(sentSinceUpload(), (std::vector<int>{17, 38}));
    expectInOrder({"Info: T1613", "SaveRequest", "SequenceFinished 1905: True"}, from);
    EXPECT_EQ(lastWordBefore("SequenceFinished 1905", from), "Info: T1613")
        << "the success is the last word, after the 38's reports\n"
        << logText();
    EXPECT_EQ(device().profile().message, "NEW MESSAGE");

    m_manager->LoadConfigData("", false);
    testenv::loop().sleep(1000);
    EXPECT_EQ(sentSinceUpload().size(), 2u) << "an empty document sends nothing";
}

// The refusal, not the closing 38's report, is the last word of a refused write.
TEST_F(OnlineOperations, ARefusedConfigurationWriteEndsWithWhatTheDeviceRefused) {
    uploadAndStayConnected();
    markUploadDone();
    device().addFault(frame::HartFault::responseCode(7, 17));
    const auto from = logSize();
    m_manager->LoadConfigData(messageDocument("REFUSED"), false);
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return linesWith("SequenceFinished 1905") > 0; }, kWaitMs));
    EXPECT_EQ(sentSinceUpload(), (std::vector<int>{17, 38}));
    expectInOrder({"DeviceStatus 17: ", "SequenceFinished 1905: False"}, from);
    const std::string last = lastWordBefore("SequenceFinished 1905", from);
    EXPECT_TRUE(last.starts_with("Info: T1614 Command 17: In Write Protect Mode")) << last << "\n" << logText();
    EXPECT_EQ(linesWith("T1613", from), 0);
    EXPECT_NE(device().profile().message, "REFUSED");
}

TEST_F(OnlineOperations, AnOfflineConfigurationWriteConnectsFirstOrTellsThePagesItCannot) {
    configure();
    connectDevice();
    m_manager->LoadConfigData(messageDocument("WIRELESS"), true);
    ASSERT_EQ(m_manager->methodEntries().Count(), 1);
    EXPECT_EQ(m_manager->methodEntries().Item(1)->FunctionName(), "BuildWriteWirelessCnfgCommands");
    waitUntilIdle();
    EXPECT_EQ(sentCommands(), std::vector<int>{17}) << "the wireless list has no read-backs and no 38";
    expectInOrder({"UserDefinedCommandFinished 1950: True"});

    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    const auto from = logSize();
    m_manager->LoadConfigData(messageDocument("REFUSED"), false);
    expectInOrder({"Info: T1604"}, from);
    EXPECT_EQ(m_manager->methodEntries().Count(), 0);
}

// A write that cannot connect ends at once, False, after saying why: a page closing with it
// hands it on and watches its end, and a page that stays waits for it busy.
TEST_F(OnlineOperations, AConfigurationWriteThatCannotConnectEndsFalse) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    for (const auto& [wireless, end] : {std::pair{false, "SequenceFinished 1905: False"},
                                        std::pair{true, "UserDefinedCommandFinished 1950: False"}}) {
        SCOPED_TRACE(end);
        const auto from = logSize();
        m_manager->LoadConfigData(messageDocument("REFUSED"), wireless);
        expectInOrder({"Info: T1604", end}, from);
        EXPECT_EQ(linesWith(wireless ? "UserDefinedCommandFinished" : "SequenceFinished", from), 1);
    }
}

TEST_F(OnlineOperations, ASingleCommandTravelsUnderItsOwnInvokeIdOrANewOne) {
    uploadAndStayConnected();
    markUploadDone();
    m_manager->SendGenericCommand(commandFrames({12, 13}), EmptyVariablesDocument(), "G1");
    m_manager->SendGenericCommand(commandFrames({15}), EmptyVariablesDocument(), "");
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return sentSinceUpload().size() == 3; }, kWaitMs));
    testenv::loop().waitUntil([&] { return m_manager->onlineRequests().Count() == 0; }, kWaitMs);
    EXPECT_EQ(sentSinceUpload(), (std::vector<int>{12, 13, 15}));
    const auto ids = transactionIds();
    EXPECT_EQ(ids[0], "G1");
    EXPECT_EQ(ids[1], "G1");
    EXPECT_FALSE(ids[2].empty());
    EXPECT_NE(ids[2], "G1");
    EXPECT_EQ(linesWith("UserDefinedCommandFinished 1908: True"), 3);
}

// An action ends True only when each of its commands succeeded, not only its last; a response
// code HART classes as a warning is a success. Each case runs the same three reads.
TEST_F(OnlineOperations, ASequenceEndsTrueOnlyWhenEachOfItsCommandsSucceeded) {
    struct Case {
        const char* name;
        std::optional<frame::HartFault> fault;
        uint16_t notImplemented;
        bool result;
    };
    const Case cases[] = {
        {"every command answered", std::nullopt, 0, true},
        {"the first not implemented", std::nullopt, 12, false},
        {"the middle refused", frame::HartFault::responseCode(16, 13), 0, false},
        {"the middle warned of", frame::HartFault::responseCode(8, 13), 0, true},
        {"the last refused", frame::HartFault::responseCode(16, 15), 0, false},
    };
    uploadAndStayConnected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device().clearFaults();
        device().profile().notImplemented.clear();
        if (c.fault)
            device().addFault(*c.fault);
        if (c.notImplemented != 0)
            device().profile().notImplemented.push_back(c.notImplemented);
        for (const int32_t action : {int32_t{CommandSequencer::kWriteWirelessConfiguration}, int32_t{1908}}) {
            const auto from = logSize();
            sendSequence({12, 13, 15}, action);
            const std::string finished = "UserDefinedCommandFinished " + std::to_string(action);
            ASSERT_TRUE(testenv::loop().waitUntil([&] { return linesWith(finished, from) > 0; }, kWaitMs));
            EXPECT_EQ(linesWith(finished + (c.result ? ": True" : ": False"), from), 1) << logText();
        }
    }
}

} // namespace
} // namespace PandevDtm::test
