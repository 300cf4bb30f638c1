// The page stress in short: fifty runs of a fixed seed over the online pages, each answer of the
// channel drawn from 0 to 20 ms and one command of each action refused; every action ends, every
// page closes and every DTM is released.
#include "frame/soak/PageStress.h"

#include "PandevComm/Registration.h"
#include "PandevControls/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Registration.h"
#include "plinth/Registration.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kRuns = 50;
constexpr uint32_t kSeed = 87;

std::string firstTrace(const frame::PageStress::Figures& figures) {
    if (figures.traces.empty())
        return {};
    std::ifstream file(figures.traces.front());
    return figures.traces.front().string() + ":\n" +
           std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(PageStress, EveryActionEndsEveryPageClosesAndEveryReleaseGoesThrough) {
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    PandevControls::registerClasses(registry);

    frame::PageStress stress({.runs = kRuns, .seed = kSeed, .traceFolder = testenv::folder().path() / "traces"});
    stress.run();
    const frame::PageStress::Figures& figures = stress.figures();
    EXPECT_EQ(figures.runs, kRuns);
    EXPECT_EQ(figures.learningRuns, static_cast<int>(frame::PageStress::scripts().size()));
    EXPECT_GE(figures.refusals + figures.shortAnswers, kRuns) << "each run has at least one action that sends a command";
    EXPECT_GT(figures.refusals, 0);
    EXPECT_GT(figures.shortAnswers, 0) << "a short answer is among the drawn faults";
    EXPECT_EQ(figures.stalls, 0);
    EXPECT_EQ(figures.pagesNotClosed, 0);
    EXPECT_EQ(figures.refusedReleases, 0);
    EXPECT_EQ(figures.stepsNotRun, 0);
    EXPECT_TRUE(figures.traces.empty()) << firstTrace(figures);
}

} // namespace
