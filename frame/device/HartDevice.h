#pragma once

#include "frame/device/HartEncoding.h"

#include <cstdint>
#include <optional>
#include <span>

namespace frame {

// What a channel reaches at the far end of its wire: one HART device. It takes a request frame
// and gives back its answer frame, preambles included both ways, or nothing when it stays
// silent. The simulated device is one; a scripted test device, or a device reached some other
// way, can stand behind the same channel.
class HartDevice {
public:
    virtual ~HartDevice() = default;

    virtual std::optional<HartBytes> answer(std::span<const uint8_t> request) = 0;
};

} // namespace frame
