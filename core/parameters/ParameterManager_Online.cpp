// The online engine's sending side: connects, one transaction at a time, disconnects, and the
// release of the connection before the frame lets the communication go.
#include "core/parameters/ParameterManager.h"

#include "core/parameters/ActionEnds.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IDtm.h"
#include "fdt/VariableList.h"
#include "os/MessageLoop.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PlinthDtmMessageHandler.h"

#include <algorithm>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerOnlineClassName = "ParameterManager";
constexpr long kTransactionRefusedText = 1619;
constexpr long kTransactionRequestFailed = 1904;
// A wired master sends at least five preambles: a device that asks for fewer in its command 0
// answer (none at all, say) would otherwise be sent frames it cannot find the start of, and never
// be reached again. The data set keeps what the device said.
constexpr int kLeastRequestPreambles = 5;

uint16_t requestPreambles(int16_t asked) {
    return static_cast<uint16_t>(std::max<int>(asked, kLeastRequestPreambles));
}

} // namespace

// --- small services of the engine ---

std::weak_ptr<plinth::IBaseCommunicationCallback> ParameterManager::callbackSelf() {
    return std::dynamic_pointer_cast<ParameterManager>(weak_from_this().lock());
}

std::shared_ptr<com::Dispatchable> ParameterManager::dispatchSelf() {
    return std::dynamic_pointer_cast<ParameterManager>(weak_from_this().lock());
}

std::string ParameterManager::newInvokeId() const { return m_objInvokeIdGenerator->NewInvokeId(); }

std::vector<std::shared_ptr<OnlineRequestEntry>> ParameterManager::snapshot(const RequestCollection& requests) {
    std::vector<std::shared_ptr<OnlineRequestEntry>> entries;
    entries.reserve(static_cast<size_t>(requests.Count()));
    for (const auto& entry : requests)
        entries.push_back(entry);
    return entries;
}

void ParameterManager::showProgress(long percent, bool show) const {
    if (auto handler = m_objMessageHandler.lock())
        handler->OnProgress(m_sSystemTag, "", percent, show);
}

void ParameterManager::finishFunctionRequest(bool result) const {
    if (auto functions = m_objFunctionManager.lock())
        functions->InvokeFunctionRequestFinished(result);
}

// The function's finished notice, told next by every caller, ends the action too: from then on
// the frame's CancelAction finds nothing under the id.
void ParameterManager::tellCancelledUploadFinished() {
    const auto functions = m_objFunctionManager.lock();
    if (functions && functions->RunsRequest(m_sUploadInvokeId))
        m_sUploadTold = m_sUploadInvokeId;
    else
        tellUploadFinished(false);
}

void ParameterManager::tellCancelledDownloadFinished() {
    const auto functions = m_objFunctionManager.lock();
    if (functions && functions->RunsRequest(m_sDownloadInvokeId))
        m_sDownloadTold = m_sDownloadInvokeId;
    else
        tellDownloadFinished(false);
}

bool ParameterManager::isBusyBlocked() const {
    // An action asked from inside the notices of an abort would be dropped with what the abort
    // ends after them.
    if (m_bAborting || !m_sUploadInvokeId.empty() || !m_sDownloadInvokeId.empty() || !m_sCompareInvokeId.empty())
        return true;
    // A disconnect on its way after the last action ended is no reason: the action's requests
    // wait in the queue, and its answer connects again for them. One that releases the
    // communication is.
    const auto comm = communication();
    return comm && comm->State() == plinth::dtmGoingOffline &&
           (m_bPreparedToReleaseCommunication || m_bReleaseAfterDisconnect);
}

void ParameterManager::startQueuedAction() {
    if (!com::required(communication(), kParameterManagerOnlineClassName, "The DTM has no HART communication")->HasPendingRequests())
        StartNextTransaction();
}

void ParameterManager::addMethodEntry(const std::string& key, const std::string& functionName, com::Variant arguments) {
    auto step = std::make_shared<MethodEntry>();
    step->FunctionName(functionName);
    step->ObjectToCall(dispatchSelf());
    step->Arguments(std::move(arguments));
    m_colMethodEntries->Add(std::move(step), key);
}

// --- connect ---

bool ParameterManager::ConnectWithConfirm(const std::string& invokeId,
                                          std::weak_ptr<plinth::IBaseCommunicationCallback> callback,
                                          int32_t confirmationId, bool useLongTag) {
    auto request = std::make_shared<OnlineRequestEntry>();
    request->callback(std::move(callback));
    request->invokeId(invokeId);
    request->confirmationId(confirmationId);
    return ConnectAction(request, useLongTag);
}

bool ParameterManager::ConnectAction(const std::shared_ptr<OnlineRequestEntry>& request, bool useLongTag) {
    const auto comm = com::required(communication(), kParameterManagerOnlineClassName, "The DTM has no HART communication");
    const std::string& invokeId = request->invokeId();
    const bool forSingleDataAccess = request->confirmationId() == kSingleDataAccessAction;
    // A failed connect's answer sets the communication back before it reaches this object: until
    // it has, that connect is still on its way here, and a second one sent meanwhile would be
    // taken for one parked behind it and left without an answer anyone waits for. The answer
    // still waits in the communication then; a channel set since has ended it, and the flag
    // of this object may not have heard.
    const bool answerOnItsWay =
        m_bConnecting && comm->State() == plinth::dtmCommunicationSet && comm->HasPendingRequests();
    if (comm->State() == plinth::dtmGoingOnline || answerOnItsWay) {
        // The connect on its way serves this request too; its answer settles the parked one.
        request->requestDocument(BuildConnectRequestDocument(useLongTag));
        m_colOnlineRequests->Add(request, invokeId);
        m_parkedConnects.insert(invokeId);
        TraceAlways("ParameterManager --> ConnectAction --> connect already on its way, parked " + invokeId);
        if (forSingleDataAccess)
            tellSingleDataAccessClient(invokeId, true);
        return true;
    }
    m_bConnecting = true;
    m_iRetryCounter = 0;
    bool online = true;
    GoingOnline.raise(online);
    if (forSingleDataAccess)
        tellSingleDataAccessClient(invokeId, true);
    request->requestDocument(BuildConnectRequestDocument(useLongTag));
    m_colOnlineRequests->Add(request, invokeId);
    if (comm->Connect(kernel()->CommunicationEvents(), callbackSelf(), invokeId, comm->SupportedProtocol(),
                      request->requestDocument())) {
        watchAnswer(invokeId);
        return true;
    }
    if (comm->State() == plinth::dtmOnline) {
        m_bConnecting = true;
        TraceAlways("ParameterManager --> ConnectAction --> connect refused while online, kept " + invokeId);
        return true;
    }
    m_bConnecting = false;
    online = false;
    GoingOnline.raise(online);
    // A device-status read waiting for this connect stops waiting.
    m_sDeviceStatusInvokeId.clear();
    if (m_colOnlineRequests->Exists(invokeId))
        m_colOnlineRequests->Remove(invokeId);
    if (forSingleDataAccess)
        tellSingleDataAccessClient(invokeId, false);
    return false;
}

// A channel that never answers would hold the action, its lock and every later action for
// ever: a request still unanswered after the bound ends as a communication failure. The abort
// of the communication ends the actions False and gives their locks back.
// One request is on the wire at a time, so one bound stands, and it goes with its answer. A
// bound left standing would pile up with every transaction of a long session, and, passing
// while a later round of a cyclic read (or a retry) under the same invoke id is on the wire,
// would end that healthy round as unanswered.
// A bound measures the time the loop ran. One that falls due late (the loop stood still, with the
// answer it waits for taken from the channel and waiting in the loop for its delivery) waits as
// long again, once, so that what the loop holds by then is delivered before it judges.
void ParameterManager::watchAnswer(const std::string& invokeId, int64_t boundMs, bool graced) {
    auto& loop = os::MessageLoop::current();
    if (m_answerWatch != 0)
        loop.cancel(m_answerWatch);
    m_watchedInvokeId = invokeId;
    std::weak_ptr<ParameterManager> weak = std::dynamic_pointer_cast<ParameterManager>(weak_from_this().lock());
    const int64_t dueMs = loop.clock()->nowMs() + boundMs;
    m_answerWatch = loop.post(boundMs, [weak, invokeId, dueMs, graced] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_answerWatch = 0;
        if (const int64_t lateMs = os::MessageLoop::current().clock()->nowMs() - dueMs; lateMs > 0 && !graced) {
            self->watchAnswer(invokeId, lateMs, true);
            return;
        }
        self->answerOverdue(invokeId);
    });
}

void ParameterManager::answerArrived(const std::string& invokeId) {
    if (m_answerWatch == 0 || !com::equalsNoCase(invokeId, m_watchedInvokeId))
        return;
    os::MessageLoop::current().cancel(m_answerWatch);
    m_answerWatch = 0;
}

void ParameterManager::answerOverdue(const std::string& invokeId) {
    const auto* waiting = m_colOnlineRequests->Find(invokeId);
    if (!waiting || !*waiting || m_colDisconnectInvokeIDs->Exists(invokeId))
        return;
    TraceAlways("ParameterManager --> no answer to " + invokeId + " within " + std::to_string(kAnswerBoundMs) + " ms");
    reportError("No answer from the communication channel within " + std::to_string(kAnswerBoundMs / 1000) + " s");
    abortConnection([&] { return m_colOnlineRequests->Exists(invokeId); });
}

void ParameterManager::abortConnection(const std::function<bool()>& stillOpen) {
    if (const auto comm = communication())
        comm->Abort();
    if (stillOpen())
        Abort();
}

void ParameterManager::watchDisconnect(const std::string& invokeId, int64_t boundMs, bool graced) {
    auto& loop = os::MessageLoop::current();
    if (const auto known = m_disconnectWatches.find(invokeId); known != m_disconnectWatches.end())
        loop.cancel(known->second);
    std::weak_ptr<ParameterManager> weak = std::dynamic_pointer_cast<ParameterManager>(weak_from_this().lock());
    const int64_t dueMs = loop.clock()->nowMs() + boundMs;
    m_disconnectWatches[invokeId] = loop.post(boundMs, [weak, invokeId, dueMs, graced] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_disconnectWatches.erase(invokeId);
        if (const int64_t lateMs = os::MessageLoop::current().clock()->nowMs() - dueMs; lateMs > 0 && !graced) {
            self->watchDisconnect(invokeId, lateMs, true);
            return;
        }
        self->disconnectOverdue(invokeId);
    });
}

// A disconnect the abort ended takes its bound with it.
void ParameterManager::forgetEndedDisconnectWatches() {
    auto& loop = os::MessageLoop::current();
    for (auto watch = m_disconnectWatches.begin(); watch != m_disconnectWatches.end();) {
        if (m_colDisconnectInvokeIDs->Exists(watch->first)) {
            ++watch;
            continue;
        }
        loop.cancel(watch->second);
        watch = m_disconnectWatches.erase(watch);
    }
}

// A channel that never answers a disconnect holds the requests queued behind it for ever: the
// connection is given up as after an unanswered request, which ends them.
void ParameterManager::disconnectOverdue(const std::string& invokeId) {
    if (!m_colDisconnectInvokeIDs->Exists(invokeId))
        return;
    TraceAlways("ParameterManager --> no answer to the disconnect " + invokeId + " within " +
                std::to_string(kAnswerBoundMs) + " ms");
    abortConnection([&] { return m_colDisconnectInvokeIDs->Exists(invokeId); });
}

std::string ParameterManager::BuildConnectRequestDocument(bool useLongTag) {
    std::string text;
    com::resumeNext([&] {
        auto& offline = *ParameterListManager();
        fdt::HARTCommDocument document;
        document.connectRequest.emplace().address = fdt::HARTCommDocument::Address{
            static_cast<uint16_t>(com::CInt(offline.GetValueByName("POLL_ADDR"))),
            com::CStr(offline.GetValueByName(useLongTag ? "LONG_TAG" : "TAG")),
            requestPreambles(com::CInt(offline.GetValueByName("NUMBER_RQUEST_PREAM")))};
        fdt::HARTCommXml writer;
        if (!writer.GenerateXML(text, document)) {
            m_sLastErrorMessage = writer.errorString();
            text.clear();
        }
    });
    return text;
}

// --- transactions ---

// The next request to send. An action whose ending request the sequencer dropped (the device's
// revision lacks its command) ends here as that request's answer would have ended it: its earlier
// requests are all answered, and nothing else would ever end it.
std::shared_ptr<OnlineRequestEntry> ParameterManager::nextRequest() {
    auto next = CommandSequencer()->GetNextRequest(m_sCommunicationReference);
    endDroppedActions();
    return next;
}

void ParameterManager::endDroppedActions() {
    for (const auto& dropped : CommandSequencer()->TakeDroppedEnds()) {
        TraceAlways("ParameterManager --> the last request " + dropped->invokeId() + " of action " +
                    std::to_string(dropped->confirmationId()) + " was dropped: the action ends");
        com::resumeNext([&] {
            if (dropped->confirmationId() == kSingleDataAccessAction) {
                SingleDataAccessResponse(*dropped, false);
                return;
            }
            // An action none of whose requests went out had none fail: its outcome is not the
            // one an earlier action left.
            if (dropped->entryPoint() == PandevCommand::fdt_only)
                CommandEvaluator()->EvaluateRequestInSequence(*dropped);
            const auto unsent = CommandSequencer()->TakeUnsentCommands(dropped->confirmationId());
            if (!unsent.empty() && isPageCommand(dropped->confirmationId()))
                endUnsentCommand(*dropped, unsent);
            completeAction(*dropped);
        });
    }
}

bool ParameterManager::isPageCommand(int32_t confirmationId) {
    switch (confirmationId) {
    case kUploadAction:
    case kDownloadAction:
    case kDeviceStatusAction:
    case kUploadForCompareAction:
    case kSingleDataAccessAction:
    case CommandSequencer::kWriteConfiguration: return false;
    // The wireless page reads under the id of its writes; a write's left-out commands are never
    // queued, so only its reads can be dropped.
    default: return true;
    }
}

// A page's action none of whose commands went out read and wrote nothing: it ends failed, and
// the page hears why as the device's status of its commands.
void ParameterManager::endUnsentCommand(const OnlineRequestEntry& dropped, const std::vector<int16_t>& unsent) {
    noteSequenceStep(dropped.confirmationId(), false, true);
    std::vector<std::string> lacked;
    std::vector<std::string> undefined;
    for (const int16_t number : unsent)
        (CommandSequencer()->RevisionLacks(number) ? lacked : undefined).push_back(std::to_string(number));
    std::string why = "Not sent:";
    if (!lacked.empty())
        why += std::string(" the device's HART revision lacks command") + (lacked.size() > 1 ? "s " : " ") +
               com::Join(lacked, ", ") + (undefined.empty() ? "." : ";");
    if (!undefined.empty())
        why += std::string(" there is no definition of command") + (undefined.size() > 1 ? "s " : " ") +
               com::Join(undefined, ", ") + ".";
    std::string command = std::to_string(unsent.front());
    DeviceStatus.raise(command, why);
}

void ParameterManager::StartNextTransaction() {
    com::resumeNext([&] {
        if (m_colOnlineRequests->Count() > 0)
            return; // the answer on its way starts the next one
        auto request = nextRequest();
        if (request && NextTransaction(request))
            return;
        if (request)
            endLeftOverRequests();
        if (m_bAlwaysDisconnect)
            Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
    });
}

bool ParameterManager::NextTransaction(std::shared_ptr<OnlineRequestEntry>& request) {
    std::shared_ptr<OnlineRequestEntry> registered;
    std::string unpacked;
    std::string refused;
    const auto failure = com::trap([&] {
        // A single-data-access request queued again on the connection it was sent on has been
        // answered already.
        while (request && !m_sCommunicationReference.empty() && request->confirmationId() == kSingleDataAccessAction &&
               request->communicationReference() == m_sCommunicationReference) {
            if (request->progress() != 0)
                showProgress(request->progress(), request->entryPoint() != PandevCommand::fdt_last);
            Trace("Pandev NextTransaction [" + m_sSystemTag + "] Found same request for: " + request->invokeId(), 6);
            SingleDataAccessResponse(*request, true);
            request = nextRequest();
        }
        if (!request)
            return;
        ReadDisconnectHandling();
        request->callback(callbackSelf());
        request->communicationReference(m_sCommunicationReference);
        m_colOnlineRequests->Add(request, request->invokeId());
        registered = request;
        // A client's write is judged by the rule of writes as it goes, after the reads before it.
        if (request->isLateBound() && request->confirmationId() == kSingleDataAccessAction) {
            refused = refusedAccessWrite(*request);
            if (!refused.empty())
                return;
        }
        const std::string document = request->isLateBound() ? LateBindingRequest(*request) : request->requestDocument();
        if (document.empty() && request->isLateBound()) {
            unpacked = CommandGenerator()->LastPackFailure();
            if (!unpacked.empty())
                return;
        }
        const auto comm = com::required(communication(), kParameterManagerOnlineClassName, "The DTM has no HART communication");
        if (!comm->Transaction(m_sCommunicationReference, callbackSelf(), request->invokeId(), document))
            com::raise(kTransactionRequestFailed, kParameterManagerOnlineClassName, "Transaction Request Failed");
        watchAnswer(request->invokeId());
    });
    if (!failure && (!unpacked.empty() || !refused.empty())) {
        m_colOnlineRequests->Remove(registered->invokeId());
        failUnpackedRequest(*registered, !refused.empty() ? refused
                                                          : "command " + std::to_string(registered->commandNumber()) +
                                                                ": " + unpacked);
        // Nothing went out: the next request goes, as an answer would have sent it.
        StartNextTransaction();
        return true;
    }
    if (!failure)
        return true;
    // On a connection the engine is closing after a failed command (the device refused it), the
    // request behind it goes unsent and its action ends failed: the device's refusal, already
    // told, is the word on it, not a request that could not be sent.
    // A device of another type let go is the reason nothing can be sent.
    if (!closingConnection())
        reportError(m_bWrongDevice && !m_sRefusedDevice.empty()
                        ? "The request was not sent: " + com::Replace(m_sRefusedDevice, "\r\n", " ")
                        : resourceText(kTransactionRefusedText));
    // A request that did not go out must not stay registered: while it stands, nothing else is
    // ever sent.
    if (registered) {
        auto* held = m_colOnlineRequests->Find(registered->invokeId());
        if (held && *held == registered)
            m_colOnlineRequests->Remove(registered->invokeId());
    }
    // Back at the head, so that ending what is left over ends its action too.
    if (request)
        CommandSequencer()->AddRequestAsFirst(request);
    return false;
}

bool ParameterManager::closingConnection() const {
    for (const auto& disconnect : *m_colDisconnectInvokeIDs)
        if (disconnect && m_colOnlineRequests->Exists(disconnect->invokeId()))
            return true;
    return false;
}

void ParameterManager::endLeftOverRequests(const std::set<int32_t>& told) {
    auto& sequencer = *CommandSequencer();
    // The sequencer installs a new queue when flushed, so the old one can still be walked.
    const auto queued = sequencer.Requests();
    sequencer.FlushAllRequests();
    std::set<int32_t> ended = told;
    const bool endsAccess = !told.contains(kSingleDataAccessAction);
    for (const auto& request : *queued) {
        const int32_t action = request->confirmationId();
        // Each data access request ends by its own record: none has an end event.
        if (action == kSingleDataAccessAction && endsAccess) {
            if (const auto record = requestWaitingFor(request->invokeId()))
                FailSingleDataAccessRequest(record->RequestInvokeId());
            continue;
        }
        if (!ended.insert(action).second)
            continue;
        TraceAlways("ParameterManager --> request " + request->invokeId() + " of action " + std::to_string(action) +
                    " left over: the action ends failed");
        reportActionFailed(action);
    }
}

bool ParameterManager::reportActionFailed(int32_t confirmationId) {
    // The upload and the download end by their own invoke ids: one whose requests are left over
    // (its commands went out on a connection that ended, and the connect made for them failed)
    // ends failed here too, or it would hold its lock, and the frame its request, for good.
    if (confirmationId == kUploadAction && !m_sUploadInvokeId.empty()) {
        failUploadEarly();
        return true;
    }
    if (confirmationId == kDownloadAction && !m_sDownloadInvokeId.empty()) {
        failDownloadEarly();
        return true;
    }
    return raiseActionEnd(*this, confirmationId, false);
}

std::string ParameterManager::LateBindingRequest(const OnlineRequestEntry& request) {
    const auto definition =
        com::required(GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension()),
                      kParameterManagerOnlineClassName, "The request's command has no definition");
    fdt::DtmVariableList values;
    const auto dataSet = ParameterListManager();
    if (const auto fields = definition->Request()) {
        auto& offline = *dataSet;
        for (const auto& field : *fields->ParameterName()) {
            const std::string& name = com::required(field, kParameterManagerOnlineClassName, "A request field has no definition")->name();
            if (IsConstantName(name) || values.Exists(name))
                continue;
            auto variable = pendingAccessVariable(request.invokeId(), name);
            if (!variable)
                variable = offline.GetVariableByName(name);
            if (variable)
                values.Add(std::move(variable), name);
        }
    }
    return CommandGenerator()->Generic_Request(m_sCommunicationReference, definition, values, dataSet);
}

// --- release ---

void ParameterManager::failActionsForRelease() {
    if (!m_sUploadInvokeId.empty())
        failUploadEarly();
    if (!m_sDownloadInvokeId.empty())
        failDownloadEarly();
}

void ParameterManager::EndActionsForRelease() {
    if (!m_sUploadInvokeId.empty() && m_sUploadInvokeId != m_sUploadTold)
        failUploadEarly();
    if (!m_sDownloadInvokeId.empty() && m_sDownloadInvokeId != m_sDownloadTold)
        failDownloadEarly();
}

void ParameterManager::StopForRelease() {
    auto& loop = os::MessageLoop::current();
    if (m_answerWatch != 0)
        loop.cancel(std::exchange(m_answerWatch, 0));
    for (const auto& [invokeId, watch] : std::exchange(m_disconnectWatches, {}))
        loop.cancel(watch);
    // A queue cancels what it holds when it goes.
    for (auto* queue : {&m_TimeOut_Queue, &m_SDA_Queue}) {
        auto fresh = std::make_shared<plinth::DeferredCallQueue>();
        fresh->SetTimeToWait((*queue)->TimeToWait());
        *queue = std::move(fresh);
    }
    m_colOnlineRequests = std::make_shared<RequestCollection>();
    m_colDisconnectInvokeIDs = std::make_shared<RequestCollection>();
    m_colMethodEntries = std::make_shared<MethodCollection>();
    m_colSDARequests = std::make_shared<SingleDataAccessCollection>();
    m_parkedConnects.clear();
    if (m_objCommandSequencer)
        m_objCommandSequencer->FlushAllRequests();
}

bool ParameterManager::InvokeDisconnectIfNeeded() {
    bool result = false;
    const auto failure = com::trap([&] {
        const auto prepareKernel = [&] {
            const auto dtm = com::required(m_objIDtm.lock(), kParameterManagerOnlineClassName, "The DTM has no kernel");
            return dtm->PrepareToReleaseCommunication();
        };
        const auto comm = com::required(communication(), kParameterManagerOnlineClassName, "The DTM has no HART communication");
        if (m_bAlwaysDisconnect) {
            if (m_colDisconnectInvokeIDs->Count() > 0) {
                m_bReleaseAfterDisconnect = true;
                result = true;
            } else if (m_colOnlineRequests->Count() > 0) {
                CommandSequencer()->FlushAllRequests();
                m_bReleaseAfterDisconnect = true;
                failActionsForRelease();
                result = true;
            } else {
                m_bReleaseAfterDisconnect = false;
                result = prepareKernel();
                m_bPreparedToReleaseCommunication = false;
                m_sCommunicationReference.clear();
            }
            return;
        }
        // The actions the release ends are told so before the communication is touched: the
        // frame may close the DTM from inside their notices, which must not run inside the
        // communication's abort (a release asked for there cannot complete until it is over).
        failActionsForRelease();
        if (m_sCommunicationReference.empty()) {
            switch (comm->State()) {
            // Online without a reference of ours: our connect answer still waits for its delivery,
            // or another caller holds the connection. The communication's release waits for
            // what is pending and then tells the frame.
            case plinth::dtmOnline:
            case plinth::dtmGoingOnline:
            case plinth::dtmGoingOffline:
                prepareKernel();
                result = true;
                return;
            case plinth::dtmCommunicationZombie:
            case plinth::dtmCommunicationSet: result = prepareKernel(); return;
            default: result = false; return;
            }
        }
        m_bPreparedToReleaseCommunication = true;
        if (m_colOnlineRequests->Count() == 0) {
            comm->Abort();
            result = prepareKernel();
            m_bPreparedToReleaseCommunication = false;
            m_sCommunicationReference.clear();
            return;
        }
        for (const auto& open : *m_colOnlineRequests)
            TraceAlways("ParameterManager --> InvokeDisconnectIfNeeded --> open request " + open->invokeId() + " " +
                        open->requestDocument());
        CommandSequencer()->FlushAllRequests();
        result = prepareKernel();
    });
    if (failure) {
        TraceAlways("ParameterManager --> InvokeDisconnectIfNeeded failed [" + m_sSystemTag + "]");
        TraceAlways("ParameterManager --> InvokeDisconnectIfNeeded --> " + failure->description() + " " +
                    failure->source());
        return false;
    }
    return result;
}

} // namespace PandevDtm
