// The answers of the communication object: connect (with the long-tag retry and the deferred
// steps), disconnect, transaction and abort, and the common end of a failed online action.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/DeviceIdentity.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Response.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IDtm.h"
#include "os/Debugger.h"
#include "os/MessageLoop.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/NoticeQueue.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PlinthDtmMessageHandler.h"

#include <algorithm>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerResponsesClassName = "ParameterManager";
constexpr const char* kFileName = "Pandev";
constexpr const char* kConnectHead = "ParameterManager --> IBaseCommuncationCallBack_OnConnectResponse --> ";
constexpr long kConnectFailedText = 1637;
constexpr long kParameterManagerResponsesUploadFailedText = 1606;
constexpr long kParameterManagerResponsesDownloadFailedText = 1605;
// The kernel state in which the kernel itself is releasing the communication.
constexpr long kKernelReleasingCommunication = 5;
// Errors a single-data-access client is told: with the channel's description, and plain.
constexpr long kErrorWithDescription = 2;
constexpr long kParameterManagerResponsesPlainError = 3;

std::string flagText(bool value) { return value ? "True" : "False"; }

std::string answerLine(std::string_view handler, const std::string& systemTag, const std::string& invokeId,
                       const std::string& response) {
    return std::string(kFileName) + " " + std::string(handler) + " [" + systemTag + "] " + invokeId + "\r\n" + response;
}

bool containsNoCase(const std::vector<std::string>& ids, const std::string& id) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& known) { return com::equalsNoCase(known, id); });
}

// The confirmation id of the action a deferred step builds.
int32_t confirmationOfStep(const std::string& functionName) {
    static const std::pair<const char*, int32_t> kSteps[] = {
        {"BuildUploadCommands", 1900},
        {"BuildDownloadCommands", 1901},
        {"BuildUploadForCompareCommands", 1906},
        {"BuildObservationCommands", 1909},
        {"BuildReadCyclicDiagnosisCommand", 1912},
        {"GenericCommandExecution", 2001},
    };
    for (const auto& [name, id] : kSteps) {
        if (com::equalsNoCase(functionName, name))
            return id;
    }
    return 0;
}

} // namespace

// --- connect ---

void ParameterManager::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    noteAnswer();
    answerArrived(invokeId);
    TraceAlways(answerLine("OnConnectResponse", m_sSystemTag, invokeId, response));
    if (const auto failure = com::trap([&] { connectResponse(invokeId, response); }))
        TraceAlways(std::string(kConnectHead) + "Failed with Err: " + failure->description());
}

void ParameterManager::connectResponse(const std::string& invokeId, const std::string& response) {
    const auto comm = com::required(communication(), kParameterManagerResponsesClassName, "The DTM has no HART communication");
    if (comm->State() == plinth::dtmOnline && !m_bConnecting) {
        Trace(std::string(kFileName) +
                  " OnConnectResponse in State online, at this time we route it to the transactionresponse!",
              ServiceType::comSupport);
        OnTransactionResponse(invokeId, response);
        return;
    }
    {
        fdt::HARTCommDocument document;
        fdt::HARTCommXml reader;
        if (reader.LoadXML(response, document, m_objSchemaCache)) {
            if (document.communicationError) {
                m_lConnectErrorCode = document.communicationError->errorCode();
            } else {
                m_lConnectErrorCode = 0;
                bNextReqtobeMadewithLT = false;
                bLastReqMadewithLT = true;
                TraceAlways(std::string(kConnectHead) +
                            "Setting bNextReqtobeMadewithLT val F &  bLastReqMadewithLT val T After Successful of "
                            "Connect Request");
            }
        }
    }
    m_bConnecting = false;
    // A release of the communication the frame asked for while this connect was on its way stays
    // owed (through a retry with the long tag too): the connection this answer opens ends at once
    // instead of serving the action, and a failed connect completes the release itself.
    const bool releaseOwed = m_bReleaseAfterDisconnect;
    // Nobody waits for this answer: the connection it opened is given up again.
    if (m_colOnlineRequests->Count() == 0)
        comm->Abort();

    // The requests this answer settles, taken before any of them is handed on: a foreign
    // requester may call back into this object.
    const auto waiting = snapshot(*m_colOnlineRequests);
    const auto* self = static_cast<plinth::IBaseCommunicationCallback*>(this);
    bool ours = false;
    for (const auto& entry : waiting) {
        if (!com::equalsNoCase(entry->invokeId(), invokeId))
            continue;
        const auto callback = entry->callback();
        if (callback && callback.get() != self) {
            // Answered: a connect left registered would keep the engine from sending anything.
            com::resumeNext([&] { m_colOnlineRequests->Remove(invokeId); });
            callback->OnConnectResponse(invokeId, response);
            continue;
        }
        ours = callback != nullptr;
        break;
    }
    std::string answeredId = invokeId;
    if (!ours) {
        // The action that sent this connect ended meanwhile, but a request parked behind it waits
        // for its answer: the answer serves that one, or nothing would ever end it.
        const auto parked = std::find_if(waiting.begin(), waiting.end(), [&](const auto& entry) {
            const auto callback = entry->callback();
            return callback && callback.get() == self && !m_colDisconnectInvokeIDs->Exists(entry->invokeId());
        });
        if (parked == waiting.end())
            return;
        answeredId = (*parked)->invokeId();
        TraceAlways(std::string(kConnectHead) + "the answer of " + invokeId + " serves the parked " + answeredId);
    }

    m_sCommunicationReference = EvaluateConnectResponse(response);
    // A new connection may reach another device: its identity is not read yet.
    m_identityReadOn.clear();
    TraceAlways(std::string(kConnectHead) + "m_sCommunicationReference Val is: " + m_sCommunicationReference);
    TraceAlways(std::string(kConnectHead) + "bLastReqMadewithLT & bNextReqtobeMadewithLT values are  " +
                flagText(bLastReqMadewithLT) + " , " + flagText(bNextReqtobeMadewithLT));
    if (!bLastReqMadewithLT) {
        retryWithLongTag(answeredId);
        return;
    }
    if (m_sCommunicationReference.empty()) {
        failConnect(answeredId);
        // No connection, so no disconnect answer will complete the owed release.
        if (std::exchange(m_bReleaseAfterDisconnect, false))
            com::required(m_objIDtm.lock(), kParameterManagerResponsesClassName, "The DTM has no kernel")->PrepareToReleaseCommunication();
        return;
    }
    TraceAlways(std::string(kConnectHead) + "the communication reference is set");
    SetOnlineState(1);
    if (m_bCancelOnline || releaseOwed) {
        const std::string reference = m_sCommunicationReference;
        // The disconnect answer completes the owed release.
        Abort();
        m_colMethodEntries = std::make_shared<MethodCollection>();
        Disconnect(reference, newInvokeId(), callbackSelf());
        m_bCancelOnline = false;
        return;
    }
    m_bReleaseAfterDisconnect = false;
    runDeferredSteps(answeredId);
    TraceAlways(std::string(kConnectHead) + "Setting bLast & bNext val False After Successful Transaction");
    bLastReqMadewithLT = false;
    bNextReqtobeMadewithLT = false;
}

void ParameterManager::failConnect(const std::string& invokeId) {
    TraceAlways(std::string(kConnectHead) + "the communication reference is empty");
    SetOnlineState(0);
    // The parked connects fail with it.
    m_parkedConnects.clear();
    const auto kept = m_colOnlineRequests;
    std::vector<std::string> failed{invokeId};
    FailedOnlineRequest(invokeId);
    for (const auto& entry : *kept) {
        com::resumeNext([&] {
            if (containsNoCase(failed, entry->invokeId()))
                return;
            failed.push_back(entry->invokeId());
            FailedOnlineRequest(entry->invokeId());
        });
    }
    TraceAlways(std::string(kConnectHead) + "Setting bLast & bNext val False In After Disconnecting");
    bLastReqMadewithLT = false;
    bNextReqtobeMadewithLT = false;
}

void ParameterManager::runDeferredSteps(const std::string& invokeId) {
    while (m_colMethodEntries->Count() > 0) {
        const auto step = m_colMethodEntries->Item(1);
        step->Run();
        m_colMethodEntries->Remove(1);
    }
    // The connect is settled before the first request goes: a request that cannot be packed ends
    // itself alone and has the next one sent, which a connect still registered would hold back
    // as if its answer were still on the wire.
    if (m_colOnlineRequests->Count() > 0)
        forgetConnectRequests(invokeId);
    auto next = nextRequest();
    if (!next) {
        Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
    } else if (!NextTransaction(next)) {
        FailedOnlineRequest(invokeId);
        Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
    }
}

// The answered connect, and every connect parked behind it, are settled. A parked connect is
// known by its invoke id, not only by its request: the data set may have changed the tag it was
// built with meanwhile, and a parked connect left registered keeps every later request from
// being sent.
void ParameterManager::forgetConnectRequests(const std::string& invokeId) {
    com::resumeNext([&] { m_colOnlineRequests->Remove(invokeId); });
    const std::set<std::string> parked = std::exchange(m_parkedConnects, {});
    com::resumeNext([&] {
        const std::string shortTagRequest = BuildConnectRequestDocument(false);
        for (long position = m_colOnlineRequests->Count(); position >= 1; --position) {
            const auto& entry = *m_colOnlineRequests->Item(position);
            if (entry.requestDocument() == shortTagRequest || parked.contains(entry.invokeId()))
                m_colOnlineRequests->Remove(position);
        }
    });
}

void ParameterManager::retryWithLongTag(const std::string& invokeId) {
    forgetConnectRequests(invokeId);
    TraceAlways(std::string(kConnectHead) + "Setting bLast & bNext val True & False While sending Req LongTag");
    bLastReqMadewithLT = true;
    bNextReqtobeMadewithLT = false;
    TraceAlways(std::string(kConnectHead) + "Making Request with LongTag --> InvokeId " + invokeId);
    m_sFailedConnectInvokeId = invokeId;
    const std::string longTagInvokeId = newInvokeId();
    // The confirmation id is the upload's whatever action waited for the connection.
    const bool sent = ConnectWithConfirm(longTagInvokeId, callbackSelf(), kUploadAction, true);
    TraceAlways(std::string(kConnectHead) + "Made Request with LongTag --> InvokeId " + longTagInvokeId);
    if (sent)
        return;
    // No answer will come to end the waiting action: it fails now instead of holding its lock.
    bLastReqMadewithLT = false;
    bNextReqtobeMadewithLT = false;
    FailedOnlineRequest(invokeId);
}

std::string ParameterManager::EvaluateConnectResponse(const std::string& response) {
    std::string reference;
    if (const auto failure = com::trap([&] { reference = evaluateConnect(response); })) {
        TraceAlways("ParameterManager --> EvaluateConnectResponse failed: " + failure->description());
        return {};
    }
    return reference;
}

std::string ParameterManager::evaluateConnect(const std::string& response) {
    // A short-tag failure stays silent: the long-tag retry may still mend it.
    const bool reportable = bLastReqMadewithLT && !bNextReqtobeMadewithLT;
    fdt::HARTCommDocument document;
    fdt::HARTCommXml reader;
    if (!reader.LoadXML(response, document, m_objSchemaCache)) {
        if (reportable)
            reportConnectFailure(resourceText(kConnectFailedText), kParameterManagerResponsesPlainError);
        return {};
    }
    if (!document.connectResponse) {
        if (!reportable)
            return {};
        if (!document.communicationError) {
            reportConnectFailure(resourceText(kConnectFailedText), kParameterManagerResponsesPlainError);
        } else {
            // An error without a description adds nothing after the text.
            const std::string& description = document.communicationError->description();
            std::string text = resourceText(kConnectFailedText);
            if (!description.empty())
                text += ": " + description;
            m_objLastError = NewErrorObject(1, text);
            reportConnectFailure(text, kErrorWithDescription);
        }
        return {};
    }
    const auto& answer = *document.connectResponse;
    if (!answer.longAddress) {
        queueIdentityStep();
        return answer.communicationReference;
    }
    const auto& address = *answer.longAddress;
    int32_t manufacturerId = address.manufacturerId;
    int32_t deviceTypeId = address.deviceTypeId;
    GenericCommandManager()->SetDeviceType(manufacturerId, deviceTypeId, m_sDeviceTypeVersion);
    std::string reference = answer.communicationReference;
    if (manufacturerId != static_cast<int32_t>(address.manufacturerId) ||
        deviceTypeId != static_cast<int32_t>(address.deviceTypeId)) {
        // Another device type answered: it is let go at once.
        Disconnect(answer.communicationReference, newInvokeId(), callbackSelf());
        com::resumeNext([&] {
            DeviceIdentity identity;
            identity.manufacturerId = address.manufacturerId;
            identity.deviceTypeId = address.deviceTypeId;
            identity.deviceId = {static_cast<uint8_t>(address.deviceId >> 16),
                                 static_cast<uint8_t>(address.deviceId >> 8), static_cast<uint8_t>(address.deviceId)};
            PutDeviceIDsInSDA(identity);
        });
        reference.clear();
    }
    auto& offline = *ParameterListManager();
    {
        // The device's own address names it: read from the device. Where another device type
        // answered, the identity kept is the DTM's, and its origin stays as it was.
        const bool ownAnswer = reference == answer.communicationReference;
        const ParameterListManager::OriginScope origin(
            offline, ownAnswer ? std::optional(ValueOrigin::Read) : std::nullopt);
        offline.SetValueByName("MFR_ID", com::Variant(manufacturerId), fdt::fdt_byte);
        offline.SetValueByName("MFR_DEVICE_TYP", com::Variant(deviceTypeId), fdt::fdt_byte);
    }
    if (m_objDeviceType) {
        m_objDeviceType->setManufacturerId(manufacturerId);
        m_objDeviceType->setDeviceTypeId(deviceTypeId);
    }
    return reference;
}

void ParameterManager::queueIdentityStep() {
    const int32_t confirmationId =
        m_colMethodEntries->Count() > 0 ? confirmationOfStep(m_colMethodEntries->Item(1)->FunctionName()) : 0;
    // The upload list reads the identity itself; the download reads it before its list when it
    // needs the device's revision.
    if (confirmationId == kUploadAction || confirmationId == kDownloadAction)
        return;
    const std::string invokeId = newInvokeId();
    // The compare is not over once the identity is read: its own list, read next, ends it.
    const auto entryPoint = confirmationId == kUploadForCompareAction ? PandevCommand::fdt_first : PandevCommand::fdt_only;
    const std::string frame =
        CommandGenerator()->GenericCommandFrameDocument(0, "0", entryPoint, false, 0, true, true, confirmationId);
    std::vector<com::Variant> arguments{com::Variant(frame), com::Variant(EmptyVariablesDocument()),
                                        com::Variant(invokeId), com::Variant(false)};
    auto step = std::make_shared<MethodEntry>();
    step->FunctionName("BuildGenericCommand");
    step->ObjectToCall(dispatchSelf());
    step->Arguments(com::Variant(std::move(arguments)));
    if (m_colMethodEntries->Count() > 0)
        m_colMethodEntries->Add(std::move(step), invokeId, MethodCollection::Index(1L));
    else
        m_colMethodEntries->Add(std::move(step), invokeId);
}

void ParameterManager::reportConnectFailure(const std::string& text, long errorType) {
    std::string command;
    std::string info = text;
    DeviceStatus.raise(command, info);
    info = text;
    InformationAvailable.raise(info);
    NotifySingleDataAccessClients(text, errorType);
    reportError(text);
}

// --- disconnect ---

void ParameterManager::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    noteAnswer();
    if (const auto watch = m_disconnectWatches.find(invokeId); watch != m_disconnectWatches.end()) {
        os::MessageLoop::current().cancel(watch->second);
        m_disconnectWatches.erase(watch);
    }
    TraceAlways(answerLine("OnDisconnectResponse", m_sSystemTag, invokeId, response));
    std::shared_ptr<OnlineRequestEntry> answered;
    for (const auto& entry : *m_colDisconnectInvokeIDs) {
        if (com::equalsNoCase(entry->invokeId(), invokeId)) {
            answered = entry;
            break;
        }
    }
    if (answered) {
        SetOnlineState(0);
        const auto callback = answered->callback();
        if (callback && callback.get() != static_cast<plinth::IBaseCommunicationCallback*>(this)) {
            callback->OnDisconnectResponse(invokeId, response);
        } else {
            EvaluateDisconnectResponse(response);
            m_sCommunicationReference.clear();
        }
        com::resumeNext([&] { m_colOnlineRequests->Remove(invokeId); });
        com::resumeNext([&] { m_colDisconnectInvokeIDs->Remove(invokeId); });
    }
    // From here on a failure ends the answer silently.
    com::resumeNext([&] {
        Trace(answerLine("OnDisconnectResponse", m_sSystemTag, invokeId + " found: " + flagText(answered != nullptr),
                         response),
              ServiceType::comSupport);
        if (answered)
            disconnectAnswered();
    });
}

void ParameterManager::disconnectAnswered() {
    const std::string head = std::string(kFileName) + " OnDisconnectResponse ";
    TraceAlways(head + "m_bAlwaysDisconnect -> " + flagText(m_bAlwaysDisconnect));
    TraceAlways(head + "m_bPreparedToReleaseCommunication -> " + flagText(m_bPreparedToReleaseCommunication));
    if (!m_bAlwaysDisconnect && m_bPreparedToReleaseCommunication) {
        TraceAlways(head + "Step 3.1");
        m_bCancelOnline = false;
        m_bPreparedToReleaseCommunication = false;
        m_sCommunicationReference.clear();
        const long state = kernel()->State();
        TraceAlways(head + "Step 3.1.1 State is " + std::to_string(state));
        if (state != kKernelReleasingCommunication)
            com::required(m_objIDtm.lock(), kParameterManagerResponsesClassName, "The DTM has no kernel")->PrepareToReleaseCommunication();
        return;
    }
    if (m_bAlwaysDisconnect && m_bReleaseAfterDisconnect) {
        TraceAlways(head + "Step 3.2");
        com::required(m_objIDtm.lock(), kParameterManagerResponsesClassName, "The DTM has no kernel")->PrepareToReleaseCommunication();
        return;
    }
    TraceAlways(head + "Step 4.1");
    m_bCancelOnline = false;
    // An action queued while the connection closed with nothing to send ends now: no request of
    // it will ask for the next one.
    endDroppedActions();
    // Requests queued while the connection closed need it again.
    if (CommandSequencer()->Requests()->Count() > 0) {
        TraceAlways(std::string(kFileName) + " OnDisconnectResponse Before ConnectWithConfirm - Step 5 [" +
                    m_sSystemTag + "] ");
        // A connect the channel refuses gets no answer: the queued requests would wait for it for
        // good, so their actions end failed now.
        if (!ConnectWithConfirm(newInvokeId(), callbackSelf(), 0, false))
            endLeftOverRequests();
    }
    TraceAlways(head + "Step 4.2");
}

bool ParameterManager::EvaluateDisconnectResponse(const std::string& response) {
    bool result = false;
    com::resumeNext([&] {
        fdt::HARTCommDocument document;
        fdt::HARTCommXml reader;
        result = reader.LoadXML(response, document, m_objSchemaCache) && document.disconnectResponse.has_value();
    });
    return result;
}

// --- transaction ---

void ParameterManager::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    noteAnswer();
    answerArrived(invokeId);
    registerSecretsOf(invokeId, response);
    TraceAlways(answerLine("OnTransactionResponse", m_sSystemTag, invokeId, response));
    // A cancelled action or a release in progress ends here; every other answer clears the
    // wrong-device mark of its transaction.
    if (!transactionAnswered(invokeId, response))
        return;
    m_bWrongDevice = false;
    TraceAlways("ParameterManager --> IBaseCommunicationCallback_OnTransactionResponse Ended");
}

bool ParameterManager::transactionAnswered(const std::string& invokeId, const std::string& response) {
    if (m_bCancelOnline) {
        const std::string reference = m_sCommunicationReference;
        Abort();
        Disconnect(reference, newInvokeId(), callbackSelf());
        m_bCancelOnline = false;
        m_colMethodEntries = std::make_shared<MethodCollection>();
        return false;
    }
    std::shared_ptr<OnlineRequestEntry> answered;
    for (const auto& entry : *m_colOnlineRequests) {
        if (com::equalsNoCase(entry->invokeId(), invokeId)) {
            answered = entry;
            break;
        }
    }
    if (!m_bAlwaysDisconnect && m_bPreparedToReleaseCommunication) {
        endForRelease(invokeId, answered != nullptr);
        return false;
    }
    if (!answered) {
        // An answer nobody waits for moves the queue on.
        auto next = nextRequest();
        if (next) {
            if (!NextTransaction(next))
                failRefusedTransaction(invokeId);
        } else if (closesAfterAction()) {
            Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
        }
        return true;
    }
    if (EvaluateTransactionResponse(answered, response)) {
        sendNextAfter(answered);
        return true;
    }
    os::Debugger::output("ParameterManager --> IBaseCommunicationCallback_OnTransactionResponse --> "
                         "EvaluateTransactionResponse val is False");
    com::resumeNext([&] { m_colOnlineRequests->Remove(answered->invokeId()); });
    return true;
}

// The frame is releasing the communication: the answer ends the sequence and the connection.
void ParameterManager::endForRelease(const std::string& invokeId, bool answered) {
    CommandSequencer()->FlushAllRequests();
    if (!m_bAborting) {
        const std::string reference = m_sCommunicationReference;
        Abort();
        m_sCommunicationReference = reference;
    } else if (answered) {
        com::resumeNext([&] { m_colOnlineRequests->Remove(invokeId); });
    }
    Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
}

void ParameterManager::sendNextAfter(const std::shared_ptr<OnlineRequestEntry>& answered) {
    std::shared_ptr<OnlineRequestEntry> next;
    int32_t nextConfirmationId = 0;
    com::resumeNext([&] {
        TraceAlways("OnTransactionResponse: m_colOnlineRequests.count: " +
                    std::to_string(m_colOnlineRequests->Count()));
        next = nextRequest();
        if (next)
            nextConfirmationId = next->confirmationId();
        else if (m_colOnlineRequests->Count() > 0)
            nextConfirmationId = m_colOnlineRequests->Item(1)->confirmationId();
        TraceAlways("OnTransactionResponse: tmpconfirmId2: " + std::to_string(nextConfirmationId));
        m_colOnlineRequests->Remove(answered->invokeId());
    });
    if (next && !NextTransaction(next)) {
        switch (answered->confirmationId()) {
        case kUploadAction: failRefusedTransaction(m_sUploadInvokeId); break;
        case kDownloadAction: failRefusedTransaction(m_sDownloadInvokeId); break;
        case kUploadForCompareAction: failRefusedTransaction(m_sCompareInvokeId); break;
        default: failRefusedTransaction(answered->invokeId()); break;
        }
    }
    TraceAlways("OnTransactionResponse: m_bAlwaysDisconnect: " + flagText(m_bAlwaysDisconnect));
    TraceAlways("OnTransactionResponse: m_bPreparedToReleaseCommunication: " +
                flagText(m_bPreparedToReleaseCommunication));
    TraceAlways("OnTransactionResponse: m_bWrongDevice: " + flagText(m_bWrongDevice));
    TraceAlways("OnTransactionResponse: tmpconfirmId: " + std::to_string(nextConfirmationId));
    if (next)
        return;
    // Single data access keeps its connection.
    if (closesAfterAction() && nextConfirmationId != kSingleDataAccessAction) {
        TraceAlways("OnTransactionResponse --> Calling Disconnect");
        Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
    }
    if (nextConfirmationId == kUploadForCompareAction)
        endCompareBelowHart7(*answered);
}

bool ParameterManager::closesAfterAction() const {
    return m_bAlwaysDisconnect || m_bPreparedToReleaseCommunication || m_bWrongDevice;
}

void ParameterManager::failRefusedTransaction(const std::string& invokeId) {
    FailedOnlineRequest(invokeId);
    // Left open, the connection would hold a release of the communication that waits for its
    // disconnect for good.
    if (closesAfterAction() || m_bReleaseAfterDisconnect)
        Disconnect(m_sCommunicationReference, newInvokeId(), callbackSelf());
}

// Devices below HART 7 end the upload for compare with its last answer.
void ParameterManager::endCompareBelowHart7(const OnlineRequestEntry& answered) {
    const auto version = ParameterListManager()->GetInstanceofHARTVersion()->GetVersion();
    if ((version != HART5 && version != HART6) || m_sCompareInvokeId.empty())
        return;
    os::Debugger::output("ParameterManager --> IBaseCommunicationCallback_OnTransactionResponse --> "
                         "EvaluateTransactionResponse --> Clearing all the pending data for ParameterExchange");
    const auto evaluator = CommandEvaluator();
    int32_t action = kUploadForCompareAction;
    bool result = evaluator->UploadOK();
    SequenceFinished.raise(action, result);
    if (!evaluator->UploadOK()) {
        CommandSequencer()->FlushRequestFor(static_cast<int16_t>(answered.confirmationId()));
        m_objLastError = NewErrorObject(1, "");
    }
    hideProgress();
    m_sCompareInvokeId.clear();
}

// The join key a response carries is registered before the answer reaches any trace, so that
// every trace shows it masked.
void ParameterManager::registerSecretsOf(const std::string& invokeId, const std::string& response) {
    com::resumeNext([&] {
        const auto* held = m_colOnlineRequests->Find(invokeId);
        if (!held || !*held || !(*held)->response())
            return;
        const auto& request = **held;
        bool carriesKey = false;
        for (const auto& field : *request.response()->ParameterName())
            carriesKey = carriesKey || (field && field->name() == "KEY_VAL");
        if (!carriesKey)
            return;
        fdt::HARTCommDocument document;
        fdt::HARTCommXml reader;
        if (!reader.LoadXML(response, document, m_objSchemaCache) || !document.transactionResponse ||
            !document.transactionResponse->data)
            return;
        const auto evaluator = CommandEvaluator();
        evaluator->TargetParameterList(request.parameterList());
        evaluator->GetValuesFromBytes(*document.transactionResponse->data, request.response(), request.commandNumber());
    });
}

// --- abort ---

void ParameterManager::OnAbort(const std::string& communicationReference) {
    noteAnswer();
    TraceAlways(std::string(kFileName) + " OnAbort [" + m_sSystemTag + "] " + communicationReference);
    if (!m_bAborting && m_bClientAborting) {
        Abort();
    } else if (!m_bAborting) {
        // An abort no client asked for (an answer never came, the channel broke): the clients hear
        // of their ends from the loop once the communication's abort is over. A client may release
        // the communication inside the end, which could not complete while the abort runs.
        const plinth::NoticeQueue::Hold hold(notices());
        Abort();
    }
    if (!m_bAlwaysDisconnect && m_bPreparedToReleaseCommunication) {
        m_bPreparedToReleaseCommunication = false;
        com::required(m_objIDtm.lock(), kParameterManagerResponsesClassName, "The DTM has no kernel")->PrepareToReleaseCommunication();
    } else if (m_bAlwaysDisconnect && m_bReleaseAfterDisconnect) {
        com::required(m_objIDtm.lock(), kParameterManagerResponsesClassName, "The DTM has no kernel")->PrepareToReleaseCommunication();
    }
}

void ParameterManager::VerifyConnectionRequest(const std::string&, const std::string&) {
    com::resumeNext([&] {
        bool connectionIsValid = true;
        com::required(communication(), kParameterManagerResponsesClassName, "The DTM has no HART communication")
            ->OnVerifyConnection(connectionIsValid);
    });
}

// --- the end of a failed action ---

void ParameterManager::FailedOnlineRequest(const std::string& invokeId) {
    Trace("Pandev: FailedOnlineRequest [" + m_sSystemTag + "] ,InvokeID [" + invokeId, ServiceType::comSupport);
    // The long-tag connect has an invoke id of its own; the failed first connect names the action.
    // An action whose commands wait for a connection ends too: its connect was parked behind
    // another request's, and the steps that would have sent its commands are dropped below.
    const auto matches = [&](const std::string& actionId) {
        return !actionId.empty() &&
               (com::equalsNoCase(invokeId, actionId) ||
                (!m_sFailedConnectInvokeId.empty() && com::equalsNoCase(m_sFailedConnectInvokeId, actionId)) ||
                m_colMethodEntries->Exists(actionId));
    };
    const bool uploadFailed = matches(m_sUploadInvokeId);
    if (uploadFailed) {
        com::resumeNext([&] {
            if (!m_bCancelOnline) {
                m_bRebuildParameters = false;
                StorageState(1);
                tellUploadFinished(false);
                Trace("Pandev: OnUploadFinshed send [" + m_sSystemTag + "] ,InvokeID [" + m_sUploadInvokeId +
                          "] Value: False",
                      ServiceType::comSupport);
                releaseActionLock();
                WriteAuditTrailEntry(resourceText(kParameterManagerResponsesUploadFailedText));
            } else {
                tellCancelledUploadFinished();
            }
            releaseActionLock();
            finishFunctionRequest(false);
        });
        m_sUploadInvokeId.clear();
    }
    if (matches(m_sDownloadInvokeId)) {
        com::resumeNext([&] {
            if (!m_bCancelOnline) {
                tellDownloadFinished(false);
                releaseActionLock();
                WriteAuditTrailEntry(resourceText(kParameterManagerResponsesDownloadFailedText));
            } else {
                tellCancelledDownloadFinished();
            }
            releaseActionLock();
            finishFunctionRequest(false);
        });
        m_sDownloadInvokeId.clear();
    }
    if (matches(m_sCompareInvokeId)) {
        m_sCompareInvokeId.clear();
    }
    const auto resetEngine = [&] {
        m_sFailedConnectInvokeId.clear();
        RestoreData.raise();
        bool online = false;
        GoingOnline.raise(online);
        FinishAllPendingSingleDataAccessRequests();
        const auto ended = endDeferredActions();
        m_colMethodEntries = std::make_shared<MethodCollection>();
        // Another action's request on the wire goes with the engine: no answer to it is taken
        // any more, so its action ends with the queued ones.
        for (const auto& open : snapshot(*m_colOnlineRequests))
            if (open && !com::equalsNoCase(open->invokeId(), invokeId) &&
                !m_colDisconnectInvokeIDs->Exists(open->invokeId()))
                CommandSequencer()->AddRequestAsFirst(open);
        endLeftOverRequests(ended);
        m_colOnlineRequests = std::make_shared<RequestCollection>();
        hideProgress();
        // A device-status read waiting for its answer stops waiting.
        m_sDeviceStatusInvokeId.clear();
        m_sDeviceStatusText = "Not connected";
        m_skippedCommands.clear();
        m_resetRefusedCode = 0;
        m_failedSequences.clear();
    };
    // A failed upload ignores every failure of its ending.
    if (uploadFailed)
        com::resumeNext(resetEngine);
    else
        resetEngine();
    TraceAlways("Pandev: FailedOnlineRequest Ended ");
}

// The actions still waiting for a connection that will not come end failed, each once: the page
// that asked for one waits for its end. The upload, download and compare end by their own invoke
// ids above.
std::set<int32_t> ParameterManager::endDeferredActions() {
    const std::set<int32_t> endedByTheirIds{kUploadAction, kDownloadAction, kUploadForCompareAction};
    std::set<int32_t> ended;
    const auto steps = m_colMethodEntries;
    m_colMethodEntries = std::make_shared<MethodCollection>();
    for (const auto& step : *steps) {
        com::resumeNext([&] {
            for (const int32_t action : actionsOfStep(*step))
                if (!endedByTheirIds.contains(action) && ended.insert(action).second)
                    reportActionFailed(action);
        });
    }
    return ended;
}

// The actions a deferred step would have started: a generic command's are named in its frame.
std::vector<int32_t> ParameterManager::actionsOfStep(const MethodEntry& step) {
    const std::string& name = step.FunctionName();
    if (com::equalsNoCase(name, "BuildWriteConfigurationCommands"))
        return {CommandSequencer::kWriteConfiguration};
    if (com::equalsNoCase(name, "BuildWriteWirelessCnfgCommands"))
        return {CommandSequencer::kWriteWirelessConfiguration};
    if (!com::equalsNoCase(name, "BuildGenericCommand"))
        return {confirmationOfStep(name)};
    std::vector<int32_t> actions;
    const auto arguments = step.Arguments().array();
    std::shared_ptr<PandevCommand::CXML_FDT> commands;
    if (arguments.empty() ||
        !PandevCommand::CXMLLoad().LoadXML(com::CStr(arguments[0]), commands, m_objSchemaCache) || !commands)
        return actions;
    for (const auto& command : *commands->HARTCommand())
        if (command)
            actions.push_back(com::CLng(com::Variant(command->confirmationId())));
    return actions;
}

std::vector<std::string> ParameterManager::GoneMessages(const std::vector<std::string>& current,
                                                        const std::vector<std::string>& previous,
                                                        const std::string& endWord) {
    TraceAlways("ParameterManager --> GoneMessages Started");
    std::vector<std::string> gone;
    for (const auto& entry : previous) {
        if (entry.empty())
            continue;
        const bool stillReported = std::any_of(current.begin(), current.end(), [&](const std::string& text) {
            return isStatusEntryOf(entry, text, endWord);
        });
        if (stillReported)
            continue;
        // The status text with its mark, cut as the stored entries have always been cut.
        gone.push_back(com::Mid(entry, com::InStr(entry, "(+)"), com::InStr(entry, endWord)));
    }
    TraceAlways("ParameterManager --> GoneMessages Ended");
    return gone;
}

void ParameterManager::PauseMilliseconds(int32_t milliseconds) {
    os::MessageLoop::current().sleep(milliseconds, false);
}

} // namespace PandevDtm
