// The frame's single data access through the DTM object: the item infos, the documents it hands
// to the data access, the one answer per request built from what the data access put and how it
// finished, and the limits of pending requests. The data access answers as the test scripts it.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/PandevTools.h"
#include "core/parameters/SingleDataAccess.h"
#include "core/parameters/tests/FrameItemLists.h"

#include "PandevComm/HARTComm.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Variant.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/ItemListRoot.h"
#include "fdt/Value.h"
#include "support/TestContainer.h"

#include <optional>
#include <regex>
#include <utility>

namespace PandevDtm::test {
namespace {

// The parameter manager with a data access that answers as scripted: it accepts or refuses,
// records what it was handed, and finishes every request it still holds as failed on Abort.
struct ScriptedDataAccess : ParameterManager {
    using ParameterManager::Abort;

    // Every attempt is counted and the callback is stored even when the empty reference refuses
    // the connect. The counter therefore shows repeated attempts as well as successful ones.
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override {
        ++connects;
        client = std::move(callback);
        return reference;
    }
    void Disconnect(const std::string& ref) override { disconnects.push_back(ref); }
    std::string AccessInformation(const std::string&) override { return information; }
    bool ReadParameter(const std::string&, const std::string& invokeId, const std::string& document) override {
        return record(reads, invokeId, document);
    }
    bool WriteParameter(const std::string&, const std::string& invokeId, const std::string& document) override {
        return record(writes, invokeId, document);
    }
    // Plays the data access giving up. The held ids are moved out before the first callback, so a
    // request accepted while the callbacks run joins a fresh list and is not ended by this loop.
    // The ids are ended in the order they were accepted, each with a status followed by a failed
    // end, and nothing is put for them, so the client has to supply the error itself.
    void Abort(const std::string&) override {
        ++aborts;
        const auto held = std::exchange(pending, {});
        if (const auto callback = client.lock())
            for (const auto& invokeId : held) {
                callback->DTMStatus(0);
                callback->OnAccessFinished(invokeId, false);
            }
    }

    // A request is recorded whether it is accepted or not, so the sizes of reads and writes count
    // what reached the data access. Only an accepted one becomes pending and can be ended by
    // Abort.
    bool record(std::vector<std::pair<std::string, std::string>>& requests, const std::string& invokeId,
                const std::string& document) {
        requests.emplace_back(invokeId, document);
        if (accept)
            pending.push_back(invokeId);
        return accept;
    }

    std::string reference = "client-1"; // the empty text refuses the connect
    // Returned as it stands at the moment of the call, so it has to be filled before the client
    // first asks for its item infos.
    std::string information;
    bool accept = true;
    int connects = 0;
    int aborts = 0;
    std::weak_ptr<dataaccess::IZEBDataAccessCallback> client;
    std::vector<std::pair<std::string, std::string>> reads;
    std::vector<std::pair<std::string, std::string>> writes;
    // Accepted ids in order, reads and writes together. Only Abort takes ids out: one that a test
    // ends itself through the callback stays here, and a later Abort would end it a second time.
    std::vector<std::string> pending;
    std::vector<std::string> disconnects;
};

// Two OPC parameters around one that OPC may not reach; the ids differ from the names.
const std::string kInformation =
    "<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    "<Parameter fdt:id=\"Pv.Id\" fdt:name=\"PV\" fdt:dataType=\"float\" fdt:descriptor=\"Primary variable\" "
    "fdt:readAccess=\"1\" fdt:writeAccess=\"0\" opc=\"1\" persistent=\"0\"/>"
    "<Parameter fdt:id=\"Tag.Id\" fdt:name=\"TAG\" fdt:dataType=\"packedAscii\" opc=\"0\" persistent=\"1\"/>"
    "<Parameter fdt:id=\"Sv.Id\" fdt:name=\"SV\" fdt:dataType=\"float\" fdt:readAccess=\"1\" fdt:writeAccess=\"1\" "
    "opc=\"1\" persistent=\"1\"/>"
    "</Information>";

// An item of a request: the id, and a value when one is given.
std::shared_ptr<fdt::Item> item(const std::string& id, std::optional<double> value = std::nullopt) {
    auto item = std::make_shared<fdt::Item>();
    item->setId(id);
    // The variable serves only to build a value in the form the item takes; its name "X" does not
    // travel with the item. Without a value the item is a bare id, which is all a read needs.
    if (value)
        item->setValue(CreateVariable("X", fdt::fdt_float, com::Variant(*value))->Value()->XML_Variant());
    return item;
}

// One parameter of a Put: a float value of the variable, or a communication error.
struct Answered {
    std::string id;
    std::optional<double> value;
    // The zero date means that no time is given. The document then carries none, and the client
    // stamps the value with the moment of the Put.
    com::Date time{};
    std::shared_ptr<fdt::CommunicationError> error{};
};

// Builds the document a data access hands to Put. Members that are not set are left out of it, so
// one entry can stand for a value, an error or a bare id. Each variable is named "PV" whatever its
// id, because the client matches what it receives by the parameter's id.
std::string parameterAccess(const std::vector<Answered>& parameters) {
    auto access = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    for (const auto& each : parameters) {
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        parameter->id(each.id);
        if (!each.time.isZero())
            parameter->time(each.time);
        if (each.value)
            parameter->DtmVariable(CreateVariable("PV", fdt::fdt_float, com::Variant(*each.value)));
        if (each.error)
            parameter->CommunicationError(each.error);
        access->Parameter()->Add(std::move(parameter));
    }
    std::string text;
    // An expectation and not an assertion, since gtest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_TRUE(ZEBPDParameterAccess::CXMLLoad().GenerateXML(text, access));
    return text;
}

std::shared_ptr<fdt::CommunicationError> communicationError(int32_t code, const std::string& text) {
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(code);
    error->setDescription(text);
    return error;
}

std::string timeText(const com::Date& time) { return time.toIso8601() + "Z"; }

// Each test plays both ends of the data access. Requests go in through the DTM object as the frame
// would send them, the script records what arrives, and the test then answers through the stored
// callback with Put and OnAccessFinished. What comes out is read from the answers the frame
// collected.
class SingleDataAccessTest : public InstalledDataSet {
protected:
    void SetUp() override {
        InstalledDataSet::SetUp();
        // The scripted manager has to be registered under the real one's ids before the DTM is
        // opened, because opening is what creates the manager. script() relies on this: its cast
        // to a reference throws if the DTM holds any other manager.
        com::ClassRegistry::instance().add(ParameterManager::ProgId, ParameterManager::ClassId,
                                           [] { return std::make_shared<ScriptedDataAccess>(); });
        m_main = open();
        ASSERT_TRUE(m_frame->SetCommunication("HART-1", m_channel));
        script().information = kInformation;
        // These two values reappear in the answers: "PT-100" as the tag in the default error, and
        // 1.25 as the value of a read that ended well without a Put for PV.
        offline(m_main)->SetValueByName("TAG", com::Variant("PT-100"), fdt::fdt_packedAscii);
        offline(m_main)->SetValueByName("PV", com::Variant(1.25), fdt::fdt_float);
    }

    ScriptedDataAccess& script() const { return dynamic_cast<ScriptedDataAccess&>(*parameters(m_main)); }
    // Gives the client that connected last, or null when none has connected or it no longer
    // exists. A test therefore has to make a request or ask for the item infos before it uses
    // this.
    std::shared_ptr<dataaccess::IZEBDataAccessCallback> client() const { return script().client.lock(); }

    std::vector<FrameAnswer> answers() const { return frameAnswers(*m_frame); }
    // The items of the only answer so far, which must be of that kind and invoke id.
    std::shared_ptr<fdt::ItemList> onlyAnswer(const std::string& kindAndId) const {
        const auto all = answers();
        EXPECT_EQ(all.size(), 1u);
        // The expectation above does not stop the function, so an empty list is returned here to
        // keep front() from being called on an empty vector. The caller's own check of the count
        // then fails in an orderly way.
        if (all.empty())
            return std::make_shared<fdt::ItemList>();
        EXPECT_EQ(all.front().kind, kindAndId);
        return all.front().items;
    }
    static double numberOf(const fdt::Item& answered) {
        const auto value = answered.Value();
        // A missing value, or one that is not a number, gives -1, which no test expects, so the
        // comparison fails instead of dereferencing null.
        return value && value->NumberData() ? value->NumberData()->number() : -1;
    }
    // A read of the ids, accepted.
    void read(const std::string& invokeId, const std::vector<std::string>& ids = {"Pv.Id"}) {
        std::vector<std::shared_ptr<fdt::Item>> items;
        for (const auto& id : ids)
            items.push_back(item(id));
        ASSERT_TRUE(m_main->ReadRequest(invokeId, "app", itemList(items))) << invokeId;
    }
    // The error the client makes up for an id about which the data access said nothing: code 7,
    // the fixed text, the tag from the data set, no value, and the current time as the time stamp.
    void expectDefaultError(const fdt::Item& answered) const {
        const auto error = answered.CommunicationError();
        ASSERT_TRUE(error) << answered.id();
        EXPECT_EQ(error->errorCode(), 7);
        EXPECT_EQ(error->description(), "Internal Error");
        EXPECT_EQ(error->tag(), "PT-100");
        EXPECT_FALSE(answered.Value());
        EXPECT_EQ(answered.timeStamp(), timeText(UtcNow()));
    }

    std::shared_ptr<plinth::testing::NullChannel> m_channel = std::make_shared<plinth::testing::NullChannel>();
    std::shared_ptr<Main> m_main;
};

TEST_F(SingleDataAccessTest, TheItemInfosAreTheOpcParametersInOrderEachWithTheFixedField) {
    const std::string text = m_main->GetItemInfoList();
    std::shared_ptr<fdt::ItemListRoot> root;
    ASSERT_TRUE(fdt::ItemListLoader().Read(text, root)) << text;
    ASSERT_TRUE(root->ItemInfoList());
    const auto& infos = *root->ItemInfoList();
    // Of the three parameters in the information only two are listed, since TAG has opc="0". Items
    // are counted from 1, and the order is that of the document with TAG left out.
    ASSERT_EQ(infos.Count(), 2);
    const auto& pv = *infos.Item(1);
    EXPECT_EQ(pv.id(), "Pv.Id");
    EXPECT_EQ(pv.name(), "PV");
    EXPECT_EQ(pv.dataType(), fdt::fdt_float);
    EXPECT_EQ(pv.elementCount(), 1);
    EXPECT_EQ(pv.descriptor(), "Primary variable");
    EXPECT_TRUE(pv.readAccess());
    EXPECT_FALSE(pv.writeAccess());
    EXPECT_FALSE(pv.persistent());
    const auto& sv = *infos.Item(2);
    EXPECT_EQ(sv.id(), "Sv.Id");
    EXPECT_EQ(sv.elementCount(), 1);
    EXPECT_TRUE(sv.writeAccess());
    EXPECT_TRUE(sv.persistent());
    EXPECT_FALSE(root->ItemList());

    // One connection serves every later call.
    m_main->GetItemInfoList();
    read("1");
    EXPECT_EQ(script().connects, 1);
}

TEST_F(SingleDataAccessTest, ARefusedConnectAnswersNothingAndIsTriedAgainOnTheNextCall) {
    script().reference = "";
    EXPECT_EQ(m_main->GetItemInfoList(), "");
    EXPECT_FALSE(m_main->ReadRequest("1", "app", itemList({item("Pv.Id")})));
    EXPECT_FALSE(m_main->WriteRequest("2", "app", itemList({item("Sv.Id", 2)})));
    EXPECT_TRUE(script().reads.empty());
    EXPECT_TRUE(script().writes.empty());
    // Taken as a base and checked only for a minimum, because a refused call may try to connect
    // more than once. Once the connect is accepted, exactly one more attempt must follow.
    const int refused = script().connects;
    EXPECT_GE(refused, 3);

    script().reference = "client-1";
    read("3");
    EXPECT_EQ(script().connects, refused + 1);
}

TEST_F(SingleDataAccessTest, AReadAsksForTheItemsByTheirNamesAndAnnouncesItselfToTheCommunication) {
    const auto communication =
        std::dynamic_pointer_cast<PandevComm::HARTComm>(m_main->DtmCommunicationKernels().front());
    ASSERT_TRUE(communication);
    EXPECT_FALSE(communication->IsOPCReq());

    // A read takes type and length from a value the item happens to carry, here float and 4 bytes,
    // while the name comes from the item info. The number 3.5 itself has no part in the checks.
    auto typed = item("pv.id", 3.5);
    typed->Value()->setByteLength(4);
    ASSERT_TRUE(m_main->ReadRequest(" id1 ", "", itemList({typed, item("X")})));
    ASSERT_EQ(script().reads.size(), 1u);
    // The data access receives the invoke id exactly as the frame gave it, blanks included. Blanks
    // and case are disregarded only when ids are compared.
    EXPECT_EQ(script().reads.front().first, " id1 ");
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> sent;
    ZEBPDAccessInformation::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(script().reads.front().second, sent)) << loader.errorString();
    const auto& parameters = *sent->Parameter();
    ASSERT_EQ(parameters.Count(), 2);
    EXPECT_EQ(parameters.Item(1)->id(), "pv.id");
    EXPECT_EQ(parameters.Item(1)->name(), "PV") << "the item info found without regard to case";
    EXPECT_EQ(parameters.Item(1)->dataType(), fdt::fdt_float);
    EXPECT_EQ(parameters.Item(1)->byteLength(), 4);
    EXPECT_TRUE(parameters.Item(1)->opc());
    EXPECT_EQ(parameters.Item(2)->id(), "X");
    EXPECT_EQ(parameters.Item(2)->name(), "UNKNOWN");
    EXPECT_TRUE(parameters.Item(2)->opc());
    EXPECT_TRUE(communication->IsOPCReq());
}

TEST_F(SingleDataAccessTest, PutValuesAndTheEndMakeOneAnswerUnderTheCoresInvokeId) {
    // One request under three spellings: " id1 " when sent, "ID1" in the Put and "id1" at the end.
    // All of them match once blanks and case are ignored, and the answer bears the spelling used
    // at the end.
    ASSERT_TRUE(m_main->ReadRequest(" id1 ", "", itemList({item("Pv.Id"), item("X")})));
    ASSERT_TRUE(client()->Put(parameterAccess({{"Pv.Id", 5.0}}), "ID1"));
    EXPECT_TRUE(answers().empty()) << "nothing is answered before the end";
    client()->OnAccessFinished("id1", true);

    const auto items = onlyAnswer("Read response id1");
    ASSERT_EQ(items->Count(), 1) << "X got nothing and has no item info";
    const auto& answered = *items->Item(1);
    EXPECT_EQ(answered.id(), "Pv.Id");
    EXPECT_EQ(numberOf(answered), 5.0);
    EXPECT_TRUE(std::regex_match(answered.timeStamp(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")))
        << answered.timeStamp();
    EXPECT_EQ(answered.timeStamp(), timeText(UtcNow())) << "stamped when it was put";

    // The request is gone: a second end and a late Put find nothing.
    client()->OnAccessFinished("id1", true);
    EXPECT_FALSE(client()->Put(parameterAccess({{"Pv.Id", 6.0}}), "id1"));
    EXPECT_EQ(answers().size(), 1u);
}

TEST_F(SingleDataAccessTest, AnIdWithoutAValueIsAnsweredFromTheDataSetOrAsFailed) {
    // The same request is ended once well and once badly, with no Put in between. PV is known to
    // the item infos, so it is answered either way: with 1.25 from the data set, or with the
    // default error. X has neither a Put nor an item info and is left out both times.
    for (const bool result : {true, false}) {
        SCOPED_TRACE(result);
        const std::string invokeId = result ? "ok" : "failed";
        read(invokeId, {"pv.ID", "X"});
        client()->OnAccessFinished(invokeId, result);
        const auto all = answers();
        ASSERT_FALSE(all.empty());
        const auto items = all.back().items;
        ASSERT_EQ(items->Count(), 1);
        const auto& answered = *items->Item(1);
        EXPECT_EQ(answered.id(), "Pv.Id") << "the item info's id";
        if (result) {
            EXPECT_EQ(numberOf(answered), 1.25) << "the DTM's current value";
            EXPECT_FALSE(answered.CommunicationError());
            EXPECT_EQ(answered.timeStamp(), timeText(UtcNow()));
        } else {
            expectDefaultError(answered);
        }
    }
}

TEST_F(SingleDataAccessTest, TheLatestPutOfAnIdIsAnsweredWithItsOwnTimeOrErrorInTheOrderReceived) {
    read("r", {"Pv.Id", "Sv.Id", "X"});
    const com::Date early = com::Date::fromParts(2024, 5, 17, 8, 3, 9);
    // The first Put leaves the order Sv.Id, Pv.Id. The second removes Sv.Id, appends SV.ID with
    // 3.0 and then X, which gives Pv.Id, SV.ID, X. X is answered although it has no item info,
    // because something was put for it. The failed end changes nothing, as every id asked for has
    // already received something.
    ASSERT_TRUE(client()->Put(parameterAccess({{"Sv.Id", 1.0, early}, {"Pv.Id", 2.0, early}}), "r"));
    ASSERT_TRUE(client()->Put(parameterAccess({{"SV.ID", 3.0, early}, {"X", {}, early, communicationError(4, "gone")}}),
                              "r"));
    client()->OnAccessFinished("r", false);

    const auto items = onlyAnswer("Read response r");
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->id(), "Pv.Id");
    EXPECT_EQ(numberOf(*items->Item(1)), 2.0) << "a value put before the failure stays";
    EXPECT_EQ(items->Item(1)->timeStamp(), "2024-05-17T08:03:09Z");
    EXPECT_EQ(items->Item(2)->id(), "SV.ID");
    EXPECT_EQ(numberOf(*items->Item(2)), 3.0) << "the later one replaces the earlier and moves to the end";
    EXPECT_EQ(items->Item(3)->id(), "X");
    ASSERT_TRUE(items->Item(3)->CommunicationError());
    EXPECT_EQ(items->Item(3)->CommunicationError()->errorCode(), 4);
}

TEST_F(SingleDataAccessTest, GetGivesTheNewestValueReceivedForEachIdAndNeverAWrittenOne) {
    read("a", {"Pv.Id"});
    read("b", {"Pv.Id"});
    ASSERT_TRUE(m_main->WriteRequest("w", "app", itemList({item("Sv.Id", 9)})));
    const com::Date older = com::Date::fromParts(2024, 5, 17, 8, 0, 0);
    const com::Date newer = com::Date::fromParts(2024, 5, 17, 9, 0, 0);
    // The newer value is put first and the older one last, so the two rules can be told apart: Get
    // must choose 1.0 of nine o'clock by its time, and not 2.0 because it arrived later.
    client()->Put(parameterAccess({{"Pv.Id", 1.0, newer}}), "a");
    client()->Put(parameterAccess({{"Pv.Id", 2.0, older}}), "b");

    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    // Only the first id yields an answer, matched despite its blank and case. Sv.Id is known
    // solely from the pending write, whose value has not been received from the device, and
    // nothing at all was received for X.
    for (const char* id : {" PV.ID", "Sv.Id", "X"}) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->id(id);
        information->Parameter()->Add(std::move(parameter));
    }
    std::string question;
    ASSERT_TRUE(ZEBPDAccessInformation::CXMLLoad().GenerateXML(question, information));
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> answer;
    ZEBPDParameterAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(client()->Get(question), answer)) << loader.errorString();
    ASSERT_EQ(answer->Parameter()->Count(), 1);
    auto& newest = *answer->Parameter()->Item(1);
    EXPECT_EQ(newest.time(), newer);
    EXPECT_EQ(com::CDbl(GetVariableValue(newest.DtmVariable())), 1.0);

    // A question that cannot be read gives the empty text and not an empty document.
    EXPECT_EQ(client()->Get("<not a document"), "");
}

TEST_F(SingleDataAccessTest, AWriteSendsValuesAndErrorsAndAnswersUnconfirmedIdsByTheOutcome) {
    auto failed = item("Sv.Id");
    failed->setCommunicationError(communicationError(3, "not written"));
    // Three kinds of item in one write: a value that is sent, an error that is passed on in place
    // of a value, and an id without an item info, which is held back and refused in the answer.
    ASSERT_TRUE(m_main->WriteRequest("w1", "app", itemList({item("Pv.Id", 7.5), failed, item("X", 1)})));
    ASSERT_EQ(script().writes.size(), 1u);
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> sent;
    ZEBPDParameterAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(script().writes.front().second, sent)) << loader.errorString();
    const auto& parameters = *sent->Parameter();
    ASSERT_EQ(parameters.Count(), 2) << "an item the DTM does not offer is not sent";
    EXPECT_EQ(parameters.Item(1)->id(), "Pv.Id");
    ASSERT_TRUE(parameters.Item(1)->DtmVariable());
    EXPECT_EQ(parameters.Item(1)->DtmVariable()->name(), "PV");
    EXPECT_EQ(com::CDbl(GetVariableValue(parameters.Item(1)->DtmVariable())), 7.5);
    EXPECT_TRUE(parameters.Item(1)->time().isZero());
    EXPECT_FALSE(parameters.Item(2)->DtmVariable()) << "an item's error goes as that error";
    ASSERT_TRUE(parameters.Item(2)->CommunicationError());
    EXPECT_EQ(parameters.Item(2)->CommunicationError()->errorCode(), 3);
    EXPECT_FALSE(script().reads.size()) << "a write reads nothing first";

    // Done: an unconfirmed id carries the written value at the zero time.
    client()->OnAccessFinished("W1", true);
    const auto items = onlyAnswer("Write response W1");
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(numberOf(*items->Item(1)), 7.5);
    EXPECT_EQ(items->Item(1)->timeStamp(), "1899-12-30T00:00:00Z");
    EXPECT_EQ(items->Item(2)->CommunicationError()->errorCode(), 3);
    EXPECT_EQ(items->Item(3)->id(), "X");
    ASSERT_TRUE(items->Item(3)->CommunicationError());
    EXPECT_EQ(items->Item(3)->CommunicationError()->description(), "X: The DTM offers no item of this id.");
    EXPECT_FALSE(items->Item(3)->Value());
}

TEST_F(SingleDataAccessTest, AFailedWriteNeverAnswersAnUnconfirmedIdWithTheWrittenValue) {
    // Only Sv.Id is confirmed before the failed end. Pv.Id must then get the default error, since
    // answering 7.5 would tell the frame that a value was written when it may not have been.
    ASSERT_TRUE(m_main->WriteRequest("w2", "app", itemList({item("Pv.Id", 7.5), item("Sv.Id", 8.5)})));
    client()->Put(parameterAccess({{"Sv.Id", 8.5}}), "w2");
    client()->OnAccessFinished("w2", false);

    const auto items = onlyAnswer("Write response w2");
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->id(), "Pv.Id");
    expectDefaultError(*items->Item(1));
    EXPECT_EQ(items->Item(2)->id(), "Sv.Id");
    EXPECT_EQ(numberOf(*items->Item(2)), 8.5) << "what the data access confirmed stays";
}

TEST_F(SingleDataAccessTest, WithoutTheFramesReceiverTheRequestStillEnds) {
    // A second client on the same DTM, set up as when the frame offers no receiver of answers.
    auto access = std::make_shared<SingleDataAccess>();
    // The second argument is the frame that receives the answers; it is left empty here.
    // Initialize has to come before the first request.
    access->Initialize(m_main, {});
    ASSERT_TRUE(access->ReadRequest("n1", "", itemList({item("Pv.Id")})));
    const auto callback = client();
    // The script keeps only the latest client, so this proves that the calls below reach the
    // second object and not the DTM's own.
    ASSERT_EQ(callback, access);
    callback->Put(parameterAccess({{"Pv.Id", 5.0}}), "n1");
    callback->OnAccessFinished("n1", true);
    EXPECT_EQ(access->pendingRequests()->Count(), 0);
    EXPECT_TRUE(answers().empty());

    // So the requests that ended never fill the limit.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(access->ReadRequest("m" + std::to_string(i), "", itemList({item("Pv.Id")})));
        callback->OnAccessFinished("m" + std::to_string(i), false);
    }
    EXPECT_EQ(script().aborts, 0);
    access->Release();
}

TEST_F(SingleDataAccessTest, ReadsAreRefusedAboveTenPendingAndThePendingOnesAnsweredAsFailed) {
    for (int i = 1; i <= 10; ++i)
        read(std::to_string(i));
    read("11"); // ten pending: accepted
    EXPECT_EQ(script().aborts, 0);

    // The limit is checked before the new request is added: with ten pending the eleventh still
    // passes, and with eleven the twelfth is refused. The refusal aborts the data access, which
    // ends all eleven as failed in the order they were sent. The twelfth gets no answer, only the
    // false returned here.
    EXPECT_FALSE(m_main->ReadRequest("12", "app", itemList({item("Pv.Id")})));
    EXPECT_EQ(script().aborts, 1);
    EXPECT_EQ(script().reads.size(), 11u) << "the refused read never reaches the data access";
    const auto all = answers();
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front().kind, "Read response 1");
    EXPECT_EQ(all.back().kind, "Read response 11");
    for (const auto& [kind, items] : all) {
        ASSERT_EQ(items->Count(), 1) << kind;
        expectDefaultError(*items->Item(1));
    }

    // The collection starts anew.
    read("13");
    EXPECT_EQ(script().aborts, 1);
}

TEST_F(SingleDataAccessTest, WritesAreRefusedAboveFivePendingAndAbortNothing) {
    // Reads and writes count together, so five pending reads use up the limit for writes. The
    // first write still passes at five pending; the second finds six and is refused. Unlike a
    // refused read it leaves the pending requests alone, hence no abort and no answer.
    for (int i = 1; i <= 5; ++i)
        read(std::to_string(i));
    ASSERT_TRUE(m_main->WriteRequest("w6", "app", itemList({item("Sv.Id", 1)}))); // five pending: accepted
    EXPECT_FALSE(m_main->WriteRequest("w7", "app", itemList({item("Sv.Id", 2)})));
    EXPECT_EQ(script().writes.size(), 1u);
    EXPECT_EQ(script().aborts, 0);
    EXPECT_TRUE(answers().empty());
    // Reads are still accepted up to their own limit.
    read("7");
}

TEST_F(SingleDataAccessTest, RefusedOrUnreadableRequestsStoreNothing) {
    script().accept = false;
    EXPECT_FALSE(m_main->ReadRequest("1", "app", itemList({item("Pv.Id")})));
    EXPECT_FALSE(m_main->WriteRequest("2", "app", itemList({item("Sv.Id", 1)})));
    script().accept = true;

    // The count before the two calls is the base, so notices from setting up do not disturb the
    // comparison.
    const int errors = notices("Error [HART-1]");
    EXPECT_FALSE(m_main->ReadRequest("3", "app", "<FDT><broken"));
    EXPECT_FALSE(m_main->WriteRequest("4", "app", "<not xml"));
    EXPECT_EQ(notices("Error [HART-1]"), errors + 2) << "each reported with the loader's reason";
    // The single entry in each list comes from the request that the script itself refused, as it
    // records before it decides. The unreadable ones never got that far.
    EXPECT_EQ(script().reads.size(), 1u);
    EXPECT_EQ(script().writes.size(), 1u);

    // None of them is pending: an end for them answers nothing.
    for (const char* invokeId : {"1", "2", "3", "4"})
        client()->OnAccessFinished(invokeId, true);
    EXPECT_TRUE(answers().empty());
    EXPECT_FALSE(client()->Put(parameterAccess({{"Pv.Id", 1.0}}), "1"));
}

TEST_F(SingleDataAccessTest, AnInvokeIdThatDiffersFromAPendingOneOnlyInBlanksIsRefused) {
    read("a");
    // " A " and "a " both equal the pending "a" once blanks and case are ignored. The clash is
    // found across reads and writes alike, before anything is handed to the data access.
    EXPECT_FALSE(m_main->ReadRequest(" A ", "app", itemList({item("Sv.Id")})));
    EXPECT_FALSE(m_main->WriteRequest("a ", "app", itemList({item("Sv.Id", 1)})));
    EXPECT_EQ(script().reads.size(), 1u) << "the data access would take it for another request";
    EXPECT_TRUE(script().writes.empty());

    client()->OnAccessFinished("a", true);
    const auto items = onlyAnswer("Read response a");
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Item(1)->id(), "Pv.Id") << "the pending request keeps its own items";
}

// The frame hears of every request it handed over exactly once: a read still pending when the
// data access lets go is answered then, failed, and a late end for it answers nothing more.
TEST_F(SingleDataAccessTest, ReleaseDisconnectsAndAnswersThePendingRequestsOnce) {
    auto access = std::make_shared<SingleDataAccess>();
    access->Initialize(m_main, m_frame);
    ASSERT_TRUE(access->ReadRequest("1", "", itemList({item("Pv.Id")})));
    // The script holds the client only weakly, so this reference is taken before Release to be
    // able to send the late end afterwards.
    const auto callback = client();
    // The script's Disconnect ends no request, so the one failed answer expected below must come
    // from Release itself.
    access->Release();
    EXPECT_EQ(script().disconnects, std::vector<std::string>{"client-1"});
    EXPECT_FALSE(access->connected());
    EXPECT_FALSE(access->initialized());
    const auto released = answers();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released.front().kind, "Read response 1");
    callback->OnAccessFinished("1", true);
    EXPECT_EQ(answers().size(), 1u) << "a request is answered once";

    // The DTM's own object goes the same way when the frame closes the DTM.
    read("2");
    ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
    const auto closed = answers();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed.back().kind, "Read response 2");
    ASSERT_EQ(closed.back().items->Count(), 1);
    const auto failed = closed.back().items->Item(1)->CommunicationError();
    ASSERT_TRUE(failed) << "the request is answered failed";
    EXPECT_EQ(failed->errorCode(), 7);
}

} // namespace
} // namespace PandevDtm::test
