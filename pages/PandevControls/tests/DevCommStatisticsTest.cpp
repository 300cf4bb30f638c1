// The communication statistics page: the opening read of command 95, the counts it shows before
// and after the answer, Refresh, the device status line, the logos by HART version.
#include "PageSession.h"

#include "PandevControls/DevCommStatistics/DevCommStatistics.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "ui/Font.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace PandevControls::testing {
namespace {

// Opens the statistics page on a simulated device and checks what it shows before, during and
// after a read of command 95. Each test connects a session, opens the page, checks the waiting
// state, then calls settle() and checks the finished state. Evidence that a request was sent comes
// from the channel's record, counted from an index taken before the page opened. Tests that vary
// the device build their own session per round and share only the lock table with the fixture.
class DevCommStatisticsTest : public PageTest {
protected:
    static void settle() { testenv::loop().sleep(1000); }
    std::shared_ptr<DevCommStatistics> open() {
        return session.open<DevCommStatistics>(DevCommStatistics::kProgId);
    }
    // The index passed as first is the record size at some earlier moment, so traffic before it,
    // such as that of connecting, is not counted.
    int statisticsReads(size_t first) const {
        int reads = 0;
        const auto& record = session.channel->record();
        for (size_t i = first; i < record.size(); ++i) {
            const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            // The conditional covers the whole && chain: an answer, an entry that does not parse
            // as a master frame, or another command adds 0. The frame is tested before it is
            // dereferenced.
            reads += !record[i].isAnswer && frame && frame->command == 95 ? 1 : 0;
        }
        return reads;
    }

    // Declared before session because members are initialised in declaration order and session's
    // initialiser uses this pointer.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(DevCommStatisticsTest, TheCountsOfTheDataSetShowAtOnceAndTheAnswerRenewsThem) {
    session.connect({});
    session.set("COUNT_OF_STX_MSG", 7);
    // This base stays fixed for the whole test, so the later counts are cumulative: 1 after the
    // opening read, 2 after Refresh.
    const size_t before = session.channel->record().size();
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    EXPECT_EQ(page->lblSTXCnt->caption(), "7") << "the data set's value before the answer";
    EXPECT_TRUE(page->lblSTXCnt->font()->bold());
    // Must be checked before settle(), while the read is still under way; Refresh, by contrast,
    // does set the busy state.
    EXPECT_FALSE(page->buttonBar()->busy()) << "the opening read shows no busy state";
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::OK)->visible());
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Cancel)->visible());

    settle();
    EXPECT_EQ(statisticsReads(before), 1);
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok");
    const int stx = com::CLng(com::Variant(page->lblSTXCnt->caption()));
    EXPECT_EQ(stx, com::CLng(com::Variant(page->lblACKCnt->caption())) + 1) << "the read's own request is not answered yet";
    EXPECT_EQ(page->lblBackCnt->caption(), "0");

    // A completion of another page's command changes nothing.
    session.set("COUNT_OF_STX_MSG", 1);
    // The data set now holds 1 while the label still shows the count read from the device, so a
    // page that reloaded on this foreign completion would give itself away.
    int32_t other = 1950;
    bool result = true;
    session.parameters()->UserDefinedCommandFinished.raise(other, result);
    EXPECT_EQ(page->lblSTXCnt->caption(), std::to_string(stx));

    ASSERT_TRUE(ui::UserInput::click(*page->CmdRefresh));
    // The click alone brings the waiting state; the loop has not run yet, so these three checks
    // have to precede settle().
    EXPECT_FALSE(page->CmdRefresh->enabled());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1906");
    EXPECT_TRUE(page->buttonBar()->busy());
    settle();
    EXPECT_EQ(statisticsReads(before), 2);
    EXPECT_TRUE(page->CmdRefresh->enabled());
    EXPECT_FALSE(page->buttonBar()->busy());
    // Only a lower bound is sure: the second read is itself at least one more request.
    EXPECT_GT(com::CLng(com::Variant(page->lblSTXCnt->caption())), stx);

    std::string command = "95";
    std::string info = "X";
    session.parameters()->DeviceStatus.raise(command, info);
    EXPECT_EQ(page->buttonBar()->statusText(), " Command: 95 X\r\n");
}

// An aborted read raises no completion: going offline ends the wait.
TEST_F(DevCommStatisticsTest, GoingOfflineEndsARefreshThatNeverCompletes) {
    session.connect({});
    const auto page = open();
    ASSERT_TRUE(page);
    settle();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdRefresh));
    bool offline = false;
    session.parameters()->GoingOnline.raise(offline);
    EXPECT_TRUE(page->CmdRefresh->enabled());
    EXPECT_FALSE(page->buttonBar()->busy());
    // Runs off what the click started while the page and session still exist; the checks above had
    // to come before it, or a normal completion could have satisfied them.
    settle();
}

TEST_F(DevCommStatisticsTest, AWirelessDeviceShowsTheWirelessLogo) {
    for (const uint8_t profile : {uint8_t{1}, frame::SimulatedHartProfile::kFirstWirelessProfile}) {
        SCOPED_TRACE(profile);
        // A folder per profile keeps one round's project from reaching the next.
        PageSession user{testenv::folder().path() / ("p" + std::to_string(profile)), "Ann", 3, locks};
        frame::SimulatedHartProfile device;
        device.deviceProfile = profile;
        user.connect(device);
        const auto page = user.open<DevCommStatistics>(DevCommStatistics::kProgId);
        ASSERT_TRUE(page);
        const bool wireless = profile != 1;
        EXPECT_EQ(page->PicHARTWirelessLogo->visible(), wireless);
        EXPECT_EQ(page->PicHARTLogo->visible(), !wireless);
        if (wireless) {
            EXPECT_EQ(page->PicHARTWirelessLogo->left(), 120);
        }
        settle();
    }
}

// A HART 5 or 6 device has no command 95: nothing reaches the device, the counts are none, and
// the read ends failed saying why, at the opening and on Refresh.
TEST_F(DevCommStatisticsTest, AReadTheRevisionLacksEndsFailedAndSaysWhy) {
    for (const int revision : {5, 6}) {
        SCOPED_TRACE(revision);
        PageSession user{testenv::folder().path() / ("revision" + std::to_string(revision)), "Ann", 3, locks};
        frame::SimulatedHartProfile device;
        device.revision = revision;
        user.connect(device);
        const size_t before = user.channel->record().size();
        const auto page = user.open<DevCommStatistics>(DevCommStatistics::kProgId);
        ASSERT_TRUE(page);
        const std::string told = " Command: 95 Not sent: the device's HART revision lacks command 95.\r\n";
        // The first pass checks the opening read and the second a click on Refresh, which works
        // only because the first left the button enabled.
        for (const bool refresh : {false, true}) {
            if (refresh) {
                ASSERT_TRUE(ui::UserInput::click(*page->CmdRefresh));
            }
            settle();
            EXPECT_EQ(page->buttonBar()->statusText(), told);
            EXPECT_EQ(page->lblSTXCnt->caption(), "-/-");
            EXPECT_FALSE(page->buttonBar()->busy());
            EXPECT_TRUE(page->CmdRefresh->enabled());
        }
        // Counted here by hand because statisticsReads() looks only at the fixture's own session;
        // the range spans both passes.
        int reads = 0;
        const auto& record = user.channel->record();
        for (size_t i = before; i < record.size(); ++i) {
            const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            reads += !record[i].isAnswer && frame && frame->command == 95 ? 1 : 0;
        }
        EXPECT_EQ(reads, 0);
    }
}

// A warning answer (response code 8) to the read is told with its end, never a bare "Ok".
TEST_F(DevCommStatisticsTest, AWarningAnswerIsToldWithTheEnd) {
    session.connect({});
    // The last argument picks which command 95 request gets the warning: with none seen so far it
    // is 0 + 1, the opening read. It has to be set before open(), and the Refresh after it is
    // answered normally.
    session.device->addFault(frame::HartFault::responseCode(8, 95, session.device->faultRequestsOf(95) + 1));
    const auto page = open();
    ASSERT_TRUE(page);
    settle();
    // rfind with position 0 returns 0 only when the text starts with this prefix, so the wording
    // after it is left open.
    EXPECT_EQ(page->buttonBar()->statusText().rfind("Ok. Command 95: ", 0), 0u) << page->buttonBar()->statusText();
    ASSERT_TRUE(ui::UserInput::click(*page->CmdRefresh));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "Ok") << "the next read's own end";
}

} // namespace
} // namespace PandevControls::testing
