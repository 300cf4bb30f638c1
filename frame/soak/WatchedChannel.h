#pragma once

#include "com/Object.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/IFdtCommunicationEvents.h"

#include <cstdint>
#include <memory>
#include <string>

namespace frame {

// Stands between one DTM and the parent channel the frame handed it, and tells whether the DTM
// called the channel after it let the channel go (the frame took the communication back, or the
// DTM was released): such a call is made on behalf of nobody. It holds the channel it serves and
// the DTM's callback weakly, as a channel does; the frame owns it in the channel's place.
class WatchedChannel : public com::Object,
                       public fdt::IFdtCommunication,
                       public fdt::IFdtCommunicationEvents {
public:
    explicit WatchedChannel(std::shared_ptr<fdt::IFdtCommunication> channel);

    // From now on every call of the DTM is one too many.
    void letGo() { m_letGo = true; }
    // The channel behind goes: every request is refused from now on, and what it still had to
    // answer never comes.
    void vanish() { m_channel.reset(); }
    bool wasLetGo() const { return m_letGo; }
    int64_t callsAfterLetGo() const { return m_callsAfterLetGo; }
    // The first of those calls, for a failure to show.
    const std::string& firstCallAfterLetGo() const { return m_firstCallAfterLetGo; }

    // --- IFdtCommunication: passed on; the channel answers this object ---
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents> callback, const std::string& invokeId,
                        const std::string& protocolId, const std::string& connectRequest) override;
    bool DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) override;
    bool TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) override;
    bool AbortRequest(const std::string& abortRequest) override;

    // --- IFdtCommunicationEvents: passed on to the DTM ---
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;

private:
    void note(const char* call, const std::string& invokeId);

    std::shared_ptr<fdt::IFdtCommunication> m_channel;
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_callback;
    bool m_letGo = false;
    int64_t m_callsAfterLetGo = 0;
    std::string m_firstCallAfterLetGo;
};

} // namespace frame
