/*
 * Checks the test environment from inside it: how errors from posted calls are judged, and that
 * what one test changes is gone in the next. Two tests form a pair, the first disturbing shared
 * state and the second checking the defaults, so the pair proves the undoing only when both run in
 * this order in one process. The last test nests a clock scope inside the environment's own.
 */
#include "testenv/TestEnvironment.h"

#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "os/Environment.h"
#include "os/Locale.h"
#include "os/ManualClock.h"
#include "os/ManualClockScope.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/Registry.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

constexpr const char* kProbe = "TestEnvironment.Probe";

// The call is due at 10 ms and sleep(10) reaches it, so the handler adds its failure inside the
// macro, which demands exactly one non-fatal failure containing this text.
TEST(TestEnvironment, APostedCallThatRaisesFailsTheTestThatDidNotExpectIt) {
    // EXPECT_NONFATAL_FAILURE takes no locals: the calls reach the loop through the environment.
    EXPECT_NONFATAL_FAILURE(
        {
            testenv::loop().post(10, [] { com::raise(com::err::InvalidProcedureCall, "Probe"); });
            testenv::loop().sleep(10);
        },
        "A posted call raised an error that nothing trapped: MessageLoop: posted call failed: Invalid "
        "procedure call or argument (error 5;");
}

TEST(TestEnvironment, AnExpectedErrorIsWrittenToTheDebuggerAndTheLoopGoesOn) {
    testenv::expectUnhandledError(com::err::MemberNotSupported);
    auto& loop = testenv::loop();
    bool after = false;
    loop.post(0, [] { com::raise(com::err::MemberNotSupported, "Probe"); });
    // Posted behind the raising call, so it runs only if the loop survives the error. The captured
    // local is still alive, because doEvents runs the call before the test returns.
    loop.post(0, [&] { after = true; });
    loop.doEvents();
    EXPECT_TRUE(after);
    EXPECT_TRUE(testenv::debugger().contains(
        "MessageLoop: posted call failed: Object doesn't support this property or method"));
}

// The next test finds none of this; run together in one program, it shows that the environment
// undoes what a test changes (ctest runs each test on its own, where it shows the start state).
TEST(TestEnvironment, ATestChangesEveryPieceOfProcessWideState) {
    com::ClassRegistry::instance().add(kProbe, "", [] { return std::make_shared<com::Object>(); });
    os::Locale::current().setDecimalSeparator(',');
    os::Locale::current().setShortDateFormat("dd.MM.yyyy");
    com::Date::setNowSource([] { return com::Date::fromParts(1999, 12, 31); });
    testenv::clock().advance(60'000);
    // Not reached here, as this test does not run the loop after posting. Left pending, it would
    // come due during the next test's sleep(5000) and fail that test.
    testenv::loop().post(1000, [] { FAIL() << "a call of the previous test ran"; });
    testenv::setProgramFolder("/nowhere/bin");
    os::setEnv("PANDEV_TEST_ENVIRONMENT_PROBE", "set");
    // This folder is removed with the test, so unless the old working folder is put back, the next
    // test starts in one that no longer exists.
    std::filesystem::current_path(testenv::folder().path());
    os::Debugger::outputOnce("TestEnvironment: once");
    EXPECT_TRUE(os::Registry().writeString(os::Registry::Root::CurrentUser, "Software\\Probe", "Value", "1"));
    EXPECT_EQ(com::CStr(com::Variant(2.5)), "2,5");
}

TEST(TestEnvironment, EachTestStartsFromTheSameState) {
    EXPECT_FALSE(com::ClassRegistry::instance().contains(kProbe));
    EXPECT_EQ(com::CStr(com::Variant(2.5)), "2.5");
    EXPECT_EQ(com::CStr(com::Variant(com::Date::fromParts(2024, 5, 6))), "5/6/2024");
    EXPECT_EQ(testenv::loop().pendingCount(), 0u);
    EXPECT_EQ(testenv::clock().nowMs(), 0);
    EXPECT_EQ(com::Date::now().toIso8601(), "2024-01-01T00:00:00");
    testenv::loop().sleep(5000); // five seconds pass at once, and Now follows
    EXPECT_EQ(com::Date::now().toIso8601(), "2024-01-01T00:00:05");
    EXPECT_FALSE(os::getEnv("PANDEV_TEST_ENVIRONMENT_PROBE"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path()));
    // The same text as in the previous test: it is captured here only if the record of lines
    // already written was emptied in between.
    os::Debugger::outputOnce("TestEnvironment: once");
    EXPECT_TRUE(testenv::debugger().contains("TestEnvironment: once"));
    EXPECT_EQ(os::programFolder(), PANDEV_TEST_BUILD_PROGRAM_FOLDER);
    EXPECT_EQ(os::Registry::defaultFolder(), testenv::registryFolder());
    EXPECT_FALSE(os::Registry().keyExists(os::Registry::Root::CurrentUser, "Software\\Probe"));
}

TEST(ManualClockScope, DropsPendingCallsAndRestoresTheClock) {
    auto& loop = os::MessageLoop::current();
    // This is the manual clock the environment installed for the test; the inner scope has to hand
    // back the same object.
    const auto before = loop.clock();
    {
        os::ManualClockScope time(com::Date::fromParts(2024, 5, 6));
        loop.post(10, [] {});
        EXPECT_EQ(loop.pendingCount(), 1u);
        EXPECT_EQ(loop.clock().get(), &time.clock());
        EXPECT_EQ(com::Date::now().toIso8601(), "2024-05-06T00:00:00");
    }
    EXPECT_EQ(loop.pendingCount(), 0u);
    EXPECT_EQ(loop.clock(), before);
}

} // namespace
