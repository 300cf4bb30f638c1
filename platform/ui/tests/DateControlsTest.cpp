// The date picker and the month view: values from code and from the user, and what they show.
#include "ui/DatePicker.h"
#include "ui/MonthView.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"
#include "os/Locale.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// Change is connected only after the first value is set, so the count starts at 0. Repeating 6 May
// keeps it at 0, 7 May makes it 1, and the user's pick back to 6 May makes it 2.
TEST(DateControlsTest, APickerRaisesChangeForANewValueFromCodeOrUserAndNoneForTheSame) {
    auto page = std::make_shared<UserControl>();
    auto picker = page->add<DatePicker>("DTPRealDate");
    const auto first = com::Date::fromParts(2024, 5, 6);
    picker->setValue(first);
    int changes = 0;
    auto connection = picker->Change.connect([&] { ++changes; });

    picker->setValue(first);
    // The put by name has to be as silent as the setter when the date is the one already held.
    picker->invokePut("Value", first);
    EXPECT_EQ(changes, 0);
    picker->setValue(com::Date::fromParts(2024, 5, 7));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(UserInput::pickDate(*picker, first));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(picker->value(), first);

    // A disabled picker refuses the user: pickDate answers false and the earlier date stays.
    picker->setEnabled(false);
    EXPECT_FALSE(UserInput::pickDate(*picker, com::Date::fromParts(2024, 1, 1)));
    EXPECT_EQ(picker->value(), first);
}

TEST(DateControlsTest, APickerWithoutAValueShowsTheTextGivenUntilAValueIsSetOrChosen) {
    auto page = std::make_shared<UserControl>();
    auto picker = page->add<DatePicker>("DTPRealDate");
    const auto first = com::Date::fromParts(2024, 5, 6);
    picker->setValue(first);
    int changes = 0;
    auto connection = picker->Change.connect([&] { ++changes; });

    // Only the first clear raises Change. The second finds the picker already without a value and
    // showing the same text.
    picker->clearValue("-/-");
    picker->clearValue("-/-");
    EXPECT_FALSE(picker->hasValue());
    EXPECT_EQ(picker->shownText(), "-/-");
    EXPECT_EQ(changes, 1);
    // The date equals the one held before the clear, yet it counts as a change, because having no
    // value differs from having any date.
    picker->setValue(first);
    EXPECT_TRUE(picker->hasValue()) << "the value it held before is a value again";
    EXPECT_EQ(picker->shownText(), "5/6/2024");
    EXPECT_EQ(changes, 2);

    picker->clearValue("-/-");
    EXPECT_TRUE(UserInput::pickDate(*picker, com::Date::fromParts(2024, 1, 1)));
    EXPECT_TRUE(picker->hasValue());
    EXPECT_EQ(picker->shownText(), "1/1/2024");
}

TEST(DateControlsTest, APickerShowsItsValueInItsFormat) {
    auto picker = std::make_shared<DatePicker>();
    // The time of day is kept with the date although the short date form hides it, so the formats
    // below can show 13:05:09 from the same value.
    picker->setValue(com::Date::fromParts(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(picker->shownText(), "2/29/2024");
    picker->setFormat(DatePicker::kFormatCustom);
    picker->setCustomFormat("HH:mm:ss");
    EXPECT_EQ(picker->shownText(), "13:05:09");
    picker->invokePut("Format", DatePicker::kFormatTime);
    EXPECT_EQ(picker->shownText(), "1:05:09 PM");
    // The locale is changed before the format goes back to the short date, so the text must follow
    // the new pattern.
    os::Locale::current().setShortDateFormat("dd.MM.yyyy");
    picker->setFormat(DatePicker::kFormatShortDate);
    EXPECT_EQ(picker->shownText(), "29.02.2024");
    // A refused format leaves the one in force untouched.
    EXPECT_EQ(errorOf([&] { picker->setFormat(0); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(picker->format(), DatePicker::kFormatShortDate);
}

TEST(DateControlsTest, AClickedDayBecomesTheMonthViewsValueAndRaisesDateClickOnce) {
    auto page = std::make_shared<UserControl>();
    auto calendar = page->add<MonthView>("DateInput");
    EXPECT_EQ(calendar->width(), MonthView::kDefaultWidth);
    EXPECT_EQ(calendar->height(), MonthView::kDefaultHeight);
    EXPECT_EQ(calendar->value(), com::Date::today());
    std::vector<com::Date> clicks;
    // The check inside the handler proves the order: the view takes the clicked day as its value
    // before it raises DateClick.
    auto connection = calendar->DateClick.connect([&](com::Date date) {
        EXPECT_EQ(calendar->value(), date);
        clicks.push_back(date);
    });

    const auto leapDay = com::Date::fromParts(2024, 2, 29);
    EXPECT_TRUE(UserInput::pickDate(*calendar, leapDay));
    EXPECT_EQ(clicks, std::vector<com::Date>{leapDay});
    EXPECT_EQ(page->ActiveControl(), calendar);

    // From code nothing is raised; hidden and shown again it keeps its last date.
    calendar->setValue(com::Date::fromParts(2024, 3, 1, 12, 30));
    calendar->setVisible(false);
    calendar->setVisible(true);
    // The view holds whole days, so the 12:30 given above is dropped and the value equals the
    // plain date.
    EXPECT_EQ(calendar->value(), com::Date::fromParts(2024, 3, 1));
    EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
} // namespace ui
