// HARTComm: construction, the kernel's life cycle, the members run by name, and the helpers
// shared by requests and answers.
#include "PandevComm/HARTComm.h"

#include "PandevComm/CommTrace.h"
#include "PandevComm/RequestDocuments.h"
#include "TraceBook/CXML_Trace.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/CommunicationError.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/ITraceXml.h"
#include "os/Debugger.h"
#include "os/MessageLoop.h"
#include "plinth/CommunicationState.h"
#include "plinth/ConnectionRecord.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/RequestRecord.h"
#include "plinth/UserMessageService.h"

#include <utility>

namespace PandevComm {

namespace {

constexpr std::string_view kDebugPrefix = "HART DTM: PandevComm --> ";
constexpr long kTimeToWaitMs = 1;

std::shared_ptr<fdt::ITraceXml> newTraceWriter() {
    const auto& registry = com::ClassRegistry::instance();
    if (registry.contains(HARTComm::kTraceProgId))
        return registry.createAs<fdt::ITraceXml>(HARTComm::kTraceProgId);
    return std::make_shared<TraceBook::CXML_Trace>();
}

HARTComm::RecordPtr recordOf(const std::vector<com::Variant>& args) {
    com::DispatchTable::checkArgs(args, 1, 1);
    auto record = args[0].objectAs<plinth::RequestRecord>();
    if (!record)
        com::raise(com::err::TypeMismatch, "HARTComm", "The argument is no request record");
    return record;
}

} // namespace

HARTComm::HARTComm()
    : m_objTrace(newTraceWriter()), m_objInvokeIdGenerator(std::make_shared<plinth::InvokeIdGenerator>()),
      m_objCommunicationState(plinth::CommunicationState::Create()),
      m_objCallQueue(std::make_shared<plinth::DeferredCallQueue>()) {
    m_objCallQueue->SetTimeToWait(kTimeToWaitMs);
}

HARTComm::~HARTComm() {
    m_IsOPCRequest = false;
    if (m_releaseWaitPost != 0)
        os::MessageLoop::current().cancel(m_releaseWaitPost);
}

const com::DispatchTable& HARTComm::dispatchTable() const {
    using Args = std::vector<com::Variant>;
    static const auto table = [] {
        com::DispatchTableFor<HARTComm> t;
        t.method("OnPreparedToReleaseCommunication",
                 [](HARTComm& self, Args& args) {
                     com::DispatchTable::checkArgs(args, 0, 1);
                     self.OnPreparedToReleaseCommunication();
                     return com::Variant();
                 })
            .property("Communication_SupportedProtocol",
                      [](HARTComm& self) { return com::Variant(self.Communication_SupportedProtocol()); })
            .method("CallConnect",
                    [](HARTComm& self, Args& args) { return self.CallConnect(recordOf(args)), com::Variant(); })
            .method("CallTransaction",
                    [](HARTComm& self, Args& args) { return self.CallTransaction(recordOf(args)), com::Variant(); })
            .method(
                "CallOnConnectResponse",
                [](HARTComm& self, Args& args) { return self.CallOnConnectResponse(recordOf(args)), com::Variant(); })
            .method("CallOnDisconnectResponse",
                    [](HARTComm& self, Args& args) {
                        return self.CallOnDisconnectResponse(recordOf(args)), com::Variant();
                    })
            .method("CallOnTransactionResponse",
                    [](HARTComm& self, Args& args) {
                        return self.CallOnTransactionResponse(recordOf(args)), com::Variant();
                    })
            .method("CallDisconnect",
                    [](HARTComm& self, Args& args) { return self.CallDisconnect(recordOf(args)), com::Variant(); })
            .method("TraceOptions",
                    [](HARTComm& self, Args& args) {
                        com::DispatchTable::checkArgs(args, 2, 2);
                        self.TraceOptions(com::CBool(args[0]), com::CStr(args[1]));
                        return com::Variant();
                    })
            .property("IsOPCReq", [](HARTComm& self) { return com::Variant(self.IsOPCReq()); })
            .method("RequestInfo", [](HARTComm& self, Args& args) {
                com::DispatchTable::checkArgs(args, 1, 1);
                self.RequestInfo(com::CBool(args[0]));
                return com::Variant();
            });
        return t;
    }();
    return table;
}

// --- trace options and the single-data-access announcement ---

void HARTComm::TraceOptions(bool traceFlag, const std::string& filename) {
    m_bTrace = traceFlag;
    // The dots of the file name only: a folder renamed the same way would not exist, and every
    // entry would be lost.
    const auto folderEnd = filename.find_last_of("\\/");
    const std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    m_sTraceFile = filename.substr(0, nameStart) + com::Replace(filename.substr(nameStart), ".", "comm.");
}

bool HARTComm::IsOPCReq() {
    debug("IsOPCReq = " + com::CStr(m_IsOPCRequest));
    return m_IsOPCRequest;
}

void HARTComm::RequestInfo(bool val) {
    debug("RequestInfo = " + com::CStr(val));
    m_IsOPCRequest = val;
}

// --- life cycle ---

void HARTComm::Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> cacheManager,
                          std::shared_ptr<plinth::UserMessageService> messageHandler,
                          std::weak_ptr<plinth::PlinthDtmMain> plinthDtmEvents) {
    if (!m_objCommunicationState->MayRun("Initialize"))
        return;
    m_objCacheManager = std::move(cacheManager);
    m_objMessageHandler = std::move(messageHandler);
    m_sSystemTag = systemTag;
    m_objKernel = std::move(plinthDtmEvents);
    if (auto kernel = m_objKernel.lock())
        m_objCommunicationState->ResourceServer(kernel->ResourceServer());
}

void HARTComm::InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                       std::weak_ptr<fdt::IFdtContainer> containerEvents) {
    if (!m_objCommunicationState->MayRun("InitializeCommunication"))
        return;
    m_objParentCommunication = std::move(communication);
    m_objContainerEvents = std::move(containerEvents);
    debug("Transfering state to dtmCommunicationSet from InitializeCommunication method");
    setState(plinth::dtmCommunicationSet, "InitializeCommunication");
}

bool HARTComm::Release() {
    bool result = false;
    // The callers may release the DTM, and with it this object, while they hear of the abort.
    const auto keep = weak_from_this().lock();
    com::trap([&] {
        if (!m_objCommunicationState->MayRun("Release"))
            abortForRelease();
        else if (HasPendingRequests())
            // Answers of this channel still waiting for their delivery (a failed connect) must
            // not reach the callers once the next channel is set: they hear of the abort now.
            AbortAllRequests(m_sCommunicationReference);
        // A caller that heard of that abort may have asked for a connect inside it: the frame takes
        // the channel all the same, and that connect ends with it.
        if (!m_objCommunicationState->MayRun("Release"))
            abortForRelease();
        if (!m_objCommunicationState->MayRun("Release"))
            return;
        // The kernel tells the frame of the release it announced when the channel goes.
        for (const auto& queueId : std::exchange(m_preparedToReleaseQueueIds, {}))
            m_objCallQueue->CancelCall(queueId);
        m_objParentCommunication.reset();
        m_objContainerEvents.reset();
        m_bPreparedInAbort = false;
        ++m_channelGeneration;
        debug("Transfering state to dtmNoCommunication from Release method");
        setState(plinth::dtmNoCommunication, "Release");
        result = true;
    });
    return result;
}

void HARTComm::abortForRelease() {
    // The frame takes the channel away whatever still runs on it: the channel is told to abort,
    // then let go, so that no caller reaches it again while it hears of the abort.
    if (auto parent = m_objParentCommunication.lock())
        com::resumeNext([&] { parent->AbortRequest(AbortRequestDocument()); });
    m_objParentCommunication.reset();
    AbortAllRequests(m_sCommunicationReference);
    setState(plinth::dtmCommunicationSet, "Release");
}

bool HARTComm::PrepareToRelease() {
    bool result = false;
    com::trap([&] {
        traceLine([&] { return prepareToReleaseEntry(m_sSystemTag); });
        if (m_bAbortRunning) {
            // A caller that hears of the abort asks for the release from inside it: the queues
            // are being emptied, so the release is decided once the abort is over (asking again
            // while it runs would ask for ever when a caller waits inside the abort). Nothing is
            // left to wait for, though, so the notice goes out now: a frame that waits inside the
            // abort for it would otherwise wait in vain. A call made once that notice was told
            // (the frame asks again inside it) has none on its way, and gets its own.
            m_bPrepareToReleaseAfterAbort = true;
            m_bPreparedInAbort = true;
            if (m_preparedToReleaseQueueIds.empty())
                queuePreparedToRelease();
            result = true;
            return;
        }
        const long state = State();
        if (state == plinth::dtmCommunicationZombie) {
            AbortAllRequests(m_sCommunicationReference);
            debug("Transfering state to dtmCommunicationSet from PrepareToRelease method");
            setState(plinth::dtmCommunicationSet, "PrepareToRelease");
            queuePreparedToRelease();
            result = true;
            return;
        }
        if (!m_objCommunicationState->MayRun("PrepareToRelease"))
            return;
        result = true;
        if (state == plinth::dtmGoingOffline) {
            // The release waits for the disconnect answer.
            debug("Transfering state to dtmPrepareToRelease from PrepareToRelease method1");
            setState(plinth::dtmPrepareToRelease, "PrepareToRelease");
            boundReleaseWait();
        } else if (HasPendingRequests() && !m_IsOPCRequest && state != plinth::dtmCommunicationSet) {
            // The release waits until the requests are answered. Without a channel connection
            // nothing more will come from the channel to end that wait: the answers still
            // waiting for delivery are ended by the abort below instead.
            debug("Transfering state to dtmPrepareToRelease from PrepareToRelease method2");
            setState(plinth::dtmPrepareToRelease, "PrepareToRelease");
            boundReleaseWait();
        } else if (HasPendingRequests()) {
            // A single-data-access client does not wait for its requests.
            AbortAllRequests(m_sCommunicationReference);
            setState(plinth::dtmCommunicationZombie, "PrepareToRelease");
            queuePreparedToRelease();
            m_IsOPCRequest = false;
        } else {
            debug("Transfering state to dtmCommunicationZombie from PrepareToRelease method3");
            AbortAllRequests(m_sCommunicationReference);
            setState(plinth::dtmCommunicationZombie, "PrepareToRelease");
            queuePreparedToRelease();
        }
    });
    return result;
}

void HARTComm::boundReleaseWait() {
    std::weak_ptr<HARTComm> weak = std::dynamic_pointer_cast<HARTComm>(weak_from_this().lock());
    // An earlier wait is over: the count below keeps it from acting.
    os::MessageLoop::current().cancel(m_releaseWaitPost);
    m_releaseWaitPost = os::MessageLoop::current().post(
        kReleaseAnswerWaitMs, [weak, generation = m_channelGeneration, wait = ++m_releaseWaits] {
            const auto self = weak.lock();
            if (!self || self->m_channelGeneration != generation || self->m_releaseWaits != wait ||
                self->State() != plinth::dtmPrepareToRelease)
                return;
            self->debugTagged("PrepareToRelease: no answer came; the channel's requests are given up ");
            if (auto parent = self->m_objParentCommunication.lock())
                com::trap([&] { parent->AbortRequest(AbortRequestDocument()); });
            self->AbortAllRequests(self->m_sCommunicationReference);
            self->setState(plinth::dtmCommunicationZombie, "PrepareToRelease");
            self->queuePreparedToRelease();
        });
}

void HARTComm::prepareToReleaseAfterAbort() {
    std::weak_ptr<HARTComm> weak = std::dynamic_pointer_cast<HARTComm>(weak_from_this().lock());
    os::MessageLoop::current().post(0, [weak, generation = m_channelGeneration] {
        const auto self = weak.lock();
        if (!self)
            return;
        // The release was asked for on a channel the frame has let go of since: the channel set
        // after it is not being released.
        if (self->m_channelGeneration != generation)
            return;
        // The abort's own caller may have completed the release meanwhile.
        const long state = self->State();
        const bool told = std::exchange(self->m_bPreparedInAbort, false);
        if (state == plinth::dtmCommunicationZombie || state == plinth::dtmNoCommunication ||
            state == plinth::dtmPrepareToRelease)
            return;
        // Told inside the abort: the communication is prepared, and says so once.
        if (told) {
            self->setState(plinth::dtmCommunicationZombie, "PrepareToRelease");
            return;
        }
        self->PrepareToRelease();
    });
}

void HARTComm::OnPreparedToReleaseCommunication() {
    // The queue runs the notices in the order they were queued.
    if (!m_preparedToReleaseQueueIds.empty())
        m_preparedToReleaseQueueIds.pop_front();
    traceLine([&] { return onPreparedToReleaseCommunicationEntry(m_sSystemTag); });
    m_objConnectAnswer.reset();
    m_objDisconnectAnswer.reset();
    m_objTransactionAnswer.reset();
    m_objActiveRequest.reset();
    m_sCommunicationReference.clear();
    debugTagged("OnPreparedToReleaseCommunication Started ");
    com::resumeNext([&] {
        if (auto kernel = m_objKernel.lock())
            kernel->OnPreparedToReleaseCommunication(m_sSystemTag);
    });
    debugTagged("OnPreparedToReleaseCommunication Ended ");
}

bool HARTComm::HasPendingRequests() {
    const bool pending = !m_objPendingRequests.empty() || m_objActiveRequest || !m_waitingForTheWire.empty();
    com::trap([&] {
        traceLine([&] {
            std::vector<QueuedRequestText> queued;
            queued.reserve(m_objPendingRequests.size());
            for (const auto& record : m_objPendingRequests)
                queued.push_back({record->invokeId(), record->requestData()});
            std::optional<QueuedRequestText> active;
            if (m_objActiveRequest)
                active = QueuedRequestText{m_objActiveRequest->invokeId(), m_objActiveRequest->requestData()};
            return hasPendingRequestsEntry(m_sSystemTag, queued, active);
        });
    });
    return pending;
}

long HARTComm::State() { return m_objCommunicationState->State(); }

void HARTComm::OnVerifyConnection(bool&) {}

// --- helpers ---

std::string HARTComm::CommunicationErrorResponse(long code, const std::string& description) {
    std::string text;
    com::trap([&] {
        fdt::HARTCommDocument document;
        document.communicationError = std::make_shared<fdt::CommunicationError>();
        document.communicationError->setErrorCode(static_cast<int32_t>(code));
        document.communicationError->setDescription(description);
        document.communicationError->setTag(m_sSystemTag);
        fdt::HARTCommXml().GenerateXML(text, document);
    });
    return text;
}

void HARTComm::InternalErrorRaise(const std::string& description, const std::string& procedureName, long number) {
    const std::string text = "HARTComm." + procedureName + ": " + description;
    if (m_objMessageHandler)
        m_objMessageHandler->ShowMessage(text, kApplicationTitle);
    traceLine([&] { return internalErrorRaiseEntry(m_sSystemTag, text); });
    com::raise(number, "HARTComm", text);
}

std::shared_ptr<com::Dispatchable> HARTComm::self() {
    auto me = std::dynamic_pointer_cast<com::Dispatchable>(weak_from_this().lock());
    if (!me)
        com::raise(com::err::ObjectNotSet, "HARTComm", "The communication object is not held by its owner");
    return me;
}

bool HARTComm::setState(long newState, std::string_view methodName) {
    return m_objCommunicationState->SetState(newState, methodName, "");
}

void HARTComm::traceLine(const std::function<std::string()>& entry) const {
    if (m_bTrace)
        AppendTraceLine(m_sTraceFile, entry());
}

void HARTComm::traceRecord(fdt::FdtTrace_callingFunction callingFunction, fdt::FdtTrace_begin_or_endTrace beginOrEnd,
                           const std::string& publisherInvokeId, const std::string& subscriberInvokeId,
                           const std::string& description, bool result, const std::string& errorDescription,
                           const std::string& frame) const {
    if (!m_objTrace || !m_objTrace->writesRecords())
        return;
    m_objTrace->Trace_Xml(callingFunction, beginOrEnd, m_sSystemTag, "Pandev", publisherInvokeId, subscriberInvokeId,
                          description, m_sCommunicationReference, result, errorDescription, TimeStampText(),
                          "HART Device", frame, HartProtocolId);
}

void HARTComm::debug(std::string_view text) const {
    if (!os::Debugger::listening())
        return;
    std::string line;
    line.reserve(kDebugPrefix.size() + text.size());
    line += kDebugPrefix;
    line += text;
    os::Debugger::output(line);
}

void HARTComm::debugTagged(std::string_view text, std::string_view more) const {
    if (!os::Debugger::listening())
        return;
    std::string line = tagged(text);
    line += more;
    debug(line);
}

std::string HARTComm::tagged(std::string_view text) const {
    std::string line(text);
    line += "[";
    line += m_sSystemTag;
    line += "] ";
    return line;
}

} // namespace PandevComm
