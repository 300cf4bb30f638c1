#pragma once
// The parent channel's answers to connect, disconnect and transaction requests.

#include <string>

namespace fdt {

class IFdtCommunicationEvents {
public:
    virtual ~IFdtCommunicationEvents() = default;

    virtual void OnConnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnDisconnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnTransactionResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnAbort(const std::string& communicationReference) = 0;
};

} // namespace fdt
