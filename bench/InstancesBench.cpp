// What one more DTM instance costs in a project of many: 1, 10, 100 and 1,000 instances created
// through the stand-in frame in one process, each of one device type with 300 commands and 1,000
// parameters (a generated definition file in the project), and the same for a bare DTM (the
// default definitions). Before the counted instances one instance is opened alone: its figures,
// printed beside, are the baseline of the same run.
// Rows: typed at creation; created with the first type offered and typed afterwards, as a connect
// types it (TypedAfterCreation); created with no type at all (InitNew with an empty device type,
// as a frame may call it; the stand-in frame always names one, so these instances are made
// beside it, in its project) and typed afterwards (TypedAfterEmptyInitNew); typed at creation with every variable of both lists made
// (EveryVariableMade); typed at creation and uploaded once from a simulated device of that type,
// each instance in front of a channel and device of its own (Uploaded). The channels and devices
// are measured alone afterwards, as many of them taking the first instance's requests, and their
// growth and time are taken off the instances'; opened from the data set the frame stored for the
// tag after such an upload (OpenedFromDataSet); opened so and the parameter list page (function
// 112) opened on it and released again, as a user looks at the list of each device once
// (OpenedWithListPage).
// Counters per instance beyond that first one:
//   rss_kb       growth of the whole process's resident memory
//   heap_kb      growth of the bytes allocated and not freed
//   create_ms    CPU time of OpenDtm (the process's: a machine busy with other work slows it less)
//   first_*      the same figures of the first instance alone
//   free_chunks  the allocator's free chunks with every instance open: holes that later
//                allocations search through (the create time grows with them)
// Goals at 1,000 instances: the device type under 300 KB and 5 ms per instance (every variable
// made, and the list page opened, too), a bare DTM under 100 KB and 2 ms.
#include "HeapInUse.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "PandevControls/ListControl/ListControl.h"
#include "ui/FlexGrid.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/PlinthDtmMain.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmInformation.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmInformation.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/Registration.h"

namespace {

constexpr int kCommands = 300;
constexpr int kParameters = 1000;
constexpr int32_t kManufacturer = 38;
constexpr int32_t kDeviceType = 201;

double freeChunks()
{
    return static_cast<double>(mallinfo2().ordblks);
}

double rssBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double nowMs()
{
    return bench::cpuSeconds() * 1000.0;
}

// The generated definitions as a device type's file: with the identity the frame offers.
void writeDeviceTypeFile(const std::filesystem::path& folder)
{
    auto root = bench::definitions(kCommands, kParameters);
    auto type = std::make_shared<fdt::DtmDeviceType>();
    type->setManufacturerId(kManufacturer);
    type->setDeviceTypeId(kDeviceType);
    type->setName("Bench device");
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Bench device");
    version->setVersion("5.1");
    version->setVendor("Bench");
    type->setVersionInformation(version);
    root->DtmDeviceType(type);
    std::filesystem::create_directories(folder);
    PandevCommand::CXMLLoad writer;
    writer.Generate((folder / "38_201_5_9_cmd.xml").string(), root);
}

// A frame over a project folder of its own; with the device type's file when typed.
struct Project {
    os::testing::TempFolder folder;
    std::ostringstream out;
    std::shared_ptr<frame::FdtFrame> host;
    std::string deviceType;
    // The first type the DTM offers that is not the generated one.
    std::string firstType;

    explicit Project(bool typed)
    {
        bench::switchTraceOff(folder.path());
        if (typed)
            writeDeviceTypeFile(folder.path() / "project" / "DTM" / "HART");
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, out);
        if (typed)
            deviceType = typeOffered();
    }

    // The device type document of the generated type, as the DTM's information offers it.
    std::string typeOffered()
    {
        const auto dtm = host->OpenDtm(PandevDtm::Main::ProgId, "PROBE");
        std::string text;
        std::shared_ptr<fdt::DtmInformation> information;
        if (fdt::DtmInformationConverter().Read(
                std::dynamic_pointer_cast<fdt::IDtmInformation>(dtm)->GetInformation(""), information)) {
            for (const auto& container : *information->DeviceTypeContainers()) {
                for (const auto& type : *container->DeviceTypes()) {
                    const bool generated =
                        type->manufacturerId() == kManufacturer && type->deviceTypeId() == kDeviceType;
                    if (!generated && !firstType.empty())
                        continue;
                    auto document = std::make_shared<fdt::DeviceTypeDocument>();
                    document->setDtmDeviceType(type);
                    fdt::DeviceTypeConverter().Write(document, generated ? text : firstType);
                }
            }
        }
        host->CloseDtm("PROBE", false);
        return text;
    }

    void open(const std::string& tag) { host->OpenDtm(PandevDtm::Main::ProgId, tag, deviceType); }

    // Typed at creation, then uploaded once from a device of the type, through a channel of its
    // own. The first channel's requests are kept for the channels measured alone.
    void openUploaded(const std::string& tag)
    {
        open(tag);
        const auto channel = host->SetDeviceCommunication(tag, std::make_shared<frame::SimulatedHartDevice>(device()));
        out.str({});
        if (!channel || host->UploadDataSet(tag) != std::optional<bool>(true)) {
            if (++failedUploads == 1)
                firstFailure = tag + ": " + out.str();
            return;
        }
        if (!requests.empty())
            return;
        for (const auto& entry : channel->record()) {
            if (!entry.isAnswer)
                requests.push_back(entry);
        }
    }

    // Uploaded once and closed with its data set stored, so that the tag opens from it next.
    void storeUploaded(const std::string& tag)
    {
        openUploaded(tag);
        host->CloseDtm(tag, true);
    }

    // A channel and device of their own that take the first upload's requests, held until
    // closeChannels.
    void openChannelAlone(const std::string&)
    {
        auto channel = std::make_shared<frame::ParentChannel>(std::make_shared<frame::SimulatedHartDevice>(device()));
        for (const auto& request : requests) {
            switch (request.kind) {
            case frame::ParentChannel::Request::Connect:
                channel->ConnectRequest(answers, request.invokeId, frame::ParentChannel::kHartProtocolId, request.text);
                break;
            case frame::ParentChannel::Request::Transaction:
                channel->TransactionRequest(request.invokeId, request.text);
                break;
            case frame::ParentChannel::Request::Disconnect:
                channel->DisconnectRequest(request.invokeId, request.text);
                break;
            case frame::ParentChannel::Request::Abort:
                channel->AbortRequest(request.text);
                break;
            }
            bench::manualLoop().doEvents();
        }
        channels.push_back(std::move(channel));
    }
    void closeChannels() { channels.clear(); }

    // A HART 7 device of the generated type; its expanded device type begins with the maker's byte.
    static frame::SimulatedHartProfile device()
    {
        frame::SimulatedHartProfile profile;
        profile.manufacturerId = kManufacturer;
        profile.expandedDeviceType = static_cast<uint16_t>((kManufacturer << 8) | kDeviceType);
        return profile;
    }

    // Takes the channels' answers without reading them.
    struct Answers : fdt::IFdtCommunicationEvents {
        void OnConnectResponse(const std::string&, const std::string&) override {}
        void OnDisconnectResponse(const std::string&, const std::string&) override {}
        void OnTransactionResponse(const std::string&, const std::string&) override {}
        void OnAbort(const std::string&) override {}
    };
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    std::vector<frame::ParentChannel::Record> requests;
    std::vector<std::shared_ptr<frame::ParentChannel>> channels;
    long failedUploads = 0;
    std::string firstFailure;

    // The instances made beside the frame, by tag.
    std::map<std::string, std::shared_ptr<com::Object>> unframed;

    std::shared_ptr<com::Object> dtmOf(const std::string& tag) const
    {
        const auto found = unframed.find(tag);
        return found != unframed.end() ? found->second : host->Dtm(tag);
    }

    void close(const std::string& tag)
    {
        const auto found = unframed.find(tag);
        if (found == unframed.end()) {
            host->CloseDtm(tag, false);
            return;
        }
        std::dynamic_pointer_cast<fdt::IDtm>(found->second)->PrepareToRelease();
        unframed.erase(found);
        bench::manualLoop().doEvents();
    }

    std::shared_ptr<PandevDtm::ParameterManager> parametersOf(const std::string& tag) const
    {
        const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(dtmOf(tag));
        return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    }

    // Created with the first type the DTM offers, then typed as a connect types it when it meets
    // a device of a type the instance does not have yet.
    void openThenType(const std::string& tag)
    {
        host->OpenDtm(PandevDtm::Main::ProgId, tag, firstType);
        int32_t manufacturer = kManufacturer;
        int32_t type = kDeviceType;
        parametersOf(tag)->GenericCommandManager()->SetDeviceType(manufacturer, type, "5.1");
    }

    // Created with no device type, its new data set written before any definitions are loaded,
    // then typed as a connect types it; the steps the frame takes at creation, InitNew given "".
    void openEmptyThenType(const std::string& tag)
    {
        const auto object = com::ClassRegistry::instance().create(PandevDtm::Main::ProgId);
        unframed.emplace(tag, object);
        // An instance that refuses a step is left untyped: the row then names the commands it took.
        const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
        if (!dtm->Environment(tag, host) || !dtm->InitNew("") || !dtm->Config(frame::UserInformation{}.document()))
            return;
        int32_t manufacturer = kManufacturer;
        int32_t type = kDeviceType;
        parametersOf(tag)->GenericCommandManager()->SetDeviceType(manufacturer, type, "5.1");
    }

    // Typed at creation, with every variable of both lists made.
    void openAllMade(const std::string& tag)
    {
        open(tag);
        const auto parameters = parametersOf(tag);
        parameters->ParameterListManager()->variables();
        parameters->OnlineParameterListManager()->variables();
    }

    // Opened, then its parameter list page opened and released; a page that does not fill its
    // rows fails the row.
    void openWithListPage(const std::string& tag)
    {
        open(tag);
        const auto page = PandevControls::ListControl::create();
        const bool opened = page->Init(tag, "", dtmOf(tag)) && page->VariableTable->rows() > kParameters / 2;
        page->PrepareToRelease();
        if (!opened && ++failedPages == 1)
            firstFailure = tag + ": the parameter list page did not open. " + out.str();
    }
    long failedPages = 0;

    // The commands the DTM of the tag took from its definitions.
    long commandsOf(const std::string& tag) const
    {
        const auto commands = parametersOf(tag)->GenericCommandManager()->Commands();
        return commands ? commands->HARTCommand()->Count() : 0;
    }
};

// The classes the frame creates, registered before any project opens a DTM.
bool registered()
{
    bench::manualLoop();
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    return true;
}

struct Projects {
    bool ready = registered();
    Project typed{true};
    Project bare{false};
};

bench::ProgramObject<Projects> projects;

struct Growth {
    double rss = 0;
    double heap = 0;
    double ms = 0;
};

// How an instance is made ready.
using Road = void (Project::*)(const std::string& tag);

Growth openInstances(Project& project, Road road, const std::string& prefix, int count)
{
    const double rss = rssBytes();
    const double heap = bench::heapBytes();
    const double start = nowMs();
    for (int i = 0; i < count; ++i)
        (project.*road)(prefix + std::to_string(i));
    return {rssBytes() - rss, bench::heapBytes() - heap, nowMs() - start};
}

void closeInstances(Project& project, const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        project.close(prefix + std::to_string(i));
}

// alone, when given, makes what each instance had beside it, measured on its own and taken off;
// before, when given, readies each tag beforehand, untimed.
void measure(benchmark::State& state, Project& project, Road road = &Project::open, Road alone = nullptr,
             Road before = nullptr)
{
    const int count = static_cast<int>(state.range(0));
    // Tags of this run alone: an upload has the frame store the instance's data set, and an
    // instance of a stored tag would open from it.
    static int runs = 0;
    const std::string run = std::to_string(++runs);
    const std::string firstPrefix = "FIRST" + run + "-";
    const std::string prefix = "I" + run + "-";
    for (auto _ : state) {
        if (before) {
            openInstances(project, before, firstPrefix, 1);
            openInstances(project, before, prefix, count);
        }
        Growth first = openInstances(project, road, firstPrefix, 1);
        const long commands = project.commandsOf(firstPrefix + "0");
        if (project.deviceType.empty() == (commands >= kCommands)) {
            state.SkipWithError(("the DTM took " + std::to_string(commands) + " commands").c_str());
            closeInstances(project, firstPrefix, 1);
            return;
        }
        Growth more = openInstances(project, road, prefix, count);
        const double holes = freeChunks();
        closeInstances(project, prefix, count);
        closeInstances(project, firstPrefix, 1);
        if (project.failedPages > 0) {
            state.SkipWithError((std::to_string(project.failedPages) + " pages did not open; " + project.firstFailure)
                                    .c_str());
            project.failedPages = 0;
            return;
        }
        if (project.failedUploads > 0) {
            state.SkipWithError((std::to_string(project.failedUploads) + " uploads did not succeed; " +
                                 project.firstFailure)
                                    .c_str());
            project.failedUploads = 0;
            return;
        }
        if (alone) {
            const Growth firstAlone = openInstances(project, alone, "", 1);
            const Growth moreAlone = openInstances(project, alone, "", count);
            project.closeChannels();
            first = {first.rss - firstAlone.rss, first.heap - firstAlone.heap, first.ms - firstAlone.ms};
            more = {more.rss - moreAlone.rss, more.heap - moreAlone.heap, more.ms - moreAlone.ms};
            state.counters["alone_heap_kb"] = moreAlone.heap / count / 1024.0;
            state.counters["alone_ms"] = moreAlone.ms / count;
        }
        constexpr double kKb = 1024.0;
        state.counters["rss_kb"] = more.rss / count / kKb;
        state.counters["heap_kb"] = more.heap / count / kKb;
        state.counters["create_ms"] = more.ms / count;
        state.counters["first_rss_kb"] = first.rss / kKb;
        state.counters["first_heap_kb"] = first.heap / kKb;
        state.counters["first_create_ms"] = first.ms;
        state.counters["free_chunks"] = holes;
    }
}

// The bare DTMs first: the memory the typed ones free afterwards would hide their growth.
void BareInstances(benchmark::State& state) { measure(state, projects.get().bare); }
BENCHMARK(BareInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void DeviceTypeInstances(benchmark::State& state) { measure(state, projects.get().typed); }
BENCHMARK(DeviceTypeInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void TypedAfterCreationInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::openThenType);
}
BENCHMARK(TypedAfterCreationInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void TypedAfterEmptyInitNewInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::openEmptyThenType);
}
BENCHMARK(TypedAfterEmptyInitNewInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void EveryVariableMadeInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::openAllMade);
}
BENCHMARK(EveryVariableMadeInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void UploadedInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::openUploaded, &Project::openChannelAlone);
}
BENCHMARK(UploadedInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opened from the data set the frame stored for the tag, as a project that is opened again.
void OpenedFromDataSetInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::open, nullptr, &Project::storeUploaded);
}
BENCHMARK(OpenedFromDataSetInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opened from the stored data set, and its parameter list page opened and released.
void OpenedWithListPageInstances(benchmark::State& state)
{
    measure(state, projects.get().typed, &Project::openWithListPage, nullptr, &Project::storeUploaded);
}
BENCHMARK(OpenedWithListPageInstances)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { projects.end(); });
}
