// The cost of one transaction through the communication object: the caller's command 3 request
// to the stand-in parent channel over the simulated device (no wire delay), the channel's answer
// back, and its delivery to the caller, beside a baseline measured in the same run:
//   ChannelAlone         the same request document straight to the channel and its answer
//   HARTCommTransaction  Transaction, the channel's answer, the delivery to the caller
// The loop runs on a manual clock, so the 1 ms wait before each delivery costs no time; what is
// timed is the work. The ratio to the channel alone is reported as a counter. Goal: under 0.5 ms
// of CPU time for each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "ManualLoop.h"
#include "PandevComm/HARTComm.h"
#include "ProgramObject.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/MessageLoop.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "xml/SchemaCache.h"

namespace {

constexpr int kBatch = 20;
constexpr const char* kTag = "BENCH-1";

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    fdt::HARTCommXml().GenerateXML(text, document);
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
        fdt::HARTCommDocument::TransactionRequest{reference, 3, fdt::HARTCommDocument::Bytes{}};
    return written(document);
}

std::string referenceOf(const std::string& connectAnswer) {
    fdt::HARTCommDocument document;
    fdt::HARTCommXml().LoadXML(connectAnswer, document);
    return document.connectResponse ? document.connectResponse->communicationReference : std::string();
}

// Counts the answers; keeps the last one.
struct Receiver : fdt::IFdtCommunicationEvents {
    std::weak_ptr<PandevComm::HARTComm> comm;
    long answers = 0;
    std::string last;

    void note(const std::string& text) {
        ++answers;
        last = text;
    }
    // As the channel's events, handed on to the communication object when there is one (as
    // Main does), otherwise taken here.
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        if (auto c = comm.lock())
            return c->OnConnectResponse(invokeId, response);
        note(response);
    }
    void OnDisconnectResponse(const std::string&, const std::string& response) override { note(response); }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        if (auto c = comm.lock())
            return c->OnTransactionResponse(invokeId, response);
        note(response);
    }
    void OnAbort(const std::string&) override {}
};

// The caller's side of the communication object, apart from the channel's events.
struct Caller : plinth::IBaseCommunicationCallback {
    long answers = 0;
    std::string last;
    void OnConnectResponse(const std::string&, const std::string& response) override { note(response); }
    void OnDisconnectResponse(const std::string&, const std::string& response) override { note(response); }
    void OnTransactionResponse(const std::string&, const std::string& response) override { note(response); }
    void OnAbort(const std::string&) override {}
    void note(const std::string& text) {
        ++answers;
        last = text;
    }
};

os::MessageLoop& loop() {
    return bench::manualLoop();
}

// A channel of its own, connected, and its reference.
struct ChannelAlone {
    std::shared_ptr<frame::ParentChannel> channel =
        std::make_shared<frame::ParentChannel>(std::make_shared<frame::SimulatedHartDevice>());
    std::shared_ptr<Receiver> events = std::make_shared<Receiver>();
    std::string request;

    ChannelAlone() {
        channel->ConnectRequest(events, "C", PandevComm::HARTComm::HartProtocolId, connectRequest());
        loop().doEvents();
        request = transactionRequest(channel->communicationReference());
    }
    bool transaction() {
        const long before = events->answers;
        channel->TransactionRequest("T", request);
        loop().doEvents();
        return events->answers == before + 1;
    }
};

// The communication object in front of a channel of its own, the caller connected through it.
struct Communication {
    std::shared_ptr<frame::ParentChannel> channel =
        std::make_shared<frame::ParentChannel>(std::make_shared<frame::SimulatedHartDevice>());
    std::shared_ptr<PandevComm::HARTComm> comm = std::make_shared<PandevComm::HARTComm>();
    std::shared_ptr<Receiver> events = std::make_shared<Receiver>();
    std::shared_ptr<Caller> caller = std::make_shared<Caller>();
    std::string reference;
    std::string request;

    Communication() {
        events->comm = comm;
        // The kernel hands over its schema cache: schemas are compiled once.
        comm->Initialize(kTag, std::make_shared<xml::SchemaCache>(), nullptr, {});
        comm->InitializeCommunication(channel, {});
        comm->Connect(events, caller, "C", PandevComm::HARTComm::HartProtocolId, connectRequest());
        loop().sleep(2);
        reference = referenceOf(caller->last);
        request = transactionRequest(reference);
    }
    bool transaction() {
        const long before = caller->answers;
        comm->Transaction(reference, caller, "T", request);
        loop().sleep(1);
        return caller->answers == before + 1;
    }
};

// Made on first use and ended by main, before the thread's loop goes.
// Made on first use and ended by main, before the thread's loop goes.
bench::ProgramObject<ChannelAlone> channelHolder;
bench::ProgramObject<Communication> communicationHolder;

ChannelAlone& channelAlone() {
    return channelHolder.get();
}

Communication& communication() {
    return communicationHolder.get();
}

void ChannelAloneTransaction(benchmark::State& state) {
    if (!channelAlone().transaction()) {
        state.SkipWithError("the channel does not answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(channelAlone().transaction());
}
BENCHMARK(ChannelAloneTransaction)->Unit(benchmark::kMicrosecond);

void HARTCommTransaction(benchmark::State& state) {
    if (communication().reference.empty() || !communication().transaction() ||
        communication().caller->last.find("TransactionResponse") == std::string::npos) {
        state.SkipWithError("the caller gets no transaction answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(communication().transaction());
    state.counters["ratio_to_channel"] = bench::ratioOfBatches([] { return communication().transaction(); },
                                                               [] { return channelAlone().transaction(); }, kBatch);
}
BENCHMARK(HARTCommTransaction)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        communicationHolder.end();
        channelHolder.end();
    });
}
