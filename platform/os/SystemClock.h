#pragma once

#include "os/Clock.h"

namespace os {

// The real clock of programs: steady time for waits, the local time of day for dates.
class SystemClock : public Clock {
public:
    int64_t nowMs() const override;
    com::Date wallDate() const override;
    void sleepUntil(int64_t targetMs) override;
    int64_t maxIdleStepMs() const override { return 1; }
};

} // namespace os
