// The button bar at a page's foot: which buttons show, what a click raises, the calls a page makes
// as the bar records them, its place on the page, and release.
#include "ui/ButtonControl.h"

#include "ui/ControlTreeText.h"
#include "ui/Registration.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;
using Button = ButtonControl::Button;

// shown() walks this array, so the expected caption lists follow this order and not the buttons'
// places on the bar. Upload is left out, so shown() would not report it.
constexpr Button kAllButtons[] = {Button::OK,   Button::Cancel, Button::Apply, Button::Close,
                                  Button::Help, Button::Read,   Button::Write};

// A page with the bar at its foot, and the bar's events by number as pages sink them.
class ButtonControlTest : public ::testing::Test {
protected:
    ButtonControlTest() {
        page->Move(0, 0, 9000, 6000);
        // These numbers are what the tests find in raised: a click on OK appears as 3, Cancel as
        // 2, Help as 4. They follow the event, not the order of the buttons in kAllButtons.
        const std::pair<com::Event<>*, int> events[] = {{&bar->Apply, 1}, {&bar->Cancel, 2}, {&bar->OK, 3},
                                                        {&bar->Help, 4},  {&bar->Close, 5},  {&bar->Upload, 6},
                                                        {&bar->Read, 7},  {&bar->Write, 8}};
        // The handler gets its own copy of the number, because the loop's binding is gone by the
        // time a click raises the event.
        for (const auto& [event, number] : events)
            m_connections.push_back(event->connect([this, number = number] { raised.push_back(number); }));
    }

    // The buttons that show, as their captions.
    std::vector<std::string> shown() const {
        std::vector<std::string> captions;
        // Read and Write have no button until AddButton makes one, so the pointer is tested before
        // the button is asked whether it is visible.
        for (const auto which : kAllButtons)
            if (const auto button = bar->button(which); button && button->visible())
                captions.push_back(button->caption());
        return captions;
    }

    // Dereferences the button unchecked: Read, Write and Upload need their AddButton call first.
    // The result tells whether the click reached the button; whether an event followed is seen in
    // raised.
    bool click(Button which) { return UserInput::click(*bar->button(which)); }

    // Declared before bar, whose initializer adds the control to this page; members are
    // initialized in order of declaration.
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<ButtonControl> bar = page->add<ButtonControl>("ButtonControl");
    std::vector<int> raised;

private:
    // Declared last and so destroyed first: the handlers write to raised through the fixture, and
    // the connections go before raised, bar and page do.
    std::vector<com::Connection> m_connections;
};

TEST_F(ButtonControlTest, SetButtonsVisibleShowsOkCancelApplyAndCloseAsAskedAndHelpAlways) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"OK", "Cancel", "Apply", "Help"})); // before a page asks
    // The rows run one after another on the same bar, so each must also undo the one before: the
    // second hides the OK and Cancel that the first showed. Help is no argument of the call, yet
    // is expected in every row.
    const struct {
        bool ok, cancel, apply, close;
        std::vector<std::string> shown;
    } cases[] = {
        {true, true, false, false, {"OK", "Cancel", "Help"}},
        {false, false, false, true, {"Close", "Help"}},
        {true, true, true, false, {"OK", "Cancel", "Apply", "Help"}},
        {false, true, false, false, {"Cancel", "Help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ok << c.cancel << c.apply << c.close);
        bar->SetButtonsVisible(c.ok, c.cancel, c.apply, c.close);
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(ButtonControlTest, AClickRaisesTheButtonsEventOnceAndAHiddenOrDisabledButtonNothing) {
    EXPECT_TRUE(click(Button::OK));
    EXPECT_EQ(raised, std::vector<int>{3});

    bar->DisableOK();
    EXPECT_FALSE(click(Button::OK));
    // Setting the value goes around UserInput and its reachability check, so only the unchanged
    // list shows that the disabled button stayed silent.
    bar->button(Button::OK)->setValue(true); // a click from code does not pass a disabled button either
    EXPECT_EQ(raised, std::vector<int>{3});

    bar->EnableOK();
    bar->DisableApply(); // leaves OK alone
    EXPECT_TRUE(bar->button(Button::OK)->enabled());
    EXPECT_FALSE(click(Button::Apply));
    EXPECT_FALSE(click(Button::Close)); // hidden
    // Close is hidden here, and the code path must raise nothing either: a 5 would show up in the
    // list compared below.
    bar->button(Button::Close)->setValue(true);
    for (const auto which : {Button::OK, Button::Cancel, Button::Help})
        click(which);
    // The first 3 is the click at the start of the test; 3, 2 and 4 come from the loop over OK,
    // Cancel and Help.
    EXPECT_EQ(raised, (std::vector<int>{3, 3, 2, 4}));

    bar->SetButtonsVisible(false, false, false, true);
    click(Button::Close);
    EXPECT_EQ(raised.back(), 5);
}

TEST_F(ButtonControlTest, AddButtonGivesTheReadAndWriteButtonsTheirEvents) {
    bar->DisableRead(); // harmless before the button exists
    EXPECT_EQ(bar->button(Button::Read), nullptr);
    // The last argument picks the button and its event, whatever the caption says: 0 is Read, 1 is
    // Write, 2 is Upload, and 3 is refused with an error.
    bar->AddButton("Read", "", 0);
    bar->AddButton("Write", "Write to the device", 1);
    click(Button::Read);
    click(Button::Write);
    EXPECT_EQ(raised, (std::vector<int>{7, 8}));
    EXPECT_EQ(bar->button(Button::Write)->toolTipText(), "Write to the device");

    bar->DisableWrite();
    EXPECT_FALSE(click(Button::Write));
    bar->AddButton("Read again", "", 0); // the same button with new texts
    EXPECT_EQ(bar->button(Button::Read)->caption(), "Read again");
    // Five buttons and three labels come with the bar; Read and Write make ten. Adding Read a
    // second time must reuse its button, or the count would be eleven.
    EXPECT_EQ(bar->Controls().Count(), 10);
    bar->AddButton("Upload", "", 2);
    click(Button::Upload);
    EXPECT_EQ(raised.back(), 6);
    EXPECT_EQ(errorOf([&] { bar->AddButton("More", "", 3); }), com::err::InvalidProcedureCall);
}

TEST_F(ButtonControlTest, NoButtonIsReachableOnADisabledPageNorRaisesAnythingAfterRelease) {
    // Only the page is disabled, the buttons themselves are not: a click needs every container up
    // to the page enabled.
    page->setEnabled(false);
    for (const auto which : {Button::OK, Button::Cancel, Button::Apply, Button::Help})
        EXPECT_FALSE(click(which));
    page->setEnabled(true);

    auto server = std::make_shared<com::Object>();
    bar->SetResourceServer(server);
    EXPECT_EQ(bar->resourceServer(), server);
    bar->ReleaseButtons();
    EXPECT_TRUE(bar->released());
    EXPECT_EQ(bar->resourceServer(), nullptr);
    // The results of these clicks are left open; what counts is that raised stays empty, which
    // also covers the clicks made on the disabled page.
    for (const auto which : {Button::OK, Button::Cancel, Button::Apply, Button::Help})
        click(which);
    EXPECT_TRUE(raised.empty());
}

TEST_F(ButtonControlTest, EveryCallIsRecordedInOrderAsText) {
    // The calls of a data page's Init and release.
    bar->SetResourceServer(std::make_shared<com::Object>());
    // Showing the bar leaves no entry: the expected record goes straight from SetResourceServer to
    // SetButtonsVisible.
    bar->setVisible(true);
    bar->SetButtonsVisible(true, true, false, false);
    bar->SetSize(6000, 9000);
    bar->ShowUserInfo("Admin", "Planning Engineer");
    bar->ShowProjectInfo("Admin", "Plant \"North\"");
    bar->Setting(ButtonControl::kLayoutSettings[2], int16_t{0});
    bar->Setting(ButtonControl::kCommunicationSetting, false);
    // A setting made without a value is recorded with its number alone, with no trailing comma or
    // empty argument.
    bar->Setting(ButtonControl::kReleaseSetting);
    bar->SetButtonOption(0);
    bar->SetIndicator(false);
    bar->StatusText("");
    bar->Busy(true);
    bar->DisableApply();
    bar->EnableCancel();
    bar->ReleaseButtons();
    EXPECT_EQ(bar->calls(), (std::vector<std::string>{
                                "SetResourceServer(Object)",
                                "SetButtonsVisible(True, True, False, False)",
                                "SetSize(6000, 9000)",
                                "ShowUserInfo(\"Admin\", \"Planning Engineer\")",
                                "ShowProjectInfo(\"Admin\", \"Plant \\\"North\\\"\")",
                                "Setting(&H6003008D, 0)",
                                "Setting(&H6003007C, False)",
                                "Setting(&H60030075)",
                                "SetButtonOption(0)",
                                "SetIndicator(False)",
                                "StatusText(\"\")",
                                "Busy(True)",
                                "DisableApply()",
                                "EnableCancel()",
                                "ReleaseButtons()",
                            }));
    // A refused setting raises its error and leaves no trace in the record, so the size stays at
    // the fifteen calls listed above.
    EXPECT_EQ(errorOf([&] { bar->Setting(0x60030076, true); }), com::err::MemberNotSupported);
    EXPECT_EQ(bar->calls().size(), 15u);
}

// A page open for a long session calls the bar on every device access: the record keeps the
// latest calls and stays bounded, however many are made.
TEST_F(ButtonControlTest, TheRecordKeepsTheLatestCallsWithinItsBound) {
    // Each round makes two calls, so forty times kCallsKept go through the bar, far beyond the
    // limit of twice kCallsKept checked after every round.
    constexpr size_t kRounds = 20 * ButtonControl::kCallsKept;
    for (size_t round = 0; round < kRounds; ++round) {
        bar->Busy(round % 2 == 0);
        bar->StatusText("round " + std::to_string(round));
        ASSERT_LE(bar->calls().size(), 2 * ButtonControl::kCallsKept) << "after round " << round;
    }
    const auto& calls = bar->calls();
    ASSERT_GE(calls.size(), ButtonControl::kCallsKept);
    EXPECT_EQ(calls.back(), "StatusText(\"round " + std::to_string(kRounds - 1) + "\")");
    // kRounds is a multiple of 20, so the last round has an odd number and passed false to Busy,
    // just before its StatusText.
    EXPECT_EQ(calls[calls.size() - 2], "Busy(False)");
}

TEST_F(ButtonControlTest, SetSizePutsTheBarAtTheFootFullWidthWithTheButtonsRightAligned) {
    EXPECT_EQ(bar->StripHeight(), 600);
    bar->SetButtonsVisible(true, true, false, false);
    // The height comes first, then the width: 6000 less the strip's 600 puts the top at 5400, and
    // the bar takes the full 9000 across.
    bar->SetSize(6000, 9000);
    EXPECT_EQ(bar->top(), 5400);
    EXPECT_EQ(bar->left(), 0);
    EXPECT_EQ(bar->width(), 9000);
    const auto help = bar->button(Button::Help);
    const auto cancel = bar->button(Button::Cancel);
    const auto ok = bar->button(Button::OK);
    // Help ends 120 short of the right edge, at 8880; Cancel and then OK follow to its left
    // without overlapping.
    EXPECT_EQ(help->left() + help->width(), 9000 - 120);
    EXPECT_LT(cancel->left() + cancel->width(), help->left());
    EXPECT_LT(ok->left() + ok->width(), cancel->left());
    EXPECT_EQ(help->top(), cancel->top());

    // A page that sets the bar's height keeps it; a narrower page moves the buttons along.
    bar->setHeight(945);
    // With the height set to 945 the top becomes 7650 - 945 = 6705, and Help's right edge moves to
    // 5000 - 120 = 4880.
    bar->SetSize(7650, 5000);
    EXPECT_EQ(bar->top(), 7650 - 945);
    EXPECT_EQ(bar->RequiredHeight(), 945);
    EXPECT_EQ(help->left() + help->width(), 5000 - 120);
}

TEST_F(ButtonControlTest, TheTreeTextShowsTheButtonsTheStatusTheBusyMarkAndTheUser) {
    page->add<TextBox>("txtTag")->setText("PT-100");
    bar->SetButtonsVisible(true, true, false, false);
    bar->AddButton("Read", "", 0);
    bar->DisableOK();
    bar->StatusText("Reading...");
    bar->Busy(true);
    bar->ShowUserInfo("Admin", "Maintenance");
    // The text is compared exactly, indentation and final line break included. Hidden buttons are
    // listed too, and cmdRead stands after the labels because it was added later.
    EXPECT_EQ(ControlTreeText(*page), R"tree(UserControl 9000x6000
  ButtonControl ButtonControl busy
    CommandButton cmdOK "OK" disabled
    CommandButton cmdCancel "Cancel"
    CommandButton cmdApply "Apply" hidden
    CommandButton cmdClose "Close" hidden
    CommandButton cmdHelp "Help"
    Label lblStatus "Reading..."
    Label lblUser "Admin (Maintenance)"
    Label lblProject ""
    CommandButton cmdRead "Read"
  TextBox txtTag "PT-100"
)tree");
}

TEST_F(ButtonControlTest, AReleasedPageLeavesNoBarBehind) {
    std::weak_ptr<ButtonControl> weak = bar;
    std::weak_ptr<CommandButton> ok = bar->button(Button::OK);
    bar->SetResourceServer(std::make_shared<com::Object>());
    // Both the fixture and the page hold the bar, so both references must go. The event
    // connections are still alive at this point and must not keep it either.
    bar.reset();
    page.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ok.expired());
}

TEST(ControlRegistrationTest, EachControlIsCreatedByItsProgId) {
    // Registration comes before the first Add, since the loop names the classes by ProgId alone.
    registerClasses(com::ClassRegistry::instance());
    const struct {
        const char* progId;
        const char* typeName;
    } cases[] = {
        {"VB.ComboBox", "ComboBox"},          {"VB.ListBox", "ListBox"},
        {"MSComctlLib.TabStrip", "TabStrip"}, {"MSComctlLib.Toolbar", "Toolbar"},
        {"MSComctlLib.ListView", "ListView"}, {"TabDlg.SSTab", "SSTab"},
        {"MSComDlg.CommonDialog", "CommonDialog"}, {"CommandStrip.ButtonControl", "ButtonControl"},
    };
    auto page = std::make_shared<UserControl>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        const auto control = page->Controls().Add(c.progId, std::string("ctl") + c.typeName);
        EXPECT_EQ(control->typeName(), c.typeName);
    }
    // The bar comes with its buttons.
    const auto bar = std::dynamic_pointer_cast<ButtonControl>(page->Controls().Item("ctlButtonControl"));
    // The cast gives null when the item is of another class; the assertion ends the test before
    // the next line dereferences it.
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->button(ButtonControl::Button::Help), nullptr);
}

} // namespace
} // namespace ui
