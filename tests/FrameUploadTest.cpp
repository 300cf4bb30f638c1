// The upload road as a frame drives it, from end to end: the stand-in frame hosts the DTM in
// front of the parent channel and the simulated HART 7 device, on the loop's manual clock, and
// reads, changes, compares and writes the data set through the DTM's FDT interfaces.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "fdt/DtmParameterDocument.h"
#include "frame/FdtFrame.h"
#include "frame/ParentChannel.h"
#include "frame/SimulatedHartDevice.h"
#include "frame/UnitTexts.h"
#include "os/testing/TempFolder.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

const std::string kTag = "HART-1";

// The text value of a variable of the parameter document; nothing when it has none.
std::optional<std::string> textIn(const std::string& parameters, const std::string& name) {
    std::shared_ptr<fdt::DtmParameterDocument> document;
    if (!fdt::DtmParameterConverter().Read(parameters, document))
        return std::nullopt;
    for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables()) {
        const auto variant = variable->name() == name && variable->Value() ? variable->Value()->XML_Variant() : nullptr;
        if (variant && variant->StringData())
            return variant->StringData()->text();
    }
    return std::nullopt;
}

class FrameUpload : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{4, "Ann", "Plant"}, out);
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
        channel = fdtFrame->SetDeviceCommunication(kTag, device);
        ASSERT_TRUE(channel);
    }
    void TearDown() override {
        if (fdtFrame->Dtm(kTag)) {
            EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
        }
    }

    os::testing::TempFolder project;
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
    std::shared_ptr<frame::SimulatedHartDevice> device = std::make_shared<frame::SimulatedHartDevice>();
    std::shared_ptr<frame::FdtFrame> fdtFrame;
    std::shared_ptr<frame::ParentChannel> channel;
};

TEST_F(FrameUpload, TheFrameChangesATextOfTheDataSetThroughSetParameters) {
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "CHANGED BY THE FRAME"));
    EXPECT_EQ(textIn(fdtFrame->GetParameters(kTag), "MESSAGE"), "CHANGED BY THE FRAME");
    EXPECT_EQ(fdtFrame->notices().back(), "Set [HART-1] MESSAGE = \"CHANGED BY THE FRAME\"");

    EXPECT_FALSE(fdtFrame->SetParameterText(kTag, "PV", "1"));
    EXPECT_EQ(fdtFrame->notices().back(), "Set [HART-1] PV: the data set has no text variable of that name");
    EXPECT_FALSE(fdtFrame->SetParameterText(kTag, "NO_SUCH_VARIABLE", "1"));
    EXPECT_EQ(textIn(fdtFrame->GetParameters(kTag), "MESSAGE"), "CHANGED BY THE FRAME");
}

TEST(UnitTexts, TheUnitCodesOfTheDefaultDefinitionsReadAsTheCommonTablesName) {
    const frame::UnitTexts units;
    for (const char* name : {"PV_UNITS", "QV_UNITS", "SENSOR_LIMITS_UNITS", "PV_RANGE_UNITS_CODE", "UNITS_CODE_SLOT7"})
        EXPECT_TRUE(units.holdsUnit(name)) << name;
    for (const char* name : {"PV", "XFER_FNCT_CODE", "MFR_ID", "pv_units"})
        EXPECT_FALSE(units.holdsUnit(name)) << name;
    EXPECT_EQ(units.text("PV_UNITS", 57), "%");
    EXPECT_EQ(units.text("SV_UNITS", 32), "\xC2\xB0" "C");
    EXPECT_EQ(units.text("PV", 57), "");
}

} // namespace
