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

} // namespace
