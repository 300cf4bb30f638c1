// What the pages and the documentation show of the device's values when a command fails or the
// device sends no number: every value shown is one the same device shows when nothing fails, or
// "-/-", ">>>", "<<<". Never the data set's own 0, never a number stored in place of a NaN or an
// infinity, never a count, current or percent a failed read did not deliver.
#include "PageSession.h"

#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/UserInterface/UserInterface.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/PandevTools.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "fdt/FunctionCall.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "plinth/DataSetLockTable.h"
#include "ui/ControlTreeText.h"
#include "ui/UserInput.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Profile = frame::SimulatedHartProfile;
using Shown = std::map<std::string, std::string>;

bool isPlaceholder(const std::string& text) { return text == "-/-" || text == ">>>" || text == "<<<"; }

// What the page shows in the named controls, and in each cell of the named grids ("GRID:row:col").
Shown pageTexts(const ui::UserControl& page, const std::vector<std::string>& names) {
    Shown shown;
    static const std::regex kControl(R"re(^\s*\S+ (\S+) "((?:[^"\\]|\\.)*)")re");
    static const std::regex kGrid(R"re(^\s*MSFlexGrid (\S+))re");
    const auto wanted = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    std::istringstream lines(ui::ControlTreeText(page));
    std::string grid;
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kGrid)) {
            grid = wanted(match[1]) ? match[1].str() : std::string();
            row = 0;
        } else if (!grid.empty() && line.find("| ") != std::string::npos) {
            std::istringstream cells(line.substr(line.find('|') + 1));
            int col = 0;
            std::string first;
            for (std::string cell; std::getline(cells, cell, '|'); ++col) {
                if (cell.size() < 2)
                    continue;
                const std::string text = cell.substr(1, cell.size() - 2);
                if (col == 0)
                    first = text;
                shown[grid + ":" + std::to_string(row) + ":" + std::to_string(col)] = text;
                // A row of a name (the parameter list's) is found by its name on every device.
                if (col > 0)
                    shown[grid + "[" + first + "]:" + std::to_string(col)] = text;
            }
            ++row;
        } else if (std::regex_search(line, match, kControl) && wanted(match[1])) {
            shown[match[1]] = match[2];
        }
    }
    return shown;
}

// An attribute's text as written, its characters as meant.
std::string unescaped(std::string text) {
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                            std::pair{"&apos;", "'"}, std::pair{"&amp;", "&"}})
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string_view(entity).size(), character);
    return text;
}

// The value of each named entry of the documentation; without names, of every entry.
Shown documentTexts(const std::string& document, const std::vector<std::string>& names) {
    Shown shown;
    static const std::regex kEntry(R"re(<Entry name="([^"]*)"[^>]*? value="([^"]*)")re");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), kEntry); it != std::sregex_iterator(); ++it)
        if (names.empty() || std::find(names.begin(), names.end(), (*it)[1].str()) != names.end())
            shown[(*it)[1]] = unescaped((*it)[2]);
    return shown;
}

std::string functionCall(int32_t functionId) {
    auto call = std::make_shared<fdt::FunctionCall>();
    call->setFunctionId(functionId);
    std::string text;
    EXPECT_TRUE(fdt::FunctionCallConverter().Write(call, text));
    return text;
}

// The devices a target is looked at in front of.
enum Devices { Hart7 = 1, Hart5 = 2, Wireless = 4, EveryDevice = Hart7 | Hart5 | Wireless };

// A page or a document of the DTM, the command its values come by, and the values looked at.
struct Target {
    std::string what;
    std::string progId; // empty: the documentation of the function
    int32_t functionId;
    int command;
    std::vector<std::string> names;
    // Of those, the ones only that command brings: read, they show no placeholder; never read (a
    // device without the command), they show "-/-" or another placeholder.
    std::vector<std::string> carried = {};
    int devices = EveryDevice;
    // Names other commands bring that show no placeholder from the device without a fault.
    std::vector<std::string> alsoRead = {};
    // Carried names a device may not have (a variable mapped to none).
    std::vector<std::string> maybeUnread = {};
    // The page reads cyclically for as long as it is open.
    bool cyclic = false;
};

// What a case does to the device: a fault at the target's command, or device variables that are
// no numbers.
struct Fault {
    enum Kind {
        Value,     // every text shown is the device's or a placeholder
        NeverRead, // and what the command carries is a placeholder
        PagesRead, // and a failed read of the page's own leaves what the command does not carry
    };
    std::string what;
    std::function<void(Profile&, int command)> apply;
    Kind kind = Value;
    int devices = EveryDevice;
};

// A designed screen of fields bound to values of several commands.
std::string designedScreen() {
    std::string fields;
    int top = 120;
    for (const char* name : {"PV", "PV_PER_RANGE", "PV_CURR", "DAMP_VALUE", "UPPER_RANGE_VALUE", "TAG", "PV_UNITS"}) {
        fields += std::string("<Parameter text=\"") + name + "\"><TextBox name=\"F_" + name + "\" text=\"" + name +
                  "\"/><Proportions left=\"120\" top=\"" + std::to_string(top) +
                  "\" height=\"315\" width=\"3000\"/></Parameter>";
        top += 400;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" "
           "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\" text=\"Test\">\n"
           "<Application name=\"Values\" userLevel=\"maintenance\" operatingMode=\"offAndOnline\" functionId=\"1000\" "
           "text=\"Values\"><Control><Frame name=\"Fields\" text=\"Fields\" border=\"1\"><Proportions left=\"0\" top=\"0\" "
           "height=\"4000\" width=\"4000\"/><Control>" +
           fields + "</Control></Frame></Control></Application>\n</Device>\n";
}

class ShownValuesTest : public PageTest {
protected:
    Profile profileFile(const char* name) const {
        return frame::SimulatedHartProfileFile::load(fs::canonical(install / "XML").parent_path() / "Profiles" / name);
    }
    // The field device profile of the installation: its values are none of the data set's own.
    Profile fieldDevice() const { return profileFile("FieldDevice7.xml"); }
    Profile device(Devices kind) const {
        if (kind == Wireless)
            return profileFile("Wireless.xml");
        Profile profile = fieldDevice();
        if (kind == Hart5)
            profile.revision = 5;
        return profile;
    }

    // The designed screen goes where the designed-screen page looks for the uploaded device's.
    static void putDesignedScreen(PageSession& session) {
        const auto main = session.dtm();
        const auto type = main->DeviceType();
        const auto version = type->VersionInformation();
        const std::string name = PandevDtm::DeviceXmlFileName(
            static_cast<int16_t>(type->manufacturerId()), static_cast<int16_t>(type->deviceTypeId()),
            PandevDtm::MajorVersionNumber(version ? version->version() : std::string()),
            static_cast<int16_t>(main->DtmKernel()->ResourceServer()->LanguageId()), PandevDtm::ScreenDescriptionKind);
        const auto folder = os::nativePath(main->ProjectRelatedPath());
        os::createFolderChain(folder);
        os::writeFile(folder / name, designedScreen());
    }

    void checkEveryValueShown(Devices kind);

    // What the target shows after the upload from a device of the profile (and, for the compare
    // and a designed screen, their Read), in a session of its own.
    Shown shownBy(const Target& target, const Profile& profile, int run) {
        const auto locks = std::make_shared<plinth::DataSetLockTable>();
        PageSession session(testenv::folder().path() / ("project" + std::to_string(run)), "Ann", 3, locks);
        // The upload ends as the device lets it: a failed one is part of the case.
        session.device = std::make_shared<frame::SimulatedHartDevice>(profile);
        // A page that reads cyclically sends its command again as soon as the device answered it:
        // on a wire that takes no time its look would hold thousands of rounds. On HART's timing
        // they come at a real wire's pace, a few within the look.
        frame::ParentChannel::Options options;
        if (target.cyclic)
            options.wireDelay = frame::WireDelay::hart();
        session.channel = session.frame->SetDeviceCommunication(kTag, session.device, options);
        EXPECT_TRUE(session.channel);
        session.frame->UploadDataSet(kTag);
        if (target.progId.empty())
            return documentTexts(session.dtm()->GetDocumentation(functionCall(target.functionId)), target.names);
        if (target.progId == UserInterface::kProgId)
            putDesignedScreen(session);
        session.invokeId = session.frame->OpenPageAs(kTag, target.progId, target.functionId);
        const auto page = std::dynamic_pointer_cast<PageBase>(session.frame->Page(session.invokeId));
        EXPECT_TRUE(page) << session.out.str();
        if (!page)
            return {};
        testenv::loop().sleep(3000);
        if (std::dynamic_pointer_cast<CompControl>(page) || std::dynamic_pointer_cast<UserInterface>(page)) {
            EXPECT_TRUE(ui::UserInput::click(*page->buttonBar()->button(ui::ButtonControl::Button::Read)));
            testenv::loop().sleep(30000);
        }
        Shown shown = pageTexts(*page, target.names);
        session.frame->ClosePage(session.invokeId);
        // The parameter list's rows differ with what the device gave: its values are looked at by name.
        if (target.progId == "PandevControls.ListControl")
            std::erase_if(shown, [](const auto& cell) { return !cell.first.ends_with("]:6"); });
        return shown;
    }
};

// One device at a time, so that the three runs of the table can go side by side.
void ShownValuesTest::checkEveryValueShown(Devices kind) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<std::string> rangeRows = {"VariableTable[DAMP_VALUE]:6", "VariableTable[UPPER_RANGE_VALUE]:6",
                                                "VariableTable[LOWER_RANGE_VALUE]:6", "VariableTable[XFER_FNCT_CODE]:6"};
    const std::vector<Target> targets = {
        {"identification", "PandevControls.IdentControl", 101, 14,
         {"txtFinalAssemblyNo", "txtSerialNumber", "txtLowerLimit", "txtUpperLimit", "txtMiminumSpan",
          "txtUnitsForLimitsAndSpan", "txtWriteProtectMode", "txtLongTag", "txtTag", "txtDeviceID",
          "txtMaxNoOfDeviceVariables"},
         {"txtSerialNumber", "txtLowerLimit", "txtUpperLimit", "txtMiminumSpan"}},
        {"configuration", "PandevControls.ConfiControl", 102, 15,
         {"txtTransducerSerialNo", "txtFinalAssemblyNo", "txtLowerRange", "txtUpperRange", "txtDamping", "txtLongTag",
          "cmbPVUnit", "cmbRangeUnit", "cmbTransferFunction", "CmbSIUnits"},
         {"txtLowerRange", "txtUpperRange", "txtDamping"}},
        {"process values", "PandevControls.ObserveControl", 103, 3,
         {"txtPVValue", "txtSVValue", "txtTVValue", "txtPVCurrent", "txtPVPercent", "txtPVUnits", "txtSVUnits",
          "FlexGridDevVarDet"},
         {"txtPVValue", "txtSVValue", "txtTVValue", "txtPVCurrent", "txtPVPercent"}, EveryDevice, {}, {"txtTVValue"},
         true},
        {"classifications", "PandevControls.ObserveControl", 103, 8, {"txtPVClassification", "txtSVClassification"},
         {"txtPVClassification"}, Hart7, {}, {}, true},
        {"online parameterization", "PandevControls.ParaControl", 105, 15,
         {"txtTransducerSerialNo", "txtLowerRange", "txtUpperRange", "txtDamping", "cmbPVUnit", "cmbRangeUnit",
          "cmbTransferFunction"},
         {"txtLowerRange", "txtUpperRange", "txtDamping"}},
        {"loop test", "PandevControls.SimulationControl", 106, 2, {"txtPVCurrent", "txtPVPercent"}},
        {"compare", "PandevControls.CompControl", 107, 15, {"InstDataTable", "DevDataTable"},
         {"DevDataTable:1:0", "DevDataTable:6:0", "DevDataTable:8:0", "DevDataTable:12:0", "DevDataTable:13:0"}},
        {"parameter list", "PandevControls.ListControl", 112, 15, {"VariableTable"}, rangeRows, EveryDevice,
         {"VariableTable[FLAGS]:6"}},
        {"communication statistics", "PandevControls.DevCommStatistics", 307, 95, {"lblSTXCnt", "lblACKCnt", "lblBackCnt"},
         {"lblSTXCnt", "lblACKCnt", "lblBackCnt"}, Hart7 | Wireless},
        {"designed screen", UserInterface::kProgId, 1000, 15,
         {"F_PV", "F_PV_PER_RANGE", "F_PV_CURR", "F_DAMP_VALUE", "F_UPPER_RANGE_VALUE", "F_TAG", "F_PV_UNITS"},
         {"F_DAMP_VALUE", "F_UPPER_RANGE_VALUE"}},
        {"percent of range on a designed screen", UserInterface::kProgId, 1000, 2, {"F_PV_PER_RANGE", "F_TAG"},
         {"F_PV_PER_RANGE"}},
        {"wireless configuration", "PandevControls.WirelessCnfgControl", 1001, 778,
         {"txtNetworkId", "lblJoinStatus", "lblNoofNeighbors", "lblBatterylife", "lblPowerStatus", "txtHours"},
         {"lblBatterylife"}, Wireless},
        {"documentation of the configuration", "", 102, 14,
         {"TRANSDUCER_SERIAL_NO", "FINAL_ASSY_NUMBER", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE",
          "PV_RANGE_UNITS_CODE", "XFER_FNCT_CODE", "SI_UNITS", "LONG_TAG", "COUNTRY_CODE"},
         {"TRANSDUCER_SERIAL_NO"}},
        {"documentation of the process values", "", 103, 3, {"T1409", "T1401", "T1402", "T1403", "T1404"}},
        {"documentation of the online parameterization", "", 105, 15,
         {"TAG", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE", "PV_UNITS", "XFER_FNCT_CODE"},
         {"LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE"}},
        {"documentation of the loop test", "", 106, 3, {}},
        {"documentation of the about page", "", 110, 0, {}},
        {"documentation of the data set", "", 150, 15,
         {"TRANSDUCER_SERIAL_NO", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE", "PV_UNITS", "PV", "SV",
          "PV_CURR", "WRITE_PROT_CODE"},
         {"LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE"}},
    };
    const auto command = [](int c) { return static_cast<uint16_t>(c); };
    const std::vector<Fault> faults = {
        {"never read", [&](Profile& p, int c) { p.notImplemented.push_back(command(c)); }, Fault::NeverRead},
        {"refused", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::responseCode(16, c)); }},
        {"busy", [&](Profile& p, int c) { p.busyForGood.push_back(command(c)); }, Fault::Value, Hart7},
        {"silent", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::noAnswer(c)); }, Fault::Value, Hart7},
        {"short", [&](Profile& p, int c) { p.shortAnswers.push_back({command(c)}); }},
        // The page's own read after the upload's: what other commands brought stays.
        {"page's read refused", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::responseCode(16, c, 2)); },
         Fault::PagesRead},
        {"page's read short", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::cutData(1, c, 2)); },
         Fault::PagesRead},
        // The loop current follows the primary variable: only a NaN leaves it none.
        {"NaN", [](Profile& p, int) { p.variables[0].value = kNaN; }},
        {"plus infinity", [](Profile& p, int) { p.variables.back().value = kInfinity; }},
        {"minus infinity", [](Profile& p, int) { p.variables.back().value = -kInfinity; }},
        {"every float of the range no number",
         [](Profile& p, int) { p.upperRange = p.lowerRange = p.damping = p.upperSensorLimit = p.lowerSensorLimit = p.minimumSpan = kNaN; }},
    };
    const auto listed = [](const std::vector<std::string>& names, const std::string& key) {
        return std::find(names.begin(), names.end(), key) != names.end();
    };
    const auto carried = [&](const Target& target, const std::string& key) { return listed(target.carried, key); };
    int run = 0;
    {
        SCOPED_TRACE(kind == Hart7 ? "HART 7" : kind == Hart5 ? "HART 5" : "wireless");
        for (const auto& target : targets) {
            if (!(target.devices & kind))
                continue;
            SCOPED_TRACE(target.what);
            const Shown good = shownBy(target, device(kind), run++);
            ASSERT_FALSE(good.empty());
            // A value read is shown as read, whatever the value.
            for (const auto& names : {target.carried, target.alsoRead})
                for (const auto& name : names)
                    if (const auto read = good.find(name); read != good.end() && !listed(target.maybeUnread, name)) {
                        EXPECT_FALSE(isPlaceholder(read->second)) << name << " was read";
                    }
            for (const auto& fault : faults) {
                if (!(fault.devices & kind))
                    continue;
                SCOPED_TRACE(fault.what);
                Profile profile = device(kind);
                fault.apply(profile, target.command);
                for (const auto& [key, text] : shownBy(target, profile, run++)) {
                    const auto same = good.find(key);
                    const bool asGood = same != good.end() && same->second == text;
                    EXPECT_TRUE(isPlaceholder(text) || asGood)
                        << key << " shows \"" << text << "\" where the device gave \""
                        << (same != good.end() ? same->second : std::string("nothing")) << "\"";
                    if (fault.kind == Fault::NeverRead && carried(target, key)) {
                        EXPECT_TRUE(isPlaceholder(text)) << key << " was never read but shows \"" << text << "\"";
                    }
                    if (fault.kind == Fault::PagesRead && !carried(target, key) && same != good.end()) {
                        EXPECT_TRUE(asGood) << key << " shows \"" << text << "\" where the read brought \""
                                            << same->second << "\"";
                    }
                }
            }
        }
    }
}

TEST_F(ShownValuesTest, EveryValueShownIsOneTheDeviceGaveOrAPlaceholderOnAHart7Device) { checkEveryValueShown(Hart7); }
TEST_F(ShownValuesTest, EveryValueShownIsOneTheDeviceGaveOrAPlaceholderOnAHart5Device) { checkEveryValueShown(Hart5); }
TEST_F(ShownValuesTest, EveryValueShownIsOneTheDeviceGaveOrAPlaceholderOnAWirelessDevice) {
    checkEveryValueShown(Wireless);
}

} // namespace
} // namespace PandevControls::testing
