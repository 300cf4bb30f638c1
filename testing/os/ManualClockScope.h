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

    ManualClock& clock() { return *m_clock; }
    MessageLoop& loop() { return m_loop; }

private:
    MessageLoop& m_loop;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Clock> m_previous;
};

} // namespace os
