// A designed screen in run mode as a user meets it: typed values relayed for checking, stored or
// put back; lists, calendars and sliders; clicks and right presses on the parts.
#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "testenv/TestEnvironment.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/Registration.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenPlayer {
namespace {

using ui::UserInput;
using Events = std::vector<std::string>;

// Parameter "P1" (Tag "PV") and a button to leave it for, on a 5000 x 4000 screen in run mode,
// with a host that writes down the events and answers nothing.
class ScreenRunTest : public ::testing::Test {
protected:
    // Both handlers capture this and write to events. The connections vector is the last member,
    // so it is destroyed first, while events and the screen still exist.
    ScreenRunTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        screen->Move(0, 0, 5000, 4000);
        screen->setKey("Setup");
        p1 = parameter("P1", 200);
        other = make("Other", aButtonControl);
        other->SetButtonDefaults("Other", 100, 3000);
        // The handler records the value and leaves it as it is. It neither stores nor restores, so
        // a test has to play the host's answer itself with StoreNewValue or RestoreOldValue.
        connections.push_back(screen->ValidateSingleData.connect(
            [this](const auto& w, const std::string& name, com::Variant& value) {
                // The text is the wrapper's key, the variable and the typed value, as in "Validate
                // P1 PV 12". Tests compare whole strings, so a change of the format touches each
                // of them.
                events.push_back("Validate " + w->Key() + " " + name + " " + com::CStr(value));
            }));
        connections.push_back(
            screen->ControlClick.connect([this](const std::string& name) { events.push_back("Click " + name); }));
    }
    // The new control's own name leads back to the wrapper the screen holds for it, so tests act
    // on that wrapper and not on a second one.
    std::shared_ptr<ControlWrapper> make(const std::string& name, ControlType kind, com::Variant container = {}) {
        return screen->MyWrapper(screen->newObject(name, container, kind)->name());
    }
    // Each box made here gets the variable "PV", whatever its name. That is what lets one slider
    // drive P1 and P2 together.
    std::shared_ptr<ControlWrapper> parameter(const std::string& name, float top, com::Variant container = {}) {
        auto w = make(name, aTextBoxControl, container);
        w->SetTextBoxDefaults("Desc", "Pressure", "bar", "PV", 100, top, 300, 6000);
        return w;
    }
    ui::TextBox& box() { return *p1->TextBox(); }
    // Focus goes to the button, so the box that had it sees a real loss of focus, which is one of
    // the moments a typed value is relayed.
    void leave() { UserInput::focus(*other->Control()); }

    std::shared_ptr<Visualization> screen = Visualization::create();
    std::shared_ptr<ControlWrapper> p1;
    std::shared_ptr<ControlWrapper> other;
    Events events;
    std::vector<com::Connection> connections;
};

TEST_F(ScreenRunTest, ATypedValueIsRelayedUntilTheHostStoresOrRestoresIt) {
    // The carriage return relays the value at once. As nobody answers, 12 still counts as
    // unchecked, and leaving the box relays it a second time.
    UserInput::type(box(), "12\r");
    EXPECT_EQ(events, Events{"Validate P1 PV 12"});
    leave();
    EXPECT_EQ(events, (Events{"Validate P1 PV 12", "Validate P1 PV 12"}));
    // The host may store another spelling than the typed one: 12 becomes "12.0". Text and old
    // value now agree, so entering and leaving the box relays nothing.
    p1->StoreNewValue(com::Variant("12.0"));
    EXPECT_EQ(box().text(), "12.0");
    EXPECT_EQ(p1->oldValue(), "12.0");
    events.clear();
    UserInput::focus(box());
    leave();
    EXPECT_TRUE(events.empty());

    // No carriage return follows the "x", so the text is still pending when the old value "12.0"
    // replaces it.
    UserInput::type(box(), "x");
    p1->RestoreOldValue();
    EXPECT_EQ(box().text(), "12.0");

    events.clear();
    // In edit mode neither the carriage return nor the loss of focus may reach the host.
    screen->setEditMode(true);
    UserInput::type(box(), "5\r");
    leave();
    EXPECT_TRUE(events.empty());
}

TEST_F(ScreenRunTest, ASecondClickIntoTheBoxKeepsTheTypedTextToBeChecked) {
    UserInput::click(box());
    UserInput::type(box(), "300");
    UserInput::click(box());
    events.clear();
    // Key 9 is Tab. Together with the loss of focus that follows it must give one event, not two,
    // and the value must be the 300 typed before the second click.
    UserInput::key(box(), 9);
    leave();
    EXPECT_EQ(events, Events{"Validate P1 PV 300"});
}

TEST_F(ScreenRunTest, ASliderMovesEveryBoxOfItsVariable) {
    const auto p2 = parameter("P2", 700);
    const auto s1 = make("S1", aSliderControl);
    s1->SetSliderDefaults("PV", "Pressure", 100, 0, 100, 1500);
    // One scroll writes 7 into both boxes of "PV" and relays once per box, P1 before P2.
    UserInput::scroll(*s1->Slider(), 7);
    EXPECT_EQ(box().text(), "7");
    EXPECT_EQ(p2->TextBox()->text(), "7");
    EXPECT_EQ(events, (Events{"Validate P1 PV 7", "Validate P2 PV 7"}));

    screen->setEditMode(true);
    // The slider itself can still be scrolled in edit mode, but the boxes keep their 7.
    UserInput::scroll(*s1->Slider(), 9);
    EXPECT_EQ(box().text(), "7");
    screen->setEditMode(false);

    // A value the slider can show moves it and is held; any other (a fraction, no number, one
    // beyond Min and Max) is neither rounded nor clamped: the slider holds no value, where it stands.
    EXPECT_TRUE(s1->SliderHoldsValue()) << "the user's position";
    // The rows run in order on one slider, so a refused value must show the position the row
    // before left. After 12 is held, "12.5" leaves the slider at 12; after 13 is held, "abc",
    // 40000 and -1 leave it at 13. The last row shows that Max itself, 100, is accepted and that
    // the slider can hold a value again after refusals.
    const struct {
        com::Variant value;
        int32_t shown;
        bool holds;
    } cases[] = {{com::Variant("12"), 12, true},
                 {com::Variant("12.5"), 12, false},
                 {com::Variant(int32_t{13}), 13, true},
                 {com::Variant("abc"), 13, false},
                 {com::Variant(int32_t{40000}), 13, false},
                 {com::Variant(int32_t{-1}), 13, false},
                 {com::Variant(100.0), 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(com::CStr(c.value));
        // Refused values must not raise either. The trap turns an error into a failed expectation
        // for that row, and the other rows still run.
        const auto e = com::trap([&] { s1->StoreNewValue(c.value); });
        EXPECT_FALSE(e);
        EXPECT_EQ(s1->Slider()->value(), c.shown);
        EXPECT_EQ(s1->SliderHoldsValue(), c.holds);
    }
    // The row before left the slider holding 100, so this shows that setting the defaults again
    // drops the held state.
    s1->SetSliderDefaults("PV", "Pressure", 100, 0, 100, 1500);
    EXPECT_FALSE(s1->SliderHoldsValue()) << "the position a slider starts at is its own";
    // The selected range starts at 0 and reaches up to the given value, here 0 to 30.
    s1->SetSlider(30);
    EXPECT_EQ(s1->Slider()->selStart(), 0);
    EXPECT_EQ(s1->Slider()->selLength(), 30);
}

TEST_F(ScreenRunTest, AListOpensOverTheBoxAndItsChoiceBecomesTheOldValue) {
    box().setText("mA");
    p1->PrepareTextBoxWithComboBox({"mA", "bar", "psi"}, 1);
    // The list is found under "CB_" and the parameter's key. It exists from the preparation on,
    // hidden, in the same container as the box, so the positions of both can be compared directly.
    const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(screen->Controls().find("CB_P1"));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->visible());
    EXPECT_EQ(combo->container(), box().container());
    EXPECT_EQ(combo->listCount(), 3);
    EXPECT_EQ(combo->list(1), "bar");

    UserInput::click(box());
    EXPECT_TRUE(combo->visible());
    EXPECT_EQ((std::vector<float>{combo->left(), combo->top(), combo->width()}),
              (std::vector<float>{box().left(), box().top(), box().width()}));
    EXPECT_EQ(combo->text(), "mA");
    EXPECT_EQ(screen->focusedControl(), combo);

    events.clear();
    // Items count from 0, so 1 picks "bar". The choice goes into both the text and the old value
    // without a Validate event, unlike typed text.
    combo->chooseItem(1);
    EXPECT_EQ(box().text(), "bar");
    EXPECT_EQ(p1->oldValue(), "bar");
    EXPECT_FALSE(combo->visible());
    EXPECT_TRUE(events.empty());

    // With a list prepared, typing does not change the box. The key opens the list again at the
    // current text, "bar".
    UserInput::type(box(), "x");
    EXPECT_EQ(box().text(), "bar");
    EXPECT_TRUE(combo->visible());
    EXPECT_EQ(combo->text(), "bar");

    // A second list for the same box is refused with error 727. The fallback 0 makes the test fail
    // plainly if nothing was raised.
    const auto e = com::trap([&] { p1->PrepareTextBoxWithComboBox({"a"}, 1); });
    EXPECT_EQ(e ? e->number() : 0, 727);

    UserInput::click(*other->Control());
    EXPECT_FALSE(combo->visible());
    UserInput::click(box());
    // Button 2 is the right one. A right press on the parameter's comment closes the list just as
    // a click on another control does.
    UserInput::mouseDown(*p1->Comment(), 2, 0, 10, 10);
    EXPECT_FALSE(combo->visible());
}

TEST_F(ScreenRunTest, ACalendarOpensUpAndLeftOfItsBoxInTheTopContainer) {
    const auto frame = make("Fr", aFrameControl);
    frame->SetFrameDefaults("Range", true, 500, 2500);
    // The frame gets a known place, 500 and 2500, which the expected positions below add to the
    // box's own.
    frame->Control()->Move(500, 2500, 8000, 1500);
    const auto inner = parameter("P3", 400, com::Variant(frame->Control()));
    inner->PrepareTextBoxWithMonthView();
    const auto view = std::dynamic_pointer_cast<ui::MonthView>(screen->Controls().find("MV_P3"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->container(), screen->containerFrame());
    const auto& b = *inner->TextBox();
    // The box's coordinates count from the frame and the calendar's from the screen's container.
    // With the offset added, the right and lower edges of the calendar and the box coincide.
    EXPECT_EQ(view->left(), 500 + b.left() + b.width() - view->width());
    EXPECT_EQ(view->top(), 2500 + b.top() + b.height() - view->height());

    p1->PrepareTextBoxWithComboBox({"a", "b"}, 1);
    p1->PrepareTextBoxWithMonthView();
    const auto top = std::dynamic_pointer_cast<ui::MonthView>(screen->Controls().find("MV_P1"));
    // P1 lies near the upper edge of the screen, at 200. Its calendar has to start at 30, inside
    // the container.
    EXPECT_EQ(top->top(), 30);
    // P1 now has both a list and a calendar. The click opens the calendar, and the list stays
    // hidden.
    UserInput::click(box());
    EXPECT_TRUE(top->visible());
    EXPECT_FALSE(screen->Controls().find("CB_P1")->visible());
    // The date is written as month, day and year without leading zeros: 5 March 2024 gives
    // "3/5/2024". Like a list choice, it becomes the old value and closes the calendar.
    UserInput::pickDate(*top, com::Date::fromParts(2024, 3, 5));
    EXPECT_EQ(box().text(), "3/5/2024");
    EXPECT_EQ(p1->oldValue(), "3/5/2024");
    EXPECT_FALSE(top->visible());
}

TEST_F(ScreenRunTest, ClicksOnThePartsReachTheHostAndARightPressClearsEverySelection) {
    const auto check = make("Cyc", aCheckBoxControl);
    check->SetCheckBoxDefaults("Cyclic", "Read", com::Variant(int32_t{100}), com::Variant(int32_t{3500}));
    UserInput::click(*p1->Label());
    UserInput::click(*check->Control());
    // The label reports under its own name, "L" before the parameter's key. The click on the check
    // box adds no Click event.
    EXPECT_EQ(events, Events{"Click LP1"});

    const auto tabs = make("Tabs", aTabStripControl);
    tabs->InitTabStrip("T1", "One");
    tabs->InitTabStrip("T2", "Two");
    events.clear();
    UserInput::click(*tabs->TabStripFrame());
    // One click on the strip gives two events in a fixed order: the tab first, then the strip.
    EXPECT_EQ(events, (Events{"Click T1", "Click Tabs"}));

    other->SetSelection("Other");
    events.clear();
    UserInput::click(*screen->containerFrame());
    EXPECT_EQ(events, Events{"Click Setup"});
    EXPECT_FALSE(other->Selected());

    other->SetSelection("Other");
    events.clear();
    // The press lands on P1's label while the button is the selected part, so the selection must
    // go wherever the press falls, and without a Click event.
    UserInput::mouseDown(*p1->Label(), 2, 0, 0, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(other->Selected());
}

} // namespace
} // namespace ScreenPlayer
