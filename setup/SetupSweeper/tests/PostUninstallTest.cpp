/*
 * Runs the post-uninstall program against real folders below the test folder and checks its exit
 * code, the files left on disk, the deletions asked for, the message boxes and the debugger lines.
 * The fixture points the environment variables at that folder and installs a recording message-box
 * sink before each test body starts. The file system handed to the program keeps a list of its
 * calls, so a test can tell a deletion that was never asked for from one that was refused. That
 * list and the boxes grow over all runs within one test, and the final counts cover every run
 * before them.
 */
#include "SetupSweeper/PostUninstall.h"

#include "com/Error.h"
#include "os/Environment.h"
#include "os/MachineEnvironment.h"
#include "os/testing/RecordingFileSystemObject.h"
#include "testenv/TestEnvironment.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Each box becomes one string, "title: prompt /buttons", so a single comparison checks all three
// values. It answers kOk at once and no run waits for a user.
struct RecordingBoxes : ui::MessageBoxSink {
    long OnMessageBox(std::string_view prompt, long buttons, std::string_view title) override {
        shown.push_back(std::string(title) + ": " + std::string(prompt) + " /" + std::to_string(buttons));
        return ui::MessageBox::kOk;
    }
    std::vector<std::string> shown;
};

// A deletion the file system refuses, as a file in use would be.
struct RefusingDeletion : os::testing::RecordingFileSystemObject {
    // The call is recorded before the raise, and nothing is removed from disk. The error ends the
    // program's trapped block at the pattern deletion, so the lock file's turn never comes.
    void DeleteFile(std::string_view fileSpec, bool) override {
        calls.push_back("DeleteFile " + std::string(fileSpec));
        com::raise(com::err::PermissionDenied, "Scripting.FileSystemObject", "Permission denied: " + std::string(fileSpec));
    }
};

class PostUninstallTest : public ::testing::Test {
protected:
    PostUninstallTest() {
        fs::create_directories(dataFolder);
        os::setEnv("ProgramData", D);
        os::setEnv("ProgramFiles", (testenv::folder().path() / "ProgramFiles").string());
        os::setEnv("ServiceEntriesPath", D + "\\ZEB\\Tavra");
        os::MachineEnvironment::write("ServiceEntriesPath", D + "\\ZEB\\Tavra");
        ui::MessageBox::setSink(boxes);
    }

    // Names the direct entries of the data folder. A set is used because directory iteration has
    // no fixed order. The folder must exist, or the iterator throws.
    std::set<std::string> remaining() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dataFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Members are initialised in declaration order and before the constructor body: dataFolder is
    // built from D, so D must stay above it.
    const std::string D = (testenv::folder().path() / "ProgramData").string();
    const fs::path dataFolder = fs::path(D) / "ZEB/Tavra/Kestrin DTM/ServiceEntries";
    const std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
    os::testing::RecordingFileSystemObject disk;
};

// The service-entries files go only when the marker file is there; the folder and the variable
// stay, and nothing is shown.
TEST_F(PostUninstallTest, DeletesTheServiceEntriesFilesOnlyBesideTheMarker) {
    struct Case {
        std::set<std::string> files;
        std::set<std::string> left;
    } cases[] = {
        {{"ServiceEntries.xml", "ServiceEntriesOld.xml", "Keep.xml", "ServiceEntries.xml.lock"}, {"Keep.xml"}},
        {{"ServiceEntriesOld.xml", "Keep.xml", "ServiceEntries.xml.lock"},
         {"ServiceEntriesOld.xml", "Keep.xml", "ServiceEntries.xml.lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.files.begin());
        for (const std::string& name : c.files)
            testenv::folder().write(fs::relative(dataFolder / name, testenv::folder().path()), name);
        // The marker may be read-only: the deletion is forced.
        if (c.files.count("ServiceEntries.xml"))
            fs::permissions(dataFolder / "ServiceEntries.xml", fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(SetupSweeper::PostUninstall(disk).Run(), 0);
        EXPECT_EQ(remaining(), c.left);
        // Keep.xml survives the first case and would otherwise still lie there in the second. The
        // folder is made again because remaining() needs it.
        fs::remove_all(dataFolder);
        fs::create_directories(dataFolder);
    }
    const std::string folder = "DeleteFile " + D + "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries";
    // Both calls come from the first case; the second has no marker and adds none. The lock needs
    // its own call since its name ends in ".lock", outside the "*.xml" pattern.
    EXPECT_EQ(disk.calls, (std::vector<std::string>{folder + "\\ServiceEntries*.xml",
                                                    folder + "\\ServiceEntries.xml.lock"}));
    EXPECT_EQ(os::getEnv("ServiceEntriesPath"), D + "\\ZEB\\Tavra");
    EXPECT_EQ(os::MachineEnvironment::read("ServiceEntriesPath"), D + "\\ZEB\\Tavra");
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_TRUE(testenv::debugger().lines().empty());
}

// Without "ProgramData" the product folder below "ProgramFiles" holds the files; without a data
// folder (or a base) the program ends at once, silently.
TEST_F(PostUninstallTest, TheBaseFollowsProgramDataAndAMissingFolderEndsQuietly) {
    os::unsetEnv("ProgramData");
    // The product folder does not exist yet, so this run ends at the folder check.
    EXPECT_EQ(SetupSweeper::PostUninstall(disk).Run(), 0);
    const fs::path productData =
        testenv::folder().path() / "ProgramFiles/ZEB Plantwise/Designwise/DTM/Kestrin DTM/ServiceEntries";
    const fs::path marker = testenv::folder().write(fs::relative(productData / "ServiceEntries.xml", testenv::folder().path()), "x");
    EXPECT_EQ(SetupSweeper::PostUninstall(disk).Run(), 0);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::is_directory(productData));
    os::unsetEnv("ProgramFiles");
    EXPECT_EQ(SetupSweeper::PostUninstall(disk).Run(), 0);
    // Only the middle of the three runs deletes, and with no lock file beside the marker it makes
    // just the pattern call.
    EXPECT_EQ(disk.calls.size(), 1u);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_TRUE(testenv::debugger().lines().empty());
}

// A registry that refuses the key is shown and ends the program with 1 before anything is deleted;
// a refused deletion is written once and ends it with 1 too.
TEST_F(PostUninstallTest, ARefusedKeyIsShownAndARefusedDeletionIsReported) {
    const fs::path marker = testenv::folder().write(fs::relative(dataFolder / "ServiceEntries.xml", testenv::folder().path()), "x");
    fs::remove(testenv::registryFolder() / "registry.txt");
    // A folder in the place of the registry's file makes the registry unreadable.
    fs::create_directories(testenv::registryFolder() / "registry.txt");
    EXPECT_EQ(SetupSweeper::PostUninstall(disk).Run(), 1);
    EXPECT_EQ(boxes->shown, std::vector<std::string>{"SetupSweeper: Error opening key. /0"});
    EXPECT_TRUE(fs::exists(marker));
    // The folder is empty, so remove() takes it away and the next run gets past the registry
    // check.
    fs::remove(testenv::registryFolder() / "registry.txt");

    RefusingDeletion refusing;
    // The marker survived the first run, which is why this one reaches the deletion at all.
    EXPECT_EQ(SetupSweeper::PostUninstall(refusing).Run(), 1);
    EXPECT_EQ(testenv::debugger().lines(),
              std::vector<std::string>{"SetupSweeper: DeleteFile failed: Permission denied: " + D +
                                       "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries\\ServiceEntries*.xml"});
    // The one box is still the first run's; the refused deletion adds none.
    EXPECT_EQ(boxes->shown.size(), 1u);
}

} // namespace
