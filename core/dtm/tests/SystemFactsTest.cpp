/*
 * Checks the functions that read a major version out of a text, classify a processor architecture
 * and name the running system. The first two are tested with fixed texts, the last against what
 * uname reports.
 */
#include "core/dtm/GetOSName.h"
#include "core/dtm/PandevResources.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace PandevDtm {
namespace {

TEST(MajorVersionNumberTest, FirstOfExactlyTwoPieces) {
    struct Case {
        const char* text;
        int16_t major;
    };
    const Case cases[] = {{"2.1", 2}, {"3", 1}, {"1.2.3", 1}, {"", 1}, {" 7 .0", 7}, {"12.", 12}, {"5.2.1.0", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(MajorVersionNumber(c.text), c.major) << '"' << c.text << '"';
    }
    // With two pieces the first must be a number that fits int16_t: 70000 exceeds 32767.
    for (const char* text : {"x.1", ".1", "70000.1"}) {
        EXPECT_THROW(MajorVersionNumber(text), com::Error) << text;
    }
}

TEST(SystemFactsTest, ArchitectureRule) {
    struct Case {
        const char* architecture;
        bool is64;
    };
    // Letter case counts: "x86" is 32-bit, "X86" is not.
    const Case cases[] = {{"AMD64", true}, {"ARM64", true}, {"IA64", true}, {"x86", false},
                          {"", false},     {"X86", true},   {"ARM", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsProcessorArchitecture64Bit(c.architecture), c.is64) << c.architecture;
    }
}

TEST(SystemFactsTest, AnsweredFromTheMachine) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    const std::string machine = name.machine;
    if (machine == "x86_64") {
        EXPECT_EQ(ProcessorArchitecture(), "AMD64");
        EXPECT_TRUE(Is64BitOS());
    } else if (machine == "aarch64") {
        EXPECT_EQ(ProcessorArchitecture(), "ARM64");
        EXPECT_TRUE(Is64BitOS());
    }
    // On other machines only this agreement and the name below are checked.
    EXPECT_EQ(Is64BitOS(), IsProcessorArchitecture64Bit(ProcessorArchitecture()));
    EXPECT_EQ(OSName(), std::string(name.sysname) + " " + name.release);
}

} // namespace
} // namespace PandevDtm
