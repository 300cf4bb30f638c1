// Texts by number from the resource files beside the program.
#include "plinth/ResourceServer.h"

#include "os/Files.h"
#include "os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace plinth;

namespace {

std::string shippedResources() {
    return os::programFolder() + "\\PandevResources";
}

// The resource numbers the English file must answer: every number the code base asks for,
// and the numbers written ahead for the function catalogue, the parameter manager and the
// pages that ask for them next (no code reads a resource text yet). Extend this list whenever
// code starts using a new number.
const std::vector<long> kResourceNumbersInUse = {
    // function catalogue: entries, groups and failures
    1001, 1002, 1004, 1005, 1007, 1008, 1010, 1011, 1013, 1014, 1015, 1016, 1017, 1024, 1025, 1026, 1027, 1028,
    1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046,
    1047, 1048, 1049, 1051, 1052, 1053, 1054, 1072, 1073, 1074, 1075, 1700, 1702, 1703, 1704,
    // user levels
    1822, 1823, 1824, 1825,
    // project folder that cannot be used
    1903,
    // page lock message
    1311,
    // response evaluation: a response that cannot be checked, evaluated or read
    1639, 1640, 1641,
    // command definitions: a file that cannot be loaded, a device of another type
    1644, 2400, 2401, 2402, 2403,
    // documentation: section keys, entry names and the failure; the about section
    1011, 1027, 1160, 1161, 1401, 1402, 1403, 1404, 1409, 1502, 1503, 1504, 1623, 1815, 1819, 103, 1267, 1268,
    1269, 1270, 1272,
    // import of a data set
    1651, 1652, 1653, 1654,
    // online operations: a configuration write that cannot connect or is done, a cancel or a
    // compare that failed; the marks of the device status list
    1604, 1613, 1614, 1616, 1618, 1946, 1947,
    // loop test and trim: the busy text, the failures and the trim done
    1511, 1522, 1615, 1850,
};

struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("plinth-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(ResourceServerTest, EveryResourceNumberInUseHasAnEnglishText) {
    ResourceServer server;
    for (long number : kResourceNumbersInUse)
        EXPECT_NE(server.GetText(number, shippedResources()), "") << "resource text " << number;
}

TEST(ResourceServerTest, EnglishIsTheDefaultAndUnknownNumbersAnswerEmpty) {
    ResourceServer server;
    EXPECT_EQ(server.LanguageId(), 9);
    EXPECT_EQ(server.DefaultLanguageId(), 9);
    EXPECT_EQ(server.GetText(1824, shippedResources()), "Operator");
    EXPECT_EQ(server.GetText(1824, shippedResources() + "\\"), "Operator") << "a trailing separator";
    EXPECT_EQ(server.GetText(4, shippedResources()), "");
    EXPECT_EQ(server.GetText(70000, shippedResources()), "") << "not a 16-bit number";
    EXPECT_EQ(server.GetText(1824, "/no/such/folder"), "");
    server.SetLanguageId(1033);
    EXPECT_EQ(server.GetText(1824, shippedResources()), "Operator") << "1033 falls back to its primary language 9";
}

TEST(ResourceServerTest, OtherLanguagesFallBackTextByText) {
    TempFolder folder;
    os::writeFile(folder.path / "9.xml",
                  R"(<Resources languageId="9"><Text id="1">One</Text><Text id="2">Two</Text></Resources>)");
    os::writeFile(folder.path / "7.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<Resources languageId=\"7\"><Text id=\"1\">Eins &amp; \xC3\xBC</Text>"
                                         "<Text>no id</Text><Text id=\"x\">bad id</Text></Resources>");
    os::writeFile(folder.path / "8.xml", "<Resources><Text id=\"1\">unclosed");
    os::writeFile(folder.path / "readme.txt", "not a resource file");

    ResourceServer server;
    server.SetLanguageId(7);
    EXPECT_EQ(server.GetText(1, folder.path.string()), "Eins & \xC3\xBC");
    EXPECT_EQ(server.GetText(2, folder.path.string()), "Two") << "missing in German, taken from English";
    server.SetLanguageId(8);
    EXPECT_EQ(server.GetText(1, folder.path.string()), "One") << "an unreadable file counts as missing";
    server.SetDefaultLanguageId(5);
    EXPECT_EQ(server.GetText(2, folder.path.string()), "");

    EXPECT_EQ(server.LanguageIds({folder.path.string(), shippedResources(), "/no/such/folder"}),
              (std::vector<long>{7, 8, 9}));
}

// The servers of a thread share one reading of a file; a rewritten file is read again by the
// servers that read it afterwards, while a server keeps what it read until Reset.
TEST(ResourceServerTest, AFileRewrittenIsReadAgainWhileEachServerKeepsWhatItRead) {
    TempFolder folder;
    os::writeFile(folder.path / "9.xml", R"(<Resources><Text id="1">One</Text></Resources>)");
    ResourceServer first;
    ResourceServer second;
    EXPECT_EQ(first.GetText(1, folder.path.string()), "One");
    EXPECT_EQ(second.GetText(1, folder.path.string()), "One");

    os::writeFile(folder.path / "9.xml", R"(<Resources><Text id="1">Rewritten</Text></Resources>)");
    ResourceServer third;
    EXPECT_EQ(third.GetText(1, folder.path.string()), "Rewritten");
    EXPECT_EQ(first.GetText(1, folder.path.string()), "One");
    first.Reset();
    EXPECT_EQ(first.GetText(1, folder.path.string()), "Rewritten");
}
