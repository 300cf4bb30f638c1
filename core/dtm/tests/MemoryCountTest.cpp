/*
 * Checks that the two count functions change the same named counter as com::InstanceCount objects
 * do, and that each writes the new value to the debugger.
 */
#include "core/dtm/MemoryCount.h"

#include "com/InstanceCount.h"
#include "os/Debugger.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using Lines = std::vector<std::string>;

TEST(MemoryCountTest, WritesEachChangeOfTheSharedCountToTheDebugger) {
    const auto& debugger = testenv::debugger();
    EXPECT_EQ(MemoryCountInitialized("TestCountedD"), 1);
    {
        com::InstanceCount member("TestCountedD"); // the same count, silently
        // One from the first call, one from the member and one from this call make 3.
        EXPECT_EQ(MemoryCountInitialized("TestCountedD"), 3);
        EXPECT_EQ(MemoryCountTerminated("TestCountedD"), 2);
    }
    // The member took its share back without a line, so this call goes from 1 to 0.
    EXPECT_EQ(MemoryCountTerminated("TestCountedD"), 0);
    EXPECT_EQ(com::InstanceCount::of("TestCountedD"), 0);
    EXPECT_EQ(debugger.lines(), (Lines{
                                    "PD MemoryCount TestCountedD Initialized : 1",
                                    "PD MemoryCount TestCountedD Initialized : 3",
                                    "PD MemoryCount TestCountedD Terminated : 2",
                                    "PD MemoryCount TestCountedD Terminated : 0",
                                }));
}

} // namespace
} // namespace PandevDtm
