#include "os/TimeOfDay.h"

#include "com/Date.h"
#include "os/Locale.h"
#include "os/ManualClock.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeOfDay, ShowsHoursAndMinutesBareAndSecondsToTheMillisecondNeverRoundedUp) {
    struct Case {
        int hour, minute;
        double second;
        const char* text;
    };
    const Case cases[] = {
        {9, 5, 7.25, "9:5:07.250"},       {14, 3, 9.25, "14:3:09.250"},      {0, 0, 59.9, "0:0:59.900"},
        {14, 30, 59.999, "14:30:59.999"}, {23, 59, 59.8, "23:59:59.800"},    {23, 59, 59.9999, "23:59:59.999"},
        {0, 0, 0, "0:0:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testenv::clock().setWallDate(com::Date::fromParts(2024, 5, 6, c.hour, c.minute, c.second));
        EXPECT_EQ(os::timeOfDayText(), c.text);
    }
}

TEST(TimeOfDay, UsesTheLocaleDecimalSeparator) {
    os::Locale::current().setDecimalSeparator(',');
    testenv::clock().setWallDate(com::Date::fromParts(2024, 5, 6, 9, 5, 7.25));
    EXPECT_EQ(os::timeOfDayText(), "9:5:07,250");
}

} // namespace
