/*
 * Checks how com::Date maps between calendar fields, serial day numbers and ISO 8601 text. Tables
 * of cases run through fromParts, parts, toIso8601 and fromIso8601 so that the directions confirm
 * one another, and a walk from year 100 to 9999 looks for gaps. Fields out of range raise a
 * run-time error, whereas unreadable text gives an empty result. The last test replaces the source
 * behind now(), which is state shared through the class, and has to put it back.
 */
#include "com/Date.h"

#include "ErrorCheck.h"

using namespace com;

namespace {

TEST(Date, CalendarFieldsAndSerialNumbers) {
    const struct {
        int y, mo, d, h, mi;
        double s;
        double serial;
        const char* iso;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, "1899-12-30T00:00:00"},
        {1900, 1, 1, 0, 0, 0, 2, "1900-01-01T00:00:00"},
        {1900, 3, 1, 12, 0, 0, 61.5, "1900-03-01T12:00:00"},
        {2000, 2, 29, 6, 0, 0, 36585.25, "2000-02-29T06:00:00"},
        {1899, 12, 29, 6, 0, 0, -1.25, "1899-12-29T06:00:00"}, // before day zero the time counts forward
        {2024, 5, 6, 7, 8, 9, 45418.297326388889, "2024-05-06T07:08:09"},
        {9999, 12, 31, 23, 59, 59, 2958465.999988426, "9999-12-31T23:59:59"},
    };
    for (const auto& c : cases) {
        const Date date = Date::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_NEAR(date.value(), c.serial, 1e-9) << c.iso;
        EXPECT_EQ(date.toIso8601(), c.iso);
        EXPECT_EQ(Date(c.serial).toIso8601(), c.iso);
        const DateParts p = Date(c.serial).parts();
        EXPECT_EQ(std::tuple(p.year, p.month, p.day, p.hour, p.minute), std::tuple(c.y, c.mo, c.d, c.h, c.mi)) << c.iso;
        // The second has to come out as 59 although the serial is rounded: .999988426 of a day is
        // about 86399.000006 seconds.
        EXPECT_DOUBLE_EQ(p.second, c.s) << c.iso;
        EXPECT_EQ(Date::fromIso8601(c.iso), date) << c.iso;
    }
    EXPECT_TRUE(Date().isZero());
    EXPECT_EQ(Date(45418.75).datePart(), Date(45418));
    EXPECT_EQ(Date(-1.25).timePart(), Date(0.25));
}

TEST(Date, WritesMillisecondsOnlyWhenTheSecondsAreNotWhole) {
    // Rounding to milliseconds comes before the choice of form: 59.9996 seconds becomes 60.000,
    // which carries into the next day and then needs no decimals. In -1.2500001 the extra
    // 0.0000001 day is 0.00864 seconds, written as .009.
    const struct {
        Date date;
        const char* iso;
    } cases[] = {
        {Date::fromParts(2024, 5, 6, 7, 8, 9), "2024-05-06T07:08:09"},
        {Date::fromParts(2024, 5, 6, 7, 8, 9.25), "2024-05-06T07:08:09.250"},
        {Date::fromParts(2024, 5, 6, 7, 8, 9.001), "2024-05-06T07:08:09.001"},
        {Date::fromParts(2024, 5, 6, 23, 59, 59.9996), "2024-05-07T00:00:00"},
        {Date(-1.25), "1899-12-29T06:00:00"},
        {Date(-1.2500001), "1899-12-29T06:00:00.009"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.toIso8601Millis(), c.iso);
        // Texts are compared, not dates, because writing has already rounded the value: the
        // 59.9996 case is off by 0.4 milliseconds.
        EXPECT_EQ(Date::fromIso8601(c.iso)->toIso8601Millis(), c.iso) << "what it writes, it reads";
    }
}

// The calendar at the ends of the OLE range, around day zero and on and around leap days.
TEST(Date, CalendarDaysAcrossTheOleRange) {
    const struct {
        int y, mo, d;
        double serial;
    } days[] = {
        {100, 1, 1, -657434},  {100, 2, 28, -657376}, {100, 3, 1, -657375}, // 100 is no leap year
        {400, 2, 29, -547803}, {1600, 2, 29, -109512}, {1899, 12, 29, -1},  {1899, 12, 30, 0},
        {1899, 12, 31, 1},     {1900, 2, 28, 60},      {1900, 3, 1, 61},     {2000, 2, 29, 36585},
        {2024, 2, 29, 45351},  {2100, 3, 1, 73110},    {9999, 12, 31, 2958465},
    };
    for (const auto& c : days) {
        SCOPED_TRACE(::testing::Message() << c.y << '-' << c.mo << '-' << c.d);
        EXPECT_EQ(Date::fromParts(c.y, c.mo, c.d).value(), c.serial);
        const DateParts p = Date(c.serial).parts();
        EXPECT_EQ(std::tuple(p.year, p.month, p.day), std::tuple(c.y, c.mo, c.d));
    }
    // 1900 and 2100 are divisible by 100 but not by 400, so they have no 29 February. Cut down to
    // eight bits, 257 would become a valid 1, so the range check has to come before such
    // narrowing.
    const struct {
        int y, mo, d;
    } invalid[] = {{99, 12, 31}, {10000, 1, 1}, {100, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2023, 2, 29},
                   {2024, 4, 31}, {2024, 0, 1},  {2024, 13, 1}, {2024, 1, 0},   {2024, 1, 32},  {2024, 257, 1},
                   {2024, 1, 257}};
    for (const auto& c : invalid) {
        SCOPED_TRACE(::testing::Message() << c.y << '-' << c.mo << '-' << c.d);
        EXPECT_COM_ERROR(Date::fromParts(c.y, c.mo, c.d), err::InvalidProcedureCall);
    }
    // Every day of the range reads back as the same day, one after the other.
    DateParts previous = Date(-657435).parts();
    // The walk compares with the day before the range, which parts() has to read as 31 December 99
    // even though fromParts refuses that year; otherwise the first step would count as a gap.
    for (int serial = -657434; serial <= 2958465; ++serial) {
        const DateParts p = Date(serial).parts();
        // On its own this would accept a month that ends early, such as 29 April followed by 1
        // May, so the date must also convert back to the same serial.
        const bool next = (p.year == previous.year && p.month == previous.month && p.day == previous.day + 1) ||
                          (p.year == previous.year && p.month == previous.month + 1 && p.day == 1) ||
                          (p.year == previous.year + 1 && p.month == 1 && p.day == 1);
        if (!next || Date::fromParts(p.year, p.month, p.day).value() != serial) {
            ADD_FAILURE() << "day " << serial << " reads as " << p.year << '-' << p.month << '-' << p.day;
            break;
        }
        previous = p;
    }
}

TEST(Date, ReadsIso8601Variants) {
    EXPECT_EQ(Date::fromIso8601("2024-05-06"), Date::fromParts(2024, 5, 6));
    EXPECT_EQ(Date::fromIso8601("2024-05-06T07:08"), Date::fromParts(2024, 5, 6, 7, 8));
    EXPECT_EQ(Date::fromIso8601("2024-05-06T07:08:09.5Z"), Date::fromParts(2024, 5, 6, 7, 8, 9.5));
    // The offset is accepted but not applied: the time stays 07:08:09 and does not become
    // 05:08:09.
    EXPECT_EQ(Date::fromIso8601("2024-05-06T07:08:09+02:00"), Date::fromParts(2024, 5, 6, 7, 8, 9));
    for (const char* bad : {"", "2024-5-6", "2024-02-30", "2024-05-06T25:00", "2024-05-06X", "2024-05-06T07:08:09.",
                            "abcd-ef-gh", "2024-13-01"})
        EXPECT_FALSE(Date::fromIso8601(bad).has_value()) << bad;
    EXPECT_COM_ERROR(Date::fromParts(2023, 2, 29), err::InvalidProcedureCall);
    EXPECT_COM_ERROR(Date::fromParts(2023, 1, 1, 24), err::InvalidProcedureCall);
}

TEST(Date, NowComesFromTheReplaceableSource) {
    Date::setNowSource([] { return Date::fromParts(2024, 5, 6, 7, 8, 9); });
    EXPECT_EQ(Date::now(), Date::fromParts(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(Date::today(), Date::fromParts(2024, 5, 6));
    // The source outlives this test, so without the reset later callers in the same process would
    // still get 6 May 2024.
    Date::setNowSource({});
    const DateParts p = Date::now().parts();
    EXPECT_GE(p.year, 2024);
}

} // namespace
