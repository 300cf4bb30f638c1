#pragma once

#include "com/Object.h"

#include <memory>
#include <string>

namespace fdt {
class IFdtCommunicationEvents;
}

namespace plinth {

class ConnectionRecord;

// One request of a caller to a communication kernel, and later its answer: the kernel keeps it
// while the request is on the wire and while its answer waits for delivery, and delivers the
// answer to the record's connection.
class RequestRecord : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.RequestRecord";
    static constexpr const char* kClassId = "{1ED5D6F2-8FB3-4611-BEB7-C606D6CB876C}";

    // Values of kind.
    enum Kind : long { Connect = 0, Disconnect = 1, Transaction = 2 };

    // The caller's invoke id.
    const std::string& invokeId() const { return m_invokeId; }
    void invokeId(std::string value) { m_invokeId = std::move(value); }
    // The deferred call that delivers the answer; empty while none is queued.
    const std::string& queueId() const { return m_queueId; }
    void queueId(std::string value) { m_queueId = std::move(value); }
    const std::shared_ptr<ConnectionRecord>& connection() const { return m_connection; }
    void connection(std::shared_ptr<ConnectionRecord> value) { m_connection = std::move(value); }
    long kind() const { return m_kind; }
    void kind(long value) { m_kind = value; }
    // A connect's frame-side callback, handed on to the parent channel.
    const std::weak_ptr<fdt::IFdtCommunicationEvents>& fdtCallback() const { return m_fdtCallback; }
    void fdtCallback(std::weak_ptr<fdt::IFdtCommunicationEvents> value) { m_fdtCallback = std::move(value); }
    // The request document; once an answer is queued for the record, the answer's text.
    const std::string& requestData() const { return m_requestData; }
    void requestData(std::string value) { m_requestData = std::move(value); }

private:
    std::string m_invokeId;
    std::string m_queueId;
    std::shared_ptr<ConnectionRecord> m_connection;
    long m_kind = Connect;
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_fdtCallback;
    std::string m_requestData;
};

} // namespace plinth
