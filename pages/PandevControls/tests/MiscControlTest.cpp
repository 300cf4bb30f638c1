// The document link tab on a host page: the stored link, the Open dialog and its cancel, the
// change mark, and the kernel state in which the link cannot be edited.
#include "FormHostPage.h"
#include "PageSession.h"

#include "PandevControls/MiscControl/MiscControl.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Font.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

// The constructor body runs after every member is built, so both files exist on disk and the link
// to manual.pdf is stored before a test opens the page.
class MiscControlTest : public PageTest {
protected:
    MiscControlTest() {
        fs::create_directories(documents);
        os::writeFile(stored, "stored");
        os::writeFile(other, "other");
        session.set("ZEB_DOCUMENT_LINK", com::Variant(stored.string()));
    }
    // The chooser is set through a static call and would outlast the test, so an empty one
    // replaces it here.
    ~MiscControlTest() override { ui::CommonDialog::setChooser({}); }
    // A gtest ASSERT needs a void function, hence the EXPECT in one that returns the page.
    std::shared_ptr<FormHostPage> open() {
        const auto page = session.open<FormHostPage>(FormHostPage::kProgId);
        EXPECT_TRUE(page && page->documentLinkOpened) << session.out.str();
        return page;
    }
    // An empty optional plays the user's cancel. The answer is captured by copy because the
    // chooser runs after this call has returned.
    void choose(std::optional<std::string> answer) {
        ui::CommonDialog::setChooser([answer](const ui::CommonDialog::Request&) { return answer; });
    }

    // Members are built in declaration order: locks must precede session, which takes it, and
    // documents must precede the two paths derived from it.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{testenv::folder().path() / "project", "Ann", 3, locks};
    fs::path documents = testenv::folder().path() / "documents";
    fs::path stored = documents / "manual.pdf";
    fs::path other = documents / "sheet.pdf";
};

TEST_F(MiscControlTest, BrowseMarksAnotherFileAndACancelPutsTheStoredLinkBack) {
    session.kernel()->UserMessageService()->SetMayShowDialogs(true);
    const auto page = open();
    auto& tab = *page->documentLink;
    EXPECT_EQ(tab.txtDocumentLink->text(), stored.string());
    EXPECT_TRUE(tab.txtDocumentLink->enabled());
    EXPECT_FALSE(tab.txtDocumentLink->locked());
    ASSERT_TRUE(tab.cmdBrowse->visible());

    choose(other.string());
    ASSERT_TRUE(ui::UserInput::click(*tab.cmdBrowse));
    EXPECT_EQ(tab.txtDocumentLink->text(), other.string());
    EXPECT_TRUE(tab.txtDocumentLink->font()->underline());

    // The box shows sheet.pdf at this point, so the cancel has to restore manual.pdf and drop the
    // underline, not merely leave the box alone.
    choose(std::nullopt);
    ASSERT_TRUE(ui::UserInput::click(*tab.cmdBrowse));
    EXPECT_EQ(tab.txtDocumentLink->text(), stored.string());
    EXPECT_FALSE(tab.txtDocumentLink->font()->underline());
}

TEST_F(MiscControlTest, WithTheCommunicationSetTheLinkCannotBeEdited) {
    // Connecting comes before opening, so the page already meets this state when it opens.
    session.connect({});
    ASSERT_EQ(session.kernel()->State(), MiscControl::kCommunicationSetState);
    const auto page = open();
    auto& tab = *page->documentLink;
    EXPECT_FALSE(tab.txtDocumentLink->enabled());
    // An explicit request to enable must not override the state either.
    tab.EnableDocumentLink();
    EXPECT_FALSE(tab.txtDocumentLink->enabled());
    EXPECT_TRUE(tab.txtDocumentLink->locked());
}

} // namespace
} // namespace PandevControls::testing
