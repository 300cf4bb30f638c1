// The export text of a data set and its import into another instance: the fields, the older
// six-field text, the texts that are refused without changing anything, and the round trip into
// another project with the device type's command definitions.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/PandevTools.h"
#include "core/hart/GenericCommandManager.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "fdt/DeviceTypeDocument.h"
#include "os/Files.h"
#include "xml/PlainText.h"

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
    std::vector<std::string> carrying = withManufacturer;
    carrying[6] = commandDefinitions("carried");

    const std::string whole = com::Join(fields, kSeparator);
    const auto cut = [&](int percent) { return whole.substr(0, whole.size() * static_cast<std::size_t>(percent) / 100); };
    const std::string headerWords = "T1653 Its header names no device type: ";

    struct Case {
        const char* what;
        std::string text;
        std::string notice;
    };
    const Case cases[] = {
        {"five fields", com::Join(five, kSeparator), "T1652"},
        {"eight fields", com::Join(eight, kSeparator), "T1652"},
        {"another header", withField(fields, 0, "--Other--5.2.1.0--"), "T1654"},
        {"an id that is no number", withField(fields, 1, "x"), headerWords + "manufacturer \"x\""},
        {"an id beyond its range", withField(fields, 2, "99999"), headerWords},
        {"a negative id", withField(fields, 1, "-1"), headerWords},
        {"a version that is a path", withField(carrying, 4, "../../x"),
         headerWords + "manufacturer \"38\", device type \"0\", language \"0\", version \"../../x\"."},
        {"a version with a control character", withField(carrying, 4, "1.0\u0085"),
         headerWords + "manufacturer \"38\", device type \"0\", language \"0\", version \"1.0U+0085\"."},
        {"a data set that does not load", withField(fields, 5, "<FDT"), "T1651"},
        {"command definitions that do not load", withField(withManufacturer, 6, "<FDT"),
         "T1653 The command definitions it carries cannot be read ("},
        {"an export cut early", cut(3), "T1653 The text ends inside its parameter document ("},
        {"an export cut half way", cut(50), "T1653 The text ends inside its parameter document (Line "},
        {"an export cut short of its end", cut(99), "T1653 The text ends inside its parameter document (Line "},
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
        EXPECT_EQ(notices("Error [" + tag + "]: " + c.notice), 1) << "the user reads why";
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

// The identity in a document is its sender's device's: a DTM that has not read its own device
// takes none of it, and names nothing it did not take.
TEST_F(ImportExport, ADocumentsIdentityEntersNoDataSet) {
    const auto source = open("HART-1");
    offline(source)->SetValueByName("DEVICE_ID_NUMBER", com::Variant(7340049L), fdt::fdt_unsigned);
    const std::string text = parameters(source)->Export();
    const auto target = open("HART-2");
    ASSERT_TRUE(parameters(target)->Import(text));
    EXPECT_EQ(com::CLng(offline(target)->GetValueByName("DEVICE_ID_NUMBER")), 0);
    EXPECT_FALSE(offline(target)->OriginOf("DEVICE_ID_NUMBER").hasValue());
    for (const auto& notice : m_frame->notices())
        EXPECT_EQ(notice.find("DEVICE_ID_NUMBER"), std::string::npos) << notice;
}

// The export is a text, which the frame's stream carries as UTF-16: its data set is the data set's
// text, UTF-8 under the declaration of ISO-8859-1 as older builds wrote it, without the mark of bytes
// read as declared. A data set in the bytes it is stored in (marked, or one byte a character
// unmarked) keeps its texts on import too.
TEST_F(ImportExport, TheExportedDataSetIsItsTextAndOneInStoredBytesKeepsItsTexts) {
    const std::string longTag = "K\xC3\xBChler";
    const auto source = open("HART-1");
    offline(source)->SetValueByName("LONG_TAG", com::Variant(longTag), offline(source)->GetTypeByName("LONG_TAG"));
    auto fields = com::Split(parameters(source)->Export(), kSeparator);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_NE(fields[5].find("\"" + longTag + "\""), std::string::npos) << fields[5];
    EXPECT_EQ(fields[5].find(xml::kAsDeclaredMark), std::string::npos);
    const std::string now = com::Join(fields, kSeparator);
    const std::string text = fields[5];
    fields[5] = xml::bytesAsDeclared(text);
    const std::string stored = com::Join(fields, kSeparator);
    fields[5] = *com::utf8ToLatin1(text);
    const std::string unmarked = com::Join(fields, kSeparator);
    int opened = 1;
    for (const std::string& exported : {now, stored, unmarked}) {
        const auto target = open("HART-" + std::to_string(++opened));
        ASSERT_TRUE(parameters(target)->Import(exported));
        EXPECT_EQ(com::CStr(offline(target)->GetValueByName("LONG_TAG")), longTag);
    }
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

// Command definitions with a persistent parameter of the device type's own.
std::string definitionsWithLevel(const char* parameters) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                       "<HARTCommand commandNumber=\"128\" commandExtension=\"0\" commandType=\"read\" "
                       "commandComment=\"Probe\"><Request/><Response>") +
           parameters + "</Response></HARTCommand>"
           // Written by a command of the device: configuration, which a copy carries.
           "<HARTCommand commandNumber=\"129\" commandExtension=\"0\" commandType=\"write\" "
           "commandComment=\"Probe setting\"><Request>" + parameters + "</Request><Response>" + parameters +
           "</Response></HARTCommand>"
           "<CmdParameter fdt:id=\"PROBE_LEVEL\" fdt:dataType=\"float\" size=\"4\" persistent=\"1\">"
           "<ParameterName name=\"PROBE_LEVEL\"/></CmdParameter>"
           "<CmdParameter fdt:id=\"PROBE_MODE\" fdt:dataType=\"unsigned\" size=\"1\" persistent=\"1\">"
           "<ParameterName name=\"PROBE_MODE\"/></CmdParameter></FDT>";
}

// The carried definitions describe the device type's own parameters: they are in the other
// project before the parameters are checked, so every value arrives; an import the other
// project's own definitions do not fit is refused, naming what does not fit, and changes nothing.
TEST_F(ImportExport, ParametersOfTheDeviceTypesOwnDefinitionsArriveInAnotherProject) {
    const std::string type = deviceTypeDocument(38, 70, "");
    std::filesystem::create_directories(projectFolder());
    os::writeFile(projectFolder() / "38_70_1_9_cmd.xml",
                  definitionsWithLevel("<ParameterName name=\"PROBE_LEVEL\"/><ParameterName name=\"PROBE_MODE\"/>"));
    const auto source = std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, "HART-1", type));
    ASSERT_TRUE(offline(source)->GetVariableByName("PROBE_LEVEL"));
    offline(source)->SetValueByName("TAG", com::Variant("PROBE-1"), fdt::fdt_packedAscii);
    offline(source)->SetValueByName("PROBE_LEVEL", com::Variant(12.5f), fdt::fdt_float);
    offline(source)->SetValueByName("PROBE_MODE", com::Variant(int32_t{3}), fdt::fdt_unsigned);
    const std::string exported = parameters(source)->Export();
    ASSERT_NE(com::Split(exported, kSeparator).at(6).find("PROBE_LEVEL"), std::string::npos);

    const auto otherProject = root().path() / "other";
    const auto otherFolder = otherProject / "DTM" / "HART";
    std::filesystem::create_directories(otherProject);
    const auto otherFrame = std::make_shared<frame::FdtFrame>(
        otherProject, frame::UserInformation{4, "Bob", "Plant 2", false, false}, m_frameOutput);
    const auto target = std::dynamic_pointer_cast<Main>(otherFrame->OpenDtm(Main::ProgId, "HART-1", type));
    ASSERT_TRUE(parameters(target)->Import(exported));
    EXPECT_EQ(tagOf(target), "PROBE-1");
    EXPECT_EQ(com::CDbl(offline(target)->GetValueByName("PROBE_LEVEL")), 12.5);
    EXPECT_EQ(com::CLng(offline(target)->GetValueByName("PROBE_MODE")), 3);
    const std::string carried = os::readFile(otherFolder / "38_70_1_9_cmd.xml");
    EXPECT_NE(carried.find("fdt:id=\"PROBE_LEVEL\""), std::string::npos) << carried;
    EXPECT_NE(carried.find("fdt:id=\"PROBE_MODE\""), std::string::npos) << carried;

    // A third project has definitions of its own that lack the level: they are kept, and the
    // import is refused with the variable that does not fit named.
    const auto thirdProject = root().path() / "third";
    const auto thirdFolder = thirdProject / "DTM" / "HART";
    std::filesystem::create_directories(thirdFolder);
    const std::string own = definitionsWithLevel("<ParameterName name=\"PROBE_MODE\"/>");
    os::writeFile(thirdFolder / "38_70_9_cmd.xml", own);
    const auto thirdFrame = std::make_shared<frame::FdtFrame>(
        thirdProject, frame::UserInformation{4, "Cy", "Plant 3", false, false}, m_frameOutput);
    const auto refused = std::dynamic_pointer_cast<Main>(thirdFrame->OpenDtm(Main::ProgId, "HART-1", type));
    EXPECT_FALSE(parameters(refused)->Import(exported));
    EXPECT_EQ(parameters(refused)->GetErrorMessage(), "T1636\r\nPROBE_LEVEL: the DTM has no such variable");
    EXPECT_EQ(tagOf(refused), "-/-");
    EXPECT_EQ(os::readFile(thirdFolder / "38_70_9_cmd.xml"), own);
    EXPECT_FALSE(std::filesystem::exists(thirdFolder / "38_70_1_9_cmd.xml"));
}

// An export names its device type in its header: one of another type than the DTM's is refused
// naming both, before any file is written or any value taken, whatever its data set holds. A DTM
// of the same type takes it.
TEST_F(ImportExport, AnExportOfAnotherDeviceTypeIsRefusedNamingBoth) {
    const auto source =
        std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, "HART-1", deviceTypeDocument(38, 70, "")));
    offline(source)->SetValueByName("TAG", com::Variant("OTHER-1"), fdt::fdt_packedAscii);
    const auto fields = com::Split(parameters(source)->Export(), kSeparator);
    ASSERT_EQ(fields.size(), 7u);
    auto forged = fields;
    forged[1] = "17";
    forged[2] = "5";
    const struct {
        const char* what;
        std::string text;
        int32_t manufacturer;
        int32_t type;
        const char* refusal;
    } cases[] = {
        {"another device type", com::Join(fields, kSeparator), 38, 71,
         "T1653 It is an export of another device type: manufacturer 38, device type 70; this DTM's is "
         "manufacturer 38, device type 71."},
        {"another manufacturer", com::Join(fields, kSeparator), 39, 70,
         "T1653 It is an export of another device type: manufacturer 38, device type 70; this DTM's is "
         "manufacturer 39, device type 70."},
        {"a header of another type over the DTM's data set", com::Join(forged, kSeparator), 38, 70,
         "T1653 It is an export of another device type: manufacturer 17, device type 5; this DTM's is "
         "manufacturer 38, device type 70."},
        {"the same type", com::Join(fields, kSeparator), 38, 70, nullptr},
    };
    int opened = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "HART-" + std::to_string(++opened);
        const auto target = std::dynamic_pointer_cast<Main>(
            m_frame->OpenDtm(Main::ProgId, tag, deviceTypeDocument(c.manufacturer, c.type, "")));
        ASSERT_TRUE(target);
        EXPECT_EQ(parameters(target)->Import(c.text), c.refusal == nullptr);
        EXPECT_EQ(tagOf(target), c.refusal ? "-/-" : "OTHER-1");
        if (c.refusal) {
            EXPECT_EQ(notices("Error [" + tag + "]: " + c.refusal), 1) << "the user reads why";
        }
    }
}

// A DTM of a device type whose codes its one-byte identity variables cannot hold (a HART 7
// manufacturer or device type code past 255, past the sign bit of two bytes too) names them in
// its export's header as the device type gives them, and takes its own export back.
TEST_F(ImportExport, AnInstanceTakesBackItsOwnExportWhateverItsDeviceTypesCodes) {
    const struct {
        int32_t manufacturer;
        int32_t type;
    } cases[] = {{38, 70}, {300, 70}, {40000, 70}, {38, 32768}, {65535, 65535}};
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.manufacturer) + "/" + std::to_string(c.type));
        const std::string tag = "HART-" + std::to_string(++opened);
        const auto dtm = std::dynamic_pointer_cast<Main>(
            m_frame->OpenDtm(Main::ProgId, tag, deviceTypeDocument(c.manufacturer, c.type, "")));
        ASSERT_TRUE(dtm);
        for (const char* round : {"first", "second"}) {
            SCOPED_TRACE(round);
            const std::string exported = parameters(dtm)->Export();
            const auto fields = com::Split(exported, kSeparator);
            ASSERT_EQ(fields.size(), 7u);
            EXPECT_EQ(fields[1], std::to_string(c.manufacturer));
            EXPECT_EQ(fields[2], std::to_string(c.type));
            EXPECT_TRUE(parameters(dtm)->Import(exported));
        }
        EXPECT_EQ(notices("Error [" + tag + "]"), 0) << "nothing is refused: " << m_frame->notices().back();
    }
}

// An import is the user's request for the file's values: an export of the same DTM, imported after
// its values changed, restores them, though it carries the version it was made from; what it
// replaced is named.
TEST_F(ImportExport, AnImportOfAnExportRestoresItsValuesAndNamesWhatItReplaced) {
    const auto main = open();
    const auto manager = parameters(main);
    ASSERT_TRUE(offline(main)->SetValueByName("MESSAGE", com::Variant("EXPORTED"), fdt::fdt_packedAscii).empty());
    ASSERT_TRUE(offline(main)->SetValueByName("DAMP_VALUE", com::Variant(1.5f), fdt::fdt_float).empty());
    const std::string exported = manager->Export();
    ASSERT_TRUE(offline(main)->SetValueByName("MESSAGE", com::Variant("CHANGED AFTER"), fdt::fdt_packedAscii).empty());
    ASSERT_TRUE(offline(main)->SetValueByName("DAMP_VALUE", com::Variant(2.5f), fdt::fdt_float).empty());

    ASSERT_TRUE(manager->Import(exported)) << m_frame->notices().back();
    EXPECT_EQ(com::CStr(offline(main)->GetValueByName("MESSAGE")), "EXPORTED");
    EXPECT_EQ(com::CDbl(offline(main)->GetValueByName("DAMP_VALUE")), 1.5);
    EXPECT_EQ(offline(main)->OriginOf("MESSAGE").kind, ValueOrigin::Entered);
    EXPECT_EQ(notices("Message [HART-1]: The import replaced these values of the data set: DAMP_VALUE: 2.5 -> 1.5, "
                      "MESSAGE: \"CHANGED AFTER\" -> \"EXPORTED\"."),
              1)
        << m_frameOutput.str();
}

// An import that the carried definitions do not save from refusal leaves no file behind.
TEST_F(ImportExport, ARefusedImportTakesItsCarriedDefinitionsBackOut) {
    const std::string type = deviceTypeDocument(38, 70, "");
    std::filesystem::create_directories(projectFolder());
    os::writeFile(projectFolder() / "38_70_1_9_cmd.xml",
                  definitionsWithLevel("<ParameterName name=\"PROBE_LEVEL\"/>"));
    const auto source = std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, "HART-1", type));
    offline(source)->SetValueByName("PROBE_LEVEL", com::Variant(12.5f), fdt::fdt_float);
    auto fields = com::Split(parameters(source)->Export(), kSeparator);
    // The carried definitions say the level is a byte: the data set's float does not fit them.
    fields[6] = com::Replace(fields[6], "fdt:dataType=\"float\" size=\"4\"", "fdt:dataType=\"unsigned\" size=\"1\"");

    const auto otherProject = root().path() / "other";
    std::filesystem::create_directories(otherProject);
    const auto otherFrame = std::make_shared<frame::FdtFrame>(
        otherProject, frame::UserInformation{4, "Bob", "Plant 2", false, false}, m_frameOutput);
    const auto target = std::dynamic_pointer_cast<Main>(otherFrame->OpenDtm(Main::ProgId, "HART-1", type));
    offline(target)->SetValueByName("MESSAGE", com::Variant("KEPT"), fdt::fdt_packedAscii);
    const auto before = offline(target)->PersistentExternalNames();
    const int saves = kernelRequests.saves;
    EXPECT_FALSE(parameters(target)->Import(com::Join(fields, kSeparator)));
    EXPECT_EQ(parameters(target)->GetErrorMessage(), "T1636\r\nPROBE_LEVEL: float, the DTM's is unsigned");
    EXPECT_FALSE(std::filesystem::exists(otherProject / "DTM" / "HART" / "38_70_1_9_cmd.xml"));
    EXPECT_TRUE(parameters(target)->GenericCommandManager()->HasDefaultCommands()) << "the definitions as they were";
    // The instance as it was: none of the carried definitions' parameters, the values and their
    // origins as before, nothing saved.
    EXPECT_FALSE(offline(target)->ReadVariableByName("PROBE_LEVEL"));
    EXPECT_EQ(offline(target)->PersistentExternalNames(), before);
    EXPECT_EQ(offline(target)->OriginOf("MESSAGE").kind, ValueOrigin::Entered);
    EXPECT_EQ(kernelRequests.saves, saves);
}

} // namespace
} // namespace PandevDtm::test
