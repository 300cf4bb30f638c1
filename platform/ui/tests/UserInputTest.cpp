// A user's input: typing, pasting, clicks and focus, and where input never reaches.
#include "ui/UserInput.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/Menu.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/UserControl.h"

#include "ErrorOf.h"
#include "com/Error.h"
#include "com/Event.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// Gives each test a fresh page and a log that the recorded controls write to. The handlers capture
// the fixture, and the connections are declared last, so they are destroyed first, before the log
// and the page.
class UserInputTest : public ::testing::Test {
protected:
    // What happened, in order: "<name>.<event>".
    void record(const std::shared_ptr<Control>& control) {
        // The handlers copy the name and not the control's pointer, so recording a control adds no
        // owner to it.
        const auto name = control->name();
        m_connections.push_back(control->Click.connect([this, name] { log.push_back(name + ".Click"); }));
        m_connections.push_back(control->GotFocus.connect([this, name] { log.push_back(name + ".GotFocus"); }));
        m_connections.push_back(control->LostFocus.connect([this, name] { log.push_back(name + ".LostFocus"); }));
        m_connections.push_back(control->Validate.connect([this, name](bool& cancel) {
            log.push_back(name + ".Validate");
            // Read when the event is raised, not when the handler is connected, so a test can
            // switch the answer halfway. The one flag answers for every recorded control.
            cancel = cancelValidate;
        }));
        m_connections.push_back(control->KeyPress.connect(
            [this, name](int16_t& key) { log.push_back(name + ".KeyPress " + std::to_string(key)); }));
        m_connections.push_back(control->MouseDown.connect(
            [this, name](int16_t, int16_t, float, float) { log.push_back(name + ".MouseDown"); }));
        m_connections.push_back(control->MouseUp.connect(
            [this, name](int16_t, int16_t, float, float) { log.push_back(name + ".MouseUp"); }));
    }

    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::vector<std::string> log;
    bool cancelValidate = false;

private:
    std::vector<com::Connection> m_connections;
};

// Of "axbcd" the handler swallows x, then a, b and c fill the box and d finds no room. That makes
// three changes with the caret behind the third character, and type still returns true because the
// input reached the box.
TEST_F(UserInputTest, TypingTakesTheKeysThatKeyPressLetThroughUpToMaxLength) {
    auto box = page->add<TextBox>("txtHours");
    box->setMaxLength(3);
    int changes = 0;
    auto change = box->Change.connect([&] { ++changes; });
    // The key is passed by reference, and setting it to 0 swallows it before it changes the text.
    auto filter = box->KeyPress.connect([](int16_t& key) {
        if (key == 'x')
            key = 0;
    });

    EXPECT_TRUE(UserInput::type(*box, "axbcd"));
    EXPECT_EQ(box->text(), "abc");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(box->selStart(), 3);
}

TEST_F(UserInputTest, ALockedBoxRaisesKeyPressAndKeepsItsText) {
    auto box = page->add<TextBox>("txtTag");
    box->setText("PT-100");
    box->setLocked(true);
    // Recording starts after the text is set, so the log holds only what the input causes.
    record(box);
    int changes = 0;
    auto change = box->Change.connect([&] { ++changes; });

    // Typing first moves the focus to the box, hence the GotFocus. A locked box still lets
    // KeyPress handlers see each key, Backspace as 8; only the edit is left out, so no Change is
    // raised.
    EXPECT_TRUE(UserInput::type(*box, "a\b"));
    // A paste announces itself with the one KeyPress code 22, the code of Ctrl+V, and not with one
    // event for each pasted character.
    EXPECT_TRUE(UserInput::paste(*box, "zz"));
    EXPECT_EQ(box->text(), "PT-100");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"txtTag.GotFocus", "txtTag.KeyPress 97", "txtTag.KeyPress 8",
                                             "txtTag.KeyPress 22"}));
}

TEST_F(UserInputTest, TypedKeysEditAtTheCaretAsTheToolkitDoes) {
    struct Case {
        const char* start;
        // A maxLength of 0 means no limit: the first row grows "abc" to four characters with it.
        int32_t selStart, selLength, maxLength;
        bool multiLine;
        const char* typed;
        const char* expected;
    };
    // Each row sets up one box, types into it and compares the text. In the fourth row the caret
    // stands after "ab", so two Backspaces take b and then a and leave "c".
    const Case cases[] = {
        {"abc", 1, 0, 0, false, "X", "aXbc"},  // at the caret
        {"abc", 0, 2, 0, false, "X", "Xc"},    // replacing the selection
        {"abc", 0, 3, 3, false, "X", "X"},     // a full box still replaces its selection
        {"abc", 2, 0, 0, false, "\b\b", "c"},  // Backspace
        {"abc", 1, 1, 0, false, "\b", "ac"},   // Backspace deletes the selection
        {"ab", 2, 0, 0, false, "\r\t", "ab"},  // Enter and Tab type nothing into one line
        {"ab", 2, 0, 0, true, "\r", "ab\r\n"}, // a multi-line box takes a line break
        {"", 0, 0, 0, false, "é€", "é€"},      // characters with an ANSI code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        auto box = std::make_shared<TextBox>();
        // insert places an object that already exists, where add would create one. The current
        // count makes the names unique: "txt0", "txt1" and so on.
        page->Controls().insert(box, "txt" + std::to_string(page->Controls().Count()), nullptr);
        box->setText(c.start);
        box->setMaxLength(c.maxLength);
        box->setMultiLine(c.multiLine);
        // The selection is set after the text, since its positions refer to that text.
        box->setSelStart(c.selStart);
        box->setSelLength(c.selLength);
        UserInput::type(*box, c.typed);
        EXPECT_EQ(box->text(), c.expected);
    }
}

// The handler sees the ANSI code of a character, not its UTF-8 bytes: é is one KeyPress with 233
// and € one with 128. The key it leaves behind is what gets typed.
TEST_F(UserInputTest, KeyPressCarriesTheAnsiCodeAndMayChangeTheKey) {
    auto box = page->add<TextBox>("txtTag");
    std::vector<int16_t> codes;
    auto upper = box->KeyPress.connect([&](int16_t& key) {
        codes.push_back(key);
        // Only a to z are shifted, so 97 becomes 65, which is "A", while the codes 233 and 128
        // pass unchanged.
        if (key >= 'a' && key <= 'z')
            key = static_cast<int16_t>(key - 32);
    });
    UserInput::type(*box, "aé€");
    EXPECT_EQ(box->text(), "Aé€");
    EXPECT_EQ(codes, (std::vector<int16_t>{97, 233, 128}));

    // A character without an ANSI code is refused: no KeyPress, and never a "?" in the box.
    codes.clear();
    // Ω raises nothing and leaves no mark. The "?" at the end was really typed, with its own
    // KeyPress 63, so it must not be confused with a replacement character.
    UserInput::type(*box, "Ωm?");
    EXPECT_EQ(box->text(), "Aé€M?");
    EXPECT_EQ(codes, (std::vector<int16_t>{109, 63}));
}

// Two of five places are taken, so the first line "1234" is cut to "123". The whole paste raises a
// single Change, not one for each character.
TEST_F(UserInputTest, PasteFillsWhatMaxLengthLeavesAndOnlyTheFirstLineOfASingleLineBox) {
    auto box = page->add<TextBox>("txtMessage");
    box->setMaxLength(5);
    box->setText("ab");
    box->setSelStart(2);
    int changes = 0;
    auto change = box->Change.connect([&] { ++changes; });

    UserInput::paste(*box, "1234\r\n5");
    EXPECT_EQ(box->text(), "ab123");
    EXPECT_EQ(changes, 1);

    box->setText("");
    box->setMaxLength(0);
    // A bare line feed ends the first line just as a carriage return with a line feed does. With
    // no limit set, the line break alone is what stops the paste.
    UserInput::paste(*box, "one\ntwo");
    EXPECT_EQ(box->text(), "one");

    // A handler that sets the paste's KeyPress to 0 refuses the whole paste.
    auto refuse = box->KeyPress.connect([](int16_t& key) { key = 0; });
    UserInput::paste(*box, "more");
    EXPECT_EQ(box->text(), "one");
}

TEST_F(UserInputTest, ADisabledOrHiddenFrameKeepsClicksAndTypingFromItsControls) {
    auto frame = page->add<Frame>("fraGeneral");
    auto box = page->add<TextBox>("txtTag", frame);
    auto check = page->add<CheckBox>("chkCyclic", frame);
    record(box);
    record(check);

    // Tests one obstacle at a time: the first pass has the frame disabled but visible, the second
    // enabled but hidden. The controls' own settings are never touched, so the refusal comes from
    // the container alone.
    for (auto hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        frame->setEnabled(hide);
        frame->setVisible(!hide);
        EXPECT_FALSE(UserInput::click(*check));
        EXPECT_FALSE(UserInput::type(*box, "x"));
        EXPECT_FALSE(UserInput::paste(*box, "x"));
        EXPECT_FALSE(UserInput::key(*box, 40));
        EXPECT_FALSE(UserInput::focus(*box));
        EXPECT_FALSE(UserInput::mouseDown(*box, 1, 0, 0, 0));
        // The two routes differ: user input that can't arrive returns false, while SetFocus called
        // by code raises an error.
        EXPECT_EQ(errorOf([&] { box->SetFocus(); }), com::err::InvalidProcedureCall);
    }
    // Refused input must leave no trace at all, neither an event nor a changed value.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(check->value(), 0);

    // The frame is enabled since the second pass, so showing it clears the last obstacle and the
    // page's own state is all that blocks the next click.
    frame->setVisible(true);
    page->setEnabled(false); // the page disables itself while it is released
    EXPECT_FALSE(UserInput::click(*check));
    page->setEnabled(true);
    EXPECT_TRUE(UserInput::click(*check));
    EXPECT_EQ(check->value(), 1);
}

// The focus moves before the mouse events are raised. The second click finds the check box focused
// already and so brings no focus events, only MouseDown, MouseUp and Click.
TEST_F(UserInputTest, AClickFocusesThenRaisesTheMouseEventsAndTheClick) {
    auto box = page->add<TextBox>("txtTag");
    auto check = page->add<CheckBox>("chkCyclic");
    auto label = page->add<Label>("lblTag");
    record(box);
    record(check);
    record(label);
    box->SetFocus();
    // Drops the GotFocus that the setup caused.
    log.clear();

    EXPECT_TRUE(UserInput::click(*check));
    EXPECT_TRUE(UserInput::click(*check));
    EXPECT_TRUE(UserInput::click(*label));
    EXPECT_EQ(log, (std::vector<std::string>{"txtTag.Validate", "txtTag.LostFocus", "chkCyclic.GotFocus",
                                             "chkCyclic.MouseDown", "chkCyclic.MouseUp", "chkCyclic.Click",
                                             "chkCyclic.MouseDown", "chkCyclic.MouseUp", "chkCyclic.Click",
                                             "lblTag.MouseDown", "lblTag.MouseUp", "lblTag.Click"}));
    // Two clicks switch the check box on and off again.
    EXPECT_EQ(check->value(), 0);
    EXPECT_EQ(page->ActiveControl(), check); // a label takes no focus
}

// Whether Validate is raised depends on the control the focus goes to, not on the one it leaves. A
// cancelled move keeps the focus where it was and raises no LostFocus.
TEST_F(UserInputTest, LeavingForAControlThatValidatesRaisesValidateAndCancelKeepsTheFocus) {
    auto a = page->add<TextBox>("txtA");
    auto b = page->add<TextBox>("txtB");
    auto grid = page->add<CommandButton>("cmdGrid");
    grid->setCausesValidation(false);
    record(a);
    record(b);
    record(grid);
    a->SetFocus();
    log.clear();

    cancelValidate = true;
    // Three attempts ask txtA three times. SetFocus returns quietly when the move is cancelled,
    // whereas click and type report false and deliver nothing to txtB.
    b->SetFocus();
    EXPECT_FALSE(UserInput::click(*b));
    EXPECT_FALSE(UserInput::type(*b, "x"));
    EXPECT_EQ(log, (std::vector<std::string>{"txtA.Validate", "txtA.Validate", "txtA.Validate"}));
    EXPECT_EQ(page->ActiveControl(), a);
    EXPECT_EQ(b->text(), "");

    log.clear();
    // The flag still says cancel here, so the click could not get through if txtA were asked.
    EXPECT_TRUE(UserInput::click(*grid)); // causes no validation: A is not asked
    cancelValidate = false;
    // The button has its own CausesValidation off, yet leaving it raises its Validate, because
    // txtB is a control that does cause validation.
    b->SetFocus();
    EXPECT_EQ(log,
              (std::vector<std::string>{"txtA.LostFocus", "cmdGrid.GotFocus", "cmdGrid.MouseDown", "cmdGrid.MouseUp",
                                        "cmdGrid.Click", "cmdGrid.Validate", "cmdGrid.LostFocus", "txtB.GotFocus"}));
    EXPECT_EQ(page->ActiveControl(), b);
}

TEST_F(UserInputTest, AValidateHandlerThatMovesTheFocusDecidesWhereItGoes) {
    auto a = page->add<TextBox>("txtA");
    auto b = page->add<TextBox>("txtB");
    auto c = page->add<TextBox>("txtC");
    a->SetFocus();
    // This handler runs in the middle of b->SetFocus(). The outer call has to notice that the
    // focus has moved meanwhile and give up its own target, or it would take the focus away from
    // txtC again.
    auto back = a->Validate.connect([&](bool&) { c->SetFocus(); });
    b->SetFocus();
    EXPECT_EQ(page->ActiveControl(), c);
}

// A control that could take the focus but can't at the moment gives InvalidProcedureCall; a class
// that never takes it, like the label, gives MemberNotSupported. The call by name must raise the
// same error as the typed one.
TEST_F(UserInputTest, SetFocusRaises5ForAHiddenOrDisabledControlAnd438WhereTheClassTakesNone) {
    auto box = page->add<TextBox>("txtTag");
    auto label = page->add<Label>("lblTag");
    box->setVisible(false);
    EXPECT_EQ(errorOf([&] { box->SetFocus(); }), com::err::InvalidProcedureCall);
    box->setVisible(true);
    box->setEnabled(false);
    EXPECT_EQ(errorOf([&] { box->invoke("SetFocus"); }), com::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { label->SetFocus(); }), com::err::MemberNotSupported);
    // None of the failed calls may leave a control marked as active.
    EXPECT_EQ(page->ActiveControl(), nullptr);
    box->setEnabled(true);
    box->invoke("SetFocus");
    EXPECT_EQ(page->ActiveControl(), box);
}

// key raises KeyDown and then KeyUp with the same code. The KeyDown handler sets its code to 0,
// yet KeyUp still reports 40, so that change doesn't carry over from one event to the next.
TEST_F(UserInputTest, KeysAndMouseReachTheirEvents) {
    auto box = page->add<TextBox>("txtTag");
    std::vector<std::string> seen;
    auto down = box->KeyDown.connect([&](int16_t& code, int16_t shift) {
        seen.push_back("down " + std::to_string(code) + "/" + std::to_string(shift));
        code = 0;
    });
    auto up = box->KeyUp.connect([&](int16_t& code, int16_t) { seen.push_back("up " + std::to_string(code)); });
    auto move = box->MouseMove.connect([&](int16_t button, int16_t, float x, float y) {
        seen.push_back("move " + std::to_string(button) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    });
    EXPECT_TRUE(UserInput::key(*box, 40, 2));
    EXPECT_TRUE(UserInput::mouseMove(*box, 0, 0, 150, 30));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 40/2", "up 40", "move 0 150,30"}));
    // A key given by its key code types no text; only type and paste do that.
    EXPECT_EQ(box->text(), "");
}

// A key held while the loop runs: a timer the KeyDown handler starts ticks until KeyUp stops it;
// KeyUp goes to the control that holds the focus when the key comes up.
TEST_F(UserInputTest, AKeyHeldApartTicksUntilItsKeyUpReachesTheFocusedControl) {
    auto catcher = page->add<TextBox>("lstCatcher");
    auto other = page->add<TextBox>("txtOther");
    auto repeat = page->add<Timer>("tmrRepeat");
    repeat->setInterval(100);
    // Keeps the timer from ticking until the KeyDown handler switches it on.
    repeat->setEnabled(false);
    std::vector<std::string> seen;
    auto down = catcher->KeyDown.connect([&](int16_t& code, int16_t) {
        seen.push_back("down " + std::to_string(code));
        repeat->setEnabled(true);
    });
    auto up = catcher->KeyUp.connect([&](int16_t& code, int16_t) {
        seen.push_back("up " + std::to_string(code));
        repeat->setEnabled(false);
    });
    auto otherUp = other->KeyUp.connect([&](int16_t& code, int16_t) { seen.push_back("other up " + std::to_string(code)); });
    int ticks = 0;
    auto counting = repeat->Tick.connect([&] { ++ticks; });

    EXPECT_TRUE(UserInput::keyDown(*catcher, 40));
    // At an interval of 100, a sleep of 350 gives ticks at 100, 200 and 300. KeyUp then stops the
    // timer, so the longer sleep after it must leave the count at 3.
    testenv::loop().sleep(350);
    EXPECT_TRUE(UserInput::keyUp(*catcher, 40));
    testenv::loop().sleep(500);
    EXPECT_EQ(ticks, 3);

    UserInput::keyDown(*catcher, 38);
    // The focus moves while the key is down. keyUp is still called with the first box, but the
    // event goes to txtOther, so the log has "other up 38" and no "up 38".
    UserInput::focus(*other);
    EXPECT_TRUE(UserInput::keyUp(*catcher, 38));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 40", "up 40", "down 38", "other up 38"}));

    auto lone = std::make_shared<TextBox>();
    // A box that lies on no page has no focused control to deliver to, so the call reports false.
    EXPECT_FALSE(UserInput::keyUp(*lone, 38));
}

// The item stays enabled itself; disabling the menu above it is enough to refuse the click, so the
// count stays at 1.
TEST_F(UserInputTest, AMenuItemIsClickedOnlyWhileItAndItsMenuAreEnabledAndVisible) {
    auto menu = page->add<Menu>("mnuFile");
    auto item = page->add<Menu>("mnuOpen", menu);
    int clicks = 0;
    auto counted = item->Click.connect([&] { ++clicks; });
    EXPECT_TRUE(UserInput::click(*item));
    menu->setEnabled(false);
    EXPECT_FALSE(UserInput::click(*item));
    EXPECT_FALSE(UserInput::focus(*item));
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace ui

namespace ui {
namespace {

// Where mouse events land: "name Event x,y".
struct MouseLog {
    // The coordinates are cut to whole numbers and are in the scale of the control that received
    // the event, so a line shows both who got it and how the point was converted.
    std::vector<std::string> lines;
    std::vector<com::Connection> connections;

    void watch(Control& control) {
        const auto name = control.name();
        // Builds one handler for each event name, since the three events share a signature. The
        // handlers point back at this log, so it must stay where it is while they are connected.
        auto line = [this, name](const char* event) {
            return [this, name, event](int16_t, int16_t, float x, float y) {
                lines.push_back(name + " " + event + " " + std::to_string(static_cast<int>(x)) + "," +
                                std::to_string(static_cast<int>(y)));
            };
        };
        connections.push_back(control.MouseDown.connect(line("Down")));
        connections.push_back(control.MouseMove.connect(line("Move")));
        connections.push_back(control.MouseUp.connect(line("Up")));
    }
};

// A press captures the mouse: until the release, moves and the button coming up go to the pressed
// control, wherever the pointer is. Points given in another control's scale are converted into
// that of the pressed one.
TEST(MouseCaptureTest, APressKeepsTheMovesAndTheReleaseOnThePressedControlInItsOwnScale) {
    auto page = std::make_shared<UserControl>();
    page->Move(0, 0, 6000, 3000);
    auto frame = page->add<Frame>("fraLeft");
    frame->Move(300, 150, 1500, 1500);
    auto label = page->add<Label>("lblLeft", frame);
    label->Move(150, 150, 600, 300);
    auto inner = page->add<UserControl>("ctlInner");
    inner->Move(3000, 0, 1500, 1500);
    inner->setScaleMode(UserControl::kScalePixels);
    MouseLog log;
    // The casts give both pointers the one base type that the list needs.
    for (auto* control : {static_cast<Control*>(label.get()), static_cast<Control*>(inner.get())})
        log.watch(*control);

    // The label lies at 450,300 on the page; the inner surface at 3000,0, 15 twips a pixel.
    EXPECT_TRUE(UserInput::mouseDownAt(*page, 1, 0, 500, 350));
    // 10,2 pixels on the inner surface are 150,30 twips, which is 3150,30 on the page. Less the
    // label's 450,300 that gives 2700,-270, a point well outside the label that still reaches it.
    UserInput::mouseMove(*inner, 1, 0, 10, 2);
    // 4500,1500 less 450,300 gives 4050,1200. This release ends the capture, so the next move goes
    // to the inner surface in its own pixels.
    UserInput::mouseUp(*page, 1, 0, 4500, 1500);
    UserInput::mouseMove(*inner, 0, 0, 10, 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lblLeft Down 50,50", "lblLeft Move 2700,-270",
                                                   "lblLeft Up 4050,1200", "ctlInner Move 10,2"}));
    EXPECT_EQ(UserInput::mouseCapture(), nullptr);
}

} // namespace
} // namespace ui
