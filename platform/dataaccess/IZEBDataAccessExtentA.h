#pragma once
// The access information of any device type for which command definitions exist.

#include <cstdint>
#include <string>

namespace dataaccess {

class IZEBDataAccessExtentA {
public:
    virtual ~IZEBDataAccessExtentA() = default;

    virtual std::string AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                                  int16_t deviceTypeId) = 0;
};

} // namespace dataaccess
