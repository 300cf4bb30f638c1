// The status text editor as its user meets it: a real kernel with its resource server and
// user-message service behind a DTM double (device type 26/4711, version "1.3"), texts "T<n>" of
// language 9, the real schemas and a project folder in a temporary folder.
#include "AlertSmith/AlertSmithCtl.h"

#include "AlertLexicon/CXMLLoad.h"
#include "AlertLexicon/CXML_FDT.h"
#include "AlertLexicon/CXML_MessageEntry.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "fdt/DtmDeviceType.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/EditorSurroundings.h"
#include "support/RoundTrip.h"
#include "support/SaveFailures.h"
#include "ui/CommonDialog.h"
#include "ui/UserInput.h"

#include "com/Object.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "os/SharedFiles.h"
#include "os/WriteFaults.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AlertSmith {
namespace {

namespace fs = std::filesystem;

// Answers the page's questions about its surroundings with fixed values. The kernel, the project
// path and the device type are public members because the fixture fills them in SetUp, after the
// double is built and before a page is initialised with it.
class DtmDouble : public com::Object, public plinth::IGUISupport {
public:
    std::string SystemTag() override { return "HART-1"; }
    std::string UserName() override { return "Tester"; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() override { return kernel; }
    std::string TextForUserLevel(long userLevel) override { return "Level " + std::to_string(userLevel); }
    plinth::DTMUserLevel userLevel() override { return plinth::dtm_planningEngineer; }
    std::string ProjectName() override { return "Project"; }
    std::string ProjectRelatedPath() override { return projectPath; }
    std::shared_ptr<fdt::DtmDeviceType> DeviceType() override { return deviceType; }
    void ResetFunctions() override {}

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    std::string projectPath;
    std::shared_ptr<fdt::DtmDeviceType> deviceType = std::make_shared<fdt::DtmDeviceType>();
};

constexpr const char* kFileName = "26_4711_1_9_dgn.xml";
// The file bar names a save by the loaded document's major number.
constexpr const char* kSavedName = "26_4711_2_9_dgn.xml";
// One entry of each kind the tests need: a bit entry that has a byteValue, and a two-byte entry
// that has none. The version is 2.5, so a save goes to the name with 2 in its third field and
// leaves the loaded name, with 1 there, alone. The tests address the entries from 1, in this
// order.
constexpr const char* kDocument =
    "<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"2.5\">"
    "<MessageEntry byteIndex=\"0\" byteValue=\"128\" highIsAlarm=\"1\" classification=\"error\" messageText=\"Malfunction\" byteInterpretation=\"bit\"/>"
    "<MessageEntry byteIndex=\"3\" highIsAlarm=\"1\" classification=\"warning\" messageText=\"Two\" byteInterpretation=\"twoByteInteger\"/>"
    "</FDT>";

// A test calls open(), works on the page through simulated input and then compares the grid, the
// document and the files on disk. The helpers act on whatever editor the page member points to, so
// a test with two editors switches that member before it uses them.
class AlertSmithCtlTest : public ::testing::Test {
protected:
    // The folder, the kernel and the device type must be ready before a page's Init, which looks
    // for the device type's file in the project folder. The answer member is handed over here, and
    // the tests change it later to give another reply to the page's questions.
    void SetUp() override {
        surroundings.prepareFolders(project, 1000, 1960);
        surroundings.start(*dtm->kernel, answer);
        dtm->projectPath = project.string();
        plinth::testing::EditorSurroundings::describe(*dtm->deviceType, 26, 4711, "1.3");
    }

    // A page that still holds changes asks about saving when it is released. The answer is set to
    // No first, so that ending a test writes no file. A page the test has already released is left
    // alone, and so is one that was never opened.
    void TearDown() override {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
        }
    }

    std::shared_ptr<plinth::UserMessageService> messages() { return dtm->kernel->UserMessageService(); }
    // Hands out the messages since the last call and empties the list, so a bare call serves to
    // drop earlier ones. Text and caption are joined by " | "; a message with an empty caption
    // therefore ends in that separator, as in "T1053 | ".
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& m : messages()->Messages())
            out.push_back(m.text + " | " + m.caption);
        messages()->ClearMessages();
        return out;
    }
    // Looks the file bar up through the current page at each call, so it needs an opened page and
    // follows a switch to another editor.
    DataSetPorter::LoadSaveControl& bar() { return *page->LoadSaveControl1; }
    fs::path file(const std::string& name = kFileName) const { return project / name; }
    // The file has to be on disk before Init, because Init is what loads it. With withFile false
    // nothing is written, and a file that a test has put there itself is still found. A second
    // call replaces the page without releasing the earlier one; tests that reopen do that first.
    bool open(bool withFile = true) {
        if (withFile)
            os::writeFile(file(), kDocument);
        page = AlertSmithCtl::create();
        return page->Init("INV-122", "", dtm);
    }
    // Puts all columns into one string, including the marker in column 0 ("->" for the current
    // entry) and the interpretation number in the last column, which has width 0. An empty cell
    // leaves two blanks between its bars.
    std::string row(int32_t r) const {
        std::string out = "|";
        for (int32_t c = 0; c < AlertSmithCtl::kColumns; ++c)
            out += " " + page->FlexGridTexts->textMatrix(r, c) + " |";
        return out;
    }
    // Reads the file back from disk through the lexicon's own loader, so the tests judge what was
    // written and not what the page still holds. EXPECT only records a failed load and goes on,
    // since ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<AlertLexicon::CXML_FDT> saved(const std::string& name = kFileName) {
        std::shared_ptr<AlertLexicon::CXML_FDT> root;
        AlertLexicon::CXMLLoad loader;
        EXPECT_TRUE(loader.LoadXML(os::readFile(file(name)), root, nullptr)) << loader.errorString();
        return root;
    }
    // A click on the middle of a grid cell.
    void clickCell(int32_t r, int32_t c, bool twice = false) {
        auto& grid = *page->FlexGridTexts;
        // The point lies 10 units inside the cell's left and top edges. For column 2 the widths
        // before it are added: 10 + 240 + 600 = 850.
        float x = 10;
        for (int32_t i = 0; i < c; ++i)
            x += static_cast<float>(grid.colWidth(i));
        // Takes the header's height for each row above the cell, so the rows must be equally high
        // and the grid must not be scrolled. Row 0 gives 10, a point in the header.
        const float y = static_cast<float>(grid.rowHeight(0)) * static_cast<float>(r) + 10;
        if (twice)
            ui::UserInput::doubleClick(grid, x, y);
        else
            ui::UserInput::click(grid, x, y);
    }
    // The frame's fields as a user fills them.
    void fill(const std::string& byte, const std::string& value, const std::string& caption, const std::string& message) {
        // The class is typed as text and not picked from the list, so the combo box keeps list
        // index -1. Each assignment can change whether Insert is enabled, and the tests look only
        // after the last one.
        page->cmbByte->setText(byte);
        page->byteValue->setText(value);
        page->cmbClass->setText(caption);
        page->txtText->setText(message);
    }
    // A press of a file bar button whose file dialog answers the path.
    void pressWithFile(ui::CommandButton& button, const fs::path& path) {
        // The chooser stands in for the file dialog during this one click. It is taken away
        // afterwards so that a later dialog cannot be answered with this path by accident.
        ui::CommonDialog::setChooser([path](const ui::CommonDialog::Request&) { return path.string(); });
        ui::UserInput::click(button);
        ui::CommonDialog::setChooser({});
    }
    // The cell editors are text boxes or combo boxes, and setText has to be called on the actual
    // type. Key 13 is Enter, which commits the text; a refused value leaves the editor visible.
    void commitEditor(ui::Control& editor, const std::string& text) {
        if (auto* box = dynamic_cast<ui::TextBox*>(&editor))
            box->setText(text);
        else if (auto* list = dynamic_cast<ui::ComboBox*>(&editor))
            list->setText(text);
        ui::UserInput::key(editor, 13);
    }

    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<DtmDouble> dtm = std::make_shared<DtmDouble>();
    plinth::testing::EditorSurroundings surroundings;
    // Declared after the DTM double and the surroundings, so the fixture lets go of the page
    // before it lets go of them.
    std::shared_ptr<AlertSmithCtl> page;
    // Yes is the reply unless a test changes it, so a release of a changed page saves by default.
    long answer = plinth::UserMessage::kYes;
};

// Names with four or five fields give their first two numbers, with or without a folder in front.
// A name that does not fit gives 0 for both numbers, never one of them alone: 70000 is beyond the
// 32767 an int16_t can hold, so the valid 26 before it is dropped as well.
TEST(ParseDefinitionFileName, TakesManufacturerAndDeviceTypeOfTheNamePattern) {
    const struct {
        const char* name;
        int16_t manufacturer;
        int16_t deviceType;
    } cases[] = {
        {"C:\\Project\\26_4711_1_1033_dgn.xml", 26, 4711},
        {"26_4711_1_dgn.xml", 26, 4711},
        {"texts.xml", 0, 0},
        {"a_b_c_d_e.xml", 0, 0},
        {"26_70000_1_9_dgn.xml", 0, 0},
        {"1_2_3_4_5_6.xml", 0, 0},
    };
    for (const auto& c : cases) {
        const auto identity = ParseDefinitionFileName(c.name);
        EXPECT_EQ(identity.manufacturerId, c.manufacturer) << c.name;
        EXPECT_EQ(identity.deviceType, c.deviceType) << c.name;
    }
}

// The list runs against the numbers: position 1 is Warning with number 2, and position 2 is Info
// with number 1. What is not recognised ends as Error, 3: no selection (-1), a caption in the
// wrong case such as "info", and in the other direction an unknown number such as 7.
TEST(ClassMaps, MapListPositionsCaptionsAndClassifications) {
    EXPECT_EQ(ClassFromListIndex(1), 2);
    EXPECT_EQ(ClassFromListIndex(2), 1);
    EXPECT_EQ(ClassFromListIndex(-1), 3);
    EXPECT_EQ(ClassListIndex(1), 2);
    EXPECT_EQ(ClassListIndex(2), 1);
    EXPECT_EQ(ClassListIndex(0), 0);
    EXPECT_EQ(ClassFromCaption("Info"), 1);
    EXPECT_EQ(ClassFromCaption("info"), 3);
    EXPECT_EQ(ClassCaption(2), "Warning");
    EXPECT_EQ(ClassCaption(7), "Error");
}

// With no file the grid still has two rows, the header and the empty row that follows the last
// entry. Editing starts disabled because there is no entry to work on.
TEST_F(AlertSmithCtlTest, AStartWithoutAFileShowsTheHeaderAndOneEmptyRowAllDisabled) {
    ASSERT_TRUE(open(false));
    auto& grid = *page->FlexGridTexts;
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(row(0), "|  | T100 | T100 | T1258 | T1259 | T101 |  |");
    // Column 0 is a narrow marker column. The last column has width 0: it carries each entry's
    // interpretation number out of the user's sight.
    const int32_t widths[] = {240, 600, 600, 600, 600, 3705, 0};
    for (int32_t c = 0; c < AlertSmithCtl::kColumns; ++c)
        EXPECT_EQ(grid.colWidth(c), widths[c]) << c;
    EXPECT_FALSE(grid.enabled());
    EXPECT_FALSE(page->cmdInsert->enabled());
    EXPECT_FALSE(bar().SaveButton->enabled());
    // Bit is preselected on a fresh page, so an entry can be inserted without choosing an
    // interpretation first. A load takes that choice away again.
    EXPECT_TRUE(page->OptionBit->value());
}

TEST_F(AlertSmithCtlTest, TheDesignCaptionsGiveTheHeadersAndWidths) {
    // Init is not called here, so the labels still show their design captions and none of the
    // resource server's "T<n>" texts.
    const auto fresh = AlertSmithCtl::create();
    EXPECT_EQ(fresh->lblByte->caption(), "Byte:");
    EXPECT_EQ(fresh->lblBit->caption(), "Value:");
    EXPECT_EQ(fresh->lblText->caption(), "Text:");
}

// A loaded entry without a byteValue shows an empty value cell and not 0, as row 2 does. The last
// column gives 1 for a bit entry and 3 for a two-byte entry. Header, two entries and the empty row
// make four rows.
TEST_F(AlertSmithCtlTest, TheDeviceTypesFileIsLoadedIntoTheGridAndTheFileBar) {
    ASSERT_TRUE(open());
    EXPECT_EQ(row(1), "|  | 0 | 128 | + | Error | Malfunction | 1 |");
    EXPECT_EQ(row(2), "|  | 3 |  | + | Warning | Two | 3 |");
    EXPECT_EQ(row(3), "|  |  |  |  |  |  |  |");
    EXPECT_EQ(page->FlexGridTexts->rows(), 4);
    EXPECT_EQ(bar().MfrId(), 26);
    EXPECT_EQ(bar().deviceTypeCode(), 4711);
    // The version numbers come from the document's own "2.5" and not from the 1 in the file name.
    // The bar later uses the 2 to name the saved file.
    EXPECT_EQ(bar().xmlMajorversion(), 2);
    EXPECT_EQ(bar().xMLMinorVersion(), 5);
    EXPECT_TRUE(page->FlexGridTexts->enabled());
    // Filling the grid and the frame while loading must not count as an edit, or the release would
    // ask about saving a page nobody touched.
    EXPECT_FALSE(page->documentModified());
}

TEST_F(AlertSmithCtlTest, SavesRaiseTheMinorVersionOnlyAfterAnEdit) {
    ASSERT_TRUE(open());
    // Two saves in a row show that neither the load nor the first save leaves a raise pending for
    // the next one.
    for (const char* expected : {"2.5", "2.5"}) {
        bar().SaveAs();
        EXPECT_EQ(saved(kSavedName)->version(), expected);
    }
    // The click makes the row current, the double click opens the editor over the cell, and Enter
    // commits the new text. This is the shortest edit through the grid, and the other tests repeat
    // it.
    clickCell(1, 5);
    clickCell(1, 5, true);
    commitEditor(*page->txtTextEdit, "Failure");
    EXPECT_TRUE(page->documentModified());
    bar().SaveAs();
    const auto root = saved(kSavedName);
    // One edit turns 2.5 into 2.6, and the save clears the flag, so the next save would keep 2.6
    // until something changes again.
    EXPECT_EQ(root->version(), "2.6");
    EXPECT_EQ(root->MessageEntry()->Item(1)->messageText(), "Failure");
    EXPECT_FALSE(page->documentModified());
}

// The close's Yes saves where Save saves: the device type's file in the project folder, with the
// next minor number; the file that was loaded is written only by a save that names it.
TEST_F(AlertSmithCtlTest, TheReleaseOfAChangedPageSavesWhereSaveSavesOnYes) {
    ASSERT_TRUE(open());
    std::string import = kDocument;
    page->OnImportButtonClick(import, import);
    EXPECT_EQ(page->FlexGridTexts->rows(), 4) << "the open file's own entries are all held";
    // The import sets the flag even though it added no entry. That is what makes the release below
    // ask and, on Yes, save.
    EXPECT_TRUE(page->documentModified());
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(saved(kSavedName)->version(), "2.6");
    EXPECT_EQ(os::readFile(file()), kDocument) << "the loaded file is not written";
}

// The page starts empty and takes its document from a file in another folder. The edit then gives
// the release something to save, and Yes is the standing answer, so the closing save has to pick
// its own target in the project folder.
TEST_F(AlertSmithCtlTest, ATemplateLoadedFromOutsideTheProjectIsNeverWrittenByTheClose) {
    ASSERT_TRUE(open(false));
    const fs::path outside = testenv::folder().write("Templates/Template_dgn.xml", kDocument);
    pressWithFile(*page->LoadSaveControl1->LoadButton, outside);
    ASSERT_EQ(page->document()->MessageEntry()->Count(), 2);
    clickCell(1, 5);
    clickCell(1, 5, true);
    commitEditor(*page->txtTextEdit, "Failure");
    ASSERT_TRUE(page->documentModified());
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(os::readFile(outside), kDocument);
    // A name without the pattern carries no identity: the bar names the project's file 0_0.
    EXPECT_EQ(saved("0_0_2_9_dgn.xml")->MessageEntry()->Item(1)->messageText(), "Failure");
}

TEST_F(AlertSmithCtlTest, AnUnwrittenSaveKeepsTheChangesAndTheReleaseRefuses) {
    ASSERT_TRUE(open());
    // This save creates the target, so that there is a file to make read-only further down.
    bar().SaveAs();
    std::string import = kDocument;
    page->OnImportButtonClick(import, import);
    os::setReadOnlyFile(file(kSavedName), true);
    os::setReadOnlyFile(file(), true);
    bar().SaveAs();
    EXPECT_TRUE(page->documentModified());
    // The raised minor number is taken over only when the write succeeds. It is still 5 after the
    // failure, so the later save gives 2.6; had the failed attempt counted, it would be 2.7.
    EXPECT_EQ(bar().xMLMinorVersion(), 5);
    EXPECT_FALSE(page->PrepareToRelease()) << "the user wanted the changes saved";
    // A refused release leaves the page usable: it is not marked as releasing, and the same
    // changes can be saved once the files are writable again.
    EXPECT_FALSE(page->releasing());
    os::setReadOnlyFile(file(kSavedName), false);
    os::setReadOnlyFile(file(), false);
    bar().SaveAs();
    EXPECT_EQ(saved(kSavedName)->version(), "2.6");
    EXPECT_EQ(bar().xMLMinorVersion(), 6);
}

// Two editors of one frame (two DTMs of the device type) on one file: each keeps the file it
// saved, yet the other's save is no other program's and goes through; the first editor's next
// save then finds the file changed and asks before writing over it.
TEST_F(AlertSmithCtlTest, TwoEditorsOfOneFrameSaveTheirFileInTurn) {
    ASSERT_TRUE(open());
    const auto first = page;
    // Switches the page member first, because clickCell and bar() work on that member. An ASSERT
    // in here leaves only the lambda, not the test.
    const auto edit = [&](const std::shared_ptr<AlertSmithCtl>& editor, const std::string& text) {
        page = editor;
        clickCell(1, 5);
        clickCell(1, 5, true);
        commitEditor(*page->txtTextEdit, text);
        ASSERT_TRUE(page->documentModified());
        bar().SaveAs();
    };
    edit(first, "First");
    ASSERT_EQ(saved(kSavedName)->MessageEntry()->Item(1)->messageText(), "First");
    EXPECT_TRUE(first->LoadSaveControl1->keepsFile());
    const auto second = AlertSmithCtl::create();
    ASSERT_TRUE(second->Init("INV-122B", "", dtm));
    page = second;
    // The second editor started with the device type's file, the one with 1 in its name. It has to
    // load the file the first editor saved before both share one.
    pressWithFile(*bar().LoadButton, file(kSavedName));
    ASSERT_EQ(second->document()->MessageEntry()->Item(1)->messageText(), "First");
    // Drops whatever the start and the load may have reported, so that the check after the second
    // editor's save sees only that save's messages.
    shown();

    edit(second, "Second");
    EXPECT_EQ(shown(), std::vector<std::string>{}) << "the file is no other program's";
    EXPECT_FALSE(second->documentModified());
    EXPECT_EQ(saved(kSavedName)->MessageEntry()->Item(1)->messageText(), "Second");

    // With No, the first editor's save must end with the question alone: the file keeps "Second",
    // and the first editor keeps its own text and stays modified.
    answer = plinth::UserMessage::kNo;
    edit(first, "First again");
    EXPECT_EQ(shown(), std::vector<std::string>{"T1290\r\n(" + file(kSavedName).string() + ") | "});
    EXPECT_EQ(saved(kSavedName)->MessageEntry()->Item(1)->messageText(), "Second");
    EXPECT_TRUE(first->documentModified());
    // The page member points to the first editor again, and TearDown releases only that one, so
    // the second is released here.
    EXPECT_TRUE(second->PrepareToRelease());
}

// A save that fails on the way keeps the file the last save wrote byte for byte and leaves no
// temporary; the message names the cause (and the file where the text does not), the status bar
// the file; the document keeps its changes and stays modified. A file another program replaced
// since is overwritten only on Yes.
TEST_F(AlertSmithCtlTest, ASaveThatFailsOrMeetsAReplacedFileKeepsTheFileAndTheChanges) {
    ASSERT_TRUE(open());
    // Writes the target once, so each round has an earlier file that must survive a failed save.
    bar().SaveAs();
    const fs::path target = file(kSavedName);
    // Gives each round its own text. The edit is then a real change each time, and the text found
    // afterwards can only come from this round.
    int edits = 0;
    for (const auto& c : plinth::testing::saveCases()) {
        SCOPED_TRACE(c.what);
        const std::string text = "Edit " + std::to_string(++edits);
        clickCell(1, 5);
        clickCell(1, 5, true);
        commitEditor(*page->txtTextEdit, text);
        ASSERT_TRUE(page->documentModified());
        const auto entries = plinth::testing::entriesOf(project);
        // The returned object is kept until the round ends, so whatever it holds on the target
        // lasts through the save and the checks.
        const auto held = c.arrange(target);
        // Read after the case is arranged, because a case may replace the file. What has to
        // survive is the content the save meets, not what the last save wrote.
        const std::string before = os::readFile(target);
        shown();
        answer = c.answer;

        bar().SaveAs();
        // Removes the injected write faults at once, so that they reach neither the checks below
        // nor the next round.
        os::WriteFaults::clear();

        EXPECT_EQ(shown(), std::vector<std::string>{plinth::testing::messageFor(c, target)});
        EXPECT_EQ(page->document()->MessageEntry()->Item(1)->messageText(), text);
        // The flag and the outcome are opposites: a written file clears the flag, and a failed or
        // declined save leaves it set.
        EXPECT_EQ(page->documentModified(), !c.written);
        EXPECT_EQ(plinth::testing::entriesOf(project), entries) << "no temporary is left";
        if (c.written) {
            EXPECT_EQ(saved(kSavedName)->MessageEntry()->Item(1)->messageText(), text);
            continue;
        }
        EXPECT_EQ(os::readFile(target), before);
        EXPECT_TRUE(bar().StatusBar1->Panels()->Item(1)->text().starts_with("T1302 " + target.string()));
    }
}

// Calls the load handler directly with a name and a cut-off document, without a dialog or a file.
// The parse has to fail before anything is taken over: the entries, the rows, the loaded name and
// the bar's identity all remain those of the first file.
TEST_F(AlertSmithCtlTest, AFailedLoadChangesNothing) {
    ASSERT_TRUE(open());
    std::string name = "other_dgn.xml";
    std::string broken = "<FDT";
    page->OnLoadButtonClick(name, broken);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_EQ(page->document()->MessageEntry()->Count(), 2);
    EXPECT_EQ(page->FlexGridTexts->rows(), 4);
    EXPECT_EQ(page->loadedFileName().find("other"), std::string::npos);
    EXPECT_EQ(bar().MfrId(), 26);
}

// The two entries agree in byte, value, alarm side and interpretation, and differ in
// classification as well as in text. So neither of those two counts when entries are compared. The
// first one stays, which gives three rows: header, entry and empty row.
TEST_F(AlertSmithCtlTest, AnImportTakesTheFirstOfTwoEntriesEqualButForTheText) {
    ASSERT_TRUE(open(false));
    std::string import =
        "<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\">"
        "<MessageEntry byteIndex=\"1\" byteValue=\"2\" highIsAlarm=\"1\" classification=\"info\" messageText=\"A\" byteInterpretation=\"bit\"/>"
        "<MessageEntry byteIndex=\"1\" byteValue=\"2\" highIsAlarm=\"1\" classification=\"error\" messageText=\"B\" byteInterpretation=\"bit\"/>"
        "</FDT>";
    page->OnImportButtonClick(import, import);
    EXPECT_EQ(row(1), "|  | 1 | 2 | + | Info | A | 1 |");
    EXPECT_EQ(page->FlexGridTexts->rows(), 3);
}

TEST_F(AlertSmithCtlTest, TheErrorReportJoinsTheTextsNumberAndDescription) {
    ASSERT_TRUE(open(false));
    page->ReportError(page->errorText(com::Error(5, "src", "x")));
    // Read in pieces: text 1040, the error number 5, a line break, text 1941 and the description
    // "x"; text 1942 is the caption. An empty report shows nothing at all.
    EXPECT_EQ(shown(), std::vector<std::string>{"T10405\r\nT1941x | T1942"});
    page->ReportError("");
    EXPECT_TRUE(shown().empty());
}

TEST_F(AlertSmithCtlTest, TheValueBoxAndTheBitBoxesFollowEachOther) {
    ASSERT_TRUE(open(false));
    // A value above one byte is cut to 255 as it is set, which switches on all eight boxes. Then 5
    // = 1 + 4 leaves only bits 0 and 2 on.
    page->byteValue->setText("300");
    EXPECT_EQ(page->byteValue->text(), "255");
    for (const auto& box : page->bit)
        EXPECT_EQ(box->value(), 1);
    page->byteValue->setText("5");
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(page->bit[i]->value(), i == 0 || i == 2 ? 1 : 0) << i;
    // Clicks only the boxes that differ from the wanted state, since a click flips a box. Coming
    // from 5, these are bits 0, 1, 2 and 7; bits 1 and 7 stay on and give 2 + 128 = 130.
    for (size_t i = 0; i < 8; ++i)
        if (page->bit[i]->value() != (i == 1 || i == 7 ? 1 : 0))
            ui::UserInput::click(*page->bit[i]);
    EXPECT_EQ(page->byteValue->text(), "130");
    page->byteValue->setText("");
    // Characters that are not digits are dropped, both when typed and when pasted. After the paste
    // of "a1b" the caret stands behind the one digit that remained.
    ui::UserInput::type(*page->byteValue, "1a-.2");
    EXPECT_EQ(page->byteValue->text(), "12");
    page->cmbByte->setText("");
    ui::UserInput::paste(*page->cmbByte, "a1b");
    EXPECT_EQ(page->cmbByte->text(), "1");
    EXPECT_EQ(page->cmbByte->selStart(), 1);
}

// Each refused case breaks one condition and keeps the rest valid: byte 25 is past the limit of
// 24, the text is empty, or "error" is not a caption because case counts.
TEST_F(AlertSmithCtlTest, TheInsertCheckNeedsARangeATextAClassAndAnInterpretation) {
    ASSERT_TRUE(open(false));
    const struct {
        const char* byte;
        const char* value;
        const char* caption;
        const char* message;
        bool enabled;
    } cases[] = {
        {"24", "0", "Info", "x", true},   {"25", "0", "Info", "x", false}, {"24", "0", "Info", "", false},
        {"24", "0", "error", "x", false},
    };
    for (const auto& c : cases) {
        fill(c.byte, c.value, c.caption, c.message);
        EXPECT_EQ(page->cmdInsert->enabled(), c.enabled) << c.byte << " " << c.value << " " << c.caption;
    }
    // The value box itself turns 256 into 255.
    fill("24", "256", "Info", "x");
    EXPECT_EQ(page->byteValue->text(), "255");
    // After a load no interpretation is chosen: an entry without one could not be read back.
    std::string name = kFileName;
    std::string document = kDocument;
    // Loading through the handler needs no file on disk. It matters here only because it clears
    // the preselected interpretation.
    page->OnLoadButtonClick(name, document);
    fill("24", "0", "Info", "x");
    EXPECT_FALSE(page->cmdInsert->enabled());
    ui::UserInput::click(*page->Option1ByteInteger);
    EXPECT_TRUE(page->cmdInsert->enabled());
}

// A typed class leaves list index -1, which the list mapping would turn into Error. The stored
// fdt_info shows that the insert reads the text of the box instead. The inserted row becomes the
// current one and gets the marker.
TEST_F(AlertSmithCtlTest, InsertTakesTheTypedClassAndRefusesASecondEqualEntry) {
    ASSERT_TRUE(open(false));
    fill("4", "8", "Info", "Typed");
    ASSERT_EQ(page->cmbClass->listIndex(), -1) << "typed, not chosen";
    ui::UserInput::click(*page->cmdInsert);
    EXPECT_EQ(row(1), "| -> | 4 | 8 | + | Info | Typed | 1 |");
    EXPECT_EQ(page->document()->MessageEntry()->Item(1)->classification(), AlertLexicon::fdt_info);
    // The fields still hold the same values, so the second click meets an equal entry: it shows
    // text 1053 and adds nothing.
    ui::UserInput::click(*page->cmdInsert);
    EXPECT_EQ(shown(), std::vector<std::string>{"T1053 | "});
    EXPECT_EQ(page->document()->MessageEntry()->Count(), 1);
    // The first entry is what enables the grid and Save, both of which are disabled on an empty
    // page.
    EXPECT_TRUE(page->FlexGridTexts->enabled());
    EXPECT_TRUE(bar().SaveButton->enabled());
}

// Changing the frame's fields alone leaves the entry as it is; the values are stored on Accept,
// and only when they pass the range check. Byte 25 is turned away and the entry keeps 0, while 7
// is stored and the grid row is redrawn.
TEST_F(AlertSmithCtlTest, AcceptStoresOnlyCheckedValues) {
    ASSERT_TRUE(open());
    clickCell(1, 1);
    ASSERT_TRUE(page->cmdAccept->enabled());
    page->cmbByte->setText("25");
    ui::UserInput::click(*page->cmdAccept);
    EXPECT_EQ(page->document()->MessageEntry()->Item(1)->byteIndex(), 0);
    page->cmbByte->setText("7");
    ui::UserInput::click(*page->cmdAccept);
    EXPECT_EQ(page->document()->MessageEntry()->Item(1)->byteIndex(), 7);
    EXPECT_EQ(row(1), "| -> | 7 | 128 | + | Error | Malfunction | 1 |");
}

TEST_F(AlertSmithCtlTest, SortingOnByteFlipsTheOrderAndLeavesNoRowCurrent) {
    ASSERT_TRUE(open(false));
    // Inserted out of order, with byte 3 twice, so that the value has to decide between two
    // entries of the same byte.
    for (const auto& [byte, value] : {std::pair{"3", "7"}, {"1", "0"}, {"3", "2"}}) {
        fill(byte, value, "Error", std::string("e") + byte + value);
        ui::UserInput::click(*page->cmdInsert);
    }
    clickCell(0, 1);
    // The first click on the header sorts downwards: 3/7 before 3/2 by value, then 1/0. The marker
    // in the header's first cell shows the direction, and the empty row stays at the end.
    EXPECT_EQ(page->FlexGridTexts->textMatrix(0, 0), ">");
    EXPECT_EQ(row(1), "|  | 3 | 7 | + | Error | e37 | 1 |");
    EXPECT_EQ(row(2), "|  | 3 | 2 | + | Error | e32 | 1 |");
    EXPECT_EQ(row(3), "|  | 1 | 0 | + | Error | e10 | 1 |");
    EXPECT_EQ(row(4), "|  |  |  |  |  |  |  |");
    // The document's entries are reordered together with the rows, so row r still stands for entry
    // r after a sort.
    EXPECT_EQ(page->document()->MessageEntry()->Item(1)->messageText(), "e37");
    EXPECT_FALSE(page->cmdAccept->enabled()) << "the current row shows another entry now";
    EXPECT_FALSE(page->cmdDeleteRow->enabled());
    // A click on the value column's header turns the direction round. The result 1/0, 3/2, 3/7
    // ascends both by value alone and by byte with value second, so it pins the direction and not
    // the key.
    clickCell(0, 2);
    EXPECT_EQ(page->FlexGridTexts->textMatrix(0, 0), "<");
    EXPECT_EQ(row(1), "|  | 1 | 0 | + | Error | e10 | 1 |");
    EXPECT_EQ(row(3), "|  | 3 | 7 | + | Error | e37 | 1 |");
}

// After the deletion the next entry moves up into row 1. The frame's fields still show the deleted
// entry, so Accept has to be disabled; otherwise it could write those old values over the entry
// that moved up.
TEST_F(AlertSmithCtlTest, DeleteRowLeavesNoRowCurrent) {
    ASSERT_TRUE(open());
    clickCell(1, 1);
    ui::UserInput::click(*page->cmdDeleteRow);
    EXPECT_EQ(page->document()->MessageEntry()->Count(), 1);
    EXPECT_EQ(row(1), "|  | 3 |  | + | Warning | Two | 3 |");
    EXPECT_FALSE(page->cmdAccept->enabled());
    EXPECT_FALSE(page->cmdDeleteRow->enabled());
    EXPECT_EQ(page->txtText->text(), "Malfunction");
    EXPECT_TRUE(page->documentModified());
}

TEST_F(AlertSmithCtlTest, TheCellEditorsRefuseValuesOutsideTheirRange) {
    ASSERT_TRUE(open());
    clickCell(1, 1);
    clickCell(1, 1, true);
    ASSERT_TRUE(page->cmbByteEdit->visible());
    EXPECT_EQ(page->cmbByteEdit->text(), "0");
    // Built from text 1043, the column number 1, the column's header in brackets, text 1044 and
    // the allowed range 0-24. The value column's refusal has 2 and 0-255 in the same places.
    const std::string refusal = "T10431 (T100)\r\nT10440-24\r\n | T1942";
    // A number outside the range stays in the open editor for the user to correct. Text that is no
    // number is replaced by the entry's own value, here 0.
    commitEditor(*page->cmbByteEdit, "25");
    EXPECT_EQ(shown(), std::vector<std::string>{refusal});
    EXPECT_TRUE(page->cmbByteEdit->visible());
    EXPECT_EQ(page->cmbByteEdit->text(), "25");
    commitEditor(*page->cmbByteEdit, "abc");
    EXPECT_EQ(shown(), std::vector<std::string>{refusal});
    EXPECT_EQ(page->cmbByteEdit->text(), "0");
    // Key 27 is Escape: it closes the editor without storing anything, so the refused attempts
    // leave the document unmodified.
    ui::UserInput::key(*page->cmbByteEdit, 27);
    EXPECT_FALSE(page->AnyCellEditorVisible());
    EXPECT_FALSE(page->documentModified());

    // The value of a two-byte entry has no editor that changes anything.
    clickCell(2, 2);
    clickCell(2, 2, true);
    // The editor does open over the empty value cell, but when it loses the focus its 9 is
    // discarded. Neither the entry nor the modified flag changes.
    ASSERT_TRUE(page->txtBitEdit->visible());
    page->txtBitEdit->setText("9");
    ui::UserInput::focus(*page->FlexGridTexts);
    EXPECT_FALSE(page->AnyCellEditorVisible());
    EXPECT_EQ(row(2), "| -> | 3 |  | + | Warning | Two | 3 |");
    EXPECT_FALSE(page->documentModified());
}

// A value typed into a bit entry's cell is the number the user meant or refused with the
// column's allowed values: a comma is no thousands separator and a fraction is not rounded.
TEST_F(AlertSmithCtlTest, ATypedCellValueIsTheNumberMeantOrRefused) {
    // 400 digits are more than a double can hold, whose largest value has 309 digits.
    const std::string digits400(400, '9');
    // The cases cover sign, blank, exponent, base and size. "012" is decimal 12 and not octal,
    // "1e1" is 10, and a leading blank is accepted. "1e39" still fits a double but not a float,
    // and "1e400" fits neither; both have to be refused and must not end as some other number.
    const struct {
        std::string typed;
        const char* stored; // nullptr: refused, the entry keeps 128
    } cases[] = {
        {"7,5", nullptr}, {"3.5", nullptr}, {"1.2.3", nullptr}, {"-", nullptr},   {"-5", nullptr},
        {"+3", "3"},      {"0x10", nullptr}, {"1e1", "10"},     {"1e39", nullptr}, {"1e400", nullptr},
        {"012", "12"},    {"NaN", nullptr},  {" 12", "12"},     {"", nullptr},     {digits400, nullptr},
        {"99,999,999,999", nullptr},
    };
    // Each round ends by releasing the page. The accepted values leave it modified, and No keeps
    // that release from saving.
    answer = plinth::UserMessage::kNo;
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.typed.substr(0, 16) + "\"");
        // Opens a new page on a rewritten file in each round, so the entry starts from 128
        // whatever the round before stored.
        ASSERT_TRUE(open());
        clickCell(1, 2);
        clickCell(1, 2, true);
        ASSERT_TRUE(page->txtBitEdit->visible());
        messages()->ClearMessages();
        page->txtBitEdit->setText(c.typed);
        // Moving the focus to the grid commits the cell editor just as Enter does.
        ui::UserInput::focus(*page->FlexGridTexts);
        const auto value = page->document()->MessageEntry()->Item(1)->byteValue();
        if (c.stored) {
            EXPECT_EQ(std::to_string(value), c.stored);
            EXPECT_TRUE(shown().empty());
        } else {
            EXPECT_EQ(value, 128);
            const auto told = shown();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("T10432 (T100)\r\nT10440-255"), std::string::npos) << told[0];
        }
        page->PrepareToRelease();
    }
}

// Three rows follow the header: the two entries and the empty row. Key 40 is Down, which leaves
// the editor and moves the cursor one row on, from 2 to 3.
TEST_F(AlertSmithCtlTest, AnOverlayEditChangesTheEntryOfItsRowAndTheFrameOnlyWhenItIsCurrent) {
    ASSERT_TRUE(open());
    clickCell(2, 5);
    clickCell(2, 5, true);
    ASSERT_TRUE(page->txtTextEdit->visible());
    ui::UserInput::key(*page->txtTextEdit, 40);
    EXPECT_EQ(page->FlexGridTexts->row(), 3) << "Down on the last entry goes to the empty row";
    // The editor opened on row 1 and committed after the cursor moved on keeps to its entry.
    clickCell(1, 5);
    clickCell(1, 5, true);
    page->txtTextEdit->setText("First");
    // Moves the grid's cursor from code while the editor still stands over row 1. The commit has
    // to use the row the editor was opened on; taking the cursor's row would write "First" into
    // entry 2. Row 1 keeps the marker, so the frame's text field follows the edit.
    page->FlexGridTexts->setRow(2);
    EXPECT_EQ(page->document()->MessageEntry()->Item(1)->messageText(), "First");
    EXPECT_EQ(page->document()->MessageEntry()->Item(2)->messageText(), "Two");
    EXPECT_EQ(row(1), "| -> | 0 | 128 | + | Error | First | 1 |");
    EXPECT_EQ(page->txtText->text(), "First");
}

} // namespace
} // namespace AlertSmith

namespace AlertSmith {
namespace {

// Files that give no status text document, each loaded through the file bar over an open,
// changed document: a message names the file and the cause; the document, its flag and the bar's
// file stay; the next save writes the open document and nothing else.
TEST_F(AlertSmithCtlTest, AFileThatGivesNoDocumentLeavesTheOpenOneAsItWas) {
    ASSERT_TRUE(open());
    clickCell(1, 5);
    clickCell(1, 5, true);
    commitEditor(*page->txtTextEdit, "Failure");
    ASSERT_TRUE(page->documentModified());
    shown();
    // Kept to compare the object itself afterwards: a refused file must not even put an equal copy
    // in its place.
    const auto document = page->document();
    // Well-formed XML with the same root name but another schema, so it is the kind of document
    // that has to be recognised as wrong and not the syntax.
    const std::string commands = "<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
                                 "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" deviceComment=\"x\"/>";
    const auto files = plinth::testing::filesGivingNoDocument(commands, kDocument, "Status texts\r\nbyte 0: failure\r\n");
    for (const auto& c : files) {
        SCOPED_TRACE(c.what);
        const fs::path path = testenv::folder().write(std::string("elsewhere/") + c.what + "_dgn.xml", c.bytes);
        pressWithFile(*bar().LoadButton, path);
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(c.cause)) << messages[0];
        EXPECT_NE(messages[0].find(path.string()), std::string::npos) << messages[0];
        EXPECT_EQ(page->document(), document);
        EXPECT_TRUE(page->documentModified());
        EXPECT_EQ(page->FlexGridTexts->textMatrix(1, 5), "Failure");
        // The bar must go on naming the file opened first. Had it taken over the refused path, the
        // next load or save would start from a file the page does not hold.
        EXPECT_EQ(bar().currentFile(), file().string());
    }
    bar().SaveAs();
    const auto root = saved(kSavedName);
    ASSERT_EQ(root->MessageEntry()->Count(), 2);
    EXPECT_EQ(root->MessageEntry()->Item(1)->messageText(), "Failure");
}

// Every shipped status text file and fixture, loaded through the file bar and saved unedited,
// keeps its elements and attributes; the files named here differ as their note says.
TEST_F(AlertSmithCtlTest, EveryShippedFileSavesUneditedAsItWasLoaded) {
    // Maps a file name to the exact first difference expected. A file not listed must show none,
    // so a new departure fails the test, and so does a listed one that no longer occurs.
    const std::map<std::string, std::string> departures = {
        // The model writes an entry's alarm side itself, high when the file leaves it out.
        {"AlertLexicon.empty-enumerations.sample.xml",
         "/FDT[1]/MessageEntry: attributes byteInterpretation=\"\" classification=\"\" messageText=\"Undefined\" "
         "saved as byteInterpretation=\"\" classification=\"\" highIsAlarm=\"1\" messageText=\"Undefined\""},
        {"AlertLexicon.sample.xml",
         "/FDT[3]/MessageEntry: attributes byteInterpretation=\"oneByteInteger\" classification=\"info\" "
         "saved as byteInterpretation=\"oneByteInteger\" classification=\"info\" highIsAlarm=\"1\""},
    };
    ASSERT_TRUE(open(false));
    const auto files = plinth::testing::filesOfKind("dgn", "AlertLexicon");
    // Guards against a search that finds nothing, with which the loop would pass without checking
    // a file.
    ASSERT_GE(files.size(), 3u);
    for (const auto& original : files) {
        SCOPED_TRACE(original.string());
        const auto departure = departures.find(original.filename().string());
        const std::string expected = departure == departures.end() ? "" : departure->second;
        // Empties the project folder of status text files before each load. The single file found
        // after the save is then this round's, whatever name the bar gave it.
        for (const auto& entry : fs::directory_iterator(project))
            if (entry.path().filename().string().ends_with("_dgn.xml"))
                fs::remove(entry.path());
        pressWithFile(*bar().LoadButton, original);
        EXPECT_EQ(shown(), std::vector<std::string>{});
        bar().SaveAs();
        std::vector<fs::path> saved;
        for (const auto& entry : fs::directory_iterator(project))
            if (entry.path().filename().string().ends_with("_dgn.xml"))
                saved.push_back(entry.path());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(plinth::testing::firstDifference(original, saved[0]), expected);
    }
}

} // namespace
} // namespace AlertSmith

namespace AlertSmith {
namespace {

// The roads by which a file reaches the editor besides a plain load, one case each: what the
// user reads (every path native), the document the editor then holds, and its flag.
TEST_F(AlertSmithCtlTest, EachFileRoadSaysWhatHappenedAndTakesOnlyWhatItSays) {
    // Version 1, so that a save names the file the old name converts to.
    const std::string versionOne = com::Replace(kDocument, "fdt:version=\"2.5\"", "fdt:version=\"1.4\"");
    // The two escaped bytes are the UTF-8 form of one letter outside ASCII. Plain ASCII text would
    // hide a mistake in the decoding of the UTF-16 cases.
    const std::string withUmlaut = com::Replace(versionOne, "Malfunction", "St\xC3\xB6rung");
    const fs::path outside = testenv::folder().path() / "outside";
    const fs::path locked = plinth::testing::unreadableFile(testenv::folder().path() / "locked", "26_4711_1_9_dgn.xml");
    const fs::path otherKind = outside / "26_4711_1_9_cmd.xml";
    const auto panel = [&] { return bar().StatusBar1->Panels()->Item(1)->text(); };
    // A fresh page over a project that holds only the file given.
    const auto reopen = [&](const std::string& found) {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
            answer = plinth::UserMessage::kYes;
        }
        fs::remove_all(project);
        fs::remove_all(outside);
        fs::create_directories(project);
        if (!found.empty())
            os::writeFile(file(), found);
        // Called without a file because the content, if there was one, has already been written
        // under the device type's name, where Init looks for it.
        ASSERT_TRUE(open(false));
    };
    // The one message shown: the cause, then the file's native path.
    const auto namesFile = [&](const fs::path& path) {
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].ends_with("\r\n(" + path.string() + ") | ")) << messages[0];
        EXPECT_FALSE(messages[0].starts_with("\r\n")) << "a cause comes first";
    };
    // act sets up the project and takes the file's road, and check looks at the result. The number
    // of entries and the cleared flag are compared between the two for all cases. The lambdas hold
    // references, so they see the page that act has just opened.
    struct Case {
        const char* what;
        std::function<void()> act;
        int32_t entries;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an old-named file outside the project, saved",
         [&] {
             // The old name has no version field. The save writes 26_4711_1_9 into the project,
             // and since the source lies outside, it is neither renamed nor removed.
             reopen("");
             testenv::folder().write("outside/26_4711_9_dgn.xml", versionOne);
             pressWithFile(*bar().LoadButton, outside / "26_4711_9_dgn.xml");
             bar().SaveAs();
         },
         2,
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_TRUE(fs::exists(outside / "26_4711_9_dgn.xml")) << "the user's file stays where it was";
             EXPECT_FALSE(fs::exists(outside / "26_4711_9_dgn.old"));
             EXPECT_TRUE(fs::exists(file("26_4711_1_9_dgn.xml")));
         }},
        {"an old-named file of the project, saved under its new name",
         [&] {
             reopen("");
             // Here the old-named file belongs to the project itself. After the save it carries
             // the extension .old, so the project holds one current file for the device type and
             // not two.
             os::writeFile(file("26_4711_9_dgn.xml"), versionOne);
             pressWithFile(*bar().LoadButton, file("26_4711_9_dgn.xml"));
             bar().SaveAs();
         },
         2,
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_TRUE(fs::exists(file("26_4711_9_dgn.old")));
             EXPECT_FALSE(fs::exists(file("26_4711_9_dgn.xml")));
             EXPECT_TRUE(fs::exists(file("26_4711_1_9_dgn.xml")));
         }},
        {"a UTF-16 file with its byte order mark, saved",
         [&] {
             reopen("");
             // The last argument of utf16File is false for a file with its byte order mark and
             // true for one without.
             testenv::folder().write("outside/26_4711_1_9_dgn.xml", plinth::testing::utf16File(withUmlaut, false));
             pressWithFile(*bar().LoadButton, outside / "26_4711_1_9_dgn.xml");
             bar().SaveAs();
         },
         2,
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(page->document()->MessageEntry()->Item(1)->messageText(), "St\xC3\xB6rung");
             // Writes the same text as UTF-8 for comparison. The saved file has to match it in
             // content and begin directly with the bytes "<?xml", so it is neither UTF-16 nor led
             // by a byte order mark.
             const fs::path same = testenv::folder().write("same_dgn.xml", withUmlaut);
             EXPECT_EQ(plinth::testing::firstDifference(same, file("26_4711_1_9_dgn.xml")), "");
             EXPECT_TRUE(os::readFile(file("26_4711_1_9_dgn.xml")).starts_with("<?xml"));
         }},
        {"a UTF-16 file without a byte order mark",
         [&] {
             reopen("");
             // Without a byte order mark only the declaration tells UTF-16 from UTF-8.
             testenv::folder().write("outside/26_4711_1_9_dgn.xml",
                                     plinth::testing::utf16File("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + withUmlaut, true));
             pressWithFile(*bar().LoadButton, outside / "26_4711_1_9_dgn.xml");
         },
         2,
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(page->document()->MessageEntry()->Item(1)->messageText(), "St\xC3\xB6rung");
         }},
        {"a file the user may not read, over the open document",
         [&] {
             reopen(kDocument);
             // The path is empty when no unreadable file could be made. The assertion then ends
             // only this lambda, and the checks after it still run.
             ASSERT_FALSE(locked.empty()) << "no file this process may not read";
             pressWithFile(*bar().LoadButton, locked);
         },
         2,
         [&] {
             namesFile(locked);
             // The expected text goes through the bar's own fitting function, so a path shortened
             // to the panel's width still compares equal.
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(locked.string(), "T1320 "));
             EXPECT_EQ(bar().currentFile(), file().string());
         }},
        {"an import of a file of another kind",
         [&] {
             reopen(kDocument);
             testenv::folder().write("outside/26_4711_1_9_cmd.xml",
                                     "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
                                     "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" deviceComment=\"x\"/>");
             pressWithFile(*bar().ImportButton, otherKind);
         },
         2,
         [&] {
             namesFile(otherKind);
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(otherKind.string(), "T1320 "));
         }},
        {"a file found at the start that the editor refuses",
         [&] { reopen(com::Replace(kDocument, "byteValue=\"128\"", "byteValue=\"abc\"")); },
         0,
         [&] {
             namesFile(file());
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(file().string(), "T1320 "));
             EXPECT_EQ(bar().currentFile(), "");
         }},
        {"a file found at the start",
         [&] { reopen(kDocument); },
         2,
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(bar().currentFile(), file().string());
             EXPECT_TRUE(panel().starts_with("T1300 ")) << panel();
             // No backslash means that the panel shows the file's name without its folder, while
             // currentFile() keeps the full path.
             EXPECT_EQ(panel().find('\\'), std::string::npos) << panel();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // An ASSERT that fails inside act leaves only that lambda, so the page is checked here
        // before it is used.
        ASSERT_TRUE(page && page->document());
        EXPECT_EQ(page->document()->MessageEntry()->Count(), c.entries);
        // Holds for all the roads: a plain load and a save leave the page unmodified, and a
        // refused load or import must not set the flag.
        EXPECT_FALSE(page->documentModified());
        c.check();
    }
}

} // namespace
} // namespace AlertSmith
