#include "os/Registry.h"

#include "os/ChangeLock.h"
#include "os/Environment.h"
#include "os/EventLog.h"
#include "os/Installer.h"
#include "os/InterruptionCheck.h"
#include "os/MachineEnvironment.h"
#include "os/MessageLoop.h"
#include "os/WriteFaults.h"
#include "os/testing/TempFolder.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Root = os::Registry::Root;
using Kind = os::Registry::Kind;

constexpr const char* envKey = "SYSTEM\\ControlSet001\\Control\\Session Manager\\Environment";

// The registry of each test is a file of its own, in the folder the test environment names.
class RegistryTest : public ::testing::Test {
protected:
    const fs::path folder = testenv::registryFolder();

    std::string fileText() const {
        std::ifstream in(folder / "registry.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFoundAndReadingCreatesNothing) {
    os::Registry reg;
    EXPECT_EQ(reg.file(), folder / "registry.txt");
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
    EXPECT_TRUE(reg.keyExists(Root::LocalMachine, "")); // a root always exists
    EXPECT_FALSE(reg.value(Root::LocalMachine, "SOFTWARE", "x"));
    EXPECT_FALSE(reg.readString(Root::LocalMachine, "SOFTWARE", ""));
    EXPECT_FALSE(reg.readDWord(Root::LocalMachine, "SOFTWARE", "x"));
    EXPECT_TRUE(reg.subKeys(Root::LocalMachine, "SOFTWARE").empty());
    EXPECT_FALSE(reg.deleteValue(Root::LocalMachine, "SOFTWARE", "x"));
    EXPECT_FALSE(reg.deleteKey(Root::LocalMachine, "SOFTWARE"));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(RegistryTest, ValuesPersistInTheFileAndAreFoundWithoutCase) {
    {
        os::Registry writer;
        ASSERT_TRUE(writer.writeString(Root::LocalMachine, "SOFTWARE\\Classes\\PlinthDtm.PlinthDtmMain\\Clsid", "",
                                       "{12345678-ABCD}"));
        ASSERT_TRUE(writer.writeDWord(Root::LocalMachine, "SOFTWARE\\Test", "Count", 258));
        ASSERT_TRUE(writer.writeString(Root::LocalMachine, envKey, "ServiceEntriesPath", "C:\\ProgramData\\ZEB\\Tavra",
                                       true));
        ASSERT_TRUE(writer.writeString(Root::CurrentUser, "SOFTWARE\\Test", "Count", "user"));
    }
    os::Registry reg; // a new object reads the file
    EXPECT_EQ(reg.readString(Root::LocalMachine, "software\\CLASSES\\plinthdtm.plinthdtmmain\\CLSID", ""),
              "{12345678-ABCD}");
    EXPECT_EQ(reg.readDWord(Root::LocalMachine, "\\Software\\Test\\", "COUNT"), 258u);
    EXPECT_FALSE(reg.readString(Root::LocalMachine, "SOFTWARE\\Test", "Count")); // a number, not a text
    const auto expand = reg.value(Root::LocalMachine, envKey, "servicEentriesPath");
    ASSERT_TRUE(expand);
    EXPECT_EQ(expand->kind, Kind::ExpandString);
    EXPECT_EQ(expand->text, "C:\\ProgramData\\ZEB\\Tavra");
    EXPECT_EQ(reg.readString(Root::CurrentUser, "SOFTWARE\\Test", "Count"), "user"); // roots are separate
    EXPECT_EQ(reg.readDWord(Root::LocalMachine, "SOFTWARE\\Test", "Count"), 258u);

    ASSERT_TRUE(reg.writeDWord(Root::LocalMachine, "SOFTWARE\\Test", "count", 0xFFFFFFFFu)); // replaces
    EXPECT_EQ(reg.readDWord(Root::LocalMachine, "SOFTWARE\\Test", "Count"), 0xFFFFFFFFu);
}

TEST_F(RegistryTest, AwkwardTextsSurviveTheFile) {
    const std::string texts[] = {
        "", "with \"quotes\" and 100%", "line\nbreak\r\ttab", "[not a key]", "\"=sz:\"", "Grüße \xE2\x82\xAC",
    };
    os::Registry reg;
    int i = 0;
    for (const std::string& text : texts) {
        const std::string name = "v" + std::to_string(i++) + text; // odd names too
        ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Odd]Key\n%", name, text));
        EXPECT_EQ(os::Registry().readString(Root::LocalMachine, "SOFTWARE\\Odd]Key\n%", name), text) << name;
    }
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, "SOFTWARE\\Odd]Key\n%").size(), std::size(texts));
}

TEST_F(RegistryTest, EnumerateAndDelete) {
    os::Registry reg;
    ASSERT_TRUE(reg.createKey(Root::LocalMachine, "SOFTWARE\\beta"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Alpha\\Deep\\Deeper", "b", "1"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Alpha", "b", "1"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Alpha", "A", "2"));
    ASSERT_TRUE(reg.createKey(Root::LocalMachine, "SOFTWARE\\Gamma"));
    EXPECT_EQ(reg.subKeys(Root::LocalMachine, "SOFTWARE"), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, "software\\alpha"), (std::vector<std::string>{"A", "b"}));

    EXPECT_TRUE(reg.deleteValue(Root::LocalMachine, "SOFTWARE\\Alpha", "B"));
    EXPECT_FALSE(reg.value(Root::LocalMachine, "SOFTWARE\\Alpha", "b"));
    EXPECT_TRUE(reg.deleteKey(Root::LocalMachine, "SOFTWARE\\ALPHA"));
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "SOFTWARE\\Alpha\\Deep\\Deeper"));
    EXPECT_FALSE(reg.deleteKey(Root::LocalMachine, "")); // never a root
    EXPECT_TRUE(reg.keyExists(Root::LocalMachine, "SOFTWARE\\beta")); // an empty key stays
    EXPECT_EQ(reg.subKeys(Root::LocalMachine, "SOFTWARE"), (std::vector<std::string>{"beta", "Gamma"}));
}

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsItCanAndKeptBeforeItIsReplaced) {
    const std::string good = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n\"Name\"=sz:\"kept\"\n";
    const std::string damages[] = {
        std::string("\x00\xFF\x01garbage\n", 11),          // binary noise, no header
        "PANDEV REGISTRY 1\n\"orphan\"=sz:\"x\"\n",         // value before any key
        "PANDEV REGISTRY 1\n[HKEY_NOWHERE\\X]\n\"a\"=sz:\"b\"\n", // unknown root: its values are dropped
        "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Cut\n",    // unclosed key
        "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\X]\n\"n\"=dword:12x\n\"m\"=dword:99999999999\n\"o\"=sz:\"%4\"\n"
        "\"p\"=sz:\"unterminated\n\"q\"=binary:00\n",
    };
    for (const std::string& damage : damages) {
        fs::remove_all(folder);
        testenv::folder().write("registry/registry.txt", damage + good);
        os::Registry reg;
        EXPECT_EQ(reg.readString(Root::LocalMachine, "SOFTWARE\\Kept", "Name"), "kept");
        EXPECT_FALSE(reg.value(Root::LocalMachine, "X", "n"));

        ASSERT_TRUE(reg.writeDWord(Root::LocalMachine, "SOFTWARE\\Kept", "Added", 1));
        std::ifstream bad(folder / "registry.txt.bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), damage + good);
        EXPECT_EQ(fileText().rfind("PANDEV REGISTRY 1\n", 0), 0u);
        EXPECT_EQ(reg.readString(Root::LocalMachine, "SOFTWARE\\Kept", "Name"), "kept");
        EXPECT_EQ(reg.readDWord(Root::LocalMachine, "SOFTWARE\\Kept", "Added"), 1u);
    }
}

// A key lies at most 512 levels deep: a deeper line of the file is set aside as an unreadable one
// is, with its values, and a deeper key is refused. A tree as deep as that, or one key of 200,000
// levels, is read, written and freed without recursion, and each key's path is written once.
TEST_F(RegistryTest, AKeyDeeperThanTheBoundIsSetAsideAndNoKeyIsWrittenTwice) {
    const auto pathOf = [](const std::string& part, size_t levels) {
        std::string path = part;
        for (size_t level = 1; level < levels; ++level)
            path += "\\" + part;
        return path;
    };
    const std::string deepest = pathOf("a", 512), tooDeep = pathOf("b", 513), abyss = pathOf("c", 200'000);
    const std::string damaged = "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\" + deepest + "]\n\"v\"=sz:\"512\"\n" +
                                "[HKEY_LOCAL_MACHINE\\" + tooDeep + "]\n\"v\"=sz:\"513\"\n" +
                                "[HKEY_LOCAL_MACHINE\\" + abyss + "]\n" +
                                "[HKEY_LOCAL_MACHINE\\Kept]\n\"Name\"=sz:\"kept\"\n";
    testenv::folder().write("registry/registry.txt", damaged);
    os::Registry reg;
    EXPECT_EQ(reg.readString(Root::LocalMachine, deepest, "v"), "512");
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "b"));
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "c"));

    ASSERT_TRUE(reg.writeDWord(Root::LocalMachine, "Kept", "Added", 1));
    EXPECT_EQ(fileText(), "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\" + deepest + "]\n\"v\"=sz:\"512\"\n" +
                              "[HKEY_LOCAL_MACHINE\\Kept]\n\"Added\"=dword:1\n\"Name\"=sz:\"kept\"\n");
    EXPECT_EQ(os::testing::TempFolder::read(folder / "registry.txt.bad"), damaged);
    ASSERT_EQ(testenv::debugger().lines().size(), 1u);
    EXPECT_NE(testenv::debugger().lines()[0].find(" lines 4, 5, 6 could not be read and were set aside;"),
              std::string::npos);

    const std::string refusal = "Registry not changed: the key " + tooDeep.substr(0, 80) +
                                "... is more than 512 levels deep, the most a key may be";
    for (const auto& change : std::vector<std::function<bool()>>{
             [&] { return reg.createKey(Root::LocalMachine, tooDeep); },
             [&] { return reg.writeString(Root::LocalMachine, tooDeep, "v", "x"); },
             [&] { return reg.writeDWord(Root::LocalMachine, tooDeep, "v", 1); },
         }) {
        EXPECT_FALSE(change());
        EXPECT_EQ(reg.failure(), refusal);
    }
    EXPECT_FALSE(reg.createKey(Root::LocalMachine, deepest + "\\leaf")); // one level below the deepest
    EXPECT_TRUE(reg.createKey(Root::CurrentUser, deepest));
    EXPECT_TRUE(reg.deleteKey(Root::LocalMachine, "a"));
    EXPECT_EQ(fileText(), "PANDEV REGISTRY 1\n[HKEY_CURRENT_USER\\" + deepest + "]\n" +
                              "[HKEY_LOCAL_MACHINE\\Kept]\n\"Added\"=dword:1\n\"Name\"=sz:\"kept\"\n");
}

// A key without values is written on a line of its own only when no key below it names it: a
// file read back holds the same keys, and older files that name every key still read the same.
TEST_F(RegistryTest, EveryKeyOutlivesTheFileAndAnEmptyKeyIsNamedOnce) {
    os::Registry reg;
    ASSERT_TRUE(reg.createKey(Root::LocalMachine, "SOFTWARE\\Empty\\Leaf"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Full", "n", "1"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "SOFTWARE\\Full\\Below", "m", "2"));
    EXPECT_EQ(fileText(), "PANDEV REGISTRY 1\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty\\Leaf]\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Full]\n\"n\"=sz:\"1\"\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Full\\Below]\n\"m\"=sz:\"2\"\n");
    EXPECT_EQ(reg.subKeys(Root::LocalMachine, "SOFTWARE"), (std::vector<std::string>{"Empty", "Full"}));
    EXPECT_EQ(reg.subKeys(Root::LocalMachine, "SOFTWARE\\Empty"), std::vector<std::string>{"Leaf"});

    testenv::folder().write("registry/registry.txt", "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
                                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old\\Key]\n\"v\"=dword:7\n");
    EXPECT_EQ(reg.readDWord(Root::LocalMachine, "SOFTWARE\\Old\\Key", "v"), 7u);
    ASSERT_TRUE(reg.createKey(Root::LocalMachine, "SOFTWARE\\New"));
    EXPECT_EQ(fileText(), "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old\\Key]\n\"v\"=dword:7\n");
    EXPECT_TRUE(testenv::debugger().lines().empty()) << "nothing was set aside";
}

// A registry holds at most 10,000 keys: the lines of a file beyond them are set aside, a change
// that would pass them is refused, and one within them goes on.
TEST_F(RegistryTest, KeysBeyondTheMostARegistryHoldsAreSetAsideAndRefused) {
    constexpr size_t most = os::RegistryTree::kMostKeys;
    std::string text = "PANDEV REGISTRY 1\n";
    for (size_t key = 0; key < most + 2; ++key)
        text += "[HKEY_CURRENT_USER\\K" + std::to_string(key) + "]\n";
    testenv::folder().write("registry/registry.txt", text);
    os::Registry reg;
    EXPECT_EQ(reg.subKeys(Root::CurrentUser, "").size(), most);
    EXPECT_FALSE(reg.keyExists(Root::CurrentUser, "K" + std::to_string(most)));

    EXPECT_TRUE(reg.writeString(Root::CurrentUser, "K0", "v", "a key that is there takes values"));
    EXPECT_TRUE(testenv::debugger().lines().at(0).find(" lines " + std::to_string(most + 2) + ", " +
                                                       std::to_string(most + 3) + " could not be read") !=
                std::string::npos)
        << testenv::debugger().lines().at(0);
    EXPECT_FALSE(reg.createKey(Root::CurrentUser, "One\\More"));
    EXPECT_EQ(reg.failure(), "Registry not changed: it holds 10000 keys, and 10000 are the most it may hold: " +
                                 (folder / "registry.txt").string());
    EXPECT_TRUE(reg.deleteKey(Root::CurrentUser, "K1"));
    EXPECT_TRUE(reg.createKey(Root::CurrentUser, "One"));
    EXPECT_FALSE(reg.createKey(Root::CurrentUser, "Two"));
}

// The registry stands in for a store only its owner reads: the folder it makes is the owner's
// alone, and its file, lock, set-aside copies and event log are too, from their first byte,
// whatever the umask lets through. A lock or log of an older run is made private when next
// opened; a folder the user made keeps the mode it has.
TEST_F(RegistryTest, ItsFolderAndFilesAreTheOwnersAlone) {
    const struct UmaskScope {
        mode_t previous = ::umask(0);
        ~UmaskScope() { ::umask(previous); }
    } openest;
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; };
    const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write;
    const fs::path files[] = {folder / "registry.txt", folder / "registry.txt.lock", folder / "registry.txt.bad",
                              os::EventLog::file()};
    ASSERT_EQ(os::EventLog::file().parent_path(), folder);

    os::Registry reg;
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "A", "v", "1"));
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
    testenv::folder().write("registry/registry.txt", "damaged\n[HKEY_LOCAL_MACHINE\\A]\n");
    fs::permissions(folder / "registry.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                 fs::perms::others_read);
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "A", "v", "2"));
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(modeOf(file), privateFile);
    }

    for (const fs::path& older : {files[1], files[3]})
        fs::permissions(older, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    testenv::folder().write("registry/registry.txt", "damaged again\n");
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "A", "v", "3"));
    for (const fs::path& file : {files[0], files[1], files[3], folder / "registry.txt.bad.2"}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(modeOf(file), privateFile);
    }

    const fs::path named = testenv::folder().path() / "named";
    fs::create_directories(named);
    fs::permissions(named, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(os::Registry(named).writeString(Root::LocalMachine, "A", "v", "1"));
    EXPECT_EQ(modeOf(named), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(modeOf(named / "registry.txt"), privateFile);
    const fs::path made = testenv::folder().path() / "made" / "below";
    ASSERT_TRUE(os::Registry(made).createKey(Root::LocalMachine, "A"));
    EXPECT_EQ(modeOf(made), fs::perms::owner_all);
    EXPECT_EQ(modeOf(made.parent_path()), fs::perms::owner_all);
}

// A repair is told (debugger output, event log) only once the repaired file is written: a write
// that fails leaves the damaged file, no copy of it, and nothing said but the failure.
TEST_F(RegistryTest, ARepairIsToldOnlyOnceItsWriteSucceeded) {
    const std::string damaged = "PANDEV REGISTRY 1\ngarbage\n[HKEY_LOCAL_MACHINE\\A]\n";
    testenv::folder().write("registry/registry.txt", damaged);
    os::Registry reg;
    os::WriteFaults::failAt(os::WriteFaults::Step::Rename, 2, ENOSPC); // the copy is written, the file not
    EXPECT_FALSE(reg.writeString(Root::LocalMachine, "A", "v", "1"));
    EXPECT_EQ(reg.failure(), "Registry file not written: No space left on device: " + (folder / "registry.txt").string());
    EXPECT_EQ(fileText(), damaged);
    EXPECT_FALSE(fs::exists(folder / "registry.txt.bad"));
    EXPECT_TRUE(testenv::debugger().lines().empty());
    EXPECT_FALSE(fs::exists(os::EventLog::file()));

    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "A", "v", "1"));
    EXPECT_EQ(os::testing::TempFolder::read(folder / "registry.txt.bad"), damaged);
    EXPECT_EQ(testenv::debugger().lines().size(), 1u);
    EXPECT_TRUE(fs::exists(os::EventLog::file()));
}

TEST_F(RegistryTest, UnreadableFileIsNeverOverwritten) {
    fs::create_directories(folder / "registry.txt"); // a folder where the file should be
    os::Registry reg;
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "SOFTWARE"));
    EXPECT_FALSE(reg.writeString(Root::LocalMachine, "SOFTWARE", "a", "b"));
    EXPECT_EQ(reg.failure(), "Registry file not read: Is a directory: " + (folder / "registry.txt").string());
    EXPECT_TRUE(fs::is_directory(folder / "registry.txt"));
}

// Every repair keeps its own copy of the damaged file, says which lines it set aside, and tells
// the event log too.
TEST_F(RegistryTest, EachRepairKeepsItsOwnCopyAndSaysWhichLinesWereSetAside) {
    const std::string damaged[] = {
        "PANDEV REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Password\"=sz:\"first\n\"ok\"=sz:\"1\"\n",
        "PANDEV REGISTRY 1\ngarbage\n[HKEY_LOCAL_MACHINE\\A]\n\"Password\"=sz:\"second\n\"ok\"=sz:\"1\"\n",
        "PANDEV REGISTRY 1\n[HKEY_NOWHERE]\n",
    };
    const std::string lines[] = {"line 3 could not be read and was", "lines 2, 4 could not be read and were",
                                 "line 2 could not be read and was"};
    const fs::path copies[] = {folder / "registry.txt.bad", folder / "registry.txt.bad.2", folder / "registry.txt.bad.3"};
    for (size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        testenv::folder().write("registry/registry.txt", damaged[i]);
        fs::permissions(folder / "registry.txt", fs::perms::owner_read | fs::perms::owner_write);
        testenv::debugger().clear();
        os::Registry reg;
        ASSERT_TRUE(reg.writeDWord(Root::LocalMachine, "A", "n", 1));
        const std::string report = "Registry file " + (folder / "registry.txt").string() + " repaired: " + lines[i] +
                                   " set aside; the damaged file is kept as " +
                                   copies[i].string();
        EXPECT_EQ(testenv::debugger().lines(), std::vector<std::string>{report});
        std::ifstream log(os::EventLog::file());
        EXPECT_NE(std::string(std::istreambuf_iterator<char>(log), {}).find("\tWarning\tRegistry\t" + report),
                  std::string::npos);
        for (size_t kept = 0; kept <= i; ++kept) {
            std::ifstream copy(copies[kept], std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), damaged[kept]);
            EXPECT_EQ(fs::status(copies[kept]).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// Two programs changing one registry at once: each change is made on the file as the other left
// it, so no key is lost.
TEST_F(RegistryTest, TwoWritersLoseNothing) {
    const struct {
        const char* name;
        int writers;
        int keysEach;
    } cases[] = {{"two processes", 2, 40}, {"four processes", 4, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        std::vector<pid_t> children;
        for (int writer = 0; writer < c.writers; ++writer) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Each writer is a program of its own: its waits for the lock last in real time.
                os::MessageLoop::current().setClock(nullptr);
                os::Registry reg(folder);
                bool written = true;
                for (int key = 0; key < c.keysEach; ++key)
                    written = reg.writeDWord(Root::LocalMachine, "SOFTWARE\\W" + std::to_string(writer),
                                             "k" + std::to_string(key), static_cast<uint32_t>(key)) && written;
                std::_Exit(written ? 0 : 1);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        os::Registry reg(folder);
        for (int writer = 0; writer < c.writers; ++writer)
            EXPECT_EQ(reg.valueNames(Root::LocalMachine, "SOFTWARE\\W" + std::to_string(writer)).size(),
                      static_cast<size_t>(c.keysEach))
                << writer;
        EXPECT_TRUE(fs::is_regular_file(folder / "registry.txt.lock"));
    }
}

// The lock file is never opened through a link, nor waited on when it is no file, nor taken (and
// narrowed) when it has another name: a file others may write that one of them linked there.
TEST_F(RegistryTest, ALockFileThatIsNoFileRefusesTheChange) {
    const fs::path elsewhere = testenv::folder().path() / "elsewhere";
    const fs::path others = testenv::folder().path() / "others";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"link", [&](const fs::path& lock) { fs::create_symlink(elsewhere, lock); }},
        {"fifo", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& lock) { fs::create_directories(lock); }},
        {"hard link",
         [&](const fs::path& lock) {
             std::ofstream(others) << "others";
             ::chmod(others.c_str(), 0666);
             fs::create_hard_link(others, lock);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder / "registry.txt.lock");
        os::Registry reg;
        EXPECT_FALSE(reg.writeString(Root::LocalMachine, "SOFTWARE", "a", "b"));
        EXPECT_TRUE(reg.failure().starts_with("Registry not changed: its lock " +
                                              (folder / "registry.txt.lock").string() + " could not be taken: "))
            << reg.failure();
        EXPECT_FALSE(fs::exists(elsewhere));
        EXPECT_FALSE(fs::exists(folder / "registry.txt"));
    }
    EXPECT_EQ(fs::status(others).permissions(), fs::perms(0666)) << "the linked file was narrowed";
}

// Without a folder the environment names, the registry never falls back on a folder others share.
TEST(Registry, NoFolderOthersShare) {
    os::unsetEnv("PANDEV_REGISTRY_DIR");
    os::unsetEnv("XDG_CONFIG_HOME");
    os::unsetEnv("HOME");
    const fs::path chosen = os::Registry::defaultFolder();
    if (!chosen.empty()) {
        // The user database's home, which the user owns.
        struct stat status {};
        ASSERT_EQ(::lstat(chosen.parent_path().parent_path().c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, ::getuid());
        EXPECT_EQ(chosen.filename(), "pandev");
    }
    EXPECT_FALSE(chosen.string().starts_with(fs::temp_directory_path().string()));

    const fs::path working = testenv::folder().path() / "working";
    fs::create_directories(working);
    fs::current_path(working);
    os::Registry none{fs::path()};
    EXPECT_FALSE(none.readable());
    EXPECT_FALSE(none.writeString(Root::LocalMachine, "SOFTWARE", "a", "b"));
    EXPECT_FALSE(none.createKey(Root::LocalMachine, "SOFTWARE"));
    EXPECT_EQ(none.failure(), os::Registry::kNoFolder);
    EXPECT_TRUE(testenv::debugger().contains(os::Registry::kNoFolder));
    EXPECT_TRUE(fs::is_empty(working));
}

TEST(Registry, DefaultFolderFollowsTheEnvironment) {
    os::unsetEnv("PANDEV_REGISTRY_DIR");
    os::unsetEnv("XDG_CONFIG_HOME");
    os::setEnv("HOME", "/home/someone");
    EXPECT_EQ(os::Registry::defaultFolder(), fs::path("/home/someone/.config/pandev"));
    os::setEnv("XDG_CONFIG_HOME", "relcfg"); // names no place of the user's, as the trace folder holds too
    EXPECT_EQ(os::Registry::defaultFolder(), fs::path("/home/someone/.config/pandev"));
    os::setEnv("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(os::Registry::defaultFolder(), fs::path("/cfg/pandev"));
    os::setEnv("PANDEV_REGISTRY_DIR", "/somewhere/reg");
    EXPECT_EQ(os::Registry().file(), fs::path("/somewhere/reg/registry.txt"));
}

} // namespace

namespace {

// The installer's product query reads what the installer recorded for the product; two
// properties go by the names the installer records them under.
TEST(Installer, AnswersRecordedPropertiesOfInstalledProductsOnly) {
    os::Registry registry;
    const std::string key = os::Installer::InstallPropertiesKey("7C2B41E09A3D45F8B6E10D5C28A4F937");
    registry.writeString(os::Registry::Root::LocalMachine, key, "DisplayName", "Pandev");
    registry.writeString(os::Registry::Root::LocalMachine, key, "DisplayVersion", "5.2.1");
    registry.writeString(os::Registry::Root::LocalMachine, key, "Publisher", "Corvane");
    EXPECT_EQ(os::Installer::ProductInfo("7C2B41E09A3D45F8B6E10D5C28A4F937", "ProductName"), "Pandev");
    EXPECT_EQ(os::Installer::ProductInfo("7C2B41E09A3D45F8B6E10D5C28A4F937", "VersionString"), "5.2.1");
    EXPECT_EQ(os::Installer::ProductInfo("7C2B41E09A3D45F8B6E10D5C28A4F937", "Publisher"), "Corvane");
    EXPECT_EQ(os::Installer::ProductInfo("7C2B41E09A3D45F8B6E10D5C28A4F937", "HelpTelephone"), std::nullopt);
    EXPECT_EQ(os::Installer::ProductInfo("3F9A0D6E12B84C57A0E9D4F6B1C28A35", "ProductName"), std::nullopt);
}

} // namespace

namespace {

// The installer keeps product codes packed; the known Office code shows the digit order.
TEST(Installer, PacksProductCodesAndRefusesOtherTexts) {
    EXPECT_EQ(os::Installer::PackedProductCode("{90120000-0030-0000-0000-0000000FF1CE}"),
              "00002109030000000000000000F01FEC");
    EXPECT_EQ(os::Installer::PackedProductCode("{90120000-0030-0000-0000-0000000ff1ce}"),
              "00002109030000000000000000F01FEC");
    for (const char* text : {"", "90120000-0030-0000-0000-0000000FF1CE", "{90120000-0030-0000-0000-0000000FF1CG}",
                             "{901200000-030-0000-0000-0000000FF1CE}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(os::Installer::PackedProductCode(text), "");
    }
}

// The machine environment lies under the current control set, expandable, and a change is
// announced once.
TEST(MachineEnvironment, WritesExpandableValuesUnderTheCurrentControlSet) {
    EXPECT_TRUE(os::MachineEnvironment::write("ServiceEntriesPath", "/data\\ZEB\\Tavra"));
    const auto value = os::Registry().value(Root::LocalMachine,
                                            "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                                            "ServiceEntriesPath");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->kind, Kind::ExpandString);
    EXPECT_EQ(value->text, "/data\\ZEB\\Tavra");
    EXPECT_EQ(os::MachineEnvironment::read("ServiceEntriesPath"), "/data\\ZEB\\Tavra");
    os::MachineEnvironment::broadcastChange();
    EXPECT_EQ(testenv::debugger().lines(), std::vector<std::string>{"WM_SETTINGCHANGE Environment"});
}

// A registry file that cannot be read opens no key and takes no value.
TEST(MachineEnvironment, AnUnreadableRegistryRefusesTheWrite) {
    EXPECT_TRUE(os::Registry().readable());
    fs::create_directories(testenv::registryFolder() / "registry.txt");
    EXPECT_FALSE(os::Registry().readable());
    EXPECT_FALSE(os::MachineEnvironment::write("ServiceEntriesPath", "x"));
}

// Another program's lock is waited for on the thread's clock, for at most its bound, without
// running the loop's calls (the change is half made), but with the program's check for a signal
// between tries.
TEST_F(RegistryTest, AHeldLockIsWaitedForOnTheClockWithChecksBetweenTriesUntilLetGoOrItsBound) {
    const struct {
        const char* name;
        std::optional<int64_t> letGoAfterMs; // nothing: never
    } cases[] = {{"let go after three seconds", 3000}, {"never let go", std::nullopt}};
    auto& loop = testenv::loop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder);
        const fs::path lockFile = folder / "registry.txt.lock";
        // Another open of the file stands for another program: its flock excludes this one's.
        int holder = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        const int64_t start = loop.clock()->nowMs();
        int checks = 0;
        // The check between tries stands for the program's; here it also lets the holder go.
        os::InterruptionCheck::install([&] {
            ++checks;
            if (c.letGoAfterMs && holder >= 0 && loop.clock()->nowMs() - start >= *c.letGoAfterMs) {
                ::close(holder);
                holder = -1;
            }
        });
        bool ranMeanwhile = false;
        const os::PostId queued = loop.post(1000, [&ranMeanwhile] { ranMeanwhile = true; });
        os::Registry reg;
        const bool written = reg.writeString(Root::LocalMachine, "SOFTWARE", "a", "b");
        const int64_t waited = loop.clock()->nowMs() - start;
        os::InterruptionCheck::install({});
        EXPECT_FALSE(ranMeanwhile) << "the wait ran a queued call in the middle of the change";
        loop.cancel(queued);
        if (holder >= 0)
            ::close(holder);
        EXPECT_GT(checks, 0);
        if (c.letGoAfterMs) {
            EXPECT_TRUE(written) << reg.failure();
            EXPECT_GE(waited, *c.letGoAfterMs);
            EXPECT_LT(waited, *c.letGoAfterMs + 1000);
            EXPECT_EQ(reg.readString(Root::LocalMachine, "SOFTWARE", "a"), "b");
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(reg.failure(), "Registry not changed: its lock " + lockFile.string() +
                                         " could not be taken: another program held it for more than 10 seconds");
            EXPECT_GE(waited, os::ChangeLock::kWaitMilliseconds);
            EXPECT_LT(waited, os::ChangeLock::kWaitMilliseconds + 1000);
            EXPECT_FALSE(fs::exists(folder / "registry.txt"));
        }
        fs::remove_all(folder);
    }
}

} // namespace
