/*
 * Builds the surroundings a page test runs in and drives them as a user or a device would. The
 * class libraries and the numbered texts must be in place before a session is made, because its
 * constructor already opens the DTM under kTag. The accessors keep no copies: each goes from the
 * frame to the DTM and on to its kernel and parameters, so they need the DTM to be open. The list
 * helpers work on a page's grid alone and need no session.
 */
#include "PageSession.h"

#include "FixturePage.h"
#include "FormHostPage.h"

#include "PandevComm/Registration.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/Registration.h"
#include "ScreenPlayer/Registration.h"
#include "StreamPort/Registration.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"
#include "ui/FlexGrid.h"
#include "ui/Registration.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "os/Files.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>


namespace PandevControls::testing {

namespace fs = std::filesystem;

// PageTest calls this for every test, while the registry is one for the process, so each library
// must bear being registered again.
void registerAll() {
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    ui::registerClasses(registry);
    ScreenPlayer::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    PandevControls::registerClasses(registry);
    FixturePage::registerClasses(registry);
    FormHostPage::registerClasses(registry);
}

fs::path useNumberedTexts() {
    // Read before setProgramFolder below redirects the program folder; afterwards the links would
    // point back into the test's own install.
    const fs::path real = os::nativePath(os::programFolder());
    const fs::path root = testenv::folder().path() / "install";
    const fs::path bin = root / "bin";
    fs::create_directories(bin / "PandevResources");
    // Linked, not copied. Both canonical and the link creation throw, the first when the build's
    // folder is missing, the second when the link already exists, so the test folder must not hold
    // an earlier install.
    for (const char* folder : {"XML", "Templates", "MediaFiles"})
        fs::create_directory_symlink(fs::canonical(real / ".." / folder), root / folder);
    fs::create_directory_symlink(fs::canonical(real / "ZEBResourceServerData"), bin / "ZEBResourceServerData");
    // Every id a page may name, and more.
    std::string texts = "<Resources languageId=\"9\">\n";
    // Ids 1 to 3999 are covered; 1201, for example, becomes a Text element with the content T1201.
    for (int id = 1; id < 4000; ++id)
        texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>\n";
    os::writeFile(bin / "PandevResources" / "9.xml", texts + "</Resources>\n");
    testenv::setProgramFolder(bin);
    return root;
}

PageSession::PageSession(const fs::path& project, const std::string& user, long fdtUserLevel,
                         const std::shared_ptr<plinth::DataSetLockTable>& locks) {
    // The frame writes its messages to out, which is declared before it in the class and therefore
    // is built earlier and destroyed later.
    frame = std::make_shared<frame::FdtFrame>(project, frame::UserInformation{fdtUserLevel, user, "Plant"}, out, locks);
    frame->OpenDtm(PandevDtm::Main::ProgId, kTag);
}

PageSession::~PageSession() {
    // A test may have closed the DTM itself, in which case there is nothing left to close.
    if (frame->Dtm(kTag))
        frame->CloseDtm(kTag, false);
}

// A failed ASSERT leaves only this function, not the test that called it.
void PageSession::connect(const frame::SimulatedHartProfile& profile, frame::ParentChannel::Options options) {
    device = std::make_shared<frame::SimulatedHartDevice>(profile);
    channel = frame->SetDeviceCommunication(kTag, device, options);
    ASSERT_TRUE(channel);
    ASSERT_EQ(frame->UploadDataSet(kTag), true) << out.str();
}

std::shared_ptr<PandevDtm::Main> PageSession::dtm() const {
    return std::dynamic_pointer_cast<PandevDtm::Main>(frame->Dtm(kTag));
}

// Dereferences the DTM without a check, so it must not be called once the DTM is closed.
std::shared_ptr<plinth::PlinthDtmMain> PageSession::kernel() const { return dtm()->DtmKernel(); }

std::shared_ptr<PandevDtm::ParameterManager> PageSession::parameters() const {
    return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(kernel()->ParameterManager());
}

void PageSession::set(const std::string& name, const com::Variant& value) {
    const auto offline = parameters()->ParameterListManager();
    // The value is stored under the type the list already has for that name, so callers pass only
    // name and value.
    offline->SetValueByName(name, value, offline->GetTypeByName(name));
}

void PageSession::setRead(const std::string& name, const com::Variant& value) {
    const auto offline = parameters()->ParameterListManager();
    // Needs a name: an unnamed scope would end with its own statement, and the value would be
    // stored as entered, not read.
    const PandevDtm::ParameterListManager::OriginScope read(*offline, PandevDtm::ValueOrigin::Read);
    offline->SetValueByName(name, value, offline->GetTypeByName(name));
}

void PageSession::nameScreensDeviceType() {
    const auto type = dtm()->DeviceType();
    type->setManufacturerId(17);
    type->setDeviceTypeId(12);
    type->VersionInformation()->setVersion("2.1");
    const auto resources = kernel()->ResourceServer();
    resources->SetLanguageId(1031);
    resources->SetDefaultLanguageId(1033);
}

fs::path PageSession::projectFolder() const { return os::nativePath(dtm()->ProjectRelatedPath()); }

int32_t listRowOf(ListControl& list, const std::string& name) {
    const auto& grid = *list.VariableTable;
    // Starts at 1 to pass over the heading row, so a row that was found is above 0, which is what
    // callers assert.
    for (int32_t r = 1; r < grid.rows(); ++r)
        if (grid.textMatrix(r, ListControl::kNameCol) == name)
            return r;
    return -1;
}

void typeIntoListRow(ListControl& list, int32_t row, const std::string& text) {
    auto& grid = *list.VariableTable;
    // The key event carries no cell, so the current row and column must be set before it is
    // raised.
    grid.setRow(row);
    grid.setCol(ListControl::kValueCol);
    int16_t enter = 13;
    grid.KeyPress.raise(enter);
    list.TextInput->setText(text);
    ASSERT_TRUE(ui::UserInput::type(*list.TextInput, "\r"));
    list.SetCheckCell(row, ListControl::kSelectCol, true);
}

} // namespace PandevControls::testing
