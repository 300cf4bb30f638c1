/*
 * Hosts two child controls in a tab dialog above a button bar and decides when their fields may be
 * edited. create() builds the controls hidden; Init() takes the managers, connects the events,
 * asks for the data-set lock, fills the children and reveals the page. From then on events drive
 * it: lock, unlock and online changes switch editing, parameter changes refresh the form, and
 * Apply or OK pass the form's document through the parameter manager's check into the data set.
 * The lock flag and m_bInitialised link these paths. PrepareToRelease() gives the locks back
 * before it drops the references.
 */
#include "PandevControls/ConfiControl/ConfiControl.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/MiscControl/MiscControl.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "ui/Frame.h"
#include "ui/TabDialog.h"

#include "com/Error.h"
#include "os/Debugger.h"

#include <algorithm>

namespace PandevControls {

namespace {

void debugStep(const std::string& step) { os::Debugger::output("ConfiControl --> IDtmActiveXControl_Init --> " + step); }

} // namespace

// Returns a page whose controls exist but react to nothing yet: the handlers need the DTM and the
// parameter manager, which arrive with Init().
std::shared_ptr<ConfiControl> ConfiControl::create() {
    auto page = std::make_shared<ConfiControl>();
    page->build();
    return page;
}

void ConfiControl::build() {
    Move(0, 0, 8925, 8310);
    SSTab1 = add<ui::TabDialog>("SSTab1");
    SSTab1->Move(120, 120, 8775, 7095);
    SSTab1->setTabs(2);
    SSTab1->setTag("1147");
    SSTab1->setTabCaption(0, "Parameter");
    SSTab1->setTabCaption(1, "Documentation");
    SSTab1->setTab(0);
    conControl = add<ConControl>("ConControl", SSTab1);
    conControl->Move(120, 360, 8415, 6615);
    // The second tab is current while MiscControl is added, then the first again.
    // UserControl_Resize() relies on the same pairing: tab 0 goes with conControl, the other with
    // miscControl.
    SSTab1->setTab(1);
    miscControl = add<MiscControl>("MiscControl", SSTab1);
    miscControl->Move(120, 360, 8520, 2412);
    SSTab1->setTab(0);
    addButtonBar();
    buttonBar()->Move(0, 7200, 9255, 975);
    // All four stay hidden until the end of Init(), so a page whose Init() fails before that point
    // shows no half-filled form.
    for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{SSTab1, conControl, miscControl,
                                                                                  buttonBar()})
        control->setVisible(false);
}

// Dereferences m_objPlinthDtm and m_objParameterManager, so both must be set before the call. The
// data-set lock events are not here; connectLockHandlers() sees to them.
void ConfiControl::connectHandlers() {
    connectHandler(m_objPlinthDtm->ParameterChanged, &ConfiControl::m_objPlinthDtm_ParameterChanged);
    connectHandler(m_objParameterManager->ParameterChanged, &ConfiControl::m_objParameterManager_ParameterChanged);
    connectHandler(m_objParameterManager->InformationAvailable,
                   &ConfiControl::m_objParameterManager_InformationAvailable);
    connectHandler(m_objParameterManager->DeviceStatus, &ConfiControl::m_objParameterManager_DeviceStatus);
    connectHandler(m_objParameterManager->GoingOnline, &ConfiControl::m_objParameterManager_GoingOnline);
    connectHandler(buttonBar()->Apply, &ConfiControl::ButtonControl_Apply);
    connectHandler(buttonBar()->Cancel, &ConfiControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->OK, &ConfiControl::ButtonControl_OK);
    connectHandler(buttonBar()->Help, &ConfiControl::ButtonControl_Help);
    connectHandler(SSTab1->Click, &ConfiControl::SSTab1_Click);
    connectHandler(Resize, &ConfiControl::UserControl_Resize);
}

// Runs the whole opening inside one trap: the first error skips the remaining steps, is written to
// the debugger output, and makes the result false.
bool ConfiControl::Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        debugStep("Step 1 --> Start");
        beginInit();
        // Both are reset before the lock is asked for, so that a refusal is stored as new and no
        // holder from an earlier Init() is shown.
        m_bInitialised = false;
        m_sLockHolder.reset();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        debugStep("Step 2");
        createSchemaCache();
        debugStep("Step 3");
        takeManagers();
        conControl->DocumentLinkTab(miscControl);
        // This page never sends a device command: what its close keeps goes into the data set.
        conControl->SetDataSetOnly(true);
        // The kernel tells who holds the data set inside a refused lock: the handler must listen first.
        connectLockHandlers();
        connectHandlers();
        debugStep("Step 4");
        // A refusal reaches m_objPlinthDtm_LockDataSet() while m_bInitialised is still false, so
        // the handler only notes the holder. The children are not initialised yet; the name is
        // shown further down.
        lockDataSet();
        debugStep("Step 5");
        buttonBar()->SetResourceServer(m_objResourceServer);
        conControl->Init(invokeId, functionCall, dtm);
        miscControl->Init(invokeId, functionCall, dtm);
        buttonBar()->ShowProjectInfo(m_objFunctionManager->UserName(), m_objFunctionManager->ProjectName());
        localizeTabs();
        // The layout settings are filled in reverse: entry 2 gets 0, entry 1 gets 1 and entry 0
        // gets 2.
        for (int32_t i = 0; i < 3; ++i)
            buttonBar()->Setting(ui::ButtonControl::kLayoutSettings[2 - i], com::Variant(i));
        buttonBar()->SetSize(height(), width());
        buttonBar()->ShowUserInfo(m_objFunctionManager->UserName(),
                                  m_objFunctionManager->TextForUserLevel(m_objFunctionManager->userLevel()));
        debugStep("Step 6");
        debugStep("Step 7");
        // Before the lock's word, which is the later and weightier one.
        tellIfIncomplete({"TAG", "DESCRIPTOR", "MESSAGE", "DATE", "TRANSDUCER_SERIAL_NO", "FINAL_ASSY_NUMBER",
                          "PV_RANGE_UNITS_CODE", "PV_UNITS", "XFER_FNCT_CODE", "LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE",
                          "DAMP_VALUE", "CONFIG_CHANGE_COUNTER"});
        // The clock frame, where it is shown, holds what the country code's and the clock's reads brought.
        if (conControl->FrRealTimeClock->visible())
            tellIfIncomplete({"COUNTRY_CODE", "SI_UNITS", "CURRENT_DATE", "CURRENT_TIME_OF_DAY", "DATE_CLOCK_LAST_SET",
                              "TIME_CLOCK_LAST_SET", "RTC_FLAGS"});
        if (!conControl->CommunicationIsSet())
            buttonBar()->Setting(ui::ButtonControl::kCommunicationSetting, com::Variant(false));
        buttonBar()->Setting(ui::ButtonControl::kInfoShownSetting, com::Variant(true));
        debugStep(std::string("Step 7.1 --> m_bDataSetIsLocked  -->") + (dataSetIsLocked() ? "True" : "False"));
        debugStep("Step 7.2 --> userLevel  -->" + std::to_string(userLevel()));
        // From here on a lock event acts on the form directly instead of being stored for Init().
        m_bInitialised = true;
        // Either reason alone makes the page read-only: a user level that may not edit, or a lock
        // held elsewhere. The holder's name is shown only if the lock handler stored one.
        if (!admitsEditing(userLevel()) || dataSetIsLocked()) {
            setFieldsEditable(false);
            if (m_sLockHolder)
                showLockedBy(*m_sLockHolder);
        }
        SSTab1->setTab(0);
        debugStep("Step 8");
        // Shown last, so the fields first appear with their values filled and their editing state
        // already decided.
        for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{SSTab1, miscControl, conControl,
                                                                                      buttonBar()})
            control->setVisible(true);
        controlOpened();
        debugStep("Step 9 --> End");
    });
    if (failure)
        os::Debugger::output("ConfiControl --> IDtmActiveXControl_Init --> Error " + failure->description());
    return !failure;
}

// The order matters: the children and the parameter manager are still used on the way, so the
// references are dropped only at the end, after the locks have gone back.
bool ConfiControl::PrepareToRelease() {
    os::Debugger::output("ConfiControl --> IDtmActiveXControl_PrepareToRelease - Start");
    beginRelease();
    closeHelp();
    disableControls();
    controlReleased();
    conControl->PrepareToRelease();
    releaseButtons();
    m_objParameterManager->ParameterListManager()->ResetDirtyFlags();
    os::Debugger::output("ConfiControl --> IDtmActiveXControl_PrepareToRelease -- > Initiate Decrement locks");
    giveBackLocks();
    dropReferences();
    os::Debugger::output("ConfiControl --> IDtmActiveXControl_PrepareToRelease - End");
    return true;
}

// At Init only a planning engineer edits; the UnlockDataSet handler also admits maintenance.
bool ConfiControl::admitsEditing(long level) const { return level == PandevDtm::FunctionManagerUserLevel::planningEngineer; }

// Switches the form together with Apply and OK. Cancel and Help are left alone, so a read-only
// page can still be closed.
void ConfiControl::setFieldsEditable(bool editable) {
    if (editable) {
        conControl->SetEditableMode();
        buttonBar()->EnableApply();
        buttonBar()->EnableOK();
        return;
    }
    conControl->SetReadOnlyMode();
    buttonBar()->DisableOK();
    buttonBar()->DisableApply();
}

// Writes the same message to the bar and to the form's status lines. The unlock handler later
// blanks only the bar's text.
void ConfiControl::showLockedBy(const std::string& userName) {
    const std::string message = text(kLockedByText) + " " + userName;
    buttonBar()->StatusText(message);
    conControl->AddStatusLine(message);
}

// Works in two phases. During Init() it records the flag and the holder's name; afterwards it
// shows the name and closes the form, the buttons and the document link at once.
void ConfiControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    m_bDataSetIsLocked = true;
    if (!m_bInitialised) {
        m_sLockHolder = userName;
        return;
    }
    showLockedBy(userName);
    setFieldsEditable(false);
    miscControl->DisableDocumentLink();
}

// A released data set is not free for this page until its own lock succeeds, so the lock is tried
// first. If another client was quicker, the flag is set and the page stays read-only.
void ConfiControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    lockDataSet();
    if (dataSetIsLocked())
        return;
    const long level = userLevel();
    if (level != PandevDtm::FunctionManagerUserLevel::maintenance &&
        level != PandevDtm::FunctionManagerUserLevel::planningEngineer)
        return;
    setFieldsEditable(true);
    miscControl->EnableDocumentLink();
    buttonBar()->StatusText("");
}

// Each check can end the attempt with false: the form's own validation, then the parameter
// manager's verdict on the document. An error raised on the way is swallowed here and also yields
// false, unless the values had already been applied.
bool ConfiControl::applyToDataSet() {
    bool applied = false;
    com::trap([&] {
        if (!conControl->ValidateAll())
            return;
        const std::string document = conControl->ChangedValuesDocument(false);
        if (!m_objParameterManager->VariablesOK(document))
            return;
        // Asked before the apply, so the answer describes the link as the user left it.
        const bool linkChanged = conControl->DocumentLinkChanged();
        conControl->ApplyToDataSet(document);
        // Set before the link is acknowledged: a failure in DocumentLinkApplied() does not turn a
        // completed apply into a failed one.
        applied = true;
        if (linkChanged)
            conControl->DocumentLinkApplied();
    });
    return applied;
}

void ConfiControl::ButtonControl_Apply() { applyToDataSet(); }

// Closes only after a successful apply; otherwise the page stays open with the user's entries.
void ConfiControl::ButtonControl_OK() {
    if (!applyToDataSet())
        return;
    conControl->setCloseKind(CloseKind::OK);
    closeRequest();
}

// The close kind is set before the close is requested, as in the OK handler, so that it is in
// place when the closing starts.
void ConfiControl::ButtonControl_Cancel() {
    conControl->setCloseKind(CloseKind::Cancel);
    closeRequest();
}

void ConfiControl::ButtonControl_Help() { showHelp(kHelpContextId); }

void ConfiControl::m_objPlinthDtm_ParameterChanged() { conControl->GetLatestValues(); }

// The event carries the changed values itself, which are read with the schema cache made in
// Init(). A list that cannot be read is dropped whole: nothing is shown and CheckPersistant() is
// not called.
void ConfiControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    std::shared_ptr<fdt::VariablesDocument> document;
    if (!fdt::VariablesConverter().Read(parameterList, document, m_objSchemaCache))
        return;
    conControl->ShowVariables(document);
    m_objParameterManager->CheckPersistant(true);
}

void ConfiControl::m_objParameterManager_InformationAvailable(std::string& info) {
    buttonBar()->StatusText(info);
    conControl->AddStatusLine(info);
}

void ConfiControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    const std::string line = command + " " + info;
    buttonBar()->StatusText(line);
    conControl->AddStatusLine(line);
}

// Going online closes the fields for as long as it lasts. Going offline reopens them only if the
// user level admits editing and no other client holds the data set.
void ConfiControl::m_objParameterManager_GoingOnline(bool& online) {
    buttonBar()->Busy(online);
    if (online) {
        setFieldsEditable(false);
        return;
    }
    if (admitsEditing(userLevel()) && !dataSetIsLocked())
        setFieldsEditable(true);
}

// A resize widens only the control on the current tab, so the one just brought up must catch up
// with the page's present size.
void ConfiControl::SSTab1_Click(int16_t) { UserControl_Resize(); }

// Each step runs in its own resumeNext, so a failure in one does not keep the next from running.
// The lower bound of zero keeps a very small page from producing negative sizes. With a page of
// 8925 by 8310, the tab dialog at left 120 and a bar 975 high, the dialog becomes 8705 wide and
// 7135 high, and the shown control 8505 wide.
void ConfiControl::UserControl_Resize() {
    const float w = width() - 100;
    const float h = height() - 100;
    com::resumeNext([&] {
        SSTab1->Move(SSTab1->left(), SSTab1->top(), std::max(0.0f, w - SSTab1->left()),
                     std::max(0.0f, h - buttonBar()->height() - 100));
    });
    com::resumeNext([&] {
        const auto& shown = SSTab1->tab() == 0 ? std::static_pointer_cast<ui::Control>(conControl)
                                                : std::static_pointer_cast<ui::Control>(miscControl);
        shown->setWidth(std::max(0.0f, SSTab1->width() - 200));
    });
    com::resumeNext([&] { buttonBar()->SetSize(height(), width()); });
}

} // namespace PandevControls
