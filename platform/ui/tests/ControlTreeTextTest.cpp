#include "ui/ControlTreeText.h"

#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Menu.h"
#include "ui/OptionButton.h"
#include "ui/Picture.h"
#include "ui/PictureBox.h"
#include "ui/RichTextBox.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Error.h"

#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

// A page as a page class writes one: its own type name, controls built once it is held.
class FixturePage : public UserControl {
public:
    std::string typeName() const override { return "FixturePage"; }

    static std::shared_ptr<FixturePage> create() {
        auto page = std::make_shared<FixturePage>();
        page->build();
        return page;
    }

    std::shared_ptr<TextBox> txtTag;
    std::shared_ptr<CheckBox> chkCyclic;

private:
    void build() {
        Move(0, 0, 9000, 6000);
        auto frame = add<Frame>("fraGeneral");
        frame->setCaption("General");
        add<Label>("lblTag", frame)->setCaption("Tag:");
        txtTag = add<TextBox>("txtTag", frame);
        txtTag->setText("PT-100");
        txtTag->setToolTipText("The \"short\" tag");
        auto bytes = add<Frame>("fraBytes", frame);
        bytes->setCaption("Bytes");
        for (int16_t i = 0; i < 2; ++i)
            add<TextBox>("txtByte", bytes, i)->setText(std::to_string(i));
        chkCyclic = add<CheckBox>("chkCyclic");
        chkCyclic->setCaption("Cyclic");
        auto grayed = add<CheckBox>("chkGrayed");
        grayed->setValue(CheckBox::kGrayed);
        add<OptionButton>("optOn")->setValue(true);
        add<OptionButton>("optOff");
        auto read = add<CommandButton>("cmdRead");
        read->setCaption("&Read");
        read->setEnabled(false);
        auto logo = add<PictureBox>("picLogo");
        logo->setPicture(Picture::embedded("logo.bmp", 64, 32));
        logo->setBackColor(kColorWindowBackground);
        add<Image>("Image1")->setPicture(Picture::embedded("CheckedImage", 11, 11));
        add<Timer>("tmrCyclic")->setEnabled(false);
        auto popup = add<Menu>("mnuPopup");
        popup->setCaption("Popup");
        popup->setVisible(false);
        add<Menu>("mnuAdd", popup)->setCaption("Add");
        add<Menu>("mnuSeparator", popup)->setCaption("-");
        auto inner = add<UserControl>("ctlInner");
        auto note = inner->add<TextBox>("txtNote");
        note->setText("line 1\r\nline 2\tend");
        note->setLocked(true);
        auto marked = inner->add<TextBox>("txtMarked");
        marked->font()->setUnderline(true);
        marked->setForeColor(kColorHighlight);
        auto caption = inner->add<Label>("lblRight");
        caption->setAlignment(1);
        caption->setAutoSize(true);
        caption->setCaption("Right");
    }
};

TEST(ControlTreeTextTest, APageIsWrittenControlByControlInItsContainers) {
    auto page = FixturePage::create();
    UserInput::type(*page->txtTag, "!");
    UserInput::click(*page->chkCyclic);

    EXPECT_EQ(ControlTreeText(*page), R"(FixturePage 9000x6000
  Frame fraGeneral "General"
    Label lblTag "Tag:"
    TextBox txtTag "!PT-100" tip="The \"short\" tag"
    Frame fraBytes "Bytes"
      TextBox txtByte(0) "0"
      TextBox txtByte(1) "1"
  CheckBox chkCyclic [x] "Cyclic"
  CheckBox chkGrayed [-] ""
  OptionButton optOn (o) ""
  OptionButton optOff ( ) ""
  CommandButton cmdRead "&Read" disabled
  PictureBox picLogo back=&H80000005 picture=logo.bmp
  Image Image1 picture=CheckedImage
  Timer tmrCyclic disabled
  Menu mnuPopup "Popup" hidden
    Menu mnuAdd "Add"
    Menu mnuSeparator "-"
  UserControl ctlInner
    TextBox txtNote "line 1\r\nline 2\tend" locked
    TextBox txtMarked "" underlined fore=&H8000000D
    Label lblRight "Right" right autosize
)");
}

// A graphical button shows its picture; a standard one keeps it unshown. Two or more empty rows at
// a grid's end are written as their count, a single one as a row.
TEST(ControlTreeTextTest, GraphicalButtonsShowTheirPictureAndGridsCountTheirTrailingEmptyRows) {
    auto page = std::make_shared<UserControl>();
    auto next = page->add<CommandButton>("NextCommand");
    next->setPicture(Picture::embedded("TriangleUp", 19, 19));
    const auto standard = ControlTreeText(*page);
    EXPECT_EQ(standard.find("picture="), std::string::npos) << standard;
    next->setStyle(CommandButton::kStyleGraphical);
    EXPECT_NE(ControlTreeText(*page).find("CommandButton NextCommand \"\" picture=TriangleUp"), std::string::npos)
        << ControlTreeText(*page);
    EXPECT_EQ(testing::errorOf([&] { next->setStyle(2); }), 380);

    auto grid = page->add<FlexGrid>("grdBytes");
    grid->setCols(2);
    grid->setRows(500);
    grid->setTextMatrix(1, 0, "PV");
    auto text = ControlTreeText(*page);
    EXPECT_NE(text.find("| PV |  |\n    (498 empty rows)\n"), std::string::npos) << text;
    grid->setRows(3);
    text = ControlTreeText(*page);
    EXPECT_EQ(text.find("empty rows"), std::string::npos) << text;
}

// Each control is written under its real container, wherever Controls holds it; a tab dialog's
// controls under the tab that holds each, the shown tab marked; a grid's check pictures read as
// check boxes, and a rich text box writes one line a row, a coloured run marked with its colour.
TEST(ControlTreeTextTest, ControlsStandUnderTheirContainerAndTabAndTextsReadAsShown) {
    auto page = std::make_shared<UserControl>();
    auto tabs = page->add<TabDialog>("SSTab1");
    tabs->setTabs(2);
    tabs->setTabCaption(0, "Command");
    tabs->setTabCaption(1, "Parameters");
    auto frame = page->add<Frame>("fraLeft");
    page->add<TextBox>("txtCommand", tabs);
    tabs->setTab(1);
    auto grid = page->add<FlexGrid>("grdParameters", tabs);
    // Added after the frame's neighbours, shown inside the frame.
    page->add<Label>("lblLate", frame)->setCaption("late");
    grid->setRows(2);
    grid->setRow(1);
    grid->setCol(0);
    grid->setCellPicture(Picture::embedded("Checked", 11, 11));
    grid->setCol(1);
    grid->setCellPicture(Picture::embedded("Unchecked", 11, 11));
    auto pane = page->add<RichTextBox>("txtMessages");
    pane->setText("ok\r\n\r\nfailed: \"x\"\r\n");
    pane->setSelStart(6);
    pane->setSelLength(7);
    pane->setSelColor(255);

    EXPECT_EQ(ControlTreeText(*page), R"(UserControl 0x0
  SSTab SSTab1 "Parameters"
    Tab 0 "Command"
      TextBox txtCommand ""
    Tab 1 "Parameters" shown
      MSFlexGrid grdParameters
        |  |  |
        | [x] | [ ] |
  Frame fraLeft ""
    Label lblLate "late"
  RichTextBox txtMessages
    "ok"
    ""
    "failed:":&HFF " \"x\""
)");
}

// A backslash is escaped like a quote, so that a path reads back as it was; with geometry each
// line ends with the control's place and size; alignment and scroll bars show as states.
TEST(ControlTreeTextTest, EscapesBackslashesAndWritesGeometryOnRequest) {
    const auto owner = std::make_shared<UserControl>();
    UserControl& page = *owner;
    page.Move(0, 0, 3000, 2000);
    auto path = page.add<TextBox>("txtPath");
    path->setText("C:\\new");
    path->Move(120, 240, 1500, 300);
    path->setAlignment(1);
    path->setScrollBars(2);

    EXPECT_EQ(ControlTreeText(page), "UserControl 3000x2000\n  TextBox txtPath \"C:\\\\new\" right vscroll\n");
    EXPECT_EQ(ControlTreeText(page, {.geometry = true}),
              "UserControl 3000x2000\n  TextBox txtPath \"C:\\\\new\" right vscroll @120,240 1500x300\n");
    EXPECT_THROW(path->setAlignment(3), com::Error);
    EXPECT_THROW(path->setScrollBars(4), com::Error);
}

} // namespace
} // namespace ui
