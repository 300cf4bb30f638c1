/*
 * Requests go down to the wrapped channel with its results returned unchanged, and answers come
 * back through this object to the callback of the latest ConnectRequest. Until that call
 * m_callback is empty, so answers are dropped.
 */
#include "frame/soak/CountingChannel.h"

namespace frame {

CountingChannel::CountingChannel(std::shared_ptr<fdt::IFdtCommunication> channel) : m_channel(std::move(channel)) {}

bool CountingChannel::ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                                     const std::string& protocolId, const std::string& connectRequest) {
    // Stored before the channel is called, so an answer given from inside ConnectRequest already
    // finds its receiver.
    m_callback = std::move(callback);
    const auto self = std::dynamic_pointer_cast<fdt::IFdtCommunicationEvents>(shared_from_this());
    return m_channel->ConnectRequest(self, invokeId, protocolId, connectRequest);
}

bool CountingChannel::DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) {
    return m_channel->DisconnectRequest(invokeId, disconnectRequest);
}

bool CountingChannel::TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) {
    const bool accepted = m_channel->TransactionRequest(invokeId, transactionRequest);
    // Refused requests are not counted. An answer arriving inside the call above is counted first,
    // so a first request can briefly show 1 answer against 0 requests.
    if (accepted)
        ++m_transactionRequests;
    return accepted;
}

bool CountingChannel::AbortRequest(const std::string& abortRequest) {
    return m_channel->AbortRequest(abortRequest);
}

void CountingChannel::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    if (const auto callback = m_callback.lock())
        callback->OnConnectResponse(invokeId, response);
}

void CountingChannel::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    if (const auto callback = m_callback.lock())
        callback->OnDisconnectResponse(invokeId, response);
}

void CountingChannel::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    const auto callback = m_callback.lock();
    // An answer whose receiver is gone stays uncounted, leaving the answers behind the requests.
    if (!callback)
        return;
    ++m_transactionAnswers;
    callback->OnTransactionResponse(invokeId, response);
}

void CountingChannel::OnAbort(const std::string& communicationReference) {
    // Counted even when no callback is left, unlike a transaction answer.
    ++m_aborts;
    if (const auto callback = m_callback.lock())
        callback->OnAbort(communicationReference);
}

} // namespace frame
