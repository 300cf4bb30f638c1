#pragma once
// The one test environment. Every test program runs in it by construction: pandev_tests
// (cmake/PandevTargets.cmake) links this test-only library, whose main puts each test into a
// scope of its own. Production targets never link it.
//
// What every test gets, without asking:
// - A manual clock on the thread's message loop: 0 ms and 2024-01-01 00:00:00 at the start,
//   moved only by the test. loop().sleep(5000) passes five seconds at once and runs what falls
//   due on the way; clock().setWallDate(...) sets what Date::now answers. Calls still pending
//   at the end are dropped.
// - A posted call that raises a com::Error nobody trapped fails the test. A test that expects
//   one says so first, expectUnhandledError(438); the error is then written to the debugger,
//   as a program does, and the test fails only if it never comes.
// - The class registry as it was before the test: whatever the test adds, replaces or removes
//   is undone.
// - The locale pinned to English (United States), com's copy of its formats included.
// - Date::now reading the loop's clock, and no compiled schema left from an earlier test.
// - The environment variables as they were: PANDEV_PROGRAM_FOLDER names the build's bin folder
//   (data/ beside it, as in an installed tree), PANDEV_REGISTRY_DIR a folder of the test's
//   own and XDG_STATE_HOME another (so trace files go to folder()/state/pandev); whatever else the test sets (setProgramFolder, os::setEnv) is put back, and so is the
//   working folder.
// - Every debugger line written during the test, in debugger(); a line written once per process
//   (os::Debugger::outputOnce) is written again in the next test.
// - folder(): a temporary folder, removed after the test.
//
// So a test resets nothing by hand:
//     TEST(Retry, GivesUpAfterFiveSeconds) {
//         auto& loop = testenv::loop();
//         Retrier retrier;
//         retrier.start();
//         loop.sleep(5000);
//         EXPECT_TRUE(testenv::debugger().contains("Retrier: gave up"));
//     }
// A library that keeps process-wide state of its own has its tests reset it through
// resetAfterEachTest.

#include "os/Debugger.h"
#include "os/testing/TempFolder.h"

#include <filesystem>
#include <functional>

namespace os {
class ManualClock;
class MessageLoop;
} // namespace os

namespace testenv {

// The thread's message loop and the manual clock it runs on in this test.
os::MessageLoop& loop();
os::ManualClock& clock();

// Every debugger line of this test so far.
os::Debugger::Capture& debugger();

// A temporary folder of this test.
const os::testing::TempFolder& folder();
// Where os::Registry keeps its file in this test (inside folder()).
std::filesystem::path registryFolder();
// Makes the folder the program folder for the rest of the test.
void setProgramFolder(const std::filesystem::path& folder);

// Declares that a posted call of this test raises the error of this number without trapping
// it. Each expectation takes one such error; one that never comes fails the test.
void expectUnhandledError(long number);

// Registers a reset of process-wide state that runs after every test; call it while the
// program starts, from a test-support file:
//     const bool kTraceReset = testenv::resetAfterEachTest([] { ResetTraceState(); });
bool resetAfterEachTest(std::function<void()> reset);

} // namespace testenv
