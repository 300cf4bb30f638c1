#pragma once
// Comparison with the device and the device status, both answered as documents.

#include <string>

namespace fdt {

class IDtmOnlineDiagnosis {
public:
    virtual ~IDtmOnlineDiagnosis() = default;

    virtual std::string Compare() = 0;
    virtual std::string GetDeviceStatus() = 0;
};

} // namespace fdt
