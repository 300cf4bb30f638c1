// Scroll bars: a value within the range, its events from code and from the user.
#include "ui/HScrollBar.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"
#include "ui/VScrollBar.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ui {
namespace {

using testing::errorOf;

// Both handlers append the event's name and the value read at that moment to one string, so a
// single comparison checks the order of the events and the value each one sees.
class ScrollBarTest : public ::testing::Test {
protected:
    ScrollBarTest() {
        m_change = bar->Change.connect([this] { events += "Change " + std::to_string(bar->value()) + " "; });
        m_scroll = bar->Scroll.connect([this] { events += "Scroll " + std::to_string(bar->value()) + " "; });
    }

    // Members are initialised in this order and bar is made from page, so page has to stay first.
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<HScrollBar> bar = page->add<HScrollBar>("HScroll");
    std::string events;

private:
    com::Connection m_change;
    com::Connection m_scroll;
};

TEST_F(ScrollBarTest, AValueInsideTheRangeRaisesChangeAndOneOutsideRaises380AndIsKept) {
    bar->setMax(100);
    bar->setValue(50);
    // Setting the value it already has raises no second Change.
    bar->setValue(50);
    EXPECT_EQ(events, "Change 50 ");
    EXPECT_EQ(errorOf([&] { bar->setValue(101); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { bar->invokePut("Value", -1); }), com::err::InvalidPropertyValue);
    // 40000 raises Overflow, a different error from the one for a value outside the range.
    EXPECT_EQ(errorOf([&] { bar->invokePut("Max", 40000); }), com::err::Overflow);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(events, "Change 50 ");

    // A narrower range pulls the value in; a turned-round range holds values between its ends.
    bar->setMax(0);
    EXPECT_EQ(events, "Change 50 Change 0 ");
    // Min 10 now lies above Max 0, and 5 is accepted because it lies between the two.
    bar->setMin(10);
    bar->setValue(5);
    EXPECT_EQ(bar->value(), 5);
}

TEST_F(ScrollBarTest, DraggingTheBoxRaisesScrollThenChangeAndStopsAtTheEnds) {
    bar->setMax(200);
    EXPECT_TRUE(UserInput::scroll(*bar, 120));
    // The box is already at 120, so this drag raises neither event. The next one asks for 5000 and
    // stops at Max, 200.
    UserInput::scroll(*bar, 120);
    UserInput::scroll(*bar, 5000);
    EXPECT_EQ(events, "Scroll 120 Change 120 Scroll 200 Change 200 ");
    // Dragging also makes the bar the page's active control.
    EXPECT_EQ(page->ActiveControl(), bar);

    // A disabled bar refuses the user's drag and keeps its value.
    bar->setEnabled(false);
    EXPECT_FALSE(UserInput::scroll(*bar, 0));
    EXPECT_EQ(bar->value(), 200);
}

TEST_F(ScrollBarTest, StepsMustBePositive) {
    auto vertical = std::make_shared<VScrollBar>();
    vertical->setLargeChange(500);
    vertical->invokePut("SmallChange", 50);
    EXPECT_EQ(vertical->largeChange(), 500);
    EXPECT_EQ(vertical->smallChange(), 50);
    // Zero is already refused; 1 is the least step the rule allows.
    EXPECT_EQ(errorOf([&] { vertical->setSmallChange(0); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(vertical->typeName(), "VScrollBar");
    EXPECT_EQ(bar->typeName(), "HScrollBar");
}

} // namespace
} // namespace ui
