// A folder walked from the root is held for the run: a later hold of its path takes the folder the
// first walk found, whatever the path names meanwhile, and walks anew only once it was removed.
#include "os/CheckedFolder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct stat statusOf(int fd) {
    struct stat status {};
    ::fstat(fd, &status);
    return status;
}

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

bool same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

TEST(CheckedFolder, AFolderOnceHeldIsHeldForTheRunUntilItIsRemoved) {
    os::test::TempFolder tmp;
    const fs::path folder = tmp.path() / "project" / "DTM";
    for (const auto rule : {os::CheckedFolder::Rule::UsersOwn, os::CheckedFolder::Rule::NoOthersLinks}) {
        SCOPED_TRACE(rule == os::CheckedFolder::Rule::UsersOwn ? "the user's own" : "no others' links");
        fs::remove_all(tmp.path() / "project");
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        const os::CheckedFolder first = os::CheckedFolder::open(folder, false, rule);
        ASSERT_TRUE(first);
        const struct stat found = statusOf(first.descriptor());
        // The folder moved away and another made in its place: the hold stays with the one found.
        fs::rename(folder, tmp.path() / "project" / "moved");
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        const os::CheckedFolder again = os::CheckedFolder::open(folder, false, rule);
        ASSERT_TRUE(again);
        EXPECT_NE(again.descriptor(), first.descriptor());
        EXPECT_TRUE(same(statusOf(again.descriptor()), found));
        EXPECT_TRUE(same(statusOf(tmp.path() / "project" / "moved"), found));
        // Once removed it is walked anew, and the folder the path names now is held.
        fs::remove_all(tmp.path() / "project" / "moved");
        const os::CheckedFolder anew = os::CheckedFolder::open(folder, false, rule);
        ASSERT_TRUE(anew);
        EXPECT_TRUE(same(statusOf(anew.descriptor()), statusOf(folder)));
    }
}

} // namespace
