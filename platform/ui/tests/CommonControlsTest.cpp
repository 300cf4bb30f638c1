// The grid, the date controls, the rich text box and the scroll bars on a page: created by
// ProgID, and written as the tree text shows them.
#include "ui/ControlTreeText.h"

#include "ui/DatePicker.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/MonthView.h"
#include "ui/Picture.h"
#include "ui/Registration.h"
#include "ui/RichTextBox.h"
#include "ui/Slider.h"
#include "ui/StatusBar.h"
#include "ui/UserInput.h"
#include "ui/UserControl.h"
#include "ui/VScrollBar.h"

#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// A page with one of each, in the states the pages put them in.
std::shared_ptr<UserControl> fixturePage() {
    auto page = std::make_shared<UserControl>();
    // The page's size becomes the first line of the tree text, "UserControl 8000x5000".
    page->Move(0, 0, 8000, 5000);
    auto frame = page->add<Frame>("FrDevVarwithStatus");
    frame->setCaption("Device Variable With Status");
    // The second argument is the container, so the grid is written one level under the frame
    // although the page adds it.
    auto grid = page->add<FlexGrid>("FlexGridDevVarDet", frame);
    grid->setRows(3);
    grid->setCols(3);
    grid->setTextMatrix(0, 0, "Name");
    grid->setTextMatrix(0, 1, "Value");
    grid->setTextMatrix(1, 0, "PV");
    grid->setTextMatrix(1, 1, "12.50");
    // The cell setters act on the current cell, which setRow and setCol choose one axis at a time.
    // The underline goes to row 1, column 1, so that "12.50" reads "12.50 (u)", and the picture
    // goes to column 2 of the same row.
    grid->setRow(1);
    grid->setCol(1);
    grid->setCellFontUnderline(true);
    grid->setCol(2);
    grid->setCellPicture(Picture::embedded("CheckedImage", 11, 11));
    // Text set by row and column leaves the current cell where it was. The column is still 2 when
    // setRow(2) follows, so the second underline falls on the empty cell at the end of the last
    // row and not on this text.
    grid->setTextMatrix(2, 0, "tab\there");
    grid->setRow(2);
    grid->setCellFontUnderline(true);
    grid->setToolTipText("Device Variable Code");

    auto date = page->add<DatePicker>("DTPRealDate");
    // Both pickers hold the same moment. This one keeps its starting format and shows the date,
    // while the other shows the time because of its custom format.
    date->setValue(com::Date::fromParts(2024, 2, 29, 13, 5, 9));
    auto time = page->add<DatePicker>("DTPRealTime");
    time->setValue(com::Date::fromParts(2024, 2, 29, 13, 5, 9));
    time->setFormat(DatePicker::kFormatCustom);
    time->setCustomFormat("HH:mm:ss");
    time->setEnabled(false);
    auto calendar = page->add<MonthView>("MonthView1");
    calendar->setValue(com::Date::fromParts(2024, 3, 1));
    calendar->setVisible(false);

    auto pane = page->add<RichTextBox>("txtMessages");
    pane->setText("03-01-2024/12:00:00 ok\r\n");
    // The first line is 22 characters and its line break 2, so 24 is the end of the text and
    // setSelText inserts there without replacing anything.
    pane->setSelStart(24);
    pane->setSelText("03-01-2024/12:00:01 \"failed\"\r\n");
    // The inserted line is 28 characters and its break 2, so a start of 24 and a length of 30
    // select exactly that line. The colour then marks the second line alone, and 255 is written as
    // &HFF.
    pane->setSelStart(24);
    pane->setSelLength(30);
    pane->setSelColor(255);
    pane->setWordWrap(false);
    pane->setLocked(true);
    // Left without text, to show that an empty box is written as "" on its own line and not as
    // rows beneath it.
    page->add<RichTextBox>("txtEmpty");

    auto horizontal = page->add<HScrollBar>("HScroll");
    // The tree line gives the bar's value but not its maximum; the vertical bar, left untouched,
    // reads 0.
    horizontal->setMax(100);
    horizontal->setValue(50);
    page->add<VScrollBar>("VScroll")->setVisible(false);
    return page;
}

TEST(CommonControlsTest, EachControlWritesWhatItShows) {
    const auto page = fixturePage();
    // In a raw string a backslash stands for itself, so tab\there and \"failed\" are the escapes
    // that the tree text writes, not a tab and bare quotes. A cell with neither text nor mark
    // leaves two spaces between its bars.
    EXPECT_EQ(ControlTreeText(*page), R"(UserControl 8000x5000
  Frame FrDevVarwithStatus "Device Variable With Status"
    MSFlexGrid FlexGridDevVarDet tip="Device Variable Code"
      | Name | Value |  |
      | PV | 12.50 (u) | picture=CheckedImage |
      | tab\there |  | (u) |
  DTPicker DTPRealDate "2/29/2024"
  DTPicker DTPRealTime "13:05:09" disabled
  MonthView MonthView1 2024-03-01 hidden
  RichTextBox txtMessages locked nowrap
    "03-01-2024/12:00:00 ok"
    "03-01-2024/12:00:01 \"failed\"":&HFF
  RichTextBox txtEmpty ""
  HScrollBar HScroll 50
  VScrollBar VScroll 0 hidden
)");
}

TEST(CommonControlsTest, EachIsCreatedByItsProgId) {
    // Each test that adds by ProgID registers the classes itself, so it can run alone. When the
    // tests share a process, the registration is repeated on the same registry and has to allow
    // that.
    registerClasses(com::ClassRegistry::instance());
    const struct {
        const char* progId;
        const char* typeName;
    } cases[] = {
        {"MSFlexGridLib.MSFlexGrid", "MSFlexGrid"},
        {"MSComCtl2.DTPicker", "DTPicker"},
        {"MSComCtl2.MonthView", "MonthView"},
        {"RichTextLib.RichTextBox", "RichTextBox"},
        {"VB.HScrollBar", "HScrollBar"},
        {"VB.VScrollBar", "VScrollBar"},
    };
    auto page = std::make_shared<UserControl>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        // All the controls go on one page, so the type name is put into the control's name to keep
        // the names different, as in "ctlDTPicker".
        const auto control = page->Controls().Add(c.progId, std::string("ctl") + c.typeName);
        EXPECT_EQ(control->typeName(), c.typeName);
        EXPECT_TRUE(control->hasMember("Visible") && control->hasMember("hWnd") && control->hasMember("SetFocus"));
    }
}

TEST(CommonControlsTest, AStatusBarShowsItsPanelsByPosition) {
    registerClasses(com::ClassRegistry::instance());
    auto page = std::make_shared<UserControl>();
    // Add hands back a general control, and the cast yields null if the ProgID made another class.
    // The assertion below ends the test before a null bar is used.
    const auto bar = std::dynamic_pointer_cast<StatusBar>(page->Controls().Add("MSComctlLib.StatusBar", "StatusBar1"));
    ASSERT_TRUE(bar) << "a control added by ProgID starts hidden";
    EXPECT_EQ(bar->align(), StatusBar::kAlignBottom);
    // Position 0 appends: the tree text below has "User Role" second and the picture panel last.
    // Reading them back counts from 1, so Item(1) is the panel added here.
    bar->Panels()->Add(0, "", "Message");
    bar->Panels()->Add(0, "", "User Role");
    bar->Panels()->Add()->setPicture(Picture::embedded("Logo", 71, 28));
    // By name, as a host writes Panels(1).Text and reads Panels(2).Width.
    const auto first = bar->Panels()->Item(1);
    first->invokePut("Text", "Saved \"a\"");
    first->invokePut("Width", 3000.0f);
    EXPECT_EQ(first->width(), 3000.0f);
    // The width set on the first panel must not reach the second, which keeps its default.
    EXPECT_EQ(com::CSng(bar->Panels()->Item(2)->invoke("Width")), StatusBarPanel::kDefaultWidth);
    // Quotes in a panel's text are escaped, and a panel with just a picture is written as its name
    // and size in square brackets. The page was never moved and so is 0x0, and the bar is hidden
    // because nothing made it visible.
    EXPECT_EQ(ControlTreeText(*page), "UserControl 0x0\n  StatusBar StatusBar1 hidden\n    | Saved \\\"a\\\" | User Role | [Logo 71x28] |\n");
    EXPECT_THROW(first->setWidth(-1), com::Error);
    EXPECT_THROW(bar->setAlign(5), com::Error);
}

TEST(SliderTest, ValueStaysInItsRangeAndAUsersMoveRaisesScrollThenChange) {
    registerClasses(com::ClassRegistry::instance());
    auto page = std::make_shared<UserControl>();
    page->Move(0, 0, 5000, 3000);
    auto slider = std::dynamic_pointer_cast<Slider>(page->Controls().Add("MSComctlLib.Slider", "S1"));
    ASSERT_TRUE(slider);
    // A control added by ProgID starts hidden, so the slider is shown before a user moves it.
    slider->setVisible(true);
    slider->setMax(100);
    std::vector<std::string> events;
    const auto scroll = slider->Scroll.connect([&] { events.push_back("Scroll " + std::to_string(slider->value())); });
    const auto change = slider->Change.connect([&] { events.push_back("Change " + std::to_string(slider->value())); });
    // 101 is past the maximum of 100: the setter raises an error instead of cutting the value
    // down, the value stays 0, and no event reaches the list checked at the end.
    EXPECT_NE(com::trap([&] { slider->setValue(101); }), std::nullopt);
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(40);
    UserInput::scroll(*slider, 70);
    // Setting 40 from code raises Change alone, while the user's move to 70 raises both events.
    // The Scroll handler already reads 70, so the value is stored before the first event.
    EXPECT_EQ(events, (std::vector<std::string>{"Change 40", "Scroll 70", "Change 70"}));
}

TEST(ZOrderTest, PlaceBehindPutsAControlDirectlyBehindAnother) {
    auto page = std::make_shared<UserControl>();
    auto back = page->add<Frame>("Back");
    auto value = page->add<Frame>("Value");
    auto comment = page->add<Frame>("Comment");
    auto label = page->add<Frame>("Label");
    // A higher zOrder is nearer the front. After this call the order from the front is Label,
    // Value, Comment, Back; putting Label directly behind Value then pushes Comment one place
    // further, which gives Value, Label, Comment, Back.
    comment->placeBehind(*value);
    label->placeBehind(*value);
    EXPECT_GT(value->zOrder(), label->zOrder());
    EXPECT_EQ(label->zOrder(), value->zOrder() - 1);
    EXPECT_EQ(comment->zOrder(), value->zOrder() - 2);
    EXPECT_LT(back->zOrder(), comment->zOrder());
}

// Front to back, as the z positions order them; every position is held once.
std::vector<std::string> stackOf(const UserControl& page) {
    // The sort works on a copy of the pointers, so the page's own collection keeps its order.
    std::vector<std::shared_ptr<Control>> controls(page.Controls().begin(), page.Controls().end());
    std::sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) { return a->zOrder() > b->zOrder(); });
    std::vector<std::string> names;
    for (size_t i = 0; i < controls.size(); ++i) {
        // Sorting brings equal positions together, so comparing with the neighbour before is
        // enough. A shared position adds "(same)" to the names, and a comparison with a list of
        // plain names then fails.
        if (i > 0 && controls[i]->zOrder() == controls[i - 1]->zOrder())
            names.push_back("(same)");
        names.push_back(controls[i]->name());
    }
    return names;
}

TEST(ZOrderTest, TheStackStaysInOrderThroughPlacesMovesAndRemovals) {
    auto page = std::make_shared<UserControl>();
    auto a = page->add<Frame>("A");
    auto b = page->add<Frame>("B");
    auto c = page->add<Frame>("C");
    // Inner stands in C but takes its place in the same stack as the page's other controls, as the
    // expected lists show.
    page->add<Frame>("Inner", c);
    auto d = page->add<Frame>("D");
    // New controls go to the front, so the stack is D, Inner, C, B, A before this call, and A
    // moves from the back to just behind D.
    a->placeBehind(*d);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"D", "A", "Inner", "C", "B"}));
    // ZOrder(0) brings a control to the front and ZOrder(1) sends it to the back; the controls
    // between keep their order.
    b->ZOrder(0);
    d->ZOrder(1);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"B", "A", "Inner", "C", "D"}));
    // Removed controls leave the stack: a place behind the backmost neither sees nor moves them.
    page->Controls().Remove("C");
    // The test gives up its own pointer to the removed frame. Inner, which stood in C, has left
    // the stack as well, so the next list names neither.
    c.reset();
    a->placeBehind(*d);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"B", "D", "A"}));
    auto e = page->add<Frame>("E");
    e->placeBehind(*a);
    // The stack is B, D, A, E here. B leaves the front for the place behind the backmost control,
    // which gives D, A, E, B.
    b->placeBehind(*e);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"D", "A", "E", "B"}));
    // Neighbours differ by exactly 1, so the moves and the removal leave no gap between these
    // positions.
    EXPECT_EQ(a->zOrder() - e->zOrder(), 1);
    EXPECT_EQ(e->zOrder() - b->zOrder(), 1);
    e->ZOrder(1);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"D", "A", "B", "E"}));
    b->ZOrder(1);
    EXPECT_EQ(stackOf(*page), (std::vector<std::string>{"D", "A", "E", "B"}));
}

TEST(UserControlShowTest, ShowIsRaisedWhenAHiddenUserControlIsMadeVisible) {
    auto page = std::make_shared<UserControl>();
    int shown = 0;
    const auto sink = page->Show.connect([&] { ++shown; });
    // A new page is already visible, so this changes nothing and raises no Show. The single event
    // counted at the end comes from hiding the page and showing it again.
    page->setVisible(true);
    EXPECT_EQ(shown, 0);
    page->setVisible(false);
    page->setVisible(true);
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace ui
