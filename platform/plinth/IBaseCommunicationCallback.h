#pragma once

#include <string>

namespace plinth {

// Receives the answers of a communication kernel: one call per connect, disconnect or
// transaction request, and OnAbort when the kernel gives up every request of a connection.
class IBaseCommunicationCallback {
public:
    virtual ~IBaseCommunicationCallback() = default;

    virtual void OnConnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnDisconnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnTransactionResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnAbort(const std::string& communicationReference) = 0;
    // The communication object asks whether the connection is still wanted; the two texts are
    // not defined, and a requester that keeps no such check leaves this as it is.
    virtual void VerifyConnectionRequest(const std::string& /*first*/, const std::string& /*second*/) {}
};

} // namespace plinth
