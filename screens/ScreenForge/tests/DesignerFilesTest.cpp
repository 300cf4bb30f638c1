// The designer page's file bar: load, import and save of screen description files, the save
// question in front of a load, and the page's identity following the file it loaded.
#include "SampleScreenFile.h"
#include "DesignerFixture.h"

#include "ScreenForge/LayoutDocument.h"
#include "ScreenForge/LayoutManager.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/ListItemCollection.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "ui/UserInput.h"

#include "com/Strings.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/Paths.h"
#include "support/RoundTrip.h"
#include "support/SaveFailures.h"
#include "os/WriteFaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using namespace testing_support;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DesignerFilesTest : public DesignerTest {
protected:
    // The bar names its files in its own form: folder, a backslash, the name.
    std::string inProject(const std::string& name) const { return project.string() + "\\" + name; }
    std::string onDisk(const std::string& name) const { return os::readFile(project / name); }
    bool exists(const std::string& name) const { return fs::exists(project / name); }
    void load(const std::string& name, std::string text = kSampleFile) {
        std::string path = inProject(name);
        page->LoadSaveControl_LoadButtonClick(path, text);
    }
    void save(const std::string& name) {
        std::string path = inProject(name);
        page->LoadSaveControl_SaveButtonClick(path);
    }
    std::shared_ptr<ui::Node> node(const std::string& key) const { return page->Explorer->Nodes()->find(key); }
    std::string bar() const {
        const auto& b = *page->LoadSaveControl;
        return std::to_string(b.MfrId()) + " / " + std::to_string(b.deviceTypeCode()) + " / " +
               std::to_string(b.xmlMajorversion()) + " / " + std::to_string(b.xMLMinorVersion());
    }
};

TEST_F(DesignerFilesTest, AHandMadeDesignIsSavedRaisesTheMinorAndIsOfferedAsFunctions) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    explorer.NewNode(ObjectType::anApplication, node("Root"), 4, explorer.NewKey(ObjectType::anApplication), "AT1", 0, 0);
    explorer.NewNode(ObjectType::aSequence, node("AT1"), 4, explorer.NewKey(ObjectType::aSequence), "ST2", 300, 400);
    explorer.NewNode(ObjectType::aCommand, node("ST2"), 4, explorer.NewKey(ObjectType::aCommand), "100 (0)", 0, 0);
    page->setModified(true);

    save("26_1_1_1033_app.xml");
    EXPECT_EQ(bar(), "26 / 1 / 1 / 1");
    EXPECT_EQ(dtm->resets, 1);
    EXPECT_FALSE(page->modified());
    const std::string text = onDisk("26_1_1_1033_app.xml");
    EXPECT_TRUE(contains(text, "fdt:version=\"1.1\" text=\"26_1\">")) << text;
    EXPECT_TRUE(contains(text, "<Application name=\"AT1\" userLevel=\"planningEngineer\" operatingMode=\"online\" "
                               "functionId=\"1000\" text=\"T1141 AT1\" path=\"\">"))
        << text;
    EXPECT_TRUE(contains(text, "<Button name=\"ST2\" text=\"T1117 ST2\">\r\n\t\t\t<Commands number=\"100\" extension=\"0\"/>"
                               "\r\n\t\t\t<Proportions left=\"300\" top=\"400\" height=\"350\" width=\"1095\"/>"))
        << text;
    EXPECT_FALSE(contains(text, "CmdParam"));

    // Unchanged, the next save writes the same version.
    save("26_1_1_1033_app.xml");
    EXPECT_EQ(bar(), "26 / 1 / 1 / 1");
    EXPECT_EQ(dtm->resets, 2);
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_TRUE(shown().empty()) << testing::PrintToString(shown());
}

TEST_F(DesignerFilesTest, ALoadedFileSetsTheBarAndTheTreeAndSavesAgainByteForByte) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
    EXPECT_EQ(node("Root")->text(), "26_1");
    EXPECT_FALSE(page->modified());
    EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
    EXPECT_EQ(node("AT1")->text(), "Main");
    EXPECT_EQ(node("PT3")->parent(), node("FT2"));
    EXPECT_EQ(node("FT2")->parent(), node("AT1"));
    EXPECT_EQ(node("CT5")->parent(), node("ST4"));
    EXPECT_EQ(node("CT5")->text(), "48 (0)");
    EXPECT_EQ(node("CT5")->tag(), ",P1,5,P2,On");
    EXPECT_EQ(node("AT6")->text(), "Main/Import AT6");
    EXPECT_EQ(node("ET7")->parent(), node("AT6"));
    EXPECT_EQ(node("ET7")->text(), "T1");
    EXPECT_EQ(dtm->calls.back(), "AccessExtendedInformation REF-1 26 1");

    save("26_1_3_1033_app.xml");
    const std::string s2 = onDisk("26_1_3_1033_app.xml");
    EXPECT_TRUE(contains(s2, "fdt:version=\"2.7\"")) << s2;
    EXPECT_TRUE(contains(s2, "functionId=\"1000\"")) << s2;
    EXPECT_TRUE(contains(s2, "functionId=\"1002\"")) << s2;
    EXPECT_TRUE(contains(s2, "border=\"1\"") || contains(s2, "border=\"true\"")) << s2;
    std::size_t params = 0;
    for (auto at = s2.find("<CmdParam name=\"CT5\""); at != std::string::npos; at = s2.find("<CmdParam name=\"CT5\"", at + 1))
        ++params;
    EXPECT_EQ(params, 2u) << s2;

    // A fresh page that loads S2 and saves it writes S2 again.
    answer = plinth::UserMessage::kNo;
    page->PrepareToRelease();
    ASSERT_TRUE(open());
    load("26_1_3_1033_app.xml", s2);
    save("26_1_4_1033_app.xml");
    EXPECT_EQ(onDisk("26_1_4_1033_app.xml"), s2);
}

TEST_F(DesignerFilesTest, TheRootsFileRowNamesTheLoadedFile) {
    ASSERT_TRUE(open());
    const auto fileRow = [this] {
        page->SelectNode(node("Root"));
        const auto& rows = *page->Properties->ListItems();
        return rows.Item(1)->text() + " = " + rows.Item(1)->subItem(1);
    };
    EXPECT_EQ(fileRow(), "T1140 = ");
    load("26_1_2_1033_app.xml");
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->text(), "T1147");
    // Shown as a native path.
    const std::string shown = (project / "26_1_2_1033_app.xml").string();
    EXPECT_EQ(page->Properties->ListItems()->Item(1)->subItem(1), shown);
    EXPECT_EQ(fileRow(), "T1140 = " + shown);
}

TEST_F(DesignerFilesTest, AnIncompleteDesignIsNotSavedAndStaysUnsaved) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    page->layoutManager()->TextBoxes().Item("PT3")->setTag("");
    page->setModified(true);
    const int resets = dtm->resets;

    save("out.xml");
    EXPECT_EQ(shown().back(), node("PT3")->text() + " not complete | ");
    EXPECT_FALSE(exists("out.xml"));
    EXPECT_EQ(dtm->resets, resets);
    EXPECT_TRUE(page->modified());
    EXPECT_EQ(bar(), "26 / 1 / 2 / 7");

    // Yes to the question saves nothing, so the load that asked does not replace the design.
    answer = plinth::UserMessage::kYes;
    load("27_3_1_1033_app.xml");
    EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
    EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
    EXPECT_TRUE(page->modified());
    EXPECT_TRUE(node("PT3"));
    EXPECT_FALSE(page->AskToSave());
}

TEST_F(DesignerFilesTest, TheQuestionBeforeALoadEitherChangesNothingOrSavesTheOldDesignFirst) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    page->setModified(true);
    const auto functions = functionRows();
    const auto calls = dtm->calls.size();
    std::string other = kSampleFile;
    other.replace(other.find("2.7"), 3, "3.4");

    answer = plinth::UserMessage::kCancel;
    load("27_3_1_1033_app.xml", other);
    EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
    EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
    EXPECT_EQ(node("Root")->text(), "26_1");
    EXPECT_EQ(functionRows(), functions);
    EXPECT_EQ(dtm->calls.size(), calls);
    EXPECT_TRUE(page->modified());

    // Yes saves where Save saves: the device type's file of the bar's language.
    answer = plinth::UserMessage::kYes;
    load("27_3_1_1033_app.xml", other);
    EXPECT_TRUE(contains(onDisk("26_1_2_9_app.xml"), "fdt:version=\"2.8\""));
    EXPECT_EQ(bar(), "27 / 3 / 3 / 4");
    EXPECT_EQ(node("Root")->text(), "27_3");
    EXPECT_EQ(page->fileName(), inProject("27_3_1_1033_app.xml"));
    EXPECT_EQ(dtm->calls.back(), "AccessExtendedInformation REF-1 27 3");
    EXPECT_FALSE(page->modified());
}

TEST_F(DesignerFilesTest, TheIdentityFollowsTheLoadedFile) {
    ASSERT_TRUE(open());
    // Names of three or six parts carry no identity.
    for (const char* name : {"a_b_app.xml", "1_2_3_4_5_app.xml"}) {
        load(name);
        EXPECT_EQ(node("Root")->text(), "0_0") << name;
        EXPECT_EQ(bar(), "0 / 0 / 2 / 7") << name;
    }
    load("30_5_1_1033_app.xml");
    EXPECT_EQ(node("Root")->text(), "30_5");

    // Back to the DTM's own manufacturer is a change after such a load.
    int16_t manufacturer = 26;
    page->LoadSaveControl->setMfrId(manufacturer);
    page->LoadSaveControl_MfrIdChanged(manufacturer);
    EXPECT_EQ(dtm->calls.back(), "AccessExtendedInformation REF-1 26 5");
    EXPECT_EQ(node("Root")->text(), "26_5");
    EXPECT_TRUE(page->modified());

    // Both at once keep the flag; the same values again change nothing.
    page->setModified(false);
    int16_t mfr = 31;
    int16_t type = 6;
    page->LoadSaveControl->setMfrId(mfr);
    page->LoadSaveControl->setDeviceTypeCode(type);
    page->LoadSaveControl_MFRAndDeviceTypeChanged(mfr, type);
    EXPECT_EQ(dtm->calls.back(), "AccessExtendedInformation REF-1 31 6");
    EXPECT_EQ(node("Root")->text(), "31_6");
    EXPECT_FALSE(page->modified());
    const auto calls = dtm->calls.size();
    page->LoadSaveControl_DeviceTypeChanged(type);
    page->LoadSaveControl_MFRAndDeviceTypeChanged(mfr, type);
    EXPECT_EQ(dtm->calls.size(), calls);
}

TEST_F(DesignerFilesTest, AnImportAddsApplicationsAndLeavesFileVersionsAndIdentity) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    std::string other = kSampleFile;
    other.replace(other.find("2.7"), 3, "3.4");
    std::string path = inProject("27_3_1_1033_app.xml");
    page->LoadSaveControl_ImportButtonClick(path, other);
    EXPECT_EQ(node("AT8")->text(), "Main/Import AT8");
    EXPECT_EQ(node("AT8")->parent(), node("Root"));
    EXPECT_TRUE(node("AT1"));
    EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
    EXPECT_EQ(node("Root")->text(), "26_1");
    EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
    EXPECT_TRUE(page->modified());

    // A text that does not parse is reported and leaves the tree.
    const auto count = page->Explorer->Nodes()->Count();
    answer = plinth::UserMessage::kNo;
    std::string broken = "<Device";
    page->LoadSaveControl_ImportButtonClick(path, broken);
    EXPECT_EQ(page->Explorer->Nodes()->Count(), count);
    EXPECT_FALSE(shown().empty());
}

// A file the designer refuses takes nothing: the design, the bar's identity and the flag stay as
// they were, and the one message names the file and what it cannot take.
TEST_F(DesignerFilesTest, ARefusedFileLeavesTheDesignTheIdentityAndTheFlag) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    ASSERT_FALSE(page->modified());
    const auto count = page->Explorer->Nodes()->Count();
    // A frame without its own size holding a label: the designer can place neither.
    const std::string incomplete =
        "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" text=\"x\"><Application name=\"Setup\" text=\"Incomplete\">"
        "<Control><Frame name=\"Range\" text=\"Range\"><Proportions left=\"0\" top=\"0\" height=\"2000\" width=\"6000\"/>"
        "<Control><Frame name=\"Inner\"><Control><SingleLabel name=\"Nested\" text=\"Nested\">"
        "<Proportions left=\"120\" top=\"240\" height=\"300\" width=\"2000\"/></SingleLabel></Control></Frame>"
        "</Control></Frame></Control></Application></Device>";
    const std::string unplaced =
        "The element 'Inner' of the application 'Setup' has no Proportions: the designer cannot place it, nor keep "
        "what it holds.";
    const struct {
        const char* what;
        bool import;
        std::string name;
        std::string text;
        std::string cause;
    } cases[] = {
        {"an import that does not parse", true, "26_1_5_1033_app.xml", "<Device", "Line 1"},
        {"an import with a frame it cannot place", true, "26_1_5_1033_app.xml", incomplete, unplaced},
        {"a load with a frame it cannot place", false, "26_1_5_1033_app.xml", incomplete, unplaced},
        {"a load whose name gives a device type beyond the bar", false, "26_57889_1_1033_app.xml", kSampleFile,
         "T1321 26 / 57889"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages()->ClearMessages();
        std::string path = inProject(c.name);
        std::string text = c.text;
        if (c.import)
            page->LoadSaveControl_ImportButtonClick(path, text);
        else
            page->LoadSaveControl_LoadButtonClick(path, text);
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(c.cause)) << messages[0];
        EXPECT_TRUE(messages[0].ends_with("\r\n(" + (project / c.name).string() + ") | ")) << messages[0];
        EXPECT_EQ(page->Explorer->Nodes()->Count(), count);
        EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
        EXPECT_EQ(node("Root")->text(), "26_1");
        EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
        EXPECT_FALSE(page->modified()) << "a refused file changes nothing the user made";
    }
}

// A document the schema admits but the designer cannot build whole (a slider whose minimum lies
// above its maximum): the load and the import say so, and the design, the file, the versions,
// the identity and the flag stay as they were, so the next save writes the design unchanged.
TEST_F(DesignerFilesTest, ADocumentNotBuiltWholeSaysSoAndLeavesTheDesignAsItWas) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    save("26_1_2_1033_app.xml");
    const std::string saved = onDisk("26_1_2_1033_app.xml");
    const auto count = page->Explorer->Nodes()->Count();
    const std::string unbuildable =
        "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" text=\"x\"><Application name=\"A\" text=\"Other\"><Control>"
        "<SingleLabel name=\"L\" text=\"Before\"><Proportions left=\"0\" top=\"0\" height=\"300\" width=\"900\"/>"
        "</SingleLabel><Slider name=\"S\" text=\"Damping\" variable=\"DAMP\" min=\"100\" max=\"10\">"
        "<Proportions left=\"0\" top=\"600\" height=\"600\" width=\"4000\"/></Slider></Control></Application></Device>";
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "import" : "load");
        messages()->ClearMessages();
        std::string path = inProject("26_1_5_1033_app.xml");
        std::string text = unbuildable;
        if (import)
            page->LoadSaveControl_ImportButtonClick(path, text);
        else
            page->LoadSaveControl_LoadButtonClick(path, text);
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(LayoutDocument::kNotBuiltText)) << messages[0];
        EXPECT_TRUE(messages[0].ends_with("\r\n(" + (project / "26_1_5_1033_app.xml").string() + ") | ")) << messages[0];
        EXPECT_EQ(page->Explorer->Nodes()->Count(), count);
        EXPECT_EQ(node("AT1")->text(), "Main");
        EXPECT_EQ(bar(), "26 / 1 / 2 / 7");
        EXPECT_EQ(node("Root")->text(), "26_1");
        EXPECT_EQ(page->fileName(), inProject("26_1_2_1033_app.xml"));
        EXPECT_FALSE(page->modified());
        save("26_1_2_1033_app.xml");
        EXPECT_EQ(onDisk("26_1_2_1033_app.xml"), saved);
    }
}

// The roads by which a file reaches the designer besides a plain load, one case each: what the
// user reads (every path native), the design the page then holds, and its flag.
TEST_F(DesignerFilesTest, EachFileRoadSaysWhatHappenedAndTakesOnlyWhatItSays) {
    const std::string accented = com::Replace(kSampleFile, "text=\"Values\"", "text=\"W\xC3\xA9rte\"");
    const std::string versionOne = com::Replace(accented, "fdt:version=\"2.7\"", "fdt:version=\"1.7\"");
    const std::string statusTexts =
        "<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        "fdt:version=\"1.0\"/>";
    const fs::path outside = testenv::folder().path() / "outside";
    const fs::path locked = plinth::testing::unreadableFile(testenv::folder().path() / "locked", "26_1_2_9_app.xml");
    const fs::path found = project / "26_1_1_9_app.xml";
    const auto panel = [&] { return page->LoadSaveControl->StatusBar1->Panels()->Item(1)->text(); };
    const auto press = [&](ui::CommandButton& button, const fs::path& path) {
        ui::CommonDialog::setChooser([path](const ui::CommonDialog::Request&) { return path.string(); });
        ui::UserInput::click(button);
        ui::CommonDialog::setChooser({});
    };
    // A fresh page over a project that holds only the file given, found by the bar at the start.
    const auto reopen = [&](const std::string& text) {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
        }
        fs::remove_all(project);
        fs::remove_all(outside);
        fs::create_directories(project);
        fs::create_directories(outside);
        if (!text.empty())
            os::writeFile(found, text);
        messages()->ClearMessages();
        ASSERT_TRUE(open());
    };
    // The one message shown: the cause, then the file's native path.
    const auto namesFile = [&](const fs::path& path) {
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].ends_with("\r\n(" + path.string() + ") | ")) << messages[0];
        EXPECT_FALSE(messages[0].starts_with("\r\n")) << "a cause comes first";
    };
    std::string savedFromUtf8;
    // The keys count on over the loads of one page.
    const auto frameText = [&] {
        for (int i = 1; i < 100; ++i)
            if (const auto frame = node("FT" + std::to_string(i)))
                return frame->text();
        return std::string("(none)");
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        // The text of the first application's frame in the design afterwards.
        std::string holds;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an old-named file outside the project, saved",
         [&] {
             reopen("");
             os::writeFile(outside / "26_1_9_app.xml", versionOne);
             press(*page->LoadSaveControl->LoadButton, outside / "26_1_9_app.xml");
             page->LoadSaveControl->SaveAs();
         },
         "W\xC3\xA9rte",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(os::readFile(outside / "26_1_9_app.xml"), versionOne) << "the user's file stays as it was";
             EXPECT_FALSE(fs::exists(outside / "26_1_9_app.old"));
             EXPECT_TRUE(exists("26_1_1_9_app.xml"));
         }},
        {"an old-named file of the project, saved",
         [&] {
             reopen("");
             os::writeFile(project / "26_1_9_app.xml", versionOne);
             press(*page->LoadSaveControl->LoadButton, project / "26_1_9_app.xml");
             page->LoadSaveControl->SaveAs();
         },
         "W\xC3\xA9rte",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_TRUE(exists("26_1_9_app.old"));
             EXPECT_FALSE(exists("26_1_9_app.xml"));
             EXPECT_TRUE(exists("26_1_1_9_app.xml"));
         }},
        {"a UTF-16 file with its byte order mark, saved",
         [&] {
             reopen("");
             os::writeFile(outside / "26_1_2_9_app.xml", accented);
             press(*page->LoadSaveControl->LoadButton, outside / "26_1_2_9_app.xml");
             page->LoadSaveControl->SaveAs();
             savedFromUtf8 = onDisk("26_1_2_9_app.xml");
             // A fresh page, whose nodes get the same keys again.
             reopen("");
             os::writeFile(outside / "26_1_2_9_app.xml", plinth::testing::utf16File(accented, false));
             press(*page->LoadSaveControl->LoadButton, outside / "26_1_2_9_app.xml");
             page->LoadSaveControl->SaveAs();
         },
         "W\xC3\xA9rte",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(onDisk("26_1_2_9_app.xml"), savedFromUtf8) << "saved as the same file in UTF-8 saves";
         }},
        {"a UTF-16 file without a byte order mark",
         [&] {
             reopen("");
             os::writeFile(outside / "26_1_2_9_app.xml", plinth::testing::utf16File(accented, true));
             press(*page->LoadSaveControl->LoadButton, outside / "26_1_2_9_app.xml");
         },
         "W\xC3\xA9rte", [&] { EXPECT_EQ(shown(), std::vector<std::string>{}); }},
        {"a file the user may not read, over the open design",
         [&] {
             reopen(accented);
             ASSERT_FALSE(locked.empty()) << "no file this process may not read";
             press(*page->LoadSaveControl->LoadButton, locked);
         },
         "W\xC3\xA9rte",
         [&] {
             namesFile(locked);
             EXPECT_EQ(panel(), page->LoadSaveControl->FitStringToMessageStatusBar(locked.string(), "T1320 "));
             EXPECT_EQ(page->fileName(), found.string());
         }},
        {"an import of a file of another kind",
         [&] {
             reopen(accented);
             os::writeFile(outside / "26_1_2_9_dgn.xml", statusTexts);
             press(*page->LoadSaveControl->ImportButton, outside / "26_1_2_9_dgn.xml");
         },
         "W\xC3\xA9rte",
         [&] {
             namesFile(outside / "26_1_2_9_dgn.xml");
             EXPECT_EQ(panel(), page->LoadSaveControl->FitStringToMessageStatusBar((outside / "26_1_2_9_dgn.xml").string(), "T1320 "));
         }},
        {"a file found at the start that the designer refuses",
         [&] { reopen(statusTexts); },
         "(none)",
         [&] {
             namesFile(found);
             EXPECT_EQ(panel(), page->LoadSaveControl->FitStringToMessageStatusBar(found.string(), "T1320 "));
             EXPECT_EQ(page->LoadSaveControl->currentFile(), "");
         }},
        {"a file found at the start",
         [&] { reopen(accented); },
         "W\xC3\xA9rte",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(page->fileName(), found.string());
             EXPECT_EQ(page->LoadSaveControl->currentFile(), found.string());
             EXPECT_EQ(panel(), page->LoadSaveControl->FitStringToMessageStatusBar(found.string(), "T1300 "));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        ASSERT_TRUE(page);
        EXPECT_EQ(frameText(), c.holds);
        EXPECT_FALSE(page->modified());
        c.check();
    }
}

// Every shipped screen file and fixture, loaded through the file bar and saved unedited, keeps
// its elements and attributes; the files named here differ as their note says.
TEST_F(DesignerFilesTest, EveryShippedFileSavesUneditedAsItWasLoaded) {
    const std::map<std::string, std::string> departures = {
        // The root's text is the device type the file's name gives; these names give none.
        {"Example_app.xml", "/Device: attributes text=\"250_1\" saved as text=\"0_0\""},
        {"Template_app.xml", "/Device: attributes text=\"New device type\" saved as text=\"0_0\""},
        {"DesignerScreen.xml", "/Device: attributes text=\"250_1\" saved as text=\"0_0\""},
        {"SetRangeScreen.xml", "/Device: attributes text=\"250_1\" saved as text=\"0_0\""},
        {"EditModeScreen.xml", "/Device: attributes text=\"demo\" saved as text=\"0_0\""},
        {"RunModeScreen.xml", "/Device: attributes text=\"demo\" saved as text=\"0_0\""},
        {"WideScreen.xml", "/Device: attributes text=\"wide\" saved as text=\"0_0\""},
        {"SliderScreen.xml", "/Device: attributes text=\"slider\" saved as text=\"0_0\""},
        // The designer gives this application a key of its own in place of its name.
        {"FourWritesScreen.xml",
         "/Device[1]/Application: attributes functionId=\"1000\" name=\"Settings\" operatingMode=\"online\" "
         "text=\"Settings\" userLevel=\"maintenance\" saved as functionId=\"1000\" name=\"AT1\" "
         "operatingMode=\"online\" path=\"\" text=\"Settings\" userLevel=\"maintenance\""},
        // Children in any order and negative numbers load; numbers above what the model's
        // members hold (a position of 4294967295, a command number or a slider limit above
        // 32767), which the schema admits, fail the whole load.
        {"ScreenPlan.any-order.sample.xml", "load refused"},
        // The root is written anew from the tree, which holds the identity and no node id.
        {"ScreenPlan.sample.xml", "/Device: attributes fdt:nodeId=\"dev\" text=\"38_201\" saved as text=\"0_0\""},
        {"ScreenPlan.negative-positions.sample.xml", "load refused"},
        // A frame without its own size cannot be placed, nor what it holds kept.
        {"IncompleteFrameScreen.xml", "refused: The element 'Inner' of the application 'Setup' has no Proportions"},
    };
    const auto files = plinth::testing::filesOfKind("app", "ScreenPlan");
    ASSERT_GE(files.size(), 3u);
    for (const auto& original : files) {
        SCOPED_TRACE(original.string());
        const auto departure = departures.find(original.filename().string());
        const std::string expected = departure == departures.end() ? "" : departure->second;
        ASSERT_TRUE(open());
        messages()->ClearMessages();
        const std::string name = original.filename().string();
        load(name, os::readFile(original));
        if (expected == "load refused" || expected.starts_with("refused: ")) {
            ASSERT_EQ(shown().size(), 1u);
            const std::string cause =
                expected == "load refused" ? "The XML data doesn't conform to the schema" : expected.substr(9);
            EXPECT_TRUE(shown()[0].starts_with(cause)) << shown()[0];
        } else {
            EXPECT_EQ(shown(), std::vector<std::string>{});
            save(name);
            EXPECT_EQ(plinth::testing::firstDifference(original, project / name), expected);
        }
        answer = plinth::UserMessage::kNo;
        page->PrepareToRelease();
        answer = plinth::UserMessage::kYes;
    }
}

} // namespace
} // namespace ScreenForge

namespace ScreenForge {
namespace {

// The identity is the file's own name's, whichever separator the dialog answered and whatever
// "_" the folders hold.
TEST_F(DesignerFilesTest, TheIdentityIsReadFromTheFileNameOnEitherSeparator) {
    ASSERT_TRUE(open());
    for (const std::string& path : {std::string("/home/user/my_designs/30_2_1_9_app.xml"),
                                   std::string("C:\\my_designs\\30_2_1_9_app.xml"), std::string("30_2_1_9_app.xml")}) {
        SCOPED_TRACE(path);
        std::string name = path;
        std::string text = kSampleFile;
        page->LoadSaveControl_LoadButtonClick(name, text);
        EXPECT_EQ(page->fileManufacturer(), "30");
        EXPECT_EQ(page->fileDeviceType(), "2");
        EXPECT_EQ(page->LoadSaveControl->MfrId(), 30);
        EXPECT_EQ(page->LoadSaveControl->deviceTypeCode(), 2);
    }
}

// The root row names the file last loaded or imported; a refused import is neither.
TEST_F(DesignerFilesTest, TheRootRowNamesTheLastFileLoadedOrImported) {
    ASSERT_TRUE(open());
    load("26_1_1_1033_app.xml");
    std::string imported = inProject("imported_app.xml");
    std::string text = kSampleFile;
    page->LoadSaveControl_ImportButtonClick(imported, text);
    const auto rootValue = [&] {
        page->SelectNode(node("Root"));
        return page->Properties->ListItems()->Item(1)->subItem(1);
    };
    EXPECT_EQ(rootValue(), os::nativePath(imported).string());
    std::string refused = inProject("broken_app.xml");
    std::string broken = "<Device";
    page->LoadSaveControl_ImportButtonClick(refused, broken);
    EXPECT_EQ(rootValue(), os::nativePath(imported).string());
}

// Files that give no screen description, each loaded through the file bar over an open, changed
// design: a message names the file and the cause; the design, its flag and the bar's file stay.
TEST_F(DesignerFilesTest, AFileThatGivesNoDocumentLeavesTheOpenDesignAsItWas) {
    ASSERT_TRUE(open());
    load("26_1_1_1033_app.xml");
    page->setModified(true);
    const auto nodes = page->Explorer->Nodes()->Count();
    const std::string commands = "<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:PandevCommandSchema.xml\"/>";
    const std::string own = kSampleFile;
    const struct {
        const char* what;
        std::string bytes;
        const char* cause;
    } cases[] = {
        {"wrong kind", commands, "The top level node is not 'Device'"},
        {"truncated", own.substr(0, own.size() / 2), "Line "},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), "Line 1"},
        {"plain text", "Screens of the device\r\nMain\r\n", "Line 1"},
        {"empty", "", "Line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages()->ClearMessages();
        const fs::path path = testenv::folder().write(std::string("elsewhere/") + c.what + "_app.xml", c.bytes);
        ui::CommonDialog::setChooser([path](const ui::CommonDialog::Request&) { return path.string(); });
        ui::UserInput::click(*page->LoadSaveControl->LoadButton);
        ui::CommonDialog::setChooser({});
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(c.cause)) << messages[0];
        EXPECT_NE(messages[0].find(path.string()), std::string::npos) << messages[0];
        EXPECT_TRUE(page->modified());
        EXPECT_EQ(page->Explorer->Nodes()->Count(), nodes);
        EXPECT_EQ(page->sourceFile(), inProject("26_1_1_1033_app.xml"));
        EXPECT_EQ(page->LoadSaveControl->currentFile(), "") << "the design was never the bar's file";
    }
}

// A save that fails on the way keeps the file the last save wrote byte for byte and leaves no
// temporary; the message names the cause (and the file where the text does not), the status bar
// the file; the design keeps its changes and stays modified. A file another program replaced
// since it was loaded is overwritten only on Yes.
TEST_F(DesignerFilesTest, ASaveThatFailsOrMeetsAReplacedFileKeepsTheFileAndTheChanges) {
    ASSERT_TRUE(open());
    const fs::path target = project / "26_1_2_9_app.xml";
    os::writeFile(target, kSampleFile);
    ui::CommonDialog::setChooser([target](const ui::CommonDialog::Request&) { return target.string(); });
    ui::UserInput::click(*page->LoadSaveControl->LoadButton);
    ui::CommonDialog::setChooser({});
    ASSERT_EQ(shown(), std::vector<std::string>{});
    auto& explorer = *page->explorerManager();
    std::vector<std::string> applications;
    int edits = 0;
    for (const auto& c : plinth::testing::saveCases()) {
        SCOPED_TRACE(c.what);
        const std::string name = "Edit" + std::to_string(++edits);
        const std::string application = explorer.NewKey(ObjectType::anApplication);
        explorer.NewNode(ObjectType::anApplication, node("Root"), 4, application, name, 0, 0);
        applications.push_back(application);
        page->setModified(true);
        const auto entries = plinth::testing::entriesOf(project);
        const auto held = c.arrange(target);
        const std::string before = os::readFile(target);
        messages()->ClearMessages();
        answer = c.answer;

        page->LoadSaveControl->SaveAs();
        os::WriteFaults::clear();

        EXPECT_EQ(shown(), std::vector<std::string>{plinth::testing::messageFor(c, target)});
        for (const std::string& key : applications)
            EXPECT_TRUE(node(key)) << key << " is still in the design";
        EXPECT_EQ(page->modified(), !c.written);
        EXPECT_EQ(plinth::testing::entriesOf(project), entries) << "no temporary is left";
        if (c.written) {
            EXPECT_TRUE(contains(onDisk(target.filename().string()), "fdt:version=\"2.8\"")) << "the design's save";
            continue;
        }
        EXPECT_EQ(os::readFile(target), before);
        EXPECT_TRUE(page->LoadSaveControl->StatusBar1->Panels()->Item(1)->text().starts_with("T1302 " + target.string()));
    }
}

// Yes to the close's question saves where Save saves: the device type's file in the project
// folder. The loaded file outside the project, a shipped template for instance, stays as it was.
TEST_F(DesignerFilesTest, TheClosesYesSavesIntoTheProjectNotIntoALoadedFileOutsideIt) {
    ASSERT_TRUE(open());
    const fs::path outside = testenv::folder().write("shipped/26_1_2_1033_app.xml", kSampleFile);
    ui::CommonDialog::setChooser([outside](const ui::CommonDialog::Request&) { return outside.string(); });
    ui::UserInput::click(*page->LoadSaveControl->LoadButton);
    ui::CommonDialog::setChooser({});
    ASSERT_EQ(shown(), std::vector<std::string>{});
    ASSERT_EQ(page->fileName(), outside.string());
    page->setModified(true);

    answer = plinth::UserMessage::kYes;
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(os::readFile(outside), kSampleFile);
    ASSERT_TRUE(exists("26_1_2_9_app.xml"));
    EXPECT_TRUE(contains(onDisk("26_1_2_9_app.xml"), "fdt:version=\"2.8\""));
}

// A design the user wants saved at the close and that cannot be written (the file held by another
// program, in this process or another, or replaced by one and not to be overwritten) keeps the page
// open with the design: released, it would be gone unsaid. Once the file is free, the next close
// saves it and releases.
TEST_F(DesignerFilesTest, AReleaseWhoseSaveCannotBeMadeKeepsThePageAndTheDesign) {
    ASSERT_TRUE(open());
    const fs::path target = project / "26_1_2_9_app.xml";
    os::writeFile(target, kSampleFile);
    ui::CommonDialog::setChooser([target](const ui::CommonDialog::Request&) { return target.string(); });
    ui::UserInput::click(*page->LoadSaveControl->LoadButton);
    ui::CommonDialog::setChooser({});
    auto& explorer = *page->explorerManager();
    const std::string application = explorer.NewKey(ObjectType::anApplication);
    explorer.NewNode(ObjectType::anApplication, node("Root"), 4, application, "Mine", 0, 0);
    page->setModified(true);

    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> arrange;
        std::vector<long> answers;
        std::vector<std::string> messages;
    };
    const std::string overwrite = "T1290\r\n(" + target.string() + ") | ";
    const std::vector<Case> cases = {
        {"a file another program keeps",
         [&] { return std::shared_ptr<void>(std::make_shared<os::KeptFile>(target)); },
         {plinth::UserMessage::kYes},
         {"T1148 | ", "T1254\r\nT1255 | "}},
        {"a file another program replaced, kept on No",
         [&] {
             os::writeFile(fs::path(target) += ".other", "<other/>\r\n");
             fs::rename(fs::path(target) += ".other", target);
             return std::shared_ptr<void>();
         },
         {plinth::UserMessage::kYes, plinth::UserMessage::kNo},
         {"T1148 | ", overwrite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto held = c.arrange();
        const std::string onFile = os::readFile(target);
        messages()->ClearMessages();
        std::size_t asked = 0;
        messages()->SetResponder([&](const plinth::UserMessage&) {
            return c.answers[std::min(asked++, c.answers.size() - 1)];
        });
        EXPECT_FALSE(page->PrepareToRelease());
        EXPECT_EQ(shown(), c.messages);
        EXPECT_FALSE(page->releasing());
        EXPECT_TRUE(page->modified());
        EXPECT_TRUE(node(application)) << "the design is still there";
        EXPECT_EQ(os::readFile(target), onFile);
        EXPECT_FALSE(dtm->kernel->OpenControls().empty()) << "the page is still open";
    }

    // The file free again, the next close writes the design and releases.
    messages()->SetResponder([](const plinth::UserMessage&) { return plinth::UserMessage::kYes; });
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_TRUE(page->releasing());
    EXPECT_TRUE(contains(os::readFile(target), "Mine"));
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());
}

// An incomplete design cannot be saved at all, and the export said so: Yes at the close does not
// keep the page, as a file that cannot be written does.
TEST_F(DesignerFilesTest, AnIncompleteDesignDoesNotStopTheRelease) {
    ASSERT_TRUE(open());
    load("26_1_2_1033_app.xml");
    page->layoutManager()->TextBoxes().Item("PT3")->setTag("");
    page->setModified(true);
    const std::string incomplete = node("PT3")->text() + " not complete | ";
    answer = plinth::UserMessage::kYes;
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(shown().back(), incomplete);
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());
}

} // namespace
} // namespace ScreenForge
