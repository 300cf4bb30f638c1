#pragma once

#include "com/Object.h"

#include <memory>
#include <string>

namespace plinth {

class IBaseCommunicationCallback;

// One caller connected through a communication kernel: the communication reference the kernel
// gave it and the callback that receives its answers (held weakly: the caller owns its
// connection's user, never the other way round).
class ConnectionRecord : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.ConnectionRecord";
    static constexpr const char* kClassId = "{6AFBB2A0-3A03-4E0E-B6E6-2D87ABE44367}";

    // The invoke id of the request that made the connection.
    const std::string& invokeId() const { return m_invokeId; }
    void invokeId(std::string value) { m_invokeId = std::move(value); }
    const std::string& communicationReference() const { return m_communicationReference; }
    void communicationReference(std::string value) { m_communicationReference = std::move(value); }
    // Nothing when the caller is gone.
    std::shared_ptr<IBaseCommunicationCallback> callbackClass() const { return m_callbackClass.lock(); }
    const std::weak_ptr<IBaseCommunicationCallback>& callbackReference() const { return m_callbackClass; }
    void callbackClass(std::weak_ptr<IBaseCommunicationCallback> value) { m_callbackClass = std::move(value); }

private:
    std::string m_invokeId;
    std::string m_communicationReference;
    std::weak_ptr<IBaseCommunicationCallback> m_callbackClass;
};

} // namespace plinth
