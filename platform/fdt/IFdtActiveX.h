#pragma once
// The frame opens and closes pages of a DTM on the DTM's request.

#include <string>

namespace fdt {

class IFdtActiveX {
public:
    virtual ~IFdtActiveX() = default;

    virtual bool OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) = 0;
    virtual bool CloseActiveXControlRequest(const std::string& invokeId) = 0;
};

} // namespace fdt
