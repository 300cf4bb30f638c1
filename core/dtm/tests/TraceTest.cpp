/*
 * Checks tracing from the service entries to the two places a line can reach, the trace file and
 * the debugger. A test writes the entries file, calls the trace functions and compares the exact
 * lines that come out. Parsed settings and nesting depth outlive a single call, so tests that try
 * several configurations wait a second for the entries to be read again and then reset the trace
 * state. Later tests check which trace file names and folders are refused, so that no line lands
 * in a file outside the user's trace folder.
 */
#include "core/dtm/Trace.h"

#include "DtmTestEnvironment.h"

#include "com/Date.h"
#include "os/Debugger.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/TimeOfDay.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace PandevDtm {
namespace {

using test::readText;
using test::ServiceEntriesFolder;
using Lines = std::vector<std::string>;

class TraceTest : public ::testing::Test {
protected:
    // The fixed time makes whole file lines comparable: hour and minute are written without
    // padding and the seconds with three decimals, so each line starts with "9:5:07.250: ".
    TraceTest() { clock.setWallDate(com::Date::fromParts(2024, 5, 6, 9, 5, 7.25)); }

    // The service entries "Service" and, when given, "TraceFile" (the trace file in the user's
    // trace folder).
    void configure(std::string_view service, bool withTraceFile = true) {
        // The file is read again once a second has passed; the first reading of a test needs no wait.
        if (configured) {
            // Only later calls wait, so a test that configures once still finds the clock at
            // 9:5:07.250, which the literal lines expect.
            loop.sleep(1000);
        }
        configured = true;
        std::string elements = "<CommonEntries Key=\"Service\" Value=\"" + std::string(service) + "\"/>\r\n";
        if (withTraceFile) {
            elements += "<CommonEntries Key=\"TraceFile\" Value=\"trace.txt\"/>\r\n";
        }
        entries.entries(elements);
    }
    static std::filesystem::path traceFolder() { return testenv::folder().path() / "state" / "pandev"; }
    static std::filesystem::path traceFile() { return traceFolder() / "trace.txt"; }
    std::string traceText() const { return readText(traceFile()); }

    ServiceEntriesFolder entries;
    os::ManualClock& clock = testenv::clock();
    os::MessageLoop& loop = testenv::loop();
    os::Debugger::Capture& debugger = testenv::debugger();
    // Starts false in each test, as the test framework builds a new fixture object for every one.
    bool configured = false;
};

TEST_F(TraceTest, ServiceTextSetsTheMask) {
    struct Case {
        const char* service;
        int32_t mask;
    };
    // Each number sets the bit of its level: "1;3" gives 2 + 8 = 10. A 9 switches on levels 0 to
    // 9, which is 1023, and a 0 leaves nothing on, even between other levels. Text that is no
    // number ends the reading but keeps what came before, so "2;abc" gives 4. A negative number is
    // passed over ("-1;6" gives 64), while 31 ends the reading ("5;31;6" gives 32). A repeated
    // level counts once.
    const Case cases[] = {
        {"1;3", 10},   {"3;9;1", 1023}, {"4;0;3", 0},        {"2;abc", 4},    {"", 0},
        {"0", 0},      {"9", 1023},     {" 2 ; 30 ", (1 << 2) | (1 << 30)}, {"-1;6", 64},
        {"5;31;6", 32}, {"5.2.1.0", 0},  {"1;1", 2},
    };
    for (const auto& c : cases) {
        configure(c.service);
        // Without the reset, the settings parsed for the previous case would still answer.
        testing::ResetTraceState();
        int32_t mask = 0;
        for (int32_t level = 0; level <= 30; ++level) {
            mask |= IsServiceEnabled(level) ? (1 << level) : 0;
        }
        // The mask covers levels 0 to 30; the levels just outside that range must be answered with
        // false whatever the entry says.
        EXPECT_EQ(mask, c.mask) << '"' << c.service << '"';
        EXPECT_FALSE(IsServiceEnabled(31));
        EXPECT_FALSE(IsServiceEnabled(-1));
    }
}

TEST_F(TraceTest, UnreadableServiceTextIsReadAgainOnTheNextCall) {
    // Level 2 is taken from the text before "abc", yet the settings do not count as parsed. That
    // is why the next entry takes effect without a reset.
    configure("2;abc");
    EXPECT_TRUE(IsServiceEnabled(2));
    configure("3");
    EXPECT_TRUE(IsServiceEnabled(3)) << "the settings stayed unread, so the new entry counts";

    configure("1;3");
    // The "3" above was parsed completely and would stay in force, so "1;3" is only read after a
    // reset.
    testing::ResetTraceState();
    EXPECT_TRUE(IsServiceEnabled(1));
    configure("2");
    EXPECT_FALSE(IsServiceEnabled(2)) << "parsed settings stay until parsed again";
    EXPECT_TRUE(IsServiceEnabled(3));
}

TEST_F(TraceTest, SettingsBelongToTheThread) {
    configure("1");
    // Changes the settings of this thread only; the entries file still says "1", and that is what
    // the new thread finds.
    ParseServiceSettings("9", "");
    // Both start with the opposite of the expected answer, so a thread that set nothing would fail
    // the test.
    bool otherSeesNine = true;
    bool otherSeesOne = false;
    std::thread([&] {
        otherSeesNine = IsServiceEnabled(9);
        otherSeesOne = IsServiceEnabled(1);
    }).join();
    EXPECT_FALSE(otherSeesNine) << "another thread reads the entries for itself";
    EXPECT_TRUE(otherSeesOne);
    EXPECT_TRUE(IsServiceEnabled(9));
}

TEST_F(TraceTest, EnabledLevelsReachFileAndDebuggerIndented) {
    configure("1;3");
    Trace("A --> x", 3);
    Trace("A <-- x", 3);
    Trace("B", 4);
    // Level 9 is off here, so this line goes to the debugger but not to the file.
    TraceAlways("C");
    EXPECT_EQ(traceText(), "9:5:07.250:   A --> x\r\n9:5:07.250:   A <-- x\r\n");
    EXPECT_EQ(debugger.lines(), (Lines{"QZ: \t  A --> x", "QZ: \t  A <-- x", "QZ: \tC"}));
}

TEST_F(TraceTest, LevelNineWritesEveryLevelAndUnindentedAlwaysLines) {
    configure("9");
    Trace("outer -->", 1);
    // All ten levels are written one step in, because "outer -->" is still open.
    for (int32_t level = 0; level <= 9; ++level) {
        Trace("level " + std::to_string(level), level);
    }
    // With level 9 on, the line reaches the file too, but without the indent of the open "outer".
    TraceAlways("always");
    Trace("outer <--", 1);
    Trace("after", 2);

    std::string expected = "9:5:07.250:   outer -->\r\n";
    for (int level = 0; level <= 9; ++level) {
        expected += "9:5:07.250:   level " + std::to_string(level) + "\r\n";
    }
    expected += "9:5:07.250: always\r\n9:5:07.250:   outer <--\r\n9:5:07.250: after\r\n";
    EXPECT_EQ(traceText(), expected);
}

TEST_F(TraceTest, AlwaysLinesFromPiecesAreWrittenJoined) {
    configure("9");
    TraceAlways({"Class", " --> ", "Operation", " started"});
    // No pieces still make a line: an empty one after the time or the prefix.
    TraceAlways({});
    EXPECT_EQ(traceText(), "9:5:07.250: Class --> Operation started\r\n9:5:07.250: \r\n");
    EXPECT_EQ(debugger.lines(), (Lines{"QZ: \tClass --> Operation started", "QZ: \t"}));
}

TEST_F(TraceTest, NestingDepth) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;
        Lines lines;
    };
    // An opening arrow raises the depth before its own line is written and a closing arrow lowers
    // it afterwards, so both stand at the same indent of two blanks a step. In the first case the
    // depth goes 1, 2, 2, 1 and back to 0 for "c". In the "never below zero" case a depth that had
    // sunk to -2 would leave "c -->" without its indent.
    const Case cases[] = {
        {"pairs nest", {"a -->", "b -->", "b <--", "a <--", "c"},
         {"  a -->", "    b -->", "    b <--", "  a <--", "c"}},
        {"both arrows stand one step in", {"x --> <--", "y"}, {"  x --> <--", "y"}},
        {"unmatched opening stays", {"a -->", "b", "c"}, {"  a -->", "  b", "  c"}},
        {"never below zero", {"a <--", "b <--", "c -->"}, {"a <--", "b <--", "  c -->"}},
        {"arrows are exact", {"a ->", "b -- >", "c"}, {"a ->", "b -- >", "c"}},
    };
    configure("1", false);
    for (const auto& c : cases) {
        // Clears the depth as well: the case with the unmatched opening ends one step in, and the
        // next must start at zero.
        testing::ResetTraceState();
        debugger.clear();
        for (const char* text : c.texts) {
            Trace(text, 1);
        }
        Lines expected;
        for (const auto& line : c.lines) {
            expected.push_back("QZ: \t" + line);
        }
        EXPECT_EQ(debugger.lines(), expected) << c.name;
    }
}

TEST_F(TraceTest, AlwaysLinesNeitherUseNorMoveTheDepth) {
    configure("1;9");
    Trace("a -->", 1);
    // Had this arrow counted, "d <--" would stand four blanks in and "e" two.
    TraceAlways("b --> c");
    Trace("d <--", 1);
    Trace("e", 1);
    EXPECT_EQ(debugger.lines(), (Lines{"QZ: \t  a -->", "QZ: \tb --> c", "QZ: \t  d <--", "QZ: \te"}));
}

TEST_F(TraceTest, RefreshingTheSettingsKeepsTheDepth) {
    configure("1");
    Trace("a -->", 1);
    // Sets the same level again but names no trace file, so "b" below reaches the debugger, still
    // indented, and not the file.
    ParseServiceSettings("1", "");
    Trace("b", 1);
    EXPECT_EQ(debugger.lines().back(), "QZ: \t  b");
    EXPECT_EQ(traceText(), "9:5:07.250:   a -->\r\n") << "the refresh dropped the trace file";
}

TEST_F(TraceTest, NoFileLinesWithoutEnabledLevels) {
    // The entries do name a trace file here; it is the lack of an enabled level that keeps it from
    // being created. Level 0 is off as well, and only the always line reaches the debugger.
    for (const char* service : {"0", ""}) {
        configure(service);
        testing::ResetTraceState();
        debugger.clear();
        Trace("a", 0);
        Trace("b", 1);
        TraceAlways("c");
        EXPECT_FALSE(std::filesystem::exists(traceFile())) << '"' << service << '"';
        EXPECT_EQ(debugger.lines(), (Lines{"QZ: \tc"}));
    }
}

TEST_F(TraceTest, MissingOrEmptyTraceFileEntryMeansNoFile) {
    test::TempFolder workFolder;
    // A relative name opened by mistake would create its file in the working folder, so an empty
    // folder of the test's own makes that visible.
    std::filesystem::current_path(workFolder.path()); // the test environment puts the working folder back
    for (const bool emptyEntry : {false, true}) {
        loop.sleep(1000);
        entries.entries(std::string("<CommonEntries Key=\"Service\" Value=\"9\"/>\r\n") +
                        (emptyEntry ? "<CommonEntries Key=\"TraceFile\" Value=\"\"/>\r\n" : ""));
        testing::ResetTraceState();
        debugger.clear();
        Trace("a", 1);
        TraceAlways("b");
        EXPECT_EQ(debugger.lines(), (Lines{"QZ: \ta", "QZ: \tb"}));
    }
    EXPECT_TRUE(std::filesystem::is_empty(workFolder.path())) << "a trace file appeared in the working folder";
}

TEST_F(TraceTest, WriteFailuresAreIgnored) {
    // Opening the trace file must fail, since its path is taken by a folder. The debugger still
    // has to get both lines.
    std::filesystem::create_directories(traceFile()); // a folder where the file would be
    configure("9");
    EXPECT_NO_THROW(Trace("a", 1));
    EXPECT_NO_THROW(TraceAlways("b"));
    EXPECT_EQ(debugger.lines(), (Lines{"QZ: \ta", "QZ: \tb"}));
    EXPECT_TRUE(std::filesystem::is_empty(traceFile()));
}

// The service entries lie in a folder the product's user group may write, and every user's DTM
// reads them: an entry naming any other file would have each DTM, an administrator's too, write
// there. The trace file is therefore named by a file name only and lies in the user's own trace
// folder, made for the user alone; any other entry is refused, said once, and nothing is written.
TEST_F(TraceTest, TheTraceFileIsAFileNameInTheUsersOwnFolder) {
    const std::filesystem::path victim = testenv::folder().write("other/precious.txt", "precious");
    struct Case {
        std::string entry;
        bool written;
    };
    // A name is refused for its form, before any file is looked at: the backslash path would be an
    // ordinary file name on Linux, and ".." holds no separator at all.
    const Case cases[] = {
        {victim.string(), false},
        {"../other/precious.txt", false},
        {"sub/trace.txt", false},
        {"C:\\Logs\\trace.txt", false},
        {"..", false},
        {"trace.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        loop.sleep(1000);
        entries.entries("<CommonEntries Key=\"Service\" Value=\"9\"/>\r\n<CommonEntries Key=\"TraceFile\" Value=\"" +
                        c.entry + "\"/>\r\n");
        testing::ResetTraceState();
        debugger.clear();
        Trace("a", 1);
        // The second line shows that the refusal is reported once, ahead of the first line, and
        // not again for each line.
        Trace("b", 1);
        EXPECT_EQ(readText(victim), "precious");
        if (c.written) {
            EXPECT_EQ(debugger.lines(), (Lines{"QZ: \ta", "QZ: \tb"}));
            // The waits have moved the clock on from 9:5:07.250, so the expected time is taken
            // from the clock, which stands still between the trace calls and this one.
            const std::string now = os::timeOfDayText();
            EXPECT_EQ(traceText(), now + ": a\r\n" + now + ": b\r\n");
            EXPECT_EQ(std::filesystem::status(traceFolder()).permissions(), std::filesystem::perms(0700));
            EXPECT_EQ(std::filesystem::status(traceFile()).permissions(), std::filesystem::perms(0600));
        } else {
            EXPECT_EQ(debugger.lines(),
                      (Lines{"QZ: \tNo trace file: A trace file is named by a file name only: " + c.entry, "QZ: \ta",
                             "QZ: \tb"}));
        }
    }
}

// A link in the trace file's place, or a trace folder that is no folder of the user's own, gets
// nothing: no line is written through it.
TEST_F(TraceTest, NoTraceLineGoesThroughALink) {
    const std::filesystem::path victim = testenv::folder().write("other/precious.txt", "precious");
    std::filesystem::create_directories(traceFolder());
    // Makes the folder itself acceptable whatever the umask is, so that the link in the file's
    // place is the only reason left to write nothing.
    std::filesystem::permissions(traceFolder(), std::filesystem::perms(0700));
    std::filesystem::create_symlink(victim, traceFile());
    configure("9");
    Trace("a", 1);
    EXPECT_EQ(readText(victim), "precious");
    // The link must also stay as it was, not be replaced by a new file.
    EXPECT_TRUE(std::filesystem::is_symlink(traceFile()));

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case folders[] = {
        {"a link", [&] { std::filesystem::create_directory_symlink(victim.parent_path(), traceFolder()); }},
        {"a folder others may write",
         [&] {
             std::filesystem::create_directories(traceFolder());
             // Set explicitly, because the umask would take write permission away from a newly
             // created folder.
             std::filesystem::permissions(traceFolder(), std::filesystem::perms(0777));
         }},
    };
    for (const Case& c : folders) {
        SCOPED_TRACE(c.what);
        // Removes a link itself and not what it points to, so the victim's folder survives the
        // step from the first case to the second.
        std::filesystem::remove_all(traceFolder());
        c.arrange();
        // Both cases expect the very same refusal text, which as a line written once would
        // otherwise be missing in the second.
        os::Debugger::forgetLinesWrittenOnce(); // each case as a new process meets it
        loop.sleep(1000);
        entries.entries("<CommonEntries Key=\"Service\" Value=\"9\"/>\r\n<CommonEntries Key=\"TraceFile\" "
                        "Value=\"precious.txt\"/>\r\n");
        testing::ResetTraceState();
        debugger.clear();
        Trace("a", 1);
        EXPECT_EQ(readText(victim), "precious");
        EXPECT_EQ(debugger.lines(),
                  (Lines{"QZ: \tNo trace file: The trace folder is no folder of the user's own: " + traceFolder().string(),
                         "QZ: \ta"}));
    }
}

TEST_F(TraceTest, DebugOutputStartsEveryLineWithThePrefix) {
    // Only "\r\n" separates lines. The doubled one gives an empty line with its own prefix, while
    // the lone "\n" stays inside the last line.
    DebugOutput("QZ", "one\r\ntwo\r\n\r\nthree\nstill three");
    EXPECT_EQ(debugger.lines(), (Lines{"QZ: \tone", "QZ: \ttwo", "QZ: \t", "QZ: \tthree\nstill three"}));
}

} // namespace
} // namespace PandevDtm
