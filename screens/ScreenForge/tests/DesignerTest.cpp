// The screen designer page as its user meets it (the page, its DTM double and texts: DesignerFixture.h).
#include "DesignerFixture.h"
#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/Registration.h"
#include "ScreenForge/ToolBox.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "DataSetPorter/Registration.h"
#include "ScreenPlayer/Registration.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ui/CommonDialog.h"
#include "ui/PictureBox.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/VersionInformation.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "ui/ColumnHeader.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/PopupMenuSink.h"
#include "ui/Menu.h"
#include "ui/ListBox.h"
#include "ui/MonthView.h"
#include "com/Conversions.h"
#include "com/Date.h"
#include "ui/Timer.h"
#include "ui/DataObject.h"
#include "ScreenPlayer/Visualization.h"
#include "os/MessageLoop.h"
#include "ui/Registration.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "ui/UserInput.h"

#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using namespace testing_support;

TEST_F(DesignerTest, InitConnectsListsTheDevicesFunctionsAndShowsTheDeviceTypesRoot) {
    ASSERT_TRUE(open()) << testing::PrintToString(shown());
    // The whole list is compared, so a second connection or a repeated request for the information
    // would fail here.
    EXPECT_EQ(dtm->calls, (std::vector<std::string>{"Connect", "AccessInformation REF-1"}));
    EXPECT_EQ(dtm->kernel->OpenControls().count("INV-121"), 1u);

    const auto root = page->Explorer->Nodes()->find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(), "26_1");
    EXPECT_EQ(page->Explorer->Nodes()->Count(), 1);

    // Sorted by number, keyed by their place in the access information.
    EXPECT_EQ(functionRows(), (std::vector<std::string>{"CL 2 2 (0) Command 2", "CL 4 5 (3) Command 5",
                                                        "CL 3 10 (0) Command 10", "CL 1 100 (0) Command 100"}));
    EXPECT_EQ(page->Commands->selectedItem(), page->Commands->ListItems()->Item(1));
    // Row 2 is function 5, the one with an extension. The cell shows "(3)" in grey, while the tag
    // holds the bare 3.
    EXPECT_EQ(page->Commands->ListItems()->Item(2)->ListSubItems()->Item(1)->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(page->Commands->ListItems()->Item(2)->tag(), "3");
    EXPECT_EQ(page->Commands->ColumnHeaders()->Count(), 3);
    EXPECT_EQ(page->Commands->ColumnHeaders()->Item(1)->text(), "No");
    // One entry for each of the nine parameters in the access information, with no empty entry
    // added.
    EXPECT_EQ(page->ParameterComboBox->listCount(), 9);
    EXPECT_EQ(page->UserLevelComboBox->listCount(), 4);
    EXPECT_EQ(page->FrameBorderComboBox->list(0), "True");

    auto& bar = *page->LoadSaveControl;
    // The device version "1.0" split at its point.
    EXPECT_EQ(bar.xmlMajorversion(), 1);
    EXPECT_EQ(bar.xMLMinorVersion(), 0);
    EXPECT_EQ(bar.EditSuffix(), "app");
    EXPECT_TRUE(bar.SaveButton->enabled());
    EXPECT_EQ(page->ExplorerFrame->caption(), "T1112");
    EXPECT_EQ(page->ToolBox->CommandButton->caption(), "T1117");
    EXPECT_FALSE(page->modified());
    EXPECT_TRUE(shown().empty()) << testing::PrintToString(shown());

    // The data access's answers are taken and ignored.
    EXPECT_FALSE(page->Put("<x/>", "I1"));
    EXPECT_EQ(page->Get("<x/>"), "");
    page->OnAccessFinished("I1", true);
    page->OnAbort("REF-1");
    page->OnError(1, "e");
    page->DTMStatus(2);
    page->OnGUIParameterChanged("<x/>");
    EXPECT_FALSE(page->modified());
}

TEST_F(DesignerTest, InitThatCannotReadTheAccessInformationGivesBackTheConnectionAndTheOpenedControl) {
    // Empty text is no readable XML, so Init gets as far as the connection and fails on the
    // answer.
    dtm->information = "";
    EXPECT_FALSE(open());

    // The expected message is produced by loading the same empty text here, so the test does not
    // depend on the wording of the loader.
    ZEBPDAccessInformation::CXMLLoad loader;
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> root;
    loader.LoadXML("", root, nullptr);
    // One message, made of the error number and the loader's own text, with an empty caption.
    EXPECT_EQ(shown(), std::vector<std::string>{"-2147219963: " + loader.errorString() + " | "});
    EXPECT_EQ(dtm->calls, (std::vector<std::string>{"Connect", "AccessInformation REF-1", "Disconnect REF-1"}));
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());

    // A release after all gives back nothing twice.
    EXPECT_TRUE(page->PrepareToRelease());
    // Still three calls: connecting, asking and one Disconnect. A release that repeated the
    // Disconnect would make four.
    EXPECT_EQ(dtm->calls.size(), 3u);
}

TEST_F(DesignerTest, PanesShareTheWidthAboveTheFileBar) {
    // The page sits in a host control instead of coming from open(), so that it has a container
    // and a size to arrange itself in.
    auto host = std::make_shared<ui::UserControl>();
    host->Move(0, 0, Designer::kDesignWidth, Designer::kDesignHeight);
    page = host->add<Designer>("Designer");
    ASSERT_TRUE(page->Init("INV-121", "", dtm));

    // The pane widths are seventeenths of the free width and seldom whole numbers, so they are
    // compared with a small tolerance.
    const auto near = [](float value, float expected) { return std::abs(value - expected) < 0.05f; };
    EXPECT_EQ(page->MainFrame->left(), 90);
    EXPECT_EQ(page->MainFrame->top(), 90);
    // The frame keeps a margin of 90 on both sides. Its height of 8610 from top 90 ends at 8700,
    // exactly where the file bar begins.
    EXPECT_EQ(page->MainFrame->width(), 14910);
    EXPECT_EQ(page->MainFrame->height(), 8610);
    // Three columns need four gaps of 90, 360 together. The toolbox gets 3/17 of the rest: (14910
    // - 360) * 3 / 17 = 2567.65.
    EXPECT_TRUE(near(page->ToolboxFrame->width(), 2567.65f)) << page->ToolboxFrame->width();
    EXPECT_EQ(page->ToolboxFrame->height(), 5560);
    EXPECT_EQ(page->LayoutFrame->height(), 8340);
    // The right edge of the last column stops one gap of 90 before the frame's width of 14910.
    EXPECT_TRUE(near(page->ExplorerFrame->left() + page->ExplorerFrame->width(), 14820));
    // The command pane starts below the toolbox: top 180, height 5560 and a gap of 90 make 5830.
    EXPECT_TRUE(near(page->CommandFrame->top(), 180 + 5560 + 90));
    EXPECT_EQ(page->LoadSaveControl->left(), 90);
    EXPECT_EQ(page->LoadSaveControl->top(), 8700);
    EXPECT_EQ(page->LoadSaveControl->width(), 14910);
    EXPECT_EQ(page->PathCmd->width(), 240);
    EXPECT_EQ(page->PathCmd->height(), 240);
    EXPECT_EQ(page->ToolBox->container(), page->ToolboxFrame);
    // The editor shares its container with the property list, so positions in the list can be used
    // for it without conversion.
    EXPECT_EQ(page->TextBox->container(), page->PropertiesFrame);

    // A smaller page keeps the frame's place and the shares.
    page->Move(0, 0, 12000, 9000);
    EXPECT_EQ(page->MainFrame->left(), 90);
    EXPECT_EQ(page->MainFrame->width(), 11820);
    EXPECT_TRUE(near(page->ToolboxFrame->width(), (11820 - 360) * 3.0f / 17));
    // The file bar keeps its height of 1215 and the margin of 90 below it, so a lower page moves
    // it up to 7695.
    EXPECT_EQ(page->LoadSaveControl->top(), 9000 - 1215 - 90);
    EXPECT_TRUE(page->ToolBox->visible());

    // Entering the palette hides an open property editor.
    page->TextBox->setVisible(true);
    ui::UserInput::click(*page->ToolBox->TextBox);
    EXPECT_FALSE(page->TextBox->visible());
}

TEST_F(DesignerTest, MarkingGreysWhatTheDeviceLacksAndShowsReadOnlyFieldsEmpty) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    std::vector<std::shared_ptr<ui::TextBox>> fields;
    // A writable parameter, a read-only one and one the device does not have.
    for (const char* parameter : {"PV", "SV", "XX"}) {
        const std::string key = explorer.NewKey(ObjectType::aParameter);
        explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, key, key, 0, 0);
        // The node and its control share one key, so the box is reached through the key that was
        // given to the node.
        auto box = std::dynamic_pointer_cast<ui::TextBox>(page->layoutManager()->TextBoxes().Item(key));
        // The tag of a value box names the parameter it is bound to; the marking goes by this
        // name.
        box->setTag(parameter);
        fields.push_back(box);
    }
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild,
                                           explorer.NewKey(ObjectType::aSequence), "Run", 0, 0);
    // Function 48 is not in the access information; function 5 with extension 3, used for the next
    // node, is.
    const auto missing = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild,
                                          explorer.NewKey(ObjectType::aCommand), "48 (0)", 0, 0);
    const auto offered = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild,
                                          explorer.NewKey(ObjectType::aCommand), "5 (3)", 0, 0);

    page->MarkUnavailableItems();

    // The two known parameters show no text and differ in colour: the read-only one has the button
    // face as background. The unknown one reads "INVALID" and has a grey node.
    EXPECT_EQ(fields[0]->text(), "");
    EXPECT_NE(fields[0]->backColor(), ui::kColorButtonFace);
    EXPECT_EQ(fields[1]->text(), "");
    EXPECT_EQ(fields[1]->backColor(), ui::kColorButtonFace);
    EXPECT_EQ(fields[2]->text(), "INVALID");
    EXPECT_EQ(page->Explorer->Nodes()->find(fields[2]->name())->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(page->Explorer->Nodes()->find(fields[0]->name())->foreColor(), ui::kColorWindowText);
    EXPECT_EQ(missing->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(offered->foreColor(), ui::kColorWindowText);
    // Marking ends with the root selected, whichever nodes it went through.
    EXPECT_EQ(page->Explorer->selectedItem(), root);
    EXPECT_TRUE(page->modified());
}

TEST_F(DesignerTest, ASelectedNodeShowsItsPropertyRowsAndTheRootNone) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT2", "PT2", 0, 0);

    page->SelectNode(field);
    EXPECT_EQ(page->Explorer->selectedItem(), field);
    // The key of the first column header holds the key of the node whose rows are shown, so the
    // list can be traced back to its node.
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->key(), "PT2");
    ASSERT_GT(page->Properties->ListItems()->Count(), 0);
    const auto first = page->Properties->ListItems()->Item(1);
    // The tooltip repeats the value, which keeps a long value readable in a narrow column.
    EXPECT_EQ(first->ListSubItems()->Item(1)->toolTipText(), first->subItem(1));
    EXPECT_TRUE(page->Properties->visible());
    EXPECT_TRUE(page->Layout->visible());

    page->SelectNode(root);
    // The root gets a single row with a caption and an empty value, under a header text of its
    // own.
    ASSERT_EQ(page->Properties->ListItems()->Count(), 1);
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->text(), "T1147");
    EXPECT_EQ(page->Properties->ListItems()->Item(1)->text(), "T1140");
    EXPECT_EQ(page->Properties->ListItems()->Item(1)->subItem(1), "");
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->key(), "Root");
}

TEST_F(DesignerTest, ReleaseAlwaysSucceedsAndLeavesNoObjectOfThePage) {
    // Counted after SetUp, so the double, its kernel and the surroundings are in the number
    // already and only what the page adds can make a difference.
    const long liveBefore = com::Object::liveCount();
    ASSERT_TRUE(open());
    // Makes the release ask its question; the cancelling answer must not stop it.
    page->setModified(true);
    answer = 5; // the answer that cancels
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(shown(), std::vector<std::string>{"T1148 | "});
    EXPECT_EQ(dtm->calls.back(), "Disconnect REF-1");
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());
    EXPECT_FALSE(page->ToolBox->enabled());
    // Drops the fixture's reference. Objects that still held each other in a circle would survive
    // this and raise the count above its former value.
    page.reset();
    EXPECT_EQ(com::Object::liveCount(), liveBefore);
}

// Answers the tree's popup menu with the item of a name and records the visible items.
struct MenuPick : ui::PopupMenuSink {
    // The full menu name, such as "mnuPopupAddTab". An empty text matches no item, and the menu is
    // then closed without a choice.
    std::string pick;
    std::vector<std::string> shown;
    std::shared_ptr<ui::Menu> OnPopupMenu(const ui::Menu&, const std::vector<std::shared_ptr<ui::Menu>>& items) override {
        std::string line;
        std::shared_ptr<ui::Menu> picked;
        for (const auto& item : items) {
            // Cuts off "mnuPopup", which has eight characters, so the recorded line reads "AddTab
            // DeleteObject". A name shorter than that would make substr throw.
            line += (line.empty() ? "" : " ") + item->name().substr(8);
            if (item->name() == pick)
                picked = item;
        }
        shown.push_back(line);
        return picked;
    }
};

// The designer worked by hand: the tree 2000 x 3000 (lines of 240 twips), the popup menu
// answered by name.
class DesignerEditingTest : public DesignerTest {
protected:
    // Gives the tree a known size and installs the menu double. An ASSERT that fails here ends
    // this function and not the calling test.
    void openForEditing() {
        ASSERT_TRUE(open());
        // At 240 twips a line, a height of 3000 shows twelve full lines and half of another.
        page->Explorer->Move(page->Explorer->left(), page->Explorer->top(), 2000, 3000);
        ui::PopupMenuSink::setSink(menu);
    }
    std::shared_ptr<ui::Node> node(const std::string& key) { return page->Explorer->Nodes()->find(key); }
    // The y of the node's line in the tree (the node made visible first).
    float lineOf(const std::string& key) {
        const auto wanted = node(key);
        // This may scroll the tree, so a line found earlier for another node can be out of date
        // afterwards.
        wanted->EnsureVisible();
        const float line = page->Explorer->lineHeight();
        // Probes the middle of each line: 120, 360, 600 and so on up to 2760 for a tree 3000 high.
        for (float y = line / 2; y < page->Explorer->height(); y += line)
            if (page->Explorer->HitTest(10, y) == wanted)
                return y;
        // Marks the test as failed but lets it go on with y = 0.
        ADD_FAILURE() << key << " shows on no line";
        return 0;
    }
    // A right click on the node's line, the menu answering the item.
    void rightClick(const std::string& key, const std::string& item = {}) {
        // Without an item the pick is empty: the menu is recorded and nothing is chosen from it.
        menu->pick = item.empty() ? std::string() : "mnuPopup" + item;
        const float y = lineOf(key);
        // Button 2 is the right one. The release follows the press at the same point, so the pair
        // makes a complete click.
        ui::UserInput::mouseDown(*page->Explorer, 2, 0, 10, y);
        ui::UserInput::mouseUp(*page->Explorer, 2, 0, 10, y);
    }
    // Null while no application is shown, so callers that use the result directly need a current
    // screen.
    std::shared_ptr<ScreenPlayer::Visualization> screen() { return page->Layout->Visualization(); }
    // A palette item dropped at a point of the current screen.
    int32_t dropPalette(const std::shared_ptr<ui::Control>& item, float x, float y) {
        // The target is the container frame of the screen, so x and y count from its corner. On a
        // screen with tabs a test names the tab's own frame instead.
        return ui::UserInput::oleDrag(*item, 10, 10, {{screen()->containerFrame(), x, y}});
    }
    // The y of a row of the Functions list.
    float rowOf(const std::string& key) {
        const auto& rows = *page->Commands->ListItems();
        // Rows count from 1 and the header takes the place of a row 0, so row i starts at i row
        // heights; 10 more lands inside it.
        for (long i = 1; i <= rows.Count(); ++i)
            if (rows.Item(i)->key() == key)
                return page->Commands->rowHeight() * static_cast<float>(i) + 10;
        ADD_FAILURE() << "no row " << key;
        return 0;
    }
    std::string childKeys(const std::string& key) {
        std::string keys;
        // Keys in tree order, separated by a space; a node without children gives an empty text.
        for (const auto& child : node(key)->childNodes())
            keys += (keys.empty() ? "" : " ") + child->key();
        return keys;
    }

    std::shared_ptr<MenuPick> menu = std::make_shared<MenuPick>();
};

TEST_F(DesignerEditingTest, ThePopupMenuOffersWhatTheSelectedNodesKindMayHold) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto root = node("Root");
    // One application that stays without tabs and one with a tab strip, because the menu differs
    // between the two.
    const auto plain = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Plain", 0, 0);
    const auto tabbed = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT2", "Tabbed", 0, 0);
    explorer.NewNode(ObjectType::aTabStrip, tabbed, ExplorerManager::kChild, "ET3", "ET3", 0, 0);
    explorer.NewNode(ObjectType::aFrame, plain, ExplorerManager::kChild, "FT4", "FT4", 0, 0);
    explorer.NewNode(ObjectType::aParameter, plain, ExplorerManager::kChild, "PT5", "PT5", 0, 0);
    // The part of the menu shared by a plain application, a frame and a tab: five kinds to add,
    // then a separator and the deletion.
    const std::string five = "AddFrame AddSequence AddPictureBox AddParameter AddLabel DeleteSep DeleteObject";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Root", "AddApplication"},
        {"AT2", "AddTab DeleteSep DeleteObject"},
        {"AT1", "AddTab " + five},
        {"FT4", five},
        {"ET3", five},
        {"PT5", "DeleteObject"},
    };
    for (const auto& [key, items] : cases) {
        // No item is chosen, so the tree stays the same from case to case. The right click also
        // selects the node, which the next lines check.
        rightClick(key);
        EXPECT_EQ(menu->shown.back(), items) << key;
        EXPECT_EQ(page->Explorer->selectedItem()->key(), key);
    }
    // Opening menus and selecting nodes is no change of the design.
    EXPECT_FALSE(page->modified());
}

TEST_F(DesignerEditingTest, ANewDesignByHandTakesMenuPaletteFunctionsKeysAndScreenEvents) {
    openForEditing();
    rightClick("Root", "AddApplication");
    ASSERT_TRUE(node("AT1"));
    // A new node is named with the text of its kind followed by its key. The number in the key
    // runs on over all kinds: AT1 is followed by ST2 and CT3.
    EXPECT_EQ(node("AT1")->text(), "T1141 AT1");
    EXPECT_EQ(page->Explorer->selectedItem(), node("AT1"));
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->Key(), "AT1");
    EXPECT_EQ(screen()->Title(), "T1141 AT1");
    EXPECT_TRUE(page->modified());

    // The mark is cleared before each action whose effect on it is tested; otherwise an earlier
    // change would hide a missing one.
    page->setModified(false);
    EXPECT_EQ(dropPalette(page->ToolBox->CommandButton, 300, 400), ui::OleDragSource::kDropEffectCopy);
    ASSERT_TRUE(node("ST2"));
    EXPECT_EQ(node("ST2")->text(), "T1117 ST2");
    EXPECT_EQ(page->Explorer->selectedItem(), node("ST2"));
    const auto button = page->layoutManager()->CommandButtons().Item("ST2");
    // Left and top are the point of the drop, width and height the size a new button starts with.
    EXPECT_EQ(std::vector<float>({button->left(), button->top(), button->width(), button->height()}),
              std::vector<float>({300, 400, 1095, 350}));
    // The focus goes to the key catcher, which is where the arrow keys further down are sent.
    EXPECT_EQ(page->focusedControl(), page->KeyCatcher);
    EXPECT_TRUE(page->modified());

    // Functions row 100 (CL 1): copy over the sequence, nothing over the application.
    std::vector<std::string> effects;
    // Connected after the page's own handler, so the effect seen here is the one the page has
    // decided on.
    auto watch = page->Explorer->OLEDragOver.connect([&](const std::shared_ptr<ui::DataObject>&, int32_t& effect,
                                                         int16_t, int16_t, float x, float y, int16_t state) {
        // State 1 is the pointer leaving the tree. Entering and moving over it are recorded.
        if (state != 1)
            effects.push_back(page->Explorer->HitTest(x, y)->key() + " " + std::to_string(effect));
    });
    const float sequence = lineOf("ST2");
    const float application = lineOf("AT1");
    // The drag passes the sequence and is released over the application, so the last target
    // decides: no effect and no node. The list above shows the offer of a copy and its withdrawal.
    EXPECT_EQ(ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 1"),
                                     {{page->Explorer, 10, sequence}, {page->Explorer, 10, application}}),
              ui::OleDragSource::kDropEffectNone);
    EXPECT_EQ(effects, (std::vector<std::string>{"ST2 1", "AT1 0"}));
    EXPECT_EQ(ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 1"), {{page->Explorer, 10, sequence}}),
              ui::OleDragSource::kDropEffectCopy);
    // The new node is CT3, the number after ST2, so the refused drop did not use up a key.
    EXPECT_EQ(childKeys("ST2"), "CT3");
    EXPECT_EQ(node("CT3")->text(), "100 (0)");
    EXPECT_EQ(page->Explorer->selectedItem(), node("CT3"));
    // The drag had highlighted the line below the pointer; after the drop none may stay lit.
    EXPECT_EQ(page->Explorer->dropHighlight(), nullptr);

    // Row 10 on the command: before it.
    ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 3"), {{page->Explorer, 10, lineOf("CT3")}});
    // The second command got the higher number but stands first: dropping on a command inserts
    // before it, dropping on the sequence appends.
    EXPECT_EQ(childKeys("ST2"), "CT4 CT3");
    EXPECT_EQ(node("CT4")->text(), "10 (0)");

    // Arrow down held 350 ms: three moves of a pixel each.
    auto& loop = testenv::loop();
    page->setModified(false);
    // Code 40 is the down arrow. The button starts at 400 and moves 15 twips a pixel, so three
    // moves end at 445.
    ui::UserInput::keyDown(*page->KeyCatcher, 40);
    loop.sleep(350);
    ui::UserInput::keyUp(*page->KeyCatcher, 40);
    // Waiting on after the release shows that the repetition has ended; a timer still running
    // would push the button below 445.
    loop.sleep(500);
    EXPECT_EQ(button->top(), 445);
    EXPECT_TRUE(page->modified());
    page->setModified(false);
    ui::UserInput::keyDown(*page->KeyCatcher, 40);
    // Released after 50 ms, before the first move. The position stays the same, yet the design is
    // marked by the key press.
    loop.sleep(50);
    ui::UserInput::keyUp(*page->KeyCatcher, 40);
    loop.sleep(500);
    EXPECT_EQ(button->top(), 445);
    EXPECT_TRUE(page->modified());

    // The screen's events: a resize marks the design, a click selects without marking it.
    page->setModified(false);
    // Lets whatever the key presses started come to rest, so the mark checked below comes from the
    // resize.
    loop.sleep(1000);
    ASSERT_TRUE(ui::UserInput::resize(*button, 1500, 500));
    loop.sleep(2000);
    EXPECT_TRUE(page->modified());
    // Cleared again, since ClickControl may select the node and fill the property list but must
    // not set the mark.
    page->setModified(false);
    page->ClickControl("ST2");
    EXPECT_EQ(page->Explorer->selectedItem(), node("ST2"));
    EXPECT_GT(page->Properties->ListItems()->Count(), 0);
    EXPECT_FALSE(page->modified());
}

TEST_F(DesignerEditingTest, DeleteTakesTheSelectedNodeWithItsCommandsAndMarksTheDesign) {
    openForEditing();
    rightClick("Root", "AddApplication");
    dropPalette(page->ToolBox->CommandButton, 300, 400);
    ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 1"), {{page->Explorer, 10, lineOf("ST2")}});
    ASSERT_TRUE(node("CT3"));
    // The drop had selected the new command; the sequence above it has to be selected for the
    // deletion to take both.
    page->SelectNode(node("ST2"));

    page->setModified(false);
    // Code 46 is the Delete key.
    ui::UserInput::key(*page->KeyCatcher, 46);
    EXPECT_FALSE(node("ST2"));
    EXPECT_FALSE(node("CT3"));
    EXPECT_EQ(page->layoutManager()->CommandButtons().Count(), 0);
    // The selection moves to the parent of the deleted node, and the property list is filled for
    // it, so no rows of a deleted node remain.
    EXPECT_EQ(page->Explorer->selectedItem(), node("AT1"));
    EXPECT_GT(page->Properties->ListItems()->Count(), 0);
    EXPECT_TRUE(page->modified());

    page->SelectNode(node("Root"));
    page->setModified(false);
    // With the root selected the same key deletes nothing: the application below it stays and the
    // design is not marked.
    ui::UserInput::key(*page->KeyCatcher, 46);
    EXPECT_TRUE(node("AT1"));
    EXPECT_FALSE(page->modified());
}

// A drop on a picture box lands beside it; beside the tabs of a tabbed application nothing is
// made, since the saved file would fail its next load.
TEST_F(DesignerEditingTest, PaletteDropsKeepTheNestingRule) {
    openForEditing();
    rightClick("Root", "AddApplication");
    rightClick("AT1", "AddPictureBox");
    ASSERT_TRUE(node("BT2"));
    page->setModified(false);
    // The empty second argument leaves the choice of the key to the page, which takes the next
    // free number: FT3.
    page->NewNode(ObjectType::aFrame, "", "BT2", 100, 100);
    ASSERT_TRUE(node("FT3"));
    // A picture box cannot hold other elements, so the frame becomes its sibling under the
    // application.
    EXPECT_EQ(node("FT3")->parent(), node("AT1"));
    EXPECT_TRUE(page->modified());

    rightClick("Root", "AddApplication");
    // The second application is AT4 because the numbers run on from FT3, and its tab is ET5.
    rightClick("AT4", "AddTab");
    ASSERT_TRUE(node("ET5"));
    const long count = page->Explorer->Nodes()->Count();
    page->setModified(false);
    page->NewNode(ObjectType::aFrame, "", "AT4", 100, 100);
    // Neither a node nor a control may be left behind. The one frame still counted is FT3 from the
    // first half.
    EXPECT_EQ(page->Explorer->Nodes()->Count(), count);
    EXPECT_EQ(page->layoutManager()->Frames().Count(), 1);
    EXPECT_FALSE(page->modified());
}

// Per drag-over at most one line, the top and bottom bands before the sides.
TEST_F(DesignerEditingTest, ADragNearTheTreesEdgesScrollsItOneLineAnEvent) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    auto parent = node("Root");
    // Twenty applications below the root make 21 lines, more than the twelve the tree can show,
    // and the long names make it wider than the tree, so it can scroll both ways.
    for (int i = 1; i <= 20; ++i)
        parent = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild,
                                  "AT" + std::to_string(i), "Application with a long name " + std::to_string(i), 0, 0);
    // Collapsed, the root would be the single line and there would be nothing to scroll.
    node("Root")->setExpanded(true);
    const auto& tree = *page->Explorer;
    struct Case {
        float x, y;
        const char* top;
        float sideways;
    };
    // The cases build on each other. Two events at the bottom move the top line from Root to AT1
    // and AT2, one at the top goes back to AT1. The right side then scrolls by 105 and the left
    // side takes it back. In the corners the top band wins: Root comes up and the sideways
    // position stays 0.
    const std::vector<Case> cases = {
        {500, 2850, "AT1", 0}, {500, 2850, "AT2", 0}, {500, 50, "AT1", 0}, {1650, 1500, "AT1", 105},
        {50, 1500, "AT1", 0},  {1650, 50, "Root", 0}, {50, 50, "Root", 0},
    };
    for (const auto& c : cases) {
        // One event per case, so a step of two lines or a diagonal scroll would show at once.
        ui::UserInput::oleDragOver(*page->Explorer, "AT1", c.x, c.y);
        EXPECT_EQ(tree.topNode()->key(), c.top) << c.x << "," << c.y;
        EXPECT_EQ(tree.horizontalScroll(), c.sideways) << c.x << "," << c.y;
    }
}

TEST_F(DesignerEditingTest, TwoDragOversOnNodesExpandTheLatestNodeASecondLater) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto app = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild, "AT1", "A", 0, 0);
    explorer.NewNode(ObjectType::aFrame, app, ExplorerManager::kChild, "FT2", "FT2", 0, 0);
    node("Root")->setExpanded(true);
    auto& loop = testenv::loop();
    // With lines of 240, y = 300 lies on the second line, which is AT1, and y = 10 on the first,
    // the root. The dragged key PT9 belongs to no node here.
    ui::UserInput::oleDragOver(*page->Explorer, "PT9", 500, 300); // AT1
    loop.sleep(100);
    ui::UserInput::oleDragOver(*page->Explorer, "PT9", 500, 10); // Root
    // The second drag-over on a node has started the timer; the third one below must not start it
    // anew.
    EXPECT_TRUE(page->TimerAutoExpand->enabled());
    loop.sleep(500);
    ui::UserInput::oleDragOver(*page->Explorer, "PT9", 500, 300); // AT1 again: the count goes on
    // 500 and 400 ms since the start make 900, so the node is still closed. The next 100 complete
    // the second.
    loop.sleep(400);
    EXPECT_FALSE(app->expanded());
    loop.sleep(100);
    // The node under the latest drag-over is expanded, not the root over which the count began.
    EXPECT_TRUE(app->expanded());
    EXPECT_FALSE(page->TimerAutoExpand->enabled());
    EXPECT_EQ(page->Explorer->dropHighlight(), app);

    // The drop stops a running count and clears the highlight.
    explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT3", "PT3", 0, 0);
    ui::UserInput::oleDragOver(*page->Explorer, "PT3", 500, 300); // AT1, after AT1: the count starts
    EXPECT_TRUE(page->TimerAutoExpand->enabled());
    // With the application expanded, y = 600 is the third line, FT2. The dragged parameter moves
    // there and becomes the frame's one child.
    EXPECT_TRUE(ui::UserInput::oleDrop(*page->Explorer, "PT3", 500, 600)); // FT2
    // If the timer ran on after the drop, it would later expand a node that no drag is pointing
    // at.
    EXPECT_FALSE(page->TimerAutoExpand->enabled());
    EXPECT_EQ(page->Explorer->dropHighlight(), nullptr);
    EXPECT_EQ(node("FT2")->children(), 1);
    EXPECT_TRUE(page->modified());
}

// A command node's parameters live in its Tag; the code table's pick rewrites the picked one.
TEST_F(DesignerEditingTest, ACodeTablePickRewritesTheCommandsParametersAndMarksTheDesign) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto app = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild, "AT1", "A", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "ST2", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "100 (0)", 0, 0);
    // The form of the tag: a comma before each name and each value, so ",P1,5,P2,On" holds P1 = 5
    // and P2 = On.
    command->setTag(",P1,5,P2,On");
    page->SelectNode(command);
    // The command's rows as the property list shows them: three about the command, then name and
    // value rows, and an empty name row to add a parameter.
    auto& rows = *page->Properties->ListItems();
    // The rows are written by hand with fixed captions, so the test depends on the position of the
    // rows and not on texts or on parameters the device knows.
    rows.Clear();
    const std::vector<std::pair<const char*, const char*>> shownRows = {
        {"Command", "100"}, {"Extension", "0"}, {"Comment", ""}, {"Name", "P1"}, {"Value", "5"},
        {"Name", "P2"},     {"Value", "On"},    {"Name", ""}};
    for (const auto& [text, value] : shownRows)
        rows.Add(rows.Count() + 1, {}, text)->setSubItem(1, value);
    // Argument n has its name in row 2n + 2 and its value in row 2n + 3. Row 7 is therefore the
    // value of the second argument, P2.
    page->Properties->setSelectedItem(rows.Item(7));
    page->CodeTableComboBox->setText("Off");
    page->setModified(false);
    bool cancel = false;
    // Raised through the event, so the page's connection to its combo box is tested along with the
    // handler.
    page->CodeTableComboBox->Validate.raise(cancel);
    EXPECT_EQ(command->tag(), ",P1,5,P2,Off");
    EXPECT_TRUE(page->modified());
// The rows of each row number, as the list shows them: "caption = value".
}

// A date parameter takes the calendar's click; the same date again changes nothing.
TEST_F(DesignerEditingTest, ACalendarDateRewritesTheCommandsParameterAndMarksTheDesign) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto app = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild, "AT1", "A", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "ST2", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "100 (0)", 0, 0);
    // Dates are turned into text by the same conversion for the input and for the expectation, so
    // the test does not fix a date format.
    const std::string before = com::CStr(com::Variant(com::Date::fromParts(2026, 3, 1)));
    const auto picked = com::Date::fromParts(2026, 12, 24);
    command->setTag(",P1," + before + ",P2,On");
    page->SelectNode(command);
    auto& rows = *page->Properties->ListItems();
    rows.Clear();
    const std::vector<std::pair<std::string, std::string>> shownRows = {
        {"Command", "100"}, {"Extension", "0"}, {"Comment", ""}, {"Name", "P1"}, {"Value", before},
        {"Name", "P2"},     {"Value", "On"},    {"Name", ""}};
    for (const auto& [text, value] : shownRows)
        rows.Add(rows.Count() + 1, {}, text)->setSubItem(1, value);
    // Row 5 is the value of the first argument, 2 * 1 + 3.
    page->Properties->setSelectedItem(rows.Item(5));
    page->MonthView->setVisible(true);
    page->setModified(false);
    // The date that is already stored: the tag stays, the design is not marked and the calendar
    // remains open for another choice.
    ASSERT_TRUE(ui::UserInput::pickDate(*page->MonthView, com::Date::fromParts(2026, 3, 1)));
    EXPECT_EQ(command->tag(), ",P1," + before + ",P2,On");
    EXPECT_TRUE(page->MonthView->visible());
    EXPECT_FALSE(page->modified());

    ASSERT_TRUE(ui::UserInput::pickDate(*page->MonthView, picked));
    EXPECT_EQ(command->tag(), ",P1," + com::CStr(com::Variant(picked)) + ",P2,On");
    // A date that changes the argument also closes the calendar.
    EXPECT_FALSE(page->MonthView->visible());
    EXPECT_TRUE(page->modified());
}

// A control dragged on the screen into a frame: its node follows under the frame's node and keeps
// its key, and its commands stay under it with theirs.
TEST_F(DesignerEditingTest, AButtonDraggedIntoAFrameTakesItsNodeAndCommandsAlong) {
    openForEditing();
    rightClick("Root", "AddApplication");
    // The frame lies to the right at 3000 and the button at 300, so the button starts outside the
    // frame and directly in the application.
    dropPalette(page->ToolBox->Frame, 3000, 400);
    dropPalette(page->ToolBox->CommandButton, 300, 400);
    ASSERT_TRUE(node("FT2"));
    ASSERT_TRUE(node("ST3"));
    ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 1"), {{page->Explorer, 10, lineOf("ST3")}});
    ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 3"), {{page->Explorer, 10, lineOf("ST3")}});
    // Both commands were dropped on the sequence itself, so they are appended in the order of the
    // drops.
    ASSERT_EQ(childKeys("ST3"), "CT4 CT5");
    const auto button = page->layoutManager()->CommandButtons().Item("ST3");
    const auto frame = page->layoutManager()->Frames().Item("FT2");

    page->setModified(false);
    ui::UserInput::mouseDown(*button, ui::UserInput::kLeftButton, 0, 100, 50);
    ui::UserInput::mouseUp(*button, ui::UserInput::kLeftButton, 0, 100, 50);
    ASSERT_TRUE(ui::UserInput::dragDrop(*button, 100, 50, *frame, 300, 300));
    // Control and node are checked apart: the first line is the container on the screen, the
    // second the parent in the tree, and the two must agree.
    EXPECT_EQ(button->container(), frame);
    EXPECT_EQ(node("ST3")->parent(), node("FT2"));
    // The button's node has left the application; a copy that stayed behind would be listed here.
    EXPECT_EQ(childKeys("AT1"), "FT2");
    EXPECT_EQ(childKeys("ST3"), "CT4 CT5");
    // The commands keep their texts as well as their keys, so they are the same functions as
    // before the move.
    EXPECT_EQ(node("CT4")->text(), "100 (0)");
    EXPECT_TRUE(page->modified());
}

// Dragged out of a frame onto the container frame of the second tab (the tab shown), the button's
// node goes under that tab's node.
TEST_F(DesignerEditingTest, AButtonDraggedOntoTheSecondTabsFrameGoesUnderThatTab) {
    openForEditing();
    rightClick("Root", "AddApplication");
    rightClick("AT1", "AddTab");
    rightClick("AT1", "AddTab");
    ASSERT_EQ(childKeys("AT1"), "ET2 ET3");
    // The container frame of a tab is found under the tab's key with an "F" before it: ET3 gives
    // "FET3".
    const auto tabFrame = screen()->Controls().find("FET3");
    ASSERT_TRUE(tabFrame);
    // The tab added last is the one shown, so the drops below reach a visible frame.
    ASSERT_TRUE(tabFrame->visible());
    // Dropped on the tab's frame directly, since dropPalette aims at the container frame of the
    // screen.
    ui::UserInput::oleDrag(*page->ToolBox->Frame, 10, 10, {{tabFrame, 300, 300}});
    ASSERT_TRUE(node("FT4"));
    const auto frame = page->layoutManager()->Frames().Item("FT4");
    // The button goes into the frame first, so the later drag has to take it out one level and not
    // merely move it about.
    ui::UserInput::oleDrag(*page->ToolBox->CommandButton, 10, 10, {{frame, 100, 100}});
    ASSERT_TRUE(node("ST5"));
    ASSERT_EQ(node("ST5")->parent(), node("FT4"));
    ui::UserInput::oleDrag(*page->Commands, 10, rowOf("CL 1"), {{page->Explorer, 10, lineOf("ST5")}});
    ASSERT_EQ(childKeys("ST5"), "CT6");
    const auto button = page->layoutManager()->CommandButtons().Item("ST5");

    page->setModified(false);
    ui::UserInput::mouseDown(*button, ui::UserInput::kLeftButton, 0, 100, 50);
    ui::UserInput::mouseUp(*button, ui::UserInput::kLeftButton, 0, 100, 50);
    ASSERT_TRUE(ui::UserInput::dragDrop(*button, 100, 50, *tabFrame, 2000, 1500));
    EXPECT_EQ(button->container(), tabFrame);
    EXPECT_EQ(node("ST5")->parent(), node("ET3"));
    // The button's node is appended behind the frame it came from, and its command is still below
    // it.
    EXPECT_EQ(childKeys("ET3"), "FT4 ST5");
    EXPECT_EQ(childKeys("ST5"), "CT6");
    EXPECT_TRUE(page->modified());
}

std::vector<std::string> propertyRows(const ui::ListView& list) {
    std::vector<std::string> rows;
    for (const auto& item : *list.ListItems())
        rows.push_back(item->text() + " = " + item->subItem(1));
    return rows;
}

TEST_F(DesignerTest, ACommandShowsItsFunctionsCommentAndOneRowPairPerArgument) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto offered = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    // Two arguments, one for a parameter that can be written and one that is read only; both get a
    // name row and a value row.
    offered->setTag(",PV,1.5,SV,abc");
    const auto unknown = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT4", "49 (2)", 0, 0);

    page->SelectNode(offered);
    // The header puts the kind of the node in parentheses.
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->text(), "(T1145)");
    // Number, extension and comment come first, then two rows per argument. The last row, with an
    // empty name, is where another argument can be added.
    EXPECT_EQ(propertyRows(*page->Properties),
              (std::vector<std::string>{"T1144 = 5", "Index = 3", "T1123 = Command 5", "T1121 = PV", "T1146 = 1.5",
                                        "T1121 = SV", "T1146 = abc", "T1121 = "}));

    // Rebuilding the shown node keeps its selected row; another node selects none.
    page->Properties->clickItem(5);
    page->ShowNodeProperties(offered);
    ASSERT_TRUE(page->Properties->selectedItem());
    EXPECT_EQ(page->Properties->selectedItem()->index(), 5);
    page->SelectNode(unknown);
    // The device has no function 49, so the comment stays empty. Number and extension are still
    // shown, as they come from the text of the node.
    EXPECT_EQ(propertyRows(*page->Properties),
              (std::vector<std::string>{"T1144 = 49", "Index = 2", "T1123 = ", "T1121 = "}));
    EXPECT_FALSE(page->Properties->selectedItem());
}

TEST_F(DesignerTest, ARowClickLaysItsEditorOverTheValueCell) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    command->setTag(",PV,1.5,SV,abc");
    auto& list = *page->Properties;
    // Fixes the geometry the expected numbers are based on. It is applied after a node has been
    // selected, since filling the list may set its columns anew.
    const auto place = [&] {
        list.Move(100, 200, 3000, 2000);
        list.ColumnHeaders()->Item(1)->setWidth(1200);
    };

    page->SelectNode(app);
    place();
    // Row 2 of an application is its user level, edited with a choice list.
    ASSERT_TRUE(list.clickItem(2));
    const auto& level = *page->UserLevelComboBox;
    EXPECT_TRUE(level.visible());
    EXPECT_EQ(level.text(), "Planning Engineer");
    // List left 100 plus first column 1200 gives 1300; the width is the rest of the list, 3000 -
    // 1200 = 1800.
    EXPECT_EQ(level.left(), 1300);
    // Rows are 255 high and the header counts as one: 200 + 2 * 255 = 710. Row 5 further down
    // gives 200 + 5 * 255 = 1475.
    EXPECT_EQ(level.top(), 710);
    EXPECT_EQ(level.width(), 1800);
    EXPECT_EQ(level.tabIndex(), 0);

    page->SelectNode(command);
    place();
    ASSERT_TRUE(list.clickItem(5));
    const auto& box = *page->TextBox;
    EXPECT_TRUE(box.visible());
    EXPECT_EQ(box.text(), "1.5");
    EXPECT_EQ(box.left(), 1300);
    EXPECT_EQ(box.top(), 1475);
    EXPECT_EQ(box.width(), 1800);
    EXPECT_EQ(box.height(), 255);

    // A read-only row only hides the open editor.
    ASSERT_TRUE(list.clickItem(2));
    EXPECT_FALSE(box.visible());
    EXPECT_FALSE(page->ParameterComboBox->visible());

    // Scrolled past the first column, the editor covers the list.
    list.ColumnHeaders()->Item(2)->setWidth(4000);
    ASSERT_TRUE(list.scrollHorizontally(100));
    ASSERT_TRUE(list.clickItem(4));
    EXPECT_EQ(page->ParameterComboBox->left(), 100);
    EXPECT_EQ(page->ParameterComboBox->width(), 3000);
}

TEST_F(DesignerTest, TypedValuesAreAdjustedToTheirParameterAndListsKeepTheirCommas) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    struct Case {
        long row;
        const char* typed;
        const char* tag;
    };
    // A value is taken as meant or refused naming its parameter: the arguments stay as they were.
    for (const Case c : {Case{7, "12.7abc", ",PV,1.5,SV,abc"}, Case{5, "x", ",PV,1.5,SV,abc"},
                         Case{7, "99999999999", ",PV,1.5,SV,abc"}, Case{5, "1.5", ",PV,1.5,SV,abc"},
                         Case{7, "012", ",PV,1.5,SV,12"}, Case{5, "2.5", ",PV,2.5,SV,abc"}}) {
        SCOPED_TRACE(c.typed);
        // Set before the selection, because the rows are built from the tag at that moment. Each
        // case thus starts from the same two arguments.
        command->setTag(",PV,1.5,SV,abc");
        page->SelectNode(command);
        page->setModified(false);
        ASSERT_TRUE(page->Properties->clickItem(c.row));
        // 13 is the Enter key, which commits the typed text.
        int16_t enter = 13;
        page->TextBox->setText(c.typed);
        page->TextBox_KeyPress(enter);
        EXPECT_EQ(command->tag(), c.tag);
        // The design is marked exactly when the tag has changed; a refused or repeated value
        // leaves it unmarked.
        EXPECT_EQ(page->modified(), std::string(c.tag) != ",PV,1.5,SV,abc");
    }

    std::string value;
    // A parameter the device does not have cannot be adjusted: the call fails with a message that
    // starts with its error number and leaves the text as it was.
    EXPECT_FALSE(page->AdjustValueText(value, "XX"));
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().rfind("91: ", 0), 0u);
    EXPECT_EQ(value, "");

    // Choosing a parameter in the last row appends it with its adjusted empty value.
    command->setTag(",MF,\"Acme, LLC\"");
    page->SelectNode(command);
    EXPECT_EQ(page->Properties->ListItems()->Item(5)->subItem(1), "Acme, LLC");
    // With one argument in rows 4 and 5, row 6 is the empty name row that appends.
    ASSERT_TRUE(page->Properties->clickItem(6));
    page->ParameterComboBox->setText("PV");
    bool cancel = false;
    page->ParameterComboBox_Validate(cancel);
    // The new argument gets 0, the adjusted empty value of a float, and the quoted argument before
    // it is written back with its quotes.
    EXPECT_EQ(command->tag(), ",MF,\"Acme, LLC\",PV,0");
}

TEST_F(DesignerTest, ChoiceEditorsChangeOnlyForANameOfTheirList) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    page->SelectNode(app);
    const auto screen = page->Layout->Visualization();
    // Selecting the application made its screen the shown one; the combo box stores into this
    // object.
    ASSERT_TRUE(screen);
    const auto before = screen->UserLevel();
    struct Case {
        const char* typed;
        bool changes;
    };
    // The first text is the level already set, the second differs from it in case, and neither
    // marks the design. The real change comes last, because the cases before it are compared with
    // the level at the start.
    for (const Case c : {Case{"Planning Engineer", false}, Case{"planning engineer", false}, Case{"Maintenance", true}}) {
        SCOPED_TRACE(c.typed);
        page->setModified(false);
        ASSERT_TRUE(page->Properties->clickItem(2));
        page->UserLevelComboBox->setText(c.typed);
        bool cancel = false;
        page->UserLevelComboBox_Validate(cancel);
        EXPECT_EQ(page->modified(), c.changes);
        // "Maintenance" is stored as the level with the value 3.
        EXPECT_EQ(screen->UserLevel(), c.changes ? ScreenPlan::Fdt_userLevel(3) : before);
    }
    // The row shows the new level without the node being selected again.
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "Maintenance");
}

TEST_F(DesignerTest, TheTreeRefusesTakenTitlesEmptyNamesAndRootOrCommandEdits) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto main = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT2", "Service", 0, 0);
    page->SelectNode(main);
    // A title another application has, the node's own unchanged title, and an empty one.
    for (const char* refused : {"Service", "Main", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(ui::UserInput::editLabel(*page->Explorer, refused));
        EXPECT_EQ(main->text(), "Main");
    }
    // Only the case differs from the node's own title, so the comparison with taken titles must
    // not count the node itself.
    EXPECT_TRUE(ui::UserInput::editLabel(*page->Explorer, "MAIN"));
    EXPECT_EQ(main->text(), "MAIN");
    // The title of the screen follows the text in the tree; otherwise the two would name the same
    // application differently.
    EXPECT_EQ(page->Layout->Visualization()->Title(), "MAIN");
    page->SelectNode(root);
    // The root's text comes from the device type, so it cannot be edited.
    EXPECT_FALSE(ui::UserInput::editLabel(*page->Explorer, "Other"));
    EXPECT_EQ(root->text(), "26_1");
}

TEST_F(DesignerTest, TheBandKeepsItsMarginAndFollowsNoArrangedPane) {
    ASSERT_TRUE(open());
    auto& band = *page->ZoomPicture;
    // The right edge before the drag. The band must keep it while its left edge moves, which means
    // that its width changes.
    const float right = band.left() + band.width();
    ASSERT_TRUE(ui::UserInput::dragLeftEdge(band, 200));
    // The band stops at 360: a gap of 90 and the 270 the toolbox is left with.
    EXPECT_EQ(band.left(), 360);
    EXPECT_EQ(band.left() + band.width(), right);
    EXPECT_EQ(page->ToolboxFrame->width(), 270);
    // The layout pane starts one gap of 90 to the right of the band's left edge.
    EXPECT_EQ(page->LayoutFrame->left(), 450);
    // The share is stored relative to the width without the four gaps, so a later change of the
    // page size keeps the proportion that was dragged.
    EXPECT_FLOAT_EQ(page->toolboxShare(), 270 / (page->MainFrame->width() - 360));
}

// The chooser set by a test refers to that test's local variables. It is taken away after each
// test, so no later dialog can call into variables that are gone.
const bool kChooserReset = testenv::resetAfterEachTest([] { ui::CommonDialog::setChooser({}); });

TEST_F(DesignerTest, PathsTakeTheChosenHelpFileAndThePictureFilesBytes) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    std::vector<std::string> filters;
    std::string chosen = "C:\\Help\\dev.chm";
    // Stands in for the file dialog and notes the filter the page had set by the time the dialog
    // opened. An empty choice is answered as a cancelled dialog.
    ui::CommonDialog::setChooser([&](const ui::CommonDialog::Request&) -> std::optional<std::string> {
        filters.push_back(page->CommonDialog->filter());
        if (chosen.empty())
            return std::nullopt;
        return chosen;
    });
    page->SelectNode(app);
    // Row 3 of an application is its help file.
    ASSERT_TRUE(page->Properties->clickItem(3));
    EXPECT_TRUE(page->PathCmd->visible());
    // The button is as wide as a row is high, so it fits into the value cell.
    EXPECT_EQ(page->PathCmd->width(), page->Properties->itemHeight());
    ASSERT_TRUE(ui::UserInput::click(*page->PathCmd));
    EXPECT_EQ(page->Layout->Visualization()->HelpPath(), "C:\\Help\\dev.chm");
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "C:\\Help\\dev.chm");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], "Compiled HTML Help Files (*.chm)|*.chm|All Files (*.*)|*.*");
    // A cancelled dialog applies nothing, not even the file chosen before.
    page->Layout->Visualization()->setHelpPath("");
    page->SelectNode(app);
    chosen.clear();
    ASSERT_TRUE(page->Properties->clickItem(3));
    ASSERT_TRUE(ui::UserInput::click(*page->PathCmd));
    EXPECT_EQ(page->Layout->Visualization()->HelpPath(), "");

    const std::string key = explorer.NewKey(ObjectType::aPictureBox);
    const auto node = explorer.NewNode(ObjectType::aPictureBox, app, ExplorerManager::kChild, key, key, 0, 0);
    const auto wrapper = page->Layout->Visualization()->MyWrapper(key);
    ASSERT_TRUE(wrapper);
    // Four bytes, highest first, as PNG stores its numbers. They are built from single characters
    // because a text literal would end at the first zero byte.
    const auto be32 = [](int v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The start of a PNG file: the signature of 8 bytes, a header chunk of length 13, size 3 x 3,
    // bit depth 8 and colour type 2. It stops there and holds no image data.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(3) + be32(3) + "\x08\x02";
    const auto file = testenv::folder().path() / "logo.png";
    os::writeFile(file, png);
    page->SelectNode(node);
    page->ApplyPictureFile(wrapper, file.string());
    // The wrapper keeps the bytes of the file as they are, not a converted picture.
    EXPECT_EQ(wrapper->ImageBuffer(), std::vector<uint8_t>(png.begin(), png.end()));
    // The node still had its key as text, so it takes the name of the file.
    EXPECT_EQ(node->text(), "logo.png");
    EXPECT_EQ(wrapper->PictureBox()->toolTipText(), "logo.png");

    // A folder is no picture file; nor is a missing path.
    for (const std::string& path : {testenv::folder().path().string(), std::string("C:\\none\\x.bmp")}) {
        SCOPED_TRACE(path);
        // Messages add up over the test, so the number before the call is needed to see that
        // exactly one is new.
        const size_t before = shown().size();
        page->ApplyPictureFile(wrapper, path);
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back(), "Invalid path: \"" + path + "\" | ");
        // After a path that cannot be read, the buffer holds a single zero byte instead of being
        // empty or keeping the old picture.
        EXPECT_EQ(wrapper->ImageBuffer(), std::vector<uint8_t>{0});
        EXPECT_FALSE(wrapper->PictureBox()->picture());
        // The path is kept in the tag although nothing could be loaded from it, so the wrong entry
        // remains visible to whoever corrects it.
        EXPECT_EQ(wrapper->PictureBox()->tag(), path);
        EXPECT_EQ(node->text(), "logo.png");
    }

    // A node named otherwise than its standard text keeps its name.
    const auto other = testenv::folder().path() / "mark.png";
    os::writeFile(other, png);
    page->ApplyPictureFile(wrapper, other.string());
    EXPECT_EQ(wrapper->ImageBuffer(), std::vector<uint8_t>(png.begin(), png.end()));
    // The text has been "logo.png" since the first file, which no longer is the standard text, so
    // the second file does not rename the node.
    EXPECT_EQ(node->text(), "logo.png");
}

TEST_F(DesignerTest, BindingANewValueBoxNamesItAfterItsParameter) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT3", "PT3", 0, 0);
    // Selects the field again before each binding, so its rows are up to date, and then commits
    // the name in row 2.
    const auto bind = [&](const char* name) {
        page->SelectNode(field);
        ASSERT_TRUE(page->Properties->clickItem(2));
        page->ParameterComboBox->setText(name);
        bool cancel = false;
        page->ParameterComboBox_Validate(cancel);
    };
    // The node's text is still its key PT3, so the first binding names both the node and the label
    // after the parameter; the label adds a colon.
    bind("PV");
    const auto box = std::dynamic_pointer_cast<ui::TextBox>(page->layoutManager()->TextBoxes().Item("PT3"));
    const auto wrapper = page->Layout->Visualization()->MyWrapper("PT3");
    EXPECT_EQ(box->tag(), "PV");
    EXPECT_EQ(field->text(), "PV");
    EXPECT_EQ(wrapper->Label()->text(), "PV:");
    EXPECT_NE(wrapper->TextBox()->backColor(), ui::kColorButtonFace);
    bind("SV");
    EXPECT_EQ(box->tag(), "SV");
    EXPECT_EQ(field->text(), "PV") << "named by hand now";
    // SV is read only, which the box shows by the button face as background.
    EXPECT_EQ(wrapper->TextBox()->backColor(), ui::kColorButtonFace);
    // An empty name removes the binding. The node keeps its name.
    bind("");
    EXPECT_EQ(box->tag(), "");
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "");
    EXPECT_EQ(field->text(), "PV");
    // A name the device lacks is bound all the same, shown read-only.
    bind("XX");
    EXPECT_EQ(box->tag(), "XX");
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "XX");
    EXPECT_EQ(wrapper->TextBox()->backColor(), ui::kColorButtonFace);
}

TEST_F(DesignerTest, CommitsStoreWhatTheElementCanHold) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    // Selects the node, opens the row's editor, types the text and presses Enter. A failed ASSERT
    // leaves the lambda, not the test.
    const auto commit = [&](const std::shared_ptr<ui::Node>& node, long row, const std::string& text) {
        page->SelectNode(node);
        ASSERT_TRUE(page->Properties->clickItem(row));
        page->TextBox->setText(text);
        int16_t enter = 13;
        page->TextBox_KeyPress(enter);
    };

    const std::string sliderKey = explorer.NewKey(ObjectType::aSlider);
    const auto sliderNode = explorer.NewNode(ObjectType::aSlider, app, ExplorerManager::kChild, sliderKey, sliderKey, 0, 0);
    page->SelectNode(sliderNode);
    auto& slider = *page->Layout->Visualization()->MyWrapper(sliderKey)->Slider();
    // Known limits to start from: the cases below try to change the maximum in row 3 against a
    // minimum of 1.
    slider.setMax(10);
    slider.setMin(1);
    const size_t messages = shown().size();
    commit(sliderNode, 3, "abc");
    ASSERT_EQ(shown().size(), messages + 1);
    // A text that is no number gives one message, which starts with its error number, and the
    // maximum stays.
    EXPECT_EQ(shown().back().rfind("13: ", 0), 0u) << shown().back();
    EXPECT_EQ(slider.max(), 10);
    // A maximum equal to the minimum would leave the slider no range. It is refused without a
    // message.
    commit(sliderNode, 3, "1");
    EXPECT_EQ(slider.max(), 10);
    EXPECT_EQ(shown().size(), messages + 1);
    commit(sliderNode, 3, "2.5");
    // The slider holds whole numbers, so 2.5 becomes 2, and the row shows the stored value and not
    // the typed one.
    EXPECT_EQ(slider.max(), 2);
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "2");

    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT3", "PT3", 0, 0);
    commit(field, 3, "Pressure transmitter");
    // The label keeps 15 characters, "Pressure transm", and adds a colon; the row shows the
    // shortened text without it.
    EXPECT_EQ(page->Layout->Visualization()->MyWrapper("PT3")->Label()->text(), "Pressure transm:");
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "Pressure transm");
    // Without a label the value box takes the label's place: the group ends a label column earlier.
    const auto& wrapper = *page->Layout->Visualization()->MyWrapper("PT3");
    // The comment is the last part of the group, so its right edge is the end of the whole.
    const auto groupEnd = [&] { return wrapper.Comment()->left() + wrapper.Comment()->width(); };
    // Measured before the label is removed; the difference afterwards is the width of the label
    // column.
    const float labelled = groupEnd();
    commit(field, 3, "");
    EXPECT_EQ(wrapper.TextBox()->left(), wrapper.Label()->left());
    EXPECT_FLOAT_EQ(labelled - groupEnd(), 1755.0f);

    // Enter with the row's own text changes nothing.
    page->setModified(false);
    commit(app, 1, "Main");
    EXPECT_FALSE(page->modified());
    explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT2", "Service", 0, 0);
    // Creating the second application is done with, so the mark seen below comes from the commit.
    page->setModified(false);
    commit(app, 1, "Service");
    // The refused title reaches neither the tree nor the screen.
    EXPECT_EQ(app->text(), "Main");
    EXPECT_EQ(page->Layout->Visualization()->Title(), "Main");
    // A commit on a shown screen marks the design before the taken title is refused.
    EXPECT_TRUE(page->modified());
    // The own title in capitals is not a taken one, just as when the text is edited in the tree.
    commit(app, 1, "MAIN");
    EXPECT_EQ(app->text(), "MAIN");
}

TEST_F(DesignerTest, ValueRowsTakeTheEditorOfTheirArgumentsParameter) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    // Four arguments, the first three with empty values. Their value rows are 5, 7, 9 and 11.
    command->setTag(",DT,,OM,,TW,,XX,1");
    page->SelectNode(command);
    struct Case {
        long row;
        const char* editor;
        std::vector<std::string> items;
    };
    // The month view stays until a date is picked, so it comes last.
    for (const auto& c : {Case{7, "CodeTableComboBox", {"Reserved"}}, Case{9, "CodeTableComboBox", {}},
                          Case{11, "TextBox", {}}, Case{5, "MonthView", {}}}) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(page->Properties->clickItem(c.row));
        std::vector<std::string> shownEditors;
        // The four editors have different types; as plain controls they fit into one list, where
        // their visibility and name can be read.
        for (const auto& editor : {std::static_pointer_cast<ui::Control>(page->MonthView),
                                   std::static_pointer_cast<ui::Control>(page->CodeTableComboBox),
                                   std::static_pointer_cast<ui::Control>(page->TextBox),
                                   std::static_pointer_cast<ui::Control>(page->ParameterComboBox)})
            if (editor->visible())
                shownEditors.push_back(editor->name());
        // Exactly one editor may be visible, so opening one has to hide the one before.
        EXPECT_EQ(shownEditors, std::vector<std::string>{c.editor});
        if (std::string(c.editor) == "CodeTableComboBox") {
            std::vector<std::string> items;
            for (int i = 0; i < page->CodeTableComboBox->listCount(); ++i)
                items.push_back(page->CodeTableComboBox->list(i));
            EXPECT_EQ(items, c.items);
        }
    }
}

TEST_F(DesignerTest, AnEmptyValueTakesItsParametersFirstCodeOrZero) {
    ASSERT_TRUE(open());
    struct Case {
        const char* parameter;
        const char* typed;
        const char* adjusted;
    };
    // An empty value becomes the first code for an enumerator, here "High", and 0 for a number;
    // packed ASCII text may stay empty. Values that are valid already come back unchanged.
    for (const Case c : {Case{"TV", "", "High"}, Case{"PV", "", "0"}, Case{"SV", "", "0"}, Case{"UN", "", "0"},
                         Case{"PA", "", ""}, Case{"TV", "Low", "Low"}, Case{"IN", "-7", "-7"}}) {
        SCOPED_TRACE(std::string(c.parameter) + " " + c.typed);
        page->setModified(false);
        std::string text = c.typed;
        EXPECT_TRUE(page->AdjustValueText(text, c.parameter));
        EXPECT_EQ(text, c.adjusted);
        // The call sets the mark even where the text stays the same, as for "Low". Comparing old
        // and new value is up to the caller.
        EXPECT_TRUE(page->modified());
    }
}

TEST_F(DesignerTest, AnAdjustedValueIsTheOneMeantOrRefusedNamingItsParameter) {
    ASSERT_TRUE(open());
    // 400 digits are more than even a double can hold, so the number has to be refused and not
    // stored as infinity.
    const std::string digits400(400, '9');
    struct Case {
        const char* parameter;
        std::string typed;
        const char* adjusted; // nullptr: refused
    };
    // A comma is no decimal point and hexadecimal is not read. 1e39 is a valid double but beyond a
    // float, whose limit is about 3.4e38. A byte takes 0 to 255, so -5 and 300 fail. Leading
    // zeros, a plus sign and a leading space are dropped. 30 February does not exist, and the
    // accepted dates run from 1900 to 2155.
    const Case cases[] = {
        {"PV", "7,5", nullptr},   {"PV", "1.2.3", nullptr},  {"PV", "-", nullptr},    {"PV", "-5", "-5"},
        {"PV", "+3", "3"},        {"PV", "0x10", nullptr},   {"PV", "1e39", nullptr}, {"PV", "1e400", nullptr},
        {"PV", "012.5", "12.5"},  {"PV", "NaN", nullptr},    {"PV", " 12", "12"},     {"PV", digits400, nullptr},
        {"SV", "7,5", nullptr},   {"SV", "-5", nullptr},     {"SV", "+3", "3"},       {"SV", "300", nullptr},
        {"UN", "1e39", nullptr},  {"UN", "1e3", "1.e+3"},    {"IN", "x", nullptr},    {"IN", "-5", "-5"},
        {"TV", "x", nullptr},     {"TV", "Low", "Low"},      {"DT", "2/30/2024", nullptr},
        {"DT", "12/30/1899", nullptr}, {"DT", "1/1/1900", "1/1/1900"}, {"DT", "12/31/2155", "12/31/2155"},
        {"DT", "x", nullptr},
    };
    for (const auto& c : cases) {
        // The typed text is cut to 20 characters, which keeps the trace readable for the 400
        // digits.
        SCOPED_TRACE(std::string(c.parameter) + " <- \"" + c.typed.substr(0, 20) + "\"");
        // Cleared for each case, so the one message expected below belongs to this value.
        messages()->ClearMessages();
        page->setModified(false);
        std::string text = c.typed;
        const bool adjusted = page->AdjustValueText(text, c.parameter);
        EXPECT_EQ(adjusted, c.adjusted != nullptr);
        EXPECT_EQ(page->modified(), adjusted);
        if (adjusted) {
            EXPECT_EQ(text, c.adjusted);
            continue;
        }
        ASSERT_EQ(shown().size(), 1u);
        // The message names the parameter between colons, so a user with several arguments sees
        // which value was refused.
        EXPECT_NE(shown()[0].find(std::string(": ") + c.parameter + ": "), std::string::npos) << shown()[0];
    }
}

TEST_F(DesignerTest, ModeAndBorderChangeOnlyForANameOfTheirList) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto frameNode = explorer.NewNode(ObjectType::aFrame, app, ExplorerManager::kChild, "FT2", "Group", 0, 0);
    page->SelectNode(app);
    const auto screen = page->Layout->Visualization();
    ASSERT_TRUE(screen);
    // The validation handler is passed as a member pointer, so one lambda serves both combo boxes.
    // The mark is cleared after the selection and before the commit.
    const auto pick = [&](const std::shared_ptr<ui::Node>& node, long row, ui::ComboBox& combo, const char* text,
                          void (Designer::*validate)(bool&)) {
        page->SelectNode(node);
        page->setModified(false);
        ASSERT_TRUE(page->Properties->clickItem(row));
        combo.setText(text);
        bool cancel = false;
        ((*page).*validate)(cancel);
    };

    // "off-/online" is a name of the list and is stored as mode 3. The second text means much the
    // same but is not in the list, so the mode and the mark stay.
    pick(app, 4, *page->OperatingModeComboBox, "off-/online", &Designer::OperatingModeComboBox_Validate);
    EXPECT_EQ(screen->OperatingMode(), ScreenPlan::Fdt_operatingMode(3));
    EXPECT_TRUE(page->modified());
    pick(app, 4, *page->OperatingModeComboBox, "offline and online", &Designer::OperatingModeComboBox_Validate);
    EXPECT_EQ(screen->OperatingMode(), ScreenPlan::Fdt_operatingMode(3));
    EXPECT_FALSE(page->modified());

    const auto frame = std::dynamic_pointer_cast<ui::Frame>(page->layoutManager()->Frames().Item("FT2"));
    ASSERT_TRUE(frame);
    // The names "True" and "False" stand for the border styles 1 and 0.
    pick(frameNode, 2, *page->FrameBorderComboBox, "False", &Designer::FrameBorderComboBox_Validate);
    EXPECT_EQ(frame->borderStyle(), 0);
    EXPECT_TRUE(page->modified());
    pick(frameNode, 2, *page->FrameBorderComboBox, "yes", &Designer::FrameBorderComboBox_Validate);
    EXPECT_EQ(frame->borderStyle(), 0);
    EXPECT_FALSE(page->modified());
    // The row still shows the stored value and not the refused "yes".
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "False");
    pick(frameNode, 2, *page->FrameBorderComboBox, "True", &Designer::FrameBorderComboBox_Validate);
    EXPECT_EQ(frame->borderStyle(), 1);
    EXPECT_TRUE(page->modified());
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "True");

    // Row 1 of a frame names its caption and its node.
    page->SelectNode(frameNode);
    ASSERT_TRUE(page->Properties->clickItem(1));
    page->TextBox->setText("Outputs");
    int16_t enter = 13;
    page->TextBox_KeyPress(enter);
    EXPECT_EQ(frame->caption(), "Outputs");
    EXPECT_EQ(frameNode->text(), "Outputs");
}

TEST_F(DesignerTest, CommandBindingsReplaceAppendAndDropArguments) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    // Selecting the command again before each pick rebuilds the rows, so the row number refers to
    // the arguments as the previous pick left them.
    const auto bind = [&](long row, const char* name) {
        page->SelectNode(command);
        ASSERT_TRUE(page->Properties->clickItem(row));
        ASSERT_TRUE(page->ParameterComboBox->visible());
        page->ParameterComboBox->setText(name);
        bool cancel = false;
        page->ParameterComboBox_Validate(cancel);
    };
    struct Case {
        std::vector<std::pair<long, const char*>> picks;
        const char* tag;
    };
    // Row 6 is the name of the second argument: TV replaces SV and takes its first code, since
    // "abc" does not carry over. Row 8 is the empty row and appends PV, although PV is there
    // already. An empty name in row 4 drops the first argument; done twice it also drops SV, which
    // has moved up to row 4.
    for (const auto& c : {Case{{{6, "TV"}}, ",PV,1.5,TV,High"}, Case{{{8, "PV"}}, ",PV,1.5,SV,abc,PV,0"},
                          Case{{{4, ""}}, ",SV,abc"}, Case{{{4, ""}, {4, ""}}, ""}}) {
        SCOPED_TRACE(c.tag);
        command->setTag(",PV,1.5,SV,abc");
        for (const auto& [row, name] : c.picks)
            bind(row, name);
        EXPECT_EQ(command->tag(), c.tag);
    }
}

} // namespace
} // namespace ScreenForge

namespace ScreenForge {
namespace {

// A picked code-table text or calendar date goes into the argument list through its own writer:
// a "," in the picked value, or in another argument's, stays inside that value.
TEST_F(DesignerEditingTest, PicksKeepTheCommasOfTheirValueAndOfTheOtherArguments) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto app = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild, "AT1", "A", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "ST2", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "100 (0)", 0, 0);
    const std::string before = com::CStr(com::Variant(com::Date::fromParts(2026, 3, 1)));
    const auto picked = com::Date::fromParts(2026, 12, 24);
    // The tag is written by the class itself, so the quoting of "Acme, Inc." is not spelled out in
    // the test.
    CommandArguments arguments;
    arguments.append("DAY", before);
    arguments.append("OWNER", "Acme, Inc.");
    arguments.append("MFR_ID", "Old");
    command->setTag(arguments.tag());
    page->SelectNode(command);
    auto& rows = *page->Properties->ListItems();

    // Row 9 is the value of the third argument, 2 * 3 + 3. It is still found there although the
    // second value contains a comma, which must not add rows.
    page->Properties->setSelectedItem(rows.Item(9));
    page->CodeTableComboBox->setText("Vortek Instruments, LLC");
    bool cancel = false;
    page->CodeTableComboBox->Validate.raise(cancel);
    using A = CommandArguments::Argument;
    // The tag is read back before comparing, so the test is about the arguments and not about how
    // they are quoted.
    EXPECT_EQ(CommandArguments::fromTag(command->tag()).arguments(),
              (std::vector<A>{{"DAY", before}, {"OWNER", "Acme, Inc."}, {"MFR_ID", "Vortek Instruments, LLC"}}));

    // The rows are built anew from the changed tag before the first argument is edited.
    page->SelectNode(command);
    page->Properties->setSelectedItem(page->Properties->ListItems()->Item(5));
    // The calendar is shown by hand, without a click on the row; the page finds the argument
    // through the selected row 5.
    page->MonthView->setVisible(true);
    ASSERT_TRUE(ui::UserInput::pickDate(*page->MonthView, picked));
    // The new date stands in the first argument, and both values with commas came through a second
    // rewriting unharmed.
    EXPECT_EQ(CommandArguments::fromTag(command->tag()).arguments(),
              (std::vector<A>{{"DAY", com::CStr(com::Variant(picked))},
                              {"OWNER", "Acme, Inc."},
                              {"MFR_ID", "Vortek Instruments, LLC"}}));
}

// The rows of an application stay shown after its node was removed; a commit then has no screen
// to store into and does nothing.
TEST_F(DesignerEditingTest, ACommitWithoutAShownScreenDoesNothing) {
    openForEditing();
    auto& explorer = *page->explorerManager();
    const auto app = explorer.NewNode(ObjectType::anApplication, node("Root"), ExplorerManager::kChild, "AT1", "A", 0, 0);
    page->SelectNode(app);
    // Deleted through the explorer manager and not through the Delete key.
    explorer.DeleteNode(app);
    // The precondition of the whole test: no screen is left for a commit to store into.
    ASSERT_FALSE(page->Layout->Visualization());
    page->setModified(false);
    // The rows as the page left them shown.
    auto& rows = *page->Properties->ListItems();
    // Should the list be empty by now, four rows in the order of an application's properties are
    // put in, so the row numbers below hold in both cases.
    if (rows.Count() == 0) {
        for (const auto& [text, value] : std::vector<std::pair<std::string, std::string>>{
                 {"Name", "A"}, {"User level", "Planning Engineer"}, {"Help file", ""}, {"Operating Mode", "online"}})
            rows.Add(rows.Count() + 1, {}, text)->setSubItem(1, value);
    }
    bool cancel = false;
    // Each editor commits into the selected row, so the row is set before the event is raised: 2
    // for the user level, 4 for the operating mode.
    page->Properties->setSelectedItem(rows.Item(2));
    page->UserLevelComboBox->setText("Operator");
    page->UserLevelComboBox->Validate.raise(cancel);
    page->Properties->setSelectedItem(rows.Item(4));
    page->OperatingModeComboBox->setText("offline");
    page->OperatingModeComboBox->Validate.raise(cancel);
    // The rows keep their old values. Showing "Operator" here would claim a change that no screen
    // has received.
    EXPECT_EQ(rows.Item(2)->subItem(1), "Planning Engineer");
    EXPECT_EQ(rows.Item(4)->subItem(1), "online");
    EXPECT_FALSE(page->modified());
    // The title's commit finds no screen either, and the list then shows the selected node.
    page->Properties->setSelectedItem(rows.Item(1));
    page->TextBox->setText("B");
    page->TextBox->Validate.raise(cancel);
    // Just the root is left in the tree: the commit neither brought the application back nor gave
    // its title to the root.
    EXPECT_EQ(page->Explorer->Nodes()->Count(), 1);
    EXPECT_NE(node("Root")->text(), "B");
    EXPECT_FALSE(page->modified()) << "the title is stored nowhere";
}

} // namespace
} // namespace ScreenForge
