// A signal during a run: the handler notes it, the loop's next turn ends the process with
// 128 + the signal after removing the project folder.
#include "frame/program/Interruption.h"

#include "frame/program/HostSession.h"
#include "frame/program/ProgramClasses.h"
#include "frame/program/ProjectFolder.h"
#include "os/FileReplacement.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/Registry.h"
#include "os/ReplacedFiles.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(InterruptionDeathTest, ASignalEndsTheRunWithItsExitCodeAndLeavesNoProjectFolder) {
    const struct {
        const char* name;
        int signal;
        int exitCode;
    } cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path parent = testenv::folder().path() / c.name;
        std::filesystem::create_directories(parent);
        EXPECT_EXIT(
            {
                frame::ProjectFolder project(parent);
                std::ofstream(project.path() / "HART-1.xml") << "<data set/>";
                frame::Interruption interruption([] { frame::ProjectFolder::removeLive(); });
                std::raise(c.signal);
                testenv::loop().sleep(frame::Interruption::kPollMs);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "");
        EXPECT_TRUE(std::filesystem::is_empty(parent));
    }
}

// Outside the loop's turns the signal waits for the end of the run, which asks for it.
TEST(Interruption, ASignalWhileTheLoopIsNotPumpedIsTheRunsExitCode) {
    frame::Interruption interruption({});
    EXPECT_EQ(interruption.exitCode(), 0);
    std::raise(SIGINT);
    EXPECT_EQ(interruption.signal(), SIGINT);
    EXPECT_EQ(interruption.exitCode(), 130);
}

// A manual clock on which the user presses Ctrl-C once a wait has let signalAtMs pass: the signal
// comes in the middle of a wait that runs no call of the loop.
class SignallingClock : public os::ManualClock {
public:
    SignallingClock(int signal, int64_t signalAtMs) : m_signal(signal), m_signalAtMs(signalAtMs) {}

    void sleepUntil(int64_t targetMs) override {
        ManualClock::sleepUntil(targetMs);
        if (m_signal != 0 && nowMs() >= m_signalAtMs)
            std::raise(std::exchange(m_signal, 0));
    }

private:
    int m_signal;
    int64_t m_signalAtMs;
};

// Ctrl-C while a change of the registry waits for another program's lock of it ends the wait and
// the run, with 128 + the signal, and leaves the registry as it was. A wait that never looked for
// the signal would reach its bound, refuse the change and go on (2).
TEST(InterruptionDeathTest, ASignalEndsTheWaitForAHeldRegistryLockAndTheRun) {
    const std::filesystem::path folder = testenv::registryFolder();
    std::filesystem::create_directories(folder);
    EXPECT_EXIT(
        {
            const int holder = ::open((folder / "registry.txt.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            if (holder < 0 || ::flock(holder, LOCK_EX) != 0)
                std::_Exit(1);
            testenv::loop().setClock(std::make_shared<SignallingClock>(SIGINT, 2000));
            frame::Interruption interruption([] { frame::ProjectFolder::removeLive(); });
            const bool written = os::Registry().writeString(os::Registry::Root::LocalMachine, "SOFTWARE", "a", "b");
            std::_Exit(written ? 0 : 2);
        },
        ::testing::ExitedWithCode(130), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "registry.txt"));
}

// A run ended by a signal says, through the program's own end, which of the user's files it saved
// before the end: those of the named project folder it took and the file named on its command line
// it wrote (its export), not the registry's nor those of a folder of its own, which goes with it;
// or that it saved none.
TEST(InterruptionDeathTest, AnInterruptedRunSaysWhatItSavedBeforeTheEnd) {
    const std::filesystem::path base = testenv::folder().path();
    const std::filesystem::path named = base / "project";
    const std::filesystem::path definitions = named / "DTM" / "HART" / "250_1_1_9_cmd.xml";
    const std::filesystem::path exported = base / "export.txt";
    const struct {
        const char* name;
        bool keptFolder;
        bool save;
        bool exports;
        std::string said;
    } cases[] = {
        {"saved in the named folder", true, true, false,
         "pandev-frame: interrupted; saved before the end: " + (named / "HART-1.dtm.xml").string() + ", " +
             definitions.string()},
        {"nothing saved", true, false, false, "pandev-frame: interrupted; nothing of this run was saved"},
        {"saved in the run's own folder", false, true, false,
         "pandev-frame: interrupted; nothing of this run was saved"},
        {"saved in the run's own folder, exported", false, true, true,
         "pandev-frame: interrupted; saved before the end: " + exported.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(base / "runs");
        EXPECT_EXIT(
            {
                std::ostringstream words;
                const frame::ProjectFolder project =
                    c.keptFolder ? frame::ProjectFolder::kept(named, words) : frame::ProjectFolder(base / "runs");
                const frame::Interruption interruption([] { frame::Interruption::endOfRun(std::cerr); });
                os::Registry().writeString(os::Registry::Root::LocalMachine, "SOFTWARE", "a", "b");
                if (c.save) {
                    std::filesystem::create_directories(project.path() / "DTM" / "HART");
                    if (os::replaceFile(project.path() / "HART-1.dtm.xml", "<data set/>") ||
                        os::replaceFile(project.path() / "DTM/HART/250_1_1_9_cmd.xml", "<Texts/>") ||
                        os::replaceFile(project.path() / "HART-1.dtm.xml", "<data set 2/>"))
                        std::_Exit(1);
                }
                // As the program writes a file its command line names.
                if (c.exports) {
                    os::ReplacedFiles::watch(exported);
                    if (os::replaceFile(exported, "<export/>"))
                        std::_Exit(1);
                }
                std::raise(SIGTERM);
                testenv::loop().sleep(frame::Interruption::kPollMs);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(143), "^" + std::regex_replace(c.said, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\n$");
    }
}

// The files a run writes because its command line names them (--get-parameters, --export) are
// the user's work that stays: the run's words at a signal name them, and no other file of the
// run's own folder.
TEST(Interruption, TheFilesTheCommandLineNamesAreAmongWhatTheRunSaved) {
    frame::registerProgramClasses();
    const std::filesystem::path parameters = testenv::folder().path() / "parameters.xml";
    const std::filesystem::path exported = testenv::folder().path() / "export.txt";
    std::ostringstream out;
    const frame::HostJob job;
    frame::HostSession session(job, out);
    session.open();
    session.writeParameters(parameters.string());
    session.exportDataSet(exported.string());
    ASSERT_TRUE(std::filesystem::exists(parameters)) << out.str();
    ASSERT_TRUE(std::filesystem::exists(exported)) << out.str();
    EXPECT_EQ(frame::ProjectFolder::savedByThisRun(), (std::vector<std::filesystem::path>{parameters, exported}));
    EXPECT_EQ(frame::Interruption::wordsOfRun(),
              "pandev-frame: interrupted; saved before the end: " + parameters.string() + ", " + exported.string());
    EXPECT_TRUE(session.close()) << out.str();
}

} // namespace
