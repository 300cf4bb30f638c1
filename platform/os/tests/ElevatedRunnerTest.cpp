#include "os/ChildProcess.h"
#include "os/FolderRights.h"
#include "os/SystemElevatedRunner.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A process that may not raise its rights has the request refused and starts nothing.
TEST(SystemElevatedRunner, RefusesWithoutTheRightsAndRunsNothing) {
    os::SystemElevatedRunner runner([] { return false; });
    const fs::path witness = testenv::folder().path() / "ran";
    const os::ElevatedResult result = runner.runElevated("touch", {witness.string()});
    EXPECT_EQ(result.outcome, os::ElevatedResult::Outcome::Refused);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(fs::exists(witness));
}

// The grant is one argument vector: the folder stays one argument whatever it holds.
TEST(FolderRights, FullControlIsTheGroupsRecursiveAndDefaultEntry) {
    EXPECT_EQ(os::FolderRights::fullControlArguments("PlantwiseUser", "/data/R&D \"x\"/-rf"),
              (std::vector<std::string>{"-R", "-m", "g:PlantwiseUser:rwX,d:g:PlantwiseUser:rwX", "--",
                                        "/data/R&D \"x\"/-rf"}));
}

// The child process under the runner: exit codes come back, a child that does not end in the
// wait is ended, and a program that does not exist raises.
TEST(ChildProcess, ReportsTheExitCodeOrEndsTheProgram) {
    struct Case {
        const char* program;
        int exitCode;
    } cases[] = {{"true", 0}, {"false", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        os::ChildProcess child = os::ChildProcess::start(c.program, {});
        EXPECT_EQ(child.waitFor(os::ElevatedRunner::kWaitMs), c.exitCode);
    }
    os::ChildProcess hanging = os::ChildProcess::start("sleep", {"600"});
    EXPECT_EQ(hanging.waitFor(0), std::nullopt);
    hanging.terminate();
    EXPECT_EQ(hanging.waitFor(0), 128 + 9);
    auto error = com::trap([] { os::ChildProcess::start("pandev-no-such-program", {}); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("pandev-no-such-program"), std::string::npos);
}

// Arguments reach the program as they are: no shell reads them.
TEST(ChildProcess, PassesArgumentsWithoutAShell) {
    const fs::path witness = testenv::folder().path() / "a;b & \"c\"";
    os::ChildProcess child = os::ChildProcess::start("touch", {"--", witness.string()});
    EXPECT_EQ(child.waitFor(os::ElevatedRunner::kWaitMs), 0);
    EXPECT_TRUE(fs::exists(witness));
}

} // namespace
