/*
 * Checks that live instances are counted separately for each class name and that each change
 * writes a debugger line with the new count. Counting is driven both by the lifetime of
 * InstanceCount objects and by direct calls to the free functions.
 */
#include "core/dtm/InstanceCount.h"

#include "os/Debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using Lines = std::vector<std::string>;

TEST(InstanceCountTest, CountsLiveInstancesPerClass) {
    // Declared outside the inner block so that it also captures the lines written as the counters
    // are destroyed.
    os::Debugger::Capture debugger;
    {
        InstanceCount first("TestCountedA");
        InstanceCount second("TestCountedA");
        // A copy counts as an instance of its own, which takes TestCountedA from 2 to 3.
        InstanceCount copy(first);
        InstanceCount other("TestCountedB");
        EXPECT_EQ(MemoryCount("TestCountedA"), 3);
    }
    EXPECT_EQ(MemoryCount("TestCountedA"), 0);
    EXPECT_EQ(MemoryCountInitialized("TestCountedC"), 1);
    EXPECT_EQ(MemoryCountTerminated("TestCountedC"), 0);
    // Locals die in reverse order, so TestCountedB ends first and TestCountedA then falls 2, 1, 0.
    // The MemoryCount queries add no lines.
    EXPECT_EQ(debugger.lines(), (Lines{
                                    "PD MemoryCount TestCountedA Initialized : 1",
                                    "PD MemoryCount TestCountedA Initialized : 2",
                                    "PD MemoryCount TestCountedA Initialized : 3",
                                    "PD MemoryCount TestCountedB Initialized : 1",
                                    "PD MemoryCount TestCountedB Terminated : 0",
                                    "PD MemoryCount TestCountedA Terminated : 2",
                                    "PD MemoryCount TestCountedA Terminated : 1",
                                    "PD MemoryCount TestCountedA Terminated : 0",
                                    "PD MemoryCount TestCountedC Initialized : 1",
                                    "PD MemoryCount TestCountedC Terminated : 0",
                                }));
}

} // namespace
} // namespace PandevDtm
