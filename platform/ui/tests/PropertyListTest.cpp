// What a property list with in-place editors needs of the controls: the places of a list's rows
// and its horizontal scroll, a heading key changed later, the tab order, a tree's label edit and
// the left edge of a sizing border.
#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/Errors.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// Every expected figure follows from the rows' fixed height and the Move below, so a change to
// either means working the numbers out again.
TEST(PropertyListTest, RowsLieBelowTheHeadingAndTheListScrollsWithinItsColumns) {
    auto page = std::make_shared<UserControl>();
    auto list = page->add<ListView>("Properties");
    list->setView(ListView::kReportView);
    list->Move(100, 200, 3000, 2000);
    list->ColumnHeaders()->Add(0, "", "Caption", 1200);
    list->ColumnHeaders()->Add(0, "", "", 2400);
    for (const char* caption : {"Name", "Variable", "Label"})
        list->ListItems()->Add(0, "", caption);

    // 255 twips a row at the default font, below a heading as high.
    EXPECT_EQ(list->itemHeight(), 255);
    // With nothing scrolled, row n starts at n times 255, since the heading takes the first 255:
    // row 1 at 255, row 3 at 765.
    EXPECT_EQ(list->itemTop(*list->ListItems()->Item(1)), 255);
    EXPECT_EQ(list->itemTop(*list->ListItems()->Item(3)), 765);
    // A height of 780 holds the heading and two whole rows. Row 3 would end at 1020, so
    // EnsureVisible moves the rows up by one: row 3 now runs from 510 to 765, and row 1 gets top
    // 0, where the heading lies.
    list->setHeight(780);
    list->EnsureVisible(*list->ListItems()->Item(3));
    EXPECT_EQ(list->itemTop(*list->ListItems()->Item(3)), 510);
    EXPECT_EQ(list->itemTop(*list->ListItems()->Item(1)), 0);
    // An item that belongs to another list has no row here, so itemTop raises an error instead of
    // returning a position.
    const auto stranger = std::make_shared<ListView>()->ListItems()->Add(0, "", "x");
    EXPECT_EQ(errorOf([&] { list->itemTop(*stranger); }), com::err::InvalidPropertyValue);

    // Columns 3600 wide in a list 3000 wide scroll by at most 40 pixels.
    EXPECT_EQ(list->horizontalScrollPosition(), 0);
    // The 600 twips that stick out are 40 pixels at 15 twips each. The argument is a new position,
    // not a step: after 40, a call with -3 gives 0, where a step would give 37. A position outside
    // the range is clamped and the call still returns true.
    struct Case {
        int32_t pixels;
        int32_t kept;
    };
    for (const Case c : {Case{25, 25}, Case{100, 40}, Case{-3, 0}}) {
        SCOPED_TRACE(c.pixels);
        EXPECT_TRUE(list->scrollHorizontally(c.pixels));
        EXPECT_EQ(list->horizontalScrollPosition(), c.kept);
    }
    // A hidden list refuses the scroll and reports it by returning false.
    list->setVisible(false);
    EXPECT_FALSE(list->scrollHorizontally(10));
}

TEST(PropertyListTest, AHeadingTakesANewKeyThatNoOtherHeadingHas) {
    auto list = std::make_shared<ListView>();
    auto& headers = *list->ColumnHeaders();
    headers.Add(0, "Root", "(Screens)");
    headers.Add(0, "", "");
    // The lookup must follow the new key: A1 is found whatever its case, and the old key Root
    // finds nothing.
    headers.Item(1)->setKey("A1");
    EXPECT_EQ(headers.Item(1)->key(), "A1");
    EXPECT_EQ(headers.Item("a1")->index(), 1);
    EXPECT_EQ(headers.find("Root"), nullptr);
    // Setting a heading's own key again is no clash, because only the other headings count.
    headers.Item(1)->setKey("A1");
    headers.Item(2)->invokePut("Key", com::Variant("F2"));
    EXPECT_EQ(headers.Item("F2")->index(), 2);
    // Uniqueness ignores case as the lookup does, so a1 clashes with heading 1's A1. The refused
    // call leaves F2 in place.
    EXPECT_EQ(errorOf([&] { headers.Item(2)->setKey("a1"); }), err::KeyNotUnique);
    EXPECT_EQ(headers.Item(2)->key(), "F2");
    // Once heading 1 gives up its key, find returns null for A1 while the heading itself stays.
    headers.Item(1)->setKey("");
    EXPECT_EQ(headers.find("A1"), nullptr);
}

TEST(PropertyListTest, TheTabOrderStaysUnbrokenWhenAControlTakesAPlace) {
    auto page = std::make_shared<UserControl>();
    auto text = page->add<TextBox>("TextBox");
    auto level = page->add<ComboBox>("UserLevelComboBox");
    auto mode = page->add<ComboBox>("OperatingModeComboBox");
    auto label = page->add<Label>("Caption");
    // Controls get their tab index in the order they are added, from 0 up to 3 here.
    EXPECT_EQ(text->tabIndex(), 0);
    EXPECT_EQ(label->tabIndex(), 3);

    // Moving mode from 2 to 0 pushes back only the controls it passes: text goes from 0 to 1 and
    // level from 1 to 2. The label lies behind the old place and keeps 3.
    mode->setTabIndex(0);
    EXPECT_EQ(mode->tabIndex(), 0);
    EXPECT_EQ(text->tabIndex(), 1);
    EXPECT_EQ(level->tabIndex(), 2);
    EXPECT_EQ(label->tabIndex(), 3);

    // An index past the end is cut to the last place, so 9 becomes 3. The controls behind text
    // close the gap: level moves to 1 and the label to 2.
    text->invokePut("TabIndex", com::Variant(int16_t{9}));
    EXPECT_EQ(text->invoke("TabIndex").toString(), "3");
    EXPECT_EQ(label->tabIndex(), 2);
    EXPECT_EQ(errorOf([&] { level->setTabIndex(-1); }), com::err::InvalidPropertyValue);
}

TEST(PropertyListTest, ALabelEditEitherEventRefusesKeepsTheOldText) {
    auto page = std::make_shared<UserControl>();
    auto tree = page->add<TreeView>("Explorer");
    auto node = tree->Nodes()->Add(nullptr, 0, "A1", "Main");
    std::vector<std::string> seen;
    int16_t refuseBefore = 0;
    bool refuseAfter = false;
    // A handler refuses by setting cancel to a nonzero value. Both handlers write to one list,
    // which shows how far each edit got.
    auto before = tree->BeforeLabelEdit.connect([&](int16_t& cancel) {
        seen.push_back("before");
        cancel = refuseBefore;
    });
    auto after = tree->AfterLabelEdit.connect([&](int16_t& cancel, std::string& text) {
        seen.push_back("after " + text);
        if (refuseAfter)
            cancel = 1;
    });

    // With no node selected the edit ends before either event is raised, so the list stays empty.
    EXPECT_FALSE(UserInput::editLabel(*tree, "Start")) << "no node selected";
    EXPECT_TRUE(seen.empty());
    tree->setSelectedItem(node);

    // A refusal in BeforeLabelEdit ends the edit at once: this attempt adds "before" and no
    // "after".
    refuseBefore = 1;
    EXPECT_FALSE(UserInput::editLabel(*tree, "Start"));
    refuseBefore = 0;
    // AfterLabelEdit receives the new text before the node takes it, so a refusal here still
    // leaves Main.
    refuseAfter = true;
    EXPECT_FALSE(UserInput::editLabel(*tree, "Start"));
    EXPECT_EQ(node->text(), "Main");
    refuseAfter = false;
    EXPECT_TRUE(UserInput::editLabel(*tree, "Start"));
    EXPECT_EQ(node->text(), "Start");
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "before", "after Start", "before", "after Start"}));
}

TEST(PropertyListTest, DraggingTheLeftEdgeKeepsTheRightEdge) {
    auto page = std::make_shared<UserControl>();
    auto box = page->add<PictureBox>("ZoomPicture");
    // The right edge lies at 3000 + 6000 = 9000. Each drag is measured against it.
    box->Move(3000, 100, 6000, 5000);
    EXPECT_FALSE(UserInput::dragLeftEdge(*box, 2000)) << "no sizing border";
    box->setSizingBorder(true);
    // With the left edge at 2000 the width becomes 9000 - 2000 = 7000, and the top is untouched.
    EXPECT_TRUE(UserInput::dragLeftEdge(*box, 2000));
    EXPECT_EQ(box->left(), 2000);
    EXPECT_EQ(box->width(), 7000);
    EXPECT_EQ(box->top(), 100);
    // 9500 lies beyond the right edge at 9000, so the width stops at 0 and does not turn negative.
    EXPECT_TRUE(UserInput::dragLeftEdge(*box, 9500));
    EXPECT_EQ(box->width(), 0);
}

} // namespace
} // namespace ui
