#pragma once
// Implemented by each data-access client (pages, the single-data-access object): the core's
// answers to its requests. Documents cross as XML text. Members keep their interface order.

#include <string>

namespace dataaccess {

class IZEBDataAccessCallback {
public:

    virtual ~IZEBDataAccessCallback() = default;

    // Values (or communication errors) of one answered request step; the result is not read.
    virtual bool Put(const std::string& parameterAccess, const std::string& invokeId) = 0;
    // Request values the core needs, asked as an access-information document; the answer is a
    // parameter-access document, or the empty text when the client has none.
    virtual std::string Get(const std::string& accessInformation) = 0;
    virtual void OnAccessFinished(const std::string& invokeId, bool result) = 0;
    virtual void OnAbort(const std::string& reference) = 0;
    virtual void OnError(long errorType, const std::string& description) = 0;
    virtual void DTMStatus(long status) = 0;
    virtual void OnGUIParameterChanged(const std::string& parameterAccess) = 0;
};

} // namespace dataaccess
