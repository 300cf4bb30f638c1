// Building the upload queue (CommandSequencer.BuildUploadCommands) of a device type whose
// parameters all belong to the data set, for device types of 30 and 700 commands: about 10x the
// requests. Counters: requests queued, and, for the larger type, the time ratio to the smaller
// one measured in turns in the same run. Goal: 10x the requests cost at most 12x the time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "PandevComm/Registration.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ParameterManager.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"

namespace {

using namespace PandevDtm;

constexpr long kFileLanguage = 1033;

// The project folder of the DTM being opened.
std::filesystem::path currentProject;

struct ProjectFunctionManager : FunctionManager {
    std::string ProjectRelatedPath() override { return currentProject.string(); }
};

// A DTM of a device type of that many commands (two parameters a command, each in the answers of several, all persistent).
struct Dtm {
    explicit Dtm(int commands)
    {
        bench::switchTraceOff(folder.path());
        auto root = bench::definitions(commands, commands * 2);
        for (const auto& parameter : *root->CmdParameter()) {
            parameter->persistent(true);
        }
        PandevCommand::CXMLLoad writer;
        writer.Generate((folder.path() / "38_201_5_1033_cmd.xml").string(), root);
        currentProject = folder.path();
        main = Main::Create();
        main->Environment("TAG", {});
        main->InitNew("");
        main->DtmKernel()->ResourceServer()->SetLanguageId(kFileLanguage);
        int32_t manufacturer = 38;
        int32_t type = 201;
        parameters()->GenericCommandManager()->SetDeviceType(manufacturer, type, "5.1");
    }
    ~Dtm() { main->PrepareToRelease(); }

    std::shared_ptr<ParameterManager> parameters() const
    {
        return std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    // The number of requests queued.
    long buildQueue() const
    {
        const auto sequencer = parameters()->CommandSequencer();
        sequencer->FlushAllRequests();
        sequencer->BuildUploadCommands("REF");
        return sequencer->Requests()->Count();
    }

    os::testing::TempFolder folder;
    std::shared_ptr<Main> main;
};

// The classes a DTM creates, registered before the first DTM is made.
bool registered()
{
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    registry.add(FunctionManager::ProgId, FunctionManager::ClassId,
                 [] { return std::make_shared<ProjectFunctionManager>(); });
    return true;
}

struct Dtms {
    bool ready = registered();
    Dtm small{30};
    Dtm large{700};
};

bench::ProgramObject<Dtms> dtms;

void UploadQueue(benchmark::State& state)
{
    const Dtm& dtm = state.range(0) <= 30 ? dtms.get().small : dtms.get().large;
    long requests = 0;
    for (auto _ : state) {
        requests = dtm.buildQueue();
    }
    state.counters["requests"] = static_cast<double>(requests);
    if (&dtm == &dtms.get().large) {
        const Dtm& small = dtms.get().small;
        state.counters["requests_to_small"] = static_cast<double>(requests) / static_cast<double>(small.buildQueue());
        state.counters["time_to_small"] = bench::ratioToBaseline([&] { dtm.buildQueue(); }, [&] { small.buildQueue(); }, 10, 0.5);
    }
}
BENCHMARK(UploadQueue)->Arg(30)->Arg(700)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { dtms.end(); });
}
