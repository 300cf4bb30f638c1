#include "os/Registry.h"

#include "os/Environment.h"
#include "os/EventLog.h"
#include "os/Installer.h"
#include "os/MachineEnvironment.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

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

// The lock file is never opened through a link, nor waited on when it is no file.
TEST_F(RegistryTest, ALockFileThatIsNoFileRefusesTheChange) {
    const fs::path elsewhere = testenv::folder().path() / "elsewhere";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"link", [&](const fs::path& lock) { fs::create_symlink(elsewhere, lock); }},
        {"fifo", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& lock) { fs::create_directories(lock); }},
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

} // namespace
