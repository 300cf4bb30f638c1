/*
 * Plays a HART communication channel in front of a device object: it checks request documents,
 * exchanges frames with the device and reports the outcome through callbacks. The device is asked
 * at once, while the answer is posted to the message loop with the delay the wire or a reply
 * timeout would cost. A connect asks for the device's identity, and its delivered answer opens the
 * connection whose reference and address the transactions then need. Scripted faults can refuse,
 * spoil, withhold or abort along this path. Requests and delivered answers go into a record.
 */
#include "frame/channel/ParentChannel.h"

#include "com/Strings.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/device/HartDevice.h"
#include "xml/SchemaCache.h"

namespace frame {

namespace {

using Element = ChannelDocument::Element;

// Bit 7 of the first status byte tells its two meanings apart: set, the byte reports a
// communication error; clear, it is the response code.
constexpr uint8_t kCommunicationError = 0x80;
// Leaves the low six bits of the first address byte, so 0xE6 becomes 0x26; the upper two are the
// master and burst bits.
constexpr uint8_t kAddressMask = 0x3F;
constexpr uint16_t kHighestPollingAddress = 63;
constexpr uint16_t kParentChannelHighestCommand = 255;
// The first byte of command 0's answer data, and the bytes up to the device id.
constexpr uint8_t kExpansionCode = 254;
// The three bytes of the device id at 9, 10 and 11 end the part that every identity needs, hence
// 12.
constexpr std::size_t kIdentityBytes = 12;
constexpr std::size_t kRevisionAt = 4;
constexpr std::size_t kDeviceIdAt = 9;
// HART 7 carries the manufacturer in two bytes at 17; earlier revisions in the first byte.
constexpr std::size_t kManufacturerAt = 17;
constexpr int kRevisionWithManufacturerCode = 7;

// What the channel takes from the device's answer to command 0.
struct Identity {
    // Kept without the master bit, which is added to each request as it is built.
    std::array<uint8_t, 5> uniqueAddress{};
    ChannelDocument::LongAddress longAddress;
};

// Nothing when the answer carries no identity: a communication error, or too few bytes.
std::optional<Identity> identityOf(const HartFrame& reply) {
    const HartBytes& data = reply.data;
    // answers() has already required two bytes, so data[0] may be read before the size check. With
    // the two status bytes, the identity needs at least 14.
    if ((data[0] & kCommunicationError) != 0 || data.size() < 2 + kIdentityBytes || data[2] != kExpansionCode)
        return std::nullopt;
    // The offsets above count from the byte after the status bytes.
    const std::span<const uint8_t> id = std::span<const uint8_t>(data).subspan(2);
    Identity identity;
    identity.uniqueAddress = {static_cast<uint8_t>(id[1] & kAddressMask), id[2], id[kDeviceIdAt],
                              id[kDeviceIdAt + 1], id[kDeviceIdAt + 2]};
    // The two-byte code needs both revision 7 or later and at least 19 identity bytes; a shorter
    // answer falls back to the one-byte manufacturer.
    const bool hasManufacturerCode = id[kRevisionAt] >= kRevisionWithManufacturerCode && id.size() >= kManufacturerAt + 2;
    identity.longAddress.manufacturerId =
        hasManufacturerCode ? HartEncoding::unsignedAt(id, kManufacturerAt, 2) : id[1];
    identity.longAddress.deviceTypeId = id[2];
    identity.longAddress.deviceId = HartEncoding::unsignedAt(id, kDeviceIdAt, 3);
    return identity;
}

// Whether the reply is the device's answer to this request: same address form and address (the
// device clears the burst bit), same command, and the two status bytes.
bool answers(const HartFrame& reply, const HartFrame& request) {
    if (!reply.checksumOk || reply.data.size() < 2 || reply.command != request.command ||
        reply.isLong() != request.isLong() || reply.address.size() != request.address.size())
        return false;
    HartBytes address = reply.address;
    // Only the burst bit is cleared, in a copy, so a reply whose master bit differs from the
    // request's still does not match.
    address[0] &= static_cast<uint8_t>(~HartFrame::kBurstMode);
    return address == request.address;
}

std::size_t leadingPreambles(const HartBytes& reply) {
    std::size_t count = 0;
    while (count < reply.size() && reply[count] == HartFrame::kPreamble)
        ++count;
    return count;
}

// What a reply that answers nothing is, where the bytes tell: a reply with too few preambles
// (a device that was told, or tells, that it answers with none) would otherwise read as any
// garbled frame, and the user could not tell what to set.
std::string invalidReplyText(const HartBytes& reply, uint16_t command) {
    const std::size_t preambles = leadingPreambles(reply);
    // The plain text also serves for a reply of nothing but preambles and for an empty one, where
    // the count 0 equals the size 0.
    if (preambles >= static_cast<std::size_t>(HartFrame::kFewestPreambles) || preambles == reply.size())
        return ParentChannel::kInvalidResponseText;
    return std::string(ParentChannel::kInvalidResponseText) + ": the reply to command " + std::to_string(command) +
           " has " + std::to_string(preambles) + (preambles == 1 ? " preamble" : " preambles") +
           "; a master finds the start of a frame only after " + std::to_string(HartFrame::kFewestPreambles) +
           " or more";
}

} // namespace

ParentChannel::ParentChannel(std::shared_ptr<HartDevice> device) : ParentChannel(std::move(device), Options{}) {}

ParentChannel::ParentChannel(std::shared_ptr<HartDevice> device, Options options)
    : m_device(std::move(device)), m_options(options), m_schemas(ChannelDocument::newSchemaCache()) {}

ParentChannel::~ParentChannel() {
    // Cancels what is still queued on the current loop, which therefore has to be the one the
    // answers were posted to.
    dropPendingAnswers();
}

// --- requests ---

bool ParentChannel::ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                                   const std::string& protocolId, const std::string& connectRequest) {
    const auto part = partOf(connectRequest, Element::ConnectRequest);
    const auto address = part ? part->address : std::nullopt;
    // A request without an address, or with one that names no polling address, goes to polling
    // address 0.
    const uint16_t pollingAddress = address ? address->pollingAddress.value_or(0) : 0;
    // One connection at a time: a connect is refused while another is being made or is open. Each
    // refusal is recorded, and noteRequest() returns the false.
    if (hasFault(Fault::Kind::Refuse, Request::Connect) || !com::equalsNoCase(protocolId, kHartProtocolId) ||
        m_state != State::Idle || !part || pollingAddress > kHighestPollingAddress)
        return noteRequest(Request::Connect, invokeId, connectRequest, false);

    // Set before the answer is posted, so a second connect is refused while the first is still
    // waiting; give() later moves the state on.
    m_state = State::Connecting;
    m_callback = std::move(callback);
    // Both counts restart here, so the abort faults count transactions from each connect, not over
    // the channel's life.
    m_transactionsAnswered = 0;
    m_transactionsRequested = 0;
    m_preambles = address ? address->preambleCount.value_or(kDefaultPreambles) : kDefaultPreambles;
    // The request is accepted but the device never sees it. The answer opens nothing, so its
    // delivery returns the channel to idle.
    if (const Fault* fault = faultOf(Fault::Kind::ConnectError)) {
        noteRequest(Request::Connect, invokeId, connectRequest, true);
        post({Request::Connect, invokeId, ChannelDocument::writeError(fault->value, fault->description), {}, {}, {}},
             m_options.wireDelay.of(0));
        return true;
    }
    HartFrame request;
    // A one-byte address makes the short form, the only one possible before the unique address is
    // known. Delimiter and command stay at the frame's defaults.
    request.address = {static_cast<uint8_t>(HartFrame::kPrimaryMaster | pollingAddress)};
    const HartBytes bytes = request.write(m_preambles);
    const Exchange exchanged = exchange(request, bytes);
    noteRequest(Request::Connect, invokeId, connectRequest, true, bytes);
    // The connection opens only when this answer is delivered, not here.
    post(connectAnswer(invokeId, exchanged, address), exchanged.delayMs);
    return true;
}

bool ParentChannel::TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) {
    const auto part = partOf(transactionRequest, Element::TransactionRequest);
    // namesTheConnection() must come first: it is what makes sure that part holds a value before
    // the later conditions look into it.
    if (hasFault(Fault::Kind::Refuse, Request::Transaction) || !namesTheConnection(part) || !part->commandNumber ||
        *part->commandNumber > kParentChannelHighestCommand || (part->data && part->data->size() > kMostDataBytes))
        return noteRequest(Request::Transaction, invokeId, transactionRequest, false);

    HartFrame request;
    request.delimiter = HartFrame::kLongAddress | HartFrame::kMasterToDevice;
    // The unique address came with the connect answer; the long form puts the master bit into its
    // first byte.
    request.address.assign(m_uniqueAddress.begin(), m_uniqueAddress.end());
    request.address[0] |= HartFrame::kPrimaryMaster;
    request.command = static_cast<uint8_t>(*part->commandNumber);
    request.data = part->data.value_or(HartBytes{});
    const HartBytes bytes = request.write(m_preambles);
    const Fault* abortAt = faultOf(Fault::Kind::AbortAt);
    // The count rises only while such a fault is set. With a value of 4, three transactions reach
    // the device and the fourth is accepted but never sent to it.
    if (abortAt && ++m_transactionsRequested == abortAt->value) {
        noteRequest(Request::Transaction, invokeId, transactionRequest, true);
        // The abort comes after the time the request alone would take on the wire.
        postAbort(m_options.wireDelay.of(bytes.size()));
        return true;
    }
    const Exchange exchanged = exchange(request, bytes);
    noteRequest(Request::Transaction, invokeId, transactionRequest, true, bytes);
    // The answer text is built now, with the current reference, so closing the connection before
    // delivery does not change it.
    post({Request::Transaction, invokeId, transactionAnswer(exchanged, *part->commandNumber),
          exchanged.reply.value_or(HartBytes{}), {}, {}},
         exchanged.delayMs);
    return true;
}

bool ParentChannel::DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) {
    const auto part = partOf(disconnectRequest, Element::DisconnectRequest);
    if (hasFault(Fault::Kind::Refuse, Request::Disconnect) || !namesTheConnection(part))
        return noteRequest(Request::Disconnect, invokeId, disconnectRequest, false);

    ChannelDocument::Part answer;
    // Copied before close(), which clears the reference.
    answer.communicationReference = m_reference;
    // The connection ends at the request, not at its answer, so a transaction sent in between is
    // refused.
    close();
    noteRequest(Request::Disconnect, invokeId, disconnectRequest, true);
    post({Request::Disconnect, invokeId, ChannelDocument::writeOne(Element::DisconnectResponse, std::move(answer)), {},
          {}, {}},
         m_options.wireDelay.of(0));
    return true;
}

bool ParentChannel::AbortRequest(const std::string& abortRequest) {
    // Neither the state nor the reference is compared, so an abort document is accepted even while
    // a connect is waiting.
    if (hasFault(Fault::Kind::Refuse, Request::Abort) || !isAbortDocument(abortRequest))
        return noteRequest(Request::Abort, {}, abortRequest, false);
    // A connect answer left in the queue would open the connection again after the abort.
    dropPendingAnswers();
    close();
    return noteRequest(Request::Abort, {}, abortRequest, true);
}

// --- the wire ---

ParentChannel::Exchange ParentChannel::exchange(const HartFrame& request, const HartBytes& bytes) {
    Exchange exchanged;
    exchanged.reply = m_device->answer(bytes);
    // The device answers synchronously; only the delivery is delayed, by the time worked out here.
    if (!exchanged.reply) {
        // The master waits for the reply from the end of its request on.
        exchanged.delayMs = m_options.wireDelay.of(bytes.size()) + m_options.replyTimeoutMs;
        return exchanged;
    }
    // Request and reply share one line, so the bytes of both count towards the delay.
    exchanged.delayMs = m_options.wireDelay.of(bytes.size() + exchanged.reply->size());
    auto reply = HartFrame::read(*exchanged.reply, HartFrame::kDeviceToMaster);
    // The frame stays empty when the reply cannot be read or belongs to another request, while the
    // raw bytes are kept. Callers thus tell silence from an unusable reply.
    if (reply && answers(*reply, request))
        exchanged.frame = std::move(reply);
    return exchanged;
}

ParentChannel::Answer ParentChannel::connectAnswer(const std::string& invokeId, const Exchange& exchanged,
                                                   const std::optional<ChannelDocument::Address>& address) {
    // The raw reply goes along for the record, also when the answer turns out to be an error.
    Answer answer{Request::Connect, invokeId, {}, exchanged.reply.value_or(HartBytes{}), {}, {}};
    const auto identity = exchanged.frame ? identityOf(*exchanged.frame) : std::nullopt;
    // The cases run from no reply, through a reply that is no matching frame, to a frame without
    // an identity. In all three, opens stays empty and the connect fails.
    if (!exchanged.reply) {
        answer.text = ChannelDocument::writeError(kNoResponse, kNoResponseText);
    } else if (!exchanged.frame) {
        answer.text = ChannelDocument::writeError(kInvalidResponse, invalidReplyText(*exchanged.reply, 0));
    } else if (!identity) {
        answer.text = ChannelDocument::writeError(kInvalidResponse, kInvalidResponseText);
    } else {
        answer.opens = identity->uniqueAddress;
        // Each identified device gets a new number, as in "ParentChannel-1" and then
        // "ParentChannel-2", so a reference from an earlier connection does not fit a later one.
        answer.reference = "ParentChannel-" + std::to_string(++m_connections);
        ChannelDocument::Part part;
        part.communicationReference = answer.reference;
        // The request's address goes back as it came; the channel does not check the tag.
        part.address = address;
        if (!faultOf(Fault::Kind::NoLongAddress))
            part.longAddress = identity->longAddress;
        answer.text = ChannelDocument::writeOne(Element::ConnectResponse, std::move(part));
    }
    return answer;
}

std::string ParentChannel::transactionAnswer(const Exchange& exchanged, uint16_t command) const {
    if (!exchanged.reply)
        return ChannelDocument::writeError(kNoResponse, kNoResponseText);
    if (!exchanged.frame)
        return ChannelDocument::writeError(kInvalidResponse, invalidReplyText(*exchanged.reply, command));
    // answers() let through only frames with at least two data bytes, so both status bytes can be
    // read without a check.
    const HartBytes& data = exchanged.frame->data;
    ChannelDocument::Part part;
    part.communicationReference = m_reference;
    part.commandNumber = command;
    ChannelDocument::Status status;
    status.fieldDeviceStatus = data[1];
    // A first byte of 0x88 goes out whole as communicationStatus and without data. A first byte of
    // 16 becomes the response code, and what follows the status bytes becomes the data, even when
    // that is no bytes.
    if ((data[0] & kCommunicationError) != 0) {
        status.communicationStatus = data[0];
    } else {
        status.responseCode = data[0];
        part.data = HartBytes(data.begin() + 2, data.end());
    }
    part.status = status;
    return ChannelDocument::writeOne(Element::TransactionResponse, std::move(part));
}

// --- answers ---

void ParentChannel::post(Answer answer, int64_t delayMs) {
    // A withheld connect answer leaves the channel connecting, as only its delivery or an abort
    // would change that state.
    if (hasFault(Fault::Kind::NeverAnswer, answer.kind))
        return;
    // Only the text is replaced. A successful connect still opens the connection, although the
    // master cannot read its reference.
    if (hasFault(Fault::Kind::NotADocument, answer.kind))
        answer.text = kNoDocumentText;
    // The callback needs a key to remove its own entry, and the loop's id is known only once
    // post() has returned.
    const uint64_t key = ++m_lastKey;
    std::weak_ptr<ParentChannel> weak = std::static_pointer_cast<ParentChannel>(shared_from_this());
    // The weak pointer keeps a queued answer from prolonging the channel's life; if the channel is
    // gone, the callback does nothing.
    m_pending[key] = os::MessageLoop::current().post(delayMs, [weak, key, answer = std::move(answer)] {
        if (auto self = weak.lock())
            self->give(key, answer);
    });
}

void ParentChannel::give(uint64_t key, const Answer& answer) {
    // The entry goes first, so that nothing done from here on tries to cancel the task now
    // running.
    m_pending.erase(key);
    addToRecord({answer.kind, true, answer.invokeId, answer.text, answer.wire, true});
    if (answer.kind == Request::Connect) {
        // The master's callback may send its next request at once, so state, reference and address
        // must be in place before it runs.
        m_state = answer.opens ? State::Connected : State::Idle;
        m_reference = answer.reference;
        m_uniqueAddress = answer.opens.value_or(std::array<uint8_t, 5>{});
    }
    // Posted before the callback runs, the abort comes before any answer to what the callback sends.
    const Fault* abortAfter = faultOf(Fault::Kind::AbortAfter);
    // Equality makes the abort come once per connection, after the given number of delivered
    // transaction answers.
    if (answer.kind == Request::Transaction && abortAfter && ++m_transactionsAnswered == abortAfter->value)
        postAbort();
    const auto callback = m_callback.lock();
    // The master may be gone by now; the record and the state have been brought up to date all the
    // same.
    if (!callback)
        return;
    switch (answer.kind) {
    case Request::Connect: callback->OnConnectResponse(answer.invokeId, answer.text); break;
    case Request::Disconnect: callback->OnDisconnectResponse(answer.invokeId, answer.text); break;
    case Request::Transaction: callback->OnTransactionResponse(answer.invokeId, answer.text); break;
    case Request::Abort: break;
    }
}

void ParentChannel::postAbort(int64_t delayMs) {
    const uint64_t key = ++m_lastKey;
    std::weak_ptr<ParentChannel> weak = std::static_pointer_cast<ParentChannel>(shared_from_this());
    // Entered among the pending answers, so an abort request or the destructor cancels a scheduled
    // abort as well.
    m_pending[key] = os::MessageLoop::current().post(delayMs, [weak, key] {
        if (auto self = weak.lock())
            self->abortConnection(key);
    });
}

void ParentChannel::abortConnection(uint64_t key) {
    m_pending.erase(key);
    // The callback and the record need the reference after close() has cleared it.
    const std::string reference = m_reference;
    // Answers still queued for the lost connection are cancelled, so the master hears of the abort
    // and nothing after it.
    dropPendingAnswers();
    close();
    // An abort has no answer document, so the record holds the reference in place of the text.
    addToRecord({Request::Abort, true, {}, reference, {}, true});
    if (const auto callback = m_callback.lock())
        callback->OnAbort(reference);
}

void ParentChannel::dropPendingAnswers() {
    auto& loop = os::MessageLoop::current();
    for (const auto& [key, id] : m_pending)
        loop.cancel(id);
    m_pending.clear();
}

void ParentChannel::close() {
    // The callback is kept, because the disconnect answer is posted after closing and still has to
    // reach the master.
    m_state = State::Idle;
    m_reference.clear();
}

// --- helpers ---

bool ParentChannel::hasFault(Fault::Kind kind, Request request) const {
    for (const Fault& fault : m_faults)
        if (fault.kind == kind && (!fault.request || *fault.request == request))
            return true;
    return false;
}

// The first fault of a kind wins. The pointer leads into m_faults, so it is meant for use at once.
const ParentChannel::Fault* ParentChannel::faultOf(Fault::Kind kind) const {
    for (const Fault& fault : m_faults)
        if (fault.kind == kind)
            return &fault;
    return nullptr;
}

bool ParentChannel::noteRequest(Request kind, const std::string& invokeId, const std::string& text, bool accepted,
                                HartBytes wire) {
    addToRecord({kind, false, invokeId, text, std::move(wire), accepted});
    // Hands the verdict back so that a caller can record and return in one statement.
    return accepted;
}

void ParentChannel::addToRecord(Record record) {
    // Counts every entry, also those dropped below, so the total can exceed the record's length.
    ++m_recorded;
    m_record.push_back(std::move(record));
    // Unless the whole record is kept, the oldest entry makes room once the limit is passed.
    if (!m_options.keepWholeRecord && m_record.size() > kRecordLimit)
        m_record.pop_front();
}

// Text that is no valid document and a document without the element both give nothing; the reason
// is not passed on.
std::optional<ChannelDocument::Part> ParentChannel::partOf(const std::string& text, Element element) const {
    std::string why;
    const auto document = ChannelDocument::read(*m_schemas, text, why);
    const ChannelDocument::Part* part = document ? document->find(element) : nullptr;
    return part ? std::optional<ChannelDocument::Part>(*part) : std::nullopt;
}

bool ParentChannel::isAbortDocument(const std::string& text) const {
    // Every DTM aborts with the same text, as it is released: read once on a thread, the text is
    // then known by its bytes. Parsed at every release, the parser's buffers would have the C
    // library's malloc sort the blocks just freed among those of every DTM still open, which
    // costs more the more DTMs the frame holds.
    thread_local std::string known;
    // An empty string means that no text has been accepted on this thread yet, so an empty request
    // still goes through the parser.
    if (!known.empty() && text == known)
        return true;
    if (!partOf(text, Element::Abort))
        return false;
    // Only a validated text is remembered, and only the latest one; a different abort text is
    // parsed and then takes its place.
    known = text;
    return true;
}

bool ParentChannel::namesTheConnection(const std::optional<ChannelDocument::Part>& part) const {
    // A part without a reference never matches, since an empty optional does not equal a string.
    // While connecting, the state alone already refuses.
    return m_state == State::Connected && part && part->communicationReference == m_reference;
}

} // namespace frame
