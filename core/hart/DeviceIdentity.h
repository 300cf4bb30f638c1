#pragma once
// The identity of a HART device as its long address carries it: manufacturer, device type and
// the three bytes of the device id, most significant first.

#include <array>
#include <cstdint>

namespace PandevDtm {

struct DeviceIdentity {
    int16_t manufacturerId = 0;
    int16_t deviceTypeId = 0;
    std::array<uint8_t, 3> deviceId{};
};

} // namespace PandevDtm
