/*
 * Checks which HART revision a HARTVersion reports for a pair of universal revision and device
 * profile, and which debugger lines its construction, SetHARTVersion call and destruction leave.
 */
#include "core/hart/HARTVersion.h"

#include "com/InstanceCount.h"

#include "os/Debugger.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace PandevDtm {
namespace {

TEST(HARTVersionTest, RevisionFollowsTheUniversalRevisionAndTheProfileOfRevision7Only) {
    struct Case {
        int16_t universalRevision;
        int16_t deviceProfile;
        HARTVersionEnum expected;
    };
    // For revision 7 the profile decides, with the boundary between 128 (wired) and 129
    // (wireless), and -1 counts as wired; 6 ignores the profile, and the other revisions listed, 8
    // included, give HART5.
    const Case cases[] = {
        {7, 128, HART7Wired}, {7, 129, HART7Wireless}, {7, -1, HART7Wired}, {7, 32767, HART7Wireless},
        {6, 200, HART6},      {6, 0, HART6},           {8, 129, HART5},     {5, 129, HART5},
        {0, 0, HART5},        {-7, 129, HART5},
    };
    // One object serves every case, so a result left over from the previous pair would show: (8,
    // 129) must give HART5 right after HART6.
    HARTVersion version;
    EXPECT_EQ(version.GetVersion(), HART5) << "a new object";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.universalRevision << ", " << c.deviceProfile << ")");
        version.SetHARTVersion(c.universalRevision, c.deviceProfile);
        EXPECT_EQ(version.GetVersion(), c.expected);
    }
}

TEST(HARTVersionTest, WritesItsTraceAndInstanceLines) {
    const auto& debugger = testenv::debugger();
    // Read before the object exists, as the expected lines are relative to it: with 2 instances
    // alive, Initialized shows 3 and Terminated 2.
    const long before = com::InstanceCount::of("HARTVersion");
    {
        // The only owner, so the end of this block destroys the object and the Terminated line can
        // be checked after it.
        auto version = std::make_shared<HARTVersion>();
        EXPECT_TRUE(debugger.contains("PD MemoryCount HARTVersion Initialized : " + std::to_string(before + 1)));
        version->SetHARTVersion(7, 129);
    }
    EXPECT_TRUE(debugger.contains("QZ: \tHARTVersion --> SetHARTVersion --> Start"));
    EXPECT_TRUE(debugger.contains("QZ: \tHARTVersion --> SetHARTVersion --> End"));
    EXPECT_TRUE(debugger.contains("PD MemoryCount HARTVersion Terminated : " + std::to_string(before)));
}

} // namespace
} // namespace PandevDtm
