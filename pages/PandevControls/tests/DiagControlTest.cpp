// The diagnosis page in front of the simulated device: the opening read, the status bytes and
// the status texts they meet, the history, the device actions and the cyclic read around them.
#include "PageSession.h"

#include "PandevControls/DiagControl/DiagControl.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/PandevTools.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/UserInput.h"

#include "com/Date.h"
#include "os/Files.h"
#include "os/ManualClock.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The status-text rows of the fixture file: byte 0 read bitwise in both senses, a two-byte
// number at bytes 1 and 2, a row on byte 5 and one more row behind it.
constexpr const char* kStatusTexts = R"(<?xml version="1.0" encoding="UTF-8"?>
<FDT xmlns="x-schema:AlertLexiconSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml" fdt:version="1.0">
  <MessageEntry byteIndex="0" byteValue="48" highIsAlarm="1" messageText="high 0x30" byteInterpretation="bit"/>
  <MessageEntry byteIndex="0" byteValue="0" highIsAlarm="1" messageText="high 0" byteInterpretation="bit"/>
  <MessageEntry byteIndex="0" byteValue="48" highIsAlarm="0" messageText="low 0x30" byteInterpretation="bit"/>
  <MessageEntry byteIndex="1" byteValue="0" highIsAlarm="1" messageText="count #1, again #1" byteInterpretation="twoByteInteger"/>
  <MessageEntry byteIndex="5" byteValue="1" highIsAlarm="1" messageText="byte 5" byteInterpretation="bit"/>
  <MessageEntry byteIndex="0" byteValue="0" highIsAlarm="0" messageText="behind byte 5" byteInterpretation="bit"/>
</FDT>
)";

int commandOf(const frame::ParentChannel::Record& record) {
    const auto frame = frame::HartFrame::read(record.wire, frame::HartFrame::kMasterToDevice);
    return frame ? frame->command : -1;
}

class DiagControlTest : public PageTest {
protected:
    // Lets the device answer what the page sent.
    static void settle() { testenv::loop().sleep(1000); }
    std::shared_ptr<DiagControl> open(PageSession& session) { return session.open<DiagControl>(DiagControl::kProgId); }

    // The status-text file of the DTM's device type, where the page looks for it.
    void writeStatusTexts(PageSession& session) {
        const auto dtm = session.dtm();
        const auto type = dtm->DeviceType();
        ASSERT_TRUE(type);
        const auto resources = session.kernel()->ResourceServer();
        const std::string name = PandevDtm::DeviceXmlFileNameWithoutRevision(
            type->manufacturerId(), type->deviceTypeId(), static_cast<int16_t>(resources->LanguageId()), "dgn");
        os::writeFile(fs::path(os::nativePath(dtm->ProjectRelatedPath())) / name, kStatusTexts);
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

    // The device type's definitions file, where the DTM looks for it: the default definitions
    // with command 4 added.
    void writeDefinitionsWithFour(PageSession& session) {
        const auto dtm = session.dtm();
        const auto type = dtm->DeviceType();
        ASSERT_TRUE(type);
        const auto resources = session.kernel()->ResourceServer();
        // The file the DTM copied from its template when it opened, found as the DTM finds it.
        const auto version = type->VersionInformation();
        const std::string found = PandevDtm::FindDeviceXmlFile(
            dtm->ProjectRelatedPath(), PandevDtm::CommandDefinitionKind, type->manufacturerId(), type->deviceTypeId(),
            static_cast<int16_t>(resources->LanguageId()), static_cast<int16_t>(resources->DefaultLanguageId()),
            PandevDtm::MajorVersionNumber(version ? version->version() : std::string()));
        const fs::path file = found.empty() ? fs::path(os::nativePath(dtm->ProjectRelatedPath())) /
                                                  PandevDtm::DeviceXmlFileNameWithoutRevision(
                                                      type->manufacturerId(), type->deviceTypeId(),
                                                      static_cast<int16_t>(resources->LanguageId()), "cmd")
                                            : fs::path(os::nativePath(found));
        std::string definitions = os::readFile(fs::path(os::programFolder()) / ".." / "XML" / "_DefaultHARTCommands.xml");
        const auto at = definitions.find("\t<HARTCommand commandNumber=\"38\"");
        ASSERT_NE(at, std::string::npos);
        definitions.insert(at, "\t<HARTCommand commandNumber=\"4\" commandExtension=\"0\" commandComment=\"Reset "
                               "Configuration Changed Flag\" commandType=\"action\">\r\n\t\t<Request>"
                               "<ParameterName name=\"CONFIG_CHANGE_COUNTER\"/></Request>\r\n"
                               "\t\t<Response/>\r\n\t</HARTCommand>\r\n");
        os::writeFile(file, definitions);
    }

    // Every line of the history begins with its time in the one form, and none holds another.
    static void historyStampedInOneForm(const DiagControl& page) {
        static const std::regex kStamped(R"(\d\d-\d\d-\d{4}/\d\d:\d\d:\d\d [^\r\n]*\r\n)");
        static const std::regex kOtherTime(R"(\d{1,2}[/.:-]\d{1,2}[/.:-]\d{2,4})");
        const std::string history = page.txtState->text();
        long lines = 0;
        for (auto it = std::sregex_iterator(history.begin(), history.end(), kStamped); it != std::sregex_iterator();
             ++it) {
            ++lines;
            EXPECT_FALSE(std::regex_search(it->str().substr(20), kOtherTime)) << it->str();
        }
        EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), lines) << history;
    }

    static bool shows(const DiagControl& page, const std::string& text) {
        return page.txtState->text().find(text) != std::string::npos;
    }

    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession maintenance{testenv::folder().path() / "project", "Ann", 3, locks};
};

// The opening read of command 2 is answered through SequenceFinished, which also shows the value
// it read: the box must not keep the value from before the read.
TEST_F(DiagControlTest, TheOpeningReadShowsTheValueItRead) {
    maintenance.connect({});
    maintenance.set("PV_PER_RANGE", 12.3456);
    maintenance.set("PV_CURR", 5.0);
    const size_t before = maintenance.channel->record().size();
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    EXPECT_EQ(page->PrimaryPV->text(), "12.346 %");
    EXPECT_EQ(page->PrimaryPV->toolTipText(), "T1420");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_TRUE(page->initialReadPending());
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Close)->visible());
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Help)->visible());
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::OK)->visible());
    EXPECT_TRUE(page->cmdSelfTest->enabled());

    settle();
    EXPECT_EQ(commandsSince(maintenance, before), std::vector<int>{2});
    EXPECT_EQ(page->buttonBar()->statusText(), "");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_FALSE(page->initialReadPending());
    EXPECT_EQ(page->PrimaryPV->text(), "50.000 %");
}

// The percent of range as the data set holds it: a 0 read is 0; a value never read, a NaN or an
// infinity is no number, and the tool tip says when no value is known.
TEST_F(DiagControlTest, APrimaryVariableOfNoValueShowsNone) {
    maintenance.connect({});
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    struct Case {
        PandevDtm::ValueOrigin::Kind origin;
        double percent;
        const char* shown;
        const char* toolTip;
    };
    using Origin = PandevDtm::ValueOrigin;
    for (const Case& c : {Case{Origin::Read, 12.3456, "12.346 %", "T1420"}, Case{Origin::Read, 0, "0.000 %", "T1420"},
                          Case{Origin::None, 12.3456, "-/-", "T1420 T1418"},
                          Case{Origin::Read, std::numeric_limits<double>::quiet_NaN(), "-/-", "T1420 T1418"},
                          Case{Origin::Read, std::numeric_limits<double>::infinity(), ">>>", "T1420"},
                          Case{Origin::Read, -std::numeric_limits<double>::infinity(), "<<<", "T1420"}}) {
        SCOPED_TRACE(std::to_string(c.percent) + " " + c.shown);
        {
            const PandevDtm::ParameterListManager::OriginScope scope(*maintenance.parameters()->ParameterListManager(),
                                                                     c.origin);
            maintenance.set("PV_PER_RANGE", c.percent);
        }
        page->ShowPrimaryVariable();
        EXPECT_EQ(page->PrimaryPV->text(), c.shown);
        EXPECT_EQ(page->PrimaryPV->toolTipText(), c.toolTip);
        EXPECT_EQ(page->txtByte[0]->text(), "-/-");
    }
}

TEST_F(DiagControlTest, StatusTextRowsApplyAsTheirBytesSay) {
    maintenance.connect({});
    writeStatusTexts(maintenance);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->statusTexts());
    settle();
    struct Case {
        Bytes bytes;
        std::vector<std::string> lines;
    };
    // Three bytes reach byte 2 but not byte 5, whose row ends the evaluation; two bytes hold no
    // number at byte 1.
    const Case cases[] = {
        {{0x30, 1, 2}, {"high 0x30", "high 0", "count 258, again 258"}},
        {{0xF0, 1, 2}, {"high 0x30", "high 0", "count 258, again 258"}},
        {{0x10, 1, 2}, {"high 0", "count 258, again 258"}},
        {{0x00, 1, 2}, {"low 0x30", "count 258, again 258"}},
        {{0x0F, 1, 2}, {"high 0", "low 0x30", "count 258, again 258"}},
        // Two bytes are an unsigned number: FF FE is 65534, never -2.
        {{0x20, 0xFF, 0xFE}, {"high 0", "count 65534, again 65534"}},
        {{0x00, 1}, {"low 0x30"}},
        {{0x00, 0, 0, 0, 0, 1}, {"low 0x30", "count 0, again 0", "byte 5", "behind byte 5"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string mark = "case " + std::to_string(++number);
        SCOPED_TRACE(mark);
        page->AddHistoryLine(mark);
        page->EvaluateStatusBytes(c.bytes);
        const std::string history = page->txtState->text();
        std::vector<std::string> added;
        for (size_t at = history.find(mark + "\r\n") + mark.size() + 2; at < history.size();) {
            const size_t end = history.find("\r\n", at);
            added.push_back(history.substr(at + 20, end - at - 20));
            at = end + 2;
        }
        EXPECT_EQ(added, c.lines);
    }
}

// A status-text file the status text editor saved under another major version than the device
// type's is not used; the page says which file and why, in the major version the device type looks
// for, and only the first time the DTM looks for it.
TEST_F(DiagControlTest, AStatusTextFileOfAnotherMajorVersionIsNamedOnceWithItsReason) {
    maintenance.connect({});
    const auto dtm = maintenance.dtm();
    const auto type = dtm->DeviceType();
    ASSERT_TRUE(type);
    const auto language = static_cast<int16_t>(maintenance.kernel()->ResourceServer()->LanguageId());
    const std::string name = PandevDtm::DeviceXmlFileName(static_cast<int16_t>(type->manufacturerId()),
                                                          static_cast<int16_t>(type->deviceTypeId()), 2, language, "dgn");
    os::writeFile(fs::path(os::nativePath(dtm->ProjectRelatedPath())) / name, kStatusTexts);
    const std::string expected = "The status texts file " + name +
                                 " of the device type is not used: it is made for major version 2, while the device "
                                 "type looks for major version 1 (or 0).";
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        maintenance.out.str({});
        const auto page = open(maintenance);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->statusTexts());
        const bool named = maintenance.out.str().find(expected) != std::string::npos;
        EXPECT_EQ(named, opening == 1) << maintenance.out.str();
        EXPECT_TRUE(maintenance.frame->ClosePage(maintenance.invokeId));
    }
}

// A device that sends nine bytes of command 48: the boxes show them, the rest shows that
// nothing came; the completion line follows the texts the bytes meet.
TEST_F(DiagControlTest, ReadingMoreStatusShowsTheBytesTheDeviceSent) {
    frame::SimulatedHartProfile profile;
    profile.additionalStatus = {0x30, 1, 2, 3, 4, 5, 6, 7, 8};
    maintenance.connect(profile);
    writeStatusTexts(maintenance);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    const size_t before = maintenance.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->cmdReadStatus));
    EXPECT_EQ(page->buttonBar()->statusText(), "T1827");
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_FALSE(page->cmdReadStatus->enabled());
    settle();
    EXPECT_EQ(commandsSince(maintenance, before), std::vector<int>{48});
    for (int i = 0; i < DiagControl::kByteCount; ++i) {
        SCOPED_TRACE(i);
        const auto& box = *page->txtByte[i];
        if (i < 9) {
            EXPECT_EQ(box.text(), std::to_string(profile.additionalStatus[i]));
            EXPECT_EQ(box.toolTipText(), "T1918: " + box.text());
        } else {
            EXPECT_EQ(box.text(), "-/-");
            EXPECT_EQ(box.toolTipText(), "T1920 Byte " + std::to_string(i));
        }
    }
    const std::string history = page->txtState->text();
    EXPECT_LT(history.find(" high 0x30\r\n"), history.find(" T1828\r\n"));
    EXPECT_NE(history.find(" T1828\r\n"), std::string::npos);
    EXPECT_EQ(page->buttonBar()->statusText(), "");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_TRUE(page->cmdReadStatus->enabled());
    EXPECT_TRUE(page->cmdSelfTest->enabled());
}

// Another DTM's status text editor saves the file while the page is open: the page keeps
// evaluating the texts it loaded, and says so once for each change of the file it meets.
TEST_F(DiagControlTest, AStatusTextFileChangedSinceTheOpeningIsToldOnceForEachChange) {
    frame::SimulatedHartProfile profile;
    profile.additionalStatus = {0x30, 1, 2, 3, 4, 5, 6, 7, 8};
    maintenance.connect(profile);
    writeStatusTexts(maintenance);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    const auto told = [&] {
        long count = 0;
        for (const auto& message : maintenance.kernel()->UserMessageService()->Messages())
            count += message.text.starts_with("The status texts file ") &&
                     message.text.find(" changed on disk. This page keeps the texts it loaded") != std::string::npos;
        return count;
    };
    const auto readStatus = [&] {
        ASSERT_TRUE(ui::UserInput::click(*page->cmdReadStatus));
        settle();
    };
    readStatus();
    EXPECT_EQ(told(), 0);
    std::string texts = kStatusTexts;
    for (const long change : {1L, 2L}) {
        SCOPED_TRACE(change);
        texts.insert(texts.rfind("</FDT>"), "  <MessageEntry byteIndex=\"9\" byteValue=\"1\" highIsAlarm=\"1\" "
                                           "messageText=\"added\" byteInterpretation=\"bit\"/>\n");
        const auto dtm = maintenance.dtm();
        const auto type = dtm->DeviceType();
        const auto resources = maintenance.kernel()->ResourceServer();
        os::writeFile(fs::path(os::nativePath(dtm->ProjectRelatedPath())) /
                          PandevDtm::DeviceXmlFileNameWithoutRevision(type->manufacturerId(), type->deviceTypeId(),
                                                                      static_cast<int16_t>(resources->LanguageId()), "dgn"),
                      texts);
        readStatus();
        readStatus();
        EXPECT_EQ(told(), change);
        EXPECT_TRUE(shows(*page, " high 0x30\r\n")) << "the texts loaded still apply";
    }
}

TEST_F(DiagControlTest, HistoryLinesAreStampedAndARepeatOnlyRenewsItsStamp) {
    maintenance.connect({});
    testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 7, 13, 5, 9));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->statusTexts());
    EXPECT_EQ(page->txtState->text(), "03-07-2024/13:05:09 No status text available\r\n");
    settle();
    page->txtState->setText("");
    for (const int second : {10, 11, 12}) {
        testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 7, 13, 5, second));
        page->AddHistoryLine("again");
    }
    page->AddHistoryLine("other");
    page->AddHistoryLine("");
    EXPECT_EQ(page->txtState->text(), "03-07-2024/13:05:12 again\r\n03-07-2024/13:05:12 other\r\n");

    // A history beyond 10000 characters starts afresh.
    page->txtState->setText(std::string(10001, 'x'));
    page->AddHistoryLine("other");
    EXPECT_EQ(page->txtState->text(), "03-07-2024/13:05:12 other\r\n");
}

TEST_F(DiagControlTest, CancellingTheSelfTestSendsNothing) {
    maintenance.connect({});
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    std::vector<std::string> questions;
    maintenance.kernel()->UserMessageService()->SetResponder([&](const plinth::UserMessage& message) {
        questions.push_back(message.text);
        return plinth::UserMessage::kCancel;
    });
    const size_t before = maintenance.channel->record().size();
    ASSERT_TRUE(ui::UserInput::click(*page->cmdSelfTest));
    settle();
    EXPECT_EQ(questions, std::vector<std::string>{"T1802"});
    EXPECT_EQ(maintenance.channel->record().size(), before);
    EXPECT_FALSE(page->buttonBar()->busy());
    for (const auto& button : {page->cmdReadStatus, page->cmdSelfTest, page->cmdMasterreset, page->cmdResetConfig})
        EXPECT_TRUE(button->enabled()) << button->name();
    EXPECT_TRUE(page->checkCyclic->enabled());
}

TEST_F(DiagControlTest, AnOperatorCannotRunTheDeviceActions) {
    PageSession operatorSession{testenv::folder().path() / "project2", "Otto", 2, locks};
    operatorSession.connect({});
    const auto page = operatorSession.open<DiagControl>(DiagControl::kProgId);
    ASSERT_TRUE(page);
    settle();
    EXPECT_FALSE(page->cmdSelfTest->enabled());
    EXPECT_FALSE(page->cmdMasterreset->enabled());
    EXPECT_FALSE(page->cmdResetConfig->enabled());
    EXPECT_TRUE(page->cmdReadStatus->enabled());
    EXPECT_TRUE(page->checkCyclic->enabled());
}

// On a HART 7 device the flag is reset with definition 4 where the device type's definitions
// define it (it goes on the wire as 38 with the configuration change counter), else with a plain
// 38 (the default definitions lack 4): either way the reset goes out, succeeds and the page goes
// on to read the status.
TEST_F(DiagControlTest, AFlagResetSendsFourWhereTheDefinitionsDefineItElseThirtyEight) {
    for (const bool definesFour : {false, true}) {
        SCOPED_TRACE(definesFour ? "definitions with 4" : "default definitions");
        PageSession session{testenv::folder().path() / (definesFour ? "four" : "default"), "Ann", 3, locks};
        session.connect({});
        const auto page = open(session);
        ASSERT_TRUE(page);
        settle();
        if (definesFour) {
            writeDefinitionsWithFour(session);
            session.parameters()->ResetCommandDefinitions();
        }
        const size_t before = session.channel->record().size();
        ASSERT_TRUE(ui::UserInput::click(*page->cmdResetConfig));
        settle();
        EXPECT_EQ(commandsSince(session, before), (std::vector<int>{38, 48}));
        const auto& reset = session.channel->record()[before];
        const auto frame = frame::HartFrame::read(reset.wire, frame::HartFrame::kMasterToDevice);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->data.size(), definesFour ? 2u : 0u) << "the counter goes with definition 4 only";
        EXPECT_TRUE(shows(*page, " T1848\r\n"));
        EXPECT_FALSE(shows(*page, " T1849\r\n"));
        EXPECT_FALSE(page->buttonBar()->busy());
        for (const auto& button : {page->cmdReadStatus, page->cmdSelfTest, page->cmdMasterreset, page->cmdResetConfig})
            EXPECT_TRUE(button->enabled()) << button->name();
    }
}

// An action stops the cyclic read and disables the box; when the action is done, answered or
// refused, the box is ticked again and the cyclic read starts anew.
TEST_F(DiagControlTest, ReadingMoreStatusPausesTheCyclicRead) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "answered");
        PageSession session{testenv::folder().path() / (refused ? "refusing" : "answering"), "Ann", 3, locks};
        session.connect({}, {.wireDelay = frame::WireDelay::fixed(50)});
        if (refused)
            session.device->addFault(frame::HartFault::responseCode(16, 48));
        const auto page = open(session);
        ASSERT_TRUE(page);
        testenv::loop().sleep(200);
        ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
        const std::string cyclic = page->cyclicInvokeId();
        EXPECT_FALSE(cyclic.empty());
        EXPECT_EQ(page->buttonBar()->statusText(), "T1615");
        testenv::loop().sleep(500);
        const size_t before = session.channel->record().size();
        EXPECT_GE(commandsSince(session, 0).size(), 3u);

        ASSERT_TRUE(ui::UserInput::click(*page->cmdReadStatus));
        EXPECT_EQ(page->checkCyclic->value(), ui::CheckBox::kUnchecked);
        EXPECT_FALSE(page->checkCyclic->enabled());
        EXPECT_TRUE(page->statusReadPending());
        testenv::loop().sleep(300);
        EXPECT_TRUE(shows(*page, refused ? " T1829\r\n" : " T1828\r\n")) << page->txtState->text();
        EXPECT_EQ(page->checkCyclic->value(), ui::CheckBox::kChecked);
        EXPECT_TRUE(page->checkCyclic->enabled());
        EXPECT_NE(page->cyclicInvokeId(), cyclic);
        EXPECT_TRUE(page->buttonBar()->busy());
        // Command 48 first and alone; the cyclic read of command 2 after it, going on.
        const int64_t reads = session.device->answersTo(2);
        testenv::loop().sleep(1000);
        EXPECT_GE(session.device->answersTo(2), reads + 2);
        EXPECT_EQ(page->checkCyclic->value(), ui::CheckBox::kChecked);
        const auto after = commandsSince(session, before);
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after.front(), 48);
        EXPECT_EQ(std::count(after.begin(), after.end(), 2), static_cast<long>(after.size()) - 1);

        ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
        EXPECT_EQ(page->buttonBar()->statusText(), "T1408");
        EXPECT_FALSE(page->buttonBar()->busy());
    }
}

// Every line of the history carries its time in the one form, whatever the line reports: the
// device's status texts as they come and go among the page's own lines.
TEST_F(DiagControlTest, EveryHistoryLineIsStampedInOneForm) {
    maintenance.connect({}, {.wireDelay = frame::WireDelay::fixed(50)});
    testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 7, 13, 5, 9));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
    testenv::loop().sleep(500);
    // A status bit the device reports for a while, then no longer.
    maintenance.device->profile().deviceStatus = 0x01;
    testenv::loop().sleep(1000);
    maintenance.device->profile().deviceStatus = 0;
    testenv::loop().sleep(1000);
    ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
    const std::string history = page->txtState->text();
    EXPECT_GE(std::count(history.begin(), history.end(), '\n'), 2) << history;
    historyStampedInOneForm(*page);
}

// The device refuses the cyclic read's command 2 with an error: the read is not sent again, so
// the page ends it as it ends a read the device fell silent on (box cleared, no primary value
// shown, history line, "stopped" in the status line, not busy), and ticking the box again starts
// a new one.
TEST_F(DiagControlTest, AnErrorAnswerEndsTheCyclicReadOnThePage) {
    const struct {
        const char* name;
        frame::HartFault fault;
    } cases[] = {{"access restricted", frame::HartFault::responseCode(16, 2)},
                 {"device busy", frame::HartFault::busy(2)},
                 {"in write-protect mode", frame::HartFault::responseCode(7, 2)},
                 {"silent", frame::HartFault::noAnswer(2)}};
    int run = 0;
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        PageSession session{testenv::folder().path() / ("refused" + std::to_string(++run)), "Ann", 3, locks};
        session.connect({}, {.wireDelay = frame::WireDelay::fixed(50)});
        const auto page = open(session);
        ASSERT_TRUE(page);
        settle();
        ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
        testenv::loop().sleep(3000);
        ASSERT_EQ(page->checkCyclic->value(), ui::CheckBox::kChecked);
        ASSERT_NE(page->PrimaryPV->text(), "-/-");
        session.device->addFault(refusal.fault);
        testenv::loop().sleep(15000);
        EXPECT_EQ(page->checkCyclic->value(), ui::CheckBox::kUnchecked);
        EXPECT_EQ(page->PrimaryPV->text(), "-/-") << "the read that ended it brought no value";
        EXPECT_TRUE(shows(*page, " T1830\r\n")) << page->txtState->text();
        EXPECT_EQ(page->buttonBar()->statusText(), "T1408");
        EXPECT_FALSE(page->buttonBar()->busy());
        // Counted at the device: the channel's record keeps only its latest entries.
        const int ended = session.device->faultRequests();
        testenv::loop().sleep(5000);
        EXPECT_EQ(session.device->faultRequests(), ended) << "nothing is read after the end";

        session.device->clearFaults();
        const int64_t readsBefore = session.device->answersTo(2);
        ASSERT_TRUE(ui::UserInput::click(*page->checkCyclic));
        EXPECT_TRUE(shows(*page, " T1830\r\n")) << "the line that says why it ended stays";
        testenv::loop().sleep(3000);
        EXPECT_GE(session.device->answersTo(2), readsBefore + 2) << "a new cyclic read runs";
        EXPECT_EQ(page->checkCyclic->value(), ui::CheckBox::kChecked);
    }
}

// An action asked for when the device can no longer be reached (it answers at another address, or
// it fell silent after the upload) ends when the connect fails: the page tells the connect's
// failure and the action's, leaves the status line and gives every action and the cyclic read back.
TEST_F(DiagControlTest, AnActionWhoseConnectFailsEndsFailedAndGivesTheButtonsBack) {
    const struct {
        std::shared_ptr<ui::CommandButton> DiagControl::*button;
        const char* failed;
    } actions[] = {{&DiagControl::cmdReadStatus, " T1829\r\n"},
                   {&DiagControl::cmdSelfTest, " T1814\r\n"},
                   {&DiagControl::cmdMasterreset, " T1845\r\n"},
                   {&DiagControl::cmdResetConfig, " T1849\r\n"}};
    int run = 0;
    for (const bool silent : {false, true}) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(silent ? "silent device, " : "other address, ") + action.failed);
            PageSession session{testenv::folder().path() / ("unreachable" + std::to_string(++run)), "Ann", 3, locks};
            session.connect({});
            const auto page = open(session);
            ASSERT_TRUE(page);
            settle();
            session.kernel()->UserMessageService()->SetResponder(
                [](const plinth::UserMessage&) { return plinth::UserMessage::kYes; });
            // The page's connection is let go first: the action has to connect again.
            const auto manager = session.parameters();
            if (!manager->CurrentCommunicationReference().empty())
                manager->Disconnect(manager->CurrentCommunicationReference(), "D1", manager);
            settle();
            if (silent)
                session.device->addFault(frame::HartFault::silentFrom(session.device->faultRequests() + 1));
            else
                session.device->profile().pollingAddress = 3;
            ASSERT_TRUE(ui::UserInput::click(*((*page).*action.button)));
            testenv::loop().sleep(60000);
            EXPECT_TRUE(shows(*page, "T1637")) << page->txtState->text();
            EXPECT_TRUE(shows(*page, action.failed)) << page->txtState->text();
            EXPECT_EQ(page->buttonBar()->statusText(), "");
            EXPECT_FALSE(page->buttonBar()->busy());
            for (const auto& button :
                 {page->cmdReadStatus, page->cmdSelfTest, page->cmdMasterreset, page->cmdResetConfig})
                EXPECT_TRUE(button->enabled()) << button->name();
            EXPECT_TRUE(page->checkCyclic->enabled());
        }
    }
}

// Every text the page shows of the device's values, in each state the page reaches in front of each
// kind of device, is what the same device shows when nothing is wrong, or "-/-", ">>>", "<<<": a
// value never read, read as no number or not brought by a failed or short answer is no number.
TEST_F(DiagControlTest, EveryValueShownIsOneTheDeviceGaveOrAPlaceholder) {
    using Shown = std::map<std::string, std::string>;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const auto profiles = fs::canonical(install / "XML").parent_path() / "Profiles";
    const struct {
        const char* what;
        std::function<frame::SimulatedHartProfile()> make;
    } devices[] = {
        {"HART 7", [&] { return frame::SimulatedHartProfileFile::load(profiles / "FieldDevice7.xml"); }},
        {"HART 5",
         [&] {
             auto profile = frame::SimulatedHartProfileFile::load(profiles / "FieldDevice7.xml");
             profile.revision = 5;
             return profile;
         }},
        {"wireless", [&] { return frame::SimulatedHartProfileFile::load(profiles / "Wireless.xml"); }},
    };
    // The value the device gives: its percent of range follows the primary variable; the fault
    // hits the page's reads, command 2 and command 48.
    const struct {
        const char* what;
        std::function<void(frame::SimulatedHartProfile&)> apply;
        const char* percent; // what the percent of range shows once read; empty: as the device gave it
    } values[] = {
        {"read", [](auto&) {}, ""},
        {"NaN", [](auto& p) { p.variables[0].value = kNaN; }, "-/-"},
        {"plus infinity", [](auto& p) { p.variables[0].value = kInfinity; }, ">>>"},
        {"minus infinity", [](auto& p) { p.variables[0].value = -kInfinity; }, "<<<"},
        {"refused",
         [](auto& p) {
             for (const int command : {2, 48})
                 p.scriptedFaults.push_back(frame::HartFault::responseCode(16, command));
         },
         "-/-"},
        {"short",
         [](auto& p) {
             for (const uint16_t command : {2, 48})
                 p.shortAnswers.push_back({command});
         },
         ""},
    };
    const auto shown = [](const DiagControl& page) {
        Shown texts{{"PrimaryPV", page.PrimaryPV->text()}};
        for (int i = 0; i < DiagControl::kByteCount; ++i)
            texts["txtByte(" + std::to_string(i) + ")"] = page.txtByte[i]->text();
        historyStampedInOneForm(page);
        return texts;
    };
    // The cyclic read sends command 2 again as soon as the device answered it: on a wire that takes
    // no time its state would hold thousands of rounds. On HART's timing they come at a real
    // wire's pace, and every read the states wait for is still done within them.
    frame::ParentChannel::Options hart;
    hart.wireDelay = frame::WireDelay::hart();
    // What the page shows in each state: opening (nothing read yet), opened, after reading more
    // status, while reading cyclically.
    int run = 0;
    const auto states = [&](const frame::SimulatedHartProfile& profile) {
        PageSession session{testenv::folder().path() / ("device" + std::to_string(++run)), "Ann", 3, locks};
        session.connect(profile, hart);
        std::vector<Shown> seen;
        const auto page = open(session);
        EXPECT_TRUE(page);
        if (!page)
            return seen;
        seen.push_back(shown(*page));
        settle();
        seen.push_back(shown(*page));
        EXPECT_TRUE(ui::UserInput::click(*page->cmdReadStatus));
        settle();
        seen.push_back(shown(*page));
        EXPECT_TRUE(ui::UserInput::click(*page->checkCyclic));
        testenv::loop().sleep(1500);
        seen.push_back(shown(*page));
        return seen;
    };
    const char* const stateNames[] = {"opening", "opened", "status read", "cyclic"};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.what);
        const auto good = states(device.make());
        ASSERT_EQ(good.size(), 4u);
        EXPECT_EQ(good[0].at("PrimaryPV"), "-/-") << "nothing read yet";
        EXPECT_EQ(good[0].at("txtByte(0)"), "-/-") << "nothing read yet";
        for (const auto& value : values) {
            SCOPED_TRACE(value.what);
            auto profile = device.make();
            value.apply(profile);
            const auto faulty = states(profile);
            ASSERT_EQ(faulty.size(), good.size());
            for (size_t state = 0; state < good.size(); ++state) {
                SCOPED_TRACE(stateNames[state]);
                for (const auto& [control, text] : faulty[state]) {
                    const std::string& same = good[state].at(control);
                    EXPECT_TRUE(text == same || text == "-/-" || text == ">>>" || text == "<<<")
                        << control << " shows \"" << text << "\" where the device gave \"" << same << "\"";
                }
                if (state > 0 && *value.percent) {
                    EXPECT_EQ(faulty[state].at("PrimaryPV"), value.percent);
                }
            }
        }
    }
}

// The opening read (command 2) refused: the page shows no percent of range, not the data set's
// default as if it were read.
TEST_F(DiagControlTest, ARefusedOpeningReadShowsNoPercentOfRange) {
    frame::SimulatedHartProfile profile;
    profile.notImplemented = {2};
    maintenance.connect(profile);
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    settle();
    EXPECT_EQ(page->PrimaryPV->text(), "-/-");
    EXPECT_EQ(page->PrimaryPV->toolTipText(), "T1420 T1418");
    EXPECT_FALSE(page->buttonBar()->busy());
}

} // namespace
} // namespace PandevControls::testing
