// The variable list of a device with 5,000 parameters, built from a generated definition file
// (1,000 commands), and the per-call cost of its hot operations, each beside a baseline of the
// bare work measured in the same run:
//   Build                    against the definition file's load alone (LoadOnly)
//   GetVariableByName        against a hash map keyed by the case-folded name (LookupBaseline)
//   SetValueByName*          against comparing and storing through the variable helpers
//                            directly (StoreBaseline)
// Goal: lookups within a few times the hash map, stores in the microseconds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GeneratedDefinitions.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Trace.h"
#include "com/Strings.h"
#include "os/Environment.h"
#include "xml/SchemaCache.h"

namespace {

using PandevDtm::ParameterListManager;

constexpr int kCommands = 1000;
constexpr int kParameters = 5000;

// The definition file, and service entries that switch the trace off as a plant would run it.
struct Files {
    Files() { bench::switchTraceOff(definitions.folder()); }
    bench::DefinitionFile definitions{kCommands, kParameters};
};

const bench::DefinitionFile& definitionFile()
{
    static const Files files;
    return files.definitions;
}

std::shared_ptr<PandevCommand::CXML_FDT> loadDefinitions(const std::shared_ptr<xml::SchemaCache>& cache)
{
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    if (!loader.Load(definitionFile().file().string(), root, cache)) {
        return nullptr;
    }
    return root;
}

std::shared_ptr<ParameterListManager> buildList(const std::shared_ptr<xml::SchemaCache>& cache)
{
    const auto root = loadDefinitions(cache);
    if (!root) {
        return nullptr;
    }
    auto list = std::make_shared<ParameterListManager>();
    list->Initialize(cache);
    list->SetCommandParameter(root, root->CmdParameter());
    return list;
}

// The float parameters (P1, P2, P4, ...), named in lower case as a caller may name them.
std::vector<std::string> floatNames()
{
    std::vector<std::string> names;
    for (int p = 0; p < kParameters; ++p) {
        if (p % 3) {
            names.push_back(bench::numbered("p", p));
        }
    }
    return names;
}

void LoadOnly(benchmark::State& state)
{
    auto cache = std::make_shared<xml::SchemaCache>();
    for (auto _ : state) {
        auto root = loadDefinitions(cache);
        if (!root) {
            state.SkipWithError("the definition file does not load");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(LoadOnly)->Unit(benchmark::kMillisecond);

void Build(benchmark::State& state)
{
    auto cache = std::make_shared<xml::SchemaCache>();
    for (auto _ : state) {
        auto list = buildList(cache);
        if (!list || list->AllVariables()->DtmVariables()->Count() != kParameters + 9) {
            state.SkipWithError("the list does not build");
            break;
        }
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

void LookupBaseline(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    std::unordered_map<std::string, std::shared_ptr<fdt::DtmVariable>> map;
    const auto all = list->AllVariables();
    for (const auto& variable : *all->DtmVariables()) {
        map.emplace(com::foldCase(variable->name()), variable);
    }
    const auto names = floatNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(com::foldCase(names[i]))->second.get());
        i = (i + 1) % names.size();
    }
}
BENCHMARK(LookupBaseline)->Unit(benchmark::kMicrosecond);

void GetVariableByName(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    const auto names = floatNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->GetVariableByName(names[i]).get());
        i = (i + 1) % names.size();
    }
}
BENCHMARK(GetVariableByName)->Unit(benchmark::kMicrosecond);

// Each call compares and stores a value that differs from the held one.
void StoreBaseline(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    std::vector<std::shared_ptr<fdt::DtmVariable>> variables;
    for (const auto& name : floatNames()) {
        variables.push_back(list->GetVariableByName(name));
    }
    size_t i = 0;
    double value = 1;
    for (auto _ : state) {
        const auto& variable = variables[i];
        if (!PandevDtm::ValuesEqual(PandevDtm::GetVariableValueTrimmed(variable), value, fdt::fdt_float)) {
            PandevDtm::SetVariableValue(variable, value);
        }
        if (++i == variables.size()) {
            i = 0;
            value += 1;
        }
    }
}
BENCHMARK(StoreBaseline)->Unit(benchmark::kMicrosecond);

// A changed value: stored, marked dirty and reported in a rendered ParameterChanged document.
void SetValueByNameChanged(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    size_t reported = 0;
    const auto listener = list->ParameterChanged.connect([&](const auto&, const auto&) { ++reported; });
    const auto names = floatNames();
    size_t i = 0;
    double value = 1;
    for (auto _ : state) {
        list->SetValueByName(names[i], value, fdt::fdt_float);
        if (++i == names.size()) {
            i = 0;
            value += 1;
        }
    }
    if (static_cast<benchmark::IterationCount>(reported) != state.iterations()) {
        state.SkipWithError("not every store was reported");
    }
}
BENCHMARK(SetValueByNameChanged)->Unit(benchmark::kMicrosecond);

// The same value again: compared and left alone, nothing reported.
void SetValueByNameUnchanged(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    const auto names = floatNames();
    size_t i = 0;
    for (auto _ : state) {
        list->SetValueByName(names[i], 0.0, fdt::fdt_float);
        i = (i + 1) % names.size();
    }
}
BENCHMARK(SetValueByNameUnchanged)->Unit(benchmark::kMicrosecond);

// Changes of persistent parameters whose audit-trail records are already pending.
void SetValueByNamePersistent(benchmark::State& state)
{
    const auto list = buildList(std::make_shared<xml::SchemaCache>());
    auto names = floatNames();
    names.resize(200);
    for (const auto& name : names) {
        list->GetParameterByName(name)->persistent(true);
        list->SetValueByName(name, 0.5, fdt::fdt_float); // the record with its table server
    }
    size_t i = 0;
    double value = 1;
    for (auto _ : state) {
        list->SetValueByName(names[i], value, fdt::fdt_float);
        if (++i == names.size()) {
            i = 0;
            value += 1;
        }
    }
}
BENCHMARK(SetValueByNamePersistent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
