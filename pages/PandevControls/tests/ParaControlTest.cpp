// The online parameterization page in front of the simulated device: the device write on Apply
// and its end, the device commands and their questions, the lock held by another client, and
// the layout by HART revision.
#include "PageSession.h"
#include "TypedBoxes.h"

#include "PandevControls/CmdControl/CmdControl.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/ComboBox.h"
#include "ui/DatePicker.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Button = ui::ButtonControl::Button;

constexpr long kPlanningEngineer = 4;

int commandOf(const frame::ParentChannel::Record& record) {
    const auto frame = frame::HartFrame::read(record.wire, frame::HartFrame::kMasterToDevice);
    return frame ? frame->command : -1;
}

class ParaControlTest : public PageTest {
protected:
    static void settle() { testenv::loop().sleep(1000); }
    std::shared_ptr<ParaControl> open(PageSession& session) { return session.open<ParaControl>(ParaControl::kProgId); }
    static bool enabled(const ParaControl& page, Button which) { return page.buttonBar()->button(which)->enabled(); }
    static void press(const ParaControl& page, Button which) {
        ASSERT_TRUE(ui::UserInput::click(*page.buttonBar()->button(which)));
    }
    // The commands that reached the device from the record's entry on.
    static std::vector<int> commandsSince(const PageSession& session, size_t first) {
        std::vector<int> commands;
        const auto& record = session.channel->record();
        for (size_t i = first; i < record.size(); ++i)
            if (!record[i].isAnswer && record[i].kind == frame::ParentChannel::Request::Transaction)
                commands.push_back(commandOf(record[i]));
        return commands;
    }
    // Answers every question with the answer and keeps the questions' texts.
    void answer(long reply) {
        engineer.kernel()->UserMessageService()->SetResponder([this, reply](const plinth::UserMessage& message) {
            questions.push_back(message.text);
            return reply;
        });
    }
    static bool editable(const ParaControl& page) {
        return enabled(page, Button::Apply) && enabled(page, Button::OK) && !page.conControl->txtTag->locked() &&
               page.cmdControl->cmdApplyReset->enabled() && page.cmdControl->cmdApplyLowerLimit->enabled();
    }
    static bool readOnly(const ParaControl& page) {
        return !enabled(page, Button::Apply) && !enabled(page, Button::OK) && page.conControl->txtTag->locked() &&
               !page.cmdControl->cmdApplyReset->enabled() && !page.cmdControl->cmdApplyEEPROM->enabled();
    }

    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession engineer{project, "Ann", kPlanningEngineer, locks};
    std::vector<std::string> questions;
};

// The values reach the data set only once the device took them; with nothing changed Apply sends
// nothing and OK still closes.
TEST_F(ParaControlTest, ApplyWritesTheChangedValuesAndStoresThemWhenTheDeviceTookThem) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    ASSERT_TRUE(editable(*page));
    EXPECT_EQ(page->SSTab1->tab(), 1);
    EXPECT_TRUE(page->buttonBar()->button(Button::Upload)->visible());
    settle();
    size_t before = engineer.channel->record().size();
    page->conControl->txtMessage->setText("NEW MESSAGE");
    press(*page, Button::Apply);
    EXPECT_TRUE(readOnly(*page));
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_NE(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE")
        << "not before the device took it";
    settle();
    EXPECT_EQ(commandsSince(engineer, before), (std::vector<int>{17, 38}));
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1613") << "the success is the last word";
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(editable(*page));

    before = engineer.channel->record().size();
    press(*page, Button::Apply);
    press(*page, Button::OK);
    settle();
    EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{});
    EXPECT_FALSE(engineer.frame->Page(engineer.invokeId)) << "OK closes";
}

// Boxes the user typed into and did not apply are the user's: the frame's own editor changing
// another value (GetParameters, SetParameters) refreshes the page, which leaves the typed boxes as
// typed and marked; Apply then writes what was typed into the device.
TEST_F(ParaControlTest, TypedBoxesSurviveTheFramesOwnSetParametersUntilApplied) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    settle();
    auto& form = *page->conControl;
    for (const auto& [box, typed] : {std::pair{form.txtMessage, "TYPED_B"}, std::pair{form.txtDamping, "3.5"}}) {
        box->setText("");
        ASSERT_TRUE(ui::UserInput::type(*box, typed));
    }
    ASSERT_TRUE(engineer.frame->SetParameterText(kTag, "DESCRIPTOR", "FRAME DESC")) << engineer.out.str();
    EXPECT_EQ(form.txtDescriptor->text(), "FRAME DESC") << "an untyped box shows the data set";
    // The message was left (marked as the focus left it); the damping still has the focus.
    EXPECT_EQ(form.txtMessage->text(), "TYPED_B");
    EXPECT_TRUE(HasChangeMark(*form.txtMessage));
    EXPECT_EQ(form.txtDamping->text(), "3.5");
    const size_t before = engineer.channel->record().size();
    press(*page, Button::Apply);
    settle();
    const auto sent = commandsSince(engineer, before);
    EXPECT_NE(std::find(sent.begin(), sent.end(), 17), sent.end()) << ::testing::PrintToString(sent);
    EXPECT_NE(std::find(sent.begin(), sent.end(), 34), sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "TYPED_B");
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("DAMP_VALUE").held()), 3.5);
}

// A box the user typed into and has not applied keeps what was typed, and its mark, when the
// frame's own editor changes that very value, also while the box still has the focus; a box that
// only holds the focus follows the data set. Apply then writes what was typed into the device,
// and once the device took it the boxes show the data set again, unmarked.
TEST_F(ParaControlTest, ATypedBoxKeepsWhatWasTypedWhenTheFrameChangesItsOwnValue) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    settle();
    auto& form = *page->conControl;
    std::vector<TypedBox> rows;
    ASSERT_NO_FATAL_FAILURE(typeAndLetTheFrameChangeThem(engineer, form, rows));

    const size_t before = engineer.channel->record().size();
    press(*page, Button::Apply);
    settle();
    const auto sent = commandsSince(engineer, before);
    for (const int command : {17, 22})
        EXPECT_NE(std::find(sent.begin(), sent.end(), command), sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 18), sent.end()) << "the descriptor was no change";
    expectTypedBoxesApplied(engineer, rows);
}

// A refused write leaves the data set as it was.
TEST_F(ParaControlTest, ARefusedWriteStoresNothing) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    page->conControl->txtMessage->setText("NEW MESSAGE");
    press(*page, Button::Apply);
    int32_t action = ParaControl::kLoadConfigId;
    bool result = false;
    engineer.parameters()->SequenceFinished.raise(action, result);
    EXPECT_NE(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE");
    EXPECT_TRUE(editable(*page));
}

// A write-protected device refuses the write: the refusal is the last word on the status line
// and the data set keeps its value, whether the DTM was still connected or connects first.
TEST_F(ParaControlTest, AWriteTheDeviceRefusesEndsWithTheRefusalAndStoresNothing) {
    frame::SimulatedHartProfile profile;
    profile.writeProtect = 1;
    engineer.connect(profile);
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    const auto kept = com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held());
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "connecting first");
        const auto manager = engineer.parameters();
        if (!connected && !manager->CurrentCommunicationReference().empty())
            manager->Disconnect(manager->CurrentCommunicationReference(), "D1", manager);
        settle();
        const size_t before = engineer.channel->record().size();
        page->conControl->txtMessage->setText("PROTECTED");
        press(*page, Button::Apply);
        settle();
        EXPECT_NE(commandsSince(engineer, before), std::vector<int>{}) << "the write went out";
        EXPECT_TRUE(page->buttonBar()->statusText().starts_with("T1614 Command 17: "))
            << page->buttonBar()->statusText();
        EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), kept);
        EXPECT_FALSE(page->buttonBar()->busy());
        EXPECT_TRUE(editable(*page));
    }
}

// The message taken, the closing flag reset (38) refused: the write is done and stored, with a note
// that the configuration changed flag stayed set, naming the refusal.
TEST_F(ParaControlTest, ARefusedFlagResetLeavesTheWriteDoneWithANote) {
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {38};
    engineer.connect(profile);
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    const size_t before = engineer.channel->record().size();
    page->conControl->txtMessage->setText("NEW MESSAGE");
    press(*page, Button::Apply);
    settle();
    EXPECT_EQ(commandsSince(engineer, before), (std::vector<int>{17, 38}));
    EXPECT_TRUE(page->buttonBar()->statusText().starts_with("T1613 T1656 Command 38: "))
        << page->buttonBar()->statusText();
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "NEW MESSAGE");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(editable(*page));
}

// A typed text its field cannot carry as written is sent in no command of the write, whether
// the DTM was still connected or connects first: the data set refuses it as it is given, the
// status says which variable and why, and the data set keeps its value.
TEST_F(ParaControlTest, ATextItsFieldCannotCarryIsNotSentAndTheStatusSaysWhichAndWhy) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    const struct {
        const char* what;
        std::shared_ptr<ui::TextBox> box;
        const char* name;
        std::string text;
        std::string status;
    } cases[] = {
        {"ASCII longer than its field", page->conControl->txtLongTag, "LONG_TAG", std::string(40, 'L'),
         "T1614 T1992 LONG_TAG: The text \"" + std::string(40, 'L') + "\" has 40 characters; its field holds 32."},
        {"packed ASCII longer than its field", page->conControl->txtDescriptor, "DESCRIPTOR", "SEVENTEEN LETTERS",
         "T1614 T1992 DESCRIPTOR: The text \"SEVENTEEN LETTERS\" has 17 characters; its field holds 16."},
        {"a character without a code", page->conControl->txtLongTag, "LONG_TAG", "\u03A9-SENSOR",
         "T1614 T1992 LONG_TAG: The character \"\u03A9\" has no place in the field's character set (ISO Latin-1)."},
        {"the euro sign, a control byte in ISO Latin-1", page->conControl->txtLongTag, "LONG_TAG", "\u20AC 100",
         "T1614 T1992 LONG_TAG: The character \"\u20AC\" has no place in the field's character set (ISO Latin-1)."},
    };
    const auto manager = engineer.parameters();
    for (const bool connected : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (connected ? ", connected" : ", connecting first"));
            if (!connected && !manager->CurrentCommunicationReference().empty())
                manager->Disconnect(manager->CurrentCommunicationReference(), "D1", manager);
            settle();
            const auto kept = com::CStr(manager->GetParameterValue(c.name).held());
            const size_t before = engineer.channel->record().size();
            const std::string shown = c.box->text();
            c.box->setText(c.text);
            press(*page, Button::Apply);
            settle();
            EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{}) << "nothing sent";
            EXPECT_EQ(page->buttonBar()->statusText(), c.status);
            EXPECT_EQ(com::CStr(manager->GetParameterValue(c.name).held()), kept);
            EXPECT_FALSE(page->buttonBar()->busy());
            EXPECT_TRUE(editable(*page));
            c.box->setText(shown);
        }
    }
}

// A close that would offer what was left unapplied: a value the data set refuses is named to the
// frame as an error, as on Apply, never offered or dropped unsaid.
TEST_F(ParaControlTest, TheClosesApplyOfARefusedValueTellsTheFrameByName) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    // Typed as a user types: into the field, then on to the next.
    ui::UserInput::focus(*page->conControl->txtLongTag);
    page->conControl->txtLongTag->setText("PUMP\u20AC3");
    ui::UserInput::focus(*page->conControl->txtTag);
    answer(6);
    const size_t before = engineer.channel->record().size();
    const size_t toldBefore = engineer.out.str().size();
    ASSERT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    settle();
    // The data set refuses the long tag as the close offers it: there is nothing to ask about.
    EXPECT_EQ(questions.size(), 0u) << "the close offers no value the data set refuses";
    EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{}) << "nothing sent";
    const std::string told = engineer.out.str().substr(toldBefore);
    EXPECT_NE(told.find("Error [" + kTag + "]: T1992 LONG_TAG: The character \"\u20AC\" has no place in the "
                        "field's character set (ISO Latin-1)."),
              std::string::npos)
        << told;
}

// The frame announced the release of the communication and closes the DTM with a message typed
// on the page: the close asks, the write it hands on cannot connect any more, and the frame is
// told it was not written before the DTM is closed.
TEST_F(ParaControlTest, AWriteTheCloseHandsOnEndsAndIsToldBeforeItsDtmGoes) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    ui::UserInput::focus(*page->conControl->txtMessage);
    page->conControl->txtMessage->setText("TYPED");
    ui::UserInput::focus(*page->conControl->txtTag);
    answer(6);
    engineer.dtm()->PrepareToReleaseCommunication();
    const size_t toldBefore = engineer.out.str().size();
    ASSERT_TRUE(engineer.frame->CloseDtm(kTag, false)) << engineer.out.str();
    ASSERT_EQ(questions.size(), 1u) << "the close asks to apply the message";
    const std::string told = engineer.out.str().substr(toldBefore);
    const auto error = told.find("Error [" + kTag + "]: ");
    EXPECT_NE(error, std::string::npos) << told;
    EXPECT_LT(error, told.find("Closed [" + kTag + "]")) << told;
}

// The upload stopped before the range and the transfer function (14 refused or cut short): a
// message typed on either configuration page is written by Apply and OK, and offered by the
// close, with nothing of what was never read demanded or sent.
TEST_F(ParaControlTest, AValueNeverReadBlocksNoTypedValueAndTheCloseOffersTheTyped) {
    enum class End { Apply, Ok, Close };
    const struct {
        const char* what;
        bool online;
        End end;
        bool shortAnswer;
    } cases[] = {
        {"105 Apply", true, End::Apply, false},  {"105 OK", true, End::Ok, false},
        {"105 close", true, End::Close, false},  {"105 Apply, 14 short", true, End::Apply, true},
        {"102 Apply", false, End::Apply, false}, {"102 close", false, End::Close, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageSession session{project / std::to_string(++n), "Ann", kPlanningEngineer, locks};
        frame::SimulatedHartProfile profile;
        if (c.shortAnswer)
            profile.shortAnswers.push_back({14, 0});
        else
            profile.scriptedFaults.push_back(frame::HartFault::responseCode(16, 14, 1));
        // The upload stops at 14.
        session.device = std::make_shared<frame::SimulatedHartDevice>(profile);
        session.channel = session.frame->SetDeviceCommunication(kTag, session.device, {});
        ASSERT_TRUE(session.channel);
        session.frame->UploadDataSet(kTag);
        questions.clear();
        session.kernel()->UserMessageService()->SetResponder([this](const plinth::UserMessage& message) {
            questions.push_back(message.text);
            return message.buttons >= 3 ? plinth::UserMessage::kYes : plinth::UserMessage::kOk;
        });
        std::shared_ptr<ConControl> form;
        std::shared_ptr<ui::ButtonControl> bar;
        if (c.online) {
            const auto page = open(session);
            ASSERT_TRUE(page) << session.out.str();
            form = page->conControl;
            bar = page->buttonBar();
        } else {
            const auto page = session.open<ConfiControl>(ConfiControl::kProgId);
            ASSERT_TRUE(page) << session.out.str();
            form = page->conControl;
            bar = page->buttonBar();
        }
        settle();
        ASSERT_EQ(form->cmbTransferFunction->text(), "-/-");
        const size_t before = session.channel->record().size();
        ui::UserInput::focus(*form->txtMessage);
        form->txtMessage->setText("NEWMSG");
        ui::UserInput::focus(*form->txtTag);
        if (c.end == End::Close) {
            ASSERT_TRUE(session.frame->ClosePage(session.invokeId));
        } else {
            ASSERT_TRUE(ui::UserInput::click(*bar->button(c.end == End::Ok ? Button::OK : Button::Apply)));
        }
        settle();
        EXPECT_EQ(questions.size(), c.end == End::Close ? 1u : 0u) << ::testing::PrintToString(questions);
        EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("MESSAGE").held()), "NEWMSG");
        const auto sent = commandsSince(session, before);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 47), 0) << ::testing::PrintToString(sent);
        if (c.online) {
            EXPECT_EQ(std::count(sent.begin(), sent.end(), 17), 1) << ::testing::PrintToString(sent);
            EXPECT_TRUE(session.device->profile().message.starts_with("NEWMSG"));
        }
        EXPECT_EQ(com::CLng(session.parameters()->GetParameterValue("XFER_FNCT_CODE").held()), -1);
    }
}

// The data set's damping changed under the open form, whose box still shows the old one: the
// close offers and writes only the message the user typed, never the stale damping.
TEST_F(ParaControlTest, TheCloseOffersOnlyWhatWasTypedWhileAnotherFieldIsStale) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    ui::UserInput::focus(*page->conControl->txtMessage);
    page->conControl->txtMessage->setText("TYPED");
    ui::UserInput::focus(*page->conControl->txtTag);
    const std::string shownDamping = page->conControl->txtDamping->text();
    engineer.set("DAMP_VALUE", 3.5);
    // A box left behind by the data set, untouched by the user.
    page->conControl->txtDamping->setText(shownDamping);
    answer(6);
    const size_t before = engineer.channel->record().size();
    ASSERT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    settle();
    ASSERT_EQ(questions.size(), 1u);
    const auto sent = commandsSince(engineer, before);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 17), 1) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 34), 0) << ::testing::PrintToString(sent);
}

// A clock date HART cannot carry is refused as it is entered: nothing is sent, the user reads
// why, and the data set keeps the date it held.
TEST_F(ParaControlTest, AClockDateHartCannotCarryIsRefusedBeforeAnythingIsSent) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    const auto manager = engineer.parameters();
    const auto kept = com::CDate(manager->GetParameterValue("CURRENT_DATE").held()).value();
    const size_t before = engineer.channel->record().size();
    page->conControl->DTPRealDate->setValue(com::Date::fromParts(2156, 1, 1));
    press(*page, Button::Apply);
    settle();
    EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{}) << "nothing sent";
    EXPECT_NE(engineer.out.str().find("T1992 CURRENT_DATE: The date 2156-01-01 lies outside the years 1900 to 2155 "
                                      "that a HART date holds."),
              std::string::npos)
        << engineer.out.str();
    EXPECT_NE(page->buttonBar()->statusText(), "T1613");
    EXPECT_EQ(com::CDate(manager->GetParameterValue("CURRENT_DATE").held()).value(), kept);
    EXPECT_TRUE(editable(*page));
}

// Values as the device holds them (the largest single, NaN) block no write the user makes of
// another field and go back bit for bit; the largest single typed is written as itself.
TEST_F(ParaControlTest, SpecialValuesLeftAloneBlockNothingAndTheLargestSingleIsWrittenAsItself) {
    frame::SimulatedHartProfile profile;
    profile.damping = std::numeric_limits<float>::max();
    profile.upperRange = std::numeric_limits<float>::quiet_NaN();
    profile.upperSensorLimit = std::numeric_limits<float>::infinity();
    engineer.connect(profile);
    std::vector<std::string> shownMessages;
    engineer.kernel()->UserMessageService()->SetResponder([&](const plinth::UserMessage& message) {
        shownMessages.push_back(message.text);
        return plinth::UserMessage::kOk;
    });
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    size_t before = engineer.channel->record().size();
    page->conControl->txtMessage->setText("OTHER FIELD");
    press(*page, Button::Apply);
    settle();
    EXPECT_EQ(shownMessages, std::vector<std::string>{}) << "no float-range message";
    EXPECT_EQ(commandsSince(engineer, before), (std::vector<int>{17, 38}));
    EXPECT_EQ(engineer.device->profile().message, "OTHER FIELD");
    EXPECT_EQ(std::bit_cast<uint32_t>(engineer.device->profile().damping), 0x7F7FFFFFu);
    EXPECT_TRUE(std::isnan(engineer.device->profile().upperRange));

    page->conControl->txtDamping->setText("2.5");
    press(*page, Button::Apply);
    settle();
    ASSERT_EQ(engineer.device->profile().damping, 2.5F);
    before = engineer.channel->record().size();
    page->conControl->txtDamping->setText("3.4028235e38");
    press(*page, Button::Apply);
    settle();
    EXPECT_EQ(shownMessages, std::vector<std::string>{}) << "the largest single fits a single";
    EXPECT_EQ(page->buttonBar()->statusText().find("T1992"), std::string::npos) << page->buttonBar()->statusText();
    const auto sent = commandsSince(engineer, before);
    ASSERT_FALSE(sent.empty()) << "the largest single is sent";
    EXPECT_EQ(sent.front(), 34);
    EXPECT_EQ(std::bit_cast<uint32_t>(engineer.device->profile().damping), 0x7F7FFFFFu);
}

// A device value the page's list cannot show as a table entry (a code the table lacks, a text
// several codes share) is shown as its number or on its own line, selecting no other option; an
// Apply of another field sends only that field, and the device and the data set keep the value.
TEST_F(ParaControlTest, ACodeItsListCannotShowIsKeptWhenAnotherFieldIsApplied) {
    using Profile = frame::SimulatedHartProfile;
    const struct {
        const char* what;
        const char* name;
        std::function<void(Profile&)> hold;
        std::function<std::shared_ptr<ui::ComboBox>(const ParaControl&)> list;
        std::string shown;
    } cases[] = {
        {"a transfer function the table lacks (7)", "XFER_FNCT_CODE", [](Profile& p) { p.transferFunction = 7; },
         [](const ParaControl& page) { return page.conControl->cmbTransferFunction; }, "7"},
        {"a transfer function the table lacks (99)", "XFER_FNCT_CODE", [](Profile& p) { p.transferFunction = 99; },
         [](const ParaControl& page) { return page.conControl->cmbTransferFunction; }, "99"},
        {"a transfer function the table lacks (128)", "XFER_FNCT_CODE", [](Profile& p) { p.transferFunction = 128; },
         [](const ParaControl& page) { return page.conControl->cmbTransferFunction; }, "128"},
        {"a transfer function whose text others share (211)", "XFER_FNCT_CODE",
         [](Profile& p) { p.transferFunction = 211; },
         [](const ParaControl& page) { return page.conControl->cmbTransferFunction; },
         "Enumeration may be used for manufacturer specific definitions"},
        {"a device's own transfer function (245), its table's text shared", "XFER_FNCT_CODE",
         [](Profile& p) { p.transferFunction = 245; },
         [](const ParaControl& page) { return page.conControl->cmbTransferFunction; },
         "Enumeration may be used for manufacturer specific definitions"},
        {"a range unit the table lacks (200)", "PV_RANGE_UNITS_CODE", [](Profile& p) { p.rangeUnits = 200; },
         [](const ParaControl& page) { return page.conControl->cmbRangeUnit; }, "200"},
        {"a range unit whose text another shares (150, \"%\")", "PV_RANGE_UNITS_CODE",
         [](Profile& p) { p.rangeUnits = 150; }, [](const ParaControl& page) { return page.conControl->cmbRangeUnit; },
         "%"},
        {"a PV unit the table lacks (200)", "PV_UNITS", [](Profile& p) { p.variables[0].units = 200; },
         [](const ParaControl& page) { return page.conControl->cmbPVUnit; }, "200"},
        {"an SI-units code the table lacks (7)", "SI_UNITS", [](Profile& p) { p.siUnitsOnly = 7; },
         [](const ParaControl& page) { return page.conControl->CmbSIUnits; }, "7"},
        {"a country code that names no country (ZZ)", "COUNTRY_CODE", [](Profile& p) { p.countryCode = "ZZ"; },
         [](const ParaControl& page) { return page.conControl->CmbCountryCode; }, "9090"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageSession session{project / std::to_string(++run), "Ann", kPlanningEngineer,
                            std::make_shared<plinth::DataSetLockTable>()};
        Profile profile;
        c.hold(profile);
        session.connect(profile);
        const auto page = open(session);
        ASSERT_TRUE(page) << session.out.str();
        settle();
        const Profile held = session.device->profile();
        const std::string stored = com::CStr(session.parameters()->GetParameterValue(c.name).held());
        EXPECT_EQ(c.list(*page)->text(), c.shown);
        const size_t before = session.channel->record().size();
        page->conControl->txtMessage->setText("OTHER FIELD");
        press(*page, Button::Apply);
        settle();
        EXPECT_EQ(commandsSince(session, before), (std::vector<int>{17, 38})) << "only the message goes out";
        EXPECT_EQ(page->buttonBar()->statusText(), "T1613");
        EXPECT_EQ(session.device->profile().message, "OTHER FIELD");
        EXPECT_EQ(session.device->profile().transferFunction, held.transferFunction);
        EXPECT_EQ(session.device->profile().rangeUnits, held.rangeUnits);
        EXPECT_EQ(session.device->profile().variables[0].units, held.variables[0].units);
        EXPECT_EQ(session.device->profile().siUnitsOnly, held.siUnitsOnly);
        EXPECT_EQ(session.device->profile().countryCode, held.countryCode);
        EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue(c.name).held()), stored);
        EXPECT_EQ(c.list(*page)->text(), c.shown);
    }
}

// A value no command of the device's revision writes (the long tag of a HART 5 device) is
// refused by name and keeps back only itself: typed alone nothing is sent; a message typed beside
// it is written. The data set keeps the long tag it held.
TEST_F(ParaControlTest, AValueNoCommandOfTheDevicesRevisionWritesIsRefusedByName) {
    frame::SimulatedHartProfile profile;
    profile.revision = 5;
    engineer.connect(profile);
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    settle();
    const auto manager = engineer.parameters();
    const struct {
        const char* message;
        std::vector<int> sent;
        std::string status;
    } cases[] = {
        {nullptr, {},
         "T1614 T1991 command 22: LONG_TAG: The value was entered, but the device does not take the only command "
         "that writes it."},
        {"OTHER FIELD", {17, 38},
         "The configuration was written only in part. Written: MESSAGE. Not written: LONG_TAG (command 22 was left out: the device's HART revision lacks "
         "it)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? "beside a message" : "alone");
        const std::string kept = com::CStr(manager->GetParameterValue("LONG_TAG").held());
        const std::string message = com::CStr(manager->GetParameterValue("MESSAGE").held());
        const size_t before = engineer.channel->record().size();
        page->conControl->txtLongTag->setText("NEWLT");
        if (c.message)
            page->conControl->txtMessage->setText(c.message);
        press(*page, Button::Apply);
        settle();
        EXPECT_EQ(commandsSince(engineer, before), c.sent);
        EXPECT_EQ(page->buttonBar()->statusText(), c.status);
        EXPECT_EQ(com::CStr(manager->GetParameterValue("LONG_TAG").held()), kept);
        EXPECT_EQ(com::CStr(manager->GetParameterValue("MESSAGE").held()), c.message ? c.message : message);
        EXPECT_TRUE(editable(*page));
    }
}

TEST_F(ParaControlTest, TheLowerLimitIsAskedForThenSentAsARangeCommandAndAReadBack) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    page->SSTab1->setTab(0);
    answer(plinth::UserMessage::kNo);
    size_t before = engineer.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->cmdControl->cmdApplyLowerLimit));
    settle();
    EXPECT_EQ(questions, std::vector<std::string>{"T1301"});
    EXPECT_EQ(engineer.channel->record().size(), before);
    EXPECT_TRUE(editable(*page));

    answer(plinth::UserMessage::kYes);
    ASSERT_TRUE(ui::UserInput::click(*page->cmdControl->cmdApplyLowerLimit));
    EXPECT_TRUE(readOnly(*page));
    EXPECT_TRUE(page->buttonBar()->busy());
    settle();
    EXPECT_EQ(commandsSince(engineer, before), (std::vector<int>{37, 15}));
    EXPECT_EQ(page->buttonBar()->statusText(), "OK");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(editable(*page));

    // Squawk asks nothing and leaves editing as it is.
    before = engineer.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdSquawk));
    EXPECT_TRUE(editable(*page));
    settle();
    EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{72});
    EXPECT_EQ(questions.size(), 2u);
}

// A PV unit picked goes before the range typed beside it (the device moves its range units with
// the PV units: a range sent first would end in the old units), and what 44 moved comes back into
// the data set: the range units with the range's own answer, else by 15, the sensor limits' units
// by 14.
TEST_F(ParaControlTest, APvUnitGoesBeforeTheRangeAndWhatItMovedIsReadBack) {
    frame::SimulatedHartProfile profile;
    profile.sensorUnitsFollowPv = true;
    engineer.connect(profile);
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    settle();
    auto& form = *page->conControl;
    const struct {
        const char* name;
        const char* upper;
        std::vector<int> sent;
    } cases[] = {{"the PV unit alone", nullptr, {44, 14, 15, 38}}, {"the PV unit and the range", "80", {44, 35, 14, 38}}};
    int32_t step = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui::UserInput::focus(*form.cmbPVUnit));
        form.cmbPVUnit->setListIndex(form.cmbPVUnit->listIndex() + step++);
        if (c.upper) {
            ASSERT_TRUE(ui::UserInput::focus(*form.txtUpperRange));
            form.txtUpperRange->setText(c.upper);
        }
        ASSERT_TRUE(ui::UserInput::focus(*form.txtMessage));
        const auto value = [&](const char* name) { return com::CLng(engineer.parameters()->GetParameterValue(name).held()); };
        // A range typed is in the range units the page shows; without one the device's range
        // units follow its PV units.
        const long rangeShown = value("PV_RANGE_UNITS_CODE");
        const size_t before = engineer.channel->record().size();
        press(*page, Button::Apply);
        settle();
        EXPECT_EQ(commandsSince(engineer, before), c.sent);
        EXPECT_EQ(page->buttonBar()->statusText(), "T1613");
        const auto& held = engineer.device->profile();
        EXPECT_EQ(held.rangeUnits, c.upper ? rangeShown : held.variables.at(0).units);
        EXPECT_EQ(value("PV_UNITS"), held.variables.at(0).units);
        EXPECT_EQ(value("PV_RANGE_UNITS_CODE"), held.rangeUnits);
        EXPECT_EQ(value("SENSOR_LIMITS_UNITS"), held.sensorUnits);
        if (c.upper) {
            EXPECT_EQ(held.upperRange, 80.0F);
        }
    }
}

// A squawk ends with the device's last answer: taken on the retry after a busy answer it is "OK",
// refused on every try it stays the refusal.
TEST_F(ParaControlTest, ASquawkEndsWithTheDevicesLastAnswer) {
    const struct {
        const char* what;
        frame::HartFault fault;
        bool ok;
    } cases[] = {
        {"busy once", frame::HartFault::busy(72, 1), true},
        {"refused", frame::HartFault::responseCode(16, 72), false},
    };
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    page->SSTab1->setTab(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engineer.device->clearFaults();
        engineer.device->addFault(c.fault);
        page->buttonBar()->StatusText("");
        ASSERT_TRUE(ui::UserInput::click(*page->CmdSquawk));
        settle();
        settle();
        const std::string status = page->buttonBar()->statusText();
        EXPECT_EQ(status == "OK", c.ok) << status;
        EXPECT_FALSE(status.empty());
    }
}

// The read-back's success alone does not report the pair as done; the range command's end alone
// changes nothing.
TEST_F(ParaControlTest, APairShowsOkOnlyWhenBothCommandsSucceeded) {
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    const auto finish = [&](int32_t id, bool result) {
        engineer.parameters()->UserDefinedCommandFinished.raise(id, result);
    };
    page->buttonBar()->Busy(true);
    finish(ParaControl::kRangeCommandId, false);
    EXPECT_TRUE(page->buttonBar()->busy());
    finish(ParaControl::kLastCommandId, true);
    EXPECT_NE(page->buttonBar()->statusText(), "OK");
    EXPECT_FALSE(page->buttonBar()->busy());
    finish(ParaControl::kRangeCommandId, true);
    finish(ParaControl::kLastCommandId, true);
    EXPECT_EQ(page->buttonBar()->statusText(), "OK");
}

TEST_F(ParaControlTest, TheEepromTabFollowsTheFlagsAndARestoreSendsCode1) {
    engineer.connect({});
    struct Case {
        int flags;
        const char* label;
    };
    for (const Case c : {Case{0, "T1149"}, Case{1, "T1149"}, Case{2, "T1138"}, Case{3, "T1138"}}) {
        engineer.set("FLAGS", com::Variant(static_cast<int16_t>(c.flags)));
        const auto page = open(engineer);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->cmdControl->Label6->caption(), c.label) << c.flags;
        ASSERT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    }
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    settle();
    std::vector<bool> burns;
    const auto connection = page->cmdControl->BurnEEPROM.connect([&](bool& burn) { burns.push_back(burn); });
    answer(plinth::UserMessage::kYes);
    page->SSTab1->setTab(0);
    page->cmdControl->optShadowRAM->setValue(true);
    const size_t before = engineer.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->cmdControl->cmdApplyEEPROM));
    settle();
    EXPECT_EQ(burns, std::vector<bool>{false});
    EXPECT_EQ(questions, std::vector<std::string>{"T1309"});
    EXPECT_EQ(commandsSince(engineer, before), std::vector<int>{39});
    EXPECT_EQ(page->buttonBar()->statusText(), "OK");
}

// Opened while another client holds the data set: read-only with the lock text, and going
// offline does not open it: a value applied then would overwrite the data set the other client
// holds and edits.
TEST_F(ParaControlTest, AnotherClientsLockKeepsThePageReadOnly) {
    PageSession user2{project, "user2", kPlanningEngineer, locks};
    ASSERT_TRUE(user2.open<ParaControl>(ParaControl::kProgId));
    const auto page = open(engineer);
    ASSERT_TRUE(page) << engineer.out.str();
    EXPECT_TRUE(readOnly(*page));
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311user2");
    bool online = false;
    engineer.parameters()->GoingOnline.raise(online);
    EXPECT_TRUE(readOnly(*page));
    auto& message = *page->conControl->txtMessage;
    ui::UserInput::click(message);
    ui::UserInput::type(message, "MINE");
    ui::UserInput::click(*page->buttonBar()->button(Button::Apply));
    settle();
    EXPECT_NE(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()).rfind("MINE", 0), 0u);
}

TEST_F(ParaControlTest, AHart6DeviceHasNoSquawkAndTheBarBelowTheForm) {
    frame::SimulatedHartProfile profile;
    profile.revision = 6;
    engineer.connect(profile);
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->FrHART7Features->visible());
    EXPECT_EQ(page->buttonBar()->top(), page->conControl->height() + 400);
    EXPECT_EQ(page->buttonBar()->height(), 945);
}

TEST_F(ParaControlTest, EventsAfterTheReleaseBeganChangeNothing) {
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    const auto kernel = engineer.kernel();
    ASSERT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
    kernel->LockDataSet.raise("user2");
    EXPECT_EQ(page->buttonBar()->statusText(), "");
}

} // namespace
} // namespace PandevControls::testing
