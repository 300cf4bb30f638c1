#pragma once
// Window handles of the headless controls and help windows: unique within the process, never 0.
// The controls that have one are found by it again, as a window is by its handle.

#include <cstdint>

namespace ui {
class Control;
}

namespace ui::detail {

int32_t newWindowHandle();

// The control holds the handle from its construction to its destruction.
void registerWindow(int32_t handle, Control& control);
void unregisterWindow(int32_t handle);
// Nothing for a handle no living control has.
Control* windowOf(int32_t handle);

} // namespace ui::detail
