// The process values page on a simulated device: the observation filling PV to QV, the loop
// current, its gauge and the device-variable slots; no-value readings, the status log, the slot
// codes and their checks.
#include "PageSession.h"

#include "PandevControls/ObserveControl/ObserveControl.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ShownValue.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/UserInput.h"

#include "com/Date.h"
#include "com/Strings.h"
#include "os/ManualClock.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

namespace PandevControls::testing {
namespace {

class ObserveControlTest : public PageTest {
protected:
    std::shared_ptr<ObserveControl> open() {
        session.connect({});
        auto page = session.open<ObserveControl>(ObserveControl::kProgId);
        return page;
    }
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(ObserveControlTest, TheObservationShowsTheDynamicVariablesTheGaugeAndTheSlots) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    EXPECT_EQ(page->checkCyclical->value(), ui::CheckBox::kChecked);
    EXPECT_FALSE(page->observeInvokeId().empty());
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_FLOAT_EQ(page->gaugePV->BarHeight(), 0.3f);
    EXPECT_EQ(page->gaugePV->ZoneColor(1), 65280);
    EXPECT_FLOAT_EQ(page->gaugePV->ZoneEnd(1), 830);
    EXPECT_FLOAT_EQ(page->gaugePV->ScaleValueMax(), 24);

    testenv::loop().sleep(250);
    EXPECT_EQ(page->checkCyclical->value(), ui::CheckBox::kChecked) << page->txtStatus->text();
    EXPECT_EQ(page->txtPVValue->text(), "50.00");
    EXPECT_EQ(page->txtPVUnits->text(), "%");
    EXPECT_EQ(page->txtPVCurrent->text(), "12.00");
    EXPECT_EQ(page->txtPVPercent->text(), "50.00");
    EXPECT_FLOAT_EQ(page->gaugePV->CurrentValue(), 500);
    EXPECT_TRUE(page->FrDevVarwithStatus->visible());
    const auto& grid = *page->FlexGridDevVarDet;
    ASSERT_EQ(grid.rows(), 10);
    EXPECT_EQ(grid.textMatrix(4, 1), "245  (Loop Current)");
    EXPECT_EQ(grid.textMatrix(4, 3), "mA");
    EXPECT_EQ(grid.textMatrix(4, 4), "12.00");
    // Percent range: a classification without a unit table, its unit code as the device sent it.
    EXPECT_EQ(grid.textMatrix(3, 2), "Device Variable Not Classified");
    EXPECT_EQ(grid.textMatrix(3, 3), "57");

    // The box cleared stops the observation; PrepareToRelease stops the last id again.
    const std::string id = page->observeInvokeId();
    ASSERT_TRUE(ui::UserInput::click(*page->checkCyclical));
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1408");
    EXPECT_EQ(page->observeInvokeId(), id);
    EXPECT_TRUE(page->PrepareToRelease());
    std::string info = "late";
    session.parameters()->InformationAvailable.raise(info);
    EXPECT_EQ(page->txtStatus->text().find("late"), std::string::npos);
}

TEST_F(ObserveControlTest, NoValueReadingsShowTheMarkAndTheGaugeRestsAtFourMilliamps) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    const auto show = [&](const std::string& name, const com::Variant& value) {
        page->ShowChangedVariable(PandevDtm::CreateVariable(name, fdt::fdt_float, value));
    };
    show("PV_CURR", 12.0);
    EXPECT_EQ(page->txtPVCurrent->text(), "12.00");
    EXPECT_EQ(page->txtPVPercent->text(), "50.00");
    EXPECT_FLOAT_EQ(page->gaugePV->CurrentValue(), 500);
    // A NaN is no current.
    show("PV_CURR", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(page->txtPVCurrent->text(), "-/-");
    EXPECT_EQ(page->txtPVPercent->text(), "-/-");
    EXPECT_NEAR(page->gaugePV->CurrentValue(), 166.67, 0.01);
    show("PV", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(page->txtPVValue->text(), "-/-");
    EXPECT_NE(page->txtPVValue->toolTipText().find("T1418"), std::string::npos);
    EXPECT_NE(page->txtPVUnits->toolTipText().find("T1418"), std::string::npos);
    show("PV", 7.5);
    EXPECT_EQ(page->txtPVValue->text(), "7.50");
    EXPECT_EQ(page->txtPVValue->toolTipText().find("T1418"), std::string::npos);
}

// A device whose primary value is NaN drives a NaN loop current: no number, on every road the
// page shows it by, and the gauge rests at the 4 mA mark.
TEST_F(ObserveControlTest, ANaNLoopCurrentShowsNoValueOnEveryRoad) {
    frame::SimulatedHartProfile profile;
    profile.variables[0].value = std::numeric_limits<float>::quiet_NaN();
    // At a wire's pace: the observation reads again as soon as an answer comes, so a device that
    // answers at once would be read a thousand times in the observation's 2.5 s.
    session.connect(profile, {.wireDelay = frame::WireDelay::fixed(20)});
    const auto page = session.open<ObserveControl>(ObserveControl::kProgId);
    ASSERT_TRUE(page) << session.out.str();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"the data set's value as the page opens", [] {}},
        {"the observation's answers", [] { testenv::loop().sleep(2500); }},
        {"a good current, then NaN the device sent stored in the data set",
         [&] {
             session.setRead("PV_CURR", 12.0f);
             ASSERT_EQ(page->txtPVCurrent->text(), "12.00");
             session.setRead("PV_CURR", std::numeric_limits<float>::quiet_NaN());
         }},
        {"every value shown again", [&] { session.kernel()->ParameterChanged.raise(); }},
    };
    for (const auto& [road, step] : roads) {
        SCOPED_TRACE(road);
        step();
        EXPECT_EQ(page->txtPVCurrent->text(), "-/-");
        EXPECT_EQ(page->txtPVPercent->text(), "-/-");
        EXPECT_NEAR(page->gaugePV->CurrentValue(), 166.67, 0.01) << "4 mA";
    }
}

// A device that refuses command 9: until an answer comes the page shows the data set's values,
// never its design zeros, and a refused Read's entry stays in the log when the grid refills.
TEST_F(ObserveControlTest, ARefusedCommand9LeavesTheDataSetsValuesAndItsEntryInTheLog) {
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {9};
    session.connect(profile);
    const auto page = session.open<ObserveControl>(ObserveControl::kProgId);
    ASSERT_TRUE(page) << session.out.str();
    const auto expectDataSetValues = [&] {
        EXPECT_EQ(page->txtPVValue->text(), "50.00");
        EXPECT_EQ(page->txtPVCurrent->text(), "12.00");
        EXPECT_EQ(page->txtPVPercent->text(), "50.00");
    };
    expectDataSetValues();
    testenv::loop().sleep(250);
    EXPECT_EQ(page->checkCyclical->value(), ui::CheckBox::kUnchecked) << "the refused 9 ends the observation";
    expectDataSetValues();

    page->txtStatus->setText("");
    ASSERT_TRUE(ui::UserInput::click(*page->CmdRead));
    testenv::loop().sleep(250);
    EXPECT_TRUE(page->CmdRead->enabled());
    EXPECT_NE(page->txtStatus->text().find("Command: 9 "), std::string::npos) << page->txtStatus->text();
    expectDataSetValues();
}

// The page's own read refused after the upload read command 3: the upload's readings are none of
// the page's, so the boxes say "-/-" beside the stopped read.
TEST_F(ObserveControlTest, ARefusedCyclicReadShowsNoReadingItDidNotDeliver) {
    frame::SimulatedHartProfile profile;
    profile.scriptedFaults.push_back(frame::HartFault::responseCode(16, 3, 2));
    session.connect(profile);
    const auto page = session.open<ObserveControl>(ObserveControl::kProgId);
    ASSERT_TRUE(page) << session.out.str();
    EXPECT_EQ(page->txtPVValue->text(), "50.00") << "the upload's value until the page reads";
    testenv::loop().sleep(2500);
    EXPECT_EQ(page->checkCyclical->value(), ui::CheckBox::kUnchecked);
    for (const auto& box : {page->txtPVValue, page->txtSVValue, page->txtPVCurrent, page->txtPVPercent})
        EXPECT_EQ(box->text(), "-/-") << box->name();
}

TEST_F(ObserveControlTest, TheStatusLogKeepsEveryEntryAndRenewsARepeatedOne) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    page->txtStatus->setText("");
    testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 7, 13, 5, 9));
    page->AddStatusEntry("9", "Invalid Selection");
    const std::string entry = "03-07-2024/13:05:09 Command: 9 Invalid Selection (One or More requested device "
                              "variables are not supported by the Device)\r\n";
    EXPECT_EQ(page->txtStatus->text(), entry);
    testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 7, 13, 5, 12));
    page->AddStatusEntry("9", "Invalid Selection");
    EXPECT_EQ(page->txtStatus->text(), com::Replace(entry, "13:05:09", "13:05:12"));
    page->AddStatusEntry("", "Other");
    EXPECT_EQ(page->txtStatus->text(), com::Replace(entry, "13:05:09", "13:05:12") + "03-07-2024/13:05:12 Other\r\n");
}

TEST_F(ObserveControlTest, TheLogKeepsEveryStandingConditionOfTheDevice) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    // Both limit bits in every answer to command 3: two conditions stand at once.
    session.device->addFault(frame::HartFault::deviceStatus(0x03, 3));
    testenv::loop().waitUntil([&] { return session.parameters()->LastStatusInformation().size() == 2; }, 5000);
    // A new start of the observation empties the log and writes the standing conditions.
    ASSERT_TRUE(ui::UserInput::click(*page->checkCyclical));
    ASSERT_TRUE(ui::UserInput::click(*page->checkCyclical));
    const auto standing = session.parameters()->LastStatusInformation();
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(page->txtStatus->text(), standing[0] + "\r\n" + standing[1] + "\r\n");
}

TEST_F(ObserveControlTest, AClickOnACodeCellPutsTheCodeListOverItAndTheColumnNamesItsTip) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    testenv::loop().sleep(250);
    auto& grid = *page->FlexGridDevVarDet;
    auto& entry = *page->CmbDeviceVariableCode;
    grid.font()->setSize(10);
    const float secondSlot = static_cast<float>(grid.rowHeight(0) + grid.rowHeight(1) + grid.rowHeight(2) + 10);
    ASSERT_TRUE(ui::UserInput::click(grid, 1300, secondSlot));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_TRUE(entry.visible());
    EXPECT_EQ(entry.text(), grid.textMatrix(3, 1));
    EXPECT_DOUBLE_EQ(entry.font()->size(), 10);
    EXPECT_FLOAT_EQ(entry.left(), grid.left() + 1200);
    EXPECT_FLOAT_EQ(entry.top(), grid.top() + grid.cellTop());
    EXPECT_FLOAT_EQ(entry.width(), 2100);
    // A cell reaching past the grid's right edge: the list takes the rest of the grid.
    entry.setVisible(false);
    grid.setWidth(2000);
    ASSERT_TRUE(ui::UserInput::click(grid, 1300, secondSlot));
    EXPECT_FLOAT_EQ(entry.width(), 800);
    // A value cell brings no list.
    entry.setVisible(false);
    grid.setWidth(14110);
    ASSERT_TRUE(ui::UserInput::click(grid, 7000, secondSlot));
    EXPECT_EQ(grid.col(), 4);
    EXPECT_FALSE(entry.visible());

    struct Tip {
        float x;
        const char* text;
    };
    for (const Tip& tip : {Tip{100, ""}, Tip{1300, "Device Variable Code"}, Tip{7000, "Device Variable Value"},
                           Tip{8500, "Process Data Status"}, Tip{13000, "Device Family Specific Status"},
                           Tip{14050, ""}}) {
        grid.setToolTipText("before");
        ASSERT_TRUE(ui::UserInput::mouseMove(grid, 0, 0, tip.x, secondSlot));
        EXPECT_EQ(grid.toolTipText(), tip.text) << tip.x;
    }
}

TEST_F(ObserveControlTest, SlotCodesMustBePlainDecimalsUpTo255) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    int16_t temperature = 64;
    int16_t none = 91;
    int16_t noTable = 76;
    EXPECT_EQ(page->GetUnitCodeTableName(temperature), "964");
    EXPECT_EQ(page->GetUnitCodeTableName(none), "0");
    EXPECT_EQ(page->GetUnitCodeTableName(noTable), "0");
    auto& grid = *page->FlexGridDevVarDet;
    const char* valid[] = {"246", "247", "248", "249", "0", "1", "2", "3"};
    for (int slot = 0; slot < 8; ++slot)
        grid.setTextMatrix(slot + 2, 1, valid[slot]);
    EXPECT_TRUE(page->ValidateVariableCodes());
    for (const char* bad : {"256", "-1", "012", "1e2", ""}) {
        grid.setTextMatrix(3, 1, bad);
        EXPECT_FALSE(page->ValidateVariableCodes()) << bad;
        ASSERT_TRUE(ui::UserInput::click(*page->CmdRead));
        EXPECT_TRUE(page->lblGridValidStatus->visible());
        EXPECT_EQ(page->lblGridValidStatus->caption(), "Please enter valid Variable code");
        EXPECT_TRUE(page->CmdRead->enabled());
    }
}

TEST_F(ObserveControlTest, AChosenCodeIsRefusedOnlyWhenAnotherRowHoldsTheWholeCode) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    auto& grid = *page->FlexGridDevVarDet;
    grid.setRow(2);
    grid.setCol(1);
    grid.setTextMatrix(2, 1, "246  (Primary Variable)");
    grid.setTextMatrix(3, 1, "12");
    grid.setTextMatrix(4, 1, "150");
    // Code 1 is a prefix of 12 and 150, yet no row holds it.
    page->CmbDeviceVariableCode->setText("1");
    grid.LeaveCell.raise();
    EXPECT_EQ(grid.textMatrix(2, 1), "1");
    page->CmbDeviceVariableCode->setText("150");
    grid.LeaveCell.raise();
    EXPECT_EQ(grid.textMatrix(2, 1), "1");
    EXPECT_FALSE(page->CmbDeviceVariableCode->visible());
}

} // namespace
} // namespace PandevControls::testing
