// HARTComm: the parent channel's answers, and their delivery to the callers later, in order.
#include "PandevComm/HARTComm.h"

#include "PandevComm/CommTrace.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/CommunicationError.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "plinth/CommunicationState.h"
#include "plinth/ConnectionRecord.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/RequestRecord.h"

namespace PandevComm {

using plinth::RequestRecord;

// --- answers of the parent channel ---

void HARTComm::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    // Holds a share of this object until the method returns, so that an owner letting go of it
    // during the call does not destroy it while members are still in use.
    const auto keep = weak_from_this().lock();
    traceLine([&] { return onConnectResponseEntry(m_sSystemTag, invokeId, response); });
    // Past this check m_objActiveRequest is set, which the code below relies on when it reads the
    // connection and when appendAnswer uses it.
    if (!acceptsResponse(invokeId))
        return;
    const auto failure = com::trap([&] {
        debugTagged("Communication_OnConnectResponse Step 1.1 ");
        const auto connection = m_objActiveRequest->connection();
        std::string answer;
        bool failed = true;
        bool unwritten = false;
        fdt::HARTCommXml xml;
        fdt::HARTCommDocument document;
        // The order of the checks decides which error the caller reads: a refusal by the state
        // comes before an unreadable text, then an answer without a connect response, then a
        // connection that already exists. In each of these cases failed stays true and
        // m_sCommunicationReference is left as it was.
        if (!m_objCommunicationState->MayRun("OnConnectResponse")) {
            answer = CommunicationErrorResponse(5, m_objCommunicationState->RefusalText());
        } else if (!xml.LoadXML(response, document, m_objCacheManager)) {
            answer = CommunicationErrorResponse(9, xml.errorString());
        } else if (!document.connectResponse) {
            answer = channelErrorAnswer(document);
        } else if (!m_sCommunicationReference.empty()) {
            answer = CommunicationErrorResponse(5, "");
        } else {
            // The first connection to the channel: its reference stays here, the caller gets one
            // of its own.
            m_sCommunicationReference = document.connectResponse->communicationReference;
            // Keeps the channel's text as received, before the reference in the document is
            // replaced below; the trace records of this method show it.
            m_sConnectResponse = response;
            // The new reference must be set before the next two lines, which use it as the key in
            // m_colConnections and write it into the answer. The caller therefore knows only its
            // own reference, not the channel's.
            connection->communicationReference(m_objInvokeIdGenerator->NewInvokeId());
            m_colConnections.Add(connection, connection->communicationReference());
            document.connectResponse->communicationReference = connection->communicationReference();
            failed = !xml.GenerateXML(answer, document);
            unwritten = failed;
            if (unwritten)
                answer = CommunicationErrorResponse(9, xml.errorString());
        }
        bool released = false;
        if (unwritten) {
            setState(plinth::dtmCommunicationSet, "OnConnectResponse");
        } else if (State() == plinth::dtmPrepareToRelease) {
            // No connect answer is queued in this case: the release either starts a disconnect or
            // is completed at once.
            releaseConnectResponse();
            released = true;
        } else {
            // Only a connect answer that was accepted and written again leads to dtmOnline; an
            // error answer takes the state back to dtmCommunicationSet.
            setState(failed ? plinth::dtmCommunicationSet : plinth::dtmOnline, "OnConnectResponse");
        }
        // After a release the active request may be gone or belong to the new disconnect, so
        // appendAnswer must not run: it would take its connection from there.
        if (!released)
            m_objConnectAnswer = appendAnswer(RequestRecord::Connect, invokeId, std::move(answer));
        TriggerNextRequest();
        // Connects that arrived while this one was on the wire are answered only now, when the
        // state and the channel's reference are settled.
        answerWaitingConnects();
        traceRecord(fdt::fdtTrace_ConnectResponse, fdt::fdtTrace_endTrace, "", invokeId, "HART_OnConnectResponse", true,
                    "", m_sConnectResponse);
    });
    if (!failure)
        return;
    debugTagged("Communication_OnConnectResponse FAILED ");
    traceRecord(fdt::fdtTrace_ConnectResponse, fdt::fdtTrace_endTrace, "", invokeId, "HART_OnConnectResponse-FAILED!!!",
                false, failure->description(), m_sConnectResponse);
    // An error can come from any step above, so the state is set back here and the active request
    // is dropped; a repeated answer with the same invoke id is then no longer accepted.
    setState(plinth::dtmCommunicationSet, "OnConnectResponse");
    m_objActiveRequest.reset();
    answerWaitingConnects();
}

// Expects the state dtmPrepareToRelease and the connect still as the active request. A non-empty
// reference tells that the channel did connect.
void HARTComm::releaseConnectResponse() {
    if (!m_sCommunicationReference.empty()) {
        // Connected after all: disconnect again at once; its answer completes the release.
        const auto disconnect = newRecord(RequestRecord::Disconnect, m_objInvokeIdGenerator->NewInvokeId(),
                                          m_objActiveRequest->connection());
        // Dropped only after the disconnect record has taken the connection from it, and before
        // CallDisconnect. The state stays as it is here, so that OnDisconnectResponse can see that
        // a release is waiting.
        m_objActiveRequest.reset();
        CallDisconnect(disconnect);
        return;
    }
    // Without a channel connection there is no disconnect answer to wait for, so the release is
    // completed here.
    AbortAllRequests(m_sCommunicationReference);
    setState(plinth::dtmCommunicationZombie, "OnConnectResponse");
    queuePreparedToRelease();
}

// Ends the channel connection even when the answer is an error: unless a step raises, the
// reference is cleared and the state ends as dtmCommunicationSet, or as dtmCommunicationZombie
// when a release is completed.
void HARTComm::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    const auto keep = weak_from_this().lock();
    traceLine([&] { return onDisconnectResponseEntry(m_sSystemTag, invokeId, response); });
    if (!acceptsResponse(invokeId))
        return;
    const auto failure = com::trap([&] {
        debugTagged("Communication_OnDisconnectResponse Step 1.1 ");
        const auto connection = m_objActiveRequest->connection();
        std::string answer;
        bool releasing = false;
        fdt::HARTCommXml xml;
        fdt::HARTCommDocument document;
        const long state = State();
        if (!m_objCommunicationState->MayRun("OnDisconnectResponse")) {
            answer = CommunicationErrorResponse(4, m_objCommunicationState->RefusalText());
        } else if (!xml.LoadXML(response, document, m_objCacheManager)) {
            answer = CommunicationErrorResponse(9, xml.errorString());
            // A release waits for this answer: whatever the channel said, the connection is over.
            releasing = state == plinth::dtmPrepareToRelease;
        } else if (state != plinth::dtmGoingOffline && state != plinth::dtmPrepareToRelease) {
            // A readable answer that comes while no disconnect is expected is not passed on; the
            // caller gets error 9 without a text.
            answer = CommunicationErrorResponse(9, "");
        } else if (!document.disconnectResponse) {
            answer = channelErrorAnswer(document);
            releasing = state == plinth::dtmPrepareToRelease;
        } else {
            // Puts the caller's own reference in place of the channel's, as OnConnectResponse did
            // for the connect answer.
            document.disconnectResponse->communicationReference = connection->communicationReference();
            if (xml.GenerateXML(answer, document))
                releasing = state == plinth::dtmPrepareToRelease;
            else
                answer = CommunicationErrorResponse(9, xml.errorString());
        }
        setState(plinth::dtmCommunicationSet, "OnDisconnectResponse");
        m_objDisconnectAnswer = appendAnswer(RequestRecord::Disconnect, invokeId, std::move(answer));
        if (releasing) {
            // The caller hears OnAbort instead of the answer just queued.
            AbortAllRequests(m_sCommunicationReference);
            setState(plinth::dtmCommunicationZombie, "OnDisconnectResponse");
            queuePreparedToRelease();
        }
        // Cleared only after AbortAllRequests has been given it. OnConnectResponse takes a connect
        // answer as the first one only while this is empty.
        m_sCommunicationReference.clear();
        TriggerNextRequest();
    });
    if (failure) {
        debugTagged("Communication_OnDisconnectResponse FAILED ");
        m_objActiveRequest.reset();
    }
    // Stands outside the block above so that waiting requests get their turn after a failure too;
    // the active request has been dropped on both paths.
    com::trap([&] { sendWaitingRequests(); });
}

void HARTComm::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    const auto keep = weak_from_this().lock();
    traceLine([&] { return onTransactionResponseEntry(m_sSystemTag, invokeId, response); });
    if (!acceptsResponse(invokeId))
        return;
    const auto failure = com::trap([&] {
        debugTagged("Communication_OnTransactionResponse Step 1.1 ");
        std::string answer;
        fdt::HARTCommXml xml;
        fdt::HARTCommDocument document;
        if (!m_objCommunicationState->MayRun("OnTransactionResponse"))
            answer = CommunicationErrorResponse(6, m_objCommunicationState->RefusalText());
        else if (!xml.LoadXML(response, document, m_objCacheManager))
            answer = CommunicationErrorResponse(9, xml.errorString());
        else if (!document.transactionResponse && !document.communicationError)
            answer = CommunicationErrorResponse(3, "");
        else
            answer = response; // the channel's own error too: the caller reads it as sent
        // Replaces the active request by a queued answer for the same connection. That frees the
        // wire for sendWaitingRequests at the end, even though the caller has not been told yet.
        m_objTransactionAnswer = appendAnswer(RequestRecord::Transaction, invokeId, std::move(answer));
        TriggerNextRequest();
        traceRecord(fdt::fdtTrace_TransactionResponse, fdt::fdtTrace_endTrace, "", invokeId,
                    "HARTComm_OnTransactionResponse", true, "", response);
    });
    if (failure) {
        debugTagged("Communication_OnTransactionResponse FAILED ");
        traceRecord(fdt::fdtTrace_TransactionResponse, fdt::fdtTrace_endTrace, "", invokeId,
                    "HARTComm_OnTransactionResponse-FAILED!!!", false, failure->description(), response);
        // Without this, a failure before appendAnswer would leave the request active, and the wire
        // would still count as taken.
        m_objActiveRequest.reset();
    }
    com::trap([&] { sendWaitingRequests(); });
}

void HARTComm::OnAbort(const std::string& communicationReference) {
    const auto keep = weak_from_this().lock();
    traceLine([&] { return onAbortEntry(m_sSystemTag, communicationReference); });
    traceRecord(fdt::fdtTrace_OnAbort, fdt::fdtTrace_endTrace, " ", " ", "HARTComm_OnAbort", true, "", " ");
    // The requests are aborted before the reference and the state are reset. A state of
    // dtmNoCommunication is kept, since an abort does not bring a channel back.
    AbortAllRequests(communicationReference);
    m_sCommunicationReference.clear();
    if (State() != plinth::dtmNoCommunication)
        setState(plinth::dtmCommunicationSet, "OnAbort");
}

bool HARTComm::acceptsResponse(const std::string& invokeId) const {
    // Compares without regard to case, so an answer for "c1" fits the request "C1". Late and
    // repeated answers fail here, because the active request is reset once its answer is queued.
    if (m_objActiveRequest && com::equalsNoCase(invokeId, m_objActiveRequest->invokeId()))
        return true;
    debug(tagged("Response dropped: no request on the wire with the invoke id " + invokeId + " "));
    return false;
}

// Needs an active request, whose connection tells who gets the answer. It only queues: the callers
// run TriggerNextRequest afterwards to have the answer scheduled.
HARTComm::RecordPtr HARTComm::appendAnswer(long kind, const std::string& invokeId, std::string answer) {
    auto record = newRecord(kind, invokeId, m_objActiveRequest->connection(), std::move(answer));
    m_objPendingRequests.push_back(record);
    m_objActiveRequest.reset();
    return record;
}

// Carries the channel's own error code and description over into a new error answer, or gives
// error 3 when the document holds no error either.
std::string HARTComm::channelErrorAnswer(const fdt::HARTCommDocument& document) {
    if (!document.communicationError)
        return CommunicationErrorResponse(3, "");
    return CommunicationErrorResponse(document.communicationError->errorCode(),
                                      document.communicationError->description());
}

// --- delivery ---

void HARTComm::TriggerNextRequest() {
    debug("TriggerNextRequest --> Started");
    // One delivery at a time: a scheduled one schedules the next when it runs.
    if (!m_objPendingRequests.empty() && m_objPendingRequests.front()->queueId().empty()) {
        const RecordPtr& first = m_objPendingRequests.front();
        // The id marks the record as scheduled. With A and B pending, a second call finds A's id
        // and does nothing; once A is taken out, B is first without an id and gets scheduled.
        first->queueId(queueDelivery(first));
    }
    debug("TriggerNextRequest Ended");
}

// The call queue gets the method by its name as text, so renaming one of the CallOn methods means
// changing it here as well.
std::string HARTComm::queueDelivery(const RecordPtr& record) {
    switch (record->kind()) {
    case RequestRecord::Connect: return m_objCallQueue->QueueCall(self(), "CallOnConnectResponse", record);
    case RequestRecord::Disconnect: return m_objCallQueue->QueueCall(self(), "CallOnDisconnectResponse", record);
    case RequestRecord::Transaction: return m_objCallQueue->QueueCall(self(), "CallOnTransactionResponse", record);
    default: com::raise(com::err::NotImplemented, "HARTComm", "TriggerNextRequest: unknown request kind");
    }
}

void HARTComm::takeOutForDelivery(const RecordPtr& record) {
    com::resumeNext([&] {
        // Almost always the first one; a local connect answer may overtake an error answer that
        // waits for its turn.
        auto it = m_objPendingRequests.begin();
        // Looks for the same record object, not for an equal invoke id.
        while (it != m_objPendingRequests.end() && *it != record)
            ++it;
        if (it == m_objPendingRequests.end())
            return;
        m_objPendingRequests.erase(it);
        // Runs after the erase so that it sees the new first record. If the record taken out was
        // not the first, the first one keeps its id and nothing is scheduled twice.
        TriggerNextRequest();
    });
}

void HARTComm::CallOnConnectResponse(const RecordPtr& record) {
    const auto keep = weak_from_this().lock();
    debugTagged("CallOnConnectResponse Started ");
    // Done before the callback, so the next answer is already scheduled while the caller handles
    // this one. Without a callback the answer is simply dropped.
    takeOutForDelivery(record);
    if (auto callback = record->connection()->callbackClass())
        callback->OnConnectResponse(record->invokeId(), record->requestData());
}

void HARTComm::CallOnDisconnectResponse(const RecordPtr& record) {
    const auto keep = weak_from_this().lock();
    debugTagged("CallOnDisconnectResponse Started ");
    takeOutForDelivery(record);
    if (auto callback = record->connection()->callbackClass())
        callback->OnDisconnectResponse(record->invokeId(), record->requestData());
}

void HARTComm::CallOnTransactionResponse(const RecordPtr& record) {
    const auto keep = weak_from_this().lock();
    debugTagged("CallOnTransactionResponse Started ");
    // The record leaves the list even if its answer is then withheld for a release, so it does not
    // hold up those behind it.
    takeOutForDelivery(record);
    if (State() == plinth::dtmPrepareToRelease) {
        // The DTM is being released: the caller's connection ends instead.
        CallDisconnect(
            newRecord(RequestRecord::Disconnect, m_objInvokeIdGenerator->NewInvokeId(), record->connection()));
        return;
    }
    if (auto callback = record->connection()->callbackClass())
        callback->OnTransactionResponse(record->invokeId(), record->requestData());
}

void HARTComm::queuePreparedToRelease() {
    // Adds an id for each call instead of replacing the last one, so that several releases can
    // each have a notice under way.
    m_preparedToReleaseQueueIds.push_back(m_objCallQueue->QueueCall(self(), "OnPreparedToReleaseCommunication"));
}

} // namespace PandevComm
