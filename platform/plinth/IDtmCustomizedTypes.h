#pragma once

#include <memory>
#include <string>

namespace xml {
class SchemaCache;
}

namespace plinth {

class PlinthDtmMessageHandler;

// The DTM's device types and DTM information as the kernel drives them.
class IDtmCustomizedTypes {
public:
    virtual ~IDtmCustomizedTypes() = default;

    virtual void InitTypes(const std::string& systemTag, std::shared_ptr<PlinthDtmMessageHandler> messageHandler,
                           std::shared_ptr<xml::SchemaCache> schemaCache) = 0;
    virtual std::string GetInformation() = 0;
    virtual std::string GetErrorMessage() = 0;
};

} // namespace plinth
