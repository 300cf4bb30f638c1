// A signal during a run: the handler notes it, the loop's next turn ends the process with
// 128 + the signal after removing the project folder.
#include "frame/program/Interruption.h"

#include "frame/program/ProjectFolder.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

TEST(InterruptionDeathTest, ASignalEndsTheRunWithItsExitCodeAndLeavesNoProjectFolder) {
    const struct {
        const char* name;
        int signal;
        int exitCode;
    } cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path parent = testenv::folder().path() / c.name;
        std::filesystem::create_directories(parent);
        EXPECT_EXIT(
            {
                frame::ProjectFolder project(parent);
                std::ofstream(project.path() / "HART-1.xml") << "<data set/>";
                frame::Interruption interruption([] { frame::ProjectFolder::removeLive(); });
                std::raise(c.signal);
                testenv::loop().sleep(frame::Interruption::kPollMs);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "");
        EXPECT_TRUE(std::filesystem::is_empty(parent));
    }
}

// Outside the loop's turns the signal waits for the end of the run, which asks for it.
TEST(Interruption, ASignalWhileTheLoopIsNotPumpedIsTheRunsExitCode) {
    frame::Interruption interruption({});
    EXPECT_EQ(interruption.exitCode(), 0);
    std::raise(SIGINT);
    EXPECT_EQ(interruption.signal(), SIGINT);
    EXPECT_EQ(interruption.exitCode(), 130);
}

} // namespace
