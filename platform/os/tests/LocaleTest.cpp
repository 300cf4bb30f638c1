/*
 * Checks the default English (United States) formats of os::Locale, and that changes made there
 * also steer the text conversions of com. Both tests work on the object from Locale::current(), so
 * a test that changes it must reset it.
 */
#include "os/Locale.h"

#include "com/Conversions.h"

#include <gtest/gtest.h>

namespace {

TEST(Locale, EnglishUnitedStatesByDefault) {
    const auto& locale = os::Locale::current();
    EXPECT_EQ(locale.decimalSeparator(), '.');
    EXPECT_EQ(locale.shortDateFormat(), "M/d/yyyy");
    EXPECT_EQ(locale.shortTimeFormat(), "h:mm tt");
    EXPECT_EQ(locale.timeFormat(), "h:mm:ss tt");
    const com::Date when = com::Date::fromParts(2024, 5, 6, 13, 8, 9);
    EXPECT_EQ(locale.shortDateText(when), "5/6/2024");
    EXPECT_EQ(locale.shortTimeText(when), "1:08 PM");
    EXPECT_EQ(locale.timeText(when), "1:08:09 PM");
}

TEST(Locale, SettingsReachComConversions) {
    auto& locale = os::Locale::current();
    locale.setDecimalSeparator(',');
    locale.setShortDateFormat("dd.MM.yyyy");
    locale.setTimeFormat("HH:mm:ss");
    EXPECT_EQ(com::decimalSeparator(), ',');
    EXPECT_EQ(com::CStr(com::Variant(2.5)), "2,5");
    EXPECT_EQ(com::CStr(com::Variant(com::Date::fromParts(2024, 5, 6))), "06.05.2024");
    EXPECT_EQ(locale.timeText(com::Date::fromParts(2024, 5, 6, 7, 8, 9)), "07:08:09");

    // The reset has to reach com as well: 2.5 turns from "2,5" back to "2.5", and the date returns
    // to month first.
    locale.reset();
    EXPECT_EQ(com::decimalSeparator(), '.');
    EXPECT_EQ(com::CStr(com::Variant(2.5)), "2.5");
    EXPECT_EQ(com::CStr(com::Variant(com::Date::fromParts(2024, 5, 6))), "5/6/2024");
}

} // namespace
