/*
 * Runs a HART master's side of a session over a communication channel, turning each step into an
 * XML document and each reply back into parts. A request goes out under a new invoke id; the
 * channel's callbacks store the answer text under that id, and the waiting step pumps the message
 * loop until it finds it there. The reference from the connect response is carried by each later
 * request. Faults are collected as lines of text instead of thrown, and the result of a run is
 * whether that list is empty.
 */
#include "frame/channel/DeviceSession.h"

#include "fdt/IFdtCommunication.h"
#include "frame/channel/ParentChannel.h"
#include "os/MessageLoop.h"
#include "xml/SchemaCache.h"

#include <charconv>

namespace frame {

namespace {

using Element = ChannelDocument::Element;

// The parent channel sends the command number in a single byte of the frame, so nothing above 255
// fits.
constexpr unsigned kDeviceSessionHighestCommand = 255;

} // namespace

// Without a colon the whole text is the number. from_chars skips no blanks and takes no sign for
// an unsigned value, so " 3", "+3" and "-3" all fail.
std::optional<DeviceSession::Command> DeviceSession::Command::parse(std::string_view text) {
    const auto colon = text.find(':');
    const std::string_view number = text.substr(0, colon);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end check refuses trailing characters, as in "3x"; a number too large for unsigned comes
    // back as an error, and 256 fails the range check.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || value > kDeviceSessionHighestCommand)
        return std::nullopt;
    Command command{static_cast<uint16_t>(value), std::nullopt};
    if (colon == std::string_view::npos)
        return command;
    auto data = HartEncoding::fromHexText(text.substr(colon + 1));
    if (!data || data->size() > kMostDataBytes)
        return std::nullopt;
    command.data = std::move(*data);
    return command;
}

DeviceSession::DeviceSession(std::shared_ptr<fdt::IFdtCommunication> channel, int64_t answerWaitMs)
    : m_channel(std::move(channel)), m_answerWaitMs(answerWaitMs), m_schemas(ChannelDocument::newSchemaCache()) {}

bool DeviceSession::run(const ChannelDocument::Address& address, const std::vector<Command>& commands) {
    ChannelDocument::Part connect;
    // The address is the caller's; the reference is missing here because only the connect response
    // supplies it.
    connect.address = address;
    const std::string connectId = nextInvokeId();
    // The channel is handed shared ownership of this object, which exists only when the session
    // was created as a shared_ptr.
    const auto self = std::static_pointer_cast<DeviceSession>(shared_from_this());
    if (!m_channel->ConnectRequest(self, connectId, ParentChannel::kHartProtocolId,
                                   ChannelDocument::writeOne(Element::ConnectRequest, std::move(connect)))) {
        fail("the channel refused the connect");
        return false;
    }
    const auto connected = await(connectId, Element::ConnectResponse, "the connect");
    if (!connected)
        return false;
    const std::string reference = connected->communicationReference.value_or("");

    // A refused or unanswered command only adds a failure and the loop goes on, so one run shows
    // the outcome of every command.
    for (const Command& command : commands) {
        const std::string what = "command " + std::to_string(command.number);
        ChannelDocument::Part request;
        request.communicationReference = reference;
        request.commandNumber = command.number;
        // The optional is copied as it is: nothing leaves out the Data element, while an empty
        // byte list still counts as data.
        request.data = command.data;
        const std::string invokeId = nextInvokeId();
        if (!m_channel->TransactionRequest(invokeId,
                                           ChannelDocument::writeOne(Element::TransactionRequest, std::move(request))))
            fail("the channel refused " + what);
        else
            await(invokeId, Element::TransactionResponse, what);
    }

    // The disconnect is attempted whatever became of the commands. After an abort the parent
    // channel is idle and refuses it, which adds one more failure.
    ChannelDocument::Part disconnect;
    disconnect.communicationReference = reference;
    const std::string disconnectId = nextInvokeId();
    if (!m_channel->DisconnectRequest(disconnectId,
                                      ChannelDocument::writeOne(Element::DisconnectRequest, std::move(disconnect))))
        fail("the channel refused the disconnect");
    else
        await(disconnectId, Element::DisconnectResponse, "the disconnect");
    // Failures gather over the object's whole life, so true means that none was noted since it was
    // created.
    return m_failures.empty();
}

std::optional<ChannelDocument::Part> DeviceSession::await(const std::string& invokeId, Element expected,
                                                          const std::string& what) {
    // The condition looks for the stored id, so an answer that arrived before the wait began
    // counts too.
    const bool answered = os::MessageLoop::current().waitUntil(
        [&] { return m_aborted || m_answers.contains(invokeId); }, m_answerWaitMs);
    // The abort flag is never reset and wins over a stored answer, so after an abort every later
    // wait fails at once.
    if (!answered || m_aborted) {
        fail(m_aborted ? "the channel aborted the connection before answering " + what : "no answer to " + what);
        return std::nullopt;
    }
    std::string why;
    const auto document = ChannelDocument::read(*m_schemas, m_answers[invokeId], why);
    if (!document) {
        fail("the answer to " + what + " is no document: " + why);
        return std::nullopt;
    }
    // The part is copied out because the document it belongs to ends with this method.
    if (const ChannelDocument::Part* part = document->find(expected))
        return *part;
    // A document with a communication error is reported by its code and description; any other is
    // reported by the element it lacks.
    fail(document->error ? "the channel answered " + what + " with error " + std::to_string(document->error->code) +
                               ": " + document->error->description
                         : "the answer to " + what + " holds no " + std::string(ChannelDocument::nameOf(expected)));
    return std::nullopt;
}

std::string DeviceSession::nextInvokeId() {
    // Ids start at "1" and do not repeat within the session, so a late answer to an earlier
    // request lands under its own id and is not taken for the current one.
    return std::to_string(++m_lastInvokeId);
}

void DeviceSession::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    // Only stores the text; reading and validating it is left to await(), outside the channel's
    // callback.
    m_answers[invokeId] = response;
}

void DeviceSession::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    m_answers[invokeId] = response;
}

void DeviceSession::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    m_answers[invokeId] = response;
}

void DeviceSession::OnAbort(const std::string&) {
    m_aborted = true;
}

} // namespace frame
