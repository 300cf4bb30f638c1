// What the DTM costs per transaction of a full upload: the frame's UploadRequest to the DTM
// hosted in front of the stand-in parent channel and the simulated HART 7 device (no wire
// delay), until the DTM reports the upload finished, beside a baseline measured in the same run:
//   ChannelAloneUpload   the upload's 11 transactions straight to a channel and its device, the
//                        request documents made beforehand, the answers taken without evaluation
//   ChannelAloneUploadFieldDevice  the same in front of the HART 7 field device profile
//   DtmUpload            the whole upload through the DTM: 11 transactions packed, sent,
//                        evaluated into the data set, the upload's end reported (the DTM stays
//                        connected after the first run, as it does without AlwaysDisconnect)
//   DtmUploadFieldDevice the same in front of the HART 7 field device profile
// The loop runs on a manual clock, so the DTM's waits cost no time; what is timed is the work.
// Each DTM upload is set beside the channel and device of its own profile alone.
// Counters, in seconds: CPU per transaction of each, and, from rounds of both taken in turns, the
// baseline's and the DTM's share per transaction (the upload's CPU less the baseline's, over 11),
// the DTM's share over the baseline (share_to_baseline: what the DTM adds to each transaction,
// against what the channel and device cost) and the whole upload over the baseline
// (ratio_to_baseline). Goal: a share under 0.5 ms per transaction and at most 2x the baseline.
// The device's message is changed before each upload (as a hand-held would change it between two
// uploads), so that every upload changes the data set and ends in the frame storing it: the time
// of day the device's clock gives changes no value the data set keeps. save_per_upload is that
// save alone (scaled to the baseline's speed in the upload's rounds), share_without_save_to_baseline
// the share less it, and store_per_upload the frame's part of that save: the bag the DTM wrote,
// stored as the instance's file (scaled likewise). Both are taken of a data set that changed since
// the file was written, as after an upload (the bags of two uploads, each with the other message,
// in turns): the frame writes nothing when its file already holds the bag.
// share_without_store is the DTM's share less that store alone, over the baseline: the DTM's own
// work, its part of the save included. The store is taken off as often as uploads end in one
// (stored_part, counted on a few untimed uploads, each of them changing the message as the timed
// ones do): an upload that leaves the data set as it was stores nothing. Goal: at most 2 (median of
// three repetitions).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "HostedDtm.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/FdtFrame.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "plinth/IPersistPropertyBag.h"
#include "plinth/PropertyBag.h"
#include "plinth/Registration.h"

namespace {

constexpr const char* kTag = "BENCH-1";
constexpr const char* kHartProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";
// The upload of the default definitions: commands 0, 3, 12, 13, 14, 15, 16, 20, 90, 512 (through
// command 31) and 38.
struct Transaction {
    uint16_t command;
    fdt::HARTCommDocument::Bytes data;
};
const std::vector<Transaction> kUpload = {{0, {}},  {3, {}},  {12, {}}, {13, {}}, {14, {}},         {15, {}},
                                          {16, {}}, {20, {}}, {90, {}}, {31, {0x02, 0x00}}, {38, {}}};
const double kTransactions = static_cast<double>(kUpload.size());

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    fdt::HARTCommXml().GenerateXML(text, document);
    return text;
}

os::MessageLoop& loop() {
    return bench::manualLoop();
}

// Counts the channel's answers without reading them.
struct Counter : fdt::IFdtCommunicationEvents {
    long answers = 0;
    void OnConnectResponse(const std::string&, const std::string&) override { ++answers; }
    void OnDisconnectResponse(const std::string&, const std::string&) override { ++answers; }
    void OnTransactionResponse(const std::string&, const std::string&) override { ++answers; }
    void OnAbort(const std::string&) override {}
};

// A channel and its device of their own, connected, with the upload's requests written.
struct ChannelAlone {
    std::shared_ptr<frame::ParentChannel> channel;
    std::shared_ptr<Counter> events = std::make_shared<Counter>();
    std::vector<std::string> requests;

    ChannelAlone() : ChannelAlone(frame::SimulatedHartProfile{}) {}
    explicit ChannelAlone(frame::SimulatedHartProfile profile)
        : channel(std::make_shared<frame::ParentChannel>(std::make_shared<frame::SimulatedHartDevice>(std::move(profile)))) {
        fdt::HARTCommDocument connect;
        connect.connectRequest = fdt::HARTCommDocument::ConnectRequest{fdt::HARTCommDocument::Address{0, "", 5}};
        channel->ConnectRequest(events, "C", kHartProtocolId, written(connect));
        loop().doEvents();
        for (const Transaction& transaction : kUpload) {
            fdt::HARTCommDocument request;
            request.transactionRequest = fdt::HARTCommDocument::TransactionRequest{channel->communicationReference(),
                                                                                  transaction.command, transaction.data};
            requests.push_back(written(request));
        }
    }
    bool upload() {
        const long before = events->answers;
        for (const std::string& request : requests) {
            channel->TransactionRequest("T", request);
            loop().doEvents();
        }
        return events->answers == before + static_cast<long>(requests.size());
    }
};

// The DTM as the frame hosts it, with the trace off, in front of a channel and device of its own.
struct FramedDtm {
    os::testing::TempFolder folder;
    std::ostringstream notices;
    std::shared_ptr<frame::FdtFrame> host;
    std::shared_ptr<frame::SimulatedHartDevice> device;
    long uploads = 0;

    FramedDtm() : FramedDtm(frame::SimulatedHartProfile{}) {}
    explicit FramedDtm(frame::SimulatedHartProfile profile) {
        // The device's clock runs on the loop's clock: made before the manual clock is set, it
        // would stand still.
        loop();
        bench::switchTraceOff(folder.path());
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, notices);
        host->OpenDtm(PandevDtm::Main::ProgId, kTag);
        device = std::make_shared<frame::SimulatedHartDevice>(std::move(profile));
        host->SetDeviceCommunication(kTag, device);
    }
    ~FramedDtm() { host->CloseDtm(kTag, false); }
    // An upload of a data set the device changed since the last one: its message.
    bool upload() {
        notices.str({});
        device->profile().message = ++uploads % 2 ? "CHANGED FOR UPLOAD A" : "CHANGED FOR UPLOAD B";
        return host->UploadDataSet(kTag).value_or(false);
    }
    // The bag the DTM writes at a save, and the frame storing it.
    plinth::PropertyBag bag() {
        plinth::PropertyBag written;
        std::dynamic_pointer_cast<plinth::IPersistPropertyBag>(host->Dtm(kTag))->WriteProperties(written);
        return written;
    }
    void store(const plinth::PropertyBag& written) { host->store().save(kTag, PandevDtm::Main::ProgId, written); }
    // The bags of the data set as two uploads in a row left it (each with the other message),
    // for the save and the store alone: the frame writes no file that already holds the bag it is
    // given, so each is stored in turns with the other, and every store writes the file, as the
    // store that ends an upload that changed the data set does.
    void takeTwoBags() {
        upload();
        bags[0] = bag();
        upload();
        bags[1] = bag();
    }
    // What ends each upload: the data set changed, so the DTM writes its bag and the frame stores
    // it (the other upload's bag every second time, which costs the same).
    void save() {
        const plinth::PropertyBag written = bag();
        store(++saves % 2 ? bags[0] : written);
    }
    // The frame's part of that save alone.
    void storeChanged() { store(bags[++saves % 2 ? 0 : 1]); }
    plinth::PropertyBag bags[2];
    long saves = 0;
    // The part of uploads that end in the frame storing the instance's file: the file's stamp
    // looked at around each of a few uploads, none of them timed.
    double storedPart(int uploads) {
        const auto file = host->store().fileOf(kTag);
        int stored = 0;
        for (int i = 0; i < uploads; ++i) {
            const auto before = os::fileStamp(file);
            upload();
            if (os::fileStamp(file) != before)
                ++stored;
        }
        return static_cast<double>(stored) / uploads;
    }
};

frame::SimulatedHartProfile fieldDeviceProfile() {
    return frame::SimulatedHartProfileFile::load(os::programFolder() + "/../Profiles/FieldDevice7.xml");
}

// The same in front of the HART 7 field device profile.
struct FramedFieldDtm : FramedDtm {
    FramedFieldDtm() : FramedDtm(fieldDeviceProfile()) {}
};
struct FieldChannelAlone : ChannelAlone {
    FieldChannelAlone() : ChannelAlone(fieldDeviceProfile()) {}
};

// Made on first use and ended by main, before the thread's loop goes.
bench::ProgramObject<ChannelAlone> channelHolder;
bench::ProgramObject<FieldChannelAlone> fieldChannelHolder;
bench::ProgramObject<FramedDtm> dtmHolder;
bench::ProgramObject<FramedFieldDtm> fieldHolder;

ChannelAlone& channelAlone() {
    return channelHolder.get();
}

FramedDtm& framedDtm() {
    return dtmHolder.get();
}

// CPU seconds per transaction of the rounds benchmark's own loop ran.
benchmark::Counter perTransaction() {
    return benchmark::Counter(kTransactions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void measureChannel(benchmark::State& state, ChannelAlone& alone) {
    if (!alone.upload()) {
        state.SkipWithError("the channel does not answer every request");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(alone.upload());
    state.counters["per_transaction"] = perTransaction();
}

void ChannelAloneUpload(benchmark::State& state) { measureChannel(state, channelAlone()); }
BENCHMARK(ChannelAloneUpload)->Unit(benchmark::kMicrosecond);

void ChannelAloneUploadFieldDevice(benchmark::State& state) { measureChannel(state, fieldChannelHolder.get()); }
BENCHMARK(ChannelAloneUploadFieldDevice)->Unit(benchmark::kMicrosecond);

// The upload through the DTM, with the baseline's rounds (the channel and device of the same
// profile alone) taken in turns with it. The baseline is made after the DTM's first uploads, as
// it always was: made before them, it leaves every later upload of the DTM ending in a save of
// its data set.
template <class Baseline>
void measureUpload(benchmark::State& state, FramedDtm& dtm, Baseline&& baseline) {
    if (!dtm.upload()) {
        state.SkipWithError(("the upload does not succeed: " + dtm.notices.str()).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(dtm.upload());
    state.counters["per_transaction"] = perTransaction();
    const bench::TurnTimes times = bench::timesInTurns([&] { benchmark::DoNotOptimize(dtm.upload()); },
                                                       [&] { benchmark::DoNotOptimize(baseline().upload()); }, 20, 0.5);
    const double perUpload = static_cast<double>(times.rounds) * kTransactions;
    state.counters["baseline_per_transaction"] = times.baselineSeconds / perUpload;
    state.counters["dtm_share_per_transaction"] = (times.measuredSeconds - times.baselineSeconds) / perUpload;
    state.counters["share_to_baseline"] = (times.measuredSeconds - times.baselineSeconds) / times.baselineSeconds;
    state.counters["ratio_to_baseline"] = times.measuredSeconds / times.baselineSeconds;
    // The share without the save that ends each upload: the save alone, in turns with the baseline.
    dtm.takeTwoBags();
    const bench::TurnTimes saves =
        bench::timesInTurns([&] { dtm.save(); }, [&] { benchmark::DoNotOptimize(baseline().upload()); }, 20, 0.5);
    const double savePerUpload = saves.measuredSeconds / saves.rounds * times.baselineSeconds / times.rounds /
                                 (saves.baselineSeconds / saves.rounds);
    state.counters["save_per_upload"] = savePerUpload;
    const bench::TurnTimes stores =
        bench::timesInTurns([&] { dtm.storeChanged(); }, [&] { benchmark::DoNotOptimize(baseline().upload()); }, 20, 0.5);
    const double storePerUpload = stores.measuredSeconds / stores.rounds * times.baselineSeconds / times.rounds /
                                  (stores.baselineSeconds / stores.rounds);
    state.counters["store_per_upload"] = storePerUpload;
    // Writing the instance's file is the frame's work, however durable the frame makes it; it is
    // taken off only as often as an upload ends in it (a data set unchanged is not stored).
    const double storedPart = dtm.storedPart(20);
    state.counters["stored_part"] = storedPart;
    state.counters["share_without_store"] =
        (times.measuredSeconds / times.rounds - storedPart * storePerUpload) / (times.baselineSeconds / times.rounds) - 1;
    state.counters["share_without_save_to_baseline"] =
        (times.measuredSeconds / times.rounds - savePerUpload) / (times.baselineSeconds / times.rounds) - 1;
}

void DtmUpload(benchmark::State& state) { measureUpload(state, framedDtm(), []() -> ChannelAlone& { return channelAlone(); }); }
BENCHMARK(DtmUpload)->Unit(benchmark::kMicrosecond);

void DtmUploadFieldDevice(benchmark::State& state) {
    measureUpload(state, fieldHolder.get(), []() -> ChannelAlone& { return fieldChannelHolder.get(); });
}
BENCHMARK(DtmUploadFieldDevice)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        fieldHolder.end();
        dtmHolder.end();
        fieldChannelHolder.end();
        channelHolder.end();
    });
}
