#include "os/ChildProcess.h"
#include "os/FolderRights.h"
#include "os/SystemElevatedRunner.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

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
              (std::vector<std::string>{"-R", "-P", "-m", "g:PlantwiseUser:rwX,d:g:PlantwiseUser:rwX", "--",
                                        "/data/R&D \"x\"/-rf"}));
}

// The grant on a real folder reaches it; given a link, the tool leaves the folder the link names as
// it was (a named group's entry would open the group's bits of its mode to the entries' mask).
TEST(FolderRights, AGrantThroughALinkChangesNothing) {
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    const fs::path real = testenv::folder().path() / "real";
    const fs::path aimed = testenv::folder().path() / "aimed";
    const fs::path link = testenv::folder().path() / "link";
    fs::create_directories(real);
    fs::create_directories(aimed / "below");
    fs::create_symlink(aimed, link);
    for (const fs::path& folder : {real, aimed, aimed / "below"})
        fs::permissions(folder, fs::perms(0700));
    const auto grant = [&](const fs::path& folder) {
        os::ChildProcess child =
            os::ChildProcess::start(os::FolderRights::kProgram, os::FolderRights::fullControlArguments(own->gr_name, folder));
        return child.waitFor(os::ElevatedRunner::kWaitMs);
    };
    if (grant(real) != 0 || fs::status(real).permissions() != fs::perms(0770))
        GTEST_SKIP() << "no access lists here";
    EXPECT_EQ(grant(link), 0);
    EXPECT_EQ(fs::status(aimed).permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(aimed / "below").permissions(), fs::perms(0700));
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
