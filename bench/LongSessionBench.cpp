// Long page sessions on a DTM hosted by the stand-in frame in front of the simulated device (after
// its upload), driven as `pandev-frame page` drives a page, with the frame's trace off and the
// loop on a manual clock:
//   ListPageAccesses    the parameter list (112) with DAMP_VALUE ticked: reads and writes in
//                       turn (each write a new value typed into the row's cell, then Write)
//   DiagnosisCyclicReads  the diagnosis page (104) reading the primary variable cyclically: each
//                       access one more answer to its command 2 taken by the page
// Reported per session, as benchmark counters (N accesses; a tenth is N / 10):
//   HeapTenthKB, HeapAllKB  heap in use after the first tenth and after all accesses
//   GrowthKB                HeapAllKB - HeapTenthKB
//   FirstUs, LastUs         CPU time per access of the first and of the last tenth
//   LastToFirst             LastUs / FirstUs
// Goal, at N = 100,000: GrowthKB under 1024 and LastToFirst at most 1.2 (memory and time per access
// flat); a run that misses either is reported as an error (N = 10,000 is a quick look). Run it
// pinned to one core:
//   taskset -c 2 long_session_bench --benchmark_filter=/100000
#include "FlatRun.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "frame/program/HostSession.h"
#include "frame/program/PageDriver.h"
#include "frame/program/PageStep.h"
#include "frame/program/ProgramClasses.h"
#include "os/MessageLoop.h"
#include "os/testing/TempFolder.h"
#include "ui/UserControl.h"

namespace {

constexpr double kGrowthLimitKB = 1024;
constexpr double kFlatLimit = 1.2;
// As long as the program lets a step settle.
constexpr int64_t kSettleMs = 10000;

// Takes what the session prints and keeps nothing.
class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

// One page open on the hosted DTM, stepped as `pandev-frame page` steps it.
class PageSession {
public:
    explicit PageSession(long functionId) : m_session(m_job, m_out) {
        bench::switchTraceOff(m_entries.path());
        m_session.setQuiet(true);
        m_session.open();
        m_session.upload();
        m_session.setQuiet(false);
        m_invokeId = m_session.frame().OpenPage(frame::HostSession::kSystemTag, functionId);
        m_page = std::dynamic_pointer_cast<ui::UserControl>(m_session.frame().Page(m_invokeId));
        if (m_page)
            m_driver = std::make_unique<frame::PageDriver>(m_session.frame(), m_page);
        m_session.settle(kSettleMs);
        m_session.printStep("page");
    }
    ~PageSession() {
        m_driver.reset();
        if (m_page)
            m_session.frame().ClosePage(m_invokeId);
        m_page.reset();
        m_session.close();
    }
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    bool open() const { return m_driver != nullptr; }
    frame::HostSession& session() { return m_session; }

    // Runs the step and lets it settle as the program does; false, with the reason kept, when the
    // page refused it.
    bool step(std::string_view kind, std::string_view argument) {
        std::string error;
        const auto parsed = frame::PageStep::parse(kind, argument, error);
        if (!parsed || !m_driver->run(*parsed, error)) {
            m_error = "--" + std::string(kind) + " " + std::string(argument) + ": " + error;
            return false;
        }
        m_session.settle(kSettleMs);
        m_session.printStep("step");
        m_driver->takeReport();
        return true;
    }
    const std::string& error() const { return m_error; }
    void fail(std::string error) { m_error = std::move(error); }

private:
    os::testing::TempFolder m_entries;
    // The session keeps a reference to its job.
    frame::HostJob m_job;
    Discard m_discard;
    std::ostream m_out{&m_discard};
    frame::HostSession m_session;
    std::string m_invokeId;
    std::shared_ptr<ui::UserControl> m_page;
    std::unique_ptr<frame::PageDriver> m_driver;
    std::string m_error;
};

// The session's accesses: the set-up once, then the access N times, measured by tenths.
void runSession(benchmark::State& state, long functionId, const std::function<bool(PageSession&)>& setUp,
                const std::function<bool(PageSession&, int64_t)>& access) {
    static const bool registered = (frame::registerProgramClasses(), true);
    (void)registered;
    bench::manualLoop();
    const int64_t accesses = state.range(0);
    const int64_t tenth = accesses / 10;
    for (auto _ : state) {
        PageSession page(functionId);
        if (!page.open() || !setUp(page)) {
            state.SkipWithError(("the page did not open: " + page.error()).c_str());
            return;
        }
        const bench::FlatRun run = bench::runFlat(accesses, tenth, [&](int64_t n) { return access(page, n); });
        if (run.failedStep != 0) {
            state.SkipWithError(("access " + std::to_string(run.failedStep) + ": " + page.error()).c_str());
            return;
        }
        const double growthKB = run.growthKB();
        const double ratio = run.lastToFirst();
        state.counters["HeapTenthKB"] = run.heapAfterFirst / 1024;
        state.counters["HeapAllKB"] = run.heapAtEnd / 1024;
        state.counters["GrowthKB"] = growthKB;
        state.counters["FirstUs"] = run.firstSeconds * 1e6 / static_cast<double>(tenth);
        state.counters["LastUs"] = run.lastSeconds * 1e6 / static_cast<double>(tenth);
        state.counters["LastToFirst"] = ratio;
        if (growthKB >= kGrowthLimitKB || ratio > kFlatLimit)
            state.SkipWithError(("grew by " + std::to_string(growthKB) + " KB from the first tenth to the end, time " +
                                 "per access " + std::to_string(ratio) + " times the first tenth's")
                                    .c_str());
    }
}

void ListPageAccesses(benchmark::State& state) {
    runSession(
        state, 112, [](PageSession& page) { return page.step("tick", "DAMP_VALUE"); },
        [](PageSession& page, int64_t n) {
            if (n % 2 == 1)
                return page.step("press", "Read");
            // A value of its own each time, so that every write changes the data set.
            const std::string value = std::to_string(1 + n % 97) + ".5";
            return page.step("cell", "VariableTable:9:6=" + value) && page.step("press", "Write");
        });
}

void DiagnosisCyclicReads(benchmark::State& state) {
    runSession(
        state, 104, [](PageSession& page) { return page.step("click", "checkCyclic"); },
        [](PageSession& page, int64_t) {
            auto& session = page.session();
            const int64_t target = session.device().answersTo(2) + 1;
            // As the --cycles step waits for each answer, and then for the core to take it.
            if (!os::MessageLoop::current().waitUntil([&] { return session.device().answersTo(2) >= target; },
                                                      kSettleMs)) {
                page.fail("the device was not asked for command 2");
                return false;
            }
            const int64_t seen = session.device().requestsSeen();
            os::MessageLoop::current().waitUntil([&] { return session.device().requestsSeen() > seen; }, kSettleMs);
            session.printStep("cycle");
            return true;
        });
}

BENCHMARK(ListPageAccesses)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(DiagnosisCyclicReads)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
