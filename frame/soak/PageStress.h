#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frame {

// A timing stress of the online pages: runs after runs, each one page of the DTM opened in
// front of the simulated device, as `pandev-frame page` opens it (the same session and page
// steps), driven through its online actions and closed. Every answer of the channel takes its
// own time on the wire, drawn from 0 to the options' most; of the commands each action (the
// page's opening included) sends, the device refuses one drawn at random, or answers it short.
// Each step must end with every action finished, on the DTM's side (no request open) and on the
// page's (no action it reports running, every control its steps clicked or pressed enabled
// again), and each run with the page closed and the DTM released; a run that does not is counted,
// and its trace (the DTM's trace of each step, what the frame was told, the page as it was left)
// is kept in a file.
//
// The number of commands an action sends is learnt from one run of each page with no refusal
// and no delay, before its first drawn run. The runs take whatever clock the loop has: on a
// manual one (tests, the soak benchmark) the waits cost no time. The pages' classes must be
// registered.
class PageStress {
public:
    static constexpr int64_t kDefaultMostWireDelayMs = 20;
    // The response codes a refused command answers with: access restricted, not implemented.
    static constexpr uint8_t kRefusals[] = {16, 64};
    // Or the device answers it short: the data bytes it keeps.
    static constexpr int kShortAnswerBytes = 1;

    // One page and its online actions as the page program's steps: a kind and its argument.
    struct Script {
        long functionId = 0;
        std::vector<std::pair<std::string, std::string>> steps;
    };
    // Pages 104 (diagnosis), 105 (online parameters), 106 (loop test), 107 (compare) and 112
    // (parameter list), each with every online action it offers.
    static const std::vector<Script>& scripts();

    struct Options {
        int runs = 2000;
        uint32_t seed = 1;
        int64_t mostWireDelayMs = kDefaultMostWireDelayMs;
        // Where the trace of a run that did not hold is kept.
        std::filesystem::path traceFolder;
    };

    struct Figures {
        // Drawn runs, and the runs with no refusal that learnt the actions' commands.
        int runs = 0;
        int learningRuns = 0;
        // Commands the device refused, or answered short, as drawn.
        int refusals = 0;
        int shortAnswers = 0;
        // Runs in which an action was still open when the page's wait ended, in the DTM or on the
        // page.
        int stalls = 0;
        // Runs whose page did not open, or did not close.
        int pagesNotClosed = 0;
        // Runs whose DTM refused its release.
        int refusedReleases = 0;
        // Steps the page did not have a control for (a fault of the script).
        int stepsNotRun = 0;
        // The kept traces, one for each run that did not hold.
        std::vector<std::filesystem::path> traces;

        bool held() const { return stalls == 0 && pagesNotClosed == 0 && refusedReleases == 0 && stepsNotRun == 0; }
    };

    explicit PageStress(Options options);

    // Runs the next run (the pages in turn); whether it held.
    bool runOnce();
    // Runs what remains of the options' runs.
    void run();
    const Figures& figures() const { return m_figures; }

private:
    struct Outcome {
        bool stalled = false;
        bool pageClosed = false;
        bool released = false;
        bool stepsRun = true;
        bool held() const { return !stalled && pageClosed && released && stepsRun; }
    };
    // One run of the script; a drawn run (by its number) draws its delays and refusals, any other
    // has neither and counts the commands of each action. What the run did goes to the trace.
    Outcome runScript(const Script& script, std::optional<int> run, std::ostream& trace);
    void keepTrace(const Script& script, int run, const std::string& trace);

    Options m_options;
    Figures m_figures;
    // The commands each action of a page sends, by function id: the opening first, then each step.
    std::map<long, std::vector<int>> m_commands;
};

} // namespace frame
