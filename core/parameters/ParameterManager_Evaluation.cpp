// The evaluation of one transaction answer: values, status texts, the retry decision, progress,
// cyclic requests, and the end of the online action the request completes.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/WriteAccount.h"
#include "core/parameters/ActionEnds.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "CommandArgs/CXML_Parameter.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "PandevCommand/Fdt_commandType.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/CommunicationError.h"
#include "os/MessageLoop.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/PlinthDtmMessageHandler.h"
#include "plinth/UserMessageService.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerEvaluationClassName = "ParameterManager";
constexpr int16_t kResetChangedFlagCommand = 38;
constexpr int16_t kIdentityCommand = 0;
constexpr int16_t kWirelessJoinCommand = 773;
constexpr long kNotImplementedCode = 64;
// Busy: the device could not take the command now.
constexpr long kBusyCode = 32;
// The closing 38 that the device left unanswered, beside the response codes of a refused one.
constexpr long kResetUnanswered = -1;
// The device's clock: set by 89, read by 90, held in two variables of the data set.
constexpr int16_t kParameterManagerEvaluationSetClockCommand = 89;
constexpr int16_t kReadClockCommand = 90;
constexpr const char* kClockDate = "CURRENT_DATE";
constexpr const char* kClockTime = "CURRENT_TIME_OF_DAY";

// Resource texts of the endings.
constexpr long kParameterManagerEvaluationDownloadFailedText = 1605;
constexpr long kParameterManagerEvaluationUploadFailedText = 1606;
constexpr long kParameterManagerEvaluationCommunicationAbortedText = 1608;
constexpr long kUploadDoneText = 1609;
constexpr long kDownloadDoneText = 1611;
constexpr long kConfigurationWrittenText = 1613;
constexpr long kConfigurationRefusedText = 1614;
constexpr long kUploadAuditText = 1648;
constexpr long kDownloadAuditText = 1649;
constexpr long kChangedFlagResetText = 1655;
constexpr long kChangedFlagKeptText = 1656;
constexpr long kStatusGoneText = 1947;
// The word that ends a stored status entry.
constexpr long kStatusEntryEndText = 1946;

// What a data-access client is told of a text.
constexpr long kClientInformation = 0;
constexpr long kClientWarning = 1;
constexpr long kClientError = 2;
constexpr long kClientCommunicationError = 3;

bool isEnd(int32_t entryPoint) {
    return entryPoint == PandevCommand::fdt_last || entryPoint == PandevCommand::fdt_only;
}

// A join command of a wireless write answered with a single empty text has done its work.
bool joinDone(int32_t confirmationId, const std::vector<std::string>& texts, int16_t command) {
    return confirmationId == CommandSequencer::kWriteWirelessConfiguration && texts.size() == 1 &&
           texts.front().empty() && command == kWirelessJoinCommand;
}

bool startsAction(const OnlineRequestEntry& request) {
    return request.entryPoint() == PandevCommand::fdt_first || request.entryPoint() == PandevCommand::fdt_only;
}

// The warnings of an answer the device took: those its command's definition names for the
// response code, else the code's own text (a code the definition does not list).
std::vector<std::string> answerWarnings(const CommandEvaluator& evaluator) {
    std::vector<std::string> warnings;
    for (const auto& text : evaluator.LastWarnings())
        if (!text.empty())
            warnings.push_back(text);
    const auto& answer = evaluator.LastAnswerStatus();
    if (!warnings.empty() || !answer || answer->communication != 0 || answer->responseCode == 0)
        return warnings;
    // The status evaluator puts the response code's line first, before the device status bits.
    const auto details = evaluator.ResponseDetailTexts();
    warnings.push_back(!details.empty() && !details.front().empty() ? details.front()
                                                                     : "response code " + std::to_string(answer->responseCode));
    return warnings;
}

} // namespace

bool ParameterManager::EvaluateTransactionResponse(const std::shared_ptr<OnlineRequestEntry>& request,
                                                   const std::string& response) {
    std::shared_ptr<dataaccess::IZEBDataAccessCallback> client;
    if (const auto failure = com::trap([&] {
            if (request->confirmationId() == kSingleDataAccessAction)
                client = CallbackForInvokeId(request->invokeId());
            evaluateTransaction(request, response, client);
        })) {
        TraceAlways("Parametermanager --> EvaluateTransactionResponse failed");
        return false;
    }
    const auto evaluator = CommandEvaluator();
    com::resumeNext([&] { NoteNotImplementedCommand(evaluator->ResponseTexts(), evaluator->LastCommandNumber()); });
    return true;
}

void ParameterManager::evaluateTransaction(const std::shared_ptr<OnlineRequestEntry>& request,
                                           const std::string& response,
                                           const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    auto& evaluator = *CommandEvaluator();
    evaluator.TargetParameterList(request->parameterList());
    const bool flagBefore = actionFlagBefore(*request);
    const bool opensSequence = startsAction(*request);
    if (request->confirmationId() == CommandSequencer::kWriteConfiguration && opensSequence) {
        m_sConfigWriteRefusal.clear();
        m_sFlagResetRefusal.clear();
        m_sConfigWriteWarnings.clear();
    }
    if (request->confirmationId() == CommandSequencer::kWriteWirelessConfiguration && opensSequence)
        m_wirelessWriteRefusal.reset();
    if (opensSequence)
        m_actionWarnings.erase(request->confirmationId());
    // A read-back of the download brings what the device holds; a value the user entered that the
    // download could not write stays entered, to be written another time.
    const auto unwritten = isDownloadReadBack(*request) ? enteredValuesOf(*request) : std::vector<KeptEntry>{};
    bool accepted = evaluator.EvaluateResponse(*request, response);
    restoreEntered(unwritten);
    if (m_bWrongDevice) {
        accepted = false;
        m_iRetryCounter = m_iMaxRetries;
        evaluator.UploadOK(false);
        evaluator.DownloadOK(false);
    }
    const int16_t commandNumber = evaluator.LastCommandNumber();
    const std::string command = std::to_string(commandNumber);
    if (accepted)
        noteClockAsRead(*request);
    if (accepted && commandNumber == kIdentityCommand)
        m_identityReadOn = m_sCommunicationReference;
    const bool tolerated = !accepted && !m_bWrongDevice && toleratedRefusal(*request);
    if (tolerated) {
        // The action goes on as if the command had been answered; its flag is as before.
        accepted = true;
        setActionFlag(request->confirmationId(), flagBefore);
    } else if (!accepted) {
        reportRejected(command);
    }
    if (!tolerated)
        reportTexts(accepted, commandNumber, client);
    if (accepted && !tolerated && request->confirmationId() == CommandSequencer::kWriteConfiguration)
        for (const auto& text : evaluator.LastWarnings())
            if (!text.empty())
                m_sConfigWriteWarnings += " Command " + command + ": " + text + (text.ends_with('.') ? "" : ".");
    if (accepted && !tolerated && isPageCommand(request->confirmationId()))
        for (const auto& text : answerWarnings(evaluator))
            m_actionWarnings[request->confirmationId()] +=
                " Command " + command + ": " + text + (text.ends_with('.') ? "" : ".");
    if (accepted && !tolerated && request->confirmationId() == kDownloadAction)
        if (const std::string told = writeWarningsText(*request, answerWarnings(evaluator)); !told.empty())
            m_actionWarnings[kDownloadAction] += told;
    // A data access's write tells its client the device's warnings apart from the device's status,
    // which it hears at the same level.
    if (accepted && !tolerated && client && request->confirmationId() == kSingleDataAccessAction)
        if (const std::string told = writeWarningsText(*request, answerWarnings(evaluator)); !told.empty())
            client->OnError(kClientWarning, std::string(WriteAccount::kWarnedHeading) + told.substr(1));

    const int32_t tries = request->retries() + 1;
    const RetryDecision retry = decideRetry(request, accepted);
    // Status texts the device no longer reports are told with this answer's other texts, before
    // the action ends, so that the action's outcome is the last word the pages get.
    com::resumeNext([&] { reportGoneTexts(command, client); });
    if (retry == RetryDecision::Retried)
        return;
    settleWrite(*request, accepted);
    // A cyclic request goes out again as a new one.
    request->retries(0);
    if (!accepted)
        reportFailedCommand(*request, command, tries, client);
    com::resumeNext([&] { noteUnwrittenValues(*request, accepted); });
    noteSequenceStep(request->confirmationId(), opensSequence, commandFailed(*request, accepted));
    if (request->progress() != 0)
        showProgress(request->progress(), request->entryPoint() != PandevCommand::fdt_last);
    if (request->cyclic()) {
        if (accepted) {
            CommandSequencer()->AddRequest(request);
        } else {
            std::string nothing;
            InformationAvailable.raise(nothing);
            // Not sent again: a cyclic read that no answer ends would stand on its page as running
            // for good, so it ends failed here, as when the device falls silent.
            if (!isEnd(request->entryPoint()))
                raiseActionEnd(*this, request->confirmationId(), false);
        }
    }
    if (!accepted && isDownloadReadBack(*request)) {
        endDownloadAtReadBack(request->commandNumber());
        return;
    }
    if (isEnd(request->entryPoint())) {
        // What the failed action still had queued never reaches the device: pending before its
        // end is told, so a page that hears the end finds those values not written.
        if (!accepted)
            for (const auto& queued : snapshot(*CommandSequencer()->Requests()))
                if (queued && queued->confirmationId() == request->confirmationId())
                    markUnwritten(*queued);
        completeAction(*request);
        if (!accepted)
            applyFailureRule(*request, retry == RetryDecision::ExhaustedBesideOtherAction, client);
        return;
    }
    if (accepted && queueAnsweredDownloadList(*request))
        return;
    // An earlier request of an upload or download that failed ends its action at once.
    if (request->confirmationId() == kUploadAction && !evaluator.UploadOK())
        failUploadEarly();
    else if (request->confirmationId() == kDownloadAction && !evaluator.DownloadOK() && m_downloadStoppedAt == 0)
        stopDownload(*request);
}

// A write the device refused or cut short stops the download; what the writes it answered before
// may have moved in the device is read back before the download ends, then its closing 38.
void ParameterManager::stopDownload(const OnlineRequestEntry& request) {
    if (!m_bWrongDevice && CommandEvaluator()->LastAnswerStatus() &&
        CommandSequencer()->KeepOwedReadBacks(kDownloadAction)) {
        m_downloadStoppedAt = request.commandNumber();
        return;
    }
    failDownloadEarly();
}

void ParameterManager::reportTexts(bool accepted, int16_t commandNumber,
                                    const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    const auto evaluator = CommandEvaluator();
    const std::string command = std::to_string(commandNumber);
    const auto texts = evaluator->ResponseTexts();
    if (texts.empty() && !evaluator->ResponseDetailTexts().empty()) {
        reportDetailTexts(command, kClientWarning, client);
    } else if (accepted) {
        reportDetailTexts(command, kClientInformation, client);
        for (const auto& text : texts) {
            if (text.empty())
                continue;
            RestoreData.raise();
            std::string commandText = command;
            std::string info = text;
            DeviceStatus.raise(commandText, info);
            if (client)
                client->OnError(kClientError, text);
        }
    }
    if (accepted && commandNumber == kResetChangedFlagCommand) {
        std::string commandText = command;
        std::string info = resourceText(kChangedFlagResetText);
        DeviceStatus.raise(commandText, info);
    }
}

// The flag of the request's action as it stands before the answer: the first request of an
// action starts it True.
bool ParameterManager::actionFlagBefore(const OnlineRequestEntry& request) {
    if (startsAction(request))
        return true;
    const auto evaluator = CommandEvaluator();
    switch (request.confirmationId()) {
    case kUploadAction:
    case kUploadForCompareAction: return evaluator->UploadOK();
    case kDownloadAction:
    case CommandSequencer::kWriteConfiguration: return evaluator->DownloadOK();
    default: return false;
    }
}

void ParameterManager::setActionFlag(int32_t confirmationId, bool value) {
    const auto evaluator = CommandEvaluator();
    if (confirmationId == kUploadAction || confirmationId == kUploadForCompareAction)
        evaluator->UploadOK(value);
    else if (confirmationId == kDownloadAction || confirmationId == CommandSequencer::kWriteConfiguration)
        evaluator->DownloadOK(value);
}

// Refusals an upload, download or compare goes on after: a command of its fixed list that the
// device does not implement (response code 64) is skipped and noted, so later lists leave it
// out; a download's read-back that fails takes nothing back, and the download goes on to its
// closing 38; the closing 38 itself, refused, kept busy or left unanswered, leaves every value
// read or written. A command sent alone is no such case: it fails as any refusal does.
bool ParameterManager::toleratedRefusal(const OnlineRequestEntry& request) {
    const int32_t action = request.confirmationId();
    if (action == CommandSequencer::kWriteConfiguration)
        return toleratedFlagReset(request);
    if (action != kUploadAction && action != kDownloadAction && action != kUploadForCompareAction)
        return false;
    const auto evaluator = CommandEvaluator();
    const auto& answer = evaluator->LastAnswerStatus();
    // A failure the device may not repeat is not given up yet: the request goes out again.
    const bool givenUp = !evaluator->LastResponseRepeatable() || m_iRetryCounter >= m_iMaxRetries;
    const int16_t command = request.commandNumber();
    if (answer && answer->communication == 0 && answer->responseCode == kNotImplementedCode) {
        const std::string key = std::to_string(command);
        if (!m_colNotImplementedCommands->Exists(key))
            m_colNotImplementedCommands->Add(command, key);
        auto& skipped = m_skippedCommands[action];
        if (std::find(skipped.begin(), skipped.end(), command) == skipped.end())
            skipped.push_back(command);
        return true;
    }
    if (action == kDownloadAction && request.readBack() && givenUp) {
        m_readBackFailures += (m_readBackFailures.empty() ? "" : "; ") + std::string("command ") +
                              std::to_string(command) + ": " + failureWords();
        return true;
    }
    if (action != kUploadForCompareAction && command == kResetChangedFlagCommand && givenUp) {
        m_resetRefusedCode = answer && answer->communication == 0 ? answer->responseCode : kResetUnanswered;
        return true;
    }
    return false;
}

// The device's last word on the failed command, or that it gave none.
std::string ParameterManager::failureWords() {
    const auto evaluator = CommandEvaluator();
    const auto& answer = evaluator->LastAnswerStatus();
    if (!answer || answer->communication != 0)
        return "the device did not answer";
    const auto texts = evaluator->ResponseTexts();
    const auto last = std::find_if(texts.rbegin(), texts.rend(), [](const auto& text) { return !text.empty(); });
    return last != texts.rend() ? *last : "response code " + std::to_string(answer->responseCode);
}

// The configuration write's closing 38 refused, kept busy or left unanswered by the device: the
// values were written all the same; the write ends as they did, with a note that the flag stayed set.
bool ParameterManager::toleratedFlagReset(const OnlineRequestEntry& request) {
    const auto evaluator = CommandEvaluator();
    const bool givenUp = !evaluator->LastResponseRepeatable() || m_iRetryCounter >= m_iMaxRetries;
    if (request.commandNumber() != kResetChangedFlagCommand || !givenUp)
        return false;
    m_sFlagResetRefusal = resourceText(kChangedFlagKeptText) + " Command " + std::to_string(kResetChangedFlagCommand) +
                          ": " + failureWords();
    return true;
}

std::optional<std::pair<double, double>> ParameterManager::clockOfDataSet() {
    std::optional<std::pair<double, double>> clock;
    com::resumeNext([&] {
        const auto offline = ParameterListManager();
        if (!offline->GetVariableByName(kClockDate) || !offline->GetVariableByName(kClockTime))
            return;
        clock.emplace(com::CDate(offline->GetValueByName(kClockDate)).value(),
                      com::CDate(offline->GetValueByName(kClockTime)).value());
    });
    return clock;
}

void ParameterManager::noteClockAsRead(const OnlineRequestEntry& request) {
    const int16_t command = request.commandNumber();
    if ((command != kReadClockCommand && command != kParameterManagerEvaluationSetClockCommand) ||
        request.parameterList() != ParameterListManager())
        return;
    m_clockAsRead = clockOfDataSet();
    // The data set now holds the device's own clock: nothing of it is the user's.
    com::resumeNext([&] {
        const auto offline = ParameterListManager();
        for (const char* name : {kClockDate, kClockTime})
            if (const auto parameter = offline->GetParameterByName(name))
                parameter->dirty(false);
    });
}

// The change marks of the clock's variables, or, after a save cleared them, a difference from the
// clock as this session read it or opened it from the stored data set. A clock neither read nor
// opened holds no value until the user enters one, so a value it holds was entered.
bool ParameterManager::clockChangedByUser() {
    // Only a clock someone entered is ever written: one read, here or by the sender of a document,
    // is the device's own as it was, and set back into it, it would turn the device's clock back.
    const auto offline = ParameterListManager();
    if (offline->OriginOf(kClockDate).kind != ValueOrigin::Entered &&
        offline->OriginOf(kClockTime).kind != ValueOrigin::Entered)
        return false;
    // A change since the device's clock was read (or the data set was opened) marks its variables.
    bool marked = false;
    bool holdsValue = false;
    com::resumeNext([&] {
        const auto offline = ParameterListManager();
        for (const char* name : {kClockDate, kClockTime}) {
            if (const auto parameter = offline->GetParameterByName(name))
                marked = marked || parameter->dirty();
            if (const auto variable = offline->GetVariableByName(name))
                holdsValue = holdsValue || !HoldsNoTime(variable);
        }
    });
    // A half entered beside one never read nor entered goes to the write as well, which refuses
    // it, naming the half without a value: the clock is never set from half a clock.
    if (marked)
        return true;
    if (!m_clockAsRead)
        return holdsValue;
    const auto clock = clockOfDataSet();
    if (!clock)
        return holdsValue;
    // The data set's documents keep milliseconds: a value that went through one is no change.
    constexpr double kMillisecond = 1.0 / 86400000.0;
    const auto moved = [&](double now, double read) { return !(std::fabs(now - read) < kMillisecond); };
    return moved(clock->first, m_clockAsRead->first) || moved(clock->second, m_clockAsRead->second);
}

// One message at the end of the action for what it went on without.
std::string ParameterManager::leftOutWritesText(int32_t action, std::string_view actionName) {
    const auto leftOut = CommandSequencer()->TakeLeftOutWrites(action);
    if (leftOut.empty())
        return {};
    return "The " + std::string(actionName) + " left out " + com::Join(leftOut, ", ") + ".";
}

// A warning the device answered to a write ("Set to Nearest Possible Value", "Span Too Small") is
// told with the values the device holds now, which the data set took: " Command N: text (the
// device holds NAME value).", one a warning; empty for an answer to any other command.
std::string ParameterManager::writeWarningsText(const OnlineRequestEntry& request, const std::vector<std::string>& warnings) {
    if (warnings.empty())
        return {};
    const auto definition = GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension());
    if (!definition || definition->commandType() != PandevCommand::fdt_write)
        return {};
    std::vector<std::string> held;
    const auto names = ParameterListManager()->VariableNamesForCommand(request.commandNumber(), request.commandExtension());
    for (const auto& name : *names) {
        const std::string value = name + " " + GetParameterValue(name).text();
        if (std::find(held.begin(), held.end(), value) == held.end())
            held.push_back(value);
    }
    std::string told;
    for (const auto& text : warnings)
        told += " Command " + std::to_string(request.commandNumber()) + ": " + text +
                (held.empty() ? "" : " (the device holds " + com::Join(held, ", ") + ")") + ".";
    return told;
}

void ParameterManager::reportToleratedRefusals(int32_t action, bool succeeded) {
    const auto skipped = m_skippedCommands.find(action);
    if (skipped != m_skippedCommands.end()) {
        std::string numbers;
        for (const int16_t command : skipped->second)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(command);
        const bool one = skipped->second.size() == 1;
        m_skippedCommands.erase(skipped);
        // These commands were sent: the device answered them, with "not implemented".
        const std::string actionName = action == kUploadAction     ? "upload"
                                       : action == kDownloadAction ? "download"
                                                                   : "compare";
        if (m_objUserMessageService)
            m_objUserMessageService->ShowInformation(
                one ? "The device answered command " + numbers + " with \"not implemented\"; the " + actionName +
                          " went on without it."
                    : "The device answered the commands " + numbers + " with \"not implemented\"; the " +
                          actionName + " went on without them.",
                m_sSystemTag);
    }
    if (action == kDownloadAction) {
        const std::string leftOut = leftOutWritesText(action, "download");
        if (!leftOut.empty() && m_objUserMessageService)
            m_objUserMessageService->ShowInformation(leftOut, m_sSystemTag);
    }
    if (action == kDownloadAction && succeeded && CommandSequencer()->LeftOutClock() && m_objUserMessageService)
        m_objUserMessageService->ShowInformation(
            "The date and time of the device's clock were not changed; command 89 was not sent.", m_sSystemTag);
    if ((action == kUploadAction || action == kDownloadAction) && m_resetRefusedCode != 0) {
        const long code = std::exchange(m_resetRefusedCode, 0);
        const std::string how = code == kResetUnanswered
                                    ? "did not answer the reset of its configuration changed flag (command 38)"
                                : code == kBusyCode ? "did not reset its configuration changed flag (command 38 answered "
                                                      "busy to every try, response code " +
                                                          std::to_string(code) + ")"
                                                    : "refused to reset its configuration changed flag (command 38, "
                                                      "response code " +
                                                          std::to_string(code) + ")";
        if (m_objUserMessageService && (succeeded || action == kUploadAction))
            m_objUserMessageService->ShowWarning("The device " + how + "; every value was " +
                                                     (action == kUploadAction ? "read." : "written."),
                                                 m_sSystemTag);
    }
}

void ParameterManager::reportRejected(const std::string& command) {
    RestoreData.raise();
    for (const auto& text : CommandEvaluator()->ResponseTexts()) {
        if (text.empty())
            continue;
        std::string commandText = command;
        std::string info = text;
        DeviceStatus.raise(commandText, info);
    }
}

void ParameterManager::reportFailedCommand(const OnlineRequestEntry& request, const std::string& command,
                                           int32_t tries,
                                           const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    const std::string triesText = tries > 1 ? " (" + std::to_string(tries) + " tries)" : "";
    // A failed command ends the data-access write: the client hears which entered values were
    // not written, then the device's own word, which stays the last.
    if (request.confirmationId() == kSingleDataAccessAction && client)
        if (const auto record = requestWaitingFor(request.invokeId()); record && !record->NotWrittenTold()) {
            record->Account().stopped(request.commandNumber());
            tellNotWritten(*record, *client);
        }
    const bool refusalKept = !m_sConfigWriteRefusal.empty();
    const bool wirelessRefusalKept = m_wirelessWriteRefusal.has_value();
    for (const auto& text : CommandEvaluator()->ResponseTexts()) {
        if (text.empty())
            continue;
        // The most specific text comes last: the command's own meaning of the response code.
        if (request.confirmationId() == CommandSequencer::kWriteConfiguration && !refusalKept)
            m_sConfigWriteRefusal = "Command " + command + ": " + text;
        if (request.confirmationId() == CommandSequencer::kWriteWirelessConfiguration && !wirelessRefusalKept)
            m_wirelessWriteRefusal = std::make_pair(command, text);
        if (client)
            client->OnError(kClientError, command + " - " + text);
        if (request.generateErrorMessage())
            reportError(text + triesText);
    }
}

// The device's warning and information texts: each one not yet in the status list goes to the
// pages once, marked as the status list keeps it.
void ParameterManager::reportDetailTexts(const std::string& command, long errorType,
                                         const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    const auto evaluator = CommandEvaluator();
    for (auto text : evaluator->ResponseDetailTexts()) {
        if (text.empty())
            continue;
        const bool known = statusListed(text);
        const auto& deviceStatus = evaluator->DeviceStatusTexts();
        const bool ofTheDevice = std::find(deviceStatus.begin(), deviceStatus.end(), text) != deviceStatus.end();
        UpdateStatusMessages(text, true, ofTheDevice ? kDeviceStatusOwner : evaluator->LastCommandNumber());
        if (known)
            continue;
        std::string commandText = command;
        std::string info = text;
        DeviceStatus.raise(commandText, info);
        if (client)
            client->OnError(errorType, text);
    }
}

ParameterManager::RetryDecision ParameterManager::decideRetry(const std::shared_ptr<OnlineRequestEntry>& request,
                                                              bool accepted) {
    auto& evaluator = *CommandEvaluator();
    if (!evaluator.LastResponseRepeatable()) {
        m_iRetryCounter = 0;
        return RetryDecision::None;
    }
    const std::string head = "ParameterManager --> EvaluateTransactionResponse --> command " +
                             std::to_string(request->commandNumber()) + " [" + request->invokeId() + "] ";
    if (m_iRetryCounter < m_iMaxRetries) {
        Trace(head + "retry " + std::to_string(m_iRetryCounter + 1) + " of " + std::to_string(m_iMaxRetries),
              ServiceType::comSupport);
        // The wait blocks: nothing else runs before the request goes out again.
        os::MessageLoop::current().sleep(com::CLng(com::Variant(m_fRetryWaitSeconds * 1000.0F)), false);
        ++m_iRetryCounter;
        request->retries(request->retries() + 1);
        request->communicationReference("");
        CommandSequencer()->AddRequestAsFirst(request);
        return RetryDecision::Retried;
    }
    Trace(head + "no retry left", ServiceType::comSupport);
    m_iRetryCounter = 0;
    if (!accepted) {
        request->entryPoint(PandevCommand::fdt_last);
        switch (request->confirmationId()) {
        case kUploadAction:
        case kUploadForCompareAction: evaluator.UploadOK(false); break;
        case kDownloadAction:
        case CommandSequencer::kWriteConfiguration: evaluator.DownloadOK(false); break;
        case 1903: evaluator.SelfTestOK(false); break;
        default: break;
        }
    }
    const auto queued = snapshot(*CommandSequencer()->Requests());
    const bool otherAction = std::any_of(queued.begin(), queued.end(), [&](const auto& other) {
        return other && other->confirmationId() != request->confirmationId();
    });
    if (!otherAction)
        return RetryDecision::None;
    // The other action's requests go on; a repetition it asks for next is not granted.
    m_iRetryCounter = m_iMaxRetries;
    return RetryDecision::ExhaustedBesideOtherAction;
}

bool ParameterManager::commandFailed(const OnlineRequestEntry& request, bool accepted) {
    if (accepted)
        return false;
    if (m_bWrongDevice)
        return true;
    const auto evaluator = CommandEvaluator();
    const auto texts = evaluator->ResponseTexts();
    if (joinDone(request.confirmationId(), texts, evaluator->LastCommandNumber()))
        return false;
    const bool warnedOnly =
        texts.empty() && !evaluator->LastCommunicationError() && !evaluator->ResponseDetailTexts().empty();
    return !warnedOnly;
}

// The values of a configuration write that the device refused stay in the data set and stay
// pending: the next write sends them again. A value the device took, or answered with its own,
// is pending no longer.
void ParameterManager::noteUnwrittenValues(const OnlineRequestEntry& request, bool accepted) {
    if (accepted) {
        if (const auto fields = request.response())
            for (const auto& field : *fields->ParameterName())
                if (field)
                    m_unwrittenValues.erase(com::foldCase(field->name()));
        return;
    }
    markUnwritten(request);
}

// Every value a request of a configuration write carries is pending: it did not reach the device.
void ParameterManager::markUnwritten(const OnlineRequestEntry& request) {
    const int32_t action = request.confirmationId();
    if (action != CommandSequencer::kWriteConfiguration && action != CommandSequencer::kWriteWirelessConfiguration)
        return;
    const auto definition = GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension());
    const auto fields = definition ? definition->Request() : nullptr;
    if (!fields)
        return;
    for (const auto& field : *fields->ParameterName())
        if (field && !IsConstantName(field->name()))
            m_unwrittenValues.insert(com::foldCase(field->name()));
}

bool ParameterManager::ValueNotWritten(std::string_view name) const {
    return m_unwrittenValues.contains(com::foldCase(std::string(name)));
}

WriteAccount* ParameterManager::accountOf(const OnlineRequestEntry& request) {
    switch (request.confirmationId()) {
    case kDownloadAction:
    case CommandSequencer::kWriteConfiguration:
    case CommandSequencer::kWriteWirelessConfiguration: return &CommandSequencer()->Account(request.confirmationId());
    case kSingleDataAccessAction: {
        const auto record = requestWaitingFor(request.invokeId());
        return record && (record->AccessDocument() || record->FunctionDocument()) ? &record->Account() : nullptr;
    }
    default: return nullptr;
    }
}

void ParameterManager::settleWrite(const OnlineRequestEntry& request, bool accepted) {
    WriteAccount* account = accountOf(request);
    if (!account)
        return;
    const int16_t command = request.commandNumber();
    const auto evaluator = CommandEvaluator();
    const auto& answer = evaluator->LastAnswerStatus();
    const bool notImplemented = answer && answer->communication == 0 && answer->responseCode == kNotImplementedCode;
    const bool took = !notImplemented && !commandFailed(request, accepted);
    // What the command moved is owed a read-back unless its answer brought it: also when the
    // answer was cut short or never came, since the device may have taken the command.
    const bool mayHaveTaken = took || (!notImplemented && (!answer || evaluator->LastAnswerShort()));
    account->answered(command, mayHaveTaken, took ? evaluator->LastAnsweredNames() : std::vector<std::string>{});
    if (notImplemented) {
        account->notImplemented(command);
    } else if (took) {
        account->taken(command);
    } else if (!answer) {
        account->unanswered(command);
    } else if (evaluator->LastAnswerShort()) {
        account->answeredShort(command);
    } else {
        const auto texts = evaluator->ResponseTexts();
        const auto last = std::find_if(texts.rbegin(), texts.rend(), [](const auto& text) { return !text.empty(); });
        account->refusedByDevice(command, last != texts.rend() ? *last
                                                               : "response code " + std::to_string(answer->responseCode));
    }
}

const WriteAccount& ParameterManager::endWrite(int32_t action, int16_t failedCommand) {
    WriteAccount account = CommandSequencer()->TakeAccount(action);
    // Values still waiting for their answer when the write ends were cut off by a failure.
    if (failedCommand == 0 && std::any_of(account.values().begin(), account.values().end(), [](const auto& value) {
            return value.fate == WriteAccount::Fate::Pending;
        }))
        failedCommand = account.firstFailed();
    if (failedCommand != 0)
        account.stopped(failedCommand);
    return m_endedWrites[action] = std::move(account);
}

std::string ParameterManager::ActionWarnings(int32_t action) const {
    const auto found = m_actionWarnings.find(action);
    return found != m_actionWarnings.end() ? found->second : std::string();
}

const WriteAccount* ParameterManager::EndedWrite(int32_t action) const {
    const auto found = m_endedWrites.find(action);
    return found != m_endedWrites.end() ? &found->second : nullptr;
}

std::string ParameterManager::writeEndText(const WriteAccount& account, std::string_view actionName) {
    const auto& values = account.values();
    using Fate = WriteAccount::Fate;
    // A write that ended before its first request went out stopped at no command, and nothing
    // of it awaits an answer. One whose request was answered short did reach the device: what it
    // took is not known, and that is told, never "sent nothing".
    const bool anySent = account.reachedDevice();
    const bool unsent = std::any_of(values.begin(), values.end(), [](const WriteAccount::Value& value) {
        return value.fate == Fate::Pending || value.fate == Fate::NotSent;
    });
    if (!anySent && unsent) {
        std::vector<std::string> entered;
        for (const auto& value : values)
            if (value.entered && value.fate != Fate::Written)
                entered.push_back(value.name);
        return "The " + std::string(actionName) + " sent nothing." +
               (entered.empty() ? std::string() : " Not written: " + com::Join(entered, ", ") + ".");
    }
    const std::string unwritten = account.unwrittenText();
    if (const int16_t stop = account.stoppedAt(); stop != 0) {
        const std::string number = std::to_string(stop);
        std::string why = account.failureOf(stop);
        std::string text = "The " + std::string(actionName) + " stopped at command " + number +
                           (why.empty() ? "." : ": " + why + ".");
        const auto written = account.written();
        text += written.empty() ? " No entered value was written before it."
                                : " Entered values written before it: " + com::Join(written, ", ") + ".";
        if (!unwritten.empty())
            text += " " + unwritten;
        return text;
    }
    // A value answered short may have been taken: it is told apart, never as not written.
    const std::string notWritten = account.notWrittenText();
    const std::string unknown = account.fateUnknownText();
    std::string text = notWritten.empty() ? std::string()
                                          : "The " + std::string(actionName) + " did not write " + notWritten + ".";
    if (!unknown.empty())
        text += (text.empty() ? "" : " ") + std::string(WriteAccount::kFateUnknownHeading) + unknown + ".";
    return text;
}

void ParameterManager::noteSequenceStep(int32_t confirmationId, bool opensSequence, bool failed) {
    if (opensSequence)
        m_failedSequences.erase(confirmationId);
    if (failed)
        m_failedSequences.insert(confirmationId);
}

void ParameterManager::completeAction(const OnlineRequestEntry& request) {
    auto& evaluator = *CommandEvaluator();
    const auto texts = evaluator.ResponseTexts();
    int32_t id = request.confirmationId();
    const bool eachSucceeded = m_failedSequences.erase(id) == 0;
    bool result = texts.empty() && eachSucceeded;
    switch (id) {
    case kUploadAction:
        reportToleratedRefusals(id, evaluator.UploadOK());
        completeUpload(evaluator.UploadOK());
        return;
    case kDownloadAction: {
        const int16_t stoppedAt = std::exchange(m_downloadStoppedAt, int16_t{0});
        const bool answered = stoppedAt == 0 && evaluator.DownloadOK();
        const auto& account = endWrite(id, stoppedAt != 0 ? stoppedAt : answered ? int16_t{0} : request.commandNumber());
        if (const std::string text = writeEndText(account, "download"); !text.empty())
            reportError(text);
        if (const std::string text = identityFailureText(); !text.empty())
            reportError(text);
        const bool written = answered && account.succeeded();
        reportToleratedRefusals(id, written);
        if (const auto warned = m_actionWarnings.find(id); warned != m_actionWarnings.end()) {
            if (m_objUserMessageService && answered)
                m_objUserMessageService->ShowWarning("The device took the download with warnings:" + warned->second,
                                                     m_sSystemTag);
            m_actionWarnings.erase(warned);
        }
        tellMovedValues();
        tellNotReadBack(account);
        completeDownload(written);
        return;
    }
    case kDeviceStatusAction: {
        if (texts.empty()) {
            m_iDeviceStatus = 1;
            m_sDeviceStatusText = "OK";
        } else {
            m_iDeviceStatus = 3;
            const auto& error = evaluator.LastCommunicationError();
            if (error && !error->description().empty()) {
                m_sDeviceStatusText = error->description();
            } else {
                const auto last = std::find_if(texts.rbegin(), texts.rend(), [](const auto& t) { return !t.empty(); });
                m_sDeviceStatusText = last != texts.rend() ? *last : std::string();
            }
        }
        // Ends the wait of the device-status read.
        m_sDeviceStatusInvokeId.clear();
        return;
    }
    case 1903: raiseActionEnd(*this, id, evaluator.SelfTestOK()); return;
    case 1904: raiseActionEnd(*this, id, result && evaluator.ResponseDetailTexts().empty()); return;
    case CommandSequencer::kWriteConfiguration: {
        // What the device took is in the data set the frame gets next, also when the page that
        // wrote it has closed.
        m_bRebuildParameters = true;
        const auto& account = endWrite(id, 0);
        // Written when the device took every value entered: a read-back that failed after them
        // takes nothing back.
        const bool written = account.empty() ? evaluator.DownloadOK() : account.succeeded();
        if (!written) {
            CommandSequencer()->FlushRequestFor(static_cast<int16_t>(id));
            // The account names each entered value left out; the next write tells only its own.
            CommandSequencer()->TakeLeftOutWrites(id);
            // The write reports its own failure: what the device refused, after whatever the
            // sequence's last command reported, and which values went in all the same.
            // Values the device took are never told under "not written".
            const auto taken = account.written();
            std::string info = account.endHeadline(resourceText(kConfigurationRefusedText));
            if (!m_sConfigWriteRefusal.empty())
                info += " " + m_sConfigWriteRefusal + (m_sConfigWriteRefusal.ends_with('.') ? "" : ".");
            if (!taken.empty())
                info += " Written: " + com::Join(taken, ", ") + ".";
            if (const std::string unwritten = account.unwrittenText(); !unwritten.empty())
                info += " " + unwritten;
            // What the writes may have moved in the device and no answer brought back.
            if (const std::string owed = account.owedText(); !owed.empty())
                info += " Not read back: " + owed + ".";
            InformationAvailable.raise(info);
        } else {
            std::string info = resourceText(kConfigurationWrittenText) + m_sConfigWriteWarnings;
            // A read after the writes that failed took nothing back, but what it was to bring is
            // no longer known: the device's answer to it is told.
            if (!m_sConfigWriteRefusal.empty())
                info += " The values could not be read back: " + m_sConfigWriteRefusal +
                        (m_sConfigWriteRefusal.ends_with('.') ? "" : ".");
            if (!m_sFlagResetRefusal.empty())
                info += " " + m_sFlagResetRefusal;
            if (const std::string leftOut = leftOutWritesText(id, "write"); !leftOut.empty())
                info += " " + leftOut;
            InformationAvailable.raise(info);
            com::required(m_objControlSupport.lock(), kParameterManagerEvaluationClassName, "The data set cannot be saved without the kernel")
                ->SaveRequest();
        }
        m_sConfigWriteRefusal.clear();
        m_sFlagResetRefusal.clear();
        m_sConfigWriteWarnings.clear();
        raiseActionEnd(*this, id, written);
        return;
    }
    case kUploadForCompareAction:
        reportToleratedRefusals(id, evaluator.UploadOK());
        raiseActionEnd(*this, id, evaluator.UploadOK());
        if (!evaluator.UploadOK()) {
            CommandSequencer()->FlushRequestFor(static_cast<int16_t>(id));
            // The frame shows the cause: the device's words on the command that failed.
            const auto texts = evaluator.ResponseTexts();
            m_objLastError = NewErrorObject(
                1, texts.empty() ? std::string()
                                 : "command " + std::to_string(evaluator.LastCommandNumber()) + ": " + com::Join(texts, " "));
        }
        hideProgress();
        m_sCompareInvokeId.clear();
        return;
    case CommandSequencer::kWriteWirelessConfiguration: {
        // A join command answered with a single empty text has succeeded. The write's account
        // ends whatever its commands did, so that its end can be told.
        const bool accountWritten = endWrite(id, 0).succeeded();
        const bool written = eachSucceeded && (texts.empty() || joinDone(id, texts, evaluator.LastCommandNumber())) &&
                             accountWritten;
        // The first refusal is told again as the write's end, so that no later command's report
        // hides it.
        if (auto refusal = std::exchange(m_wirelessWriteRefusal, std::nullopt); refusal && !written)
            DeviceStatus.raise(refusal->first, refusal->second);
        raiseActionEnd(*this, id, written);
        return;
    }
    case kSingleDataAccessAction: {
        const bool succeeded = texts.empty() && !evaluator.LastCommunicationError();
        if (succeeded) {
            const auto definition = GenericCommandManager()->GetCommand(evaluator.LastCommandNumber(), "0");
            if (definition && definition->commandType() == PandevCommand::fdt_read)
                SetOtherSDAsWithSameItems(request);
        }
        SingleDataAccessResponse(request, succeeded);
        return;
    }
    default: raiseActionEnd(*this, id, result); return;
    }
}

void ParameterManager::completeUpload(bool success) {
    if (!m_bCancelOnline) {
        if (!success) {
            CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kUploadAction));
            m_bRebuildParameters = false;
            StorageState(1);
            tellUploadFinished(false);
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(kParameterManagerEvaluationUploadFailedText));
        } else {
            forgetUnreadValues();
            std::string info = resourceText(kUploadDoneText);
            InformationAvailable.raise(info);
            tellUploadFinished(true);
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(kUploadAuditText));
        }
    } else {
        tellCancelledUploadFinished();
    }
    releaseActionLock();
    finishFunctionRequest(success);
    hideProgress();
    m_sUploadInvokeId.clear();
}

void ParameterManager::forgetUnreadValues() {
    auto& offline = *ParameterListManager();
    std::vector<std::pair<int16_t, std::string>> commands;
    for (const auto& command : CommandSequencer()->UploadCommands())
        commands.emplace_back(command.number, command.extension);
    const auto unread = offline.EndReading(commands);
    if (!unread.empty())
        TraceAlways("ParameterManager --> the upload did not read, now held as no value: " + com::Join(unread, ", "));
}

void ParameterManager::completeDownload(bool success) {
    // The data set now describes the device it was written to: what that device's revision
    // holds none of is no value, not another device's reading.
    if (const auto lacked = ParameterListManager()->ForgetWhatRevisionLacks(); !lacked.empty())
        TraceAlways("ParameterManager --> the device's revision holds none of, now held as no value: " +
                    com::Join(lacked, ", "));
    if (!m_bCancelOnline) {
        if (!success) {
            CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kDownloadAction));
            tellDownloadFinished(false);
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(kParameterManagerEvaluationDownloadFailedText));
        } else {
            std::string info = resourceText(kDownloadDoneText);
            InformationAvailable.raise(info);
            tellDownloadFinished(true);
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(kDownloadAuditText));
        }
    } else {
        tellCancelledDownloadFinished();
    }
    releaseActionLock();
    finishFunctionRequest(success);
    hideProgress();
    m_sDownloadInvokeId.clear();
}

void ParameterManager::failUploadEarly() {
    reportToleratedRefusals(kUploadAction, false);
    if (!m_bCancelOnline) {
        tellUploadFinished(false);
        releaseActionLock();
        WriteAuditTrailEntry(resourceText(kParameterManagerEvaluationUploadFailedText));
        hideProgress();
        CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kUploadAction));
        m_sUploadInvokeId.clear();
    } else {
        tellCancelledUploadFinished();
    }
    releaseActionLock();
    finishFunctionRequest(false);
}

void ParameterManager::failDownloadEarly() {
    m_downloadStoppedAt = 0;
    const auto& account = endWrite(kDownloadAction, CommandEvaluator()->LastCommandNumber());
    if (const std::string text = writeEndText(account, "download"); !text.empty())
        reportError(text);
    if (const std::string text = identityFailureText(); !text.empty())
        reportError(text);
    tellMovedValues();
    tellNotReadBack(account);
    // A device of another type was let go before anything was written: that is the cause.
    if (!m_sRefusedDevice.empty())
        reportError("The download sent nothing: " + com::Replace(std::exchange(m_sRefusedDevice, {}), "\r\n", " "));
    reportToleratedRefusals(kDownloadAction, false);
    if (!m_bCancelOnline) {
        tellDownloadFinished(false);
        releaseActionLock();
        WriteAuditTrailEntry(resourceText(kParameterManagerEvaluationDownloadFailedText));
        hideProgress();
        CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kDownloadAction));
        m_sDownloadInvokeId.clear();
    } else {
        tellCancelledDownloadFinished();
    }
    releaseActionLock();
    finishFunctionRequest(false);
}

// A download whose identity read failed built no list: nothing was sent, and the values entered
// are named as not written.
std::string ParameterManager::identityFailureText() {
    if (!std::exchange(m_bDownloadAwaitsRevision, false))
        return {};
    const auto offline = ParameterListManager();
    std::vector<std::string> names;
    offline->ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        const auto& variable = parameter.DtmVariable();
        if (variable && parameter.persistent() && !parameter.internal() &&
            offline->OriginOf(variable->name()).kind == ValueOrigin::Entered)
            names.push_back(variable->name() + " (not sent after command 0 failed)");
    });
    return "The download sent nothing: the device's identity (command 0) could not be read." +
           (names.empty() ? std::string() : " Not written: " + com::Join(names, "; ") + ".");
}

std::vector<ParameterManager::KeptEntry> ParameterManager::enteredValuesOf(const OnlineRequestEntry& request) {
    std::vector<KeptEntry> kept;
    const auto offline = ParameterListManager();
    const auto names = offline->VariableNamesForCommand(request.commandNumber(), request.commandExtension());
    for (const auto& name : *names)
        if (offline->OriginOf(name).kind == ValueOrigin::Entered)
            if (const auto variable = offline->GetVariableByName(name))
                kept.push_back({name, GetVariableValue(variable), GetVariableDataType(variable)});
    return kept;
}

void ParameterManager::restoreEntered(const std::vector<KeptEntry>& kept) {
    if (kept.empty())
        return;
    auto& offline = *ParameterListManager();
    const ParameterListManager::OriginScope entered(offline, ValueOrigin::Entered);
    for (const auto& entry : kept)
        if (offline.OriginOf(entry.name).kind != ValueOrigin::Entered)
            offline.SetValueByName(entry.name, entry.value, entry.type);
}

bool ParameterManager::isDownloadReadBack(const OnlineRequestEntry& request) {
    if (request.confirmationId() != kDownloadAction || request.commandNumber() == 0)
        return false;
    const auto definition = GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension());
    return definition && definition->commandType() == PandevCommand::fdt_read;
}

// A read-back that fails after the download's writes takes nothing back: the download ends there
// (no reset of the flag follows), True when the device took every value, and says what it could
// not read back.
void ParameterManager::endDownloadAtReadBack(int16_t command) {
    CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kDownloadAction));
    const auto& account = endWrite(kDownloadAction, 0);
    if (const std::string text = writeEndText(account, "download"); !text.empty())
        reportError(text);
    const bool written = account.succeeded();
    if (written && m_objUserMessageService)
        m_objUserMessageService->ShowWarning("The download wrote every value, but could not read back what its writes "
                                             "may have changed in the device (command " +
                                                 std::to_string(command) + "); the data set holds what was read before.",
                                             m_sSystemTag);
    reportToleratedRefusals(kDownloadAction, written);
    m_actionWarnings.erase(kDownloadAction);
    m_downloadReadBacks.clear();
    m_readBackFailures.clear();
    m_downloadStoppedAt = 0;
    completeDownload(written);
}

void ParameterManager::applyFailureRule(const OnlineRequestEntry& request, bool otherActionQueued,
                                         const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    const int32_t id = request.confirmationId();
    Trace("ParameterManager --> EvaluateTransactionResponse --> action " + std::to_string(id) + " failed",
          ServiceType::comSupport);
    if (id == kSingleDataAccessAction) {
        // The client of the failed command has heard which command the device refused and why;
        // an abort after it would hide that. The others' requests are cut off, and each item they
        // still waited for hears why.
        NotifySingleDataAccessClients(resourceText(kParameterManagerEvaluationCommunicationAbortedText), kClientCommunicationError, client);
        answerCutOffItems(request);
        FinishAllPendingSingleDataAccessRequests();
        // Another action's requests go on: cut off, its action would never end.
        CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kSingleDataAccessAction));
    }
    if (otherActionQueued) {
        // The other action keeps the connection.
        CommandSequencer()->FlushRequestFor(static_cast<int16_t>(id));
        return;
    }
    if (id != kSingleDataAccessAction)
        dropRequestsAfterSilence(request);
    if (!m_sCommunicationReference.empty() && id != kSingleDataAccessAction)
        Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
}

// The action ended at a request: what it still had queued is never sent, rather than tried on the
// connection the failure closes. A silence is told as one: the request was sent and not answered.
void ParameterManager::dropRequestsAfterSilence(const OnlineRequestEntry& request) {
    auto& sequencer = *CommandSequencer();
    const int32_t id = request.confirmationId();
    const auto queued = snapshot(*sequencer.Requests());
    const bool more = std::any_of(queued.begin(), queued.end(),
                                  [&](const auto& other) { return other && other->confirmationId() == id; });
    if (!more)
        return;
    sequencer.FlushRequestFor(static_cast<int16_t>(id));
    if (!CommandEvaluator()->LastAnswerStatus() && !request.generateErrorMessage())
        reportError("The device did not answer command " + std::to_string(request.commandNumber()) +
                    "; the requests after it were not sent.");
}

void ParameterManager::reportGoneTexts(const std::string& command,
                                       const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client) {
    const auto evaluator = CommandEvaluator();
    // An answer that never came, or came garbled, says nothing of what the device reports.
    const auto& status = evaluator->LastAnswerStatus();
    if (!status || status->communication != 0)
        return;
    // A command's own warning is gone only when that command answers without it: the answers of
    // the other commands never carried it. The device's status is in every answer.
    const int16_t answered = evaluator->LastCommandNumber();
    std::vector<std::string> standing;
    for (const auto& entry : m_vStatusMessages) {
        const auto owner = m_statusOwners.find(entry);
        if (owner == m_statusOwners.end() || owner->second == kDeviceStatusOwner || owner->second == answered)
            standing.push_back(entry);
    }
    const auto gone = GoneMessages(evaluator->ResponseDetailTexts(), standing, resourceText(kStatusEntryEndText));
    for (auto text : gone) {
        if (text.empty())
            continue;
        UpdateStatusMessages(text, false, -1);
        std::string commandText = command;
        std::string info = text;
        DeviceStatus.raise(commandText, info);
        if (client)
            client->OnError(kClientError, resourceText(kStatusGoneText) + " " + text);
    }
}

} // namespace PandevDtm
