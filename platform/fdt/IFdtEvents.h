#pragma once
// Notices the frame sends to a DTM about other instances and about the data-set lock.

#include <string>

namespace fdt {

class IFdtEvents {
public:
    virtual ~IFdtEvents() = default;

    virtual void OnChildParameterChanged(const std::string& systemTag) = 0;
    virtual void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) = 0;
    virtual void OnLockDataSet(const std::string& systemTag, const std::string& userName) = 0;
    virtual bool OnUnlockDataSet(const std::string& systemTag, const std::string& userName) = 0;
};

} // namespace fdt
