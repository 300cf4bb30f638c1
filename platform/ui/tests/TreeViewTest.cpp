// The tree view: nodes placed by relative, walked by Child and Next, found by key, removed with
// their subtree; the image list their images must come from; the tree text.
#include "ui/TreeView.h"

#include "ui/ControlTreeText.h"
#include "ui/Errors.h"
#include "ui/UserControl.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ui {
namespace {

using testing::errorOf;

// The keys of a node's children by Child and Next.
std::string childKeys(const std::shared_ptr<Node>& node) {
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
        tree->setImageList(images);
        nodes.Add(nullptr, 0, "Root", "Device", "Root");
        nodes.Add("Root", NodeCollection::kChild, "ST1", "Sequence");
        nodes.Add("Root", NodeCollection::kChild, "AT2", "Main");
    }

    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<TreeView> tree = page->add<TreeView>("Explorer");
    NodeCollection& nodes = *tree->Nodes();
};

TEST_F(TreeViewTest, RelationshipsPlaceNodesAmongTheirSiblings) {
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
    EXPECT_EQ(errorOf([&] { nodes.Item("root"); }), err::ElementNotFound);
    EXPECT_EQ(errorOf([&] { nodes.Add("Root", NodeCollection::kChild, "ST1", "again"); }), err::KeyNotUnique);
    EXPECT_EQ(nodes.Count(), 3);
    nodes.Add("Root", NodeCollection::kChild, "st1", "lower case");

    auto node = nodes.Item("ST1");
    EXPECT_EQ(errorOf([&] { node->setKey("AT2"); }), err::KeyNotUnique);
    node->setKey("ST9");
    EXPECT_EQ(nodes.Item("ST9"), node);
    EXPECT_EQ(nodes.find("ST1"), nullptr);
    EXPECT_EQ(nodes.Count(), 4);
}

TEST_F(TreeViewTest, ImagesComeFromTheImageList) {
    EXPECT_EQ(errorOf([&] { nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)", "Frame"); }),
              err::ElementNotFound);
    EXPECT_EQ(nodes.find("CT7"), nullptr);
    auto command = nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)", "command");
    EXPECT_EQ(errorOf([&] { command->setImage("Sequence"); }), err::ElementNotFound);
    EXPECT_EQ(command->image(), "command");
}

TEST_F(TreeViewTest, RemovingASubtreeHandsItsSelectionToTheParent) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    const auto command = nodes.Item("CT7");
    tree->setSelectedItem(command);
    nodes.Remove("ST1");
    EXPECT_EQ(tree->selectedItem(), nodes.Item("Root"));
    EXPECT_EQ(nodes.find("CT7"), nullptr);
    EXPECT_EQ(nodes.Count(), 2);
    EXPECT_EQ(childKeys(nodes.Item("Root")), "AT2 ");
    EXPECT_EQ(command->next(), nullptr);
    EXPECT_EQ(errorOf([&] { nodes.Remove(command); }), err::ElementNotFound);
    EXPECT_EQ(errorOf([&] { tree->setSelectedItem(command); }), com::err::InvalidPropertyValue);
}

TEST_F(TreeViewTest, EnsureVisibleExpandsTheAncestors) {
    auto command = nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    EXPECT_TRUE(command->EnsureVisible());
    EXPECT_TRUE(nodes.Item("ST1")->expanded());
    EXPECT_TRUE(nodes.Item("Root")->expanded());
    EXPECT_FALSE(command->expanded());
}

// Root, ST1 with its command, AT2: the command shows only while ST1 is expanded.
TEST_F(TreeViewTest, LineScrollsMoveTheFirstShownNodeByOneShownNode) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)");
    nodes.Item("Root")->setExpanded(true);
    auto scroll = [&](Control::LineScroll direction) {
        Control::fromHandle(tree->hWnd())->scrollLine(direction);
        return tree->topNode()->key();
    };
    EXPECT_EQ(tree->topNode()->key(), "Root");
    EXPECT_EQ(scroll(Control::LineScroll::Up), "Root");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "ST1");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "AT2");
    EXPECT_EQ(scroll(Control::LineScroll::Down), "AT2");
    nodes.Item("ST1")->setExpanded(true);
    EXPECT_EQ(scroll(Control::LineScroll::Up), "CT7");
    EXPECT_EQ(scroll(Control::LineScroll::Right), "CT7");
    nodes.Remove("ST1");
    EXPECT_EQ(tree->topNode()->key(), "Root");

    const int32_t handle = tree->hWnd();
    page->Controls().Remove("Explorer");
    tree.reset();
    EXPECT_EQ(Control::fromHandle(handle), nullptr);
}

TEST_F(TreeViewTest, TheTreeTextShowsOneIndentedLineANode) {
    nodes.Add("ST1", NodeCollection::kChild, "CT7", "48 (0)")->setForeColor(kColorGrayText);
    tree->setSelectedItem(nodes.Item("AT2"));
    EXPECT_EQ(ControlTreeText(*page), "UserControl 0x0\n  TreeView Explorer nodes=4 selected=\"AT2\"\n"
                                      "    Root \"Device\"\n      ST1 \"Sequence\"\n        CT7 \"48 (0)\" grey\n"
                                      "      AT2 \"Main\"\n");
}

} // namespace
} // namespace ui
