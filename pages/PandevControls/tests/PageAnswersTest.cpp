// The pages that send commands, over every kind of answer the device gives one of them (refused,
// busy once or for good, silent once or for good, short, not implemented, a warning) at its
// place in what the page sends (first, middle, last, the read-back): what the page shows, what
// the data set holds, what the frame is told and what the device holds once the page closed all
// follow the device's answers, retries included. A command the device took counts as taken
// whatever an earlier try of it returned.
#include "PageSession.h"

#include "PandevControls/CmdControl/CmdControl.h"
#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/IdentControl/IdentControl.h"
#include "PandevControls/DevCommStatistics/DevCommStatistics.h"
#include "PandevControls/DiagControl/DiagControl.h"
#include "PandevControls/ObserveControl/ObserveControl.h"
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFrame.h"
#include "ui/ControlTreeText.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/SimulationControl/SimulationControl.h"
#include "PandevControls/UserInterface/UserInterface.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/OptionButton.h"
#include "ui/RichTextBox.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace pageanswers {

using Button = ui::ButtonControl::Button;

constexpr long kPlanningEngineer = 4;
// Long enough for every repetition of a request the device leaves unanswered.
constexpr int kSettleMs = 60000;

enum class Fault { Refused, BusyOnce, BusyForGood, SilentOnce, Silent, Short, NotImplemented, Warning };
enum class Road { ParaApply, ParaOk, ParaLimit, Loop, ListRead, ListWrite, Screen };
enum class Place { First, Middle, Last, ReadBack };

const char* nameOf(Fault fault) {
    switch (fault) {
    case Fault::Refused: return "refused";
    case Fault::BusyOnce: return "busy once";
    case Fault::BusyForGood: return "busy for good";
    case Fault::SilentOnce: return "silent once";
    case Fault::Silent: return "silent";
    case Fault::Short: return "short";
    case Fault::NotImplemented: return "not implemented";
    case Fault::Warning: return "warning";
    }
    return "";
}

const char* nameOf(Road road) {
    switch (road) {
    case Road::ParaApply: return "105 Apply";
    case Road::ParaOk: return "105 OK";
    case Road::ParaLimit: return "105 Set Lower Limit";
    case Road::Loop: return "106 Apply";
    case Road::ListRead: return "112 Read";
    case Road::ListWrite: return "112 Write";
    case Road::Screen: return "1000 button";
    }
    return "";
}

const char* nameOf(Place place) {
    switch (place) {
    case Place::First: return "first";
    case Place::Middle: return "middle";
    case Place::Last: return "last";
    case Place::ReadBack: return "read-back";
    }
    return "";
}

// The device took the command in the end: a repetition was answered, or the answer only warned.
bool takenInTheEnd(Fault fault) { return fault == Fault::BusyOnce || fault == Fault::SilentOnce || fault == Fault::Warning; }

// One value a write road carries: its variable, the command that writes it and the text typed.
struct Written {
    const char* name;
    int command;
    const char* typed;
};

// The commands of each road in the order they go out, and the values its writes carry.
struct RoadPlan {
    std::vector<int> commands;
    std::vector<Written> values;
    bool dataAccess = false;
};

RoadPlan planOf(Road road) {
    switch (road) {
    case Road::ParaApply:
    case Road::ParaOk:
        return {{17, 34, 35, 14}, {{"MESSAGE", 17, "NEWMSG"}, {"DAMP_VALUE", 34, "1.5"}, {"UPPER_RANGE_VALUE", 35, "90"}}};
    case Road::ParaLimit: return {{37, 15}, {}};
    case Road::Loop: return {{40}, {}};
    case Road::ListRead: return {{13, 20}, {}, true};
    case Road::ListWrite: return {{17, 34}, {{"MESSAGE", 17, "NEWMSG"}, {"DAMP_VALUE", 34, "1.5"}}, true};
    case Road::Screen:
        return {{17, 18, 34, 35},
                {{"MESSAGE", 17, "NEWMSG"}, {"TAG", 18, "NEWTAG"}, {"DAMP_VALUE", 34, "1.5"}, {"UPPER_RANGE_VALUE", 35, "90"}},
                true};
    }
    return {};
}

std::vector<Place> placesOf(Road road) {
    switch (road) {
    case Road::ParaApply: return {Place::First, Place::Middle, Place::Last, Place::ReadBack};
    case Road::ParaOk: return {Place::First, Place::Last};
    case Road::ParaLimit: return {Place::First, Place::ReadBack};
    case Road::Loop: return {Place::First};
    case Road::ListRead:
    case Road::ListWrite: return {Place::First, Place::Last};
    case Road::Screen: return {Place::First, Place::Middle, Place::Last};
    }
    return {};
}

int commandAt(const RoadPlan& plan, Place place) {
    switch (place) {
    case Place::First: return plan.commands.front();
    case Place::Middle: return plan.commands[1];
    case Place::Last: return plan.values.empty() ? plan.commands.back() : plan.values.back().command;
    case Place::ReadBack: return plan.commands.back();
    }
    return 0;
}

struct Case {
    Road road;
    Fault fault;
    Place place;
};

std::string screenText() {
    std::string fields;
    int top = 120;
    const auto field = [&](const std::string& name, const std::string& parameter) {
        fields += "<Parameter text=\"" + parameter + "\"><Label name=\"" + name + "_L\" text=\"" + parameter +
                  "\"/><TextBox name=\"" + name + "\" text=\"" + parameter + "\"/><Proportions left=\"120\" top=\"" +
                  std::to_string(top) + "\" height=\"315\" width=\"3000\"/></Parameter>";
        top += 400;
    };
    for (const char* parameter : {"MESSAGE", "TAG", "DESCRIPTOR", "DATE", "DAMP_VALUE", "PV_RANGE_UNITS_CODE",
                                  "UPPER_RANGE_VALUE", "LOWER_RANGE_VALUE"})
        field(parameter, parameter);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           "fdt:version=\"1.0\" text=\"Test\">\n<Application name=\"Screen\" userLevel=\"maintenance\" "
           "operatingMode=\"offAndOnline\" functionId=\"1000\" text=\"Screen\"><Control>" +
           fields +
           "<Button name=\"W4\" text=\"Write all\"><Commands number=\"17\" extension=\"\"/><Commands number=\"18\" "
           "extension=\"\"/><Commands number=\"34\" extension=\"\"/><Commands number=\"35\" extension=\"\"/>"
           "<Proportions left=\"4000\" top=\"120\" height=\"350\" width=\"1095\"/></Button></Control></Application>\n"
           "</Device>\n";
}

class PageAnswersTest : public PageTest {
protected:
    PageAnswersTest() {
        // The designed screen's language's texts are the numbered ones too.
        os::copyFile(install / "bin" / "PandevResources" / "9.xml", install / "bin" / "PandevResources" / "1031.xml",
                     true);
    }

    // The fault, from the next request of its command on: the upload before is the device's own.
    static void injure(frame::SimulatedHartDevice& device, int command, Fault fault) {
        auto& profile = device.profile();
        const int next = device.faultRequestsOf(command) + 1;
        switch (fault) {
        case Fault::Refused: device.addFault(frame::HartFault::responseCode(16, command)); break;
        case Fault::BusyOnce: device.addFault(frame::HartFault::busy(command, next)); break;
        case Fault::BusyForGood: profile.busyForGood.push_back(static_cast<uint16_t>(command)); break;
        case Fault::SilentOnce: device.addFault(frame::HartFault::noAnswer(command, next)); break;
        case Fault::Silent: device.addFault(frame::HartFault::noAnswer(command)); break;
        case Fault::Short: profile.shortAnswers.push_back({static_cast<uint16_t>(command), 0}); break;
        case Fault::NotImplemented: profile.notImplemented.push_back(static_cast<uint16_t>(command)); break;
        case Fault::Warning: device.addFault(frame::HartFault::responseCode(8, command)); break;
        }
    }

    static bool holds(const frame::SimulatedHartProfile& device, const Written& value) {
        const std::string name = value.name;
        if (name == "MESSAGE")
            return device.message.starts_with(value.typed);
        if (name == "TAG")
            return device.tag.starts_with(value.typed);
        if (name == "DAMP_VALUE")
            return std::abs(device.damping - 1.5f) < 1e-6f;
        return std::abs(device.upperRange - 90.0f) < 1e-6f;
    }

    static std::string dataSetText(PageSession& session, const std::string& name) {
        return com::Trim(com::CStr(session.parameters()->GetParameterValue(name).held()));
    }
};

TEST_F(PageAnswersTest, WhatThePageTheDataSetAndTheCloseDoFollowsTheDevice) {
    int n = 0;
    for (const Road road :
         {Road::ParaApply, Road::ParaOk, Road::ParaLimit, Road::Loop, Road::ListRead, Road::ListWrite, Road::Screen})
        for (const Place place : placesOf(road))
            for (const Fault fault : {Fault::Refused, Fault::BusyOnce, Fault::BusyForGood, Fault::SilentOnce,
                                      Fault::Silent, Fault::Short, Fault::NotImplemented, Fault::Warning}) {
                const RoadPlan plan = planOf(road);
                const int hit = commandAt(plan, place);
                SCOPED_TRACE(std::string(nameOf(road)) + ": command " + std::to_string(hit) + " (" + nameOf(place) +
                             ") " + nameOf(fault));
                const auto locks = std::make_shared<plinth::DataSetLockTable>();
                PageSession session{testenv::folder().path() / ("project" + std::to_string(++n)), "Ann",
                                    kPlanningEngineer, locks};
                session.connect({});
                const auto& device = session.device->profile();
                session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage& message) {
                    // Every question is answered to go on.
                    return message.buttons >= 3 ? plinth::UserMessage::kYes : plinth::UserMessage::kOk;
                });
                injure(*session.device, hit, fault);
                const bool taken = takenInTheEnd(fault);
                // A data access ends at its first failed command; a write of the configuration goes
                // on after a refusal, and ends at a command the device never answers.
                const bool stops = !taken && (plan.dataAccess || fault == Fault::Silent || fault == Fault::BusyForGood);
                const auto sent = [&](int command) {
                    for (const int each : plan.commands) {
                        if (each == command)
                            return true;
                        if (each == hit && stops)
                            return false;
                    }
                    return false;
                };
                const auto written = [&](const Written& value) {
                    return sent(value.command) && (value.command != hit || taken);
                };
                std::vector<std::string> before;
                for (const auto& value : plan.values)
                    before.push_back(dataSetText(session, value.name));

                std::string status;
                if (road == Road::ParaApply || road == Road::ParaOk || road == Road::ParaLimit) {
                    const auto page = session.open<ParaControl>(ParaControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(1000);
                    auto& form = *page->conControl;
                    if (road == Road::ParaLimit) {
                        const float lowerBefore = device.lowerRange;
                        const std::string shownBefore = form.txtLowerRange->text();
                        page->SSTab1->setTab(0);
                        ASSERT_TRUE(ui::UserInput::click(*page->cmdControl->cmdApplyLowerLimit));
                        testenv::loop().sleep(kSettleMs);
                        // A short answer comes from a device that did the command; the read-back tells.
                        const bool rangeTaken = hit != 37 || taken || fault == Fault::Short;
                        const bool readBack = hit != 15 || taken;
                        EXPECT_EQ(device.lowerRange != lowerBefore, rangeTaken);
                        if (!rangeTaken) {
                            EXPECT_EQ(form.txtLowerRange->text(), shownBefore);
                        } else {
                            EXPECT_EQ(form.txtLowerRange->text() == "-/-", !readBack) << form.txtLowerRange->text();
                        }
                        EXPECT_EQ(page->buttonBar()->statusText().find("could not be read back") != std::string::npos,
                                  (hit != 37 || taken) && !readBack)
                            << page->buttonBar()->statusText();
                        // The next write never puts the old range back.
                        const float lowerNow = device.lowerRange;
                        session.device->clearFaults();
                        session.device->profile().busyForGood.clear();
                        session.device->profile().shortAnswers.clear();
                        session.device->profile().notImplemented.clear();
                        page->SSTab1->setTab(1);
                        form.txtUpperRange->setText("");
                        ASSERT_TRUE(ui::UserInput::type(*form.txtUpperRange, "90"));
                        ASSERT_TRUE(ui::UserInput::focus(*form.txtTag));
                        ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Apply)));
                        testenv::loop().sleep(kSettleMs);
                        EXPECT_EQ(device.lowerRange, lowerNow);
                        EXPECT_EQ(std::abs(device.upperRange - 90.0f) < 1e-6f, readBack);
                        continue;
                    }
                    const std::pair<std::shared_ptr<ui::TextBox>, const char*> boxes[] = {
                        {form.txtMessage, "NEWMSG"}, {form.txtDamping, "1.5"}, {form.txtUpperRange, "90"}};
                    for (const auto& [box, text] : boxes) {
                        box->setText("");
                        ASSERT_TRUE(ui::UserInput::type(*box, text));
                        ASSERT_TRUE(ui::UserInput::focus(*form.txtTag));
                    }
                    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(road == Road::ParaOk ? Button::OK : Button::Apply)));
                    testenv::loop().sleep(kSettleMs);
                    status = road == Road::ParaOk ? session.out.str() : page->buttonBar()->statusText();
                } else if (road == Road::Loop) {
                    const auto page = session.open<SimulationControl>(SimulationControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(2000);
                    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
                    page->txtPVCurrent->setText("");
                    ASSERT_TRUE(ui::UserInput::type(*page->txtPVCurrent, "4"));
                    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Apply)));
                    testenv::loop().sleep(kSettleMs);
                    // A short answer comes from a device that fixed the current all the same.
                    EXPECT_EQ(session.device->loopCurrentFixed(), taken || fault == Fault::Short);
                    // The page shows what the device holds, and the close returns it.
                    EXPECT_EQ(page->optConstant->value(), session.device->loopCurrentFixed());
                    EXPECT_EQ(com::CLng(session.parameters()->GetParameterValue("ZEB_OUTPUT_CURRENT_FIXED").held()) == 1,
                              session.device->loopCurrentFixed());
                    session.device->clearFaults();
                    EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
                    testenv::loop().sleep(kSettleMs);
                    EXPECT_FALSE(session.device->loopCurrentFixed());
                    continue;
                } else if (road == Road::ListRead || road == Road::ListWrite) {
                    const auto page = session.open<ListControl>(ListControl::kProgId);
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(1000);
                    if (road == Road::ListRead) {
                        for (const char* name : {"TAG", "LONG_TAG"})
                            page->SetCheckCell(listRowOf(*page, name), ListControl::kSelectCol, true);
                        ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Read)));
                        testenv::loop().sleep(kSettleMs);
                        status = page->buttonBar()->statusText();
                        EXPECT_EQ(status == "T1915", taken) << status;
                        continue;
                    }
                    for (const auto& value : plan.values) {
                        const int32_t row = listRowOf(*page, value.name);
                        ASSERT_GT(row, 0) << value.name;
                        ASSERT_NO_FATAL_FAILURE(typeIntoListRow(*page, row, value.typed)) << value.name;
                    }
                    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Write)));
                    testenv::loop().sleep(kSettleMs);
                    status = page->buttonBar()->statusText();
                } else {
                    session.nameScreensDeviceType();
                    os::writeFile(session.projectFolder() / "17_12_2_1031_app.xml", screenText());
                    session.invokeId = session.frame->OpenPageAs(kTag, UserInterface::kProgId, 1000);
                    const auto page = std::dynamic_pointer_cast<UserInterface>(session.frame->Page(session.invokeId));
                    ASSERT_TRUE(page) << session.out.str();
                    testenv::loop().sleep(1000);
                    for (const auto& value : plan.values) {
                        const auto box = page->Visualization->MyWrapper(value.name)->TextBox();
                        ASSERT_TRUE(box) << value.name;
                        box->setText("");
                        ASSERT_TRUE(ui::UserInput::type(*box, value.typed));
                    }
                    ASSERT_TRUE(ui::UserInput::click(*page->Visualization->MyWrapper("W4")->CommandButton()));
                    testenv::loop().sleep(kSettleMs);
                    status = page->txtMessages->text();
                }

                // What the device holds, what the data set holds and what the end says follow the
                // device's answers: each value not written is named.
                bool failed = false;
                bool knownNotWritten = false;
                bool fateUnknown = false;
                for (size_t i = 0; i < plan.values.size(); ++i) {
                    const auto& value = plan.values[i];
                    const bool in = written(value);
                    failed = failed || !in;
                    // A short answer came from a device that did the write: the page cannot know it.
                    const bool cutShort = fault == Fault::Short && value.command == hit && sent(hit);
                    if (!in)
                        (cutShort ? fateUnknown : knownNotWritten) = true;
                    EXPECT_EQ(holds(device, value), in || cutShort) << value.name;
                    const std::string held = dataSetText(session, value.name);
                    // What a range write cut short may have moved, the configuration write reads
                    // back: the data set then holds what the device holds.
                    const bool readBack = cutShort && value.command == 35 && !plan.dataAccess &&
                                          (road == Road::ParaApply || road == Road::ParaOk);
                    EXPECT_EQ(held != before[i], in || readBack) << value.name << " as the data set holds it: " << held;
                    if (!in) {
                        EXPECT_NE(status.find(std::string(value.name) + " ("), std::string::npos)
                            << value.name << " not named: " << status;
                    }
                }
                EXPECT_EQ(status.find("Not written") != std::string::npos, knownNotWritten) << status;
                // A value answered short may have been taken: its fate is told as unknown.
                EXPECT_EQ(status.find("Not known whether written") != std::string::npos, fateUnknown) << status;
                // A write the device took in part never opens with "not written".
                const bool someWritten =
                    std::any_of(plan.values.begin(), plan.values.end(), [&](const Written& value) { return written(value); });
                if (failed && someWritten) {
                    EXPECT_EQ(status.find("T1614"), std::string::npos) << status;
                }
                // A write that took every entered value is told as written, also when a read after
                // it failed: the status opens with the success, never with the refusal's text.
                if (road == Road::ParaApply) {
                    EXPECT_EQ(status.rfind("T1613", 0) == 0, !failed) << status;
                }
                if (road == Road::ParaOk) {
                    EXPECT_EQ(status.find("Error [" + kTag + "]: ") != std::string::npos, failed) << status;
                }
            }
}

// A command of page 105's commands tab the device refuses is told as the device's refusal with
// its text, on the page, whichever command it is: the frame hears no error of the page's commands
// (they ask for none), never that a request could not be sent.
TEST_F(PageAnswersTest, ARefusedDeviceCommandIsToldAsTheDevicesRefusal) {
    int n = 0;
    const struct {
        int command;
        std::shared_ptr<ui::CommandButton> (*button)(ParaControl&);
    } cases[] = {
        {37, [](ParaControl& page) { return page.cmdControl->cmdApplyLowerLimit; }},
        {36, [](ParaControl& page) { return page.cmdControl->cmdApplyUpperLimit; }},
        {42, [](ParaControl& page) { return page.cmdControl->cmdApplyReset; }},
        {39, [](ParaControl& page) { return page.cmdControl->cmdApplyEEPROM; }},
        {72, [](ParaControl& page) { return page.CmdSquawk; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command) + " refused");
        const auto locks = std::make_shared<plinth::DataSetLockTable>();
        PageSession session{testenv::folder().path() / ("refused" + std::to_string(++n)), "Ann", kPlanningEngineer,
                            locks};
        session.connect({});
        session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage& message) {
            return message.buttons >= 3 ? plinth::UserMessage::kYes : plinth::UserMessage::kOk;
        });
        const auto page = session.open<ParaControl>(ParaControl::kProgId);
        ASSERT_TRUE(page) << session.out.str();
        testenv::loop().sleep(1000);
        session.device->addFault(frame::HartFault::responseCode(16, c.command));
        const std::size_t toldBefore = session.out.str().size();
        page->SSTab1->setTab(0);
        ASSERT_TRUE(ui::UserInput::click(*c.button(*page)));
        testenv::loop().sleep(kSettleMs);
        const std::string told = session.out.str().substr(toldBefore);
        EXPECT_EQ(told.find("Error ["), std::string::npos) << told;
        EXPECT_EQ(page->buttonBar()->statusText(), std::to_string(c.command) + " Access Restricted");
        EXPECT_FALSE(page->buttonBar()->busy());
    }
}

// Every action a page or the frame takes on the device, over one fault or two in one action
// (refused, silent, busy then silent on one command, refused then short, a fault on the first and
// on the last command), at its first and last command and at the read-back after its writes: the
// reading pages' opening read (103, 104, 307, 1001), the compare's read (107), the upload the
// identification and the configuration show (101, 102), the download and page 105's Apply. The
// action ends and says it failed in its own words, naming the device's refusal or silence (never
// "Ok" nor the words of an action that went well; a write the device took whole is told as
// written, its failed read-back beside it), a reading page shows "-/-" where the device gave
// nothing, no write goes out after a fault that stops the action, and the device holds after the
// close what it held, or what the action wrote before the fault.
TEST_F(PageAnswersTest, WhatAReadingPageDoesFollowsTheDevice) {
    enum class Twice { Refused, Silent, BusyThenSilent, RefusedThenShort, FirstAndLast };
    enum class Act { OpeningRead, CompareRead, Upload, Download, Apply };
    const auto nameOfTwice = [](Twice twice) {
        switch (twice) {
        case Twice::Refused: return "refused";
        case Twice::Silent: return "silent";
        case Twice::BusyThenSilent: return "busy then silent";
        case Twice::RefusedThenShort: return "refused then short";
        case Twice::FirstAndLast: return "refused first, short last";
        }
        return "";
    };
    const struct {
        int function;
        const char* progId;
        bool wireless;
        // The page reads cyclically for as long as it is open.
        bool cyclic;
        Act act;
        // The words the good end says, which a failed one never does; and the failure's own.
        const char* goodWords;
        const char* failedWords;
        // The last command whose values the page shows; 0 for the action's last.
        int lastShown;
    } pages[] = {{103, ObserveControl::kProgId, false, true, Act::OpeningRead, "", "T1408", 0},
                 {104, DiagControl::kProgId, false, false, Act::OpeningRead, "", "", 0},
                 {307, DevCommStatistics::kProgId, false, false, Act::OpeningRead, "Ok", " Command: 95 ", 0},
                 {1001, WirelessCnfgControl::kProgId, true, false, Act::OpeningRead, "Ok", " Command: 7", 0},
                 {107, CompControl::kProgId, false, false, Act::CompareRead, "T1612", "T1812", 0},
                 {101, IdentControl::kProgId, false, false, Act::Upload, "", "T1668", 20},
                 {102, ConfiControl::kProgId, false, false, Act::Upload, "", "T1668", 0},
                 {0, "", false, false, Act::Download, "Download finished F2: True", "Download finished F2: False", 0},
                 {105, ParaControl::kProgId, false, false, Act::Apply, "T1613", "", 0}};
    // The commands sent since the channel had recorded the given number of requests and answers;
    // its record, which keeps only the last of them, must still hold all those.
    const auto commandsSince = [](PageSession& session, std::uint64_t from) {
        std::vector<int> commands;
        const auto& record = session.channel->record();
        const std::uint64_t dropped = session.channel->recorded() - record.size();
        EXPECT_LE(dropped, from) << "the channel's record lost the start of the action";
        for (std::size_t i = from > dropped ? from - dropped : 0; i < record.size(); ++i) {
            if (record[i].isAnswer)
                continue;
            const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            // Command 31 carries an extended command's number in its first two bytes.
            if (frame && frame->command == 31 && frame->data.size() >= 2)
                commands.push_back(frame->data[0] << 8 | frame->data[1]);
            else if (frame)
                commands.push_back(frame->command);
        }
        return commands;
    };
    constexpr int kWrites[] = {6, 17, 18, 19, 22, 34, 35, 36, 37, 38, 40, 42, 44, 45, 46, 47, 49, 513, 771, 773};
    // The configuration changed flag's reset ends the upload and the download: the values were all
    // read or written before it.
    constexpr int kFlagReset = 38;
    const auto isWrite = [&](int command) { return std::find(std::begin(kWrites), std::end(kWrites), command) != std::end(kWrites); };
    // The entered values of the download and of page 105's Apply: the command that writes each
    // and what the device then holds.
    const std::vector<Written> downloaded = {{"MESSAGE", 17, "NEWMSG"}, {"TAG", 18, "NEWTAG"}};
    const std::vector<Written> applied = {
        {"MESSAGE", 17, "NEWMSG"}, {"DAMP_VALUE", 34, "1.5"}, {"UPPER_RANGE_VALUE", 35, "90"}};
    const auto enter = [&](PageSession& session) {
        for (const auto& value : downloaded)
            ASSERT_TRUE(session.frame->SetParameterText(kTag, value.name, value.typed)) << value.name;
    };
    // Connects the device; the upload runs once the faults are in place when it is the action.
    const auto connect = [](PageSession& session, const frame::SimulatedHartProfile& profile, Act act,
                            const frame::ParentChannel::Options& options) {
        if (act != Act::Upload)
            return session.connect(profile, options);
        session.device = std::make_shared<frame::SimulatedHartDevice>(profile);
        session.channel = session.frame->SetDeviceCommunication(kTag, session.device, options);
    };
    int n = 0;
    for (const auto& each : pages) {
        frame::SimulatedHartProfile profile;
        if (each.wireless)
            profile.deviceProfile = frame::SimulatedHartProfile::kFirstWirelessProfile;
        // A page that reads cyclically sends its command again as soon as the device answered it:
        // on a wire that takes no time the settle would hold sixty thousand rounds. On HART's
        // timing they come at a real wire's pace, a few a second.
        frame::ParentChannel::Options options;
        if (each.cyclic)
            options.wireDelay = frame::WireDelay::hart();
        // The action that went well: its commands and its words.
        std::vector<int> read;
        std::string wellWords;
        // Runs the action from its start; answers its page (none for the download) and where the
        // channel's record of it begins.
        const auto run = [&](PageSession& session) -> std::pair<std::shared_ptr<PageBase>, std::uint64_t> {
            std::uint64_t from = session.channel->recorded();
            std::shared_ptr<PageBase> page;
            switch (each.act) {
            case Act::OpeningRead:
                page = session.open<PageBase>(each.progId);
                testenv::loop().sleep(kSettleMs);
                break;
            case Act::CompareRead:
                page = session.open<PageBase>(each.progId);
                testenv::loop().sleep(1000);
                from = session.channel->recorded();
                if (page) {
                    EXPECT_TRUE(ui::UserInput::click(*page->buttonBar()->button(Button::Read)));
                }
                testenv::loop().sleep(kSettleMs);
                break;
            case Act::Upload:
                EXPECT_TRUE(session.frame->UploadDataSet(kTag).has_value());
                page = session.open<PageBase>(each.progId);
                testenv::loop().sleep(1000);
                break;
            case Act::Download:
                from = session.channel->recorded();
                EXPECT_TRUE(session.frame->DownloadDataSet(kTag).has_value());
                break;
            case Act::Apply: {
                const auto form = session.open<ParaControl>(each.progId);
                page = form;
                testenv::loop().sleep(1000);
                from = session.channel->recorded();
                if (!form)
                    break;
                const std::pair<std::shared_ptr<ui::TextBox>, const char*> boxes[] = {
                    {form->conControl->txtMessage, "NEWMSG"},
                    {form->conControl->txtDamping, "1.5"},
                    {form->conControl->txtUpperRange, "90"}};
                for (const auto& [box, text] : boxes) {
                    box->setText("");
                    EXPECT_TRUE(ui::UserInput::type(*box, text));
                    EXPECT_TRUE(ui::UserInput::focus(*form->conControl->txtTag));
                }
                EXPECT_TRUE(ui::UserInput::click(*form->buttonBar()->button(Button::Apply)));
                testenv::loop().sleep(kSettleMs);
                break;
            }
            }
            return {page, from};
        };
        const auto wordsOf = [&](PageSession& session, const std::shared_ptr<PageBase>& page) {
            if (!page)
                return session.out.str();
            return page->buttonBar()->statusText() + "|" + ui::ControlTreeText(*page);
        };
        {
            const auto locks = std::make_shared<plinth::DataSetLockTable>();
            PageSession session{testenv::folder().path() / ("reading" + std::to_string(++n)), "Ann", kPlanningEngineer,
                                locks};
            connect(session, profile, each.act, options);
            if (each.act == Act::Download)
                enter(session);
            const auto [page, from] = run(session);
            ASSERT_TRUE(page || each.act == Act::Download) << each.function << session.out.str();
            const auto sent = commandsSince(session, from);
            // The faults of a page that reads cyclically go on the commands its rounds repeat.
            for (const int command : sent)
                if (std::find(read.begin(), read.end(), command) == read.end() &&
                    (!each.cyclic || std::count(sent.begin(), sent.end(), command) > 1))
                    read.push_back(command);
            wellWords = wordsOf(session, page);
            if (*each.goodWords) {
                EXPECT_NE(wellWords.find(each.goodWords), std::string::npos) << each.function << ": " << wellWords;
            }
        }
        ASSERT_FALSE(read.empty()) << each.function;
        // The positions: the action's first command and its last before the flag's reset, or the
        // last one whose values the page shows.
        const auto lastBrought = std::find_if(read.rbegin(), read.rend(), [&](int command) {
            return each.lastShown ? command == each.lastShown : command != kFlagReset;
        });
        ASSERT_NE(lastBrought, read.rend()) << each.function;
        std::vector<std::pair<const char*, int>> places = {{"first", read.front()}};
        if (*lastBrought != read.front())
            places.push_back({"last", *lastBrought});
        // The read-back: the first read after a write; the last command is then the last write.
        const auto firstWrite = std::find_if(read.begin(), read.end(), isWrite);
        const auto readBack = std::find_if(firstWrite, read.end(), [&](int command) { return !isWrite(command); });
        if (readBack != read.end()) {
            places.back() = {"last", *std::prev(readBack)};
            places.push_back({"read-back", *readBack});
        }
        const std::vector<Written>& values =
            each.act == Act::Download ? downloaded : each.act == Act::Apply ? applied : std::vector<Written>{};
        for (const Twice twice :
             {Twice::Refused, Twice::Silent, Twice::BusyThenSilent, Twice::RefusedThenShort, Twice::FirstAndLast})
            for (const auto& [where, place] : places) {
                const int hit = place;
                // The fault on the first and the last command is one row.
                if (twice == Twice::FirstAndLast && std::string(where) != "first")
                    continue;
                SCOPED_TRACE("page " + std::to_string(each.function) + ": command " + std::to_string(hit) + " (" +
                             where + ") " + nameOfTwice(twice));
                const auto locks = std::make_shared<plinth::DataSetLockTable>();
                PageSession session{testenv::folder().path() / ("reading" + std::to_string(++n)), "Ann",
                                    kPlanningEngineer, locks};
                connect(session, profile, each.act, options);
                // The close's offer to write again what the device did not take is declined: the
                // device then holds what the action left.
                const bool declined = each.act == Act::Apply;
                session.kernel()->UserMessageService()->SetResponder([declined](const plinth::UserMessage& message) {
                    if (message.buttons < 3)
                        return plinth::UserMessage::kOk;
                    return declined ? plinth::UserMessage::kNo : plinth::UserMessage::kYes;
                });
                if (each.act == Act::Download)
                    enter(session);
                auto& device = *session.device;
                const auto held = device.profile();
                const int next = device.faultRequestsOf(hit) + 1;
                switch (twice) {
                case Twice::Refused: device.addFault(frame::HartFault::responseCode(16, hit)); break;
                case Twice::Silent: device.addFault(frame::HartFault::noAnswer(hit)); break;
                case Twice::BusyThenSilent:
                    device.addFault(frame::HartFault::busy(hit, next));
                    device.addFault(frame::HartFault::noAnswer(hit));
                    break;
                case Twice::RefusedThenShort:
                    device.addFault(frame::HartFault::responseCode(16, hit, next));
                    device.profile().shortAnswers.push_back({static_cast<uint16_t>(hit), 0});
                    break;
                case Twice::FirstAndLast:
                    device.addFault(frame::HartFault::responseCode(16, read.front()));
                    device.profile().shortAnswers.push_back({static_cast<uint16_t>(read.back()), 0});
                    break;
                }
                const std::size_t toldBefore = session.out.str().size();
                const auto [page, from] = run(session);
                ASSERT_TRUE(page || each.act == Act::Download) << session.out.str();
                const std::string words = wordsOf(session, page);
                const std::string status =
                    page ? page->buttonBar()->statusText() : session.out.str().substr(toldBefore);
                EXPECT_FALSE(page && page->buttonBar()->busy());
                const bool atReadBack = std::string(where) == "read-back";
                // The compare's device column keeps what the upload read of the device; the values
                // the configuration's read-back brings are none the write changed.
                if (page && each.act != Act::CompareRead && each.act != Act::Apply) {
                    EXPECT_NE(ui::ControlTreeText(*page).find("-/-"), std::string::npos)
                        << ui::ControlTreeText(*page);
                }
                EXPECT_NE(words, wellWords) << "the read failed: " << words;
                // Its words say it failed: never "Ok" nor the good end's words.
                EXPECT_NE(status.rfind("Ok", 0), 0u) << status;
                // A write that took every value is told as written, the failed read-back beside it.
                if (*each.goodWords) {
                    EXPECT_EQ(status.find(each.goodWords) != std::string::npos, atReadBack) << status;
                }
                // A read-back after every write took nothing back: the action's good end is its end.
                if (*each.failedWords && !atReadBack) {
                    EXPECT_NE(status.find(each.failedWords), std::string::npos) << status;
                }
                // The page or the frame names what the device did: its silence, or its refusal (of
                // the identity request: no identity, T1637).
                const std::string told = com::LCase(words + session.out.str().substr(toldBefore));
                const bool silence = twice == Twice::Silent || twice == Twice::BusyThenSilent;
                const bool identityRefused = each.act == Act::Upload && !silence && (twice == Twice::FirstAndLast ? read.front() : hit) == 0;
                EXPECT_NE(told.find(silence ? "no response from device" : identityRefused ? "t1637" : "access restricted"),
                          std::string::npos)
                    << told;
                // After the fault no write goes out: a read sends none, a download nothing after the
                // command the device failed but its repetitions.
                const int failedCommand = twice == Twice::FirstAndLast ? read.front() : hit;
                // The configuration's write goes on after a refusal.
                const bool stops = each.act != Act::Apply || silence;
                const auto sent = commandsSince(session, from);
                const auto failedAt = std::find(sent.begin(), sent.end(), failedCommand);
                const bool writes = each.act == Act::Download || each.act == Act::Apply;
                for (auto command = writes ? failedAt : sent.begin(); stops && command != sent.end(); ++command)
                    if (!writes || *command != failedCommand) {
                        EXPECT_FALSE(isWrite(*command)) << "sent " << *command;
                    }
                if (page) {
                    EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
                    testenv::loop().sleep(1000);
                }
                const auto& now = device.profile();
                // The values reach the device in the order they are sent, up to a fault that stops
                // the write, or all but the refused one; an answer cut short comes from a device
                // that took the write.
                const auto position = [&](int command) { return std::find(read.begin(), read.end(), command); };
                const auto written = [&](const Written& value) {
                    if (twice == Twice::FirstAndLast && value.command == read.back())
                        return true;
                    if (stops)
                        return position(value.command) < position(failedCommand);
                    return value.command != failedCommand;
                };
                const auto entered = [&](const char* name) {
                    return std::any_of(values.begin(), values.end(), [&](const Written& value) { return name == std::string(value.name); });
                };
                for (const auto& value : values)
                    EXPECT_EQ(holds(now, value), written(value)) << value.name;
                if (!entered("MESSAGE")) {
                    EXPECT_EQ(now.message, held.message);
                }
                if (!entered("TAG")) {
                    EXPECT_EQ(now.tag, held.tag);
                }
                if (!entered("DAMP_VALUE")) {
                    EXPECT_EQ(now.damping, held.damping);
                }
                if (!entered("UPPER_RANGE_VALUE")) {
                    EXPECT_EQ(now.upperRange, held.upperRange);
                }
                EXPECT_EQ(now.lowerRange, held.lowerRange);
                EXPECT_FALSE(device.loopCurrentFixed());
                // Each entered value the device did not take is named.
                for (const auto& value : values)
                    if (!holds(now, value)) {
                        EXPECT_NE(status.find(std::string(value.name) + " ("), std::string::npos)
                            << value.name << " not named: " << status;
                    }
            }
    }
}

} // namespace pageanswers
} // namespace PandevControls::testing
