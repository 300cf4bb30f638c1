// The run's project folder: a fresh name nobody could make first, for this user alone, and a
// clear error where it cannot be made.
#include "frame/program/ProjectFolder.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(ProjectFolder, IsANewFolderOfItsOwnForThisUserAlone) {
    const fs::path parent = testenv::folder().path() / "parent";
    fs::create_directories(parent);
    // A folder under the name the run once took, made by someone else before the run.
    fs::create_directories(parent / ("pandev-frame-" + std::to_string(::getpid())));
    fs::path first;
    {
        frame::ProjectFolder project(parent);
        frame::ProjectFolder other(parent);
        first = project.path();
        EXPECT_EQ(project.path().parent_path(), parent);
        EXPECT_TRUE(project.path().filename().string().starts_with("pandev-frame-"));
        EXPECT_NE(project.path(), other.path());
        EXPECT_TRUE(fs::is_empty(project.path()));
        struct stat status {};
        ASSERT_EQ(::lstat(project.path().c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_EQ(status.st_uid, ::geteuid());
    }
    EXPECT_FALSE(fs::exists(first));
}

TEST(ProjectFolder, AFolderThatCannotBeMadeNamesWhereAndWhy) {
    const fs::path base = testenv::folder().path();
    std::ofstream(base / "a file") << "x";
    const struct {
        const char* name;
        fs::path parent;
        const char* cause;
    } cases[] = {
        {"missing", base / "missing", "No such file or directory"},
        {"a file", base / "a file", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = com::trap([&] { frame::ProjectFolder project(c.parent); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(),
                  "cannot make the project folder in " + c.parent.string() + ": " + std::string(c.cause));
    }
}

// A folder the user names is the project of several runs: made for this user alone when missing,
// taken as it is when there, and kept with what the run stored, also when the run is interrupted.
TEST(ProjectFolder, ANamedFolderIsMadeWhenMissingAndKeptWithWhatTheRunStored) {
    const fs::path base = testenv::folder().path();
    fs::create_directories(base / "there");
    fs::permissions(base / "there", fs::perms(0750));
    std::ofstream(base / "there" / "HART-1.dtm.xml") << "stored before";
    const struct {
        const char* name;
        fs::path folder;
        unsigned mode; // after the run
    } cases[] = {
        {"missing", base / "missing", 0700},
        {"there, with a stored instance", base / "there", 0750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto project = frame::ProjectFolder::forRun(c.folder.string());
            EXPECT_TRUE(project.isKept());
            EXPECT_EQ(project.path(), c.folder);
            std::ofstream(project.path() / "stored") << "x";
            EXPECT_EQ(frame::ProjectFolder::expand("@project@/x.xml"), c.folder.string() + "/x.xml");
            frame::ProjectFolder::removeLive(); // what an interruption does
        }
        struct stat status {};
        ASSERT_EQ(::lstat(c.folder.c_str(), &status), 0) << "kept";
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_TRUE(fs::exists(c.folder / "stored"));
    }
    EXPECT_TRUE(fs::exists(base / "there" / "HART-1.dtm.xml"));
    EXPECT_FALSE(frame::ProjectFolder::forRun("").isKept()) << "no name: a folder of the run alone";
}

TEST(ProjectFolder, ANamedFolderIsAbsoluteAndOneThatCannotBeMadeNamesItAndWhy) {
    const fs::path base = testenv::folder().path();
    std::ofstream(base / "a file") << "x";
    const fs::path cwd = fs::current_path();
    fs::current_path(base);
    const auto relative = com::trap([&] { EXPECT_EQ(frame::ProjectFolder::kept("relative").path(), base / "relative"); });
    fs::current_path(cwd);
    EXPECT_FALSE(relative);
    const struct {
        const char* name;
        fs::path folder;
        const char* cause;
    } cases[] = {
        {"a file", base / "a file", "Not a directory"},
        {"no parent", base / "none" / "project", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = com::trap([&] { frame::ProjectFolder::kept(c.folder); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), "cannot make the project folder " + c.folder.string() + ": " + c.cause);
    }
    EXPECT_TRUE(fs::is_regular_file(base / "a file"));
}

TEST(ProjectFolder, AStepPathNamesTheLiveFolder) {
    EXPECT_EQ(frame::ProjectFolder::expand("@project@/x.xml"), "@project@/x.xml"); // none lives
    const fs::path parent = testenv::folder().path();
    frame::ProjectFolder project(parent);
    const std::string folder = project.path().string();
    EXPECT_EQ(frame::ProjectFolder::expand("@project@/x.xml"), folder + "/x.xml");
    EXPECT_EQ(frame::ProjectFolder::expand("@project@/@project@"), folder + "/" + folder);
    EXPECT_EQ(frame::ProjectFolder::expand("data/x.xml"), "data/x.xml");
}

} // namespace
