// The layout pane and the layout manager on a stand-in designer page: screens per application,
// the current one's events relayed, designed controls made, kept, selected and removed by key.
#include "StandInDesigner.h"

#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/Files.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"
#include "ui/CheckBox.h"
#include "ui/Registration.h"
#include "ui/CommandButton.h"
#include "ui/Label.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using namespace testing_support;

using Screen = std::shared_ptr<ScreenPlayer::Visualization>;

// Gives "left,top widthxheight" in whole units. The values are rounded first, so that small
// floating point differences do not fail a text comparison.
std::string geometry(const ui::Control& control) {
    return std::to_string(std::lround(control.left())) + "," + std::to_string(std::lround(control.top())) + " " +
           std::to_string(std::lround(control.width())) + "x" + std::to_string(std::lround(control.height()));
}

class LayoutTest : public ::testing::Test {
protected:
    // Text n reads T<n> for 1112 to 1148. The pane is added to the designer, which thereby becomes
    // its host, and then handed to the manager; tests can drive the pane directly or through the
    // manager.
    LayoutTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        std::string texts;
        for (int id = 1112; id <= 1148; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        os::writeFile(testenv::folder().path() / "9.xml", "<Resources languageId=\"9\">" + texts + "</Resources>");
        designer->base = testenv::folder().path().string();
        pane = designer->add<Layout>("Layout");
        pane->Move(0, 0, 8000, 6000);
        manager->Init(pane);
    }

    Screen screen(const std::string& key) { return manager->Visualizations().Item(key); }

    std::shared_ptr<StandInDesigner> designer = std::make_shared<StandInDesigner>();
    std::shared_ptr<Layout> pane;
    std::shared_ptr<LayoutManager> manager = std::make_shared<LayoutManager>();
};

TEST_F(LayoutTest, APaneScreenStartsHiddenInEditModeAndItsKeyIsUnique) {
    auto main = pane->AddVisualization("AT1", "Main");
    EXPECT_EQ(pane->Parent(), designer);
    EXPECT_FALSE(main->visible());
    EXPECT_EQ(main->name(), "AT1");
    EXPECT_EQ(main->Key(), "AT1");
    EXPECT_EQ(main->Title(), "Main");
    // 4 and 2 are the user level and operating mode of a new screen when the caller names neither.
    EXPECT_EQ(main->UserLevel(), 4);
    EXPECT_EQ(main->OperatingMode(), 2);
    EXPECT_TRUE(main->EditMode());
    EXPECT_EQ(geometry(*main), "0,0 8000x6000");
    EXPECT_EQ(pane->Visualization(), nullptr) << "added, not made current";

    // Counted before the failing call, to show that a refused key leaves no half-added control in
    // the pane.
    const auto count = pane->Controls().Count();
    EXPECT_NE(errorOf([&] { pane->AddVisualization("AT1", "Other"); }), 0);
    EXPECT_EQ(pane->Controls().Count(), count);
    EXPECT_EQ(main->Title(), "Main");
}

TEST_F(LayoutTest, OneScreenIsCurrentAtATime) {
    auto first = pane->AddVisualization("AT1", "Main");
    auto second = pane->AddVisualization("AT2", "Setup");
    pane->NewVisualization(first);
    EXPECT_TRUE(first->visible());
    // Made smaller than the pane, so that a renewed fit to the pane would show in the check below.
    first->Move(0, 0, 100, 100);

    // This screen has the current key but was not added to the pane. The pane compares keys and
    // not objects, so it takes the call as a repeat and leaves everything as it is.
    auto sameKey = ScreenPlayer::Visualization::create();
    sameKey->setKey("AT1");
    pane->NewVisualization(sameKey);
    EXPECT_EQ(pane->Visualization(), first) << "another object of the current key changes nothing";
    EXPECT_EQ(geometry(*first), "0,0 100x100") << "not even the size";

    pane->Move(0, 0, 9000, 7000);
    EXPECT_EQ(geometry(*first), "0,0 9000x7000") << "the current screen follows the pane";
    // The old screen loses both visibility and edit mode. The new one, added while the pane was
    // 8000x6000, is now fitted to 9000x7000.
    pane->NewVisualization(second);
    EXPECT_FALSE(first->visible());
    EXPECT_FALSE(first->EditMode());
    EXPECT_TRUE(second->visible());
    EXPECT_EQ(geometry(*second), "0,0 9000x7000");

    // The screen leaves the pane's controls too, so its key is no longer found there.
    pane->RemoveVisualization("AT1");
    EXPECT_EQ(pane->Visualization(), second) << "removing another screen keeps the current one";
    EXPECT_EQ(pane->Controls().find("AT1"), nullptr);
    pane->ResetVisualization();
    EXPECT_EQ(pane->Visualization(), nullptr);
    EXPECT_FALSE(second->visible());
    pane->Move(0, 0, 5000, 5000);
    EXPECT_EQ(geometry(*second), "0,0 9000x7000") << "no current screen, nothing resized";
    // Removing an unknown key raises an error, whereas find answers with null.
    EXPECT_NE(errorOf([&] { pane->RemoveVisualization("AT9"); }), 0);
    // A null screen raises error 91; ResetVisualization is the call that leaves no screen current.
    EXPECT_EQ(errorOf([&] { pane->NewVisualization(nullptr); }), 91);
}

TEST_F(LayoutTest, OnlyTheCurrentScreensEventsReachTheDesigner) {
    auto first = pane->AddVisualization("AT1", "Main");
    auto second = pane->AddVisualization("AT2", "Setup");
    pane->NewVisualization(first);
    // The dropped name decides the node type. "CL 12" gives type 6 and is passed on as the node's
    // name; CL12 without the space is as unknown as Knob, and both give type 0.
    for (const char* dropped : {"Label", "TextBox", "CL 12", "CL12", "Knob"})
        first->ControlNew.raise(dropped, 100.0f, 200.0f, "AT1");
    first->ControlClick.raise("ST2");
    first->ControlMove.raise("ST2", "FT3");
    first->MousePosition.raise(1234.5f, 60.0f);
    first->ControlResize.raise();
    // Raised on the screen that is not current, so the list below has no entry with AT2.
    second->ControlClick.raise("AT2");
    // Entries stand in the order of the raises. A NewNode entry holds type, quoted name, parent
    // key and position; Label gives type 11 and TextBox type 4, both with an empty name.
    EXPECT_EQ(designer->calls, (std::vector<std::string>{
                                   "NewNode 11 '' AT1 100 200",
                                   "NewNode 4 '' AT1 100 200",
                                   "NewNode 6 'CL 12' AT1 100 200",
                                   "NewNode 0 '' AT1 100 200",
                                   "NewNode 0 '' AT1 100 200",
                                   "ClickControl ST2",
                                   "MoveNode ST2 FT3",
                                   "DisplayText 1234.5 60",
                                   "ResizeControl",
                               }));

    designer->calls.clear();
    pane->ResetVisualization();
    // The screen object lives on and can still raise events, but the pane stops listening to it at
    // the reset.
    first->ControlClick.raise("AT1");
    EXPECT_TRUE(designer->calls.empty()) << "a screen no longer current is not heard";
}

TEST_F(LayoutTest, ResourceTextsReplaceOnlyNumericTagsAndTips) {
    auto main = pane->AddVisualization("AT1", "Main");
    auto hint = pane->add<ui::Label>("Hint");
    // Both numbers lie in the range the fixture wrote: the tag picks the caption and the tip picks
    // its own replacement.
    hint->setTag("1119");
    hint->setToolTipText("1121");
    auto note = pane->add<ui::Label>("Note");
    note->setCaption("Keep");
    // A tag that is not a number is no text id, so the caption set above has to stay.
    note->setTag("x1");
    pane->LoadResStrings();
    EXPECT_EQ(hint->caption(), "T1119");
    EXPECT_EQ(hint->toolTipText(), "T1121");
    EXPECT_EQ(note->caption(), "Keep");
    EXPECT_EQ(main->Title(), "Main");
}

TEST_F(LayoutTest, APaneOnAnotherParentRelaysNothing) {
    // A plain user control is no layout host. The pane then has none, and drops the events without
    // an error.
    auto other = std::make_shared<ui::UserControl>();
    auto loose = other->add<Layout>("Layout");
    EXPECT_EQ(loose->host(), nullptr);
    auto main = loose->AddVisualization("AT1", "Main");
    loose->NewVisualization(main);
    main->ControlClick.raise("AT1");
    main->MousePosition.raise(1.0f, 2.0f);
    EXPECT_TRUE(designer->calls.empty());
}

TEST_F(LayoutTest, ANewParameterIsLaidOutInItsThreeParts) {
    manager->NewVisualization("AT1", "Main");
    // The screen is passed twice: as the screen that keeps the wrapper and, in the Variant, as the
    // container, which can also be a frame on that screen.
    manager->NewParameter("PT3", "T1121 PT3", screen("AT1"), com::Variant(screen("AT1")), 300, 400);
    auto wrapper = screen("AT1")->MyWrapper("PT3");
    ASSERT_NE(wrapper, nullptr);
    // The label is resource text 1119 with a colon added, and the comment is text 1123.
    EXPECT_EQ(wrapper->Label()->text(), "T1119:");
    EXPECT_EQ(geometry(*wrapper->Label()), "300,400 630x350");
    // The box runs from 2055 to 2055 + 1095 = 3150, and the comment starts 180 further on, at
    // 3330. The label keeps the 300,400 of the call.
    EXPECT_EQ(geometry(*wrapper->TextBox()), "2055,400 1095x350");
    // No parameter is chosen yet; a design is not saved while this tag is empty.
    EXPECT_EQ(wrapper->TextBox()->tag(), "");
    EXPECT_EQ(wrapper->Comment()->text(), "T1123");
    EXPECT_EQ(std::lround(wrapper->Comment()->left()), 3330);
    for (const auto& part : {wrapper->Label(), wrapper->TextBox(), wrapper->Comment()})
        EXPECT_EQ(part->toolTipText(), "T1121 PT3");
    // Under its key a parameter is represented by its text box, in the collection and in MyControl
    // alike.
    EXPECT_EQ(manager->TextBoxes().Item("PT3"), wrapper->TextBox());
    EXPECT_EQ(manager->MyControl("PT3"), wrapper->TextBox());
    // A key can be used for one parameter only; the second call is refused.
    EXPECT_NE(errorOf([&] { manager->NewParameter("PT3", "again", screen("AT1"), {}, 0, 0); }), 0);
}

TEST_F(LayoutTest, EachKindGoesIntoItsOwnCollection) {
    manager->NewVisualization("AT1", "Main");
    const auto s = screen("AT1");
    manager->NewCommandButton("ST2", "T1117 ST2", s, com::Variant(s), 300, 400);
    manager->NewFrame("FT4", "T1128 FT4", s, com::Variant(s), 0, 1000);
    // Wrapped as a container, so that the label goes into the frame while the screen argument
    // stays the same.
    const com::Variant frame(manager->Frames().Item("FT4"));
    manager->NewLabel("LT5", "T1125 LT5", s, frame, 10, 20);
    // A check box takes its caption separately from the text that precedes it.
    manager->NewCheckBox("OT6", "T1148 OT6", "Cyclic", s, com::Variant(s), 0, 2000);
    manager->NewSlider("IT7", "Slider", s, com::Variant(s), 0, 3000);
    manager->NewPictureBox("BT8", "T1126 BT8", s, com::Variant(s), 0, 4000, {});
    EXPECT_EQ(geometry(*manager->CommandButtons().Item("ST2")), "300,400 1095x350");
    EXPECT_EQ(manager->Labels().Item("LT5")->container(), manager->Frames().Item("FT4"));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::CheckBox>(manager->MyControl("OT6"))->caption(), "Cyclic");
    // MyControl finds a control of these kinds by key alone, and the control's name is that key.
    for (const char* key : {"ST2", "FT4", "LT5", "OT6", "IT7", "BT8"})
        EXPECT_EQ(manager->MyControl(key)->name(), key);
    // The root, a screen and an unused key have no designed control; the answer is null and not an
    // error.
    for (const char* key : {"Root", "AT1", "CT9"})
        EXPECT_EQ(manager->MyControl(key), nullptr) << key;
    // One slider, one check box and one picture box make 3, so none of them was entered twice.
    EXPECT_EQ(manager->Sliders().Count() + manager->CheckBoxes().Count() + manager->PictureBoxes().Count(), 3);
}

// The button's Tag is rebuilt from the command nodes each time, in tree order, with no separator.
TEST_F(LayoutTest, ASequenceButtonCarriesItsCommandTexts) {
    manager->NewVisualization("AT1", "Main");
    const auto s = screen("AT1");
    manager->NewCommandButton("ST2", "T1117 ST2", s, com::Variant(s), 300, 400);
    // A bare tree without explorer or images is enough, as the button is found by the key of the
    // sequence node.
    ui::TreeView tree;
    auto& nodes = *tree.Nodes();
    const auto sequence = nodes.Add(nullptr, 0, "ST2", "T1117 ST2");
    manager->BuildCommandButtonSequence(sequence, s);
    // A sequence without commands gives an empty tag.
    EXPECT_EQ(manager->CommandButtons().Item("ST2")->tag(), "");
    nodes.Add("ST2", ui::NodeCollection::kChild, "CT4", "3 (0)");
    // CT3 is added last but placed before CT4, so 48 (0) comes first: the order is that of the
    // siblings and not of the adding.
    nodes.Add("CT4", ui::NodeCollection::kPrevious, "CT3", "48 (0)");
    manager->BuildCommandButtonSequence(sequence, s);
    EXPECT_EQ(manager->CommandButtons().Item("ST2")->tag(), "48 (0)3 (0)");
    // CT3 is a command node, and no button exists under its key.
    EXPECT_NE(errorOf([&] { manager->BuildCommandButtonSequence(nodes.Item("CT3"), s); }), 0);
}

TEST_F(LayoutTest, TabsOfOneScreenShareItsStrip) {
    manager->NewVisualization("AT1", "Main");
    manager->NewVisualization("AT8", "Setup");
    manager->NewTabStrip("ET6", "T1127 ET6", screen("AT1"));
    // The second tab joins the strip made for the first. ET9 goes to another screen, which gets a
    // strip of its own.
    manager->NewTabStrip("ET7", "T1127 ET7", screen("AT1"));
    manager->NewTabStrip("ET9", "T1127 ET9", screen("AT8"));
    auto strip = manager->TabStrips().Item("ET6");
    EXPECT_EQ(strip->name(), "ET6");
    EXPECT_EQ(manager->TabStrips().Item("ET7"), strip);
    EXPECT_NE(manager->TabStrips().Item("ET9"), strip);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::TabStrip>(strip)->Tabs()->Count(), 2);
    // MyControl leaves tabs out, although TabStrips() knows the key.
    EXPECT_EQ(manager->MyControl("ET6"), nullptr);

    // The strip is named after ET6, yet only the entry of ET6 goes, because ET7 still uses the
    // strip.
    manager->RemoveControl("ET6", screen("AT1"));
    EXPECT_FALSE(manager->TabStrips().Exists("ET6"));
    EXPECT_EQ(screen("AT1")->MyWrapper("ET7")->Control(), strip) << "the strip stays with its last tab";
}

TEST_F(LayoutTest, SelectingShowsTheApplicationAndRemovingTakesItsControls) {
    manager->NewVisualization("AT1", "Main");
    manager->NewVisualization("AT8", "Setup");
    const auto s = screen("AT1");
    manager->NewCommandButton("ST2", "T1117 ST2", s, com::Variant(s), 300, 400);

    // Selecting makes the screen of the given application current and marks the control's wrapper
    // as selected.
    manager->SelectControl("ST2", "AT1");
    EXPECT_EQ(pane->Visualization(), s);
    EXPECT_TRUE(s->visible());
    EXPECT_TRUE(s->MyWrapper("ST2")->Selected());
    // The root belongs to no application, so selecting it leaves no screen current and hides the
    // one shown.
    manager->SelectControl("Root", "");
    EXPECT_EQ(pane->Visualization(), nullptr);
    EXPECT_FALSE(s->visible());
    EXPECT_NE(errorOf([&] { manager->ShowVisualization("AT5"); }), 0);

    // An unknown control key is ignored, in contrast to the unknown application above, which
    // raises an error.
    manager->RemoveControl("CT9", s);
    EXPECT_EQ(manager->CommandButtons().Count(), 1);
    // The button has to leave both the manager's collection and the screen's wrappers; an entry
    // left in either would refer to a removed control.
    manager->RemoveControl("ST2", s);
    EXPECT_EQ(manager->CommandButtons().Count(), 0);
    EXPECT_EQ(s->MyWrapper("ST2"), nullptr);

    // Made current again first, so that the removal also has to clear the pane's current screen.
    manager->ShowVisualization("AT1");
    // The screen's own key removes the screen itself, from the pane and from the manager.
    manager->RemoveControl("AT1", s);
    EXPECT_EQ(pane->Visualization(), nullptr);
    EXPECT_EQ(pane->Controls().find("AT1"), nullptr);
    EXPECT_FALSE(manager->Visualizations().Exists("AT1"));
    EXPECT_TRUE(manager->Visualizations().Exists("AT8"));
}

} // namespace
} // namespace ScreenForge
