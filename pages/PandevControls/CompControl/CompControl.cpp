/*
 * Runs a page that compares stored values with values read from a device, and passes edits from
 * either column on to where they belong. Init takes the managers, connects events, locks the data
 * set and only then fills the view. Reads and device writes are started here and end later in the
 * SequenceFinished handler, so m_bReadPending and m_bApplyPending carry the state between the two.
 * The view raises DataApplyNecessary as its cells change, and the page answers by recomputing OK
 * and Apply from the lock, the write protection and the pending flags. PrepareToRelease undoes
 * Init step by step.
 */
#include "PandevControls/CompControl/CompControl.h"

#include "PandevControls/CompData/CompData.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/Screen.h"

#include "com/Error.h"
#include "os/Debugger.h"

#include <algorithm>

namespace PandevControls {

namespace {

// Text numbers that text() turns into the words for the status line and the Read button.
// kReadRefusedText also serves RestoreData, so a new wording shows in both places.
constexpr int16_t kReadStartedText = 1602;
constexpr int16_t kReadRefusedText = 1603;
constexpr int16_t kReadDoneText = 1612;
constexpr int16_t kWriteDoneText = 1613;
constexpr int16_t kReadButtonText = 1809;
constexpr int16_t kReadButtonTip = 1810;
constexpr int16_t kReadFailedText = 1812;
constexpr int16_t kWriteFailedText = 1813;
constexpr int32_t kReadButton = 0;


bool isPlanningEngineer(long level) { return level == PandevDtm::FunctionManagerUserLevel::planningEngineer; }

} // namespace

std::shared_ptr<CompControl> CompControl::create() {
    auto page = std::make_shared<CompControl>();
    page->build();
    return page;
}

// Both children start hidden; Init shows them once the rows and buttons are filled.
void CompControl::build() {
    Move(0, 0, 7635, 5655);
    // The member has the same name as its class, so inside CompControl the type must be written
    // with its namespace.
    CompData = add<PandevControls::CompData>("CompData");
    CompData->Move(720, 720, 6012, 3732);
    CompData->setVisible(false);
    addButtonBar();
    buttonBar()->Move(0, 4800, 7548, 732);
    buttonBar()->setVisible(false);
}

// Needs m_objParameterManager, so Init calls this after takeManagers. The view's event is
// connected before Attach, which means enableApplyAndOK already runs while the first cells are
// filled.
void CompControl::connectHandlers() {
    connectHandler(m_objParameterManager->ParameterChanged, &CompControl::m_objParameterManager_ParameterChanged);
    connectHandler(m_objParameterManager->InformationAvailable,
                   &CompControl::m_objParameterManager_InformationAvailable);
    connectHandler(m_objParameterManager->SequenceFinished, &CompControl::m_objParameterManager_SequenceFinished);
    connectHandler(m_objParameterManager->GoingOnline, &CompControl::m_objParameterManager_GoingOnline);
    connectHandler(m_objParameterManager->RestoreData, &CompControl::m_objParameterManager_RestoreData);
    connectHandler(m_objParameterManager->DeviceStatus, &CompControl::m_objParameterManager_DeviceStatus);
    connectHandler(buttonBar()->Apply, &CompControl::ButtonControl_Apply);
    connectHandler(buttonBar()->Cancel, &CompControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->OK, &CompControl::ButtonControl_OK);
    connectHandler(buttonBar()->Help, &CompControl::ButtonControl_Help);
    connectHandler(buttonBar()->Read, &CompControl::ButtonControl_Read);
    connectHandler(CompData->DataApplyNecessary, &CompControl::CompData_DataApplyNecessary);
    connectHandler(Resize, &CompControl::UserControl_Resize);
}

// The steps run inside one trap: the first error ends the set-up and makes Init return false.
bool CompControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        os::Debugger::output("CompControl --> IDtmActiveXControl_Init --> Step 1 --> Start");
        beginInit();
        m_bReadPending = false;
        m_bApplyPending = false;
        m_bWriteProtected = false;
        takeDtm(dtm);
        takeControlSupport(invokeId);
        takeManagers();
        createSchemaCache();
        // The kernel names who holds the data set inside a refused lock: the handler listens first.
        connectLockHandlers();
        connectHandlers();
        lockDataSet();
        CompData->Attach(m_objParameterManager, m_objResourceServer, m_objSchemaCache);
        setUpButtonBar(true, true, true, false, false);
        buttonBar()->AddButton(text(kReadButtonText), text(kReadButtonTip), kReadButton);
        buttonBar()->DisableOK();
        if (!isPlanningEngineer(userLevel()) || dataSetIsLocked())
            buttonBar()->DisableApply();
        localize();
        CompData->setVisible(true);
        buttonBar()->setVisible(true);
        FitToContent();
        controlOpened();
        // Both conditions must hold for the protection. The flag is also tested in Apply, in
        // enableApplyAndOK, in SetBusy and after an unlock, because those paths could otherwise
        // turn the buttons on again.
        m_bWriteProtected = m_objParameterManager->IsSILMode() && m_objParameterManager->IsParentQX512();
        if (m_bWriteProtected) {
            buttonBar()->DisableOK();
            buttonBar()->DisableApply();
        }
        os::Debugger::output("CompControl --> IDtmActiveXControl_Init --> Step 2 --> End");
    });
    // The message joins number and description, so error 5 with "No list" reads "5: No list". An
    // error raised before the message service was obtained shows nothing and is reported through
    // the return value alone.
    if (failure && m_objUserMessageService)
        m_objUserMessageService->ShowMessage(std::to_string(failure->number()) + ": " + failure->description(), "");
    return !failure;
}

// The steps run in separate resumeNext calls so that an error in one does not keep the later ones
// from running. Locks are given back before dropReferences lets go of the objects.
bool CompControl::PrepareToRelease() {
    com::resumeNext([&] { os::Debugger::output("CompControl --> IDtmActiveXControl_PrepareToRelease - Start"); });
    beginRelease();
    com::resumeNext([&] { disableControls(); });
    com::resumeNext([&] { closeHelp(); });
    com::resumeNext([&] { controlReleased(); });
    com::resumeNext([&] { giveBackLocks(); });
    com::resumeNext([&] { releaseButtons(); });
    com::resumeNext([&] { dropReferences(); });
    com::resumeNext([&] { CompData->Detach(); });
    os::Debugger::output("CompControl --> IDtmActiveXControl_PrepareToRelease - End");
    return true;
}

bool CompControl::admitsEditing(long level) const { return isPlanningEngineer(level); }

// --- the button bar ---

void CompControl::ButtonControl_Read() {
    // m_readAnswerStart needs no reset here: the DeviceStatus handler uses it only while
    // m_sReadAnswer holds text.
    m_sReadAnswer.clear();
    m_sReadAnswerCommand.clear();
    // True means the read was started, not that values are there; they are shown when
    // SequenceFinished reports kUploadForCompareId. A refused read leaves the buttons as they
    // were.
    if (m_objParameterManager->UploadForCompare()) {
        m_bReadPending = true;
        SetBusy(true);
        buttonBar()->StatusText(text(kReadStartedText));
        return;
    }
    buttonBar()->StatusText(text(kReadRefusedText));
}

// Handles the device side first, then the data-set side, and a side that cannot go does not stop
// the other. False tells OK to keep the page open.
bool CompControl::Apply() {
    // Apply and OK stay off for these; a carried value must not slip through another path.
    if (m_bWriteProtected || dataSetIsLocked())
        return false;
    // The line keeps what it says (a failed read) until an Apply carries something out.
    bool complete = true;
    // An empty document has several causes: no marked cell, marked cells without an applicable
    // value, or a failed conversion. HasChangedCells tells the first from the rest. With one
    // marked number cell showing "-/-" the document is empty but the count is 1, so complete
    // becomes false.
    const std::string device =
        CompData->ChangedCellsDocument(DeviceData, m_objParameterManager->OnlineParameterListManager());
    if (!device.empty() && m_objParameterManager->VariablesOK(device)) {
        SetBusy(true);
        // Set before LoadConfigData, so that a SequenceFinished raised within that call is already
        // recognised as the end of this write.
        m_bApplyPending = true;
        buttonBar()->StatusText("");
        m_objParameterManager->LoadConfigData(device, false);
    } else if (CompData->HasChangedCells(DeviceData)) {
        complete = false;
    }
    // A value carried over from the device side is the device's own: the data set takes it as
    // read. What else changed there goes as entered.
    std::vector<std::string> carried = CompData->CarriedFromDevice();
    const auto notTaken = m_objParameterManager->TakeReadValues(carried);
    // Names that were not taken leave the list and keep their marks, so they go into the document
    // below as entered values.
    std::erase_if(carried, [&notTaken](const std::string& name) {
        return std::find(notTaken.begin(), notTaken.end(), name) != notTaken.end();
    });
    // Redrawing the taken names clears their marks, which keeps them out of the next document.
    // With A and B carried and B not taken, A is redrawn here and B alone is written. The order of
    // these two calls therefore matters.
    CompData->ShowValuesOf(InstanceData, m_objParameterManager->ParameterListManager(), carried);
    const std::string dataSet = CompData->ChangedCellsDocument(InstanceData, m_objParameterManager->ParameterListManager());
    if (!dataSet.empty() && m_objParameterManager->VariablesOK(dataSet)) {
        // While a device write runs, the line belongs to that write and may already show its
        // progress.
        if (!m_bApplyPending)
            buttonBar()->StatusText("");
        buttonBar()->DisableOK();
        buttonBar()->DisableApply();
        buttonBar()->DisableCancel();
        m_objParameterManager->ApplyConfigData(dataSet);
        // A device write that runs keeps Cancel off until it ends.
        if (!m_bApplyPending)
            buttonBar()->EnableCancel();
    } else if (CompData->HasChangedCells(InstanceData)) {
        complete = false;
    }
    return complete;
}

void CompControl::ButtonControl_Apply() { Apply(); }

void CompControl::ButtonControl_Cancel() { closeRequest(); }

void CompControl::ButtonControl_OK() {
    // Carried values that could not go stay on the page with their marks, instead of being dropped.
    if (Apply())
        closeRequest();
}

void CompControl::ButtonControl_Help() { showHelp(kHelpContextId); }

void CompControl::CompData_DataApplyNecessary() { enableApplyAndOK(); }

// During a read or a device write both buttons stay off, even though redrawn cells raise the
// view's event again and again.
void CompControl::enableApplyAndOK() {
    if (CompData->HasPendingChanges() && !dataSetIsLocked() && !m_bWriteProtected && !m_bApplyPending &&
        !m_bReadPending) {
        buttonBar()->EnableOK();
        buttonBar()->EnableApply();
        return;
    }
    buttonBar()->DisableOK();
    buttonBar()->DisableApply();
}

void CompControl::SetBusy(bool busy) {
    buttonBar()->Busy(busy);
    if (busy) {
        buttonBar()->DisableOK();
        buttonBar()->DisableApply();
        buttonBar()->DisableCancel();
        buttonBar()->DisableRead();
    } else {
        buttonBar()->EnableCancel();
        enableApplyAndOK();
        // Comes after enableApplyAndOK on purpose of the end result: OK depends on pending
        // changes, while Apply is on for an unlocked, unprotected data set even without any.
        if (!dataSetIsLocked() && !m_bWriteProtected)
            buttonBar()->EnableApply();
        buttonBar()->EnableRead();
    }
    buttonBar()->Busy(busy);
}

// --- the parameter manager ---

void CompControl::m_objParameterManager_SequenceFinished(int32_t& action, bool& result) {
    // The id and the flag must both match, so a sequence of the same kind that this page did not
    // start is not reported as its own. The flag falls before ReadFinished or ApplyFinished runs,
    // because the cells redrawn there ask enableApplyAndOK, which looks at it.
    if (action == kUploadForCompareId && m_bReadPending) {
        m_bReadPending = false;
        ReadFinished(result);
    }
    if (action == kLoadConfigId && m_bApplyPending) {
        m_bApplyPending = false;
        ApplyFinished(result);
    }
    SetBusy(false);
}

void CompControl::ReadFinished(bool result) {
    // What the read brought shows even when it stopped: what it did not bring stays as an
    // earlier read left it, or "-/-".
    CompData->ShowValues(DeviceData, m_objParameterManager->OnlineParameterListManager());
    if (!result) {
        // m_sReadAnswer begins with a blank when it is not empty, so the two parts join without a
        // separator.
        const std::string failed = text(kReadFailedText) + m_sReadAnswer;
        buttonBar()->StatusText(failed);
        m_objParameterManager->SendOnErrorMessage(failed);
        return;
    }
    buttonBar()->StatusText(text(kReadDoneText));
    // Dragging opens after a complete read, since before that the device column may hold no values
    // to compare or carry. A failed read returns above and leaves the drag as it was.
    if (isPlanningEngineer(userLevel()))
        CompData->EnableDrag();
}

// After a failure the device cells keep their marks, so the same values can be applied again.
// Success makes them the new device values.
void CompControl::ApplyFinished(bool result) {
    if (!result) {
        buttonBar()->StatusText(text(kWriteFailedText));
        m_objParameterManager->SendOnErrorMessage(text(kWriteFailedText));
        return;
    }
    buttonBar()->StatusText(text(kWriteDoneText));
    CompData->AcceptDeviceChanges();
}

void CompControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    CompData->ShowChangedParameters(parameterList);
}

void CompControl::m_objParameterManager_InformationAvailable(std::string& info) {
    // Progress texts from sequences of other origin would overwrite the result shown on the line.
    if (m_bReadPending || m_bApplyPending)
        buttonBar()->StatusText(info);
}

void CompControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    if (!m_bReadPending || info.empty())
        return;
    // A command's own meaning of a response code comes after the code's general text: it stands.
    if (command == m_sReadAnswerCommand && !m_sReadAnswer.empty())
        m_sReadAnswer.resize(m_readAnswerStart);
    // Remembers where the current entry begins so that a second answer to the same command can
    // replace it. Command 12 with "A" gives " Command: 12 A" from position 0; 12 with "B" cuts
    // back to 0 and gives " Command: 12 B"; 13 with "C" is then appended from position 14.
    m_readAnswerStart = m_sReadAnswer.size();
    m_sReadAnswerCommand = command;
    m_sReadAnswer += command.empty() ? " " + info : " Command: " + command + " " + info;
}

void CompControl::m_objParameterManager_GoingOnline(bool& online) {
    if (!online)
        SetBusy(false);
}

void CompControl::m_objParameterManager_RestoreData() {
    buttonBar()->StatusText(text(kReadRefusedText));
    CompData->ShowValues(InstanceData, m_objParameterManager->ParameterListManager());
    // An enabled drag stands for a complete read by a planning engineer. Without it no device cell
    // can have been changed by a drag, so that column is left alone.
    if (CompData->IsDragEnabled(DeviceData))
        CompData->ShowValues(DeviceData, m_objParameterManager->OnlineParameterListManager());
}

// --- the data-set lock ---

void CompControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    m_bDataSetIsLocked = true;
    buttonBar()->StatusText(text(kLockedByText) + " " + userName);
    buttonBar()->DisableOK();
    buttonBar()->DisableApply();
}

void CompControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    // Another user's lock has ended, so the page tries for its own. If that is refused too, the
    // return below leaves the text naming the holder on the line.
    lockDataSet();
    if (dataSetIsLocked() || !isPlanningEngineer(userLevel()))
        return;
    if (!m_bWriteProtected)
        buttonBar()->EnableApply();
    enableApplyAndOK();
    buttonBar()->StatusText("");
}

// --- layout ---

void CompControl::FitToContent() {
    // NeededWidth and NeededHeight also store what they measure, and the view's resize compares
    // against those stored sizes. They must run before the page is given its new size.
    setWidth(CompData->BarThickness() + CompData->NeededWidth());
    // Content that does not fit the screen together with the button bar caps the page at screen
    // height, and the view then scrolls.
    const float content = CompData->NeededHeight() + CompData->BarThickness();
    if (buttonBar()->RequiredHeight() + content > ui::Screen::Height())
        setHeight(ui::Screen::Height());
    else
        setHeight(buttonBar()->height() + content);
    UserControl_Resize();
}

void CompControl::UserControl_Resize() {
    // The view gets what the button bar leaves, never less than zero: a page 600 high with a bar
    // of 732 gives it height 0.
    com::resumeNext([&] { CompData->Move(0, 0, width(), std::max(0.0f, height() - buttonBar()->height())); });
    com::resumeNext([&] { buttonBar()->SetSize(height(), width()); });
    com::resumeNext([&] { buttonBar()->ZOrder(0); });
}

} // namespace PandevControls
