/*
 * Relays calls both ways between a DTM and the channel behind it, and counts the requests that
 * arrive after letGo(). Such late requests are still passed on. Responses go to the callback given
 * with the latest ConnectRequest.
 */
#include "frame/soak/WatchedChannel.h"

namespace frame {

WatchedChannel::WatchedChannel(std::shared_ptr<fdt::IFdtCommunication> channel) : m_channel(std::move(channel)) {}

// Runs before the request is forwarded, so a late call counts even if the channel refuses it. The
// name and invoke id are kept for the first one alone.
void WatchedChannel::note(const char* call, const std::string& invokeId) {
    if (!m_letGo)
        return;
    if (m_callsAfterLetGo++ == 0)
        m_firstCallAfterLetGo = std::string(call) + " " + invokeId;
}

bool WatchedChannel::ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                                    const std::string& protocolId, const std::string& connectRequest) {
    note("ConnectRequest", invokeId);
    // Stored before the request goes on, so that an answer given inside the call already finds the
    // DTM.
    m_callback = std::move(callback);
    const auto self = std::dynamic_pointer_cast<fdt::IFdtCommunicationEvents>(shared_from_this());
    // After vanish() there is no channel, and the request returns false.
    return m_channel && m_channel->ConnectRequest(self, invokeId, protocolId, connectRequest);
}

bool WatchedChannel::DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) {
    note("DisconnectRequest", invokeId);
    return m_channel && m_channel->DisconnectRequest(invokeId, disconnectRequest);
}

bool WatchedChannel::TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) {
    note("TransactionRequest", invokeId);
    return m_channel && m_channel->TransactionRequest(invokeId, transactionRequest);
}

bool WatchedChannel::AbortRequest(const std::string& abortRequest) {
    note("AbortRequest", {});
    return m_channel && m_channel->AbortRequest(abortRequest);
}

void WatchedChannel::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    // The lock keeps the DTM's callback alive during the call; once it is gone, the response is
    // dropped.
    if (const auto callback = m_callback.lock())
        callback->OnConnectResponse(invokeId, response);
}

void WatchedChannel::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    if (const auto callback = m_callback.lock())
        callback->OnDisconnectResponse(invokeId, response);
}

void WatchedChannel::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    if (const auto callback = m_callback.lock())
        callback->OnTransactionResponse(invokeId, response);
}

void WatchedChannel::OnAbort(const std::string& communicationReference) {
    if (const auto callback = m_callback.lock())
        callback->OnAbort(communicationReference);
}

} // namespace frame
