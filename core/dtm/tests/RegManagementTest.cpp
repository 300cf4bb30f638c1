#include "core/dtm/RegManagement.h"

#include "core/dtm/ServiceEntriesCache.h"

#include "DtmTestEnvironment.h"

#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PandevDtm {
namespace {

using test::readText;
using test::ServiceEntriesFolder;

constexpr const char* kFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<ServiceEntriesList>\r\n"
    "<CommonEntries Key=\"TemplateInit\" Value=\"0\"/>\r\n"
    "<CommonEntries Key=\"Twice\" Value=\"first\"/>\r\n"
    "<CommonEntries Key=\"Other\" Value=\" kept as it stands \"/>\r\n"
    "<CommonEntries Key=\"Twice\" Value=\"second\"/>\r\n"
    "<CommonEntries Key=\"NoValue\"/>\r\n"
    "<ProductEntries Key=\"P\">\r\n"
    "\t<CommonEntries Key=\"Inner\" Value=\"i\"/>\r\n"
    "</ProductEntries>\r\n"
    "</ServiceEntriesList>\r\n";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(ServiceEntriesFilePathTest, FollowsTheEnvironment) {
    os::setEnv("ServiceEntriesPath", "/srv/entries");
    EXPECT_EQ(ServiceEntriesFilePath(), "/srv/entries\\Kestrin DTM\\ServiceEntries\\ServiceEntries.xml");
    os::unsetEnv("ServiceEntriesPath");
    EXPECT_EQ(ServiceEntriesFilePath(), "\\Kestrin DTM\\ServiceEntries\\ServiceEntries.xml");
}

// The file is read again once a second has passed on the loop: a test that rewrites it lets
// the second pass first.
class ServiceEntriesTest : public ::testing::Test {
protected:
    void rewrite(std::string_view text) {
        loop.sleep(1000);
        entries.writeFile(text);
    }

    os::MessageLoop& loop = testenv::loop();
    ServiceEntriesFolder entries;
};

TEST_F(ServiceEntriesTest, NoFileReadsDefaultsAndWritesNothing) {
    EXPECT_EQ(GetServiceEntry("Service"), "5.2.1.0");
    EXPECT_EQ(GetServiceEntry("TraceFile", DtmVersionText), "5.2.1.0");
    EXPECT_EQ(GetServiceEntry("DeviceName", ""), "");
    EXPECT_FALSE(SetServiceEntry("Service", "9"));
    EXPECT_TRUE(std::filesystem::is_empty(entries.folder().path())) << "a write created a file or folder";
}

TEST_F(ServiceEntriesTest, ReadsTheFirstEntryOfTheExactKey) {
    entries.writeFile(kFile);
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"TemplateInit", "0"},  {"templateInit", "dflt"}, {"Twice", "first"}, {"Other", " kept as it stands "},
        {"NoValue", ""},        {"Inner", "dflt"},        {"P", "dflt"},      {"", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetServiceEntry(c.key, "dflt"), c.value) << c.key;
    }
}

TEST_F(ServiceEntriesTest, UnreadableFileGivesTheDefault) {
    for (const char* text : {"<ServiceEntriesList><CommonEntries Key=\"A\" Value=\"1\">", "<Other/>", ""}) {
        rewrite(text);
        EXPECT_EQ(GetServiceEntry("A", "dflt"), "dflt") << text;
        EXPECT_FALSE(SetServiceEntry("A", "2")) << text;
        EXPECT_EQ(readText(entries.file()), text) << "a failed write touched the file";
    }
}

TEST_F(ServiceEntriesTest, WriteChangesEveryEntryOfTheKeyAndKeepsTheRest) {
    entries.writeFile(kFile);
    ASSERT_TRUE(SetServiceEntry("Twice", "new"));
    EXPECT_EQ(readText(entries.file()), replaced(replaced(kFile, "\"first\"", "\"new\""), "\"second\"", "\"new\""));
    EXPECT_EQ(GetServiceEntry("Twice"), "new");

    ASSERT_TRUE(SetServiceEntry("NoValue", "v"));
    EXPECT_EQ(GetServiceEntry("NoValue"), "v");
}

TEST_F(ServiceEntriesTest, WriteMatchesTheKeyExactlyAndAddsNothing) {
    entries.writeFile(kFile);
    EXPECT_TRUE(SetServiceEntry("templateInit", "1")) << "the file is rewritten even without a match";
    EXPECT_TRUE(SetServiceEntry("Inner", "x"));
    EXPECT_EQ(readText(entries.file()), kFile);
    EXPECT_EQ(GetServiceEntry("TemplateInit"), "0");
    EXPECT_EQ(GetServiceEntry("templateInit"), "5.2.1.0");
}

TEST_F(ServiceEntriesTest, EditsAreSeenOnceASecondHasPassed) {
    entries.entries("<CommonEntries Key=\"Service\" Value=\"1\"/>\r\n");
    EXPECT_EQ(GetServiceEntry("Service"), "1");
    entries.entries("<CommonEntries Key=\"Service\" Value=\"3;4\"/>\r\n");
    EXPECT_EQ(GetServiceEntry("Service"), "1") << "the file was read again within the second";
    loop.sleep(999);
    EXPECT_EQ(GetServiceEntry("Service"), "1");
    loop.sleep(1);
    EXPECT_EQ(GetServiceEntry("Service"), "3;4");

    std::filesystem::remove(entries.file());
    loop.sleep(1000);
    EXPECT_EQ(GetServiceEntry("Service"), "5.2.1.0") << "a removed file reads as none";
}

// A file that stays as it is is not read again, however many seconds pass: only a change of its
// identity (here its time of writing) makes the next look read it.
TEST_F(ServiceEntriesTest, AFileThatStaysAsItIsIsReadOnce) {
    const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    entries.entries("<CommonEntries Key=\"Service\" Value=\"1\"/>\r\n");
    std::filesystem::last_write_time(entries.file(), written);
    EXPECT_EQ(GetServiceEntry("Service"), "1");
    // Rewritten in place with as many bytes and its time put back: the identity stays.
    entries.entries("<CommonEntries Key=\"Service\" Value=\"2\"/>\r\n");
    std::filesystem::last_write_time(entries.file(), written);
    for (int second = 0; second < 3; ++second) {
        loop.sleep(1000);
        EXPECT_EQ(GetServiceEntry("Service"), "1") << "read again at second " << second + 1;
    }
    std::filesystem::last_write_time(entries.file(), written + std::chrono::seconds(1));
    EXPECT_EQ(GetServiceEntry("Service"), "1") << "looked at within the second";
    loop.sleep(1000);
    EXPECT_EQ(GetServiceEntry("Service"), "2");
}

TEST_F(ServiceEntriesTest, AFileNotReadIsReportedOnceWithItsReason) {
    const std::string file = entries.file().string();
    struct Case {
        const char* text; // nullptr: no file
        std::string line;
    };
    const Case cases[] = {
        {nullptr, "Service-entries file '" + file + "' not read: there is no such file."},
        {"<ServiceEntriesList>\n<CommonEntries Key=\"A\" Value=\"1\">",
         "Service-entries file '" + file + "' not read: Line 2: Premature end of data in tag CommonEntries line 2"},
        {"<Other/>", "Service-entries file '" + file + "' not read: The top level node is not 'ServiceEntriesList'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        if (c.text)
            rewrite(c.text);
        auto& debugger = testenv::debugger();
        debugger.clear(); // only the lines of this case
        for (int second = 0; second < 3; ++second) {
            EXPECT_EQ(GetServiceEntry("A", "dflt"), "dflt");
            loop.sleep(1000);
        }
        EXPECT_EQ(debugger.lines(), std::vector<std::string>{c.line});
    }
    // A folder where the file should be is said to be one.
    std::filesystem::remove(entries.file());
    std::filesystem::create_directory(entries.file());
    loop.sleep(1000);
    EXPECT_EQ(GetServiceEntry("A", "dflt"), "dflt");
    EXPECT_TRUE(testenv::debugger().contains("Service-entries file '" + file + "' not read: it is a folder."));
}

// A file of more entries than any configuration holds is refused, for reading and writing alike,
// saying so; one at the bound is read and written.
TEST_F(ServiceEntriesTest, AFileOfTooManyEntriesIsRefusedSayingSo) {
    const std::string file = entries.file().string();
    for (const size_t count : {ServiceEntriesCache::kMostEntries, ServiceEntriesCache::kMostEntries + 1}) {
        SCOPED_TRACE(count);
        std::string elements;
        for (size_t i = 1; i <= count; ++i)
            elements += "<CommonEntries Key=\"K" + std::to_string(i) + "\" Value=\"v\"/>\r\n";
        loop.sleep(1000);
        entries.entries(elements);
        const std::string written = readText(entries.file());
        testenv::debugger().clear();
        const std::string last = "K" + std::to_string(count);
        if (count <= ServiceEntriesCache::kMostEntries) {
            EXPECT_EQ(GetServiceEntry(last, "dflt"), "v");
            EXPECT_TRUE(SetServiceEntry(last, "w"));
            loop.sleep(1000);
            EXPECT_EQ(GetServiceEntry(last, "dflt"), "w");
            continue;
        }
        EXPECT_EQ(GetServiceEntry(last, "dflt"), "dflt");
        EXPECT_TRUE(testenv::debugger().contains("Service-entries file '" + file +
                                                 "' not read: it holds more than 10000 entries."));
        EXPECT_FALSE(SetServiceEntry(last, "w"));
        EXPECT_TRUE(testenv::debugger().contains("Service entry " + last + " not written: the service-entries file " +
                                                 file + " is refused: it holds more than 10000 entries."));
        EXPECT_EQ(readText(entries.file()), written);
    }
}

// What another process did next in the folder: the first entry it opened of those named, or a
// file it renamed into the folder (a finished write). Empty when nothing came within the bound.
std::string nextSign(int watch, std::string_view opened) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 10000) != 1)
            return {};
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len ? event->name : "";
            if ((event->mask & IN_OPEN) && name == opened)
                return "opened " + name;
            if (event->mask & IN_MOVED_TO)
                return "wrote " + name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// Two DTMs change the file at once: the second starts its change while the first holds the lock
// between its read and its write. The second waits for the first, reads what the first wrote, and
// both changes are in the file.
TEST_F(ServiceEntriesTest, TwoProcessesChangingTheFileKeepEachOthersChange) {
    entries.entries("<CommonEntries Key=\"First\" Value=\"0\"/>\r\n<CommonEntries Key=\"Second\" Value=\"0\"/>\r\n");
    const std::filesystem::path file = entries.file();
    std::filesystem::path lockFile = file;
    lockFile += ".lock";
    pid_t second = -1;
    {
        // The first writer's lock, taken as another program would take it: the second, forked
        // from this process, closes its copy of the descriptor, so only the first holds the lock.
        const int first = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(first, 0);
        ASSERT_EQ(::flock(first, LOCK_EX), 0);
        const std::string read = readText(file);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, file.parent_path().c_str(), IN_OPEN | IN_MOVED_TO), 0);
        second = ::fork();
        ASSERT_GE(second, 0);
        if (second == 0) {
            ::close(first);
            // Another program: its wait for the lock lasts in real time, as a program's does.
            os::MessageLoop::current().setClock(nullptr);
            std::_Exit(SetServiceEntry("Second", "second") ? 0 : 1);
        }
        // The second either waits at the lock, or, with no lock to wait for, has written already.
        EXPECT_EQ(nextSign(watch, lockFile.filename().string()), "opened " + lockFile.filename().string());
        ::close(watch);
        os::writeFile(file, replaced(read, "Key=\"First\" Value=\"0\"", "Key=\"First\" Value=\"first\""));
        ::close(first);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second change reported failure";
    const std::string text = readText(file);
    EXPECT_NE(text.find("Key=\"First\" Value=\"first\""), std::string::npos) << text;
    EXPECT_NE(text.find("Key=\"Second\" Value=\"second\""), std::string::npos) << text;
}

// The folder is one that every user of a group may write: a link in the lock file's place is
// never followed, and the change is refused, saying why.
TEST_F(ServiceEntriesTest, ALockFileThatIsALinkRefusesTheChange) {
    entries.writeFile(kFile);
    const std::filesystem::path aim = entries.folder().path() / "aim";
    std::filesystem::path lockFile = entries.file();
    lockFile += ".lock";
    std::filesystem::create_symlink(aim, lockFile);
    EXPECT_FALSE(SetServiceEntry("TemplateInit", "1"));
    EXPECT_FALSE(std::filesystem::exists(aim));
    EXPECT_EQ(readText(entries.file()), kFile);
    EXPECT_TRUE(testenv::debugger().contains("Service entry TemplateInit not written: the lock " + lockFile.string() +
                                             " could not be taken: Too many levels of symbolic links"));
}

class ReadRegistryValueTest : public ::testing::Test {
protected:
    os::Registry registry{testenv::registryFolder()};
    static constexpr auto machine = os::Registry::Root::LocalMachine;
};

TEST_F(ReadRegistryValueTest, KindsAndLimits) {
    const std::string key = "SOFTWARE\\Kestrin\\Test";
    ASSERT_TRUE(registry.writeDWord(machine, key, "Number", 258));
    ASSERT_TRUE(registry.writeString(machine, key, "Name", "Pandev"));
    ASSERT_TRUE(registry.writeString(machine, key, "", "default text"));
    ASSERT_TRUE(registry.writeString(machine, key, "Longest", std::string(511, 'a')));
    ASSERT_TRUE(registry.writeString(machine, key, "TooLong", std::string(512, 'a')));
    ASSERT_TRUE(registry.writeString(machine, key, "Cut", std::string("ab\0cd", 5)));
    ASSERT_TRUE(registry.writeString(machine, key, "Expand", "%TEMP%\\x", true));
    ASSERT_TRUE(registry.writeString(os::Registry::Root::CurrentUser, key, "UserOnly", "u"));

    struct Case {
        const char* subKey;
        const char* name;
        bool found;
        std::string value;
    };
    const Case cases[] = {
        {"SOFTWARE\\Kestrin\\Test", "Number", true, "258"},
        {"software\\kestrin\\test", "name", true, "Pandev"},
        {"SOFTWARE\\Kestrin\\Test", "", true, "default text"},
        {"SOFTWARE\\Kestrin\\Test", "Longest", true, std::string(511, 'a')},
        {"SOFTWARE\\Kestrin\\Test", "TooLong", false, ""},
        {"SOFTWARE\\Kestrin\\Test", "Cut", true, "ab"},
        {"SOFTWARE\\Kestrin\\Test", "Expand", true, "as passed"},
        {"SOFTWARE\\Kestrin\\Test", "Missing", false, ""},
        {"SOFTWARE\\Kestrin\\Test", "UserOnly", false, ""},
        {"SOFTWARE\\Missing", "Name", false, ""},
    };
    for (const auto& c : cases) {
        std::string value = "as passed";
        EXPECT_EQ(ReadRegistryValue(c.subKey, c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

} // namespace
} // namespace PandevDtm
