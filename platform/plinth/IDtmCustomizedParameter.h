#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace com {
class Object;
}
namespace fdt {
class IFdtContainer;
}
namespace xml {
class SchemaCache;
}

namespace plinth {

class Communication;
class UserMessageService;

// The DTM's data set as the kernel drives it: persistence, the frame's parameter documents,
// verification and comparison, documentation and the online actions. The members keep their
// interface order.
//
// The kernel passes the system tag and the frame's parameter path as the two leading text
// arguments of GetParameters, SetParameters and SetChangedParameters. The frame's container
// and the communication kernels (the DTM object owns those) are handed over weakly.
class IDtmCustomizedParameter {
public:
    virtual ~IDtmCustomizedParameter() = default;

    virtual void InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                               const std::vector<std::weak_ptr<Communication>>& communicationKernels,
                               std::shared_ptr<UserMessageService> userMessageService,
                               std::shared_ptr<xml::SchemaCache> schemaCache) = 0;
    virtual std::string GetParameters(const std::string& systemTag, const std::string& parameterPath) = 0;
    virtual bool SetParameters(const std::string& systemTag, const std::string& parameterPath,
                               const std::string& parameters) = 0;
    virtual std::string GetPersistentParameters() = 0;
    virtual bool SetPersistentParameters(const std::string& data) = 0;
    virtual bool Verify() = 0;
    virtual bool Compare(const std::string& parameters) = 0;
    virtual std::shared_ptr<com::Object> GetChannels() = 0;
    virtual void SetChannels(std::shared_ptr<com::Object> channels) = 0;
    virtual std::string GetBusMasterConfiguration() = 0;
    virtual std::string GetDocumentation(const std::string& functionCall) = 0;
    virtual std::string GetErrorMessage() = 0;
    virtual bool Download(const std::string& parameterPath, const std::string& invokeId) = 0;
    virtual bool Upload(const std::string& parameterPath, const std::string& invokeId) = 0;
    virtual bool CancelOnline(const std::string& invokeId) = 0;
    virtual std::string CompareOnline() = 0;
    virtual std::string GetChangedParameters() = 0;
    virtual bool SetChangedParameters(const std::string& systemTag, const std::string& parameterPath,
                                      const std::string& parameters) = 0;
    virtual bool SetDeviceType(const std::string& deviceType) = 0;
    // The stored values the device gives again at every read, by name (IPersistPropertyBag);
    // none by default.
    virtual std::vector<std::string> DeviceGivenNames() { return {}; }
    // The values read in this run that no one changed since (IPersistPropertyBag); none by default.
    virtual std::vector<std::string> DeviceReadNames() { return {}; }
    // The values its user gave in this run and the data set still holds (IPersistPropertyBag);
    // nothing by default: the DTM cannot tell.
    virtual std::optional<std::vector<std::string>> WorkNames() { return std::nullopt; }
};

} // namespace plinth
