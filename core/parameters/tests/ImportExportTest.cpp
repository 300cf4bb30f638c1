// The export text of a data set and its import into another instance: the fields, the older
// six-field text, the texts that are refused without changing anything, and the round trip into
// another project with the device type's command definitions.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/PandevTools.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "fdt/DeviceTypeDocument.h"
#include "os/Files.h"

namespace PandevDtm::test {
namespace {

constexpr const char* kSeparator = "<<@@IE@@>>";

std::string deviceTypeDocument(int32_t manufacturer, int32_t type, const char* version) {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setManufacturerId(manufacturer);
    deviceType->setDeviceTypeId(type);
    auto information = std::make_shared<fdt::VersionInformation>();
    information->setName("PT 200");
    information->setVersion(version);
    deviceType->setVersionInformation(information);
    auto document = std::make_shared<fdt::DeviceTypeDocument>();
    document->setDtmDeviceType(deviceType);
    std::string text;
    EXPECT_TRUE(fdt::DeviceTypeConverter().Write(document, text));
    return text;
}

// Command definitions of a device type with one command of its own.
std::string commandDefinitions(const char* comment) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                       "<HARTCommand commandNumber=\"128\" commandExtension=\"0\" commandType=\"read\" "
                       "commandComment=\"") +
           comment + "\"/></FDT>";
}

class ImportExport : public InstalledDataSet {
protected:
    static std::string tagOf(const std::shared_ptr<Main>& main) {
        return com::CStr(offline(main)->GetValueByName("TAG"));
    }
    // The device type's version as the export text carries it.
    static std::string versionOf(const std::shared_ptr<Main>& main) {
        return com::Split(parameters(main)->Export(), kSeparator).at(4);
    }
    static std::string withField(std::vector<std::string> fields, std::size_t index, const std::string& value) {
        fields.at(index) = value;
        return com::Join(fields, kSeparator);
    }
};

TEST_F(ImportExport, TheExportJoinsIdentityVersionDataSetAndCommandDefinitions) {
    const auto main = open();
    const auto manager = parameters(main);
    const auto fields = com::Split(manager->Export(), kSeparator);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0], "--HartKitwright--5.2.1.0--");
    EXPECT_EQ(fields[1], "0");
    EXPECT_EQ(fields[2], "0");
    EXPECT_EQ(fields[3], "0");
    EXPECT_EQ(fields[4], manager->deviceType()->VersionInformation()->version());
    EXPECT_NE(fields[5].find("x-schema:DTMParameterSchema.xml"), std::string::npos) << fields[5];
    EXPECT_EQ(fields[6], "");
}

TEST_F(ImportExport, ARefusedImportChangesNothing) {
    const auto source = open("HART-1");
    offline(source)->SetValueByName("TAG", com::Variant("PT-7"), fdt::fdt_packedAscii);
    const auto fields = com::Split(parameters(source)->Export(), kSeparator);
    ASSERT_EQ(fields.size(), 7u);
    std::vector<std::string> five(fields.begin(), fields.begin() + 5);
    std::vector<std::string> eight = fields;
    eight.push_back("");
    std::vector<std::string> withManufacturer = fields;
    withManufacturer[1] = "38";

    struct Case {
        const char* what;
        std::string text;
        const char* notice;
    };
    const Case cases[] = {
        {"five fields", com::Join(five, kSeparator), "T1652"},
        {"eight fields", com::Join(eight, kSeparator), "T1652"},
        {"another header", withField(fields, 0, "--Other--5.2.1.0--"), "T1654"},
        {"an id that is no number", withField(fields, 1, "x"), "T1653"},
        {"a data set that does not load", withField(fields, 5, "<FDT"), "T1651"},
        {"command definitions that do not load", withField(withManufacturer, 6, "<FDT"), nullptr},
    };
    int opened = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "HART-" + std::to_string(++opened);
        const auto target = open(tag);
        const auto manager = parameters(target);
        const std::string version = versionOf(target);
        EXPECT_FALSE(manager->Import(c.text));
        EXPECT_EQ(tagOf(target), "-/-");
        EXPECT_EQ(versionOf(target), version);
        if (c.notice) {
            EXPECT_EQ(notices("Error [" + tag + "]: " + c.notice), 1);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(projectFolder())) << "no command definitions written";
}

TEST_F(ImportExport, AnOlderSixFieldTextIsOfVersionOneDotZero) {
    const auto source = open("HART-1");
    offline(source)->SetValueByName("TAG", com::Variant("PT-6"), fdt::fdt_packedAscii);
    auto fields = com::Split(parameters(source)->Export(), kSeparator);
    fields.erase(fields.begin() + 4);
    fields[0] = "--HartKitwright--4.0--";

    const auto target = open("HART-2");
    EXPECT_TRUE(parameters(target)->Import(com::Join(fields, kSeparator)));
    EXPECT_EQ(tagOf(target), "PT-6");
    EXPECT_EQ(versionOf(target), "1.0");
}

TEST_F(ImportExport, TheDataSetAndItsCommandDefinitionsTravelIntoAnotherProject) {
    const std::string type = deviceTypeDocument(38, 70, "2.1");
    const auto definitions = projectFolder() / "38_70_2_9_cmd.xml";
    std::filesystem::create_directories(projectFolder());
    os::writeFile(definitions, commandDefinitions("Exported"));
    const auto source = std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, "HART-1", type));
    offline(source)->SetValueByName("TAG", com::Variant("PT-100"), fdt::fdt_packedAscii);
    offline(source)->SetValueByName("LOWER_RANGE_VALUE", com::Variant(-12.5), fdt::fdt_float);
    const std::string exported = parameters(source)->Export();
    const auto fields = com::Split(exported, kSeparator);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[1], "38");
    EXPECT_EQ(fields[3], "9");
    EXPECT_EQ(fields[4], "2.1");
    EXPECT_NE(fields[6].find("Exported"), std::string::npos) << fields[6];

    const auto otherProject = root().path() / "other";
    std::filesystem::create_directories(otherProject);
    const auto otherFrame = std::make_shared<frame::FdtFrame>(
        otherProject, frame::UserInformation{4, "Bob", "Plant 2", false, false}, m_frameOutput);
    const auto target = std::dynamic_pointer_cast<Main>(otherFrame->OpenDtm(Main::ProgId, "HART-1", type));
    ASSERT_TRUE(parameters(target)->Import(exported));
    EXPECT_EQ(tagOf(target), "PT-100");
    EXPECT_EQ(com::CDbl(offline(target)->GetValueByName("LOWER_RANGE_VALUE")), -12.5);
    const std::string otherFolder = (otherProject / "DTM" / "HART").string();
    const std::string found = FindDeviceXmlFile(otherFolder, CommandDefinitionKind, 38, 70, 9, 9, 2);
    ASSERT_EQ(found, otherFolder + "\\38_70_2_9_cmd.xml");
    EXPECT_NE(os::readFile(os::nativePath(found)).find("Exported"), std::string::npos);

    // A project that has the file keeps it.
    os::writeFile(os::nativePath(found), commandDefinitions("Own"));
    EXPECT_TRUE(parameters(target)->Import(exported));
    EXPECT_NE(os::readFile(os::nativePath(found)).find("Own"), std::string::npos);
}

} // namespace
} // namespace PandevDtm::test
