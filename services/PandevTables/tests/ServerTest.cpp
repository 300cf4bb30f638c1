#include "PandevTables/BuiltInCommonTables.h"
#include "PandevTables/Registration.h"
#include "PandevTables/Server.h"
#include "PandevTables/detail/TablesFile.h"

#include "com/Error.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace PandevTables {
namespace {

namespace fs = std::filesystem;

// The framework's resource server, set to a current and a default language.
std::shared_ptr<plinth::ResourceServer> languages(long current, long fallback = 9) {
    auto server = std::make_shared<plinth::ResourceServer>();
    server->SetLanguageId(current);
    server->SetDefaultLanguageId(fallback);
    return server;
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
        tmp_.write("bin/.keep", "");
        fs::create_directories(xml());
        fs::copy_file(os::nativePath(os::programFolder() + "\\..\\XML\\HARTCommonTablesSchema.xml"),
                      xml() / "HARTCommonTablesSchema.xml");
        testenv::setProgramFolder(tmp_.path() / "bin");
    }

    fs::path xml() const { return tmp_.path() / "XML"; }
    void writeTables(int32_t language, const std::string& content) {
        tmp_.write(fs::path("XML") / ("HARTCommonTables" + std::to_string(language) + ".xml"), content);
    }

    os::testing::TempFolder tmp_;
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
        for (const auto& entry : fs::directory_iterator(xml())) {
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

// Every Server of a file reads one parsed copy of it; a rewritten file is parsed again for the
// Servers made after, and the Servers made before keep what they read.
TEST_F(ServerTest, ServersShareOneParsedFileAndReadARewrittenFileAgain) {
    writeTables(7, oneTable(tableUnitCodes, "first"));
    const size_t before = detail::TablesFile::SharedCount();
    Server first;
    first.Initialize(languages(7));
    Server second;
    second.Initialize(languages(7));
    EXPECT_EQ(detail::TablesFile::SharedCount(), before + 1);
    EXPECT_EQ(first.GetText(tableUnitCodes, 32), "first");
    EXPECT_EQ(second.GetText(tableUnitCodes, 32), "first");

    // One Server's own copy of a table (handed out by GetTable) changes no other Server's answers.
    first.GetTable(tableUnitCodes)->Item(1)->setText("changed");
    EXPECT_EQ(first.GetText(tableUnitCodes, 32), "changed");
    EXPECT_EQ(second.GetText(tableUnitCodes, 32), "first");

    writeTables(7, oneTable(tableUnitCodes, "rewritten"));
    Server third;
    third.Initialize(languages(7));
    EXPECT_EQ(third.GetText(tableUnitCodes, 32), "rewritten");
    EXPECT_EQ(second.GetText(tableUnitCodes, 32), "first");
    EXPECT_EQ(detail::TablesFile::SharedCount(), before + 1);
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
    server.Initialize(std::shared_ptr<plinth::ResourceServer>());
    EXPECT_EQ(server.GetText(tableUnitCodes, 32), "°C");
}

TEST_F(ServerTest, WithoutAProviderReadingsFailInsteadOfCrashing) {
    Server server([] { return std::shared_ptr<CommonTablesProvider>(); });
    EXPECT_EQ(errorOf([&] { server.Initialize(languages(7)); }), com::err::CannotCreateObject);
    EXPECT_NE(errorOf([&] { server.GetText(tableUnitCodes, 32); }), 0);
    EXPECT_NE(errorOf([&] { server.TableIndex(tableUnitCodes, 32); }), 0);
    EXPECT_EQ(server.GetTable(tableUnitCodes)->Count(), 0);
}

class FailingProvider : public CommonTablesProvider {
public:
    explicit FailingProvider(std::vector<int32_t>& initialized) : initialized_(initialized) {}
    // Records the language it was initialised with.
    void Initialize(std::shared_ptr<ResourceLanguages> languages) override {
        initialized_.push_back(languages ? languages->LanguageId() : -1);
    }
    std::vector<CommonTablesItem> Table(int32_t) override { com::raise(7, "provider"); }
    int16_t TableIndex(int32_t, int32_t) override { com::raise(7, "provider"); }

private:
    std::vector<int32_t>& initialized_;
};

// A provider of one unit row that counts how often its rows were asked for.
class CountingProvider : public CommonTablesProvider {
public:
    explicit CountingProvider(int& asked) : asked_(asked) {}
    void Initialize(std::shared_ptr<ResourceLanguages>) override {}
    std::vector<CommonTablesItem> Table(int32_t) override {
        ++asked_;
        return {{"mA", 39}};
    }
    int16_t TableIndex(int32_t, int32_t) override { return 0; }

private:
    int& asked_;
};

// Without a file a text is read from the provider's rows where they are, as from the shared
// file's: a Server (one in each DTM's lists) keeps no copy of a table until GetTable hands it
// out, and from then on answers from that collection.
TEST_F(ServerTest, WithoutAFileTextsKeepNoTableUntilOneIsHandedOut) {
    int asked = 0;
    Server server([&] { return std::make_shared<CountingProvider>(asked); });
    server.Initialize(languages(7));
    EXPECT_EQ(server.GetText(tableUnitCodes, 39), "mA");
    EXPECT_EQ(server.GetText(tableUnitCodes, 40), "-/-");
    EXPECT_EQ(asked, 2) << "no table kept";

    const auto units = server.GetTable(tableUnitCodes);
    ASSERT_EQ(units->Count(), 1);
    EXPECT_EQ(server.GetText(tableUnitCodes, 39), "mA");
    EXPECT_EQ(asked, 3) << "the table handed out answers";
    EXPECT_EQ(server.GetTable(tableUnitCodes), units);
}

TEST_F(ServerTest, ProviderErrorsReachTextsButNotTables) {
    std::vector<int32_t> initialized;
    Server server([&] { return std::make_shared<FailingProvider>(initialized); });
    server.Initialize(languages(7));
    EXPECT_EQ(initialized, std::vector<int32_t>{7});  // once, with the resource server's language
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
