// The page surface: its Controls, control arrays, adding and removing, Resize, handles, the
// active control, and release.
#include "ui/UserControl.h"

#include "ui/CheckBox.h"
#include "ui/ControlTreeText.h"
#include "ui/PropertyBag.h"
#include "ui/Frame.h"
#include "ui/Colors.h"
#include "ui/Label.h"
#include "ui/Menu.h"
#include "ui/PictureBox.h"
#include "ui/PopupMenuSink.h"
#include "ui/Registration.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include "ErrorOf.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// Flattens the page's controls, in iteration order, into names the tests can compare as one list.
// A negative index marks a control that belongs to no array and is listed by bare name; an array
// element gets its index in parentheses, so element 24 of txtByte reads "txtByte(24)".
std::vector<std::string> namesOf(const UserControl& page) {
    std::vector<std::string> names;
    for (const auto control : page.Controls())
        names.push_back(control->name() + (control->index() >= 0 ? "(" + std::to_string(control->index()) + ")" : ""));
    return names;
}

// The frame sits at position 0, so element i of the array sits at position i + 1. One frame, 25
// elements and one label make the count of 27, and element 24 lands at position 25.
TEST(UserControlTest, ControlsListsEveryControlFlatInOrderWithOneEntryPerArrayElement) {
    auto page = std::make_shared<UserControl>();
    auto frame = page->add<Frame>("fraBytes");
    for (int16_t i = 0; i < 25; ++i)
        page->add<TextBox>("txtByte", frame, i);
    auto after = page->add<Label>("lblAfter");

    EXPECT_EQ(page->Controls().Count(), 27);
    const auto names = namesOf(*page);
    EXPECT_EQ(names.front(), "fraBytes");
    EXPECT_EQ(names[25], "txtByte(24)");
    EXPECT_EQ(names.back(), "lblAfter");
    // Lookup ignores the case of the name, and the index picks the element. The next check reaches
    // the same object by position, so both routes must agree.
    const auto element = page->Controls().Item("TXTBYTE", 24);
    EXPECT_EQ(element, *std::next(page->Controls().begin(), 25));
    EXPECT_EQ(element->index(), 24);
    // The same property read by name at run time has to give what the typed accessor gives.
    EXPECT_EQ(element->invoke("Index").toInt32(), 24);
    EXPECT_EQ(element->container(), frame);
    // The element lies in the frame, yet its page is the control at the root of the containers,
    // not its direct container.
    EXPECT_EQ(element->page(), page);
    EXPECT_EQ(page->Controls().Item("lblafter"), after);
}

// Each case runs one step that must raise the given error. All steps share one page, and a step
// may leave something behind before it fails: "fraX", "fraOuter" and "fraInner" are added
// successfully. A new case therefore needs names that no earlier case has used.
TEST(UserControlTest, NamesAndElementsAreCheckedAsTheToolkitChecksThem) {
    auto page = std::make_shared<UserControl>();
    auto box = page->add<TextBox>("txtTag");
    page->add<TextBox>("txtByte", nullptr, 0);
    auto label = page->add<Label>("lblTag");
    const struct {
        const char* what;
        std::function<void()> step;
        long error;
    } cases[] = {
        {"a name in use", [&] { page->add<Label>("TXTTAG"); }, com::err::ControlNameInUse},
        {"an element of a control that is no array", [&] { page->add<TextBox>("txtTag", nullptr, 1); },
         com::err::ControlNameInUse},
        {"a plain control under an array's name", [&] { page->add<TextBox>("txtByte"); }, com::err::ControlNameInUse},
        {"an element already there", [&] { page->add<TextBox>("txtByte", nullptr, 0); }, com::err::ObjectAlreadyLoaded},
        {"an unknown name", [&] { page->Controls().Item("txtNone"); }, com::err::ControlNotFound},
        {"an index on a control that is no array", [&] { page->Controls().Item("txtTag", 0); },
         com::err::ObjectNotAnArray},
        {"a missing element", [&] { page->Controls().Item("txtByte", 3); }, com::err::ControlArrayElementMissing},
        {"an array without an index", [&] { page->Controls().Item("txtByte"); }, com::err::ControlArrayElementMissing},
        {"removing an unknown name", [&] { page->Controls().Remove("txtNone"); }, com::err::ControlNotFound},
        {"a container that holds nothing", [&] { page->add<TextBox>("txtIn", label); }, com::err::InvalidProcedureCall},
        {"a menu in a frame", [&] { page->add<Menu>("mnuIn", page->add<Frame>("fraX")); },
         com::err::InvalidProcedureCall},
        {"a container of another page", [&] { page->add<TextBox>("txtOut", std::make_shared<UserControl>()); },
         com::err::InvalidProcedureCall},
        {"a control that lies in a page already", [&] { page->Controls().insert(box, "txtAgain", nullptr); },
         com::err::InvalidProcedureCall},
        {"a page inside itself", [&] { page->Controls().insert(page, "ctlSelf", nullptr); },
         com::err::InvalidProcedureCall},
        {"a page no shared_ptr holds yet",
         [&] {
             // A page on the stack has no shared_ptr that owns it, so it can't hand its controls a
             // shared reference to itself. Adding has to fail with an error here instead of
             // leaving a control without a page.
             UserControl alone;
             alone.add<Label>("lbl");
         },
         com::err::ObjectNotSet},
        {"moving a frame into itself",
         [&] {
             // The frame inside is a valid child; the error must come from the move, which would
             // close a ring of containers with no page at its root.
             auto outer = page->add<Frame>("fraOuter");
             auto inner = page->add<Frame>("fraInner", outer);
             outer->setContainer(inner);
         },
         com::err::InvalidPropertyValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
    // The refused steps must not have replaced or dropped the first box. find answers null for a
    // missing element where Item raises an error.
    EXPECT_EQ(page->Controls().find("txtTag"), box);
    EXPECT_EQ(page->Controls().find("txtByte", 3), nullptr);
}

TEST(UserControlTest, AddCreatesAControlByProgIdHiddenInItsContainer) {
    // Add resolves a ProgID through the class registry, so the classes have to be registered
    // before the first Add. An unknown ProgID ends in CannotCreateObject.
    registerClasses(com::ClassRegistry::instance());
    auto page = std::make_shared<UserControl>();
    auto frame = page->add<Frame>("fraGeneral");
    auto added = page->Controls().Add("VB.TextBox", "LtxtTag", frame);

    EXPECT_EQ(added->typeName(), "TextBox");
    // A control added by ProgID starts hidden, so code that uses Add has to show it itself.
    EXPECT_FALSE(added->visible());
    EXPECT_EQ(added->container(), frame);
    EXPECT_EQ(page->Controls().Item("LtxtTag"), added);
    EXPECT_EQ(errorOf([&] { page->Controls().Add("VB.NoSuchControl", "x"); }), com::err::CannotCreateObject);
    // The new name differs from "LtxtTag" in case only and still counts as in use.
    EXPECT_EQ(errorOf([&] { page->Controls().Add("VB.Label", "LTXTTAG"); }), com::err::ControlNameInUse);
}

// The box lies two levels deep, in a picture box inside the frame, so removal has to follow the
// whole chain of containers and not just the frame's direct children.
TEST(UserControlTest, RemovingAContainerRemovesWhatLiesInItAndDetachesIt) {
    auto page = std::make_shared<UserControl>();
    auto frame = page->add<Frame>("fraOuter");
    auto inner = page->add<PictureBox>("picInner", frame);
    auto box = page->add<TextBox>("txtDeep", inner);
    auto kept = page->add<Label>("lblKept");
    // Gives the focus to a control that is about to go, so that the removal also has to clear the
    // page's active control.
    box->SetFocus();

    page->Controls().Remove("fraouter");
    EXPECT_EQ(namesOf(*page), std::vector<std::string>{"lblKept"});
    EXPECT_EQ(page->ActiveControl(), nullptr);
    // The local pointer keeps the box alive after its removal, which is what lets the test look at
    // it. A removed control must no longer name a page or a container, or it would still act as if
    // it lay on the page.
    EXPECT_EQ(box->page(), nullptr);
    EXPECT_EQ(box->container(), nullptr);
    EXPECT_FALSE(box->reachable());
    EXPECT_EQ(page->Controls().find("txtDeep"), nullptr);
    page->add<TextBox>("txtDeep"); // the name is free again
}

// What a container takes along follows moves between containers and earlier removals.
TEST(UserControlTest, RemovingAContainerTakesWhatLiesInItAfterMoves) {
    auto page = std::make_shared<UserControl>();
    auto left = page->add<Frame>("fraLeft");
    auto right = page->add<Frame>("fraRight");
    auto moved = page->add<TextBox>("txtMoved", left);
    auto stays = page->add<Label>("lblStays", left);
    auto inner = page->add<Frame>("fraInner", left);
    // After these three moves fraLeft holds nothing: the text box and the inner frame lie in
    // fraRight, and lblStays lies directly on the page. lblInner is then added to a frame that has
    // already moved.
    moved->setContainer(right);
    stays->setContainer(page);
    inner->setContainer(right);
    page->add<Label>("lblInner", inner);

    page->Controls().Remove("fraLeft");
    // Only the frame itself goes. The others stay in the order they were added, because a move to
    // another container doesn't change a control's place in Controls.
    EXPECT_EQ(namesOf(*page), (std::vector<std::string>{"fraRight", "txtMoved", "lblStays", "fraInner", "lblInner"}));
    // Takes the inner controls out one by one first, so that removing fraRight must cope with
    // children that are already gone and take only txtMoved along.
    page->Controls().Remove("lblInner");
    page->Controls().Remove("fraInner");
    page->Controls().Remove("fraRight");
    EXPECT_EQ(namesOf(*page), std::vector<std::string>{"lblStays"});
    EXPECT_EQ(moved->page(), nullptr);
}

// A pane placed on a page reaches the page as its Parent, also inside a frame and by name.
TEST(UserControlTest, ThePageAnEmbeddedPageLiesOnIsItsParent) {
    // The host lies on no page and so has no Parent. The pane lies in a frame, but its Parent
    // skips the frame and names the page. Removing the pane must clear that link again.
    auto host = std::make_shared<UserControl>();
    auto pane = host->add<UserControl>("ctlPane", host->add<Frame>("fraPanes"));
    EXPECT_EQ(host->Parent(), nullptr);
    EXPECT_EQ(pane->Parent(), host);
    EXPECT_EQ(pane->invoke("Parent").objectAs<UserControl>(), host);
    host->Controls().Remove("ctlPane");
    EXPECT_EQ(pane->Parent(), nullptr);
}

// The first two calls each change one dimension and raise one event, both at width 9000. The two
// Move calls leave the size as it is and raise none, and the put by name raises the third event at
// 4500.
TEST(UserControlTest, ASizeChangeRaisesResizeAtOnceAndTheSameSizeNone) {
    auto page = std::make_shared<UserControl>();
    std::vector<float> widths; // the width each Resize finds
    // The handler reads the width back from the page, so the new size has to be stored before
    // Resize is raised; otherwise the list would hold old widths.
    auto resize = page->Resize.connect([&] { widths.push_back(page->width()); });

    page->setWidth(9000);
    page->setHeight(6000);
    page->Move(100, 100); // position only
    page->Move(0, 0, 9000, 6000);
    page->invokePut("Width", 4500);
    EXPECT_EQ(widths, (std::vector<float>{9000, 9000, 4500}));
}

TEST(UserControlTest, WindowedControlsHaveUniqueNonZeroHandles) {
    auto page = std::make_shared<UserControl>();
    // A set drops duplicates, so four handles that are all different are the only way to reach a
    // size of 4. The fourth comes from a second page, which shows that handles are unique across
    // pages and not just within one.
    std::set<int32_t> handles = {page->hWnd()};
    handles.insert(page->add<TextBox>("txtA")->hWnd());
    handles.insert(page->add<Frame>("fraA")->hWnd());
    handles.insert(std::make_shared<UserControl>()->invoke("hWnd").toInt32());
    EXPECT_EQ(handles.size(), 4u);
    EXPECT_FALSE(handles.contains(0));
    // A label has no window of its own, so asking for its handle is an error and not a zero.
    EXPECT_EQ(errorOf([&] { page->add<Label>("lblA")->hWnd(); }), com::err::MemberNotSupported);
}

// Each page knows only its own level: the host reports the embedded page, and the embedded page
// reports the text box inside it.
TEST(UserControlTest, TheActiveControlOfAHostIsTheEmbeddedPageThatHoldsTheFocus) {
    auto host = std::make_shared<UserControl>();
    auto hostBox = host->add<TextBox>("txtHost");
    auto inner = host->add<UserControl>("ConControl");
    auto innerBox = inner->add<TextBox>("txtTag");

    innerBox->SetFocus();
    EXPECT_EQ(host->ActiveControl(), inner);
    EXPECT_EQ(inner->ActiveControl(), innerBox);
    EXPECT_EQ(host->invoke("ActiveControl").object(), inner);
    hostBox->SetFocus();
    EXPECT_EQ(host->ActiveControl(), hostBox);
    // When the focus leaves for a control of the host, the embedded page must forget its active
    // control too, or both pages would claim to hold the focus.
    EXPECT_EQ(inner->ActiveControl(), nullptr);

    // The box itself is still enabled. The disabled page around it is enough to make SetFocus
    // fail.
    inner->setEnabled(false);
    EXPECT_EQ(errorOf([&] { innerBox->SetFocus(); }), com::err::InvalidProcedureCall);
}

// Focus events nest like the pages. On the way in, the embedded page gets the focus before its
// control; on the way out, the control loses it before the page does.
TEST(UserControlTest, AnEmbeddedPageGetsTheFocusWhenOneOfItsControlsGetsIt) {
    auto host = std::make_shared<UserControl>();
    auto hostBox = host->add<TextBox>("txtHost");
    auto inner = host->add<UserControl>("ToolBox");
    auto first = inner->add<TextBox>("txtFirst");
    auto second = inner->add<TextBox>("txtSecond");
    std::vector<std::string> log;
    std::vector<com::Connection> connections;
    // The element type is the common base, so that text boxes and a page fit in one list. Each
    // handler copies the pointer, because the list is gone once the loop ends.
    for (const std::shared_ptr<Control>& c : std::vector<std::shared_ptr<Control>>{hostBox, inner, first, second}) {
        connections.push_back(c->GotFocus.connect([&log, c] { log.push_back(c->name() + ".GotFocus"); }));
        connections.push_back(c->LostFocus.connect([&log, c] { log.push_back(c->name() + ".LostFocus"); }));
    }

    hostBox->SetFocus();
    first->SetFocus();
    second->SetFocus(); // within the page: the page keeps the focus
    hostBox->SetFocus();
    // The four SetFocus calls add 1, 3, 2 and 3 entries in turn. The third adds only the two text
    // boxes' events, since the focus stays within ToolBox.
    EXPECT_EQ(log, (std::vector<std::string>{"txtHost.GotFocus", "txtHost.LostFocus", "ToolBox.GotFocus",
                                             "txtFirst.GotFocus", "txtFirst.LostFocus", "txtSecond.GotFocus",
                                             "txtSecond.LostFocus", "ToolBox.LostFocus", "txtHost.GotFocus"}));
}

// The next tab index follows the highest one still in use, not the number of controls ever added.
// With txtC gone the highest is 1, so txtD gets 2; with txtD and txtB gone it is 0, so txtE gets
// 1.
TEST(UserControlTest, AnAddedControlTakesTheTabIndexAfterTheHighestInUse) {
    auto page = std::make_shared<UserControl>();
    auto a = page->add<TextBox>("txtA");
    page->add<TextBox>("txtB");
    page->add<TextBox>("txtC");
    page->add<Timer>("tmrTick"); // no tab index of its own
    page->Controls().Remove("txtC");
    EXPECT_EQ(page->add<TextBox>("txtD")->tabIndex(), 2);
    page->Controls().Remove("txtD");
    page->Controls().Remove("txtB");
    EXPECT_EQ(page->add<TextBox>("txtE")->tabIndex(), 1);
    a->setTabIndex(5); // renumbers: txtE 0, txtA 1
    EXPECT_EQ(a->tabIndex(), 1);
    // The value 5 was brought down to 1, the last place among two controls, so the next control
    // gets 2 and not 6.
    EXPECT_EQ(page->add<TextBox>("txtF")->tabIndex(), 2);
    page->Controls().Remove("txtA");
    page->Controls().Remove("txtF");
    page->Controls().Remove("txtE");
    // With only the timer left no tab index is in use, and counting starts again at 0.
    EXPECT_EQ(page->add<TextBox>("txtG")->tabIndex(), 0);
}

// A larger zOrder lies further in front. ZOrder without an argument brings the control to the
// front, 1 sends it to the back, and 2 is refused.
TEST(UserControlTest, ZOrderBringsToTheFrontOrSendsToTheBack) {
    auto page = std::make_shared<UserControl>();
    auto a = page->add<Label>("lblA");
    auto b = page->add<Label>("lblB");
    EXPECT_GT(b->zOrder(), a->zOrder()); // the newer lies in front
    a->ZOrder();
    EXPECT_GT(a->zOrder(), b->zOrder());
    std::vector<com::Variant> back = {1};
    a->invoke("ZOrder", back);
    EXPECT_LT(a->zOrder(), b->zOrder());
    EXPECT_EQ(errorOf([&] { a->ZOrder(2); }), com::err::InvalidProcedureCall);
}

// Weak pointers outlive the inner block and show whether anything still owns a control. A ring of
// shared pointers, such as child to container to page and back, would keep at least one of them
// from expiring.
TEST(UserControlTest, AReleasedPageLeavesNoLiveControl) {
    std::vector<std::weak_ptr<Control>> controls;
    {
        auto page = std::make_shared<UserControl>();
        auto frame = page->add<Frame>("fraGeneral");
        auto box = page->add<TextBox>("txtTag", frame);
        auto timer = page->add<Timer>("tmrCyclic");
        // A running timer has work pending in the message loop, which must neither keep the timer
        // alive nor remain after it has gone.
        timer->setInterval(1000);
        auto inner = page->add<UserControl>("ConControl", frame);
        auto innerBox = inner->add<CheckBox>("chkA");
        // Handlers that reach other controls, as pages connect them.
        auto onClick = innerBox->Click.connect([box] { box->setText("x"); });
        // The focus reaches through the embedded page to the check box, so the record of the
        // active control on both pages must not own a control either.
        innerBox->SetFocus();
        for (const auto& c :
             {std::shared_ptr<Control>(page), std::shared_ptr<Control>(frame), std::shared_ptr<Control>(box),
              std::shared_ptr<Control>(timer), std::shared_ptr<Control>(inner), std::shared_ptr<Control>(innerBox)})
            controls.push_back(c);
    }
    for (const auto& c : controls)
        EXPECT_TRUE(c.expired());
    EXPECT_EQ(testenv::loop().pendingCount(), 0u); // the timer stopped with its page
}

} // namespace
} // namespace ui

namespace ui {
namespace {

// Turns each item of the display list into its text form, in drawing order, so that a whole
// surface can be compared as a list of lines.
std::vector<std::string> drawn(const UserControl& surface) {
    std::vector<std::string> lines;
    for (const auto& item : surface.displayList().items())
        lines.push_back(DisplayList::text(item));
    return lines;
}

// Move takes twips although the surface's own scale is in pixels: at 15 twips a pixel, 4815 / 15
// gives the ScaleWidth of 321.
TEST(DrawingSurfaceTest, DrawsInPixelsKeepsWhatStillShowsAndRedrawsOnRefresh) {
    auto surface = std::make_shared<UserControl>();
    surface->setScaleMode(UserControl::kScalePixels);
    surface->Move(0, 0, 4815, 1200);
    EXPECT_EQ(surface->ScaleWidth(), 321);
    EXPECT_EQ(surface->TextWidth("100"), 21);
    EXPECT_EQ(surface->TextHeight("100"), 13);
    EXPECT_EQ(errorOf([&] { surface->setScaleMode(2); }), com::err::InvalidPropertyValue);

    // A later fill drops what it covers completely. The line ends at y 60 and the 13 pixel high
    // text at y 75, both inside the band from 45 to 80, so neither stays in the list.
    surface->drawLine(10, 50, 10, 60, kColorButtonText);
    surface->drawText(6.5f, 62, "0", kColorButtonText);
    surface->fillRectangle(10, 0, 100, 40, 0xFF0000);
    surface->fillRectangle(0, 45, 321, 80, kColorButtonFace); // hides the line and the text
    // Rectangles are given by two corners, not by a corner and a size. The last fill covers x 10
    // to 200: the first coloured rectangle, 10 to 100, goes completely, and the black one, 100 to
    // 311, is cut back to 200 to 311.
    surface->fillRectangle(100, 0, 311, 40, 0);
    surface->fillRectangle(10, 0, 200, 40, 0xFF0000); // leaves what shows of the black one
    EXPECT_EQ(drawn(*surface), (std::vector<std::string>{"rect (0,45)-(321,80) &H8000000F", "rect (200,0)-(311,40) &H0",
                                                          "rect (10,0)-(200,40) &HFF0000"}));

    int paints = 0;
    // Refresh discards what was drawn before and raises Paint once before it returns, so only what
    // the handler draws is left. The quote inside the text is written as it stands, without an
    // escape.
    auto painted = surface->Paint.connect([&] {
        ++paints;
        surface->drawText(1, 2, "x\"y", 0);
    });
    surface->Refresh();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(drawn(*surface), (std::vector<std::string>{"text (1,2) &H0 \"x\"y\""}));
    auto page = std::make_shared<UserControl>();
    page->add<UserControl>("ctlSurface")->drawLine(0, 0, 1, 1, 0);
    // The tree text also lists the drawing of a surface embedded in a page, one indented line for
    // each item.
    EXPECT_NE(ControlTreeText(*page).find("\n    line (0,0)-(1,1) &H0\n"), std::string::npos);
}

// Property names ignore case, so "zones" overwrites "Zones" and the bag holds two entries. Border
// is still the second one, so the overwritten entry kept its first place.
TEST(DrawingSurfaceTest, APropertyBagAnswersItsDefaultForAMissingNameAndKeepsTheWriteOrder) {
    PropertyBag bag;
    // A value equal to its default is stored as well. If it were left out here, Border would come
    // first and the check on the second entry would fail.
    bag.WriteProperty("Zones", uint8_t{3}, uint8_t{3});
    bag.WriteProperty("Border", 12.5f, 10.0f);
    bag.WriteProperty("zones", uint8_t{2}, uint8_t{3});
    EXPECT_EQ(bag.ReadProperty("ZONES", uint8_t{3}).toInt32(), 2);
    EXPECT_EQ(bag.ReadProperty("Missing", 7.5f).toDouble(), 7.5);
    ASSERT_EQ(bag.entries().size(), 2u);
    EXPECT_EQ(bag.entries()[1].name, "Border");
    EXPECT_EQ(bag.entries()[1].defaultValue.toDouble(), 10);
}

// Answers a popup menu with the item of a name, recording what it showed.
struct PickingSink : PopupMenuSink {
    // The name of the item to choose. An empty name, or one that isn't offered, matches nothing
    // and gives a null answer, which dismisses the menu.
    std::string pick;
    // One line for each popup, such as "mnuPopup: mnuAdd mnuSep", recorded whether or not an item
    // was picked.
    std::vector<std::string> shown;
    std::shared_ptr<Menu> OnPopupMenu(const Menu& menu, const std::vector<std::shared_ptr<Menu>>& items) override {
        std::string line = menu.name() + ":";
        std::shared_ptr<Menu> picked;
        for (const auto& item : items) {
            line += " " + item->name();
            if (item->name() == pick)
                picked = item;
        }
        shown.push_back(line);
        return picked;
    }
};

// The log mixes click names with "returned", so it shows that a click is raised before PopupMenu
// comes back to its caller.
TEST(PopupMenuTest, TheSinkPicksAVisibleItemWhoseClickComesBeforeTheCallReturns) {
    auto page = std::make_shared<UserControl>();
    auto popup = page->add<Menu>("mnuPopup");
    // The popup menu itself is hidden and can still be popped up; only the visibility of its items
    // decides what the sink is offered.
    popup->setVisible(false);
    auto add = [&](const char* name, const char* caption) {
        auto item = page->add<Menu>(name, popup);
        item->setCaption(caption);
        return item;
    };
    add("mnuAdd", "Add");
    add("mnuHidden", "Hidden")->setVisible(false);
    // The caption "-" makes the item a separator line: it is offered to the sink but raises no
    // Click when picked.
    add("mnuSep", "-");
    add("mnuOff", "Off")->setEnabled(false);
    add("mnuDelete", "Delete");
    std::vector<std::string> log;
    std::vector<com::Connection> clicks;
    // Controls is flat, so the loop also connects the popup menu itself. Its name never appears in
    // the expected log, so picking an item must not click the menu that holds it.
    for (const auto& control : page->Controls())
        clicks.push_back(control->Click.connect([&log, name = control->name()] { log.push_back(name); }));
    auto sink = std::make_shared<PickingSink>();
    // The test keeps the sink alive through its own pointer. Letting go of that pointer later is
    // enough to unset the sink, so whoever installs one has to hold on to it.
    PopupMenuSink::setSink(sink);

    // Only what shows can be picked, and a line or a greyed item takes no click.
    for (const char* pick : {"mnuDelete", "", "mnuSep", "mnuOff", "mnuHidden", "mnuAdd"}) {
        sink->pick = pick;
        page->PopupMenu(popup);
        log.push_back("returned");
    }
    // Of the six picks only mnuDelete and mnuAdd raise a click. The hidden item was never offered,
    // so asking for it matches nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"mnuDelete", "returned", "returned", "returned", "returned", "returned",
                                             "mnuAdd", "returned"}));
    EXPECT_EQ(sink->shown.front(), "mnuPopup: mnuAdd mnuSep mnuOff mnuDelete");
    EXPECT_EQ(sink->shown.size(), 6u);

    // Without a sink the menu is dismissed.
    sink.reset();
    log.clear();
    page->PopupMenu(popup);
    EXPECT_TRUE(log.empty());

    auto other = std::make_shared<UserControl>();
    auto empty = page->add<Menu>("mnuEmpty");
    // A page pops up only menus of its own, and a menu without items is refused instead of shown
    // empty.
    EXPECT_EQ(errorOf([&] { other->PopupMenu(popup); }), com::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { page->PopupMenu(empty); }), com::err::InvalidProcedureCall);
}

} // namespace
} // namespace ui
