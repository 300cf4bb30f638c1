/*
 * Tests the debug output through captures and stderr, then the environment variables that the
 * output's copying to stderr depends on. A capture collects lines while it lives, and the tests
 * compare its whole list, so order and repeats count too. PANDEV_DEBUG_OUTPUT belongs to the
 * process, so the tests that need it set or unset do that themselves first.
 */
#include "os/Debugger.h"
#include "os/Environment.h"

#include "com/Error.h"

#include <gtest/gtest.h>

namespace {

TEST(Debugger, CapturesSeeEveryLineWhileTheyLive) {
    os::Debugger::output("before any capture");
    os::Debugger::Capture outer;
    os::Debugger::output("PD MemoryCount Main Initialized : 1");
    {
        os::Debugger::Capture inner;
        os::Debugger::output("QZ line");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"QZ line"}));
    }
    os::Debugger::output("after");
    EXPECT_EQ(outer.lines(),
              (std::vector<std::string>{"PD MemoryCount Main Initialized : 1", "QZ line", "after"}));
    EXPECT_TRUE(outer.contains("QZ line"));
    // Whole lines are matched: "QZ" only begins "QZ line", so it is not found.
    EXPECT_FALSE(outer.contains("QZ"));
}

// A line written in pieces reads as the pieces joined, in the capture and on stderr, and a later
// ask of the lines adds what came since. The lines fill blocks of a mebibyte: a line that does
// not fit the rest of one starts the next, and one longer than a block comes back whole too.
TEST(Debugger, LinesInPiecesAndAcrossBlocksComeBackWhole) {
    os::Debugger::Capture capture;
    os::Debugger::output({"QZ", ": \t", "Class --> ", "Operation", " started"});
    // Empty pieces still make a line, an empty one, which the list below expects.
    os::Debugger::output({"", ""});
    const auto& lines = capture.lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"QZ: \tClass --> Operation started", ""}));
    const std::string piece(100'000, 'a');
    const std::string overBlock(3'000'000, 'b');
    // A copy, because lines refers to the capture's own list, which grows when it is asked again.
    std::vector<std::string> written = lines;
    for (int i = 0; i < 25; ++i) {
        written.push_back(std::to_string(i) + piece);
        os::Debugger::output({std::to_string(i), piece});
        if (i == 12) {
            written.push_back(overBlock);
            os::Debugger::output(overBlock);
        }
    }
    EXPECT_TRUE(capture.contains(overBlock));
    EXPECT_TRUE(capture.contains("24" + piece));
    EXPECT_EQ(capture.lines(), written);
    // The same list object is returned at each ask, so a reference taken earlier stays valid while
    // the capture lives.
    EXPECT_EQ(&capture.lines(), &lines);

    os::setEnv("PANDEV_DEBUG_OUTPUT", "1");
    testing::internal::CaptureStderr();
    os::Debugger::output({"QZ", ": \t", "loud"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QZ: \tloud\n");
    EXPECT_EQ(capture.lines().back(), "QZ: \tloud");
}

TEST(Debugger, LinesMeantOnceAreWrittenOncePerProcess) {
    os::Debugger::Capture capture;
    for (int i = 0; i < 3; ++i) {
        // The two texts differ, so each is written in the first round and held back in the next
        // two.
        os::Debugger::outputOnce("once: the file 'a' is broken");
        os::Debugger::outputOnce("once: the file 'b' is broken");
        os::Debugger::output("every time");
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"once: the file 'a' is broken", "once: the file 'b' is broken",
                                                         "every time", "every time", "every time"}));
    capture.clear();
    // Emptying the capture is not enough: the record of lines written once is kept for the
    // process, and the same text would be held back again.
    os::Debugger::forgetLinesWrittenOnce();
    os::Debugger::outputOnce("once: the file 'a' is broken");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"once: the file 'a' is broken"});
}

TEST(Debugger, CopiesToStderrOnlyWhenAsked) {
    // A value inherited from the shell or set earlier in the process would make the quiet line
    // loud.
    os::unsetEnv("PANDEV_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    os::Debugger::output("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    os::setEnv("PANDEV_DEBUG_OUTPUT", "1");
    testing::internal::CaptureStderr();
    os::Debugger::output("loud");
    // A text that already ends with a break gets no second one on stderr.
    os::Debugger::output("ends with a break\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud\nends with a break\n");
}

TEST(Environment, SetReadAndRemove) {
    EXPECT_FALSE(os::getEnv("PANDEV_OS_TEST_VARIABLE"));
    os::setEnv("PANDEV_OS_TEST_VARIABLE", "C:\\ProgramData\\ZEB\\Tavra");
    EXPECT_EQ(os::getEnv("PANDEV_OS_TEST_VARIABLE"), "C:\\ProgramData\\ZEB\\Tavra");
    os::setEnv("PANDEV_OS_TEST_VARIABLE", "");
    EXPECT_EQ(os::getEnv("PANDEV_OS_TEST_VARIABLE"), ""); // set but empty is still set
    os::unsetEnv("PANDEV_OS_TEST_VARIABLE");
    EXPECT_FALSE(os::getEnv("PANDEV_OS_TEST_VARIABLE"));
    // Reading an empty name reports nothing set, while setting one raises an error, as the loop
    // below checks.
    EXPECT_FALSE(os::getEnv(""));

    // An "=" ends the name in an environment entry, so a name holding one could not be told from
    // its value.
    for (const char* bad : {"", "A=B"}) {
        try {
            os::setEnv(bad, "x");
            ADD_FAILURE() << bad;
        } catch (const com::Error& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
}

} // namespace
