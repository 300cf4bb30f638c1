/*
 * Carries out the shared steps that a page calls one by one while it opens, edits and is released.
 * The kernel taken from the DTM comes first, since the control support, the resource server, the
 * managers and the schema path are fetched through it; the managers in turn feed the lock, the
 * button bar and the user level. Editing hangs on m_bDataSetIsLocked together with admitsEditing,
 * and the kernel's lock events change that state later. Giving locks back and telling the frame
 * still need those pointers, so the references have to be dropped last.
 */
#include "PandevControls/common/PageBase.h"

#include "PandevTables/Server.h"
#include "common/Help.h"
#include "common/Localization.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/IFdtContainer.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "ui/Colors.h"
#include "ui/TextBox.h"
#include "xml/SchemaCache.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Paths.h"

namespace PandevControls {

namespace {

constexpr const char* kPageBaseSource = "PageBase";
constexpr const char* kNotOpened = "The page is not open";
constexpr const char* kNoManagers = "The page has not taken the DTM's managers";
// Joined to the program folder without a separator, hence the leading backslash: a program folder
// of C:\X\Bin gives C:\X\Bin\..\XML\ParameterListSchema.xml, a file in C:\X\XML.
constexpr const char* kParameterListSchema = "\\..\\XML\\ParameterListSchema.xml";

} // namespace

PageBase::PageBase() = default;

PageBase::~PageBase() = default;

void PageBase::addButtonBar() { m_objButtonControl = add<ui::ButtonControl>(kButtonBarName); }

// --- Init ---

void PageBase::beginInit() { m_bReleasing = false; }

// An expired DTM and an object of another class both come out of the cast as null, so one check
// covers them. The local pointer keeps the DTM alive until its kernel is taken, because the member
// is weak.
void PageBase::takeDtm(const std::weak_ptr<com::Object>& dtm) {
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(dtm.lock());
    m_objDtm = com::required(main, kPageBaseSource, "The page was given no DTM");
    m_objPlinthDtm = com::required(main->DtmKernel(), kPageBaseSource, "The DTM has no kernel");
}

void PageBase::takeControlSupport(const std::string& invokeId) {
    m_objDtmControlSupport = com::required(std::dynamic_pointer_cast<plinth::DtmControlSupport>(m_objPlinthDtm), kPageBaseSource,
                                           "The kernel offers no control support");
    m_objResourceServer = m_objPlinthDtm->ResourceServer();
    m_sResourceBasePath = os::programFolder() + "\\PandevResources";
    m_sInvokeId = invokeId;
}

void PageBase::createSchemaCache(std::initializer_list<std::string_view> furtherSchemas) {
    m_objSchemaCache = std::make_shared<xml::SchemaCache>();
    const auto container = com::required(m_objPlinthDtm->FdtContainer(), kPageBaseSource, "The DTM has no frame");
    m_objSchemaCache->SetSchemaPath(container->GetXmlSchemaPath());
    // A schema that cannot be added is not the page's failure: the documents it guards are
    // refused later with their own message.
    m_objSchemaCache->AddSchema(os::programFolder() + kParameterListSchema);
    for (const auto schema : furtherSchemas)
        m_objSchemaCache->AddSchema(os::programFolder() + std::string(schema));
}

void PageBase::createTableServer() {
    m_objTableServer = std::make_shared<PandevTables::Server>();
    m_objTableServer->Initialize(m_objResourceServer);
}

void PageBase::takeManagers() {
    m_objParameterManager = com::required(
        std::dynamic_pointer_cast<PandevDtm::ParameterManager>(m_objPlinthDtm->ParameterManager()), kPageBaseSource,
        "The DTM has no parameter manager");
    m_objFunctionManager = com::required(
        std::dynamic_pointer_cast<PandevDtm::FunctionManager>(m_objPlinthDtm->FunctionManager()), kPageBaseSource,
        "The DTM has no function manager");
    m_objUserMessageService = m_objPlinthDtm->UserMessageService();
}

// May run more than once, since an unlock event asks again. Refused at first and granted later,
// the count goes from 0 to 1 and the flag from true to false; giveBackLocks then returns one lock.
void PageBase::lockDataSet() {
    const bool granted = com::required(m_objParameterManager, kPageBaseSource, kNoManagers)->IncrementLocks();
    if (granted)
        ++m_iGrantedLocks;
    m_bDataSetIsLocked = !granted;
}

void PageBase::setUpButtonBar(bool ok, bool cancel, bool apply, bool close, bool showProjectInfo) {
    auto& bar = *com::required(m_objButtonControl, kPageBaseSource, "The page has no button bar");
    bar.SetResourceServer(m_objResourceServer);
    bar.setVisible(true);
    bar.SetButtonsVisible(ok, cancel, apply, close);
    bar.SetSize(height(), width());
    const auto& functions = com::required(m_objFunctionManager, kPageBaseSource, kNoManagers);
    bar.ShowUserInfo(functions->UserName(), functions->TextForUserLevel(functions->userLevel()));
    if (showProjectInfo)
        bar.ShowProjectInfo(functions->UserName(), functions->ProjectName());
}

// Takes rights away and gives none: the editable case returns with the controls as they are. A
// refused lock settles it before the user level is asked.
void PageBase::applyEditableRule() {
    if (!m_bDataSetIsLocked && admitsEditing(userLevel()))
        return;
    setFieldsEditable(false);
    if (m_objButtonControl)
        m_objButtonControl->DisableApply();
}

void PageBase::localize() { controls::LocalizeControls(*this, m_objResourceServer, m_sResourceBasePath); }

void PageBase::localizeTabs() { controls::LocalizeTabControls(*this, m_objResourceServer, m_sResourceBasePath); }

void PageBase::controlOpened() {
    com::required(m_objDtmControlSupport, kPageBaseSource, kNotOpened)->ControlOpened(m_sInvokeId);
}

// --- PrepareToRelease ---

void PageBase::beginRelease() { m_bReleasing = true; }

void PageBase::closeHelp() {
    if (m_lHelpWindow != 0)
        controls::CloseAllHelp(hWnd());
}

void PageBase::disableControls() {
    for (const auto& control : Controls())
        com::trap([&] { control->setEnabled(false); });
    com::trap([&] { setEnabled(false); });
}

void PageBase::controlReleased() {
    com::required(m_objDtmControlSupport, kPageBaseSource, kNotOpened)->ControlReleased(m_sInvokeId);
}

// Has to run before dropReferences, because with locks still counted and no parameter manager it
// raises. The count falls after a lock was returned, so a failure leaves the rest counted.
void PageBase::giveBackLocks() {
    // Only what was granted: a lock refused at Init must not free the data set another page holds.
    for (; m_iGrantedLocks > 0; --m_iGrantedLocks)
        com::required(m_objParameterManager, kPageBaseSource, kNoManagers)->DecrementLocks();
}

void PageBase::releaseButtons() {
    if (m_objButtonControl)
        m_objButtonControl->ReleaseButtons();
}

// The connections go first, so that events are cut off before the pointers their handlers use are
// cleared. The button bar is kept, and text answers with an empty string from here on.
void PageBase::dropReferences() {
    m_connections.clear();
    m_objDtm.reset();
    m_objPlinthDtm.reset();
    m_objDtmControlSupport.reset();
    m_objResourceServer.reset();
    m_objSchemaCache.reset();
    m_objParameterManager.reset();
    m_objFunctionManager.reset();
    m_objUserMessageService.reset();
    m_objTableServer.reset();
}

// --- shared behaviour ---

std::string PageBase::text(int16_t id) const {
    return m_objResourceServer ? m_objResourceServer->GetText(id, m_sResourceBasePath) : std::string();
}

void PageBase::tellIfIncomplete(std::initializer_list<std::string_view> names) {
    // The flag is set once a value was found lacking, so a call that finds the data set complete
    // leaves later calls free to look again.
    if (m_bToldIncomplete || !m_objParameterManager || !m_objButtonControl)
        return;
    if (!PandevDtm::LacksAnyValue(*m_objParameterManager->ParameterListManager(), names))
        return;
    m_bToldIncomplete = true;
    m_objButtonControl->StatusText(text(kIncompleteDataSetText));
}

long PageBase::userLevel() const { return com::required(m_objFunctionManager, kPageBaseSource, kNoManagers)->userLevel(); }

// A page that does not override this stays read-only: applyEditableRule locks its fields, and an
// unlock event does not open them.
bool PageBase::admitsEditing(long) const { return false; }

void PageBase::setFieldsEditable(bool editable) {
    for (const auto& control : Controls()) {
        // Controls of other kinds fail the cast and are left alone; a page that edits through them
        // has to override this method.
        const auto box = std::dynamic_pointer_cast<ui::TextBox>(control);
        if (!box)
            continue;
        box->setLocked(!editable);
        box->setBackColor(editable ? ui::kColorWindowBackground : ui::kColorButtonFace);
    }
}

void PageBase::tellHandlerFailure(const com::Error& failure) {
    os::Debugger::output(typeName() + " --> event handler failed: " + failure.description());
    if (m_objButtonControl)
        m_objButtonControl->StatusText(failure.description());
}

void PageBase::closeRequest() { com::required(m_objDtmControlSupport, kPageBaseSource, kNotOpened)->CloseRequest(m_sInvokeId); }

void PageBase::showHelp(int32_t contextId) {
    const long language = m_objResourceServer ? m_objResourceServer->LanguageId() : plinth::ResourceServer::kEnglish;
    m_lHelpWindow = controls::ShowHelp(controls::PageHelpFile(language), contextId, hWnd());
}

// connectHandler uses shared_from_this, so the page must already be owned by a shared pointer. The
// member pointers name virtual methods, so a page's override is the one called.
void PageBase::connectLockHandlers() {
    const auto kernel = com::required(m_objPlinthDtm, kPageBaseSource, kNotOpened);
    connectHandler(kernel->LockDataSet, &PageBase::m_objPlinthDtm_LockDataSet);
    connectHandler(kernel->UnlockDataSet, &PageBase::m_objPlinthDtm_UnlockDataSet);
}

void PageBase::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    m_bDataSetIsLocked = true;
    if (m_objButtonControl)
        m_objButtonControl->StatusText(text(kLockedByText) + " " + userName);
    setFieldsEditable(false);
    if (m_objButtonControl)
        m_objButtonControl->DisableApply();
}

// An unlock is no grant: the page asks for the lock itself and, if it is refused, stays read-only
// with its message. A lock granted to a user level that is not admitted remains counted until
// giveBackLocks.
void PageBase::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    lockDataSet();
    if (m_bDataSetIsLocked || !admitsEditing(userLevel()))
        return;
    setFieldsEditable(true);
    if (m_objButtonControl) {
        m_objButtonControl->EnableApply();
        m_objButtonControl->StatusText("");
    }
}

} // namespace PandevControls
