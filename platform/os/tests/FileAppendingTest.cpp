// Every appender (the event log, the traces, the wire log, the write check) appends through one
// road. In a folder others may write, someone else may have put anything under the file's name:
// the append then never follows a link and takes only a regular file of the user's own that has
// no other name, so nothing lands in a file of the user's elsewhere (such as ~/.bashrc).
#include "os/FileAppending.h"

#include "com/Error.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string appendRefusal(const std::function<void()>& step) {
    const auto error = com::trap(step);
    return error ? error->description() : std::string();
}

TEST(FileAppending, InAFolderOthersMayWriteOnlyTheUsersOwnRegularFileIsAppendedTo) {
    const fs::path victim = testenv::folder().write("home/.bashrc", "precious");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> arrange;
        const char* cause; // empty: appended
    };
    std::vector<Case> cases = {
        {"no file yet", [](const fs::path&) {}, ""},
        {"the user's own file", [](const fs::path& log) { os::writeFile(log, "old\r\n"); }, ""},
        {"a link to the user's file", [&](const fs::path& log) { fs::create_symlink(victim, log); },
         "Too many levels of symbolic links"},
        {"a link to nothing yet", [&](const fs::path& log) { fs::create_symlink(victim.parent_path() / "new", log); },
         "Too many levels of symbolic links"},
        {"a second name of the user's file", [&](const fs::path& log) { fs::create_hard_link(victim, log); },
         "Too many links"},
        {"a pipe", [](const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0); }, "No such device or address"},
        {"a folder", [](const fs::path& log) { fs::create_directories(log); }, "Is a directory"},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's file",
                         [](const fs::path& log) {
                             os::writeFile(log, "theirs\r\n");
                             ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
                         },
                         "Permission denied"});
    for (const mode_t folderMode : {0777, 01777, 0770}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", folder mode " + std::to_string(folderMode));
            const fs::path shared = testenv::folder().path() / "shared";
            fs::remove_all(shared);
            fs::create_directories(shared);
            ASSERT_EQ(::chmod(shared.c_str(), folderMode), 0);
            const fs::path log = shared / "eventlog.txt";
            c.arrange(log);
            const std::string before = fs::is_regular_file(fs::symlink_status(log)) ? os::readFile(log) : "";
            const std::string failure = appendRefusal([&] { os::appendLine(log, "line"); });
            if (*c.cause) {
                EXPECT_EQ(failure, std::string(c.cause) + ": " + log.string());
            } else {
                EXPECT_EQ(failure, "");
                EXPECT_EQ(os::readFile(log), before + "line\r\n");
            }
            EXPECT_EQ(os::readFile(victim), "precious");
            EXPECT_FALSE(fs::exists(victim.parent_path() / "new"));
        }
    }
}

// In a folder no one else may change, a link is the user's own: it is followed, as the replacing
// writes follow it, unless the appender asks never to follow one (the trace files). A new file is
// the user's alone.
TEST(FileAppending, InTheUsersOwnFolderALinkIsFollowedUnlessNeverAsked) {
    const fs::path folder = testenv::folder().path() / "own";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    const fs::path aimed = testenv::folder().write("kept/wire.log", "old\r\n");
    fs::create_symlink(aimed, folder / "wire.log");
    ASSERT_FALSE(os::appendToFile(folder / "wire.log", "new\r\n"));
    EXPECT_EQ(os::readFile(aimed), "old\r\nnew\r\n");
    EXPECT_EQ(os::appendToFile(folder / "wire.log", "never\r\n", {.followOwnLink = false}),
              std::error_code(ELOOP, std::generic_category()));
    EXPECT_EQ(os::readFile(aimed), "old\r\nnew\r\n");

    const mode_t previous = ::umask(0);
    ASSERT_FALSE(os::appendToFile(folder / "new.log", "first\r\n"));
    ::umask(previous);
    EXPECT_EQ(fs::status(folder / "new.log").permissions(), fs::perms(0600));
}

} // namespace
