// What the configuration form's refill costs: GetLatestValues on a HART 7 data set (the simulated
// device uploaded through the stand-in frame), beside a baseline measured in the same run:
//   ReadAndFillBaseline  the same data-set values read one by one, and the same lists (two unit
//                        lists, transfer functions, SI units, countries) filled from collections
//                        fetched beforehand
//   ConfigFormRefill     the form's GetLatestValues
// Counter ratio_to_baseline: CPU of the refill over CPU of the baseline, taken in turns.
// Goal: at most 2.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/CountryCodeTable.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "ui/ComboBox.h"

namespace {

// Opening the DTM, attaching the simulated device, uploading and closing all have to name this
// same tag.
constexpr const char* kTag = "BENCH-1";

// The variables a HART 7 refill reads.
const std::vector<std::string> kNames = {
    "TAG", "DESCRIPTOR", "TRANSDUCER_SERIAL_NO", "FINAL_ASSY_NUMBER", "MESSAGE", "HART_READ_ONLY_MODE", "LONG_TAG",
    "CONFIG_CHANGE_COUNTER", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE", "DATE", "XFER_FNCT_CODE",
    "PV_RANGE_UNITS_CODE", "PV_UNITS", "POLL_ADDR", "COUNTRY_CODE", "CURRENT_DATE", "CURRENT_TIME_OF_DAY",
    "DATE_CLOCK_LAST_SET", "TIME_CLOCK_LAST_SET", "RTC_FLAGS", "SI_UNITS"};

// Clears the list first, because the baseline refills the same lists on every pass and they would
// otherwise grow from pass to pass. Entries with an empty text are left out; with placeholder set,
// "-/-" is put in front of them.
void fill(ui::ComboBox& list, const PandevTables::TableEntries& table, bool placeholder) {
    list.Clear();
    if (placeholder)
        list.AddItem("-/-");
    for (const auto& entry : table)
        if (!entry->Text().empty())
            list.AddItem(entry->Text());
}

// One hosted DTM with its form, shared by both benchmarks through framed(). They must test opened
// before using it: after a failed upload, parameters and the kept tables are still null. folder
// and notices are declared before host, so they are destroyed after it, and the host was given
// both.
struct FramedForm {
    os::testing::TempFolder folder;
    std::ostringstream notices;
    std::shared_ptr<frame::FdtFrame> host;
    std::shared_ptr<PandevControls::ConControl> form = PandevControls::ConControl::create();
    std::shared_ptr<PandevDtm::ParameterManager> parameters;
    // The baseline's kept collections and lists.
    PandevTables::Server tables;
    std::shared_ptr<PandevTables::TableEntries> units;
    std::shared_ptr<PandevTables::TableEntries> transferFunctions;
    std::shared_ptr<PandevTables::TableEntries> siUnits;
    fdt::CountryCodeTable::CountryList countries;
    std::vector<std::shared_ptr<ui::ComboBox>> lists;
    bool opened = false;

    // The order matters: the classes are in the registry before the frame opens the DTM by its
    // ProgId, the simulated device is attached before the upload that reads from it, and the form
    // opens last, on a filled data set.
    FramedForm() {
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
        // An upload that gives no result counts as failed, just like one that reports false.
        // Returning here leaves opened false, and the benchmarks then report the notices.
        if (!host->UploadDataSet(kTag).value_or(false))
            return;
        parameters = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(dtm->DtmKernel()->ParameterManager());
        opened = form->Init("bench", "", dtm);
        tables.Initialize(dtm->DtmKernel()->ResourceServer());
        units = tables.GetTable(2);
        transferFunctions = tables.GetTable(3);
        siUnits = tables.GetTable(54);
        // Countries and tables are fetched once here, so the baseline's passes pay only for
        // filling the lists, not for looking the entries up.
        fdt::CountryCodeTable().fillCountryList(countries);
        // baseline() uses fixed positions: 0 and 1 for units, 2 for transfer functions, 3 for SI
        // units, 4 for countries.
        for (int i = 0; i < 5; ++i)
            lists.push_back(std::make_shared<ui::ComboBox>());
    }
    // Releases the form while the DTM it was initialised with is still open, and only then closes
    // the DTM. This also runs after a failed upload, when Init was never called.
    ~FramedForm() {
        form->PrepareToRelease();
        host->CloseDtm(kTag, false);
    }
    void baseline() {
        // DoNotOptimize keeps the compiler from dropping reads whose values nobody uses.
        for (const auto& name : kNames)
            benchmark::DoNotOptimize(parameters->GetParameterValue(name));
        fill(*lists[0], *units, false);
        fill(*lists[1], *units, false);
        fill(*lists[2], *transferFunctions, true);
        fill(*lists[3], *siUnits, true);
        // The countries are no TableEntries, so fill() cannot take them; the same clearing and
        // placeholder are done by hand, without the check for empty texts.
        lists[4]->Clear();
        lists[4]->AddItem("-/-");
        for (const auto& country : countries)
            lists[4]->AddItem(country.name);
    }
};

// Held in a ProgramObject so that main can hand over a callback that ends the form.
bench::ProgramObject<FramedForm> formHolder;

FramedForm& framed() { return formHolder.get(); }

void ReadAndFillBaseline(benchmark::State& state) {
    if (!framed().opened) {
        state.SkipWithError(("the form did not open: " + framed().notices.str()).c_str());
        return;
    }
    for (auto _ : state)
        framed().baseline();
}
BENCHMARK(ReadAndFillBaseline)->Unit(benchmark::kMicrosecond);

void ConfigFormRefill(benchmark::State& state) {
    // Returning also skips the ratio below, which would otherwise run the refill and the baseline
    // on a form that did not open.
    if (!framed().opened) {
        state.SkipWithError(("the form did not open: " + framed().notices.str()).c_str());
        return;
    }
    for (auto _ : state)
        framed().form->GetLatestValues();
    // Runs both sides again, outside the timed loop, instead of using the figures of
    // ReadAndFillBaseline. The refill goes first and the baseline second; swapping them would turn
    // the ratio upside down.
    state.counters["ratio_to_baseline"] = bench::ratioToBaseline([] { framed().form->GetLatestValues(); },
                                                                 [] { framed().baseline(); }, 20, 0.5);
}
BENCHMARK(ConfigFormRefill)->Unit(benchmark::kMicrosecond);

} // namespace

// Written out in place of BENCHMARK_MAIN because runBenchmarks takes the callback that ends the
// shared form.
int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { formHolder.end(); });
}
