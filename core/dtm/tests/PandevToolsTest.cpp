/*
 * Tests the free helper functions of the DTM, mostly with tables of inputs and expected results.
 * The largest group covers the search for device description files, whose names carry
 * manufacturer, device type, major version, language and kind, and the notices about files that
 * the search passes over. These tests create real files in temporary folders. The rest covers byte
 * and text conversion, constant names, splitting, dates, waiting and instance ids, where the time
 * tests set the shared manual clock instead of waiting for real.
 */
#include "core/dtm/PandevTools.h"
#include "core/dtm/UnusedFileNotices.h"

#include "DtmTestEnvironment.h"

#include "com/Error.h"
#include "os/Environment.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"

#include <gtest/gtest.h>

#include <ctime>

namespace PandevDtm {
namespace {

using test::TempFolder;
using Bytes = std::vector<uint8_t>;

TEST(FindDeviceXmlFileTest, TriesTheFourNamesInOrder) {
    // Manufacturer 26, device type 5, language 9, default language 7, revision 1.
    const char* names[] = {"26_5_1_9_cmd.xml", "26_5_1_7_cmd.xml", "26_5_9_cmd.xml", "26_5_7_cmd.xml"};
    TempFolder folder;
    const std::string directory = folder.path().string();
    EXPECT_EQ(FindDeviceXmlFile(directory, "cmd", 26, 5, 9, 7, 1), "");
    // Files appear from the last name to the first; each new one is the better match.
    for (int i = 3; i >= 0; --i) {
        folder.write(names[i], "<x/>");
        // The result joins directory and name with a backslash, whichever separator the directory
        // text itself uses.
        EXPECT_EQ(FindDeviceXmlFile(directory, "cmd", 26, 5, 9, 7, 1), directory + "\\" + names[i]);
    }
    EXPECT_EQ(FindDeviceXmlFile(directory, "app", 26, 5, 9, 7, 1), "") << "another kind";
    // No file carries revision 2, so the search goes on to the names without one. The files of
    // revision 1 are not taken in their place.
    EXPECT_EQ(FindDeviceXmlFile(directory, "cmd", 26, 5, 9, 7, 2), directory + "\\26_5_9_cmd.xml")
        << "without the revision only when no name with it exists";
    // A folder that does not exist gives an empty result, just like a folder without a match.
    EXPECT_EQ(FindDeviceXmlFile(directory + "/missing", "cmd", 26, 5, 9, 7, 1), "");
    // Mind the order of the arguments: the revision comes before the language here, as in the file
    // name, while FindDeviceXmlFile takes both languages first and the revision last.
    EXPECT_EQ(DeviceXmlFileName(26, 5, 1, 9, StatusTextKind), "26_5_1_9_dgn.xml");
}

// The editors save a device type without a version under major version 1; the names found before
// (major version 0, no version part) are still found after it.
TEST(FindDeviceXmlFileTest, AVersionTextFindsTheNamesTheEditorsSaveAndTheOlderOnes) {
    // A text with a dot gives its first number as the major version: "2.1" looks for 2 and "0.4"
    // for 0. A text without a dot counts as no version, so "3" looks for 1 and then 0, just like
    // the empty text.
    struct Case {
        const char* version;
        std::vector<const char*> inOrder; // each found while the ones before it are gone
    } cases[] = {
        {"", {"26_5_1_9_app.xml", "26_5_1_7_app.xml", "26_5_0_9_app.xml", "26_5_0_7_app.xml", "26_5_9_app.xml",
              "26_5_7_app.xml"}},
        {"3", {"26_5_1_9_app.xml", "26_5_0_7_app.xml", "26_5_9_app.xml"}},
        {"2.1", {"26_5_2_9_app.xml", "26_5_2_7_app.xml", "26_5_9_app.xml", "26_5_7_app.xml"}},
        {"0.4", {"26_5_0_9_app.xml", "26_5_9_app.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version \"") + c.version + "\"");
        TempFolder folder;
        const std::string directory = folder.path().string();
        for (const char* name : c.inOrder)
            folder.write(name, "<x/>");
        for (const char* name : c.inOrder) {
            // The explicit string_view selects the form that takes a version text and not the one
            // that takes a revision number.
            EXPECT_EQ(FindDeviceXmlFile(directory, "app", 26, 5, 9, 7, std::string_view(c.version)),
                      directory + "\\" + name);
            // Removing the best match uncovers the next one, so the loop proves the ranking with
            // all the files in place from the start.
            std::filesystem::remove(folder.path() / name);
        }
        EXPECT_EQ(FindDeviceXmlFile(directory, "app", 26, 5, 9, 7, std::string_view(c.version)), "");
    }
    TempFolder folder;
    folder.write("26_5_2_9_app.xml", "<x/>");
    EXPECT_EQ(FindDeviceXmlFile(folder.path().string(), "app", 26, 5, 9, 7, std::string_view("1.0")), "")
        << "another major version is not taken";
}

// Each kind's files that the lookup passes over are named with their kind and reason, each file
// once, however often the lookup runs; a file named again for another reason is named anew.
TEST(FindDeviceXmlFileTest, EachKindsUnusedFileIsNamedOnceWithItsReason) {
    TempFolder folder;
    for (const char* name : {"26_5_2_9_cmd.xml", "26_5_2_9_dgn.xml", "26_5_1_1031_dgn.xml", "26_5_2_9_app.xml",
                             "26_5_1_9_app.xml"})
        folder.write(name, "<x/>");
    // Remembers what it has already named, so one object has to serve all calls of this test.
    UnusedFileNotices notices;
    const auto lines = [&](std::string_view kind, std::string_view version) {
        // Both languages are 9, so the messages speak of "language 9" alone. With two different
        // ones the text reads "9 or 7".
        return notices.newLines(kind, folder.path().string(), 26, 5, 9, 9, version);
    };
    const std::string notMajor = " of the device type is not used: it is made for major version 2, while the device "
                                 "type looks for major version 1 (or 0).";
    EXPECT_EQ(lines(CommandDefinitionKind, "5.2.1.0"), "The command definitions file 26_5_2_9_cmd.xml" + notMajor);
    // Several notices are joined by a line break in the order of the file names. One file fails on
    // its language and the other on its major version.
    EXPECT_EQ(lines(StatusTextKind, "5.2.1.0"),
              "The status texts file 26_5_1_1031_dgn.xml of the device type is not used: it is made for language "
              "1031, while the DTM looks for language 9.\r\nThe status texts file 26_5_2_9_dgn.xml" + notMajor);
    EXPECT_EQ(lines(ScreenDescriptionKind, "5.2.1.0"), "The screen descriptions file 26_5_2_9_app.xml" + notMajor);
    for (const auto kind : {CommandDefinitionKind, StatusTextKind, ScreenDescriptionKind}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(lines(kind, "5.2.1.0"), "") << "named once";
    }
    // With version 2.0 the roles change: the file for major version 2 is now the one in use and is
    // not mentioned, while the file for version 1 becomes the unused one.
    EXPECT_EQ(lines(ScreenDescriptionKind, "2.0"),
              "The screen descriptions file 26_5_1_9_app.xml of the device type is not used: it is made for major "
              "version 1, while the device type's version \"2.0\" looks for major version 2.");
}

TEST(FindDeviceXmlFileTest, AFileOfTheDeviceTypeThatIsNotTakenSaysWhy) {
    TempFolder folder;
    for (const char* name : {"26_5_2_9_cmd.xml", "26_5_1_1031_cmd.xml", "26_5_1_9_old_cmd.xml", "26_55_1_9_cmd.xml",
                             "26_5_1_9_dgn.xml", "26_5_1_9_CMD.XML"})
        folder.write(name, "<x/>");
    // Upper and lower case of kind and extension do not matter, so the CMD.XML file is listed.
    // 26_55 is another device type and dgn another kind, so both are left out. A name with an
    // extra part is kept, to be explained later.
    const auto names = DeviceXmlFilesOfKind(folder.path().string(), "cmd", 26, 5);
    EXPECT_EQ(names, (std::vector<std::string>{"26_5_1_1031_cmd.xml", "26_5_1_9_CMD.XML", "26_5_1_9_old_cmd.xml",
                                               "26_5_2_9_cmd.xml"}));
    struct Case {
        const char* name;
        const char* version;
        const char* why;
    } cases[] = {
        {"26_5_2_9_cmd.xml", "",
         "it is made for major version 2, while the device type looks for major version 1 (or 0)"},
        // The DTM's own version, which a device type without a version of its own carries, names
        // no major version and is not quoted.
        {"26_5_2_9_cmd.xml", "5.2.1.0",
         "it is made for major version 2, while the device type looks for major version 1 (or 0)"},
        {"26_5_2_9_cmd.xml", "1.0",
         "it is made for major version 2, while the device type's version \"1.0\" looks for major version 1"},
        {"26_5_2_9_cmd.xml", "2.0", ""},
        {"26_5_1_1031_cmd.xml", "", "it is made for language 1031, while the DTM looks for language 9 or 7"},
        {"26_5_0_9_cmd.xml", "", ""},
        {"26_5_9_cmd.xml", "4.1", ""},
        {"26_5_1031_cmd.xml", "", "it is made for language 1031, while the DTM looks for language 9 or 7"},
        {"26_5_1_9_old_cmd.xml", "",
         "its name has neither the form <manufacturer>_<device type>_<major version>_<language>_<kind>.xml nor "
         "<manufacturer>_<device type>_<language>_<kind>.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " version \"" + c.version + "\"");
        // Judges by the name alone and needs no file. An empty answer means that the name would be
        // accepted, as for 26_5_9_cmd.xml, which has no major version and so suits version 4.1
        // too.
        EXPECT_EQ(WhyDeviceXmlFileIsNotTaken(c.name, 9, 7, c.version), c.why);
    }
}

// Zero bytes are left out and do not end the text: 72, 0, 73 gives "HI". The range must lie wholly
// inside the array. Offset 1 with count 2 needs three bytes, so two bytes give an empty text and
// not a part of it.
TEST(ByteConversionTest, BytesToString) {
    struct Case {
        Bytes bytes;
        int16_t offset, count;
        const char* text;
    };
    const Case cases[] = {
        {{72, 0, 73}, 0, 3, "HI"},
        {{0, 72, 73, 74}, 1, 2, "HI"},
        {{0xE9, 0x80}, 0, 2, "\xC3\xA9\xE2\x82\xAC"}, // ANSI é and the euro sign
        {{72, 73}, 1, 2, ""},                         // runs past the end: nothing
        {{72, 73}, -1, 2, ""},
        {{72, 73}, 0, 0, ""},
        {{0, 0}, 0, 2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToString(c.bytes, c.offset, c.count), c.text) << c.offset << "/" << c.count;
    }
}

TEST(ByteConversionTest, StringToBytes) {
    struct Case {
        const char* text;
        // The offset is a position in the array, while the last index is a position in the text
        // and is included, so 0 still copies one character.
        int16_t offset, lastIndex;
        Bytes expected;
    };
    const Case cases[] = {
        {"AB", 0, 5, {65, 66, 0, 0}},          // stops at the end of the text
        {"ABC", 2, 5, {0, 0, 65, 66}},         // stops at the end of the array
        {"ABC", 1, 0, {0, 65, 0, 0}},          // last index 0 stores one byte
        {"\xC3\xA9", 0, 3, {0xE9, 0, 0, 0}},   // é in the ANSI code page
        {"", 0, 3, {0, 0, 0, 0}},
        {"AB", 9, 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Four zero bytes, so the bytes that the function leaves alone show up as 0. An offset of
        // 9 lies beyond them and must write nothing.
        Bytes bytes(4, 0);
        StringToBytes(c.text, c.offset, bytes, c.lastIndex);
        EXPECT_EQ(bytes, c.expected) << c.text << " at " << c.offset;
    }
}

TEST(ConstantNameTest, DollarRule) {
    struct Case {
        const char* name;
        bool constant;
        int byte;
    };
    // Spaces may stand before and after the dollar sign. Numbers from 256 to 32767 are valid but
    // do not fit a byte and give 0.
    const Case cases[] = {
        {"$12", true, 12},  {"$ 12", true, 12}, {"  $7", true, 7},   {"$255", true, 255}, {"$256", true, 0},
        {"$300", true, 0},  {"$32767", true, 0}, {"$0", true, 0},    {"PV", false, 0},    {"", false, 0},
        {"A$1", false, 0},  {"   ", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsConstantName(c.name), c.constant) << '"' << c.name << '"';
        // A name that is no constant gives 0 as well, the same as "$0". Callers who need the
        // difference must ask IsConstantName.
        EXPECT_EQ(ConstantByteValue(c.name), c.byte) << '"' << c.name << '"';
    }
    struct Failure {
        const char* name;
        long number;
    };
    // Text that is no number is a type mismatch. A negative number or one above 32767, the limit
    // of a 16-bit integer, is an overflow.
    const Failure failures[] = {{"$abc", com::err::TypeMismatch}, {"$", com::err::TypeMismatch},
                                {"$-1", com::err::Overflow}, {"$40000", com::err::Overflow}};
    for (const auto& f : failures) {
        try {
            ConstantByteValue(f.name);
            // Reached when the call raised nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << f.name << " raised nothing";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.number(), f.number) << f.name;
        }
    }
}

// A separator at the very end adds no empty piece, so "a;b;" gives two, while empty pieces
// elsewhere are kept. A text that does not contain the separator gives an empty collection, not
// the text as its single piece.
TEST(SplitToCollectionTest, Pieces) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a;b;", ";", {"a", "b"}},     {"abc", ";", {}},          {";a", ";", {"", "a"}},
        {"a;;b", ";", {"a", "", "b"}}, {"", ";", {}},             {"a;;", ";", {"a", ""}},
        {"C:\\P\\DTM", "\\", {"C:", "P", "DTM"}}, {"x--y--", "--", {"x", "y"}}, {"abc", "", {}},
    };
    for (const auto& c : cases) {
        const auto collection = SplitToCollection(c.text, c.separator);
        std::vector<std::string> pieces;
        for (const auto& piece : *collection) {
            pieces.push_back(piece);
        }
        EXPECT_EQ(pieces, c.pieces) << '"' << c.text << '"';
    }
}

TEST(DateToolsTest, SystemTimeRecords) {
    SystemTime record;
    // That day was a Thursday, so 6 is deliberately not its weekday. The value shows that the
    // conversion leaves the weekday and the milliseconds as they were.
    record.dayOfWeek = 6;
    record.milliseconds = 123;
    // The seconds are rounded and not cut off: 58.6 becomes 59.
    DateToSystemTime(com::Date::fromParts(2024, 2, 29, 23, 59, 58.6), record);
    EXPECT_EQ((std::vector<int>{record.year, record.month, record.day, record.hour, record.minute, record.second}),
              (std::vector<int>{2024, 2, 29, 23, 59, 59}));
    EXPECT_EQ(record.dayOfWeek, 6);
    EXPECT_EQ(record.milliseconds, 123);
    // The 123 milliseconds still in the record do not enter the date.
    EXPECT_EQ(SystemTimeToDate(record), com::Date::fromParts(2024, 2, 29, 23, 59, 59));
}

TEST(DateToolsTest, UtcNowConvertsLocalTimeToTheWholeSecond) {
    struct Case {
        const char* zone;
        com::Date local;
        com::Date utc;
    };
    // In these zone texts the sign counts westward: EST5 is five hours behind UTC and CET-1 one
    // hour ahead. The cases cross a year's end, a month's end and summer time, when the difference
    // to CET grows to two hours.
    const Case cases[] = {
        {"UTC0", com::Date::fromParts(2024, 1, 1, 12, 0, 0.2), com::Date::fromParts(2024, 1, 1, 12, 0, 0)},
        {"CET-1CEST,M3.5.0,M10.5.0/3", com::Date::fromParts(2024, 1, 1, 0, 30, 5),
         com::Date::fromParts(2023, 12, 31, 23, 30, 5)},
        {"CET-1CEST,M3.5.0,M10.5.0/3", com::Date::fromParts(2024, 7, 1, 12, 0, 0),
         com::Date::fromParts(2024, 7, 1, 10, 0, 0)},
        {"EST5", com::Date::fromParts(2024, 7, 1, 21, 0, 0), com::Date::fromParts(2024, 7, 2, 2, 0, 0)},
    };
    for (const auto& c : cases) {
        os::setEnv("TZ", c.zone); // the test environment puts the zone back
        // Makes the C library take over the new value of TZ.
        tzset();
        testenv::clock().setWallDate(c.local);
        EXPECT_EQ(UtcNow().toIso8601(), c.utc.toIso8601()) << c.zone;
    }
}

TEST(WaitMillisecondsTest, RunsWhatFallsDueOnTheManualClock) {
    const auto& clock = testenv::clock();
    auto& loop = testenv::loop();
    std::vector<int64_t> ran;
    loop.post(500, [&] { ran.push_back(clock.nowMs()); });
    loop.post(1000, [&] { ran.push_back(clock.nowMs()); });
    loop.post(1500, [&] { ran.push_back(clock.nowMs()); });

    // The task due at 1500 ms must stay in the queue, as the wait ends before its time.
    WaitMilliseconds(1000, true);
    EXPECT_EQ(ran, (std::vector<int64_t>{500, 1000}));
    EXPECT_EQ(clock.nowMs(), 1001) << "waits until more than the time has passed";

    WaitMilliseconds(1000, false);
    // The clock passes 1500 ms during this wait, so the third task falls due and still does not
    // run.
    EXPECT_EQ(ran.size(), 2u) << "without pumping nothing runs";
    EXPECT_EQ(clock.nowMs(), 2002);

    WaitMilliseconds(0, false);
    // Waiting ends once more than 0 ms have passed, which takes one step of 1 ms.
    EXPECT_EQ(clock.nowMs(), 2003) << "sleeps at least once";
}

TEST(NextInstanceIdTest, CountsAndWraps) {
    testing::SetNextInstanceId(0);
    EXPECT_EQ(NextInstanceId(), 1);
    EXPECT_EQ(NextInstanceId(), 2);
    EXPECT_EQ(NextInstanceId(), 3);
    // The last id before the wrap: it is given out once, then counting starts again at 1. Zero and
    // negative values are never handed out, so a start value of -5 also leads to 1.
    testing::SetNextInstanceId(2147483646);
    EXPECT_EQ(NextInstanceId(), 2147483646);
    EXPECT_EQ(NextInstanceId(), 1);
    EXPECT_EQ(NextInstanceId(), 2);
    testing::SetNextInstanceId(-5);
    EXPECT_EQ(NextInstanceId(), 1);
}

} // namespace
} // namespace PandevDtm
