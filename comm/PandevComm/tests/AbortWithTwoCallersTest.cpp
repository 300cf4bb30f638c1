// An abort while two callers share the channel connection: each of them hears of it, whether its
// request is on the wire or its answer waits for delivery.
#include "PandevComm/HARTComm.h"

#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ParentChannel.h"
#include "frame/channel/WireDelay.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/MessageLoop.h"
#include "plinth/CommunicationState.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/PlinthDtmMain.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PandevComm {
namespace {

using frame::ParentChannel;
using Request = ParentChannel::Request;
using Fault = ParentChannel::Fault;

os::MessageLoop& loop() { return testenv::loop(); }

// A requester: the kind of every answer it got, with the reference of a connect answer.
class Caller : public plinth::IBaseCommunicationCallback {
public:
    void OnConnectResponse(const std::string&, const std::string& response) override {
        fdt::HARTCommDocument document;
        if (fdt::HARTCommXml().LoadXML(response, document, std::make_shared<xml::SchemaCache>()) &&
            document.connectResponse)
            reference = document.connectResponse->communicationReference;
        calls.push_back("connect");
    }
    void OnDisconnectResponse(const std::string&, const std::string&) override { calls.push_back("disconnect"); }
    void OnTransactionResponse(const std::string&, const std::string&) override { calls.push_back("transaction"); }
    void OnAbort(const std::string&) override { calls.push_back("abort"); }

    std::vector<std::string> calls;
    std::string reference;
};

// The frame's events handed on to the communication object, as Main hands them on.
class Forwarder : public fdt::IFdtCommunicationEvents {
public:
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        if (auto c = comm.lock())
            c->OnConnectResponse(invokeId, response);
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override {
        if (auto c = comm.lock())
            c->OnDisconnectResponse(invokeId, response);
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        ++transactionAnswers;
        if (auto c = comm.lock())
            c->OnTransactionResponse(invokeId, response);
    }
    void OnAbort(const std::string& communicationReference) override {
        if (auto c = comm.lock())
            c->OnAbort(communicationReference);
    }

    std::weak_ptr<HARTComm> comm;
    int transactionAnswers = 0;
};

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    EXPECT_TRUE(fdt::HARTCommXml().GenerateXML(text, document));
    return text;
}

std::string connectRequest() {
    fdt::HARTCommDocument document;
    document.connectRequest = fdt::HARTCommDocument::ConnectRequest{fdt::HARTCommDocument::Address{0, "TT-101", 5}};
    return written(document);
}

std::string transactionRequest(const std::string& reference) {
    fdt::HARTCommDocument document;
    document.transactionRequest =
        fdt::HARTCommDocument::TransactionRequest{reference, 0, fdt::HARTCommDocument::Bytes{}};
    return written(document);
}

// The DTM's kernel with the communication object in front of the channel, and two callers.
struct TwoCallers {
    explicit TwoCallers(int64_t wireDelayMs = 0) {
        ParentChannel::Options options;
        options.wireDelay = frame::WireDelay::fixed(wireDelayMs);
        channel = std::make_shared<ParentChannel>(std::make_shared<frame::SimulatedHartDevice>(), options);
        forwarder->comm = comm;
        kernel->InitKernel(trio.functions, trio.parameter, trio.types, {comm}, forwarder);
        EXPECT_TRUE(kernel->Environment("TAG-1", container));
        EXPECT_TRUE(kernel->InitNew(""));
        EXPECT_TRUE(kernel->SetCommunication(channel));
    }

    // The caller's connect, answered.
    void connect(const std::shared_ptr<Caller>& caller, const std::string& invokeId) {
        const auto before = caller->calls.size();
        EXPECT_TRUE(comm->Connect(forwarder, caller, invokeId, HARTComm::HartProtocolId, connectRequest()));
        loop().waitUntil([&] { return caller->calls.size() > before; }, 5000);
        EXPECT_EQ(caller->calls.back(), "connect");
    }
    void connectBoth() {
        connect(first, "C1");
        connect(second, "C2");
    }

    // What the callers were told so far, forgotten.
    void clearCalls() {
        first->calls.clear();
        second->calls.clear();
    }
    // The caller's transaction, handed to the communication object.
    bool send(const std::shared_ptr<Caller>& caller, const std::string& invokeId) {
        return comm->Transaction(caller->reference, caller, invokeId, transactionRequest(caller->reference));
    }

    // The caller's transaction, sent; with its answer taken from the channel but not yet delivered.
    void transaction(const std::shared_ptr<Caller>& caller, const std::string& invokeId, bool answered) {
        const auto before = caller->calls.size();
        const int answers = forwarder->transactionAnswers;
        EXPECT_TRUE(send(caller, invokeId));
        if (answered) {
            loop().doEvents();
            EXPECT_EQ(forwarder->transactionAnswers, answers + 1);
        }
        EXPECT_EQ(caller->calls.size(), before) << "nothing delivered yet";
    }

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    plinth::testing::RecordingTrio trio;
    std::shared_ptr<plinth::testing::TestContainer> container = std::make_shared<plinth::testing::TestContainer>();
    std::shared_ptr<Forwarder> forwarder = std::make_shared<Forwarder>();
    std::shared_ptr<ParentChannel> channel;
    std::shared_ptr<HARTComm> comm = std::make_shared<HARTComm>();
    std::shared_ptr<Caller> first = std::make_shared<Caller>();
    std::shared_ptr<Caller> second = std::make_shared<Caller>();
};

TEST(AbortWithTwoCallers, EveryCallerHearsOfTheAbortAndNothingIsDeliveredAfterIt) {
    struct Case {
        const char* name;
        std::function<void(TwoCallers&)> arrange;
        long state;
    };
    const std::vector<Case> cases = {
        {"going online, with the disconnect answer of the last connection waiting",
         [](TwoCallers& t) {
             t.connect(t.first, "C1");
             ASSERT_TRUE(t.comm->Disconnect(t.first->reference, t.first, "D1"));
             loop().doEvents();
             ASSERT_EQ(t.comm->State(), plinth::dtmCommunicationSet);
             t.channel->addFault(Fault::neverAnswer(Request::Connect));
             ASSERT_TRUE(t.comm->Connect(t.forwarder, t.second, "C2", HARTComm::HartProtocolId, connectRequest()));
         },
         plinth::dtmGoingOnline},
        {"online, one answer waiting and one transaction on the wire",
         [](TwoCallers& t) {
             t.connectBoth();
             t.transaction(t.first, "T1", true);
             t.transaction(t.second, "T2", false);
         },
         plinth::dtmOnline},
        {"going offline, one answer waiting and the last disconnect on the wire",
         [](TwoCallers& t) {
             t.connectBoth();
             t.transaction(t.second, "T2", true);
             ASSERT_TRUE(t.comm->Disconnect(t.second->reference, t.second, "D2"));
             ASSERT_EQ(t.second->calls.back(), "disconnect") << "answered inside the call";
             t.channel->addFault(Fault::neverAnswer(Request::Disconnect));
             ASSERT_TRUE(t.comm->Disconnect(t.first->reference, t.first, "D1"));
         },
         plinth::dtmGoingOffline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoCallers t;
        c.arrange(t);
        ASSERT_EQ(t.comm->State(), c.state);
        const auto first = t.first->calls.size();
        const auto second = t.second->calls.size();

        t.comm->Abort();
        EXPECT_EQ(t.comm->State(), plinth::dtmCommunicationSet);
        EXPECT_EQ(t.channel->record().back().kind, Request::Abort);
        ASSERT_EQ(t.first->calls.size(), first + 1);
        EXPECT_EQ(t.first->calls.back(), "abort");
        ASSERT_EQ(t.second->calls.size(), second + 1);
        EXPECT_EQ(t.second->calls.back(), "abort");

        loop().sleep(400);
        EXPECT_EQ(t.first->calls.size(), first + 1) << "nothing is delivered after the abort";
        EXPECT_EQ(t.second->calls.size(), second + 1) << "nothing is delivered after the abort";
        EXPECT_FALSE(t.comm->HasPendingRequests());
    }
}

// A second connect while the channel's first is on the wire (within one wire delay) waits for it:
// the first stays the request on the wire, and each caller is answered exactly once.
TEST(AbortWithTwoCallers, TwoConnectsWithinOneWireDelayAreEachAnsweredOnce) {
    TwoCallers two;
    EXPECT_TRUE(two.comm->Connect(two.forwarder, two.first, "C1", HARTComm::HartProtocolId, connectRequest()));
    EXPECT_TRUE(two.comm->Connect(two.forwarder, two.second, "C2", HARTComm::HartProtocolId, connectRequest()));
    loop().sleep(1000);
    EXPECT_EQ(two.first->calls, std::vector<std::string>{"connect"});
    EXPECT_EQ(two.second->calls, std::vector<std::string>{"connect"});
    EXPECT_FALSE(two.first->reference.empty());
    EXPECT_FALSE(two.second->reference.empty());
    EXPECT_NE(two.first->reference, two.second->reference);
    EXPECT_EQ(two.comm->State(), plinth::dtmOnline);
    EXPECT_FALSE(two.comm->HasPendingRequests());
}

// Two callers' transactions within one wire delay: the second waits for the wire, and each caller
// is answered exactly once, in turn; nothing stays pending.
TEST(AbortWithTwoCallers, TwoTransactionsWithinOneWireDelayAreEachAnsweredOnce) {
    for (const int64_t delay : {int64_t{0}, int64_t{50}}) {
        SCOPED_TRACE("wire delay " + std::to_string(delay) + " ms");
        TwoCallers two(delay);
        two.connectBoth();
        two.clearCalls();
        EXPECT_TRUE(two.send(two.first, "T1"));
        EXPECT_TRUE(two.send(two.second, "T2"));
        EXPECT_TRUE(two.comm->HasPendingRequests());
        loop().sleep(1000);
        EXPECT_EQ(two.first->calls, std::vector<std::string>{"transaction"});
        EXPECT_EQ(two.second->calls, std::vector<std::string>{"transaction"});
        EXPECT_EQ(two.forwarder->transactionAnswers, 2) << "both went over the wire";
        EXPECT_FALSE(two.comm->HasPendingRequests());
        EXPECT_EQ(two.comm->State(), plinth::dtmOnline);
    }
}

// While a caller's transaction is on the wire, a connect or disconnect of another caller is
// answered without the wire and leaves the transaction its answer; the last caller's disconnect
// goes to the wire after it, also when the transaction's caller has left meanwhile. Every request
// is answered once.
TEST(AbortWithTwoCallers, AConnectOrDisconnectNeverTakesThePlaceOfATransactionOnTheWire) {
    struct Case {
        const char* name;
        bool secondConnected;
        std::function<void(TwoCallers&)> during;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {
        {"another caller's connect", false,
         [](TwoCallers& t) {
             EXPECT_TRUE(t.comm->Connect(t.forwarder, t.second, "C2", HARTComm::HartProtocolId, connectRequest()));
         },
         {"transaction"}, {"connect"}},
        {"another caller's disconnect", true,
         [](TwoCallers& t) { EXPECT_TRUE(t.comm->Disconnect(t.second->reference, t.second, "D2")); },
         {"transaction"}, {"disconnect"}},
        {"the transaction's caller leaves, then the last caller", true,
         [](TwoCallers& t) {
             EXPECT_TRUE(t.comm->Disconnect(t.first->reference, t.first, "D1"));
             EXPECT_TRUE(t.comm->Disconnect(t.second->reference, t.second, "D2"));
         },
         {"disconnect", "transaction"}, {"disconnect"}},
    };
    for (const int64_t delay : {int64_t{0}, int64_t{50}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", wire delay " + std::to_string(delay) + " ms");
            TwoCallers two(delay);
            two.connect(two.first, "C1");
            if (c.secondConnected)
                two.connect(two.second, "C2");
            two.clearCalls();
            EXPECT_TRUE(two.send(two.first, "T1"));
            c.during(two);
            loop().sleep(1000);
            EXPECT_EQ(two.first->calls, c.first);
            EXPECT_EQ(two.second->calls, c.second);
            EXPECT_EQ(two.forwarder->transactionAnswers, 1);
            EXPECT_FALSE(two.comm->HasPendingRequests());
        }
    }
}

// A transaction that waits for the wire when the channel is aborted hears of the abort, once.
TEST(AbortWithTwoCallers, ATransactionWaitingForTheWireHearsOfTheAbort) {
    {
        TwoCallers two(50);
        two.connectBoth();
        two.clearCalls();
        EXPECT_TRUE(two.send(two.first, "T1"));
        EXPECT_TRUE(two.send(two.second, "T2"));
        two.comm->Abort();
        loop().sleep(1000);
        EXPECT_EQ(two.first->calls, std::vector<std::string>{"abort"});
        EXPECT_EQ(two.second->calls, std::vector<std::string>{"abort"});
        EXPECT_FALSE(two.comm->HasPendingRequests());
    }
}

// The frame releases the communication when the channel connection has ended but an answer still
// waits for its delivery: nothing more comes from the channel, so the release does not wait for
// it. The caller hears of the abort once, the frame is told the communication is prepared, and
// the release goes through.
TEST(AbortWithTwoCallers, AReleaseAfterTheConnectionEndedGoesThroughWithAnAnswerStillWaiting) {
    struct Case {
        const char* name;
        std::function<void(TwoCallers&)> arrange;
    };
    const std::vector<Case> cases = {
        {"the disconnect answer waiting",
         [](TwoCallers& t) { ASSERT_TRUE(t.comm->Disconnect(t.first->reference, t.first, "D1")); }},
        {"the error answer of a transaction refused while going offline waiting",
         [](TwoCallers& t) {
             ASSERT_TRUE(t.comm->Disconnect(t.first->reference, t.first, "D1"));
             ASSERT_FALSE(t.send(t.first, "T1"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoCallers t;
        t.connect(t.first, "C1");
        t.first->calls.clear();
        c.arrange(t);
        loop().doEvents(); // the channel answers; the delivery is still to come
        ASSERT_EQ(t.comm->State(), plinth::dtmCommunicationSet);
        ASSERT_TRUE(t.comm->HasPendingRequests());

        EXPECT_TRUE(t.kernel->PrepareToReleaseCommunication());
        loop().sleep(400);
        EXPECT_EQ(t.comm->State(), plinth::dtmCommunicationZombie);
        EXPECT_EQ(std::count(t.container->notices.begin(), t.container->notices.end(),
                             "OnPreparedToReleaseCommunication(TAG-1)"),
                  1);
        EXPECT_EQ(t.first->calls, std::vector<std::string>{"abort"});
        EXPECT_FALSE(t.comm->HasPendingRequests());
        EXPECT_TRUE(t.kernel->ReleaseCommunication());
        EXPECT_EQ(t.comm->State(), plinth::dtmNoCommunication);
    }
}

// A caller that hears of the abort releases the communication inside it, and again inside the
// notice that the first release is prepared, while the abort still runs: each release gets a
// notice of its own. The second used to be taken for one whose notice was on its way, and got
// none; a frame waiting for it waited in vain.
TEST(AbortWithTwoCallers, AReleaseAskedInsideTheNoticeOfOneAskedInsideTheAbortGetsItsOwn) {
    struct Releasing : Caller {
        void OnAbort(const std::string& reference) override {
            Caller::OnAbort(reference);
            if (inside)
                std::exchange(inside, nullptr)();
        }
        std::function<void()> inside;
    };
    TwoCallers t;
    const auto releasing = std::make_shared<Releasing>();
    t.first = releasing;
    t.connect(t.first, "C1");
    const auto told = [&] {
        return std::count(t.container->notices.begin(), t.container->notices.end(),
                          "OnPreparedToReleaseCommunication(TAG-1)");
    };
    releasing->inside = [&] {
        EXPECT_TRUE(t.kernel->PrepareToReleaseCommunication());
        ASSERT_TRUE(loop().waitUntil([&] { return told() == 1; }, 1000));
        EXPECT_TRUE(t.kernel->PrepareToReleaseCommunication());
        EXPECT_TRUE(loop().waitUntil([&] { return told() == 2; }, 1000)) << "the second release's own notice";
    };
    ASSERT_TRUE(t.send(t.first, "T1"));
    t.comm->Abort();
    loop().sleep(1000);
    EXPECT_EQ(told(), 2) << "one each, no more";
    EXPECT_EQ(t.comm->State(), plinth::dtmCommunicationZombie);
    EXPECT_TRUE(t.kernel->ReleaseCommunication());
}

} // namespace
} // namespace PandevComm

namespace PandevComm {
namespace {

// A caller that leaves while its transaction still waits for the wire gives it up: the
// transaction hears of the abort before the caller hears its disconnect answer, and nothing goes
// to the device on its behalf; the other caller's transaction is answered as ever.
TEST(AbortWithTwoCallers, ACallerThatLeavesGivesUpItsTransactionWaitingForTheWire) {
    struct Case {
        const char* name;
        bool firstLeftBefore;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {
        {"another caller stays", false, {"transaction"}, {"abort", "disconnect"}},
        {"it is the last caller", true, {"disconnect", "transaction"}, {"abort", "disconnect"}},
    };
    for (const int64_t delay : {int64_t{0}, int64_t{50}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", wire delay " + std::to_string(delay) + " ms");
            TwoCallers two(delay);
            two.connectBoth();
            two.clearCalls();
            EXPECT_TRUE(two.send(two.first, "T1"));
            EXPECT_TRUE(two.send(two.second, "T2"));
            if (c.firstLeftBefore) {
                EXPECT_TRUE(two.comm->Disconnect(two.first->reference, two.first, "D1"));
            }
            EXPECT_TRUE(two.comm->Disconnect(two.second->reference, two.second, "D2"));
            loop().sleep(1000);
            EXPECT_EQ(two.first->calls, c.first);
            EXPECT_EQ(two.second->calls, c.second);
            EXPECT_EQ(two.forwarder->transactionAnswers, 1) << "only the first caller's transaction went out";
            EXPECT_EQ(std::count_if(two.channel->record().begin(), two.channel->record().end(),
                                    [](const ParentChannel::Record& r) {
                                        return r.kind == Request::Transaction && !r.isAnswer;
                                    }),
                      1);
            EXPECT_FALSE(two.comm->HasPendingRequests());
        }
    }
}

} // namespace
} // namespace PandevComm
