// What the loop test and trim page sends to the device and how it follows the completions.
#include "PandevControls/SimulationControl/SimulationControl.h"

#include "common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandGenerator.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/MessageLoop.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace PandevControls {

namespace {

constexpr int16_t kSimulationControlCommandsBusyText = 1615;
constexpr int16_t kQuestionTitleText = 1505;
constexpr int16_t kApplyQuestionText = 1506;
constexpr int16_t kLoopCurrentFailedText = 1511;
constexpr int16_t kTrimQuestionText = 1516;
constexpr int16_t kTrimFailedText = 1850;
constexpr int16_t kTrimDoneText = 1522;
constexpr int16_t kTrimErrorTitleText = 1008;
constexpr int16_t kCurrentNotReadText = 1523;
constexpr int16_t kStayedFixedText = 1524;
constexpr int16_t kLeftFixedText = 1525;
constexpr long kOkCancel = 1;
constexpr int16_t kCurrentFieldText = 1509;
constexpr int16_t kPercentFieldText = 1510;
constexpr const char* kNoCurrentToFix = " is no current to fix. Nothing was sent.";
constexpr const char* kNothingSent = " Nothing was sent.";
// The connect and the transaction with its retries end within this.
constexpr int64_t kLeaveBoundMs = 4 * PandevDtm::ParameterManager::kAnswerBoundMs;
constexpr const char* kEarlierNotEnded = "The way back to normal operation was not sent: the command before it did "
                                         "not end within ";

constexpr const char* kZeroTrimError = "Please enter proper value in PV-Zero-Trim field";
constexpr const char* kGainTrimError = "Please enter proper value in PV-Max-Trim field";

// A field's number as the user means it: "7,5" and "NaN" are none.
bool boxHoldsNumber(const std::shared_ptr<ui::TextBox>& box) { return controls::TypedNumber(box->text()).has_value(); }
float valueIn(const std::shared_ptr<ui::TextBox>& box) {
    return static_cast<float>(controls::TypedNumber(box->text()).value_or(0));
}

// Why a loop test field's text is no value of its scale; empty when it is one.
std::string scaleRefusal(const std::string& text, double least, double largest) {
    const auto typed = controls::ValueOfTypedText(fdt::fdt_float, text);
    if (!typed)
        return typed.refusal;
    const double value = com::CDbl(typed.value);
    if (value < least || value > largest)
        return "The value " + com::Trim(text) + " lies outside " + com::CStr(com::Variant(least)) + " to " +
               com::CStr(com::Variant(largest)) + ".";
    return {};
}

// The shortest decimal text of a single, with a point whatever the locale: 12.5, 4, 0.
std::string numberText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string SimulationControl::FixedCurrentDocument(float value) {
    return "<?xml version=\"1.0\"?>"
           "<Variables xmlns=\"x-schema:ParameterListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           "nodeId=\"REQUIRED\">"
           "<fdt:DtmVariable fdt:name=\"FIXED_OUTPUT_CURRENT\" fdt:descriptor=\"\">"
           "<fdt:Value fdt:readAccess=\"1\" fdt:writeAccess=\"1\">"
           "<fdt:Variant fdt:dataType=\"float\">"
           "<fdt:NumberData fdt:number=\"" +
           numberText(value) +
           "\"/></fdt:Variant></fdt:Value></fdt:DtmVariable></Variables>";
}

// --- sending ---

void SimulationControl::sendCommand(int16_t number, bool confirmation, int32_t confirmationId,
                                    const std::string& variables) {
    const std::string frame = m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(
        number, "0", PandevCommand::fdt_only, false, 0, false, confirmation, confirmationId);
    if (frame.empty()) {
        // Nothing is queued, so no completion would ever come: the command ends failed here.
        int32_t action = confirmationId;
        bool result = false;
        m_objParameterManager_SequenceFinished(action, result);
        return;
    }
    m_objParameterManager->SendGenericCommand(frame, variables, "");
}

void SimulationControl::beginCommand() {
    m_bBusy = true;
    buttonBar()->Busy(true);
    DisableEditing();
}

void SimulationControl::sendLoopCommand(LoopCommand command, int16_t number, bool confirmation,
                                        const std::string& variables) {
    // Before sending: a command the device type lacks completes at once.
    m_loopCommands.push_back(command);
    sendCommand(number, confirmation, kLoopCurrentId, variables);
}

void SimulationControl::SendCommand_2() {
    if (!m_objParameterManager)
        return;
    beginCommand();
    sendLoopCommand(LoopCommand::Read, 2, true, PandevDtm::EmptyVariablesDocument());
}

void SimulationControl::readCurrentBack() {
    if (!m_objParameterManager)
        return;
    beginCommand();
    sendLoopCommand(LoopCommand::ReadBack, 2, true, PandevDtm::EmptyVariablesDocument());
}

void SimulationControl::SendCommand_38() { sendCommand(38, true, kResetChangedId, PandevDtm::EmptyVariablesDocument()); }

void SimulationControl::SendCommand_40(float value) {
    if (!m_objParameterManager || !m_objParameterManager->ParameterListManager())
        return;
    os::Debugger::output("SimulationControl --> SendCommand_40(" + numberText(value) + ") --> Start");
    beginCommand();
    setStatus(text(kSimulationControlCommandsBusyText));
    // The current goes with the command only: the device's answer brings into the data set the
    // current it fixed, and one it refused leaves there what was before.
    sendLoopCommand(value == 0 ? LoopCommand::Leave : LoopCommand::Fix, 40, false, FixedCurrentDocument(value));
    os::Debugger::output("SimulationControl --> SendCommand_40 --> End");
}

void SimulationControl::SendCommand_45(float value) { sendTrim(45, "MEAS_CURR_ZERO", value); }

void SimulationControl::SendCommand_46(float value) { sendTrim(46, "MEAS_CURR_SPAN", value); }

void SimulationControl::sendTrim(int16_t number, const char* variable, float value) {
    if (!m_objParameterManager || !m_objParameterManager->ParameterListManager())
        return;
    beginCommand();
    setStatus(text(kSimulationControlCommandsBusyText));
    // The measured current goes with the command only: the device's answer brings it into the
    // data set, and a trim it refused leaves there what was before.
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    document->DtmVariables()->Add(
        PandevDtm::CreateVariable(variable, m_objParameterManager->GetParameterType(variable), com::Variant(value)));
    std::string variables;
    fdt::VariablesConverter().Write(document, variables);
    sendCommand(number, false, kTrimId, variables);
}

std::string SimulationControl::VariablesDocument() {
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    if (boxHoldsNumber(txtPVCurrent)) {
        // Out of fixed mode the shown current is the one the device leaves: only a read tells the
        // current it drives then.
        // Whether the loop is fixed is the device's word in the status of its answers, never
        // the option the page showed when the command went.
        if (optConstant->value())
            document->DtmVariables()->Add(PandevDtm::CreateVariable(
                "PV_CURR", m_objParameterManager->GetParameterType("PV_CURR"), com::Variant(valueIn(txtPVCurrent))));
    }
    std::string text;
    if (!fdt::VariablesConverter().Write(document, text))
        return {};
    os::Debugger::output("SimulationControl --> VariablesDocument --> " + text);
    return text;
}

// --- Apply and OK ---

bool SimulationControl::constantWithoutCurrent() {
    if (!m_bConstant)
        return false;
    // A 40 of 0 would leave fixed-current mode, not fix the current the box does not give; one
    // beyond the scale is no current the user can mean.
    std::string refusal;
    if (!boxHoldsNumber(txtPVCurrent))
        refusal = text(kCurrentFieldText) + ": \"" + txtPVCurrent->text() + "\"" + kNoCurrentToFix;
    else if (auto why = scaleRefusal(txtPVCurrent->text(), 0, kFullScaleCurrent); !why.empty())
        refusal = text(kCurrentFieldText) + ": " + why + kNothingSent;
    else if (auto percent = scaleRefusal(txtPVPercent->text(), kZeroScalePercent, kFullScalePercent);
             !percent.empty() && !controls::IsPlaceholderText(txtPVPercent->text()))
        refusal = text(kPercentFieldText) + ": " + percent + kNothingSent;
    if (refusal.empty())
        return false;
    m_objUserMessageService->ShowMessage(refusal, text(kQuestionTitleText));
    return true;
}

void SimulationControl::ButtonControl_Apply() {
    if (!m_bConstant && fixedFlag() != 1)
        return;
    releaseOutcome();
    if (constantWithoutCurrent())
        return;
    if (m_objUserMessageService->Question(text(kApplyQuestionText), text(kQuestionTitleText), kOkCancel) !=
        plinth::UserMessage::kOk)
        return;
    setStatus("");
    if (m_bConstant && boxHoldsNumber(txtPVCurrent)) {
        SendCommand_40(valueIn(txtPVCurrent));
    } else {
        SendCommand_40(0);
        readCurrentBack();
    }
    const std::string document = VariablesDocument();
    os::Debugger::output("SimulationControl --> Apply --> " + document);
    // The current and the mode are the device's only once it took the HART 40.
    if (m_objParameterManager->VariablesOK(document))
        m_sPendingValues = document;
}

void SimulationControl::ButtonControl_OK() {
    releaseOutcome();
    if (!m_bConstant && fixedFlag() != 1) {
        closeRequest();
        return;
    }
    if (constantWithoutCurrent())
        return;
    if (m_objUserMessageService->Question(text(kApplyQuestionText), text(kQuestionTitleText), kOkCancel) !=
        plinth::UserMessage::kOk) {
        closeRequest();
        return;
    }
    setStatus("");
    // The page closes once the device took the HART 40: the current, the mode and the flag reach
    // the data set only then, and the close asks about a current left fixed. A refusal keeps the
    // page open, showing it.
    const bool fixing = m_bConstant && boxHoldsNumber(txtPVCurrent);
    m_sPendingValues = VariablesDocument();
    os::Debugger::output("SimulationControl --> OK --> " + *m_sPendingValues);
    m_bCloseOnAnswer = true;
    SendCommand_40(fixing ? valueIn(txtPVCurrent) : 0);
}

// --- trims ---

void SimulationControl::Command45_Click() { trim(true); }

void SimulationControl::Command46_Click() { trim(false); }

void SimulationControl::trim(bool zero) {
    const auto& field = zero ? txtCali45 : txtCali46;
    const auto& other = zero ? txtCali46 : txtCali45;
    bool& pending = zero ? m_bTrimZeroPending : m_bTrimGainPending;
    releaseOutcome();
    if (!boxHoldsNumber(field)) {
        m_objUserMessageService->ShowError(zero ? kZeroTrimError : kGainTrimError, text(kTrimErrorTitleText));
        field->setText("");
        field->SetFocus();
        return;
    }
    // The device must drive the current the user measured at before it can be trimmed: a current
    // the user did not enter and the device did not give (a failed read) is none to drive.
    if (fixedFlag() != 1 && !boxHoldsNumber(txtPVCurrent)) {
        m_objUserMessageService->ShowError(text(kCurrentFieldText) + ": \"" + txtPVCurrent->text() + "\"" +
                                               kNoCurrentToFix,
                                           text(kTrimErrorTitleText));
        return;
    }
    const std::string question = com::Replace(com::Replace(text(kTrimQuestionText), "%1", txtPVCurrent->text()), "%2",
                                              field->text());
    if (m_objUserMessageService->Question(question, text(kQuestionTitleText), kOkCancel) != plinth::UserMessage::kOk) {
        pending = false;
        setFieldLocked(other, false);
        other->setTabStop(true);
        return;
    }
    pending = true;
    if (!m_objParameterManager || !m_objParameterManager->ParameterListManager())
        return;
    if (fixedFlag() != 1) {
        m_bFixedForTrim = true;
        SendCommand_40(valueIn(txtPVCurrent));
        return;
    }
    m_bFixedForTrim = false;
    if (zero)
        SendCommand_45(valueIn(txtCali45));
    else
        SendCommand_46(valueIn(txtCali46));
    PandevDtm::Trace(zero ? "Success_45" : "Success_46", 9);
}

bool SimulationControl::sendPendingTrim() {
    bool sent = false;
    const auto sendOrDrop = [&](bool& pending, const std::shared_ptr<ui::TextBox>& field, bool zero) {
        if (!pending)
            return;
        // The field stayed editable while the current was fixed; without a number there is no trim.
        if (!boxHoldsNumber(field)) {
            pending = false;
            return;
        }
        sent = true;
        if (zero)
            SendCommand_45(valueIn(field));
        else
            SendCommand_46(valueIn(field));
    };
    sendOrDrop(m_bTrimZeroPending, txtCali45, true);
    sendOrDrop(m_bTrimGainPending, txtCali46, false);
    return sent;
}

// --- completions ---

void SimulationControl::lockTrimFields() {
    for (const auto& box : {txtCali45, txtCali46})
        setFieldLocked(box, true);
    Command45->setEnabled(false);
    Command46->setEnabled(false);
}

void SimulationControl::m_objParameterManager_SequenceFinished(int32_t& action, bool& result) {
    if (action == kLoopCurrentId)
        finishLoopCurrent(result);
    else if (action == kTrimId)
        finishTrim(result);
    else if (action == kResetChangedId) {
        m_bBusy = false;
        buttonBar()->Busy(false);
    }
    if (!dataSetIsLocked())
        EnableEditing();
}

void SimulationControl::finishLoopCurrent(bool result) {
    std::optional<LoopCommand> command;
    if (!m_loopCommands.empty()) {
        command = m_loopCommands.front();
        m_loopCommands.pop_front();
    }
    // Whether the device is out of fixed mode is its own word: the status of its last answer to
    // the HART 40, also one it refused or cut short; a device that took the 40 and still says
    // fixed did not leave.
    if (command == LoopCommand::Leave)
        m_leftFixedMode = fixedFlag() != 1;
    // Out of fixed mode the device drives a current that only a read tells: until one did, the
    // page shows none, while the data set keeps the last current it held. A read that failed
    // brought no current either.
    if (result && command)
        m_bCurrentUnknown = command == LoopCommand::Leave;
    const bool readFailed = !result && (command == LoopCommand::Read || command == LoopCommand::ReadBack);
    const bool leftUnread = !result && command == LoopCommand::Leave && *m_leftFixedMode;
    if (readFailed || leftUnread)
        m_bCurrentUnknown = true;
    // The device changed its current and no read told the new one: the data set no longer knows it.
    if (leftUnread || (!result && command == LoopCommand::ReadBack))
        m_objParameterManager->ValuesNoLongerKnown({"PV_CURR"});
    // A refused way out of fixed mode and a refused read-back are told by what they leave.
    const bool toldApart = !result && (command == LoopCommand::Leave || command == LoopCommand::ReadBack);
    if (m_sStatusText == text(kSimulationControlCommandsBusyText))
        setStatus(result || toldApart ? std::string() : text(kLoopCurrentFailedText));
    const auto values = std::exchange(m_sPendingValues, std::nullopt);
    if (result && values)
        m_objParameterManager->ApplyConfigData(*values);
    if (result || m_bCurrentUnknown)
        GetLatestValues("SequenceFinished");
    if (command && !result)
        tellLoopFailure(*command);
    else if (command == LoopCommand::Leave && !*m_leftFixedMode)
        tell(text(kStayedFixedText)); // taken, but the device still says its loop is fixed
    // The close awaits only its way back to normal operation; nothing more is sent for it.
    if (m_bLeavingForClose)
        return;
    const bool answersOK = (command == LoopCommand::Fix || command == LoopCommand::Leave) &&
                           std::exchange(m_bCloseOnAnswer, false);
    if (answersOK && result) {
        m_bBusy = false;
        buttonBar()->Busy(false);
        closeRequest();
        return;
    }
    const bool trimWanted = m_bTrimZeroPending || m_bTrimGainPending;
    if (trimWanted && !sendPendingTrim()) {
        // The trim was dropped: a fixed mode entered only for it must not stay.
        lockTrimFields();
        if (m_bFixedForTrim) {
            m_bFixedForTrim = false;
            leaveFixedForTrim();
            return;
        }
    }
    if (!result || m_bTrimZeroPending || m_bTrimGainPending || m_bFixedForTrim) {
        m_bBusy = false;
        buttonBar()->Busy(false);
    } else if (command == LoopCommand::Leave && !m_loopCommands.empty() && m_loopCommands.front() == LoopCommand::ReadBack) {
        // The read of the current behind the way out resets the changed flag once, as it ends.
    } else {
        SendCommand_38();
    }
}

void SimulationControl::tellLoopFailure(LoopCommand command) {
    if (command == LoopCommand::ReadBack) {
        tell(text(kCurrentNotReadText));
        return;
    }
    if (command != LoopCommand::Leave)
        return;
    if (fixedFlag() != 1) {
        // The answer was not whole, but its status says the loop is no longer fixed: the read
        // behind it tells the current the device drives now.
        tell(text(kLeftFixedText));
        return;
    }
    tell(text(kStayedFixedText));
    // The device still drives the fixed current the page shows: the read behind the refused way
    // out has nothing to tell.
    if (!m_loopCommands.empty() && m_loopCommands.front() == LoopCommand::ReadBack)
        m_loopCommands.pop_front();
}

bool SimulationControl::returnToNormalOperation() {
    // The way back is a request of its own: queued behind a loop command still under way (an
    // Apply retried against a busy device), that command's failure would drop it with its own.
    // It goes once that command has ended, and only while the device still says fixed.
    if (!m_loopCommands.empty() &&
        !os::MessageLoop::current().waitUntil([&] { return m_loopCommands.empty(); }, kLeaveBoundMs)) {
        tell(kEarlierNotEnded + std::to_string(kLeaveBoundMs / 1000) + " s.");
        return false;
    }
    if (fixedFlag() != 1)
        return true;
    releaseOutcome();
    m_leftFixedMode.reset();
    m_bLeavingForClose = true;
    SendCommand_40(0);
    os::MessageLoop::current().waitUntil([&] { return m_leftFixedMode.has_value(); }, kLeaveBoundMs);
    m_bLeavingForClose = false;
    if (m_leftFixedMode.value_or(false))
        return true;
    if (!m_leftFixedMode)
        tell(text(kStayedFixedText));
    return false;
}

void SimulationControl::leaveFixedForTrim() {
    SendCommand_40(0);
    readCurrentBack();
}

void SimulationControl::finishTrim(bool result) {
    // The device's own report of the refused trim, when it gave one, stays beside the failure.
    const bool reported = !m_sStatusText.empty() && m_sStatusText != text(kSimulationControlCommandsBusyText);
    if (result)
        holdOutcome(text(kTrimDoneText) + m_objParameterManager->ActionWarnings(kTrimId));
    else
        holdOutcome(reported ? text(kTrimFailedText) + " - " + m_sStatusText : text(kTrimFailedText));
    m_bTrimZeroPending = false;
    m_bTrimGainPending = false;
    lockTrimFields();
    if (!m_bFixedForTrim) {
        SendCommand_38();
        return;
    }
    m_bFixedForTrim = false;
    if (result) {
        leaveFixedForTrim();
        return;
    }
    // A refused trim ends the connection right after this event, and a command queued now would
    // go with it, leaving the loop current fixed: the way out is sent once the core is done.
    std::weak_ptr<SimulationControl> weak = std::static_pointer_cast<SimulationControl>(shared_from_this());
    os::MessageLoop::current().post(0, [weak] {
        if (const auto page = weak.lock(); page && !page->releasing())
            page->leaveFixedForTrim();
    });
}

} // namespace PandevControls
