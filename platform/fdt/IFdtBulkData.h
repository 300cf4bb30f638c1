#pragma once
// Folders the frame keeps for a project and for each DTM instance in it.

#include <string>

namespace fdt {

class IFdtBulkData {
public:
    virtual ~IFdtBulkData() = default;

    virtual std::string GetProjectRelatedPath(const std::string& systemTag) = 0;
    virtual std::string GetInstanceRelatedPath(const std::string& systemTag) = 0;
};

} // namespace fdt
