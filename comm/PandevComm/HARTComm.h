#pragma once
// The DTM's HART communication kernel: the one object through which the DTM talks to the
// communication channel of its parent DTM.
//
// It forwards each request to the parent channel and keeps it as the one active request until
// the answer comes; it answers requests itself where the channel is not needed or not allowed
// (a second caller's connect, the disconnect of one of several callers, an error answer for a
// request the state object refuses); and it delivers every answer later, one after another,
// through its deferred-call queue, never inside the frame's call. The pending queue holds the
// answers that wait for delivery, in the order they came; each delivery takes out its own
// answer and schedules the next one, so every answer arrives once and in order.
//
// One channel connection serves every caller: the channel's communication reference stays
// here, and each caller gets a reference of its own in its connect answer.
//
// Ownership: Main owns it. The kernel, the parent channel, the frame's container and the
// callers' callbacks refer back up and are held weakly. It owns its state object (made through
// the class registry), its deferred-call queue, its invoke-id generator and its trace writer.
// A queued delivery holds this object until it has run or was cancelled.

#include "com/Collection.h"
#include "com/Dispatchable.h"
#include "com/Object.h"
#include "fdt/FdtTrace.h"
#include "plinth/Communication.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

namespace fdt {
class ITraceXml;
struct HARTCommDocument;
} // namespace fdt

namespace plinth {
class CommunicationState;
class ConnectionRecord;
class DeferredCallQueue;
class InvokeIdGenerator;
class RequestRecord;
} // namespace plinth

namespace PandevComm {

class HARTComm : public com::Object, public com::Dispatchable, public plinth::Communication {
public:
    static constexpr const char* ProgId = "PandevComm.HARTComm";
    static constexpr const char* ClassId = "{49452E72-2FF1-45BC-A45D-723F10E3C482}";
    // The FDT HART protocol id, without braces: the only protocol it accepts and reports.
    static constexpr const char* HartProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";
    // The caption of the messages it shows.
    static constexpr const char* kApplicationTitle = "PandevComm";
    // The trace writer it creates: whatever the class registry holds under this ProgID (a
    // service build puts a writing one there), else the silent one.
    static constexpr const char* kTraceProgId = "TraceBook.CXML_Trace";

    using RecordPtr = std::shared_ptr<plinth::RequestRecord>;

    HARTComm();
    ~HARTComm() override;

    // --- _HARTComm: members the deferred-call queue runs by name ---
    void OnPreparedToReleaseCommunication();
    std::string Communication_SupportedProtocol() { return HartProtocolId; }
    void CallConnect(const RecordPtr& record);
    void CallTransaction(const RecordPtr& record);
    void CallOnConnectResponse(const RecordPtr& record);
    void CallOnDisconnectResponse(const RecordPtr& record);
    void CallOnTransactionResponse(const RecordPtr& record);
    void CallDisconnect(const RecordPtr& record);
    // The communication trace switch, and the trace file with every "." of its name replaced by
    // "comm." (so the DTM's own trace file and the communication trace file never collide).
    void TraceOptions(bool traceFlag, const std::string& filename);
    bool IsOPCReq();
    // The single-data access announces its requests: a release then aborts them instead of
    // waiting for them.
    void RequestInfo(bool val);

    bool traceEnabled() const { return m_bTrace; }
    const std::string& traceFile() const { return m_sTraceFile; }
    const std::string& systemTag() const { return m_sSystemTag; }
    // The channel connection's reference; empty while there is none.
    const std::string& communicationReference() const { return m_sCommunicationReference; }

    // --- Communication ---
    void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> cacheManager,
                    std::shared_ptr<plinth::UserMessageService> messageHandler,
                    std::weak_ptr<plinth::PlinthDtmMain> plinthDtmEvents) override;
    void InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                 std::weak_ptr<fdt::IFdtContainer> containerEvents) override;
    bool Connect(std::weak_ptr<fdt::IFdtCommunicationEvents> fdtCallback,
                 std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                 const std::string& protocolId, const std::string& connectRequest) override;
    bool Disconnect(const std::string& communicationReference,
                    std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass,
                    const std::string& invokeId) override;
    bool Transaction(const std::string& communicationReference,
                     std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                     const std::string& fieldbusFrame) override;
    void Abort() override;
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;
    bool Release() override;
    bool PrepareToRelease() override;
    bool HasPendingRequests() override;
    long State() override;
    std::string SupportedProtocol() override { return HartProtocolId; }
    // Nothing to verify here: the caller's value stands.
    void OnVerifyConnection(bool& connectionIsValid) override;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    using ConnectionPtr = std::shared_ptr<plinth::ConnectionRecord>;

    // --- requests (HARTComm_Requests.cpp) ---
    bool ConnectDevice(const RecordPtr& record);
    bool DisconnectDevice(const RecordPtr& record, const std::string& communicationReference);
    bool TransactionDevice(const RecordPtr& record, const std::string& communicationReference);
    // The connected caller of the reference (compared exactly); nothing when none.
    ConnectionPtr FindConnection(const std::string& communicationReference);
    // A disconnect or transaction on a caller's reference: on the connected caller, or on a
    // connection for this request only when another callback asks on that reference. Nothing
    // when the reference is not connected.
    RecordPtr requestOnConnection(long kind, const std::string& communicationReference,
                                  const std::weak_ptr<plinth::IBaseCommunicationCallback>& callbackClass,
                                  const std::string& invokeId, std::string requestData);
    static RecordPtr newRecord(long kind, std::string invokeId, ConnectionPtr connection, std::string requestData = {});
    // An error answer of a refused disconnect or transaction: delivered at once when nothing else
    // waits, else in its turn.
    void queueRefusedRequest(const RecordPtr& record, const char* methodName);
    // Answers a connect from the stored connect response of the channel, with a reference of
    // its own; false when no connect response is stored.
    bool answerConnectLocally(const RecordPtr& record);
    // The connects that waited for the channel's first connect, answered now it is.
    void answerWaitingConnects();
    void AbortAllRequests(std::string communicationReference);
    // A caller that leaves gives up the transactions it still waits to send: each hears of the
    // abort before the caller hears its disconnect answer, and none goes to the device on behalf
    // of nobody.
    void abortWaitingTransactionsOf(const std::string& communicationReference);
    // Sends the requests that wait for the wire (transactions, a last caller's disconnect), one
    // at a time, while the channel is connected; once the connection is over each is answered
    // with an error instead.
    void sendWaitingRequests();
    std::shared_ptr<fdt::IFdtCommunication> parentCommunication() const;

    // --- answers (HARTComm_Responses.cpp) ---
    // The response is for the request on the wire (invoke ids compared without regard to case).
    bool acceptsResponse(const std::string& invokeId) const;
    // The DTM is being released while it connected: the answer is dropped and the release goes on.
    void releaseConnectResponse();
    // Appends an answer of the active request's caller to the pending queue and frees the wire.
    RecordPtr appendAnswer(long kind, const std::string& invokeId, std::string answer);
    // The channel's error rebuilt with this DTM's tag, or error 3 when the document has none.
    std::string channelErrorAnswer(const fdt::HARTCommDocument& document);
    // Schedules the delivery of the first waiting answer unless it is already on its way.
    void TriggerNextRequest();
    // Takes the record out of the pending queue and schedules the next delivery; a record that
    // is no longer there (aborted) is ignored.
    void takeOutForDelivery(const RecordPtr& record);
    std::string queueDelivery(const RecordPtr& record);
    void queuePreparedToRelease();
    // Ends what runs on the channel when the frame releases it unprepared.
    void abortForRelease();
    // PrepareToRelease after the abort that was running when it was asked for, unless the
    // release was completed by then: posted once, when that abort is over.
    void prepareToReleaseAfterAbort();
    // A release that waits for the channel's answers waits kReleaseAnswerWaitMs at most: a channel
    // that never answers would hold it, and every request it left open, for good.
    void boundReleaseWait();
    static constexpr int64_t kReleaseAnswerWaitMs = 3000;

    // --- helpers (HARTComm.cpp) ---
    // An answer that holds only a CommunicationError with the code, the description and the
    // system tag; empty when it cannot be written.
    std::string CommunicationErrorResponse(long code, const std::string& description);
    // Shows the message, traces it and raises the error with "HARTComm.<procedure>: " in front.
    [[noreturn]] void InternalErrorRaise(const std::string& description, const std::string& procedureName, long number);
    std::shared_ptr<com::Dispatchable> self();
    bool setState(long newState, std::string_view methodName);
    // A trace-file entry, made only when the trace is on.
    void traceLine(const std::function<std::string()>& entry) const;
    // One record for the trace writer; the common values are filled in here.
    void traceRecord(fdt::FdtTrace_callingFunction callingFunction, fdt::FdtTrace_begin_or_endTrace beginOrEnd,
                     const std::string& publisherInvokeId, const std::string& subscriberInvokeId,
                     const std::string& description, bool result, const std::string& errorDescription,
                     const std::string& frame) const;
    void debug(std::string_view text) const;
    // text, the system tag in brackets and more, as one debugger line; put together only when
    // the debugger output has a listener.
    void debugTagged(std::string_view text, std::string_view more = {}) const;
    std::string tagged(std::string_view text) const;

    std::shared_ptr<fdt::ITraceXml> m_objTrace;
    std::shared_ptr<xml::SchemaCache> m_objCacheManager;
    std::shared_ptr<plinth::UserMessageService> m_objMessageHandler;
    std::string m_sSystemTag;
    std::weak_ptr<fdt::IFdtCommunication> m_objParentCommunication;
    std::weak_ptr<fdt::IFdtContainer> m_objContainerEvents;
    // The kernel, also seen as the message handler that receives the prepared-to-release notice.
    std::weak_ptr<plinth::PlinthDtmMain> m_objKernel;
    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::shared_ptr<plinth::CommunicationState> m_objCommunicationState;
    std::string m_sCommunicationReference;
    // The channel's connect answer, the template of local connect answers; never emptied.
    std::string m_sConnectResponse;
    // The connected callers, keyed by their own communication reference.
    com::Collection<ConnectionPtr> m_colConnections;
    bool m_bConnectResult = false;
    bool m_bTransactionResult = false;
    std::shared_ptr<plinth::DeferredCallQueue> m_objCallQueue;
    // Answers waiting for delivery, first in, first out; usually one.
    std::deque<RecordPtr> m_objPendingRequests;
    RecordPtr m_objConnectAnswer;
    RecordPtr m_objDisconnectAnswer;
    RecordPtr m_objTransactionAnswer;
    // The request on the wire; at most one.
    RecordPtr m_objActiveRequest;
    // Connects that came while the channel's first connect was on the wire: each is answered
    // once that one is, from its answer.
    std::vector<RecordPtr> m_waitingConnects;
    // Transactions, and the last caller's disconnect, that came while a request was on the wire,
    // in order.
    std::deque<RecordPtr> m_waitingForTheWire;
    bool m_bAbortRunning = false;
    // The release was asked for while the abort ran: it is decided once the abort is over.
    bool m_bPrepareToReleaseAfterAbort = false;
    // The notice that the release is prepared went out while the abort ran (see PrepareToRelease).
    bool m_bPreparedInAbort = false;
    // Counts the channels let go of: a release posted for one channel never acts on the next.
    uint64_t m_channelGeneration = 0;
    // Counts the releases that waited for answers, so that a bound set for one ends no other.
    uint64_t m_releaseWaits = 0;
    // The loop's call that bounds the last release wait; cancelled when this object goes.
    uint64_t m_releaseWaitPost = 0;
    // The queued notices of completed releases, in order, until they run; a release of the
    // channel takes every one back, since it would otherwise run on the next channel's connection.
    std::deque<std::string> m_preparedToReleaseQueueIds;
    bool m_bTrace = false;
    std::string m_sTraceFile;
    bool m_IsOPCRequest = false;
};

} // namespace PandevComm
