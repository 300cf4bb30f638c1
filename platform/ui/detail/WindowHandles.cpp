#include "ui/detail/WindowHandles.h"

namespace ui::detail {

int32_t newWindowHandle() {
    // Even numbers from a base that looks like a handle; the user-interface thread is the only caller.
    static int32_t last = 0x10000;
    last += 2;
    return last;
}

} // namespace ui::detail
