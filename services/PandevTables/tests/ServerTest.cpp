#include "PandevTables/BuiltInCommonTables.h"
#include "PandevTables/Registration.h"
#include "PandevTables/Server.h"

#include "com/Error.h"
#include "os/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace PandevTables {
namespace {

namespace fs = std::filesystem;

struct Languages : ResourceLanguages {
    Languages(int32_t current, int32_t fallback) : current(current), fallback(fallback) {}
    int32_t languageId() const override { return current; }
    int32_t DefaultLanguageId() const override { return fallback; }
    int32_t current;
    int32_t fallback;
};

std::shared_ptr<ResourceLanguages> languages(int32_t current, int32_t fallback = 9) {
    return std::make_shared<Languages>(current, fallback);
}

constexpr const char* kValidated = R"(<?xml version="1.0" encoding="UTF-8"?>
<HARTCommonTables xmlns="x-schema:HARTCommonTablesSchema.xml">
  <Table ID="2">
    <Entry ID="32" Name="degC"/>
    <Entry ID="33" Name=""/>
    <Entry ID="32" Name="second 32"/>
    <Entry ID="39" Name="mA"/>
  </Table>
  <Table ID="8">
    <Entry ID="38" Name="Maker"/>
  </Table>
  <Table ID="12">
    <Entry ID="5" Name="five"/>
  </Table>
</HARTCommonTables>
)";

std::string oneTable(int32_t table, const std::string& name) {
    return "<HARTCommonTables xmlns=\"x-schema:HARTCommonTablesSchema.xml\"><Table ID=\"" +
           std::to_string(table) + "\"><Entry ID=\"32\" Name=\"" + name +
           "\"/></Table></HARTCommonTables>";
}

// A program folder of its own: <temp>/bin, with the tables files in <temp>/XML.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("pandevtables-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "XML");
        const auto realFolder = os::getEnv("PANDEV_PROGRAM_FOLDER");
        ASSERT_TRUE(realFolder.has_value()) << "tests run with PANDEV_PROGRAM_FOLDER set";
        realXml_ = fs::path(*realFolder) / ".." / "XML";
        fs::copy_file(realXml_ / "HARTCommonTablesSchema.xml", root_ / "XML" / "HARTCommonTablesSchema.xml");
        saved_ = realFolder;
        os::setEnv("PANDEV_PROGRAM_FOLDER", (root_ / "bin").string());
    }
    void TearDown() override {
        if (saved_)
            os::setEnv("PANDEV_PROGRAM_FOLDER", *saved_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void writeTables(int32_t language, const std::string& content) {
        std::ofstream(root_ / "XML" / ("HARTCommonTables" + std::to_string(language) + ".xml")) << content;
    }

    fs::path root_;
    fs::path realXml_;
    std::optional<std::string> saved_;
};

long errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const com::Error& e) {
        return e.number();
    } catch (const std::exception&) {
        return -1;
    }
    return 0;
}

TEST_F(ServerTest, AnswersFromTheFileOfTheLanguage) {
    writeTables(7, kValidated);
    Server server;
    server.Initialize(languages(7));

    struct Case {
        int32_t table;
        int32_t id;
        const char* text;
        int16_t index;
    };
    const Case cases[] = {
        {2, 32, "degC", 0},      // duplicates: the first row answers
        {2, 39, "mA", 3},
        {2, 9999, "-/-", 0},     // no such code
        {2, 33, "-/-", 1},       // empty text
        {8, 38, "Maker", 0},
        {12, 5, "five", 0},      // not kept: read every time, never indexed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.id));
        EXPECT_EQ(server.GetText(c.table, c.id), c.text);
        EXPECT_EQ(server.TableIndex(c.table, static_cast<int16_t>(c.id)), c.index);
    }

    const auto units = server.GetTable(tableUnitCodes);
    ASSERT_EQ(units->Count(), 4);
    EXPECT_EQ(units->Item(2)->Text(), "");  // the table keeps the empty text
    EXPECT_EQ(units->Item(2)->ID(), 33);
    EXPECT_EQ(units->Item(4)->Text(), "mA");
    EXPECT_EQ(server.GetTable(12)->Count(), 1);

    // a table the file lacks: an empty collection, but texts fail
    EXPECT_EQ(server.GetTable(tableMaterialCodes)->Count(), 0);
    EXPECT_NE(errorOf([&] { server.GetText(tableMaterialCodes, 1); }), 0);
    EXPECT_NE(errorOf([&] { server.TableIndex(tableMaterialCodes, 1); }), 0);
    EXPECT_EQ(server.TableIndex(13, 1), 0);  // not kept: nothing is read
}

TEST_F(ServerTest, KeptTablesAreSharedAndNotKeptOnesFresh) {
    writeTables(7, kValidated);
    Server server;
    server.Initialize(languages(7));

    const auto makers = server.GetTable(tableManufacturerIdentificationCodes);
    EXPECT_EQ(makers, server.GetTable(tableManufacturerIdentificationCodes));
    EXPECT_NE(server.GetTable(12), server.GetTable(12));

    // a caller that changes a kept table changes the answers
    makers->Item(1)->setText("Renamed");
    EXPECT_EQ(server.GetText(tableManufacturerIdentificationCodes, 38), "Renamed");

    // rows are reachable by name as well
    std::vector<com::Variant> none;
    EXPECT_EQ(makers->Item(1)->invoke("id", none).toInt32(), 38);
    makers->Item(1)->invokePut("TEXT", com::Variant("By name"));
    EXPECT_EQ(makers->Item(1)->Text(), "By name");
}

TEST_F(ServerTest, ChoosesTheFileByLanguage) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::string>> files;
        int32_t current;
        int32_t fallback;
        const char* expected;  // GetText(2, 32)
    };
    const Case cases[] = {
        {"current language", {{7, oneTable(2, "seven")}, {9, oneTable(2, "nine")}}, 7, 9, "seven"},
        {"default when current missing", {{9, oneTable(2, "nine")}}, 7, 9, "nine"},
        {"default when current invalid", {{7, "<HARTCommonTables"}, {9, oneTable(2, "nine")}}, 7, 9, "nine"},
        {"default when current breaks the schema",
         {{7, "<HARTCommonTables xmlns=\"x-schema:HARTCommonTablesSchema.xml\"><Row/></HARTCommonTables>"},
          {9, oneTable(2, "nine")}},
         7, 9, "nine"},
        {"built-in without files", {}, 7, 9, "°C"},
        {"built-in when both invalid", {{7, "no xml"}, {9, ""}}, 7, 9, "°C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(root_ / "XML")) {
            if (entry.path().filename() != "HARTCommonTablesSchema.xml")
                fs::remove(entry.path());
        }
        for (const auto& [language, content] : c.files)
            writeTables(language, content);
        Server server;
        server.Initialize(languages(c.current, c.fallback));
        EXPECT_EQ(server.GetText(tableUnitCodes, 32), c.expected);
    }
}

TEST_F(ServerTest, WithoutAFileKeptTablesComeFromTheProvider) {
    Server server;
    server.Initialize(languages(7));

    const auto makers = server.GetTable(tableManufacturerIdentificationCodes);
    EXPECT_EQ(makers, server.GetTable(tableManufacturerIdentificationCodes));
    const auto builtIn = BuiltInCommonTables().Table(tableManufacturerIdentificationCodes);
    ASSERT_EQ(makers->Count(), static_cast<long>(builtIn.size()));
    EXPECT_EQ(server.GetText(tableUnitCodes, 39), "mA");
    EXPECT_EQ(server.TableIndex(tableUnitCodes, 2), 1);

    // other tables are read from the (empty) document and fail
    EXPECT_NE(errorOf([&] { server.GetText(tableRosemountDeviceTypeCodes, 1); }), 0);
    EXPECT_EQ(server.GetTable(tableRosemountDeviceTypeCodes)->Count(), 0);
}

TEST_F(ServerTest, WithoutAResourceServerTheProviderAnswers) {
    writeTables(9, oneTable(2, "nine"));
    Server server;
    server.Initialize(nullptr);
    EXPECT_EQ(server.GetText(tableUnitCodes, 32), "°C");
}

class FailingProvider : public CommonTablesProvider {
public:
    explicit FailingProvider(int& initialized) : initialized_(initialized) {}
    void Initialize(std::shared_ptr<ResourceLanguages>) override { ++initialized_; }
    std::vector<CommonTablesItem> Table(int32_t) override { com::raise(7, "provider"); }
    int16_t TableIndex(int32_t, int32_t) override { com::raise(7, "provider"); }

private:
    int& initialized_;
};

TEST_F(ServerTest, ProviderErrorsReachTextsButNotTables) {
    int initialized = 0;
    Server server([&] { return std::make_shared<FailingProvider>(initialized); });
    server.Initialize(languages(7));
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(errorOf([&] { server.GetText(tableUnitCodes, 32); }), 7);
    EXPECT_EQ(errorOf([&] { server.TableIndex(tableUnitCodes, 32); }), 7);
    EXPECT_EQ(server.GetTable(tableUnitCodes)->Count(), 0);
}

TEST_F(ServerTest, BrokenTablesFailOnlyWhenRead) {
    // not bound to the schema, so only parsed: the server's own checks answer
    writeTables(7, R"(<Tables>
  <Table ID=" 002"><Entry ID="32" Name="padded"/></Table>
  <Table ID="3"><Entry ID="1"/></Table>
  <Table ID="4"><Entry Name="no id"/></Table>
  <Table ID="6"><Entry ID="x" Name="bad id"/></Table>
  <Group><Table ID="7"><Row ID="1" Name="nested"/></Table></Group>
  <Table ID="nine"><Entry ID="1" Name="after a bad number"/></Table>
  <Table ID="10"><Entry ID="1" Name="never reached"/></Table>
</Tables>)");
    Server server;
    server.Initialize(languages(7));

    EXPECT_EQ(server.GetText(tableUnitCodes, 32), "padded");
    EXPECT_EQ(server.GetText(tableWriteProtectCodes, 1), "nested");
    for (int32_t table : {3, 4, 6, 10}) {
        SCOPED_TRACE(table);
        EXPECT_NE(errorOf([&] { server.GetText(table, 1); }), 0);
        EXPECT_EQ(server.GetTable(table)->Count(), 0);
    }
}

TEST_F(ServerTest, BeforeInitializeKeptTablesStayEmpty) {
    writeTables(7, kValidated);
    Server server;
    EXPECT_EQ(server.GetText(tableUnitCodes, 32), "-/-");
    EXPECT_EQ(server.TableIndex(tableUnitCodes, 39), 0);
    EXPECT_EQ(server.GetTable(tableManufacturerIdentificationCodes)->Count(), 0);

    server.Initialize(languages(7));
    EXPECT_EQ(server.GetText(tableUnitCodes, 32), "-/-");  // read (empty) before: kept
    EXPECT_EQ(server.GetText(12, 5), "five");               // not kept: read now
}

TEST(PandevTablesRegistration, CreatesByProgIdAndClassId) {
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<Server>("PandevTables.Server"));
    EXPECT_TRUE(registry.createAs<TableEntry>(TableEntry::ClassId));
}

}  // namespace
}  // namespace PandevTables
