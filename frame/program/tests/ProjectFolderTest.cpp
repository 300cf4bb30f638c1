// The run's project folder: a fresh name nobody could make first, for this user alone, and a
// clear error where it cannot be made.
#include "frame/program/ProjectFolder.h"

#include "com/Error.h"
#include "frame/program/Interruption.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// A run in a process of its own: it makes its project folder in the parent, puts a data set and
// a link to the victim there, says the folder's path, and lives until told to end (or killed).
struct ChildRun {
    pid_t pid = -1;
    int tell = -1; // closing it ends the run
    fs::path folder;

    static ChildRun start(const fs::path& parent, const fs::path& victim) {
        int said[2], told[2];
        EXPECT_EQ(::pipe(said), 0);
        EXPECT_EQ(::pipe(told), 0);
        ChildRun run;
        run.pid = ::fork();
        if (run.pid == 0) {
            ::close(said[0]);
            ::close(told[1]);
            {
                frame::ProjectFolder project(parent);
                fs::create_directories(project.path() / "DTM" / "HART");
                std::ofstream(project.path() / "HART-1.xml") << "<data/>";
                fs::create_symlink(victim, project.path() / "DTM" / "HART" / "aimed.xml");
                const std::string path = project.path().string() + "\n";
                if (::write(said[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                    std::_Exit(2);
                char end = 0;
                while (::read(told[0], &end, 1) > 0) {
                }
            }
            std::_Exit(0);
        }
        ::close(said[1]);
        ::close(told[0]);
        run.tell = told[1];
        std::string path;
        char c = 0;
        while (::read(said[0], &c, 1) == 1 && c != '\n')
            path += c;
        ::close(said[0]);
        run.folder = path;
        return run;
    }
    // The exit status of its end.
    int end(int signal) {
        if (signal)
            ::kill(pid, signal);
        ::close(tell);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

// Killed runs leave their folders (SIGKILL runs no handler); the next run removes those of the
// user's runs that no longer run, and nothing else: not a live run's, nor what is no folder of
// the user's own of that name, nor anything a link in a left folder names.
TEST(ProjectFolder, TheNextRunClearsTheFoldersOfTheUsersRunsThatNoLongerRun) {
    const fs::path parent = testenv::folder().path() / "tmp";
    const fs::path outside = testenv::folder().path() / "outside";
    fs::create_directories(parent);
    fs::create_directories(outside);
    const fs::path victim = outside / "precious.xml";
    std::ofstream(victim) << "precious";

    ChildRun killed = ChildRun::start(parent, victim);
    ASSERT_TRUE(fs::is_directory(killed.folder));
    const int status = killed.end(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(fs::exists(killed.folder / "HART-1.xml")) << "a killed run removes nothing";
    ChildRun live = ChildRun::start(parent, victim);

    const fs::path unheld = parent / "pandev-frame-Old123"; // an earlier run's, no lock held
    fs::create_directories(unheld / "DTM");
    struct Kept {
        const char* what;
        fs::path path;
    };
    std::vector<Kept> kept = {
        {"a live run's folder", live.folder},
        {"a link of that name", parent / "pandev-frame-Link12"},
        {"a file of that name", parent / "pandev-frame-File12"},
        {"a longer name", parent / "pandev-frame-1234567"},
        {"another prefix", parent / "pandev-frames-12345"},
    };
    fs::create_directory_symlink(outside, parent / "pandev-frame-Link12");
    std::ofstream(parent / "pandev-frame-File12") << "x";
    fs::create_directories(parent / "pandev-frame-1234567");
    fs::create_directories(parent / "pandev-frames-12345");
    if (::geteuid() == 0) {
        kept.push_back({"another user's folder", parent / "pandev-frame-Other1"});
        fs::create_directories(parent / "pandev-frame-Other1");
        ASSERT_EQ(::chown((parent / "pandev-frame-Other1").c_str(), 65534, 65534), 0);
    }

    {
        frame::ProjectFolder next(parent);
        EXPECT_FALSE(fs::exists(fs::symlink_status(killed.folder))) << "the killed run's folder stays";
        EXPECT_FALSE(fs::exists(fs::symlink_status(unheld))) << "the earlier run's folder stays";
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.what);
            EXPECT_TRUE(fs::exists(fs::symlink_status(k.path)));
        }
        EXPECT_TRUE(fs::exists(live.folder / "HART-1.xml"));
        EXPECT_EQ(testenv::folder().read(victim), "precious");
    }
    const int liveStatus = live.end(0);
    EXPECT_TRUE(WIFEXITED(liveStatus) && WEXITSTATUS(liveStatus) == 0);
    EXPECT_FALSE(fs::exists(live.folder)) << "a run that ends removes its own folder";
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

// A named folder whose name is of the form of a run's own, in the folder where runs make theirs
// (the leftover of a killed run taken up again, say), is no leftover for a later run: neither
// while a run uses it nor after.
TEST(ProjectFolder, ANamedFolderOfARunsNameFormIsNeverClearedAsALeftover) {
    const fs::path parent = testenv::folder().path() / "tmp";
    const fs::path named = parent / "pandev-frame-Mine12";
    fs::create_directories(named);
    std::ofstream(named / "HART-1.dtm.xml") << "stored";
    {
        const auto project = frame::ProjectFolder::forRun(named.string());
        std::ofstream(project.path() / "HART-2.dtm.xml") << "stored";
        EXPECT_EQ(frame::ProjectFolder::clearLeftovers(parent), 0) << "while a run uses it";
    }
    EXPECT_EQ(frame::ProjectFolder::clearLeftovers(parent), 0) << "after";
    { frame::ProjectFolder next(parent); }
    EXPECT_EQ(testenv::folder().read(named / "HART-1.dtm.xml"), "stored");
    EXPECT_EQ(testenv::folder().read(named / "HART-2.dtm.xml"), "stored");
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

// The bound of one wait for a held folder in real time. The run waits on the loop's clock, which
// the tests move by hand and a wait that runs no loop never moves, so a wait that ignores its own
// bound would last for ever: when this bound passes, the holder lets the folder go, the wait
// ends, and the test names what overran.
class HolderBound {
public:
    static constexpr int kSeconds = 10;

    explicit HolderBound(std::atomic<int>& holder) : m_holder(holder), m_thread([this] { watch(); }) {}
    ~HolderBound() {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_ending.notify_one();
        m_thread.join();
    }
    HolderBound(const HolderBound&) = delete;
    HolderBound& operator=(const HolderBound&) = delete;

    bool passed() const { return m_passed; }

    // Lets the folder go, once.
    static void letGo(std::atomic<int>& holder) {
        if (const int fd = holder.exchange(-1); fd >= 0)
            ::close(fd);
    }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        if (m_ending.wait_for(lock, std::chrono::seconds(kSeconds), [this] { return m_ended; }))
            return;
        m_passed = true;
        letGo(m_holder);
    }

    std::atomic<int>& m_holder;
    std::mutex m_mutex;
    std::condition_variable m_ending;
    bool m_ended = false;
    std::atomic<bool> m_passed = false;
    std::thread m_thread;
};

// Another program holds a named folder's lock alone (flock -x): the run waits for it, running the
// loop meanwhile, says after a few seconds what it waits for, takes the folder once it is let go,
// and gives up, naming the folder, when it never is.
TEST(ProjectFolder, ANamedFolderAnotherProgramHoldsIsWaitedForWithABoundAndAWord) {
    const struct {
        const char* name;
        std::optional<int64_t> letGoAfterMs; // nothing: never
        bool said;
    } cases[] = {
        {"let go at once", 50, false},
        {"let go after five seconds", 5000, true},
        {"never let go", std::nullopt, true},
    };
    auto& loop = testenv::loop();
    // Each case's holder outlives the case: a wait that ran no loop leaves its letting go queued.
    std::deque<std::atomic<int>> holders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = testenv::folder().path() / c.name;
        fs::create_directories(folder);
        std::atomic<int>& holder = holders.emplace_back(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        if (c.letGoAfterMs)
            loop.post(*c.letGoAfterMs, [&holder] { HolderBound::letGo(holder); });
        std::ostringstream words;
        const int64_t start = loop.clock()->nowMs();
        std::optional<com::Error> failure;
        {
            HolderBound bound(holder);
            failure = com::trap([&] { EXPECT_EQ(frame::ProjectFolder::kept(folder, words).path(), folder); });
            EXPECT_FALSE(bound.passed()) << "the wait outlived the test's own bound of " << HolderBound::kSeconds
                                         << " seconds";
        }
        const int64_t waited = loop.clock()->nowMs() - start;
        const std::string word = "pandev-frame: waiting for the project folder " + folder.string() +
                                 ": another program holds its lock (for at most 30 seconds in all; Ctrl-C ends the wait)\n";
        EXPECT_EQ(words.str(), c.said ? word : "");
        if (c.letGoAfterMs) {
            EXPECT_FALSE(failure);
            EXPECT_GE(waited, *c.letGoAfterMs);
            EXPECT_LT(waited, *c.letGoAfterMs + 1000);
        } else {
            EXPECT_TRUE(failure && failure->description() == "cannot take the project folder " + folder.string() +
                                                               ": another program held its lock for 30 seconds")
                << (failure ? failure->description() : "no failure");
            EXPECT_GE(waited, frame::ProjectFolder::kLockWaitMs);
            EXPECT_LT(waited, frame::ProjectFolder::kLockWaitMs + 1000);
        }
        HolderBound::letGo(holder);
    }
}

// A program that takes a named folder's lock alone lets it go and takes it again at once, over and
// over, taking the folder's turnstile first as a run's clearing does: a run that comes meanwhile
// gets its turn at the holder's next letting go, instead of waiting out its bound.
TEST(ProjectFolder, ARunWaitingForAFolderGetsItsTurnFromAHolderThatTakesItAgainAtOnce) {
    auto& loop = testenv::loop();
    const fs::path folder = testenv::folder().path() / "project";
    fs::create_directories(folder);
    std::atomic<int> holder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    int takenAgain = 0;
    const os::PostId retaking = loop.startTimer(
        30,
        [&holder, &takenAgain] {
            const int fd = holder;
            if (fd < 0)
                return;
            ::flock(fd, LOCK_UN);
            const int turnstile = ::openat(fd, frame::ProjectFolder::kTurnstile.data(),
                                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if ((turnstile < 0 || ::flock(turnstile, LOCK_EX | LOCK_NB) == 0) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ++takenAgain;
            if (turnstile >= 0)
                ::close(turnstile);
        },
        true);
    loop.sleep(300);
    EXPECT_EQ(takenAgain, 10) << "the holder lets go and takes the lock again";
    std::ostringstream words;
    const int64_t start = loop.clock()->nowMs();
    {
        HolderBound bound(holder);
        const std::optional<com::Error> failure = com::trap([&] {
            const frame::ProjectFolder project = frame::ProjectFolder::kept(folder, words);
            EXPECT_NE(::flock(holder, LOCK_EX | LOCK_NB), 0) << "the run holds the folder";
        });
        EXPECT_FALSE(failure) << failure->description();
        EXPECT_FALSE(bound.passed()) << "the wait outlived the test's own bound of " << HolderBound::kSeconds
                                     << " seconds";
    }
    EXPECT_LT(loop.clock()->nowMs() - start, 1000);
    EXPECT_EQ(words.str(), "");
    const fs::path turnstile = folder / frame::ProjectFolder::kTurnstile;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(turnstile)));
    EXPECT_EQ(fs::status(turnstile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    loop.cancel(retaking);
    HolderBound::letGo(holder);
}

// Names another local user may place in a named folder both may write, made with what a test can
// make: a pipe at the folder's mark, and at its turnstile a hard link of a file others may write,
// placed while that user holds the folder. The run waits on no pipe, says what it found at the
// mark and goes on; it neither narrows the linked file nor locks it, and waits for the folder's
// lock alone.
TEST(ProjectFolder, NamesAnotherUserPlacesInANamedFolderNeitherStallNorNarrowNorHoldAnything) {
    auto& loop = testenv::loop();
    const fs::path folder = testenv::folder().path() / "shared";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    const fs::path mark = folder / ".pandev-frame-kept";
    ASSERT_EQ(::mkfifo(mark.c_str(), 0666), 0);
    const fs::path others = testenv::folder().path() / "others.txt";
    std::ofstream(others) << "others";
    ::chmod(others.c_str(), 0666);
    fs::create_hard_link(others, folder / frame::ProjectFolder::kTurnstile);
    std::atomic<int> holder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // While the run waits, the linked file is anyone's to lock; then the holder lets go.
    std::optional<bool> linkedFree;
    loop.post(200, [&others, &linkedFree] {
        const int fd = ::open(others.c_str(), O_RDONLY | O_CLOEXEC);
        linkedFree = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
    });
    loop.post(400, [&holder] { HolderBound::letGo(holder); });
    // The test's own bound in real time: an open that waits on the pipe never comes back.
    struct sigaction overran {};
    overran.sa_handler = [](int) {
        constexpr char kWord[] = "the run waited on the pipe at the folder's mark\n";
        [[maybe_unused]] const auto said = ::write(STDERR_FILENO, kWord, sizeof kWord - 1);
        std::_Exit(3);
    };
    ::sigaction(SIGALRM, &overran, nullptr);
    ::alarm(2 * HolderBound::kSeconds);
    std::ostringstream words;
    {
        HolderBound bound(holder);
        const std::optional<com::Error> failure =
            com::trap([&] { const frame::ProjectFolder project = frame::ProjectFolder::kept(folder, words); });
        EXPECT_FALSE(failure) << failure->description();
        EXPECT_FALSE(bound.passed()) << "the wait outlived the test's own bound of " << HolderBound::kSeconds
                                     << " seconds";
    }
    ::alarm(0);
    ::signal(SIGALRM, SIG_DFL);
    EXPECT_EQ(linkedFree, std::optional<bool>(true)) << "the run held the linked file";
    EXPECT_EQ(words.str(), "pandev-frame: the mark " + mark.string() +
                               " of the project folder is a named pipe, no file of its own; it was left as it is\n");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(mark)));
    EXPECT_EQ(fs::status(others).permissions() & fs::perms::all, static_cast<fs::perms>(0666))
        << "the file linked at the turnstile was narrowed";
    EXPECT_EQ(fs::hard_link_count(others), 2u);
}

// Ctrl-C or a kill while the run waits for a held folder ends the wait and the run at once, with
// 128 + the signal, and leaves the named folder as it was.
TEST(ProjectFolderDeathTest, ASignalEndsTheWaitForAHeldFolderAndTheRun) {
    const fs::path folder = testenv::folder().path() / "held";
    fs::create_directories(folder);
    std::ofstream(folder / "HART-1.dtm.xml") << "stored";
    EXPECT_EXIT(
        {
            const int holder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (holder < 0 || ::flock(holder, LOCK_EX) != 0)
                std::_Exit(1);
            // The test's own bound in real time: a wait that runs no loop never sees the signal
            // the loop raises, and would last for ever.
            struct sigaction overran {};
            overran.sa_handler = [](int) {
                constexpr char kWord[] = "the wait outlived the test's own bound";
                [[maybe_unused]] const auto said = ::write(STDERR_FILENO, kWord, sizeof kWord - 1);
                std::_Exit(3);
            };
            ::sigaction(SIGALRM, &overran, nullptr);
            ::alarm(HolderBound::kSeconds);
            frame::Interruption interruption([] { frame::ProjectFolder::removeLive(); });
            testenv::loop().post(5000, [] { std::raise(SIGTERM); });
            std::ostringstream words;
            frame::ProjectFolder::kept(folder, words);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(143), "");
    EXPECT_EQ(testenv::folder().read(folder / "HART-1.dtm.xml"), "stored");
}

} // namespace
