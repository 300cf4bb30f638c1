// The device type's definitions as a device engineer meets them from end to end: the stand-in
// frame hosts the DTM on the loop's manual clock; the command editor saves a device type's
// definitions and a later start uses them, a stored value outlives a change of its definitions,
// and an export of a device type with definitions of its own arrives whole in another project.
#include "tests/FrameSessionTest.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "FrameSmith/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Strings.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/MemoryStream.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/DtmReport.h"
#include "frame/host/FdtFrame.h"
#include "os/Files.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTag = "HART-1";
// The editor saves the built-in device type (no version) in English under this name.
constexpr const char* kSavedName = "250_1_1_9_cmd.xml";
constexpr const char* kNamed = "The data set holds values the definitions no longer describe: ";

// Definitions of the built-in device type that a device engineer loads into the command editor:
// command 128 reads the probe's level and mode, both kept with the data set.
std::string probeDefinitions(bool withLevel) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
                       "deviceComment=\"Probe\" hartRevision=\"7\">"
                       "<fdt:DtmDeviceType fdt:supported=\"1\" fdt:obsolete=\"0\" fdt:manufacturerId=\"250\" "
                       "fdt:deviceTypeId=\"1\"/>"
                       "<HARTCommand commandNumber=\"128\" commandExtension=\"0\" commandComment=\"Read the probe\" "
                       "commandType=\"read\"><Request/><Response>";
    if (withLevel)
        text += "<ParameterName name=\"PROBE_LEVEL\"/>";
    text += "<ParameterName name=\"PROBE_MODE\"/></Response></HARTCommand>";
    if (withLevel)
        text += "<CmdParameter fdt:id=\"PROBE_LEVEL\" fdt:dataType=\"float\" size=\"4\" opc=\"0\" persistent=\"1\" "
                "parameterComment=\"Probe level\"><ParameterName name=\"PROBE_LEVEL\"/></CmdParameter>";
    text += "<CmdParameter fdt:id=\"PROBE_MODE\" fdt:dataType=\"unsigned\" size=\"1\" opc=\"0\" persistent=\"1\" "
            "parameterComment=\"Probe mode\"><ParameterName name=\"PROBE_MODE\"/></CmdParameter></FDT>";
    return text;
}

std::shared_ptr<DataSetPorter::LoadSaveControl> fileBarOf(const ui::UserControl& page) {
    for (const auto& control : page.Controls()) {
        if (auto bar = std::dynamic_pointer_cast<DataSetPorter::LoadSaveControl>(control))
            return bar;
        if (const auto inner = std::dynamic_pointer_cast<ui::UserControl>(control))
            if (auto bar = fileBarOf(*inner))
                return bar;
    }
    return nullptr;
}

class DefinitionRoundTrip : public pandev_tests::FrameSessionTest {
protected:
    void SetUp() override {
        FrameSessionTest::SetUp();
        FrameSmith::registerClasses(com::ClassRegistry::instance());
    }

    static std::vector<std::string> named(const std::shared_ptr<PandevDtm::Main>& main) {
        std::vector<std::string> names;
        for (const auto& message : main->DtmKernel()->UserMessageService()->Messages())
            if (message.text.starts_with(kNamed))
                names.push_back(message.text.substr(std::string_view(kNamed).size()));
        return names;
    }
    static fs::path definitionsFolder(const fs::path& project) { return project / "DTM" / "HART"; }
    // A parameter document listed as the frame lists a data set.
    static std::string listed(const std::string& parameters) {
        std::ostringstream text;
        EXPECT_TRUE(frame::DtmReport::printDataSet(text, parameters,
                                                   [](std::string_view, long code) { return std::to_string(code); }));
        return text.str();
    }
    static std::string listed(frame::FdtFrame& session, const std::string& tag = kTag) {
        return listed(session.GetParameters(tag));
    }
    // The stored data set an export of the instance carries, listed.
    static std::string exportedDataSet(const std::shared_ptr<PandevDtm::Main>& main) {
        auto stream = std::make_shared<fdt::MemoryStream>();
        EXPECT_TRUE(main->Export(stream));
        const std::string text = com::utf16leToUtf8(stream->bytes());
        const auto fields = com::Split(text.substr(0, text.find('\0')), "<<@@IE@@>>");
        // Each export names the version of the data set it was made from, which no later one shares.
        static const std::regex version(";v\\|[0-9A-F]+\\.[0-9]+;");
        return fields.size() == 7 ? std::regex_replace(listed(fields[5]), version, ";") : std::string();
    }

    // The command editor of the instance loads the definitions and saves them, as its user does.
    void saveWithTheCommandEditor(frame::FdtFrame& session, const fs::path& definitions) {
        const std::string invokeId = session.OpenPage(kTag, 120);
        ASSERT_FALSE(invokeId.empty());
        const auto page = std::dynamic_pointer_cast<ui::UserControl>(session.Page(invokeId));
        ASSERT_TRUE(page);
        const auto bar = fileBarOf(*page);
        ASSERT_TRUE(bar);
        ui::CommonDialog::setChooser([definitions](const ui::CommonDialog::Request&) { return definitions.string(); });
        ui::UserInput::click(*bar->LoadButton);
        ui::CommonDialog::setChooser({});
        bar->SaveAs();
        EXPECT_TRUE(session.ClosePage(invokeId));
    }

    // Project A with the editor's definitions and an instance that stored a level and a mode.
    void storeProbeInstance() {
        const fs::path loaded = folder.path() / "defs.xml";
        os::writeFile(loaded, probeDefinitions(true));
        const auto session = start(projectA);
        auto main = open(*session);
        ASSERT_TRUE(main);
        // The upload from the built-in device (manufacturer 250, device type 1) names the device type.
        ASSERT_TRUE(session->SetDeviceCommunication(kTag, std::make_shared<frame::SimulatedHartDevice>()));
        ASSERT_EQ(session->UploadDataSet(kTag), std::optional<bool>(true));
        EXPECT_FALSE(offline(main)->GetVariableByName("PROBE_LEVEL")) << "no definitions of the device type yet";
        saveWithTheCommandEditor(*session, loaded);
        ASSERT_TRUE(fs::exists(definitionsFolder(projectA) / kSavedName));
        ASSERT_TRUE(session->CloseDtm(kTag));
        main.reset();

        // A later start: the instance finds the editor's definitions.
        const auto later = start(projectA);
        main = open(*later);
        ASSERT_TRUE(main);
        ASSERT_TRUE(offline(main)->GetVariableByName("PROBE_LEVEL"));
        ASSERT_TRUE(offline(main)->GetVariableByName("PROBE_MODE"));
        offline(main)->SetValueByName("TAG", com::Variant("PROBE-1"), fdt::fdt_packedAscii);
        offline(main)->SetValueByName("PROBE_LEVEL", com::Variant(12.5f), fdt::fdt_float);
        offline(main)->SetValueByName("PROBE_MODE", com::Variant(int32_t{3}), fdt::fdt_unsigned);
        ASSERT_TRUE(later->CloseDtm(kTag));
    }

    fs::path projectA = folder.path() / "A";
    fs::path projectB = folder.path() / "B";
};

TEST_F(DefinitionRoundTrip, WhatTheCommandEditorSavesALaterStartUses) {
    storeProbeInstance();
    const auto session = start(projectA);
    const auto stored = open(*session);
    ASSERT_TRUE(stored);
    EXPECT_EQ(com::CDbl(offline(stored)->GetValueByName("PROBE_LEVEL")), 12.5);
    EXPECT_EQ(com::CLng(offline(stored)->GetValueByName("PROBE_MODE")), 3);
    EXPECT_TRUE(named(stored).empty());
    EXPECT_TRUE(session->CloseDtm(kTag, false));
}

TEST_F(DefinitionRoundTrip, AStoredValueOutlivesAChangeOfItsDefinitionsAndTwoSaves) {
    storeProbeInstance();
    os::writeFile(definitionsFolder(projectA) / kSavedName, probeDefinitions(false));
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        const auto session = start(projectA);
        const auto main = open(*session);
        ASSERT_TRUE(main);
        EXPECT_EQ(named(main), std::vector<std::string>{"PROBE_LEVEL"});
        EXPECT_NE(listed(*session).find("  PROBE_LEVEL = 12.5"), std::string::npos) << listed(*session);
        // A change of another value makes the save a real one.
        offline(main)->SetValueByName("PROBE_MODE", com::Variant(int32_t{3 + save}), fdt::fdt_unsigned);
        ASSERT_TRUE(session->CloseDtm(kTag));
    }
    os::writeFile(definitionsFolder(projectA) / kSavedName, probeDefinitions(true));
    const auto session = start(projectA);
    const auto main = open(*session);
    ASSERT_TRUE(main);
    EXPECT_TRUE(named(main).empty());
    EXPECT_EQ(com::CDbl(offline(main)->GetValueByName("PROBE_LEVEL")), 12.5);
    EXPECT_EQ(com::CLng(offline(main)->GetValueByName("PROBE_MODE")), 5);
    EXPECT_TRUE(session->CloseDtm(kTag, false));
}

TEST_F(DefinitionRoundTrip, AnExportCarriesItsConfigurationIntoAnotherProject) {
    storeProbeInstance();
    const auto sessionA = start(projectA);
    const auto source = open(*sessionA);
    ASSERT_TRUE(source);
    auto stream = std::make_shared<fdt::MemoryStream>();
    ASSERT_TRUE(source->Export(stream));
    const std::string dataSetA = exportedDataSet(source);

    const auto sessionB = start(projectB);
    const auto target = open(*sessionB);
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->Import(std::make_shared<fdt::MemoryStream>(stream->bytes())));
    // The configuration A holds that the export carries is entered in B, which holds none of it
    // yet; the clock read in A stays read, never to be set back. The identity and state of A's
    // device (its id, counters, clock flags, the probe's readings) are A's device's and enter
    // nothing; values the export does not carry (the dynamic ones) have no origin in B.
    const std::string dataSetB = exportedDataSet(target);
    const auto line = [](const std::string& set, const std::string& name) {
        const auto at = set.find("\n  " + name + " = ");
        return at == std::string::npos ? std::string() : set.substr(at, set.find('\n', at + 1) - at);
    };
    for (const std::string name : {"MFR_ID", "MFR_DEVICE_TYP", "TAG", "MESSAGE", "DESCRIPTOR", "DATE", "LONG_TAG",
                                   "FINAL_ASSY_NUMBER", "PV_RANGE_UNITS_CODE", "UPPER_RANGE_VALUE", "DAMP_VALUE"}) {
        EXPECT_FALSE(line(dataSetA, name).empty()) << name;
        EXPECT_EQ(line(dataSetB, name), line(dataSetA, name)) << name;
        EXPECT_EQ(offline(target)->OriginOf(name).kind, PandevDtm::ValueOrigin::Entered) << name;
    }
    for (const char* name : {"DEVICE_ID_NUMBER", "MAX_NUM_DEV_VARIABLES", "RTC_FLAGS", "PROBE_LEVEL", "PROBE_MODE"})
        EXPECT_FALSE(offline(target)->OriginOf(name).hasValue()) << name;
    EXPECT_EQ(offline(target)->OriginOf("CURRENT_DATE").kind, PandevDtm::ValueOrigin::Read);
    EXPECT_NE(dataSetA.find("  PROBE_LEVEL = 12.5"), std::string::npos) << dataSetA;
    const std::string carried = os::readFile(definitionsFolder(projectB) / kSavedName);
    EXPECT_NE(carried.find("fdt:id=\"PROBE_LEVEL\""), std::string::npos) << carried;
    EXPECT_NE(carried.find("commandNumber=\"128\""), std::string::npos) << carried;
    ASSERT_TRUE(sessionB->CloseDtm(kTag));

    // And a later start in B has them still.
    const auto laterB = start(projectB);
    const auto reopened = open(*laterB);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(exportedDataSet(reopened), dataSetB);
    EXPECT_TRUE(named(reopened).empty());
    EXPECT_TRUE(laterB->CloseDtm(kTag, false));
    EXPECT_TRUE(sessionA->CloseDtm(kTag, false));
}

} // namespace
