// The application event log: entries appended to the file in the registry's folder, one line
// each, further lines of a text behind a TAB, secrets masked.
#include "os/EventLog.h"

#include "os/Environment.h"
#include "os/Files.h"
#include "os/Registry.h"
#include "os/SecretTexts.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

TEST(EventLog, AppendsOneEntryPerWriteInTheRegistryFolder) {
    os::SecretTexts::add("s3cret");
    os::EventLog::error("Pandev", "TAG cannot copy\r\n/p/DTM\r\nreason s3cret");
    os::EventLog::write(os::EventLog::Kind::Information, "Setup", "done\nfine");

    EXPECT_EQ(os::EventLog::file(), testenv::registryFolder() / "eventlog.txt");
    EXPECT_EQ(os::readFile(os::EventLog::file()), "2024-01-01 00:00:00\tError\tPandev\tTAG cannot copy\r\n"
                                                  "\t/p/DTM\r\n"
                                                  "\treason ******\r\n"
                                                  "2024-01-01 00:00:00\tInformation\tSetup\tdone\r\n"
                                                  "\tfine\r\n");
}

TEST(EventLog, AnEntryThatCannotBeWrittenIsLost) {
    os::writeFile(testenv::folder().path() / "file", "");
    os::setEnv("PANDEV_REGISTRY_DIR", (testenv::folder().path() / "file").string());
    os::EventLog::error("Pandev", "lost");
    EXPECT_FALSE(os::fileExists(os::EventLog::file()));
}

// The registry's folder is one others may write: one of them damages a line of the registry and
// links the event log to the user's ~/.bashrc. The user's next change repairs the registry; its
// report is not appended through the link.
TEST(EventLog, InAFolderOthersMayWriteTheLogIsNeverAppendedThroughALink) {
    const std::filesystem::path shared = testenv::folder().path() / "shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    os::setEnv("PANDEV_REGISTRY_DIR", shared.string());
    const std::filesystem::path bashrc = testenv::folder().write("home/.bashrc", "alias ls='ls -F'\n");
    os::writeFile(shared / "registry.txt", "damaged line\n");
    std::filesystem::create_symlink(bashrc, shared / "eventlog.txt");

    os::Registry registry;
    EXPECT_TRUE(registry.writeString(os::Registry::Root::CurrentUser, "SOFTWARE\\Pandev", "a", "b"));
    EXPECT_TRUE(std::filesystem::exists(shared / "registry.txt.bad")) << "the repair kept the damaged file";
    EXPECT_EQ(os::readFile(bashrc), "alias ls='ls -F'\n");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "eventlog.txt"));
}

} // namespace
