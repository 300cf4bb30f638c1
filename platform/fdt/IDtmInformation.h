#pragma once
// The DTM information document (device types, version) the frame asks for.

#include <string>

namespace fdt {

class IDtmInformation {
public:
    virtual ~IDtmInformation() = default;

    virtual std::string GetInformation(const std::string& parameterPath) = 0;
};

} // namespace fdt
