// What one command 9 answer costs the process values page: the ParameterChanged document of the
// read's 41 variables (the eight slots' code, classification, unit, value and status, and the time
// stamp) handed to a HART 7 page that observes the device (the simulated device uploaded through
// the stand-in frame). Each changed slot variable refills the whole grid from the data set.
// Goal: under 10 ms per document.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "PandevControls/ObserveControl/ObserveControl.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "ui/CheckBox.h"

namespace {

constexpr const char* kTag = "BENCH-1";

struct ObservingPage {
    os::testing::TempFolder folder;
    std::ostringstream notices;
    std::shared_ptr<frame::FdtFrame> host;
    std::shared_ptr<PandevControls::ObserveControl> page = PandevControls::ObserveControl::create();
    std::shared_ptr<PandevDtm::ParameterManager> parameters;
    std::string changed;
    bool opened = false;

    ObservingPage() {
        bench::manualLoop();
        bench::switchTraceOff(folder.path());
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, notices);
        const auto dtm = std::dynamic_pointer_cast<PandevDtm::Main>(host->OpenDtm(PandevDtm::Main::ProgId, kTag));
        host->SetDeviceCommunication(kTag, std::make_shared<frame::SimulatedHartDevice>());
        if (!host->UploadDataSet(kTag).value_or(false))
            return;
        parameters = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(dtm->DtmKernel()->ParameterManager());
        // The loop is never pumped, so the observation the page starts sends nothing meanwhile.
        opened = page->Init("bench", "", dtm) && page->FrDevVarwithStatus->visible() &&
                 page->checkCyclical->value() == ui::CheckBox::kChecked;
        auto document = std::make_shared<fdt::VariablesDocument>();
        for (int slot = 0; slot < 8; ++slot)
            for (const char* stem :
                 {"DEV_VAR_CODE_SLOT", "DEV_VAR_CLASSIFICATION_SLOT", "UNITS_CODE_SLOT", "DEV_VAR_VAL_SLOT", "DEV_VAR_STATUS_SLOT"})
                add(*document, stem + std::to_string(slot));
        add(*document, "DATA_TIME_STAMP_SLOT0");
        opened = opened && document->DtmVariables()->Count() == 41 && fdt::VariablesConverter().Write(document, changed);
    }
    ~ObservingPage() {
        page->PrepareToRelease();
        host->CloseDtm(kTag, false);
    }
    void add(fdt::VariablesDocument& document, const std::string& name) {
        document.DtmVariables()->Add(
            PandevDtm::CreateVariable(name, parameters->GetParameterType(name), parameters->GetParameterValue(name).held()));
    }
};

bench::ProgramObject<ObservingPage> pageHolder;

ObservingPage& observing() { return pageHolder.get(); }

void ObservePageCommand9Document(benchmark::State& state) {
    if (!observing().opened) {
        state.SkipWithError(("the page did not open: " + observing().notices.str()).c_str());
        return;
    }
    for (auto _ : state) {
        std::string document = observing().changed;
        observing().parameters->ParameterChanged.raise(document);
    }
}
BENCHMARK(ObservePageCommand9Document)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { pageHolder.end(); });
}
