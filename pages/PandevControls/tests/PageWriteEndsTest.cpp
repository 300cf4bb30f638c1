// The pages' writes over the device's answers: the online parameterization (Apply and OK, the
// message by 17 and the damping by 34), the parameter list (Write of the same two rows) and the
// wireless page (Apply and OK, the join mode by 771 and the network id by 773), each with the device taking every request, or refusing, not
// implementing or never answering the first or the last request that carries a value. Each write
// ends as it went: what the device took is in the device and stays written; what it did not take
// stays typed and marked on the page; the page's status never stays on its busy text; an OK whose
// write fails tells the frame, never nothing.
#include "PageSession.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "plinth/DataSetLockTable.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/OptionButton.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>

namespace PandevControls::testing {
namespace writeends {

using Button = ui::ButtonControl::Button;

constexpr long kPlanningEngineer = 4;
// Long enough for every repetition of a request the device leaves unanswered.
constexpr int kSettleMs = 60000;

enum class Answer { Taken, Refused, NotImplemented, Silent };
enum class Road { ParaApply, ParaOk, WirelessApply, WirelessOk, ListWrite };

const char* nameOf(Answer answer) {
    switch (answer) {
    case Answer::Taken: return "taken";
    case Answer::Refused: return "refused 16";
    case Answer::NotImplemented: return "not implemented";
    case Answer::Silent: return "silent";
    }
    return "";
}

const char* nameOf(Road road) {
    switch (road) {
    case Road::ParaApply: return "105 Apply";
    case Road::ParaOk: return "105 OK";
    case Road::WirelessApply: return "1001 Apply";
    case Road::WirelessOk: return "1001 OK";
    case Road::ListWrite: return "112 Write";
    }
    return "";
}

bool wireless(Road road) { return road == Road::WirelessApply || road == Road::WirelessOk; }
bool ok(Road road) { return road == Road::ParaOk || road == Road::WirelessOk; }

struct Case {
    Road road;
    Answer answer;
    // The request the answer meets: the first or the last one that carries a value.
    bool first;
};

class PageWriteEndsTest : public PageTest {
protected:
    static frame::SimulatedHartProfile deviceFor(const Case& c) {
        frame::SimulatedHartProfile profile;
        int command = 0;
        if (wireless(c.road)) {
            profile.deviceProfile = frame::SimulatedHartProfile::kFirstWirelessProfile;
            profile.networkId = 1229;
            profile.joinMode = 2;
            profile.joinShedTime = 3723;
            command = c.first ? 771 : 773;
        } else {
            command = c.first ? 17 : 34;
        }
        switch (c.answer) {
        case Answer::Taken: break;
        case Answer::Refused: profile.scriptedFaults.push_back(frame::HartFault::responseCode(16, command)); break;
        case Answer::NotImplemented: profile.notImplemented.push_back(static_cast<uint16_t>(command)); break;
        case Answer::Silent: profile.scriptedFaults.push_back(frame::HartFault::noAnswer(command)); break;
        }
        return profile;
    }
};

TEST_F(PageWriteEndsTest, EachWriteEndsAsItWent) {
    int n = 0;
    for (const Road road : {Road::ParaApply, Road::ParaOk, Road::WirelessApply, Road::WirelessOk, Road::ListWrite})
        for (const Answer answer : {Answer::Taken, Answer::Refused, Answer::NotImplemented, Answer::Silent})
            for (const bool first : {true, false}) {
                if (answer == Answer::Taken && !first)
                    continue;
                const Case c{road, answer, first};
                SCOPED_TRACE(std::string(nameOf(road)) + ", " + nameOf(answer) + " at the " +
                             (first ? "first" : "last") + " request");
                const auto locks = std::make_shared<plinth::DataSetLockTable>();
                PageSession session{testenv::folder().path() / ("project" + std::to_string(++n)), "Ann",
                                    kPlanningEngineer, locks};
                session.connect(deviceFor(c));
                const auto& device = session.device->profile();
                // The first value (message, join mode) and the last (damping, network id): whether
                // the device has it afterwards.
                bool firstWritten = false;
                bool lastWritten = false;
                std::shared_ptr<ui::TextBox> firstBox;
                std::shared_ptr<ui::TextBox> lastBox;
                std::shared_ptr<ui::ButtonControl> bar;
                std::string typedFirst;
                std::string typedLast;
                if (wireless(road)) {
                    const auto page = session.open<WirelessCnfgControl>(WirelessCnfgControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(2000);
                    ASSERT_TRUE(ui::UserInput::click(*page->optJoinnow));
                    page->txtNetworkId->setText("");
                    ASSERT_TRUE(ui::UserInput::type(*page->txtNetworkId, "12"));
                    ASSERT_TRUE(ui::UserInput::focus(*page->txtHours));
                    bar = page->buttonBar();
                    lastBox = page->txtNetworkId;
                    typedLast = "12";
                    ASSERT_TRUE(ui::UserInput::click(*bar->button(ok(road) ? Button::OK : Button::Apply)));
                    testenv::loop().sleep(kSettleMs);
                    firstWritten = device.joinMode == 1;
                    lastWritten = device.networkId == 12;
                } else if (road == Road::ListWrite) {
                    const auto page = session.open<ListControl>(ListControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(1000);
                    for (const auto& [name, text] : {std::pair{"MESSAGE", "NEWMSG"}, std::pair{"DAMP_VALUE", "1.5"}}) {
                        const int32_t row = listRowOf(*page, name);
                        ASSERT_GT(row, 0) << name;
                        ASSERT_NO_FATAL_FAILURE(typeIntoListRow(*page, row, text)) << name;
                    }
                    bar = page->buttonBar();
                    ASSERT_TRUE(ui::UserInput::click(*bar->button(Button::Write)));
                    testenv::loop().sleep(kSettleMs);
                    firstWritten = device.message.starts_with("NEWMSG");
                    lastWritten = std::abs(device.damping - 1.5f) < 1e-6f;
                    // What the device did not take keeps its tick and its typed value, marked.
                    for (const auto& [name, text, written] :
                         {std::tuple{"MESSAGE", "NEWMSG", firstWritten}, std::tuple{"DAMP_VALUE", "1.5", lastWritten}}) {
                        const int32_t row = listRowOf(*page, name);
                        auto& grid = *page->VariableTable;
                        grid.setRow(row);
                        grid.setCol(ListControl::kValueCol);
                        EXPECT_EQ(grid.cellFontUnderline(), !written) << name;
                        if (!written) {
                            EXPECT_EQ(grid.textMatrix(row, ListControl::kValueCol), text) << name;
                            EXPECT_TRUE(page->isSelected(row)) << name;
                        }
                    }
                } else {
                    const auto page = session.open<ParaControl>(ParaControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(1000);
                    auto& form = *page->conControl;
                    for (const auto& [box, text] : {std::pair{form.txtMessage, "NEWMSG"}, std::pair{form.txtDamping, "1.5"}}) {
                        box->setText("");
                        ASSERT_TRUE(ui::UserInput::type(*box, text));
                        ASSERT_TRUE(ui::UserInput::focus(*form.txtTag));
                    }
                    bar = page->buttonBar();
                    firstBox = form.txtMessage;
                    lastBox = form.txtDamping;
                    typedFirst = "NEWMSG";
                    typedLast = "1.5";
                    ASSERT_TRUE(ui::UserInput::click(*bar->button(ok(road) ? Button::OK : Button::Apply)));
                    testenv::loop().sleep(kSettleMs);
                    firstWritten = device.message.starts_with("NEWMSG");
                    lastWritten = std::abs(device.damping - 1.5f) < 1e-6f;
                }
                // A refusal or a missing command is the device's answer to that request alone; a
                // silence ends the write, and what comes after it is never sent. The list's access
                // ends at its first failed command.
                const bool failed = answer != Answer::Taken;
                const bool goesOn = answer != Answer::Silent && road != Road::ListWrite;
                EXPECT_EQ(firstWritten, !(failed && first));
                EXPECT_EQ(lastWritten, !failed || (first && goesOn));

                const std::string told = session.out.str();
                if (ok(road)) {
                    // The page closed at once; the frame hears a failure, and only a failure.
                    EXPECT_EQ(told.find("Error [" + kTag + "]: ") != std::string::npos, failed) << told;
                    continue;
                }
                const std::string status = bar->statusText();
                EXPECT_NE(status, "T1615") << "the busy text outlives the write";
                EXPECT_FALSE(bar->busy());
                if (!failed) {
                    EXPECT_TRUE(status == "Ok" || status.starts_with("T1613") || status == "T1915") << status;
                    continue;
                }
                if (road == Road::ListWrite) {
                    EXPECT_NE(com::LCase(status).find("command " + std::string(first ? "17" : "34")), std::string::npos)
                        << status;
                    continue;
                }
                // The end names the value not written, and the command the device did not take.
                const std::string value = wireless(road) ? (first ? "JOIN_MODE" : "NETWORK_ID") : (first ? "MESSAGE" : "DAMP_VALUE");
                EXPECT_NE(status.find("Not written: " + value + " ("), std::string::npos) << status;
                const std::string command = std::to_string(wireless(road) ? (first ? 771 : 773) : (first ? 17 : 34));
                const std::string lower = com::LCase(status);
                EXPECT_TRUE(lower.find("command " + command) != std::string::npos ||
                            lower.find("command: " + command) != std::string::npos)
                    << status;
                // A value the device did not take stays as typed and marked; on the wireless page
                // it is pending, and the next Apply sends it again.
                if (!lastWritten) {
                    EXPECT_EQ(lastBox->text(), typedLast);
                    EXPECT_TRUE(HasChangeMark(*lastBox));
                }
                if (firstBox && !firstWritten) {
                    EXPECT_EQ(firstBox->text(), typedFirst);
                    EXPECT_TRUE(HasChangeMark(*firstBox));
                }
                if (wireless(road)) {
                    EXPECT_EQ(session.parameters()->ValueNotWritten("NETWORK_ID"), !lastWritten);
                    EXPECT_EQ(session.parameters()->ValueNotWritten("JOIN_MODE"), !firstWritten);
                }
            }
}

// A write the device took with a warning ("Set to Nearest Possible Value") ends told as done, with
// the warning and the value the device holds; the device's status texts stay apart.
TEST_F(PageWriteEndsTest, AWarningTheDeviceAnswersToTheListsWriteIsToldWithTheValueItHolds) {
    const auto locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", kPlanningEngineer, locks};
    frame::SimulatedHartProfile profile;
    profile.scriptedFaults.push_back(frame::HartFault::responseCode(8, 34));
    session.connect(profile);
    const auto page = session.open<ListControl>(ListControl::kProgId);
    ASSERT_TRUE(page) << session.out.str();
    testenv::loop().sleep(1000);
    const int32_t row = listRowOf(*page, "DAMP_VALUE");
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(typeIntoListRow(*page, row, "1.5"));
    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Write)));
    testenv::loop().sleep(kSettleMs);
    const std::string status = page->buttonBar()->statusText();
    EXPECT_EQ(status, "T1915 The device warned: Command 34: Set to Nearest Possible Value (the device holds DAMP_VALUE " +
                          session.parameters()->GetParameterValue("DAMP_VALUE").text() + ").");
    EXPECT_FLOAT_EQ(session.device->profile().damping, 1.5F);
}

} // namespace writeends
} // namespace PandevControls::testing
