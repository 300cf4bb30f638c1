/*
 * Checks when a timer on a page ticks, using a clock the tests control, so that the expected times
 * are exact. The fixture records each tick as milliseconds since the test began. Each test changes
 * Interval or Enabled, lets the message loop sleep and compares the recorded times.
 */
#include "ui/Timer.h"

#include "ui/UserControl.h"

#include "ErrorOf.h"
#include "com/Error.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ui {
namespace {

class TimerTest : public ::testing::Test {
protected:
    os::MessageLoop& loop = testenv::loop();
    os::ManualClock& clock = testenv::clock();
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<Timer> timer = page->add<Timer>("tmrCyclic");
    std::vector<int64_t> ticks; // milliseconds since the start
    // The start is read before the handler is connected, because the handler subtracts it from the
    // clock. Keep this order of members.
    int64_t start = clock.nowMs();
    com::Connection counting = timer->Tick.connect([this] { ticks.push_back(clock.nowMs() - start); });
};

TEST_F(TimerTest, AnEnabledTimerTicksEveryIntervalAndAZeroIntervalStopsIt) {
    loop.sleep(5000);
    EXPECT_TRUE(ticks.empty()); // Interval 0 runs nothing
    // The interval is set at 5000, so the ticks fall at 6000, 7000 and 8000. The timer is stopped
    // at 8500, before the next is due.
    timer->invokePut("Interval", 1000);
    loop.sleep(3500);
    timer->setInterval(0);
    loop.sleep(5000);
    EXPECT_EQ(ticks, (std::vector<int64_t>{6000, 7000, 8000}));
}

TEST_F(TimerTest, EnabledAndIntervalStartTheCountAgain) {
    timer->setInterval(1000);
    loop.sleep(600);
    timer->setEnabled(false);
    loop.sleep(2000);
    timer->setEnabled(true); // counts from here: 2600 + 1000
    loop.sleep(1500);
    timer->setInterval(500); // 4100 + 500
    loop.sleep(600);
    EXPECT_EQ(ticks, (std::vector<int64_t>{3600, 4600}));
}

TEST_F(TimerTest, ATickHandlerMayStopItsTimer) {
    timer->setInterval(250);
    auto once = timer->Tick.connect([this] { timer->setEnabled(false); });
    loop.sleep(2000);
    EXPECT_EQ(ticks, std::vector<int64_t>{250});
    // Stopping from inside the handler must also leave nothing waiting in the loop.
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TimerTest, IntervalsOutsideTheToolkitsRangeRaise380) {
    for (int32_t bad : {-1, 65536})
        EXPECT_EQ(testing::errorOf([&] { timer->setInterval(bad); }), com::err::InvalidPropertyValue) << bad;
    // The largest interval is itself allowed.
    timer->setInterval(Timer::kMaxInterval);
}

} // namespace
} // namespace ui
