#include "os/TraceFiles.h"

#include "com/Error.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string refusal(const std::function<void()>& step) {
    const auto error = com::trap(step);
    return error ? error->description() : std::string();
}

fs::path stateFolder() { return testenv::folder().path() / "state"; }
fs::path traceFolder() { return stateFolder() / "pandev"; }

// A trace-file name stands for a file in the trace folder; anything that reaches elsewhere is
// refused, naming it.
TEST(TraceFiles, AnEntryNamesAFileInTheUsersTraceFolderOnly) {
    for (const char* name : {"dtm.log", "trace.txt", "5.2.1.0", "a b.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(os::TraceFiles::file(name), traceFolder() / name);
    }
    for (const char* name : {"", ".", "..", "/etc/passwd", "../x.log", "logs/dtm.log", "C:\\Logs\\dtm.log",
                             "C:dtm.log", "\\dtm.log"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal([&] { os::TraceFiles::file(name); }),
                  std::string("A trace file is named by a file name only: ") + name);
    }
}

// The trace folder is made for the user alone, and refused when it is anything else than a folder
// of the user's own that no one else may write.
TEST(TraceFiles, TheTraceFolderIsTheUsersOwn) {
    const mode_t previous = ::umask(022);
    EXPECT_EQ(os::TraceFiles::folder(), traceFolder());
    EXPECT_EQ(fs::status(traceFolder()).permissions(), fs::perms(0700));
    ::umask(previous);

    const fs::path elsewhere = testenv::folder().path() / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    std::vector<Case> cases = {
        {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, traceFolder()); }},
        {"a folder the group may write",
         [&] {
             fs::create_directories(traceFolder());
             fs::permissions(traceFolder(), fs::perms(0770));
         }},
        {"a file", [&] { testenv::folder().write("state/pandev", "x"); }},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's folder", [&] {
                             fs::create_directories(traceFolder());
                             ASSERT_EQ(::chown(traceFolder().c_str(), 65534, 65534), 0);
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(traceFolder());
        c.arrange();
        EXPECT_EQ(refusal([] { os::TraceFiles::folder(); }),
                  "The trace folder is no folder of the user's own: " + traceFolder().string());
        EXPECT_EQ(refusal([] { os::TraceFiles::file("dtm.log"); }),
                  "The trace folder is no folder of the user's own: " + traceFolder().string());
    }

    os::unsetEnv("XDG_STATE_HOME");
    os::setEnv("HOME", (testenv::folder().path() / "home").string());
    EXPECT_EQ(os::TraceFiles::folder(), testenv::folder().path() / "home" / ".local" / "state" / "pandev");
    os::setEnv("XDG_STATE_HOME", "relative/state"); // not a place the user named for state
    EXPECT_EQ(os::TraceFiles::folder(), testenv::folder().path() / "home" / ".local" / "state" / "pandev");
    os::unsetEnv("HOME");
    EXPECT_EQ(refusal([] { os::TraceFiles::folder(); }),
              "No folder for trace files: neither XDG_STATE_HOME nor HOME is set");
}

// A trace file is made for the user alone and only ever appended to; what stands in its place and
// is no file (a link, a folder, a pipe) gets nothing, and the append says why without waiting.
TEST(TraceFiles, AppendsOnlyToARegularFileAndNeverThroughALink) {
    const fs::path file = os::TraceFiles::file("dtm.log");
    os::TraceFiles::append(file, "one\r\n");
    os::TraceFiles::append(file, "two\r\n");
    EXPECT_EQ(os::readFile(file), "one\r\ntwo\r\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));

    const fs::path victim = testenv::folder().write("other/precious.txt", "precious");
    fs::create_symlink(victim, traceFolder() / "link.log");
    fs::create_directories(traceFolder() / "folder.log");
    ASSERT_EQ(::mkfifo((traceFolder() / "pipe.log").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* cause;
    };
    const Case cases[] = {
        {"link.log", "Too many levels of symbolic links"},
        {"folder.log", "Is a directory"},
        {"pipe.log", "No such device or address"}, // nobody reads it: refused at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = traceFolder() / c.name;
        EXPECT_EQ(refusal([&] { os::TraceFiles::append(target, "line\r\n"); }),
                  std::string(c.cause) + ": " + target.string());
    }
    EXPECT_EQ(os::readFile(victim), "precious");
}

// Each part of the trace folder's path is checked from the root: the folder is refused when a part
// lies in a folder others may change (where one of them could swap it), and taken where the
// folder that holds a part keeps its entries to their owners (the sticky bit) or no one else may
// write it; a link met on the way is followed where only the user could have put it.
TEST(TraceFiles, EachPartOfTheTraceFoldersPathIsChecked) {
    const fs::path shared = testenv::folder().path() / "shared";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string refusal; // empty: taken
    };
    std::vector<Case> cases = {
        {"under a folder all may write", [&] { ::chmod(shared.c_str(), 0777); },
         "The trace folder lies in a folder others may change: " + (shared / "alice").string()},
        {"under a folder the group may write", [&] { ::chmod(shared.c_str(), 0770); },
         "The trace folder lies in a folder others may change: " + (shared / "alice").string()},
        {"under a folder all may write that keeps entries to their owners", [&] { ::chmod(shared.c_str(), 01777); },
         ""},
        {"through a link in the user's own folder",
         [&] {
             fs::rename(shared / "alice", shared / "alice.real");
             fs::create_directory_symlink("alice.real", shared / "alice");
         },
         ""},
        {"through a link in a folder all may write",
         [&] {
             ::chmod(shared.c_str(), 01777);
             fs::rename(shared / "alice", shared / "alice.real");
             fs::create_directory_symlink("alice.real", shared / "alice");
         },
         ""},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's folder in one all may write",
                         [&] {
                             ::chmod(shared.c_str(), 01777);
                             ASSERT_EQ(::chown((shared / "alice").c_str(), 65534, 65534), 0);
                         },
                         "The trace folder lies in a folder others may change: " + (shared / "alice").string()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::create_directories(shared / "alice" / "state");
        ::chmod(shared.c_str(), 0755);
        os::setEnv("XDG_STATE_HOME", (shared / "alice" / "state").string());
        c.arrange();
        EXPECT_EQ(refusal([] { os::TraceFiles::folder(); }), c.refusal);
        if (c.refusal.empty()) {
            os::TraceFiles::append(os::TraceFiles::file("dtm.log"), "line\r\n");
            EXPECT_EQ(os::readFile(shared / "alice" / "state" / "pandev" / "dtm.log"), "line\r\n");
        }
    }
}

// A part of the path swapped after the check (the folder moved away, a link to elsewhere in its
// place) sends no line elsewhere: appends open relative to the folder held from the check.
TEST(TraceFiles, APartSwappedAfterTheCheckSendsNoLineElsewhere) {
    const fs::path file = os::TraceFiles::file("dtm.log");
    os::TraceFiles::append(file, "before\r\n");
    const fs::path elsewhere = testenv::folder().path() / "elsewhere";
    fs::create_directories(elsewhere / "pandev");
    fs::permissions(elsewhere / "pandev", fs::perms(0700));
    fs::rename(stateFolder(), testenv::folder().path() / "moved");
    fs::create_directory_symlink(elsewhere, stateFolder());

    os::TraceFiles::append(file, "after\r\n");
    EXPECT_FALSE(fs::exists(elsewhere / "pandev" / "dtm.log"));
    EXPECT_EQ(os::readFile(testenv::folder().path() / "moved" / "pandev" / "dtm.log"), "before\r\nafter\r\n");
}

} // namespace
