// The one open of a name others may place: never waits on a pipe, never follows a link another
// user may have placed, takes a regular file only, and changes no mode of a file that is not the
// run's own alone.
#include "os/OpenedFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The test's own bound in real time: an open that waits on a pipe would never come back.
class NoWaitBound {
public:
    static constexpr unsigned kSeconds = 20;
    NoWaitBound() {
        struct sigaction overran {};
        overran.sa_handler = [](int) {
            constexpr char kWord[] = "an open waited on what no file is\n";
            [[maybe_unused]] const auto said = ::write(STDERR_FILENO, kWord, sizeof kWord - 1);
            std::_Exit(3);
        };
        ::sigaction(SIGALRM, &overran, &m_before);
        ::alarm(kSeconds);
    }
    ~NoWaitBound() {
        ::alarm(0);
        ::sigaction(SIGALRM, &m_before, nullptr);
    }
    NoWaitBound(const NoWaitBound&) = delete;
    NoWaitBound& operator=(const NoWaitBound&) = delete;

private:
    struct sigaction m_before {};
};

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What another local user may place at a name in a folder both may write, made with what a test
// can make: a pipe, a link, a hard link to a file others may write, a folder. The open takes a
// regular file only, never waits, and narrows no file it did not make or that has another name.
TEST(OpenedFile, ANameOthersMayPlaceIsTakenOnlyAsARegularFileWithoutWaiting) {
    os::test::TempFolder tmp;
    const fs::path shared = tmp.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0777); // others may write it, and it keeps no entries to their owners
    const fs::path own = tmp.path() / "own";
    fs::create_directories(own);
    ::chmod(own.c_str(), 0700);
    const fs::path elsewhere = tmp.write("elsewhere.txt", "elsewhere");
    ::chmod(elsewhere.c_str(), 0666);
    const os::FileOpening lock{.make = 0600, .lockFile = true};
    const os::FileOpening read{.followSafeLink = true};
    const struct {
        const char* name;
        fs::path path;
        std::function<void(const fs::path&)> place; // empty: nothing there
        os::FileOpening how;
        std::optional<std::errc> refusal; // nothing: taken
        std::string found;
        std::string content; // what a taken file holds
    } cases[] = {
        {"nothing, read", shared / "a", {}, read, std::errc::no_such_file_or_directory, "", ""},
        {"nothing, made", shared / "b", {}, lock, std::nullopt, "", ""},
        {"a file", shared / "c", [](const fs::path& p) { std::ofstream(p) << "c"; }, read, std::nullopt, "", "c"},
        {"a pipe, read", shared / "d", [](const fs::path& p) { ::mkfifo(p.c_str(), 0666); }, read,
         std::errc::not_supported, "a named pipe", ""},
        {"a pipe, made", shared / "e", [](const fs::path& p) { ::mkfifo(p.c_str(), 0666); }, lock,
         std::errc::not_supported, "a named pipe", ""},
        {"a pipe, written", shared / "f", [](const fs::path& p) { ::mkfifo(p.c_str(), 0666); },
         {.access = O_WRONLY, .make = 0600}, std::errc::not_supported, "a named pipe", ""},
        {"a folder", shared / "g", [](const fs::path& p) { fs::create_directory(p); }, read, std::errc::is_a_directory,
         "a folder", ""},
        {"a link where others may write", shared / "h", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); },
         read, std::errc::too_many_symbolic_link_levels, "a symbolic link", ""},
        {"a link to nothing where others may write", shared / "i",
         [&](const fs::path& p) { fs::create_symlink(shared / "none", p); }, lock,
         std::errc::too_many_symbolic_link_levels, "a symbolic link", ""},
        {"a link in the user's own folder, read", own / "j", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); },
         read, std::nullopt, "", "elsewhere"},
        {"a link in the user's own folder, as a lock", own / "k",
         [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, lock, std::errc::too_many_symbolic_link_levels,
         "a symbolic link", ""},
        {"a link in the user's own folder to a pipe where others may write", own / "l",
         [&](const fs::path& p) { fs::create_symlink(shared / "d", p); }, read, std::errc::not_supported,
         "a named pipe", ""},
        {"a hard link of a file others may write, read", shared / "m",
         [&](const fs::path& p) { fs::create_hard_link(elsewhere, p); }, read, std::nullopt, "", "elsewhere"},
        {"a hard link of a file others may write, as a lock", shared / "n",
         [&](const fs::path& p) { fs::create_hard_link(elsewhere, p); }, lock, std::errc::too_many_links,
         "a file with another name", ""},
        {"a file of the user's own that others may use, as a lock", shared / "o",
         [](const fs::path& p) {
             std::ofstream(p) << "o";
             ::chmod(p.c_str(), 0666);
         },
         lock, std::nullopt, "", "o"},
    };
    const NoWaitBound bound;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.place)
            c.place(c.path);
        const os::OpenedFile opened = os::OpenedFile::open(c.path, c.how);
        if (c.refusal) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(opened.error(), *c.refusal) << opened.error().message();
            EXPECT_EQ(opened.refusedWhatItFound(), !c.found.empty());
            if (!c.found.empty()) {
                EXPECT_EQ(opened.found(), c.found);
            }
            continue;
        }
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_TRUE(S_ISREG(opened.status().st_mode));
        EXPECT_EQ(opened.made(), !c.place);
        EXPECT_EQ(::fcntl(opened.descriptor(), F_GETFL) & O_NONBLOCK, 0) << "a taken file waits as every file does";
        std::string content(64, '\0');
        const ssize_t got = ::pread(opened.descriptor(), content.data(), content.size(), 0);
        content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        EXPECT_EQ(content, c.content);
    }
    EXPECT_EQ(modeOf(elsewhere), 0666u) << "no file with another name was narrowed";
    EXPECT_EQ(modeOf(shared / "o"), 0600u) << "the user's own lock file with one name is narrowed";
    EXPECT_EQ(modeOf(shared / "b"), 0600u);
    EXPECT_EQ(os::test::TempFolder::read(elsewhere), "elsewhere");
    EXPECT_FALSE(fs::exists(shared / "none"));
    EXPECT_TRUE(fs::is_fifo(shared / "f")) << "a pipe is left as it is";
}

} // namespace
