#pragma once

#include <memory>
#include <string>

namespace xml {
class SchemaCache;
}

namespace plinth {

class PlinthDtmMessageHandler;

// The DTM's device types and DTM information as the kernel drives them. The message handler is
// the kernel, handed over weakly.
class IDtmCustomizedTypes {
public:
    virtual ~IDtmCustomizedTypes() = default;

    virtual void InitTypes(const std::string& systemTag, std::weak_ptr<PlinthDtmMessageHandler> messageHandler,
                           std::shared_ptr<xml::SchemaCache> schemaCache) = 0;
    virtual std::string GetInformation() = 0;
    virtual std::string GetErrorMessage() = 0;
};

} // namespace plinth
