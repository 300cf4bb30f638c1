// The device types of DTMs the stand-in frame opens: the DTM information with the default
// device type and the device types of the project's command-definition files, the version
// information from the service entries, the supported languages, and the copy of the
// definition-file templates into a new project folder.
#include "core/dtm/TypeManager.h"

#include "core/dtm/DefinitionTemplates.h"
#include "core/dtm/Main.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Registration.h"
#include "core/dtm/tests/DtmTestEnvironment.h"
#include "core/parameters/ParameterManager.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmInformation.h"
#include "frame/host/FdtFrame.h"
#include "os/EventLog.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIsoDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// A command-definition file whose device type carries the ids (and a version information when
// a name is given); without ids it names no device type at all.
std::string commandFile(const std::string& deviceType) {
    return "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           deviceType + "<HARTCommand commandNumber=\"128\"/></FDT>";
}
// An empty name leaves the version information out altogether: withIds(12, 77) gives an element
// with ids 12 and 77 and no child.
std::string withIds(int manufacturer, int type, const std::string& name = {}) {
    std::string text = "<fdt:DtmDeviceType fdt:manufacturerId=\"" + std::to_string(manufacturer) +
                       "\" fdt:deviceTypeId=\"" + std::to_string(type) + "\">";
    if (!name.empty())
        text += "<fdt:VersionInformation fdt:name=\"" + name + "\" fdt:version=\"1.9\"/>";
    return text + "</fdt:DtmDeviceType>";
}

// The part of a device type that the list tests compare. The defaulted equality lets whole vectors
// be compared, so order and count are checked along with the values.
struct Identity {
    int32_t manufacturer, type;
    std::string vendor;
    bool operator==(const Identity&) const = default;
};
// GoogleTest finds this operator through the namespace of Identity and prints a mismatch as "12/34
// Combustion Engineering" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Identity& id) {
    return out << id.manufacturer << "/" << id.type << " " << id.vendor;
}

// A DTM installed in a temporary folder: the shipped schemas and tables, resource texts in
// English (1903 with its placeholder), templates, and a project folder for the stand-in frame.
class DeviceTypes : public ::testing::Test {
protected:
    // The order matters: the shipped XML folder is located from the real program folder, so it has
    // to be read before setProgramFolder points the program folder at the temporary bin. From then
    // on "..\XML" and the resource texts resolve inside the temporary folder.
    DeviceTypes() {
        const fs::path shipped = os::nativePath(os::programFolder() + "\\..\\XML");
        for (const auto& entry : fs::directory_iterator(shipped)) {
            if (entry.path().extension() == ".xml")
                root().write(fs::path("XML") / entry.path().filename(), test::readText(entry.path()));
        }
        root().write("bin/PandevResources/9.xml",
                     "<Resources languageId=\"9\"><Text id=\"1903\">T1903 #1 end</Text></Resources>");
        // Three names end in a definition-file kind, in mixed case, and two do not. The template
        // test relies on this mix to see which files are picked.
        for (const char* name : {"A_cmd.xml", "B_App.XML", "c_dgn.xml", "notes.txt", "application.xml"})
            root().write(fs::path("Templates") / name, std::string("template ") + name);
        testenv::setProgramFolder(root().path() / "bin");
        fs::create_directories(hart());
    }

    // The frame opens the DTM by its ProgId, so the classes have to be registered before the first
    // open(). The unqualified call registers this namespace's own classes.
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        registerClasses(registry);
    }

    static const test::TempFolder& root() { return testenv::folder(); }
    static fs::path project() { return root().path() / "project"; }
    // The project related path the DTM works in.
    static fs::path hart() { return project() / "DTM" / "HART"; }
    static void definitionFile(const std::string& name, const std::string& text) {
        root().write(fs::path("project") / "DTM" / "HART" / name, text);
    }

    // A DTM the frame opens with a new data set, of the device type of the device-type document
    // when one is given.
    std::shared_ptr<Main> open(const std::string& tag = "TAG", const std::string& deviceType = {}) {
        // The frame is made on the first open and reused after that, so several DTMs of one test
        // share a project and a list of notices.
        if (!m_frame)
            m_frame = std::make_shared<frame::FdtFrame>(project(), frame::UserInformation{4, "Ann", "Plant"}, m_output);
        return std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, tag, deviceType));
    }
    static std::shared_ptr<TypeManager> typeManager(const std::shared_ptr<Main>& main) {
        return std::dynamic_pointer_cast<TypeManager>(main->DtmKernel()->CustomizedTypes());
    }
    // A text that does not parse fails the test but does not end it, and the result may then be
    // null. Callers assert on the pointer before they use it.
    static std::shared_ptr<fdt::DtmInformation> read(const std::string& text) {
        std::shared_ptr<fdt::DtmInformation> information;
        fdt::DtmInformationConverter converter;
        EXPECT_TRUE(converter.Read(text, information)) << converter.errorString() << "\n" << text;
        return information;
    }
    // Collections count from 1, so Item(1) is the first container. Each device type must have
    // version information, because its vendor is read without a check.
    static std::vector<Identity> identities(const fdt::DtmInformation& information) {
        std::vector<Identity> ids;
        for (const auto& type : *information.DeviceTypeContainers()->Item(1)->DeviceTypes())
            ids.push_back({type->manufacturerId(), type->deviceTypeId(), type->VersionInformation()->vendor()});
        return ids;
    }
    // Compares whole lines and needs a frame, so open() has to come first.
    bool noticed(const std::string& line) const {
        return std::find(m_frame->notices().begin(), m_frame->notices().end(), line) != m_frame->notices().end();
    }
    // Counts exact matches; the prefix and tab are added here, so callers pass the bare message.
    static long traces(const std::string& line) {
        const auto& lines = testenv::debugger().lines();
        return std::count(lines.begin(), lines.end(), "QZ: \t" + line);
    }

    // Members are destroyed in reverse order: the frame goes before the stream it was given, and
    // the stream before the service entries.
    test::ServiceEntriesFolder m_entries;
    std::ostringstream m_output;
    std::shared_ptr<frame::FdtFrame> m_frame;
};

TEST_F(DeviceTypes, InformationNamesTheDtmTheDefaultTypeAndOneTypePerCommandFileWithAManufacturer) {
    definitionFile("0a_none_cmd.xml", commandFile("")); // no device type: skipped, the scan goes on
    definitionFile("1_broken_cmd.xml", "<FDT");         // does not load: skipped
    // The ids in the file are 0, so the expected 12/34 comes from the first two parts of the file
    // name.
    definitionFile("12_34_1_9_cmd.xml", commandFile(withIds(0, 0, "Gauge")));
    definitionFile("abc_CMD.XML", commandFile(withIds(12, 77))); // the kind in any case
    // Ends in .bak, so it is not a command file, and no type 78 may appear in the list.
    definitionFile("abc_cmd.xml.bak", commandFile(withIds(12, 78)));
    // The manufacturer 30000 comes from the file and the missing type from the second part of the
    // name, which gives 30000/2. The unknown manufacturer shows up as vendor "-/-".
    definitionFile("q_2_cmd.xml", commandFile(withIds(30000, 0))); // no such manufacturer in table 8
    // Neither the file nor its name has a number, so the manufacturer stays 0 and the file adds no
    // entry.
    definitionFile("x_y_cmd.xml", commandFile(withIds(0, 0)));
    // Valid ids, but the name is of the app kind. The last check of this test asks for 12/35 and
    // expects it to be unsupported.
    definitionFile("12_35_app.xml", commandFile(withIds(12, 35)));

    auto main = open();
    const std::string text = main->GetInformation("");
    // The text has to open with the ISO-8859-1 declaration, and the plain one must not be left
    // anywhere behind it, since a second declaration would make the document malformed.
    ASSERT_TRUE(text.starts_with(kIsoDeclaration)) << text;
    EXPECT_EQ(text.find("<?xml version=\"1.0\"?>"), std::string::npos);
    const auto information = read(text);
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->FDTVersion()->major(), 1.0);
    EXPECT_EQ(information->FDTVersion()->minor(), 2.0);
    const auto& dtm = *information->VersionInformation();
    EXPECT_EQ(dtm.name() + "|" + dtm.version() + "|" + dtm.vendor(), "Kestrin DTMs|5.2.1.0|Corvane");
    EXPECT_EQ(dtm.date(), com::Date::fromParts(2011, 11, 11));
    EXPECT_TRUE(dtm.supported());
    EXPECT_FALSE(dtm.obsolete());
    ASSERT_EQ(information->DeviceTypeContainers()->Count(), 1);

    // Of the eight files three give an entry, and the default type 0/0 stands before them.
    EXPECT_EQ(identities(*information), (std::vector<Identity>{{0, 0, "Corvane"},
                                                               {12, 34, "Combustion Engineering"},
                                                               {12, 77, "Combustion Engineering"},
                                                               {30000, 2, "-/-"}}));
    const auto& types = *information->DeviceTypeContainers()->Item(1)->DeviceTypes();
    const auto& generic = *types.Item(1);
    EXPECT_EQ(generic.name(), "-/-");
    EXPECT_TRUE(generic.supported());
    EXPECT_FALSE(generic.obsolete());
    ASSERT_EQ(generic.Protocols()->Count(), 1);
    EXPECT_EQ(generic.Protocols()->Item(1)->protocolId(), "036D1498-387B-11D4-86E1-00E0987270B9");
    ASSERT_EQ(generic.Protocols()->Item(1)->SubProtocols()->Count(), 1);
    EXPECT_EQ(generic.Protocols()->Item(1)->SubProtocols()->Item(1)->number(), 2);
    const auto& device = *generic.VersionInformation();
    EXPECT_EQ(device.name() + "|" + device.version() + "|" + device.vendor(), "Pandev|5.2.1.0|Corvane");
    // The file's own version information, with the manufacturer's name and the file's date.
    const auto& gauge = *types.Item(2)->VersionInformation();
    EXPECT_EQ(gauge.name() + "|" + gauge.version(), "Gauge|1.9");
    EXPECT_EQ(gauge.date(), os::lastModified(hart() / "12_34_1_9_cmd.xml"));
    EXPECT_EQ(types.Item(2)->Protocols()->Item(1)->protocolId(), "036D1498-387B-11D4-86E1-00E0987270B9");

    // The parameter manager holds the default device type.
    const auto held = main->DeviceType();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->manufacturerId(), 0);
    EXPECT_EQ(held->name(), "-/-");

    // Kept: a file saved later is not reflected.
    definitionFile("13_1_cmd.xml", commandFile(withIds(13, 1)));
    EXPECT_EQ(main->GetInformation(""), text);
    // One start of the scan for two calls of GetInformation: the second answer came from what was
    // kept.
    EXPECT_EQ(traces("TypeManager --> GetAllDeviceTypes Started"), 1);

    const auto scanned = typeManager(main);
    // The default type and a scanned one (12/77) are both recognised. The type built below has the
    // ids of the app file, which the scan passed over.
    EXPECT_TRUE(scanned->DeviceTypeSupported(generic));
    EXPECT_TRUE(scanned->DeviceTypeSupported(*types.Item(3)));
    fdt::DtmDeviceType other;
    other.setManufacturerId(12);
    other.setDeviceTypeId(35);
    EXPECT_FALSE(scanned->DeviceTypeSupported(other));
}

TEST_F(DeviceTypes, TheHeldDeviceTypeLeadsTheListWithTheHartProtocol) {
    // The type is handed over without a protocol or a vendor, so a protocol found on it later was
    // added by the DTM, while the vendor is expected to stay empty.
    auto handed = std::make_shared<fdt::DtmDeviceType>();
    handed->setManufacturerId(26);
    handed->setDeviceTypeId(9);
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Held");
    handed->setVersionInformation(version);
    auto document = std::make_shared<fdt::DeviceTypeDocument>();
    document->setDtmDeviceType(handed);
    std::string text;
    ASSERT_TRUE(fdt::DeviceTypeConverter().Write(document, text));
    // The frame hands the device type over; the parameter manager holds it from then on.
    auto main = open("TAG", text);
    // Fetched before the information is requested and examined after it, so the protocol is
    // checked on the very object that the parameter manager holds.
    const auto held = std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager())->deviceType();
    ASSERT_NE(held, nullptr);

    const auto information = read(main->GetInformation(""));
    ASSERT_NE(information, nullptr);
    // The project has no command files here, so the list is the held type alone; the default 0/0
    // does not appear beside it.
    EXPECT_EQ(identities(*information), (std::vector<Identity>{{26, 9, ""}}));
    ASSERT_EQ(held->Protocols()->Count(), 1);
    EXPECT_EQ(held->Protocols()->Item(1)->protocolId(), "036D1498-387B-11D4-86E1-00E0987270B9");
}

TEST_F(DeviceTypes, VersionInformationComesFromTheServiceEntriesWhenTheyAreSet) {
    struct Case {
        const char* entries;
        const char* dtm;
        const char* device;
        com::Date dtmDate, deviceDate;
    };
    const com::Date fallback = com::Date::fromParts(2011, 11, 11);
    // No entries, entries with empty values, and entries with values. The first two expect the
    // same result: an empty value counts as a missing one. In the third, the vendor "Acme" applies
    // to both the DTM and the device, while each has a release date of its own.
    const Case cases[] = {
        {"", "Corvane", "Pandev|5.2.1.0|Corvane", fallback, fallback},
        {"<CommonEntries Key=\"VendorName\" Value=\"\"/><CommonEntries Key=\"DeviceName\" Value=\"\"/>"
         "<CommonEntries Key=\"DeviceVersion\" Value=\"\"/><CommonEntries Key=\"DtmReleaseDate\" Value=\"\"/>",
         "Corvane", "Pandev|5.2.1.0|Corvane", fallback, fallback},
        {"<CommonEntries Key=\"VendorName\" Value=\"Acme\"/><CommonEntries Key=\"DeviceName\" Value=\"Meter\"/>"
         "<CommonEntries Key=\"DeviceVersion\" Value=\"2.0\"/><CommonEntries Key=\"DtmReleaseDate\" "
         "Value=\"2012-05-06\"/>"
         "<CommonEntries Key=\"DeviceReleaseDate\" Value=\"2013-07-08\"/>",
         "Acme", "Meter|2.0|Acme", com::Date::fromParts(2012, 5, 6), com::Date::fromParts(2013, 7, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        testenv::loop().sleep(1000); // the entries are read again once a second has passed
        m_entries.entries(c.entries);
        // The loop variable refers into the array, so the pointer difference is the index and the
        // tags are T0, T1 and T2. Each case needs a newly opened DTM, as the information is kept
        // once it has been made.
        auto main = open(std::string("T") + std::to_string(&c - cases));
        const auto information = read(main->GetInformation(""));
        ASSERT_NE(information, nullptr);
        EXPECT_EQ(information->VersionInformation()->vendor(), c.dtm);
        EXPECT_EQ(information->VersionInformation()->date(), c.dtmDate);
        const auto& device =
            *information->DeviceTypeContainers()->Item(1)->DeviceTypes()->Item(1)->VersionInformation();
        EXPECT_EQ(device.name() + "|" + device.version() + "|" + device.vendor(), c.device);
        EXPECT_EQ(device.date(), c.deviceDate);
    }
}

TEST_F(DeviceTypes, TheDefaultTypeSpeaksTheLanguagesOfTheResourceTexts) {
    // This file has no texts, yet its language is expected to count beside the 9 written by the
    // fixture.
    root().write("bin/PandevResources/7.xml", "<Resources languageId=\"7\"/>");
    auto main = open();
    EXPECT_EQ(typeManager(main)->languageIds(), (std::vector<long>{7, 9}));
    std::vector<int32_t> languages;
    for (const auto& language : *main->DeviceType()->SupportedLanguages())
        languages.push_back(language->languageId());
    // The device type lists full language ids, here the resource language plus 0x400: 7 becomes
    // 0x407 and 9 becomes 0x409.
    EXPECT_EQ(languages, (std::vector<int32_t>{0x407, 0x409}));
    // The added language does not change the one in use.
    EXPECT_EQ(main->DtmKernel()->ResourceServer()->LanguageId(), 9);
    EXPECT_EQ(main->DtmKernel()->ResourceServer()->DefaultLanguageId(), 9);
}

TEST_F(DeviceTypes, TemplatesGoIntoANewProjectOnceAndNeverReplaceAFile) {
    struct Case {
        const char* templateInit; // nullptr: no such entry
        bool copied;
        const char* after;
    };
    const Case cases[] = {{"0", true, "1"}, {"1", false, "1"}, {"2", false, "2"}, {nullptr, false, "5.2.1.0"}};
    // The parameter manager copies the templates again into any other folder than the one last
    // recorded; this is the one.
    const std::string recorded =
        "<CommonEntries Key=\"LibraryPath\" Value=\"" + project().string() + "\\DTM\\HART\"/>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateInit ? c.templateInit : "missing");
        // Starts each case with an empty folder; otherwise the files copied for "0" would still be
        // there when the later cases expect none.
        fs::remove_all(hart());
        fs::create_directories(hart());
        // Has the name of a template, so in the "0" case the copy meets an existing file and has
        // to leave its content alone.
        definitionFile("A_cmd.xml", "edited");
        testenv::loop().sleep(1000);
        m_entries.entries(c.templateInit ? std::string("<CommonEntries Key=\"TemplateInit\" Value=\"") +
                                               c.templateInit + "\"/>" + recorded
                                         : std::string());
        auto main = open(std::string("T") + std::to_string(&c - cases));
        EXPECT_EQ(os::fileExists(hart() / "B_App.XML"), c.copied);
        EXPECT_EQ(os::fileExists(hart() / "c_dgn.xml"), c.copied);
        // Neither file is of a definition-file kind: application.xml has the extension but lacks
        // the "_app" ending that B_App.XML has.
        EXPECT_FALSE(os::fileExists(hart() / "notes.txt"));
        EXPECT_FALSE(os::fileExists(hart() / "application.xml"));
        EXPECT_EQ(test::readText(hart() / "A_cmd.xml"), "edited");
        // Lets the second pass after which entries are read again, so the query sees the stored
        // value.
        testenv::loop().sleep(1000);
        EXPECT_EQ(GetServiceEntry("TemplateInit"), c.after);
    }
    EXPECT_FALSE(os::fileExists(os::EventLog::file()));
}

TEST_F(DeviceTypes, AFailedTemplateCopyIsReportedAndTriedAgainNextTime) {
    // Without the source folder the copy cannot succeed, although the entry "0" asks for it.
    fs::remove_all(root().path() / "Templates");
    m_entries.entries("<CommonEntries Key=\"TemplateInit\" Value=\"0\"/>");
    auto main = open();
    const std::string folder = project().string() + "\\DTM\\HART";
    // The placeholder in "T1903 #1 end" gives way to the folder on a line of its own, which makes
    // three lines of the message.
    const std::string shown = "T1903 \r\n" + folder + "\r\nend";
    EXPECT_TRUE(noticed("Error [TAG]: " + shown)) << ::testing::PrintToString(m_frame->notices());
    EXPECT_EQ(traces("TypeManager --> CopyTemplatesToProjectRelatedPath Started"), 1);
    // A start without an end shows that the copy was left midway.
    EXPECT_EQ(traces("TypeManager --> CopyTemplatesToProjectRelatedPath Ended"), 0);
    // The log holds the same message as the frame, with a tab before each continuation line.
    EXPECT_NE(test::readText(os::EventLog::file()).find("\tError\tPandev\tTAG T1903 \r\n\t" + folder + "\r\n\tend\r\n"),
              std::string::npos)
        << test::readText(os::EventLog::file());
    testenv::loop().sleep(1000);
    // The entry is still "0", which is what makes the next DTM try the copy again.
    EXPECT_EQ(GetServiceEntry("TemplateInit"), "0");
    // The DTM works on: its information names it.
    EXPECT_TRUE(main->GetInformation("").starts_with(kIsoDeclaration));
}

TEST_F(DeviceTypes, WithoutInitialisationThereIsNoInformation) {
    auto types = std::make_shared<TypeManager>();
    // Without a DTM the tag is still taken over, and the getters answer with empty values instead
    // of failing.
    types->InitTypes("TAG", {}, nullptr);
    EXPECT_EQ(types->systemTag(), "TAG");
    EXPECT_EQ(types->GetInformation(), "");
    EXPECT_EQ(types->GetErrorMessage(), "");
    EXPECT_EQ(types->MainDtm(), nullptr);
}

} // namespace
} // namespace PandevDtm
