// The command definition editor as its user meets it: a real kernel with its resource server and
// user-message service behind a DTM double (device type 26/4711, version "1.3"), texts "T<n>" of
// language 9, the real schemas and a project folder in a temporary folder.
#include "FrameSmith/HARTEditControl.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_CmdResponseCode.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/Language.h"
#include "fdt/VersionInformation.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/EditorSurroundings.h"
#include "support/RoundTrip.h"
#include "support/SaveFailures.h"
#include "ui/Colors.h"
#include "ui/CommonDialog.h"
#include "ui/StatusBar.h"
#include "ui/StatusBarPanel.h"
#include "ui/UserInput.h"

#include "com/Object.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/SharedFiles.h"
#include "os/WriteFaults.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameSmith {
namespace {

namespace fs = std::filesystem;

// The constant exists for its initializer: it registers, before the tests run, a step that takes
// away the file chooser after each of them. pressWithFile clears its own chooser, so this step
// matters when a test is left before that happens; otherwise the next test would be answered with
// a path that is not its own.
const bool kChooserReset = testenv::resetAfterEachTest([] { ui::CommonDialog::setChooser({}); });

// The kernel as the page meets it, noting the pages that said they go.
class RecordingKernel : public plinth::PlinthDtmMain {
public:
    // Notes the id first and then passes the call on, so the kernel's own handling of a leaving
    // page still runs and the tests meet its real effects as well.
    void ControlReleased(const std::string& invokeId) override {
        released.push_back(invokeId);
        PlinthDtmMain::ControlReleased(invokeId);
    }
    // Ids in the order of the calls. It grows over the whole test, so a test that opens several
    // pages clears it before comparing the whole list.
    std::vector<std::string> released;
};

// The DTM as the editor sees it.
class DtmDouble : public com::Object, public plinth::IGUISupport {
public:
    std::string SystemTag() override { return "HART-1"; }
    std::string UserName() override { return "Tester"; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() override { return kernel; }
    // Makes the level readable in the status bar: the planning engineer given by userLevel()
    // arrives here as 3, so the second panel has to read "Level 3".
    std::string TextForUserLevel(long userLevel) override { return "Level " + std::to_string(userLevel); }
    plinth::DTMUserLevel userLevel() override { return plinth::dtm_planningEngineer; }
    std::string ProjectName() override { return "Project"; }
    // The page looks for its definitions file below this path when it starts, so SetUp fills the
    // member before any test calls open().
    std::string ProjectRelatedPath() override { return projectPath; }
    std::shared_ptr<fdt::DtmDeviceType> DeviceType() override { return deviceType; }
    // Only counts. The tests expect one call for a save that reached the disk and none for a save
    // that was refused or failed, so the counter tells the two apart without looking at the file.
    void ResetFunctions() override { ++resets; }

    // Held as the recording type so that tests can read the list of released ids, while
    // DtmKernel() hands the page the same object as its base type.
    std::shared_ptr<RecordingKernel> kernel;
    std::string projectPath;
    std::shared_ptr<fdt::DtmDeviceType> deviceType;
    int resets = 0;
};

// The extension is text and not a number because its spelling matters to the tests: "0", " 0 " and
// "" are different strings that the page treats as the same extension in several places.
struct Command {
    int16_t number;
    std::string extension;
};
// With the type left at fdt_dataType_Ndef, documentText writes neither type nor size, so a size
// given alone has no effect.
struct Parameter {
    std::string id;
    std::string name;
    fdt::Fdt_dataType type = fdt::fdt_dataType_Ndef;
    int16_t size = 0;
};
// The defaults describe a document that belongs to the device type of the DTM double (26, 4711,
// version 1.3), so a test names only what it wants to differ. Designated initializers need the
// order of declaration: a new member has to stand where the existing initializer lists still
// compile.
struct DocumentSpec {
    std::string name = "Sensor";
    std::string comment = "Test";
    std::string version = "1.3";
    std::vector<int32_t> languages = {1033};
    int32_t manufacturer = 26;
    int32_t deviceType = 4711;
    std::vector<Command> commands = {};
    std::vector<Parameter> parameters = {};
};

// Builds the document with the model's own classes and lets the model write it, so the tests'
// files have the form the editor itself reads and writes. Defects the model would not write, such
// as one parameter name used twice, are made by the tests afterwards in the returned text.
std::string documentText(const DocumentSpec& spec) {
    auto root = std::make_shared<PandevCommand::CXML_FDT>();
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName(spec.name);
    version->setVersion(spec.version);
    auto languages = std::make_shared<fdt::LanguageList>();
    for (const auto id : spec.languages) {
        auto language = std::make_shared<fdt::Language>();
        language->setLanguageId(id);
        languages->Add(language);
    }
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setManufacturerId(spec.manufacturer);
    deviceType->setDeviceTypeId(spec.deviceType);
    deviceType->setVersionInformation(version);
    deviceType->setSupportedLanguages(languages);
    root->DtmDeviceType(deviceType);
    root->deviceComment(spec.comment);
    for (const auto& c : spec.commands) {
        auto command = std::make_shared<PandevCommand::CXML_HARTCommand>();
        command->commandNumber(c.number);
        command->commandExtension(c.extension);
        // Both halves are set even when they stay empty. An empty request is then written as
        // "<Request/>", which a later test searches for and cuts out to get a command without one.
        command->Request(std::make_shared<PandevCommand::CXML_Request>());
        command->Response(std::make_shared<PandevCommand::CXML_Response>());
        root->HARTCommand()->Add(command);
    }
    for (const auto& p : spec.parameters) {
        auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
        name->name(p.name);
        auto parameter = std::make_shared<PandevCommand::CXML_CmdParameter>();
        parameter->id(p.id);
        parameter->ParameterName(name);
        // An undefined type leaves both attributes untouched, so the parameter is written as a
        // bare id and name.
        if (p.type != fdt::fdt_dataType_Ndef) {
            parameter->dataType(p.type);
            parameter->size(p.size);
        }
        // The name is given as the key besides being a member, as the tests look parameters up by
        // name with Item() and Find().
        root->CmdParameter()->Add(parameter, p.name);
    }
    std::string text;
    PandevCommand::CXMLLoad loader;
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value. After a failure the text is still returned and the test goes on with it.
    EXPECT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    return text;
}

// Base of all fixtures here. SetUp prepares folders, kernel and device type but opens no page: a
// test first writes the files it wants found and then calls open(). The page, the kernel and the
// reply to questions are shared members, so a loop over cases has to reset what the previous case
// left in them.
class HARTEditControlTest : public ::testing::Test {
protected:
    // The numbers repeat those of the DTM double: manufacturer 26, device type 4711, major version
    // 1 and language 9. A document written under this name is the one the page finds at its start;
    // files with other names reach it only through the buttons.
    static constexpr const char* kFileName = "26_4711_1_9_cmd.xml";

    void SetUp() override {
        surroundings.prepareFolders(project, 1100, 1410, {"9", "1031"});
        // Points the search for service entries into the test's own folder. It has to be set
        // before a page is opened, since the page settles its service flag then.
        os::setEnv("ServiceEntriesPath", (testenv::folder().path() / "service").string());
        // The kernel's message service gets its replies from the member "answer". Tests assign
        // that member later, in the middle of a test, and the next question is answered with the
        // new value.
        surroundings.start(*dtm->kernel, answer);
        dtm->projectPath = project.string();
        plinth::testing::EditorSurroundings::describe(*dtm->deviceType, 26, 4711, "1.3");
    }

    // Releases a page the test left open. The reply is set to No first, as the document may still
    // be changed and a Yes would start a save that may fail and refuse the release. A page already
    // released by the test is left alone, so that it is not released twice.
    void TearDown() override {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
        }
    }

    std::shared_ptr<plinth::UserMessageService> messages() { return dtm->kernel->UserMessageService(); }
    // Each message as "text | caption" in the order shown. Most messages have an empty caption,
    // which is why so many expected texts end in " | ". The list covers everything since the last
    // ClearMessages(), so cases in a loop clear it first.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& m : messages()->Messages())
            out.push_back(m.text + " | " + m.caption);
        return out;
    }
    DataSetPorter::LoadSaveControl& bar() { return *page->LoadSaveControl1; }
    // Panels count from 1: the first holds the message about the last action, the second the user
    // level.
    std::string panel(long i) { return bar().StatusBar1->Panels()->Item(i)->text(); }
    fs::path file(const std::string& name = kFileName) const { return project / name; }
    void writeDocument(const DocumentSpec& spec, const std::string& name = kFileName) {
        os::writeFile(file(name), documentText(spec));
    }
    // Makes a new page each time and replaces the pointer, so a test that opens repeatedly
    // releases the old page first. The id "INV-120" comes back through ControlReleased when the
    // page goes. The result is that of Init, and tests assert it before they touch a control.
    bool open() {
        page = HARTEditControl::create();
        return page->Init("INV-120", "", dtm);
    }
    // The document written last under the name, as the model reads it.
    std::shared_ptr<PandevCommand::CXML_FDT> saved(const std::string& name = kFileName) {
        // Reads through the model's loader and not through the page, so what the tests compare is
        // what was written and not what the page still holds in memory. If the file does not load,
        // the expectation fails and the returned pointer may be null.
        std::shared_ptr<PandevCommand::CXML_FDT> root;
        PandevCommand::CXMLLoad loader;
        EXPECT_TRUE(loader.LoadXML(os::readFile(file(name)), root, nullptr)) << loader.errorString();
        return root;
    }
    // Sets the text in one step after the click, so no single key presses are raised. The edit
    // reaches the document only when the box is left.
    void typeInto(ui::TextBox& box, const std::string& text) {
        ui::UserInput::click(box);
        box.setText(text);
        // Leaving the box is what takes its text into the document.
        auto& other = &box == page->DeviceCommentTextBox.get() ? *page->DeviceNameTextBox : *page->DeviceCommentTextBox;
        // The target must be another box than the edited one: the name box when the comment is
        // edited, otherwise the comment box. Clicking the same box again would not leave it, and
        // the document would stay unchanged.
        ui::UserInput::click(other);
    }
    // Stands for the user picking a file in the dialog that the button opens. The chooser returns
    // the given path whatever the request says, and it is taken away afterwards so that a later
    // dialog cannot receive the same path unnoticed.
    void pressWithFile(ui::CommandButton& button, const fs::path& path) {
        ui::CommonDialog::setChooser([path](const ui::CommonDialog::Request&) { return path.string(); });
        ui::UserInput::click(button);
        ui::CommonDialog::setChooser({});
    }

    fs::path project = testenv::folder().path() / "project";
    // Filled in the member initializer, so kernel and device type exist before SetUp runs: it
    // dereferences both.
    std::shared_ptr<DtmDouble> dtm = [] {
        auto d = std::make_shared<DtmDouble>();
        d->kernel = std::make_shared<RecordingKernel>();
        d->deviceType = std::make_shared<fdt::DtmDeviceType>();
        return d;
    }();
    plinth::testing::EditorSurroundings surroundings;
    // Empty until open() is called, which TearDown takes into account.
    std::shared_ptr<HARTEditControl> page;
    // The reply to every question the page asks until a test changes it. With Yes as the start
    // value, a question about unsaved changes leads to a save, so a test that wants the changes
    // dropped sets No itself. An assignment stays in force for later cases of a loop too.
    long answer = plinth::UserMessage::kYes;
};

// The version text "1.3" has to arrive in the bar as the two numbers 1 and 3. A load must not
// count as an edit, so the modified flag stays down and no message appears.
TEST_F(HARTEditControlTest, InitLoadsTheDeviceTypesFileAndShowsItOnTheParameterTab) {
    writeDocument({});
    ASSERT_TRUE(open());
    EXPECT_EQ(page->DeviceNameTextBox->text(), "Sensor");
    EXPECT_EQ(page->DeviceCommentTextBox->text(), "Test");
    EXPECT_EQ(bar().xmlMajorversion(), 1);
    EXPECT_EQ(bar().xMLMinorVersion(), 3);
    EXPECT_EQ(bar().languageCode(), 9) << "the saved 1033 is the bar's own language";
    EXPECT_TRUE(bar().SaveButton->enabled());
    EXPECT_EQ(page->SSTab1->tab(), 1);
    EXPECT_EQ(panel(1), "");
    EXPECT_EQ(panel(2), "Level 3");
    EXPECT_EQ(page->SSTab1->tabCaption(0), "T1203");
    EXPECT_EQ(page->DeviceNameTextBox->toolTipText(), "T1223");
    EXPECT_FALSE(page->documentModified());
    EXPECT_TRUE(shown().empty());
}

// No file is written first, so the page starts without a document from disk. Its fields show one
// blank and not an empty text, and that blank counts as a name: the save goes through, while a
// name that was emptied is refused elsewhere in this file.
TEST_F(HARTEditControlTest, AFreshPageShowsBlankFieldsAndSavesABlankName) {
    ASSERT_TRUE(open());
    EXPECT_EQ(page->DeviceNameTextBox->text(), " ");
    EXPECT_EQ(page->DeviceCommentTextBox->text(), " ");
    EXPECT_FALSE(bar().SaveButton->enabled());
    bar().SaveAs();
    const auto root = saved();
    EXPECT_EQ(root->DtmDeviceType()->VersionInformation()->name(), " ");
    EXPECT_EQ(root->DtmDeviceType()->VersionInformation()->version(), "1.3") << "nothing was changed";
    EXPECT_EQ(dtm->resets, 1);
}

// The minor version follows the changes and not the number of saves. One edit takes 1.3 to 1.4;
// the second save finds the flag down and leaves 1.4, in the file and in the bar alike.
TEST_F(HARTEditControlTest, ASaveOfAChangedDocumentRaisesTheMinorVersionOnce) {
    writeDocument({});
    ASSERT_TRUE(open());
    typeInto(*page->DeviceCommentTextBox, "Edited");
    EXPECT_TRUE(page->documentModified());
    bar().SaveAs();
    auto root = saved();
    const auto deviceType = root->DtmDeviceType();
    EXPECT_EQ(deviceType->VersionInformation()->version(), "1.4");
    EXPECT_EQ(deviceType->VersionInformation()->name(), "Sensor");
    // The file keeps the full language id 1033 although the bar reports the language as 9, so a
    // save must not write the bar's number in its place.
    EXPECT_EQ(deviceType->SupportedLanguages()->Item(1)->languageId(), 1033);
    EXPECT_EQ(root->deviceComment(), "Edited");
    EXPECT_EQ(dtm->resets, 1);
    EXPECT_FALSE(page->documentModified());
    EXPECT_FALSE(page->commandModified());

    bar().SaveAs();
    EXPECT_EQ(saved()->DtmDeviceType()->VersionInformation()->version(), "1.4") << "nothing changed since";
    EXPECT_EQ(bar().xMLMinorVersion(), 4);
}

TEST_F(HARTEditControlTest, AnEmptyNameIsRefusedAndNothingIsWritten) {
    writeDocument({});
    ASSERT_TRUE(open());
    // The bytes are taken before the edit, so the comparison also notices a save that rewrote the
    // same document in another form.
    const std::string before = os::readFile(file());
    typeInto(*page->DeviceNameTextBox, "");
    bar().SaveAs();
    EXPECT_EQ(shown(), std::vector<std::string>{"T1400 | "});
    EXPECT_EQ(os::readFile(file()), before);
    // The minor version must stay at 3: a refused save that had already raised it would skip a
    // number at the next good one.
    EXPECT_EQ(bar().xMLMinorVersion(), 3);
    EXPECT_EQ(dtm->resets, 0);
    EXPECT_TRUE(page->documentModified());
}

// The read-only file makes the save fail after the page has accepted the document. Flag, counter
// and version number must stand as before it, so that the retry writes 1.4 and not 1.5.
TEST_F(HARTEditControlTest, AnUnwrittenSaveKeepsTheChangesAndTheReleaseRefuses) {
    writeDocument({});
    ASSERT_TRUE(open());
    typeInto(*page->DeviceCommentTextBox, "Edited");
    os::setReadOnlyFile(file(), true);
    bar().SaveAs();
    EXPECT_TRUE(page->documentModified());
    EXPECT_EQ(dtm->resets, 0);
    EXPECT_EQ(bar().xMLMinorVersion(), 3);
    // The reply is still Yes, so the release tries to save, fails again on the read-only file and
    // has to stay. Leaving here would lose the edit, so neither the releasing flag nor the
    // kernel's list may show a release.
    EXPECT_FALSE(page->PrepareToRelease()) << "the user wanted the changes saved";
    EXPECT_FALSE(page->releasing());
    EXPECT_TRUE(dtm->kernel->released.empty());

    os::setReadOnlyFile(file(), false);
    bar().SaveAs();
    EXPECT_EQ(saved()->DtmDeviceType()->VersionInformation()->version(), "1.4");
    EXPECT_EQ(dtm->resets, 1);
}

// A save that fails on the way keeps the file the last save wrote byte for byte and leaves no
// temporary; the message names the cause (and the file where the text does not), the status bar
// the file; the document keeps its changes and stays modified. A file another program replaced
// since it was loaded is overwritten only on Yes.
TEST_F(HARTEditControlTest, ASaveThatFailsOrMeetsAReplacedFileKeepsTheFileAndTheChanges) {
    writeDocument({});
    ASSERT_TRUE(open());
    const fs::path target = file();
    int edits = 0;
    for (const auto& c : plinth::testing::saveCases()) {
        SCOPED_TRACE(c.what);
        // A new text for each case: it puts the document back into the modified state after a case
        // whose save was written, and it lets the check on the file tell this case's save from an
        // earlier one.
        const std::string text = "Edit " + std::to_string(++edits);
        typeInto(*page->DeviceCommentTextBox, text);
        ASSERT_TRUE(page->documentModified());
        // Listed before the case is arranged and compared after the save, so a temporary file left
        // beside the target shows up as an extra entry.
        const auto entries = plinth::testing::entriesOf(project);
        // The returned object is kept in a variable so that whatever it holds lasts through the
        // save; as an unnamed temporary it would be destroyed at the end of this line.
        const auto held = c.arrange(target);
        // Read after the arrangement, since a case may have replaced the file. What a failed save
        // must preserve is the content found now, not the one the page loaded.
        const std::string before = os::readFile(target);
        messages()->ClearMessages();
        answer = c.answer;

        bar().SaveAs();
        // Cleared right after the save, so that the reads and writes of the checks and of the next
        // case do not meet the same fault.
        os::WriteFaults::clear();

        EXPECT_EQ(shown(), std::vector<std::string>{plinth::testing::messageFor(c, target)});
        EXPECT_EQ(page->document()->deviceComment(), text);
        // Flag and file are opposites here: a save that was written takes the flag down, one that
        // was not leaves it up.
        EXPECT_EQ(page->documentModified(), !c.written);
        EXPECT_EQ(plinth::testing::entriesOf(project), entries) << "no temporary is left";
        if (c.written) {
            EXPECT_EQ(saved()->deviceComment(), text);
            continue;
        }
        EXPECT_EQ(os::readFile(target), before);
        // Only the start is compared, as the panel may carry more after the path. The panel is not
        // checked for written cases, which left the loop body above.
        EXPECT_TRUE(panel(1).starts_with("T1302 " + target.string())) << panel(1);
    }
}

// Two passes with the same edit and opposite replies. The document is written anew in each, since
// the first pass saves "Edited" into the file and the second has to start from "Test" again to
// prove that No writes nothing.
TEST_F(HARTEditControlTest, TheReleaseAsksAndSavesOnlyOnYes) {
    for (const long reply : {plinth::UserMessage::kYes, plinth::UserMessage::kNo}) {
        SCOPED_TRACE(reply);
        writeDocument({});
        ASSERT_TRUE(open());
        dtm->kernel->released.clear();
        messages()->ClearMessages();
        typeInto(*page->DeviceCommentTextBox, "Edited");
        answer = reply;
        EXPECT_TRUE(page->PrepareToRelease());
        ASSERT_FALSE(messages()->Messages().empty());
        // The question is the first message of the pass, as the list was cleared after the page
        // opened. Anything a following save might add would stand behind it.
        const auto& question = messages()->Messages().front();
        EXPECT_EQ(question.text, "T1148");
        EXPECT_EQ(question.caption, "");
        EXPECT_EQ(question.buttons, 4);
        EXPECT_EQ(saved()->deviceComment(), reply == plinth::UserMessage::kYes ? "Edited" : "Test");
        EXPECT_EQ(dtm->kernel->released, std::vector<std::string>{"INV-120"});
        EXPECT_FALSE(bar().keepsFile()) << "the bar was released";
    }
}

// Equality is not by spelling: " 0 " names the same extension as "0", and "pv" the same parameter
// as "PV". So of the imported items only command 5 is new; command 3 is not added again, and P1
// stays the one parameter instead of being joined by P2.
TEST_F(HARTEditControlTest, AnImportAddsWhatTheDocumentLacksAndMarksIt) {
    writeDocument({.commands = {{3, "0"}}, .parameters = {{"P1", "PV"}}});
    ASSERT_TRUE(open());
    writeDocument({.commands = {{3, " 0 "}, {5, "0"}}, .parameters = {{"P2", "pv"}}}, "import.xml");
    pressWithFile(*bar().ImportButton, file("import.xml"));
    const auto& commands = *page->document()->HARTCommand();
    ASSERT_EQ(commands.Count(), 2);
    EXPECT_EQ(commands.Item(1)->commandNumber(), 3);
    EXPECT_EQ(commands.Item(2)->commandNumber(), 5);
    ASSERT_EQ(page->document()->CmdParameter()->Count(), 1);
    EXPECT_EQ(page->document()->CmdParameter()->Item(1)->id(), "P1");
    EXPECT_TRUE(page->documentModified()) << "closing must not lose the import";
    EXPECT_TRUE(shown().empty());
}

// Definitions the open ones cannot take whole are refused naming what is wrong, and nothing of
// them is taken: another device type's or major version's, a command defined twice, a field of a
// size its data type cannot have (its value would be sent cut).
TEST_F(HARTEditControlTest, AnImportOfDefinitionsThePageCannotTakeIsRefusedNamingWhy) {
    writeDocument({.commands = {{3, "0"}}, .parameters = {{"P1", "PV"}}});
    ASSERT_TRUE(open());
    // The pointer itself is kept, so the comparison below fails if the page swaps in a new
    // document with equal content.
    const auto document = page->document();
    const struct {
        const char* what;
        DocumentSpec spec;
        // The part of the message before the file's path. For a mismatch it gives the file's
        // manufacturer, device type and major version, then the page's own in brackets. For a
        // repeated command it gives number and extension: "5(0)", since "0" and " 0 " are one
        // extension, while command 6 in between is not reported.
        std::string cause;
    } cases[] = {
        {"another device type", {.deviceType = 4712, .commands = {{5, "0"}}}, "T1325 26 / 4712 / 1 (26 / 4711 / 1)"},
        {"another manufacturer", {.manufacturer = 27, .commands = {{5, "0"}}}, "T1325 27 / 4711 / 1 (26 / 4711 / 1)"},
        {"another major version", {.version = "2.0", .commands = {{5, "0"}}}, "T1325 26 / 4711 / 2 (26 / 4711 / 1)"},
        {"a command twice", {.commands = {{5, "0"}, {6, ""}, {5, " 0 "}}}, "T1326 5(0)"},
        {"a float of three bytes",
         {.commands = {{5, "0"}}, .parameters = {{"P2", "LEVEL", fdt::fdt_unsigned, 2}, {"P3", "F3", fdt::fdt_float, 3}}},
         "T1327 F3: A float field takes 4 bytes; its definition gives it 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages()->ClearMessages();
        // Written to a folder beside the project. Each case uses the same path, so a case replaces
        // the file of the one before.
        const fs::path path = testenv::folder().write("elsewhere/import.xml", documentText(c.spec));
        pressWithFile(*bar().ImportButton, path);
        EXPECT_EQ(shown(), std::vector<std::string>{c.cause + "\r\n(" + path.string() + ") | "});
        EXPECT_EQ(page->document(), document);
        // Each refused file also holds something the page could have taken, such as command 5 or,
        // in the last case, the valid parameter LEVEL ahead of F3. Both counts staying at 1 shows
        // that the check runs over the whole file before anything is added.
        EXPECT_EQ(document->HARTCommand()->Count(), 1);
        EXPECT_EQ(document->CmdParameter()->Count(), 1);
        EXPECT_FALSE(page->documentModified());
    }
}

// The file's ids carry the primary language in their low ten bits: 1033 is 1024 + 9 and 1031 is
// 1024 + 7. A bar on 9 therefore keeps 9 for a file with 1033, alone or second in the list, and
// goes to 7 for one with 1031 only. A bar on 1031 keeps that full id, and a file without languages
// changes nothing.
TEST_F(HARTEditControlTest, ALoadKeepsTheBarsLanguageWhenTheFileCarriesIt) {
    const struct {
        long serverLanguage;
        std::vector<int32_t> fileLanguages;
        int16_t expected;
    } cases[] = {
        {9, {1033}, 9}, {1031, {1031}, 1031}, {9, {1031}, 7}, {9, {1031, 1033}, 9}, {9, {}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serverLanguage) + " " + std::to_string(c.fileLanguages.size()));
        // Set before the page is opened, as the bar takes its own language from the server when it
        // starts.
        dtm->kernel->ResourceServer()->SetLanguageId(c.serverLanguage);
        ASSERT_TRUE(open());
        // Written only after the page is open and under another name, so that the language the
        // page starts with is the server's and the change can come from the load alone.
        writeDocument({.languages = c.fileLanguages}, "other.xml");
        pressWithFile(*bar().LoadButton, file("other.xml"));
        EXPECT_EQ(page->DeviceNameTextBox->text(), "Sensor");
        EXPECT_EQ(bar().languageCode(), c.expected);
        answer = plinth::UserMessage::kNo;
        EXPECT_TRUE(page->PrepareToRelease());
        // The pointer is dropped after the release, so the next pass starts from a page that knows
        // nothing of this file.
        page.reset();
    }
}

// "1.x" has a valid major part, yet the pair is taken whole or not at all: both numbers keep the
// values the bar had from the DTM's device type. The rest of the document must still be loaded,
// which the name and the enabled save button show.
TEST_F(HARTEditControlTest, AVersionThatIsNoNumberLeavesTheBarsNumbersAndTheLoadGoesOn) {
    ASSERT_TRUE(open());
    writeDocument({.name = "Odd", .version = "1.x"}, "odd.xml");
    pressWithFile(*bar().LoadButton, file("odd.xml"));
    EXPECT_EQ(page->DeviceNameTextBox->text(), "Odd");
    EXPECT_EQ(bar().xmlMajorversion(), 1);
    EXPECT_EQ(bar().xMLMinorVersion(), 3);
    EXPECT_EQ(bar().MfrId(), 26);
    EXPECT_TRUE(bar().SaveButton->enabled());
}

// A loaded file that names no device is the DTM's device type's, as the bar's identity is: it
// shows and saves that device's name, neither the blank of a fresh page nor the name of the
// document before.
TEST_F(HARTEditControlTest, ALoadedFileWithoutADeviceNameTakesTheNameOfTheDtmsDevice) {
    // Changed after SetUp but before any page is opened, so the page can see the name from its
    // first moment.
    dtm->deviceType->VersionInformation()->setName("Level probe");
    const std::string nameless = "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" deviceComment=\"No name\">"
                                 "<HARTCommand commandNumber=\"130\" commandExtension=\"0\" commandType=\"read\">"
                                 "<Request/><Response/></HARTCommand></FDT>";
    // The two passes rule out two wrong sources for the name: on a fresh page the blank already in
    // the field, and after another load the name "Sensor" from the document that was open.
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after a named document" : "on a fresh page");
        // The pass before saved a document under the device's own file name. Left there, it would
        // be loaded when the page opens, and the second pass would not start fresh.
        fs::remove(file());
        if (after)
            writeDocument({}, "named.xml");
        ASSERT_TRUE(open());
        if (after) {
            pressWithFile(*bar().LoadButton, file("named.xml"));
            ASSERT_EQ(page->DeviceNameTextBox->text(), "Sensor");
        }
        os::writeFile(file("nameless.xml"), nameless);
        pressWithFile(*bar().LoadButton, file("nameless.xml"));
        EXPECT_EQ(page->DeviceCommentTextBox->text(), "No name");
        EXPECT_EQ(page->DeviceNameTextBox->text(), "Level probe");
        bar().SaveAs();
        ASSERT_TRUE(fs::exists(file()));
        EXPECT_EQ(saved()->DtmDeviceType()->VersionInformation()->name(), "Level probe");
        answer = plinth::UserMessage::kNo;
        page->PrepareToRelease();
        page.reset();
    }
}

// Loading over a changed document asks first, and the reply is Yes. The save that follows fails on
// the read-only file, and the load must then be given up: going on would replace the only copy of
// the edit.
TEST_F(HARTEditControlTest, AFailedSaveBeforeALoadStopsTheLoad) {
    writeDocument({});
    ASSERT_TRUE(open());
    typeInto(*page->DeviceCommentTextBox, "Edited");
    writeDocument({.name = "Other"}, "other.xml");
    os::setReadOnlyFile(file(), true);
    pressWithFile(*bar().LoadButton, file("other.xml"));
    EXPECT_EQ(page->DeviceNameTextBox->text(), "Sensor") << "the unsaved document stays";
    EXPECT_TRUE(page->documentModified());
    EXPECT_EQ(dtm->resets, 0);
    os::setReadOnlyFile(file(), false);
}

// The accepted values "1", "10" and "1;3" share the character 1, wherever the value as a number
// differs; "3", an empty value and a missing entry do not have it. The entry is thus read as text
// holding a 1 and not compared with the number one.
TEST_F(HARTEditControlTest, TheServiceEntryUnlocksTheStandardCommandsOnlyWithAOne) {
    const struct {
        const char* entries;
        bool expected;
    } cases[] = {
        {"", false},
        {"<CommonEntries Key=\"Service\" Value=\"3\"/>", false},
        {"<CommonEntries Key=\"Service\" Value=\"1\"/>", true},
        {"<CommonEntries Key=\"Service\" Value=\"10\"/>", true},
        {"<CommonEntries Key=\"Service\" Value=\"1;3\"/>", true},
        {"<CommonEntries Key=\"Service\" Value=\"\"/>", false},
    };
    // The folder chain below the path that SetUp put into the environment. The page is given no
    // path of its own for it, so a changed folder name here would make every case read as "no
    // entry".
    const fs::path entries = testenv::folder().path() / "service" / "Kestrin DTM" / "ServiceEntries";
    os::createFolderChain(entries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        os::writeFile(entries / "ServiceEntries.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                                  "<ServiceEntriesList>\r\n") +
                                                          c.entries + "</ServiceEntriesList>\r\n");
        testenv::loop().sleep(1001);
        // A new page for each case, since the flag belongs to the page and is settled while it
        // opens. Nothing is edited, so the release goes through without a question.
        ASSERT_TRUE(open());
        EXPECT_EQ(page->serviceFlag(), c.expected);
        EXPECT_TRUE(page->PrepareToRelease());
        page.reset();
    }
}

TEST_F(HARTEditControlTest, ThePickListsHoldTheFixedWordsAndTheDocumentsNames) {
    writeDocument({.parameters = {{"P1", "ZETA"}, {"P2", "Alpha"}, {"P3", "ALPHA2"}}});
    ASSERT_TRUE(open());
    EXPECT_EQ(page->GridParamComboBox->listCount(), 32);
    EXPECT_EQ(page->GridParamComboBox->text(), "byte");
    EXPECT_EQ(page->CommandTypeComboBox->text(), "read");
    EXPECT_EQ(page->GridCodeComboBox->text(), "error");
    // The request and response lists belong to the Command Definition tab, so the test goes there
    // before reading them.
    page->SSTab1->clickTab(0);
    for (const auto& list : {page->GridRequestComboBox, page->GridResponseComboBox}) {
        std::vector<std::string> items;
        for (int32_t i = 0; i < list->listCount(); ++i)
            items.push_back(list->list(i));
        // The order is by character code and so sets capitals before small letters: "ALPHA2" comes
        // before "Alpha" because "L" sorts before "l". An order that ignored case would put the
        // shorter "Alpha" first. The leading blank is the item that removes a row.
        EXPECT_EQ(items, (std::vector<std::string>{" ", "ALPHA2", "Alpha", "ZETA"}));
    }
}

// The command view's grids with a command of the given number shown on the Command Definition tab.
class CommandGridsTest : public HARTEditControlTest {
protected:
    void SetUp() override {
        HARTEditControlTest::SetUp();
        os::writeFile(file(), documentText({.parameters = {{"P1", "A"}, {"P2", "HEX"}, {"P3", "FLT"}, {"P4", "HEX2"}, {"P5", "$01"}}}));
        // Types and sizes go in on a second pass: the document is read back, each parameter is
        // found by its name and the result is written again before the page opens.
        auto root = saved();
        for (const auto& [name, type, size] :
             {std::tuple{"A", fdt::fdt_byte, 1}, {"HEX", fdt::fdt_hexString, 253}, {"FLT", fdt::fdt_float, 4},
              {"HEX2", fdt::fdt_hexString, 253}, {"$01", fdt::fdt_hexString, 200}}) {
            const auto parameter = root->CmdParameter()->Item(name);
            parameter->dataType(type);
            parameter->size(static_cast<int16_t>(size));
        }
        std::string text;
        PandevCommand::CXMLLoad loader;
        ASSERT_TRUE(loader.GenerateXML(text, root));
        os::writeFile(file(), text);
        ASSERT_TRUE(open());
        page->SSTab1->clickTab(0);
        show("130");
    }
    // Puts number and extension into the fields and sets up the three grids directly, without the
    // events of a user leaving the field. The number has to be numeric text, as std::stoi throws
    // on anything else.
    void show(const std::string& number, const std::string& extension = "0") {
        page->CommandNumberComboBox->setText(number);
        page->CommandExtensionComboBox->setText(extension);
        page->SetUpRequestGrid();
        page->SetUpResponseGrid();
        // The code grid only needs to know whether the command may be edited, so a pair with the
        // same answer is passed: 130 with "0" for an editable command, 3 with "0" for a locked
        // one.
        page->SetUpResponseCodeGrid(page->IsCommandEditable(static_cast<int16_t>(std::stoi(number)), extension) ? 130 : 3, "0");
    }
    // A user's click on a cell: the grid scrolled so the row is its first below the header, or as
    // far as it goes near the end.
    void clickCell(ui::FlexGrid& grid, int32_t row, int32_t col) {
        if (row >= grid.fixedRows())
            grid.setTopRow(row);
        float x = 10;
        for (int32_t c = 0; c < col; ++c)
            x += static_cast<float>(grid.colWidth(c));
        float y = static_cast<float>(grid.rowHeight(0)) + 10;
        for (int32_t r = grid.topRow(); r < row; ++r)
            y += static_cast<float>(grid.rowHeight(r));
        ui::UserInput::click(grid, x, y);
    }
    // Does what a user does to fill a byte list: click the first cell of the row, which opens the
    // list belonging to that grid, then choose. A failed assertion leaves only this helper, so the
    // test itself goes on and its later expectations fail too.
    void choose(ui::FlexGrid& grid, int32_t row, const std::string& item) {
        clickCell(grid, row, 0);
        ASSERT_TRUE(page->GridRequestComboBox->visible() || page->GridResponseComboBox->visible());
        auto& list = &grid == page->MSFlexGridRequest.get() ? *page->GridRequestComboBox : *page->GridResponseComboBox;
        pick(list, item);
    }
    // Finds the item by its exact text and chooses it by index, so upper and lower case count. A
    // missing item fails the test here and does not pass silently as a choice without effect.
    static void pick(ui::ComboBox& list, const std::string& item) {
        for (int32_t i = 0; i < list.listCount(); ++i)
            if (list.list(i) == item) {
                list.chooseItem(i);
                return;
            }
        FAIL() << "no item " << item;
    }
    // First-column texts of a given number of rows. The caller may ask for more rows than are
    // filled, to see that those after the last entry are empty.
    std::vector<std::string> names(const ui::FlexGrid& grid, int32_t rows) {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= rows; ++r)
            out.push_back(grid.textMatrix(r, 0));
        return out;
    }
    // The third column has a list and is finished by the choice itself. The other two open a text
    // box whose content is taken when the box loses the focus, hence the click on the request grid
    // at the end.
    void typeCode(int32_t row, int32_t col, const std::string& text) {
        auto& grid = *page->MSFlexGridResponseCodes;
        clickCell(grid, row, col);
        if (col == 2) {
            pick(*page->GridCodeComboBox, text);
            return;
        }
        ASSERT_TRUE(page->GridCodeTextBox->visible());
        page->GridCodeTextBox->setText(text);
        ui::UserInput::click(*page->MSFlexGridRequest);
    }
};

TEST_F(CommandGridsTest, TheGridsAreSetUpForTheShownCommand) {
    auto& request = *page->MSFlexGridRequest;
    EXPECT_EQ(request.rows(), 500);
    EXPECT_EQ(request.textMatrix(0, 0) + request.textMatrix(0, 1) + request.textMatrix(0, 2), "T1212T1213T1214");
    // Sets the same grid up a second time before its widths are read, so the numbers also show
    // that a repeated setup does not add to them.
    page->SetUpByteListGrid(request, 130, "0");
    EXPECT_EQ(request.colWidth(0), 2360);
    EXPECT_EQ(request.colWidth(1), 1660);
    EXPECT_EQ(request.colWidth(2), 400);
    auto& codes = *page->MSFlexGridResponseCodes;
    EXPECT_EQ(codes.rows(), 20);
    EXPECT_EQ(codes.textMatrix(0, 0) + codes.textMatrix(0, 1) + codes.textMatrix(0, 2), "T1216T1217T1218");
    EXPECT_EQ(codes.colWidth(0), 600);
    EXPECT_EQ(codes.colWidth(1), 8650 + static_cast<int32_t>(codes.width()) - 10790);
    // The message column takes what the width of the grid leaves: 8650 at a width of 10790, and
    // one unit more or less for each unit of difference. At 10985 it is 8845, as the layout test
    // expects.
    EXPECT_EQ(codes.colWidth(2), 1200);
    // Command 3 is locked without the service flag and command 4 is not. Only the text colour
    // tells them apart; the background stays that of a window in both cases.
    for (const auto& [number, color] : {std::pair{"3", ui::kColorGrayText}, {"4", ui::kColorWindowText}}) {
        SCOPED_TRACE(number);
        show(number);
        EXPECT_EQ(request.foreColor(), color);
        EXPECT_EQ(request.backColorBkg(), ui::kColorWindowBackground);
    }
}

TEST_F(CommandGridsTest, AByteListTakesAppendsReplacementsAndRemovals) {
    auto& grid = *page->MSFlexGridRequest;
    // Each choice goes into the row after the last entry, which is the one that takes new ones. A
    // appears twice on purpose, as the same parameter may occur more than once in a byte list.
    for (const char* name : {"A", "FLT", "A"})
        choose(grid, page->requestRowCount() + 1, name);
    EXPECT_EQ(names(grid, 3), (std::vector<std::string>{"A", "FLT", "A"}));
    EXPECT_EQ(grid.textMatrix(2, 1) + "/" + grid.textMatrix(2, 2), "float/4");
    EXPECT_TRUE(page->commandModified());
    EXPECT_TRUE(page->documentModified());

    // The blank item takes the entry out and closes the gap: A, FLT, A becomes A, A, and the row
    // that held the last entry is emptied.
    choose(grid, 2, " ");
    EXPECT_EQ(page->requestRowCount(), 2);
    EXPECT_EQ(names(grid, 4), (std::vector<std::string>{"A", "A", "", ""}));
    clickCell(grid, 1, 0);
    ui::UserInput::scroll(grid, 1);
    // Row 3 is the append row now, with two entries above it. Choosing blank there has nothing to
    // remove and must not change the count.
    choose(grid, 3, " ");
    EXPECT_FALSE(page->GridRequestComboBox->visible());
    EXPECT_EQ(page->requestRowCount(), 2) << "the blank item on the append row";
}

// HEX alone uses all 253 bytes, so one more byte is refused and the cell stays empty. Replacing
// HEX by HEX2 must pass: 253 - 253 + 253 is still 253, while counting the old entry as well would
// give 506.
TEST_F(CommandGridsTest, AByteListNeverExceeds253Bytes) {
    auto& grid = *page->MSFlexGridRequest;
    choose(grid, 1, "HEX");
    EXPECT_EQ(page->requestRowCount(), 1) << "one entry alone fits";
    choose(grid, 2, "A");
    EXPECT_EQ(shown(), std::vector<std::string>{"T1239 | "}) << "one byte more, with a single entry";
    EXPECT_EQ(page->requestRowCount(), 1);
    EXPECT_EQ(grid.textMatrix(2, 0), "");
    choose(grid, 1, "HEX2");
    EXPECT_EQ(grid.textMatrix(1, 0), "HEX2") << "a replacement counts the new size only";
    choose(grid, 1, "$01");
    choose(grid, 2, "A");
    EXPECT_EQ(page->requestRowCount(), 2) << "a \"$\" name is one byte";
    // The row count alone would not prove the rule, since the defined 200 bytes plus one would
    // also stay below 253. The size cell reading 1 does.
    EXPECT_EQ(grid.textMatrix(1, 2), "1");

    show("131");
    choose(grid, 1, "A");
    // Writes the cell behind the page's back, so the list's "A" and the cell's "a" differ in case
    // only. If the choice counted as a change, the cell would show the list's spelling afterwards.
    grid.setTextMatrix(1, 0, "a");
    choose(grid, 1, "A");
    EXPECT_EQ(grid.textMatrix(1, 0), "a") << "a name in other case is no change";
}

TEST_F(CommandGridsTest, AFullByteListEndsInRow499AndKeepsItsRowsOnReplacementAndRemoval) {
    // Entries of no bytes let the list reach its last row within the 253-byte limit.
    // Two names in turn, as a list raises nothing when its selected item is chosen again.
    for (const char* name : {"A", "HEX2"})
        page->document()->CmdParameter()->Item(name)->size(0);
    auto& grid = *page->MSFlexGridRequest;
    // Odd rows get A and even rows HEX2, so row 499 ends with A. The grid has 500 rows with its
    // header, which makes 499 the last one that can hold an entry.
    for (int32_t row = 1; row <= 499; ++row)
        choose(grid, row, row % 2 ? "A" : "HEX2");
    EXPECT_EQ(page->requestRowCount(), 499);
    EXPECT_EQ(grid.textMatrix(499, 0), "A");
    EXPECT_EQ(grid.rows(), 500) << "no append row beyond the last";

    // The two replacements bring 4 and 1 bytes into a list that had none, far below the limit.
    // What is tested is that replacing works in a full list, where no append row exists.
    choose(grid, 499, "FLT");
    choose(grid, 250, "$01");
    EXPECT_EQ(page->requestRowCount(), 499);
    EXPECT_EQ(grid.textMatrix(499, 0) + grid.textMatrix(250, 0), "FLT$01");
    EXPECT_TRUE(shown().empty());

    // Removal in a full list is the edge case of moving rows up: FLT goes from row 499 to 498
    // together with its size, and row 499 has to be emptied in all three columns, as there is no
    // row behind it to copy from.
    choose(grid, 1, " ");
    EXPECT_EQ(page->requestRowCount(), 498);
    EXPECT_EQ(grid.textMatrix(498, 0) + "/" + grid.textMatrix(498, 2), "FLT/4");
    EXPECT_EQ(grid.textMatrix(499, 0) + grid.textMatrix(499, 1) + grid.textMatrix(499, 2), "");
    EXPECT_EQ(grid.rows(), 500);
    choose(grid, 499, "HEX2");
    EXPECT_EQ(page->requestRowCount(), 499) << "the freed last row takes an entry again";
}

// The handler gets the key code by reference and swallows a key by setting it to 0, so the loop
// passes a copy and looks at it afterwards. Code 65 has to come back unchanged, or nothing could
// be typed in the list.
TEST_F(CommandGridsTest, AnOpenListSwallowsMoveKeysAndAScrollDropsIt) {
    for (const int16_t key : {33, 36, 40, 45, 46, 65}) {
        int16_t code = key;
        page->GridRequestComboBox->KeyDown.raise(code, 0);
        EXPECT_EQ(code, key == 65 ? key : 0) << key;
    }
    auto& grid = *page->MSFlexGridRequest;
    clickCell(grid, 1, 0);
    ASSERT_TRUE(page->GridRequestComboBox->visible());
    // The scroll moves the cell away from under the open list, so the list has to go, and no entry
    // may be made by it.
    ui::UserInput::scroll(grid, 3);
    EXPECT_FALSE(page->GridRequestComboBox->visible());
    EXPECT_EQ(page->requestRowCount(), 0);
}

TEST_F(CommandGridsTest, CopyingTheRequestReplacesTheWholeResponse) {
    auto& request = *page->MSFlexGridRequest;
    auto& response = *page->MSFlexGridResponse;
    choose(request, 1, "A");
    // Fills every row below the header directly, without the page counting them. The copy
    // therefore cannot rely on its row count to know what to clear, and the check on row 499 fails
    // if it stops at the last counted row.
    for (int32_t row = 1; row < 500; ++row)
        response.setTextMatrix(row, 0, "OLD");
    ui::UserInput::click(*page->RequestToResponseButton);
    EXPECT_EQ(page->responseRowCount(), 1);
    EXPECT_EQ(response.textMatrix(1, 0), "A");
    EXPECT_EQ(response.textMatrix(499, 0), "");
    EXPECT_TRUE(page->commandModified());
}

// Raises Validate itself to read the cancel flag. A refused text sets the flag, brings one message
// and empties the box; an accepted one stays as typed, so "012" is not rewritten as 12. The empty
// text passes because it is how a code is cleared.
TEST_F(CommandGridsTest, ResponseCodesFrom1To127PassTheCheck) {
    auto& grid = *page->MSFlexGridResponseCodes;
    const struct {
        const char* text;
        bool passes;
    } cases[] = {{"127", true}, {"1", true}, {"012", true}, {"", true},
                 {"0", false},  {"128", false}, {"-1", false}, {"abc", false},
                 // No code is written with a fraction, a comma or a hex prefix.
                 {"1.5", false}, {"7,5", false}, {"0x10", false}, {"1e400", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages()->ClearMessages();
        // Opens the box on the same cell for each case, as the check belongs to the box while it
        // is being edited.
        clickCell(grid, 1, 0);
        page->GridCodeTextBox->setText(c.text);
        bool cancel = false;
        page->GridCodeTextBox->Validate.raise(cancel);
        EXPECT_EQ(cancel, !c.passes);
        EXPECT_EQ(shown(), c.passes ? std::vector<std::string>{} : std::vector<std::string>{"T1241 | "});
        EXPECT_EQ(page->GridCodeTextBox->text(), c.passes ? c.text : "");
    }
}

// A row counts only once all three cells are filled, whatever the order: row 1 is completed by its
// type, row 2 by its code. It leaves the list when all three are empty again, and the row below
// moves up.
TEST_F(CommandGridsTest, ACodeRowJoinsWhenItsThirdCellIsTakenAndLeavesWhenEmptied) {
    auto& grid = *page->MSFlexGridResponseCodes;
    typeCode(1, 0, "5");
    typeCode(1, 1, "Busy");
    EXPECT_EQ(page->responseCodeRowCount(), 0);
    typeCode(1, 2, "warning");
    EXPECT_EQ(page->responseCodeRowCount(), 1);
    typeCode(2, 2, "error");
    typeCode(2, 1, "Too large");
    typeCode(2, 0, "7");
    EXPECT_EQ(page->responseCodeRowCount(), 2);
    // Codes are compared by value: "07" is the 7 of row 2 and "+5" the 5 of row 1. The duplicate
    // is dropped without a message, unlike a code out of range.
    for (const char* code : {"07", "+5"}) {
        typeCode(3, 0, code);
        EXPECT_EQ(grid.textMatrix(3, 0), "") << code << ": the code of another row, written otherwise";
    }
    EXPECT_TRUE(shown().empty());

    // A text that differs only in case is a real change for a message, in contrast to parameter
    // names in the byte lists.
    typeCode(1, 1, "BUSY");
    EXPECT_EQ(grid.textMatrix(1, 1), "BUSY");
    for (const int col : {0, 1})
        typeCode(1, col, "");
    typeCode(1, 2, " ");
    EXPECT_EQ(page->responseCodeRowCount(), 1);
    EXPECT_EQ(grid.textMatrix(1, 0) + grid.textMatrix(1, 1), "7Too large");
    EXPECT_EQ(grid.textMatrix(2, 0), "");
}

TEST_F(CommandGridsTest, AFullCodeListEmptiesItsLastRowOnARemoval) {
    auto& grid = *page->MSFlexGridResponseCodes;
    for (int32_t row = 1; row <= 19; ++row) {
        typeCode(row, 0, std::to_string(row));
        typeCode(row, 1, "M" + std::to_string(row));
        typeCode(row, 2, row % 2 ? "warning" : "error");
    }
    EXPECT_EQ(page->responseCodeRowCount(), 19);
    EXPECT_EQ(grid.textMatrix(19, 0) + grid.textMatrix(19, 1), "19M19");
    for (const int col : {0, 1})
        typeCode(5, col, "");
    typeCode(5, 2, " ");
    EXPECT_EQ(page->responseCodeRowCount(), 18);
    // The two cells are read as one text: row 5 now holds code 6 and row 18 holds code 19, which
    // gives "619". Every row after the removed one has thus moved up by one.
    EXPECT_EQ(grid.textMatrix(5, 0) + grid.textMatrix(18, 0), "619");
    // With 19 entries the list was full and had no blank row below it to move up, so the last row
    // has to be emptied explicitly.
    EXPECT_EQ(grid.textMatrix(19, 0) + grid.textMatrix(19, 1) + grid.textMatrix(19, 2), "");
    EXPECT_EQ(grid.rows(), 20);
    EXPECT_TRUE(shown().empty());
}

TEST_F(CommandGridsTest, AClickOnALockedCommandRemembersThePlaceAndOpensNothing) {
    show("3");
    auto& grid = *page->MSFlexGridRequest;
    // The cell is filled directly, as the locked command offers no way to enter it. The remembered
    // place then is the column together with the text of the row's first cell, so the row can be
    // found by its name later and not by an index that a sort would change.
    grid.setTextMatrix(2, 0, "PV");
    clickCell(grid, 2, 0);
    EXPECT_FALSE(page->GridRequestComboBox->visible());
    const auto remembered = page->rememberedPosition("MSFlexGridRequest");
    ASSERT_TRUE(remembered);
    EXPECT_EQ(*remembered, (std::pair<int32_t, std::string>{0, "PV"}));
}

// The Command Definition tab over a document of the given commands.
class CommandViewTest : public HARTEditControlTest {
protected:
    // The optional function changes the loaded model before the page sees it, for things a
    // DocumentSpec cannot express such as response codes or a priority. The file is written twice
    // in that case, and only the second version is opened.
    void openWith(const std::vector<Command>& commands,
                  const std::function<void(PandevCommand::CXML_FDT&)>& adjust = {}) {
        writeDocument({.commands = commands, .parameters = {{"P1", "PV"}, {"P2", "SV"}}});
        if (adjust) {
            auto root = saved();
            adjust(*root);
            std::string text;
            PandevCommand::CXMLLoad loader;
            ASSERT_TRUE(loader.GenerateXML(text, root));
            os::writeFile(file(), text);
        }
        ASSERT_TRUE(open());
        page->SSTab1->clickTab(0);
    }
    // The user types a number into the field (a click would drop its list down) and leaves it.
    void chooseNumber(const std::string& number) { typeAndLeave(*page->CommandNumberComboBox, number); }
    void chooseExtension(const std::string& extension) { typeAndLeave(*page->CommandExtensionComboBox, extension); }
    // Gives the field the focus, sets the text and moves the focus on. Leaving is the step that
    // counts: it brings the check of the text and the choice of the command, which setText alone
    // would not.
    void typeAndLeave(ui::ComboBox& field, const std::string& text) {
        EXPECT_TRUE(ui::UserInput::focus(field));
        field.setText(text);
        EXPECT_TRUE(ui::UserInput::focus(*page->DeviceCommentTextBox));
    }
    // Stays in the description box. The edit makes the command modified, and the test's next step,
    // such as a tab click, decides when it is stored. On a disabled box the text is set all the
    // same, which one test uses to show that a locked command is not stored.
    void typeDescription(const std::string& text) {
        ui::UserInput::click(*page->CommandCommentTextBox);
        page->CommandCommentTextBox->setText(text);
    }
    static std::vector<std::string> items(const ui::ComboBox& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.listCount(); ++i)
            out.push_back(list.list(i));
        return out;
    }
    // Number/extension of the document's commands in order.
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (const auto& c : *page->document()->HARTCommand())
            out.push_back(std::to_string(c->commandNumber()) + "/" + c->commandExtension());
        return out;
    }
    std::string shownCommand() {
        return page->CommandNumberComboBox->text() + "/" + page->CommandExtensionComboBox->text();
    }
};

TEST_F(CommandViewTest, StandardCommandsAreLockedWithoutTheServiceFlag) {
    const struct {
        int16_t number;
        const char* extension;
        // Locked is command 3 with extension 0, however that is written: "0", "" or " 0 ". Command
        // 3 with extension 1 and command 4 are free. So both number and extension decide, and the
        // extension is compared by what it means.
        bool editable;
    } cases[] = {{3, "0", false}, {3, "", false}, {3, " 0 ", false}, {3, "1", true}, {4, "0", true}, {4, "7", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + c.extension);
        openWith({{c.number, c.extension}});
        EXPECT_EQ(page->CommandNumberComboBox->text(), std::to_string(c.number));
        EXPECT_EQ(page->MSFlexGridRequest->foreColor(), c.editable ? ui::kColorWindowText : ui::kColorGrayText);
        EXPECT_EQ(page->MSFlexGridResponseCodes->foreColor(), c.editable ? ui::kColorWindowText : ui::kColorGrayText);
        for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{
                 page->CommandTypeComboBox, page->CommandPriorityTextBox, page->CommandCommentTextBox,
                 page->ClearButton, page->RequestToResponseButton, page->ResponseToRequestButton})
            EXPECT_EQ(control->enabled(), c.editable) << control->name();
        // Stepping through the commands has to work on a locked one too, or the user could not get
        // past it.
        EXPECT_TRUE(page->NextCommand->enabled());
        EXPECT_FALSE(page->commandModified());
        // The reply is set to No so that the release cannot write the file; openWith writes the
        // next case's document afterwards.
        answer = plinth::UserMessage::kNo;
        page->PrepareToRelease();
    }
}

TEST_F(CommandViewTest, TheServiceFlagUnlocksTheStandardCommands) {
    const fs::path entries = testenv::folder().path() / "service" / "Kestrin DTM" / "ServiceEntries";
    os::createFolderChain(entries);
    // Written before the page opens. The same command 3 with extension 0 that is locked without
    // the entry is free with it, so this test is the counterpart of the one before.
    os::writeFile(entries / "ServiceEntries.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                                                  "<CommonEntries Key=\"Service\" Value=\"1\"/></ServiceEntriesList>\r\n");
    openWith({{3, "0"}});
    ASSERT_TRUE(page->serviceFlag());
    EXPECT_EQ(page->MSFlexGridRequest->foreColor(), ui::kColorWindowText);
    EXPECT_TRUE(page->CommandCommentTextBox->enabled());
    EXPECT_TRUE(page->ClearButton->enabled());
}

TEST_F(CommandViewTest, TheNumberFieldChecksItsTextAndChoosesTheCommand) {
    openWith({{4, "0"}, {130, "0"}}, [](PandevCommand::CXML_FDT& root) {
        root.HARTCommand()->Item(1)->commandComment("Four");
        root.HARTCommand()->Item(1)->commandPriority(7);
    });
    // Up to 1024 passes, as do blank texts and a leading sign, blank or zero. An accepted text is
    // left as typed; a refused one is emptied and named in a message that begins with the field.
    // The message's end is not compared.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1024", true}, {"", true}, {" ", true}, {"1025", false}, {"-1", false}, {"abc", false},
                 // A comma is no thousands separator, nor a decimal one; a number beyond any
                 // type is refused as any other.
                 {"9,999", false}, {"99,999", false}, {"7,5", false}, {"3.5", false}, {"1e400", false},
                 {"0x10", false}, {"+3", true}, {" 12", true}, {"012", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages()->ClearMessages();
        page->CommandNumberComboBox->setText(c.text);
        bool cancel = false;
        page->CommandNumberComboBox->Validate.raise(cancel);
        EXPECT_EQ(cancel, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(shown(), std::vector<std::string>{});
        } else {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_TRUE(shown()[0].starts_with("T1236 Command number: ")) << shown()[0];
        }
        EXPECT_EQ(page->CommandNumberComboBox->text(), c.accepted ? c.text : "");
    }

    // "04" selects command 4, since the field is read by value. Leaving the field again with "4"
    // must then change nothing: reading the command anew would throw away the description that was
    // just edited.
    chooseNumber("04");
    EXPECT_EQ(page->currentCommandNumber(), 4);
    EXPECT_EQ(page->CommandCommentTextBox->text(), "Four");
    EXPECT_EQ(page->CommandPriorityTextBox->text(), "7");
    page->CommandCommentTextBox->setText("Edited");
    chooseNumber("4");
    EXPECT_EQ(page->CommandCommentTextBox->text(), "Edited") << "the current number again does nothing";

    // A number the document does not have starts a new command with the default type and a
    // priority of 100. It is not in the list yet, as only storing adds it.
    chooseNumber("77");
    EXPECT_EQ(page->CommandCommentTextBox->text(), "");
    EXPECT_EQ(page->CommandTypeComboBox->text(), "read");
    EXPECT_EQ(page->CommandPriorityTextBox->text(), "100");
    EXPECT_TRUE(page->CommandCommentTextBox->enabled());
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"4", "130"}));
}

// A half is rounded to the even neighbour, so 2.5 gives 2, while 2.7 gives 3. "2.7x" is no number
// as a whole and only its leading 2 counts. Values outside the range go to its nearest end, 300 to
// 255 and -4 to 0, and a text without digits gives 0.
TEST_F(CommandViewTest, AnExtensionBecomesAWholeNumberFrom0To255) {
    openWith({{130, "0"}});
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2.5", "2"}, {"2.7", "3"}, {"2.7x", "2"}, {"300", "255"}, {"-4", "0"}, {"x", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        chooseExtension(c.typed);
        EXPECT_EQ(page->CommandExtensionComboBox->text(), c.shown);
    }
    // The same check called by its name, which is found in either case. 1e10 is beyond the range
    // of the integer types used for an extension and gives an empty text here, not 255 as the 300
    // typed above.
    std::vector<com::Variant> args{com::Variant(1e10)};
    EXPECT_EQ(com::CStr(page->invoke("Validatesubcmd", args)), "");
    args = {com::Variant(std::string("2.5"))};
    EXPECT_EQ(com::CStr(page->invoke("validatesubcmd", args)), "2");
}

// Each number is listed once although command 3 has three extensions. The order is by value:
// sorted as text, "100" and "13" would come before "3". Extensions keep the order of the document,
// so 1, 0, 2 is not rearranged. Adding 3 again must not list it twice.
TEST_F(CommandViewTest, TheListsHoldNumbersByValueAndExtensionsInDocumentOrder) {
    openWith({{48, "0"}, {3, "1"}, {0, "0"}, {3, "0"}, {3, "2"}});
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"0", "3", "48"}));
    chooseNumber("3");
    EXPECT_EQ(items(*page->CommandExtensionComboBox), (std::vector<std::string>{"1", "0", "2"}));
    for (const int16_t number : {13, 3, 100})
        page->AddCommandNumber(number);
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"0", "3", "13", "48", "100"}));
}

TEST_F(CommandViewTest, StoringPutsTheViewAtTheEndOfTheDocument) {
    openWith({{130, "0"}, {131, "0"}, {132, "0"}}, [](PandevCommand::CXML_FDT& root) {
        // Three values the view has no field for. Storing builds the command from what the view
        // shows, so they would be lost if it did not carry them over from the command it replaces.
        const auto first = root.HARTCommand()->Item(1);
        first->cyclic(true);
        first->confirmation(false);
        first->progress(3);
    });
    EXPECT_EQ(shownCommand(), "130/0");
    typeDescription("Edited");
    EXPECT_TRUE(page->commandModified());
    // The description sets only the flag of the command. The document counts as changed once the
    // command has been stored into it, which is why the tab switch and the save both have to look
    // at the command's flag.
    EXPECT_FALSE(page->documentModified()) << "a description alone";
    page->MSFlexGridRequest->setTextMatrix(1, 0, "PV");
    page->MSFlexGridRequest->setTextMatrix(3, 0, "SV");
    // Rows as the grid editors leave them: three rows counted, the middle one blank.
    page->SSTab1->clickTab(1);
    // Command 130 was first and is now last, the sign of a replaced command. The number list still
    // shows 130 first, as it is ordered by value.
    EXPECT_EQ(commands(), (std::vector<std::string>{"131/0", "132/0", "130/0"}));
    const auto stored = page->document()->HARTCommand()->Item(3);
    EXPECT_EQ(stored->commandComment(), "Edited");
    EXPECT_TRUE(stored->cyclic()) << "what the view does not show stays";
    EXPECT_FALSE(stored->confirmation());
    EXPECT_EQ(stored->progress(), 3);
    EXPECT_EQ(panel(1), "");

    page->SSTab1->clickTab(0);
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"130", "131", "132"}));
    // A new command with blank extension and priority: storing fills in 0 and 100, in the fields
    // as well as in the document. The click on the number field leaves the description box and
    // starts the storing.
    chooseNumber("9");
    page->CommandExtensionComboBox->setText("");
    page->CommandPriorityTextBox->setText("");
    typeDescription("New");
    ui::UserInput::click(*page->CommandNumberComboBox);
    EXPECT_EQ(page->CommandExtensionComboBox->text(), "0");
    EXPECT_EQ(page->CommandPriorityTextBox->text(), "100") << "a blank priority stores a new command's";
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"9", "130", "131", "132"}));
    EXPECT_EQ(commands().back(), "9/0");
    EXPECT_EQ(page->document()->HARTCommand()->Item(4)->commandPriority(), 100);
    // The text about a stored command appears for a new one. Replacing 130 above left the panel
    // empty.
    EXPECT_EQ(panel(1), "T1237 9 T1238");
}

TEST_F(CommandViewTest, StoringReplacesACommandWhoseExtensionIsWrittenOtherwise) {
    // The view shows " 0 " as "0". If storing looked for the exact text, it would not find the old
    // command and the document would end up with two commands 130.
    openWith({{130, " 0 "}, {131, "0"}});
    EXPECT_EQ(shownCommand(), "130/0");
    typeDescription("Edited");
    page->SSTab1->clickTab(1);
    EXPECT_EQ(commands(), (std::vector<std::string>{"131/0", "130/0"})) << "the command is replaced, not copied";
    EXPECT_EQ(page->document()->HARTCommand()->Item(2)->commandComment(), "Edited");
}

TEST_F(CommandViewTest, StoringTakesCompleteRowsAndPassesOverTheRest) {
    // The file holds incomplete rows on purpose: a blank name between two good ones, a code of 0
    // and a code without a message. The view shows them all, hence counts of 3 and 4, but storing
    // keeps only PV and SV and the codes 1 and 6.
    openWith({{130, "0"}}, [](PandevCommand::CXML_FDT& root) {
        const auto command = root.HARTCommand()->Item(1);
        for (const char* name : {"PV", "", "SV"}) {
            auto reference = std::make_shared<PandevCommand::CXML_ParameterName>();
            reference->name(name);
            command->Request()->ParameterName()->Add(reference);
        }
        const struct {
            int16_t number;
            const char* message;
            PandevCommand::Fdt_responseCodeType type;
        } codes[] = {{1, "One", PandevCommand::fdt_error},
                     {0, "Zero", PandevCommand::fdt_warning},
                     {5, "", PandevCommand::fdt_error},
                     {6, "Six", PandevCommand::fdt_ok}};
        for (const auto& c : codes) {
            auto code = std::make_shared<PandevCommand::CXML_CmdResponseCode>();
            code->responseCodeNumber(c.number);
            code->responseCodeMessage(c.message);
            code->responseCodeType(c.type);
            command->Response()->CmdResponseCode()->Add(code);
        }
    });
    // Checked before the edit, to separate the two steps: nothing is dropped when the command is
    // shown, only when it is stored.
    EXPECT_EQ(page->requestRowCount(), 3);
    EXPECT_EQ(page->responseCodeRowCount(), 4);
    EXPECT_EQ(page->MSFlexGridResponseCodes->textMatrix(4, 2), "ok");
    typeDescription("Edited");
    page->SSTab1->clickTab(1);
    const auto stored = page->document()->HARTCommand()->Item(1);
    std::vector<std::string> names;
    for (const auto& reference : *stored->Request()->ParameterName())
        names.push_back(reference->name());
    EXPECT_EQ(names, (std::vector<std::string>{"PV", "SV"}));
    std::vector<int16_t> numbers;
    for (const auto& code : *stored->Response()->CmdResponseCode())
        numbers.push_back(code->responseCodeNumber());
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 6})) << "rows without a complete code are passed over";
}

TEST_F(CommandViewTest, APriorityFrom0To255OrBlankPasses) {
    openWith({{130, "0"}});
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"255", true}, {"", true}, {"100", true}, {"256", false}, {"-1", false}, {"abc", false},
                 {"7,5", false}, {"1,000", false}, {"1e400", false}, {"2.5", false}, {"012", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages()->ClearMessages();
        page->CommandPriorityTextBox->setText(c.text);
        bool cancel = false;
        page->CommandPriorityTextBox->Validate.raise(cancel);
        EXPECT_EQ(cancel, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(shown(), std::vector<std::string>{});
        } else {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_TRUE(shown()[0].starts_with("T1236 Priority: ")) << shown()[0];
        }
        EXPECT_EQ(page->CommandPriorityTextBox->text(), c.accepted ? c.text : "");
        // Unlike a description, an accepted priority marks the document at once, even when it is
        // blank. A refused one marks neither document nor command.
        EXPECT_EQ(page->documentModified(), c.accepted) << "an accepted value marks the document";
        EXPECT_EQ(page->commandModified(), c.accepted);
        // An accepted value leaves both flags up, so each case needs a new page to start with the
        // flags down. The No keeps the release from storing the value.
        answer = plinth::UserMessage::kNo;
        page->PrepareToRelease();
        openWith({{130, "0"}});
    }
}

TEST_F(CommandViewTest, ABlankNumberFieldStoresNothing) {
    // Command 0 is in the document for a reason: a blank field read as a number would give 0 and
    // the edit would replace that command. The test wants a message and both commands untouched.
    openWith({{0, "0"}, {130, "0"}});
    EXPECT_EQ(shownCommand(), "0/0");
    page->CommandNumberComboBox->setText("");
    typeDescription("Lost?");
    page->SSTab1->clickTab(1);
    EXPECT_EQ(shown(), std::vector<std::string>{"T1236 | "});
    EXPECT_EQ(commands(), (std::vector<std::string>{"0/0", "130/0"}));
    EXPECT_EQ(page->document()->HARTCommand()->Item(1)->commandComment(), "");
}

TEST_F(CommandViewTest, NextAndPreviousStepThroughExtensionsThenNumbers) {
    openWith({{130, "0"}, {130, "1"}, {150, "0"}});
    EXPECT_EQ(shownCommand(), "130/0");
    // Forward goes through the extensions of a number and then to the next number; at the end it
    // stays on 150/0. Backward from 150/0 goes to the first extension of the number before, 130/0,
    // and not to 130/1, the one passed on the way up. At the start it stays as well.
    const std::pair<bool, const char*> steps[] = {
        {true, "130/1"}, {true, "150/0"}, {true, "150/0"}, {false, "130/0"}, {true, "130/1"}, {false, "130/0"}, {false, "130/0"},
    };
    for (const auto& [forward, expected] : steps) {
        ui::UserInput::click(forward ? *page->NextCommand : *page->PreviousCommand);
        EXPECT_EQ(shownCommand(), expected);
    }
    // A step stores the edited command first, which moves 130/0 to the end of the document. The
    // next extension must still be found from the place the user was at, so the view shows 130/1.
    typeDescription("Stored on the way");
    ui::UserInput::click(*page->NextCommand);
    EXPECT_EQ(shownCommand(), "130/1");
    EXPECT_EQ(commands().back(), "130/0");
    EXPECT_EQ(page->document()->HARTCommand()->Item(3)->commandComment(), "Stored on the way");

    page->CommandNumberComboBox->setText("abc");
    ui::UserInput::click(*page->NextCommand);
    EXPECT_EQ(page->CommandNumberComboBox->text(), "130") << "a non-number goes to the first listed number";
}

TEST_F(CommandViewTest, RemoveDropsTheShownCommandAndShowsANeighbour) {
    // Removing an extension stays with the same number as long as it has another one: 130/1 goes
    // and 130/0 is shown.
    openWith({{130, "0"}, {130, "1"}});
    chooseExtension("1");
    ui::UserInput::click(*page->ClearButton);
    EXPECT_EQ(commands(), std::vector<std::string>{"130/0"});
    EXPECT_EQ(shownCommand(), "130/0");
    EXPECT_EQ(items(*page->CommandExtensionComboBox), std::vector<std::string>{"0"});
    EXPECT_TRUE(page->documentModified());

    answer = plinth::UserMessage::kNo;
    page->PrepareToRelease();
    // Without another extension the view goes to the number before: 148 gives way to 131. For the
    // first number there is none before it, so removing 130 shows 131, the next one. 300 is there
    // to show that numbers above 255, the limit of an extension, can be removed too.
    openWith({{130, "0"}, {131, "0"}, {148, "0"}, {150, "0"}, {300, "0"}});
    chooseNumber("148");
    ui::UserInput::click(*page->ClearButton);
    EXPECT_EQ(shownCommand(), "131/0");
    EXPECT_EQ(items(*page->CommandNumberComboBox), (std::vector<std::string>{"130", "131", "150", "300"}));
    chooseNumber("130");
    ui::UserInput::click(*page->ClearButton);
    EXPECT_EQ(shownCommand(), "131/0");
    chooseNumber("300");
    ui::UserInput::click(*page->ClearButton);
    auto left = commands();
    // Sorted before the comparison, as the question is which commands are left and not where they
    // stand in the document.
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"131/0", "150/0"})) << "a number above 255";
    EXPECT_EQ(shownCommand(), "150/0");

    for (int i = 0; i < 2; ++i)
        ui::UserInput::click(*page->ClearButton);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(page->CommandNumberComboBox->text(), "");
    EXPECT_EQ(page->CommandNumberComboBox->listCount(), 0);
    // The flag has to be down once nothing is shown. Otherwise the save below would try to store a
    // view with a blank number field, which brings a message and no stored command, as another
    // test shows.
    EXPECT_FALSE(page->commandModified()) << "nothing is shown to be stored";
    messages()->ClearMessages();
    bar().SaveAs();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(saved()->HARTCommand()->Count(), 0);
}


// The Parameter Definition tab over a document of the given parameters (name, type, size).
// Commands 130 and 131 name PV in their request, so PV is used.
struct ParameterSpec {
    // The defaults let a test write {"TV"} for a one-byte parameter without marks or comment. The
    // constructor is not explicit, as the braced lists in the tests depend on the conversion.
    ParameterSpec(std::string n, fdt::Fdt_dataType t = fdt::fdt_byte, int16_t s = 1, bool o = false, std::string c = {})
        : name(std::move(n)), type(t), size(s), opc(o), comment(std::move(c)) {}
    std::string name;
    fdt::Fdt_dataType type;
    int16_t size;
    bool opc;
    std::string comment;
};

// Row 1 is the first parameter, row 0 the header, and the row after the last parameter is blank
// and takes a new one. Columns count from 0: name, type, size, the two mark columns 3 and 4,
// comment, access, and the commands that use the parameter.
class ParameterGridTest : public HARTEditControlTest {
protected:
    // Writes the bare names first and sets type, size, marks and comment on the model read back,
    // then writes again. The parameters may be given in any order; the page sorts them by name, so
    // row numbers in the tests follow the names.
    void openWith(const std::vector<ParameterSpec>& parameters, bool pvUsed = false) {
        DocumentSpec spec{.commands = {{130, "0"}, {131, "0"}}};
        for (size_t i = 0; i < parameters.size(); ++i)
            spec.parameters.push_back({"ID" + std::to_string(i), parameters[i].name});
        writeDocument(spec);
        auto root = saved();
        for (const auto& p : parameters) {
            const auto parameter = root->CmdParameter()->Item(p.name);
            parameter->dataType(p.type);
            parameter->size(p.size);
            parameter->opc(p.opc);
            parameter->persistent(false);
            parameter->parameterComment(p.comment);
        }
        // Both commands then name PV in their request, so it shows "130,131" as its usage and the
        // page protects it. The other parameters remain unused.
        if (pvUsed)
            for (const auto& command : *root->HARTCommand()) {
                auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
                name->name("PV");
                command->Request()->ParameterName()->Add(name);
            }
        std::string text;
        PandevCommand::CXMLLoad loader;
        ASSERT_TRUE(loader.GenerateXML(text, root));
        os::writeFile(file(), text);
        ASSERT_TRUE(open());
        ASSERT_EQ(page->SSTab1->tab(), 1);
        messages()->ClearMessages();
    }
    ui::FlexGrid& grid() { return *page->MSFlexGridParameter; }
    // A point of a cell of the grid scrolled so the row is its first below the header: at its
    // left edge, or its middle (a check picture lies there).
    std::pair<float, float> pointOf(int32_t row, int32_t col, bool middle = false, bool scrollTo = true) {
        auto& g = grid();
        if (row >= 1 && scrollTo)
            g.setTopRow(row);
        float x = middle ? static_cast<float>(g.colWidth(col)) / 2 : 10;
        for (int32_t c = 0; c < col; ++c)
            x += static_cast<float>(g.colWidth(c));
        float y = middle ? static_cast<float>(g.rowHeight(row)) / 2 : 10;
        if (row >= 1) {
            y += static_cast<float>(g.rowHeight(0));
            for (int32_t r = g.topRow(); r < row; ++r)
                y += static_cast<float>(g.rowHeight(r));
        }
        return {x, y};
    }
    void clickCell(int32_t row, int32_t col, bool middle = false, bool scrollTo = true) {
        const auto [x, y] = pointOf(row, col, middle, scrollTo);
        ui::UserInput::click(grid(), x, y);
    }
    void clickHeader(int32_t col) { clickCell(0, col); }
    // Opens the cell's box and types into it; the edit stays pending.
    void openAndType(int32_t row, int32_t col, const std::string& text) {
        clickCell(row, col);
        ASSERT_TRUE(page->GridParamTextBox->visible());
        page->GridParamTextBox->setText(text);
    }
    // The user leaves the edited cell for the usage column of the same row.
    void leave(int32_t row) { clickCell(row, 6); }
    void typeCell(int32_t row, int32_t col, const std::string& text) {
        openAndType(row, col, text);
        leave(row);
    }
    // The loop ends as soon as a choice was accepted. Chosen is false both for a missing item and
    // for one the list refused, and the assertion names the type in either case.
    void chooseType(int32_t row, const std::string& type) {
        clickCell(row, 1);
        auto& list = *page->GridParamComboBox;
        ASSERT_TRUE(list.visible());
        bool chosen = false;
        for (int32_t i = 0; i < list.listCount() && !chosen; ++i)
            if (list.list(i) == type)
                chosen = list.chooseItem(i);
        ASSERT_TRUE(chosen) << type;
        leave(row);
    }
    // The whole row as one text, for comparing marks and cells together. A picture can only be
    // read from the current cell, so the function moves the grid's current cell to column 4 of the
    // row; tests that check the current cell do so before calling it.
    std::string rowText(int32_t row) {
        std::string out;
        for (int32_t col = 0; col < 8; ++col) {
            if (col == 3 || col == 4) {
                grid().setRow(row);
                grid().setCol(col);
                const auto& picture = grid().cellPicture();
                // Any picture other than the checked one counts as an empty box, and no picture at
                // all gives nothing. That keeps the new-parameter row apart from a parameter whose
                // marks are off.
                out += picture ? (picture == page->CheckedImage->picture() ? "[x]" : "[ ]") : "";
            } else {
                out += grid().textMatrix(row, col);
            }
            out += "|";
        }
        return out;
    }
    // Goes by the page's count of parameters and not by the rows of the grid, so the blank row for
    // a new one is left out.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t row = 1; row <= page->parameterRowCount(); ++row)
            out.push_back(grid().textMatrix(row, 0));
        return out;
    }
    std::vector<std::string> firstNames(size_t count) {
        auto all = names();
        // The smaller of the two numbers, because resize would otherwise fill a short list with
        // empty names and hide that rows are missing.
        all.resize(std::min(count, all.size()));
        return all;
    }
    // Returns null for an unknown name, so tests can state that a parameter is gone.
    std::shared_ptr<PandevCommand::CXML_CmdParameter> parameter(const std::string& name) {
        const auto* found = page->document()->CmdParameter()->Find(name);
        return found ? *found : nullptr;
    }
};

TEST_F(ParameterGridTest, TheGridIsSetUpWithItsColumnsAndOneRowPerParameterInNameOrder) {
    ASSERT_TRUE(open());
    const auto g = [this]() -> ui::FlexGrid& { return grid(); };
    std::string headers;
    for (int32_t col = 0; col < 8; ++col)
        headers += g().textMatrix(0, col) + ",";
    EXPECT_EQ(headers, "T1219,T1213,T1214,T1220,T1221,T1250,R/W/A,T1222,");
    std::vector<int32_t> widths;
    for (int32_t col = 1; col < 8; ++col)
        widths.push_back(g().colWidth(col));
    EXPECT_EQ(widths, (std::vector<int32_t>{2420, 500, 400, 400, 2000, 700, 1100}));
    // The name column gets the rest of the width. The fixed columns add up to 7520, and 340 more
    // are kept back, which makes 7860.
    EXPECT_EQ(g().colWidth(0), static_cast<int32_t>(g().width()) - 7860);
    EXPECT_EQ(g().rows(), 500);
    EXPECT_EQ(page->parameterRowCount(), 0);
    page->PrepareToRelease();

    openWith({{"SV", fdt::fdt_float, 4, true, "second"}, {"PV", fdt::fdt_hexString, 24}, {"TV"}}, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"PV", "SV", "TV"}));
    // Five rows: the header, three parameters and the blank row for a new one.
    EXPECT_EQ(g().rows(), 5);
    EXPECT_EQ(rowText(1), "PV|hexString|24|[ ]|[ ]||-/-|130,131|");
    EXPECT_EQ(rowText(2), "SV|float|4|[x]|[ ]|second|-/-||");
    EXPECT_EQ(rowText(4), "||||||||") << "the new-parameter row shows no marks";
    EXPECT_TRUE(page->parameterMark(2, 3));
    page->PrepareToRelease();

    // Names with three digits, so that the order of the text is also the order of the numbers. The
    // grid stops at 500 parameters: P000 to P499 fill rows 1 to 500, the blank row is 501, and
    // with the header that makes 502. The other 20 stay in the document without a row.
    std::vector<ParameterSpec> many;
    for (int i = 0; i < 520; ++i)
        many.push_back({"P" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i)});
    openWith(many);
    EXPECT_EQ(page->parameterRowCount(), 500);
    EXPECT_EQ(g().rows(), 502);
    EXPECT_EQ(g().textMatrix(500, 0), "P499");
    EXPECT_EQ(g().textMatrix(501, 0), "");
    // A name of the document beyond the last row is no new name.
    typeCell(501, 0, "p510");
    EXPECT_EQ(g().textMatrix(501, 0), "");
    EXPECT_EQ(page->document()->CmdParameter()->Count(), 520);
}

TEST_F(ParameterGridTest, ACompletedNewRowBecomesAnUncheckedParameter) {
    openWith({{"PV"}});
    auto& g = grid();
    // The comment comes first, to show that the cells of a new row may be filled in any order. The
    // name is trimmed and put into capitals. Only when name, type and size are all there does the
    // row become a parameter, and choosing a type brings the size with it.
    typeCell(2, 5, "  a note  ");
    typeCell(2, 0, " temp_1 ");
    EXPECT_EQ(g.textMatrix(2, 0), "TEMP_1");
    EXPECT_EQ(page->parameterRowCount(), 1) << "a name alone is no parameter yet";
    chooseType(2, "float");
    EXPECT_EQ(g.textMatrix(2, 2), "4");
    EXPECT_EQ(page->parameterRowCount(), 2);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(rowText(2), "TEMP_1|float|4|[ ]|[ ]|a note|||") << "usage shows when the grid is shown again";
    EXPECT_EQ(panel(1), "T1243 TEMP_1");
    const auto added = parameter("TEMP_1");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->dataType(), fdt::fdt_float);
    EXPECT_EQ(added->size(), 4);
    EXPECT_FALSE(added->opc());
    EXPECT_FALSE(added->persistent());
    EXPECT_EQ(added->parameterComment(), "a note");
    // The user enters no id, so the page has to give the new parameter one.
    EXPECT_FALSE(added->id().empty());
    EXPECT_TRUE(page->documentModified());
    EXPECT_TRUE(bar().SaveButton->enabled());

    typeCell(3, 0, "units");
    // Some entries of the type list stand for a byte with a table behind it. The document then
    // holds the type byte, size 1 and the number of the table, not the words of the list.
    chooseType(3, "Engineering Unit Codes");
    EXPECT_EQ(g.textMatrix(3, 2), "1");
    const auto units = parameter("UNITS");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->dataType(), fdt::fdt_byte);
    EXPECT_EQ(units->tableCode(), 2);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ParameterGridTest, TypesBringTheirSizesAndSizesMustFitTheType) {
    openWith({{"A", fdt::fdt_unsigned, 2}, {"F", fdt::fdt_float, 4}, {"H", fdt::fdt_hexString, 24}});
    auto& g = grid();
    // A chosen type replaces the size and does not keep the old one: A goes from 2 to 4 with
    // float, and back on unsigned it gets 1 and not its former 2.
    chooseType(1, "float");
    EXPECT_EQ(g.textMatrix(1, 2), "4");
    EXPECT_EQ(parameter("A")->size(), 4);
    chooseType(1, "unsigned");
    EXPECT_EQ(g.textMatrix(1, 2), "1");
    EXPECT_EQ(parameter("A")->size(), 1);
    EXPECT_EQ(parameter("A")->dataType(), fdt::fdt_unsigned);

    const struct {
        int32_t row;
        const char* size;
        // What the cell shows after the edit. A float accepts only 4, a hexString 1 to 253, and
        // unsigned takes 4 but not 5. A size that does not fit brings the old one back without a
        // message. Row 1 is A, which the steps above left as unsigned with size 1.
        const char* shows;
    } cases[] = {{2, "3", "4"}, {3, "0", "24"}, {3, "254", "24"}, {3, "abc", "24"}, {3, "", "24"}, {1, "5", "1"},
                 {1, "4", "4"}, {3, "253", "253"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        typeCell(c.row, 2, c.size);
        EXPECT_EQ(g.textMatrix(c.row, 2), c.shows);
        // The cell and the document are compared with the same text, so a size that was put back
        // in one and not in the other is found.
        EXPECT_EQ(std::to_string(parameter(g.textMatrix(c.row, 0))->size()), c.shows);
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(ParameterGridTest, RenamingRemovingAndCommentsGoIntoTheDocument) {
    openWith({{"A", fdt::fdt_byte, 1, true, " kept as typed "}, {"B", fdt::fdt_byte, 1, true}, {"C"}, {"TEMP_1"}});
    auto& g = grid();
    const std::string idOfA = parameter("A")->id();
    // Names are equal regardless of case, so "temp_1" is already taken by row 4 and the old name
    // returns. "aa" is free and is stored in capitals.
    typeCell(1, 0, "temp_1");
    EXPECT_EQ(g.textMatrix(1, 0), "A") << "another row's name in other case";
    typeCell(1, 0, "aa");
    EXPECT_EQ(g.textMatrix(1, 0), "AA");
    ASSERT_TRUE(parameter("AA"));
    // The id has to survive the new name: the parameter is renamed and not replaced by a new one.
    EXPECT_EQ(parameter("AA")->id(), idOfA);
    EXPECT_FALSE(parameter("A"));
    EXPECT_EQ(panel(1), "T1244 AA");
    EXPECT_EQ(parameter("AA")->parameterComment(), " kept as typed ") << "an update writes the cell as it is";

    // The name of B cleared: C and TEMP_1 move up with their marks.
    clickCell(3, 3, true);
    EXPECT_TRUE(parameter("C")->opc());
    // An emptied name removes the parameter. B was marked in column 3, and so is C since the click
    // above, but TEMP_1 is not. After the move the mark has to be on row 2 and off row 3, so marks
    // left in their old places would show.
    typeCell(2, 0, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"AA", "C", "TEMP_1"}));
    EXPECT_EQ(rowText(2), "C|byte|1|[x]|[ ]||-/-||");
    EXPECT_EQ(rowText(3), "TEMP_1|byte|1|[ ]|[ ]||-/-||");
    EXPECT_EQ(rowText(4), "||||||||");
    // The marks are kept apart from the cell texts as well, so the row that became blank has to
    // lose its mark there too.
    EXPECT_FALSE(page->parameterMark(4, 3));
    EXPECT_EQ(g.rows(), 5);
    EXPECT_FALSE(parameter("B"));
    EXPECT_EQ(panel(1), "T1235B");
    EXPECT_EQ(page->document()->CmdParameter()->Count(), 3);
}

TEST_F(ParameterGridTest, AParameterThatCommandsUseKeepsNameTypeAndSize) {
    openWith({{"PV", fdt::fdt_float, 4}}, true);
    // One attempt each on name, type and size, and each brings the same message. The size "04" has
    // the value the cell already holds, and it is refused nevertheless.
    typeCell(1, 0, "PV2");
    chooseType(1, "unsigned");
    typeCell(1, 2, "04");
    EXPECT_EQ(shown(), (std::vector<std::string>{"T1240 | ", "T1240 | ", "T1240 | "}));
    EXPECT_EQ(rowText(1), "PV|float|4|[ ]|[ ]||-/-|130,131|");
    EXPECT_FALSE(page->GridParamTextBox->visible());
    EXPECT_EQ(parameter("PV")->dataType(), fdt::fdt_float);
    EXPECT_FALSE(page->documentModified());

    // Comment and marks do not touch how the commands use the parameter, so they stay open to
    // change. The count of messages remains at the three from above.
    typeCell(1, 5, "primary");
    clickCell(1, 4, true);
    EXPECT_EQ(parameter("PV")->parameterComment(), "primary");
    EXPECT_TRUE(parameter("PV")->persistent());
    EXPECT_EQ(shown().size(), 3U);
}

TEST_F(ParameterGridTest, APendingEditIsTakenOnEnterOrLeavingAndDroppedByAScroll) {
    std::vector<ParameterSpec> parameters = {{"A"}, {"B"}};
    // Forty more rows, so that the grid has something to scroll; with two rows alone it could stay
    // where it is.
    for (int i = 10; i < 50; ++i)
        parameters.push_back({"Y" + std::to_string(i)});
    openWith(parameters);
    auto& g = grid();
    openAndType(1, 5, "by enter");
    ui::UserInput::type(*page->GridParamTextBox, "\r");
    EXPECT_EQ(g.textMatrix(1, 5), "by enter");
    EXPECT_EQ(parameter("A")->parameterComment(), "by enter");

    // A scroll moves the cell away from the box and drops the edit. The click afterwards is made
    // without scrolling and would take an edit that was still pending.
    openAndType(2, 5, "scrolled away");
    ui::UserInput::scroll(g, 1);
    EXPECT_FALSE(page->GridParamTextBox->visible());
    clickCell(2, 6, false, false);
    EXPECT_EQ(g.textMatrix(2, 5), "");

    // The file bar takes the focus: the box goes, its edit stays for the cell.
    openAndType(2, 5, "after the bar");
    // Here the box goes too, but the edit is kept: going to the file bar is no decision to discard
    // it. The next click in the grid brings it into the cell and the document.
    page->LoadSaveControl1->GotFocus.raise();
    EXPECT_FALSE(page->GridParamTextBox->visible());
    leave(2);
    EXPECT_EQ(g.textMatrix(2, 5), "after the bar");
    EXPECT_EQ(parameter("B")->parameterComment(), "after the bar");
}

TEST_F(ParameterGridTest, AHeaderClickSortsTheRowsWithTheirMarksAndComesBackToTheLastCell) {
    std::vector<ParameterSpec> parameters = {
        {"A", fdt::fdt_hexString, 24, true}, {"B", fdt::fdt_float, 4}, {"C", fdt::fdt_unsigned, 2, true}};
    // These rows have size 100 so that the sort by size shows its kind: as numbers the order is 2,
    // 4, 24, 100, while as text "100" would come first. With 43 parameters the grid is also long
    // enough to have B scrolled to the top.
    for (int i = 10; i < 50; ++i)
        parameters.push_back({"Y" + std::to_string(i), fdt::fdt_hexString, 100});
    openWith(parameters);
    auto& g = grid();
    clickCell(2, 5);
    clickHeader(2);
    // B, the row clicked last, is current again and at the top, in its column.
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), 5);
    EXPECT_EQ(g.topRow(), 2);
    EXPECT_EQ(firstNames(4), (std::vector<std::string>{"C", "B", "A", "Y10"}));
    EXPECT_EQ(rowText(1), "C|unsigned|2|[x]|[ ]||-/-||");
    EXPECT_EQ(rowText(3), "A|hexString|24|[x]|[ ]||-/-||");
    EXPECT_TRUE(page->parameterMark(1, 3));
    EXPECT_FALSE(page->parameterMark(2, 3));
    EXPECT_TRUE(page->parameterMark(3, 3));
    // Sorting changes the view only. If it touched a flag, the user would be asked to save after
    // merely clicking a header.
    EXPECT_FALSE(page->documentModified());
    EXPECT_FALSE(page->commandModified());

    // The empty new-parameter row remembered: row 1 after the sort.
    clickCell(44, 0);
    clickHeader(0);
    EXPECT_EQ(firstNames(4), (std::vector<std::string>{"A", "B", "C", "Y10"}));
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 0);
    EXPECT_FALSE(page->documentModified());
}

TEST_F(ParameterGridTest, AnEditOpenAcrossASortGoesIntoItsOwnRow) {
    openWith({{"A", fdt::fdt_hexString, 24}, {"B", fdt::fdt_float, 4}});
    auto& g = grid();
    openAndType(1, 5, "for A");
    // The header click has to take the edit before the rows move. By size, B with 4 comes before A
    // with 24, so A goes to row 2; an edit taken after the sort would land in row 1 and give B the
    // comment.
    clickHeader(2);
    EXPECT_FALSE(page->GridParamTextBox->visible());
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(g.row(), 2) << "A's row, where the edit began";
    // The box no longer lies over any cell: leaving the current cell takes nothing.
    page->GridParamTextBox->setText("stale");
    leave(2);
    EXPECT_EQ(parameter("A")->parameterComment(), "for A");
    EXPECT_EQ(parameter("B")->parameterComment(), "");
    EXPECT_EQ(rowText(2), "A|hexString|24|[ ]|[ ]|for A|-/-||");
    EXPECT_EQ(rowText(1), "B|float|4|[ ]|[ ]||-/-||");
}

TEST_F(ParameterGridTest, AnEmptyGridsHeaderDoesNothing) {
    ASSERT_TRUE(open());
    // The click gives the page a place to remember, so that a sort would have one to return to.
    // With no parameters the header does nothing, and row and column stay where the click left
    // them.
    clickCell(1, 5);
    clickHeader(0);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().rows(), 500);
    EXPECT_FALSE(page->rememberedPosition("MSFlexGridParameter") == std::nullopt);
    EXPECT_EQ(grid().col(), 5) << "no sort, so no place was restored";
}

TEST_F(ParameterGridTest, TheTabSwitchTakesThePendingNameAndRefillsInNameOrder) {
    openWith({{"B", fdt::fdt_byte, 1, true}, {"A"}, {"PV"}}, true);
    openAndType(1, 0, "z");
    // The cell still shows the old name while the box is open, which proves that the switch of the
    // tab is what takes the edit.
    ASSERT_EQ(grid().textMatrix(1, 0), "A");
    page->SSTab1->clickTab(0);
    EXPECT_TRUE(parameter("Z"));
    EXPECT_FALSE(page->GridParamTextBox->visible());
    page->SSTab1->clickTab(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "PV", "Z"}));

    // The same road with a name that commands use: the switch applies the same protection as a
    // click on another cell, and PV stays.
    openAndType(2, 0, "QV");
    page->SSTab1->clickTab(0);
    EXPECT_EQ(shown(), std::vector<std::string>{"T1240 | "});
    EXPECT_TRUE(parameter("PV"));

    page->SSTab1->clickTab(1);
    // Sorted by another column and then left: coming back fills the grid anew by name, so a sort
    // does not outlast the tab. The marks are compared as well, since the refill has to put them
    // on the right rows.
    clickHeader(7);
    EXPECT_EQ(names()[0], "B");
    clickHeader(3);
    page->SSTab1->clickTab(0);
    page->SSTab1->clickTab(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "PV", "Z"}));
    EXPECT_EQ(rowText(1), "B|byte|1|[x]|[ ]||-/-||");
    EXPECT_EQ(rowText(3), "Z|byte|1|[ ]|[ ]||-/-||");
}

TEST_F(ParameterGridTest, TheLayoutFitsThePageToItsSize) {
    openWith({{"A"}});
    page->SSTab1->clickTab(0);
    // The numbers below follow from this size. The bar is as wide as the page less 85 on each
    // side, 11580 - 170 = 11410, and sits 85 above the bottom: 9210 - 1095 - 85 = 8030.
    page->Move(0, 0, 11580, 9210);
    page->LayOutPage();
    const auto bounds = [](const ui::Control& c) {
        return std::vector<float>{c.left(), c.top(), c.width(), c.height()};
    };
    EXPECT_EQ(bounds(*page->RequestFrame), (std::vector<float>{127.5F, 840, 5092.5F, 4175}));
    EXPECT_EQ(bounds(*page->MSFlexGridRequest), (std::vector<float>{212.5F, 1010, 4922.5F, 3920}));
    EXPECT_EQ(page->MSFlexGridRequest->colWidth(0), 2522);
    EXPECT_EQ(page->ResponseFrame->left(), 6190);
    EXPECT_EQ(page->MSFlexGridResponseCodes->width(), 10985);
    EXPECT_EQ(page->MSFlexGridResponseCodes->height(), 1080);
    EXPECT_EQ(page->MSFlexGridResponseCodes->colWidth(1), 8845);
    EXPECT_EQ(bounds(*page->LoadSaveControl1), (std::vector<float>{85, 8030, 11410, 1095}));
    EXPECT_EQ(page->ClearButton->left(), 5317.5F);
    EXPECT_EQ(page->NextCommand->left(), 5747.5F);

    page->SSTab1->clickTab(1);
    EXPECT_EQ(grid().left(), 170);
    // The grid is 255 narrower than the tab area, 11410 - 255 = 11155, and its first column takes
    // 11155 - 7860 = 3295, the same rule as in the setup test.
    EXPECT_EQ(grid().width(), 11155);
    EXPECT_EQ(grid().height(), 5510);
    EXPECT_EQ(grid().colWidth(0), 3295);

    page->SSTab1->clickTab(0);
    // Only moved, without a call of LayOutPage, so the change of size alone has to bring the new
    // layout.
    page->Move(0, 0, 9000, 7000);
    EXPECT_EQ(page->RequestFrame->height(), 2800);
    EXPECT_EQ(page->ResponseFrame->height(), 2800);
    EXPECT_EQ(page->ResponseCodeFrame->top(), 3725);
    EXPECT_EQ(page->SSTab1->height(), 4500);

    // Too small for the tab area: the refused height leaves it; the file bar still moves.
    page->Move(0, 0, 9000, 2000);
    EXPECT_EQ(page->SSTab1->height(), 4500);
    EXPECT_EQ(page->LoadSaveControl1->top(), 2000 - 1095 - 85);
}

TEST_F(ParameterGridTest, GotFocusLaysThePageOut) {
    openWith({{"A"}});
    // Spoils the width on purpose. If the page did nothing on getting the focus, the grid would
    // stay at 5000 and the comparison would fail.
    grid().setWidth(5000);
    page->GotFocus.raise();
    EXPECT_EQ(grid().width(), page->SSTab1->width() - 255);
}

} // namespace
} // namespace FrameSmith

namespace FrameSmith {
namespace {

// Files that give no command definition document, each loaded through the file bar over an open,
// changed document: a message names the file and the cause; the document, its flag and the bar's
// file stay; the next save writes the open document and nothing else.
TEST_F(HARTEditControlTest, AFileThatGivesNoDocumentLeavesTheOpenOneAsItWas) {
    writeDocument({.commands = {{130, "0"}}});
    ASSERT_TRUE(open());
    typeInto(*page->DeviceCommentTextBox, "Changed");
    ASSERT_TRUE(page->documentModified());
    const auto document = page->document();
    // A well-formed document of the same root name but another schema, so the root element alone
    // is not enough to accept a file.
    const std::string statusTexts = "<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" "
                                    "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\"/>";
    const auto files = plinth::testing::filesGivingNoDocument(statusTexts, documentText({.commands = {{3, "0"}}}),
                                                              "Commands of the device\r\n3 read\r\n");
    for (const auto& c : files) {
        SCOPED_TRACE(c.what);
        messages()->ClearMessages();
        const fs::path path = testenv::folder().write(std::string("elsewhere/") + c.what + "_cmd.xml", c.bytes);
        pressWithFile(*bar().LoadButton, path);
        // Exactly one message, and it begins with the cause: the file is refused before the page
        // asks about the unsaved changes. A question at this point would have been answered with
        // Yes and would have saved the document.
        ASSERT_EQ(shown().size(), 1u);
        const std::string message = shown()[0];
        EXPECT_TRUE(message.starts_with(c.cause)) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_EQ(page->document(), document);
        EXPECT_TRUE(page->documentModified());
        EXPECT_EQ(page->DeviceCommentTextBox->text(), "Changed");
        EXPECT_EQ(bar().currentFile(), file().string());
    }
    // The bar still names the old file, so this save goes there. A refused load that had changed
    // the bar's file would write the open document over the wrong one.
    bar().SaveAs();
    const auto root = saved();
    EXPECT_EQ(root->deviceComment(), "Changed");
    ASSERT_EQ(root->HARTCommand()->Count(), 1);
    EXPECT_EQ(root->HARTCommand()->Item(1)->commandNumber(), 130);
}

// A command whose Request is left out is shown with an empty request and stored with its
// response; one the view cannot show whole is locked with a message and kept as it was loaded.
TEST_F(CommandViewTest, ACommandIsShownAsTheFileHoldsItOrLockedAndNeverStoredHalf) {
    openWith({{130, "0"}, {131, "0"}}, [](PandevCommand::CXML_FDT& root) {
        for (const auto& command : *root.HARTCommand()) {
            auto code = std::make_shared<PandevCommand::CXML_CmdResponseCode>();
            code->responseCodeNumber(5);
            code->responseCodeMessage("Too few bytes");
            code->responseCodeType(PandevCommand::fdt_error);
            command->Response()->CmdResponseCode()->Add(code);
            auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
            name->name("PV");
            command->Response()->ParameterName()->Add(name);
        }
        const auto& full = root.HARTCommand()->Item(2)->Request()->ParameterName();
        // With this many names in its request, command 131 is the one the view cannot show whole.
        // Command 130 has the same response but an empty request, so the two differ in that point
        // alone.
        for (int i = 0; i < HARTEditControl::kByteListRows; ++i) {
            auto name = std::make_shared<PandevCommand::CXML_ParameterName>();
            name->name("SV");
            full->Add(name);
        }
    });
    // The first command without its Request, as a read command may be written.
    std::string text = os::readFile(file());
    // The first match belongs to command 130: it comes first in the file, and the request of 131
    // has content and is not written in the short form.
    const auto request = text.find("<Request/>");
    ASSERT_NE(request, std::string::npos);
    text.erase(request, std::string("<Request/>").size());
    os::writeFile(file(), text);
    // The page still holds the document as it was before the element was cut out, so it is
    // released and a new one reads the changed file. Nothing was edited, so no question comes in
    // between.
    page->PrepareToRelease();
    ASSERT_TRUE(open());
    page->SSTab1->clickTab(0);
    messages()->ClearMessages();

    chooseNumber("130");
    EXPECT_FALSE(page->commandLocked());
    EXPECT_EQ(page->requestRowCount(), 0);
    EXPECT_EQ(page->responseRowCount(), 1);
    EXPECT_EQ(page->MSFlexGridResponseCodes->textMatrix(1, 0), "5");
    typeDescription("Edited");
    page->SSTab1->clickTab(1);
    // Storing moved 130 behind 131. The number is asserted first, so the checks that follow cannot
    // run against the wrong command.
    const auto stored = page->document()->HARTCommand()->Item(2);
    ASSERT_EQ(stored->commandNumber(), 130);
    EXPECT_EQ(stored->commandComment(), "Edited");
    ASSERT_EQ(stored->Response()->ParameterName()->Count(), 1);
    EXPECT_EQ(stored->Response()->ParameterName()->Item(1)->name(), "PV");
    EXPECT_EQ(stored->Response()->CmdResponseCode()->Count(), 1);

    page->SSTab1->clickTab(0);
    chooseNumber("131");
    EXPECT_TRUE(page->commandLocked());
    ASSERT_FALSE(shown().empty());
    EXPECT_NE(shown().back().find("Command 131 (0) cannot be shown whole"), std::string::npos) << shown().back();
    EXPECT_FALSE(page->CommandCommentTextBox->enabled());
    // The box is disabled, but the text is set directly. The tab switch and the save must still
    // not store it: the view lacks part of the request, and storing would cut the command down to
    // what is shown.
    typeDescription("Edited");
    page->SSTab1->clickTab(1);
    bar().SaveAs();
    const auto kept = saved()->HARTCommand();
    std::shared_ptr<PandevCommand::CXML_HARTCommand> full;
    // Looked up by its number, as the storing of 130 changed the order of the commands.
    for (const auto& command : *kept)
        if (command->commandNumber() == 131)
            full = command;
    ASSERT_TRUE(full);
    EXPECT_EQ(full->commandComment(), "");
    EXPECT_EQ(full->Request()->ParameterName()->Count(), HARTEditControl::kByteListRows);
    EXPECT_EQ(full->Response()->CmdResponseCode()->Count(), 1);
}

// What the priority field shows is what a save writes: 100 for an absent priority, and a typed 0.
TEST_F(CommandViewTest, ThePriorityShownIsThePrioritySaved) {
    // Neither command has a priority in the file. Command 130 is only looked at and has to come
    // back as 100. Command 131 gets a typed 0, which is a value of its own and must not be taken
    // for a missing one.
    openWith({{130, "0"}, {131, "0"}});
    chooseNumber("130");
    EXPECT_EQ(page->CommandPriorityTextBox->text(), "100");
    chooseNumber("131");
    ui::UserInput::click(*page->CommandPriorityTextBox);
    page->CommandPriorityTextBox->setText("0");
    typeDescription("Zero");
    page->SSTab1->clickTab(1);
    bar().SaveAs();
    const std::string written = os::readFile(file());
    EXPECT_NE(written.find("commandNumber=\"130\" commandExtension=\"0\""), std::string::npos);
    const auto root = saved();
    for (const auto& command : *root->HARTCommand())
        EXPECT_EQ(command->commandPriority(), command->commandNumber() == 131 ? 0 : 100) << command->commandNumber();
}

} // namespace
} // namespace FrameSmith

namespace FrameSmith {
namespace {

// The one file of the kind the project folder holds; empty when there is none or more.
fs::path onlyFileOfKind(const fs::path& folder, const std::string& ending) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(ending))
            found.push_back(entry.path());
    return found.size() == 1 ? found[0] : fs::path();
}

// Every shipped definitions file and fixture, loaded through the file bar and saved unedited,
// keeps its elements and attributes; the files named here differ as their note says.
TEST_F(HARTEditControlTest, EveryShippedFileSavesUneditedAsItWasLoaded) {
    // The first difference expected between a file and its saved form, by file name. Files that
    // are not listed must come back without any, so a new sample passes only if it keeps
    // everything or gets an entry here. "load refused" is a marker for the loop and not a
    // difference.
    const std::map<std::string, std::string> departures = {
        // The default definitions and the sample of empty texts name no device type; a save
        // names the page's.
        {"_DefaultHARTCommands.xml", "/FDT[1]/HARTCommand: saved as fdt:DtmDeviceType"},
        {"PandevCommand.empty-enumerations.sample.xml", "/FDT[1]/HARTCommand: saved as fdt:DtmDeviceType"},
        // The template names no language; a save names the page's.
        {"Template_cmd.xml", "/FDT[1]/fdt:DtmDeviceType: 1 child elements saved as 2"},
        // A save writes the one language of the page's file; the model writes a command's
        // attributes that have a default always, and a Boolean as "1" or "0".
        {"PandevCommand.sample.xml", "/FDT[1]/fdt:DtmDeviceType[2]/fdt:SupportedLanguages: 2 child elements saved as 1"},
        // Children in any order load; a command number above 32767, which the schema admits,
        // does not fit the model's member and fails the whole load.
        {"PandevCommand.any-order.sample.xml", "load refused"},
    };
    ASSERT_TRUE(open());
    const auto files = plinth::testing::filesOfKind("cmd", "PandevCommand");
    // Guards against a wrong folder: with no files found the loop would not run and the test would
    // pass without checking anything.
    ASSERT_GE(files.size(), 3u);
    for (const auto& original : files) {
        SCOPED_TRACE(original.string());
        const auto departure = departures.find(original.filename().string());
        const std::string expected = departure == departures.end() ? "" : departure->second;
        // Clears away what the previous pass saved, so that the one matching file found after the
        // save is this pass's own.
        for (const auto& entry : fs::directory_iterator(project))
            if (entry.path().filename().string().ends_with("_cmd.xml"))
                fs::remove(entry.path());
        pressWithFile(*bar().LoadButton, original);
        if (expected == "load refused") {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_TRUE(shown()[0].starts_with("The XML data doesn't conform to the schema")) << shown()[0];
            // The next pass expects an empty list right after its load, so the message of this
            // refusal has to go first.
            messages()->ClearMessages();
            continue;
        }
        EXPECT_EQ(shown(), std::vector<std::string>{});
        bar().SaveAs();
        // Found by its ending and not by a fixed name, since the files loaded here belong to
        // various devices and the name of the saved file need not be that of the fixture.
        const fs::path saved = onlyFileOfKind(project, "_cmd.xml");
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(plinth::testing::firstDifference(original, saved), expected);
    }
}


// A file that would lose or mix what the page holds is refused before anything is taken: the
// message names the file and what the page cannot hold; the open document, its flag and the
// bar's identity stay.
TEST_F(HARTEditControlTest, AFileThePageCannotHoldWholeIsRefusedBeforeAnythingIsTaken) {
    writeDocument({.commands = {{3, ""}}});
    ASSERT_TRUE(open());
    const auto document = page->document();
    std::string twice = documentText({.parameters = {{"P1", "Flow"}, {"P2", "Other"}}});
    // The model is given two names and the second is changed in the text afterwards. The quotes
    // are part of the search, so only the complete attribute value is replaced; the id P2 has to
    // remain, which the next line checks.
    twice = com::Replace(twice, "\"Other\"", "\"Flow\"");
    ASSERT_NE(twice.find("\"P2\""), std::string::npos);
    const struct {
        const char* what;
        std::string text;
        std::string cause;
    } cases[] = {
        {"a parameter defined twice", twice, "T1322 Flow"},
        {"a device type beyond 16 bits", documentText({.deviceType = 57889}), "T1321 26 / 57889"},
        {"a manufacturer beyond 16 bits", documentText({.manufacturer = 70000}), "T1321 70000 / 4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages()->ClearMessages();
        // The file carries the very name the page expects for its device. The name must not count:
        // what the file says inside decides.
        const fs::path path = testenv::folder().write("elsewhere/26_4711_1_9_cmd.xml", c.text);
        pressWithFile(*bar().LoadButton, path);
        EXPECT_EQ(shown(), std::vector<std::string>{c.cause + "\r\n(" + path.string() + ") | "});
        EXPECT_EQ(page->document(), document);
        EXPECT_FALSE(page->documentModified());
        EXPECT_EQ(bar().MfrId(), 26);
        EXPECT_EQ(bar().deviceTypeCode(), 4711);
        EXPECT_EQ(bar().currentFile(), file().string());
    }
}

// The roads by which a file reaches the editor besides a plain load, one case each: what the
// user reads (every path native), the document the editor then holds, and its flag.
TEST_F(HARTEditControlTest, EachFileRoadSaysWhatHappenedAndTakesOnlyWhatItSays) {
    // The two escaped bytes are one letter outside ASCII in UTF-8. A load that reads or converts
    // the encoding wrongly changes the device name, and the check of the name box sees it.
    const std::string versionOne = documentText({.name = "S\xC3\xB6nsor", .version = "1.4"});
    const fs::path outside = testenv::folder().path() / "outside";
    // The path is empty when no such file can be made for this process. The case that uses it
    // asserts that first, so it fails with a clear reason and not on a wrong message.
    const fs::path locked = plinth::testing::unreadableFile(testenv::folder().path() / "locked", "26_4711_1_9_cmd.xml");
    const fs::path otherKind = outside / "26_4711_1_9_dgn.xml";
    const auto panel = [&] { return bar().StatusBar1->Panels()->Item(1)->text(); };
    // Starts a case from nothing: the old page is released with No so that it writes no file, the
    // reply goes back to Yes, and both folders are emptied. The text given becomes the device's
    // file, none if it is empty. Messages are cleared before the page opens, so what it reports
    // while starting belongs to the case.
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
        messages()->ClearMessages();
        ASSERT_TRUE(open());
    };
    // Expects a single message that ends with the path in brackets. The second check makes sure
    // that something stands before the path, as a message with an empty cause would start with the
    // line break.
    const auto namesFile = [&](const fs::path& path) {
        const auto messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].ends_with("\r\n(" + path.string() + ") | ")) << messages[0];
        EXPECT_FALSE(messages[0].starts_with("\r\n")) << "a cause comes first";
    };
    // One way for a file to reach the page. "act" prepares and performs it, then the loop compares
    // the name in the box with "holds" and the flag with false, and "check" looks at what is
    // special to the case. The functions refer to the locals above, so the cases cannot outlive
    // this test.
    struct Case {
        const char* what;
        std::function<void()> act;
        // The device name of the document the page holds afterwards.
        std::string holds;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an old-named file outside the project, saved",
         [&] {
             reopen("");
             testenv::folder().write("outside/26_4711_9_cmd.xml", versionOne);
             pressWithFile(*bar().LoadButton, outside / "26_4711_9_cmd.xml");
             bar().SaveAs();
         },
         "S\xC3\xB6nsor",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             // The name lacks the major version, and the save writes the file under its present
             // name into the project folder. The loaded one lies outside and must be neither
             // renamed nor removed.
             EXPECT_TRUE(fs::exists(outside / "26_4711_9_cmd.xml")) << "the user's file stays where it was";
             EXPECT_FALSE(fs::exists(outside / "26_4711_9_cmd.old"));
             EXPECT_TRUE(fs::exists(file()));
         }},
        {"a UTF-16 file with its byte order mark, saved",
         [&] {
             reopen("");
             testenv::folder().write("outside/26_4711_1_9_cmd.xml", plinth::testing::utf16File(versionOne, false));
             pressWithFile(*bar().LoadButton, outside / "26_4711_1_9_cmd.xml");
             bar().SaveAs();
         },
         "S\xC3\xB6nsor",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             // The same text in UTF-8 serves as the reference, so the comparison is about content
             // and not about the encoding the file came in. The next check makes sure that the
             // saved file is no longer UTF-16.
             const fs::path same = testenv::folder().write("same_cmd.xml", versionOne);
             EXPECT_EQ(plinth::testing::firstDifference(same, file()), "");
             EXPECT_TRUE(os::readFile(file()).starts_with("<?xml"));
         }},
        {"a UTF-16 file without a byte order mark",
         [&] {
             reopen("");
             testenv::folder().write("outside/26_4711_1_9_cmd.xml", plinth::testing::utf16File(versionOne, true));
             pressWithFile(*bar().LoadButton, outside / "26_4711_1_9_cmd.xml");
         },
         "S\xC3\xB6nsor", [&] { EXPECT_EQ(shown(), std::vector<std::string>{}); }},
        {"a file the user may not read, over the open document",
         [&] {
             reopen(documentText({}));
             ASSERT_FALSE(locked.empty()) << "no file this process may not read";
             pressWithFile(*bar().LoadButton, locked);
         },
         "Sensor",
         [&] {
             namesFile(locked);
             // The panel may have to shorten a long path, so the expected text is made by the
             // bar's own function; the length of the temporary folder's path then does not matter.
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(locked.string(), "T1320 "));
             EXPECT_EQ(bar().currentFile(), file().string());
         }},
        {"an import of a file of another kind",
         [&] {
             reopen(documentText({}));
             testenv::folder().write("outside/26_4711_1_9_dgn.xml",
                                     "<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" "
                                     "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\"/>");
             pressWithFile(*bar().ImportButton, otherKind);
         },
         "Sensor",
         [&] {
             namesFile(otherKind);
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(otherKind.string(), "T1320 "));
         }},
        {"an import of status texts whose root names no schema",
         [&] {
             reopen(documentText({}));
             testenv::folder().write("outside/26_4711_1_9_dgn.xml",
                                     "<FDT><MessageEntry code=\"1\" messageText=\"Failure\"/></FDT>");
             pressWithFile(*bar().ImportButton, otherKind);
         },
         "Sensor",
         [&] {
             namesFile(otherKind);
             // This root names no schema, so the file cannot be told by its namespace and has a
             // cause of its own. The case before has one and is checked only for naming the file.
             EXPECT_TRUE(shown().at(0).starts_with("T1324\r\n")) << shown().at(0);
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(otherKind.string(), "T1320 "));
         }},
        {"a file found at the start that the editor refuses",
         [&] { reopen(documentText({.deviceType = 57889})); },
         " ",
         [&] {
             namesFile(file());
             EXPECT_EQ(panel(), bar().FitStringToMessageStatusBar(file().string(), "T1320 "));
             EXPECT_EQ(bar().currentFile(), "");
         }},
        {"a file found at the start",
         [&] { reopen(documentText({})); },
         "Sensor",
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{});
             EXPECT_EQ(bar().currentFile(), file().string());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // An assertion that fails inside "act" leaves only that function, so the page is checked
        // here before it is used.
        ASSERT_TRUE(page);
        EXPECT_EQ(page->DeviceNameTextBox->text(), c.holds);
        EXPECT_FALSE(page->documentModified());
        c.check();
    }
}

}  // namespace
}  // namespace FrameSmith
