#pragma once

#include "com/Object.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/IFdtCommunicationEvents.h"

#include <cstdint>
#include <memory>

namespace frame {

// Stands between a DTM and its parent channel and counts what passes: the transaction requests
// the channel took, the transaction answers handed on to the DTM, and the aborts of the channel.
// A long session proves with it that every request is answered. It holds the channel it serves
// and the DTM's callback weakly, as a channel does; the frame owns it in the channel's place.
class CountingChannel : public com::Object,
                        public fdt::IFdtCommunication,
                        public fdt::IFdtCommunicationEvents {
public:
    explicit CountingChannel(std::shared_ptr<fdt::IFdtCommunication> channel);

    int64_t transactionRequests() const { return m_transactionRequests; }
    int64_t transactionAnswers() const { return m_transactionAnswers; }
    int64_t aborts() const { return m_aborts; }

    // --- IFdtCommunication: passed on; the channel answers this object ---
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                        const std::string& protocolId, const std::string& connectRequest) override;
    bool DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) override;
    bool TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) override;
    bool AbortRequest(const std::string& abortRequest) override;

    // --- IFdtCommunicationEvents: counted and passed on to the DTM ---
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;

private:
    std::shared_ptr<fdt::IFdtCommunication> m_channel;
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_callback;
    int64_t m_transactionRequests = 0;
    int64_t m_transactionAnswers = 0;
    int64_t m_aborts = 0;
};

} // namespace frame
