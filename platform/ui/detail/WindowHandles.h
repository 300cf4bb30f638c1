#pragma once
// Window handles of the headless controls and help windows: unique within the process, never 0.

#include <cstdint>

namespace ui::detail {

int32_t newWindowHandle();

} // namespace ui::detail
