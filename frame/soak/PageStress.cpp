#include "frame/soak/PageStress.h"

#include "frame/channel/WireDelay.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "frame/program/HostJob.h"
#include "frame/program/HostSession.h"
#include "frame/program/PageDriver.h"
#include "frame/program/PageStep.h"
#include "frame/program/PageView.h"
#include "PandevControls/common/ActionReport.h"
#include "PandevControls/common/PageBase.h"
#include "os/Files.h"
#include "ui/ControlTreeText.h"
#include "ui/UserControl.h"

#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace frame {

namespace {

// A run's draws: one sequence of its own for each run, so a run is repeated by its number.
std::mt19937 drawsOf(uint32_t seed, int run) {
    std::seed_seq sequence{seed, static_cast<uint32_t>(run)};
    return std::mt19937(sequence);
}

// What keeps a page from being done with its step: an action it still reports running, or a
// control of an action the user took that it left disabled. Empty when there is neither.
std::string pageStall(const ui::UserControl& page, const std::vector<std::pair<std::string, std::shared_ptr<ui::Control>>>& acted) {
    const auto* report = dynamic_cast<const PandevControls::ActionReport*>(&page);
    const auto* own = dynamic_cast<const PandevControls::PageBase*>(&page);
    const bool running = report ? report->actionRunning() : own && own->buttonBar() && own->buttonBar()->busy();
    if (running)
        return "the page reports an action still running";
    for (const auto& [name, control] : acted)
        if (!control->enabled())
            return "the page left " + name + " disabled";
    return {};
}

} // namespace

const std::vector<PageStress::Script>& PageStress::scripts() {
    static const std::vector<Script> kScripts = {
        // The diagnosis: the status read, the self test and the flag reset alone, then a status
        // read and a master reset while the cyclic read runs, which is then ended.
        {104,
         {{"click", "cmdReadStatus"},
          {"click", "cmdSelfTest"},
          {"click", "cmdResetConfig"},
          {"click", "checkCyclic"},
          {"click", "cmdReadStatus"},
          {"click", "cmdMasterreset"},
          {"click", "checkCyclic"}}},
        // The online parameters: the message written, then the commands tab's actions.
        {105,
         {{"type", "txtMessage=STRESS"},
          {"press", "Apply"},
          {"tab", "0"},
          {"click", "cmdApplyLowerLimit"},
          {"click", "cmdApplyUpperLimit"},
          {"click", "cmdApplyEEPROM"},
          {"click", "CmdSquawk"},
          {"click", "cmdApplyReset"}}},
        // The loop test: the current fixed, then back to normal; the close leaves fixed current.
        {106,
         {{"click", "optConstant(0)"},
          {"type", "txtPVCurrent=4"},
          {"press", "Apply"},
          {"click", "optNormal(0)"},
          {"press", "Apply"}}},
        // The comparison: the device's values read twice.
        {107, {{"press", "Read"}, {"press", "Read"}}},
        // The parameter list: a ticked row read, a typed value written.
        {112,
         {{"tick", "TAG"},
          {"press", "Read"},
          {"cell", "VariableTable:9:6=2.5"},
          {"press", "Write"}}},
    };
    return kScripts;
}

PageStress::PageStress(Options options) : m_options(std::move(options)) {}

void PageStress::run() {
    while (m_figures.runs < m_options.runs)
        runOnce();
}

bool PageStress::runOnce() {
    const std::vector<Script>& all = scripts();
    const Script& script = all[static_cast<std::size_t>(m_figures.runs) % all.size()];
    if (!m_commands.contains(script.functionId)) {
        std::ostringstream trace;
        ++m_figures.learningRuns;
        const Outcome learnt = runScript(script, std::nullopt, trace);
        if (!learnt.held())
            keepTrace(script, -m_figures.learningRuns, trace.str());
    }
    const int run = m_figures.runs++;
    std::ostringstream trace;
    trace << "run " << run << " of seed " << m_options.seed << ": page " << script.functionId << '\n';
    const Outcome outcome = runScript(script, run, trace);
    if (!outcome.held())
        keepTrace(script, run, trace.str());
    return outcome.held();
}

PageStress::Outcome PageStress::runScript(const Script& script, std::optional<int> run, std::ostream& trace) {
    const bool drawn = run.has_value();
    std::mt19937 draws = drawsOf(m_options.seed, run.value_or(-1));
    HostJob job;
    job.trace = true;
    if (drawn)
        job.wireDelay = WireDelay::drawn(m_options.mostWireDelayMs, static_cast<uint32_t>(draws()));
    HostSession session(job, trace);
    Outcome outcome;
    std::vector<int>& commands = m_commands[script.functionId];
    std::size_t action = 0;
    // The page once open, and the controls its steps acted on so far.
    std::shared_ptr<ui::UserControl> page;
    std::vector<std::pair<std::string, std::shared_ptr<ui::Control>>> acted;
    // Before an action: one of its commands refused, drawn. After it: its commands counted, when
    // learning, and whether it ended.
    int requestsBefore = 0;
    const auto before = [&] {
        requestsBefore = session.device().faultRequests();
        if (!drawn || action >= commands.size() || commands[action] == 0)
            return;
        const int which = std::uniform_int_distribution<int>(1, commands[action])(draws);
        const std::size_t fault = std::uniform_int_distribution<std::size_t>(0, std::size(kRefusals))(draws);
        if (fault == std::size(kRefusals)) {
            session.device().addFault(HartFault::cutData(kShortAnswerBytes, HartFault::kAnyCommand, requestsBefore + which));
            trace << "(the device answers command " << which << " of this action short, with " << kShortAnswerBytes
                  << " data byte)\n";
            ++m_figures.shortAnswers;
            return;
        }
        const uint8_t code = kRefusals[fault];
        session.device().addFault(HartFault::responseCode(code, HartFault::kAnyCommand, requestsBefore + which));
        trace << "(the device refuses command " << which << " of this action with response code " << int{code}
              << ")\n";
        ++m_figures.refusals;
    };
    const auto after = [&](const std::string& step) {
        session.settle(PageView::kSettleMs);
        if (!drawn)
            commands.push_back(session.device().faultRequests() - requestsBefore);
        if (session.busy() && !session.onlyRepeating()) {
            outcome.stalled = true;
            trace << "(stalled: an online request is still open " << PageView::kSettleMs << " ms after the step)\n";
        }
        // The DTM may have let go of an action whose page still waits for its end.
        if (const std::string stall = page ? pageStall(*page, acted) : std::string(); !stall.empty()) {
            outcome.stalled = true;
            trace << "(stalled: " << stall << " " << PageView::kSettleMs << " ms after the step)\n";
        }
        session.printStep(step);
        ++action;
    };

    session.open();
    session.upload();
    trace << "(wire delay " << job.wireDelay.text() << ")\n";
    FdtFrame& frame = session.frame();
    before();
    const std::string invokeId = frame.OpenPage(HostSession::kSystemTag, script.functionId);
    page = std::dynamic_pointer_cast<ui::UserControl>(frame.Page(invokeId));
    after("page " + std::to_string(script.functionId));
    if (page) {
        PageDriver driver(frame, page);
        for (const auto& [kind, argument] : script.steps) {
            std::string error;
            const auto step = PageStep::parse(kind, argument, error);
            before();
            if (!step || !driver.run(*step, error)) {
                trace << "(the step was not run: " << error << ")\n";
                outcome.stepsRun = false;
            } else if (auto control = PageDriver::actedOn(*page, *step)) {
                acted.emplace_back(argument, std::move(control));
            }
            after("--" + kind + (argument.empty() ? "" : " " + argument));
            trace << driver.takeReport();
        }
        trace << "--- page ---\n" << ui::ControlTreeText(*page, {});
        outcome.pageClosed =
            frame.Page(invokeId) ? frame.ClosePage(invokeId) : frame.pageClosed(invokeId).value_or(false);
        session.settle(PageView::kSettleMs);
        session.printStep("close page");
    }
    outcome.released = session.close();
    if (!outcome.pageClosed)
        trace << "(the page did not " << (page ? "close" : "open") << ")\n";
    if (!outcome.released)
        trace << "(the DTM refused its release)\n";

    m_figures.stalls += outcome.stalled ? 1 : 0;
    m_figures.pagesNotClosed += outcome.pageClosed ? 0 : 1;
    m_figures.refusedReleases += outcome.released ? 0 : 1;
    m_figures.stepsNotRun += outcome.stepsRun ? 0 : 1;
    return outcome;
}

void PageStress::keepTrace(const Script& script, int run, const std::string& trace) {
    std::filesystem::create_directories(m_options.traceFolder);
    const std::string name = run < 0 ? "learning-page-" + std::to_string(script.functionId) + ".txt"
                                     : "run-" + std::to_string(run) + "-page-" + std::to_string(script.functionId) +
                                           ".txt";
    const auto path = m_options.traceFolder / name;
    os::writeFile(path, trace);
    m_figures.traces.push_back(path);
}

} // namespace frame
