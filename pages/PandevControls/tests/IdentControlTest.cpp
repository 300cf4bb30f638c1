// The identification page on the data set of a simulated device: code texts, HART 7 fields,
// limits, the comment and its write-back, the read-only cases, the picture and its tool tip.
#include "PageSession.h"

#include "PandevControls/IdentControl/IdentControl.h"
#include "PandevTables/Server.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/Colors.h"
#include "ui/Picture.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

// From revision 7 on the expanded device type carries the manufacturer in its high byte: 0x1A05 is
// 0x1A (26) and type 5. Below revision 7 the high byte stays zero and 0x0005 is the type alone.
frame::SimulatedHartProfile deviceOfRevision(int revision) {
    frame::SimulatedHartProfile profile;
    profile.revision = revision;
    profile.manufacturerId = 26;
    profile.expandedDeviceType = revision >= 7 ? 0x1A05 : 0x0005;
    return profile;
}

class IdentControlTest : public PageTest {
protected:
    std::shared_ptr<IdentControl> open(PageSession& session) {
        return session.open<IdentControl>(IdentControl::kProgId);
    }
    // Looks the expected text up with a table server on the session's own resource server, so a
    // test compares the page with what the table holds and stays valid when a text is reworded.
    std::string tableText(int32_t table, int32_t code) {
        PandevTables::Server server;
        server.Initialize(maintenance.kernel()->ResourceServer());
        return server.GetText(table, code);
    }
    // Must stay above the session: members are initialised in the order of their declaration, and
    // the session is built with this pointer. The operator's session in a later test shares the
    // same table.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    // The third argument decides what the user may edit: with 3 the comment box is open, with 2,
    // as in the operator's test, it is locked.
    PageSession maintenance{testenv::folder().path() / "project", "Ann", 3, locks};
};

TEST_F(IdentControlTest, AHart5DeviceShowsDecimalIdsWithoutTheHart7Frame) {
    maintenance.connect(deviceOfRevision(5));
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    EXPECT_EQ(page->txtManufacturerId->text(), "26");
    EXPECT_EQ(page->txtDeviceType->text(), "5");
    EXPECT_EQ(page->txtManufacturer->text(), tableText(8, 26));
    // 5800 is the height without the HART 7 frame; the revision 7 test expects 7650 with it.
    EXPECT_EQ(page->height(), 5800);
    EXPECT_FALSE(page->fraHart7->visible());
    EXPECT_EQ(page->buttonBar()->height(), 945);
    EXPECT_TRUE(page->txtTag->locked());
    EXPECT_EQ(page->txtTag->backColor(), ui::kColorButtonFace);
    EXPECT_FALSE(page->txtComment->locked());
    EXPECT_TRUE(testenv::debugger().contains("IdentControl --> IDtmActiveXControl_Init --> Start"));
    EXPECT_TRUE(testenv::debugger().contains("IdentControl --> IDtmActiveXControl_Init --> End"));
}

TEST_F(IdentControlTest, AHart7DeviceShowsHexadecimalIdsAndItsFrame) {
    // The ids are set by hand before the page opens, because the page reads them while it fills.
    // 26 is 1A in hexadecimal, hence the 0x1A below.
    maintenance.connect(deviceOfRevision(7));
    maintenance.set("MFR_ID", 26);
    maintenance.set("MFR_DEVICE_TYP", 5);
    maintenance.set("MFR_ID_CODE", 26);
    const auto page = open(maintenance);
    ASSERT_TRUE(page) << maintenance.out.str();
    EXPECT_EQ(page->txtManufacturerId->text(), "0x1A");
    EXPECT_EQ(page->txtDeviceType->text(), "0x1A5");
    EXPECT_EQ(page->height(), 7650);
    EXPECT_TRUE(page->fraHart7->visible());
    EXPECT_EQ(page->txtTag->text(), "SIM-7");
}

TEST_F(IdentControlTest, ValuesAreShownWithTheirTextsAndFormats) {
    maintenance.connect(deviceOfRevision(7));
    maintenance.set("HARD_REV", 25);
    maintenance.set("LOWER_SENSOR_LIMIT", 12.3456);
    maintenance.set("UPPER_SENSOR_LIMIT", 4.5);
    maintenance.set("ZEB_COMMENT", "a\nb");
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    // 25 is 3 * 8 + 1: the upper five bits give the revision 3 shown as a number, the lower three
    // bits give code 1, shown as its text from table 10.
    EXPECT_EQ(page->txtHardwareRevision->text(), "3 - " + tableText(10, 1));
    // Limits are rounded to two decimals at most and get no trailing zeros: 12.3456 becomes 12.35,
    // while 4.5 does not become 4.50.
    EXPECT_EQ(page->txtLowerLimit->text(), "12.35");
    EXPECT_EQ(page->txtUpperLimit->text(), "4.5");
    // The fill turns a bare LF into CR LF for the text box. A change that arrives while the page
    // is open is not converted, as the next test shows.
    EXPECT_EQ(page->txtComment->text(), "a\r\nb");
    // A code field whose parameter names no table shows the value itself.
    const auto parameter = maintenance.parameters()->ParameterListManager()->GetParameterByName("WRITE_PROT_CODE");
    ASSERT_TRUE(parameter);
    parameter->tableCode(0);
    maintenance.set("WRITE_PROT_CODE", 251);
    // The fill is run again by hand, so that the field is formatted with the table code that has
    // just been cleared.
    page->FillIdentification();
    EXPECT_EQ(page->txtWriteProtectMode->text(), "251");
}

// A change of the data set reaches the page while it is open; the comment keeps its line ends.
TEST_F(IdentControlTest, ChangedValuesShowWhileThePageIsOpen) {
    maintenance.connect(deviceOfRevision(7));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    // Set after the opening and without another fill, so the new texts can only come from the page
    // following the data set.
    maintenance.set("TAG", "NEW-TAG");
    maintenance.set("ZEB_COMMENT", "x\ny");
    maintenance.set("HARD_REV", 25);
    EXPECT_EQ(page->txtTag->text(), "NEW-TAG");
    EXPECT_EQ(page->txtComment->text(), "x\ny");
    EXPECT_EQ(page->txtHardwareRevision->text(), "3 - " + tableText(10, 1));
}

// OK writes the comment as the box holds it into the data set, and asks for the close.
TEST_F(IdentControlTest, OkWritesTheCommentBackAndClosesThePage) {
    maintenance.connect(deviceOfRevision(7));
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    page->txtComment->setText("");
    ASSERT_TRUE(ui::UserInput::type(*page->txtComment, "line"));
    // Looked at before OK is clicked: the document of changed variables has to name the edited
    // comment while the edit is still pending.
    EXPECT_NE(page->CommentVariablesDocument().find("REQUIRED"), std::string::npos);
    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(ui::ButtonControl::Button::OK)));
    EXPECT_EQ(com::CStr(maintenance.parameters()->GetParameterValue("ZEB_COMMENT").held()), "line");
    // The value is checked before the loop runs, the closing only after it: OK writes at once,
    // while the page needs the pending events to be handled before the frame forgets it.
    testenv::loop().doEvents();
    EXPECT_EQ(maintenance.frame->Page(maintenance.invokeId), nullptr);

    // Saved with CR LF, the comment comes back with the same line ends.
    maintenance.set("ZEB_COMMENT", "a\r\nb");
    // Opens the page a second time on the stored CR LF. The fill must not add another CR to it, or
    // each save would lengthen the comment.
    const auto again = open(maintenance);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->txtComment->text(), "a\r\nb");
}

// An opening that fails part-way answers False, so the frame does not take a half-filled page
// for an open one.
TEST_F(IdentControlTest, AnOpeningThatFailsAnswersFalse) {
    // The page is made without a frame, and the empty weak pointer can never be locked, so Init
    // finds no DTM. The trace must then hold the error and no End line.
    const auto page = IdentControl::create();
    EXPECT_FALSE(page->Init("F9", "", std::weak_ptr<com::Object>()));
    EXPECT_TRUE(testenv::debugger().contains("IIdentControl --> IDtmActiveXControl_Error --> EndThe page was given no DTM"));
    EXPECT_FALSE(testenv::debugger().contains("IdentControl --> IDtmActiveXControl_Init --> End"));
}

TEST_F(IdentControlTest, AnOperatorCannotEditTheComment) {
    // A project folder of its own keeps this session apart from the fixture's, while the lock
    // table is shared by both.
    PageSession operatorSession{testenv::folder().path() / "project2", "Otto", 2, locks};
    operatorSession.connect(deviceOfRevision(7));
    const auto page = operatorSession.open<IdentControl>(IdentControl::kProgId);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->txtComment->locked());
    EXPECT_EQ(page->txtComment->backColor(), ui::kColorButtonFace);
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::Apply)->enabled());
}

TEST_F(IdentControlTest, ThePictureFallsBackToTheLogoAndNamesTheDeviceType) {
    maintenance.connect(deviceOfRevision(5));
    const fs::path media = install / "MediaFiles";
    // Read now, because the media folder is removed further down and the bytes are needed again
    // for the device's own picture.
    const std::string logo = os::readFile(media / "FDT_DTM_Logo.jpg");
    const auto page = open(maintenance);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Image1->picture());
    EXPECT_EQ(page->Image1->picture()->name(), "FDT_DTM_Logo.jpg");

    // The tool tip is checked only after the pointer has moved over the image. It joins
    // manufacturer, device type and version in the form 26_5_V1.
    ASSERT_TRUE(ui::UserInput::mouseMove(*page->Image1, 0, 0, 10, 10));
    const auto type = maintenance.parameters()->deviceType();
    ASSERT_TRUE(type && type->VersionInformation());
    EXPECT_EQ(page->Image1->toolTipText(), std::to_string(type->manufacturerId()) + "_" +
                                               std::to_string(type->deviceTypeId()) + "_V" +
                                               type->VersionInformation()->version());

    // The device's own picture wins; without it and without the logo the image stays empty.
    fs::remove(media);
    fs::create_directories(media);
    // The name is built from manufacturer 26 and device type 5 of the connected device. The
    // content is the logo's, so only the picture's name tells which file was taken.
    os::writeFile(media / "26_5.jpg", logo);
    page->ShowDevicePicture();
    ASSERT_TRUE(page->Image1->picture());
    EXPECT_EQ(page->Image1->picture()->name(), "26_5.jpg");
    fs::remove(media / "26_5.jpg");
    page->ShowDevicePicture();
    EXPECT_FALSE(page->Image1->picture());
}

} // namespace
} // namespace PandevControls::testing
