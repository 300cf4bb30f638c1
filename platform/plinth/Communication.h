#pragma once

#include <memory>
#include <string>

namespace fdt {
class IFdtCommunication;
class IFdtCommunicationEvents;
class IFdtContainer;
} // namespace fdt

namespace xml {
class SchemaCache;
}

namespace plinth {

class IBaseCommunicationCallback;
class PlinthDtmMain;
class UserMessageService;

// A communication kernel of a DTM (one per protocol it speaks). The kernel PlinthDtmMain drives
// its life cycle (Initialize once the system tag is known, InitializeCommunication when the
// frame sets the parent channel, PrepareToRelease and Release when it goes again); the DTM's
// own objects send requests through it, and the frame's answers reach it through the
// response entry points.
//
// Ownership: the DTM object owns its communication kernels. Everything handed in that refers
// back up (the kernel, the frame's channel and container, the callbacks of a request) is
// weak: a request whose callback is gone has nobody left to answer. The schema cache and the
// user-message service are services the kernel shares.
class Communication {
public:
    virtual ~Communication() = default;

    // The kernel is handed over as the message handler and service provider.
    virtual void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> cacheManager,
                            std::shared_ptr<UserMessageService> messageHandler,
                            std::weak_ptr<PlinthDtmMain> plinthDtmEvents) = 0;
    virtual void InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                         std::weak_ptr<fdt::IFdtContainer> containerEvents) = 0;
    virtual bool Connect(std::weak_ptr<fdt::IFdtCommunicationEvents> fdtCallback,
                         std::weak_ptr<IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                         const std::string& protocolId, const std::string& connectRequest) = 0;
    virtual bool Disconnect(const std::string& communicationReference,
                            std::weak_ptr<IBaseCommunicationCallback> callbackClass,
                            const std::string& invokeId) = 0;
    virtual bool Transaction(const std::string& communicationReference,
                             std::weak_ptr<IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                             const std::string& fieldbusFrame) = 0;
    virtual void Abort() = 0;
    virtual void OnConnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnDisconnectResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnTransactionResponse(const std::string& invokeId, const std::string& response) = 0;
    virtual void OnAbort(const std::string& communicationReference) = 0;
    virtual bool Release() = 0;
    virtual bool PrepareToRelease() = 0;
    virtual bool HasPendingRequests() = 0;
    virtual long State() = 0;
    virtual std::string SupportedProtocol() = 0;
    virtual void OnVerifyConnection(bool& connectionIsValid) = 0;
};

} // namespace plinth
