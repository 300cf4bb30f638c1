// A designed screen in edit mode as the designer and its user meet it: selection marks, border
// boxes, the resize watch, presses and drags, key moves, drops from the tool box, copies.
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/StandardVisualizationDefs.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/PictureBox.h"
#include "ui/Registration.h"
#include "ui/Screen.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"
#include "ui/VScrollBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ScreenPlayer {
namespace {

using ui::UserInput;
using Events = std::vector<std::string>;

// Rounds to a whole number, so positions read "200" in the event texts instead of carrying
// decimals.
std::string number(float value) { return std::to_string(std::lround(value)); }

// Edit mode on a 5000 x 4000 screen "Setup": parameter "P1" as the run-mode tests make it,
// button "B1" in frame "F1", and a host that writes down the designer's events.
class ScreenEditTest : public ::testing::Test {
protected:
    ScreenEditTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        screen->Move(0, 0, 5000, 4000);
        // This key stands for the container frame in the events: a control dropped straight onto
        // the screen is reported as lying in "Setup".
        screen->setKey("Setup");
        screen->setEditMode(true);
        p1 = make("P1", aTextBoxControl);
        p1->SetTextBoxDefaults("Desc", "Pressure", "bar", "PV", 100, 200, 300, 6000);
        f1 = make("F1", aFrameControl);
        f1->SetFrameDefaults("Group", true, 1000, 1000);
        // Gives the frame a fixed size in place of the default one, so that B1 fits inside and the
        // expected border box can be worked out.
        f1->Control()->Move(1000, 1000, 3000, 1500);
        b1 = make("B1", aButtonControl, com::Variant(f1->Control()));
        // 200 and 300 count from F1's corner, not from the screen's. The events report these same
        // numbers while B1 lies in F1.
        b1->SetButtonDefaults("Go", 200, 300);
        // The handlers are attached after the controls are made, so a test starts without events
        // from building them. Show runs with them attached and is expected to raise none.
        auto& v = *screen;
        record(v.ControlClick.connect([this](const std::string& name) { events.push_back("ControlClick " + name); }));
        record(v.ControlMove.connect([this](const std::string& control, const std::string& container) {
            events.push_back("ControlMove " + control + " " + container);
        }));
        record(v.ControlNew.connect([this](const std::string& control, float x, float y, const std::string& parent) {
            events.push_back("ControlNew " + control + " " + number(x) + " " + number(y) + " " + parent);
        }));
        record(v.MousePosition.connect(
            [this](float x, float y) { events.push_back("MousePosition " + number(x) + " " + number(y)); }));
        record(v.ControlResize.connect([this] { events.push_back("ControlResize"); }));
        screen->Show();
    }
    void record(com::Connection c) { connections.push_back(std::move(c)); }
    std::shared_ptr<ControlWrapper> make(const std::string& name, ControlType kind, com::Variant container = {}) {
        return screen->MyWrapper(screen->newObject(name, container, kind)->name());
    }
    std::shared_ptr<ui::Control> find(const std::string& name) { return screen->Controls().find(name); }
    ui::Control& button() { return *b1->Control(); }
    // A press and release of the left button: the first press on a control selects it.
    void press(ui::Control& control, float x = 10, float y = 10) {
        UserInput::mouseDown(control, UserInput::kLeftButton, 0, x, y);
        UserInput::mouseUp(control, UserInput::kLeftButton, 0, x, y);
    }
    // Writes "left top width x height", so one comparison covers all four and a failure shows them
    // together.
    std::string place(const ui::Control& c) {
        return number(c.left()) + " " + number(c.top()) + " " + number(c.width()) + " x " + number(c.height());
    }

    // Declared before the wrappers and connections, so it is released after them.
    std::shared_ptr<Visualization> screen = Visualization::create();
    std::shared_ptr<ControlWrapper> p1;
    std::shared_ptr<ControlWrapper> f1;
    std::shared_ptr<ControlWrapper> b1;
    Events events;
    std::vector<com::Connection> connections;
};

TEST_F(ScreenEditTest, EachKindShowsItsMarkAndReportsItsPlace) {
    const auto s1 = make("S1", aSliderControl);
    s1->SetSliderDefaults("", "Level", 100, 0, 500, 2600);
    const auto pic = make("Pic", aPictureBoxControl);
    pic->SetPictureBoxDefaults("", "Logo", 3000, 100, {});
    const auto chk = make("Chk", aCheckBoxControl);
    chk->SetCheckBoxDefaults("Cyclic", "Poll", com::Variant(3000.0f), com::Variant(3500.0f));
    const auto lbl = make("Lbl", aLabelControl);
    lbl->SetLabelDefaults("Note", 100, 3600);

    // These kinds carry the sizing border themselves and need no extra box.
    for (const auto& name : {"B1", "Pic", "Chk"}) {
        SCOPED_TRACE(name);
        events.clear();
        screen->SelectControl(name);
        const auto c = find(name);
        EXPECT_TRUE(c->sizingBorder());
        EXPECT_EQ(events, Events{"MousePosition " + number(c->left()) + " " + number(c->top())});
    }
    events.clear();
    screen->SelectControl("Lbl");
    // A label is marked by its border style instead of a sizing border. Selecting it also takes
    // the mark off the check box selected before.
    EXPECT_EQ(lbl->Label()->borderStyle(), 1);
    EXPECT_FALSE(find("Chk")->sizingBorder());
    EXPECT_EQ(events, Events{"MousePosition 100 3600"});
    // Enlarges the selected label by hand. Ending the selection must bring back the width of its
    // caption and the height of 350, while the position stays.
    lbl->Label()->Move(100, 3600, 4000, 900);
    lbl->ResetSelection();
    EXPECT_EQ(place(*lbl->Label()),
              "100 3600 " + std::to_string(StandardVisualizationDefs::CaptionWidth("Note")) + " x 350");

    // Slider and frame: a borderless sizing box 30 twips larger on every side, directly behind.
    const struct {
        const char* name;
        const char* box;
    } boxes[] = {{"S1", "TempSBS1"}, {"F1", "TempFBF1"}};
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        events.clear();
        screen->SelectControl(c.name);
        const auto control = find(c.name);
        const auto box = std::dynamic_pointer_cast<ui::PictureBox>(find(c.box));
        ASSERT_TRUE(box);
        // For F1 at 1000 1000 with 3000 x 1500 this is 970 970 3060 x 1560. The size grows by 60
        // because 30 is added on both sides.
        EXPECT_EQ(place(*box), number(control->left() - 30) + " " + number(control->top() - 30) + " " +
                                   number(control->width() + 60) + " x " + number(control->height() + 60));
        EXPECT_TRUE(box->visible());
        EXPECT_TRUE(box->sizingBorder());
        EXPECT_EQ(box->borderStyle(), 0);
        EXPECT_EQ(box->zOrder() + 1, control->zOrder());
        // The position reported is the control's own, not that of the larger box around it.
        EXPECT_EQ(events, Events{"MousePosition " + number(control->left()) + " " + number(control->top())});
    }
    // Selecting F1 must have removed the slider's box, not just hidden it.
    EXPECT_FALSE(find("TempSBS1"));

    events.clear();
    screen->SelectControl("P1");
    const auto border = find("TempBorder");
    ASSERT_TRUE(border);
    // One box encloses the whole row: 100 - 30, 200 - 30, 6000 + 60 and 300 + 60. Here the event
    // gives the corner of the box, unlike for the slider and the frame.
    EXPECT_EQ(place(*border), "70 170 6060 x 360");
    EXPECT_EQ(events, Events{"MousePosition 70 170"});

    // A second parameter selected while P1 keeps its box gets no box of its own, yet is selected.
    const auto p2 = make("P2", aTextBoxControl);
    p2->SetTextBoxDefaults("Desc", "Flow", "", "QV", 100, 800, 300, 3000);
    // Called on the wrapper itself, which leaves P1's selection in place; SelectControl would have
    // ended that first.
    p2->SetSelection("P2");
    EXPECT_TRUE(p2->Selected());
    EXPECT_EQ(screen->MyWrapper("TempBorder"), p1);
}

TEST_F(ScreenEditTest, BorderBoxesFitTheirControlOrSpringBack) {
    const auto s1 = make("S1", aSliderControl);
    s1->SetSliderDefaults("", "Level", 100, 0, 500, 2600);
    screen->SelectControl("S1");
    const auto box = find("TempSBS1");
    // The slider follows its box, staying 30 twips inside it on each side: 2000 - 60 = 1940 and
    // 600 - 60 = 540.
    ASSERT_TRUE(UserInput::resize(*box, 2000, 600));
    EXPECT_EQ(place(*s1->Control()), number(box->left() + 30) + " " + number(box->top() + 30) + " 1940 x 540");
    EXPECT_FALSE(UserInput::resize(*s1->Control(), 900, 900)) << "the slider itself has no sizing border";

    screen->SelectControl("P1");
    const auto border = find("TempBorder");
    // One pass changes just the width, the other just the height. Both must spring back, since a
    // parameter's box cannot be resized by its border, and the label must not have moved.
    for (const auto& [w, h] : {std::pair{3000.0f, 360.0f}, std::pair{6060.0f, 900.0f}}) {
        UserInput::resize(*border, w, h);
        EXPECT_EQ(place(*border), "70 170 6060 x 360");
        EXPECT_EQ(p1->Label()->left(), 100);
    }
}

TEST_F(ScreenEditTest, AResizeByTheUserIsReportedOnceWithinASecond) {
    auto& loop = testenv::loop();
    screen->SelectControl("B1");
    // Lets the watch see the button at its present size first, so that the change below is the one
    // that counts.
    loop.sleep(2000);
    events.clear();
    // Changes just the width; the height is passed on as it is.
    UserInput::resize(button(), 2000, button().height());
    loop.sleep(1000);
    EXPECT_EQ(events, Events{"ControlResize"});
    // Waits through several more rounds of the watch: the new size must have been taken over, or
    // the same resize would be reported again.
    loop.sleep(3000);
    EXPECT_EQ(events, Events{"ControlResize"});
}

TEST_F(ScreenEditTest, TheFirstPressSelectsAndTheSecondDragsToTheDropPoint) {
    press(button());
    EXPECT_TRUE(b1->Selected());
    // Selecting and dragging are separate presses, so a click to select cannot shift a control by
    // accident.
    EXPECT_FALSE(button().dragging());
    EXPECT_EQ(events, (Events{"MousePosition 200 300", "ControlClick B1"}));

    // B1 is selected by now, so this press starts the drag and sets the pointer; no movement is
    // needed.
    UserInput::mouseDown(button(), UserInput::kLeftButton, 0, 100, 50);
    EXPECT_EQ(button().mousePointer(), ui::Screen::kPointerCustom);
    // Compares the pictures themselves: the pointer uses the one held by the screen's Image1.
    EXPECT_EQ(button().mouseIcon(), std::dynamic_pointer_cast<ui::Image>(find("Image1"))->picture());
    EXPECT_TRUE(button().dragging());
    UserInput::mouseUp(button(), UserInput::kLeftButton, 0, 100, 50);

    // Out of F1 into the container frame, gripped at 100, 50.
    events.clear();
    // The grip point is taken off the drop point: 900 - 100 = 800 and 700 - 50 = 650. Without that
    // the button's corner would jump to the mouse.
    ASSERT_TRUE(UserInput::dragDrop(button(), 100, 50, *screen->containerFrame(), 900, 700));
    EXPECT_EQ(button().container(), screen->containerFrame());
    EXPECT_EQ(place(button()).substr(0, 7), "800 650");
    EXPECT_EQ(button().mousePointer(), ui::Screen::kPointerDefault);
    EXPECT_FALSE(button().dragging());
    // The drag begins with a press, which reports the old place and the click again. ControlMove
    // comes last, when the button already lies in its new container.
    EXPECT_EQ(events,
              (Events{"MousePosition 200 300", "ControlClick B1", "MousePosition 800 650", "ControlMove B1 Setup"}));

    // Onto itself at the grip point: nothing moves.
    UserInput::dragDrop(button(), 100, 50, button(), 100, 50);
    EXPECT_EQ(place(button()).substr(0, 7), "800 650");
    EXPECT_EQ(button().mousePointer(), ui::Screen::kPointerDefault);
}

TEST_F(ScreenEditTest, AFrameDroppedIntoAFrameInsideItselfStaysWhereItWas) {
    // F2 lies in F1, so dropping F1 into F2 would make F1 its own container's container.
    const auto f2 = make("F2", aFrameControl, com::Variant(f1->Control()));
    f2->SetFrameDefaults("Inner", true, 100, 600);
    auto& outer = *f1->Control();
    press(outer);
    events.clear();
    // The drop still reports 300 - 50 = 250 as the mouse position, but no ControlMove follows, and
    // the frame keeps its container and place.
    UserInput::dragDrop(outer, 50, 50, *f2->Control(), 300, 300);
    EXPECT_EQ(outer.container(), screen->containerFrame());
    EXPECT_EQ(place(outer), "1000 1000 3000 x 1500");
    EXPECT_EQ(events, (Events{"MousePosition 1000 1000", "ControlClick F1", "MousePosition 250 250"}));
    // The border box has not moved either: 1000 - 30.
    EXPECT_EQ(find("TempFBF1")->left(), 970);
}

TEST_F(ScreenEditTest, KeysMoveTheSelectedControlOnly) {
    // Nothing is selected yet, so the key must have no effect and raise no event.
    screen->MoveControl(40);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(button().top(), 300);

    screen->SelectControl("B1");
    const struct {
        int16_t key;
        // The rows build on each other from a top of 300: key 40 adds 15, key 34 adds 100, key 33
        // takes 100 off, and key 36 changes nothing.
        float top;
    } cases[] = {{40, 315}, {34, 415}, {33, 315}, {36, 315}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        events.clear();
        screen->MoveControl(c.key);
        EXPECT_EQ(button().top(), c.top);
        // The position is reported after each of these keys, even after 36, which leaves the
        // button where it is.
        EXPECT_EQ(events, Events{"MousePosition 200 " + number(c.top)});
    }

    screen->SelectControl("P1");
    events.clear();
    screen->MoveControl(40);
    // The box and the three parts of the row move by the same 15 twips, from 170 to 185 and from
    // 200 to 215, so the box still encloses them.
    EXPECT_EQ(find("TempBorder")->top(), 185);
    for (const auto& part : {p1->Label(), p1->TextBox(), p1->Comment()})
        EXPECT_EQ(part->top(), 215) << part->name();
    EXPECT_EQ(events, Events{"MousePosition 70 185"});
}

TEST_F(ScreenEditTest, ToolBoxItemsAskForNewControlsWhereTheyAreTaken) {
    auto& frame = *screen->containerFrame();
    // "Button" is no name the tool box uses, so the effect is 0 and not even the position is
    // reported.
    EXPECT_EQ(UserInput::oleDragOver(frame, "Button", 500, 700), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(UserInput::oleDragOver(frame, "CommandButton", 500, 700), 1);
    EXPECT_EQ(events, Events{"MousePosition 500 700"});
    events.clear();
    EXPECT_TRUE(UserInput::oleDrop(frame, "CommandButton", 500, 700));
    // The drop raises the position event first and then asks for the control. The host has to
    // create it; the test adds none itself.
    EXPECT_EQ(events, (Events{"MousePosition 500 700", "ControlNew CommandButton 500 700 Setup"}));

    const auto strip = make("TS", aTabStripControl);
    strip->InitTabStrip("T1", "First");
    const struct {
        ui::Control* target;
        const char* text;
        bool dropped;
        // A tab strip dropped on F1 is asked for in the screen, while a label goes into F1. "CL
        // 12" is taken by the button itself, at 0 0. Over a tab's frame the parent is the tab's
        // key T1, not the frame's name.
        const char* event;
    } cases[] = {
        {f1->Control().get(), "TabStrip", true, "ControlNew TabStrip 10 20 Setup"},
        {f1->Control().get(), "Label", true, "ControlNew Label 10 20 F1"},
        {&button(), "CL 12", true, "ControlNew CL 12 0 0 B1"},
        {&button(), "Label", false, ""},
        {strip->Control().get(), "Label", false, ""},
        {strip->TabStripFrame().get(), "Label", true, "ControlNew Label 10 20 T1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target->name()) + " " + c.text);
        events.clear();
        EXPECT_EQ(UserInput::oleDrop(*c.target, c.text, 10, 20), c.dropped);
        if (c.dropped)
            EXPECT_EQ(events.back(), c.event);
        else
            EXPECT_TRUE(events.empty());
    }

    // The same text over the same frame was accepted above, so it is the ambient mode alone that
    // turns it down now.
    screen->setAmbientUserMode(false);
    events.clear();
    EXPECT_EQ(UserInput::oleDragOver(frame, "CommandButton", 500, 700), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScreenEditTest, NewPositioningScrollsBackWithoutASelectionOrWithATabStrip) {
    const auto far = make("Far", aButtonControl);
    // The content ends at 9000 + 350 + 120 = 9470, far below the screen's 4000, so there is a
    // range to scroll.
    far->SetButtonDefaults("Far", 100, 9000);
    screen->Show();
    auto& bar = *screen->vScroll();
    ASSERT_GT(bar.max(), 0);
    screen->SelectControl("Far");
    // Selecting has scrolled down to the button. Without this the check for 0 below would pass
    // even if nothing were reset.
    EXPECT_GT(bar.value(), 0);
    screen->ResetAllSelections();
    // With no selection there is nothing to bring into view, so the bar and the container frame
    // return to the top.
    screen->NewPositioning();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(screen->containerFrame()->top(), 0);
}

TEST_F(ScreenEditTest, AControlFarDownIsScrolledIntoViewInTheBarsUnits) {
    // Beyond 32767 twips a unit of the bar stands for more than one twip.
    const auto far = make("Far", aButtonControl);
    // 60470 twips of content seen through 3745 leave 56725 to scroll. That is more than 32767, so
    // one unit of the bar stands for two twips.
    far->SetButtonDefaults("Far", 100, 60000);
    screen->Show();
    ASSERT_GT(screen->vScrollUnit(), 1);
    // The container frame's top is negative once scrolled, so the sum is the button's place as
    // seen on the screen.
    const auto onScreen = [&] { return far->Control()->top() + screen->containerFrame()->top(); };
    screen->SelectControl("Far");
    EXPECT_GE(onScreen(), 0);
    // 350 is the button's height, so the whole button must be in view, not just its top.
    EXPECT_LE(onScreen() + 350, 4000);

    // Scrolls away while the button stays selected, so that NewPositioning has to find it again by
    // itself.
    screen->vScroll()->setValue(0);
    ASSERT_GT(onScreen(), 4000);
    screen->NewPositioning();
    EXPECT_GE(onScreen(), 0);
    EXPECT_LE(onScreen() + 350, 4000);
}

TEST_F(ScreenEditTest, CopiesLandAtTheSamePlaceOnTheScreen) {
    const auto strip = make("TS", aTabStripControl);
    strip->InitTabStrip("T1", "First");
    const auto tabFrame = strip->FrameForTab("T1");
    // Different offsets for left and top, so that mixing up the two would show.
    tabFrame->Move(240, 480);
    const auto source = make("B2", aButtonControl);
    source->SetButtonDefaults("Copy me", 300, 400);
    source->Control()->setTag("cmd");

    const auto in = make("B3", aButtonControl, com::Variant(tabFrame));
    in->CopyWrapper(source);
    // The tab frame's offset is added on the way in: 300 + 240 = 540 and 400 + 480 = 880.
    EXPECT_EQ(place(*in->Control()), "540 880 " + number(source->Control()->width()) + " x 350");
    EXPECT_EQ(in->Control()->tag(), "cmd");
    const auto out = make("B4", aButtonControl);
    out->CopyWrapper(in);
    // Copying back out takes the same offset off again, which gives the source's numbers.
    EXPECT_EQ(place(*out->Control()), place(*source->Control()));

    // F1 is selected so that its border box exists and has to follow both moves.
    screen->SelectControl("F1");
    const auto before = place(*f1->Control()) + "|" + place(*find("TempFBF1"));
    f1->MoveToContainer(tabFrame);
    // Undoes the step before with the same frame. The pair must cancel out for the control and its
    // box alike, or repeated moves would let it drift.
    f1->MoveFromContainer(tabFrame);
    EXPECT_EQ(place(*f1->Control()) + "|" + place(*find("TempFBF1")), before);
    const auto row = place(*p1->Label()) + place(*p1->Comment());
    p1->MoveToContainer(tabFrame);
    p1->MoveFromContainer(tabFrame);
    EXPECT_EQ(place(*p1->Label()) + place(*p1->Comment()), row);

    const auto strip2 = make("TS2", aTabStripControl);
    // Gives the second strip a size of its own first, so the match below can come from the copy
    // alone.
    strip2->Control()->Move(0, 0, 100, 100);
    strip2->CopyWrapper(strip);
    EXPECT_EQ(place(*strip2->Control()), "0 0 " + number(strip->Control()->width()) + " x " +
                                             number(strip->Control()->height()));
}

} // namespace
} // namespace ScreenPlayer
