// A change from code raises what a user's change would, inside the setter; properties by name.
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/CommandButton.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Menu.h"
#include "ui/OptionButton.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/UserControl.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

TEST(ControlStateTest, CheckBoxValueRaisesOneClickInsideTheSetterAndNoneForTheSameValue) {
    auto box = std::make_shared<CheckBox>();
    std::vector<int16_t> seen; // the value each Click finds
    auto connection = box->Click.connect([&] { seen.push_back(box->value()); });

    // The handler has run by the time the setter returns, and it already finds the new value.
    box->setValue(CheckBox::kChecked);
    EXPECT_EQ(seen, std::vector<int16_t>{1});
    box->setValue(CheckBox::kChecked);
    // The value by name is converted before it is compared, so a plain 1 counts as the checked
    // state already held and raises no Click.
    box->invokePut("Value", 1);
    EXPECT_EQ(seen.size(), 1u);
    box->invokePut("Value", 2);
    EXPECT_EQ(seen, (std::vector<int16_t>{1, 2}));
    // A refused value leaves the old one in place, so the box is still grayed.
    EXPECT_EQ(errorOf([&] { box->setValue(3); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(box->value(), CheckBox::kGrayed);
}

TEST(ControlStateTest, TextRaisesChangeOnlyWhenItChanges) {
    auto box = std::make_shared<TextBox>();
    int changes = 0;
    auto connection = box->Change.connect([&] { ++changes; });

    box->setText("12.5");
    box->setText("12.5");
    // Neither the repeated setter nor the put by name counts as a change when the text is the
    // same, so the count stays at 1.
    box->invokePut("Text", "12.5");
    EXPECT_EQ(changes, 1);
    // A number put into Text is stored as its text, and since "7" differs from "12.5" it raises
    // Change.
    box->invokePut("Text", 7);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(changes, 2);
}

TEST(ControlStateTest, SelectionFromCodeReplacesTheSelectedCharacters) {
    auto box = std::make_shared<TextBox>();
    box->setText("Grüße Welt");
    int changes = 0;
    auto connection = box->Change.connect([&] { ++changes; });

    // Positions count characters, not bytes: ü and ß take two bytes each in UTF-8, yet start 2 and
    // length 3 select "üße".
    box->setSelStart(2);
    box->setSelLength(3);
    EXPECT_EQ(box->selText(), "üße");
    // Replacing the selection leaves the caret behind the new characters, at 2 + 3 = 5, with
    // nothing selected, and raises a single Change.
    box->setSelText("eet");
    EXPECT_EQ(box->text(), "Greet Welt");
    EXPECT_EQ(box->selStart(), 5);
    EXPECT_EQ(box->selLength(), 0);
    EXPECT_EQ(changes, 1);

    box->setSelStart(100); // stops at the end
    EXPECT_EQ(box->selStart(), 10);
    box->setSelStart(6);
    // The length is cut to what is left: the text has 10 characters, so 4 remain from position 6.
    box->setSelLength(100);
    EXPECT_EQ(box->selLength(), 4);
    box->setText("x"); // new text puts the caret at the start
    EXPECT_EQ(box->selStart(), 0);
    // Too large a position is cut to the end, but a negative one is an error.
    EXPECT_EQ(errorOf([&] { box->setSelStart(-1); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { box->setMaxLength(-1); }), com::err::InvalidPropertyValue);
}

TEST(ControlStateTest, OptionValueClicksTheChosenButtonAndClearsItsGroupOnly) {
    auto page = std::make_shared<UserControl>();
    auto frame = page->add<Frame>("fraMode");
    auto a = page->add<OptionButton>("optA", frame);
    auto b = page->add<OptionButton>("optB", frame);
    auto elsewhere = page->add<OptionButton>("optC");
    // This button stands on the page itself and not in the frame, so it belongs to another group
    // and must stay chosen throughout.
    elsewhere->setValue(true);
    std::string clicks;
    auto ca = a->Click.connect([&] { clicks += "A"; });
    auto cb = b->Click.connect([&] { clicks += "B"; });

    a->setValue(true);
    a->setValue(true);
    b->invokePut("Value", true);
    // Setting A twice clicks it once. Choosing B clears A without a click on A, otherwise a
    // further "A" would appear here.
    EXPECT_EQ(clicks, "AB");
    EXPECT_FALSE(a->value());
    EXPECT_TRUE(b->value());
    EXPECT_TRUE(elsewhere->value());
    b->setValue(false); // clearing raises nothing
    EXPECT_EQ(clicks, "AB");
}

TEST(ControlStateTest, CommandButtonValueTrueClicksIt) {
    auto button = std::make_shared<CommandButton>();
    int clicks = 0;
    auto connection = button->Click.connect([&] { ++clicks; });
    // Setting Value to true acts as a press and does not stay: the value reads false afterwards.
    // Setting false clicks nothing.
    button->invokePut("Value", true);
    button->setValue(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->value());
}

// Which names each class answers: what it lacks raises 438, so a page skips it with one trap.
TEST(ControlStateTest, EachClassAnswersTheToolkitsNamesAndRaises438ForWhatItLacks) {
    struct Case {
        std::shared_ptr<Control> control;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    };
    // The controls are made on their own, without a page, so the answers depend on the class
    // alone.
    const std::vector<Case> cases = {
        {std::make_shared<Label>(),
         {"Caption", "Left", "Width", "Visible", "BackColor", "ForeColor", "Font", "ToolTipText"},
         {"Text", "TabStop", "SetFocus", "hWnd", "CausesValidation"}},
        {std::make_shared<TextBox>(),
         {"Text", "Locked", "MaxLength", "SelStart", "SelLength", "SelText", "TabStop", "CausesValidation", "hWnd"},
         {"Caption", "Value", "Picture"}},
        {std::make_shared<CheckBox>(), {"Caption", "Value", "ForeColor", "SetFocus"}, {"Text", "Picture"}},
        {std::make_shared<OptionButton>(), {"Caption", "Value", "SetFocus"}, {"Text"}},
        {std::make_shared<CommandButton>(),
         {"Caption", "Value", "BackColor", "Font", "SetFocus"},
         {"ForeColor", "Text"}},
        {std::make_shared<Frame>(), {"Caption", "BorderStyle", "hWnd", "Font"}, {"TabStop", "SetFocus", "Text"}},
        {std::make_shared<PictureBox>(), {"Picture", "AutoSize", "TabStop", "hWnd"}, {"Caption"}},
        {std::make_shared<Image>(),
         {"Picture", "Stretch", "Width", "Visible", "ToolTipText"},
         {"BackColor", "Font", "hWnd", "SetFocus", "Caption"}},
        {std::make_shared<Timer>(),
         {"Interval", "Enabled", "Left", "Top", "Tag"},
         {"Visible", "Width", "ToolTipText", "Caption"}},
        {std::make_shared<Menu>(),
         {"Caption", "Checked", "Visible", "Enabled", "Tag"},
         {"Left", "Width", "ToolTipText", "BackColor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->typeName());
        for (const auto& name : c.has)
            EXPECT_TRUE(c.control->hasMember(name)) << name;
        // The name is read without arguments, and a missing method such as SetFocus raises the
        // same error as a missing property.
        for (const auto& name : c.lacks)
            EXPECT_EQ(errorOf([&] { c.control->invoke(name); }), com::err::MemberNotSupported) << name;
        // Index is looked up but not read, because reading it on a control outside a control array
        // raises an error of its own.
        EXPECT_TRUE(c.control->hasMember("Name") && c.control->hasMember("Index"));
    }
}

TEST(ControlStateTest, CaptionByNameReadsALabelAndRaises438OnATextBox) {
    auto label = std::make_shared<Label>();
    label->setCaption("Tag");
    // Member names are matched without regard to case.
    EXPECT_EQ(label->invoke("caption").toString(), "Tag");
    label->invokePut("Caption", "1311");
    EXPECT_EQ(label->caption(), "1311");

    auto box = std::make_shared<TextBox>();
    // Both reading and writing a missing property raise the error, so a put cannot pass unnoticed.
    EXPECT_EQ(errorOf([&] { box->invoke("Caption"); }), com::err::MemberNotSupported);
    EXPECT_EQ(errorOf([&] { box->invokePut("Caption", "x"); }), com::err::MemberNotSupported);
}

// The walk pages make to localise and to disable their controls.
TEST(ControlStateTest, AWalkOverThePageSkipsWhatAControlLacksWithOneTrapEach) {
    auto page = std::make_shared<UserControl>();
    auto frame = page->add<Frame>("fraGeneral");
    auto label = page->add<Label>("lblTag", frame);
    auto box = page->add<TextBox>("txtTag", frame);
    auto timer = page->add<Timer>("tmrCyclic");
    // The timer gets no tag. It has no Caption either, so the walk counts it as skipped whatever
    // its tag holds.
    for (const auto& control :
         {std::shared_ptr<Control>(frame), std::shared_ptr<Control>(label), std::shared_ptr<Control>(box)})
        control->setTag("1150");

    int skipped = 0;
    // The page's Controls also hold what stands inside the frame, so one flat loop reaches the
    // label and the text box.
    for (const auto control : page->Controls()) {
        if (auto e = com::trap([&] { control->invokePut("Caption", "Text " + control->tag()); }))
            skipped += e->number() == com::err::MemberNotSupported;
        // Disabling has a trap of its own, so a control that failed on Caption is still disabled.
        com::trap([&] { control->invokePut("Enabled", false); });
    }
    EXPECT_EQ(skipped, 2); // the text box and the timer
    EXPECT_EQ(frame->caption(), "Text 1150");
    EXPECT_EQ(label->caption(), "Text 1150");
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(box->enabled() || timer->enabled() || frame->enabled());
}

TEST(ControlStateTest, CommonPropertiesByNameConvertAsTheToolkitDoes) {
    auto page = std::make_shared<UserControl>();
    auto box = page->add<TextBox>("txtTag");
    // The text "False" is converted to a Boolean and the number 1311 to text. A word that is
    // neither, such as "maybe" below, is a type mismatch.
    box->invokePut("Enabled", "False");
    box->invokePut("BackColor", static_cast<int32_t>(kColorButtonFace));
    box->invokePut("Tag", 1311);
    // Left, top and width are given and the height is left out, so the height keeps its value of
    // 0.
    std::vector<com::Variant> move = {100, 200, 3000};
    box->invoke("Move", move);
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(box->backColor(), kColorButtonFace);
    EXPECT_EQ(box->tag(), "1311");
    EXPECT_EQ(box->left(), 100);
    EXPECT_EQ(box->top(), 200);
    EXPECT_EQ(box->width(), 3000);
    EXPECT_EQ(box->height(), 0);
    EXPECT_EQ(box->invoke("Width").type(), com::VarType::Single); // twips are single precision
    EXPECT_EQ(box->invoke("Name").toString(), "txtTag");
    // A control added without a container has the page itself as its container, and the very same
    // object comes back.
    EXPECT_EQ(box->invoke("Container").object(), page);
    // The box was added without an index, so it is no element of a control array and Index raises
    // an error, although hasMember knows the name.
    EXPECT_EQ(errorOf([&] { box->invoke("Index"); }), com::err::ObjectNotAnArray);
    EXPECT_EQ(errorOf([&] { box->invokePut("Width", -1); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { box->invokePut("Enabled", "maybe"); }), com::err::TypeMismatch);
}

TEST(ControlStateTest, AFontPutCopiesItsValuesSoAChangeMarkStaysOnOneField) {
    auto a = std::make_shared<TextBox>();
    auto b = std::make_shared<TextBox>();
    a->font()->setUnderline(true);
    // The put copies the values into the font that b already has, so the underline arrives but the
    // objects stay apart. If they were shared, the size set next would change a as well, and
    // clearing a's underline would clear b's.
    b->invokePut("Font", a->font());
    b->font()->setSize(12);
    EXPECT_TRUE(b->font()->underline());
    EXPECT_EQ(a->font()->size(), Font::kDefaultSize);
    EXPECT_EQ(a->font()->name(), "MS Sans Serif");
    a->font()->invokePut("Underline", false);
    EXPECT_TRUE(b->font()->underline());
}

} // namespace
} // namespace ui
