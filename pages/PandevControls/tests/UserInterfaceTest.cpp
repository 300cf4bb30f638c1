// The designed-screen page on a simulated device: the screen file lookup, the choice of the
// application, the builder's order and failures, the fields, the layout, the message pane, the
// failed Init and the release.
#include "PageSession.h"

#include "PandevControls/UserInterface/UserInterface.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "ZEBPDFunctionAccess/CXMLLoad.h"
#include "ZEBPDFunctionAccess/CXML_DevFunction.h"
#include "ZEBPDFunctionAccess/CXML_Values.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXML_Access.h"
#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevResources.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/VersionInformation.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Colors.h"
#include "ui/Frame.h"
#include "ui/RichTextBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/UserInput.h"

#include "com/Object.h"
#include "os/Files.h"
#include "os/Locale.h"
#include "os/ManualClock.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using ScreenPlayer::ControlWrapper;

// The id that application() writes by default and open() asks for by default. The two must agree,
// because a page finds its screen by this number; a test that wants a failing lookup passes
// another one, such as 1001.
constexpr long kScreenId = 1000;

// A screen description of one or more applications.
std::string description(const std::string& applications) {
    // Wraps the application elements in the device root and declares both namespaces, fdt being
    // the prefix of the version attribute. The elements keep the order they are given in, which
    // matters when two of them share a functionId.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           "fdt:version=\"1.0\" text=\"Test\">\n" +
           applications + "</Device>\n";
}

// Builds one application element whose title serves both as its name and as its text. The lookup
// test reads that title back as the caption of the screen's frame, so distinct titles tell which
// element was chosen.
std::string application(const std::string& body, const std::string& level = "maintenance", long id = kScreenId,
                        const std::string& title = "Screen", const std::string& extra = "") {
    // The arguments go into the XML unescaped, so a caller must pass markup that is already well
    // formed. The extra text follows a closing quote directly and therefore has to begin with a
    // space, as in " path=\"...\"".
    return "<Application name=\"" + title + "\" userLevel=\"" + level + "\" operatingMode=\"offAndOnline\" functionId=\"" +
           std::to_string(id) + "\" text=\"" + title + "\"" + extra + ">" + body + "</Application>\n";
}

// The parameters run left, top, width, height, while the attributes are written with height before
// width. Since the attributes are found by name their order is free, but swapped arguments would
// silently give another rectangle.
std::string proportions(int left, int top, int width, int height) {
    return "<Proportions left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" height=\"" +
           std::to_string(height) + "\" width=\"" + std::to_string(width) + "\"/>";
}

// One bound input: a label and a text box under a Parameter element that names the device
// variable. The box is later found under the plain name, the label takes the same name with "_L".
// Every field gets the same rectangle, so several fields on a screen overlap; tests that use this
// helper must not rely on positions.
std::string field(const std::string& name, const std::string& parameter) {
    return "<Parameter text=\"" + parameter + "\"><Label name=\"" + name + "_L\" text=\"" + parameter +
           "\"/><TextBox name=\"" + name + "\" text=\"" + parameter + "\"/>" + proportions(120, 120, 3000, 315) +
           "</Parameter>";
}

// A frame at top 0 that can hold nested elements. The Control element is left out when nothing is
// inside, so an empty frame carries no empty container. Calls nest, as in frameOf("F1",
// frameOf("F2", "")), which puts F2 inside F1.
std::string frameOf(const std::string& name, const std::string& inner, int left = 0, int width = 3000, int height = 1000) {
    return "<Frame name=\"" + name + "\" text=\"" + name + "\" border=\"1\">" + proportions(left, 0, width, height) +
           (inner.empty() ? "" : "<Control>" + inner + "</Control>") + "</Frame>";
}

// Common ground of the tests: a page session connected to a simulated device, a writer for screen
// files in its project folder, and readers for what the page shows. A test writes its screen first
// and opens the page afterwards, since the file has to be there when the page looks for it.
class UserInterfaceTest : public PageTest {
protected:
    // The base class and the members are already built when this body runs, so the session exists
    // before the copy is made; the device is connected only later, in SetUp.
    UserInterfaceTest() {
        // The test language's texts are the numbered ones too.
        os::copyFile(install / "bin" / "PandevResources" / "9.xml", install / "bin" / "PandevResources" / "1031.xml",
                     true);
    }

    // The device type is named after the connection, because connecting may leave the data set
    // naming the uploaded device. Without this the file names starting with 17_12_2 would not
    // match what the page looks for.
    void SetUp() override {
        session.connect(frame::SimulatedHartProfile{});
        nameTheDeviceType();
    }

    // The device type the screen files are named by; an access that changed the data set names
    // the uploaded device's again.
    void nameTheDeviceType() { session.nameScreensDeviceType(); }

    fs::path projectFolder() { return session.projectFolder(); }

    // The default name is the first one in the page's lookup order, so a file written under it
    // wins over any other screen file in the folder. Writing it again replaces the screen for the
    // next page that is opened.
    void writeScreen(const std::string& text, const std::string& name = "17_12_2_1031_app.xml") {
        os::writeFile(projectFolder() / name, text);
    }

    // Opens the page through the frame and keeps its invoke id in the session, where ClosePage and
    // the direct callbacks of the tests take it from. The result is null when the page did not
    // open, so callers check it before use. The returned pointer also keeps the page object alive
    // after it has been closed.
    std::shared_ptr<UserInterface> open(long functionId = kScreenId) {
        session.invokeId = session.frame->OpenPageAs(kTag, UserInterface::kProgId, functionId);
        return std::dynamic_pointer_cast<UserInterface>(session.frame->Page(session.invokeId));
    }

    // Copies the texts of the messages held by the kernel's message service, whatever their kind.
    // Tests look at the last one, so a message left by an earlier step does not disturb them.
    std::vector<std::string> errorsShown() {
        std::vector<std::string> texts;
        for (const auto& message : session.kernel()->UserMessageService()->Messages())
            texts.push_back(message.text);
        return texts;
    }

    // Lists the keys in the order the wrappers were added, which is how the tests see the order of
    // building. The collection counts from 1, so the loop runs from 1 up to and including Count.
    static std::vector<std::string> wrapperNames(UserInterface& page) {
        std::vector<std::string> names;
        const auto& wrappers = page.Visualization->Wrappers();
        for (long i = 1; i <= wrappers->Count(); ++i)
            names.push_back(wrappers->Item(i)->Key());
        return names;
    }

    // Finds the wrapper of a control by the name given in the screen file. The tests use the
    // result without a check, so the name has to belong to a control that was really built.
    static std::shared_ptr<ControlWrapper> wrapper(UserInterface& page, const std::string& name) {
        return page.Visualization->MyWrapper(name);
    }

    // The pane's lines without their stamps.
    static std::vector<std::string> paneLines(UserInterface& page) {
        // Splits the message text at its line ends and cuts the time stamp from each line. A stamp
        // such as "01-02-2024/03:04:05" has 19 characters and a space follows, so 20 are dropped:
        // "01-02-2024/03:04:05 once" becomes "once". Leading tabs of indented lines survive the
        // cut.
        std::vector<std::string> lines;
        const std::string text = page.txtMessages->text();
        for (size_t at = 0; at < text.size();) {
            // When no further line end is found, the difference in the next line is still larger
            // than what remains, so substr takes the rest of the text and the loop then ends.
            const size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end - at);
            // A line of exactly 20 characters is a stamp with an empty message. It is reported as
            // an empty string and not left out, so the number of lines stays right.
            lines.push_back(line.size() > 20 ? line.substr(20) : "");
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    // Declared before the session because members are built in the order of their declaration and
    // the session receives this table. Tests that create a second session pass the same table, so
    // both sessions lock through one place.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(UserInterfaceTest, TheScreenFileIsLookedUpInItsOrderAndTheLastApplicationOfTheIdIsShown) {
    // The order of this list is the expected lookup order: first the names with three leading
    // numbers, then those with two, and within each pair 1031 before 1033.
    const std::vector<std::string> names = {"17_12_2_1031_app.xml", "17_12_2_1033_app.xml", "17_12_1031_app.xml",
                                            "17_12_1033_app.xml"};
    // Each present file names itself in its title; the earliest present one is shown.
    for (size_t first = 0; first < names.size(); ++first) {
        SCOPED_TRACE(names[first]);
        for (const auto& name : names)
            fs::remove(projectFolder() / name);
        // Each round leaves out the files before its own. With first = 2 only the third and fourth
        // file exist, titled F2 and F3, and F2 must be shown. Each file also holds an earlier
        // application of the same id titled "Old"; seeing the F title proves that the later of the
        // two was taken.
        for (size_t i = first; i < names.size(); ++i)
            writeScreen(description(application("", "maintenance", kScreenId, "Old") +
                                    application("", "maintenance", kScreenId, "F" + std::to_string(i))),
                        names[i]);
        const auto page = open();
        ASSERT_TRUE(page) << session.out.str();
        EXPECT_EQ(page->frmVisualization->caption(), "F" + std::to_string(first));
        // The page is closed before its files are removed and rewritten, so the next round opens a
        // new page that has to look the file up again.
        session.frame->ClosePage(session.invokeId);
    }
    for (const auto& name : names)
        fs::remove(projectFolder() / name);
    EXPECT_FALSE(open());
    // The message names the first file looked for, as a native path.
    EXPECT_EQ(errorsShown().back(), "XML File Access: The device type has no screen description file (" +
                                        (projectFolder() / names[0]).string() + ")");
}

TEST_F(UserInterfaceTest, AFailedInitSaysWhyAndGivesBackTheLockAndTheConnection) {
    writeScreen(description(application("")));
    // Both counts are taken after the screen is written and before the failing open, so any
    // difference afterwards comes from the page. The file holds id 1000 only, so asking for 1001
    // lets the page get as far as the choice of the application before it fails.
    const int16_t locksBefore = session.parameters()->LockCount();
    const long liveBefore = com::Object::liveCount();
    EXPECT_FALSE(open(1001));
    EXPECT_EQ(errorsShown().back(), "T1909");
    EXPECT_EQ(session.parameters()->LockCount(), locksBefore);
    EXPECT_EQ(com::Object::liveCount(), liveBefore);
    // A page that opens afterwards is granted the lock.
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    EXPECT_FALSE(page->dataSetIsLocked());
}

TEST_F(UserInterfaceTest, ADtmWithoutItsDataSetOpensNoScreen) {
    // A separate session in its own folder is driven into the state without a data set, which
    // leaves the fixture's connected session as it is. The state is asserted first, so the failed
    // open can be put down to it.
    PageSession deleting{testenv::folder().path() / "deleting", "Ann", 3, locks};
    ASSERT_TRUE(deleting.dtm()->PrepareToDelete());
    ASSERT_EQ(deleting.kernel()->State(), 4);
    deleting.invokeId = deleting.frame->OpenPageAs(kTag, UserInterface::kProgId, kScreenId);
    EXPECT_FALSE(deleting.frame->Page(deleting.invokeId));
    const auto& messages = deleting.kernel()->UserMessageService()->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.starts_with("Init: ")) << messages.back().text;
    // The length check requires a reason after the prefix; a bare "Init: " would pass the check
    // above.
    EXPECT_GT(messages.back().text.size(), std::string("Init: ").size());
}

TEST_F(UserInterfaceTest, WithoutCommunicationTheBarShowsTheStandardButtonsOnly) {
    // This session is never connected, in contrast to the fixture's own. Its kernel stays in state
    // 5 and its device type is the one it has without an upload, so the prepared file name of the
    // fixture does not apply.
    PageSession offline{testenv::folder().path() / "offline", "Ann", 3, locks};
    ASSERT_EQ(offline.kernel()->State(), 5);
    const auto type = offline.dtm()->DeviceType();
    // The screen file name is put together from this session's own device type: manufacturer,
    // device type, major version, then 9 in the place where the fixture's files carry 1031 or
    // 1033. Fixed numbers here would tie the test to the default device type.
    const std::string name = std::to_string(type->manufacturerId()) + "_" + std::to_string(type->deviceTypeId()) + "_" +
                             std::to_string(PandevDtm::MajorVersionNumber(type->VersionInformation()->version())) +
                             "_9_app.xml";
    os::writeFile(os::nativePath(offline.dtm()->ProjectRelatedPath()) / name, description(application("")));
    offline.invokeId = offline.frame->OpenPageAs(kTag, UserInterface::kProgId, kScreenId);
    const auto page = std::dynamic_pointer_cast<UserInterface>(offline.frame->Page(offline.invokeId));
    ASSERT_TRUE(page) << offline.out.str();
    // The bar records its calls as text. A search must therefore repeat the exact spelling,
    // including "True" and the space after each comma. Looking for the entry anywhere in the list
    // leaves room for other calls before and after it.
    const auto& calls = page->buttonBar()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetButtonsVisible(True, True, True, False)"), calls.end());
    // Offline the two buttons do not exist at all, which is more than being hidden or disabled; on
    // a connected page the same queries return a button.
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::Read));
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::Write));
}

TEST_F(UserInterfaceTest, TheBarFollowsTheCommunicationAndTheUserLevelOfTheScreen) {
    writeScreen(description(application("")));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    // With communication the flags are the reverse of those of the offline page, and the Read and
    // Write buttons exist. Both the flags and the user line are looked up in the recorded calls,
    // so their order among each other is not fixed by this test.
    const auto& calls = page->buttonBar()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetButtonsVisible(False, False, False, True)"), calls.end());
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Read));
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Write));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowUserInfo(\"Ann\", \"Maintenance\")"), calls.end())
        << ::testing::PrintToString(calls);
}

TEST_F(UserInterfaceTest, TheBuilderBuildsByKindIntoContainersAndStopsOnlyTheFailingStep) {
    // The body puts its elements in an order the builder does not follow. The slider comes first
    // in the file, yet frames are built before it, so the second F1, a name already used, ends the
    // step before S1 and A1 are reached. Only F1 and F2 of the body are therefore expected.
    const std::string body =
        "<Control><Slider name=\"S1\" text=\"PV\" variable=\"PV\" min=\"0\" max=\"100\">" + proportions(0, 2000, 2000, 400) +
        "</Slider>" + frameOf("F1", frameOf("F2", "")) + "<AlarmBox name=\"A1\" text=\"a\">" + proportions(0, 0, 10, 10) +
        "</AlarmBox>" + frameOf("F1", "") + "</Control>";
    // Three tabs, each with a frame inside a frame. They share one tab strip control that takes
    // the name of the first tab, which is why the expected names contain T1 but neither T2 nor T3,
    // while the frames of all three tabs are there.
    std::string tabs;
    for (const char* key : {"T1", "T2", "T3"})
        tabs += "<TabStrip name=\"" + std::string(key) + "\" text=\"" + key + "\"><Control>" +
                frameOf(std::string(key) + "X", frameOf(std::string(key) + "Y", "")) + "</Control></TabStrip>";
    writeScreen(description(application(body + tabs)));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    // The frame before the slider; the second F1 stops the body, the tabs are still built.
    ASSERT_EQ(wrapperNames(*page), (std::vector<std::string>{"F1", "F2", "T1", "T1X", "T1Y", "T2X", "T2Y", "T3X", "T3Y"}))
        << [] { std::string all; for (const auto& l : testenv::debugger().lines()) if (l.find("UserInterface") != std::string::npos) all += l + "\n"; return all; }();
    // Nesting is checked on the real controls: an inner frame sits in its outer frame, and the
    // outer frame of a tab sits in the frame the shared strip keeps for that tab. T2X must hang in
    // the frame for T2, although the strip is reached through the wrapper T1.
    EXPECT_EQ(wrapper(*page, "F2")->Control()->container(), wrapper(*page, "F1")->Control());
    EXPECT_EQ(wrapper(*page, "T2Y")->Control()->container(), wrapper(*page, "T2X")->Control());
    EXPECT_EQ(wrapper(*page, "T2X")->Control()->container(), wrapper(*page, "T1")->FrameForTab("T2"));
    EXPECT_EQ(wrapper(*page, "T1")->tabStrip()->Tabs()->Count(), 3);
    // A click on the page's own surface clears the selection marks.
    wrapper(*page, "F2")->SetSelection("F2");
    ASSERT_TRUE(wrapper(*page, "F2")->Selected());
    EXPECT_TRUE(ui::UserInput::click(*page));
    EXPECT_FALSE(wrapper(*page, "F2")->Selected());
}

TEST_F(UserInterfaceTest, AButtonCarriesItsCommandsInTagAndToolTip) {
    // The first command gives no extension and carries two parameters; the second gives extension
    // 0 and carries none. Together they cover the default for a missing extension and the form of
    // a command without parameters.
    const std::string button = "<Control><Button name=\"B1\" text=\"Set range\"><Commands number=\"35\">"
                               "<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"100\"/><CmdParam text=\"LOWER_RANGE_VALUE\" "
                               "value=\"0\"/></Commands><Commands number=\"48\" extension=\"0\"/>" +
                               proportions(0, 0, 1200, 400) + "</Button></Control>";
    writeScreen(description(application(button)));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    const auto b = wrapper(*page, "B1")->CommandButton();
    // Each command in the tag begins with a quote, followed by number and extension and then name
    // and value alternating, all separated by commas. The missing extension of command 35 appears
    // as 0, so it reads 35,0 just as the second reads 48,0.
    EXPECT_EQ(b->tag(), "\"35,0,UPPER_RANGE_VALUE,100,LOWER_RANGE_VALUE,0\"48,0");
    EXPECT_EQ(b->toolTipText(), "F 35(0) (UPPER_RANGE_VALUE:'100') (LOWER_RANGE_VALUE:'0'), F 48(0)");
}

TEST_F(UserInterfaceTest, HelpLinesTellAMissingOrAbsentHelpFile) {
    struct Case {
        const char* extra;
        const char* line;
        int32_t color;
    };
    // Without a path the pane tells it in black; with a path to a file that is not there it names
    // the path and turns red, 255 being pure red in this colour value.
    const Case cases[] = {
        {"", "T1945", 0},
        {" path=\"C:\\x.chm\"", "T1944: \"C:\\x.chm\"", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeScreen(description(application("", "maintenance", kScreenId, "Screen", c.extra)));
        const auto page = open();
        ASSERT_TRUE(page) << session.out.str();
        // The help line is the first thing the page writes into the pane. Other lines follow it
        // while the page opens, so the front of the list is read and not its end.
        EXPECT_EQ(paneLines(*page).front(), c.line);
        EXPECT_EQ(page->txtMessages->runs().front().color, c.color);
        session.frame->ClosePage(session.invokeId);
    }
}

TEST_F(UserInterfaceTest, FieldsShowTheirParameterOrTheirFault) {
    // One field for each outcome: a parameter the device does not know, a plain writable text, a
    // value with a code table and a read-only value.
    const std::string body = "<Control>" + field("Unknown", "NO_SUCH_PARAMETER") + field("Tag", "TAG") +
                             field("Unit", "PV_UNITS") + field("Revision", "UNIV_CMD_REV") + "</Control>";
    writeScreen(description(application(body)));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    const auto unknown = wrapper(*page, "Unknown")->TextBox();
    // An unknown parameter does not stop the building of the screen. Its field shows a fixed word,
    // is locked against input and is highlighted, which sets it apart from the read-only field
    // further down, whose background is the button face.
    EXPECT_EQ(unknown->text(), "INVALID");
    EXPECT_TRUE(unknown->locked());
    EXPECT_EQ(unknown->backColor(), ui::kColorHighlight);
    EXPECT_EQ(wrapper(*page, "Tag")->TextBox()->text(), "SIM-7");
    EXPECT_FALSE(wrapper(*page, "Tag")->TextBox()->locked());
    const auto revision = wrapper(*page, "Revision")->TextBox();
    EXPECT_TRUE(revision->locked());
    EXPECT_EQ(revision->backColor(), ui::kColorButtonFace);
    // A parameter with a code table gets a combo box beside its text box. The text must be neither
    // empty nor "-/-", the mark for a missing value, so the stored code was really turned into
    // something to show.
    const auto combo = wrapper(*page, "Unit")->comboBox();
    ASSERT_TRUE(combo);
    EXPECT_GT(combo->listCount(), 10);
    EXPECT_NE(wrapper(*page, "Unit")->TextBox()->text(), "");
    EXPECT_NE(wrapper(*page, "Unit")->TextBox()->text(), "-/-");
}

TEST_F(UserInterfaceTest, AnObserverScreenKeepsFieldsAndButtonsDisabledAndReadEnabled) {
    const std::string body = "<Control>" + field("Tag", "TAG") + "<Button name=\"B1\" text=\"Go\">" +
                             proportions(0, 600, 1200, 400) + "</Button></Control>";
    writeScreen(description(application(body, "observer")));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    // The data set is not locked by somebody else here, so the disabled controls that follow can
    // only come from the observer level of the screen. Reading stays possible because it changes
    // nothing, while cyclic reading is off for this level.
    EXPECT_FALSE(page->dataSetIsLocked());
    EXPECT_FALSE(wrapper(*page, "Tag")->TextBox()->enabled());
    EXPECT_FALSE(wrapper(*page, "B1")->CommandButton()->enabled());
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Read)->enabled());
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::Write)->enabled());
    EXPECT_FALSE(page->checkCyclical->enabled());
}

TEST_F(UserInterfaceTest, ThePageSizesItselfAroundTheScreen) {
    struct Case {
        int contentWidth;
        int contentHeight;
        float pageWidth;
        float pageHeight;
    };
    // absoluteWidth adds 8 pixels (120 twips) to the content's right and bottom edges.
    const Case cases[] = {{8000, 5000, 8720, 7850}, {2000, 1000, 6000, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentWidth);
        // The frame is made 120 twips smaller than the wanted content in both directions, because
        // that much is added back when the content is measured: 7880 + 120 gives 8000, and 4880 +
        // 120 gives 5000.
        writeScreen(description(
            application("<Control>" + frameOf("F1", "", 0, c.contentWidth - 120, c.contentHeight - 120) + "</Control>")));
        const auto page = open();
        ASSERT_TRUE(page) << session.out.str();
        // The wide case adds 720 to the content's width and 2850 to its height: 8000 becomes 8720
        // and 5000 becomes 7850. The same sums for the small case would give 2720 and 3850, both
        // under the lower bound of 6000, so the page stays at 6000 by 6000. Whole numbers of this
        // size are exact in float, so they can be compared directly.
        EXPECT_EQ(page->width(), c.pageWidth);
        EXPECT_EQ(page->height(), c.pageHeight);
        if (c.contentWidth == 8000) {
            EXPECT_EQ(page->buttonBar()->StripHeight(), 600);
            const auto& v = *page->frmVisualization;
            // The frame around the drawing surface starts 180 from the left and ends at 180 + 8360
            // = 8540, which leaves another 180 up to the page width of 8720. Inside it the surface
            // is 300 larger than the content each way, 8300 by 5300, and the frame adds 60 and 210
            // to that.
            EXPECT_EQ((std::vector<float>{v.left(), v.top(), v.width(), v.height()}),
                      (std::vector<float>{180, 180, 8360, 5510}));
            EXPECT_EQ(page->Visualization->width(), 8300);
            EXPECT_EQ(page->Visualization->height(), 5300);
            // The check box stands 600 below the top of the message pane, 5870 + 600, the same
            // distance as the height of the button strip.
            EXPECT_EQ(page->checkCyclical->top(), 6470);
            const auto& m = *page->frmMessages;
            // The pane begins 180 below the upper frame, 180 + 5510 + 180 = 5870, and its right
            // edge, 1935 + 6605 = 8540, lines up with that frame's.
            EXPECT_EQ((std::vector<float>{m.left(), m.top(), m.width()}), (std::vector<float>{1935, 5870, 6605}));
        }
        session.frame->ClosePage(session.invokeId);
    }
}

TEST_F(UserInterfaceTest, ThePaneRefreshesARepeatedLineAndStartsAgainWhenFull) {
    writeScreen(description(application("")));
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    const auto lines = [&] { return paneLines(*page); };
    EXPECT_EQ(lines(), (std::vector<std::string>{"T1945", "Last stored offline data set"}));

    page->ShowInfoMessage("once", false);
    // The stamp counts in seconds, so the wait makes the second "once" carry a different time.
    // Were it sent at once, a refreshed line could not be told from one that was simply left
    // alone.
    testenv::loop().sleep(2000);
    page->ShowInfoMessage("once", false);
    // The two opening lines and one "once": the repeated message replaced the line and did not add
    // another.
    EXPECT_EQ(lines().size(), 3u);
    const std::string text = page->txtMessages->text();
    const auto now = com::Date::now().parts();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d/%02d:%02d:%02d once\r\n", now.month, now.day, now.year, now.hour,
                  now.minute, static_cast<int>(now.second));
    EXPECT_TRUE(text.ends_with(stamp)) << text;

    page->ShowInfoMessage("between", false);
    page->ShowInfoMessage("once", false);
    // Only a repetition of the last line is folded. With "between" after it the next "once" is a
    // new line, so two lines are added and five stand in the pane.
    EXPECT_EQ(lines().size(), 5u);

    page->ShowErrorMessage("", false);
    EXPECT_EQ(lines().back(), "");
    EXPECT_EQ(page->txtMessages->runs().back().color, 255);
    // Even an empty message gets a line of its own: 19 characters of stamp, one space and the two
    // characters of the line end.
    EXPECT_EQ(page->txtMessages->runs().back().text.size(), 19u + 3u);

    // The counter makes each line differ from the one before. Equal lines would only be refreshed,
    // the text would never grow past 10000 characters and this loop would not end. The loop leaves
    // the pane just over that size, so the next message finds it full and begins an empty one.
    for (int i = 0; page->txtMessages->text().size() <= 10000; ++i)
        page->ShowInfoMessage("line " + std::to_string(i), false);
    page->ShowInfoMessage("fresh", false);
    EXPECT_EQ(lines(), (std::vector<std::string>{"fresh"}));
}

TEST_F(UserInterfaceTest, ReleaseGivesBackEveryGrantedLockAndLaterCallbacksChangeNothing) {
    writeScreen(description(application("")));
    // Taken before the page exists and compared after the block below, when the local pointer to
    // the page has gone as well. Inside the block the count would still include the page.
    const long liveBefore = com::Object::liveCount();
    const int16_t locksBefore = session.parameters()->LockCount();
    {
        const auto page = open();
        ASSERT_TRUE(page) << session.out.str();
        // A lock taken away and granted again.
        session.kernel()->LockDataSet.raise("Bob");
        session.kernel()->UnlockDataSet.raise("Bob");
        // Another user took the data set's lock and gave it back, so the page asks for the lock a
        // second time. The count of locks checked after closing shows that the grants are matched
        // by as many releases and that the second one leaves nothing behind.
        EXPECT_FALSE(page->dataSetIsLocked());
        ui::UserInput::click(*page);
        const std::string before = page->txtMessages->text();
        EXPECT_TRUE(session.frame->ClosePage(session.invokeId));
        // The frame has released the page, but the local pointer still keeps the object alive.
        // Callbacks arriving late reach it and must leave the text of the pane unchanged.
        page->OnError(2, "late");
        page->OnAbort("late");
        EXPECT_EQ(page->txtMessages->text(), before);
        EXPECT_EQ(session.parameters()->LockCount(), locksBefore);
    }
    EXPECT_EQ(com::Object::liveCount(), liveBefore);
}

} // namespace
} // namespace PandevControls::testing

namespace PandevControls::testing {
namespace {

// Adds the traffic with the device to the basic fixture: opening a screen on which input is
// allowed, pressing buttons, letting simulated time pass for the answers, and reading from the
// debug trace what was sent to the DTM.
class UserInterfaceExchangeTest : public UserInterfaceTest {
protected:
    // Puts the body into a Control element and opens it at the planning engineer's level. A fatal
    // assertion cannot be used in a function that returns a value, so this one only records the
    // failure; each caller has to assert the returned page itself before using it.
    std::shared_ptr<UserInterface> openWith(const std::string& body) {
        writeScreen(description(application("<Control>" + body + "</Control>", "planningEngineer")));
        auto page = open();
        EXPECT_TRUE(page) << session.out.str();
        return page;
    }
    // The button must exist on the bar, which needs a session with communication. A failed
    // assertion leaves only this helper, not the test that called it.
    void press(UserInterface& page, ui::ButtonControl::Button which) {
        ASSERT_TRUE(ui::UserInput::click(*page.buttonBar()->button(which)));
    }
    // The data set holds the value as read from the device (no change of the DTM's device type).
    void hold(const std::string& name, const com::Variant& value) {
        // The type is read from the list and handed back with the new value, so only the value
        // changes. A different type would make a later Apply of the page fail, as the test of the
        // refused Apply shows.
        const auto list = session.parameters()->ParameterListManager();
        list->SetValueByName(name, value, list->GetTypeByName(name));
    }
    // Lets the core and the simulated device answer.
    void settle() { testenv::loop().sleep(3000); }
    // The document of the last request of this kind that reached the DTM, as its trace shows it.
    static std::string lastRequest(const std::string& operation) {
        const auto& lines = testenv::debugger().lines();
        // The trailing space makes the operation name match as a whole, so an operation whose name
        // merely begins the same way is not taken for it.
        const std::string entry = "Main --> IZEBDataAccess_" + operation + " ";
        // The search runs backwards so that the latest request is found when there were several.
        // Turning the reverse iterator round with base() gives the position just after the entry
        // line, which is where the document starts.
        auto at = std::find_if(lines.rbegin(), lines.rend(),
                               [&](const std::string& line) { return line.find(entry) != std::string::npos; });
        std::string text;
        if (at == lines.rend())
            return text;
        for (auto line = at.base(); line != lines.end(); ++line) {
            // Every trace line carries a prefix that ends in a colon, a blank and a tab; the
            // document text comes after it. The document has no end mark, so it is taken to reach
            // up to the next line that records a call being entered or left.
            const std::string body = line->substr(line->find(": \t") + 3);
            if (body.find(" --> ") != std::string::npos || body.find(" <-- ") != std::string::npos)
                break;
            text += body + "\n";
        }
        return text;
    }
};

TEST_F(UserInterfaceExchangeTest, TypedValuesAreFilteredByTheirDataType) {
    struct Case {
        const char* parameter;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        // A number stays as typed: the write takes it as the number meant or refuses it.
        {"ANALOG_CHANNEL_FLAGS", "300", "300"}, {"ANALOG_CHANNEL_FLAGS", "12abc", "12abc"},
        {"DAMP_VALUE", "1e3", "1e3"},           {"ADDITIONAL_DEVICE_STATUS", "a1-b2", "A1B2"},
        {"DESCRIPTOR", "ab{c", "ABC"},          {"LONG_TAG", "ab{c", "ab{c"},
    };
    std::string body;
    for (const auto& c : cases)
        body += field(std::string(c.parameter) + "_" + std::to_string(&c - cases), c.parameter);
    const auto page = openWith(body);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parameter) + " " + c.typed);
        const auto w = wrapper(*page, std::string(c.parameter) + "_" + std::to_string(&c - cases));
        w->TextBox()->setText(c.typed);
        com::Variant typed(std::string(c.typed));
        // The test raises the validation event itself, with the wrapper, the parameter and the
        // typed text, and then looks at what the page put back into the box. "a1-b2" loses its
        // dash and becomes upper case, "ab{c" becomes "ABC" in the descriptor, while the long tag
        // keeps it untouched.
        page->Visualization->ValidateSingleData.raise(w, c.parameter, typed);
        EXPECT_EQ(w->TextBox()->text(), c.stored);
    }
}

// A bound text field takes what its variable holds (packed ASCII: four characters in three
// bytes); a longer text would reach the device cut. A number field has no such limit.
TEST_F(UserInterfaceExchangeTest, ABoundTextFieldTakesNoMoreCharactersThanItsVariableHolds) {
    const auto page = openWith(field("Tag", "TAG") + field("Descriptor", "DESCRIPTOR") + field("LongTag", "LONG_TAG") +
                               field("Damping", "DAMP_VALUE"));
    ASSERT_TRUE(page);
    // The tag's 8 characters fit in 6 bytes and the descriptor's 16 in 12. The long tag takes 32.
    // A limit of 0 on the damping field stands for no limit, so a number can be typed at any
    // length.
    for (const auto& [name, characters] : std::vector<std::pair<std::string, int32_t>>{
             {"Tag", 8}, {"Descriptor", 16}, {"LongTag", 32}, {"Damping", 0}}) {
        SCOPED_TRACE(name);
        const auto box = wrapper(*page, name)->TextBox();
        EXPECT_EQ(box->maxLength(), characters);
    }
    const auto tag = wrapper(*page, "Tag")->TextBox();
    tag->setText("");
    // Typing sixteen characters through simulated input shows the limit at work: the first eight
    // are kept and the rest never get into the box.
    ASSERT_TRUE(ui::UserInput::type(*tag, "ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(tag->text(), "ABCDEFGH");
}

TEST_F(UserInterfaceExchangeTest, ReadShowsTheDeviceValuesAndEndsIdle) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    // The box is emptied first, so the tag seen at the end can only have come from the read and
    // not from the values shown when the page opened.
    wrapper(*page, "Tag")->TextBox()->setText("");
    press(*page, ui::ButtonControl::Button::Read);
    // The page is busy as soon as the button is pressed, before any answer has come. It turns idle
    // only when time has passed and the access has ended, and T1915 is then the last line.
    EXPECT_TRUE(page->busy());
    settle();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(wrapper(*page, "Tag")->TextBox()->text(), "SIM-7");
    EXPECT_EQ(paneLines(*page).back(), "T1915");
}

TEST_F(UserInterfaceExchangeTest, NothingToReadOrWriteLeavesThePageIdle) {
    // The only field belongs to an unknown parameter, so there is nothing to ask the device for.
    // Each press must end in its own message, T1914 for reading and T1913 for writing, without
    // leaving the page busy for an access that never started.
    const auto page = openWith(field("Unknown", "NO_SUCH_PARAMETER"));
    ASSERT_TRUE(page);
    press(*page, ui::ButtonControl::Button::Read);
    EXPECT_EQ(paneLines(*page).back(), "T1914");
    EXPECT_FALSE(page->busy());
    press(*page, ui::ButtonControl::Button::Write);
    EXPECT_EQ(paneLines(*page).back(), "T1913");
    EXPECT_FALSE(page->busy());
}

TEST_F(UserInterfaceExchangeTest, CyclicReadingWaitsASecondAfterEachRead) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->checkCyclical->enabled());
    ui::UserInput::click(*page->checkCyclical);
    // Stopping at 999 ms and adding one more pins the first read to exactly one second after the
    // tick. Up to then the page counts as idle; later, between two reads, it counts as busy.
    testenv::loop().sleep(999);
    EXPECT_FALSE(page->busy());
    testenv::loop().sleep(1);
    EXPECT_TRUE(page->busy());
    settle();
    // The read ended well: no end message, still busy, the timer armed again.
    EXPECT_TRUE(page->busy());
    EXPECT_TRUE(page->TimerCyclical->enabled());
    EXPECT_NE(paneLines(*page).back(), "T1915");
    // Unticked between two reads: the end at once.
    ui::UserInput::click(*page->checkCyclical);
    EXPECT_EQ(paneLines(*page).back(), "T1915");
    EXPECT_FALSE(page->busy());
}

TEST_F(UserInterfaceExchangeTest, AFailedAccessEndsCyclicReading) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    ui::UserInput::click(*page->checkCyclical);
    testenv::loop().sleep(1000);
    ASSERT_TRUE(page->busy());
    // The end of the access is reported by hand while the read is still running, with failure as
    // its result. This drives the page's own handling of the failure without needing a device that
    // misbehaves.
    page->OnAccessFinished(session.invokeId, false);
    EXPECT_EQ(page->checkCyclical->value(), 0);
    EXPECT_EQ(paneLines(*page).back(), "T1916");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1916");
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->TimerCyclical->enabled());
    // The real answer to the read is still on its way. Letting it arrive here means that it
    // reaches a page that exists, and not one being taken down with the test.
    settle();
}

// What a failed read did not bring is no value, at every cyclic read: the field of a command the
// device refused or left unanswered, and the fields of the commands that read never asked, show
// "-/-" where the earlier cycle's values stood; what the read brought before its failure stays.
TEST_F(UserInterfaceExchangeTest, ACyclicReadThatFailsShowsNoValueWhereItBroughtNone) {
    // Each row gives the fault for one command and the fields that must then be without a value. A
    // failure of command 3, the first one asked, also costs the fields of the commands after it,
    // while a failure of command 15, the last one, costs only the damping it brings.
    const struct {
        const char* what;
        frame::HartFault fault;
        std::vector<std::string> noValue;
    } cases[] = {
        {"the first command refused", frame::HartFault::responseCode(16, 3), {"Pv", "Message", "Damping"}},
        {"the first command never answered", frame::HartFault::noAnswer(3), {"Pv", "Message", "Damping"}},
        {"the last command refused", frame::HartFault::responseCode(16, 15), {"Damping"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulated device is the same in every round, so the fault added by the previous row
        // has to be cleared first. Otherwise the first cycle, which must succeed, would already
        // fail.
        session.device->clearFaults();
        const auto page = openWith(field("Pv", "PV") + field("Message", "MESSAGE") + field("Damping", "DAMP_VALUE"));
        ASSERT_TRUE(page);
        ui::UserInput::click(*page->checkCyclical);
        testenv::loop().sleep(1000);
        settle();
        // Proves that all three fields held a value before the fault. Without this a field that
        // never got one would pass the check for "-/-" below.
        for (const char* name : {"Pv", "Message", "Damping"})
            ASSERT_NE(wrapper(*page, name)->TextBox()->text(), "-/-") << name << " read in the first cycle";
        session.device->addFault(c.fault);
        // A full minute leaves time for the next cycle to start and for a command that gets no
        // answer to be given up.
        testenv::loop().sleep(60000);
        EXPECT_EQ(page->checkCyclical->value(), 0) << "the failed read ends cyclic reading";
        for (const char* name : {"Pv", "Message", "Damping"}) {
            const bool none = std::find(c.noValue.begin(), c.noValue.end(), name) != c.noValue.end();
            // Compares in both directions: a listed field must show the mark, and a field that is
            // not listed must not have lost its value.
            EXPECT_EQ(wrapper(*page, name)->TextBox()->text() == "-/-", none) << name;
        }
        session.frame->ClosePage(session.invokeId);
        settle();
    }
}

// A warning the device gives with every answer to the command that reads it stands while it does,
// across the cycles and the other commands' answers: told once as it appears, and once as gone
// when the command answers without it.
TEST_F(UserInterfaceExchangeTest, AWarningTheDeviceKeepsGivingStandsAcrossCyclicReads) {
    const auto page = openWith(field("Pv", "PV") + field("Message", "MESSAGE"));
    ASSERT_TRUE(page);
    // Command 3 now comes back with code 8 in every answer. The reads go on with it, unlike with
    // the code 16 of the failing reads above, so the cycle keeps running.
    session.device->addFault(frame::HartFault::responseCode(8, 3));
    const auto linesWith = [&](const std::string& mark) {
        const auto lines = paneLines(*page);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(mark) != std::string::npos; });
    };
    ui::UserInput::click(*page->checkCyclical);
    // Each round lasts two seconds: the one-second wait between reads and another second for the
    // read itself. Four rounds therefore repeat the warning several times.
    for (int cycle = 0; cycle < 4; ++cycle)
        testenv::loop().sleep(2000);
    // A copy, not a reference, because the list is expected to be empty later on and its old size
    // is still needed for the final comparison. There must be exactly one T1946 line for each
    // entry, however often the device repeated it.
    const auto standing = session.parameters()->LastStatusInformation();
    ASSERT_FALSE(standing.empty());
    EXPECT_EQ(linesWith("T1946"), static_cast<long>(standing.size())) << ::testing::PrintToString(paneLines(*page));
    EXPECT_EQ(linesWith("T1947"), 0) << ::testing::PrintToString(paneLines(*page));
    session.device->clearFaults();
    for (int cycle = 0; cycle < 2; ++cycle)
        testenv::loop().sleep(2000);
    EXPECT_TRUE(session.parameters()->LastStatusInformation().empty());
    EXPECT_EQ(linesWith("T1947"), static_cast<long>(standing.size())) << ::testing::PrintToString(paneLines(*page));
    ui::UserInput::click(*page->checkCyclical);
    settle();
}

TEST_F(UserInterfaceExchangeTest, TickingDuringAWriteOnlyTakesTheTickAway) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    // The write is still running when the box is clicked. The tick is taken back at once, but the
    // write must neither be ended nor reported as finished; its T1915 comes only after the device
    // has answered.
    press(*page, ui::ButtonControl::Button::Write);
    ASSERT_TRUE(page->busy());
    ui::UserInput::click(*page->checkCyclical);
    EXPECT_EQ(page->checkCyclical->value(), 0);
    EXPECT_TRUE(page->busy());
    EXPECT_NE(paneLines(*page).back(), "T1915");
    settle();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(paneLines(*page).back(), "T1915");
}

TEST_F(UserInterfaceExchangeTest, ACyclicReadThatCannotStartEndsTheCycle) {
    const auto page = openWith(field("Unknown", "NO_SUCH_PARAMETER"));
    ASSERT_TRUE(page);
    // The tick itself is accepted. Only when the second is over does the page find nothing to
    // read, and it then takes the tick away and stops the timer, so the same message is not
    // repeated every second.
    ui::UserInput::click(*page->checkCyclical);
    testenv::loop().sleep(1000);
    EXPECT_EQ(page->checkCyclical->value(), 0);
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->TimerCyclical->enabled());
    EXPECT_EQ(paneLines(*page).back(), "T1914");
}

TEST_F(UserInterfaceExchangeTest, ApplyStoresChangedFieldsAndTheOthersFollowTheDataSet) {
    // A code-table field shows the stored code's text: that is no change.
    const auto page = openWith(field("Tag1", "TAG") + field("Tag2", "TAG") + field("Unit", "PV_UNITS"));
    ASSERT_TRUE(page);
    page->buttonBar()->Apply.raise();
    // With nothing edited, Apply writes two lines, T1939 and then T1941, the last in the
    // information colour: an Apply without changes is not treated as an error.
    EXPECT_EQ(paneLines(*page).back(), "T1941");
    EXPECT_EQ(paneLines(*page).end()[-2], "T1939");
    EXPECT_EQ(page->txtMessages->runs().back().color, UserInterface::kInfoColor);

    const auto edited = wrapper(*page, "Tag1");
    edited->TextBox()->setText("NEWTAG");
    com::Variant typed(std::string("NEWTAG"));
    page->Visualization->ValidateSingleData.raise(edited, "TAG", typed);
    page->buttonBar()->Apply.raise();
    settle();
    EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("TAG").held()), "NEWTAG");
    EXPECT_NE(std::find(paneLines(*page).begin(), paneLines(*page).end(), "T1943"), paneLines(*page).end());
    // The other field of the parameter shows the data set's new value, without cyclic reading.
    EXPECT_EQ(wrapper(*page, "Tag2")->TextBox()->text(), "NEWTAG");
}

TEST_F(UserInterfaceExchangeTest, AButtonWithoutCommandsOnlySaysItWasPressed) {
    const auto page = openWith("<Button name=\"B1\" text=\"Go\">" + proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
    EXPECT_EQ(paneLines(*page).back(), "T1921 Go");
    EXPECT_FALSE(page->busy());
}

TEST_F(UserInterfaceExchangeTest, AButtonRunsItsDeviceFunctionsFromTheCommandsAsBuilt) {
    // Command 35 is one the device type knows; 250 is not. The second must be reported without
    // keeping the first from being sent.
    const auto page = openWith("<Button name=\"B1\" text=\"Set range\"><Commands number=\"35\">"
                               "<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"100\"/><CmdParam text=\"LOWER_RANGE_VALUE\" "
                               "value=\"0\"/></Commands><Commands number=\"250\" extension=\"0\"/>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
    const auto lines = paneLines(*page);
    // The last five lines are cut out by stepping back from the end, so this check has to come
    // first. They are the press, the command with its two parameters, and the unknown command in
    // red.
    ASSERT_GE(lines.size(), 5u);
    const std::vector<std::string> last(lines.end() - 5, lines.end());
    EXPECT_EQ(last[0], "T1921 Set range");
    EXPECT_TRUE(last[1].starts_with("\tT1917 35(0)/")) << last[1];
    EXPECT_EQ(last[2], "\t\tUPPER_RANGE_VALUE(T1918=\"100\")");
    EXPECT_EQ(last[3], "\t\tLOWER_RANGE_VALUE(T1918=\"0\")");
    EXPECT_EQ(last[4], "\tT2326 250(0)");
    EXPECT_EQ(page->txtMessages->runs().back().color, 255);
    // The refused command 250 does not stop the press: command 35 is on its way, so the page is
    // busy until its answer has come.
    EXPECT_TRUE(page->busy());
    settle();
    EXPECT_FALSE(page->busy());
}

// A value the button's command needs that neither the button nor a field gives: the command is
// not sent, the message names the button and the field it lacks, and the press ends failed
// although the button's other command succeeded.
TEST_F(UserInterfaceExchangeTest, AButtonLackingAFieldForItsCommandNamesTheFieldAndFails) {
    const auto page = openWith(field("URV", "UPPER_RANGE_VALUE") +
                               "<Button name=\"B1\" text=\"Set range\"><Commands number=\"35\">"
                               "<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"80\"/><CmdParam text=\"LOWER_RANGE_VALUE\" "
                               "value=\"0\"/></Commands><Commands number=\"48\"/>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
    settle();
    const auto lines = paneLines(*page);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "T1920 PV_RANGE_UNITS_CODE. The button \"Set range\" needs a field for PV_RANGE_UNITS_CODE on "
                        "the screen."),
              lines.end());
    EXPECT_EQ(lines.back(), "T1916");
    EXPECT_FALSE(page->busy());
    // The button offers 80 for the upper range while the device holds 100. Finding 100 afterwards
    // shows that the incomplete command was held back as a whole and not sent with the values that
    // were there.
    EXPECT_EQ(session.device->profile().upperRange, 100.0F) << "the range is as it was";
}

// A value typed for a button's command that its field cannot take as typed (a fraction for a whole
// number, a number beyond its bytes, a text that is no number) reaches the DTM as typed: the pane
// says in the judge's words which field and why, never that no value was given, and the command
// is not sent.
TEST_F(UserInterfaceExchangeTest, AButtonsTypedValueItsFieldCannotTakeIsRefusedInTheJudgesWords) {
    const struct {
        const char* name;
        int command;
        const char* typed;
        std::string why;
    } cases[] = {
        {"FINAL_ASSY_NUMBER", 19, "2.5", "The value 2.5 is not a whole number."},
        {"FINAL_ASSY_NUMBER", 19, "16777216", "The value 16777216 does not fit its field of 3 bytes (0 to 16777215)."},
        {"FINAL_ASSY_NUMBER", 19, "12a", "The value \"12a\" is a text; its field holds a number."},
        {"DATE", 18, "5", "The value \"5\" is a text; its field holds a date."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string command = std::to_string(c.command);
        // Command 18 writes tag, descriptor and date together. The fields for the first two are on
        // the screen so that the date is the one thing wrong with it; otherwise the command could
        // be refused for a missing value instead.
        const auto page = openWith(field("F1", c.name) + field("T1", "TAG") + field("D1", "DESCRIPTOR") +
                                   "<Button name=\"W\" text=\"Write\"><Commands number=\"" + command + "\"/>" +
                                   proportions(0, 600, 1200, 400) + "</Button>");
        ASSERT_TRUE(page);
        settle();
        const auto held = session.device->profile();
        // The channel's record already contains the traffic of opening and of earlier rounds. Only
        // entries from this position on belong to the press under test.
        const size_t before = session.channel->record().size();
        wrapper(*page, "F1")->TextBox()->setText(c.typed);
        ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "W")->CommandButton()));
        settle();
        const auto lines = paneLines(*page);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "T1991 command " + command + ": " + c.name + ": " + c.why),
                  lines.end())
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.starts_with("T1900"); }))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), "T1916");
        const auto& record = session.channel->record();
        for (size_t i = before; i < record.size(); ++i)
            EXPECT_EQ(record[i].text.find("commandNumber=\"" + command + "\""), std::string::npos) << "the write was sent";
        EXPECT_EQ(session.device->profile().finalAssemblyNumber, held.finalAssemblyNumber);
        EXPECT_EQ(session.device->profile().date, held.date);
        session.frame->ClosePage(session.invokeId);
        settle();
    }
}

// A value its field cannot carry as written, from a field's Write or a button's own value, is
// sent in no command: the pane names the variable and why, the access ends failed and the
// device keeps its value.
TEST_F(UserInterfaceExchangeTest, AValueItsFieldCannotCarryIsNotSentAndThePaneSaysWhichAndWhy) {
    // Forty characters against the 32 the long tag holds. The packed text below has 33, just one
    // over its limit, and the third case is short enough but has a letter that ISO Latin-1 does
    // not contain.
    const std::string longText(40, 'L');
    const struct {
        const char* what;
        const char* name;
        int command;
        std::string text;
        std::string why;
    } cases[] = {
        {"ASCII longer than its field", "LONG_TAG", 22, longText,
         "LONG_TAG: The text \"" + longText + "\" has 40 characters; its field holds 32."},
        {"packed ASCII longer than its field", "MESSAGE", 17, std::string(33, 'M'),
         "MESSAGE: The text \"" + std::string(33, 'M') + "\" has 33 characters; its field holds 32."},
        {"a character without a code", "LONG_TAG", 22, "\u03A9-SENSOR",
         "LONG_TAG: The character \"\u03A9\" has no code in the device's character set (ISO Latin-1)."},
    };
    // Each value takes two routes: typed into a field and sent with Write, or fixed in the
    // button's own command. Both must end in the same refusal with the same words.
    for (const bool button : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (button ? ", a button's value" : ", a field's Write"));
            const std::string body =
                button ? "<Button name=\"B1\" text=\"Set\"><Commands number=\"" + std::to_string(c.command) +
                             "\"><CmdParam text=\"" + c.name + "\" value=\"" + c.text + "\"/></Commands>" +
                             proportions(0, 600, 1200, 400) + "</Button>"
                       : field("F1", c.name);
            const auto page = openWith(body);
            ASSERT_TRUE(page);
            settle();
            const auto held = session.device->profile();
            const size_t before = session.channel->record().size();
            if (button) {
                ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
            } else {
                wrapper(*page, "F1")->TextBox()->setText(c.text);
                press(*page, ui::ButtonControl::Button::Write);
            }
            settle();
            EXPECT_FALSE(page->busy());
            const auto lines = paneLines(*page);
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "T1991 command " + std::to_string(c.command) + ": " + c.why),
                      lines.end());
            EXPECT_EQ(lines.back(), "T1916");
            const auto& record = session.channel->record();
            // Stricter than a search for one command number: after the press no request of the
            // transaction kind may appear at all, so not even a read before the write is sent.
            // Answers are passed over.
            for (size_t i = before; i < record.size(); ++i)
                EXPECT_FALSE(!record[i].isAnswer && record[i].kind == frame::ParentChannel::Request::Transaction)
                    << "a command was sent";
            EXPECT_EQ(session.device->profile().longTag, held.longTag);
            EXPECT_EQ(session.device->profile().message, held.message);
            session.frame->ClosePage(session.invokeId);
            settle();
        }
    }
}

// A field's Write whose command would carry values never read beside it (the device lacks their
// read, so the read before the write finds nothing) goes out in no command: the pane names each.
TEST_F(UserInterfaceExchangeTest, AWriteBesideValuesNeverReadIsNotSentAndThePaneNamesEach) {
    const auto page = openWith(field("F1", "UPPER_RANGE_VALUE"));
    ASSERT_TRUE(page);
    settle();
    // The device no longer knows command 15, so the read that comes before the write cannot supply
    // the units and the lower range that command 35 needs beside the typed upper range.
    session.device->profile().notImplemented = {15};
    {
        const auto list = session.parameters()->ParameterListManager();
        // While this scope lives, values put into the list are marked as having no origin. Each
        // value is written back unchanged, so only its origin differs: the list still holds a
        // number, but one that counts as never read. The block ends the scope before the page is
        // used, so later values get their usual origin.
        PandevDtm::ParameterListManager::OriginScope neverRead(*list, PandevDtm::ValueOrigin::None);
        for (const char* name : {"PV_RANGE_UNITS_CODE", "LOWER_RANGE_VALUE"})
            list->SetValueByName(name, list->GetValueByName(name), list->GetTypeByName(name));
    }
    const auto held = session.device->profile();
    const size_t before = session.channel->record().size();
    wrapper(*page, "F1")->TextBox()->setText("80");
    press(*page, ui::ButtonControl::Button::Write);
    settle();
    EXPECT_FALSE(page->busy());
    const std::string neverRead = ": The value was never read from the device nor entered: there is no value to write";
    const auto lines = paneLines(*page);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "T1991 command 35: PV_RANGE_UNITS_CODE" + neverRead + "; command 35: LOWER_RANGE_VALUE" +
                            neverRead + "."),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "T1916");
    const auto& record = session.channel->record();
    for (size_t i = before; i < record.size(); ++i) {
        // Other commands may be sent here, such as an attempt to read first, so only a request
        // carrying number 35 counts as the write.
        if (!record[i].isAnswer && record[i].kind == frame::ParentChannel::Request::Transaction) {
            EXPECT_EQ(record[i].text.find("commandNumber=\"35\""), std::string::npos) << "the write was sent";
        }
    }
    EXPECT_EQ(session.device->profile().upperRange, held.upperRange);
}

// A field that shows no value (its value never read) gives none, whether the screen's Write or a
// designed button asks for it: nothing is converted from the placeholder nor sent as a text, and
// what the write needs of it the DTM takes from the device.
TEST_F(UserInterfaceExchangeTest, AFieldShowingNoValueGivesNone) {
    {
        const auto list = session.parameters()->ParameterListManager();
        // The two values lose their origin before the page is opened, so their fields show the
        // "-/-" mark from the start. The scope has to end with this block; otherwise the values
        // read later would count as missing as well.
        PandevDtm::ParameterListManager::OriginScope neverRead(*list, PandevDtm::ValueOrigin::None);
        for (const char* name : {"LOWER_RANGE_VALUE", "TAG"})
            list->SetValueByName(name, list->GetValueByName(name), list->GetTypeByName(name));
    }
    const auto page = openWith(field("Urv", "UPPER_RANGE_VALUE") + field("Lrv", "LOWER_RANGE_VALUE") +
                               field("Tag", "TAG") + field("Desc", "DESCRIPTOR") +
                               "<Button name=\"W\" text=\"Write\"><Commands number=\"18\"/>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    settle();
    ASSERT_EQ(wrapper(*page, "Lrv")->TextBox()->text(), "-/-");
    ASSERT_EQ(wrapper(*page, "Tag")->TextBox()->text(), "-/-");
    const auto held = session.device->profile();
    // Looks for the T1928 line that reports a conversion. It is a lambda because it is asked twice
    // and has to read the pane anew each time.
    const auto converted = [&] {
        const auto lines = paneLines(*page);
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("T1928"); });
    };

    wrapper(*page, "Urv")->TextBox()->setText("80");
    press(*page, ui::ButtonControl::Button::Write);
    settle();
    EXPECT_FALSE(converted()) << ::testing::PrintToString(paneLines(*page));
    EXPECT_EQ(paneLines(*page).back(), "T1915");
    // The new upper range went out although the lower range beside it had no value on the screen.
    // That the lower range equals the value held before shows that it was filled in from the
    // device and not from the mark.
    EXPECT_EQ(session.device->profile().upperRange, 80.0f);
    EXPECT_EQ(session.device->profile().lowerRange, held.lowerRange);
    EXPECT_EQ(session.device->profile().tag, held.tag) << "no placeholder went out as the tag";

    // Now the button's command 18, which carries the tag and date beside the descriptor. The tag
    // field shows the mark and the date has no field, yet the descriptor is written and the tag
    // stays as it was.
    wrapper(*page, "Desc")->TextBox()->setText("NEWDESC");
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "W")->CommandButton()));
    settle();
    EXPECT_FALSE(converted()) << ::testing::PrintToString(paneLines(*page));
    EXPECT_EQ(session.device->profile().descriptor, "NEWDESC");
    EXPECT_EQ(session.device->profile().tag, held.tag) << "no placeholder went out as the tag";
}

// A status the device reports with its answer to a write appears in the pane, and is never told
// gone before it appeared: the pane finds the core's entry of it whatever length the locale
// gives the entry's time stamp.
TEST_F(UserInterfaceExchangeTest, AStatusAWriteBroughtAppearsAndIsNotToldGoneBeforeIt) {
    const auto page = openWith(field("F1", "MESSAGE") + "<Button name=\"W\" text=\"Write\"><Commands number=\"17\"/>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    settle();
    // The framework's status texts are there in English only.
    session.kernel()->ResourceServer()->SetLanguageId(1033);
    // Dates as a user's locale may write them, which make the core's time stamp of a status
    // longer: "01/01/2024/12:00:03 AM".
    os::Locale::current().setShortDateFormat("MM/dd/yyyy");
    // The status is tied to command 17, the one the button sends, so it cannot turn up with the
    // reads made while the page opened.
    session.device->addFault(frame::HartFault::deviceStatus(0x40, 17));
    wrapper(*page, "F1")->TextBox()->setText("NEWMSG");
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "W")->CommandButton()));
    settle();
    const auto lines = paneLines(*page);
    // Finds the entry that announces the status by its "(+)" and the closing T1946. A line ending
    // in T1947 would report it as gone, which must not happen while the press has only just
    // brought it.
    const auto appeared = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("(+)") != std::string::npos && line.ends_with(" T1946");
    });
    EXPECT_NE(appeared, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.ends_with(" T1947"); }))
        << ::testing::PrintToString(lines);
}

TEST_F(UserInterfaceExchangeTest, AValueWithACommaAndAQuoteReachesItsParameterWhole) {
    // The value contains both characters the tag uses for its own structure, the comma between
    // parts and the quote before a command. Split back from the tag it would fall apart into \"a\"
    // and \"b\".
    const auto page = openWith("<Button name=\"B1\" text=\"Name\"><Commands number=\"35\">"
                               "<CmdParam text=\"LONG_TAG\" value=\"a,&quot;b\"/></Commands>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
    // The line shows the value whole, which means that the press works from the commands as they
    // were built and not from the text of the tag.
    EXPECT_EQ(paneLines(*page).back(), "\t\tLONG_TAG(T1918=\"a,\"b\")");
    // The Tag keeps its text as built.
    EXPECT_EQ(wrapper(*page, "B1")->CommandButton()->tag(), "\"35,0,LONG_TAG,a,\"b");
    settle();
}

TEST_F(UserInterfaceExchangeTest, WriteSendsEveryWritableFilledFieldAndPutReachesEveryBoundField) {
    const auto page = openWith(field("Tag1", "TAG") + field("Tag2", "TAG") + field("Revision", "UNIV_CMD_REV") +
                               field("Descriptor", "DESCRIPTOR"));
    ASSERT_TRUE(page);
    // The descriptor must show something before the write, as an empty field is left out and its
    // absence from the request would then prove nothing.
    ASSERT_NE(wrapper(*page, "Descriptor")->TextBox()->text(), "");
    wrapper(*page, "Tag1")->TextBox()->setText("WRITTEN");
    wrapper(*page, "Tag2")->TextBox()->setText("");
    press(*page, ui::ButtonControl::Button::Write);
    EXPECT_TRUE(page->busy());
    // The unchanged descriptor too; not the empty field, not the read-only revision.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> sent;
    ZEBPDParameterAccess::CXMLLoad loader;
    // The request is taken from the trace and parsed again, so the test sees the document the DTM
    // was given. TAG appears once although two fields are bound to it, because the second one was
    // emptied.
    ASSERT_TRUE(loader.LoadXML(lastRequest("WriteParameter"), sent)) << loader.errorString();
    std::vector<std::string> names;
    for (long i = 1; i <= sent->Parameter()->Count(); ++i)
        names.push_back(sent->Parameter()->Item(i)->DtmVariable()->name());
    // Sorted, so the test does not fix the order in which the fields enter the request.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DESCRIPTOR", "TAG"}));
    settle();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(session.device->profile().tag, "WRITTEN");
    // A read brings the device's value into both fields of the parameter.
    press(*page, ui::ButtonControl::Button::Read);
    settle();
    EXPECT_EQ(wrapper(*page, "Tag1")->TextBox()->text(), "WRITTEN");
    EXPECT_EQ(wrapper(*page, "Tag2")->TextBox()->text(), "WRITTEN");
}

TEST_F(UserInterfaceExchangeTest, AfterReleaseTheCallbacksAnswerNothing) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    // The open page is asked for a parameter that has no field on the screen. It answers with an
    // empty text and names the parameter in the pane, which shows that Get is working before the
    // page is closed.
    EXPECT_EQ(page->Get("<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\" "
                        "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter fdt:name=\"PV\" fdt:id=\"PV\"/>"
                        "</Information>"),
              "");
    EXPECT_EQ(paneLines(*page).back(), "T1920 PV");
    ASSERT_TRUE(session.frame->ClosePage(session.invokeId));
    // The closed page is still held by the local pointer, so the calls reach a living object. They
    // must come back with false and with an empty text.
    EXPECT_FALSE(page->Put("<Access/>", "F1"));
    EXPECT_EQ(page->Get("<Information/>"), "");
}

TEST_F(UserInterfaceExchangeTest, RequestsTheCoreRefusesSayWhichAndLeaveThePageIdle) {
    const auto page = openWith(field("Tag", "TAG") + "<Button name=\"B1\" text=\"Set range\"><Commands number=\"35\">"
                               "<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"100\"/></Commands>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    // Without the communication the core refuses every request.
    ASSERT_TRUE(session.kernel()->PrepareToReleaseCommunication());
    ASSERT_TRUE(session.kernel()->ReleaseCommunication());
    struct Case {
        const char* request;
        std::function<void()> send;
        const char* line;
    };
    // The calls are kept as functions so that each one is sent inside the loop and its line is
    // read directly afterwards. Each kind of request has a message of its own, and the page must
    // be idle again before the next is tried.
    const Case cases[] = {
        {"Read", [&] { press(*page, ui::ButtonControl::Button::Read); }, "T1911: FunctionCall"},
        {"Write", [&] { press(*page, ui::ButtonControl::Button::Write); }, "T1912"},
        {"device function", [&] { ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()); }, "T1919"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        c.send();
        EXPECT_EQ(paneLines(*page).back(), c.line);
        EXPECT_EQ(page->txtMessages->runs().back().color, UserInterface::kErrorColor);
        EXPECT_FALSE(page->busy());
    }
}

TEST_F(UserInterfaceExchangeTest, AReadAsksForAParameterOnceForEachOfItsFields) {
    // The value PV is shown twice, by a text box and by a slider, so the request lists it twice
    // and the tag once. The names are sorted for the comparison; a plain read asks for no device
    // function.
    const auto page = openWith(field("Tag", "TAG") + field("Value", "PV") +
                               "<Slider name=\"S1\" text=\"PV\" variable=\"PV\" min=\"0\" max=\"100\">" +
                               proportions(0, 2000, 2000, 400) + "</Slider>");
    ASSERT_TRUE(page);
    press(*page, ui::ButtonControl::Button::Read);
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> request;
    ZEBPDAccessInformation::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(lastRequest("ReadParameter"), request)) << loader.errorString();
    std::vector<std::string> names;
    for (long i = 1; i <= request->Parameter()->Count(); ++i)
        names.push_back(request->Parameter()->Item(i)->name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PV", "PV", "TAG"}));
    EXPECT_EQ(request->DevFunction()->Count(), 0);
    settle();
}

// A slider opens at the value the data set holds. A value it cannot show (a fraction, one beyond
// its range) leaves it holding none: a button's command that needs the value is not sent, and
// the device and the data set keep it. A position the user chose is sent.
TEST_F(UserInterfaceExchangeTest, ASliderOpensAtTheStoredValueAndNoCommandCarriesAPositionOfItsOwn) {
    const std::string body = "<Slider name=\"S1\" text=\"Damping\" variable=\"DAMP_VALUE\" min=\"0\" max=\"32\">" +
                             proportions(0, 2000, 2000, 400) +
                             "</Slider><Button name=\"B1\" text=\"Write damping\"><Commands number=\"34\"/>" +
                             proportions(0, 600, 1200, 400) + "</Button>";
    const struct {
        const char* what;
        float damping;
        std::optional<int32_t> chosen;
        int32_t position;
        bool holds;
        float written;
    } cases[] = {
        {"a value on the slider", 7, std::nullopt, 7, true, 7},
        {"a fraction", 7.5F, std::nullopt, 0, false, 7.5F},
        {"beyond its maximum", 40, std::nullopt, 0, false, 40},
        {"beyond its maximum, then a position the user chose", 40, 12, 12, true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session.device->profile().damping = c.damping;
        // The device and the data set are given the same value, because both are checked at the
        // end. Changing the data set can bring back the uploaded device's type, so the screen
        // file's type is named again before the page opens.
        hold("DAMP_VALUE", c.damping);
        nameTheDeviceType();
        const auto page = openWith(body);
        ASSERT_TRUE(page);
        const auto slider = wrapper(*page, "S1");
        if (c.chosen) {
            ASSERT_TRUE(ui::UserInput::scroll(*slider->Slider(), *c.chosen));
        }
        EXPECT_EQ(slider->Slider()->value(), c.position);
        EXPECT_EQ(slider->SliderHoldsValue(), c.holds);
        ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
        settle();
        const auto lines = paneLines(*page);
        // The message for the missing value has to appear exactly when the slider holds none. The
        // comparison with the negated flag covers both directions in one line.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "T1920 DAMP_VALUE") != lines.end(), !c.holds)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(session.device->profile().damping, c.written);
        // All the damping values used here are exact in float as well as in double, so the two can
        // be compared without a tolerance.
        EXPECT_EQ(com::CDbl(session.parameters()->GetParameterValue("DAMP_VALUE").held()), c.written);
        EXPECT_FALSE(page->busy());
        ASSERT_TRUE(session.frame->ClosePage(session.invokeId));
    }
}

// Code boxes show a code's table text; a Write of another field sends the codes the device holds,
// not the first entry with the text shown (a text several codes share) nor a refusal of the code
// a table lacks, which shows as itself.
TEST_F(UserInterfaceExchangeTest, ACodeBoxWritesTheCodeTheDeviceHoldsWhateverTextItShows) {
    const struct {
        const char* what;
        uint8_t units;
        uint8_t transferFunction;
        const char* unitText;
    } cases[] = {
        {"texts other codes share first", 150, 211, "%"},
        {"codes the tables lack, shown as the codes", 200, 7, "200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session.device->profile().rangeUnits = c.units;
        session.device->profile().transferFunction = c.transferFunction;
        hold("PV_RANGE_UNITS_CODE", c.units);
        hold("XFER_FNCT_CODE", c.transferFunction);
        nameTheDeviceType();
        const auto page = openWith(field("Unit", "PV_RANGE_UNITS_CODE") + field("Upper", "UPPER_RANGE_VALUE") +
                                   field("Transfer", "XFER_FNCT_CODE"));
        ASSERT_TRUE(page);
        EXPECT_EQ(wrapper(*page, "Unit")->TextBox()->text(), c.unitText);
        // Only the upper range is edited. The two code boxes are untouched, yet their values go
        // out with the same command, so a wrong code would be written without the user having
        // chosen it.
        wrapper(*page, "Upper")->TextBox()->setText("90");
        press(*page, ui::ButtonControl::Button::Write);
        settle();
        // Proves that the write took place. Without it the unchanged codes checked next would also
        // be found if nothing had been sent.
        EXPECT_EQ(session.device->profile().upperRange, 90.0F)
            << "the write went out: " << ::testing::PrintToString(paneLines(*page));
        EXPECT_EQ(session.device->profile().rangeUnits, c.units);
        EXPECT_EQ(session.device->profile().transferFunction, c.transferFunction);
        EXPECT_EQ(com::CLng(session.parameters()->GetParameterValue("PV_RANGE_UNITS_CODE").held()), c.units);
        EXPECT_EQ(com::CLng(session.parameters()->GetParameterValue("XFER_FNCT_CODE").held()), c.transferFunction);
        ASSERT_TRUE(session.frame->ClosePage(session.invokeId));
        // Puts the device's range back, so that in the next round a value of 90 can again only
        // come from that round's own write.
        session.device->profile().upperRange = 100;
    }
}

TEST_F(UserInterfaceExchangeTest, AButtonSendsOneDevFunctionWithAVariablePerPair) {
    const auto page = openWith("<Button name=\"B1\" text=\"Set range\"><Commands number=\"35\">"
                               "<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"100\"/>"
                               "<CmdParam text=\"LOWER_RANGE_VALUE\" value=\"0\"/></Commands>"
                               "<Commands number=\"250\" extension=\"0\"/>" +
                               proportions(0, 600, 1200, 400) + "</Button>");
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::UserInput::click(*wrapper(*page, "B1")->CommandButton()));
    std::shared_ptr<ZEBPDFunctionAccess::CXML_Values> sent;
    ZEBPDFunctionAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(lastRequest("ExecuteFunction"), sent)) << loader.errorString();
    EXPECT_EQ(sent->nodeId(), "");
    // Two commands are on the button but one function is sent, since 250 is not known to the
    // device type. Its two pairs become two variables of that function, in the order of the file.
    ASSERT_EQ(sent->DevFunction()->Count(), 1);
    const auto function = sent->DevFunction()->Item(1);
    EXPECT_EQ(function->nodeId(), "");
    EXPECT_EQ(function->EnumeratorEntry()->name(), "35");
    EXPECT_EQ(function->EnumeratorEntry()->index(), 0);
    // The last five lines are the press, the command, its two parameters and the unknown command.
    // The fourth from the end is therefore the command's line, and the text after its slash is the
    // comment sent with the function.
    EXPECT_TRUE(paneLines(*page).at(paneLines(*page).size() - 4).ends_with("/" + function->comment()));
    std::vector<std::string> variables;
    for (long i = 1; i <= function->DtmVariable()->Count(); ++i) {
        const auto variable = function->DtmVariable()->Item(i);
        variables.push_back(variable->name() + "=" + com::CStr(PandevDtm::GetVariableValue(variable)));
    }
    EXPECT_EQ(variables, (std::vector<std::string>{"UPPER_RANGE_VALUE=100", "LOWER_RANGE_VALUE=0"}));
    EXPECT_TRUE(page->busy());
    const auto& calls = page->buttonBar()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Busy(True)"), calls.end()) << ::testing::PrintToString(calls);
    settle();
}

TEST_F(UserInterfaceExchangeTest, PutShowsAValueInEveryFieldAndAFailedAccessInRed) {
    const auto page = openWith(field("Tag1", "TAG") + field("Tag2", "TAG") + field("Descriptor", "DESCRIPTOR"));
    ASSERT_TRUE(page);
    const std::string kept = wrapper(*page, "Descriptor")->TextBox()->text();
    auto document = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    // The first entry carries only an error and no variable, the second a value. Placed in this
    // order they show that a failed entry does not keep the ones after it from being shown.
    auto failed = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setDescription("No answer");
    failed->CommunicationError(error);
    document->Parameter()->Add(failed);
    auto value = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
    const auto variable = PandevDtm::CreateVariable("TAG", fdt::fdt_packedAscii);
    PandevDtm::SetVariableValue(variable, com::Variant(std::string("PUT-1")));
    value->DtmVariable(variable);
    document->Parameter()->Add(value);
    std::string text;
    ZEBPDParameterAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.GenerateXML(text, document)) << loader.errorString();

    // The answer is true although one entry reports a failure: the document itself could be read
    // and handled. Further down an unfinished document gives false and a line with the reason.
    EXPECT_TRUE(page->Put(text, session.invokeId));
    EXPECT_EQ(wrapper(*page, "Tag1")->TextBox()->text(), "PUT-1");
    EXPECT_EQ(wrapper(*page, "Tag2")->TextBox()->text(), "PUT-1");
    EXPECT_EQ(wrapper(*page, "Descriptor")->TextBox()->text(), kept);
    const auto lines = paneLines(*page);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "T1904: No answer"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(page->Put("<Access", session.invokeId));
    EXPECT_TRUE(paneLines(*page).back().starts_with("T1924: ")) << paneLines(*page).back();
}

TEST_F(UserInterfaceExchangeTest, GetAnswersFromTheFirstFieldOfAParameter) {
    const auto page = openWith(field("Tag1", "TAG") + field("Tag2", "TAG"));
    ASSERT_TRUE(page);
    // The two fields of one parameter are given different texts, so the answer tells which of them
    // was asked. It is the first one in the order of the screen.
    wrapper(*page, "Tag1")->TextBox()->setText("FIRST");
    wrapper(*page, "Tag2")->TextBox()->setText("SECOND");
    const std::string answer = page->Get("<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\" "
                                         "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter fdt:name=\"TAG\" "
                                         "fdt:id=\"TAG\" fdt:dataType=\"packedAscii\"/></Information>");
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> document;
    ZEBPDParameterAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(answer, document)) << loader.errorString() << answer;
    // One entry is expected although two fields would match: the parameter was asked for once and
    // is answered once.
    ASSERT_EQ(document->Parameter()->Count(), 1);
    const auto variable = document->Parameter()->Item(1)->DtmVariable();
    EXPECT_EQ(variable->name(), "TAG");
    EXPECT_EQ(com::CStr(PandevDtm::GetVariableValue(variable)), "FIRST");
}

TEST_F(UserInterfaceExchangeTest, ApplyThatTheDataSetRefusesSaysSoInRed) {
    const auto page = openWith(field("Tag", "TAG"));
    ASSERT_TRUE(page);
    // The data set holds the parameter under another data type than the page sends.
    session.parameters()->ParameterListManager()->SetValueByName("TAG", com::Variant(std::string("OTHER")),
                                                                 fdt::fdt_ascii);
    // The page opened while the tag still had its former type, so its edited value no longer
    // matches the entry in the data set. The refusal must be shown in the error colour and leave
    // "OTHER" in place, with no part of the new text stored.
    const auto edited = wrapper(*page, "Tag");
    edited->TextBox()->setText("NEWTAG");
    com::Variant typed(std::string("NEWTAG"));
    page->Visualization->ValidateSingleData.raise(edited, "TAG", typed);
    page->buttonBar()->Apply.raise();
    EXPECT_EQ(paneLines(*page).back(), "T1940");
    EXPECT_EQ(page->txtMessages->runs().back().color, UserInterface::kErrorColor);
    EXPECT_EQ(com::CStr(session.parameters()->GetParameterValue("TAG").held()), "OTHER");
}

} // namespace
} // namespace PandevControls::testing
