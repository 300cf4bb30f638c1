#pragma once

#include <cstdint>

namespace ScreenPlan {

// Whether a screen is offered offline, online or in both modes; 0 stands for a missing or
// unknown text.
enum Fdt_operatingMode : int32_t {
    fdt_operatingMode_Ndef = 0,
    fdt_offline = 1,
    fdt_online = 2,
    fdt_offAndOnline = 3,
};

}  // namespace ScreenPlan
