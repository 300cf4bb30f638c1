// The tab strip, the tab dialog and the toolbar: their 1-based keyed collections, selection and
// its events, and where a user's click reaches.
#include "ui/TabDialog.h"
#include "ui/TabStrip.h"
#include "ui/Toolbar.h"

#include "ui/Errors.h"
#include "ui/Frame.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// The number comes from each tab's own index(), not from a count in the loop, so a tab that was
// not renumbered after an insertion or removal shows up in the comparison.
std::vector<std::string> captionsOf(const TabCollection& tabs) {
    std::vector<std::string> captions;
    for (const auto tab : tabs)
        captions.push_back(tab->caption() + "#" + std::to_string(tab->index()));
    return captions;
}

TEST(TabStripTest, TabsAreOneBasedKeyedAndRenumberedAfterARemoval) {
    auto page = std::make_shared<UserControl>();
    auto strip = page->add<TabStrip>("tabScreens");
    auto& tabs = *strip->Tabs();
    EXPECT_EQ(tabs.Count(), 1); // a new strip carries one tab
    // Removing the tab the strip starts with leaves an empty collection, so the positions below
    // come from the Add calls alone.
    tabs.Remove(1);
    // Position 0 appends and a positive one inserts there. Outputs is appended as 2, then Inputs
    // goes in at 2 and pushes Outputs to 3.
    tabs.Add(1, "General", "General");
    tabs.Add(0, "Outputs", "Outputs");
    tabs.Add(2, "Inputs", "Inputs");
    EXPECT_EQ(captionsOf(tabs), (std::vector<std::string>{"General#1", "Inputs#2", "Outputs#3"}));
    // Tab keys are found whatever their case, here and in Remove below.
    EXPECT_EQ(tabs.Item("OUTPUTS")->index(), 3);

    tabs.Remove("inputs");
    EXPECT_EQ(captionsOf(tabs), (std::vector<std::string>{"General#1", "Outputs#2"}));
    // Two tabs are left, General and Outputs. A bad position and a missing key raise different
    // errors, and a key that differs from a used one only in case counts as in use.
    const struct {
        const char* what;
        std::function<void()> step;
        long error;
    } cases[] = {
        {"position 0", [&] { tabs.Item(0); }, err::IndexOutOfBounds},
        {"a position after the last", [&] { tabs.Item(3); }, err::IndexOutOfBounds},
        {"adding beyond the end", [&] { tabs.Add(4, "x"); }, err::IndexOutOfBounds},
        {"removing a missing position", [&] { tabs.Remove(5); }, err::IndexOutOfBounds},
        {"a missing key", [&] { tabs.Item("Inputs"); }, err::ElementNotFound},
        {"removing a missing key", [&] { tabs.Remove("Inputs"); }, err::ElementNotFound},
        {"a key in use", [&] { tabs.Add(0, "general"); }, err::KeyNotUnique},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
    // None of the failing calls may leave a tab behind or take one away.
    EXPECT_EQ(tabs.Count(), 2);
}

TEST(TabStripTest, SettingTheSelectedTabRaisesClickAlsoForTheSameTab) {
    auto page = std::make_shared<UserControl>();
    auto strip = page->add<TabStrip>("tabScreens");
    auto& tabs = *strip->Tabs();
    tabs.Item(1)->setCaption("General");
    const auto second = tabs.Add(0, "Outputs", "Outputs");
    std::vector<std::string> clicks; // the selected tab each Click finds
    // The handler reads the selection while Click is being raised, so the captions it collects
    // show that the new tab is already selected by then.
    auto onClick = strip->Click.connect([&] { clicks.push_back(strip->selectedItem()->caption()); });

    // The first tab is selected from the start, without any call and without a Click.
    EXPECT_EQ(strip->selectedItem(), tabs.Item(1));
    strip->setSelectedItem(second);
    strip->setSelectedItem(second);
    strip->invokePut("SelectedItem", tabs.Item(1));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Outputs", "Outputs", "General"}));
    // A tab that is not in this strip is refused, and no Click is added: the count goes from three
    // to four only with the next selection.
    EXPECT_EQ(errorOf([&] { strip->setSelectedItem(std::make_shared<Tab>("Elsewhere")); }),
              com::err::InvalidPropertyValue);

    strip->setSelectedItem(second);
    tabs.Remove(2); // the selected tab goes: the first is selected, without a Click
    EXPECT_EQ(strip->selectedItem(), tabs.Item(1));
    EXPECT_EQ(clicks.size(), 4u);

    // The first tab is already selected after the removal, yet the user's click on it still raises
    // the fifth Click. The disabled strip then returns false and raises none.
    EXPECT_TRUE(strip->clickTab(1));
    strip->setEnabled(false);
    EXPECT_FALSE(strip->clickTab(1));
    EXPECT_EQ(clicks.size(), 5u);
}

TEST(TabStripTest, TabsAreReachedByNameAsLocalisationWalksThem) {
    auto strip = std::make_shared<TabStrip>();
    // An empty Variant stands in for the position and appends the tab. It becomes number 2, after
    // the one the strip starts with.
    std::vector<com::Variant> add = {com::Variant(), "Device", "Device"};
    strip->invoke("Tabs").objectAs<com::Dispatchable>()->invoke("Add", add);
    auto tabs = strip->invoke("Tabs").objectAs<com::Dispatchable>();
    EXPECT_EQ(tabs->invoke("Count").toInt32(), 2);
    // The key was added as Device; the lookup by name ignores case too.
    std::vector<com::Variant> byKey = {"device"};
    auto tab = tabs->invoke("Item", byKey).objectAs<com::Dispatchable>();
    tab->invokePut("Tag", "1201");
    tab->invokePut("Caption", "Gerät");
    // Reading back through the typed interface shows that the calls by name reached the same tab
    // object and not a copy.
    EXPECT_EQ(strip->Tabs()->Item(2)->tag(), "1201");
    EXPECT_EQ(strip->Tabs()->Item(2)->caption(), "Gerät");
    EXPECT_EQ(tab->invoke("Index").toInt32(), 2);
}

// A tab dialog of three tabs with a box on tab 0 and a frame holding a box on tab 1.
class TabDialogTest : public ::testing::Test {
protected:
    // A control belongs to the tab selected when it is added, so tab 1 must be selected before the
    // frame goes in. Click is connected last, which keeps these two switches out of previousTabs.
    TabDialogTest() {
        txtTag = page->add<TextBox>("txtTag", dialog);
        dialog->setTab(1);
        auto frame = page->add<Frame>("fraRange", dialog);
        // This box is placed in the frame, so it depends on tab 1 only through its container.
        txtRange = page->add<TextBox>("txtRange", frame);
        dialog->setTab(0);
        m_click = dialog->Click.connect([this](int16_t previous) { previousTabs.push_back(previous); });
    }

    // The dialog is made from page, so page has to be declared before it.
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<TabDialog> dialog = page->add<TabDialog>("SSTab1");
    std::shared_ptr<TextBox> txtTag;
    std::shared_ptr<TextBox> txtRange;
    std::vector<int16_t> previousTabs;

private:
    com::Connection m_click;
};

TEST_F(TabDialogTest, AnotherTabRaisesClickWithThePreviousTabAndTheSameTabNothing) {
    EXPECT_EQ(dialog->tabs(), 3);
    dialog->setTabCaption(2, "Documentation");
    // The event carries the tab that was left, 0, while the dialog's own caption is already that
    // of tab 2.
    dialog->setTab(2);
    EXPECT_EQ(previousTabs, std::vector<int16_t>{0});
    EXPECT_EQ(dialog->caption(), "Documentation");
    dialog->setTab(2);
    dialog->invokePut("Tab", 2);
    EXPECT_EQ(previousTabs.size(), 1u);
    // Positions are zero-based here, unlike the tab strip's. Coming from tab 2, the click adds 2
    // to the list.
    EXPECT_TRUE(dialog->clickTab(1));
    EXPECT_EQ(previousTabs, (std::vector<int16_t>{0, 2}));

    // With three tabs the valid positions are 0 to 2. A bad selection and a bad caption index
    // raise different errors, and a dialog cannot have fewer than one tab.
    EXPECT_EQ(errorOf([&] { dialog->setTab(3); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { dialog->tabCaption(-1); }), err::InvalidPropertyArrayIndex);
    EXPECT_EQ(errorOf([&] { dialog->setTabs(0); }), com::err::InvalidPropertyValue);
    // Added tabs get a default caption built from their zero-based position, so the fifth is "Tab
    // 4".
    dialog->setTabs(5);
    EXPECT_EQ(dialog->tabCaption(4), "Tab 4");
    dialog->setTabs(1); // the selected tab goes: tab 0, without a Click
    EXPECT_EQ(dialog->tab(), 0);
    EXPECT_EQ(previousTabs.size(), 2u);
}

TEST_F(TabDialogTest, AControlIsReachableOnlyWhileItsTabIsSelectedAndKeepsItsVisible) {
    EXPECT_EQ(dialog->tabOf(*txtTag), 0);
    EXPECT_EQ(dialog->tabOf(*page->Controls().Item("fraRange")), 1);
    // tabOf knows only controls placed directly in the dialog and returns -1 for anything deeper.
    EXPECT_EQ(dialog->tabOf(*txtRange), -1); // it lies in the frame
    EXPECT_TRUE(txtTag->reachable());
    // Reachability looks through the containers: the frame lies on tab 1, so the box inside it is
    // cut off as well. Typing then returns false, while SetFocus raises an error.
    EXPECT_FALSE(txtRange->reachable());
    EXPECT_FALSE(UserInput::type(*txtRange, "4"));
    EXPECT_EQ(errorOf([&] { txtRange->SetFocus(); }), com::err::InvalidProcedureCall);

    dialog->setTab(1);
    // Leaving a tab does not touch visible, so visible alone does not tell whether the user can
    // get at a control.
    EXPECT_FALSE(txtTag->reachable());
    EXPECT_TRUE(txtTag->visible());
    EXPECT_TRUE(UserInput::type(*txtRange, "4"));
    EXPECT_EQ(txtRange->text(), "4");

    // A control placed now belongs to the tab selected now.
    auto txtLate = page->add<TextBox>("txtLate", dialog);
    // Leaving tab 1 and returning shows that the late box stays tied to it.
    dialog->setTab(2);
    dialog->setTab(1);
    EXPECT_EQ(dialog->tabOf(*txtLate), 1);
    EXPECT_TRUE(txtLate->reachable());
}

TEST_F(TabDialogTest, LocalisingByNameGivesTabIThePlusICaptionAndEndsOnTabZero) {
    // The walk a page's localisation makes over a tab dialog whose Tag holds 1147.
    dialog->setTag("1147");
    const int16_t count = dialog->invoke("Tabs").toInt16();
    for (int16_t i = 0; i < count; ++i) {
        // Caption writes to the selected tab, so the tab has to be selected first. Without this
        // step every text would land on the same tab.
        dialog->invokePut("Tab", i);
        dialog->invokePut("Caption", "text " + std::to_string(1147 + i));
    }
    // The loop ends on the last tab, so tab 0 has to be selected again at the end.
    dialog->invokePut("Tab", 0);
    // Index 1 is the second tab, whose text is 1147 + 1 = 1148.
    std::vector<com::Variant> second = {1};
    EXPECT_EQ(dialog->invoke("TabCaption", second).toString(), "text 1148");
    EXPECT_EQ(dialog->caption(), "text 1147");
    EXPECT_EQ(dialog->tab(), 0);
}

TEST(ToolbarTest, AClickOnAnEnabledVisibleButtonRaisesButtonClickWithIt) {
    auto page = std::make_shared<UserControl>();
    auto bar = page->add<Toolbar>("tbrEdit");
    auto& buttons = *bar->Buttons();
    // Add returns the new button, which lets the tag be set in the same statement.
    buttons.Add(0, "Cut", "Cut")->setTag("1200");
    const auto copy = buttons.Add(0, "Copy", "Copy");
    std::vector<std::string> clicked;
    auto onClick = bar->ButtonClick.connect([&](std::shared_ptr<ToolbarButton> b) { clicked.push_back(b->key()); });

    EXPECT_TRUE(bar->clickButton(2));
    // The button's enabled state, its visibility and the toolbar's visibility each block the click
    // on their own, so each is put back before the next is tried.
    copy->setEnabled(false);
    EXPECT_FALSE(bar->clickButton(2));
    copy->setEnabled(true);
    copy->setVisible(false);
    EXPECT_FALSE(bar->clickButton(2));
    bar->setVisible(false);
    EXPECT_FALSE(bar->clickButton(1));
    bar->setVisible(true);
    EXPECT_TRUE(bar->clickButton(1));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Copy", "Cut"}));
    // A position without a button raises an error, whereas a blocked button only returns false.
    EXPECT_EQ(errorOf([&] { bar->clickButton(3); }), err::IndexOutOfBounds);
    // The collection is one-based by name as well: item 1 is Cut, which carries the tag.
    std::vector<com::Variant> first = {1};
    auto button = bar->invoke("Buttons").objectAs<com::Dispatchable>()->invoke("Item", first).objectAs<com::Dispatchable>();
    EXPECT_EQ(button->invoke("Tag").toString(), "1200");
}

TEST(TabStripClientTest, TheClientAreaLiesBelowTheTabsInsideTheBorder) {
    TabStrip strip;
    strip.Move(100, 200, 3000, 2000);
    // The border takes 30 on each side, so the left is 100 + 30 and the width 3000 - 60. Above the
    // client area lie 360, giving 200 + 360 = 560, and the height loses 360 + 30 = 390, leaving
    // 1610.
    EXPECT_EQ(strip.clientLeft(), 130);
    EXPECT_EQ(strip.clientTop(), 560);
    EXPECT_EQ(strip.clientWidth(), 2940);
    EXPECT_EQ(strip.clientHeight(), 1610);
    // 20 - 60 and 100 - 390 would both be negative; the sizes stop at 0.
    strip.Move(0, 0, 20, 100);
    EXPECT_EQ(strip.clientWidth(), 0);
    EXPECT_EQ(strip.clientHeight(), 0);
}

} // namespace
} // namespace ui
