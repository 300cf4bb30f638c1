// The communication object between its callers and the stand-in parent channel in front of the
// simulated device, driven through the framework kernel's life cycle on the manual clock.
#include "PandevComm/HARTComm.h"
#include "PandevComm/Registration.h"

#include "com/ClassRegistry.h"
#include "fdt/CommunicationError.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "fdt/ITraceXml.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/Files.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "plinth/CommunicationState.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace PandevComm {
namespace {

using frame::ParentChannel;
using Request = ParentChannel::Request;
using Fault = ParentChannel::Fault;

// The DTM's system tag, which shows up in trace entries, error answers and the container's
// notices. It differs from the device tag TT-101 in the connect requests, so a mix-up of the two
// would fail a test.
constexpr const char* kTag = "TAG-1";

// One call that reached a caller or the frame's side, with the manual time it came at.
struct Call {
    // One of "connect", "disconnect", "transaction" and "abort", after the callback that made the
    // record.
    std::string kind;
    // Empty for an abort, which carries no invoke id; the communication reference is then in text.
    std::string invokeId;
    std::string text;
    int64_t atMs = 0;
};

// A requester, as the parameter manager is one: every answer it gets, and what it does then.
class Caller : public plinth::IBaseCommunicationCallback {
public:
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        note("connect", invokeId, response);
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override {
        note("disconnect", invokeId, response);
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        note("transaction", invokeId, response);
    }
    // With the empty invoke id, kinds() lists this call as "abort " with a blank at its end, which
    // is the form the tests compare with.
    void OnAbort(const std::string& communicationReference) override { note("abort", {}, communicationReference); }

    std::vector<std::string> kinds() const {
        std::vector<std::string> all;
        for (const auto& call : calls)
            all.push_back(call.kind + " " + call.invokeId);
        return all;
    }

    std::vector<Call> calls;
    // Optional hook that runs inside the callback, after the call was recorded. It lets a test
    // call back into the kernel while the communication object is still notifying its caller.
    std::function<void(const Call&)> then;

private:
    void note(std::string kind, const std::string& invokeId, const std::string& text) {
        // The hook gets this local copy and not a reference into the vector, because it may
        // trigger further calls that grow the vector and move its elements.
        const Call call{std::move(kind), invokeId, text, testenv::clock().nowMs()};
        calls.push_back(call);
        if (then)
            then(call);
    }
};

// The frame's events handed on to the communication object, as Main hands them on; each answer
// of the channel is noted with its time.
class Forwarder : public fdt::IFdtCommunicationEvents {
public:
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        // The answer is noted before it is handed on, so its time is that of the channel's call,
        // and it is on record even if the communication object drops it.
        note("connect", invokeId, response);
        // An event that comes when the communication object is gone is recorded and goes no
        // further.
        if (auto c = comm.lock())
            c->OnConnectResponse(invokeId, response);
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override {
        note("disconnect", invokeId, response);
        if (auto c = comm.lock())
            c->OnDisconnectResponse(invokeId, response);
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        note("transaction", invokeId, response);
        if (auto c = comm.lock())
            c->OnTransactionResponse(invokeId, response);
    }
    void OnAbort(const std::string& communicationReference) override {
        note("abort", {}, communicationReference);
        if (auto c = comm.lock())
            c->OnAbort(communicationReference);
    }

    // Weak, so that a forwarder held on the communication side makes no ownership cycle with the
    // object it forwards to. Rig::start sets it before the kernel gets either of them.
    std::weak_ptr<HARTComm> comm;
    std::vector<Call> answers;

private:
    void note(std::string kind, const std::string& invokeId, const std::string& text) {
        answers.push_back({std::move(kind), invokeId, text, testenv::clock().nowMs()});
    }
};

// The real channel, with the protocol id of each connect request noted on the way.
class ProtocolSpy : public com::Object, public fdt::IFdtCommunication {
public:
    explicit ProtocolSpy(std::shared_ptr<ParentChannel> channel) : m_channel(std::move(channel)) {}
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                        const std::string& protocolId, const std::string& connectRequest) override {
        // Noted before the channel decides, so a connect the channel refuses would be listed too.
        // An empty list therefore proves that the request was stopped in front of the channel.
        protocolIds.push_back(protocolId);
        return m_channel->ConnectRequest(std::move(callback), invokeId, protocolId, connectRequest);
    }
    bool DisconnectRequest(const std::string& invokeId, const std::string& request) override {
        return m_channel->DisconnectRequest(invokeId, request);
    }
    bool TransactionRequest(const std::string& invokeId, const std::string& request) override {
        return m_channel->TransactionRequest(invokeId, request);
    }
    bool AbortRequest(const std::string& request) override { return m_channel->AbortRequest(request); }

    std::vector<std::string> protocolIds;

private:
    std::shared_ptr<ParentChannel> m_channel;
};

// A state object whose rules a test switches off one operation at a time.
class ScriptedState : public plinth::CommunicationState {
public:
    bool MayRun(std::string_view methodName) override {
        // The name has to match exactly, so refusing "Transaction" leaves the other operations to
        // the framework's own rules.
        if (refused && *refused == methodName) {
            m_refusal = std::string(methodName) + " refused by the test";
            return false;
        }
        return CommunicationState::MayRun(methodName);
    }
    // Holds the text of the last refusal scripted by a test. It is empty before the first one, and
    // a refusal by the framework's rules does not change it.
    std::string RefusalText() const override { return m_refusal; }

    // While this is empty, the object behaves like the framework's state object. A test can set
    // and reset it between two requests.
    std::optional<std::string> refused;

private:
    std::string m_refusal;
};

os::MessageLoop& loop() { return testenv::loop(); }

// The trace records the communication object hands its trace writer, as
// "<calling function> <begin or end> <description>".
class RecordingTrace : public com::Object, public fdt::ITraceXml {
public:
    // The list is shared with the test, which reads it without having to reach the trace object
    // that the class registry's factory makes.
    explicit RecordingTrace(std::shared_ptr<std::vector<std::string>> records) : m_records(std::move(records)) {}
    void Trace_Xml(fdt::FdtTrace_callingFunction callingFunction, fdt::FdtTrace_begin_or_endTrace beginOrEnd,
                   const std::string& instanceId, const std::string&, const std::string&, const std::string&,
                   const std::string& description, const std::string&, bool, const std::string&, const std::string&,
                   const std::string&, const std::string&, const std::string&) override {
        // The instance id follows the description in brackets, as in "1 1 HARTComm_ConnectDevice
        // [TAG-1]". The remaining arguments are not recorded.
        m_records->push_back(std::to_string(callingFunction) + " " + std::to_string(beginOrEnd) + " " + description +
                             " [" + instanceId + "]");
    }

private:
    std::shared_ptr<std::vector<std::string>> m_records;
};

// The DTM's kernel with the communication object in front of the channel and its device.
struct Rig {
    // The DTM's kernel with the communication object, its parent channel set.
    void start(ParentChannel::Options options = {}) {
        // The kernel gets the channel wrapped in the spy, while tests use the channel itself to
        // add faults and read its record. Both lead to the same simulated device.
        channel = std::make_shared<ParentChannel>(std::make_shared<frame::SimulatedHartDevice>(), options);
        parent = std::make_shared<ProtocolSpy>(channel);
        comm = std::make_shared<HARTComm>();
        // The forwarder must know the communication object before requests start, or the channel's
        // answers would be noted but never reach it.
        forwarder->comm = comm;
        kernel->InitKernel(trio.functions, trio.parameter, trio.types, {comm}, forwarder);
        // The kernel is taken through its steps in life cycle order: environment, then InitNew,
        // then the channel. A test therefore starts in dtmCommunicationSet, the state from which a
        // connect is accepted.
        ASSERT_TRUE(kernel->Environment(kTag, container));
        ASSERT_TRUE(kernel->InitNew(""));
        ASSERT_TRUE(kernel->SetCommunication(parent));
        ASSERT_EQ(comm->State(), plinth::dtmCommunicationSet);
    }

    // A state object of the test's, made by the communication object in place of the framework's.
    void scriptState() {
        // Called before start(), so that the registration is in place when the communication
        // object makes its state object. The factory captures this rig and stores what it makes in
        // state, so it may run only while the rig lives.
        com::ClassRegistry::instance().add(plinth::CommunicationState::kProgId, plinth::CommunicationState::kClassId,
                                           [this] { return state = std::make_shared<ScriptedState>(); });
    }

    static std::string written(const fdt::HARTCommDocument& document) {
        std::string text;
        EXPECT_TRUE(fdt::HARTCommXml().GenerateXML(text, document));
        return text;
    }

    // Only the tag varies between tests; the other address values stay fixed. A second caller uses
    // its own tag to show whose address comes back in the answer.
    static std::string connectRequest(const std::string& tag = "TT-101") {
        fdt::HARTCommDocument document;
        document.connectRequest = fdt::HARTCommDocument::ConnectRequest{fdt::HARTCommDocument::Address{0, tag, 5}};
        return written(document);
    }

    // The reference goes into the document as given. Tests pass the caller's own reference here
    // and then look at what the channel received in its place. The data bytes are empty.
    static std::string transactionRequest(const std::string& reference, uint16_t command = 0) {
        fdt::HARTCommDocument document;
        document.transactionRequest =
            fdt::HARTCommDocument::TransactionRequest{reference, command, fdt::HARTCommDocument::Bytes{}};
        return written(document);
    }

    // A text that does not load is reported as a test failure and the document is returned all the
    // same, so callers check that the part they need is there before they use it.
    fdt::HARTCommDocument read(const std::string& text) {
        fdt::HARTCommDocument document;
        fdt::HARTCommXml xml;
        EXPECT_TRUE(xml.LoadXML(text, document, schemas)) << xml.errorString() << "\n" << text;
        return document;
    }

    // The caller's connect, answered; the caller's own communication reference.
    std::string connect(const std::shared_ptr<Caller>& caller, const std::string& invokeId = "C1",
                        const std::string& tag = "TT-101") {
        // Counting first makes the wait end with a call that came after this request, even when
        // the caller has heard earlier answers or aborts.
        const auto before = caller->calls.size();
        EXPECT_TRUE(comm->Connect(forwarder, caller, invokeId, HARTComm::HartProtocolId, connectRequest(tag)));
        loop().waitUntil([&] { return caller->calls.size() > before; }, 5000);
        // An abort ends the wait as well, so the kind is checked before the text is read as a
        // connect answer.
        if (caller->calls.empty() || caller->calls.back().kind != "connect") {
            ADD_FAILURE() << "no connect answer";
            return {};
        }
        // A failed connect also arrives as a "connect" call, but its document holds an error and
        // no response. The result is then empty, which is why tests check the reference for being
        // non-empty.
        const auto answer = read(caller->calls.back().text);
        return answer.connectResponse ? answer.connectResponse->communicationReference : std::string();
    }

    // The communication error of an answer; a test failure when the answer holds anything else.
    std::shared_ptr<fdt::CommunicationError> onlyError(const std::string& text) {
        const auto document = read(text);
        EXPECT_FALSE(document.connectResponse || document.disconnectResponse || document.transactionResponse) << text;
        EXPECT_TRUE(document.communicationError) << text;
        // An empty error object stands in when there is none, so a test can go on reading its code
        // and text after the failure was reported, without a null pointer.
        return document.communicationError ? document.communicationError : std::make_shared<fdt::CommunicationError>();
    }

    // The requests that reached the channel, as "<kind> <invoke id>".
    std::vector<std::string> channelRequests() const {
        // The names are picked by the numeric value of ParentChannel::Request, so their order has
        // to follow that enumeration.
        static const char* kNames[] = {"connect", "disconnect", "transaction", "abort"};
        std::vector<std::string> requests;
        // The channel's record mixes requests with the answers to them; answers are skipped here.
        for (const auto& record : channel->record())
            if (!record.isAnswer)
                requests.push_back(std::string(kNames[static_cast<int>(record.kind)]) + " " + record.invokeId);
        return requests;
    }

    std::shared_ptr<xml::SchemaCache> schemas = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    plinth::testing::RecordingTrio trio;
    std::shared_ptr<plinth::testing::TestContainer> container = std::make_shared<plinth::testing::TestContainer>();
    std::shared_ptr<Forwarder> forwarder = std::make_shared<Forwarder>();
    // The channel given to start(). Tests that set another channel later keep that one themselves,
    // and this member still means the first.
    std::shared_ptr<ParentChannel> channel;
    std::shared_ptr<ProtocolSpy> parent;
    std::shared_ptr<HARTComm> comm;
    // Null unless scriptState() was called and the communication object has made its state object.
    std::shared_ptr<ScriptedState> state;
    std::shared_ptr<Caller> caller = std::make_shared<Caller>();
};

TEST(HARTComm, TraceOptionsKeepTheFlagAndMarkEveryDotOfTheFileNameButNotOfItsFolders) {
    // The text "comm" goes before each dot of the file name, so trace.v2.txt becomes
    // tracecomm.v2comm.txt. Dots in folder names do not count, with either kind of slash, and a
    // name without a dot, like an empty one, stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Logs\\trace.txt", "C:\\Logs\\tracecomm.txt"},
        {"C:\\Data.Dir\\trace.txt", "C:\\Data.Dir\\tracecomm.txt"},
        {"/home/user/.cache/pandev/trace.v2.txt", "/home/user/.cache/pandev/tracecomm.v2comm.txt"},
        {"trace.txt", "tracecomm.txt"},
        {"C:\\Logs.d\\trace", "C:\\Logs.d\\trace"},
        {"", ""},
    };
    for (const auto& [file, expected] : cases) {
        HARTComm comm;
        comm.TraceOptions(true, file);
        EXPECT_TRUE(comm.traceEnabled());
        EXPECT_EQ(comm.traceFile(), expected);
        comm.TraceOptions(false, file);
        EXPECT_FALSE(comm.traceEnabled());
    }
}

TEST(HARTComm, IsCreatedByProgIdAndClassId) {
    // A registry of its own shows that registerClasses alone makes both ids known, whatever the
    // process-wide registry holds.
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<plinth::Communication>(HARTComm::ProgId));
    EXPECT_TRUE(registry.createAs<HARTComm>("{49452e72-2ff1-45bc-a45d-723f10e3c482}"));
}

TEST(HARTComm, FollowsTheKernelsLifeCycleAndAnswersByName) {
    auto comm = std::make_shared<HARTComm>();
    auto channel = std::make_shared<plinth::testing::NullChannel>();
    EXPECT_EQ(comm->State(), plinth::dtmNoCommunication);
    // Runs without the kernel, so the steps the kernel would take are called by hand: Initialize
    // with the tag first, then InitializeCommunication with the channel.
    comm->Initialize(kTag, nullptr, nullptr, {});
    EXPECT_EQ(comm->systemTag(), kTag);
    comm->InitializeCommunication(channel, {});
    EXPECT_EQ(comm->State(), plinth::dtmCommunicationSet);
    // The count of 1 is the test's own pointer, so the communication object holds the channel
    // weakly.
    EXPECT_EQ(channel.use_count(), 1) << "the frame's channel is never kept alive by the DTM";
    EXPECT_EQ(comm->SupportedProtocol(), "036D1498-387B-11D4-86E1-00E0987270B9");
    // Both starting values are tried, because an implementation that set a fixed result would pass
    // with one of them.
    for (bool value : {true, false}) {
        bool valid = value;
        comm->OnVerifyConnection(valid);
        EXPECT_EQ(valid, value) << "the caller's value stands";
    }

    // The name is given in lower case, so the lookup by name does not depend on case. The calls
    // below reach the same methods through untyped arguments.
    EXPECT_EQ(comm->invoke("communication_supportedprotocol").toString(), HARTComm::HartProtocolId);
    EXPECT_FALSE(comm->invoke("IsOPCReq").toBool());
    std::vector<com::Variant> args{true};
    comm->invoke("RequestInfo", args);
    EXPECT_TRUE(comm->IsOPCReq());
    args = {true, std::string("C:\\Logs\\dtm.log")};
    comm->invoke("TraceOptions", args);
    EXPECT_EQ(comm->traceFile(), "C:\\Logs\\dtmcomm.log");
    // A string where the method expects a record has to end in a type mismatch error that the
    // caller can trap, not in a call with a half-converted argument.
    args = {std::string("no record")};
    const auto refused = com::trap([&] { comm->invoke("CallOnTransactionResponse", args); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number(), com::err::TypeMismatch);

    EXPECT_TRUE(comm->Release());
    EXPECT_EQ(comm->State(), plinth::dtmNoCommunication);
}

TEST(HARTComm, ConnectGoesToTheChannelAndTheCallerHearsLaterUnderAReferenceOfItsOwn) {
    Rig r;
    r.start();
    EXPECT_FALSE(
        r.comm->Connect(r.forwarder, r.caller, "C0", "{036D1498-387B-11D4-86E1-00E0987270B9}", Rig::connectRequest()));
    // Both refusals happen before the channel is asked: the first for a protocol id written in
    // braces, this one for a document that holds no connect request.
    EXPECT_FALSE(r.comm->Connect(r.forwarder, r.caller, "C0", HARTComm::HartProtocolId, "<FDT/>"));
    EXPECT_TRUE(r.parent->protocolIds.empty());

    ASSERT_TRUE(
        r.comm->Connect(r.forwarder, r.caller, "C1", "036d1498-387b-11d4-86e1-00e0987270b9", Rig::connectRequest()));
    // The caller's id was in lower case and is accepted, but the channel gets the upper-case
    // spelling. Case is ignored in the comparison, and the caller's spelling is not passed on.
    EXPECT_EQ(r.parent->protocolIds, std::vector<std::string>{"036D1498-387B-11D4-86E1-00E0987270B9"});
    EXPECT_EQ(r.comm->State(), plinth::dtmGoingOnline);
    EXPECT_TRUE(r.comm->HasPendingRequests());

    loop().sleep(10);
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline);
    EXPECT_FALSE(r.comm->HasPendingRequests());
    ASSERT_EQ(r.forwarder->answers.size(), 1u);
    ASSERT_EQ(r.caller->calls.size(), 1u);
    const Call& answer = r.caller->calls[0];
    EXPECT_EQ(answer.kind, "connect");
    EXPECT_EQ(answer.invokeId, "C1");
    // The caller must be called at least one millisecond after the channel's answer, which means
    // from the message loop and not from within the frame's callback.
    EXPECT_GE(answer.atMs, r.forwarder->answers[0].atMs + 1) << "never inside the frame's call";

    const auto channelAnswer = r.read(r.forwarder->answers[0].text);
    const auto callerAnswer = r.read(answer.text);
    ASSERT_TRUE(channelAnswer.connectResponse && callerAnswer.connectResponse);
    const std::string channelReference = r.channel->communicationReference();
    EXPECT_EQ(channelAnswer.connectResponse->communicationReference, channelReference);
    EXPECT_EQ(r.comm->communicationReference(), channelReference);
    EXPECT_FALSE(callerAnswer.connectResponse->communicationReference.empty());
    // The caller gets a reference made for it, while the communication object keeps the channel's.
    // This is what lets several callers share one connection and disconnect separately.
    EXPECT_NE(callerAnswer.connectResponse->communicationReference, channelReference);
    ASSERT_TRUE(callerAnswer.connectResponse->longAddress);
    // The device's long address comes through from the channel's answer; only the reference was
    // exchanged.
    EXPECT_EQ(callerAnswer.connectResponse->longAddress->deviceId, 1u);
}

TEST(HARTComm, ATransactionTravelsOnTheChannelsReferenceAndItsAnswerReachesTheCallerUnchanged) {
    Rig r;
    r.start();
    const std::string own = r.connect(r.caller);
    ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own, 0)));
    const auto sent = r.channel->record().back();
    ASSERT_EQ(sent.kind, Request::Transaction);
    EXPECT_TRUE(sent.accepted);
    ASSERT_TRUE(r.read(sent.text).transactionRequest);
    // The request was written with the caller's own reference, and the channel must see its own
    // one there, since it does not know the references handed to callers.
    EXPECT_EQ(r.read(sent.text).transactionRequest->communicationReference, r.channel->communicationReference());

    loop().sleep(10);
    ASSERT_EQ(r.caller->calls.size(), 2u);
    EXPECT_EQ(r.caller->calls[1].kind, "transaction");
    EXPECT_EQ(r.caller->calls[1].invokeId, "T1");
    // Unlike the connect answer, this text is not rewritten, so it is compared as a whole string
    // with what the channel sent.
    EXPECT_EQ(r.caller->calls[1].text, r.forwarder->answers.back().text);
    EXPECT_TRUE(r.read(r.caller->calls[1].text).transactionResponse);

    // A reference that is not connected is refused without an answer.
    EXPECT_FALSE(
        r.comm->Transaction(r.channel->communicationReference(), r.caller, "T2", Rig::transactionRequest(own)));
    // The channel's reference is not one a caller may use. The refusal leaves no request behind
    // and, unlike a refusal by the state object, queues no error answer.
    EXPECT_FALSE(r.comm->HasPendingRequests());
}

TEST(HARTComm, AnAnswerIsTakenForTheRequestOnTheWireOnlyWithInvokeIdsComparedWithoutCase) {
    Rig r;
    r.start();
    const std::string own = r.connect(r.caller);
    // The channel stays silent, so the request remains on the wire and the test can play the
    // channel's answers itself.
    r.channel->addFault(Fault::neverAnswer(Request::Transaction));
    ASSERT_TRUE(r.comm->Transaction(own, r.caller, "t-abc", Rig::transactionRequest(own, 3)));
    fdt::HARTCommDocument response;
    // The reference "x" belongs to no connection. The answer is still accepted below, because it
    // is matched by its invoke id alone and passed on as it came.
    response.transactionResponse =
        fdt::HARTCommDocument::TransactionResponse{"x", 3, fdt::HARTCommDocument::Bytes{1}, {}};
    const std::string text = Rig::written(response);

    r.comm->OnTransactionResponse("t-other", text);
    // A mismatched invoke id is dropped before the kind of the answer matters. Otherwise a connect
    // answer while online would change the state, which is checked below.
    r.comm->OnConnectResponse("C9", text);
    loop().sleep(10);
    EXPECT_EQ(r.caller->calls.size(), 1u) << "unknown invoke ids are dropped";
    EXPECT_TRUE(r.comm->HasPendingRequests()) << "the request stays on the wire";
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline);

    r.comm->OnTransactionResponse("T-ABC", text);
    loop().sleep(10);
    ASSERT_EQ(r.caller->calls.size(), 2u);
    // The caller hears the id as the answer spelled it, T-ABC, and not as it was sent, t-abc. A
    // requester that looks up its ids has to ignore case too.
    EXPECT_EQ(r.caller->calls[1].invokeId, "T-ABC");
    EXPECT_EQ(r.caller->calls[1].text, text);
    EXPECT_FALSE(r.comm->HasPendingRequests());
}

TEST(HARTComm, ASecondCallerIsAnsweredHereAndTheLastDisconnectGoesToTheChannel) {
    Rig r;
    r.start();
    const std::string first = r.connect(r.caller);
    auto second = std::make_shared<Caller>();
    ASSERT_TRUE(r.comm->Connect(r.forwarder, second, "C2", HARTComm::HartProtocolId, Rig::connectRequest("OTHER-2")));
    EXPECT_TRUE(second->calls.empty()) << "answered after the call returned";
    loop().sleep(10);
    // The channel has seen only the first connect. The second answer is built from what the
    // channel told the first caller, with a new reference and the second caller's tag.
    EXPECT_EQ(r.channelRequests(), std::vector<std::string>{"connect C1"});
    ASSERT_EQ(second->calls.size(), 1u);
    const auto answer = r.read(second->calls[0].text);
    ASSERT_TRUE(answer.connectResponse);
    const std::string own = answer.connectResponse->communicationReference;
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, first);
    EXPECT_NE(own, r.channel->communicationReference());
    ASSERT_TRUE(answer.connectResponse->address);
    EXPECT_EQ(answer.connectResponse->address->tag, "OTHER-2");
    ASSERT_TRUE(answer.connectResponse->longAddress) << "the rest as the channel answered";
    EXPECT_EQ(answer.connectResponse->longAddress->deviceId, 1u);

    // The first disconnect is answered inside the call; the channel stays connected.
    ASSERT_TRUE(r.comm->Disconnect(first, r.caller, "D1"));
    // No loop runs between the call and this check, so this answer is delivered directly. The
    // connect answer for a second caller, in contrast, waits until the call has returned.
    ASSERT_EQ(r.caller->calls.size(), 2u);
    EXPECT_EQ(r.caller->calls[1].kind, "disconnect");
    ASSERT_TRUE(r.read(r.caller->calls[1].text).disconnectResponse);
    EXPECT_EQ(r.read(r.caller->calls[1].text).disconnectResponse->communicationReference, first);
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline);
    // The reference ended with its disconnect, so using it again is refused.
    EXPECT_FALSE(r.comm->Disconnect(first, r.caller, "D1")) << "no longer connected";

    // The last one goes to the channel with the channel's reference.
    const std::string channelReference = r.channel->communicationReference();
    // Read while still connected and checked for being non-empty, so that the comparison with the
    // sent request below means something.
    ASSERT_FALSE(channelReference.empty());
    ASSERT_TRUE(r.comm->Disconnect(own, second, "D2"));
    // With no other caller left the real connection has to end, and the state stays here until the
    // channel has answered.
    EXPECT_EQ(r.comm->State(), plinth::dtmGoingOffline);
    const auto sent = r.channel->record().back();
    ASSERT_EQ(sent.kind, Request::Disconnect);
    ASSERT_TRUE(r.read(sent.text).disconnectRequest);
    EXPECT_EQ(r.read(sent.text).disconnectRequest->communicationReference, channelReference);
    loop().sleep(10);
    ASSERT_EQ(second->calls.size(), 2u);
    ASSERT_TRUE(r.read(second->calls[1].text).disconnectResponse);
    // The reference is changed back on the way to the caller: the channel was asked with its own
    // reference, and the caller is answered with the one it used.
    EXPECT_EQ(r.read(second->calls[1].text).disconnectResponse->communicationReference, own);
    EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationSet);
    EXPECT_EQ(r.comm->communicationReference(), "");
}

TEST(HARTComm, ARefusedTransactionGetsAnErrorAnswerInItsTurn) {
    Rig r;
    r.scriptState();
    // A fixed delay of 50 ms keeps a transaction on the wire long enough to queue an error behind
    // it. scriptState() comes first, so that start() already works with the scripted state object.
    r.start(ParentChannel::Options{frame::WireDelay::fixed(50), ParentChannel::kDefaultReplyTimeoutMs});
    const std::string own = r.connect(r.caller, "C1");
    ASSERT_EQ(r.caller->kinds(), std::vector<std::string>{"connect C1"});

    r.state->refused = "Transaction";
    // False does not mean silence here: the state object's refusal still queues an error answer
    // that the caller hears from the loop under its invoke id.
    EXPECT_FALSE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
    loop().sleep(2);
    ASSERT_EQ(r.caller->kinds(), (std::vector<std::string>{"connect C1", "transaction T1"}));
    const auto error = r.onlyError(r.caller->calls[1].text);
    EXPECT_EQ(error->errorCode(), 7);
    EXPECT_EQ(error->description(), "Transaction refused by the test");
    // The error names the DTM's system tag, not the device tag of the connection.
    EXPECT_EQ(error->tag(), kTag);

    // Behind a request on the wire the error answer waits for that request's answer.
    r.state->refused.reset();
    ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T2", Rig::transactionRequest(own)));
    r.state->refused = "Transaction";
    EXPECT_FALSE(r.comm->Transaction(own, r.caller, "T3", Rig::transactionRequest(own)));
    // After 20 of the 50 ms T2 is still on the wire, so neither its answer nor the error for T3
    // may have arrived.
    loop().sleep(20);
    EXPECT_EQ(r.caller->calls.size(), 2u);
    loop().sleep(100);
    // T3 comes before T2 although it was asked later. Its error was queued at the moment of the
    // refusal, while the answer for T2 joined the queue only when the channel sent it.
    EXPECT_EQ(r.caller->kinds(),
              (std::vector<std::string>{"connect C1", "transaction T1", "transaction T3", "transaction T2"}));
    EXPECT_EQ(r.onlyError(r.caller->calls[2].text)->errorCode(), 7);
    EXPECT_TRUE(r.read(r.caller->calls[3].text).transactionResponse);
}

// Two answers wait at once: each is delivered once, in the order they came.
TEST(HARTComm, AnAnswerQueuedWhileAnotherIsOnItsWayIsDeliveredOnceAfterIt) {
    struct Case {
        const char* second;
        bool refused;
    };
    for (const Case& c : {Case{"a second answer of the channel", false}, Case{"an error answer", true}}) {
        SCOPED_TRACE(c.second);
        Rig r;
        r.scriptState();
        r.start();
        const std::string own = r.connect(r.caller);
        ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
        loop().doEvents(); // the channel's answer is here, its delivery scheduled
        // The two answers are those of the connect and of T1, so T1 is off the wire and a further
        // request can be sent although its answer is still to be delivered.
        ASSERT_EQ(r.forwarder->answers.size(), 2u);
        if (c.refused)
            r.state->refused = "Transaction";
        EXPECT_EQ(r.comm->Transaction(own, r.caller, "T2", Rig::transactionRequest(own, 3)), !c.refused);
        // Brings in the answer for T2 in the first case before the clock moves on, so both answers
        // wait together. The sleep that follows then lets their deliveries run.
        loop().doEvents();
        loop().sleep(10);
        // Each delivery must take its own entry from the queue. If both took the first one, T1
        // would appear twice and T2 not at all.
        ASSERT_EQ(r.caller->kinds(), (std::vector<std::string>{"connect C1", "transaction T1", "transaction T2"}));
        EXPECT_TRUE(r.read(r.caller->calls[1].text).transactionResponse);
        EXPECT_FALSE(r.comm->HasPendingRequests());
    }
}

TEST(HARTComm, AnswersThatDoNotFitTheStateBecomeErrorAnswers) {
    struct Case {
        const char* name;
        // Calls the communication object directly, past the channel, since the channel would not
        // send an answer of the wrong kind.
        std::function<void(HARTComm&, const std::string& invokeId, const std::string& text)> answer;
        std::function<std::string(const std::string& channelReference)> document;
        const char* kind;
        int code;
    };
    const std::vector<Case> cases = {
        {"a disconnect answer while online",
         [](HARTComm& c, const std::string& id, const std::string& text) { c.OnDisconnectResponse(id, text); },
         [](const std::string& reference) {
             fdt::HARTCommDocument document;
             document.disconnectResponse = fdt::HARTCommDocument::DisconnectResponse{reference};
             return Rig::written(document);
         },
         "disconnect", 9},
        {"a connect answer while connected",
         [](HARTComm& c, const std::string& id, const std::string& text) { c.OnConnectResponse(id, text); },
         [](const std::string& reference) {
             fdt::HARTCommDocument document;
             document.connectResponse = fdt::HARTCommDocument::ConnectResponse{reference, {}, {}};
             return Rig::written(document);
         },
         "connect", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.start();
        const std::string own = r.connect(r.caller);
        // T1 has to be on the wire for the false answer to match by invoke id. Without a matching
        // request it would be dropped and no error would arise.
        r.channel->addFault(Fault::neverAnswer(Request::Transaction));
        ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
        const std::string channelReference = r.comm->communicationReference();
        c.answer(*r.comm, "T1", c.document(channelReference));
        EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationSet);
        // Both answers lead back to dtmCommunicationSet, but the disconnect answer, code 9, also
        // clears the channel's reference, while the connect answer, code 5, leaves it.
        EXPECT_EQ(r.comm->communicationReference(), c.code == 9 ? "" : channelReference);
        loop().sleep(10);
        ASSERT_EQ(r.caller->calls.size(), 2u);
        // The error arrives through the callback of the answer's kind, not through that of the
        // transaction the caller asked for.
        EXPECT_EQ(r.caller->calls[1].kind, c.kind);
        const auto error = r.onlyError(r.caller->calls[1].text);
        EXPECT_EQ(error->errorCode(), c.code);
        EXPECT_EQ(error->description(), "");
    }
}

TEST(HARTComm, PrepareToReleaseWithNothingPendingSendsTheNoticeAndAgainOnceMore) {
    // Counted before the rig exists. The rig lives on the heap so that it can be destroyed inside
    // the test and the count compared afterwards.
    const long before = com::Object::liveCount();
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    r.start();
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    // With no request pending the state changes within the call, but the container hears of it
    // only from the loop.
    EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationZombie);
    EXPECT_TRUE(r.container->notices.empty()) << "the notice comes later";
    loop().sleep(10);
    EXPECT_EQ(r.container->notices, std::vector<std::string>{"OnPreparedToReleaseCommunication(TAG-1)"});

    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    // A second call in dtmCommunicationZombie takes the state back to dtmCommunicationSet and
    // still sends a notice, so the state alone does not tell whether a notice is waiting.
    EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationSet);
    loop().sleep(10);
    EXPECT_EQ(r.container->notices.size(), 2u);

    // The third call prepares the release once more, so that ReleaseCommunication follows a
    // completed preparation and not one that was taken back.
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    loop().sleep(10);
    ASSERT_TRUE(r.kernel->ReleaseCommunication());
    EXPECT_EQ(r.comm->State(), plinth::dtmNoCommunication);
    EXPECT_EQ(r.kernel->State(), 5);
    rig.reset();
    EXPECT_EQ(com::Object::liveCount(), before) << "nothing outlives its owner";
}

// A release asked for again once prepared sets the channel back before its notice runs. A connect
// made in that gap would be wiped out by the notice and never answered: it is refused instead,
// and the channel takes connects again once the notice ran.
TEST(HARTComm, AConnectWhileTheNoticeOfAReleaseWaitsIsRefusedNotLost) {
    Rig r;
    r.start(ParentChannel::Options{frame::WireDelay::fixed(50)});
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    // Lets the first notice run, so that the one waiting at the connect below is the second.
    loop().sleep(10);
    ASSERT_EQ(r.comm->State(), plinth::dtmCommunicationZombie);
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    ASSERT_EQ(r.comm->State(), plinth::dtmCommunicationSet);
    // The state is the one in which a connect is normally accepted, so this refusal can only come
    // from the notice that still waits.
    EXPECT_FALSE(r.comm->Connect(r.forwarder, r.caller, "C1", HARTComm::HartProtocolId, Rig::connectRequest()));
    // Far longer than the 50 ms of the wire, so a connect that had slipped through would have been
    // answered or lost by now.
    loop().sleep(1000);
    EXPECT_EQ(r.container->notices.size(), 2u);
    EXPECT_TRUE(r.caller->calls.empty());
    EXPECT_FALSE(r.comm->HasPendingRequests());

    // The notice has run, and the same kind of request goes through. A refusal that outlived the
    // notice would block the channel for good.
    EXPECT_FALSE(r.connect(r.caller, "C2").empty());
    loop().sleep(1000);
    EXPECT_EQ(r.caller->kinds(), std::vector<std::string>{"connect C2"});
}

// The release waits for the transaction on the wire; its answer is replaced by a disconnect,
// and the disconnect answer completes the release.
TEST(HARTComm, AReleaseWaitsForTheRequestOnTheWireAndDisconnects) {
    Rig r;
    r.start();
    const std::string own = r.connect(r.caller);
    ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    // A transaction on the wire holds the release in this state. Compare the release with nothing
    // pending, which goes straight to dtmCommunicationZombie.
    EXPECT_EQ(r.comm->State(), plinth::dtmPrepareToRelease);
    loop().sleep(20);
    // The invoke id behind the kind is not one chosen by the test, so only the ten letters of
    // "disconnect" are compared.
    EXPECT_EQ(r.channelRequests().back().substr(0, 10), "disconnect");
    EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationZombie);
    // The caller hears an abort in place of its answer for T1. It gets no disconnect answer,
    // because it did not ask for the disconnect.
    EXPECT_EQ(r.caller->kinds(), (std::vector<std::string>{"connect C1", "abort "}));
    EXPECT_EQ(r.container->notices, std::vector<std::string>{"OnPreparedToReleaseCommunication(TAG-1)"});
    ASSERT_TRUE(r.kernel->ReleaseCommunication());
}

// The frame lets the channel go while a failed connect answer still waits for its delivery, and
// the caller asks for the release from inside the abort it hears, as the parameter manager does.
// Neither that answer nor that release may act on the channel the frame sets next.
TEST(HARTComm, NothingAskedOnAChannelTheFrameLetGoActsOnTheNextChannel) {
    Rig r;
    r.start();
    r.channel->addFault(Fault::connectError(2, "Invalid response from device"));
    ASSERT_TRUE(r.comm->Connect(r.forwarder, r.caller, "C1", HARTComm::HartProtocolId, Rig::connectRequest()));
    // Stops as soon as the channel's answer is noted. Sleeping for a fixed time could also run the
    // delivery that has to be still waiting here.
    loop().waitUntil([&] { return !r.forwarder->answers.empty(); }, 5000);
    ASSERT_EQ(r.forwarder->answers.size(), 1u);
    ASSERT_TRUE(r.caller->calls.empty()) << "the answer still waits for its delivery";
    // Runs inside the ReleaseCommunication call below, so the release is asked for while the
    // kernel is already letting the channel go.
    r.caller->then = [&](const Call& call) {
        if (call.kind == "abort")
            r.kernel->PrepareToReleaseCommunication();
    };
    ASSERT_TRUE(r.kernel->ReleaseCommunication());
    EXPECT_EQ(r.caller->kinds(), std::vector<std::string>{"abort "});
    EXPECT_FALSE(r.comm->HasPendingRequests());

    // Removed before the next channel is set, so that a release seen from here on can only be left
    // over from the old channel.
    r.caller->then = nullptr;
    const auto next = std::make_shared<ProtocolSpy>(
        std::make_shared<ParentChannel>(std::make_shared<frame::SimulatedHartDevice>(), ParentChannel::Options{}));
    ASSERT_TRUE(r.kernel->SetCommunication(next));
    const std::string own = r.connect(r.caller, "C2");
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline);
    // Gives anything still scheduled for the old channel ample time to run. A leftover answer
    // would show as a further call, a leftover release as a changed state.
    loop().sleep(1000);
    EXPECT_EQ(r.caller->kinds(), (std::vector<std::string>{"abort ", "connect C2"}));
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline) << "the next channel is not being released";
}

// Two releases asked for before the loop runs queue two notices; the frame then sets the channel
// again. Neither notice may end the connect the caller makes on the next channel.
TEST(HARTComm, TheNoticesOfReleasesAskedOnAChannelTheFrameLetGoNeverRunOnTheNext) {
    Rig r;
    r.start();
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    // The loop does not run between these calls, so both notices are still queued when the channel
    // is released. The first call leads to dtmCommunicationZombie, the second back to
    // dtmCommunicationSet.
    ASSERT_TRUE(r.kernel->PrepareToReleaseCommunication());
    ASSERT_TRUE(r.kernel->ReleaseCommunication());
    // The next channel answers after the notices would have run.
    const auto next = std::make_shared<ProtocolSpy>(std::make_shared<ParentChannel>(
        std::make_shared<frame::SimulatedHartDevice>(), ParentChannel::Options{frame::WireDelay::fixed(50)}));
    ASSERT_TRUE(r.kernel->SetCommunication(next));
    const std::string own = r.connect(r.caller, "C2");
    EXPECT_FALSE(own.empty());
    loop().sleep(1000);
    // A leftover notice would end the connect while it waits out its 50 ms; the caller would then
    // miss its answer and the state would not be online.
    EXPECT_EQ(r.caller->kinds(), std::vector<std::string>{"connect C2"});
    EXPECT_EQ(r.comm->State(), plinth::dtmOnline);
}

TEST(HARTComm, AbortEndsEveryRequestInTheStatesOfTheWireOnly) {
    struct Case {
        const char* name;
        // Brings a started rig into the state given in the next member, with something still open:
        // a request on the wire or an answer not yet delivered.
        std::function<void(Rig&)> arrange;
        long state;
    };
    const std::vector<Case> cases = {
        {"going online",
         [](Rig& t) {
             t.channel->addFault(Fault::neverAnswer(Request::Connect));
             ASSERT_TRUE(t.comm->Connect(t.forwarder, t.caller, "C1", HARTComm::HartProtocolId, Rig::connectRequest()));
         },
         plinth::dtmGoingOnline},
        {"online with an answer on its way",
         [](Rig& t) {
             const std::string own = t.connect(t.caller);
             ASSERT_TRUE(t.comm->Transaction(own, t.caller, "T1", Rig::transactionRequest(own)));
             // Takes in the channel's answer without letting its delivery run. The abort then has
             // to discard a queued answer, not just a request on the wire.
             loop().doEvents();
             ASSERT_EQ(t.forwarder->answers.size(), 2u);
         },
         plinth::dtmOnline},
        {"going offline",
         [](Rig& t) {
             const std::string own = t.connect(t.caller);
             t.channel->addFault(Fault::neverAnswer(Request::Disconnect));
             ASSERT_TRUE(t.comm->Disconnect(own, t.caller, "D1"));
         },
         plinth::dtmGoingOffline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.start();
        c.arrange(r);
        // A failed ASSERT inside arrange leaves only that function, so this check keeps the test
        // from going on in the wrong state.
        ASSERT_EQ(r.comm->State(), c.state);
        const auto before = r.caller->calls.size();
        r.comm->Abort();
        EXPECT_EQ(r.comm->State(), plinth::dtmCommunicationSet);
        EXPECT_EQ(r.channel->record().back().kind, Request::Abort);
        // The loop has not run since Abort(), so the caller is told within the call, and exactly
        // once, whether a request or a finished answer was open.
        ASSERT_EQ(r.caller->calls.size(), before + 1);
        EXPECT_EQ(r.caller->calls.back().kind, "abort");
        // Long enough for a delivery or a late answer that the abort should have cancelled to show
        // up as an extra call.
        loop().sleep(400);
        EXPECT_EQ(r.caller->calls.size(), before + 1) << "nothing is delivered after the abort";
        EXPECT_FALSE(r.comm->HasPendingRequests());

        const auto requests = r.channel->record().size();
        // The state is now dtmCommunicationSet, so a second abort must not reach the channel: its
        // record keeps its length.
        r.comm->Abort();
        EXPECT_EQ(r.channel->record().size(), requests) << "outside the wire's states abort does nothing";
    }
}

TEST(HARTComm, ATransactionTheChannelRefusesIsReportedToTheUserAndNotAnswered) {
    Rig r;
    r.start();
    auto messages = plinth::UserMessageService::processWide();
    const std::string own = r.connect(r.caller);
    // Here the channel turns the request down, not the state object. A refusal by the state object
    // gives the caller an error answer; this one gives the user a message and the caller nothing
    // but the false result.
    r.channel->addFault(Fault::refuse(Request::Transaction));
    EXPECT_FALSE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
    EXPECT_FALSE(r.comm->HasPendingRequests());
    loop().sleep(10);
    // The one call is the answer to the connect.
    EXPECT_EQ(r.caller->calls.size(), 1u);
    const auto& shown = r.kernel->UserMessageService()->Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "HARTComm.CallTransaction: Transaction failed");
    EXPECT_EQ(shown.back().caption, "PandevComm");
}

// Which trace entry each step writes: the trace-file entries only with the trace on, the trace
// records always.
TEST(HARTComm, EachRequestAndAnswerLeavesItsTraceEntryAndItsRecord) {
    // Five records for three requests: connect and transaction have a begin and an end, the
    // disconnect only its begin. Its answer does leave an entry in the trace file.
    const std::vector<std::string> expectedRecords = {
        "1 1 HARTComm_ConnectDevice [TAG-1]",     "2 2 HART_OnConnectResponse [TAG-1]",
        "7 1 HARTComm_TransactionDevice [TAG-1]", "8 2 HARTComm_OnTransactionResponse [TAG-1]",
        "3 1 HARTComm-DisconnectDevice [TAG-1]",
    };
    // "Connect (ConnectDevice):" stands twice because the request and its result are separate
    // entries with the same head; the result adds "returns: True" or "returns: False" behind the
    // invoke id.
    const std::vector<std::string> expectedHeads = {
        "Connect:",
        "Connect (ConnectDevice):",
        "Connect (ConnectDevice):",
        "OnConnectResponse:",
        "Transaction:",
        "Transaction (TransactionDevice):",
        "OnTransactionResponse:",
        "Disconnect:",
        "Disconnect (DisconnectDevice):",
        "OnDisconnectResponse:",
    };
    for (bool traceOn : {true, false}) {
        SCOPED_TRACE(traceOn ? "trace on" : "trace off");
        auto records = std::make_shared<std::vector<std::string>>();
        // Registered before the rig starts, so that the communication object finds this class when
        // it makes its trace writer. The second pass registers again with its own list, which
        // keeps the records of the two passes apart.
        com::ClassRegistry::instance().add(HARTComm::kTraceProgId, "",
                                           [records] { return std::make_shared<RecordingTrace>(records); });
        // One folder for each pass, or the file of the first pass would hide that the second wrote
        // none.
        const auto folder = testenv::folder().path() / (traceOn ? "on" : "off");
        std::filesystem::create_directories(folder);
        Rig r;
        r.start();
        r.comm->TraceOptions(traceOn, (folder / "dtm.log").string());
        const std::string own = r.connect(r.caller);
        ASSERT_TRUE(r.comm->Transaction(own, r.caller, "T1", Rig::transactionRequest(own)));
        loop().sleep(10);
        ASSERT_TRUE(r.comm->Disconnect(own, r.caller, "D1"));
        loop().sleep(10);
        ASSERT_EQ(r.caller->calls.size(), 3u);
        // Compared in both passes, which shows that the flag of TraceOptions governs the file and
        // not these records.
        EXPECT_EQ(*records, expectedRecords);

        const auto file = folder / "dtmcomm.log";
        ASSERT_EQ(std::filesystem::exists(file), traceOn);
        if (!traceOn)
            continue;
        // Each entry: a line break, the time of day, a blank, the head and "[TAG-1]".
        const std::string text = os::testing::TempFolder::read(file);
        // The group takes the text up to the blank before the bracket. Further lines of an entry,
        // such as "InvokeId = C1", have no time of day at their start and so are not counted as
        // entries.
        const std::regex entry("\r\n\\d+:\\d+:\\d{2}\\.\\d{3} ([^\\[]*) \\[TAG-1\\]");
        std::vector<std::string> heads;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
            heads.push_back((*it)[1]);
        EXPECT_EQ(heads, expectedHeads);
    }
}

} // namespace
} // namespace PandevComm
