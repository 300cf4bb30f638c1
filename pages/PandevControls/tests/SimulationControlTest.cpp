// The loop test and trim page on a simulated device: the opening read, fixing the current and
// leaving fixed mode, the field rules, who may drive the current, the trim sequences, and the way
// out of a page closed while the current is fixed.
#include "PageSession.h"

#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/SimulationControl/SimulationControl.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/HartFrame.h"
#include "frame/channel/WireDelay.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "plinth/UserMessageSink.h"
#include "ui/Colors.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Button = ui::ButtonControl::Button;
using plinth::UserMessage;

// User levels passed as the third argument of PageSession. The access test expects level 3 alone
// to be offered Apply on this page, so a test that has to drive the loop opens its session with
// kMaintenance.
constexpr long kObserver = 1;
constexpr long kOperator = 2;
constexpr long kMaintenance = 3;

// The trim question's text with both marks twice, so that a replacement of the first alone shows.
bool useTrimQuestionWithMarks(const fs::path& install) {
    // Patches the installed text file in place, so it has to run before a session loads its texts.
    // It returns a bool only so that a member initializer can call it. Should the text be missing,
    // find gives npos and replace throws std::out_of_range, which stops the fixture at once rather
    // than letting it run on unpatched texts.
    const fs::path file = install / "bin" / "PandevResources" / "9.xml";
    std::string texts = os::readFile(file);
    const std::string plain = ">T1516<";
    texts.replace(texts.find(plain), plain.size(), ">%1 mA / %2 mA / %1 / %2<");
    os::writeFile(file, texts);
    return true;
}

// Holds one ready session, the messages the page put to its user and the reply they get. A test
// that needs another device profile, level or folder builds its own PageSession and hands it to
// the same helpers; such sessions share the lock table, so a page left open in one can keep the
// lock from the next.
class SimulationControlTest : public PageTest {
protected:
    // Connects if asked, notes where the channel record stands, installs the responder and opens
    // the page last, so that even a message raised during the opening is recorded. Pass connect =
    // false when the test has already connected, with a profile of its own or with values set in
    // between, because a second connect here would use the default profile.
    std::shared_ptr<SimulationControl> open(PageSession& on, bool connect = true) {
        if (connect)
            on.connect({});
        // The mark is taken after the connect and before the page exists, so sent() without an
        // argument starts with the page's own first command. Other sessions leave it alone, since
        // sent() reads the fixture session's channel.
        if (&on == &session)
            opened = session.channel->record().size();
        // Each message is recorded, but only a Question gets the test's answer; anything else is
        // acknowledged with kOk. The lambda reads answer when it is asked, so a test may change
        // the reply between two steps without installing a new responder.
        on.kernel()->UserMessageService()->SetResponder([this](const UserMessage& message) {
            questions.push_back(message.text);
            return message.kind == UserMessage::Kind::Question ? answer : UserMessage::kOk;
        });
        return on.open<SimulationControl>(SimulationControl::kProgId);
    }
    // Requests are answered while the test loop runs, so a check placed before this call sees the
    // page with its command still out, and one placed after it sees the outcome. Two seconds cover
    // the sequences used here; the failing opening reads further down wait a minute instead.
    static void settle() { testenv::loop().sleep(2000); }
    static bool enabled(const SimulationControl& page, Button which) {
        return page.buttonBar()->button(which)->enabled();
    }
    static void press(const SimulationControl& page, Button which) {
        ASSERT_TRUE(ui::UserInput::click(*page.buttonBar()->button(which)));
    }
    // Empties the box by program, then sends the text as user input, so the field's rules meet
    // each key and not just the finished text. A failed ASSERT ends this helper alone and the
    // calling test goes on, so look for the first failure reported.
    static void retype(ui::TextBox& box, const std::string& text) {
        box.setText("");
        ASSERT_TRUE(ui::UserInput::type(box, text));
    }
    // Opens the user's page, lets it read, and fixes the loop at the current by an Apply the device
    // takes.
    void openFixedAt(PageSession& user, std::shared_ptr<SimulationControl>& page, const std::string& current) {
        // The page comes back through a reference because a function that uses ASSERT must return
        // void. Callers wrap it in ASSERT_NO_FATAL_FAILURE, as otherwise they would go on with a
        // null page. The answer must be kOk when this runs, for the Apply asks before it sends its
        // 40.
        page = open(user);
        ASSERT_TRUE(page) << user.out.str();
        settle();
        ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
        retype(*page->txtPVCurrent, current);
        press(*page, Button::Apply);
        settle();
        ASSERT_TRUE(user.device->loopCurrentFixed());
    }
    // The commands that reached the device from the record's position on (the page's opening by
    // default), with the value of a 40, 45 or 46: "2", "40(12)".
    std::vector<std::string> sent(std::optional<size_t> start = std::nullopt) const {
        // Walks the record from the mark and keeps requests alone. Answers, bytes that do not read
        // as a master's frame, and command 0, with which HART identifies a device, are left out,
        // so an expected list holds just the page's own commands in the order they went out.
        const size_t from = start.value_or(opened);
        std::vector<std::string> commands;
        const auto& record = session.channel->record();
        for (size_t i = from; i < record.size(); ++i) {
            if (record[i].isAnswer)
                continue;
            const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            if (!frame || frame->command == 0)
                continue;
            std::string line = std::to_string(frame->command);
            // The value is the float in the first four data bytes. A frame with less data is
            // listed by its bare number, so an expected "45(4.1)" also proves that the request
            // carried a value.
            if ((frame->command == 40 || frame->command >= 45) && frame->data.size() >= 4)
                line += "(" + com::CStr(com::Variant(frame::HartEncoding::floatAt(frame->data, 0))) + ")";
            commands.push_back(line);
        }
        return commands;
    }
    // Reads the data set's number, not the text a field shows, so it tells whether the page stored
    // something or merely displayed it.
    double value(const std::string& name) const { return com::CDbl(session.parameters()->GetParameterValue(name).held()); }

    // The responder's record outlives every session that may still ask on its release.
    std::vector<std::string> questions;
    // Reply to the next Question. kOk lets an Apply or a trim go ahead, kCancel stops it, and on
    // the close's question kYes returns the loop to normal operation while kNo and kOk leave it
    // fixed.
    long answer = UserMessage::kOk;
    size_t opened = 0;
    // One table for every session of a test: that is how a second user's page can hold the lock,
    // and how a test sees that a closed page gave it back.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    // The value is not used; the initializer's effect is what counts. Members are initialized in
    // the order they are declared, so this has to stay above session, or the session could be
    // built on the unpatched texts.
    bool marks = useTrimQuestionWithMarks(install);
    // Declared last and therefore destroyed first, while questions, answer and locks are still
    // there for a message raised during its release.
    PageSession session{testenv::folder().path() / "project", "Ann", kMaintenance, locks};
};

// Looks at the page twice: before the loop has run, when it is busy and offers no Apply, and after
// the two commands have been answered.
TEST_F(SimulationControlTest, OpeningReadsTheLoopCurrentThenResetsTheChangedFlag) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    const auto& calls = page->buttonBar()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetButtonsVisible(True, True, True, False)"), calls.end());
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_FALSE(enabled(*page, Button::Apply)) << "no editing while the read runs";

    settle();
    // Command 2 reads the loop current and percent of range, 38 resets the configuration changed
    // flag. The order is part of the expectation.
    EXPECT_EQ(sent(), (std::vector<std::string>{"2", "38"}));
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "");
    // The simulated device drives 12 mA, which on the 4 to 20 mA scale is (12 - 4) / 16 = 50
    // percent.
    EXPECT_EQ(page->txtPVCurrent->text(), "12.00");
    EXPECT_EQ(page->txtPVPercent->text(), "50");
    // The gauge positions expected here fit current * 1000 / 24: 12 mA gives 500, and the 16 mA of
    // the next test gives 666.67. The gauge thus runs on a scale from zero and not on the percent
    // of the 4 to 20 mA range.
    EXPECT_FLOAT_EQ(page->gaugepv->CurrentValue(), 500);
    EXPECT_FLOAT_EQ(page->gaugepv->SliderValue(), 500);
    EXPECT_TRUE(page->optNormal->value());
    EXPECT_FALSE(page->constant());
    EXPECT_FLOAT_EQ(page->gaugepv->BarHeight(), 0.3f);
    EXPECT_FALSE(page->gaugepv->ShowSlider());
    EXPECT_EQ(page->gaugepv->ZoneColor(0), 255);
    EXPECT_FLOAT_EQ(page->gaugepv->ZoneEnd(1), 830);
    EXPECT_TRUE(page->txtPVCurrent->locked());
    EXPECT_TRUE(enabled(*page, Button::Apply));
    EXPECT_TRUE(enabled(*page, Button::OK));
    EXPECT_TRUE(page->optConstant->enabled());
}

// Goes the whole round: fix the loop at 16 mA, then give it back. The checks stand on both sides
// of settle() because the data set may change only once the device has taken the command.
TEST_F(SimulationControlTest, ApplyFixesTheCurrentAndNormalOperationLeavesFixedMode) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    EXPECT_FLOAT_EQ(page->gaugepv->BarHeight(), 0.15f);
    EXPECT_TRUE(page->gaugepv->ShowSlider());
    // 16 mA is (16 - 4) / 16 = 75 percent. The percent box and the gauge follow the typing at
    // once, before anything is sent.
    retype(*page->txtPVCurrent, "16");
    EXPECT_EQ(page->txtPVPercent->text(), "75");
    EXPECT_NEAR(page->gaugepv->CurrentValue(), 666.67, 0.01);
    const size_t before = session.channel->record().size();

    press(*page, Button::Apply);
    // The question comes up and is answered inside the click, so it is recorded before the loop
    // runs. The three values after it must still be the old ones: a page that stored them here
    // would claim a fixed loop even if the device refused.
    EXPECT_EQ(questions, (std::vector<std::string>{"T1506"}));
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_NE(value("FIXED_OUTPUT_CURRENT"), 16) << "the device's once it took the 40";
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0) << "not fixed before the device took the 40";
    EXPECT_EQ(value("PV_CURR"), 12);
    settle();
    EXPECT_EQ(value("FIXED_OUTPUT_CURRENT"), 16);
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 1) << "the flag the page writes reads 1, as the core's does";
    EXPECT_EQ(value("PV_CURR"), 16);
    EXPECT_EQ(sent(before), (std::vector<std::string>{"40(16)", "38"}));
    EXPECT_TRUE(session.device->loopCurrentFixed());
    EXPECT_FLOAT_EQ(session.device->loopCurrent(), 16);
    EXPECT_TRUE(page->optConstant->value());
    EXPECT_EQ(page->txtPVCurrent->text(), "16.00");
    // rfind with position 0 can match at the start only, so this checks the prefix and leaves the
    // device's own status wording open.
    EXPECT_EQ(page->buttonBar()->statusText().rfind("Command: 40 ", 0), 0u) << "the device's status for the 40";
    EXPECT_FALSE(page->buttonBar()->busy());

    ASSERT_TRUE(ui::UserInput::click(*page->optNormal));
    const size_t fixed = session.channel->record().size();
    press(*page, Button::Apply);
    settle();
    // A 40 with the value 0 leaves fixed current mode. The 2 has to follow it, since the current
    // is the device's again and the 16 mA on the page no longer holds; the 38 ends the sequence as
    // it did after the 40(16).
    EXPECT_EQ(sent(fixed), (std::vector<std::string>{"40(0)", "2", "38"}));
    EXPECT_FALSE(session.device->loopCurrentFixed());
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0);
    EXPECT_TRUE(page->optNormal->value());
    // The reading shows "12.00"; the percent it moves writes its current back, always.
    EXPECT_EQ(page->txtPVPercent->text(), "50");
    EXPECT_EQ(page->txtPVCurrent->text(), "12");
}

// Checks the text in two ways: piece by piece, so that a change in names or namespaces shows, and
// by reading it back, so that it is known to parse into one variable with the right number.
TEST_F(SimulationControlTest, TheFixedCurrentTextCarriesOnlyTheValue) {
    const std::string twelve = SimulationControl::FixedCurrentDocument(12);
    EXPECT_EQ(twelve.rfind("<?xml version=\"1.0\"?><Variables xmlns=\"x-schema:ParameterListSchema.xml\" "
                           "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" nodeId=\"REQUIRED\"><fdt:DtmVariable "
                           "fdt:name=\"FIXED_OUTPUT_CURRENT\" fdt:descriptor=\"\">",
                           0),
              0u);
    EXPECT_TRUE(twelve.ends_with("<fdt:NumberData fdt:number=\"12\"/></fdt:Variant></fdt:Value></fdt:DtmVariable></Variables>"));
    // 12.5 has an exact float value, so no rounding digits can creep into the text. The 0 matters
    // as much as the others, because it is the value that takes the loop out of fixed mode.
    EXPECT_NE(SimulationControl::FixedCurrentDocument(12.5f).find("fdt:number=\"12.5\""), std::string::npos);
    EXPECT_NE(SimulationControl::FixedCurrentDocument(0).find("fdt:number=\"0\""), std::string::npos);
    // The text must load as the variables document it stands for, or the command goes nowhere.
    std::shared_ptr<fdt::VariablesDocument> document;
    ASSERT_TRUE(fdt::VariablesConverter().Read(twelve, document, nullptr));
    ASSERT_EQ(document->DtmVariables()->Count(), 1);
    const auto variable = *document->DtmVariables()->begin();
    EXPECT_EQ(variable->name(), "FIXED_OUTPUT_CURRENT");
    EXPECT_EQ(com::CDbl(PandevDtm::GetVariableValue(variable)), 12);
}

// The loop is not fixed and normal operation stays chosen, so there is nothing to change: neither
// button may ask or send, and OK still has to close the page. The record mark is taken once and
// serves for both presses.
TEST_F(SimulationControlTest, InNormalOperationApplySendsNothingAndOkOnlyCloses) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    const size_t before = session.channel->record().size();
    press(*page, Button::Apply);
    settle();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(sent(before).empty());

    press(*page, Button::OK);
    settle();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(sent(before).empty());
    EXPECT_FALSE(session.frame->Page(session.invokeId)) << "OK asked for the close";
}

// Each row types one text into one field and compares what that field, and for the PV fields its
// partner too, shows afterwards. The rows build on each other: the PV fields are not reset in
// between, so moving a row can change what the next one has to expect.
TEST_F(SimulationControlTest, TheFieldsClampConvertAndFilterWhatIsTyped) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    struct Case {
        const char* field;
        const char* typed;
        const char* shows;
        // A null here marks a trim row, for which the two PV fields are not compared.
        const char* current; // txtPVCurrent afterwards, when the case is about the PV fields
        const char* percent;
    };
    // A current or percent beyond the scale stays as typed, the other field as it was: Apply
    // refuses it naming the field.
    const Case cases[] = {
        {"txtPVCurrent", "24", "24", "24", "125"},
        {"txtPVPercent", "150", "150", "6.4", "150"},
        {"txtPVCurrent", "4.123", "4.12", "4.12", "0.75"},
        {"txtPVCurrent", "4,5", "4.5", "4.5", "3.13"},
        {"txtPVCurrent", "-1", "-1", "-1", "3.13"},
        {"txtPVCurrent", "4.", "4.", "4.", "0"},
        // A leading zero typed key by key stays: the other field's rule does not change the number.
        {"txtPVCurrent", "012.5", "012.5", "012.5", "53.13"},
        {"txtPVCurrent", "010", "010", "010", "37.5"},
        {"txtPVPercent", "050", "050", "12", "050"},
        {"txtCali45", "1", "2", nullptr, nullptr},
        {"txtCali45", "7", "6", nullptr, nullptr},
        {"txtCali45", "-3,5", "3.5", nullptr, nullptr},
        {"txtCali45", "3.5.1", "3.51", nullptr, nullptr},
        {"txtCali46", "15", "18", nullptr, nullptr},
        {"txtCali46", "19.5", "19.5", nullptr, nullptr},
        {"txtCali46", "+30", "22", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        // Both trim fields free again: one emptied and left while the mode is Constant.
        for (const auto& box : {page->txtCali45, page->txtCali46}) {
            box->setText("");
            ASSERT_TRUE(ui::UserInput::focus(*box));
        }
        // Moves the focus off the second trim field as well, so that both have been left empty,
        // and then off the current field, before the row's own typing begins.
        ASSERT_TRUE(ui::UserInput::focus(*page->txtPVCurrent));
        ASSERT_TRUE(ui::UserInput::focus(*page->txtPVPercent));
        // The row names its control, so the box is looked up in the page's collection. The cast
        // gives null for a wrong name or another kind of control, and the lock check catches a
        // trim field that the row before left locked.
        const auto box = std::dynamic_pointer_cast<ui::TextBox>(page->Controls().Item(c.field));
        ASSERT_TRUE(box);
        ASSERT_FALSE(box->locked());
        retype(*box, c.typed);
        EXPECT_EQ(box->text(), c.shows);
        if (c.current) {
            EXPECT_EQ(page->txtPVCurrent->text(), c.current);
            EXPECT_EQ(page->txtPVPercent->text(), c.percent);
        }
    }
    // A typed trim value offers its button and locks the other trim.
    retype(*page->txtCali46, "20");
    EXPECT_TRUE(page->Command46->enabled());
    EXPECT_TRUE(page->txtCali45->locked());
    ASSERT_TRUE(ui::UserInput::focus(*page->txtPVCurrent));
    // A lone 5 is checked only after the focus has left the field. A first digit may still be the
    // start of a value in range, as the 1 of 19.5 is, so the lower bound has to hold at the latest
    // on leaving.
    retype(*page->txtCali46, "5");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtPVCurrent));
    EXPECT_EQ(page->txtCali46->text(), "18") << "leaving the gain field below 18";
}

// Level, polling address and SIL mode act on different controls. Multidrop keeps Apply but
// disables both mode options, SIL keeps only the way to normal operation, and the lower levels get
// none of them.
TEST_F(SimulationControlTest, OnlyMaintenanceOnAPointToPointLoopOutsideSilMayDriveTheCurrent) {
    struct Case {
        const char* name;
        long level;
        int pollingAddress;
        bool sil;
        bool apply;
        bool constant;
        bool normal;
    };
    const Case cases[] = {
        {"maintenance", kMaintenance, 0, false, true, true, true},
        {"multidrop", kMaintenance, 3, false, true, false, false},
        {"operator", kOperator, 0, false, false, false, false},
        {"observer", kObserver, 0, false, false, false, false},
        {"SIL", kMaintenance, 0, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSession user{testenv::folder().path() / (std::string("p-") + c.name), "Ann", c.level, locks};
        // The address and the read-only mode are set after the connect and before the page opens,
        // so the page finds them in the data set from its start; hence the open without a connect.
        user.connect({});
        user.set("POLL_ADDR", c.pollingAddress);
        user.parameters()->ParameterListManager()->SetValueByName("HART_READ_ONLY_MODE", com::Variant(c.sil ? 1 : 0),
                                                                  fdt::fdt_byte);
        const auto page = open(user, false);
        ASSERT_TRUE(page) << user.out.str();
        settle();
        EXPECT_EQ(enabled(*page, Button::Apply), c.apply);
        EXPECT_EQ(enabled(*page, Button::OK), c.apply);
        EXPECT_EQ(page->optConstant->enabled(), c.constant);
        EXPECT_EQ(page->optNormal->enabled(), c.normal);
        // Closes the page before the next row opens its own, because all rows share one lock
        // table.
        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
    }
}

// At a polling address other than 0 the page drives no mode, but shows the device's: a loop
// current another master fixed reads "fixed" from the status of every answer, and the close
// offers to return it; one the device drives reads "not fixed", and the close asks nothing.
TEST_F(SimulationControlTest, AtAddressFiveTheModeShownIsTheDevicesAndTheOptionsStayDisabled) {
    // The loop value serves as the profile's fixed current: 12 starts the device with its loop
    // fixed there, and 0 starts it driving the loop itself.
    for (const float fixedAt : {12.0f, 0.0f}) {
        const bool fixed = fixedAt != 0;
        SCOPED_TRACE(fixed ? "fixed by another master" : "driven by the device");
        frame::SimulatedHartProfile profile;
        profile.revision = 7;
        profile.pollingAddress = 5;
        profile.fixedLoopCurrent = fixedAt;
        PageSession user{testenv::folder().path() / (fixed ? "p5-fixed" : "p5-driven"), "Ann", kMaintenance, locks};
        // Puts a device with the changed profile in place by hand. Device and channel have to be
        // replaced together, since the checks at the end ask user.device while the page talks over
        // user.channel.
        user.device = std::make_shared<frame::SimulatedHartDevice>(profile);
        user.channel = user.frame->SetDeviceCommunication(kTag, user.device, {});
        user.set("POLL_ADDR", 5);
        ASSERT_EQ(user.frame->UploadDataSet(kTag), true) << user.out.str();
        // Set before the page opens and kept to the end, so that the close's question gets a No
        // and the device's state afterwards is still the one it started with.
        answer = UserMessage::kNo;
        questions.clear();
        const auto page = open(user, false);
        ASSERT_TRUE(page) << user.out.str();
        settle();
        EXPECT_EQ(page->optConstant->value(), fixed);
        EXPECT_EQ(page->optNormal->value(), !fixed);
        EXPECT_FALSE(page->optConstant->enabled());
        EXPECT_FALSE(page->optNormal->enabled());
        EXPECT_EQ(page->txtPVCurrent->text(), fixed ? "12.00" : page->txtPVCurrent->text());
        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        settle();
        EXPECT_EQ(questions, fixed ? std::vector<std::string>{"T1508"} : std::vector<std::string>{});
        EXPECT_EQ(user.device->loopCurrentFixed(), fixed) << "answered No: the loop stays as it was";
    }
}

// Constant is chosen but never applied, so the loop is still in normal operation when the trim
// starts. The trim has to fix the current itself and undo that when it is done.
TEST_F(SimulationControlTest, AZeroTrimInNormalOperationFixesTrimsAndLeavesFixedMode) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    retype(*page->txtPVCurrent, "4.00");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtCali45));
    retype(*page->txtCali45, "4.1");
    ASSERT_TRUE(page->Command45->enabled());
    // The status line as each completion left it.
    std::vector<std::string> statusAfter;
    // Notes the action and the status line at every completion, because the final status alone
    // would not show whether a later command had overwritten the trim's result for a moment.
    const auto watch = session.parameters()->SequenceFinished.connect(
        [&](int32_t& action, bool&) { statusAfter.push_back(std::to_string(action) + " " + page->buttonBar()->statusText()); });
    const size_t before = session.channel->record().size();

    ASSERT_TRUE(ui::UserInput::click(*page->Command45));
    // The patched question proves that both marks are replaced in both places: %1 by the current
    // field's text and %2 by the trim field's. The texts go in as the fields show them, hence 4.00
    // beside 4.1.
    EXPECT_EQ(questions, (std::vector<std::string>{"4.00 mA / 4.1 mA / 4.00 / 4.1"}));
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    settle();
    // Out of fixed mode, the current the device drives again is read.
    EXPECT_EQ(sent(before), (std::vector<std::string>{"40(4)", "45(4.1)", "40(0)", "2", "38"}));
    // Five completions for the five commands. The fixing 40 leaves the busy text, the second entry
    // brings the trim's T1522, and the three that follow must keep it.
    EXPECT_EQ(statusAfter, (std::vector<std::string>{"1907 T1615", "1915 T1522", "1907 T1522", "1907 T1522",
                                                     "1949 T1522"}))
        << "the trim's success stays on the status line while the page leaves fixed mode";
    // The reading shows "12.00"; the percent it moves writes its current back.
    EXPECT_EQ(page->txtPVCurrent->text(), "12") << "the current read, not the trim point";
    EXPECT_FALSE(session.device->loopCurrentFixed());
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0);
    EXPECT_TRUE(page->txtCali45->locked());
    EXPECT_TRUE(page->txtCali46->locked());
    EXPECT_FALSE(page->Command45->enabled());
    EXPECT_FALSE(page->buttonBar()->busy());
}

// The same road as the zero trim before it, but the device refuses the 45. The page must still
// send the 40(0), since it was the page that fixed the loop, and the data set must keep its old
// zero.
TEST_F(SimulationControlTest, ARefusedTrimStillLeavesTheFixedModeItEntered) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    // The device trims its zero only while fixed at 4 mA.
    retype(*page->txtPVCurrent, "5");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtCali45));
    retype(*page->txtCali45, "4.1");
    const double zeroBefore = value("MEAS_CURR_ZERO");
    std::string statusAfterTrim;
    // Picks out the failed trim alone; the 40s and the read end their own sequences and would
    // otherwise overwrite the text noted here.
    const auto watch = session.parameters()->SequenceFinished.connect([&](int32_t& action, bool& result) {
        if (action == SimulationControl::kTrimId && !result)
            statusAfterTrim = page->buttonBar()->statusText();
    });
    const size_t before = session.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->Command45));
    settle();
    EXPECT_EQ(sent(before), (std::vector<std::string>{"40(5)", "45(4.1)", "40(0)", "2", "38"}));
    EXPECT_NE(page->txtCali45->text(), "") << "the field keeps what was typed";
    EXPECT_EQ(value("MEAS_CURR_ZERO"), zeroBefore) << "the data set keeps no trim the device refused";
    EXPECT_FALSE(session.device->loopCurrentFixed());
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0);
    EXPECT_TRUE(page->txtCali45->locked());
    const std::string failure = "T1850 - Command: 45 Incorrect Loop Current Mode or Value";
    EXPECT_EQ(statusAfterTrim, failure) << "the failure with the device's reason";
    EXPECT_EQ(page->buttonBar()->statusText(), failure) << "the commands that follow leave it there";
    EXPECT_FALSE(page->buttonBar()->busy());
    // Until the user's next action.
    answer = UserMessage::kCancel;
    // Leaving fixed mode has put the page back to normal operation, where an Apply would ask
    // nothing, so Constant must be chosen again to bring up the question that is cancelled here.
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    press(*page, Button::Apply);
    EXPECT_EQ(page->buttonBar()->statusText(), failure) << "a cancelled question changes nothing";
    answer = UserMessage::kOk;
    // The confirmed Apply counts as the next action, so the busy text replaces the failure at
    // once. The check stands before any settle(), while the command is still out.
    press(*page, Button::Apply);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
}

// A HART 40 the device refuses leaves the data set and the page as they were: the current is not
// stored as fixed, the page shows the data set's normal operation, and the close asks nothing.
// An OK stores nothing ahead of the device's answer either, and its refused 40 keeps the page open.
TEST_F(SimulationControlTest, ARefusedFortyStoresNothingAndTheCloseAsksNothing) {
    // The device answers command 40 as not implemented, so each attempt to fix the loop is refused
    // while the opening read still works.
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {40};
    session.connect(profile);
    const auto page = open(session, false);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    retype(*page->txtPVCurrent, "16");
    const size_t before = session.channel->record().size();
    press(*page, Button::Apply);
    settle();
    // After the refusal nothing else goes out: no 2, as the current did not change, and no 38, as
    // nothing was written.
    EXPECT_EQ(sent(before), (std::vector<std::string>{"40(16)"}));
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0);
    EXPECT_EQ(value("PV_CURR"), 12);
    EXPECT_TRUE(page->optNormal->value()) << "the page shows the data set's mode";
    EXPECT_EQ(page->txtPVPercent->text(), "50") << "of the data set's 12 mA";
    EXPECT_EQ(page->buttonBar()->statusText().rfind("Command: 40 ", 0), 0u) << page->buttonBar()->statusText();
    EXPECT_FALSE(page->buttonBar()->busy());

    // The refusal put the page back to normal operation, so mode and current have to be entered
    // again before OK has anything to send.
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    retype(*page->txtPVCurrent, "16");
    questions.clear();
    press(*page, Button::OK);
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0) << "nothing stored ahead of the answer";
    EXPECT_EQ(value("PV_CURR"), 12);
    settle();
    EXPECT_TRUE(session.frame->Page(session.invokeId)) << "the refusal is shown on the open page";
    EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
    // The list was cleared before OK, so the single entry is OK's own question. A T1508 here would
    // mean that the page believed the loop to be fixed.
    EXPECT_EQ(questions, (std::vector<std::string>{"T1506"})) << "no question about a fixed current on the close";
    EXPECT_EQ(value("ZEB_OUTPUT_CURRENT_FIXED"), 0);
    EXPECT_FALSE(session.device->loopCurrentFixed());
}

// The trim value is read again once the current is fixed. By then the field is empty, so no 45 may
// go out, but the mode that was entered for the trim still has to be left.
TEST_F(SimulationControlTest, APendingTrimWhoseFieldWasEmptiedIsDroppedAndLeavesFixedMode) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    retype(*page->txtPVCurrent, "4");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtCali45));
    retype(*page->txtCali45, "4.1");
    const size_t before = session.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->Command45));
    // The field stays editable while the current is being fixed.
    page->txtCali45->setText("");
    settle();
    // The 40(0) directly follows the 40(4): the dropped trim takes the same way out as a finished
    // one, including the new read.
    EXPECT_EQ(sent(before), (std::vector<std::string>{"40(4)", "40(0)", "2", "38"}));
    EXPECT_FALSE(session.device->loopCurrentFixed());
    EXPECT_TRUE(page->txtCali45->locked());
    EXPECT_FALSE(page->buttonBar()->busy());
}

// Three ways for a trim to end before its first command: the user cancels, there is no current to
// fix, or the trim field holds no number. The mark is taken before the first two, so the check
// after them covers both.
TEST_F(SimulationControlTest, ATrimWithoutACurrentOrCancelledSendsNothing) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    const size_t before = session.channel->record().size();
    ASSERT_TRUE(ui::UserInput::focus(*page->txtCali46));
    retype(*page->txtCali46, "20");

    answer = UserMessage::kCancel;
    ASSERT_TRUE(ui::UserInput::click(*page->Command46));
    EXPECT_FALSE(page->txtCali45->locked()) << "the other trim can be chosen again";

    // After a failed read the current field holds no number: nothing to fix the loop at, and
    // the trim is refused before its question.
    answer = UserMessage::kOk;
    // Set by program, because it stands for the text that a failed read leaves in the field. The
    // recorded entry must be the refusal alone, which shows that the trim question was not asked.
    page->txtPVCurrent->setText("-/-");
    questions.clear();
    ASSERT_TRUE(ui::UserInput::click(*page->Command46));
    EXPECT_EQ(questions, (std::vector<std::string>{"T1509: \"-/-\" is no current to fix. Nothing was sent."}));
    settle();
    EXPECT_TRUE(sent(before).empty());
    EXPECT_FALSE(page->busy());

    // A trim field without a number is refused before the question.
    questions.clear();
    // A lone point passes as the beginning of a number but is none. The page refuses it and
    // empties the field, so the user starts afresh.
    page->txtCali46->setText(".");
    ASSERT_TRUE(ui::UserInput::click(*page->Command46));
    EXPECT_EQ(questions, (std::vector<std::string>{"Please enter proper value in PV-Max-Trim field"}));
    EXPECT_EQ(page->txtCali46->text(), "");
}

TEST_F(SimulationControlTest, ClosingWhileFixedAsksAndYesReturnsToNormalOperation) {
    for (const long reply : {UserMessage::kYes, UserMessage::kNo}) {
        SCOPED_TRACE(reply);
        // Reset on every pass, since the reply of the pass before would otherwise answer the
        // question of the Apply in openFixedAt.
        answer = UserMessage::kOk;
        PageSession user{testenv::folder().path() / ("p" + std::to_string(reply)), "Ann", kMaintenance, locks};
        std::shared_ptr<SimulationControl> page;
        ASSERT_NO_FATAL_FAILURE(openFixedAt(user, page, "8"));
        questions.clear();
        answer = reply;
        const size_t before = user.channel->record().size();

        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        settle();

        EXPECT_EQ(questions, (std::vector<std::string>{"T1508"}));
        EXPECT_EQ(user.device->loopCurrentFixed(), reply != UserMessage::kYes);
        std::vector<std::string> commands;
        // Reads this session's own record. Unlike sent(), it does not skip command 0, so the Yes
        // case proves that the close sent a single 40 and no other request at all.
        for (size_t i = before; i < user.channel->record().size(); ++i) {
            const auto frame = frame::HartFrame::read(user.channel->record()[i].wire, frame::HartFrame::kMasterToDevice);
            if (!user.channel->record()[i].isAnswer && frame)
                commands.push_back(std::to_string(frame->command));
        }
        EXPECT_EQ(commands, reply == UserMessage::kYes ? std::vector<std::string>{"40"} : std::vector<std::string>{});
        EXPECT_EQ(locks->Holder(kTag), std::nullopt) << "the page's lock given back once";
    }
}

// Both sessions use the same project folder and lock table. The other user's page opens first and
// takes the lock, so this page has to open with its fields disabled.
TEST_F(SimulationControlTest, ALockGrantedLaterEnablesTheFields) {
    session.connect({});
    PageSession user2{testenv::folder().path() / "project", "user2", 4, locks};
    ASSERT_TRUE(user2.open<ConfiControl>(ConfiControl::kProgId));
    const auto page = open(session, false);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    EXPECT_FALSE(page->txtPVCurrent->enabled());
    EXPECT_FALSE(enabled(*page, Button::Apply));

    // No settle() follows: the lock has to pass on and the fields have to be enabled within this
    // call.
    ASSERT_TRUE(user2.frame->ClosePage(user2.invokeId));
    EXPECT_TRUE(page->txtPVCurrent->enabled());
    EXPECT_TRUE(page->txtCali45->enabled());
    EXPECT_TRUE(enabled(*page, Button::Apply));
    EXPECT_EQ(locks->Holder(kTag), "Ann");
}

// The commands of a session's record from the position on, as sent() gives them.
std::vector<std::string> commandsOf(const PageSession& on, size_t from) {
    // Takes any session, whereas sent() reads only the fixture's. The value is added for a 40
    // alone, so a trim appears as "46" here where sent() would give "46(20)".
    std::vector<std::string> commands;
    const auto& record = on.channel->record();
    for (size_t i = from; i < record.size(); ++i) {
        const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
        if (record[i].isAnswer || !frame || frame->command == 0)
            continue;
        std::string line = std::to_string(frame->command);
        if (frame->command == 40 && frame->data.size() >= 4)
            line += "(" + com::CStr(com::Variant(frame::HartEncoding::floatAt(frame->data, 0))) + ")";
        commands.push_back(line);
    }
    return commands;
}

// OK waits for the device's answer to its HART 40: taken, the flag is stored and the page closes,
// asking about the current it leaves fixed; refused, the page stays open and shows the refusal.
TEST_F(SimulationControlTest, OkClosesOnlyOnceTheDeviceTookItsForty) {
    // Runs each outcome with an immediate wire and a slow one, so that the result cannot depend on
    // the answer arriving before or after the button's handler has returned.
    for (const int64_t delay : {0, 50}) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::to_string(delay) + " ms on the wire, the 40 " + (refused ? "refused" : "taken"));
            answer = UserMessage::kOk;
            questions.clear();
            PageSession user{testenv::folder().path() / ("ok" + std::to_string(delay) + (refused ? "r" : "t")), "Ann",
                             kMaintenance, locks};
            frame::SimulatedHartProfile profile;
            if (refused)
                profile.notImplemented = {40};
            frame::ParentChannel::Options options;
            options.wireDelay = frame::WireDelay::fixed(delay);
            user.connect(profile, options);
            const auto page = open(user, false);
            ASSERT_TRUE(page) << user.out.str();
            settle();
            ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
            retype(*page->txtPVCurrent, "16");
            const size_t before = user.channel->record().size();

            // The page must still be there right after the click even without a wire delay,
            // because the answer comes only when the loop runs again.
            press(*page, Button::OK);
            EXPECT_TRUE(user.frame->Page(user.invokeId)) << "the 40 is not answered yet";
            settle();
            EXPECT_EQ(commandsOf(user, before), (std::vector<std::string>{"40(16)"}));
            const double flag = com::CDbl(user.parameters()->GetParameterValue("ZEB_OUTPUT_CURRENT_FIXED").held());
            if (refused) {
                ASSERT_TRUE(user.frame->Page(user.invokeId)) << "a refusal keeps the page open";
                EXPECT_EQ(page->buttonBar()->statusText().rfind("Command: 40 ", 0), 0u) << page->buttonBar()->statusText();
                EXPECT_EQ(questions, (std::vector<std::string>{"T1506"}));
                EXPECT_EQ(flag, 0);
                EXPECT_TRUE(enabled(*page, Button::OK));
                EXPECT_FALSE(page->buttonBar()->busy());
                EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
            } else {
                EXPECT_FALSE(user.frame->Page(user.invokeId)) << "closed once the device took the 40";
                // The second question comes from the close that OK itself brought about. The reply
                // is still kOk, which is not a Yes, so the loop stays fixed and the flag stays 1.
                EXPECT_EQ(questions, (std::vector<std::string>{"T1506", "T1508"}))
                    << "the close asks to return to normal operation";
                EXPECT_EQ(flag, 1);
                EXPECT_TRUE(user.device->loopCurrentFixed()) << "the answer to the close's question was no";
            }
        }
    }
}

// The close's way back to normal operation is awaited: taken, the data set no longer holds the
// current fixed; refused or unanswered, the user is told that the device stays at its fixed
// current, with the device's refusal when it gave one.
TEST_F(SimulationControlTest, AClosesWayBackToNormalOperationThatFailsIsTold) {
    // The last column lists all that the user is told, in order: first the close's question and
    // then, if the way back failed, one message that joins the reason to T1524.
    const struct {
        const char* name;
        std::optional<frame::HartFault> fault;
        bool fixed;
        std::vector<std::string> told;
    } cases[] = {
        {"taken", std::nullopt, false, {"T1508"}},
        {"refused", frame::HartFault::responseCode(16, 40), true,
         {"T1508", "Command: 40 Access Restricted - T1524"}},
        {"unanswered", frame::HartFault::noAnswer(40), true, {"T1508", "Command: 40 No response from device - T1524"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = UserMessage::kOk;
        PageSession user{testenv::folder().path() / ("close-" + std::string(c.name)), "Ann", kMaintenance, locks};
        std::shared_ptr<SimulationControl> page;
        ASSERT_NO_FATAL_FAILURE(openFixedAt(user, page, "8"));
        // Added only now, so that the 40 with which openFixedAt fixed the loop is not hit and the
        // fault meets the close's 40(0).
        if (c.fault)
            user.device->addFault(*c.fault);
        questions.clear();
        answer = UserMessage::kYes;
        const size_t before = user.channel->record().size();

        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        settle();

        EXPECT_EQ(questions, c.told);
        EXPECT_EQ(user.device->loopCurrentFixed(), c.fixed);
        const auto commands = commandsOf(user, before);
        ASSERT_FALSE(commands.empty());
        // Only the first command is compared, because the count of 40s may differ when one goes
        // unanswered. What must hold in every case is that the way back comes first and that no 38
        // follows it.
        EXPECT_EQ(commands.front(), "40(0)");
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "38"), 0) << "the close sends nothing after its 40";
        // The data set has to agree with the device: the flag goes to 0 only if the 40(0) was
        // taken, and otherwise still says that the loop is fixed.
        EXPECT_EQ(com::CDbl(user.parameters()->GetParameterValue("ZEB_OUTPUT_CURRENT_FIXED").held()), c.fixed ? 1 : 0);
        EXPECT_EQ(locks->Holder(kTag), std::nullopt) << "the page's lock given back once";
    }
}

// The close's way back to normal operation is its own request: a close while an Apply's 40 is still
// retried against a busy device queues it, the Apply's failure leaves it queued, and it goes out
// once the Apply has ended. Taken, the loop is driven by the device again; refused, the user reads
// why, from the close's own 40, well before any bound of the DTM.
TEST_F(SimulationControlTest, TheClosesWayBackGoesOutBesideAnApplyThatFails) {
    const struct {
        const char* name;
        int busyUpTo; // the 40s from the second on that the device answers busy
        bool fixed;
    } cases[] = {
        {"the way back taken", 5, false},
        {"the way back busy too", 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = UserMessage::kOk;
        PageSession user{testenv::folder().path() / ("busy-" + std::string(c.name)), "Ann", kMaintenance, locks};
        std::shared_ptr<SimulationControl> page;
        ASSERT_NO_FATAL_FAILURE(openFixedAt(user, page, "12"));
        // Occurrence 1 was the 40 that openFixedAt had accepted, so the count begins at 2. With 5
        // as the bound, four requests meet a busy device and later ones are taken; with 20 there
        // are nineteen, enough for the Apply and the close both to fail.
        for (int occurrence = 2; occurrence <= c.busyUpTo; ++occurrence)
            user.device->addFault(frame::HartFault::busy(40, occurrence));
        retype(*page->txtPVCurrent, "14");
        press(*page, Button::Apply);
        // Short on purpose: the Apply must still be retrying when the page is closed. A settle()
        // here could let it end, and the two requests would no longer meet.
        testenv::loop().sleep(50);
        ASSERT_TRUE(page->busy()) << "the Apply's 40 is still retried";
        questions.clear();
        answer = UserMessage::kYes;
        const size_t before = user.channel->record().size();
        const int64_t closedAt = testenv::loop().clock()->nowMs();

        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        // Measured around ClosePage alone and before settle(), so it is the time the close itself
        // took on the loop's clock.
        const int64_t took = testenv::loop().clock()->nowMs() - closedAt;
        settle();

        EXPECT_EQ(user.device->loopCurrentFixed(), c.fixed);
        const auto commands = commandsOf(user, before);
        // Searched for instead of compared as a whole list, because retries of the Apply's 40(14)
        // may stand before it in the record.
        EXPECT_NE(std::find(commands.begin(), commands.end(), "40(0)"), commands.end()) << ::testing::PrintToString(commands);
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.front(), "T1508");
        if (c.fixed) {
            EXPECT_EQ(questions.back(), "Command: 40 Busy - T1524");
        } else {
            EXPECT_EQ(questions.size(), 1u) << ::testing::PrintToString(questions);
        }
        EXPECT_LT(took, 4 * PandevDtm::ParameterManager::kAnswerBoundMs) << "the close ends with its own answer";
        EXPECT_EQ(locks->Holder(kTag), std::nullopt) << "the page's lock given back once";
    }
}

// Once out of fixed mode the device drives the process's current again: the page shows the
// current it read after that, or no current; a refused read and a refused way out say so.
TEST_F(SimulationControlTest, OutOfFixedModeTheCurrentShownIsOneReadAfterwards) {
    // The two ways out of fixed mode: the end of a trim that had fixed the loop itself, and an
    // Apply with normal operation chosen.
    enum class Road { TrimFromNormalOperation, ApplyInNormalOperation };
    const struct Case {
        const char* name;
        Road road;
        std::optional<frame::HartFault> fault;
        std::vector<std::string> commands;
        std::string current;
        std::string status;
        bool fixed;
    } cases[] = {
        {"a gain trim begun in normal operation", Road::TrimFromNormalOperation, std::nullopt,
         {"40(20)", "46", "40(0)", "2", "38"}, "12", "T1522", false},
        // The device still drives the trim point: that is its current.
        {"the trim's way out refused", Road::TrimFromNormalOperation, frame::HartFault::responseCode(16, 40, 2),
         {"40(20)", "46", "40(0)"}, "20.00", "T1522 - T1524", true},
        {"Apply in normal operation, the read refused", Road::ApplyInNormalOperation,
         frame::HartFault::responseCode(64, 2), {"40(0)", "2"}, "-/-", "T1523", false},
        // The answer's status says the loop is no longer fixed: the page says so, not that the
        // device stayed fixed.
        {"Apply in normal operation, the way out cut short", Road::ApplyInNormalOperation,
         frame::HartFault::cutData(2, 40, 2), {"40(0)"}, "-/-", "", false},
    };
    for (const int64_t delay : {0, 50}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(delay) + " ms on the wire, " + c.name);
            answer = UserMessage::kOk;
            // The folder is named by the row's index, taken from the distance of c to the array's
            // start. That works only while c is a reference into the array; a copy would have no
            // place in it.
            PageSession user{testenv::folder().path() / ("out" + std::to_string(delay) + "-" + std::to_string(&c - cases)),
                             "Ann", kMaintenance, locks};
            frame::ParentChannel::Options options;
            options.wireDelay = frame::WireDelay::fixed(delay);
            user.connect({}, options);
            const auto page = open(user, false);
            ASSERT_TRUE(page) << user.out.str();
            settle();
            ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
            retype(*page->txtPVCurrent, "20");
            // On this road the loop is fixed by an Apply first, and the record mark is taken after
            // it, so the expected commands start with the way out. On the trim road the 40(20)
            // belongs to the commands compared.
            if (c.road == Road::ApplyInNormalOperation) {
                press(*page, Button::Apply);
                settle();
                ASSERT_TRUE(user.device->loopCurrentFixed());
            }
            if (c.fault)
                user.device->addFault(*c.fault);
            const size_t before = user.channel->record().size();
            if (c.road == Road::TrimFromNormalOperation) {
                ASSERT_TRUE(ui::UserInput::focus(*page->txtCali46));
                retype(*page->txtCali46, "20");
                ASSERT_TRUE(ui::UserInput::click(*page->Command46));
            } else {
                ASSERT_TRUE(ui::UserInput::click(*page->optNormal));
                press(*page, Button::Apply);
            }
            settle();
            EXPECT_EQ(commandsOf(user, before), c.commands);
            EXPECT_EQ(user.device->loopCurrentFixed(), c.fixed);
            EXPECT_EQ(page->txtPVCurrent->text(), c.current) << "never a fixed current the device left";
            // With no current read, both the stored text and the number behind it are checked: a
            // 20 left behind would look right on the page and still reach whatever reads the
            // number.
            if (c.current == "-/-") {
                EXPECT_EQ(user.parameters()->GetParameterValue("PV_CURR").text(), "-/-")
                    << "the data set keeps no fixed current the device left";
                EXPECT_NE(com::CDbl(user.parameters()->GetParameterValue("PV_CURR").held()), 20.0)
                    << "nor any number of it that a document would carry";
            }
            // An empty status in the table means that the line is not compared word for word; the
            // check on T1524 below still applies to that row.
            if (!c.status.empty()) {
                EXPECT_EQ(page->buttonBar()->statusText(), c.status);
            }
            if (c.fixed) {
                EXPECT_NE(page->buttonBar()->statusText().find("T1524"), std::string::npos);
            } else {
                EXPECT_EQ(page->buttonBar()->statusText().find("T1524"), std::string::npos)
                    << page->buttonBar()->statusText();
            }
            EXPECT_FALSE(page->buttonBar()->busy());
            EXPECT_TRUE(enabled(*page, Button::Apply));
            // In the row whose way out was refused the loop is still fixed, so the close may ask;
            // No leaves it alone and lets the page close.
            answer = UserMessage::kNo;
            EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        }
    }
}

// The page's opening read of the loop current failed: it shows no current, and neither a trim
// nor a fixed current takes one from it; a current the user types is one to fix.
TEST_F(SimulationControlTest, WhatTheOpeningReadDidNotBringIsNoCurrentToDriveOrTrim) {
    // Each row spoils the answer to command 2 in its own way. The lambdas capture nothing and so
    // convert to plain function pointers, which keeps the table simple.
    const struct {
        const char* name;
        void (*injure)(frame::SimulatedHartProfile&);
    } cases[] = {
        {"refused", [](frame::SimulatedHartProfile& p) { p.scriptedFaults.push_back(frame::HartFault::responseCode(16, 2, 1)); }},
        {"unanswered", [](frame::SimulatedHartProfile& p) { p.scriptedFaults.push_back(frame::HartFault::noAnswer(2)); }},
        {"busy for good", [](frame::SimulatedHartProfile& p) { p.busyForGood.push_back(2); }},
        {"short", [](frame::SimulatedHartProfile& p) { p.shortAnswers.push_back({2, 0}); }},
        {"not implemented", [](frame::SimulatedHartProfile& p) { p.notImplemented.push_back(2); }},
    };
    const std::string noCurrent = "T1509: \"-/-\" is no current to fix. Nothing was sent.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = UserMessage::kOk;
        PageSession user{testenv::folder().path() / ("read-" + std::string(c.name)), "Ann", kMaintenance, locks};
        frame::SimulatedHartProfile profile;
        c.injure(profile);
        user.connect(profile);
        const auto page = open(user, false);
        ASSERT_TRUE(page) << user.out.str();
        // Much longer than settle(), because a read that goes unanswered or stays busy is given up
        // only after its retries.
        testenv::loop().sleep(60000);
        EXPECT_EQ(page->txtPVCurrent->text(), "-/-");
        EXPECT_EQ(page->txtPVPercent->text(), "-/-");
        EXPECT_EQ(page->buttonBar()->statusText(), "T1511");
        const size_t before = user.channel->record().size();
        ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
        ASSERT_TRUE(ui::UserInput::focus(*page->txtCali45));
        retype(*page->txtCali45, "4.1");
        questions.clear();
        ASSERT_TRUE(ui::UserInput::click(*page->Command45));
        press(*page, Button::Apply);
        settle();
        // One entry from the trim and one from the Apply: both look at the current field and
        // refuse before they ask their own question or send anything.
        EXPECT_EQ(questions, (std::vector<std::string>{noCurrent, noCurrent}));
        EXPECT_TRUE(commandsOf(user, before).empty()) << ::testing::PrintToString(commandsOf(user, before));
        EXPECT_FALSE(user.device->loopCurrentFixed());

        retype(*page->txtPVCurrent, "4");
        press(*page, Button::Apply);
        settle();
        // Still counted from the mark taken before the refused attempts, so the 40(4) in first
        // place also shows that neither of them sent a command.
        const auto commands = commandsOf(user, before);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "40(4)") << "a current the user entered";
        EXPECT_TRUE(user.device->loopCurrentFixed());
        answer = UserMessage::kYes;
        EXPECT_TRUE(user.frame->ClosePage(user.invokeId));
        settle();
        EXPECT_FALSE(user.device->loopCurrentFixed());
    }
}

// The frame that would show the close's question has ended: nobody can answer, and the question
// takes the answer that returns the fixed loop current to normal operation.
TEST_F(SimulationControlTest, AClosesQuestionNobodyCanAnswerReturnsTheFixedLoopCurrent) {
    // Would answer No if it were ever asked. The Yes expected below can therefore not have come
    // from it.
    struct Gone : plinth::UserMessageSink {
        long OnUserMessage(const UserMessage&) override { return UserMessage::kNo; }
    };
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    retype(*page->txtPVCurrent, "8");
    press(*page, Button::Apply);
    settle();
    ASSERT_TRUE(session.device->loopCurrentFixed());
    const auto service = session.kernel()->UserMessageService();
    // The fixture's responder has to go first, or it would answer in the frame's place. The sink
    // is then set and its last reference here released, which leaves the service with nobody to
    // show a question to.
    service->SetResponder(nullptr);
    auto frameSink = std::make_shared<Gone>();
    service->SetSink(frameSink);
    frameSink.reset();
    const size_t before = session.channel->record().size();
    EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
    settle();
    ASSERT_FALSE(service->Messages().empty());
    EXPECT_EQ(service->Messages().back().answer, UserMessage::kYes);
    // Hides the fixture's sent() inside this test; the list comes from commandsOf with the mark
    // taken just before the close.
    const auto sent = commandsOf(session, before);
    ASSERT_FALSE(sent.empty()) << "the close sent no way back to normal operation";
    EXPECT_EQ(sent.front(), "40(0)");
    EXPECT_FALSE(session.device->loopCurrentFixed());
}

// A trim the device took with a warning (response code 8) says the warning with its end.
TEST_F(SimulationControlTest, ATrimTakenWithAWarningSaysIt) {
    const auto page = open(session);
    ASSERT_TRUE(page) << session.out.str();
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->optConstant));
    // The loop is fixed by an Apply first, so the trim finds fixed mode already entered and the 45
    // is the request that matters.
    retype(*page->txtPVCurrent, "4");
    press(*page, Button::Apply);
    settle();
    // Faults are counted by request, so the number of 45s seen so far plus one marks the next one,
    // whatever came before.
    session.device->addFault(frame::HartFault::responseCode(8, 45, session.device->faultRequestsOf(45) + 1));
    ASSERT_TRUE(ui::UserInput::focus(*page->txtCali45));
    retype(*page->txtCali45, "4.1");
    ASSERT_TRUE(ui::UserInput::click(*page->Command45));
    settle();
    // The success text comes first and the warning follows it, as the device did carry out the
    // trim.
    EXPECT_EQ(page->buttonBar()->statusText().rfind("T1522 Command 45: ", 0), 0u) << page->buttonBar()->statusText();
    // The page is still open after the Apply that fixed the loop. Should the session ask about it
    // on its release, the reply is to return to normal operation.
    answer = UserMessage::kYes;
}

} // namespace
} // namespace PandevControls::testing
