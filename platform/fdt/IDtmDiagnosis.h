#pragma once
// Offline verification and comparison of two DTM instances.

#include <string>

namespace fdt {

class IDtmDiagnosis {
public:
    virtual ~IDtmDiagnosis() = default;

    virtual bool Verify() = 0;
    virtual bool InitCompare(const std::string& systemTag) = 0;
    virtual bool Compare() = 0;
    virtual bool ReleaseCompare() = 0;
};

} // namespace fdt
