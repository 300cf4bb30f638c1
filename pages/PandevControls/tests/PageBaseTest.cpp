// What every page does alike, through the stand-in frame: opening with or without the data-set
// lock, the lock events, localisation, help, the close on the bar and the release.
#include "FixturePage.h"
#include "PageSession.h"

#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/Colors.h"
#include "ui/ControlTreeText.h"
#include "ui/HelpViewer.h"
#include "ui/UserInput.h"

#include "com/Object.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

// The viewer's record of calls and open windows is shared by the whole process, so it is emptied
// after each test. Otherwise the check that a release made no help call, or that one click made
// exactly one, would count what an earlier test left.
const bool kHelpViewerReset = testenv::resetAfterEachTest([] { ui::HelpViewer::reset(); });

struct Session : PageSession {
    using PageSession::PageSession;
    // Each call overwrites invokeId with the newest page's id, so a test that opens a second page
    // must copy the first id beforehand. Null means that the page did not open or is of another
    // class.
    std::shared_ptr<FixturePage> open(const char* progId = FixturePage::kProgId) {
        return PageSession::open<FixturePage>(progId);
    }
};

class PageBaseTest : public PageTest {
protected:
    fs::path project = testenv::folder().path() / "project";
    // One table handed to each session of a test: that is what lets the frames of two users
    // compete for the same tag.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
};

TEST_F(PageBaseTest, APageOpensEditableLocalisedAndWithItsBar) {
    Session ann(project, "Ann", 3, locks);
    const auto page = ann.open();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->dataSetIsLocked());
    EXPECT_FALSE(page->txtTag->locked());
    // The numbered resource texts make the id visible in the result: a caption localised with id
    // 1201 reads "T1201", so a wrong id shows up at once.
    EXPECT_EQ(page->fraGeneral->caption(), "T1201");
    EXPECT_EQ(page->fraGeneral->toolTipText(), "T1201");
    EXPECT_EQ(page->lblTag->caption(), "T1500");
    EXPECT_EQ(locks->Holder(kTag), "Ann");
    EXPECT_TRUE(ann.kernel()->OpenControls().contains(ann.invokeId));
    // The order counts as well as the calls: the first five entries are compared by position, and
    // the size is asserted first so that the indexing stays in range.
    const auto& calls = page->buttonBar()->calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "SetResourceServer(Object)");
    EXPECT_EQ(calls[1], "SetButtonsVisible(True, True, True, False)");
    EXPECT_EQ(calls[2], "SetSize(4000, 6000)");
    // Finding the prefix at position 0 is a starts-with check; the arguments after the user's name
    // are left open.
    EXPECT_EQ(calls[3].rfind("ShowUserInfo(\"Ann\", ", 0), 0u) << calls[3];
    EXPECT_EQ(calls[4], "ShowProjectInfo(\"Ann\", \"Plant\")");
}

// Another user holds the data set: the page opens read-only, hears who took the data set, and
// becomes editable once the lock comes back to it.
TEST_F(PageBaseTest, ARefusedLockMakesThePageReadOnlyUntilTheDataSetIsFree) {
    // User2 has to open first, since the order of opening decides who is granted the lock and who
    // is refused.
    Session user2(project, "User2", 4, locks);
    ASSERT_TRUE(user2.open());
    Session ann(project, "Ann", 3, locks);
    const auto page = ann.open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->dataSetIsLocked());
    EXPECT_TRUE(page->txtTag->locked());
    EXPECT_EQ(page->txtTag->backColor(), ui::kColorButtonFace);
    EXPECT_FALSE(page->buttonBar()->button(ui::ButtonControl::Button::Apply)->enabled());
    EXPECT_EQ(page->buttonBar()->calls().back(), "DisableApply()") << "the fields and the bar before ControlOpened";
    EXPECT_TRUE(ann.kernel()->OpenControls().contains(ann.invokeId));

    // The event is raised by hand on Ann's kernel; the page answers with text 1311 followed by the
    // holder's name.
    ann.kernel()->OnLockDataSet(kTag, "User2");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311 User2");

    // Closing the holder's page is all that happens here. Ann's page is not reopened, yet it takes
    // the lock, restores its fields and Apply, and clears the status that named User2.
    EXPECT_TRUE(user2.frame->ClosePage(user2.invokeId));
    EXPECT_FALSE(page->dataSetIsLocked());
    EXPECT_FALSE(page->txtTag->locked());
    EXPECT_EQ(page->txtTag->backColor(), ui::kColorWindowBackground);
    EXPECT_EQ(page->buttonBar()->statusText(), "");
    EXPECT_TRUE(page->buttonBar()->button(ui::ButtonControl::Button::Apply)->enabled());
    EXPECT_EQ(locks->Holder(kTag), "Ann");
}

// A page that was refused the lock gives back none: closing it leaves the lock that another
// page of the same DTM was granted later.
TEST_F(PageBaseTest, APageGivesBackOnlyTheLocksItWasGranted) {
    Session user2(project, "User2", 4, locks);
    ASSERT_TRUE(user2.open());
    Session ann(project, "Ann", 3, locks);
    const auto refused = ann.open(FixturePage::kQuietProgId);
    // Kept because the next open replaces invokeId, and the refused page must be closed by its own
    // id.
    const std::string refusedId = ann.invokeId;
    ASSERT_TRUE(refused && refused->dataSetIsLocked());
    ASSERT_TRUE(user2.frame->ClosePage(user2.invokeId));
    const auto granted = ann.open();
    ASSERT_TRUE(granted && !granted->dataSetIsLocked());

    // The holder is recorded by user, and both pages belong to Ann. If the refused page gave back
    // a lock on closing, the granted page's lock would be gone and the holder empty.
    EXPECT_TRUE(ann.frame->ClosePage(refusedId));
    EXPECT_EQ(locks->Holder(kTag), "Ann");
    EXPECT_TRUE(ann.frame->ClosePage(ann.invokeId));
    EXPECT_EQ(locks->Holder(kTag), std::nullopt);
}

TEST_F(PageBaseTest, ReleaseDisablesReportsGivesBackAndLetsGoOfEverything) {
    Session ann(project, "Ann", 3, locks);
    // Counted after the session is built, so that the frame and the DTM are in both counts and
    // only what the page adds can make a difference.
    const long before = com::Object::liveCount();
    std::weak_ptr<FixturePage> watch;
    {
        // This reference keeps the page alive past ClosePage so that its released state can be
        // read. It has to go out of scope before the weak pointer is checked.
        const auto page = ann.open();
        ASSERT_TRUE(page);
        watch = page;
        EXPECT_TRUE(ann.frame->ClosePage(ann.invokeId));
        for (const auto& control : page->Controls())
            EXPECT_FALSE(control->enabled()) << control->name();
        EXPECT_FALSE(page->enabled());
        EXPECT_TRUE(page->releasing());
        EXPECT_FALSE(ann.kernel()->OpenControls().contains(ann.invokeId));
        EXPECT_EQ(locks->Holder(kTag), std::nullopt);
        EXPECT_EQ(page->buttonBar()->calls().back(), "ReleaseButtons()");
        EXPECT_TRUE(ui::HelpViewer::calls().empty()) << "no help was opened, so none is closed";
        // An event after the release began changes nothing.
        ann.kernel()->OnLockDataSet(kTag, "User2");
        EXPECT_EQ(page->buttonBar()->statusText(), "");
    }
    // With the test's own reference gone, an expired pointer shows that neither the frame, the
    // kernel nor a cycle among the page's own objects still holds the page. The object count
    // extends this to whatever else the page created.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(com::Object::liveCount(), before);
}

TEST_F(PageBaseTest, HelpOpensAtThePagesContextAndClosesWithThePage) {
    Session ann(project, "Ann", 3, locks);
    const auto page = ann.open();
    ASSERT_TRUE(page);
    // The program folder is "bin" under the install root, so the expected path ending "\..\Help"
    // steps out of "bin" and lands in this folder.
    const fs::path help = install / "Help";
    fs::create_directories(help);
    os::writeFile(help / "OnlineHelp_Kestrin9.chm", "help");
    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(ui::ButtonControl::Button::Help)));
    EXPECT_NE(page->helpWindow(), 0);
    ASSERT_EQ(ui::HelpViewer::calls().size(), 1u);
    EXPECT_EQ(ui::HelpViewer::calls()[0].data, 1100);
    EXPECT_TRUE(ui::HelpViewer::calls()[0].file.ends_with("\\..\\Help\\OnlineHelp_Kestrin9.chm"));
    EXPECT_TRUE(ann.frame->ClosePage(ann.invokeId));
    EXPECT_EQ(ui::HelpViewer::openWindowCount(), 0u);
}

// A page whose opening failed after it took the data-set lock gives it back as it is dropped.
TEST_F(PageBaseTest, APageThatFailsToOpenLeavesTheDataSetFree) {
    Session ann(project, "Ann", 3, locks);
    // Nothing is returned, so the test holds no reference that could delay the page's destruction
    // and with it the return of the lock.
    EXPECT_FALSE(ann.open(FixturePage::kFailingProgId));
    EXPECT_EQ(locks->Holder(kTag), std::nullopt);
}

// The bar's Close asks the frame to close the page; the frame does so once the click returned.
TEST_F(PageBaseTest, CloseOnTheBarReleasesThePageAfterTheClick) {
    Session ann(project, "Ann", 3, locks);
    const auto page = ann.open();
    ASSERT_TRUE(page);
    // Opening leaves the fourth button hidden, so Close is shown before it is clicked.
    page->buttonBar()->SetButtonsVisible(false, false, false, true);
    ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(ui::ButtonControl::Button::Close)));
    EXPECT_FALSE(page->releasing()) << "not inside the click";
    // The close waits in the message loop. Running it here, after the click returned, means the
    // page is not taken down while its own button's handler is still on the stack.
    testenv::loop().doEvents();
    EXPECT_TRUE(page->releasing());
    EXPECT_EQ(ann.frame->Page(ann.invokeId), nullptr);
}

// Covers both ways an opening can fail, a missing page class and a page that refuses to open, and
// then closes the DTM while a page is still open.
TEST_F(PageBaseTest, TheFrameClosesAPagesDtmOnlyAfterThePageAndDropsPagesItCannotOpen) {
    Session ann(project, "Ann", 3, locks);
    const auto page = ann.open();
    ASSERT_TRUE(page);
    EXPECT_EQ(ann.frame->OpenPage(kTag, 114), "");
    EXPECT_NE(ann.out.str().find("no page class PandevTest.TestControl"), std::string::npos) << ann.out.str();
    EXPECT_FALSE(ann.open(FixturePage::kFailingProgId));
    EXPECT_NE(ann.out.str().find("did not open"), std::string::npos) << ann.out.str();
    EXPECT_EQ(ann.kernel()->OpenControls().size(), 1u) << "only the page that opened";
    // The page was not closed first: closing the DTM has to release it. The session's destructor
    // looks for the DTM before closing it, so a test may close it itself.
    EXPECT_TRUE(ann.frame->CloseDtm(kTag, false));
    EXPECT_TRUE(page->releasing());
}

} // namespace
} // namespace PandevControls::testing
