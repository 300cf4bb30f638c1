// A save killed in the middle leaves its temporary beside the file; the next write into the
// folder clears those of processes that no longer run, and only those.
#include "os/StaleTemporaries.h"

#include "os/FileReplacement.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Written directly, not through the write road that clears temporaries.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The id of a process that ran and has ended.
long endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(StaleTemporaries, TheWriterIsReadFromTheTemporaryNameOnly) {
    struct Case {
        const char* name;
        long writer; // 0: not a temporary
    } cases[] = {
        {".registry.txt.4242.1.tmp", 4242},
        {".250_1_1_9_cmd.xml.17.123.tmp", 17},
        {".a.b.c.99.7.tmp", 99},
        {"registry.txt", 0},
        {"registry.txt.4242.1.tmp", 0},
        {".registry.txt.tmp", 0},
        {".4242.1.tmp", 0},
        {".registry.txt.42x.1.tmp", 0},
        {".registry.txt.4242.x.tmp", 0},
        {".registry.txt.0.1.tmp", 0},
        {".registry.txt.4242.1.TMP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto writer = os::StaleTemporaries::writerOf(c.name);
        EXPECT_EQ(writer.value_or(0), c.writer);
    }
}

TEST(StaleTemporaries, TheNextWriteClearsThoseOfEndedProcessesOnly) {
    const fs::path folder = testenv::folder().path() / "project";
    fs::create_directories(folder);
    const std::string ended = std::to_string(endedProcess());
    const std::string own = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    const std::vector<std::string> left = {
        ".HART-1.xml." + ended + ".1.tmp",
        ".HART-1.xml." + ended + ".2.tmp",
        ".registry.txt." + ended + ".5.tmp",
    };
    const std::vector<std::string> kept = {
        ".HART-1.xml." + own + ".1.tmp",          // a save of this process still running
        ".HART-1.xml." + parent + ".1.tmp",       // one of another running process
        "HART-1.xml." + ended + ".1.tmp",         // no temporary's name
        ".notes." + ended + ".tmp",                // nor this
    };
    for (const auto& name : left)
        put(folder / name, std::string(22 * 1024, 'x'));
    for (const auto& name : kept)
        put(folder / name, "kept");
    // A folder of a temporary's name is nobody's temporary.
    const std::string folderName = ".other.xml." + ended + ".3.tmp";
    fs::create_directory(folder / folderName);

    ASSERT_FALSE(os::replaceFile(folder / "HART-2.xml", "<data/>"));

    std::vector<std::string> expected = kept;
    expected.push_back(folderName);
    expected.push_back("HART-2.xml");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(os::readFile(folder / "HART-2.xml"), "<data/>");
}

// A frame saves a thousand data sets into one folder: listing it at every write made each save
// cost as much as the folder is large. Listed again only after as many writes as it held
// entries, a temporary left meanwhile still goes, a little later.
TEST(StaleTemporaries, AFolderIsListedAgainAfterAsManyWritesAsItHeldEntries) {
    const fs::path folder = testenv::folder().path() / "many";
    fs::create_directories(folder);
    constexpr int kEntries = 20;
    for (int i = 0; i < kEntries; ++i)
        put(folder / ("HART-" + std::to_string(i) + ".xml"), "<data/>");
    const std::string ended = std::to_string(endedProcess());
    const fs::path stale = folder / (".HART-0.xml." + ended + ".1.tmp");
    put(stale, "left");
    ASSERT_FALSE(os::replaceFile(folder / "HART-0.xml", "<first/>"));
    EXPECT_FALSE(fs::exists(stale)) << "the first write of the process lists the folder";

    put(stale, "left again");
    int writes = 0;
    while (fs::exists(stale) && writes < 2 * kEntries) {
        ASSERT_FALSE(os::replaceFile(folder / "HART-1.xml", "<data>" + std::to_string(writes) + "</data>"));
        ++writes;
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_GT(writes, kEntries) << "no listing before as many writes as the folder held entries";
    EXPECT_LE(writes, kEntries + 2);
    EXPECT_EQ(os::readFile(folder / "HART-1.xml"), "<data>" + std::to_string(writes - 1) + "</data>");
}

// A long-running frame writes into folders that come and go (a soak makes one per sequence):
// each folder written into is remembered, what the writes remember stays bounded whether the
// folders are gone or still there, and a folder written into again still has the temporaries
// left in it meanwhile cleared.
TEST(StaleTemporaries, TheFoldersWrittenIntoAreRememberedUpToABound) {
    const fs::path root = testenv::folder().path() / "projects";
    constexpr size_t kFolders = os::StaleTemporaries::kFoldersTracked + 40;
    const size_t before = os::StaleTemporaries::foldersTracked();
    for (size_t i = 0; i < 2 * kFolders; ++i) {
        const fs::path folder = root / ("sequence-" + std::to_string(i));
        fs::create_directories(folder);
        ASSERT_FALSE(os::replaceFile(folder / "HART-1.xml", "<data/>"));
        const size_t tracked = os::StaleTemporaries::foldersTracked();
        if (before + i < os::StaleTemporaries::kFoldersTracked) {
            ASSERT_EQ(tracked, before + i + 1) << "a folder written into is remembered";
        }
        // The first half of the folders go after their write, the second half stay.
        if (i < kFolders)
            fs::remove_all(folder);
        ASSERT_LE(tracked, os::StaleTemporaries::kFoldersTracked);
    }
    const fs::path kept = root / ("sequence-" + std::to_string(2 * kFolders - 1));
    const fs::path stale = kept / (".HART-1.xml." + std::to_string(endedProcess()) + ".1.tmp");
    put(stale, "left");
    ASSERT_FALSE(os::replaceFile(kept / "HART-1.xml", "<last/>"));
    EXPECT_EQ(os::readFile(kept / "HART-1.xml"), "<last/>");
    EXPECT_FALSE(fs::exists(stale)) << "the write into a remembered folder cleared what an ended writer left";
}

} // namespace
