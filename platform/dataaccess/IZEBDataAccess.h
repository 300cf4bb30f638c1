#pragma once
// Data access by connected clients: reads, writes and device functions by document, answered
// later on the client's callback. The client owns its callback; the DTM holds it weakly and
// drops answers for a client that is gone. Members keep their interface order.

#include <memory>
#include <string>

namespace dataaccess {

class IZEBDataAccessCallback;

class IZEBDataAccess {
public:
    virtual ~IZEBDataAccess() = default;

    // The connection reference of every later call; the empty text when refused.
    virtual std::string Connect(std::weak_ptr<IZEBDataAccessCallback> callback) = 0;
    virtual void Disconnect(const std::string& reference) = 0;
    // True when the request was accepted; its answers follow on the callback.
    virtual bool ReadParameter(const std::string& reference, const std::string& invokeId,
                               const std::string& accessInformation) = 0;
    virtual bool WriteParameter(const std::string& reference, const std::string& invokeId,
                                const std::string& parameterAccess) = 0;
    virtual bool ExecuteFunction(const std::string& reference, const std::string& invokeId,
                                 const std::string& functionAccess) = 0;
    // The access-information document of the DTM's parameters and device functions.
    virtual std::string AccessInformation(const std::string& reference) = 0;
    virtual void Abort(const std::string& reference) = 0;
};

} // namespace dataaccess
