// The three editors kept open for a long session: each runs 500 cycles of an edit, a save and a
// load of the saved file, on a DTM hosted by the stand-in frame in front of the simulated device
// (after its upload, so the device type 250/1 has its files in the project folder), driven as a
// user drives the page (the steps of `pandev-frame page`). Each save has the DTM reset its
// functions, which reloads the command definitions. The edits keep the document's size:
//   command editor (120)      the shown command's description typed anew
//   screen designer (121)     a label added to the application, the one of the cycle before removed
//   status text editor (122)  a status text typed anew into its cell
// Reported per editor, as benchmark counters:
//   Heap50KB, Heap500KB  heap in use after 50 and after 500 cycles
//   GrowthKB             Heap500KB - Heap50KB
//   FirstMs, LastMs      CPU time per cycle of cycles 1-50 (the baseline) and 451-500
//   LastToFirst          LastMs / FirstMs
//   SavedBytes           the size of the file the last save wrote
// Goal: GrowthKB under 2048 and LastToFirst under 1.25 (time per cycle flat); a run that misses
// either is reported as an error. Run it pinned to one core: taskset -c 2 editor_cycles_bench
#include "FlatRun.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "BaselineRatio.h"
#include "ScreenForge/Designer.h"
#include "frame/host/FdtFrame.h"
#include "frame/program/HostSession.h"
#include "frame/program/PageDriver.h"
#include "frame/program/PageStep.h"
#include "frame/program/ProgramClasses.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"

namespace {

constexpr int kCycles = 500;
constexpr int kBaselineCycles = 50;
constexpr double kGrowthLimitKB = 2048;
constexpr double kFlatLimit = 1.25;

// Takes what the session prints and keeps nothing.
class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};


// The device type's files the project starts with: the default command definitions and the
// status-text template, each made the device type's (250/1, version 1.0, English).
class SeedFiles {
public:
    SeedFiles()
    {
        const auto data = std::filesystem::path(os::programFolder()).parent_path();
        std::string commands = os::readFile(data / "XML" / "_DefaultHARTCommands.xml");
        const auto rootEnd = commands.find('>', commands.find("<FDT "));
        commands.insert(rootEnd + 1, "\n<fdt:DtmDeviceType fdt:manufacturerId=\"250\" fdt:deviceTypeId=\"1\">"
                                     "<fdt:VersionInformation fdt:name=\"Bench device\" fdt:version=\"1.0\"/>"
                                     "</fdt:DtmDeviceType>");
        os::writeFile(m_folder.path() / "250_1_1_9_cmd.xml", commands);
        os::writeFile(m_folder.path() / "250_1_1_9_dgn.xml", os::readFile(data / "Templates" / "Template_dgn.xml"));
    }
    frame::HostJob job() const
    {
        frame::HostJob job;
        job.addFiles = {(m_folder.path() / "250_1_1_9_cmd.xml").string(), (m_folder.path() / "250_1_1_9_dgn.xml").string()};
        return job;
    }

private:
    os::testing::TempFolder m_folder;
};

// One editor page open on the hosted DTM, stepped as `pandev-frame page` steps it.
class EditorSession {
public:
    explicit EditorSession(long functionId) : m_job(m_seeds.job()), m_session(m_job, m_out)
    {
        m_session.setQuiet(true);
        m_session.open();
        m_session.upload();
        m_session.setQuiet(false);
        m_invokeId = m_session.frame().OpenPage(frame::HostSession::kSystemTag, functionId);
        m_page = std::dynamic_pointer_cast<ui::UserControl>(m_session.frame().Page(m_invokeId));
        if (m_page)
            m_driver = std::make_unique<frame::PageDriver>(m_session.frame(), m_page);
    }
    ~EditorSession()
    {
        m_driver.reset();
        if (m_page)
            m_session.frame().ClosePage(m_invokeId);
        m_page.reset();
        m_session.close();
    }
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    bool open() const { return m_driver != nullptr; }
    const std::shared_ptr<ui::UserControl>& page() const { return m_page; }

    // Runs the step; false, with the reason kept, when the page refused it.
    bool step(std::string_view kind, std::string_view argument)
    {
        std::string error;
        const auto parsed = frame::PageStep::parse(kind, argument, error);
        if (!parsed || !m_driver->run(*parsed, error)) {
            m_error = "--" + std::string(kind) + " " + std::string(argument) + ": " + error;
            return false;
        }
        return true;
    }

    // Saves, then loads the file the save wrote; false when no file was written.
    bool saveAndLoad()
    {
        if (!step("save", ""))
            return false;
        const std::string report = m_driver->takeReport();
        const std::string lead = "--- written ";
        const auto at = report.rfind(lead);
        if (at == std::string::npos) {
            m_error = "the save wrote no file";
            return false;
        }
        const auto end = report.find(" ---\n", at);
        m_savedFile = report.substr(at + lead.size(), end - at - lead.size());
        m_savedBytes = static_cast<double>(std::filesystem::file_size(m_savedFile));
        const bool loaded = step("load", m_savedFile);
        m_driver->takeReport();
        // What the frame reported is printed into nothing, so that it is not kept either.
        m_session.printStep("cycle");
        return loaded;
    }

    const std::string& error() const { return m_error; }
    double savedBytes() const { return m_savedBytes; }

private:
    SeedFiles m_seeds;
    // The session keeps a reference to its job.
    frame::HostJob m_job;
    Discard m_discard;
    std::ostream m_out{&m_discard};
    frame::HostSession m_session;
    std::string m_invokeId;
    std::shared_ptr<ui::UserControl> m_page;
    std::unique_ptr<frame::PageDriver> m_driver;
    std::string m_savedFile;
    double m_savedBytes = 0;
    std::string m_error;
};

// The cycles of one editor: the set-up once, then edit, save and load kCycles times.
void runCycles(benchmark::State& state, long functionId, const std::function<bool(EditorSession&)>& setUp,
               const std::function<bool(EditorSession&, int)>& edit)
{
    static const bool registered = (frame::registerProgramClasses(), true);
    (void)registered;
    for (auto _ : state) {
        EditorSession session(functionId);
        if (!session.open() || !setUp(session)) {
            state.SkipWithError(("the editor did not open: " + session.error()).c_str());
            return;
        }
        const bench::FlatRun run = bench::runFlat(kCycles, kBaselineCycles, [&](int64_t cycle) {
            return edit(session, static_cast<int>(cycle)) && session.saveAndLoad();
        });
        if (run.failedStep != 0) {
            state.SkipWithError(("cycle " + std::to_string(run.failedStep) + ": " + session.error()).c_str());
            return;
        }
        const double growthKB = run.growthKB();
        const double ratio = run.lastToFirst();
        state.counters["Heap50KB"] = run.heapAfterFirst / 1024;
        state.counters["Heap500KB"] = run.heapAtEnd / 1024;
        state.counters["GrowthKB"] = growthKB;
        state.counters["FirstMs"] = run.firstSeconds * 1000 / kBaselineCycles;
        state.counters["LastMs"] = run.lastSeconds * 1000 / kBaselineCycles;
        state.counters["LastToFirst"] = ratio;
        state.counters["SavedBytes"] = session.savedBytes();
        if (growthKB >= kGrowthLimitKB || ratio >= kFlatLimit)
            state.SkipWithError(("grew by " + std::to_string(growthKB) + " KB from cycle 50 to 500, time per cycle " +
                                 std::to_string(ratio) + " times the first cycles'")
                                    .c_str());
    }
}

void CommandEditorCycles(benchmark::State& state)
{
    runCycles(
        state, 120, [](EditorSession& session) { return session.step("tab", "0"); },
        [](EditorSession& session, int cycle) {
            return session.step("type", "CommandCommentTextBox=Cycle " + std::to_string(cycle));
        });
}

// The label the cycle before added, found after the load renamed every node: the application's
// last child.
std::string lastLabel(const EditorSession& session)
{
    const auto designer = std::dynamic_pointer_cast<ScreenForge::Designer>(session.page());
    const auto root = designer ? designer->Explorer->Nodes()->find("Root") : nullptr;
    if (!root || root->children() == 0)
        return {};
    const auto application = root->childNodes().front();
    return application->children() > 1 ? application->childNodes().back()->key() : std::string();
}

void ScreenDesignerCycles(benchmark::State& state)
{
    runCycles(
        state, 121, [](EditorSession& session) { return session.step("app", "AT1=Main") && session.step("add", "Label:LT1000000@300,300"); },
        [](EditorSession& session, int cycle) {
            const std::string previous = lastLabel(session);
            // Far beyond the numbers the designer's own keys reach in the run.
            return session.step("add", "Label:LT" + std::to_string(1000000 + cycle) + "@300,900") &&
                   (previous.empty() || session.step("remove", previous));
        });
}

void StatusTextEditorCycles(benchmark::State& state)
{
    runCycles(
        state, 122, [](EditorSession&) { return true; },
        [](EditorSession& session, int cycle) {
            return session.step("cell", "FlexGridTexts:1:5=Status " + std::to_string(cycle));
        });
}

BENCHMARK(CommandEditorCycles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ScreenDesignerCycles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StatusTextEditorCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
