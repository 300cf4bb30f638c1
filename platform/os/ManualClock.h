#pragma once

#include "os/Clock.h"

namespace os {

// The clock of tests: time moves only when advanced or slept through, instantly.
class ManualClock : public Clock {
public:
    // Starts at 0 ms with the wall time 2024-01-01 00:00:00.
    ManualClock();
    explicit ManualClock(com::Date wall);

    int64_t nowMs() const override { return nowMs_; }
    com::Date wallDate() const override;
    void sleepUntil(int64_t targetMs) override;
    int64_t maxIdleStepMs() const override;

    // Moves both the monotonic count and the wall time forward; a negative step is ignored.
    void advance(int64_t ms);
    // Sets the wall time as of now; later advances move on from it.
    void setWallDate(com::Date wall);

private:
    int64_t nowMs_ = 0;
    int64_t wallBaseMs_ = 0;
    com::Date wallBase_;
};

} // namespace os
