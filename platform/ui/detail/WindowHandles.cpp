#include "ui/detail/WindowHandles.h"

#include <mutex>
#include <unordered_map>

namespace ui::detail {

namespace {

// Guarded all the same: a control dropped late on another thread must not tear the table.
struct WindowTable {
    std::mutex mutex;
    std::unordered_map<int32_t, Control*> controls;
};

WindowTable& windows() {
    static WindowTable table;
    return table;
}

} // namespace

int32_t newWindowHandle() {
    // Even numbers from a base that looks like a handle; the user-interface thread is the only caller.
    static int32_t last = 0x10000;
    last += 2;
    return last;
}

void registerWindow(int32_t handle, Control& control) {
    auto& table = windows();
    const std::lock_guard lock(table.mutex);
    table.controls[handle] = &control;
}

void unregisterWindow(int32_t handle) {
    auto& table = windows();
    const std::lock_guard lock(table.mutex);
    table.controls.erase(handle);
}

Control* windowOf(int32_t handle) {
    auto& table = windows();
    const std::lock_guard lock(table.mutex);
    const auto it = table.controls.find(handle);
    return it == table.controls.end() ? nullptr : it->second;
}

} // namespace ui::detail
