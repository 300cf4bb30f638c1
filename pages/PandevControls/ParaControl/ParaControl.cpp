/*
 * Runs a page of three tabs that writes form values and sends single commands to a HART device.
 * Values pass the form's own check and the parameter manager's, then go straight into the data set
 * when no communication is set, or to the device first and into the data set once it took them.
 * Writes and commands end later, in the manager's events; shared flags carry what is running from
 * the start to that end. Editing is blocked meanwhile and reopened only for two user levels while
 * no one else holds the data set. Init must come before any handler can work, and PrepareToRelease
 * ends the page's use.
 */
#include "PandevControls/ParaControl/ParaControl.h"

#include "PandevControls/CmdControl/CmdControl.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/WriteEnds.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/TabDialog.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"

#include <algorithm>
#include <vector>

namespace PandevControls {

namespace {

constexpr const char* kEepromVariable = "EEPROM_CTL_CODE";
// The question style and the answer are numbered as in Windows message boxes: 4 offers Yes and No,
// and 6 comes back for Yes.
constexpr long kParaControlYesNo = 4;
constexpr long kYes = 6;
constexpr int16_t kParaControlWritingText = 1615;
constexpr int16_t kParaControlNotWrittenText = 1614;

void trace(std::string_view line) { PandevDtm::Trace(line, PandevDtm::ServiceType::debugSupport); }

} // namespace

// Only the controls exist after this call. The managers, handlers and values come with Init.
std::shared_ptr<ParaControl> ParaControl::create() {
    auto page = std::make_shared<ParaControl>();
    page->build();
    return page;
}

void ParaControl::build() {
    Move(0, 0, 8985, 8355);
    SSTab1 = add<ui::TabDialog>("SSTab1");
    SSTab1->Move(60, 90, 8835, 7110);
    SSTab1->setTabs(3);
    SSTab1->setTag("1146");
    SSTab1->setTabCaption(0, "Commands");
    SSTab1->setTabCaption(1, "Parameters");
    SSTab1->setTabCaption(2, "Documentation");
    // Each child is added while its own tab is the current one. UserControl_Resize relies on the
    // same numbering: 0 for cmdControl, 1 for conControl, 2 for miscControl.
    SSTab1->setTab(0);
    cmdControl = add<CmdControl>("CmdControl", SSTab1);
    cmdControl->Move(120, 360, 8532, 4212);
    FrHART7Features = add<ui::Frame>("FrHART7Features", SSTab1);
    FrHART7Features->Move(240, 4680, 3255, 855);
    FrHART7Features->setCaption("Squawk");
    FrHART7Features->setTag("1185");
    CmdSquawk = add<ui::CommandButton>("CmdSquawk", FrHART7Features);
    CmdSquawk->Move(960, 300, 1215, 315);
    CmdSquawk->setCaption("Squawk");
    CmdSquawk->setTag("1186");
    CmdSquawk->setToolTipText("1184");
    SSTab1->setTab(1);
    conControl = add<ConControl>("ConControl", SSTab1);
    conControl->Move(30, 330, 8685, 6495);
    SSTab1->setTab(2);
    miscControl = add<MiscControl>("MiscControl", SSTab1);
    miscControl->Move(240, 480, 8412, 3132);
    SSTab1->setTab(0);
    addButtonBar();
    buttonBar()->Move(120, 7320, 8715, 945);
    // Everything stays hidden until Init has filled it, so a page whose Init fails before that
    // point shows no half-prepared controls.
    for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{SSTab1, cmdControl, conControl,
                                                                                  miscControl, buttonBar()})
        control->setVisible(false);
}

// Needs the DTM and the parameter manager that Init takes, as well as the controls from build, so
// it can run only after both.
void ParaControl::connectHandlers() {
    connectHandler(m_objPlinthDtm->ParameterChanged, &ParaControl::m_objPlinthDtm_ParameterChanged);
    connectHandler(m_objParameterManager->DeviceStatus, &ParaControl::m_objParameterManager_DeviceStatus);
    connectHandler(m_objParameterManager->InformationAvailable,
                   &ParaControl::m_objParameterManager_InformationAvailable);
    connectHandler(m_objParameterManager->ParameterChanged, &ParaControl::m_objParameterManager_ParameterChanged);
    connectHandler(m_objParameterManager->GoingOnline, &ParaControl::m_objParameterManager_GoingOnline);
    connectHandler(m_objParameterManager->RestoreData, &ParaControl::m_objParameterManager_RestoreData);
    connectHandler(m_objParameterManager->SequenceFinished, &ParaControl::m_objParameterManager_SequenceFinished);
    connectHandler(m_objParameterManager->UserDefinedCommandFinished,
                   &ParaControl::m_objParameterManager_UserDefinedCommandFinished);
    connectHandler(buttonBar()->Apply, &ParaControl::ButtonControl_Apply);
    connectHandler(buttonBar()->Cancel, &ParaControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->OK, &ParaControl::ButtonControl_OK);
    connectHandler(buttonBar()->Help, &ParaControl::ButtonControl_Help);
    connectHandler(buttonBar()->Upload, &ParaControl::ButtonControl_Upload);
    connectHandler(CmdSquawk->Click, &ParaControl::CmdSquawk_Click);
    connectHandler(cmdControl->ApplyLowerLimit, &ParaControl::CmdControl_ApplyLowerLimit);
    connectHandler(cmdControl->ApplyUpperLimit, &ParaControl::CmdControl_ApplyUpperLimit);
    connectHandler(cmdControl->Reset, &ParaControl::CmdControl_Reset);
    connectHandler(cmdControl->BurnEEPROM, &ParaControl::CmdControl_BurnEEPROM);
    connectHandler(SSTab1->Click, &ParaControl::SSTab1_Click);
    connectHandler(Resize, &ParaControl::UserControl_Resize);
}

// Takes the DTM and managers, locks the data set, starts the child controls and settles whether
// the page may edit. An error anywhere inside is logged and makes the result false.
bool ParaControl::Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        beginInit();
        // While this is false, a lock message is only remembered in m_sLockHolder. It is shown
        // further down, when the button bar and the children are ready for it.
        m_bInitialised = false;
        m_sLockHolder.reset();
        m_sPendingValues.reset();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        m_objInvokeIdGenerator = std::make_shared<plinth::InvokeIdGenerator>();
        createSchemaCache();
        takeManagers();
        // The kernel tells who holds the data set inside a refused lock: the handler must listen first.
        connectLockHandlers();
        connectHandlers();
        lockDataSet();
        localizeTabs();
        conControl->DocumentLinkTab(miscControl);
        conControl->Init(invokeId, functionCall, dtm);
        cmdControl->Init(invokeId, functionCall, dtm);
        miscControl->Init(invokeId, functionCall, dtm);
        setUpButtonBar(true, true, true, false, true);
        // The layout settings are numbered backwards: setting 2 gets 0, setting 1 gets 1 and
        // setting 0 gets 2.
        for (int32_t i = 0; i < 3; ++i)
            buttonBar()->Setting(ui::ButtonControl::kLayoutSettings[2 - i], com::Variant(i));
        // Without communication there is no device to upload from, so the Upload button is added
        // only when communication is set.
        if (!conControl->CommunicationIsSet())
            buttonBar()->Setting(ui::ButtonControl::kCommunicationSetting, com::Variant(false));
        else
            buttonBar()->AddButton("Upload", "Upload", 2);
        buttonBar()->Setting(ui::ButtonControl::kInfoShownSetting, com::Variant(true));
        os::Debugger::output(std::string("ParaControl --> IDtmActiveXControl_Init --> Step 7.1 --> m_bDataSetIsLocked  -->") +
                  (dataSetIsLocked() ? "True" : "False"));
        os::Debugger::output("ParaControl --> IDtmActiveXControl_Init --> Step 7.2 --> userLevel  -->" +
                  std::to_string(userLevel()));
        // Both conditions must hold for the page to count as write protected. The flag is read
        // once here and then stops form writes, the range, reset and EEPROM commands, and the
        // saving of changes on closing.
        m_bWriteProtected = m_objParameterManager->IsSILMode() && m_objParameterManager->IsParentQX512();
        m_bInitialised = true;
        // Any one of three reasons makes the page read-only: the user level, a lock held by
        // someone else, or write protection. Only the lock has a holder to name.
        if (!admitsEditing(userLevel()) || dataSetIsLocked() || m_bWriteProtected) {
            DisableEditing();
            if (m_sLockHolder)
                showLockedBy(*m_sLockHolder);
        }
        const auto list = m_objParameterManager->ParameterListManager();
        // Bit 1 of FLAGS tells whether the device needs the EEPROM command: a value of 6 has it
        // set, a value of 5 does not.
        cmdControl->SetEepromControlRequired((com::CLng(list->GetValueByName("FLAGS")) & 2) != 0);
        // No write is open at the start, so RestoreData does not reload the form.
        m_bWriteFinished = true;
        SSTab1->setTab(1);
        conControl->setCloseKind(CloseKind::None);
        for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{SSTab1, miscControl, conControl,
                                                                                      cmdControl, buttonBar()})
            control->setVisible(true);
        controlOpened();
        // Squawk belongs to HART 7, so its frame is shown only above version 6. For older devices
        // the page is made shorter and the button bar moves up to just below the form.
        if (list->GetInstanceofHARTVersion()->GetVersion() > PandevDtm::HART6) {
            setHeight(buttonBar()->height() + conControl->height());
            FrHART7Features->setVisible(true);
        } else {
            setHeight(conControl->height());
            buttonBar()->Move(buttonBar()->left(), conControl->height() + 400, buttonBar()->width(), 945);
            SSTab1->setHeight(conControl->height());
            FrHART7Features->setVisible(false);
        }
        os::Debugger::output("ParaControl --> IDtmActiveXControl_Init --> End");
    });
    if (failure)
        os::Debugger::output("ParaControl --> IDtmActiveXControl_Init --> Error " + failure->description());
    return !failure;
}

// Ends the page in a fixed order: the children are released while the managers are still there,
// then the locks are given back, and the references go last.
bool ParaControl::PrepareToRelease() {
    os::Debugger::output("ParaControl --> IDtmActiveXControl_PrepareToRelease - Start");
    beginRelease();
    closeHelp();
    disableControls();
    // A protected device takes no write, also not through the form's offer to keep unapplied
    // changes: a form closed by Cancel makes none.
    if (m_bWriteProtected)
        conControl->setCloseKind(CloseKind::Cancel);
    conControl->PrepareToRelease();
    cmdControl->PrepareToRelease();
    releaseButtons();
    controlReleased();
    giveBackLocks();
    m_objInvokeIdGenerator.reset();
    dropReferences();
    os::Debugger::output("ParaControl --> IDtmActiveXControl_PrepareToRelease - End");
    return true;
}

// Two user levels may edit; every other level gets the page read-only.
bool ParaControl::admitsEditing(long level) const {
    return level == PandevDtm::FunctionManagerUserLevel::maintenance ||
           level == PandevDtm::FunctionManagerUserLevel::planningEngineer;
}

void ParaControl::setFieldsEditable(bool editable) {
    if (editable)
        EnableEditing();
    else
        DisableEditing();
}

void ParaControl::EnableEditing() {
    conControl->SetEditableMode();
    // Under write protection Apply, OK and the commands stay disabled, as Init left them.
    if (m_bWriteProtected)
        return;
    buttonBar()->EnableApply();
    buttonBar()->EnableOK();
    cmdControl->EnableCommands();
}

void ParaControl::DisableEditing() {
    buttonBar()->DisableApply();
    buttonBar()->DisableOK();
    conControl->SetReadOnlyMode();
    cmdControl->DisableCommands();
}

// Used wherever a write, a command or the connection ends. User level and lock are asked again at
// that moment, because the lock may have changed hands while the device was busy.
void ParaControl::enableEditingWhenAllowed() {
    if (admitsEditing(userLevel()) && !dataSetIsLocked())
        EnableEditing();
}

void ParaControl::showLockedBy(const std::string& userName) {
    const std::string message = text(kLockedByText) + userName;
    buttonBar()->StatusText(message);
    cmdControl->AddStatusLine(message);
}

// Also called from within a refused lock during Init, where the name is kept until the page can
// show it.
void ParaControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    trace("Online Parametrize Control Lock Received");
    m_bDataSetIsLocked = true;
    if (!m_bInitialised) {
        m_sLockHolder = userName;
        return;
    }
    showLockedBy(userName);
    DisableEditing();
}

void ParaControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    trace("Online Parametrize Control Unlock Received");
    // The holder's release does not give the data set to this page; it has to ask for the lock
    // itself. Someone else may be quicker, so the state is checked again before editing opens.
    lockDataSet();
    if (!dataSetIsLocked())
        enableEditingWhenAllowed();
}

void ParaControl::m_objPlinthDtm_ParameterChanged() {
    trace("Online Parametrize ParameterChanged Received");
    conControl->GetLatestValues();
}

// Shared by Apply and OK. accepted turns true once both checks have passed and before anything is
// written; ButtonControl_OK closes the page only then, so refused input stays open for correction.
bool ParaControl::writeForm(bool applyToDataSet, bool& accepted) {
    accepted = false;
    buttonBar()->StatusText("");
    m_bWriteFinished = false;
    if (m_bWriteProtected)
        return false;
    // The form marks its own tab as the place to correct: tab 1 is brought forward in case the
    // user pressed the button on another one.
    if (!conControl->ValidateAll()) {
        SSTab1->setTab(1);
        return false;
    }
    // Two documents with different uses: all values are checked together and applied when offline,
    // while only the changed ones are sent to the device.
    const std::string allValues = conControl->ChangedValuesDocument(false);
    const std::string changedValues = conControl->ChangedValuesDocument(true);
    if (!m_objParameterManager->VariablesOK(allValues)) {
        // The data set's verdict names the value and why; nothing of the write goes out.
        const std::string why = m_objParameterManager->GetErrorMessage();
        buttonBar()->StatusText(text(kParaControlNotWrittenText) + (why.empty() ? "" : " " + why));
        return false;
    }
    accepted = true;
    if (!conControl->CommunicationIsSet()) {
        if (applyToDataSet)
            conControl->ApplyToDataSet(allValues);
        return true;
    }
    // With nothing changed there is nothing to send. This still counts as success, so OK closes
    // the page.
    if (changedValues.empty())
        return true;
    // Editing stays blocked and the bar busy until m_objParameterManager_SequenceFinished reports
    // kLoadConfigId.
    DisableEditing();
    buttonBar()->StatusText(text(kParaControlWritingText));
    buttonBar()->Busy(true);
    // Into the data set only once the device took them.
    if (applyToDataSet)
        m_sPendingValues = changedValues;
    else
        // The page closes at once: a failure of the write reaches the frame as an error.
        TellFrameOfFailedWrite(m_objParameterManager, kLoadConfigId, text(kParaControlNotWrittenText));
    // Both marks are set before the write starts, because the manager's events during the write
    // depend on them: RestoreData must not reload the form while the page's own write runs.
    m_bConfigWriteRunning = true;
    conControl->SetOwnWrite(true);
    m_objParameterManager->LoadConfigData(changedValues, false);
    return true;
}

// Passing true keeps the changed values in m_sPendingValues until the device has taken them.
void ParaControl::ButtonControl_Apply() {
    bool accepted = false;
    com::trap([&] { writeForm(true, accepted); });
}

void ParaControl::ButtonControl_OK() {
    bool accepted = false;
    com::trap([&] {
        // Offline the values go into the data set as on Apply; online the device write goes on.
        writeForm(!conControl->CommunicationIsSet(), accepted);
        if (!accepted)
            return;
        // Set before the close is requested, since the form looks at the close kind when it is
        // released.
        conControl->setCloseKind(CloseKind::OK);
        closeRequest();
    });
}

void ParaControl::ButtonControl_Cancel() {
    conControl->setCloseKind(CloseKind::Cancel);
    closeRequest();
}

void ParaControl::ButtonControl_Help() { showHelp(kHelpContextId); }

void ParaControl::ButtonControl_Upload() {
    buttonBar()->StatusText("");
    m_objParameterManager->Upload("", m_objInvokeIdGenerator->NewInvokeId());
}

// Builds the frame of one command without sending it. The confirmation id comes back with the
// command's end and tells the handlers which action has finished.
std::string ParaControl::commandFrame(int16_t number, int32_t confirmationId) {
    const std::string frame = m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(
        number, "0", PandevCommand::fdt_only, false, 0, false, true, confirmationId);
    if (frame.empty()) {
        // Nothing would be queued and no end would come: the action ends here as failed.
        const std::string line = "HART command " + std::to_string(number) + " failed";
        buttonBar()->StatusText(line);
        cmdControl->AddStatusLine(line);
    }
    return frame;
}

// On false nothing was sent and no event will follow, so a caller that has blocked the page must
// unblock it itself, as CmdControl_BurnEEPROM does.
bool ParaControl::sendCommand(int16_t number, int32_t confirmationId, const std::string& variables) {
    const std::string frame = commandFrame(number, confirmationId);
    if (frame.empty())
        return false;
    m_objParameterManager->SendGenericCommand(frame, variables.empty() ? PandevDtm::EmptyVariablesDocument() : variables,
                                              "");
    return true;
}

// Asks the user, blocks the page and sends one command or a pair. The last command carries
// kLastCommandId, whose end closes the action; one before it carries kRangeCommandId and only
// leaves its result in the flags.
void ParaControl::runDeviceCommand(int16_t question, int16_t title, std::initializer_list<int16_t> commands) {
    if (m_bWriteProtected)
        return;
    if (m_objUserMessageService->Question(text(question), text(title), kParaControlYesNo) != kYes)
        return;
    DisableEditing();
    buttonBar()->Busy(true);
    buttonBar()->StatusText("");
    m_bRangeCommandFailed = false;
    m_bRangeCommandTaken = false;
    // Remembered only for a pair, for rangeNotReadBack: {37, 15} stores 37, while the single {42}
    // stores 0.
    m_iRangeCommand = commands.size() > 1 ? *commands.begin() : int16_t{0};
    // The frames are built before anything is sent, so a pair never goes out half.
    std::vector<std::string> frames;
    std::size_t i = 0;
    for (const int16_t number : commands) {
        const bool last = ++i == commands.size();
        frames.push_back(commandFrame(number, last ? kLastCommandId : kRangeCommandId));
        if (frames.back().empty()) {
            // commandFrame has already put the failure on the status bar, and ending with false
            // leaves that text in place.
            endCommand(false);
            return;
        }
    }
    for (const auto& frame : frames)
        m_objParameterManager->SendGenericCommand(frame, PandevDtm::EmptyVariablesDocument(), "");
}

// The common end of range, reset and EEPROM commands, also when no frame could be built.
void ParaControl::endCommand(bool succeeded) {
    buttonBar()->Busy(false);
    m_bWriteFinished = true;
    // The last command alone does not decide: when 37 is refused and 15 is answered, succeeded is
    // true but m_bRangeCommandFailed keeps "OK" from being shown.
    if (succeeded && !m_bRangeCommandFailed)
        buttonBar()->StatusText("OK");
    m_bRangeCommandFailed = false;
    enableEditingWhenAllowed();
}

// Sent without a question and without blocking the page, so a missing frame needs no clean-up
// here. The result is reported in SequenceFinished under kSquawkId.
void ParaControl::CmdSquawk_Click() { sendCommand(72, kSquawkId, {}); }

// Command 37 sets the lower range value and 15 then reads the range back, so that the form shows
// what the device really holds.
void ParaControl::CmdControl_ApplyLowerLimit() { runDeviceCommand(1301, 1302, {37, 15}); }

// As for the lower limit, with 36 setting the upper range value.
void ParaControl::CmdControl_ApplyUpperLimit() { runDeviceCommand(1303, 1304, {36, 15}); }

void ParaControl::CmdControl_Reset() { runDeviceCommand(1305, 1306, {42}); }

// burn gives the direction: true asks with texts 1307 and 1308 and sends code 0, which burns the
// EEPROM; false uses 1309 and 1310 and sends code 1, which restores from it.
void ParaControl::CmdControl_BurnEEPROM(bool& burn) {
    if (m_bWriteProtected)
        return;
    const bool burning = burn;
    if (m_objUserMessageService->Question(text(burning ? 1307 : 1309), text(burning ? 1308 : 1310), kParaControlYesNo) != kYes)
        return;
    const auto list = m_objParameterManager->ParameterListManager();
    // The code goes into the parameter list first, because the variable placed in the command's
    // document is taken from that list.
    list->SetValueByName(kEepromVariable, com::Variant(static_cast<int16_t>(burning ? 0 : 1)), fdt::fdt_byte);
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->DtmVariables()->Add(list->GetVariableByName(kEepromVariable));
    document->setNodeId("REQUIRED");
    std::string variables;
    fdt::VariablesConverter().Write(document, variables);
    DisableEditing();
    if (burning)
        buttonBar()->StatusText("");
    buttonBar()->Busy(true);
    m_bRangeCommandFailed = false;
    // kLastCommandId makes UserDefinedCommandFinished end the action. Without a frame that event
    // never comes, so the page is unblocked here.
    if (!sendCommand(39, kLastCommandId, variables))
        endCommand(false);
}

void ParaControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    const std::string line = command + " " + info;
    buttonBar()->StatusText(line);
    conControl->AddStatusLine(line);
    cmdControl->AddStatusLine(line);
}

void ParaControl::m_objParameterManager_InformationAvailable(std::string& info) {
    buttonBar()->StatusText(info);
    conControl->AddStatusLine(info);
    cmdControl->AddStatusLine(info);
}

// A list that cannot be read leaves both controls as they are. A readable one goes to both, as
// each may show some of its values.
void ParaControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    std::shared_ptr<fdt::VariablesDocument> document;
    if (!fdt::VariablesConverter().Read(parameterList, document, m_objSchemaCache))
        return;
    conControl->ShowVariables(document);
    cmdControl->ShowVariables(document);
}

void ParaControl::m_objParameterManager_GoingOnline(bool& online) {
    // Only going offline matters here: the busy display is taken back and editing opens again if
    // it is allowed.
    if (online)
        return;
    buttonBar()->Busy(false);
    // Another client holding the data set keeps the page read-only: a value applied now would
    // overwrite the data set that client holds and edits.
    enableEditingWhenAllowed();
}

// A value the device took reaches the form as a change of the data set; one it did not take
// stays as typed and marked.
void ParaControl::m_objParameterManager_RestoreData() {
    // During the page's own write the form is not reloaded, because GetLatestValues would replace
    // typed values that the device has not taken yet.
    if (!m_bWriteFinished && !m_bConfigWriteRunning)
        conControl->GetLatestValues();
}

// Every finished action arrives here. The configuration write and the squawk have their own
// follow-up, and the busy display ends for all of them.
void ParaControl::m_objParameterManager_SequenceFinished(int32_t& action, bool& result) {
    if (action == kLoadConfigId) {
        m_bWriteFinished = true;
        m_bConfigWriteRunning = false;
        conControl->SetOwnWrite(false);
        // Taking the values out empties the member, so a later end cannot apply them a second
        // time. After a failed write they are dropped and the data set stays as it was.
        const auto values = std::exchange(m_sPendingValues, std::nullopt);
        if (result && values)
            conControl->ApplyToDataSet(*values);
        enableEditingWhenAllowed();
    }
    // A squawk the device took in the end (a retry after a busy answer) is told so: the status
    // follows the last answer, not an earlier one.
    if (action == kSquawkId && result) {
        const std::string warnings = m_objParameterManager->ActionWarnings(kSquawkId);
        // Warnings collected for the squawk are added to the "OK" rather than hidden by it.
        buttonBar()->StatusText(warnings.empty() ? std::string("OK") : "OK." + warnings);
    }
    buttonBar()->Busy(false);
}

void ParaControl::m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result) {
    // First command of a pair: its result is only noted, since the second command is still to end.
    if (commandId == kRangeCommandId) {
        m_bRangeCommandFailed = !result;
        m_bRangeCommandTaken = result;
    }
    if (commandId != kLastCommandId)
        return;
    // The first command changed the device but the read-back failed, for example 37 taken and 15
    // unanswered. The range values shown before are then no longer true.
    if (!result && m_bRangeCommandTaken)
        rangeNotReadBack();
    // Cleared only after rangeNotReadBack, which still needs the command number. endCommand with
    // false comes last and leaves the message on the bar.
    m_iRangeCommand = 0;
    m_bRangeCommandTaken = false;
    endCommand(result);
}

void ParaControl::rangeNotReadBack() {
    // Setting the lower limit shifts the upper one with it, keeping the span.
    const std::vector<std::string> changed =
        m_iRangeCommand == 37 ? std::vector<std::string>{"LOWER_RANGE_VALUE", "UPPER_RANGE_VALUE"}
                              : std::vector<std::string>{"UPPER_RANGE_VALUE"};
    // The values are marked as unknown before their variables are fetched, so the form is given
    // the new state and not the old numbers.
    m_objParameterManager->ValuesNoLongerKnown(changed);
    const auto list = m_objParameterManager->ParameterListManager();
    auto document = std::make_shared<fdt::VariablesDocument>();
    for (const auto& name : changed)
        if (const auto variable = list->GetVariableByName(name))
            document->DtmVariables()->Add(variable);
    conControl->ShowVariables(document);
    // After command 37 the message names LOWER_RANGE_VALUE and UPPER_RANGE_VALUE, after 36 only
    // the upper one.
    const std::string line = "The device took command " + std::to_string(m_iRangeCommand) +
                             ", but the values it changed could not be read back: " + com::Join(changed, ", ") + ".";
    buttonBar()->StatusText(line);
    conControl->AddStatusLine(line);
    cmdControl->AddStatusLine(line);
}

// Resizing adjusts only the child on the current tab, so a newly chosen tab needs it as well.
void ParaControl::SSTab1_Click(int16_t) { UserControl_Resize(); }

// Fits the tabs, the current child and the button bar to the page. The three steps are guarded
// separately, so an error in one does not keep the others from running.
void ParaControl::UserControl_Resize() {
    const float w = width() - 100;
    const float h = height() - 100;
    com::resumeNext([&] {
        // The lower bound of 0 matters on a very small page: at a height of 500 and a bar of 945
        // the result would be 400 - 945 - 100, which is negative.
        SSTab1->Move(SSTab1->left(), SSTab1->top(), std::max(0.0f, w - SSTab1->left()),
                     std::max(0.0f, h - buttonBar()->height() - 100));
    });
    com::resumeNext([&] {
        const int16_t tab = SSTab1->tab();
        const auto shown = tab == 0   ? std::static_pointer_cast<ui::Control>(cmdControl)
                           : tab == 1 ? std::static_pointer_cast<ui::Control>(conControl)
                                      : std::static_pointer_cast<ui::Control>(miscControl);
        shown->setWidth(std::max(0.0f, w - shown->left() - 100));
    });
    com::resumeNext([&] { buttonBar()->SetSize(height(), width()); });
}

} // namespace PandevControls
