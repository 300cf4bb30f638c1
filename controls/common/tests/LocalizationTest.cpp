/*
 * Checks how resource texts reach the controls of a page and how help requests reach the viewer.
 * Each resource text names its own number, so an expected "T1500" tells which id was used. The
 * page tests give controls their ids in a tag, caption or tool tip, run the localisation and read
 * the texts back. The help test reads the call record that the viewer keeps for the whole process.
 */
#include "common/Help.h"
#include "common/Localization.h"

#include "plinth/ResourceServer.h"
#include "ui/Frame.h"
#include "ui/HelpViewer.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/TabDialog.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/Toolbar.h"
#include "ui/UserControl.h"

#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace controls {
namespace {

// The record of help calls is static, so it is cleared after each test; the exact count of calls
// in the help test relies on starting empty. The initialiser registers the reset before the tests
// run.
const bool kHelpViewerReset = testenv::resetAfterEachTest([] { ui::HelpViewer::reset(); });

// Resource texts "T" & number for every number the test uses.
std::string writeTexts() {
    std::string file = "<Resources languageId=\"9\">";
    for (const int id : {1200, 1201, 1300, 1301, 1400, 1401, 1402, 1500, 1600, 1700, 1800, 1900})
        file += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
    file += "</Resources>";
    const auto folder = testenv::folder().path() / "Resources";
    std::filesystem::create_directories(folder);
    os::writeFile(folder / "9.xml", file);
    return folder.string();
}

// Each test gets a fresh page and server, and the resource file is written while the fixture is
// constructed, before the test body runs.
class LocalizationTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::UserControl> page = std::make_shared<ui::UserControl>();
    std::shared_ptr<plinth::ResourceServer> server = std::make_shared<plinth::ResourceServer>();
    std::string base = writeTexts();

    // The caption "design" marks a text that was not replaced: a label still showing it after the
    // walk took no resource text.
    std::shared_ptr<ui::Label> label(const std::string& name, const std::string& tag) {
        auto control = page->add<ui::Label>(name);
        control->setCaption("design");
        control->setTag(tag);
        return control;
    }
};

TEST_F(LocalizationTest, EachClassTakesItsTextsFromTheIdsItHolds) {
    const auto numeric = label("lblNumeric", "1500");
    const auto letters = label("lblLetters", "abc");
    const auto empty = label("lblEmpty", "");
    // No text has this number, so the caption must stay as designed.
    const auto beyond = label("lblBeyond", "70000");
    const auto blanks = label("lblBlanks", " 1600 ");
    auto tip = label("lblTip", "");
    tip->setToolTipText("1700");
    auto frame = page->add<ui::Frame>("fraGeneral");
    frame->setTag("1201");
    auto toolbar = page->add<ui::Toolbar>("tbrMain");
    auto button = toolbar->Buttons()->Add(0, "", "Read");
    button->setTag("1200");
    auto strip = page->add<ui::TabStrip>("tabMain");
    auto tab = strip->Tabs()->Add(0, "", "design");
    tab->setTag("1300");
    tab->setToolTipText("1301");
    auto list = page->add<ui::ListView>("lvwValues");
    list->ColumnHeaders()->Add(0, "", "design")->setTag("1800");
    auto menu = page->add<ui::Menu>("mnuFile");
    menu->setCaption("1900");
    // A text box has no caption: its Tag is passed over, its tool tip still localised.
    auto box = page->add<ui::TextBox>("txtValue");
    box->setTag("1500");
    box->setToolTipText("1600");

    // The ids are read during this call, so tags, captions and tool tips must all be set before
    // it.
    LocalizeControls(*page, server, base);

    EXPECT_EQ(numeric->caption(), "T1500");
    EXPECT_EQ(letters->caption(), "design");
    EXPECT_EQ(empty->caption(), "design");
    EXPECT_EQ(beyond->caption(), "design");
    EXPECT_EQ(blanks->caption(), "T1600");
    EXPECT_EQ(tip->toolTipText(), "T1700");
    EXPECT_EQ(frame->caption(), "T1201");
    // A frame uses its tag for the tool tip as well as the caption, though no tool tip id was set.
    EXPECT_EQ(frame->toolTipText(), "T1201");
    // A toolbar button takes its tag for the tool tip only and keeps its own text.
    EXPECT_EQ(button->toolTipText(), "T1200");
    EXPECT_EQ(button->text(), "Read");
    EXPECT_EQ(tab->text(), "T1300");
    EXPECT_EQ(tab->toolTipText(), "T1301");
    EXPECT_EQ(list->ColumnHeaders()->Item(1)->text(), "T1800");
    EXPECT_EQ(menu->caption(), "T1900");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->toolTipText(), "T1600");
}

TEST_F(LocalizationTest, ATabDialogNumbersItsTabsFromItsTagAndEndsOnTheFirst) {
    auto dialog = page->add<ui::TabDialog>("sstMain");
    dialog->setTabs(3);
    dialog->setTag("1400");
    // Showing the last tab lets the test see which tab the plain walk changes, and that the
    // numbering later returns to the first.
    dialog->setTab(2);

    LocalizeControls(*page, server, base);
    EXPECT_EQ(dialog->tabCaption(0), "Tab 0") << "the plain walk takes the Tag for the shown tab only";
    EXPECT_EQ(dialog->tabCaption(2), "T1400");

    // Tab n takes the text of the tag plus n: 1400 + 2 gives "T1402" for the third tab.
    LocalizeTabControls(*page, server, base);
    EXPECT_EQ(dialog->tabCaption(0), "T1400");
    EXPECT_EQ(dialog->tabCaption(1), "T1401");
    EXPECT_EQ(dialog->tabCaption(2), "T1402");
    EXPECT_EQ(dialog->tab(), 0);
}

TEST(HelpTest, ShowsAContextOrTheDefaultTopicAndClosesAll) {
    const auto file = testenv::folder().path() / "help.chm";
    os::writeFile(file, "help");
    EXPECT_NE(ShowHelp(file.string(), 1500, 7), 0);
    EXPECT_NE(ShowHelp(file.string(), 0, 7), 0);
    // A missing file gives 0, but the request is still recorded: it is the third of the four calls
    // counted below.
    EXPECT_EQ(ShowHelp((testenv::folder().path() / "missing.chm").string(), 1500, 7), 0);
    CloseAllHelp(7);
    const auto& calls = ui::HelpViewer::calls();
    // An assertion that ends the test here keeps the indexing below within the record.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].command, ui::HelpViewer::kHelpContext);
    EXPECT_EQ(calls[0].data, 1500);
    EXPECT_EQ(calls[1].command, ui::HelpViewer::kDisplayTopic);
    EXPECT_EQ(calls[1].data, 0);
    EXPECT_EQ(calls[3].command, ui::HelpViewer::kCloseAll);
    EXPECT_EQ(calls[3].owner, 7);
    EXPECT_EQ(ui::HelpViewer::openWindowCount(), 0u);
}

} // namespace
} // namespace controls
