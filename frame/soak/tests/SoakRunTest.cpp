// The soak benchmark's long session in short, with a fault every few transactions in front of
// both device profiles: every request answered or ended by an abort, every fault ended
// as its kind is ended, no lock left held, the same objects alive at every report and none after.
#include "frame/soak/SoakRun.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "frame/channel/WireDelay.h"
#include "os/Environment.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using frame::SoakRun;
using Fault = SoakRun::Fault;
using Ending = SoakRun::Ending;

// A few seconds under the sanitizers; each fault kind comes five times, and each report comes
// after a whole round of the four kinds, so that the reports find the DTM in the same state.
constexpr int64_t kFaultEvery = 20;
constexpr int kReports = 5;
constexpr int64_t kTransactions = kReports * SoakRun::kFaultKinds * kFaultEvery;

// What the frame printed last of the DTM's notices, for a failure to show.
std::string lastNotices(const SoakRun& run) {
    constexpr std::size_t kShown = 40;
    const auto& notices = run.notices();
    std::string text;
    for (std::size_t i = notices.size() > kShown ? notices.size() - kShown : 0; i < notices.size(); ++i)
        text += notices[i] + "\n";
    return text;
}

// The DTM's classes, and its trace off as a plant runs it.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        // Lives to the end of the process: made before a test counts the objects it leaves.
        plinth::UserMessageService::processWide();
        const auto entries = testenv::folder().path() / "entries";
        std::filesystem::create_directories(entries / "Kestrin DTM" / "ServiceEntries");
        std::ofstream(entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
               "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n</ServiceEntriesList>\r\n";
        os::setEnv("ServiceEntriesPath", entries.string());
    }
};

// The same in front of each device profile: the built-in device, or a profile file.
class Soak : public Session, public ::testing::WithParamInterface<const char*> {
protected:
    static std::string profile() {
        const std::string name = GetParam();
        return name.empty() ? std::string() : os::programFolder() + "/../Profiles/" + name;
    }
};

TEST_P(Soak, EveryRequestIsAnsweredAndEveryFaultEndedWithNothingLeftBehind) {
    const long liveBefore = com::Object::liveCount();
    {
        SoakRun::Options options;
        options.projectFolder = testenv::folder().path() / "project";
        options.transactions = kTransactions;
        options.faultEvery = kFaultEvery;
        options.profile = profile();
        options.reports = kReports;
        SoakRun run(options);
        ASSERT_TRUE(run.start());
        std::vector<SoakRun::Figures> reports;
        ASSERT_TRUE(run.run([&](const SoakRun::Figures& figures) { reports.push_back(figures); }));
        ASSERT_EQ(reports.size(), static_cast<std::size_t>(kReports));

        const SoakRun::Figures& end = run.figures();
        EXPECT_GE(end.requests, kTransactions);
        EXPECT_GE(end.unanswered(), 0);
        EXPECT_LE(end.unanswered(), 1) << "at most the read on the wire waits for its answer";
        EXPECT_GT(end.endedByAbort, 0);
        EXPECT_GT(end.valuesChanged, kTransactions / 4) << "the ramping primary value reaches the data set";
        EXPECT_EQ(end.aborts, kTransactions / kFaultEvery / SoakRun::kFaultKinds) << "only those asked for";
        EXPECT_EQ(end.locksLeft, 0);
        const Ending expected[SoakRun::kFaultKinds] = {Ending::Retried, Ending::Retried, Ending::Retried,
                                                       Ending::Recovered};
        for (int kind = 0; kind < SoakRun::kFaultKinds; ++kind) {
            SCOPED_TRACE(SoakRun::kFaultNames[kind]);
            const auto& endings = end.faults[static_cast<std::size_t>(kind)];
            EXPECT_EQ(endings[static_cast<std::size_t>(expected[kind])], kTransactions / kFaultEvery / 4);
        }
        EXPECT_EQ(end.faultCount(), kTransactions / kFaultEvery);
        for (const SoakRun::Figures& report : reports)
            EXPECT_EQ(report.liveObjects, reports.front().liveObjects) << "after " << report.requests;
        if (HasFailure())
            ADD_FAILURE() << lastNotices(run);
        EXPECT_TRUE(run.close());
    }
    EXPECT_EQ(com::Object::liveCount(), liveBefore);
}

// At HART wire speed a page's cyclic read and observation outlast the DTM's bound on the wait for
// an answer many times over; each round is answered in time, so none may end as unanswered, and
// the bounds of answered requests must not stay behind on the loop.
TEST_F(Session, ReadsAtWireSpeedOutlastTheAnswerBoundWithoutAnAbort) {
    SoakRun::Options options;
    options.projectFolder = testenv::folder().path() / "project";
    options.transactions = 200;
    options.wireDelay = frame::WireDelay::hart();
    SoakRun run(options);
    ASSERT_TRUE(run.start());
    const int64_t startMs = testenv::loop().clock()->nowMs();
    ASSERT_TRUE(run.run([](const SoakRun::Figures&) {}));
    ASSERT_GT(testenv::loop().clock()->nowMs() - startMs, 2 * PandevDtm::ParameterManager::kAnswerBoundMs);

    const SoakRun::Figures& end = run.figures();
    EXPECT_EQ(end.aborts, 0);
    EXPECT_EQ(end.errorsShown, 0);
    EXPECT_EQ(end.readsRestarted, 0);
    EXPECT_LE(end.unanswered(), 1);
    EXPECT_LE(testenv::loop().pendingCount(), 4u) << "calls left on the loop by answered requests";
    if (HasFailure())
        ADD_FAILURE() << lastNotices(run);
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, Soak, ::testing::Values("", "FieldDevice7.xml"),
                         [](const auto& info) { return std::string(info.index == 0 ? "BuiltIn" : "FieldDevice"); });

} // namespace
