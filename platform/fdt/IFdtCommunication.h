#pragma once
// The parent channel's communication: requests go out here, answers come back later through the
// caller's IFdtCommunicationEvents, which the channel holds weakly (the caller owns the channel's
// user, never the other way round).

#include <memory>
#include <string>

namespace fdt {

class IFdtCommunicationEvents;

class IFdtCommunication {
public:
    virtual ~IFdtCommunication() = default;

    virtual bool ConnectRequest(std::weak_ptr<IFdtCommunicationEvents> callback, const std::string& invokeId,
                                const std::string& protocolId, const std::string& connectRequest) = 0;
    virtual bool DisconnectRequest(const std::string& invokeId, const std::string& disconnectRequest) = 0;
    virtual bool TransactionRequest(const std::string& invokeId, const std::string& transactionRequest) = 0;
    virtual bool AbortRequest(const std::string& abortRequest) = 0;
};

} // namespace fdt
