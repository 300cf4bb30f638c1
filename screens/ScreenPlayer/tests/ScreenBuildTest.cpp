// A designed screen built as a host builds it: controls by kind, defaults, tabs, pictures,
// layout and scrolling, removal, and what a released screen leaves.
#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Picture.h"
#include "ui/PictureBox.h"
#include "ui/Registration.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/VScrollBar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ScreenPlayer {
namespace {

using namespace std::string_literals;

// Copies from begin to end instead of going through a C string, so the zero bytes inside a png()
// string survive as data.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Builds just the beginning of a PNG: the signature, then the header chunk up to bit depth and
// colour type. No pixel data follows, so tests can build on the picture being recognised and on
// its bytes, not on any image content.
std::string png(int w, int h) {
    // PNG stores numbers with the most significant byte first, so 40 becomes 0, 0, 0, 40. The
    // braces make a string of exactly four characters, and the leading zeros do not cut it short.
    const auto be32 = [](int v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // 13 is the data length the PNG format fixes for the IHDR chunk; it comes before the chunk's
    // name.
    return "\x89PNG\r\n\x1a\n"s + be32(13) + "IHDR" + be32(w) + be32(h) + "\x08\x02"s;
}

// A screen of 5000 x 4000 twips and a host that writes down every event.
class ScreenTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the screen already exists here. The
    // classes are registered before a test adds its first control.
    ScreenTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        screen->Move(0, 0, 5000, 4000);
        record(screen->PrepareSingleData.connect([this](auto& w, const std::string& name) {
            events.push_back("PrepareSingleData " + w->Key() + " " + name);
        }));
        record(screen->ControlClick.connect([this](const std::string& name) { events.push_back("ControlClick " + name); }));
        record(screen->ErrorEvent.connect([this](const std::string& text) { events.push_back("Error " + text); }));
    }
    // Keeps the connection in the fixture, so the handlers stay attached while a test runs.
    void record(com::Connection c) { connections.push_back(std::move(c)); }

    // An empty container puts the control into the screen's container frame. The wrapper is looked
    // up by the name the new control reports, not by the argument, so the helper also holds if the
    // two differ.
    std::shared_ptr<ControlWrapper> make(const std::string& name, ControlType kind, com::Variant container = {}) {
        const auto control = screen->newObject(name, container, kind);
        return screen->MyWrapper(control->name());
    }
    template <class T>
    std::shared_ptr<T> control(const std::string& name) {
        // Null means either that no control has this name or that it is of another class, so a
        // test that expects a control of a given type needs just one check.
        return std::dynamic_pointer_cast<T>(screen->Controls().find(name));
    }
    // Turns a failing step into its error number and a step that succeeds into 0, so a refusal can
    // be compared like any other value.
    static long errorOf(const std::function<void()>& step) {
        const auto e = com::trap(step);
        return e ? e->number() : 0;
    }

    // Declaration order matters on teardown: members go in reverse, so the connections are dropped
    // first, then the event list their handlers write to, and the screen last.
    std::shared_ptr<Visualization> screen = Visualization::create();
    std::vector<std::string> events;
    std::vector<com::Connection> connections;
};

TEST_F(ScreenTest, NewObjectCreatesEachKindAndRefusesUnknownKindsAndNamesInUse) {
    const struct {
        ControlType kind;
        const char* typeName;
    } kinds[] = {{aButtonControl, "CommandButton"}, {aSliderControl, "Slider"},   {aTextBoxControl, "TextBox"},
                 {aPictureBoxControl, "PictureBox"}, {aFrameControl, "Frame"},     {aCheckBoxControl, "CheckBox"},
                 {aTabStripControl, "TabStrip"},     {aLabelControl, "TextBox"}};
    // The names run from K1 to K8 in table order. The lines below depend on that: K1 is the button
    // whose name is in use, K7 the tab strip.
    int n = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.typeName);
        const auto name = "K" + std::to_string(++n);
        const auto control = screen->newObject(name, {}, k.kind);
        // A label is expected to be a TextBox as well, so the class alone does not tell the two
        // kinds apart; the wrapper's ControlType does.
        EXPECT_EQ(control->typeName(), k.typeName);
        EXPECT_EQ(control->container(), screen->containerFrame());
        ASSERT_TRUE(screen->MyWrapper(name));
        EXPECT_EQ(screen->MyWrapper(name)->ControlType(), k.kind);
    }
    // Taken after the eight good calls. The three refused ones must leave both counts as they are,
    // so a half-made control or wrapper would show up here.
    const long wrappers = screen->Wrappers()->Count();
    const long controls = screen->Controls().Count();
    EXPECT_NE(errorOf([&] { screen->newObject("X0", {}, None); }), 0);
    EXPECT_NE(errorOf([&] { screen->newObject("X9", {}, static_cast<ControlType>(9)); }), 0);
    // The kind differs from that of the existing K1, so it is the name alone that leads to 727.
    EXPECT_EQ(errorOf([&] { screen->newObject("K1", {}, aFrameControl); }), 727);
    EXPECT_EQ(screen->Wrappers()->Count(), wrappers);
    EXPECT_EQ(screen->Controls().Count(), controls);

    const auto frame = screen->newObject("Fr", {}, aFrameControl);
    EXPECT_EQ(screen->newObject("InFrame", com::Variant(frame), aButtonControl)->container(), frame);
    // K7 is a control but no frame. The call is not refused; the button lands in the container
    // frame instead.
    const auto strip = screen->newObject("NotAFrame", com::Variant(screen->Controls().find("K7")), aButtonControl);
    EXPECT_EQ(strip->container(), screen->containerFrame());
}

TEST_F(ScreenTest, AParameterRowLaysOutLabelValueAndComment) {
    const auto w = make("P1", aTextBoxControl);
    // The numbers are left 100, top 200, height 300 and a width of 6000 for the whole row, which
    // therefore ends at 6100.
    w->SetTextBoxDefaults("Desc", "Pressure", "bar", "PV", 100, 200, 300, 6000);
    const auto label = w->Label();
    const auto value = w->TextBox();
    const auto comment = w->Comment();
    EXPECT_EQ(label->text(), "Pressure:");
    // The label's width works out at 105 twips a character: "Pressure:" has nine with the added
    // colon, giving 945.
    EXPECT_EQ((std::vector<float>{label->left(), label->top(), label->width(), label->height()}),
              (std::vector<float>{100, 200, 945, 300}));
    EXPECT_EQ(value->left(), 1855);
    EXPECT_EQ(value->width(), 3750);
    EXPECT_EQ(value->tag(), "PV");
    // The comment is set against the right end of the row: three characters take 315, and 5785 +
    // 315 = 6100. The value ends at 1855 + 3750 = 5605, which leaves a gap of 180 before it.
    EXPECT_EQ(comment->left(), 5785);
    EXPECT_EQ(comment->width(), 315);
    for (const auto& part : {label, value, comment})
        EXPECT_EQ(part->toolTipText(), "Desc");
    // The value covers a long label or comment: comment, then label, lie directly behind it.
    EXPECT_EQ(label->zOrder(), value->zOrder() - 1);
    EXPECT_EQ(comment->zOrder(), value->zOrder() - 2);
    EXPECT_EQ(events, std::vector<std::string>{"PrepareSingleData P1 PV"});
    // The names of the label and the comment lead to the same wrapper as the parameter's own name.
    EXPECT_EQ(screen->MyWrapper("LP1"), w);
    EXPECT_EQ(screen->MyWrapper("CP1"), w);
    make("P2", aPictureBoxControl);
    EXPECT_FALSE(screen->MyWrapper("TP2"));

    const auto bare = make("P3", aTextBoxControl);
    // With no label the value starts at the row's left edge, and although the row is just 800 wide
    // the box gets 1095.
    bare->SetTextBoxDefaults("", "", "", "", 100, 700, 300, 800);
    EXPECT_EQ(bare->TextBox()->left(), 100);
    EXPECT_EQ(bare->TextBox()->width(), 1095);
}

TEST_F(ScreenTest, EachKindGetsItsDefaults) {
    const auto button = make("B", aButtonControl);
    button->SetButtonDefaults("Apply", 10, 20);
    EXPECT_EQ(button->CommandButton()->caption(), "Apply");
    EXPECT_EQ(button->CommandButton()->width(), 1095);
    EXPECT_EQ(button->CommandButton()->height(), 350);
    EXPECT_TRUE(button->CommandButton()->visible());

    const auto slider = make("S", aSliderControl);
    // The maximum is passed before the minimum.
    slider->SetSliderDefaults("PV", "Pressure", 100, 0, 10, 20);
    EXPECT_EQ(slider->Slider()->max(), 100);
    EXPECT_EQ(slider->Slider()->min(), 0);
    EXPECT_EQ(slider->Slider()->smallChange(), 10);
    EXPECT_EQ(slider->Slider()->width(), 4000);
    EXPECT_EQ(slider->Slider()->height(), 600);
    EXPECT_EQ(events.back(), "PrepareSingleData S PV");

    const auto framed = make("F1", aFrameControl);
    framed->SetFrameDefaults("Box", true, 0, 0);
    const auto plain = make("F2", aFrameControl);
    plain->SetFrameDefaults("Box", false, 0, 0);
    EXPECT_EQ(framed->frame()->borderStyle(), 1);
    EXPECT_EQ(plain->frame()->borderStyle(), 0);
    EXPECT_EQ(plain->frame()->width(), 2190);
    EXPECT_EQ(plain->frame()->height(), 360);

    const auto check = make("C", aCheckBoxControl);
    check->SetCheckBoxDefaults("Cyclic", "Read cyclically", com::Variant(int32_t{5}), com::Variant(int32_t{6}));
    EXPECT_EQ(check->CheckBox()->width(), 980);
    EXPECT_EQ(check->CheckBox()->height(), 350);

    const auto label = make("L", aLabelControl);
    // Seventeen characters at 105 twips give 1785; unlike a parameter's label, this caption gets
    // no room for a colon.
    label->SetLabelDefaults("Seventeen letters", 0, 0);
    EXPECT_EQ(label->Label()->width(), 1785);
    EXPECT_EQ(label->Label()->height(), 350);
    // The label is a text box, so it has to be locked to keep the user from typing into it.
    EXPECT_TRUE(label->Label()->locked());
    EXPECT_EQ(label->Label()->appearance(), 0);

    const auto picture = make("Pic", aPictureBoxControl);
    // With neither a file name nor bytes the box keeps its square default size.
    picture->SetPictureBoxDefaults("", "Logo", 0, 0, {});
    EXPECT_EQ(picture->PictureBox()->width(), 1095);
    EXPECT_EQ(picture->PictureBox()->height(), 1095);
    // The literal is too large for a signed 32-bit number, so it is cast to compare the same bits.
    EXPECT_EQ(picture->PictureBox()->backColor(), static_cast<int32_t>(0x80000018));
}

TEST_F(ScreenTest, TabsShowTheSelectedTabsFrameAndRemovingTabsMovesOn) {
    const auto w = make("Tabs", aTabStripControl);
    // One call adds one tab and a frame named F plus the tab's key.
    for (const auto* key : {"T1", "T2", "T3"})
        w->InitTabStrip(key, key + "!"s);
    const auto strip = w->tabStrip();
    for (const auto* name : {"FT1", "FT2", "FT3"}) {
        SCOPED_TRACE(name);
        const auto frame = control<ui::Frame>(name);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->tag(), "TabStripFrame");
        EXPECT_EQ(frame->left(), strip->clientLeft());
        EXPECT_EQ(frame->top(), strip->clientTop());
        // The first tab is the selected one, so the frames of the later tabs start hidden.
        EXPECT_EQ(frame->visible(), std::string(name) == "FT1");
    }
    EXPECT_EQ(w->FrameForTab("T2"), control<ui::Frame>("FT2"));
    EXPECT_EQ(screen->MyWrapper("T3"), w);

    events.clear();
    // A tab's key removes that tab and its frame, not the strip. The selection moves on to T2,
    // which shows FT2 and is reported like a click.
    screen->RemoveObject("T1");
    EXPECT_FALSE(control<ui::Frame>("FT1"));
    EXPECT_TRUE(control<ui::Frame>("FT2")->visible());
    EXPECT_EQ(events, std::vector<std::string>{"ControlClick T2"});
    screen->RemoveObject("T2");
    screen->RemoveObject("T3");
    // With its last tab gone the strip goes too, along with its wrapper.
    EXPECT_FALSE(screen->Controls().find("Tabs"));
    EXPECT_EQ(screen->Wrappers()->Count(), 0);
}

TEST_F(ScreenTest, PictureBytesAreShownWithoutWritingAFile) {
    const auto w = make("Pic", aPictureBoxControl);
    // Counts the folder's entries; the same count afterwards shows that the bytes were not written
    // out there.
    const auto before = std::distance(std::filesystem::directory_iterator(os::programFolder()), {});
    // The name does not end like a picture's, yet the picture is painted: the bytes decide.
    w->SetPictureBoxDefaults("logo.exe", "Logo", 0, 0, com::Variant(bytesOf(png(40, 20))));
    EXPECT_TRUE(w->PictureBox()->painted());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(os::programFolder()), {}), before);
    EXPECT_TRUE(events.empty());

    const auto bad = make("Bad", aPictureBoxControl);
    bad->SetPictureBoxDefaults("logo.bmp", "Logo", 0, 0, com::Variant(bytesOf("AAEC")));
    // The list was empty before, so this is the bad picture's single event. The box stays in place
    // at its default size.
    EXPECT_EQ(events, std::vector<std::string>{"Error Invalid picture: Logo"});
    EXPECT_EQ(bad->PictureBox()->width(), 1095);
    EXPECT_FALSE(bad->PictureBox()->painted());
}

TEST_F(ScreenTest, APictureFileThatIsNoPictureLeavesNoBytes) {
    const auto file = testenv::folder().path() / "notes.bmp";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the box reads it.
    std::ofstream(file) << "no picture";
    const auto w = make("Pic", aPictureBoxControl);
    w->SetPictureBoxDefaults(file.string(), "Notes", 0, 0, {});
    EXPECT_TRUE(w->ImageBuffer().empty());
    const auto good = testenv::folder().path() / "logo.png";
    // Binary mode matters: the PNG signature contains line feeds, which text mode on Windows would
    // expand, and the comparison below is byte by byte.
    std::ofstream(good, std::ios::binary) << png(3, 3);
    const auto shown = make("Logo", aPictureBoxControl);
    shown->SetPictureBoxDefaults(good.string(), "Logo", 0, 0, {});
    EXPECT_EQ(shown->ImageBuffer(), bytesOf(png(3, 3)));
}

TEST_F(ScreenTest, WideContentScrollsInUnitsThatReachItsEnd) {
    // The content ends at 43785 + 1095 for the button + 120 for the edge = 45000. Its height, 2530
    // + 350 + 120 = 3000, fits, so just the horizontal bar is needed.
    make("Far", aButtonControl)->SetButtonDefaults("Far", 43785, 2530);
    screen->Show();
    EXPECT_TRUE(screen->hScroll()->visible());
    EXPECT_FALSE(screen->vScroll()->visible());
    // 45000 of content plus 255, the size of a scroll bar.
    EXPECT_EQ(screen->containerFrame()->width(), 45255);
    EXPECT_EQ(screen->containerFrame()->height(), 4000);
    // 40255 twips of range: two twips a unit, and the last unit ends at the range's end.
    EXPECT_EQ(screen->hScrollUnit(), 2);
    // 45000 - 4745 visible = 40255, and half of that, 20127.5, rounds to the even 20128. The last
    // unit would stand for 40256, so the offset is cut to 40255.
    EXPECT_EQ(screen->hScroll()->max(), 20128);
    screen->hScroll()->setValue(screen->hScroll()->max());
    EXPECT_EQ(screen->containerFrame()->left(), -40255);
    screen->hScroll()->setValue(screen->hScroll()->max() - 1);
    EXPECT_EQ(screen->containerFrame()->left(), -40254);

    const auto hidden = make("Hidden", aButtonControl);
    hidden->SetButtonDefaults("H", 60000, 0);
    hidden->CommandButton()->setVisible(false);
    screen->Show();
    // The hidden button counts for the absolute width but not for the content the bars cover, so
    // the frame below keeps its width.
    EXPECT_EQ(screen->absoluteWidth(), 60000 + 1095 + 120);
    EXPECT_EQ(screen->containerFrame()->width(), 45255);
}

TEST_F(ScreenTest, AnEmptyScreenShowsNoBars) {
    screen->Show();
    // With nothing to measure, the extent is the screen less one bar: 5000 - 255 and 4000 - 255.
    // The content then equals the visible part exactly, and a bar needs more than that.
    EXPECT_EQ(screen->absoluteWidth(), 4745);
    EXPECT_EQ(screen->absoluteHeight(), 3745);
    EXPECT_FALSE(screen->hScroll()->visible());
    EXPECT_FALSE(screen->vScroll()->visible());
}

TEST_F(ScreenTest, NoControlOutlivesItsWrapperNorAWrapperItsControl) {
    // A parameter whose label name is taken fails after its value box was added: undone.
    screen->newObject("LP1", {}, aLabelControl);
    // The parameter needs LP1 for its own label, which the separate label already holds.
    EXPECT_EQ(errorOf([&] { screen->newObject("P1", {}, aTextBoxControl); }), 727);
    EXPECT_FALSE(screen->Controls().find("P1"));
    EXPECT_FALSE(screen->Wrappers()->Exists("P1"));

    make("Pic", aPictureBoxControl);
    // The picture box comes with a second control named TPic, which must go along with it.
    screen->RemoveObject("Pic");
    EXPECT_FALSE(screen->Controls().find("TPic"));

    const auto frame = screen->newObject("Fr", {}, aFrameControl);
    screen->newObject("Inner", com::Variant(frame), aTextBoxControl);
    // Removing a frame takes what lies in it too: the parameter's wrapper and also its label.
    screen->RemoveObject("Fr");
    EXPECT_FALSE(screen->MyWrapper("Inner"));
    EXPECT_FALSE(screen->Wrappers()->Exists("Inner"));
    EXPECT_FALSE(screen->Controls().find("LInner"));
}

TEST_F(ScreenTest, AReleasedScreenOfEveryKindLeavesNothingAlive) {
    connections.clear();
    // The fixture's own screen is alive now and at the end, so it cancels out of the comparison.
    const long before = com::Object::liveCount();
    {
        // Lives in an inner block, so its last owner is gone before the count is taken again.
        // Controls and wrappers that kept each other alive would raise that count.
        auto other = Visualization::create();
        const ControlType kinds[] = {aButtonControl, aSliderControl, aTextBoxControl, aPictureBoxControl,
                                     aFrameControl, aCheckBoxControl, aTabStripControl, aLabelControl};
        int n = 0;
        for (const auto kind : kinds)
            other->newObject("K" + std::to_string(++n), {}, kind);
        // K7, K3 and K4 are the tab strip, the parameter and the picture box by their place in the
        // list. Filling them adds the tab frame, texts and picture, which must be released as
        // well.
        other->MyWrapper("K7")->InitTabStrip("T1", "One");
        other->MyWrapper("K3")->SetTextBoxDefaults("D", "L", "C", "PV", 0, 0, 300, 3000);
        other->MyWrapper("K4")->SetPictureBoxDefaults("a.png", "A", 0, 0, com::Variant(bytesOf(png(2, 2))));
        other->Show();
    }
    EXPECT_EQ(com::Object::liveCount(), before);
}

} // namespace
} // namespace ScreenPlayer
