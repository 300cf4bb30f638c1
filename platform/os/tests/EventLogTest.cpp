// The application event log: entries appended to the file in the registry's folder, one line
// each, further lines of a text behind a TAB, secrets masked.
#include "os/EventLog.h"

#include "os/Environment.h"
#include "os/Files.h"
#include "os/SecretTexts.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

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

} // namespace
