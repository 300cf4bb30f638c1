#pragma once
// Test support: the number of the error a step raises, 0 when it raises none.

#include "com/Error.h"

#include <functional>

namespace ui::testing {

inline long errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace ui::testing
