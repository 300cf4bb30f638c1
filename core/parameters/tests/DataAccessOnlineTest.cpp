// Data access against the simulated device: requests that connect first or run on the open
// connection, one transaction and one answer per command, writes packed when sent, functions,
// failures, requests answered from an earlier answer, and abort.
#include "core/parameters/tests/DataAccessClient.h"
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/HARTVersion.h"
#include "core/hart/MethodEntry.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include <algorithm>
#include <functional>

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class DataAccessOnline : public OnlineEngineTest {
protected:
    DataAccessOnline() { writeDataAccessTexts(); }

    void SetUp() override {
        OnlineEngineTest::SetUp();
        m_calls.forward = [](const std::string& line) { logLine(line); };
    }

    // The DTM against the device, and a page connected to its data access.
    void start(frame::SimulatedHartProfile profile = {}) {
        // Disconnect after each sequence, audit trail, and the trace of the engine's decisions.
        m_entries.entries("<CommonEntries Key=\"AlwaysDisconnect\" Value=\"1\"/>\r\n"
                          "<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n"
                          "<CommonEntries Key=\"Service\" Value=\"6\"/>\r\n");
        connectDevice(std::move(profile));
        m_page = std::make_shared<Client>("A", m_calls);
        m_reference = m_manager->Connect(m_page);
    }
    // The DTM against a HART 5 device it uploaded: the upload's command 0 gives the device's revision.
    void startUploadedHart5() {
        frame::SimulatedHartProfile profile;
        profile.revision = 5;
        start(std::move(profile));
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
    }
    std::shared_ptr<ParameterListManager> list() { return m_manager->ParameterListManager(); }
    // Waits until no request of any client is pending any more.
    void waitUntilAnswered() {
        const bool answered = testenv::loop().waitUntil(
            [&] { return m_manager->pendingDataAccessRequests()->Count() == 0 && m_channel->pendingAnswers() == 0; },
            kWaitMs);
        EXPECT_TRUE(answered) << logText();
        m_log.sync();
    }
    // A first read connects; the connection stays open after it.
    void connectByARead() {
        ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R0", readDocument({"TAG"}, list())));
        waitUntilAnswered();
        ASSERT_FALSE(m_manager->CurrentCommunicationReference().empty()) << logText();
        m_calls.lines.clear();
        m_page->puts.clear();
    }

    // The client calls of the requests, without the changes of the data set every client hears of.
    std::vector<std::string> requestCalls() const {
        std::vector<std::string> calls;
        for (const auto& line : m_calls.lines)
            if (line.find("OnGUIParameterChanged") == std::string::npos)
                calls.push_back(line);
        return calls;
    }

    CallLog m_calls;
    std::shared_ptr<Client> m_page;
    std::string m_reference;
};

TEST_F(DataAccessOnline, AReadOnTheOpenConnectionPutsEachCommandsValuesAndEndsOnce) {
    start();
    connectByARead();
    EXPECT_EQ(requestsOf(Request::Disconnect), 0) << "no disconnect after a data-access request";
    const auto sentBefore = sentCommands().size();
    const std::size_t from = logSize();

    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1",
                                         readDocument({"FINAL_ASSY_NUMBER", "MESSAGE", "TRANSDUCER_SERIAL_NO"}, list())));
    EXPECT_TRUE(m_calls.lines.empty()) << "accepted before any answer";
    testenv::loop().sleep(9);
    EXPECT_EQ(sentCommands().size(), sentBefore);
    waitUntilAnswered();

    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{12, 14, 16}));
    expectOneTransactionAtATime();
    expectInOrder({"Progress [HART-1]:  33 %", "A: Put R1", "Progress [HART-1]:  67 %", "A: Put R1",
                   "Progress [HART-1]:  100 %", "A: Put R1", "Progress [HART-1]: hidden", "A: OnAccessFinished R1 True"},
                  from);
    EXPECT_EQ(linesWith("A: OnAccessFinished R1"), 1);
    ASSERT_EQ(m_page->puts.size(), 3u);
    const auto& profile = device().profile();
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{"MESSAGE", profile.message}}));
    EXPECT_EQ(valuesOf(m_page->puts[1]).size(), 1u);
    EXPECT_TRUE(valuesOf(m_page->puts[1]).count("TRANSDUCER_SERIAL_NO"));
    EXPECT_EQ(valuesOf(m_page->puts[2]),
              (std::map<std::string, std::string>{{"FINAL_ASSY_NUMBER", std::to_string(profile.finalAssemblyNumber)}}));
    EXPECT_EQ(requestsOf(Request::Disconnect), 0) << "not even with AlwaysDisconnect";
}

TEST_F(DataAccessOnline, AnOfflineReadConnectsFirstAndTheCommunicationStatusComesWithEveryAnswer) {
    start();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MESSAGE", "RESPONSE_COM"}, list())));
    testenv::loop().sleep(10);
    ASSERT_EQ(connectRequests().size(), 1u);
    ASSERT_EQ(m_manager->methodEntries().Count(), 1);
    EXPECT_EQ(m_manager->methodEntries().Item(1)->FunctionName(), "GenericCommandExecution");
    waitUntilAnswered();

    EXPECT_EQ(sentCommands(), (std::vector<int>{3, 12}));
    const std::string responseCom = list()->GetIdByName("RESPONSE_COM");
    ASSERT_EQ(m_page->puts.size(), 2u);
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{responseCom, "0"}}));
    EXPECT_EQ(valuesOf(m_page->puts[1]),
              (std::map<std::string, std::string>{{"MESSAGE", device().profile().message}, {responseCom, "0"}}));
    expectInOrder({"GoingOnline: True", "A: Put R1", "A: Put R1", "A: OnAccessFinished R1 True"});
}

TEST_F(DataAccessOnline, AWriteReadsTheOtherValuesOfItsCommandFirstAndSendsTheWrittenValue) {
    start();
    connectByARead();
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->WriteParameter(m_reference, "W1", writeDocument({{"TAG", com::Variant("PT-100")}}, list())));
    waitUntilAnswered();

    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{13, 18}));
    EXPECT_EQ(device().profile().tag, "PT-100");
    EXPECT_EQ(device().profile().descriptor, "SIMULATOR") << "the value read before goes back unchanged";
    EXPECT_EQ(m_calls.lines.size() - requestCalls().size(), 2u) << "the answers of both commands changed the data set";
    EXPECT_EQ(requestCalls(), (std::vector<std::string>{"A: Put W1", "A: OnAccessFinished W1 True"}))
        << "the read before the write answers nothing";
    EXPECT_EQ(valuesOf(m_page->puts.back()), (std::map<std::string, std::string>{{"TAG", "PT-100"}}));
}

// A read ends well only when each value it asked for came back: one the device's revision has no
// command for, or one the revision's answer does not carry, is named and fails the read.
struct AskedRead {
    std::string name;
    int revision;
    std::vector<std::string> names;
    std::string notRead;
};

class DataAccessAskedRead : public DataAccessOnline, public ::testing::WithParamInterface<AskedRead> {};

void PrintTo(const AskedRead& read, std::ostream* out) { *out << read.name; }

TEST_P(DataAccessAskedRead, EndsWellOnlyWhenEachValueAskedCameBack) {
    const auto& c = GetParam();
    frame::SimulatedHartProfile profile;
    profile.revision = c.revision;
    start(profile);
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument(c.names, list())));
    waitUntilAnswered();
    const auto calls = requestCalls();
    ASSERT_FALSE(calls.empty());
    const bool named = std::find(calls.begin(), calls.end(), "A: OnError 2 " + c.notRead) != calls.end();
    EXPECT_EQ(named, !c.notRead.empty()) << logText();
    EXPECT_EQ(calls.back(), "A: OnAccessFinished R1 " + std::string(c.notRead.empty() ? "True" : "False"))
        << com::Join(calls, "\n") << logText();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, DataAccessAskedRead,
    ::testing::Values(AskedRead{"Hart7EveryValue", 7, {"TAG", "MAX_NUM_DEV_VARIABLES"}, ""},
                      AskedRead{"Hart5TheTag", 5, {"TAG"}, ""},
                      AskedRead{"Hart5ValuesItsRevisionLacks",
                                5,
                                {"LONG_TAG", "MAX_NUM_DEV_VARIABLES"},
                                "Not read: LONG_TAG (the device's revision has no command that reads it); "
                                "MAX_NUM_DEV_VARIABLES (the device's answer to command 0 did not carry it)."}),
    [](const auto& info) { return info.param.name; });

// A function succeeds only when each of its commands was sent and answered: one left out for
// want of its request values fails it, though the command sent succeeded.
TEST_F(DataAccessOnline, AFunctionRunsTheCommandsItCanSupplyAndFailsForTheOthers) {
    start();
    connectByARead();
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->ExecuteFunction(m_reference, "F1",
                                           functionDocument({{89, 0, {}, "Set clock"}, {12, 0, {}, "Read message"}})));
    waitUntilAnswered();
    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{12}));
    // The data set, never uploaded, describes a device of a revision without 89.
    EXPECT_EQ(requestCalls(),
              (std::vector<std::string>{"A: OnError 2  command 89 (the device's HART revision lacks it)", "A: Put F1",
                                        "A: OnAccessFinished F1 False"}));

    m_calls.lines.clear();
    ASSERT_TRUE(m_manager->ExecuteFunction(m_reference, "F2", functionDocument({})));
    waitUntilAnswered();
    EXPECT_EQ(requestCalls(), (std::vector<std::string>{"A: DTMStatus 0", "A: OnAccessFinished F2 False"}));
    EXPECT_EQ(sentCommands().size(), sent.size()) << "no transaction";
}

TEST_F(DataAccessOnline, ARequestForWhatOnlyACommandTheDeviceLacksCarriesAnswersThatAsFailedAndEndsFailed) {
    ASSERT_NO_FATAL_FAILURE(startUploadedHart5());
    ASSERT_EQ(list()->GetInstanceofHARTVersion()->GetVersion(), HART5);
    const std::string date = list()->GetIdByName("CURRENT_DATE");
    const std::string failed = "error " + std::to_string(m_manager->DefaultErrorObject()->errorCode());

    // Command 90 is HART 7's: the rest of the read runs, the clock's date is answered as failed,
    // and so the read ends.
    m_calls.lines.clear();
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MESSAGE", "CURRENT_DATE"}, list())));
    waitUntilAnswered();
    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{12}));
    EXPECT_EQ(requestCalls(), (std::vector<std::string>{"A: Put R1", "A: Put R1", "A: OnAccessFinished R1 False"}));
    ASSERT_EQ(m_page->puts.size(), 2u);
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{date, failed}}));
    EXPECT_EQ(valuesOf(m_page->puts[1]),
              (std::map<std::string, std::string>{{"MESSAGE", device().profile().message}}));

    // Nothing left to send: the request ends at once.
    m_calls.lines.clear();
    m_page->puts.clear();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R2", readDocument({"CURRENT_DATE"}, list())));
    waitUntilAnswered();
    EXPECT_EQ(sentCommands().size(), sent.size());
    EXPECT_EQ(requestCalls(), (std::vector<std::string>{"A: Put R2", "A: DTMStatus 0", "A: OnAccessFinished R2 False"}));
    ASSERT_EQ(m_page->puts.size(), 1u);
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{date, failed}}));

    // So does a write only command 89 carries, which the rule of writes refuses by name: the
    // written value is answered as failed for that reason.
    m_calls.lines.clear();
    m_page->puts.clear();
    const auto written = list()->GetValueByName("CURRENT_DATE");
    ASSERT_TRUE(m_manager->WriteParameter(m_reference, "W1", writeDocument({{"CURRENT_DATE", written}}, list())));
    waitUntilAnswered();
    EXPECT_EQ(requestCalls(),
              (std::vector<std::string>{"A: OnError 2  command 89: CURRENT_DATE: The value was entered, but the device "
                                        "does not take the only command that writes it.",
                                        "A: Put W1", "A: DTMStatus 0", "A: OnAccessFinished W1 False"}));
    ASSERT_EQ(m_page->puts.size(), 1u);
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{date, "error 2"}}));
    EXPECT_EQ(sentCommands().size(), sent.size());
}

// A write of a value the device's revision cannot hold beside others writes the others and names
// the one as the download and the configuration write name it; the write ends failed, as it did
// not write every value entered. A designed screen's button writing both goes the same way.
TEST_F(DataAccessOnline, AWriteWritesTheRestAndNamesTheValueTheRevisionCannotHold) {
    ASSERT_NO_FATAL_FAILURE(startUploadedHart5());
    ASSERT_EQ(list()->GetInstanceofHARTVersion()->GetVersion(), HART5);
    const std::string named =
        "Not written: LONG_TAG (command 22 was left out: the device's HART revision lacks it).";
    const auto longTag = [&] { return CreateVariable("LONG_TAG", fdt::fdt_ascii, com::Variant("NEWLT")); };
    const auto message = [&](const char* text) {
        return CreateVariable("MESSAGE", fdt::fdt_packedAscii, com::Variant(text));
    };
    const struct {
        const char* what;
        std::function<bool()> start;
        const char* message;
    } roads[] = {
        {"the list's write",
         [&] {
             return m_manager->WriteParameter(
                 m_reference, "W1",
                 writeDocument({{"LONG_TAG", com::Variant("NEWLT")}, {"MESSAGE", com::Variant("LIST MESSAGE")}}, list()));
         },
         "LIST MESSAGE"},
        {"a designed screen's button",
         [&] {
             return m_manager->ExecuteFunction(
                 m_reference, "F1",
                 functionDocument({{22, 0, {longTag()}, "long tag"}, {17, 0, {message("BUTTON MESSAGE")}, "message"}}));
         },
         "BUTTON MESSAGE"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        m_calls.lines.clear();
        const auto sentBefore = sentCommands().size();
        ASSERT_TRUE(road.start());
        waitUntilAnswered();
        const auto sent = sentCommands();
        const std::vector<int> written(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end());
        EXPECT_EQ(std::count(written.begin(), written.end(), 17), 1) << "the rest is written";
        EXPECT_EQ(std::count(written.begin(), written.end(), 22), 0);
        EXPECT_EQ(device().profile().message, road.message);
        const auto calls = requestCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "A: OnError 2 " + std::string(named)), calls.end())
            << logText();
        EXPECT_EQ(calls.back().substr(calls.back().size() - 5), "False") << "not every value entered was written";
        for (const auto& call : calls)
            EXPECT_EQ(call.find("Nothing was sent"), std::string::npos) << call;
    }
}

// The frame closes the DTM inside the end of a request that ends as it starts (the rule of writes
// refuses it by name): the DTM's call that started it ends quietly. It used to go on and raise
// "The DTM has no HART communication" into the loop.
TEST_F(DataAccessOnline, ADtmClosedInsideTheEndOfARequestEndsTheCallThatStartedItQuietly) {
    ASSERT_NO_FATAL_FAILURE(startUploadedHart5());
    connectByARead();
    struct ClosingClient : Client {
        using Client::Client;
        void OnAccessFinished(const std::string& invokeId, bool result) override {
            Client::OnAccessFinished(invokeId, result);
            if (close)
                std::exchange(close, nullptr)();
        }
        std::function<void()> close;
    };
    const auto client = std::make_shared<ClosingClient>("B", m_calls);
    const std::string reference = m_manager->Connect(client);
    client->close = [&] { EXPECT_TRUE(m_frame->CloseDtm("HART-1", false)); };
    const auto written = list()->GetValueByName("CURRENT_DATE");
    ASSERT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"CURRENT_DATE", written}}, list())));
    m_manager.reset();
    m_main.reset();
    testenv::loop().sleep(1000);
    EXPECT_EQ(m_calls.starting("B: OnAccessFinished"), std::vector<std::string>{"B: OnAccessFinished W1 False"});
    EXPECT_FALSE(client->close) << "closed inside the end";
}

// A write goes out only as the rule of writes allows: a value the device's revision, the device
// or its commands cannot take, or a command that would carry a value never read beside the one
// written, refuses the whole write by name before any write is sent.
struct RefusedWrite {
    std::string name;
    int revision;
    std::vector<uint16_t> notImplemented;
    bool upload;
    std::vector<std::pair<std::string, com::Variant>> written;
    std::vector<std::string> named;
    // The reads before the write that go out: those the device is not known to lack.
    std::vector<int> sent;
    // Whether a command of the device carries the written values, which are then answered.
    bool carried = true;
};

class DataAccessRefusedWrite : public DataAccessOnline, public ::testing::WithParamInterface<RefusedWrite> {};

const std::string kNeverRead = ": The value was never read from the device nor entered: there is no value to write";

void PrintTo(const RefusedWrite& write, std::ostream* out) { *out << write.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, DataAccessRefusedWrite,
    ::testing::Values(
        RefusedWrite{"Hart5LongTag", 5, {}, true, {{"LONG_TAG", com::Variant("NEWLT")}},
                     {"command 22: LONG_TAG: The value was entered, but the device does not take the only command "
                      "that writes it."},
                     {}},
        RefusedWrite{"RangeWithout15KnownFromUpload", 7, {15}, true, {{"UPPER_RANGE_VALUE", com::Variant(80.0F)}},
                     {"command 35: PV_RANGE_UNITS_CODE" + kNeverRead, "command 35: LOWER_RANGE_VALUE" + kNeverRead},
                     {}},
        RefusedWrite{"RangeWithout15LearntFromTheReadBefore", 7, {15}, false,
                     {{"UPPER_RANGE_VALUE", com::Variant(80.0F)}},
                     {"command 35: PV_RANGE_UNITS_CODE" + kNeverRead, "command 35: LOWER_RANGE_VALUE" + kNeverRead},
                     {15}},
        // The tag's command would go first and could be sent: the refusal of the range stops it too.
        RefusedWrite{"TagBesideARangeWithout15", 7, {15}, false,
                     {{"TAG", com::Variant("PT-100")}, {"UPPER_RANGE_VALUE", com::Variant(80.0F)}},
                     {"command 35: PV_RANGE_UNITS_CODE" + kNeverRead, "command 35: LOWER_RANGE_VALUE" + kNeverRead},
                     {13, 15}},
        RefusedWrite{"AnActionsValue", 7, {}, true, {{"EEPROM_CTL_CODE", com::Variant(int16_t{0})}},
                     {"EEPROM_CTL_CODE: The value was entered, but no command of the device writes it."},
                     {},
                     false}),
    [](const auto& info) { return info.param.name; });

TEST_P(DataAccessRefusedWrite, NamesEveryValueInOneErrorAndSendsNoWrite) {
    const auto& c = GetParam();
    frame::SimulatedHartProfile profile;
    profile.revision = c.revision;
    profile.notImplemented = c.notImplemented;
    start(std::move(profile));
    if (c.upload) {
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
    } else {
        connectByARead();
    }
    const auto before = device().profile();
    m_calls.lines.clear();
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->WriteParameter(m_reference, "W1", writeDocument(c.written, list())));
    waitUntilAnswered();

    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()), c.sent)
        << "no write goes out";
    const auto calls = requestCalls();
    std::vector<std::string> errors;
    for (const auto& line : calls)
        if (line.starts_with("A: OnError"))
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << logText();
    for (const auto& named : c.named)
        EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
    // Each written value a command carries is answered once, in the refusal's words: no command
    // of the write failed, none was sent.
    std::map<std::string, int> answered;
    for (const auto& [name, value] : c.written)
        answered[list()->GetIdByName(name)] = 0;
    for (const auto& put : m_page->puts)
        if (const auto access = accessOf(put))
            for (const auto& parameter : *access->Parameter()) {
                SCOPED_TRACE(parameter->id());
                EXPECT_EQ(++answered[parameter->id()], 1);
                const auto error = parameter->CommunicationError();
                ASSERT_TRUE(error);
                EXPECT_EQ("A: OnError 2 " + error->description(), errors[0]);
            }
    for (const auto& [id, times] : answered)
        EXPECT_EQ(times, c.carried ? 1 : 0) << id;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "A: OnAccessFinished W1 False");
    EXPECT_EQ(device().profile().longTag, before.longTag);
    EXPECT_EQ(device().profile().tag, before.tag);
    EXPECT_EQ(device().profile().upperRange, before.upperRange);
}

// Command 512's request holds only its command number, which the packer writes itself: nothing
// for the client to give, so the read is sent without asking.
TEST_F(DataAccessOnline, AnExtendedReadIsSentWithoutAskingTheClientForItsCommandNumber) {
    frame::SimulatedHartProfile profile;
    profile.countryCode = "DE";
    start(std::move(profile));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1")); // command 0 gives the device's revision
    waitUntilIdle();
    ASSERT_EQ(list()->GetInstanceofHARTVersion()->GetVersion(), HART7Wired);
    m_calls.lines.clear();
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"COUNTRY_CODE"}, list())));
    waitUntilAnswered();

    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{512}));
    EXPECT_EQ(requestCalls(), (std::vector<std::string>{"A: Put R1", "A: OnAccessFinished R1 True"}));
    ASSERT_EQ(m_page->puts.size(), 1u);
    EXPECT_EQ(valuesOf(m_page->puts[0]), (std::map<std::string, std::string>{{"COUNTRY_CODE", "6869"}}));
}

TEST_F(DataAccessOnline, AFailedReadAnswersEachAskedParameterWithItsError) {
    start();
    connectByARead();
    device().addFault(frame::HartFault::responseCode(16, 12));
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MESSAGE"}, list())));
    waitUntilAnswered();
    expectInOrder({"A: Put R1", "A: OnAccessFinished R1 False"});
    ASSERT_FALSE(m_page->puts.empty());
    const auto answer = accessOf(m_page->puts.back());
    ASSERT_EQ(answer->Parameter()->Count(), 1);
    const auto error = answer->Parameter()->Item(1)->CommunicationError();
    ASSERT_TRUE(error) << m_page->puts.back();
    EXPECT_EQ(error->tag(), com::CStr(list()->GetValueByName("TAG")));
}

TEST_F(DataAccessOnline, ASecondClientReadingTheSameItemsIsAnsweredFromTheFirstAnswer) {
    start();
    connectByARead();
    auto other = std::make_shared<Client>("B", m_calls);
    const std::string otherReference = m_manager->Connect(other);
    const auto sentBefore = sentCommands().size();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"TAG"}, list())));
    ASSERT_TRUE(m_manager->ReadParameter(otherReference, "R2", readDocument({"TAG", "DESCRIPTOR"}, list())));
    waitUntilAnswered();

    const auto sent = sentCommands();
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<int>{13}));
    expectInOrder({"A: Put R1", "A: OnAccessFinished R1 True", "B: Put R2", "B: OnAccessFinished R2 True"});
    EXPECT_EQ(valuesOf(other->puts.back()),
              (std::map<std::string, std::string>{{"TAG", device().profile().tag},
                                                  {"DESCRIPTOR", device().profile().descriptor}}));
    const auto& lines = testenv::debugger().lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("] Found same request for: ") != std::string::npos; }),
              lines.end());
}

TEST_F(DataAccessOnline, AnotherDeviceTypesIdentityIsAnsweredButNotTakenIntoTheDataSet) {
    start();
    // The instance serves one device type; the simulated device is of another.
    restart(m_main, dataSetDocument({CreateVariable("MFR_ID", fdt::fdt_byte, com::Variant(38)),
                                     CreateVariable("MFR_DEVICE_TYP", fdt::fdt_byte, com::Variant(70)),
                                     CreateVariable("DEVICE_ID_NUMBER", list()->GetTypeByName("DEVICE_ID_NUMBER"),
                                                    com::Variant(4711))},
                                    "HART-1", 38, 70));
    ASSERT_FALSE(m_manager->Generic());
    ASSERT_EQ(com::CStr(list()->GetValueByName("MFR_ID")), "38");
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MFR_ID", "DEVICE_ID_NUMBER", "TAG"}, list())));
    waitUntilAnswered();

    ASSERT_FALSE(m_page->puts.empty()) << logText();
    EXPECT_EQ(valuesOf(m_page->puts.front()),
              (std::map<std::string, std::string>{{"MFR_ID", std::to_string(device().profile().manufacturerId)},
                                                  {"DEVICE_ID_NUMBER", std::to_string(device().profile().deviceId)}}));
    EXPECT_EQ(com::CStr(list()->GetValueByName("MFR_ID")), "38");
    EXPECT_EQ(com::CStr(list()->GetValueByName("DEVICE_ID_NUMBER")), "4711") << "the data set keeps its own device";
    EXPECT_EQ(m_calls.lines.back(), "A: OnAccessFinished R1 False") << logText();
    EXPECT_TRUE(sentCommands().empty()) << "nothing is read from another device";
}

// Two requests to a device that fails every connect, the second asked while the first one's
// connect is on the wire or its failed answer on its way to the engine: each ends once, failed,
// and nothing is left waiting for a connection. A connect sent in that second window was taken
// for one parked behind the first and its answer for nobody's; an upload parked behind a read's
// connect was dropped by the read's retry with the long tag; either way a request never ended,
// and a release of the communication waited for it for good.
TEST_F(DataAccessOnline, TwoRequestsWhileAConnectFailsEachEndOnce) {
    const struct {
        const char* first;
        const char* second;
    } cases[] = {{"R1", "R2"}, {"R1", "U1"}, {"U1", "R1"}};
    for (const auto& c : cases) {
        for (const int64_t laterMs : {0, 1, 5, 10, 20, 30}) {
            SCOPED_TRACE(std::string(c.first) + ", then " + c.second + " " + std::to_string(laterMs) + " ms later");
            start();
            device().addFault(frame::HartFault::busy());
            const std::size_t from = logSize();
            const auto ask = [&](const std::string& invokeId) {
                return invokeId[0] == 'U' ? m_manager->Upload("FDT", invokeId)
                                          : m_manager->ReadParameter(m_reference, invokeId,
                                                                     readDocument({"MESSAGE"}, list()));
            };
            ASSERT_TRUE(ask(c.first));
            testenv::loop().sleep(laterMs);
            ASSERT_TRUE(ask(c.second));
            waitUntilAnswered();
            waitUntilIdle();
            for (const std::string invokeId : {c.first, c.second}) {
                const std::string end = invokeId[0] == 'U' ? "Upload finished " + invokeId + ": False"
                                                           : "A: OnAccessFinished " + invokeId + " False";
                EXPECT_EQ(linesWith(end, from), 1) << end;
            }
            EXPECT_EQ(m_manager->LockCount(), 0);
            ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        }
    }
}

TEST_F(DataAccessOnline, AbortWhileTheConnectIsOnItsWayEndsTheRequestsAndStaysOffline) {
    start();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MESSAGE"}, list())));
    testenv::loop().sleep(10);
    ASSERT_EQ(connectRequests().size(), 1u);
    const std::size_t from = logSize();
    m_manager->Abort(m_reference);
    expectInOrder({"A: DTMStatus 0", "A: OnAccessFinished R1 False", "GoingOnline: False"}, from);
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 0);
    EXPECT_TRUE(m_manager->CurrentCommunicationReference().empty());
    testenv::loop().sleep(1000);
    EXPECT_TRUE(sentCommands().empty()) << logText();
}

TEST_F(DataAccessOnline, AbortWhileConnectedLeavesTheEngineWithoutItsConnection) {
    start();
    connectByARead();
    ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"MESSAGE"}, list())));
    testenv::loop().sleep(10);
    m_manager->Abort("another client");
    // The communication object reports its abort too; the request still ends once.
    EXPECT_EQ(requestCalls(),
              (std::vector<std::string>{"A: OnError 3 T1608", "A: DTMStatus 0", "A: OnAccessFinished R1 False"}));
    EXPECT_TRUE(m_manager->CurrentCommunicationReference().empty());
    EXPECT_EQ(m_manager->onlineRequests().Count(), 0);
    testenv::loop().sleep(1000);
    EXPECT_EQ(m_page->puts.size(), 0u) << "a late answer finds no request";
}

// What a client's abort ends is what was pending when it began: a request asked from inside the
// end of an aborted one (the frame's upload, another read) is kept, does its work and ends once.
// An upload accepted there used to have its connect forgotten with the aborted requests, and
// never ended; a read was ended with them before it had started.
TEST_F(DataAccessOnline, ARequestAskedInsideTheEndOfAnAbortedOneIsKeptAndEndsOnce) {
    struct NestingClient : Client {
        using Client::Client;
        void OnAccessFinished(const std::string& invokeId, bool result) override {
            Client::OnAccessFinished(invokeId, result);
            if (invokeId == "W1" && inside)
                std::exchange(inside, nullptr)();
        }
        std::function<void()> inside;
    };
    const struct {
        const char* name;
        bool connected;
        bool upload;
    } cases[] = {{"WaitingWriteThenUpload", false, true},
                 {"WaitingWriteThenRead", false, false},
                 {"SentWriteThenUpload", true, true},
                 {"SentWriteThenRead", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.connected)
            connectByARead();
        const auto client = std::make_shared<NestingClient>("B", m_calls);
        const std::string reference = m_manager->Connect(client);
        const std::string nested = c.upload ? "U2" : "R2";
        bool accepted = false;
        client->inside = [&] {
            accepted = c.upload ? m_main->UploadRequest(nested, "")
                                : m_manager->ReadParameter(reference, nested, readDocument({"TAG"}, list()));
        };
        ASSERT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"MESSAGE", com::Variant("NESTED")}}, list())));
        if (c.connected)
            testenv::loop().sleep(m_wireDelayMs);
        const std::size_t from = logSize();
        m_manager->Abort(reference);
        EXPECT_EQ(linesWith("B: OnAccessFinished W1 False", from), 1);
        waitUntilAnswered();
        waitUntilIdle(false);
        const std::string end = c.upload ? "Upload finished " + nested + ": " : "B: OnAccessFinished " + nested + " ";
        if (accepted) {
            EXPECT_EQ(linesWith(end, from), 1) << logText();
            EXPECT_EQ(linesWith(end + "True", from), 1) << "the device answers: " << logText();
        } else {
            EXPECT_EQ(linesWith(end, from), 0) << "refused, it owes no end";
        }
        EXPECT_TRUE(accepted || c.connected) << "an abort that had nothing on the wire is over when the client hears";
        EXPECT_EQ(m_manager->LockCount(), 0);
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        m_calls.lines.clear();
    }
}

} // namespace
} // namespace PandevDtm::test

namespace PandevDtm::test {
namespace {

// A designed screen's command button runs a function whose write takes the values the button
// gives and asks the screen for the others. What the screen gives was typed there: it is entered,
// judged with the rest and never named among values nobody gave. What neither gives must be read
// from the device or entered; what no one read or entered is never written beside them, nor a
// command of such values alone. The mark "-/-" a screen shows for a value never read is none.
TEST_F(DataAccessOnline, AFunctionWritesOnlyValuesReadOrEntered) {
    struct Case {
        const char* name;
        std::vector<uint16_t> lacks;
        Function function;
        // What the screen answers for the values the function leaves to it; none: it has none.
        std::vector<std::pair<std::string, com::Variant>> screen;
        // The error the client reads, and a name it must not hold; the command that reaches the
        // device, 0 for none.
        std::string error;
        std::string notNamed;
        int sent;
    };
    const std::vector<Case> cases{
        {"a final assembly number never read", {16}, {19, 0, {}, "Write final assembly number"}, {},
         "command 19 (FINAL_ASSY_NUMBER was neither read from the device nor entered)", "", 0},
        {"the upper range typed beside a unit and lower range never read", {15},
         {35, 0, {CreateVariable("UPPER_RANGE_VALUE", fdt::fdt_float, com::Variant(80.0))}, "Write range"}, {},
         "command 35: PV_RANGE_UNITS_CODE: The value was never read from the device nor entered", "", 0},
        {"a message never read", {12}, {17, 0, {}, "Write message"}, {{"MESSAGE", com::Variant("-/-")}},
         "command 17 (MESSAGE was neither read from the device nor entered)", "", 0},
        {"a tag typed beside a descriptor and date never read", {13}, {18, 0, {}, "Write tag"},
         {{"TAG", com::Variant("NEWTAG")}},
         "command 18: DESCRIPTOR: The value was never read from the device nor entered", "TAG", 0},
        {"a message read", {}, {17, 0, {}, "Write message"}, {{"MESSAGE", com::Variant("AS READ")}}, "", "", 17},
        {"a final assembly number never read and typed", {16}, {19, 0, {}, "Write final assembly number"},
         {{"FINAL_ASSY_NUMBER", com::Variant(int32_t{4711})}}, "", "", 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame::SimulatedHartProfile profile;
        profile.notImplemented = c.lacks;
        profile.finalAssemblyNumber = 170523;
        start(std::move(profile));
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        const auto before = device().profile();
        m_page->getAnswer = c.screen.empty() ? std::string() : writeDocument(c.screen, list());
        m_calls.lines.clear();
        const auto sentBefore = sentCommands().size();
        ASSERT_TRUE(m_manager->ExecuteFunction(m_reference, "F1", functionDocument({c.function})));
        waitUntilAnswered();
        const auto sent = sentCommands();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
                  c.sent ? std::vector<int>{c.sent} : std::vector<int>{});
        const auto errors = m_calls.starting("A: OnError");
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << logText();
            EXPECT_EQ(requestCalls().back(), "A: OnAccessFinished F1 True");
            if (c.sent == 17) {
                EXPECT_EQ(device().profile().message, "AS READ");
            } else {
                EXPECT_EQ(device().profile().finalAssemblyNumber, 4711u);
            }
        } else {
            ASSERT_EQ(errors.size(), 1u) << logText();
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            if (!c.notNamed.empty()) {
                EXPECT_EQ(errors[0].find(c.notNamed), std::string::npos) << errors[0];
            }
            EXPECT_EQ(requestCalls().back(), "A: OnAccessFinished F1 False");
            EXPECT_EQ(device().profile().finalAssemblyNumber, before.finalAssemblyNumber);
            EXPECT_EQ(device().profile().message, before.message);
            EXPECT_EQ(device().profile().lowerRange, before.lowerRange);
            EXPECT_EQ(device().profile().tag, before.tag);
        }
        m_manager->Disconnect(m_reference);
        m_page.reset();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

} // namespace
} // namespace PandevDtm::test

namespace PandevDtm::test {
namespace {

// A write naming a variable without a value writes the data set's own as it stands: a value read
// or entered goes, one never read is refused by name and nothing is sent for it.
TEST_F(DataAccessOnline, AVariableNamedWithoutValueIsWrittenAsTheDataSetHoldsIt) {
    struct Case {
        const char* name;
        std::vector<uint16_t> lacks;
        // Entered into the data set before the write; empty for none.
        std::string entered;
        std::string error;
        std::vector<int> sent;
        std::string message;
    };
    const std::string onDevice = frame::SimulatedHartProfile{}.message;
    const std::vector<Case> cases{
        {"a message never read", {12}, "", "command 17 (MESSAGE was neither read from the device nor entered)", {},
         onDevice},
        {"a message read", {}, "", "", {17}, onDevice},
        {"a message entered in the data set", {}, "HELD MESSAGE", "", {17}, "HELD MESSAGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame::SimulatedHartProfile profile;
        profile.notImplemented = c.lacks;
        start(std::move(profile));
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        if (!c.entered.empty())
            list()->SetValueByName("MESSAGE", com::Variant(c.entered), list()->GetTypeByName("MESSAGE"));
        auto access = std::make_shared<Access>();
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        parameter->id(list()->GetIdByName("MESSAGE"));
        auto named = std::make_shared<fdt::DtmVariable>();
        named->setName("MESSAGE");
        parameter->DtmVariable(named);
        access->Parameter()->Add(parameter);
        std::string document;
        ASSERT_TRUE(ZEBPDParameterAccess::CXMLLoad().GenerateXML(document, access));
        m_calls.lines.clear();
        const auto sentBefore = sentCommands().size();
        ASSERT_TRUE(m_manager->WriteParameter(m_reference, "W1", document));
        waitUntilAnswered();
        const auto sent = sentCommands();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()), c.sent);
        const auto errors = m_calls.starting("A: OnError");
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << logText();
            EXPECT_EQ(requestCalls().back(), "A: OnAccessFinished W1 True");
        } else {
            ASSERT_EQ(errors.size(), 1u) << logText();
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_EQ(requestCalls().back(), "A: OnAccessFinished W1 False");
            EXPECT_FALSE(list()->OriginOf("MESSAGE").hasValue()) << "the data set keeps no value";
        }
        EXPECT_EQ(device().profile().message, c.message);
        m_manager->Disconnect(m_reference);
        m_page.reset();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

} // namespace
} // namespace PandevDtm::test
