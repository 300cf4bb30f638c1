#pragma once

#include "com/Object.h"
#include "fdt/IFdtCommunication.h"
#include "frame/channel/ChannelDocument.h"
#include "frame/channel/WireDelay.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFrame.h"
#include "os/MessageLoop.h"

#include <array>
#include <deque>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xml {
class SchemaCache;
}

namespace frame {

class HartDevice;

// The HART channel a parent DTM gives a DTM, standing in front of one HART device. Requests come
// as HART communication documents; the channel turns them into HART frames for its device and
// answers each one later, as a posted call on the message loop after the wire delay, through the
// IFdtCommunicationEvents given at connect (held weakly: the DTM owns itself, the frame owns the
// channel). It never answers inside the request call.
//
// - Connect: command 0 to the polling address of the request (preambles as it asks, 5 when it does
//   not say). The answer holds a new communication reference, the request's Address as it came
//   and the device's LongAddress from the command 0 answer.
// - Transaction: a long frame to the device's unique address with the request's command and data.
//   The reply becomes a TransactionResponse; no reply within the reply time-out is the error
//   kNoResponse, a reply that is no answer to the request (framing, check byte, address or command)
//   the error kInvalidResponse.
// - Disconnect: a DisconnectResponse with the reference. Abort: pending answers are dropped and
//   the connection ends; an abort has no answer.
//
// A request that does not fit (another protocol, no document of the schema, no element of its
// kind, a reference that is not the connection's, a command beyond 255, request data beyond the
// 255 bytes a frame's byte count can tell) is refused: False, and nothing follows. One connection
// at a time.
//
// Faults on demand (Fault) make the channel refuse, err, keep silent or abort, and the record
// keeps the requests and answers for tests: the last kRecordLimit of them, so a channel that
// serves a session for weeks does not grow, or every one when the options ask for it.
class ParentChannel : public com::Object, public fdt::IFdtCommunication {
public:
    static constexpr const char* kHartProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";
    // The channel's own communication errors; both are worth a retry.
    static constexpr int32_t kNoResponse = 1;
    static constexpr int32_t kInvalidResponse = 2;
    static constexpr const char* kNoResponseText = "No response from device";
    static constexpr const char* kInvalidResponseText = "Invalid response from device";
    static constexpr int64_t kDefaultReplyTimeoutMs = 300;
    static constexpr int kDefaultPreambles = 5;
    // The most request data a frame carries: its byte count is one byte.
    static constexpr std::size_t kMostDataBytes = 255;
    // What the channel answers when a fault says to answer no document.
    static constexpr const char* kNoDocumentText = "This answer is no HART communication document";

    enum class Request { Connect, Disconnect, Transaction, Abort };

    // How many requests and answers the record keeps unless it keeps them all.
    static constexpr std::size_t kRecordLimit = 1000;

    struct Options {
        WireDelay wireDelay;
        int64_t replyTimeoutMs = kDefaultReplyTimeoutMs;
        // Keep every request and answer in the record, not only the last kRecordLimit.
        bool keepWholeRecord = false;
    };

    // One fault of the channel itself, as opposed to those of its device.
    struct Fault {
        enum class Kind {
            // Requests are refused (False).
            Refuse,
            // Requests are accepted and never answered.
            NeverAnswer,
            // Answers are a text that is no document.
            NotADocument,
            // A connect is answered with a CommunicationError of the code and description, and
            // the device is not asked.
            ConnectError,
            // A connect answer has no LongAddress.
            NoLongAddress,
            // After the value-th transaction answer, the channel aborts the connection (OnAbort).
            AbortAfter,
            // The value-th transaction request is accepted but never reaches the device: the
            // channel aborts the connection (OnAbort) after the request's time on the wire. So
            // the caller has taken every earlier answer in when the connection ends.
            AbortAt,
        };
        Kind kind = Kind::Refuse;
        // The requests that Refuse, NeverAnswer and NotADocument hit; none: every request.
        std::optional<Request> request;
        int32_t value = 0;
        std::string description;

        static Fault refuse(std::optional<Request> request = std::nullopt) { return {Kind::Refuse, request, 0, {}}; }
        static Fault neverAnswer(std::optional<Request> request = std::nullopt) {
            return {Kind::NeverAnswer, request, 0, {}};
        }
        static Fault notADocument(std::optional<Request> request = std::nullopt) {
            return {Kind::NotADocument, request, 0, {}};
        }
        static Fault connectError(int32_t code, std::string description) {
            return {Kind::ConnectError, std::nullopt, code, std::move(description)};
        }
        static Fault noLongAddress() { return {Kind::NoLongAddress, std::nullopt, 0, {}}; }
        static Fault abortAfter(int32_t transactions) { return {Kind::AbortAfter, std::nullopt, transactions, {}}; }
        static Fault abortAt(int32_t transaction) { return {Kind::AbortAt, std::nullopt, transaction, {}}; }
    };

    // One request or answer, in the order they happened.
    struct Record {
        Request kind = Request::Connect;
        // False for a request, true for an answer (OnAbort for kind Abort).
        bool isAnswer = false;
        // The request's invoke id; empty for an abort.
        std::string invokeId;
        // The document as it came or went; for OnAbort the communication reference.
        std::string text;
        // A request's frame to the device, an answer's frame from it; empty when there was none.
        HartBytes wire;
        // For a request: whether it was accepted.
        bool accepted = true;
    };

    explicit ParentChannel(std::shared_ptr<HartDevice> device);
    ParentChannel(std::shared_ptr<HartDevice> device, Options options);
    ~ParentChannel() override;

    void addFault(Fault fault) { m_faults.push_back(std::move(fault)); }
    void clearFaults() { m_faults.clear(); }

    using RecordList = std::deque<Record>;
    // The requests and answers kept, oldest first.
    const RecordList& record() const { return m_record; }
    // How many requests and answers were recorded in all, those no longer kept included.
    uint64_t recorded() const { return m_recorded; }
    // The reference of the open connection; empty while there is none.
    const std::string& communicationReference() const { return m_reference; }
    const Options& options() const { return m_options; }
    // Answers posted and not yet given.
    std::size_t pendingAnswers() const { return m_pending.size(); }

    // --- IFdtCommunication ---
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                        const std::string& protocolId, const std::string& connectRequest) override;
    bool DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) override;
    bool TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) override;
    bool AbortRequest(const std::string& abortRequest) override;

private:
    enum class State { Idle, Connecting, Connected };
    // An answer on its way: what it says, and what it does to the connection when given.
    struct Answer {
        Request kind = Request::Connect;
        std::string invokeId;
        std::string text;
        HartBytes wire;
        // A connect answer that opens the connection: the device's unique address.
        std::optional<std::array<uint8_t, 5>> opens;
        // The reference a connect answer opens the connection with.
        std::string reference;
    };

    bool hasFault(Fault::Kind kind, Request request) const;
    const Fault* faultOf(Fault::Kind kind) const;
    // Notes the request, and whether it was accepted, in the record.
    bool noteRequest(Request kind, const std::string& invokeId, const std::string& text, bool accepted,
                     HartBytes wire = {});
    // The request's element of the kind, when the text is a document that holds one.
    std::optional<ChannelDocument::Part> partOf(const std::string& text, ChannelDocument::Element element) const;
    bool isAbortDocument(const std::string& text) const;
    // A request that names the open connection.
    bool namesTheConnection(const std::optional<ChannelDocument::Part>& part) const;

    // Sends the frame to the device; the answer (error answers included) for that exchange and
    // how long the exchange took.
    struct Exchange {
        std::optional<HartBytes> reply;
        std::optional<HartFrame> frame; // the reply, when it answers the request
        int64_t delayMs = 0;
    };
    Exchange exchange(const HartFrame& request, const HartBytes& bytes);
    // The answer to a connect, from the device's reply to command 0.
    Answer connectAnswer(const std::string& invokeId, const Exchange& exchange,
                         const std::optional<ChannelDocument::Address>& address);
    std::string transactionAnswer(const Exchange& exchange, uint16_t command) const;

    // Posts the answer after the delay, unless a fault keeps it back.
    void post(Answer answer, int64_t delayMs);
    void give(uint64_t key, const Answer& answer);
    // The channel's own abort of the connection, posted right after the answer that triggers it.
    void postAbort(int64_t delayMs = 0);
    void abortConnection(uint64_t key);
    void dropPendingAnswers();
    void close();
    void addToRecord(Record record);

    std::shared_ptr<HartDevice> m_device;
    Options m_options;
    std::shared_ptr<xml::SchemaCache> m_schemas;
    std::vector<Fault> m_faults;
    RecordList m_record;
    uint64_t m_recorded = 0;

    State m_state = State::Idle;
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_callback;
    std::string m_reference;
    int m_preambles = kDefaultPreambles;
    std::array<uint8_t, 5> m_uniqueAddress{};
    int m_transactionsAnswered = 0;
    int m_transactionsRequested = 0;
    int m_connections = 0;
    // The posted answers not yet given, by a key of their own.
    std::map<uint64_t, os::PostId> m_pending;
    uint64_t m_lastKey = 0;
};

} // namespace frame
