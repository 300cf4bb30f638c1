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
#include <functional>

namespace fs = std::filesystem;

namespace {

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

// An old read-only file in the data folder is set aside for the copy, which could not replace it,
// and goes once the copy took its place.
TEST_F(PostInstallTest, AReadOnlyOldFileIsSetAsideForTheCopyAndGoesAfterIt) {
    testenv::folder().write(fs::relative(dataFile, testenv::folder().path()), "old");
    fs::permissions(dataFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(run(), 0);
    ASSERT_GE(disk.calls.size(), 3u);
    EXPECT_EQ(disk.calls[0], "MoveFile " + dataFolder + "\\ServiceEntries.xml -> " + dataFolder +
                                 "\\ServiceEntries.xml.setup");
    EXPECT_EQ(disk.calls[1], "CopyFile " + sources + " -> " + dataFolder + "\\");
    EXPECT_EQ(disk.calls[2], "DeleteFile " + dataFolder + "\\ServiceEntries.xml.setup");
    EXPECT_EQ(read(dataFile), "template");
    EXPECT_FALSE(fs::exists(fs::path(dataFile) += ".setup"));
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
        EXPECT_EQ(names, (std::vector<std::string>{"ServiceEntries.xml", "ServiceEntriesSite.xml"}));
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
