#pragma once
// Test support: the number of the error a step raises, 0 when it raises none.

#include "com/Error.h"

#include <utility>

namespace ui::testing {

template <class Step>
long errorOf(Step&& step) {
    const auto error = com::trap(std::forward<Step>(step));
    return error ? error->number() : 0;
}

} // namespace ui::testing
