// The screen designer over a screen of 500 designed controls: the page loads the file through its
// file bar's event and saves it again. Beside the model's own load and write of the same text (at
// most 6 times as long) and beside a screen of 50 controls (500 at most 15 times as long as 50:
// the page grows with the screen, not with its square).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "BaselineRatio.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "DataSetPorter/Registration.h"
#include "GeneratedDefinitions.h"
#include "ScreenForge/Designer.h"
#include "ScreenForge/Registration.h"
#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlayer/Registration.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "com/ClassRegistry.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmDeviceType.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/EditorSurroundings.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "ui/NodeCollection.h"
#include "ui/Registration.h"
#include "ui/TreeView.h"
#include "xml/SchemaCache.h"

namespace {

namespace fs = std::filesystem;

// One parameter "PV" the designed fields name.
std::string accessInformationText() {
    // Builds the text through the model and its writer, so it has the form that the model itself
    // writes. The id "PV" must stay equal to the text="PV" of the parameters in screenText.
    auto root = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
    parameter->id("PV");
    parameter->name("PV");
    parameter->writeAccess(true);
    parameter->dataType(fdt::fdt_float);
    root->Parameter()->Add(parameter);
    std::string text;
    ZEBPDAccessInformation::CXMLLoad loader;
    loader.GenerateXML(text, root);
    return text;
}

// A screen of that many controls: parameters and buttons in turn, in rows down one application.
std::string screenText(int controls) {
    // The device's text "26_1" agrees with the device type 26/1 that DesignerBench describes and
    // with the start of the file name in loadAndSave.
    std::string text = "<?xml version='1.0' encoding='UTF-8'?>\r\n<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" "
                       "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\" text=\"26_1\">"
                       "\r\n<Application name=\"Main\" userLevel=\"maintenance\" operatingMode=\"online\" "
                       "functionId=\"1000\" text=\"Main\" path=\"\">\r\n\t<Control>";
    for (int i = 0; i < controls; ++i) {
        // Two controls share a row: i % 2 picks the column and i / 2 the row. Control 4 is placed
        // at left 300, top 800 and control 5 at left 4300, top 800. Rows are 400 apart and
        // controls 350 high, so they do not overlap.
        const std::string place = "left=\"" + std::to_string(300 + 4000 * (i % 2)) + "\" top=\"" +
                                  std::to_string(400 * (i / 2)) + "\"";
        // Even numbers give a parameter with a text box, a label and a comment, odd ones a button
        // with one command. 500 controls are thus 250 of each and 50 are 25 of each; the same mix
        // at both sizes keeps the comparison about size alone.
        if (i % 2 == 0)
            text += "\r\n\t\t<Parameter name=\"P" + std::to_string(i) + "\" text=\"PV\">"
                    "\r\n\t\t\t<TextBox name=\"B\" text=\"PV\"/>\r\n\t\t\t<Label name=\"L\" text=\"PV:\"/>"
                    "\r\n\t\t\t<Comment name=\"C\" text=\"bar\"/>\r\n\t\t\t<Proportions " + place +
                    " height=\"350\" width=\"3000\"/>\r\n\t\t</Parameter>";
        else
            text += "\r\n\t\t<Button name=\"S" + std::to_string(i) + "\" text=\"Read\">"
                    "\r\n\t\t\t<Commands number=\"48\" extension=\"0\">"
                    "\r\n\t\t\t\t<CmdParam name=\"C\" text=\"P1\" value=\"5\"/>\r\n\t\t\t</Commands>"
                    "\r\n\t\t\t<Proportions " + place + " height=\"350\" width=\"1095\"/>\r\n\t\t</Button>";
    }
    return text + "\r\n\t</Control>\r\n</Application>\r\n</Device>\r\n";
}

// The DTM as the designer sees it: device type 26/1 of version 1.0, a project folder, the data access.
class BenchDtm : public com::Object,
                 public plinth::IGUISupport,
                 public dataaccess::IZEBDataAccess,
                 public dataaccess::IZEBDataAccessExtentA {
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
    // Connecting hands out a fixed reference, while reading, writing and executing all return
    // false: no device stands behind this DTM, and the benchmark only needs the designer to load
    // and save.
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback>) override { return "REF-1"; }
    void Disconnect(const std::string&) override {}
    bool ReadParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool WriteParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool ExecuteFunction(const std::string&, const std::string&, const std::string&) override { return false; }
    std::string AccessInformation(const std::string&) override { return information; }
    void Abort(const std::string&) override {}
    std::string AccessExtendedInformation(const std::string&, int16_t, int16_t) override { return information; }

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    // Empty until DesignerBench sets it, which has to happen before a page is opened on this DTM.
    std::string projectPath;
    std::shared_ptr<fdt::DtmDeviceType> deviceType = std::make_shared<fdt::DtmDeviceType>();
    // Generated once per DTM; both access information calls return this text whatever they are
    // asked for.
    std::string information = accessInformationText();
};

// One screen size with its own DTM, project folder and designer page, so the large and the small
// screen share none of these. loadAndSave() takes the screen through the page, loadAndWrite()
// takes the same text through the model alone; the timings compare the two.
class DesignerBench {
public:
    // Prepares the kernel, the project path and the device type before open(), because the page
    // gets the DTM in Init. The project folder is named after the number of controls, which keeps
    // the files of the 500 and the 50 screen apart although their file names are the same.
    DesignerBench(int controls, const fs::path& folder)
        : m_project(folder / std::to_string(controls)), m_text(screenText(controls)) {
        fs::create_directories(m_project);
        m_trio.plugInto(*m_dtm->kernel);
        m_container->schemaPath = (fs::path(os::programFolder()).parent_path() / "XML").string();
        m_dtm->kernel->Environment("HART-1", m_container);
        m_dtm->kernel->InitNew("");
        m_dtm->kernel->ResourceServer()->SetLanguageId(9);
        m_dtm->projectPath = m_project.string();
        plinth::testing::EditorSurroundings::describe(*m_dtm->deviceType, 26, 1, "1.0");
        // This cache serves loadAndWrite() only. It is kept between calls and points at the same
        // schema folder as the container.
        m_cache->SetSchemaPath(m_container->schemaPath);
        open();
    }
    // The page is released first, while the DTM, the container and the message recorders it works
    // with still exist.
    ~DesignerBench() { m_page->PrepareToRelease(); }
    DesignerBench(const DesignerBench&) = delete;
    DesignerBench& operator=(const DesignerBench&) = delete;

    // Loads the screen through the file bar's event and saves it; the nodes the tree held.
    long loadAndSave() {
        // A page numbers its nodes up to 32767 for its whole life: a fresh page now and then, as
        // a user closes and opens the designer, keeps the 500-control screen loading whole.
        if (++m_iLoads % kLoadsPerPage == 0) {
            // The count goes up before the test, so the first page serves loads 1 to 29 and each
            // later one 30 loads: 30 to 59, 60 to 89 and so on. With 32767 numbers per page that
            // leaves about 1092 for each load. The old page must be released before open()
            // replaces it. The change happens inside the timed call, so its cost is part of the
            // measurement.
            m_page->PrepareToRelease();
            open();
        }
        std::string path = m_project.string() + "\\26_1_1_9_app.xml";
        // A copy for the handler, so that every load starts from the unchanged m_text.
        std::string text = m_text;
        // Calls the page's handlers directly, in the order in which a user's clicks would reach
        // them. The save is given only the path: what it writes comes from what the load before it
        // put into the page.
        m_page->LoadSaveControl_LoadButtonClick(path, text);
        m_page->LoadSaveControl_SaveButtonClick(path);
        return m_page->Explorer->Nodes()->Count();
    }

    // The baseline for the page: the same text parsed into the model and written out again, into a
    // string and without a page. The size goes to DoNotOptimize so that the work cannot be
    // optimised away.
    void loadAndWrite() {
        std::shared_ptr<ScreenPlan::CXML_Device> root;
        ScreenPlan::CXMLLoad loader;
        loader.LoadXML(m_text, root, m_cache);
        std::string text;
        ScreenPlan::CXMLLoad writer;
        writer.GenerateXML(text, root);
        benchmark::DoNotOptimize(text.size());
    }

private:
    static constexpr int kLoadsPerPage = 30;

    // Replaces m_page without releasing the previous page; a caller that already has one must call
    // PrepareToRelease on it first.
    void open() {
        m_page = ScreenForge::Designer::create();
        m_page->Init("INV-121", "", m_dtm);
    }

    int m_iLoads = 0;
    fs::path m_project;
    std::string m_text;
    // Declared before m_dtm and therefore destroyed after it, since the trio is plugged into that
    // DTM's kernel.
    plinth::testing::RecordingTrio m_trio;
    std::shared_ptr<plinth::testing::TestContainer> m_container = std::make_shared<plinth::testing::TestContainer>();
    std::shared_ptr<BenchDtm> m_dtm = std::make_shared<BenchDtm>();
    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<ScreenForge::Designer> m_page;
};

// The classes are registered before the first DesignerBench is built, because its constructor
// already creates a page.
void DesignerLoadAndSave(benchmark::State& state) {
    auto& registry = com::ClassRegistry::instance();
    ui::registerClasses(registry);
    DataSetPorter::registerClasses(registry);
    ScreenPlayer::registerClasses(registry);
    ScreenForge::registerClasses(registry);
    // Declared before both benches so that the folder outlives the pages working in it.
    bench::DefinitionFile scratch(1, 1);
    bench::switchTraceOff(scratch.folder());
    DesignerBench large(500, scratch.folder());
    DesignerBench small(50, scratch.folder());
    long nodes = 0;
    bench::TurnTimes toModel;
    bench::TurnTimes toSize;
    bench::TurnTimes modelToSize;
    for (auto _ : state) {
        // Three comparisons: the page against the model at 500 controls, the page at 500 against
        // 50, and the model at 500 against 50. The last shows how the model alone grows, to set
        // beside the page's growth. Only the first keeps the node count.
        toModel = bench::timesInTurns([&] { nodes = large.loadAndSave(); }, [&] { large.loadAndWrite(); }, 3, 0.5);
        toSize = bench::timesInTurns([&] { large.loadAndSave(); }, [&] { small.loadAndSave(); }, 3, 0.5);
        modelToSize = bench::timesInTurns([&] { large.loadAndWrite(); }, [&] { small.loadAndWrite(); }, 3, 0.5);
    }
    // Shows how many nodes the tree held after a load, so a screen that loaded only in part is
    // visible beside the times.
    state.counters["nodes"] = static_cast<double>(nodes);
    bench::countPageAgainstModel(state, toModel, toSize, modelToSize, "500_per_50");
}
// One iteration is enough, as timesInTurns does the repeating; a further one would overwrite the
// times of the one before.
BENCHMARK(DesignerLoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
