// The FDT documentation of a function as the frame reads it: the sections by function id with
// their values shown as texts, the installation in the about section, the finished document's
// declaration, style sheet and picture, and the requests that get no documentation.
#include "core/parameters/tests/InstalledDataSet.h"

#include "core/device/ShownValue.h"
#include "core/hart/HARTVersion.h"

#include "com/Conversions.h"
#include "com/TextEncodings.h"
#include "xml/PlainText.h"
#include "fdt/DocumentationRoot.h"
#include "fdt/FunctionCall.h"
#include "os/Registry.h"
#include "plinth/UserMessageService.h"

#include <functional>
#include <limits>
#include <optional>

namespace PandevDtm::test {
namespace {

std::string functionCall(int32_t functionId) {
    auto call = std::make_shared<fdt::FunctionCall>();
    call->setFunctionId(functionId);
    std::string text;
    EXPECT_TRUE(fdt::FunctionCallConverter().Write(call, text));
    return text;
}

std::shared_ptr<fdt::DocumentationRoot> parsed(const std::string& text) {
    std::shared_ptr<fdt::DocumentationRoot> root;
    fdt::DocumentationLoader loader;
    EXPECT_TRUE(loader.LoadXML(text, root)) << loader.errorString() << "\n" << text;
    return root;
}

// The entry of that name in the section; nothing when there is none.
std::shared_ptr<fdt::DocumentationEntry> entryNamed(const fdt::DocumentationSection& section, const std::string& name) {
    for (const auto& entry : *section.Entries())
        if (entry->name() == name)
            return entry;
    return nullptr;
}

std::vector<std::string> names(const fdt::DocumentationSection& section) {
    std::vector<std::string> all;
    for (const auto& entry : *section.Entries())
        all.push_back(entry->name());
    return all;
}

class Documentation : public InstalledDataSet {
protected:
    // Resource texts "T<number>" for every number the documentation asks; 1819 with a colon.
    Documentation() {
        std::string texts = "<Resources languageId=\"9\">";
        for (long number : {103L, 1011L, 1027L, 1160L, 1161L, 1267L, 1268L, 1269L, 1270L, 1272L, 1401L, 1402L, 1403L,
                            1404L, 1409L, 1502L, 1503L, 1504L, 1623L, 1815L})
            texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
        texts += "<Text id=\"1819\">T1819:</Text></Resources>";
        root().write("bin/PandevResources/9.xml", texts);
    }

    // The documentation of the function as the frame asks the DTM for it.
    static std::string documentationOf(const std::shared_ptr<Main>& main, int32_t functionId) {
        return main->GetDocumentation(functionCall(functionId));
    }
    static std::shared_ptr<fdt::DocumentationSection> sectionOf(const std::shared_ptr<Main>& main, int32_t functionId) {
        const std::string text = documentationOf(main, functionId);
        const auto root = parsed(text);
        return root && root->Section() ? root->Section() : std::make_shared<fdt::DocumentationSection>();
    }
    static void setRevision(const std::shared_ptr<Main>& main, int16_t revision) {
        offline(main)->SetValueByName("UNIV_CMD_REV", com::Variant(revision), fdt::fdt_byte);
        offline(main)->GetInstanceofHARTVersion()->SetHARTVersion(revision, 0);
    }
    static void set(const std::shared_ptr<Main>& main, const char* name, com::Variant value,
                    fdt::Fdt_dataType type = fdt::fdt_float) {
        offline(main)->SetValueByName(name, value, type);
    }
};

TEST_F(Documentation, TheConfigurationListsTheVariablesOfTheDevicesRevision) {
    const auto main = open();
    struct Case {
        int16_t revision;
        int32_t functionId;
        std::size_t entries;
        const char* last;
    };
    for (const Case c : {Case{5, 102, 15, "POLL_ADDR"}, Case{6, 105, 16, "LONG_TAG"}, Case{7, 102, 23, "RTC_FLAGS"}}) {
        SCOPED_TRACE("HART " + std::to_string(c.revision));
        setRevision(main, c.revision);
        const auto section = sectionOf(main, c.functionId);
        EXPECT_EQ(section->keyText(), std::to_string(c.functionId));
        const auto listed = names(*section);
        ASSERT_EQ(listed.size(), c.entries);
        EXPECT_EQ(listed.front(), "TAG");
        EXPECT_EQ(listed.back(), c.last);
    }
    // The entries of variables carry their comments.
    EXPECT_EQ(entryNamed(*sectionOf(main, 102), "PV_UNITS")->comment(), "Primary variable unit");
}

TEST_F(Documentation, EachSectionShowsItsValuesAsTexts) {
    struct Case {
        const char* what;
        int32_t functionId;
        std::function<void(const std::shared_ptr<Main>&)> setUp;
        std::string name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"polling address", 102, [](auto& m) { set(m, "POLL_ADDR", int16_t{5}, fdt::fdt_byte); }, "POLL_ADDR",
         "T1161 (5)"},
        {"polling address 0", 102, [](auto& m) { set(m, "POLL_ADDR", int16_t{0}, fdt::fdt_byte); }, "POLL_ADDR",
         "T1160"},
        {"unit code", 105, [](auto& m) { set(m, "PV_UNITS", int16_t{7}, fdt::fdt_byte); }, "PV_UNITS", "bar"},
        {"unit code no table has shows as the code", 102,
         [](auto& m) { set(m, "PV_RANGE_UNITS_CODE", int16_t{200}, fdt::fdt_byte); }, "PV_RANGE_UNITS_CODE", "200"},
        {"country", 102, [](auto& m) { set(m, "COUNTRY_CODE", int32_t{6869}, fdt::fdt_unsigned); }, "COUNTRY_CODE",
         "Germany"},
        {"no country", 102, [](auto& m) { set(m, "COUNTRY_CODE", int32_t{0}, fdt::fdt_unsigned); }, "COUNTRY_CODE",
         "-/-"},
        {"loop current", 103, [](auto& m) { set(m, "PV_CURR", 4.0); }, "T1409", "4.00mA"},
        {"process value rounded half away from zero", 103,
         [](auto& m) {
             set(m, "PV", 12.3456);
             set(m, "PV_UNITS", int16_t{7}, fdt::fdt_byte);
         },
         "T1401", "12.35bar"},
        {"half", 103, [](auto& m) { set(m, "PV_CURR", 0.125); }, "T1409", "0.13mA"},
        {"loop current not fixed", 106, [](auto&) {}, "T1502: T1504", ""},
        {"byte array", 150,
         [](auto& m) { set(m, "ADDITIONAL_DEVICE_STATUS", std::vector<uint8_t>{0, 255}, fdt::fdt_hexString); },
         "ADDITIONAL_DEVICE_STATUS", "0FF"},
    };
    // A HART 7 device, whose configuration shows every variable.
    const auto main = open();
    setRevision(main, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp(main);
        const auto entry = entryNamed(*sectionOf(main, c.functionId), c.name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value(), c.value);
    }
}

// A value the record of origins gives none shows "-/-", whatever number or code the data set
// holds in its place; a NaN or an infinity the device sent shows its special value text, never the
// number stored for it. The whole data set lists no record of origins as a value.
TEST_F(Documentation, ValuesNeverReadOrReadAsNoNumberShowNoNumber) {
    const auto main = open();
    setRevision(main, 7);
    struct Case {
        int32_t functionId;
        const char* name;
        std::optional<ValueOrigin::Kind> origin;
        com::Variant value;
        fdt::Fdt_dataType type;
        const char* entry;
        std::string shown;
    };
    const auto none = std::optional<ValueOrigin::Kind>(ValueOrigin::None);
    const auto read = std::optional<ValueOrigin::Kind>(ValueOrigin::Read);
    const std::vector<Case> cases = {
        {102, "TRANSDUCER_SERIAL_NO", none, int32_t{0}, fdt::fdt_unsigned, "TRANSDUCER_SERIAL_NO", "-/-"},
        {102, "TRANSDUCER_SERIAL_NO", read, int32_t{90211}, fdt::fdt_unsigned, "TRANSDUCER_SERIAL_NO", "90211"},
        {102, "LOWER_RANGE_VALUE", none, 0.0f, fdt::fdt_float, "LOWER_RANGE_VALUE", "-/-"},
        {102, "DAMP_VALUE", none, 0.0f, fdt::fdt_float, "DAMP_VALUE", "-/-"},
        {102, "SI_UNITS", none, int16_t{0}, fdt::fdt_byte, "SI_UNITS", "-/-"},
        {102, "PV_RANGE_UNITS_CODE", none, int16_t{7}, fdt::fdt_byte, "PV_RANGE_UNITS_CODE", "-/-"},
        {102, "PV_RANGE_UNITS_CODE", read, int16_t{7}, fdt::fdt_byte, "PV_RANGE_UNITS_CODE", "bar"},
        {102, "XFER_FNCT_CODE", none, int16_t{0}, fdt::fdt_byte, "XFER_FNCT_CODE", "-/-"},
        {103, "PV_CURR", none, 0.0f, fdt::fdt_float, "T1409", "-/-"},
        {103, "PV", read, std::numeric_limits<double>::quiet_NaN(), fdt::fdt_float, "T1401", "-/-"},
        {103, "PV", read, -std::numeric_limits<double>::infinity(), fdt::fdt_float, "T1401", "<<<"},
        {103, "PV", read, std::numeric_limits<double>::infinity(), fdt::fdt_float, "T1401", ">>>"},
        {150, "DAMP_VALUE", none, 0.0f, fdt::fdt_float, "DAMP_VALUE", "-/-"},
        {150, "DAMP_VALUE", read, 1.5f, fdt::fdt_float, "DAMP_VALUE", "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.functionId) + " " + c.name + " " + c.shown);
        {
            const ParameterListManager::OriginScope scope(*offline(main), c.origin);
            set(main, c.name, c.value, c.type);
        }
        const auto entry = entryNamed(*sectionOf(main, c.functionId), c.entry);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value(), c.shown);
    }
    EXPECT_FALSE(entryNamed(*sectionOf(main, 150), std::string(ParameterListManager::kOriginsVariable)));
}

TEST_F(Documentation, TheDiagnosisShowsTheStatusAndEachAdditionalStatusByte) {
    const auto main = open();
    set(main, "ADDITIONAL_DEVICE_STATUS", std::vector<uint8_t>{1, 0, 129}, fdt::fdt_hexString);
    const auto section = sectionOf(main, 104);
    EXPECT_EQ(section->keyText(), "T1011");
    ASSERT_EQ(section->Sections()->Count(), 2);
    const auto status = section->Sections()->Item(1);
    EXPECT_EQ(status->keyText(), "T1819");
    EXPECT_EQ(status->Entries()->Count(), 0) << "no active status";
    const auto additional = section->Sections()->Item(2);
    EXPECT_EQ(additional->keyText(), "T1815");
    EXPECT_EQ(names(*additional), (std::vector<std::string>{"Byte: 0", "Byte: 1", "Byte: 2"}));
    EXPECT_EQ(entryNamed(*additional, "Byte: 2")->value(), "129");

    // Bytes the device never sent are no bytes of its status, whatever the data set holds.
    {
        const ParameterListManager::OriginScope scope(*offline(main), ValueOrigin::None);
        set(main, "ADDITIONAL_DEVICE_STATUS", std::vector<uint8_t>{1, 0}, fdt::fdt_hexString);
    }
    const auto neverRead = sectionOf(main, 104)->Sections()->Item(2);
    EXPECT_EQ(names(*neverRead), (std::vector<std::string>{"Byte: 0", "Byte: 1"}));
    for (const auto& entry : *neverRead->Entries())
        EXPECT_EQ(entry->value(), "-/-") << entry->name();
}

TEST_F(Documentation, TheAboutSectionDescribesTheInstallation) {
    const auto main = open();
    auto about = sectionOf(main, 110);
    EXPECT_EQ(about->keyText(), "C_FUNCTION_ID_ABOUT ");
    ASSERT_EQ(about->Sections()->Count(), 3);
    EXPECT_EQ(about->Sections()->Item(1)->keyText(), "T1272");
    EXPECT_EQ(names(*about->Sections()->Item(1)), std::vector<std::string>{"FDT-T103"});
    EXPECT_EQ(entryNamed(*about->Sections()->Item(1), "FDT-T103")->value(), "1.2");
    EXPECT_EQ(about->Sections()->Item(2)->keyText(), "T1268");
    const auto& publisher = *about->Sections()->Item(3);
    EXPECT_EQ(publisher.keyText(), "T1027");
    EXPECT_EQ(entryNamed(publisher, "T1267")->value(), "---");
    EXPECT_EQ(entryNamed(publisher, "T1267")->comment(), "---");
    EXPECT_EQ(entryNamed(publisher, "T1269")->value(), "---");
    EXPECT_EQ(entryNamed(publisher, "T1270")->value(), "---; ---");

    // The own package and a related one installed, the related one without a version.
    const std::string keyBegin = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
    const auto properties = [&](const char* code) { return keyBegin + code + "\\InstallProperties"; };
    os::Registry registry;
    const auto machine = os::Registry::Root::LocalMachine;
    const std::string own = properties(ParameterManager::kProductCodes[0]);
    registry.writeString(machine, own, "DisplayName", "Pandev DTM");
    registry.writeString(machine, own, "DisplayVersion", "5.2.1.0");
    registry.writeString(machine, own, "HelpTelephone", "+1 555 0100\r\n+1 555 0199");
    registry.writeString(machine, own, "Publisher", "Corvane");
    registry.writeString(machine, own, "URLInfoAbout", "https://example.com");
    registry.writeString(machine, own, "RegOwner", "Ann");
    registry.writeString(machine, own, "RegCompany", "Acme");
    registry.writeString(machine, properties(ParameterManager::kProductCodes[3]), "DisplayName", "Pandev Pages");

    about = sectionOf(main, 110);
    const auto& products = *about->Sections()->Item(1);
    EXPECT_EQ(names(products), (std::vector<std::string>{"Pandev DTM", "Pandev Pages", "FDT-T103"}));
    EXPECT_EQ(entryNamed(products, "Pandev DTM")->value(), "5.2.1.0");
    EXPECT_EQ(entryNamed(products, "Pandev Pages")->value(), "");
    const auto& telephone = *about->Sections()->Item(2)->Entries();
    ASSERT_EQ(telephone.Count(), 2);
    EXPECT_EQ(telephone.Item(1)->value(), "+1 555 0100");
    EXPECT_EQ(telephone.Item(2)->value(), "+1 555 0199");
    const auto& installed = *about->Sections()->Item(3);
    EXPECT_EQ(entryNamed(installed, "T1267")->value(), "Corvane");
    EXPECT_EQ(entryNamed(installed, "T1267")->comment(), "https://example.com");
    EXPECT_EQ(entryNamed(installed, "T1269")->value(), "---");
    EXPECT_EQ(entryNamed(installed, "T1270")->value(), "Ann; Acme");
}

TEST_F(Documentation, TheDocumentNamesItsEncodingAndStyleSheetAndShowsTheDevicesPicture) {
    const auto main = open();
    set(main, "MFR_ID", int16_t{38}, fdt::fdt_byte);
    set(main, "MFR_DEVICE_TYP", int16_t{70}, fdt::fdt_byte);
    const std::string styleSheet = os::programFolder() + "\\..\\xml\\HARTDocumentationStyle.xsl";
    const std::string text = documentationOf(main, 150);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"" +
                             styleSheet + "\"?>\r\n",
                         0),
              0u)
        << text;
    const auto document = parsed(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), "... for Pandev Devices");
    EXPECT_EQ(document->manufacturerId(), 38);
    EXPECT_EQ(document->deviceTypeId(), 70);
    EXPECT_EQ(document->deviceTypeText(), "-/-");
    ASSERT_EQ(document->Section()->Pictures()->Count(), 1);
    const std::string mediaFiles = os::programFolder() + "\\..\\MediaFiles\\";
    EXPECT_EQ(document->Section()->Pictures()->Item(1)->fileName(), mediaFiles + "FDT_DTM_LOGO.jpg");

    root().write("MediaFiles/38_70.jpg", "picture");
    EXPECT_EQ(sectionOf(main, 103)->Pictures()->Item(1)->fileName(), mediaFiles + "38_70.jpg");
}

// The document declared ISO-8859-1 holds ISO-8859-1: one byte a character, a character beyond
// as a reference, so any XML reader reads the texts the DTM shows.
TEST_F(Documentation, TheDocumentsBytesAreWhatItsDeclarationSays) {
    const auto main = open();
    setRevision(main, 7);
    {
        // Held as a text beyond ISO Latin-1 only when no judge met it: the document still says it.
        const ParameterListManager::OriginScope unjudged(*offline(main), ValueOrigin::Read);
        set(main, "LONG_TAG", "K\xC3\xBChler \xE2\x82\xAC", offline(main)->GetTypeByName("LONG_TAG"));
    }
    const std::string text = documentationOf(main, 102);
    EXPECT_NE(text.find("K\xFChler &#8364;"), std::string::npos) << text;
    EXPECT_FALSE(com::isValidUtf8(text));
    std::string error;
    EXPECT_NE(xml::plainTextOfBytes(text, error).find("K\xC3\xBChler \xE2\x82\xAC"), std::string::npos) << error;
    const auto section = sectionOf(main, 102);
    EXPECT_GT(section->Entries()->Count(), 0) << "read back as a frame reads it";
}

TEST_F(Documentation, OtherFunctionsObserversAndUnreadableCallsGetNothing) {
    const auto main = open();
    const auto observerFrame = frameOf(1);
    const auto observed = open(observerFrame, "HART-2");
    EXPECT_EQ(documentationOf(main, 101), "");
    EXPECT_EQ(documentationOf(main, 112), "");
    EXPECT_EQ(documentationOf(observed, 102), "");
    EXPECT_EQ(main->GetDocumentation("<FDT"), "");
    EXPECT_EQ(notices("Error [HART-1]: T1623"), 3);
    EXPECT_EQ(observerFrame->notices().back(), "Error [HART-2]: T1623");
    const auto& messages = main->DtmKernel()->UserMessageService()->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().caption, "HART-1") << "the loader's text comes first";
}

} // namespace
} // namespace PandevDtm::test
