#pragma once
// The identity of a HART device as its long address carries it: manufacturer, device type and
// the three bytes of the device id, most significant first. The codes are unsigned.

#include <array>
#include <cstdint>

namespace PandevDtm {

struct DeviceIdentity {
    int32_t manufacturerId = 0;
    int32_t deviceTypeId = 0;
    std::array<uint8_t, 3> deviceId{};
};

} // namespace PandevDtm
