#pragma once

#include "os/ManualClock.h"

#include <memory>

namespace os {

class MessageLoop;

// Puts a fresh manual clock on the thread's message loop for a test; on destruction drops
// whatever calls are still pending and puts the previous clock back, so no test leaks into the next.
class ManualClockScope {
public:
    ManualClockScope();
    explicit ManualClockScope(com::Date wall);
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *clock_; }
    MessageLoop& loop() { return loop_; }

private:
    MessageLoop& loop_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

} // namespace os
