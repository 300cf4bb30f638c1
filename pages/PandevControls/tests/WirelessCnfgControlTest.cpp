// The WirelessHART configuration page in front of a simulated wireless device: the opening reads
// and what they show, the read-only cases, the validation that sends nothing, the write of what
// changed, and the join key, which reaches the device and nowhere else.
#include "PageSession.h"

#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Button = ui::ButtonControl::Button;

constexpr const char* kKey = "0123456789ABCDEF02468ACE13579BDF";

frame::SimulatedHartProfile wirelessDevice() {
    frame::SimulatedHartProfile profile;
    profile.deviceProfile = frame::SimulatedHartProfile::kFirstWirelessProfile;
    profile.networkId = 1229;
    profile.joinMode = 2;
    profile.joinShedTime = 3723;
    profile.wirelessMode = 4;
    profile.joinStatus = 1025;
    profile.joinRetryTimer = 42;
    profile.networkSearchTimer = 3723;
    profile.batteryLife = 30;
    profile.powerStatus = 1;
    profile.packetsGenerated = 510;
    return profile;
}

// An extended command that reached the device: its number and the data after the number.
struct Sent {
    int number;
    frame::HartBytes data;
};

class WirelessCnfgControlTest : public PageTest {
protected:
    static void settle() { testenv::loop().sleep(2000); }
    std::shared_ptr<WirelessCnfgControl> open(PageSession& session) {
        return session.open<WirelessCnfgControl>(WirelessCnfgControl::kProgId);
    }
    std::shared_ptr<WirelessCnfgControl> openSettled() {
        maintenance.connect(wirelessDevice());
        auto page = open(maintenance);
        settle();
        return page;
    }

    static std::vector<Sent> sentSince(const PageSession& session, size_t first) {
        std::vector<Sent> sent;
        const auto& record = session.channel->record();
        for (size_t i = first; i < record.size(); ++i) {
            if (record[i].isAnswer || record[i].kind != frame::ParentChannel::Request::Transaction)
                continue;
            const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            if (!frame || frame->command != frame::SimulatedHartDevice::kExtendedCommand || frame->data.size() < 2)
                continue;
            sent.push_back({static_cast<int>(frame::HartEncoding::unsignedAt(frame->data, 0, 2)),
                            frame::HartBytes(frame->data.begin() + 2, frame->data.end())});
        }
        return sent;
    }
    static std::vector<int> numbersOf(const std::vector<Sent>& sent) {
        std::vector<int> numbers;
        for (const auto& s : sent)
            numbers.push_back(s.number);
        return numbers;
    }

    const std::vector<plinth::UserMessage>& messages() { return maintenance.kernel()->UserMessageService()->Messages(); }
    static bool apply(WirelessCnfgControl& page) { return ui::UserInput::click(*page.buttonBar()->button(Button::Apply)); }
    static void typeInto(ui::TextBox& box, const std::string& text) {
        box.setText("");
        ASSERT_TRUE(ui::UserInput::type(box, text));
    }

    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession maintenance{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(WirelessCnfgControlTest, OpeningReadsTheDeviceAndTheCompletionShowsIt) {
    auto device = wirelessDevice();
    device.joinMode = 7;
    maintenance.connect(device);
    const size_t before = maintenance.channel->record().size();
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_TRUE(page->buttonBar()->busy());
    // What was typed now would be replaced by the read's values when it ends.
    EXPECT_FALSE(page->txtNetworkId->enabled()) << "the opening reads keep the entry disabled";
    EXPECT_FALSE(page->buttonBar()->button(Button::Apply)->enabled());
    EXPECT_TRUE(testenv::debugger().contains("Wireless Config Control --> IDtmActiveXControl_Init --> End"));

    settle();
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), (std::vector<int>{769, 772, 774, 778, 779}));
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(page->buttonBar()->button(Button::Apply)->enabled());
    EXPECT_EQ(page->lblJoinStatus->caption(), "1025");
    for (size_t stage = 0; stage < page->joinStageImages().size(); ++stage)
        EXPECT_EQ(page->joinStageImages()[stage]->visible(), stage == 0 || stage == 10) << "stage " << stage;
    // Join mode 7 has no option: none is chosen (a write would send the chosen one's mode), and
    // the mode shows as its number.
    EXPECT_FALSE(page->optDontAttemptJoin->value() || page->optJoinnow->value() || page->optAttempttoJoin->value());
    const auto modeCaption = std::dynamic_pointer_cast<ui::Label>(page->Controls().Item("lblJoinMode"));
    ASSERT_TRUE(modeCaption);
    EXPECT_TRUE(modeCaption->caption().ends_with(" 7")) << modeCaption->caption();
    EXPECT_EQ(page->lblJoinRetryTimer->caption(), "0:0:42");
    EXPECT_EQ(page->lblNetworkSearchtimer->caption(), "01:02:03");
    EXPECT_EQ(page->lblBatterylife->caption(), "30 days");
    EXPECT_EQ(page->lblWirelessMode->caption(), "Operational");
    EXPECT_EQ(page->lblPowerStatus->caption(), "Low");
    EXPECT_EQ(page->lblNoofPacketsGen->caption(), "510");
    EXPECT_EQ(page->txtNetworkId->text(), "1229");
    EXPECT_EQ(page->txtHours->text() + ":" + page->txtMinutes->text() + ":" + page->txtSeconds->text(), "01:02:03");
}

TEST_F(WirelessCnfgControlTest, AnObserverOnlyReadsTheJoinStatus) {
    PageSession observer{testenv::folder().path() / "project2", "Olga", 1, locks};
    observer.connect(wirelessDevice());
    const auto page = observer.open<WirelessCnfgControl>(WirelessCnfgControl::kProgId);
    ASSERT_TRUE(page);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "opened" : "read");
        EXPECT_FALSE(page->txtNetworkId->enabled());
        EXPECT_FALSE(page->txtJoinKey1->enabled());
        EXPECT_FALSE(page->optJoinnow->enabled());
        EXPECT_FALSE(page->buttonBar()->button(Button::Apply)->enabled());
        EXPECT_FALSE(page->buttonBar()->button(Button::OK)->enabled());
        EXPECT_TRUE(page->CmdReadJoinStatus->enabled());
        settle();
    }
    const size_t before = observer.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    EXPECT_FALSE(page->CmdReadJoinStatus->enabled());
    EXPECT_TRUE(page->buttonBar()->busy());
    settle();
    EXPECT_EQ(numbersOf(sentSince(observer, before)), std::vector<int>{769});
    EXPECT_TRUE(page->CmdReadJoinStatus->enabled());
    EXPECT_FALSE(page->txtNetworkId->enabled());
}

// Each rule that fails shows its message with the page's title, moves the focus and sends nothing.
TEST_F(WirelessCnfgControlTest, InputThatFailsARuleIsRefusedWithItsMessage) {
    const auto page = openSettled();
    ASSERT_TRUE(page);
    struct Case {
        const char* what;
        std::function<void(WirelessCnfgControl&)> enter;
        const char* message;
        std::shared_ptr<ui::TextBox> WirelessCnfgControl::*focus;
    };
    const Case cases[] = {
        {"id above the range", [](auto& p) { p.txtNetworkId->setText("65536"); }, "T2761", &WirelessCnfgControl::txtNetworkId},
        {"negative id", [](auto& p) { p.txtNetworkId->setText("-5"); }, "T2761", &WirelessCnfgControl::txtNetworkId},
        {"blank id", [](auto& p) { p.txtNetworkId->setText("  "); }, "T2761", &WirelessCnfgControl::txtNetworkId},
        {"key section no hex", [](auto& p) { p.txtJoinKey2->setText("0123456G"); }, "T2762", &WirelessCnfgControl::txtJoinKey2},
        {"key section short", [](auto& p) { p.txtJoinKey1->setText("0123"); }, "T2762", &WirelessCnfgControl::txtJoinKey1},
        {"half a key",
         [](auto& p) {
             p.txtJoinKey1->setText("01234567");
             p.txtJoinKey2->setText("89ABCDEF");
         },
         "T2766", nullptr},
        {"hours without minutes", [](auto& p) { p.txtMinutes->setText(""); }, "T2764", &WirelessCnfgControl::txtMinutes},
        {"hours without seconds", [](auto& p) { p.txtSeconds->setText(""); }, "T2765", &WirelessCnfgControl::txtSeconds},
        {"25 hours", [](auto& p) { p.txtHours->setText("25"); }, "T2763", &WirelessCnfgControl::txtHours},
        {"61 minutes", [](auto& p) { p.txtMinutes->setText("61"); }, "T2768", &WirelessCnfgControl::txtMinutes},
        {"24 hours: no time of day",
         [](auto& p) {
             p.txtHours->setText("24");
             p.txtMinutes->setText("60");
             p.txtSeconds->setText("60");
         },
         "T2763", &WirelessCnfgControl::txtHours},
        {"no hours with a join mode", [](auto& p) { p.txtHours->setText(""); }, "T2763", &WirelessCnfgControl::txtHours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->ShowWirelessData();
        for (const auto& box : {page->txtJoinKey1, page->txtJoinKey2, page->txtJoinKey3, page->txtJoinKey4})
            box->setText("");
        c.enter(*page);
        maintenance.kernel()->UserMessageService()->ClearMessages();
        const size_t before = maintenance.channel->record().size();
        ASSERT_TRUE(apply(*page));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, c.message);
        EXPECT_EQ(messages()[0].caption, "T2760");
        if (c.focus) {
            EXPECT_EQ(page->focusedControl(), (*page).*(c.focus));
        }
        settle();
        EXPECT_TRUE(sentSince(maintenance, before).empty());
        EXPECT_FALSE(page->buttonBar()->busy());
    }
}

// Only what changed goes out, under the wireless write; the completion shows the device's values,
// and a second Apply finds nothing to write.
TEST_F(WirelessCnfgControlTest, ApplyWritesWhatChangedAndNothingTwice) {
    const auto page = openSettled();
    ASSERT_TRUE(page);
    size_t before = maintenance.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->optJoinnow));
    ASSERT_TRUE(apply(*page));
    EXPECT_FALSE(page->txtNetworkId->enabled());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_TRUE(page->buttonBar()->busy());
    settle();
    auto sent = sentSince(maintenance, before);
    ASSERT_EQ(numbersOf(sent), std::vector<int>{771});
    EXPECT_EQ(sent[0].data, (frame::HartBytes{1, 0x07, 0x19, 0xDF, 0x00})) << "mode 1 and the shed time kept";
    EXPECT_EQ(maintenance.device->profile().joinMode, 1);
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
    EXPECT_TRUE(page->txtNetworkId->enabled());

    before = maintenance.channel->record().size();
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_TRUE(sentSince(maintenance, before).empty());
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");

    // The network id, typed and left, is written in decimal and shown marked until the answer.
    before = maintenance.channel->record().size();
    typeInto(*page->txtNetworkId, "1300");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtHours));
    EXPECT_TRUE(page->txtNetworkId->font()->underline());
    EXPECT_EQ(page->txtNetworkId->foreColor(), ui::kColorHighlight);
    ASSERT_TRUE(apply(*page));
    settle();
    sent = sentSince(maintenance, before);
    ASSERT_EQ(numbersOf(sent), std::vector<int>{773});
    EXPECT_EQ(sent[0].data, (frame::HartBytes{0x05, 0x14}));
    EXPECT_EQ(page->txtNetworkId->text(), "1300");
    EXPECT_FALSE(page->txtNetworkId->font()->underline());
}

// The typed key goes to the device as typed, and is found nowhere else: not in the data set,
// not in the debugger's lines or the trace, not in the saved data set. Cleared boxes send none.
TEST_F(WirelessCnfgControlTest, TheJoinKeyReachesTheDeviceAndNowhereElse) {
    const auto page = openSettled();
    ASSERT_TRUE(page);
    const auto stored = maintenance.parameters()->GetParameterValue("KEY_VAL").held();
    size_t before = maintenance.channel->record().size();
    typeInto(*page->txtJoinKey1, kKey);
    EXPECT_EQ(page->txtJoinKey4->text(), "13579BDF") << "each full section moves on to the next";
    ASSERT_TRUE(apply(*page));
    settle();
    const auto sent = sentSince(maintenance, before);
    ASSERT_EQ(numbersOf(sent), std::vector<int>{768});
    EXPECT_EQ(frame::HartEncoding::hexText(sent[0].data), kKey);
    EXPECT_EQ(frame::HartEncoding::hexText(maintenance.device->profile().joinKey), kKey);
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");

    const auto now = maintenance.parameters()->GetParameterValue("KEY_VAL").held();
    EXPECT_EQ(now.bytes(), stored.bytes()) << "the data set keeps its key";
    for (const auto& line : testenv::debugger().lines())
        EXPECT_EQ(com::UCase(line).find(kKey), std::string::npos) << line;
    maintenance.frame->SaveDtm(kTag);
    for (const auto& entry : fs::recursive_directory_iterator(testenv::folder().path()))
        if (entry.is_regular_file()) {
            EXPECT_EQ(com::UCase(os::readFile(entry.path())).find(kKey), std::string::npos) << entry.path();
        }
    EXPECT_EQ(maintenance.parameters()->GetPersistentParameters().find("KEY_VAL"), std::string::npos);

    // Sections cleared after a full one: no key at all, never an empty one.
    typeInto(*page->txtJoinKey1, "FFFFFFFF");
    for (const auto& box : {page->txtJoinKey1, page->txtJoinKey2, page->txtJoinKey3, page->txtJoinKey4})
        box->setText("");
    ASSERT_TRUE(ui::UserInput::click(*page->optDontAttemptJoin));
    before = maintenance.channel->record().size();
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), std::vector<int>{771});
    EXPECT_EQ(frame::HartEncoding::hexText(maintenance.device->profile().joinKey), kKey);
}

// The document of the write holds the key as typed; the data set, which the page updates before
// the write, never takes it.
TEST_F(WirelessCnfgControlTest, TheKeyIsUpdatedIntoNoDataSet) {
    const auto page = openSettled();
    ASSERT_TRUE(page);
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    const frame::HartBytes key = *frame::HartEncoding::fromHexText(kKey);
    document->DtmVariables()->Add(PandevDtm::CreateVariable("KEY_VAL", fdt::fdt_hexString, com::Variant(key)));
    document->DtmVariables()->Add(PandevDtm::CreateVariable("NETWORK_ID", fdt::fdt_unsigned, com::Variant(4711)));
    std::string vars;
    ASSERT_TRUE(fdt::VariablesConverter().Write(document, vars));
    const auto stored = maintenance.parameters()->GetParameterValue("KEY_VAL").held().bytes();
    page->UpdateParameterList(vars);
    EXPECT_EQ(maintenance.parameters()->GetParameterValue("KEY_VAL").held().bytes(), stored);
    EXPECT_EQ(com::CLng(maintenance.parameters()->GetParameterValue("NETWORK_ID").held()), 4711);
}

// A read whose completion never comes ends when the parameter manager goes offline.
// The join settings (771) refused, the network id (773) written after them: the end names what
// went in and what the device refused, the entered values stay in the data set, and the next Apply
// writes the refused ones again.
TEST_F(WirelessCnfgControlTest, ARefusedWriteStaysTheLastWordAndIsWrittenAgain) {
    auto device = wirelessDevice();
    device.notImplemented = {771};
    maintenance.connect(device);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    size_t before = maintenance.channel->record().size();
    typeInto(*page->txtNetworkId, "1300");
    ASSERT_TRUE(ui::UserInput::click(*page->optDontAttemptJoin));
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), (std::vector<int>{771, 773}));
    // The end says what went in and what did not, and why.
    EXPECT_EQ(page->buttonBar()->statusText(), "The configuration was written only in part. Written: NETWORK_ID. Not "
                                               "written: JOIN_MODE (the device does not implement command 771).");
    const auto list = maintenance.parameters()->ParameterListManager();
    EXPECT_EQ(com::CLng(list->GetValueByName("JOIN_MODE")), 0) << "the entered value stays in the data set";
    EXPECT_EQ(com::CStr(list->GetValueByName("NETWORK_ID")), "1300");
    EXPECT_TRUE(maintenance.parameters()->ValueNotWritten("JOIN_MODE"));
    EXPECT_FALSE(maintenance.parameters()->ValueNotWritten("NETWORK_ID"));

    before = maintenance.channel->record().size();
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), std::vector<int>{771}) << "only the refused one again";
}

// A device busy with the join status: while the opening read repeats, nothing can be entered, so
// nothing typed is replaced by its end; then the entry comes back.
TEST_F(WirelessCnfgControlTest, TheEntryStaysDisabledWhileTheOpeningReadRuns) {
    maintenance.connect(wirelessDevice());
    maintenance.device->addFault(frame::HartFault::busy(769));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    testenv::loop().sleep(300);
    ASSERT_TRUE(page->buttonBar()->busy()) << "the read still runs";
    EXPECT_FALSE(page->txtNetworkId->enabled());
    EXPECT_FALSE(page->optJoinnow->enabled());
    EXPECT_FALSE(page->buttonBar()->button(Button::Apply)->enabled());
    EXPECT_FALSE(ui::UserInput::type(*page->txtNetworkId, "1300"));
    testenv::loop().sleep(60000);
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(page->txtNetworkId->enabled());
    EXPECT_TRUE(page->buttonBar()->button(Button::Apply)->enabled());
    EXPECT_EQ(page->txtNetworkId->text(), "-/-") << "what the failed read did not bring is no value";
}

// A silence on the join settings (771) ends the write: the network id (773) is never sent. It
// stays marked and pending, and the next Apply sends both; the frame hears that the device did
// not answer, never that a request could not be sent.
TEST_F(WirelessCnfgControlTest, ASilenceKeepsWhatWasNeverSentForTheNextApply) {
    auto device = wirelessDevice();
    for (int occurrence = 1; occurrence <= 4; ++occurrence)
        device.scriptedFaults.push_back(frame::HartFault::noAnswer(771, occurrence));
    maintenance.connect(device);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    size_t before = maintenance.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->optJoinnow));
    typeInto(*page->txtNetworkId, "12");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtHours));
    ASSERT_TRUE(apply(*page));
    testenv::loop().sleep(60000);
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), (std::vector<int>{771, 771, 771, 771}));
    EXPECT_EQ(maintenance.device->profile().networkId, 1229);
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_NE(page->buttonBar()->statusText(), "T1615");
    EXPECT_TRUE(maintenance.parameters()->ValueNotWritten("NETWORK_ID"));
    EXPECT_TRUE(page->txtNetworkId->font()->underline()) << "never sent is not written";
    const std::string told = maintenance.out.str();
    EXPECT_NE(told.find("The device did not answer command 771"), std::string::npos) << told;
    EXPECT_EQ(told.find("T1619"), std::string::npos) << told;

    before = maintenance.channel->record().size();
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), (std::vector<int>{771, 773}));
    EXPECT_EQ(maintenance.device->profile().networkId, 12);
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
    EXPECT_FALSE(page->txtNetworkId->font()->underline());
}

// The device refuses the join mode (772): after a read of the join status the mode and the shed
// time, never read, show no value, and a network id typed next is written alone.
TEST_F(WirelessCnfgControlTest, ValuesNeverReadShowNoValueAndAreNotWritten) {
    auto device = wirelessDevice();
    device.scriptedFaults.push_back(frame::HartFault::responseCode(16, 772));
    maintenance.connect(device);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
    EXPECT_EQ(page->lblJoinStatus->caption(), "1025") << "what was read shows";
    for (const auto& option : {page->optDontAttemptJoin, page->optJoinnow, page->optAttempttoJoin})
        EXPECT_FALSE(option->value()) << option->name();
    for (const auto& box : {page->txtHours, page->txtMinutes, page->txtSeconds})
        EXPECT_EQ(box->text(), "-/-") << box->name();
    const size_t before = maintenance.channel->record().size();
    typeInto(*page->txtNetworkId, "1300");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtJoinKey1));
    maintenance.kernel()->UserMessageService()->ClearMessages();
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_TRUE(messages().empty()) << messages().front().text;
    EXPECT_EQ(numbersOf(sentSince(maintenance, before)), std::vector<int>{773});
    EXPECT_EQ(maintenance.device->profile().joinMode, 2);
}

// Reads the device refuses are each named, in the words the page uses for one, at the opening and
// at Read Join Status alike; the next read's own end replaces them.
TEST_F(WirelessCnfgControlTest, EveryRefusedReadIsNamed) {
    auto device = wirelessDevice();
    for (const int command : {769, 772, 774, 778, 779})
        device.scriptedFaults.push_back(frame::HartFault::responseCode(16, command));
    maintenance.connect(device);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(),
              " Command: 769 Access Restricted\r\n Command: 772 Access Restricted\r\n Command: 774 Access "
              "Restricted\r\n Command: 778 Access Restricted\r\n Command: 779 Access Restricted\r\n");
    EXPECT_FALSE(page->buttonBar()->busy());
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), " Command: 769 Access Restricted\r\n");
    maintenance.device->clearFaults();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
}

// A write the rule refuses before anything is sent ends there: the busy text goes, the entry
// comes back, and the network id stays marked for the next try.
TEST_F(WirelessCnfgControlTest, AWriteRefusedBeforeItStartedEndsTheBusyText) {
    auto device = wirelessDevice();
    device.notImplemented = {773};
    maintenance.connect(device);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    typeInto(*page->txtNetworkId, "1300");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtHours));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "refused by the device" : "tried again");
        const size_t before = maintenance.channel->record().size();
        ASSERT_TRUE(apply(*page));
        settle();
        // The second goes out again, or is refused by the rule before anything is sent.
        const auto sent = numbersOf(sentSince(maintenance, before));
        EXPECT_TRUE(sent == std::vector<int>{773} || (pass == 1 && sent.empty()));
        EXPECT_FALSE(page->buttonBar()->busy());
        EXPECT_NE(page->buttonBar()->statusText(), "T1615");
        EXPECT_TRUE(page->buttonBar()->button(Button::Apply)->enabled());
        EXPECT_TRUE(page->txtNetworkId->font()->underline());
    }
}

TEST_F(WirelessCnfgControlTest, GoingOfflineEndsAWaitThatNoCompletionEnds) {
    const auto page = openSettled();
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    ASSERT_TRUE(page->buttonBar()->busy());
    bool offline = false;
    maintenance.parameters()->GoingOnline.raise(offline);
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(page->CmdReadJoinStatus->enabled());
    EXPECT_TRUE(page->txtNetworkId->enabled());
    settle();
}

// A HART 5 or 6 device has no wireless commands: the page sends none of them, and its read ends
// failed naming the commands its revision lacks, never "Ok"; so does the join status read. Nor
// does the page show the wireless logo, which a wireless device gets.
TEST_F(WirelessCnfgControlTest, AnOlderRevisionGetsNoWirelessCommandAndIsToldWhy) {
    for (const int revision : {5, 6}) {
        SCOPED_TRACE(revision);
        PageSession user{testenv::folder().path() / ("revision" + std::to_string(revision)), "Ann", 3, locks};
        frame::SimulatedHartProfile profile = wirelessDevice();
        profile.revision = revision;
        user.connect(profile);
        const size_t before = user.channel->record().size();
        const auto page = open(user);
        ASSERT_TRUE(page) << user.out.str();
        settle();
        EXPECT_TRUE(sentSince(user, before).empty());
        EXPECT_FALSE(page->PicHARTWirelessLogo->visible());
        const std::string told =
            " Command: 769 Not sent: the device's HART revision lacks commands 769, 772, 774, 778, 779.\r\n";
        EXPECT_EQ(page->buttonBar()->statusText(), told);
        EXPECT_FALSE(page->buttonBar()->busy());
        ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
        settle();
        EXPECT_TRUE(sentSince(user, before).empty());
        EXPECT_EQ(page->buttonBar()->statusText(),
                  " Command: 769 Not sent: the device's HART revision lacks command 769.\r\n");
        EXPECT_FALSE(page->buttonBar()->busy());
    }
    maintenance.connect(wirelessDevice());
    const auto wireless = open(maintenance);
    ASSERT_TRUE(wireless);
    EXPECT_TRUE(wireless->PicHARTWirelessLogo->visible());
}

// A warning answer (response code 8) is told with the end of the read and of the write it came
// in, never a bare "Ok".
TEST_F(WirelessCnfgControlTest, AWarningAnswerIsToldWithTheEnd) {
    maintenance.connect(wirelessDevice());
    maintenance.device->addFault(frame::HartFault::responseCode(8, 774, maintenance.device->faultRequestsOf(774) + 1));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    EXPECT_EQ(page->buttonBar()->statusText().rfind("Ok. Command 774: ", 0), 0u) << page->buttonBar()->statusText();
    maintenance.device->addFault(frame::HartFault::responseCode(8, 773, maintenance.device->faultRequestsOf(773) + 1));
    typeInto(*page->txtNetworkId, "1300");
    ASSERT_TRUE(ui::UserInput::focus(*page->txtHours));
    ASSERT_TRUE(apply(*page));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText().rfind("Ok. Command 773: ", 0), 0u) << page->buttonBar()->statusText();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdReadJoinStatus));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok") << "the next read's own end";
}

} // namespace
} // namespace PandevControls::testing
