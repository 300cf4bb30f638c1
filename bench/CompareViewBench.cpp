// How the compare view grows with the data set: one round of the view's work (Attach, the device
// values shown, a drag of every device row onto the data-set side, the changed cells' document and
// that document shown again) on 2,000 parameters against the same round on 200, in the same run.
//   CompareRound/200, CompareRound/2000  one round each
//   CompareGrowth                        counter ratio_2000_to_200: CPU of the large round over
//                                        CPU of the small one, taken in turns
// Goal: at most 15 (linear work is about 10, a walk over the rows for each row about 100).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "HostedDtm.h"
#include "ManualLoop.h"
#include "PandevControls/CompData/CompData.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "models/CommandArgs/CXML_Parameters.h"
#include "ui/FlexGrid.h"
#include "ui/UserInput.h"

namespace {

// A data set of `count` writable, persistent text parameters, each value led by `prefix`.
std::shared_ptr<CommandArgs::CXML_Parameters> parameters(int count, const std::string& prefix) {
    auto list = std::make_shared<CommandArgs::CXML_Parameters>();
    for (int i = 0; i < count; ++i) {
        const std::string name = "P" + std::to_string(100000 + i);
        auto parameter = std::make_shared<CommandArgs::CXML_Parameter>();
        parameter->DtmVariable(PandevDtm::CreateVariable(name, fdt::fdt_ascii, com::Variant(prefix + name)));
        parameter->persistent(true);
        list->Parameter()->Add(parameter, name);
    }
    return list;
}

struct Sized {
    std::shared_ptr<CommandArgs::CXML_Parameters> dataSet;
    std::shared_ptr<CommandArgs::CXML_Parameters> device;
};

struct CompareBench {
    bench::HostedDtm dtm;
    std::shared_ptr<PandevControls::CompData> view = PandevControls::CompData::create();
    Sized small{parameters(200, "set "), parameters(200, "device ")};
    Sized large{parameters(2000, "set "), parameters(2000, "device ")};

    CompareBench() { bench::manualLoop(); }
    ~CompareBench() { view->Detach(); }

    // One round; false when the drag carried nothing.
    bool round(const Sized& sized) {
        const auto manager = dtm.parameters();
        manager->ParameterListManager()->variables(sized.dataSet);
        manager->OnlineParameterListManager()->variables(sized.device);
        const auto kernel = dtm.main->DtmKernel();
        view->Attach(manager, kernel->ResourceServer(), kernel->SchemaCache());
        view->ShowValues(PandevControls::DeviceData, manager->OnlineParameterListManager());
        view->EnableDrag();
        auto& source = *view->DevDataTable;
        source.setRow(1);
        source.setRowSel(source.rows() - 1);
        ui::UserInput::dragDrop(source, 0, 0, *view->InstDataTable, 0, 0);
        if (!view->HasPendingChanges())
            return false;
        const std::string document =
            view->ChangedCellsDocument(PandevControls::InstanceData, manager->ParameterListManager());
        view->ShowChangedParameters(document);
        return !document.empty();
    }
};

bench::ProgramObject<CompareBench> holder;

void CompareRound(benchmark::State& state) {
    auto& b = holder.get();
    const Sized& sized = state.range(0) == 200 ? b.small : b.large;
    if (!b.round(sized)) {
        state.SkipWithError("the drag carried nothing");
        return;
    }
    for (auto _ : state)
        b.round(sized);
}
BENCHMARK(CompareRound)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void CompareGrowth(benchmark::State& state) {
    auto& b = holder.get();
    for (auto _ : state)
        b.round(b.large);
    state.counters["ratio_2000_to_200"] =
        bench::ratioToBaseline([&] { b.round(b.large); }, [&] { b.round(b.small); }, 5, 0.5);
}
BENCHMARK(CompareGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { holder.end(); });
}
