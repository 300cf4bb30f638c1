#pragma once

#include <memory>
#include <string>

namespace xml {
class SchemaCache;
}

namespace plinth {

class UserMessageService;

// The DTM's function catalogue as the kernel drives it: the frame's function requests and
// page look-ups arrive here.
class IDtmCustomizedFunctions {
public:
    virtual ~IDtmCustomizedFunctions() = default;

    virtual void InitFunctions(const std::string& systemTag, const std::string& userParameter,
                               std::shared_ptr<UserMessageService> userMessageService,
                               std::shared_ptr<xml::SchemaCache> schemaCache) = 0;
    virtual std::string GetFunctions(const std::string& operationPhase) = 0;
    virtual std::string ActiveXProgIdForId(long functionId) = 0;
    virtual std::string GetErrorMessage() = 0;
    // Called whenever the kernel state changes.
    virtual void StateChanged() = 0;
    virtual bool InvokeFunctionRequest(const std::string& invokeId, long functionId) = 0;
};

} // namespace plinth
