// What the pages and the documentation show of the device's values when a command fails or the
// device sends no number: every value shown is one the same device shows when nothing fails, or
// "-/-", ">>>", "<<<". Never the data set's own 0, never a number stored in place of a NaN or an
// infinity, never a count, current or percent a failed read did not deliver.
#include "PageSession.h"

#include "PandevControls/CompControl/CompControl.h"
#include "core/dtm/Main.h"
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
            for (std::string cell; std::getline(cells, cell, '|'); ++col)
                if (cell.size() >= 2)
                    shown[grid + ":" + std::to_string(row) + ":" + std::to_string(col)] = cell.substr(1, cell.size() - 2);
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

// The value of each named entry of the documentation.
Shown documentTexts(const std::string& document, const std::vector<std::string>& names) {
    Shown shown;
    static const std::regex kEntry(R"re(<Entry name="([^"]*)"[^>]*? value="([^"]*)")re");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), kEntry); it != std::sregex_iterator(); ++it)
        if (std::find(names.begin(), names.end(), (*it)[1].str()) != names.end())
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

// A page or a document of the DTM, the command its values come by, and the values looked at.
struct Target {
    std::string what;
    std::string progId; // empty: the documentation of the function
    int32_t functionId;
    int command;
    std::vector<std::string> names;
};

// A fault of the device at one command, or a device variable that is no number.
struct Fault {
    std::string what;
    std::function<void(Profile&, int command)> apply;
};

class ShownValuesTest : public PageTest {
protected:
    // The field device profile of the installation: its values are none of the data set's own.
    Profile fieldDevice() const {
        return frame::SimulatedHartProfileFile::load(fs::canonical(install / "XML").parent_path() / "Profiles" /
                                                     "FieldDevice7.xml");
    }

    // What the target shows after the upload from a device of the profile (and, for the compare,
    // its read), in a session of its own.
    Shown shownBy(const Target& target, const Profile& profile, int run) {
        const auto locks = std::make_shared<plinth::DataSetLockTable>();
        PageSession session(testenv::folder().path() / ("project" + std::to_string(run)), "Ann", 3, locks);
        // The upload ends as the device lets it: a failed one is part of the case.
        session.device = std::make_shared<frame::SimulatedHartDevice>(profile);
        session.channel = session.frame->SetDeviceCommunication(kTag, session.device);
        EXPECT_TRUE(session.channel);
        session.frame->UploadDataSet(kTag);
        if (target.progId.empty())
            return documentTexts(session.dtm()->GetDocumentation(functionCall(target.functionId)), target.names);
        const auto page = session.open<ui::UserControl>(target.progId);
        EXPECT_TRUE(page) << session.out.str();
        if (!page)
            return {};
        testenv::loop().sleep(3000);
        if (const auto compare = std::dynamic_pointer_cast<CompControl>(page)) {
            EXPECT_TRUE(ui::UserInput::click(*compare->buttonBar()->button(ui::ButtonControl::Button::Read)));
            testenv::loop().sleep(30000);
        }
        Shown shown = pageTexts(*page, target.names);
        session.frame->ClosePage(session.invokeId);
        return shown;
    }
};

TEST_F(ShownValuesTest, EveryValueShownIsOneTheDeviceGaveOrAPlaceholder) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<Target> targets = {
        {"identification", "PandevControls.IdentControl", 101, 14,
         {"txtFinalAssemblyNo", "txtSerialNumber", "txtLowerLimit", "txtUpperLimit", "txtMiminumSpan",
          "txtUnitsForLimitsAndSpan", "txtWriteProtectMode", "txtLongTag", "txtTag", "txtDeviceID",
          "txtMaxNoOfDeviceVariables"}},
        {"configuration", "PandevControls.ConfiControl", 102, 15,
         {"txtTransducerSerialNo", "txtFinalAssemblyNo", "txtLowerRange", "txtUpperRange", "txtDamping", "txtLongTag",
          "cmbPVUnit", "cmbRangeUnit", "cmbTransferFunction", "CmbSIUnits"}},
        {"process values", "PandevControls.ObserveControl", 103, 3,
         {"txtPVValue", "txtSVValue", "txtTVValue", "txtPVCurrent", "txtPVPercent", "txtPVUnits", "txtSVUnits",
          "FlexGridDevVarDet"}},
        {"compare", "PandevControls.CompControl", 107, 15, {"InstDataTable", "DevDataTable"}},
        {"communication statistics", "PandevControls.DevCommStatistics", 307, 95, {"lblSTXCnt", "lblACKCnt", "lblBackCnt"}},
        {"documentation of the configuration", "", 102, 14,
         {"TRANSDUCER_SERIAL_NO", "FINAL_ASSY_NUMBER", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE",
          "PV_RANGE_UNITS_CODE", "XFER_FNCT_CODE", "SI_UNITS", "LONG_TAG", "COUNTRY_CODE"}},
        {"documentation of the process values", "", 103, 3, {"T1409", "T1401", "T1402", "T1403", "T1404"}},
        {"documentation of the data set", "", 150, 15,
         {"TRANSDUCER_SERIAL_NO", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE", "DAMP_VALUE", "PV_UNITS", "PV", "SV",
          "PV_CURR", "WRITE_PROT_CODE"}},
    };
    const std::vector<Fault> faults = {
        {"refused", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::responseCode(16, c)); }},
        {"busy", [](Profile& p, int c) { p.busyForGood.push_back(static_cast<uint16_t>(c)); }},
        {"silent", [](Profile& p, int c) { p.scriptedFaults.push_back(frame::HartFault::noAnswer(c)); }},
        {"short", [](Profile& p, int c) { p.shortAnswers.push_back({static_cast<uint16_t>(c)}); }},
        {"not implemented", [](Profile& p, int c) { p.notImplemented.push_back(static_cast<uint16_t>(c)); }},
        // The loop current follows the primary variable: only a NaN leaves it none.
        {"NaN", [](Profile& p, int) { p.variables[0].value = kNaN; }},
        {"plus infinity", [](Profile& p, int) { p.variables[1].value = kInfinity; }},
        {"minus infinity", [](Profile& p, int) { p.variables[1].value = -kInfinity; }},
    };
    int run = 0;
    for (const auto& target : targets) {
        SCOPED_TRACE(target.what);
        const Shown good = shownBy(target, fieldDevice(), run++);
        ASSERT_FALSE(good.empty());
        for (const auto& fault : faults) {
            SCOPED_TRACE(fault.what);
            Profile profile = fieldDevice();
            fault.apply(profile, target.command);
            for (const auto& [key, text] : shownBy(target, profile, run++)) {
                const auto same = good.find(key);
                EXPECT_TRUE(isPlaceholder(text) || (same != good.end() && same->second == text))
                    << key << " shows \"" << text << "\" where the device gave \""
                    << (same != good.end() ? same->second : std::string("nothing")) << "\"";
            }
        }
    }
}

} // namespace
} // namespace PandevControls::testing
