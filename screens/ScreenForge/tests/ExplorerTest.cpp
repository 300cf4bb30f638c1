// The explorer tree on a real layout pane and layout manager: keys, texts, the nesting rule as
// drag effects, drops, copies, moves and deletes of subtrees, always in step with the controls
// on the screens; and the layout manager's property rows and copies of a control's look.
#include "StandInDesigner.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/EventLog.h"
#include "os/Files.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ImageList.h"
#include "ui/ListItem.h"
#include "ui/ListItemCollection.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Registration.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using namespace testing_support;

using NodePtr = std::shared_ptr<ui::Node>;

// Joins the keys of the direct children with single spaces, in tree order, so one string
// comparison checks both membership and order. Deeper levels are left out: with FT2 holding FT3,
// the parent of FT2 yields just "FT2". A node without children yields an empty string.
std::string childKeys(const NodePtr& node) {
    std::string keys;
    for (const auto& child : node->childNodes())
        keys += (keys.empty() ? "" : " ") + child->key();
    return keys;
}

// GoogleTest builds a fresh fixture for each test, so key numbering starts at 1 every time. The
// tests spell out the keys they expect, and one counter serves all kinds. An extra add or NewKey
// call in the middle of a test therefore shifts every later key in it.
class ExplorerTest : public ::testing::Test {
protected:
    ExplorerTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        std::string texts;
        // Each resource text is made from its own id, so an expected string such as "T1128 FT6"
        // shows which id was looked up. Kinds with no text in this range show up as a space
        // followed by the key, as in " CT4".
        for (int id = 1112; id <= 1148; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        // The resource file is written before the Init calls below, so the texts are in place by
        // the time the layout or the explorer can ask for them.
        os::writeFile(testenv::folder().path() / "9.xml", "<Resources languageId=\"9\">" + texts + "</Resources>");
        designer->base = testenv::folder().path().string();
        pane = designer->add<Layout>("Layout");
        pane->Move(0, 0, 8000, 6000);
        tree = designer->add<ui::TreeView>("Explorer");
        auto images = std::make_shared<ui::ImageList>();
        // Nodes refer to these images by name, so a kind used in a test needs its image here. With
        // an empty list even the root cannot be made, which ARootThatCannotBeMadeIsLogged relies
        // on.
        for (const char* image : {"Root", "Sequence", "Slider", "Application", "Label", "CyclicOption", "Frame",
                                  "PictureBox", "Command", "TabStrip", "Parameter", "lt"})
            images->Add(image);
        tree->setImageList(images);
        // The layout manager is set up first because the explorer is handed it on the next line
        // and makes the controls of its nodes through it.
        layout->Init(pane);
        explorer->Init(tree, layout);
    }

    NodePtr node(const std::string& key) const { return tree->Nodes()->find(key); }
    // A new node of the kind as the last child of parentKey, named by its standard text.
    NodePtr add(ObjectType type, const std::string& parentKey, std::string name = {}, float X = 0, float Y = 0) {
        // The key is drawn before the node is made, so each call uses up one number. Without a
        // name the key itself is passed as the text, and NewNode turns that into the standard
        // text: "AT4" becomes "T1141 AT4". A given name such as "Hello" is kept as it is.
        const std::string key = explorer->NewKey(type);
        return explorer->NewNode(type, node(parentKey), ExplorerManager::kChild, key, name.empty() ? key : name, X, Y);
    }
    NodePtr addCommand(const std::string& sequenceKey, const std::string& text, const std::string& tag = {}) {
        const std::string key = explorer->NewKey(ObjectType::aCommand);
        auto command = explorer->NewNode(ObjectType::aCommand, node(sequenceKey), ExplorerManager::kChild, key, text, 0, 0);
        // The parameters go onto the tree node after it is made. They stay apart from the
        // command's text, which is what the sequence's button collects in its own tag.
        command->setTag(tag);
        return command;
    }
    std::shared_ptr<ScreenPlayer::Visualization> screen(const std::string& key) {
        return layout->Visualizations().Item(key);
    }
    // Flattens the property items to strings, which alternate between a row's name and its value.
    // The vector counts from 0 while the collection's Item counts from 1, so rows(key)[7] is the
    // same entry as Item(8). The conversion hides the value's type; a test that cares about it has
    // to read the items directly.
    std::vector<std::string> rows(const std::string& key) {
        std::vector<std::string> texts;
        const auto items = layout->ControlProperties(node(key));
        for (const auto& item : *items)
            texts.push_back(item.toString());
        return texts;
    }

    // Members are destroyed in reverse order of declaration, so the explorer goes first, while the
    // fixture still holds the layout manager, the tree, the pane and the designer. The explorer
    // empties the tree and the screens when it is released, so it should stay the last member.
    std::shared_ptr<StandInDesigner> designer = std::make_shared<StandInDesigner>();
    std::shared_ptr<Layout> pane;
    std::shared_ptr<ui::TreeView> tree;
    std::shared_ptr<LayoutManager> layout = std::make_shared<LayoutManager>();
    std::shared_ptr<ExplorerManager> explorer = std::make_shared<ExplorerManager>();
};

TEST_F(ExplorerTest, KeysCountOnForTheWholePageAndNewNodesTakeStandardTexts) {
    // The number is shared by all kinds and only the prefix differs: AT1, then 2 and 3 for the two
    // kinds without a prefix. The root node made next has the fixed key "Root" and uses no number,
    // so the first application is AT4.
    EXPECT_EQ(explorer->NewKey(ObjectType::anApplication), "AT1");
    EXPECT_EQ(explorer->NewKey(ObjectType::None), "2");
    EXPECT_EQ(explorer->NewKey(ObjectType::aRoot), "3");
    const auto root = explorer->NewRoot("26_1");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->image(), "Root");
    EXPECT_EQ(explorer->NewRoot(""), root) << "an empty name keeps the present root";
    const auto application = add(ObjectType::anApplication, "Root");
    EXPECT_EQ(application->key(), "AT4");
    EXPECT_EQ(application->text(), "T1141 AT4");
    EXPECT_EQ(screen("AT4")->Title(), "T1141 AT4");
    // Replacing the root clears nodes and screens but not the counter. The application made
    // afterwards is AT5, so a key from the old tree is not handed out again.
    explorer->NewRoot("x");
    EXPECT_EQ(layout->Visualizations().Count(), 0) << "a new root empties the tree and its screens";
    EXPECT_EQ(add(ObjectType::anApplication, "Root")->key(), "AT5") << "numbering goes on";
    EXPECT_EQ(add(ObjectType::aFrame, "AT5")->text(), "T1128 FT6");
    EXPECT_EQ(add(ObjectType::aParameter, "AT5")->text(), "T1121 PT7");
    const auto sequence = add(ObjectType::aSequence, "AT5");
    EXPECT_EQ(sequence->text(), "T1117 ST8");
    // Asking for a standard text draws no key. The number in "CT4" is just the argument, and the
    // result begins with a space because commands have no text of their own.
    EXPECT_EQ(explorer->StandardNodeText(ObjectType::aCommand, "CT4"), " CT4");
    const auto named = add(ObjectType::aLabel, "AT5", "Hello");
    EXPECT_EQ(named->text(), "Hello");
    EXPECT_EQ(named->image(), "Label");

    // Keys do not run out: past the largest 16-bit number the counter goes on.
    std::string last;
    // The label above took LT9, so this loop starts at FT10 and needs 32758 rounds to reach
    // FT32767. The limit of 40000 only makes the loop end if that key never comes.
    for (int made = 0; made < 40000 && last != "FT32767"; ++made)
        last = explorer->NewKey(ObjectType::aFrame);
    EXPECT_EQ(last, "FT32767");
    EXPECT_EQ(explorer->NewKey(ObjectType::aFrame), "FT32768");
    EXPECT_EQ(explorer->NewKey(ObjectType::aLabel), "LT32769");
    // A key given by hand is passed over.
    explorer->NewNode(ObjectType::aLabel, node("AT5"), ExplorerManager::kChild, "LT32770", "Hand", 0, 0);
    // The counter stood at 32769, so the next number would be 32770. That key is already in the
    // tree, so NewKey moves on to 32771.
    EXPECT_EQ(explorer->NewKey(ObjectType::aLabel), "LT32771");
}

TEST_F(ExplorerTest, CheckBoxesAndSlidersGetTheirControls) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root");
    add(ObjectType::aFrame, "AT1");
    const auto check = add(ObjectType::aCyclicOption, "FT2");
    const auto slider = add(ObjectType::aSlider, "AT1");
    EXPECT_EQ(check->text(), " OT3");
    // The check box must sit in the control of its parent node, the frame FT2, and not directly on
    // the screen.
    EXPECT_EQ(layout->CheckBoxes().Item("OT3")->container(), layout->Frames().Item("FT2"));
    EXPECT_EQ(layout->CheckBoxes().Item("OT3")->toolTipText(), " OT3");
    EXPECT_EQ(layout->Sliders().Item("IT4")->toolTipText(), " IT4");
    // The screen's wrapper and the layout manager's collection must hold the same slider object.
    // Both sides are compared as base class pointers.
    EXPECT_EQ(std::shared_ptr<ui::Control>(screen("AT1")->MyWrapper("IT4")->Slider()), layout->Sliders().Item("IT4"));
    explorer->DeleteNode(slider);
    EXPECT_EQ(layout->Sliders().Count(), 0);
}

// The drag matrix: each row's effect without and with Ctrl.
TEST_F(ExplorerTest, DragEffectsFollowTheNestingRule) {
    // The keys in the trailing comments follow from the order of the calls, and the table below
    // depends on them. Commands draw from the same counter as controls.
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root"); // AT1, plain
    add(ObjectType::aFrame, "AT1");         // FT2
    add(ObjectType::aFrame, "FT2");         // FT3
    add(ObjectType::aLabel, "FT3");         // LT4
    add(ObjectType::aParameter, "AT1");     // PT5
    add(ObjectType::aSequence, "AT1");      // ST6
    addCommand("ST6", "48 (0)");            // CT7
    addCommand("ST6", "3 (0)");             // CT8
    add(ObjectType::aSequence, "AT1");      // ST9
    addCommand("ST9", "1 (0)");             // CT10
    add(ObjectType::anApplication, "Root"); // AT11, tabbed
    // The strip goes onto an application that is still empty. If AT11 already held controls, the
    // first tab would take them in as copies with new keys, and all later numbers would shift.
    add(ObjectType::aTabStrip, "AT11");     // ET12
    add(ObjectType::aFrame, "ET12");        // FT13
    add(ObjectType::anApplication, "Root"); // AT14, tabbed
    add(ObjectType::aTabStrip, "AT14");     // ET15
    add(ObjectType::aPictureBox, "AT1");    // BT16
    add(ObjectType::aCyclicOption, "AT1");  // OT17
    add(ObjectType::aSlider, "AT1");        // IT18
    // Confirms that the setup produced the expected keys before the table uses them. A shifted key
    // would otherwise fail many rows with misleading messages.
    ASSERT_EQ(childKeys(node("AT1")), "FT2 PT5 ST6 ST9 BT16 OT17 IT18");

    struct Row {
        const char* dragged;
        const char* over;
        // The effects are 0 for no drop, 1 for a copy and 2 for a move. The column plain is the
        // effect without a key held down, ctrl the one with Ctrl.
        int32_t plain;
        int32_t ctrl;
    };
    // Three patterns are easy to miss. An application with tabs refuses controls itself, so LT4
    // may go to ET12 but not to AT11. Over its current parent a node can only be copied, since a
    // move would change nothing. A command over a sibling in its own sequence can only be moved,
    // as with CT7 over CT8, while CT10 from another sequence may be moved or copied.
    const Row table[] = {
        // controls
        {"LT4", "Root", 0, 0}, {"LT4", "AT1", 2, 1}, {"LT4", "AT11", 0, 0}, {"LT4", "ET12", 2, 1},
        {"LT4", "FT13", 2, 1}, {"LT4", "ST6", 0, 0}, {"LT4", "CT7", 0, 0},  {"LT4", "PT5", 0, 0},
        {"FT3", "ET12", 2, 1}, {"PT5", "ET12", 2, 1}, {"ST9", "FT13", 2, 1}, {"BT16", "ET12", 2, 1},
        {"OT17", "ET12", 2, 1}, {"IT18", "FT2", 2, 1}, {"IT18", "AT11", 0, 0}, {"LT4", "OT17", 0, 0},
        // tabs
        {"ET12", "Root", 0, 0}, {"ET12", "AT1", 2, 1}, {"ET12", "AT14", 2, 1}, {"ET12", "ET15", 0, 0},
        {"ET12", "FT2", 0, 0}, {"ET12", "ST6", 0, 0}, {"ET12", "CT7", 0, 0}, {"ET12", "PT5", 0, 0},
        // commands of the tree
        {"CT10", "Root", 0, 0}, {"CT10", "AT1", 0, 0}, {"CT10", "AT11", 0, 0}, {"CT10", "ET12", 0, 0},
        {"CT10", "FT2", 0, 0}, {"CT10", "ST6", 2, 1}, {"CT10", "CT7", 2, 1}, {"CT7", "CT8", 2, 0},
        {"CT10", "PT5", 0, 0},
        // the current parent, the node itself, below the node
        {"PT5", "AT1", 0, 1}, {"CT7", "ST6", 0, 1}, {"ET12", "AT11", 0, 1}, {"PT5", "PT5", 0, 0},
        {"FT2", "FT3", 0, 0}, {"FT2", "LT4", 0, 0},
    };
    // Asking for an effect must leave the tree unchanged, because all rows share one tree and its
    // keys.
    for (const auto& row : table) {
        EXPECT_EQ(explorer->TreeNodeDragOverEffect(row.dragged, node(row.over), 0), row.plain)
            << row.dragged << " over " << row.over;
        EXPECT_EQ(explorer->TreeNodeDragOverEffect(row.dragged, node(row.over), ExplorerManager::kShiftCtrl), row.ctrl)
            << row.dragged << " over " << row.over << " with Ctrl";
    }
    // With no node under the pointer there is nothing to drop on, so the effect is 0.
    EXPECT_EQ(explorer->TreeNodeDragOverEffect("LT4", nullptr, 2), 0);

    // An item of the command list has no place in the tree to move from, so the effect is a copy
    // or nothing. Only a sequence or one of its commands accepts it.
    for (const auto& [over, effect] : std::vector<std::pair<std::string, int32_t>>{
             {"ST6", 1}, {"CT7", 1}, {"FT2", 0}, {"AT1", 0}, {"PT5", 0}})
        EXPECT_EQ(explorer->ListItemDragOverEffect("CL 1", node(over)), effect) << over;
    EXPECT_EQ(explorer->ListItemDragOverEffect("CL 1", nullptr), 0);
    // The root and the applications cannot be picked up at all, whatever the target.
    EXPECT_FALSE(explorer->AllowsDragDrop(node("AT1")));
    EXPECT_FALSE(explorer->AllowsDragDrop(node("Root")));
    EXPECT_TRUE(explorer->AllowsDragDrop(node("CT7")));

    // A frame dropped into its own sub-frame anyway changes nothing.
    const auto count = tree->Nodes()->Count();
    // The drop has to apply the nesting rule itself and not rely on the effect having been asked
    // for first. A move makes new nodes at the target and then deletes the source, which here
    // would take the target with it.
    explorer->DragDropWithinTree("FT2", node("FT3"), ExplorerManager::kShiftCtrl);
    explorer->DragDropWithinTree("FT2", node("FT3"), 0);
    EXPECT_EQ(tree->Nodes()->Count(), count);
    EXPECT_EQ(childKeys(node("FT2")), "FT3");
}

TEST_F(ExplorerTest, TheFirstTabTakesInTheApplicationsControlsAndTheLastGivesThemBack) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root");
    add(ObjectType::aFrame, "AT1", {}, 300, 400);
    add(ObjectType::aParameter, "AT1");
    add(ObjectType::aTabStrip, "AT1");
    // The strip took ET4 as its key, and then the application's controls were made again below it
    // in their old order: FT2 became FT5 and PT3 became PT6.
    EXPECT_EQ(childKeys(node("AT1")), "ET4");
    EXPECT_EQ(childKeys(node("ET4")), "FT5 PT6");
    EXPECT_EQ(node("FT5")->text(), "T1128 FT2") << "a copy keeps the text";
    EXPECT_FALSE(layout->Frames().Exists("FT2"));
    EXPECT_FALSE(layout->TextBoxes().Exists("PT3"));
    // The old controls must also leave the screen's own wrappers, not just the layout manager's
    // collections. Otherwise the screen would still know controls that have no node.
    EXPECT_EQ(screen("AT1")->MyWrapper("FT2"), nullptr);
    EXPECT_EQ(screen("AT1")->MyWrapper("PT3"), nullptr);
    EXPECT_EQ(layout->Frames().Item("FT5")->container(),
              screen("AT1")->MyWrapper("ET4")->FrameForTab("ET4"));

    // ET4 is the only tab, so its content is copied back onto the application before the strip
    // goes. The copies get new keys again, FT7 and PT8.
    explorer->DeleteNode(node("ET4"));
    EXPECT_EQ(childKeys(node("AT1")), "FT7 PT8");
    EXPECT_EQ(layout->TabStrips().Count(), 0);
    EXPECT_EQ(layout->Frames().Count(), 1);
    EXPECT_EQ(layout->TextBoxes().Count(), 1);
    EXPECT_EQ(layout->Frames().Item("FT7")->container(), screen("AT1")->containerFrame());
    // Positions are floating point values, so they are rounded before comparing. The frame has
    // been copied twice by now and still stands at 300, 400.
    EXPECT_EQ(std::lround(layout->Frames().Item("FT7")->left()), 300) << "back where it stood";
    EXPECT_EQ(std::lround(layout->Frames().Item("FT7")->top()), 400);

    add(ObjectType::aTabStrip, "AT1"); // ET9 takes FT10, PT11
    add(ObjectType::aTabStrip, "AT1"); // ET12
    add(ObjectType::aLabel, "ET12");   // LT13
    // The second tab takes nothing in, because the controls already sit in ET9 and none are left
    // directly on the application.
    ASSERT_EQ(childKeys(node("AT1")), "ET9 ET12");
    // Another tab remains, so the content of ET12 is deleted with it. Only the last tab gives its
    // controls back.
    explorer->DeleteNode(node("ET12"));
    EXPECT_EQ(childKeys(node("AT1")), "ET9");
    EXPECT_EQ(childKeys(node("ET9")), "FT10 PT11");
    EXPECT_EQ(layout->Labels().Count(), 0);
    EXPECT_EQ(screen("AT1")->MyWrapper("LT13"), nullptr);
    EXPECT_EQ(layout->Frames().Count(), 1);
}

TEST_F(ExplorerTest, CommandsMoveWithinTheirSequenceAndCopiesKeepTheirParameters) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root"); // AT1
    add(ObjectType::aFrame, "AT1");         // FT2
    add(ObjectType::aSequence, "AT1");      // ST3
    addCommand("ST3", "48 (0)");            // CT4
    addCommand("ST3", "3 (0)");             // CT5
    addCommand("ST3", "1 (0)");             // CT6
    // The button's tag is the texts of the sequence's commands in tree order, joined without a
    // separator.
    EXPECT_EQ(layout->CommandButtons().Item("ST3")->tag(), "48 (0)3 (0)1 (0)");

    EXPECT_EQ(explorer->TreeNodeDragOverEffect("CT5", node("CT6"), 0), 2);
    EXPECT_EQ(explorer->TreeNodeDragOverEffect("CT5", node("CT6"), 2), 0);
    // Dropping on a command inserts before it. The move makes a new node, CT7, and deletes CT5, so
    // callers must not hold on to the old key.
    explorer->DragDropWithinTree("CT5", node("CT6"), 0);
    EXPECT_EQ(childKeys(node("ST3")), "CT4 CT7 CT6");
    EXPECT_EQ(node("CT7")->text(), "3 (0)");

    add(ObjectType::aSequence, "AT1");     // ST8
    addCommand("ST8", "100 (0)", ",P1,5"); // CT9
    // The whole subtree is copied with new keys, the parent before its children: ST8 becomes ST10
    // and CT9 becomes CT11.
    explorer->DragDropWithinTree("ST8", node("FT2"), ExplorerManager::kShiftCtrl);
    EXPECT_EQ(childKeys(node("FT2")), "ST10");
    EXPECT_EQ(childKeys(node("ST10")), "CT11");
    EXPECT_EQ(node("CT11")->tag(), ",P1,5");
    // Only the command's text reaches the button's tag. The parameters ",P1,5" stay on the node.
    EXPECT_EQ(layout->CommandButtons().Item("ST10")->tag(), "100 (0)");
    EXPECT_EQ(layout->CommandButtons().Item("ST10")->container(), layout->Frames().Item("FT2"));
    EXPECT_TRUE(layout->CommandButtons().Exists("ST8")) << "a copy leaves its source";


    // A command of the device's list dropped on a command lands before it, on a sequence last.
    ui::ListView functions;
    const auto item = functions.ListItems()->Add(0, "CL 3", "Write tag");
    EXPECT_EQ(explorer->ListItemDragOverEffect(item->key(), node("CT6")), 1);
    explorer->DragDropFromListToTree(item, node("CT6"));
    explorer->DragDropFromListToTree(item, node("ST3"));
    EXPECT_EQ(childKeys(node("ST3")), "CT4 CT7 CT12 CT6 CT13");
    EXPECT_EQ(node("CT12")->text(), "Write tag");
    // Each drop from the list makes the designer click the new command. The comparison covers
    // every recorded call, so it also shows that the moves and copies within the tree before this
    // recorded none.
    EXPECT_EQ(designer->calls, (std::vector<std::string>{"ClickControl CT12", "ClickControl CT13"}));
    // The four leading texts have 6, 5, 9 and 5 characters, which makes 25. The cut leaves out
    // what CT13 adds at the end.
    EXPECT_EQ(layout->CommandButtons().Item("ST3")->tag().substr(0, 25), "48 (0)3 (0)Write tag1 (0)") << "rebuilt in tree order";

    // A move carries the parameters as well.
    explorer->DragDropWithinTree("ST8", node("FT2"), 0);
    // After CT13 the next numbers are 14 and 15, so the moved sequence is ST14 and its command
    // CT15. It lands after ST10, as the last child of the frame.
    EXPECT_EQ(childKeys(node("FT2")), "ST10 ST14");
    EXPECT_EQ(node("CT15")->tag(), ",P1,5");
    EXPECT_FALSE(layout->CommandButtons().Exists("ST8"));
}

TEST_F(ExplorerTest, FollowingAScreenMoveKeepsEveryKeyOfTheSubtree) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root"); // AT1
    add(ObjectType::aFrame, "AT1");         // FT2
    add(ObjectType::aFrame, "FT2");         // FT3
    add(ObjectType::aParameter, "FT3");     // PT4
    add(ObjectType::aSequence, "FT3");      // ST5
    addCommand("ST5", "48 (0)", ",P1,5");   // CT6
    add(ObjectType::aFrame, "AT1");         // FT7
    add(ObjectType::aParameter, "AT1");     // PT8
    // The number of controls before the move, for the check that moving nodes alone neither makes
    // nor removes one.
    const auto controls = layout->Frames().Count() + layout->TextBoxes().Count();

    // Here the control has already changed its place on the screen and only the tree has to
    // follow. The nodes must therefore keep their keys, since these tie them to the existing
    // controls. DragDropWithinTree, in contrast, makes new controls and new keys.
    const auto moved = explorer->NodeMoveWithoutControl("FT2", "FT7");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->key(), "FT2");
    EXPECT_EQ(moved->parent(), node("FT7"));
    EXPECT_EQ(childKeys(node("FT2")), "FT3");
    EXPECT_EQ(childKeys(node("FT3")), "PT4 ST5");
    EXPECT_EQ(childKeys(node("ST5")), "CT6");
    EXPECT_EQ(node("CT6")->tag(), ",P1,5");
    EXPECT_EQ(node("CT6")->image(), "Command");
    EXPECT_EQ(node("PT4")->text(), "T1121 PT4");
    // The nine nodes are the root and the eight made above, so the old subtree is gone and no node
    // is doubled.
    EXPECT_EQ(tree->Nodes()->Count(), 9) << "no node left behind";
    EXPECT_EQ(layout->Frames().Count() + layout->TextBoxes().Count(), controls) << "no control made or removed";

    // PT8 cannot hold other controls, so its parent AT1 becomes the target and FT3 moves there
    // from FT2.
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT3", "PT8")->parent(), node("AT1")) << "a control names its parent";
    const auto before = childKeys(node("AT1"));
    // A move that cannot be done, or that would change nothing, returns the node where it stands:
    // for an unknown target, the node itself, its present parent or a node below it. Only an
    // unknown source gives null. The children of AT1 are compared afterwards to show that nothing
    // moved.
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT3", "FT99"), node("FT3"));
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT98", "FT7"), nullptr);
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT3", "FT3"), node("FT3"));
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT3", "AT1"), node("FT3"));
    EXPECT_EQ(explorer->NodeMoveWithoutControl("FT7", "FT2"), node("FT7")) << "not under its own child";
    EXPECT_EQ(childKeys(node("AT1")), before);
}

TEST_F(ExplorerTest, DeletingTheRootOrReleasingTakesEveryScreen) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root");
    add(ObjectType::aParameter, "AT1");
    add(ObjectType::anApplication, "Root");
    add(ObjectType::aTabStrip, "AT3");
    add(ObjectType::aLabel, "ET4");
    add(ObjectType::aSequence, "ET4");
    addCommand("ST6", "1 (0)");
    // Deleting the root has to clear a plain screen and a tabbed one, including the controls
    // inside the tab.
    explorer->DeleteNode(node("Root"));
    EXPECT_EQ(tree->Nodes()->Count(), 0);
    EXPECT_EQ(layout->Visualizations().Count(), 0);
    EXPECT_EQ(pane->Controls().find("AT1"), nullptr);
    EXPECT_EQ(layout->TextBoxes().Count() + layout->Labels().Count() + layout->CommandButtons().Count(), 0);
    EXPECT_EQ(explorer->MnuPopupAddNode(ObjectType::aFrame), nullptr) << "nothing selected";

    explorer->NewRoot("26_1");
    // The last tab's content went back onto AT3 before AT3 went: LT8, ST9, CT10.
    add(ObjectType::anApplication, "Root");
    // The popup adds below the selected node, so the selection is set first. The new frame gets
    // its key and standard text without the caller giving either.
    tree->setSelectedItem(node("AT11"));
    const auto frame = explorer->MnuPopupAddNode(ObjectType::aFrame);
    EXPECT_EQ(frame->key(), "FT12");
    EXPECT_EQ(frame->text(), "T1128 FT12");
    EXPECT_EQ(frame->parent(), node("AT11"));
    // Drops the explorer while the fixture still holds the tree and the layout manager, so both
    // can be checked for leftovers afterwards.
    explorer.reset();
    EXPECT_EQ(tree->Nodes()->Count(), 0);
    EXPECT_EQ(layout->Visualizations().Count(), 0);
    EXPECT_EQ(layout->Frames().Count(), 0);
}

TEST_F(ExplorerTest, ARootThatCannotBeMadeIsLogged) {
    // Takes the root's image away to make NewRoot fail. The failure must come back as null with an
    // entry in the event log, not as an exception.
    tree->setImageList(std::make_shared<ui::ImageList>());
    EXPECT_EQ(explorer->NewRoot("26_1"), nullptr);
    EXPECT_NE(os::readFile(os::EventLog::file()).find("ExplorerManager NewRoot FAILED: "), std::string::npos);
}

TEST_F(ExplorerTest, PropertyRowsOfEachKind) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root"); // AT1
    add(ObjectType::aParameter, "AT1");     // PT2
    add(ObjectType::aFrame, "AT1");         // FT3
    add(ObjectType::aLabel, "AT1");         // LT4
    add(ObjectType::aSlider, "AT1");        // IT5
    add(ObjectType::anApplication, "Root"); // AT6
    add(ObjectType::aTabStrip, "AT6");      // ET7
    add(ObjectType::aTabStrip, "AT6");      // ET8
    layout->ShowVisualization("AT1");

    // The first pair is the kind in parentheses with an empty value. Each further pair is a
    // property's name and its current value.
    EXPECT_EQ(rows("AT1"), (std::vector<std::string>{"(T1141)", "", "T1137", "T1141 AT1", "T1142", "Planning Engineer",
                                                     "T1143", "", "Operating Mode", "online"}));
    EXPECT_EQ(rows("PT2"), (std::vector<std::string>{"(T1121)", "", "T1137", "T1121 PT2", "T1138", "", "T1119", "T1119",
                                                     "T1123", "T1123"}));
    // The value of this row is the label's text without its last character, which is taken to be
    // the colon. "X" has one character, so nothing is left.
    screen("AT1")->MyWrapper("PT2")->Label()->setText("X");
    EXPECT_EQ(rows("PT2")[7], "") << "a one-letter label is just the colon";
    // A border style of 0 is reported as "False" in the T1139 row.
    std::dynamic_pointer_cast<ui::Frame>(layout->Frames().Item("FT3"))->setBorderStyle(0);
    EXPECT_EQ(rows("FT3"), (std::vector<std::string>{"(T1128)", "", "T1137", "T1128 FT3", "T1139", "False"}));
    EXPECT_EQ(rows("LT4"), (std::vector<std::string>{"(T1125)", "", "T1137", "T1119 LT4"}));
    // Read from the collection and not through rows, because the types matter here: the values 10
    // and 1 must not be stored as strings.
    const auto slider = layout->ControlProperties(node("IT5"));
    ASSERT_EQ(slider->Count(), 10);
    EXPECT_EQ(slider->Item(1).toString(), "(Slider)");
    EXPECT_EQ(slider->Item(8).toString(), "10");
    EXPECT_NE(slider->Item(8).type(), com::VarType::String);
    EXPECT_EQ(slider->Item(10).toString(), "1");
    EXPECT_NE(slider->Item(10).type(), com::VarType::String);
    EXPECT_EQ(rows("ET8"), (std::vector<std::string>{"(T1127)", "", "T1137", "T1127 ET8", "T1144", "2"}));
    EXPECT_EQ(layout->ControlProperties(node("Root"))->Count(), 0);

    // A control that is gone leaves its rows out, nothing raises.
    layout->Labels().Remove("LT4");
    // Only the control was removed and the node LT4 is still in the tree. The kind comes from the
    // node, so the heading pair remains, while the text row, which needs the control, is dropped.
    EXPECT_EQ(rows("LT4"), (std::vector<std::string>{"(T1125)", ""}));
}

TEST_F(ExplorerTest, ACopyIsKeptInsideItsFrame) {
    explorer->NewRoot("26_1");
    add(ObjectType::anApplication, "Root");                                                     // AT1
    add(ObjectType::aFrame, "AT1");                                                             // FT2
    add(ObjectType::aFrame, "AT1", {}, 3000, 0);                                                // FT3
    add(ObjectType::aLabel, "FT2", "high", 10, 100);                                            // LT4
    add(ObjectType::aLabel, "FT2", "right", 1500, 10);                                          // LT5
    // Puts the label above the upper edge of its frame, so the copy cannot simply take over this
    // position.
    layout->Labels().Item("LT4")->setTop(-200);
    layout->Frames().Item("FT3")->setHeight(2000);
    const float frameWidth = layout->Frames().Item("FT3")->width();

    explorer->DragDropWithinTree("LT4", node("FT3"), ExplorerManager::kShiftCtrl);
    explorer->DragDropWithinTree("LT5", node("FT3"), ExplorerManager::kShiftCtrl);
    const auto& copies = node("FT3")->childNodes();
    ASSERT_EQ(copies.size(), 2u);
    const auto high = layout->Labels().Item(copies[0]->key());
    const auto right = layout->Labels().Item(copies[1]->key());
    EXPECT_EQ(std::lround(high->left()), 10) << "beside frames keep the place in the frame";
    // The copy does not keep the top of -200 but is set to 180, inside the frame. Its left of 10
    // was already inside and stays.
    EXPECT_EQ(std::lround(high->top()), 180);
    // At a left of 1500 the label would reach past the frame's right edge. The copy is shifted
    // left until both edges meet, so its left is the frame's width less its own, and its top of 10
    // is untouched.
    EXPECT_EQ(std::lround(right->left() + right->width()), std::lround(frameWidth));
    EXPECT_EQ(std::lround(right->top()), 10);
    EXPECT_EQ(right->container(), layout->Frames().Item("FT3"));
}

} // namespace
} // namespace ScreenForge
