// What a write moves in the device besides what it writes (44 moves the range units and, on this
// device, the sensor limits' units with the PV units), on every road that writes to the device and
// at every end: what the device answered, or the reads that follow the writes, bring it back into
// the data set; what none could bring back is named; the closing 38 is sent and is only a note.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/ParameterListManager.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/WriteAccount.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

#include <algorithm>
#include <filesystem>

namespace PandevDtm::test {
namespace {

using frame::HartFault;

enum class MoverRoad { Download, ConfigurationWrite };
enum class MoverEnd { Complete, LaterWriteRefused, MoverCutShort, MoverSilent, ReadBackRefused, ResetRefused };

const char* moverText(MoverRoad road) { return road == MoverRoad::Download ? "download" : "configuration write"; }

const char* moverText(MoverEnd end) {
    switch (end) {
    case MoverEnd::Complete: return "complete";
    case MoverEnd::LaterWriteRefused: return "35 refused after 44";
    case MoverEnd::MoverCutShort: return "44 cut short";
    case MoverEnd::MoverSilent: return "44 silent";
    case MoverEnd::ReadBackRefused: return "14 refused";
    case MoverEnd::ResetRefused: return "38 refused";
    }
    return "";
}

constexpr uint8_t kHeldUnits = 57;
constexpr uint8_t kPickedUnits = 7;

class MovedValues : public OnlineEngineTest {
protected:
    // The PV units changed, and with the range the range written in them: the configuration write
    // sends only what it is given.
    std::string configurationDocument(bool withRange) {
        const auto list = m_manager->ParameterListManager();
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        document->DtmVariables()->Add(
            CreateVariable("PV_UNITS", list->GetTypeByName("PV_UNITS"), com::Variant(int32_t{kPickedUnits})));
        if (withRange)
            document->DtmVariables()->Add(
                CreateVariable("UPPER_RANGE_VALUE", list->GetTypeByName("UPPER_RANGE_VALUE"), com::Variant(80.0F)));
        std::string text;
        EXPECT_TRUE(fdt::VariablesConverter().Write(document, text));
        return text;
    }

    // The commands sent since the start, from the first 44 on.
    std::vector<int> sentFromMover(std::size_t before) const {
        const auto sent = sentCommands();
        const auto from = std::find(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(), 44);
        return {from, sent.end()};
    }

    // The action's result, and the lines that tell its end.
    std::pair<bool, std::string> end(MoverRoad road, std::size_t from) {
        const std::string endLine = road == MoverRoad::Download ? "Download finished D1: " : "SequenceFinished 1905: ";
        EXPECT_TRUE(testenv::loop().waitUntil([&] { return linesWith(endLine, from) > 0; }, kWaitMs)) << logText();
        waitUntilIdle(false);
        bool result = false;
        std::string told;
        for (auto i = from; i < m_log.lines.size(); ++i) {
            if (m_log.lines[i].find(endLine) != std::string::npos)
                result = m_log.lines[i].ends_with("True");
            told += m_log.lines[i] + "\n";
        }
        return {result, told};
    }
};

// Each road × each end: the requests from the mover on, the result, and what the data set and the
// device hold after.
TEST_F(MovedValues, WhatAWriteMovedIsReadBackOrNamedOnEveryRoadAtEveryEnd) {
    struct Case {
        MoverRoad road;
        MoverEnd end;
        // The configuration write writes the range beside the PV units.
        bool withRange;
        std::vector<int> sent;
        bool result;
        // The data set learnt the device's sensor limits' units and range units.
        bool readBack;
        // What the end names besides the result.
        const char* named;
    };
    const Case cases[] = {
        // 35's answer brings the range units: only the sensor limits' units are read.
        {MoverRoad::Download, MoverEnd::Complete, false, {44, 35, 47, 49, 513, 14, 38}, true, true, nullptr},
        {MoverRoad::Download, MoverEnd::LaterWriteRefused, false, {44, 35, 14, 15, 38}, false, true,
         "Besides what the download wrote, the device changed"},
        {MoverRoad::Download, MoverEnd::MoverCutShort, false, {44, 14, 15, 38}, false, true, "stopped at command 44"},
        {MoverRoad::Download, MoverEnd::MoverSilent, false, {}, false, false,
         "could not read back what its writes may have changed in the device: PV_RANGE_UNITS_CODE (command 15), "
         "SENSOR_LIMITS_UNITS (command 14)"},
        {MoverRoad::Download, MoverEnd::ReadBackRefused, false, {44, 35, 47, 49, 513, 14, 38}, true, false,
         "could not read back what its writes may have changed in the device: SENSOR_LIMITS_UNITS (command 14) "
         "(command 14: "},
        {MoverRoad::Download, MoverEnd::ResetRefused, false, {44, 35, 47, 49, 513, 14, 38}, true, true,
         "refused to reset its configuration changed flag (command 38, response code 5)"},
        {MoverRoad::ConfigurationWrite, MoverEnd::Complete, false, {44, 14, 15, 38}, true, true, nullptr},
        {MoverRoad::ConfigurationWrite, MoverEnd::Complete, true, {44, 35, 14, 38}, true, true, nullptr},
        {MoverRoad::ConfigurationWrite, MoverEnd::LaterWriteRefused, true, {44, 35, 14, 15, 38}, false, true, "Written: PV_UNITS."},
        {MoverRoad::ConfigurationWrite, MoverEnd::MoverCutShort, false, {44, 14, 15, 38}, false, true, nullptr},
        {MoverRoad::ConfigurationWrite, MoverEnd::MoverSilent, false, {}, false, false,
         "Not read back: PV_RANGE_UNITS_CODE (command 15), SENSOR_LIMITS_UNITS (command 14)."},
        {MoverRoad::ConfigurationWrite, MoverEnd::ReadBackRefused, false, {44, 14, 15, 38}, true, false,
         "The values could not be read back: Command 14"},
        {MoverRoad::ConfigurationWrite, MoverEnd::ResetRefused, false, {44, 14, 15, 38}, true, true, "Command 38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(moverText(c.road)) + ", " + moverText(c.end) + (c.withRange ? ", with the range" : ""));
        configure("2,1,1", "0");
        frame::SimulatedHartProfile profile;
        profile.sensorUnitsFollowPv = true;
        connectDevice(profile);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle(false);
        const auto list = m_manager->ParameterListManager();
        ASSERT_EQ(com::CLng(list->GetValueByName("SENSOR_LIMITS_UNITS")), kHeldUnits);
        switch (c.end) {
        case MoverEnd::Complete: break;
        case MoverEnd::LaterWriteRefused: device().addFault(HartFault::responseCode(16, 35)); break;
        case MoverEnd::MoverCutShort: device().addFault(HartFault::cutData(0, 44)); break;
        case MoverEnd::MoverSilent: device().addFault(HartFault::noAnswer(44)); break;
        case MoverEnd::ReadBackRefused: device().addFault(HartFault::responseCode(5, 14)); break;
        case MoverEnd::ResetRefused: device().addFault(HartFault::responseCode(5, 38)); break;
        }
        const auto before = sentCommands().size();
        const auto from = logSize();
        if (c.road == MoverRoad::Download) {
            ASSERT_EQ(list->SetValueByName("PV_UNITS", com::Variant(int32_t{kPickedUnits}), fdt::fdt_byte), "");
            ASSERT_TRUE(invokeFunction("D1", 108));
        } else {
            m_manager->LoadConfigData(configurationDocument(c.withRange), false);
        }
        const auto [result, told] = end(c.road, from);
        EXPECT_EQ(result, c.result) << told;
        if (c.end == MoverEnd::MoverSilent) {
            const auto sent = sentFromMover(before);
            EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](int command) { return command == 44; })) << told;
        } else {
            EXPECT_EQ(sentFromMover(before), c.sent) << told;
        }
        const auto& held = device().profile();
        if (c.readBack) {
            EXPECT_EQ(com::CLng(list->GetValueByName("SENSOR_LIMITS_UNITS")), held.sensorUnits) << told;
            EXPECT_EQ(com::CLng(list->GetValueByName("PV_RANGE_UNITS_CODE")), held.rangeUnits) << told;
        }
        if (c.named) {
            EXPECT_NE(told.find(c.named), std::string::npos) << told;
        }
        // No refusal of a read-back or of the reset stands as an error above an end that went well.
        if (c.result) {
            EXPECT_EQ(told.find("Error ["), std::string::npos) << told;
        }
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// The download asks for nothing that can neither change nor tell anything: with the identity read
// on the same connection and a text changed, it sends no 0, and no 14 or 15 after a 44 that wrote
// the PV units the device held and a 35 whose answer carries the range.
TEST_F(MovedValues, ADownloadOfOneChangedTextSendsOnlyItsWrites) {
    configure("", "0");
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle(false);
    const auto list = m_manager->ParameterListManager();
    ASSERT_EQ(list->SetValueByName("MESSAGE", com::Variant("ONE CHANGED TEXT"), fdt::fdt_packedAscii), "");
    const auto before = sentCommands().size();
    const auto from = logSize();
    ASSERT_TRUE(invokeFunction("D1", 108));
    ASSERT_TRUE(testenv::loop().waitUntil([&] { return linesWith("Download finished D1: ", from) > 0; }, kWaitMs));
    const auto sent = sentCommands();
    const std::vector<int> download(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end());
    EXPECT_EQ(download, (std::vector<int>{17, 18, 19, 22, 34, 44, 35, 47, 49, 513, 38}));
    EXPECT_LE(download.size(), 11u);
    expectInOrder({"Download finished D1: True"}, from);
    EXPECT_EQ(device().profile().message, "ONE CHANGED TEXT");
}

} // namespace
} // namespace PandevDtm::test
