/*
 * Drives the message loop through posted calls, timers, waits and errors, mostly on a manual
 * clock, so that hours pass without real waiting and due times can be checked to the millisecond.
 * Calls run only while something pumps: doEvents runs what is due now, while sleep and waitUntil
 * also move the clock from one due time to the next. Loop and clock come from testenv, and the
 * expected times count from 0 ms with an empty queue. The last test turns to the system clock and
 * real time.
 */
#include "os/MessageLoop.h"

#include "com/Dispatchable.h"
#include "com/Error.h"
#include "com/Object.h"
#include "os/ManualClock.h"
#include "os/SystemClock.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using os::MessageLoop;

// Records "<name>@<ms>" for every call, so order and due times are checked together.
struct Recorder {
    os::ManualClock& clock = testenv::clock();
    std::vector<std::string> log;
    std::function<void()> call(std::string name) {
        // The time is read when the call runs, not when it is posted. The closure keeps a pointer
        // to the recorder, which therefore has to outlive the calls it hands out.
        return [this, name] { log.push_back(name + "@" + std::to_string(clock.nowMs())); };
    }
};

// A target whose method the loop can find by name. It writes to a list owned by the test, so the
// results can still be read once the receiver is gone.
class Receiver : public com::Object, public com::Dispatchable {
public:
    explicit Receiver(std::vector<std::string>& received) : received(received) {}
    std::vector<std::string>& received;

protected:
    const com::DispatchTable& dispatchTable() const override {
        // Static, so the table is built on the first use and shared by all receivers; the lambda
        // gets the instance as self.
        static const com::DispatchTable table =
            com::DispatchTableFor<Receiver>().method("OnTransactionResponse", [](Receiver& self, std::vector<com::Variant>& args) {
                self.received.push_back(args.at(0).toString() + "/" + args.at(1).toString());
                return com::Variant();
            });
        return table;
    }
};

TEST(MessageLoop, RunsCallsInDueTimeThenPostingOrderAtTheirDueTime) {
    Recorder rec;
    auto& loop = testenv::loop();
    loop.post(30, rec.call("c"));
    loop.post(10, rec.call("a1"));
    loop.post(20, rec.call("b"));
    loop.post(10, rec.call("a2"));
    loop.post(-5, rec.call("now1")); // a negative delay is "now"
    loop.post(0, rec.call("now2"));

    loop.doEvents();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"now1@0", "now2@0"}));
    // Runs a1 and a2 at 10 and b at 20, then stops at 25. The next sleep passes 30, where c runs,
    // and ends at 125. The clock stands at each call's own due time while it runs.
    loop.sleep(25);
    loop.sleep(100);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"now1@0", "now2@0", "a1@10", "a2@10", "b@20", "c@30"}));
    EXPECT_EQ(testenv::clock().nowMs(), 125);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(MessageLoop, DoEventsAlsoRunsWhatItsCallsPostForNowButNotLater) {
    Recorder rec;
    auto& loop = testenv::loop();
    loop.post(0, [&] {
        rec.log.push_back("first");
        loop.post(0, rec.call("chained"));
        // Due 1 ms ahead, so the running doEvents leaves it alone, whereas the call chained with
        // no delay still belongs to the same pump.
        loop.post(1, rec.call("later"));
    });
    loop.doEvents();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"first", "chained@0"}));
    loop.sleep(1);
    EXPECT_EQ(rec.log.back(), "later@1");
}

TEST(MessageLoop, SleepMovesNowAndTodayOnTheManualClock) {
    testenv::clock().setWallDate(com::Date::fromParts(2024, 5, 6, 23, 59, 59));
    auto& loop = testenv::loop();
    bool ran = false;
    loop.post(1000, [&] { ran = true; });

    // One second from 23:59:59 reaches midnight of the next day and the hour after it 01:00:00; in
    // clock time that is 1,000 + 3,600,000 ms.
    loop.sleep(1000);
    loop.sleep(3'600'000); // an hour

    EXPECT_TRUE(ran);
    EXPECT_EQ(testenv::clock().nowMs(), 3'601'000);
    EXPECT_EQ(com::Date::now().toIso8601(), "2024-05-07T01:00:00");
    EXPECT_EQ(com::Date::today().toIso8601(), "2024-05-07T00:00:00");
}

TEST(MessageLoop, SleepWithoutPumpLetsTimePassAndRunsNothingUntilTheNextPump) {
    Recorder rec;
    auto& loop = testenv::loop();
    loop.post(20, rec.call("b"));
    loop.post(10, rec.call("a"));
    // With false the clock moves on but nothing is run, so both calls are overdue when doEvents
    // picks them up at 1000.
    loop.sleep(1000, false);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(testenv::clock().nowMs(), 1000);
    loop.doEvents(); // overdue calls keep their order
    EXPECT_EQ(rec.log, (std::vector<std::string>{"a@1000", "b@1000"}));
}

TEST(MessageLoop, CallPostedByMethodNameReachesTheMemberWithItsArguments) {
    std::vector<std::string> received;
    auto receiver = std::make_shared<Receiver>(received);
    auto& loop = testenv::loop();
    // Written in lower case on purpose: the method is found regardless of case.
    loop.post(1, receiver, "ontransactionresponse", {com::Variant("id-7"), com::Variant(int32_t{42})});
    loop.post(2, receiver, "OnTransactionResponse", {com::Variant("id-8"), com::Variant(true)});
    std::weak_ptr<Receiver> alive = receiver;
    receiver.reset(); // the loop keeps the target until its calls ran
    ASSERT_FALSE(alive.expired());
    loop.sleep(1);
    EXPECT_EQ(received, (std::vector<std::string>{"id-7/42"}));
    loop.sleep(1);
    EXPECT_EQ(received, (std::vector<std::string>{"id-7/42", "id-8/True"}));
    // With the second call done the loop let go of its last reference, so a finished call does not
    // keep its target alive.
    EXPECT_TRUE(alive.expired());
}

TEST(MessageLoop, AProgramWritesAFailingCallToTheDebuggerAndGoesOn) {
    std::vector<std::string> received;
    auto receiver = std::make_shared<Receiver>(received);
    bool after = false;
    auto& loop = testenv::loop();
    loop.setUnhandledErrorHandler(os::MessageLoop::writeToDebugger); // as pandev-frame does
    // An unknown member is no error when posted; it fails when the call runs, and the handler then
    // turns it into a line of text.
    loop.post(0, receiver, "NoSuchMember", {});
    loop.post(0, [] { com::raise(com::err::InvalidProcedureCall, "Step", "broken step"); });
    loop.post(0, [&] { after = true; });
    loop.doEvents();
    EXPECT_TRUE(after);
    EXPECT_EQ(
        testenv::debugger().lines(),
        (std::vector<std::string>{"MessageLoop: posted call failed: Object doesn't support this property or method",
                                  "MessageLoop: posted call failed: broken step"}));
    // A missing target, on the other hand, is refused at once by post and never reaches the queue.
    EXPECT_THROW(loop.post(0, std::shared_ptr<com::Dispatchable>(), "X", {}), com::Error);
}

TEST(MessageLoop, WithoutAHandlerAFailingCallReachesWhoeverPumps) {
    auto& loop = testenv::loop();
    loop.setUnhandledErrorHandler(nullptr);
    int ticks = 0;
    loop.startTimer(
        10,
        [&] {
            // Only the first tick fails, so the second one can show that the timer survived the
            // error.
            if (++ticks == 1)
                com::raise(com::err::Overflow, "Timer");
        },
        true);
    try {
        loop.sleep(10);
        ADD_FAILURE() << "the error did not reach the pump";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::Overflow);
    }
    loop.sleep(10); // the timer keeps running
    EXPECT_EQ(ticks, 2);
}

TEST(MessageLoop, AnExceptionOtherThanARunTimeErrorIsAFaultAndPropagates) {
    auto& loop = testenv::loop();
    bool after = false;
    loop.post(0, [] { throw std::logic_error("fault"); });
    loop.post(0, [&] { after = true; });
    // The exception leaves doEvents before the second call has run. That call stays queued and
    // runs at the next pump.
    EXPECT_THROW(loop.doEvents(), std::logic_error);
    EXPECT_FALSE(after);
    loop.doEvents();
    EXPECT_TRUE(after);
}

TEST(MessageLoop, CancelStopsPendingCallsOnly) {
    Recorder rec;
    auto& loop = testenv::loop();
    const os::PostId a = loop.post(10, rec.call("a"));
    const os::PostId b = loop.post(10, rec.call("b"));
    os::PostId c = 0;
    // Captures c by reference because its id is only assigned on the next line; by the time this
    // runs at 5 ms, c holds the id of the call due at 20.
    loop.post(5, [&] { EXPECT_TRUE(loop.cancel(c)); }); // a call may cancel a later one
    c = loop.post(20, rec.call("c"));

    EXPECT_TRUE(loop.cancel(a));
    // An id counts only while its call is pending, so a second cancel gives false, as do ids of
    // finished calls and unknown ones.
    EXPECT_FALSE(loop.cancel(a));
    loop.sleep(30);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"b@10"}));
    EXPECT_FALSE(loop.cancel(b)); // already ran
    EXPECT_FALSE(loop.cancel(0));
    EXPECT_FALSE(loop.cancel(9999));
}

TEST(MessageLoop, RepeatingAndOneShotTimers) {
    Recorder rec;
    auto& loop = testenv::loop();
    const os::PostId repeating = loop.startTimer(100, rec.call("tick"), true);
    loop.startTimer(150, rec.call("once"), false);
    int selfStopping = 0;
    os::PostId own = 0;
    // The callback reads its own id through the reference, since startTimer returns it only after
    // the lambda is made. It runs at 40, 80 and 120 and stops itself on the third run.
    own = loop.startTimer(40, [&] {
        if (++selfStopping == 3)
            loop.cancel(own);
    }, true);

    loop.sleep(350);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"tick@100", "once@150", "tick@200", "tick@300"}));
    EXPECT_EQ(selfStopping, 3);
    EXPECT_TRUE(loop.cancel(repeating));
    loop.sleep(1000);
    EXPECT_EQ(rec.log.size(), 4u);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(MessageLoop, TimerThatFellBehindRunsOnceAndKeepsItsInterval) {
    Recorder rec;
    auto& loop = testenv::loop();
    loop.startTimer(0, rec.call("t"), true); // at least 1 ms, so it cannot spin
    // About 500 ticks are missed here, but they are not made up for: one run at 500, and the
    // interval then counts on from there to 501 and 502.
    loop.sleep(500, false);
    loop.doEvents();
    loop.sleep(2);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"t@500", "t@501", "t@502"}));
}

TEST(MessageLoop, WaitUntilReturnsWhenThePredicateHoldsOrAtTheTimeout) {
    auto& loop = testenv::loop();
    bool answered = false;
    loop.post(300, [&] { answered = true; });
    EXPECT_TRUE(loop.waitUntil([&] { return answered; }, 5000));
    EXPECT_EQ(testenv::clock().nowMs(), 300);

    EXPECT_TRUE(loop.waitUntil([] { return true; }, 5000)); // holds already: no time passes
    EXPECT_EQ(testenv::clock().nowMs(), 300);

    bool never = false;
    loop.post(6000, [&] { never = true; });
    // Posted at 300 for 6300, while the wait ends at 300 + 5000. The clock stops exactly at the
    // deadline, 5300.
    EXPECT_FALSE(loop.waitUntil([&] { return never; }, 5000));
    EXPECT_EQ(testenv::clock().nowMs(), 5300);

    // A call due exactly at the deadline still counts.
    bool edge = false;
    loop.post(100, [&] { edge = true; });
    EXPECT_TRUE(loop.waitUntil([&] { return edge; }, 100));

    // Huge waits saturate rather than wrap around.
    constexpr int64_t forever = std::numeric_limits<int64_t>::max();
    bool far = false, near = false;
    loop.post(forever, [&] { far = true; });
    loop.post(10, [&] { near = true; });
    // The clock is already past 0, so adding the largest int64_t would overflow. A wrapped,
    // negative due time would make far run at once and end this wait before near.
    EXPECT_TRUE(loop.waitUntil([&] { return near; }, forever));
    loop.sleep(1000);
    EXPECT_FALSE(far);
}

TEST(MessageLoop, NestedWaitsInsideCallsKeepTheOrder) {
    Recorder rec;
    auto& loop = testenv::loop();
    loop.post(10, [&] {
        rec.log.push_back("outer@" + std::to_string(testenv::clock().nowMs()));
        loop.sleep(50); // runs what falls due meanwhile, like a pumping wait
        rec.log.push_back("outer-done@" + std::to_string(testenv::clock().nowMs()));
    });
    loop.post(20, rec.call("inner"));
    loop.post(100, rec.call("last"));
    // The outer call starts at 10 and its own sleep lasts until 60, running inner at 20 on the
    // way. This sleep was to end at 30 but returns only after the outer call is done.
    loop.sleep(30);
    loop.sleep(100);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"outer@10", "inner@20", "outer-done@60", "last@100"}));
}

TEST(MessageLoop, SwitchingClocksKeepsTheRemainingWaitOfPendingCalls) {
    Recorder rec;
    auto& loop = testenv::loop();
    testenv::clock().advance(1000);
    loop.post(50, rec.call("a"));
    loop.post(0, rec.call("overdue"));
    auto other = std::make_shared<os::ManualClock>();
    // Due times are carried over as remaining time: the call due at 1050 on the old clock has 50
    // ms left and is due at 50 on the new one.
    loop.setClock(other); // starts at 0 ms
    loop.sleep(49);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"overdue@1000"})); // the recorder reads the first clock
    loop.sleep(1);
    EXPECT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(other->nowMs(), 50);
}

} // namespace

namespace {

TEST(SystemClock, ReadsSteadyTimeAndTheLocalWallTime) {
    os::SystemClock clock;
    const int64_t first = clock.nowMs();
    clock.sleepUntil(first - 10); // a target in the past returns at once
    EXPECT_GE(clock.nowMs(), first);

    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const com::Date expected = com::Date::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                    local.tm_hour, local.tm_min, local.tm_sec);
    // Date values count in days, so the tolerance is five seconds, for the time that passes
    // between the two readings.
    EXPECT_NEAR(clock.wallDate().value(), expected.value(), 5.0 / 86400);

    // Programs run on it: a call due now runs at the next pump.
    auto& loop = MessageLoop::current();
    loop.setClock(nullptr);
    bool ran = false;
    loop.post(0, [&] { ran = true; });
    EXPECT_TRUE(loop.waitUntil([&] { return ran; }, 1000));
}

} // namespace
