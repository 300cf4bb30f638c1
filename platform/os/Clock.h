#pragma once

#include "com/Date.h"

#include <cstdint>

namespace os {

// Where the message loop reads time: a monotonic millisecond count for waits and due times,
// and the local wall time for Now/Today.
class Clock {
public:
    virtual ~Clock();

    virtual int64_t nowMs() const = 0;
    virtual com::Date wallDate() const = 0;

    // Lets time pass until nowMs() reaches the target (a real sleep, or an instant jump).
    virtual void sleepUntil(int64_t targetMs) = 0;

    // The longest step a wait may take before it looks at its condition again; a manual clock
    // has nothing outside the loop that could change a condition, so it needs no polling.
    virtual int64_t maxIdleStepMs() const = 0;
};

} // namespace os
