// Data access of the parameter manager without a device: the clients and their retry pair, the
// access information, the acceptance of requests, the commands chosen for them, the answers built
// for the clients, their early ends, the identity of another device and the fan-out of changes.
#include "core/parameters/tests/DataAccessClient.h"
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/PandevTools.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/DeviceIdentity.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/InvokeIdParameterHelper.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/InstanceCount.h"
#include "com/Strings.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/CommunicationError.h"
#include "fdt/VariablesConverter.h"

#include <algorithm>
#include <map>

namespace PandevDtm::test {
namespace {

// The fixture opens one device and keeps its parameter manager and offline data set. A typical
// test hands a document to the manager, looks up the pending record by invoke id, asks
// CommandsForRequest for the commands and feeds answers back through SingleDataAccessResponse.
// Calling these two directly replaces the delayed start and the transport, so each step can be
// checked by itself.
class DataAccess : public InstalledDataSet {
protected:
    // The constructor runs before SetUp, so the texts are written before open() is first called.
    DataAccess() { writeDataAccessTexts(); }

    void SetUp() override {
        // The base has to be set up first because open() works on what it installs. m_manager and
        // m_list are both taken from m_main, which fixes the order of the lines that follow.
        InstalledDataSet::SetUp();
        m_main = open();
        m_manager = parameters(m_main);
        m_list = offline(m_main);
    }

    // Clients made here write to the same log, so a test can compare the order of calls across
    // several clients and not just within one.
    std::shared_ptr<Client> client(const std::string& name) { return std::make_shared<Client>(name, m_log); }
    // Looks in the requests of m_manager. A test that opens a second device has to ask that
    // device's manager instead, as the audit trail test does.
    std::shared_ptr<SingleDataAccessEntry> pending(const std::string& invokeId) const {
        return m_manager->pendingDataAccessRequests()->Item(invokeId);
    }
    // An answered transaction of the command for the request waiting for that invoke id.
    static std::shared_ptr<OnlineRequestEntry> answered(const QueuedCommand& command) {
        // The invoke id is what leads an answer back to its pending request, so it is copied from
        // the built command. No device data is filled in: a test that expects values in the answer
        // puts them into the data set itself. The request document and communication reference
        // keep their defaults until a test sets them.
        auto request = std::make_shared<OnlineRequestEntry>();
        request->invokeId(command.invokeId);
        request->commandNumber(command.number);
        request->commandExtension(command.extension);
        request->confirmationId(command.confirmationId);
        return request;
    }

    // Declared before the device objects, so it is destroyed after them. Clients still held by the
    // manager at that time can refer to the log.
    CallLog m_log;
    std::shared_ptr<Main> m_main;
    std::shared_ptr<ParameterManager> m_manager;
    std::shared_ptr<ParameterListManager> m_list;
};

// --- clients ---

TEST_F(DataAccess, TheDataAccessRetriesHoldFromAnyConnectUntilTheLastClientLeaves) {
    // Two pairs are in play: 3 retries with a wait of 1.0 s while no client is connected, and 5
    // retries with 0.2 s from the first Connect on.
    EXPECT_EQ(m_manager->maxRetries(), 3);
    const auto first = client("A");
    const auto second = client("B");
    const std::string a = m_manager->Connect(first);
    const std::string b = m_manager->Connect(second);
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(m_manager->maxRetries(), 5);
    EXPECT_FLOAT_EQ(m_manager->retryWaitSeconds(), 0.2F);
    // Three calls follow, but just one of them removes a client. A bare counter starting at 2
    // would reach 0 with the unknown reference and the first "a", and would put the 3 retries back
    // while B is still connected.
    m_manager->Disconnect("never given");
    m_manager->Disconnect(a);
    m_manager->Disconnect(a);
    EXPECT_EQ(m_manager->maxRetries(), 5) << "one client is left";
    m_manager->Disconnect(b);
    EXPECT_EQ(m_manager->maxRetries(), 3);
    EXPECT_FLOAT_EQ(m_manager->retryWaitSeconds(), 1.0F);
    // Connecting and disconnecting call nothing on the clients themselves.
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(DataAccess, TheConfiguredPairsAreTheOnesPutInForce) {
    // The four values are the retries without and with a client, then the wait in seconds without
    // and with one. So "2;4;0.5;0.1" gives 4 and 0.1 while a client is connected, and 2 and 0.5
    // after it has left.
    m_entries.entries("<CommonEntries Key=\"RetriesAndTimeouts\" Value=\"2;4;0.5;0.1\"/>");
    testenv::loop().sleep(1001); // the file is read again once a second has passed
    // A second device is opened because m_manager was already set up before the entry was written.
    const auto manager = parameters(open("HART-2"));
    const auto page = client("A");
    const std::string reference = manager->Connect(page);
    EXPECT_EQ(manager->maxRetries(), 4);
    EXPECT_FLOAT_EQ(manager->retryWaitSeconds(), 0.1F);
    manager->Disconnect(reference);
    EXPECT_EQ(manager->maxRetries(), 2);
    EXPECT_FLOAT_EQ(manager->retryWaitSeconds(), 0.5F);
}

TEST_F(DataAccess, EveryChangeOfTheDataSetReachesEachClientInConnectOrder) {
    const auto first = client("A");
    const auto second = client("B");
    const auto third = client("C");
    // B connects before A although A was created first, so the expected order B, A can come
    // neither from the names nor from the order of creation. C connects and leaves again, which
    // shows that a reference given back receives no more changes.
    m_manager->Connect(second);
    m_manager->Connect(first);
    const std::string leaving = m_manager->Connect(third);
    m_manager->Disconnect(leaving);
    int pageEvents = 0;
    const auto connection = m_manager->ParameterChanged.connect([&](std::string&) { ++pageEvents; });

    // No request is pending here. The change starts in the data set and still reaches the
    // connected clients, each with a document of its own.
    m_list->SetValueByName("MESSAGE", com::Variant("NEW MESSAGE"), fdt::fdt_packedAscii);

    // The signal for the pages fires once per change, however many clients are connected.
    EXPECT_EQ(pageEvents, 1);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"B: OnGUIParameterChanged", "A: OnGUIParameterChanged"}));
    ASSERT_EQ(first->changes.size(), 1u);
    const auto access = accessOf(first->changes.front());
    // The document carries the changed parameter alone, not the whole data set. Item counts from
    // 1, as in the other collections used here.
    ASSERT_EQ(access->Parameter()->Count(), 1);
    const auto parameter = access->Parameter()->Item(1);
    EXPECT_EQ(parameter->id(), m_list->GetIdByName("MESSAGE"));
    EXPECT_EQ(com::CStr(GetVariableValue(parameter->DtmVariable())), "NEW MESSAGE");
}

// --- access information ---

TEST_F(DataAccess, AccessInformationListsTheVisibleParametersAndEveryCommand) {
    // No client is connected, so the reference "any" belongs to nobody. The information is given
    // all the same.
    const auto information = informationOf(m_manager->AccessInformation("any"));
    ASSERT_TRUE(information);
    std::map<std::string, std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>> byName;
    // Indexing by name keeps the checks below independent of the order in which the parameters are
    // listed.
    for (const auto& parameter : *information->Parameter())
        byName[parameter->name()] = parameter;
    EXPECT_TRUE(byName.count("RESPONSE_COM")) << "internal, but marked OPC";
    EXPECT_FALSE(byName.count("ZEB_COMMENT")) << "internal";
    ASSERT_TRUE(byName.count("TAG"));
    const auto tag = byName["TAG"];
    EXPECT_EQ(tag->id(), m_list->GetIdByName("TAG"));
    EXPECT_EQ(tag->dataType(), m_list->GetTypeByName("TAG"));
    EXPECT_TRUE(tag->persistent());
    // Packed ASCII stores a character in six bits, so the eight characters of TAG take 8 * 6 / 8 =
    // 6 bytes. The byte length is therefore smaller than the number of characters.
    EXPECT_EQ(tag->byteLength(), 6) << "the size a page limits its field to: eight packed characters";

    const auto& commands = *m_manager->GenericCommandManager()->Commands()->HARTCommand();
    // There is one device function per command definition, in the same order, which is why the
    // first of each can be compared.
    ASSERT_EQ(information->DevFunction()->Count(), commands.Count());
    const auto first = information->DevFunction()->Item(1);
    EXPECT_EQ(first->comment(), commands.Item(1)->commandComment());
    // The enumerator's name carries the command number as decimal text, while its index carries
    // the command extension.
    EXPECT_EQ(first->EnumeratorEntry()->name(), std::to_string(commands.Item(1)->commandNumber()));
    EXPECT_EQ(first->EnumeratorEntry()->index(), 0);
    // With 0 for both numbers the extended call describes the own device and gives the same
    // document as the plain call.
    EXPECT_EQ(m_manager->AccessExtendedInformation("any", 0, 0), m_manager->AccessInformation("any"));
}

TEST_F(DataAccess, ExtendedInformationTakesTheAccessOfAnotherDeviceTypeFromItsCommands) {
    // A device type whose file has a read, a write and an action command, one without extension.
    const std::string definitions =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        "<HARTCommand commandNumber=\"130\" commandExtension=\"\" commandType=\"read\" commandComment=\"Read both\">"
        "<Request/><Response><ParameterName name=\"READ_ONLY\"/><ParameterName name=\"BOTH\"/></Response></HARTCommand>"
        "<HARTCommand commandNumber=\"131\" commandExtension=\"2\" commandType=\"write\" commandComment=\"Write\">"
        "<Request><ParameterName name=\"BOTH\"/><ParameterName name=\"$3\"/></Request><Response/></HARTCommand>"
        "<HARTCommand commandNumber=\"132\" commandExtension=\"0\" commandType=\"action\" commandComment=\"Act\">"
        "<Request><ParameterName name=\"ACTED\"/></Request></HARTCommand>"
        "<CmdParameter fdt:id=\"ID_R\" fdt:dataType=\"float\" size=\"4\" tableCode=\"0\" opc=\"1\" persistent=\"0\">"
        "<ParameterName name=\"READ_ONLY\"/></CmdParameter>"
        "<CmdParameter fdt:id=\"ID_B\" fdt:dataType=\"byte\" size=\"1\" tableCode=\"2\" opc=\"0\" persistent=\"1\">"
        "<ParameterName name=\"BOTH\"/></CmdParameter>"
        "<CmdParameter fdt:id=\"ID_A\" fdt:dataType=\"byte\" size=\"1\" tableCode=\"0\" opc=\"0\" persistent=\"0\">"
        "<ParameterName name=\"ACTED\"/></CmdParameter></FDT>";
    // The file name is built from four numbers, but the call below passes just 38 and 70. The 1
    // and the 9 are not supplied by the caller.
    root().write(projectFolder() / DeviceXmlFileName(38, 70, 1, 9, CommandDefinitionKind), definitions);

    const auto information = informationOf(m_manager->AccessExtendedInformation("any", 38, 70));
    ASSERT_TRUE(information);
    // BOTH occurs in two commands and is still listed once. The entry $3 in the write request has
    // no CmdParameter and adds nothing, which leaves three parameters.
    ASSERT_EQ(information->Parameter()->Count(), 3);
    struct Expected {
        const char* name;
        const char* id;
        bool read;
        bool write;
    };
    // A parameter of an action only keeps the document's defaults: readable, not writable.
    const Expected expected[] = {{"READ_ONLY", "ID_R", true, false}, {"BOTH", "ID_B", true, true},
                                 {"ACTED", "ID_A", true, false}};
    // Collections count from 1 and the array from 0, hence the i - 1. The check also fixes the
    // order of the parameters in the document.
    for (long i = 1; i <= 3; ++i) {
        const auto parameter = information->Parameter()->Item(i);
        const auto& want = expected[i - 1];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(parameter->name(), want.name);
        EXPECT_EQ(parameter->id(), want.id);
        // Read access comes from standing in the response of a read command, as READ_ONLY and BOTH
        // do in command 130.
        EXPECT_EQ(parameter->readAccess(), want.read);
        // Write access comes from standing in the request of a write command, so BOTH gains it
        // through command 131. ACTED stands in a request too, but in that of an action, and stays
        // not writable.
        EXPECT_EQ(parameter->writeAccess(), want.write);
    }
    EXPECT_EQ(information->Parameter()->Item(2)->tableCode(), 2);
    EXPECT_TRUE(information->Parameter()->Item(1)->opc());
    ASSERT_EQ(information->DevFunction()->Count(), 3);
    // An empty commandExtension becomes index 0, the same index an explicit "0" gives. The write
    // command with extension "2" keeps its 2.
    EXPECT_EQ(information->DevFunction()->Item(1)->EnumeratorEntry()->index(), 0) << "no extension";
    EXPECT_EQ(information->DevFunction()->Item(2)->EnumeratorEntry()->index(), 2);

    // Without a file of its own a device type is described by the default commands.
    const auto defaults = informationOf(m_manager->AccessExtendedInformation("any", 38, 71));
    ASSERT_TRUE(defaults);
    std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> current;
    for (const auto& parameter : *defaults->Parameter())
        if (parameter->name() == "PV_CURR")
            current = parameter;
    // Checked before use because the loop above leaves the pointer null when the name is not
    // listed.
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->readAccess());
    EXPECT_FALSE(current->writeAccess()) << "read commands only";
}

// --- requests ---

TEST_F(DataAccess, AcceptedRequestsAreRecordedAndStartTenMillisecondsLater) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    // Accepting a request calls nothing on the client, so the start is observed through this debug
    // line, which is written once for each started request.
    const std::string started = "ParameterManager --> SDACommunication";
    const auto startsSeen = [&] {
        const auto& lines = testenv::debugger().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.find(started) != std::string::npos; });
    };

    // This text is well-formed XML with an element the schema does not know, while the next one is
    // not XML at all. The two refusals cover both stages of loading a document.
    const std::string invalid = "<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\"><Bogus/></Information>";
    EXPECT_FALSE(m_manager->ReadParameter(reference, "R0", invalid)) << "fails its schema";
    EXPECT_FALSE(m_manager->ReadParameter(reference, "R0", "not a document"));
    EXPECT_FALSE(m_manager->WriteParameter(reference, "W0", readDocument({"TAG"}, m_list))) << "a read is no write";
    // A refused document leaves no record behind, so its invoke id is not occupied.
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 0);

    EXPECT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"TAG"}, m_list)));
    EXPECT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"TAG", com::Variant("PT-1")}}, m_list)));
    EXPECT_TRUE(m_manager->ExecuteFunction(reference, "F1", functionDocument({{38, 0, {}, "Reset"}})));
    ASSERT_EQ(m_manager->pendingDataAccessRequests()->Count(), 3);
    // "r1" finds the request accepted as R1, so the collection ignores case. Each record holds the
    // document of its kind: information for a read, access for a write, function for a function
    // call.
    EXPECT_TRUE(pending("r1")->InformationDocument());
    EXPECT_TRUE(pending("W1")->AccessDocument());
    EXPECT_TRUE(pending("F1")->FunctionDocument());
    // The record keeps the client that belongs to the reference, and the later answers go to it.
    EXPECT_EQ(pending("R1")->Callback(), page);

    // The two sleeps of 9 ms and 1 ms enclose the delay: nothing has started after 9 ms, and all
    // three requests have started at 10 ms.
    testenv::loop().sleep(9);
    EXPECT_EQ(startsSeen(), 0);
    EXPECT_TRUE(m_log.lines.empty()) << "accepting answers nothing";
    testenv::loop().sleep(1);
    EXPECT_EQ(startsSeen(), 3);
}

TEST_F(DataAccess, ARefusedRequestEndsThePendingRequestOfItsInvokeId) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"TAG"}, m_list)));
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R2", readDocument({"TAG"}, m_list)));

    // The id differs from the pending R1 just in case and therefore counts as taken. The new
    // request is refused and the pending one is ended without success, so a client that reuses an
    // id loses both. The log shows the id as first recorded, and R2 is untouched.
    EXPECT_FALSE(m_manager->ReadParameter(reference, "r1", readDocument({"MESSAGE"}, m_list)));
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: DTMStatus 0", "A: OnAccessFinished R1 False"}));
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 1);

    m_log.lines.clear();
    // An unknown reference has no client to call and R3 names no pending request, so the refusal
    // shows in the return value alone.
    EXPECT_FALSE(m_manager->ReadParameter("unknown client", "R3", readDocument({"TAG"}, m_list)));
    EXPECT_TRUE(m_log.lines.empty());
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 1);
}

TEST_F(DataAccess, PendingRequestsEndEarlyWithoutSuccess) {
    const auto first = client("A");
    const auto second = client("B");
    const std::string a = m_manager->Connect(first);
    const std::string b = m_manager->Connect(second);
    ASSERT_TRUE(m_manager->ReadParameter(a, "R1", readDocument({"TAG"}, m_list)));
    ASSERT_TRUE(m_manager->ReadParameter(b, "R2", readDocument({"TAG"}, m_list)));
    ASSERT_TRUE(m_manager->WriteParameter(a, "W3", writeDocument({{"TAG", com::Variant("X")}}, m_list)));

    // The message goes out once per pending request, not once per client. A receives it twice, for
    // R1 and W3, in the order in which the requests were accepted, and the requests stay pending.
    m_manager->NotifySingleDataAccessClients("T1608", 3);
    // The first call ends W3 although the case differs. The second finds nothing under that id and
    // logs nothing, so the log holds three errors plus the two lines of one end.
    m_manager->FailSingleDataAccessRequest("w3");
    m_manager->FailSingleDataAccessRequest("W3");
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: OnError 3 T1608", "B: OnError 3 T1608", "A: OnError 3 T1608",
                                                     "A: DTMStatus 0", "A: OnAccessFinished W3 False"}));
    m_log.lines.clear();
    // The remaining requests are ended in the order they were accepted, each with a status line
    // followed by its finish without success.
    m_manager->FinishAllPendingSingleDataAccessRequests();
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: DTMStatus 0", "A: OnAccessFinished R1 False", "B: DTMStatus 0",
                                                     "B: OnAccessFinished R2 False"}));
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 0);
}

// --- the commands of a request ---

TEST_F(DataAccess, AReadTakesOneCommandPerParameterGroupWithItsShareOfTheProgress) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    // Each of the three parameters is read by a command of its own. They are asked in the order
    // 16, 12, 14, while the commands come out as 12, 14, 16, so the order of the document does not
    // decide the order of sending.
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"FINAL_ASSY_NUMBER", "MESSAGE", "TRANSDUCER_SERIAL_NO"}, m_list)));
    const auto record = pending("R1");
    const auto commands = m_manager->CommandsForRequest(*record);

    EXPECT_TRUE(commands.preWrite.empty());
    const auto queued = queuedCommands(commands.commands);
    ASSERT_EQ(numbersOf(queued), (std::vector<int16_t>{12, 14, 16}));
    // The progress is the rounded share of the position: 1 of 3 gives 33, 2 of 3 gives 67 and the
    // last gives 100.
    const int32_t progress[] = {33, 67, 100};
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(queued[i].number);
        EXPECT_EQ(queued[i].confirmationId, 2001);
        EXPECT_EQ(queued[i].progress, progress[i]);
        EXPECT_EQ(queued[i].entryPoint, PandevCommand::fdt_only);
        EXPECT_FALSE(queued[i].lateBinding);
        EXPECT_TRUE(variableNames(queued[i].variables).empty()) << "reads carry no request values";
        // Building the commands also notes their invoke ids in the record. Without that note an
        // answer could not be matched to this request.
        EXPECT_TRUE(record->IncludesInvokeID(queued[i].invokeId));
    }
    EXPECT_EQ(record->InvokeIds()->Count(), 3);

    ASSERT_TRUE(m_manager->ReadParameter(reference, "R2", readDocument({"TAG", "DESCRIPTOR"}, m_list)));
    // Command 13 returns both TAG and DESCRIPTOR, so two parameters need one command.
    const auto single = queuedCommands(m_manager->CommandsForRequest(*pending("R2")).commands);
    ASSERT_EQ(numbersOf(single), (std::vector<int16_t>{13}));
    // A single command reports 0 and not 100, which differs from the last of several.
    EXPECT_EQ(single.front().progress, 0);
    EXPECT_TRUE(page->asked.empty()) << "no Get for a read";
}

TEST_F(DataAccess, InTheReadOnlyModeAReadKeepsTheUniversalAndCommonCommandsOnly) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    m_list->SetValueByName("HART_READ_ONLY_MODE", com::Variant(1), fdt::fdt_byte);
    // MESSAGE is read by command 12, which the mode keeps. The command for COUNTRY_CODE is
    // dropped, and the request goes on with what is left.
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"MESSAGE", "COUNTRY_CODE"}, m_list)));
    EXPECT_EQ(numbersOf(queuedCommands(m_manager->CommandsForRequest(*pending("R1")).commands)),
              (std::vector<int16_t>{12}));
    // The flag tells that a command was left out of the request just built.
    EXPECT_TRUE(m_manager->bIsUnsuccessCommand);

    ASSERT_TRUE(m_manager->ReadParameter(reference, "R2", readDocument({"MESSAGE"}, m_list)));
    EXPECT_EQ(m_manager->CommandsForRequest(*pending("R2")).commands.size(), 1u);
    // The flag is set anew on each build. A request that loses nothing clears what the previous
    // one left, so it has to be read before the next call.
    EXPECT_FALSE(m_manager->bIsUnsuccessCommand);
}

TEST_F(DataAccess, AWriteReadsTheOtherValuesOfItsCommandFirstAndIsPackedWhenSent) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    // Command 18 writes TAG, DESCRIPTOR and DATE together, but the document supplies TAG alone.
    // The other two have to come from somewhere before the command can be packed.
    ASSERT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"TAG", com::Variant("PT-100")}}, m_list)));
    const auto record = pending("W1");
    const auto commands = m_manager->CommandsForRequest(*record);

    // The read with command 13 fetches the current DESCRIPTOR and DATE. Without it the write would
    // send whatever the data set happens to hold for them.
    const auto reads = queuedCommands(commands.preWrite);
    ASSERT_EQ(numbersOf(reads), (std::vector<int16_t>{13})) << "DESCRIPTOR and DATE travel with TAG";
    // Confirmation id 0, together with the absence from the record, keeps this read apart from the
    // client's own commands, which carry 2001.
    EXPECT_EQ(reads.front().confirmationId, 0);
    EXPECT_FALSE(reads.front().lateBinding);
    EXPECT_FALSE(record->IncludesInvokeID(reads.front().invokeId)) << "no answer reaches the client";

    const auto writes = queuedCommands(commands.commands);
    ASSERT_EQ(numbersOf(writes), (std::vector<int16_t>{18}));
    EXPECT_EQ(writes.front().confirmationId, 2001);
    // The command holds a marker in place of its values, because the read ahead of it has not been
    // answered when the command is built. Packing now would fix the old DESCRIPTOR and DATE.
    EXPECT_EQ(writes.front().variables, OnlineRequestEntry::kLateBinding);
    EXPECT_TRUE(writes.front().lateBinding);
    // The write is the transaction noted in the record, so its answer is the one that counts for
    // the request.
    EXPECT_TRUE(record->IncludesInvokeID(writes.front().invokeId));
}

TEST_F(DataAccess, AFunctionTakesItsRequestValuesFromItsDocumentOrElseFromTheClient) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    const auto date = CreateVariable("CURRENT_DATE", m_list->GetTypeByName("CURRENT_DATE"));
    const auto time = CreateVariable("CURRENT_TIME_OF_DAY", m_list->GetTypeByName("CURRENT_TIME_OF_DAY"));
    m_list->GetInstanceofHARTVersion()->SetHARTVersion(7, 0); // a device that has command 89
    {
        // The clock was read: a value the function leaves to the client is one the device gave.
        ParameterListManager::OriginScope read(*m_list, ValueOrigin::Read);
        // Each value is written back unchanged, so just its origin is affected. The writes have to
        // happen inside the block, because the origin scope ends with it.
        for (const char* name : {"CURRENT_DATE", "CURRENT_TIME_OF_DAY"})
            m_list->SetValueByName(name, m_list->GetValueByName(name), m_list->GetTypeByName(name));
    }

    // The client has nothing for command 89: one message per value asked, and the command is left out.
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F1",
                                           functionDocument({{89, 0, {}, "Set clock"}, {38, 0, {}, "Reset"}})));
    // The client is asked while the commands are being built, so its answer has to be there before
    // this call returns.
    auto commands = queuedCommands(m_manager->CommandsForRequest(*pending("F1")).commands);
    // Command 38 needs no request values and goes ahead, although 89 before it had to be dropped.
    EXPECT_EQ(numbersOf(commands), (std::vector<int16_t>{38}));
    // The share counts positions in the request, not the commands that remain: 2 of 2 gives 100
    // even though 38 is now alone.
    EXPECT_EQ(commands.front().progress, 100) << "the share of the second of two";
    // Both missing values are asked in one Get, whereas the errors that follow come one per value.
    ASSERT_EQ(page->asked.size(), 1u);
    const auto asked = informationOf(page->asked.front());
    ASSERT_EQ(asked->Parameter()->Count(), 2);
    EXPECT_EQ(asked->Parameter()->Item(1)->name(), "CURRENT_DATE");
    EXPECT_EQ(m_log.starting("A: OnError"),
              (std::vector<std::string>{"A: OnError 2 T1900 CURRENT_DATE missing",
                                        "A: OnError 2 T1900 CURRENT_TIME_OF_DAY missing"}));

    // An answer that is no parameter-access document.
    m_log.lines.clear();
    page->getAnswer = "<Access xmlns=\"x-schema:ZEBParameterAccessSchema.xml\"><Bogus/></Access>";
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F2", functionDocument({{89, 0, {}, "Set clock"}})));
    EXPECT_TRUE(m_manager->CommandsForRequest(*pending("F2")).commands.empty());
    // An answer that fails its schema gives one message for the whole answer, unlike the one per
    // value above. The command is left out here too.
    EXPECT_EQ(m_log.starting("A: OnError"), (std::vector<std::string>{"A: OnError 2 T1901"}));

    // The client's values, and the document's own, which are not asked for.
    page->getAnswer = writeDocument({{"CURRENT_TIME_OF_DAY", GetVariableValue(time)}}, m_list);
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F3", functionDocument({{89, 0, {date}, "Set clock"}})));
    commands = queuedCommands(m_manager->CommandsForRequest(*pending("F3")).commands);
    ASSERT_EQ(commands.size(), 1u);
    // The date comes from the function's document and the time from the client, and both end up in
    // one command.
    EXPECT_EQ(variableNames(commands.front().variables),
              (std::vector<std::string>{"CURRENT_DATE", "CURRENT_TIME_OF_DAY"}));
    // The last Get names the time alone, because the date was already supplied.
    EXPECT_EQ(informationOf(page->asked.back())->Parameter()->Count(), 1);

    // The count is taken beforehand because the earlier cases have already added to it.
    const auto gets = page->asked.size();
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F4", functionDocument({{89, 0, {date, time}, "Set clock"}})));
    EXPECT_EQ(m_manager->CommandsForRequest(*pending("F4")).commands.size(), 1u);
    EXPECT_EQ(page->asked.size(), gets) << "every value supplied";

    // The values given for the device are work of the session, though its answer gives them back.
    const auto readHere = m_list->DeviceReadNames();
    // Both names were written under ValueOrigin::Read at the start of this test. Their absence
    // here shows that supplying them for the command took that origin away.
    for (const char* name : {"CURRENT_DATE", "CURRENT_TIME_OF_DAY"})
        EXPECT_EQ(std::find(readHere.begin(), readHere.end(), name), readHere.end()) << name;
}

TEST_F(DataAccess, ARequestWithoutCommandsEndsAtOnce) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    // A function document without functions is accepted. That there is nothing to do comes out
    // when the request is executed.
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F1", functionDocument({})));
    // The array carries the client reference first and the invoke id second. It is passed by hand
    // here, so the test does not wait for the delayed start.
    std::vector<com::Variant> arguments{com::Variant(reference), com::Variant("F1"), com::Variant("")};
    m_manager->GenericCommandExecution(arguments);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: DTMStatus 0", "A: OnAccessFinished F1 False"}));
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 0);
    // Nothing was queued, so no later answer could have ended the request. That is why the
    // execution itself has to end it.
    EXPECT_EQ(m_manager->CommandSequencer()->Requests()->Count(), 0);

    // A command without definition would never be answered: it is left out, and a request of
    // such commands only ends at once.
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F2", functionDocument({{250, 0, {}, "?"}, {12, 0, {}, "Read"}})));
    EXPECT_EQ(numbersOf(queuedCommands(m_manager->CommandsForRequest(*pending("F2")).commands)),
              (std::vector<int16_t>{12}));
    ASSERT_TRUE(m_manager->ExecuteFunction(reference, "F3", functionDocument({{250, 0, {}, "?"}})));
    m_log.lines.clear();
    std::vector<com::Variant> undefined{com::Variant(reference), com::Variant("F3"), com::Variant("")};
    m_manager->GenericCommandExecution(undefined);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: DTMStatus 0", "A: OnAccessFinished F3 False"}));
    // Just command 12 received an invoke id. An id noted for 250 would stay outstanding and keep
    // F2 pending even after 12 was answered.
    EXPECT_EQ(pending("F2")->InvokeIds()->Count(), 1);
    m_log.lines.clear();
    m_manager->FailSingleDataAccessRequest("F2");

    // A request that ended meanwhile, and an array without the invoke id, change nothing.
    m_manager->GenericCommandExecution(arguments);
    // The call above used the arguments of F1, which has already ended. This array stops after the
    // client reference, so there is no invoke id to look up.
    std::vector<com::Variant> shortArguments{com::Variant(reference)};
    m_manager->GenericCommandExecution(shortArguments);
    // The two lines are the status and the finish written by FailSingleDataAccessRequest, so
    // neither execution call added any.
    EXPECT_EQ(m_log.lines.size(), 2u) << "the end of F2 only";
}

// --- answers ---

TEST_F(DataAccess, EachAnsweredCommandPutsItsOwnValuesAndTheLastEndsTheRequest) {
    // The values are set beforehand because answered() carries no device data. The answer to the
    // client is filled from the data set.
    m_list->SetValueByName("MESSAGE", com::Variant("HELLO"), fdt::fdt_packedAscii);
    m_list->SetValueByName("TAG", com::Variant("PT-7"), fdt::fdt_packedAscii);
    m_list->SetValueByName("DESCRIPTOR", com::Variant("PUMP"), fdt::fdt_packedAscii);
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1",
                                         readDocument({"MESSAGE", "RESPONSE_COM", "TAG", "DESCRIPTOR"}, m_list)));
    const auto commands = queuedCommands(m_manager->CommandsForRequest(*pending("R1")).commands);
    // The communication status travels with every answer; a read of the primary variable is chosen for it.
    ASSERT_EQ(numbersOf(commands), (std::vector<int16_t>{3, 12, 13}));
    // The expected maps are keyed by parameter id, so the id of this parameter is looked up
    // instead of using its name.
    const std::string responseCom = m_list->GetIdByName("RESPONSE_COM");

    m_manager->SingleDataAccessResponse(*answered(commands[0]), true);
    // Command 3 was added for the communication status, so its answer carries that value and none
    // of the other parameters asked.
    EXPECT_EQ(valuesOf(page->puts.back()), (std::map<std::string, std::string>{{responseCom, "0"}}));
    m_manager->SingleDataAccessResponse(*answered(commands[1]), true);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: Put R1", "A: Put R1"}));
    EXPECT_EQ(valuesOf(page->puts.back()),
              (std::map<std::string, std::string>{{"MESSAGE", "HELLO"}, {responseCom, "0"}}));
    // The invoke id was taken off the record by the first answer, so the repeated one is ignored.
    // Otherwise the client would get the same values twice.
    m_manager->SingleDataAccessResponse(*answered(commands[1]), true);
    EXPECT_EQ(m_log.lines.size(), 2u) << "an answer of no pending transaction";

    // This answer takes away the last outstanding invoke id. The values are put first and the
    // finish follows, so the client has all its data when it learns of the end.
    m_manager->SingleDataAccessResponse(*answered(commands[2]), true);
    EXPECT_EQ(m_log.lines,
              (std::vector<std::string>{"A: Put R1", "A: Put R1", "A: Put R1", "A: OnAccessFinished R1 True"}));
    EXPECT_EQ(valuesOf(page->puts.back()),
              (std::map<std::string, std::string>{{"TAG", "PT-7"}, {"DESCRIPTOR", "PUMP"}, {responseCom, "0"}}))
        << "DATE was not asked";
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 0);
}

TEST_F(DataAccess, AFailedCommandAnswersEachAskedParameterWithAnError) {
    // The tag is set because the error entries below carry it along, which lets the client name
    // the device concerned.
    m_list->SetValueByName("TAG", com::Variant("PT-7"), fdt::fdt_packedAscii);
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"TAG", "DATE"}, m_list)));
    const auto commands = queuedCommands(m_manager->CommandsForRequest(*pending("R1")).commands);
    ASSERT_EQ(commands.size(), 1u);

    m_manager->SingleDataAccessResponse(*answered(commands[0]), false);
    // The failed command still produces a Put, which brings the errors, before the request
    // finishes without success. Unlike the early ends, no status line comes first.
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: Put R1", "A: OnAccessFinished R1 False"}));
    const auto answer = accessOf(page->puts.back());
    ASSERT_EQ(answer->Parameter()->Count(), 2);
    for (const auto& parameter : *answer->Parameter()) {
        const auto error = parameter->CommunicationError();
        ASSERT_TRUE(error) << parameter->id();
        EXPECT_EQ(error->errorCode(), 7);
        EXPECT_EQ(error->description(), "T1643");
        EXPECT_EQ(error->tag(), "PT-7");
        // The error takes the place of the value. PT-7 is known in the data set, yet it is not
        // passed on as if it had just been read.
        EXPECT_FALSE(parameter->DtmVariable());
    }
}

TEST_F(DataAccess, AWriteAnswersItsWrittenValues) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    ASSERT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"TAG", com::Variant("PT-9")}}, m_list)));
    const auto commands = queuedCommands(m_manager->CommandsForRequest(*pending("W1")).commands);
    ASSERT_EQ(commands.size(), 1u);
    // Stands in for the device's answer, since answered() brings no data. The Put is then expected
    // to hold TAG alone, although the command also carried DESCRIPTOR and DATE.
    m_list->SetValueByName("TAG", com::Variant("PT-9"), fdt::fdt_packedAscii);
    m_manager->SingleDataAccessResponse(*answered(commands[0]), true);
    EXPECT_EQ(valuesOf(page->puts.back()), (std::map<std::string, std::string>{{"TAG", "PT-9"}}));
    EXPECT_EQ(m_log.lines.back(), "A: OnAccessFinished W1 True");
}

TEST_F(DataAccess, AnsweredFunctionsAndWritesGoIntoTheAuditTrail) {
    m_entries.entries("<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n");
    // The wait lets the changed entry be read again, and the device is opened after it so that the
    // audit trail is on for its manager.
    testenv::loop().sleep(1001);
    const auto main = open("HART-2");
    const auto manager = parameters(main);
    // The reference does not keep the list alive, so main has to stay open for as long as it is
    // used.
    auto& list = *offline(main);
    const auto page = client("A");
    const std::string reference = manager->Connect(page);
    ASSERT_TRUE(manager->ExecuteFunction(reference, "F1",
                                         functionDocument({{12, 0, {}, "Read message"}, {38, 0, {}, "Reset"},
                                                           {12, 0, {}, "Read message again"}})));
    // The record is taken from this manager, because pending() of the fixture looks in the first
    // device's requests.
    const auto functions = queuedCommands(manager->CommandsForRequest(*manager->pendingDataAccessRequests()->Item("F1")).commands);
    // Functions keep the order of their document, and a command that occurs twice is sent twice.
    // Reads, in contrast, are merged into one command per group.
    ASSERT_EQ(numbersOf(functions), (std::vector<int16_t>{12, 38, 12}));
    // The second transaction is answered first, which shows that answers may come in any order.
    manager->SingleDataAccessResponse(*answered(functions[1]), true);
    EXPECT_TRUE(m_frame->auditTrail().empty()) << "an action is not audited";
    // The entries are found by command number, not by transaction. One answer to command 12
    // therefore records both functions that use it.
    manager->SingleDataAccessResponse(*answered(functions[0]), true);
    ASSERT_EQ(m_frame->auditTrail().size(), 2u) << "one entry per device function of the answered command";
    EXPECT_NE(m_frame->auditTrail()[0].find("HART Command 12 - Read message"), std::string::npos);
    EXPECT_NE(m_frame->auditTrail()[1].find("HART Command 12 - Read message again"), std::string::npos);
    manager->SingleDataAccessResponse(*answered(functions[2]), false);
    EXPECT_EQ(m_frame->auditTrail().size(), 2u) << "a failed command is not audited";
    EXPECT_TRUE(valuesOf(page->puts.back()).empty()) << "a function answers no values";

    ASSERT_TRUE(manager->WriteParameter(reference, "W1", writeDocument({{"TAG", com::Variant("PT-9")}}, offline(main))));
    const auto write = queuedCommands(manager->CommandsForRequest(*manager->pendingDataAccessRequests()->Item("W1")).commands);
    // An empty collection is put in place so that just the change of TAG below can reach the audit
    // trail with this write.
    list.AuditTrailEntries(std::make_shared<ParameterListManager::AuditTrailEntryCollection>());
    list.SetValueByName("TAG", com::Variant("PT-9"), fdt::fdt_packedAscii);
    manager->SingleDataAccessResponse(*answered(write.at(0)), true);
    ASSERT_EQ(m_frame->auditTrail().size(), 3u);
    EXPECT_NE(m_frame->auditTrail().back().find("name=\"TAG\""), std::string::npos) << m_frame->auditTrail().back();
    // The collected entries are cleared once written, so the next write does not record them
    // again.
    EXPECT_EQ(list.AuditTrailEntries()->Count(), 0);
}

TEST_F(DataAccess, ASecondReadOfTheSameItemsIsMarkedToBeAnsweredFromTheFirst) {
    const auto first = client("A");
    const auto second = client("B");
    const std::string a = m_manager->Connect(first);
    const std::string b = m_manager->Connect(second);
    // All three requests are served by command 13, so the command number cannot tell them apart.
    // What differs is the items asked: TAG, then TAG with DATE, then DATE.
    ASSERT_TRUE(m_manager->ReadParameter(a, "R1", readDocument({"TAG"}, m_list)));
    ASSERT_TRUE(m_manager->ReadParameter(b, "R2", readDocument({"TAG", "DATE"}, m_list)));
    ASSERT_TRUE(m_manager->ReadParameter(b, "R3", readDocument({"DATE"}, m_list)));
    const auto answeredRead = answered(queuedCommands(m_manager->CommandsForRequest(*pending("R1")).commands).at(0));
    // The communication reference of the sent read is the mark. A queued entry that receives the
    // same one is to be answered from that read.
    answeredRead->communicationReference("connection-1");
    const auto sequencer = m_manager->CommandSequencer();
    std::vector<std::shared_ptr<OnlineRequestEntry>> queued;
    for (const char* id : {"R2", "R3"}) {
        queued.push_back(answered(queuedCommands(m_manager->CommandsForRequest(*pending(id)).commands).at(0)));
        // The entries have to stand in the sequencer's queue, since that is where the candidates
        // for marking are looked up.
        sequencer->AddRequest(queued.back());
    }

    m_manager->SetOtherSDAsWithSameItems(*answeredRead);
    EXPECT_EQ(queued[0]->communicationReference(), "connection-1") << "asked TAG and more";
    EXPECT_EQ(queued[1]->communicationReference(), "") << "did not ask TAG";

    answeredRead->requestDocument(std::string(OnlineRequestEntry::kLateBinding));
    // The mark of the first pass is wiped, otherwise the check below could not tell an old mark
    // from a new one.
    queued[0]->communicationReference("");
    m_manager->SetOtherSDAsWithSameItems(*answeredRead);
    EXPECT_EQ(queued[0]->communicationReference(), "") << "a request built when sent marks nothing";
}

// --- another device ---

TEST_F(DataAccess, AnotherDevicesIdentityIsAnsweredFromCopiesAndTheDataSetKeepsItsOwn) {
    const auto page = client("A");
    const std::string reference = m_manager->Connect(page);
    // Kept for the end of the test, where the own manufacturer must be unchanged although another
    // one was answered.
    const auto ownManufacturer = com::CStr(m_list->GetValueByName("MFR_ID"));
    // With no request pending there is nobody to answer, but the manager still notes that another
    // device is connected.
    m_manager->PutDeviceIDsInSDA({});
    EXPECT_TRUE(m_manager->wrongDevice());
    EXPECT_TRUE(m_log.lines.empty()) << "nothing pending";

    ASSERT_TRUE(m_manager->ReadParameter(reference, "R1", readDocument({"MFR_ID", "DEVICE_ID_NUMBER", "TAG"}, m_list)));
    ASSERT_TRUE(m_manager->WriteParameter(reference, "W1", writeDocument({{"TAG", com::Variant("X")}}, m_list)));
    ASSERT_TRUE(m_manager->ReadParameter(reference, "R2", readDocument({"MESSAGE"}, m_list)));
    // The three id bytes are read with the highest first: 1 * 65536 + 2 * 256 + 3 = 66051, the
    // number expected below.
    m_manager->PutDeviceIDsInSDA({26, 5, {0x01, 0x02, 0x03}});

    // Both reads are answered, while the write gets nothing. There is no finish either, which fits
    // the three requests that are still pending at the end.
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"A: Put R1", "A: Put R2"}));
    // TAG was asked in R1 too but is not part of the identity passed in. It is left out, so no
    // value of the own data set appears under the other device.
    EXPECT_EQ(valuesOf(page->puts.front()),
              (std::map<std::string, std::string>{{"MFR_ID", "26"}, {"DEVICE_ID_NUMBER", "66051"}}));
    // R2 asked nothing that belongs to the identity and receives an empty answer.
    EXPECT_TRUE(valuesOf(page->puts.back()).empty());
    EXPECT_EQ(com::CStr(m_list->GetValueByName("MFR_ID")), ownManufacturer);
    EXPECT_EQ(m_manager->pendingDataAccessRequests()->Count(), 3) << "the requests stay";
}

// --- the records ---

TEST(DataAccessRecords, APendingRequestKnowsItsTransactionsWithoutRegardToCase) {
    // The count is taken as a base because other records may be alive in the same process. The
    // checks below compare with it and not with fixed numbers.
    const auto before = com::InstanceCount::of("SingleDataAccessEntry");
    {
        SingleDataAccessEntry record;
        EXPECT_EQ(com::InstanceCount::of("SingleDataAccessEntry"), before + 1);
        EXPECT_FALSE(record.IncludesInvokeID("a1"));
        record.AddInvokeId("A1");
        record.AddInvokeId("B2");
        EXPECT_TRUE(record.IncludesInvokeID("a1"));
        // "a1" equals the stored "A1" when case is ignored. The failure in the try block makes
        // sure that a call which does not throw is noticed.
        try {
            record.AddInvokeId("a1");
            ADD_FAILURE() << "a second entry of an id is refused";
        } catch (const com::Error& error) {
            EXPECT_EQ(error.number(), com::err::DuplicateKey);
        }
        // Removing an id that is not there does no harm. The next line removes A1 under another
        // case, which leaves B2 alone.
        record.RemoveInvokeId("x");
        record.RemoveInvokeId("a1");
        EXPECT_FALSE(record.IncludesInvokeID("A1"));
        EXPECT_EQ(record.InvokeIds()->Count(), 1);
    }
    EXPECT_EQ(com::InstanceCount::of("SingleDataAccessEntry"), before);
    // The debug line is written on destruction and names the count after the record is gone, which
    // is the base value again.
    EXPECT_NE(std::find(testenv::debugger().lines().begin(), testenv::debugger().lines().end(),
                        "PD MemoryCount SingleDataAccessEntry Terminated : " + std::to_string(before)),
              testenv::debugger().lines().end());
}

TEST(DataAccessRecords, TheFramesRequestKeysItsItemsTrimmedInUpperCase) {
    InvokeIdParameterHelper helper;
    helper.AddItemId(" tag ");
    // After trimming and upper-casing this is the same key as " tag ". It is skipped without an
    // error, unlike the second invoke id in the test above, so three calls leave two items.
    helper.AddItemId("TAG");
    helper.AddItemId("Message");
    ASSERT_EQ(helper.ItemIds()->Count(), 2);
    // Just the key is normalised. The item keeps the text as it was passed in, which is why the
    // first one still has its blanks.
    EXPECT_EQ(helper.ItemIds()->Item("MESSAGE"), "Message");
    EXPECT_EQ(helper.ItemIds()->Item(1), " tag ");
    // Setting null drops the collection, and the next read creates an empty one, so callers need
    // no null check.
    helper.ItemIds(nullptr);
    helper.Parameters(nullptr);
    EXPECT_EQ(helper.ItemIds()->Count(), 0) << "created anew when read";
    EXPECT_EQ(helper.Parameters()->Count(), 0);
    // The debug line was written when the helper was created. The helper is still alive, so the
    // current count is the one the line named.
    EXPECT_NE(std::find(testenv::debugger().lines().begin(), testenv::debugger().lines().end(),
                        "PD MemoryCount InvokeIdParameterHelper Initialized : " +
                            std::to_string(com::InstanceCount::of("InvokeIdParameterHelper"))),
              testenv::debugger().lines().end());
}

} // namespace
} // namespace PandevDtm::test
