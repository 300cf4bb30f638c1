// HARTComm: the callers' requests, sent to the parent channel or answered here, and abort.
#include "PandevComm/HARTComm.h"

#include "PandevComm/CommTrace.h"
#include "PandevComm/RequestDocuments.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunication.h"
#include "plinth/CommunicationState.h"
#include "plinth/ConnectionRecord.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/RequestRecord.h"

#include <utility>
#include <vector>

namespace PandevComm {

using plinth::ConnectionRecord;
using plinth::RequestRecord;

// --- connect ---

bool HARTComm::Connect(std::weak_ptr<fdt::IFdtCommunicationEvents> fdtCallback,
                       std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                       const std::string& protocolId, const std::string& connectRequest) {
    debugTagged("Communication_Connect Start ");
    bool result = false;
    com::trap([&] {
        traceLine([&] { return connectEntry(m_sSystemTag, invokeId, connectRequest); });
        if (com::UCase(protocolId) != HartProtocolId)
            return;
        if (!m_objCommunicationState->MayRun("Connect"))
            return;
        // A release asked for again once prepared sets the channel back before its notice runs;
        // the notice forgets the request on the wire, so a connect made before it would never be
        // answered.
        if (!m_preparedToReleaseQueueIds.empty()) {
            debugTagged("Communication_Connect refused: the notice of the release is still to come ");
            return;
        }
        fdt::HARTCommDocument document;
        if (!fdt::HARTCommXml().LoadXML(connectRequest, document, m_objCacheManager))
            return;
        auto connection = std::make_shared<ConnectionRecord>();
        connection->invokeId(invokeId);
        connection->callbackClass(std::move(callbackClass));
        const auto record = newRecord(RequestRecord::Connect, invokeId, std::move(connection), connectRequest);
        record->fdtCallback(std::move(fdtCallback));
        m_bConnectResult = false;
        CallConnect(record);
        result = m_bConnectResult;
    });
    debugTagged("Communication_Connect End ");
    return result;
}

void HARTComm::CallConnect(const RecordPtr& record) {
    com::trap([&] {
        if (State() == plinth::dtmGoingOnline && m_objActiveRequest &&
            m_objActiveRequest->kind() == RequestRecord::Connect && m_sConnectResponse.empty()) {
            // The channel's first connect is on the wire: it stays the active request, and this
            // caller is answered from its answer.
            m_waitingConnects.push_back(record);
            m_bConnectResult = true;
            return;
        }
        if (State() == plinth::dtmCommunicationSet) {
            m_objActiveRequest = record;
            m_bConnectResult = ConnectDevice(record);
            if (!m_bConnectResult)
                m_objActiveRequest.reset();
            return;
        }
        // The channel is connected or being connected: the caller gets the channel's connect
        // answer with a reference of its own and the address it asked for. It needs no wire, so
        // another caller's request on the wire stays there.
        m_bConnectResult = false;
        if (!answerConnectLocally(record)) {
            // No connect answer stored yet: the request stays active, nothing is answered.
            if (!m_objActiveRequest)
                m_objActiveRequest = record;
            return;
        }
        if (State() == plinth::dtmOnline)
            m_bConnectResult = true;
    });
}

bool HARTComm::answerConnectLocally(const RecordPtr& record) {
    const auto& connection = record->connection();
    connection->communicationReference(m_objInvokeIdGenerator->NewInvokeId());
    fdt::HARTCommXml xml;
    fdt::HARTCommDocument answer;
    if (!xml.LoadXML(m_sConnectResponse, answer, m_objCacheManager) || !answer.connectResponse)
        return false;
    fdt::HARTCommDocument request;
    if (xml.LoadXML(record->requestData(), request, m_objCacheManager) && request.connectRequest)
        answer.connectResponse->address = request.connectRequest->address;
    // Callers never see the channel's reference.
    answer.connectResponse->communicationReference = connection->communicationReference();
    std::string text;
    if (!xml.GenerateXML(text, answer))
        InternalErrorRaise(xml.errorString(), "CallConnect", 200);
    com::trap([&] {
        record->requestData(std::move(text));
        m_colConnections.Add(connection, connection->communicationReference());
        m_objPendingRequests.push_back(record);
        m_objConnectAnswer = record;
        record->queueId(queueDelivery(record));
    });
    return true;
}

void HARTComm::answerWaitingConnects() {
    const std::vector<RecordPtr> waiting = std::exchange(m_waitingConnects, {});
    for (const auto& record : waiting) {
        // Each caller hears once: the connect answer when the channel is connected, else the
        // channel's failure as an error answer.
        const bool answered = State() == plinth::dtmOnline && !com::trap([&] {
                                  if (!answerConnectLocally(record))
                                      com::raise(com::err::InvalidProcedureCall, "HARTComm");
                              });
        if (answered)
            continue;
        record->requestData(CommunicationErrorResponse(5, "The connect of the channel failed"));
        m_objPendingRequests.push_back(record);
        record->queueId(queueDelivery(record));
    }
}

bool HARTComm::ConnectDevice(const RecordPtr& record) {
    bool result = false;
    const auto failure = com::trap([&] {
        traceLine([&] { return connectDeviceEntry(m_sSystemTag, record->invokeId(), record->requestData()); });
        if (!setState(plinth::dtmGoingOnline, "ConnectDevice"))
            return;
        traceRecord(fdt::fdtTrace_ConnectRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                    "HARTComm_ConnectDevice", true, "", record->requestData());
        result = parentCommunication()->ConnectRequest(record->fdtCallback(), record->invokeId(), HartProtocolId,
                                                       record->requestData());
        if (!result)
            setState(plinth::dtmCommunicationSet, "ConnectDevice");
        traceLine([&] { return connectDeviceResultEntry(m_sSystemTag, record->invokeId(), result); });
    });
    if (!failure)
        return result;
    traceRecord(fdt::fdtTrace_ConnectRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                "HARTComm_ConnectDevice-FAILED!!!", false, failure->description(), record->requestData());
    traceLine([&] { return connectDeviceFailedEntry(m_sSystemTag, record->invokeId()); });
    setState(plinth::dtmCommunicationSet, "ConnectDevice");
    return false;
}

// --- disconnect ---

bool HARTComm::Disconnect(const std::string& communicationReference,
                          std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass,
                          const std::string& invokeId) {
    debugTagged("Communication_Disconnect Start ");
    bool result = false;
    com::trap([&] {
        traceLine([&] { return disconnectEntry(m_sSystemTag, invokeId, communicationReference); });
        const auto record =
            requestOnConnection(RequestRecord::Disconnect, communicationReference, callbackClass, invokeId, {});
        if (!record)
            return;
        if (m_objCommunicationState->MayRun("Disconnect")) {
            CallDisconnect(record);
            result = true;
            return;
        }
        record->requestData(CommunicationErrorResponse(4, m_objCommunicationState->RefusalText()));
        queueRefusedRequest(record, "CallOnDisconnectResponse");
    });
    debugTagged("Communication_Disconnect End ");
    return result;
}

void HARTComm::CallDisconnect(const RecordPtr& record) {
    // A caller answered here may release the DTM, and with it this object, inside its answer.
    const auto keep = weak_from_this().lock();
    com::trap([&] {
        const auto connection = record->connection();
        abortWaitingTransactionsOf(connection->communicationReference());
        const bool listed = m_colConnections.Find(connection->communicationReference()) != nullptr;
        const bool othersConnected = m_colConnections.Count() > (listed ? 1 : 0);
        if (!othersConnected && m_objActiveRequest && m_objActiveRequest != record &&
            m_objActiveRequest->connection()->communicationReference() != connection->communicationReference()) {
            // The last caller's disconnect ends the channel connection: it goes out once the
            // request on the wire (of a caller that left before its answer came) was answered,
            // so that caller still hears its answer. A caller's own request on the wire is one it
            // gives up by disconnecting: the disconnect takes the wire.
            m_waitingForTheWire.push_back(record);
            return;
        }
        com::resumeNext([&] { m_colConnections.Remove(connection->communicationReference()); });
        if (othersConnected) {
            // Other callers still use the channel: this one is answered here, at once, and a
            // request on the wire stays there.
            fdt::HARTCommDocument answer;
            answer.disconnectResponse = fdt::HARTCommDocument::DisconnectResponse{connection->communicationReference()};
            fdt::HARTCommXml xml;
            std::string text;
            if (!xml.GenerateXML(text, answer))
                InternalErrorRaise(xml.errorString(), "CallDisconnect", 200);
            com::resumeNext([&] {
                if (auto callback = connection->callbackClass())
                    callback->OnDisconnectResponse(record->invokeId(), text);
            });
            return;
        }
        m_objActiveRequest = record;
        // A release that waits for this disconnect's answer.
        const bool releasing = State() == plinth::dtmPrepareToRelease;
        if (DisconnectDevice(record, m_sCommunicationReference))
            return;
        debugTagged("CallDisconnect: the parent channel refused the disconnect; aborting ");
        // The abort ends the other requests; this one is tried once more, on the reference it
        // had (the abort empties the object's own).
        const std::string reference = m_sCommunicationReference;
        m_objActiveRequest.reset();
        Abort();
        m_objActiveRequest = record;
        if (DisconnectDevice(record, reference))
            return;
        m_objActiveRequest.reset();
        if (releasing) {
            // No answer will come to complete the release: the others' requests end, and the
            // release completes here.
            AbortAllRequests(reference);
            setState(plinth::dtmCommunicationZombie, "DisconnectDevice");
            queuePreparedToRelease();
        } else {
            setState(plinth::dtmCommunicationSet, "DisconnectDevice");
        }
        // The caller is answered all the same, once.
        record->requestData(CommunicationErrorResponse(4, "The parent channel refused the disconnect"));
        m_objPendingRequests.push_back(record);
        record->queueId(queueDelivery(record));
        InternalErrorRaise("Disconnect failed", "CallDisconnect", 100);
    });
}

void HARTComm::abortWaitingTransactionsOf(const std::string& communicationReference) {
    const auto keep = weak_from_this().lock();
    std::vector<RecordPtr> givenUp;
    for (auto it = m_waitingForTheWire.begin(); it != m_waitingForTheWire.end();) {
        if ((*it)->kind() == RequestRecord::Transaction &&
            (*it)->connection()->communicationReference() == communicationReference) {
            givenUp.push_back(*it);
            it = m_waitingForTheWire.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& record : givenUp)
        com::resumeNext([&] {
            if (auto callback = record->connection()->callbackClass())
                callback->OnAbort(communicationReference);
        });
}

bool HARTComm::DisconnectDevice(const RecordPtr& record, const std::string& communicationReference) {
    traceLine([&] {
        return disconnectDeviceEntry(m_sSystemTag, record->invokeId(), communicationReference, record->requestData());
    });
    // During a release the state stays: the disconnect answer completes it.
    if (State() != plinth::dtmPrepareToRelease)
        setState(plinth::dtmGoingOffline, "DisconnectDevice");
    const std::string document = DisconnectRequestDocument(communicationReference);
    if (document.empty()) {
        traceRecord(fdt::fdtTrace_DisconnectRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                    "HARTComm_DisconnectDevice-FAILED!!!", false, "", "");
        return false;
    }
    traceRecord(fdt::fdtTrace_DisconnectRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                "HARTComm-DisconnectDevice", true, "", document);
    return parentCommunication()->DisconnectRequest(record->invokeId(), document);
}

// --- transaction ---

bool HARTComm::Transaction(const std::string& communicationReference,
                           std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                           const std::string& fieldbusFrame) {
    debugTagged("Communication_Transaction Start ");
    bool result = false;
    const auto failure = com::trap([&] {
        traceLine([&] { return transactionEntry(m_sSystemTag, invokeId, communicationReference, fieldbusFrame); });
        const auto record = requestOnConnection(RequestRecord::Transaction, communicationReference, callbackClass,
                                                invokeId, fieldbusFrame);
        if (!record)
            return;
        if (m_objCommunicationState->MayRun("Transaction")) {
            m_bTransactionResult = false;
            CallTransaction(record);
            result = m_bTransactionResult;
            return;
        }
        record->requestData(CommunicationErrorResponse(7, m_objCommunicationState->RefusalText()));
        queueRefusedRequest(record, "CallOnTransactionResponse");
    });
    if (failure)
        debugTagged("Communication_Transaction Step 1.6 FAILED ");
    debugTagged("Communication_Transaction End ");
    return result;
}

void HARTComm::CallTransaction(const RecordPtr& record) {
    if (m_objActiveRequest) {
        // One request is on the wire at a time, and its answer is known by its invoke id only:
        // a second caller's transaction waits for the wire instead of taking the first one's place.
        m_waitingForTheWire.push_back(record);
        m_bTransactionResult = true;
        return;
    }
    const auto failure = com::trap([&] {
        m_objActiveRequest = record;
        if (TransactionDevice(record, m_sCommunicationReference)) {
            m_bTransactionResult = true;
            return;
        }
        m_objActiveRequest.reset();
        InternalErrorRaise("Transaction failed", "CallTransaction", 100);
    });
    if (!failure)
        return;
    traceLine([&] { return callTransactionErrorEntry(m_sSystemTag, failure->number(), failure->description()); });
    m_objActiveRequest.reset();
}

void HARTComm::sendWaitingRequests() {
    while (!m_objActiveRequest && !m_waitingForTheWire.empty()) {
        const long state = State();
        if (state != plinth::dtmOnline && state != plinth::dtmCommunicationSet)
            return; // going offline or being released: the disconnect answer or the abort ends them
        const RecordPtr record = m_waitingForTheWire.front();
        m_waitingForTheWire.pop_front();
        const bool disconnect = record->kind() == RequestRecord::Disconnect;
        if (state == plinth::dtmOnline) {
            if (disconnect) {
                CallDisconnect(record);
                continue; // on the wire, answered, or answered with the failure by the call
            }
            CallTransaction(record);
            if (m_objActiveRequest == record)
                continue;
        }
        // The caller was told its request went out: it hears of the failure as an answer.
        record->requestData(disconnect
                                ? CommunicationErrorResponse(4, "The connection ended")
                                : CommunicationErrorResponse(7, state == plinth::dtmOnline
                                                                    ? "The parent channel refused the transaction"
                                                                    : "The connection ended"));
        m_objPendingRequests.push_back(record);
        TriggerNextRequest();
    }
}

bool HARTComm::TransactionDevice(const RecordPtr& record, const std::string& communicationReference) {
    // An empty document is sent as well: the channel refuses it, and the caller hears of it.
    const std::string document =
        TransactionRequestDocument(record->requestData(), communicationReference, m_objCacheManager);
    bool result = false;
    const auto failure = com::trap([&] {
        traceLine(
            [&] { return transactionDeviceEntry(m_sSystemTag, record->invokeId(), communicationReference, document); });
        traceRecord(fdt::fdtTrace_TransactionRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                    "HARTComm_TransactionDevice", true, "", document);
        debugTagged("TransactionDevice ", document);
        result = parentCommunication()->TransactionRequest(record->invokeId(), document);
    });
    if (!failure)
        return result;
    traceRecord(fdt::fdtTrace_TransactionRequest, fdt::fdtTrace_beginTrace, record->invokeId(), "",
                "HARTComm_TransactionDevice-FAILED!!!", false, failure->description(), document);
    return parentCommunication()->TransactionRequest(record->invokeId(), document);
}

// --- shared by disconnect and transaction ---

HARTComm::ConnectionPtr HARTComm::FindConnection(const std::string& communicationReference) {
    // Keys are compared without regard to case and are unique so: the keyed connection is the
    // only one that can match exactly.
    const ConnectionPtr* found = m_colConnections.Find(communicationReference);
    if (!found || (*found)->communicationReference() != communicationReference)
        return nullptr;
    return *found;
}

HARTComm::RecordPtr
HARTComm::requestOnConnection(long kind, const std::string& communicationReference,
                              const std::weak_ptr<plinth::IBaseCommunicationCallback>& callbackClass,
                              const std::string& invokeId, std::string requestData) {
    auto connection = FindConnection(communicationReference);
    if (!connection)
        return nullptr;
    if (connection->callbackClass() != callbackClass.lock()) {
        connection = std::make_shared<ConnectionRecord>();
        connection->communicationReference(communicationReference);
        connection->invokeId(invokeId);
        connection->callbackClass(callbackClass);
    }
    return newRecord(kind, invokeId, std::move(connection), std::move(requestData));
}

HARTComm::RecordPtr HARTComm::newRecord(long kind, std::string invokeId, ConnectionPtr connection,
                                        std::string requestData) {
    auto record = std::make_shared<RequestRecord>();
    record->kind(kind);
    record->invokeId(std::move(invokeId));
    record->connection(std::move(connection));
    record->requestData(std::move(requestData));
    return record;
}

void HARTComm::queueRefusedRequest(const RecordPtr& record, const char* methodName) {
    const bool waiting = HasPendingRequests();
    m_objPendingRequests.push_back(record);
    if (waiting)
        return; // delivered in its turn
    (record->kind() == RequestRecord::Disconnect ? m_objDisconnectAnswer : m_objTransactionAnswer) = record;
    record->queueId(m_objCallQueue->QueueCall(self(), methodName, record));
}

std::shared_ptr<fdt::IFdtCommunication> HARTComm::parentCommunication() const {
    auto parent = m_objParentCommunication.lock();
    if (!parent)
        com::raise(com::err::ObjectNotSet, "HARTComm", "There is no parent channel");
    return parent;
}

// --- abort ---

void HARTComm::Abort() {
    traceLine([&] { return abortEntry(m_sSystemTag); });
    if (m_bAbortRunning)
        return;
    const long state = State();
    if (state < plinth::dtmGoingOnline || state > plinth::dtmGoingOffline)
        return;
    traceRecord(fdt::fdtTrace_Abort, fdt::fdtTrace_beginTrace, " ", " ", "HARTComm_Abort", true, "", " ");
    // A channel the frame has let go of needs no abort; the requests end all the same.
    if (auto parent = m_objParentCommunication.lock())
        parent->AbortRequest(AbortRequestDocument());
    AbortAllRequests(m_sCommunicationReference);
    // The frame may have let the channel go from inside the abort.
    if (State() == plinth::dtmNoCommunication)
        return;
    debug("Transfering state to dtmCommunicationSet from Abort method");
    setState(plinth::dtmCommunicationSet, "Abort");
}

void HARTComm::AbortAllRequests(std::string communicationReference) {
    if (m_bAbortRunning)
        return;
    // The callers may release the DTM, and with it this object, while they hear of the abort.
    const auto keep = weak_from_this().lock();
    m_bAbortRunning = true;
    com::trap([&] {
        if (m_objActiveRequest) {
            const auto callback = m_objActiveRequest->connection()->callbackClass();
            if (callback)
                callback->OnAbort(State() == plinth::dtmGoingOnline ? std::string() : communicationReference);
        }
        // The callers may call back in: work on the records as they are now.
        const std::deque<RecordPtr> pending = m_objPendingRequests;
        for (const auto& record : pending) {
            if (!record->queueId().empty())
                m_objCallQueue->CancelCall(record->queueId());
            if (auto callback = record->connection()->callbackClass())
                callback->OnAbort(communicationReference);
        }
        const std::vector<RecordPtr> waiting = std::exchange(m_waitingConnects, {});
        for (const auto& record : waiting)
            if (auto callback = record->connection()->callbackClass())
                callback->OnAbort(std::string());
        const std::deque<RecordPtr> transactions = std::exchange(m_waitingForTheWire, {});
        for (const auto& record : transactions)
            if (auto callback = record->connection()->callbackClass())
                callback->OnAbort(communicationReference);
        m_objActiveRequest.reset();
        m_objPendingRequests.clear();
        m_colConnections.Clear();
        m_sCommunicationReference.clear();
    });
    m_bAbortRunning = false;
    if (std::exchange(m_bPrepareToReleaseAfterAbort, false))
        prepareToReleaseAfterAbort();
}

} // namespace PandevComm
