#pragma once
// The DTM's main FDT interface: life cycle, functions and communication as the frame drives them.
// The container and the parent channel belong to the frame (which owns the DTM), so the DTM
// gets them weakly: it never keeps its frame alive.

#include <memory>
#include <string>

namespace fdt {

class IFdtContainer;
class IFdtCommunication;

class IDtm {
public:
    virtual ~IDtm() = default;

    virtual bool Environment(const std::string& systemTag, std::weak_ptr<IFdtContainer> container) = 0;
    virtual bool InitNew(const std::string& deviceType) = 0;
    virtual bool Config(const std::string& userInformation) = 0;
    virtual bool SetCommunication(std::weak_ptr<IFdtCommunication> communication) = 0;
    virtual bool PrepareToReleaseCommunication() = 0;
    virtual bool ReleaseCommunication() = 0;
    virtual bool PrepareToRelease() = 0;
    virtual bool PrepareToDelete() = 0;
    virtual std::string GetFunctions(const std::string& operationState) = 0;
    virtual bool InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) = 0;
    virtual bool PrivateDialogEnabled(bool enabled) = 0;
    virtual bool SetLanguage(long languageId) = 0;
};

} // namespace fdt
