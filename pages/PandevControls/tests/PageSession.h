#pragma once
// What the page tests share: a program folder whose resource texts read "T" & number, and a
// frame session of one user with the DTM open in front of a simulated device.

#include "frame/channel/ParentChannel.h"
#include "frame/host/FdtFrame.h"

#include "testenv/TestEnvironment.h"
#include "ui/Screen.h"
#include "ui/UserControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace frame {
class ParentChannel;
class SimulatedHartDevice;
struct SimulatedHartProfile;
} // namespace frame
namespace PandevDtm {
class Main;
class ParameterManager;
} // namespace PandevDtm
namespace plinth {
class DataSetLockTable;
class PlinthDtmMain;
} // namespace plinth

namespace PandevControls {
class ListControl;
} // namespace PandevControls

namespace PandevControls::testing {

inline const std::string kTag = "HART-1";

// A page that waits sets the application-wide pointer; each test starts with the default.
inline const bool kScreenPointerReset = testenv::resetAfterEachTest([] { ui::Screen::reset(); });

// Registers the DTM's libraries, the pages and the fixture pages.
void registerAll();
// The program folder's resource texts read "T" & number from now on; the data files around it
// are the build's own. Answers the install root (the program folder's parent).
std::filesystem::path useNumberedTexts();

// A page test's fixture base: the libraries registered and the numbered texts in place before
// the fixture's members are built.
class PageTest : public ::testing::Test {
protected:
    PageTest() : install(prepare()) {}
    static std::filesystem::path prepare() {
        registerAll();
        return useNumberedTexts();
    }
    // The install root around the program folder.
    std::filesystem::path install;
};

// One frame session (one user of the project) with the DTM open.
class PageSession {
public:
    PageSession(const std::filesystem::path& project, const std::string& user, long fdtUserLevel,
                const std::shared_ptr<plinth::DataSetLockTable>& locks);
    ~PageSession();

    // The device behind the parent channel, uploaded into the data set.
    void connect(const frame::SimulatedHartProfile& profile, frame::ParentChannel::Options options = {});
    // Opens a page; nothing when it did not open.
    template <class Page>
    std::shared_ptr<Page> open(const std::string& progId) {
        invokeId = frame->OpenPageAs(kTag, progId);
        return std::dynamic_pointer_cast<Page>(frame->Page(invokeId));
    }
    std::shared_ptr<PandevDtm::Main> dtm() const;
    std::shared_ptr<plinth::PlinthDtmMain> kernel() const;
    std::shared_ptr<PandevDtm::ParameterManager> parameters() const;
    // Stores a value in the data set as a change, entered: the data set judges it.
    void set(const std::string& name, const com::Variant& value);
    // Stores a value in the data set as the device's answer brings it.
    void setRead(const std::string& name, const com::Variant& value);
    // Names the DTM's device type 17, 12, version 2.1, and the languages 1031 and by default
    // 1033: the names the designed screens written into the project are looked up by.
    void nameScreensDeviceType();
    // The DTM's project folder, where the designed screens lie.
    std::filesystem::path projectFolder() const;

    std::ostringstream out;
    std::shared_ptr<frame::FdtFrame> frame;
    std::shared_ptr<frame::SimulatedHartDevice> device;
    // The channel in front of the device, whose record keeps what reached it.
    std::shared_ptr<frame::ParentChannel> channel;
    std::string invokeId;
};

// The list page's row of the variable's name; -1 when it shows none.
int32_t listRowOf(ListControl& list, const std::string& name);
// Types the text into the row's value cell as a user does (Enter on the cell opens its editor; the
// text and Enter commit it) and checks the row for the next Write.
void typeIntoListRow(ListControl& list, int32_t row, const std::string& text);

} // namespace PandevControls::testing
