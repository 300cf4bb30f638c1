#include "os/Registry.h"

#include "os/Environment.h"
#include "os/Installer.h"
#include "os/MachineEnvironment.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_TRUE(fs::is_directory(folder / "registry.txt"));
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
