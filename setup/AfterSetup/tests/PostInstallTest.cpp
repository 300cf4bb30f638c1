#include "AfterSetup/PostInstall.h"

#include "os/Environment.h"
#include "os/MachineEnvironment.h"
#include "os/Paths.h"
#include "os/Registry.h"
#include "os/WriteFaults.h"
#include "os/testing/RecordingFileSystemObject.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The lock the DTM's writers of the service-entries file take, beside it.
const std::string kLock = "ServiceEntries.xml.lock";

// Every entry of the folder, hidden ones included, in name order.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// D is a temporary "ProgramData", P a temporary "ProgramFiles" holding the shipped template.
class PostInstallTest : public ::testing::Test {
protected:
    PostInstallTest() {
        fs::create_directories(D);
        testenv::folder().write(shippedTemplate, "template");
        os::setEnv("ProgramData", D);
        os::setEnv("ProgramFiles", P);
    }

    int run() { return AfterSetup::PostInstall(disk).Run(); }
    static std::string read(const fs::path& file) { return testenv::folder().read(file); }
    static std::optional<os::Registry::Value> machineValue() {
        return os::Registry().value(os::Registry::Root::LocalMachine, os::MachineEnvironment::kKey, "ServiceEntriesPath");
    }

    const std::string D = (testenv::folder().path() / "ProgramData").string();
    const std::string P = (testenv::folder().path() / "ProgramFiles").string();
    const fs::path shippedTemplate = "ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/xml/ServiceEntries.xml";
    const std::string sources = P + "\\ZEB Plantwise\\Designwise\\DTM\\Kestrin DTM\\xml\\ServiceEntries*.xml";
    const std::string dataFolder = D + "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries";
    const fs::path dataFile = fs::path(D) / "ZEB/Tavra/Kestrin DTM/ServiceEntries/ServiceEntries.xml";
    os::testing::RecordingFileSystemObject disk;
};

// A first installation makes the missing levels of the data chain top-down, copies every
// matching file, names the folder in the process and the machine environment, and deletes the
// template; the DTM then finds its file through the variable.
TEST_F(PostInstallTest, AFirstInstallationMakesTheMissingLevelsCopiesAndNamesTheFolder) {
    testenv::folder().write("ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/xml/ServiceEntriesSite.xml", "site");
    testenv::folder().write("ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/xml/Other.xml", "other");
    const std::vector<std::string> levels = {D + "\\ZEB", D + "\\ZEB\\Tavra", D + "\\ZEB\\Tavra\\Kestrin DTM", dataFolder};
    for (size_t present : {0u, 1u}) {
        SCOPED_TRACE(present);
        fs::remove_all(fs::path(D) / "ZEB");
        testenv::folder().write(shippedTemplate, "template");
        if (present == 1)
            fs::create_directories(fs::path(D) / "ZEB");
        disk.calls.clear();
        testenv::debugger().clear();
        EXPECT_EQ(run(), 0);
        std::vector<std::string> expected;
        for (size_t level = present; level < levels.size(); ++level)
            expected.push_back("CreateFolder " + levels[level]);
        expected.push_back("CopyFile " + sources + " -> " + dataFolder + "\\");
        expected.push_back("DeleteFile " + P + "\\ZEB Plantwise\\Designwise\\DTM\\Kestrin DTM\\xml\\ServiceEntries.xml");
        EXPECT_EQ(disk.calls, expected);
        EXPECT_EQ(read(dataFile), "template");
        EXPECT_EQ(read(dataFile.parent_path() / "ServiceEntriesSite.xml"), "site");
        EXPECT_FALSE(fs::exists(dataFile.parent_path() / "Other.xml"));
        EXPECT_FALSE(fs::exists(testenv::folder().path() / shippedTemplate));
        EXPECT_EQ(os::getEnv("ServiceEntriesPath"), D + "\\ZEB\\Tavra");
        EXPECT_EQ(machineValue(), (os::Registry::Value{os::Registry::Kind::ExpandString, D + "\\ZEB\\Tavra", 0}));
        EXPECT_EQ(testenv::debugger().lines(), std::vector<std::string>{"WM_SETTINGCHANGE Environment"});
        EXPECT_TRUE(fs::exists(os::nativePath(*os::getEnv("ServiceEntriesPath") +
                                              "\\Kestrin DTM\\ServiceEntries\\ServiceEntries.xml")));
    }
}

// The copy holds the lock the DTM's writers of the service-entries file take from their read to
// their write, so that a DTM changing a service entry meanwhile neither writes the old
// configuration over the new one nor sees its change replaced; the lock is let go after it.
TEST_F(PostInstallTest, TheCopyHoldsTheLockTheDtmsWritersTake) {
    // Whether another holder could take the lock now: an open file of its own, flock as they do.
    const auto free = [this] {
        const int fd = ::open((dataFile.parent_path() / kLock).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return taken;
    };
    struct Probing : os::testing::RecordingFileSystemObject {
        std::function<bool()> probe;
        std::vector<bool> freeDuringCopy;
        void CopyFile(std::string_view source, std::string_view destination, bool overwrite) override {
            freeDuringCopy.push_back(probe());
            RecordingFileSystemObject::CopyFile(source, destination, overwrite);
        }
    } probing;
    probing.probe = free;
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "a configuration there" : "a first installation");
        testenv::folder().write(shippedTemplate, "template");
        if (existed)
            testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "old");
        probing.freeDuringCopy.clear();
        EXPECT_EQ(AfterSetup::PostInstall(probing).Run(), 0);
        EXPECT_EQ(probing.freeDuringCopy, std::vector<bool>{false});
        EXPECT_TRUE(free()) << "let go after the copy";
        EXPECT_EQ(read(dataFile), "template");
    }
}

// An old read-only file in the data folder, which the copy could not replace, loses the attribute
// for the copy, which then replaces it in one step: the folder never stands without the file.
TEST_F(PostInstallTest, AReadOnlyOldFileIsReplacedByTheCopyInOneStep) {
    testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "old");
    fs::permissions(dataFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(run(), 0);
    ASSERT_GE(disk.calls.size(), 2u);
    EXPECT_EQ(disk.calls[0], "SetReadOnly " + dataFolder + "\\ServiceEntries.xml False");
    EXPECT_EQ(disk.calls[1], "CopyFile " + sources + " -> " + dataFolder + "\\");
    EXPECT_EQ(read(dataFile), "template");
    EXPECT_EQ(entriesOf(dataFile.parent_path()), (std::vector<std::string>{"ServiceEntries.xml", kLock}));
}

// A copy refused after the attribute was taken off gives it back: the old file as it was found.
TEST_F(PostInstallTest, AFailedCopyGivesAReadOnlyOldFileItsAttributeBack) {
    testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "old");
    fs::permissions(dataFile, fs::perms(0444));
    os::WriteFaults::failAt(os::WriteFaults::Step::Write, 1, ENOSPC);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read(dataFile), "old");
    EXPECT_EQ(fs::status(dataFile).permissions(), fs::perms(0444));
    EXPECT_EQ(disk.calls.back(), "SetReadOnly " + dataFolder + "\\ServiceEntries.xml True");
}

// The run stopped in the middle of its copy (here by the signal of a file-size limit, as a kill
// would stop it) leaves the old configuration in place for every DTM, and the next run clears the
// temporary it left and installs.
TEST_F(PostInstallTest, ARunKilledInItsCopyLeavesTheOldFileAndTheNextRunClearsUp) {
    testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "configured");
    testenv::folder().write(shippedTemplate, std::string(64 * 1024, 'n'));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit size{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, SIG_DFL);
        run();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(read(dataFile), "configured");
    const std::vector<std::string> left = entriesOf(dataFile.parent_path());
    ASSERT_EQ(left.size(), 3u) << "the configuration, the killed copy's temporary and the lock file";

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read(dataFile), std::string(64 * 1024, 'n'));
    EXPECT_EQ(entriesOf(dataFile.parent_path()), (std::vector<std::string>{"ServiceEntries.xml", kLock}));
}

// What a run stopped between its steps left is cleared by the next: the old file an earlier
// version set aside (put back when it is the only configuration, deleted beside one) and the
// temporaries of writers that are gone; a temporary of a writer still running stays.
TEST_F(PostInstallTest, TheNextRunClearsWhatAStoppedRunLeft) {
    const fs::path folder = dataFile.parent_path();
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string goneTemporary = ".ServiceEntries.xml." + std::to_string(gone) + ".3.tmp";
    const std::string runningTemporary = ".ServiceEntries.xml." + std::to_string(::getppid()) + ".1.tmp";
    const std::string aside = dataFolder + "\\ServiceEntries.xml.setup";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // name in the data folder, content
        std::vector<std::string> calls;                        // before the copy
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"the old file set aside, no configuration",
         {{"ServiceEntries.xml.setup", "old"}},
         {"MoveFile " + aside + " -> " + dataFolder + "\\ServiceEntries.xml"},
         {"ServiceEntries.xml", kLock}},
        {"the old file set aside beside the configuration",
         {{"ServiceEntries.xml", "old"}, {"ServiceEntries.xml.setup", "older"}},
         {"DeleteFile " + aside},
         {"ServiceEntries.xml", kLock}},
        {"the temporary of a writer that is gone",
         {{"ServiceEntries.xml", "old"}, {goneTemporary, "half"}},
         {},
         {"ServiceEntries.xml", kLock}},
        {"the temporary of a writer still running",
         {{"ServiceEntries.xml", "old"}, {runningTemporary, "half"}},
         {},
         {runningTemporary, "ServiceEntries.xml", kLock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        testenv::folder().write(shippedTemplate, "template");
        for (const auto& [name, content] : c.files)
            testenv::folder().write(fs::relative(folder / name, testenv::folder().path()), content);
        disk.calls.clear();
        EXPECT_EQ(run(), 0);
        std::vector<std::string> expected = c.calls;
        expected.push_back("CopyFile " + sources + " -> " + dataFolder + "\\");
        ASSERT_GE(disk.calls.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(disk.calls.begin(), disk.calls.begin() + static_cast<long>(expected.size())),
                  expected);
        EXPECT_EQ(read(dataFile), "template");
        EXPECT_EQ(entriesOf(folder), c.after);
    }
}

// The product's user group may write the data folder; a member who put links there in place of the
// shipped files, aimed at files of the administrator who runs the installation, gets the links
// replaced by the shipped files, and the files they named stay untouched.
TEST_F(PostInstallTest, ALinkInTheDataFolderIsReplacedNotWrittenThrough) {
    testenv::folder().write("ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/xml/ServiceEntries-A.xml", "shipped A");
    const fs::path folder = dataFile.parent_path();
    fs::create_directories(folder);
    const fs::path precious = testenv::folder().write("admin/precious.txt", "precious");
    const fs::path config = testenv::folder().write("admin/config.txt", "config");
    fs::create_symlink(precious, folder / "ServiceEntries-A.xml");
    fs::create_symlink(config, folder / "ServiceEntries.xml");
    fs::permissions(folder, fs::perms(0777)); // the group's grant shows in these bits

    EXPECT_EQ(run(), 0);

    EXPECT_EQ(read(precious), "precious");
    EXPECT_EQ(read(config), "config");
    for (const char* name : {"ServiceEntries-A.xml", "ServiceEntries.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::is_symlink(folder / name));
    }
    EXPECT_EQ(read(folder / "ServiceEntries-A.xml"), "shipped A");
    EXPECT_EQ(read(dataFile), "template");
}

// A copy that fails, refused by a read-only leftover or cut short by a full disk, ends the
// program with exit code 1 and one line naming the file and the cause; the configuration it
// found stays byte for byte, with nothing of the new files and no file set aside left.
TEST_F(PostInstallTest, AFailedCopyLeavesTheConfigurationItFound) {
    const fs::path folder = dataFile.parent_path();
    const fs::path leftover = folder / "ServiceEntriesSite.xml";
    testenv::folder().write("ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/xml/ServiceEntriesSite.xml",
                            std::string(5000, 's'));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string line;
    };
    const Case cases[] = {
        {"a read-only leftover refuses the copy",
         [&] { fs::permissions(leftover, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                               fs::perm_options::remove); },
         "AfterSetup: CopyFile failed: Permission denied: " + leftover.string()},
        {"the disk fills during the second file",
         [&] { os::WriteFaults::failAt(os::WriteFaults::Step::Write, 2, ENOSPC); },
         "AfterSetup: CopyFile failed: No space left on device: " + leftover.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(D) / "ZEB");
        testenv::folder().write(shippedTemplate, "template");
        testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "configured");
        testenv::folder().write(fs::relative(leftover, testenv::folder().path()), "site before");
        c.arrange();
        testenv::debugger().clear();
        os::setEnv("ServiceEntriesPath", "before");

        EXPECT_EQ(run(), 1);
        os::WriteFaults::clear();
        EXPECT_EQ(testenv::debugger().lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(read(dataFile), "configured");
        EXPECT_EQ(read(leftover), "site before");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"ServiceEntries.xml", kLock, "ServiceEntriesSite.xml"}));
        EXPECT_EQ(os::getEnv("ServiceEntriesPath"), "before");
        EXPECT_TRUE(fs::exists(testenv::folder().path() / shippedTemplate));
    }
}

// A second run after the template went stops at the copy: the variable is not written again, one
// debugger line says why, the exit code is 1, and the configuration in the data folder stays.
TEST_F(PostInstallTest, ASecondRunWithoutSourcesStopsAtTheCopyAndKeepsTheConfiguration) {
    ASSERT_EQ(run(), 0);
    testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "configured");
    os::setEnv("ServiceEntriesPath", "before");
    os::MachineEnvironment::write("ServiceEntriesPath", "before");
    testenv::debugger().clear();
    disk.calls.clear();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(disk.calls, std::vector<std::string>{"CopyFile " + sources + " -> " + dataFolder + "\\"});
    EXPECT_EQ(testenv::debugger().lines(),
              std::vector<std::string>{"AfterSetup: CopyFile failed: File not found: " + sources});
    EXPECT_EQ(os::getEnv("ServiceEntriesPath"), "before");
    EXPECT_EQ(os::MachineEnvironment::read("ServiceEntriesPath"), "before");
    EXPECT_EQ(read(dataFile), "configured");
}

// Without "ProgramData" the product folder takes the data folder; without it nothing is made,
// and the variable names the program base either way.
TEST_F(PostInstallTest, WithoutProgramDataTheProductFolderHoldsTheData) {
    os::unsetEnv("ProgramData");
    const std::string product = P + "\\ZEB Plantwise\\Designwise\\DTM\\Kestrin DTM";
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(disk.calls, (std::vector<std::string>{"CreateFolder " + product + "\\ServiceEntries",
                                                    "CopyFile " + sources + " -> " + product + "\\ServiceEntries\\",
                                                    "DeleteFile " + product + "\\xml\\ServiceEntries.xml"}));
    EXPECT_EQ(os::getEnv("ServiceEntriesPath"), P + "\\ZEB Plantwise\\Designwise\\DTM");

    const std::string empty = (testenv::folder().path() / "EmptyProgramFiles").string();
    fs::create_directories(empty);
    os::setEnv("ProgramFiles", empty);
    os::setEnv("ProgramData", "");
    disk.calls.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(disk.calls.empty());
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_EQ(os::getEnv("ServiceEntriesPath"), empty + "\\ZEB Plantwise\\Designwise\\DTM");
    EXPECT_EQ(os::MachineEnvironment::read("ServiceEntriesPath"), empty + "\\ZEB Plantwise\\Designwise\\DTM");
}

// A registry that cannot be read stops the program before anything, and a machine environment
// that cannot be written stops it before the template goes; each says so once.
TEST_F(PostInstallTest, AnUnreadableRegistryStopsTheProgramWithExitCodeOne) {
    fs::create_directories(testenv::registryFolder() / "registry.txt");
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(disk.calls.empty());
    EXPECT_EQ(testenv::debugger().lines(),
              std::vector<std::string>{"AfterSetup: opening the key SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion "
                                       "failed: the registry cannot be read"});
    testenv::debugger().clear();
    EXPECT_FALSE(AfterSetup::PostInstall(disk).CopyConfiguration());
    EXPECT_EQ(read(dataFile), "template");
    EXPECT_TRUE(fs::exists(testenv::folder().path() / shippedTemplate));
    EXPECT_EQ(testenv::debugger().lines(),
              std::vector<std::string>{std::string("AfterSetup: SetMachineEnvironment failed: The machine environment "
                                                   "could not be written: ") +
                                       os::MachineEnvironment::kKey});
}

} // namespace
