// The about page: the installation's products and the FDT version, the details of the DTM's own
// package, and a layout that never goes below zero width.
#include "PageSession.h"

#include "PandevControls/AboutControl/AboutControl.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/ListItemCollection.h"
#include "ui/UserInput.h"

#include "os/Installer.h"
#include "os/Registry.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace PandevControls::testing {
namespace {

class AboutControlTest : public PageTest {
protected:
    std::shared_ptr<AboutControl> open() { return session.open<AboutControl>(AboutControl::kProgId); }
    // What the installer recorded of a package.
    void record(int package, const std::string& name, const std::string& value) {
        // The key is built from the package's product code, the index counting from 0 in
        // kProductCodes. Tests record before they open the page, so the values are there when it
        // fills its list.
        os::Registry().writeString(os::Registry::Root::LocalMachine,
                                   os::Installer::InstallPropertiesKey(PandevDtm::ParameterManager::kProductCodes[package]),
                                   name, value);
    }
    std::vector<std::string> rows(const AboutControl& page) {
        std::vector<std::string> out;
        for (const auto& item : *page.lvComponentView->ListItems())
            out.push_back(item->text() + " | " + item->subItem(1));
        return out;
    }
    PageSession session{testenv::folder().path() / "project", "Ann", 4, std::make_shared<plinth::DataSetLockTable>()};
};

TEST_F(AboutControlTest, WithNothingInstalledItShowsTheFdtVersionAndPlaceholders) {
    const auto page = open();
    ASSERT_TRUE(page) << session.out.str();
    EXPECT_EQ(rows(*page), (std::vector<std::string>{"FDT | 1.2"}));
    // Resource texts appear here as T and their id. A detail that the registry lacks reads ---,
    // and the last label has two of them, for the publisher and for the registered company on the
    // line below.
    EXPECT_EQ(page->Text1->text(), "T1267\t\t---\r\n\r\nT1268\t\t---\r\n\r\nT1269\t---\r\n\r\nT1270\t---\r\n\t\t---");
    EXPECT_EQ(page->Label1->caption(), "T1272");
    EXPECT_EQ(page->Label2->caption(), "T1271");
    EXPECT_EQ(page->cmdOK->caption(), "T110");
    EXPECT_EQ(page->cmdOK->toolTipText(), "T116");
    EXPECT_TRUE(page->cmdOK->enabled());
    EXPECT_TRUE(page->Image1->picture()) << "the logo of the installation";
    EXPECT_TRUE(session.kernel()->OpenControls().contains(session.invokeId));
}

TEST_F(AboutControlTest, ListsThePackagesAndIndentsTheTelephonesSecondLine) {
    record(0, "DisplayName", "Pandev");
    record(0, "DisplayVersion", "5.2.1");
    record(0, "Publisher", "Corvane");
    record(0, "RegCompany", "Plant Inc.");
    record(0, "HelpTelephone", "+1 555 0100\r\n+1 555 0199");
    record(0, "InstallLocation", "C:\\Pandev\\");
    record(1, "DisplayName", "Pandev Pages");
    record(1, "DisplayVersion", "2.1.0");
    const auto page = open();
    ASSERT_TRUE(page);
    // Packages without a record get no row, and the FDT row stays last. The first package shows
    // its version once, the second also in brackets with a blank after it.
    EXPECT_EQ(rows(*page),
              (std::vector<std::string>{"Pandev | 5.2.1", "Pandev Pages | 2.1.0 [2.1.0] ", "FDT | 1.2"}));
    // The line break inside the telephone value gets two tabs after it, which sets the second
    // number under the first. The publisher fills both the first line and the last label.
    EXPECT_EQ(page->Text1->text(), "T1267\t\tCorvane\r\n\r\nT1268\t\t+1 555 0100\r\n\t\t+1 555 0199\r\n\r\n"
                                   "T1269\tC:\\Pandev\\\r\n\r\nT1270\tCorvane\r\n\t\tPlant Inc.");
}

TEST_F(AboutControlTest, ANarrowPageGivesZeroWidthsAndOkAsksForTheClose) {
    const auto page = open();
    ASSERT_TRUE(page);
    // By the list's formula below, 2000 / 15 gives 133, and less 10 and 168 that is -45, so the
    // width is held at 0. At 8640 the same sum is 576 - 10 - 168 = 398, times 15 is 5970.
    page->setWidth(2000);
    EXPECT_EQ(page->lvComponentView->width(), 0);
    EXPECT_EQ(page->Text1->width(), 0);
    page->setWidth(8640);
    EXPECT_EQ(page->lvComponentView->width(), (8640 / 15 - 10 - 2520 / 15) * 15);
    // The click only asks for the close, which runs in the loop; the page pointer held here keeps
    // the object alive so that releasing can still be read.
    ASSERT_TRUE(ui::UserInput::click(*page->cmdOK));
    testenv::loop().doEvents();
    EXPECT_EQ(session.frame->Page(session.invokeId), nullptr) << "closed after the click";
    EXPECT_TRUE(page->releasing());
}

} // namespace
} // namespace PandevControls::testing
