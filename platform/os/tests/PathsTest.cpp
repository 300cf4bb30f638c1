/*
 * Checks how Windows-style texts become native paths on a file system that tells case apart, how
 * the program folder is chosen, and which texts count as absolute. The tests that need files build
 * a small tree in a temporary folder, ask for it with backslashes and altered case, and compare
 * the answer with the names as written. The build-tree test instead reads the XML folder next to
 * the running program's own folder, so it needs a finished build.
 */
#include "os/Paths.h"

#include "os/Environment.h"
#include "testenv/TestEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>

namespace fs = std::filesystem;

namespace {

// Changes separators only, so case stays exact down to the temporary folder: "/tmp/x" becomes
// "\tmp\x", which still starts at the root.
std::string windowsText(const fs::path& path) {
    std::string text = path.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

TEST(Paths, NativePathMatchesExistingComponentsWithoutCaseAndResolvesDots) {
    os::test::TempFolder tmp;
    tmp.write("bin/.keep", "");
    tmp.write("XML/x.xml", "<x/>");
    tmp.write("Templates/Sub/File.TXT", "t");
    const std::string root = windowsText(tmp.path());

    struct Case {
        std::string text;
        fs::path expected; // below the temporary folder
    } cases[] = {
        {root + "\\bin\\..\\xml\\X.xml", "XML/x.xml"},
        {root + "\\BIN\\.\\..\\templates\\SUB\\file.txt", "Templates/Sub/File.TXT"},
        {root + "\\\\XML\\\\x.XML", "XML/x.xml"},                // doubled separators
        {root + "/xml/X.xml", "XML/x.xml"},                      // forward slashes too
        {root + "\\xml\\", "XML"},                               // trailing separator
        {root + "\\xml\\New\\Y.xml", "XML/New/Y.xml"},           // missing parts kept as written
        {root + "\\Missing\\..\\TEMPLATES", "Templates"},        // ".." by text, also past a missing part
        {root + "\\Templates\\Sub\\FILE.txt", "Templates/Sub/File.TXT"}, // last name alone in another case
        {root + "\\templates\\SUB\\New.txt", "Templates/Sub/New.txt"},   // folders matched, new name kept
        {root + "\\xml\\New\\..\\X.XML", "XML/x.xml"},                // matched again after leaving a missing folder
        {root + "\\Missing\\Deeper\\..\\..\\templates\\sub", "Templates/Sub"},
    };
    // Paths compare as text, part by part, so "xml" or "XML/" in place of "XML" would fail.
    for (const Case& c : cases)
        EXPECT_EQ(os::nativePath(c.text), tmp.path() / c.expected) << c.text;
}

TEST(Paths, NativePathPrefersTheExactNameAndIsDeterministicAmongCaseTwins) {
    os::test::TempFolder tmp;
    tmp.write("Data/a.txt", "upper");
    tmp.write("data/a.txt", "lower");
    const std::string root = windowsText(tmp.path());
    // "data" exists exactly and wins although "Data" sorts before it; "DATA" below fits both only
    // without case, and 'D' (0x44) comes before 'd' (0x64).
    EXPECT_EQ(os::nativePath(root + "\\data\\A.TXT"), tmp.path() / "data/a.txt");
    EXPECT_EQ(os::nativePath(root + "\\DATA\\a.txt"), tmp.path() / "Data/a.txt"); // lowest in byte order
}

// Folders that stay as they are are listed once; any entry added, renamed or removed shows at once.
TEST(Paths, NativePathSeesEveryChangeOfAFolderItLooksIntoAgain) {
    os::test::TempFolder tmp;
    tmp.write("Tables/Common1.xml", "");
    const std::string root = windowsText(tmp.path());
    const fs::path folder = tmp.path() / "Tables";
    // Makes the folder look unchanged for five minutes. Adding, renaming or removing an entry sets
    // its time to the present again, so this must follow the change.
    const auto settle = [&] { fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(5)); };
    settle();
    // The second round asks about an unchanged folder, where both the match and the miss must come
    // out the same.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(os::nativePath(root + "\\TABLES\\common1.XML"), folder / "Common1.xml");
        EXPECT_EQ(os::nativePath(root + "\\tables\\common2.xml"), tmp.path() / "Tables/common2.xml");
    }
    tmp.write("Tables/COMMON2.xml", "");
    EXPECT_EQ(os::nativePath(root + "\\tables\\common2.xml"), folder / "COMMON2.xml");
    settle();
    EXPECT_EQ(os::nativePath(root + "\\tables\\common2.xml"), folder / "COMMON2.xml");
    // The old name is asked for next: an outdated listing would still hold it as an exact match.
    fs::rename(folder / "COMMON2.xml", folder / "Common2.xml");
    EXPECT_EQ(os::nativePath(root + "\\tables\\COMMON2.xml"), folder / "Common2.xml");
    fs::remove(folder / "Common2.xml");
    EXPECT_EQ(os::nativePath(root + "\\tables\\COMMON2.xml"), tmp.path() / "Tables/COMMON2.xml");
}

TEST(Paths, NativePathOfRootsDrivesAndRelativeTexts) {
    EXPECT_EQ(os::nativePath("\\"), fs::path("/"));
    // ".." at the root stays at the root.
    EXPECT_EQ(os::nativePath("\\..\\.."), fs::path("/"));
    EXPECT_EQ(os::nativePath("C:\\Kestrin DTM\\ServiceEntries"), fs::path("/Kestrin DTM/ServiceEntries"));
    EXPECT_EQ(os::nativePath("\\Kestrin DTM\\x.xml"), fs::path("/Kestrin DTM/x.xml"));
    // A leading ".." has no part before it to cancel, so it is kept and the path stays relative.
    EXPECT_EQ(os::nativePath("..\\no-such-folder-here\\a"), fs::path("../no-such-folder-here/a"));
    EXPECT_EQ(os::nativePath(""), fs::path("."));
}

TEST(Paths, ProgramFolderComesFromTheEnvironmentElseTheExecutable) {
    os::test::TempFolder tmp;
    tmp.write("bin/.keep", "");
    tmp.write("XML/x.xml", "<x/>");
    testenv::setProgramFolder((tmp.path() / "bin").string() + "/");
    EXPECT_EQ(os::programFolder(), (tmp.path() / "bin").string());
    EXPECT_EQ(os::nativePath(os::programFolder() + "\\..\\xml\\X.xml"), tmp.path() / "XML/x.xml");
    // The folder was already asked for above, so an answer remembered from then would fail here.
    os::unsetEnv("PANDEV_PROGRAM_FOLDER");
    EXPECT_EQ(fs::path(os::programFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(Paths, BuildTreeXmlFolderIsFoundFromTheProgramFolder) {
    // Tests run in <build>/bin, and the build copies data/XML to <build>/XML.
    const fs::path xml = os::nativePath(os::programFolder() + "\\..\\xml");
    // The text asks for "xml"; a missing folder would come back spelled that way, so "XML" shows a
    // real match.
    EXPECT_EQ(xml.filename(), "XML");
    EXPECT_TRUE(fs::is_directory(xml)) << xml;
    EXPECT_EQ(xml.parent_path(), fs::path(os::programFolder()).parent_path());

    // Every file there is found from its name in another case.
    size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(xml)) {
        std::string shouted = entry.path().filename().string();
        for (char& c : shouted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Two files whose names differ only in case would give the same text here, and one of them
        // would fail.
        EXPECT_EQ(os::nativePath(os::programFolder() + "\\..\\xml\\" + shouted), entry.path());
        ++checked;
    }
    // An empty folder would skip the loop and pass unnoticed.
    EXPECT_GT(checked, 0u);
}

TEST(Paths, HasDriveMeansAbsolute) {
    // A leading slash or backslash is enough without a drive; before a colon a letter is needed,
    // so "1:\x" is refused.
    const std::pair<const char*, bool> cases[] = {
        {"/home/user/project", true}, {"\\Kestrin DTM", true}, {"C:\\Projects", true}, {"d:/x", true},
        {"Projects\\DTM", false},     {"", false},             {"1:\\x", false},      {"..\\x", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(os::hasDrive(text), expected) << text;
}

} // namespace
