// The command definition editor over a document of 300 commands and 400 parameters: the page
// opens (its Init loads the file and fills the Parameter Definition tab), switches to the
// Command Definition tab and saves. Beside the model's own load and write of the same text (at
// most 4 times as long) and beside a document twice the size (at most 2.5 times as long: the
// page grows with the document, not with its square).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "FrameSmith/HARTEditControl.h"
#include "GeneratedDefinitions.h"
#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_FDT.h"
#include "fdt/DtmDeviceType.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "support/EditorSurroundings.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "xml/SchemaCache.h"

namespace {

namespace fs = std::filesystem;

// The two sizes run in turns. By default the allocator hands the top of its heap and every
// large block back to the system once they are freed, so each run of the larger document
// faults its memory in afresh while the smaller one reuses what the larger left behind; on a
// virtual machine those faults outweigh the work and made twice the document look four times
// as slow although both do the same work per command. Keeping the heap measures the code.
[[maybe_unused]] const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

// The DTM as the editor sees it: device type 26/4711 of version 1.0, a project folder.
class BenchDtm : public com::Object, public plinth::IGUISupport {
public:
    std::string SystemTag() override { return "HART-1"; }
    std::string UserName() override { return "Bench"; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() override { return kernel; }
    std::string TextForUserLevel(long) override { return "Level"; }
    plinth::DTMUserLevel userLevel() override { return plinth::dtm_planningEngineer; }
    std::string ProjectName() override { return "Project"; }
    std::string ProjectRelatedPath() override { return projectPath; }
    std::shared_ptr<fdt::DtmDeviceType> DeviceType() override { return deviceType; }
    void ResetFunctions() override {}

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    std::string projectPath;
    std::shared_ptr<fdt::DtmDeviceType> deviceType = std::make_shared<fdt::DtmDeviceType>();
};

class EditorBench {
public:
    EditorBench(int commands, int parameters, const fs::path& folder) : m_project(folder / std::to_string(commands)) {
        fs::create_directories(m_project);
        PandevCommand::CXMLLoad writer;
        writer.GenerateXML(m_text, bench::definitions(commands, parameters));
        os::writeFile(m_project / "26_4711_1_9_cmd.xml", m_text);
        m_trio.plugInto(*m_dtm->kernel);
        m_container->schemaPath = (fs::path(os::programFolder()).parent_path() / "XML").string();
        m_dtm->kernel->Environment("HART-1", m_container);
        m_dtm->kernel->InitNew("");
        m_dtm->kernel->ResourceServer()->SetLanguageId(9);
        m_dtm->projectPath = m_project.string();
        plinth::testing::EditorSurroundings::describe(*m_dtm->deviceType, 26, 4711, "1.0");
        m_cache->SetSchemaPath(m_container->schemaPath);
    }

    // Opens, switches to the command tab, saves and closes; the rows the page showed.
    int32_t openSwitchAndSave() {
        const auto page = FrameSmith::HARTEditControl::create();
        page->Init("INV-120", "", m_dtm);
        const int32_t rows = page->parameterRowCount();
        page->SSTab1->clickTab(FrameSmith::HARTEditControl::kCommandTab);
        page->LoadSaveControl1->SaveAs();
        page->PrepareToRelease();
        return rows;
    }

    void loadAndWrite() {
        std::shared_ptr<PandevCommand::CXML_FDT> root;
        PandevCommand::CXMLLoad loader;
        loader.LoadXML(m_text, root, m_cache);
        std::string text;
        PandevCommand::CXMLLoad writer;
        writer.GenerateXML(text, root);
        benchmark::DoNotOptimize(text.size());
    }

private:
    fs::path m_project;
    std::string m_text;
    plinth::testing::RecordingTrio m_trio;
    std::shared_ptr<plinth::testing::TestContainer> m_container = std::make_shared<plinth::testing::TestContainer>();
    std::shared_ptr<BenchDtm> m_dtm = std::make_shared<BenchDtm>();
    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
};

void CommandEditorOpenSwitchSave(benchmark::State& state) {
    bench::DefinitionFile scratch(1, 1);
    bench::switchTraceOff(scratch.folder());
    EditorBench small(300, 400, scratch.folder());
    EditorBench large(600, 800, scratch.folder());
    int32_t rows = 0;
    bench::TurnTimes toModel;
    bench::TurnTimes toSize;
    bench::TurnTimes modelToSize;
    for (auto _ : state) {
        toModel = bench::timesInTurns([&] { rows = small.openSwitchAndSave(); }, [&] { small.loadAndWrite(); }, 3, 0.5);
        toSize = bench::timesInTurns([&] { large.openSwitchAndSave(); }, [&] { small.openSwitchAndSave(); }, 3, 0.5);
        modelToSize = bench::timesInTurns([&] { large.loadAndWrite(); }, [&] { small.loadAndWrite(); }, 3, 0.5);
    }
    state.counters["rows"] = rows;
    bench::countPageAgainstModel(state, toModel, toSize, modelToSize, "double_per_single");
}
BENCHMARK(CommandEditorOpenSwitchSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
