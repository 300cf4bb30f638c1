// Memory per DTM instance of one device type with 300 commands (a generated definition file),
// for 1, 10 and 100 instances in one process, each a whole DTM (Main, kernel, parameter manager)
// whose command definitions took the device type's file over the default definitions.
// Reported as benchmark counters, in KB, each beyond a DTM without command definitions:
//   Tree            the file's parsed object tree alone (the baseline, measured in the same run)
//   PerInstance     the growth of the N DTMs divided by N (the first one parses the file)
//   Unshared        each DTM after the first: what the instances do not share
//   Variables       of that, the offline variable list built from the definitions
//   Definitions     of that, the command definitions' own share (table, identity, references)
//   UnsharedToTree  Unshared / Tree
// Goal: Definitions under 300 KB, Unshared far below Tree.
#include "HeapInUse.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GeneratedDefinitions.h"
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/hart/CommandDefinitionFiles.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ParameterManager.h"
#include "os/Environment.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"
#include "xml/SchemaCache.h"

namespace {

using namespace PandevDtm;

constexpr int kCommands = 300;
constexpr int kParameters = 1000;
constexpr long kFileLanguage = 1033; // the generated file's name carries it

// The generated file in a project folder, and service entries that switch the trace off.
struct Files {
    Files() { bench::switchTraceOff(definitions.folder()); }
    bench::DefinitionFile definitions{kCommands, kParameters};
};

const Files& files()
{
    static const Files instance;
    return instance;
}

struct ProjectFunctionManager : FunctionManager {
    std::string ProjectRelatedPath() override { return files().definitions.folder().string(); }
};

void registerClasses()
{
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    registry.add(FunctionManager::ProgId, FunctionManager::ClassId,
                 [] { return std::make_shared<ProjectFunctionManager>(); });
}

std::shared_ptr<ParameterManager> parameters(const std::shared_ptr<Main>& main)
{
    return std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
}

// A DTM with its environment and a new data set; with definitions, of the generated device type.
std::shared_ptr<Main> openDtm(bool withDefinitions)
{
    auto main = Main::Create();
    main->Environment("TAG", {});
    main->InitNew("");
    if (withDefinitions) {
        main->DtmKernel()->ResourceServer()->SetLanguageId(kFileLanguage);
        int32_t manufacturer = 38;
        int32_t type = 201;
        parameters(main)->GenericCommandManager()->SetDeviceType(manufacturer, type, "5.1");
    }
    return main;
}

void closeAll(std::vector<std::shared_ptr<Main>>& dtms)
{
    for (const auto& main : dtms) {
        main->PrepareToRelease();
    }
    dtms.clear();
}

// Heap growth per DTM for count DTMs opened after a first one.
double growthPerDtm(int count, bool withDefinitions, std::vector<std::shared_ptr<Main>>& dtms)
{
    const double before = bench::heapBytes();
    for (int i = 0; i < count; ++i) {
        dtms.push_back(openDtm(withDefinitions));
    }
    return (bench::heapBytes() - before) / count;
}

// The parameter set the definitions build: the default parameters, extended by the device's.
std::shared_ptr<GenericCommandManager::CmdParameterCollection> parameterSet(
    std::initializer_list<std::shared_ptr<PandevCommand::CXML_FDT>> trees)
{
    auto parameters = std::make_shared<GenericCommandManager::CmdParameterCollection>();
    for (const auto& tree : trees) {
        for (const auto& parameter : *tree->CmdParameter()) {
            const std::string& name = parameter->ParameterName()->name();
            if (parameters->Exists(name)) {
                parameters->Remove(name);
            }
            parameters->Add(parameter, name);
        }
    }
    return parameters;
}

// The offline variable list of one more DTM, built from the shared trees as the definitions
// build it: first from the default file, then from the device type's file.
double variablesPerList(const std::shared_ptr<Main>& first)
{
    const auto device = parameters(first)->GenericCommandManager()->Commands();
    const auto defaults =
        CommandDefinitionFiles::Load(os::programFolder() + "\\..\\XML\\_DefaultHARTCommands.xml", nullptr).root;
    if (!defaults) {
        return 0;
    }
    const auto defaultSet = parameterSet({defaults});
    const auto deviceSet = parameterSet({defaults, device});
    constexpr int kLists = 10;
    std::vector<std::shared_ptr<ParameterListManager>> lists;
    const double before = bench::heapBytes();
    for (int i = 0; i < kLists; ++i) {
        auto list = std::make_shared<ParameterListManager>();
        list->Initialize(nullptr);
        list->SetCommandParameter(defaults, defaultSet);
        list->SetCommandParameter(device, deviceSet);
        lists.push_back(std::move(list));
    }
    return (bench::heapBytes() - before) / kLists;
}

double treeSize()
{
    auto cache = std::make_shared<xml::SchemaCache>();
    PandevCommand::CXMLLoad warmUp;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    warmUp.Load(files().definitions.file().string(), root, cache);
    root.reset();
    const double before = bench::heapBytes();
    {
        PandevCommand::CXMLLoad loader;
        loader.Load(files().definitions.file().string(), root, cache);
    }
    return bench::heapBytes() - before;
}

void MemoryPerInstance(benchmark::State& state)
{
    registerClasses();
    const int count = static_cast<int>(state.range(0));
    if (files().definitions.file().empty()) {
        state.SkipWithError("the definition file could not be written");
        return;
    }
    for (auto _ : state) {
        const double tree = treeSize();
        // A first DTM without definitions warms up what every DTM shares (schemas, resources).
        std::vector<std::shared_ptr<Main>> dtms;
        growthPerDtm(1, false, dtms);
        const double bare = growthPerDtm(count, false, dtms);
        closeAll(dtms);

        const double first = growthPerDtm(1, true, dtms);
        const double further = count > 1 ? growthPerDtm(count - 1, true, dtms) : first;
        const double variables = variablesPerList(dtms.front());
        if (CommandDefinitionFiles::SharedCount() != 2) {
            state.SkipWithError("the file is not shared between the instances");
        }
        closeAll(dtms);

        const double average = (first + further * (count - 1)) / count - bare;
        const double unshared = further - bare;
        state.counters["Tree"] = tree / 1024;
        state.counters["PerInstance"] = average / 1024;
        state.counters["Unshared"] = unshared / 1024;
        state.counters["Variables"] = variables / 1024;
        state.counters["Definitions"] = (unshared - variables) / 1024;
        state.counters["UnsharedToTree"] = unshared / tree;
    }
}
BENCHMARK(MemoryPerInstance)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
