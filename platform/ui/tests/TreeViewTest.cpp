// The tree view: nodes placed by relative, walked by Child and Next, found by key, removed with
// their subtree; the image list their images must come from; the tree text.
#include "ui/TreeView.h"

#include "ui/ControlTreeText.h"
#include "ui/Errors.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// The keys of a node's children by Child and Next.
std::string childKeys(const std::shared_ptr<Node>& node) {
    // next() returns null after the last sibling, which ends the loop. Each key is followed by a
    // space, so the expected strings end in one.
    std::string keys;
    for (auto child = node->child(); child; child = child->next())
        keys += child->key() + " ";
    return keys;
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto images = std::make_shared<ImageList>();
        images->Add("Root");
        images->Add("Command");
        // The image list has to be in place before the first node, because Root names an image and
        // a name that is not found makes Add fail.
        tree->setImageList(images);
        nodes.Add(nullptr, 0, "Root", "Device", "Root");
        nodes.Add("Root", NodeCollection::kChild, "ST1", "Sequence");
        nodes.Add("Root", NodeCollection::kChild, "AT2", "Main");
    }

    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<TreeView> tree = page->add<TreeView>("Explorer");
    // This refers to the tree's own collection, so it must be declared after tree and not be used
    // once the tree is gone.
    NodeCollection& nodes = *tree->Nodes();
};

TEST_F(TreeViewTest, RelationshipsPlaceNodesAmongTheirSiblings) {
    // The relative is a sibling in these four calls, not the parent. From ST1 AT2, kPrevious puts
    // FT3 just before AT2, and kNext puts PT4 right after ST1. kFirst and kLast go to the ends of
    // the whole row of siblings, wherever the relative stands.
    nodes.Add("AT2", NodeCollection::kPrevious, "FT3", "Frame");
    nodes.Add("ST1", NodeCollection::kNext, "PT4", "Value");
    nodes.Add("AT2", NodeCollection::kFirst, "LT5", "Label");
    nodes.Add("ST1", NodeCollection::kLast, "BT6", "Picture");
    EXPECT_EQ(childKeys(nodes.Item("Root")), "LT5 ST1 PT4 FT3 AT2 BT6 ");
    EXPECT_EQ(nodes.Item("AT2")->previous()->key(), "FT3");
    EXPECT_EQ(nodes.Item("BT6")->parent()->key(), "Root");
    EXPECT_EQ(nodes.Item("Root")->parent(), nullptr);
    EXPECT_EQ(nodes.Item("Root")->children(), 6);
    EXPECT_EQ(nodes.Count(), 7);
    EXPECT_EQ(errorOf([&] { nodes.Add("Root", 5, "X", "x"); }), com::err::InvalidPropertyValue);
}

TEST_F(TreeViewTest, KeysAreUniqueAndCaseSensitive) {
    // Unlike the keys of tabs and headings, node keys are compared with their case, so "st1" can
    // be added beside "ST1" below.
    EXPECT_EQ(errorOf([&] { nodes.Item("root"); }), err::ElementNotFound);
    EXPECT_EQ(errorOf([&] { nodes.Add("Root", NodeCollection::kChild, "ST1", "again"); }), err::KeyNotUnique);
    EXPECT_EQ(nodes.Count(), 3);
    nodes.Add("Root", NodeCollection::kChild, "st1", "lower case");

    auto node = nodes.Item("ST1");
    EXPECT_EQ(errorOf([&] { node->setKey("AT2"); }), err::KeyNotUnique);
    // A new key replaces the old one in the lookup: ST9 finds the same node and ST1 finds nothing.
    node->setKey("ST9");
    EXPECT_EQ(nodes.Item("ST9"), node);
    EXPECT_EQ(nodes.find("ST1"), nullptr);
    EXPECT_EQ(nodes.Count(), 4);
}

TEST_F(TreeViewTest, ImagesComeFromTheImageList) {
    // An unknown image makes the whole Add fail, and no node CT7 is left behind.
    EXPECT_EQ(errorOf([&] { nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)", "Frame"); }),
              err::ElementNotFound);
    EXPECT_EQ(nodes.find("CT7"), nullptr);
    // Image names are matched whatever their case. The node keeps the spelling it was given, and a
    // refused setImage does not change it.
    auto command = nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)", "command");
    EXPECT_EQ(errorOf([&] { command->setImage("Sequence"); }), err::ElementNotFound);
    EXPECT_EQ(command->image(), "command");
}

TEST_F(TreeViewTest, RemovingASubtreeHandsItsSelectionToTheParent) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    // Holding the pointer keeps the node alive after its removal, so its state can still be
    // checked.
    const auto command = nodes.Item("CT7");
    tree->setSelectedItem(command);
    nodes.Remove("ST1");
    // The selected node lay below the removed one, and its own parent went too. The selection
    // therefore passes to Root, the parent of the removed ST1.
    EXPECT_EQ(tree->selectedItem(), nodes.Item("Root"));
    EXPECT_EQ(nodes.find("CT7"), nullptr);
    EXPECT_EQ(nodes.Count(), 2);
    EXPECT_EQ(childKeys(nodes.Item("Root")), "AT2 ");
    // A removed node has no sibling any more, and the tree refuses to remove or select it again.
    EXPECT_EQ(command->next(), nullptr);
    EXPECT_EQ(errorOf([&] { nodes.Remove(command); }), err::ElementNotFound);
    EXPECT_EQ(errorOf([&] { tree->setSelectedItem(command); }), com::err::InvalidPropertyValue);
}

TEST_F(TreeViewTest, EnsureVisibleExpandsTheAncestors) {
    auto command = nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    EXPECT_TRUE(command->EnsureVisible());
    EXPECT_TRUE(nodes.Item("ST1")->expanded());
    EXPECT_TRUE(nodes.Item("Root")->expanded());
    // Only the nodes above are opened; the node itself stays as it was.
    EXPECT_FALSE(command->expanded());
}

// Root, ST1 with its command, AT2: the command shows only while ST1 is expanded.
TEST_F(TreeViewTest, LineScrollsMoveTheFirstShownNodeByOneShownNode) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    nodes.Item("Root")->setExpanded(true);
    // The tree is found through its window handle and scrolled from there, and the key of the
    // first shown node is returned.
    auto scroll = [&](Control::LineScroll direction) {
        Control::fromHandle(tree->hWnd())->scrollLine(direction);
        return tree->topNode()->key();
    };
    EXPECT_EQ(tree->topNode()->key(), "Root");
    // Scrolling stops at both ends: Up on Root and Down on AT2 change nothing.
    EXPECT_EQ(scroll(Control::LineScroll::Up), "Root");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "ST1");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "AT2");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "AT2");
    // Expanding ST1 puts CT7 between ST1 and AT2. AT2 stays the first shown node, so one step up
    // now reaches CT7.
    nodes.Item("ST1")->setExpanded(true);
    EXPECT_EQ(scroll(Control::LineScroll::Up), "CT7");
    EXPECT_EQ(scroll(Control::LineScroll::Right), "CT7");
    // CT7 is the first shown node and goes with its parent, so the view falls back to Root.
    nodes.Remove("ST1");
    EXPECT_EQ(tree->topNode()->key(), "Root");

    const int32_t handle = tree->hWnd();
    // The page and the test both hold the tree. Both have to let go before its handle finds
    // nothing, and nodes must not be used after that.
    page->Controls().Remove("Explorer");
    tree.reset();
    EXPECT_EQ(Control::fromHandle(handle), nullptr);
}

TEST_F(TreeViewTest, TheTreeTextShowsOneIndentedLineANode) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)")->setForeColor(kColorGrayText);
    tree->setSelectedItem(nodes.Item("AT2"));
    // Nothing is expanded here, yet CT7 is listed: the text shows the nodes under collapsed
    // parents as well. Each level adds two spaces.
    EXPECT_EQ(ControlTreeText(*page), "UserControl 0x0\n  TreeView Explorer nodes=4 selected=\"AT2\"\n"
                                      "    Root \"Device\"\n      ST1 \"Sequence\"\n        CT7 \"48 (0)\" grey\n"
                                      "      AT2 \"Main\"\n");
}

// Lines of 240 twips from the first shown node down, whatever the x inside the tree; nothing
// below the last shown node or outside the tree.
TEST_F(TreeViewTest, HitTestFindsTheNodeOnTheShownLineUnderThePoint) {
    tree->Move(0, 0, 2000, 3000);
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    nodes.Item("Root")->setExpanded(true);
    auto keyAt = [&](float x, float y) {
        const auto node = tree->HitTest(x, y);
        return node ? node->key() : std::string("-");
    };
    EXPECT_EQ(tree->lineHeight(), 240);
    // Three lines are shown: Root from 0 to 239, ST1 from 240 and AT2 from 480 to 719. The left
    // and top edges belong to the tree, the right and bottom ones do not: x 1999 hits, 2000
    // misses.
    const std::vector<std::tuple<float, float, std::string>> cases = {
        {10, 0, "Root"}, {1999, 239, "Root"}, {0, 240, "ST1"}, {500, 719, "AT2"},
        {0, 720, "-"},   {-1, 0, "-"},        {2000, 0, "-"},  {0, 3000, "-"}};
    for (const auto& [x, y, key] : cases)
        EXPECT_EQ(keyAt(x, y), key) << x << "," << y;

    nodes.Item("ST1")->setExpanded(true);
    EXPECT_EQ(keyAt(0, 480), "CT7");
    // With ST1 on top, CT7 and AT2 follow, so the shown lines end at 720 again.
    tree->scrollLine(Control::LineScroll::Down);
    EXPECT_EQ(keyAt(0, 0), "ST1");
    EXPECT_EQ(keyAt(0, 720), "-");
}

// A drag from another window over the tree: the handlers find the node under the point and
// mark it; the mark goes with its node.
TEST_F(TreeViewTest, TheTreeTakesOleDropsAndHighlightsTheNodeUnderThem) {
    tree->Move(0, 0, 2000, 3000);
    nodes.Item("Root")->setExpanded(true);
    std::vector<std::string> seen;
    auto over = tree->OLEDragOver.connect([&](const std::shared_ptr<DataObject>& data, int32_t& effect, int16_t,
                                              int16_t, float x, float y, int16_t) {
        // Over empty space HitTest returns null, which clears the mark; the effect below is then
        // none and the drop is refused.
        tree->setDropHighlight(tree->HitTest(x, y));
        seen.push_back("over " + data->GetData().toString());
        effect = tree->dropHighlight() ? OleDropTarget::kDropEffectCopy : OleDropTarget::kDropEffectNone;
    });
    auto drop = tree->OLEDragDrop.connect(
        [&](const std::shared_ptr<DataObject>&, int32_t&, int16_t, int16_t, float x, float y) {
            // The node needs no null check here, because a drop is raised only when the drag
            // handler has accepted the point.
            seen.push_back("drop on " + tree->HitTest(x, y)->key());
        });
    EXPECT_FALSE(UserInput::oleDrop(*tree, "CL 1", 10, 250)); // drops are off
    tree->setOleDropMode(OleDropTarget::kOleDropManual);
    // 900 lies below the last shown line, which ends at 720. The drag event is raised, the drop
    // event is not.
    EXPECT_FALSE(UserInput::oleDrop(*tree, "CL 1", 10, 900));
    EXPECT_TRUE(UserInput::oleDrop(*tree, "CL 1", 10, 250));
    EXPECT_EQ(seen, (std::vector<std::string>{"over CL 1", "over CL 1", "drop on ST1"}));
    // The mark stays after the drop, and the tree text shows it.
    EXPECT_NE(ControlTreeText(*page).find("TreeView Explorer nodes=3 drop=\"ST1\"\n"), std::string::npos);

    nodes.Remove("ST1");
    EXPECT_EQ(tree->dropHighlight(), nullptr);
    auto other = std::make_shared<TreeView>();
    // This node has the key Root, which exists in the first tree too. It is refused because it
    // belongs to another tree.
    auto stranger = other->Nodes()->Add(nullptr, 0, "Root", "Other");
    EXPECT_EQ(errorOf([&] { tree->setDropHighlight(stranger); }), com::err::InvalidPropertyValue);
    tree->invokePut("DropHighlight", com::Variant(nodes.Item("AT2")));
    EXPECT_EQ(tree->dropHighlight(), nodes.Item("AT2"));
}

// Sideways by one character (105 twips) while the widest shown line is wider than the tree.
TEST_F(TreeViewTest, SidewaysScrollsStayWithinTheWidestShownLine) {
    tree->Move(0, 0, 2000, 3000);
    auto scroll = [&](Control::LineScroll direction) {
        tree->scrollLine(direction);
        return tree->horizontalScroll();
    };
    EXPECT_EQ(scroll(Control::LineScroll::Right), 0); // Root alone fits
    // Two indentations and the image of 285 each, 12 characters of 105: 2115 twips.
    nodes.Add("AT2", NodeCollection::kChild, "PT3", "A long field");
    EXPECT_EQ(scroll(Control::LineScroll::Right), 0); // not shown until expanded
    // EnsureVisible opens Root, and expanding AT2 then shows its child. Both are needed before the
    // long line counts.
    nodes.Item("AT2")->EnsureVisible();
    nodes.Item("AT2")->setExpanded(true);
    EXPECT_EQ(scroll(Control::LineScroll::Right), 105);
    // The limit is 2115 - 2000 = 115, so the second step adds only 10. Going left, 115 - 105
    // leaves 10, and the next step stops at 0.
    EXPECT_EQ(scroll(Control::LineScroll::Right), 115);
    EXPECT_EQ(scroll(Control::LineScroll::Right), 115);
    EXPECT_EQ(scroll(Control::LineScroll::Left), 10);
    EXPECT_EQ(scroll(Control::LineScroll::Left), 0);
}

} // namespace
} // namespace ui
